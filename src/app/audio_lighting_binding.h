#pragma once

#include <map>
#include <memory>

#include <QList>
#include <QObject>

#include "app/audio_capture_link.h"
#include "lighting/audio_document.h"
#include "lighting/audio_light_renderer.h"
#include "ui/kit/notification.h"

namespace vantorix {
class CQuillonUSBDevice;
class DeviceManager;
} // namespace vantorix

namespace vantorix::ui {
class Skin;
}

namespace vantorix::app {

class CMainWnd;

// The audio lighting of the main window: the style set in "AudioFile.json"
// and its window, the colour sliders, and the capture companion. The
// companion is started when a device shows an audio effect (and contacted
// when it runs already) and told to stop when the window closes; its level
// data draws the audio effect of every attached device that shows one (the
// frames go out through each device's own frame timer) and the level
// displays of the window.
class AudioLightingBinding : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::filesystem::path userFile;    // empty: the user data folder's
        std::filesystem::path defaultFile; // empty: the default data's
        QString companion;                 // empty: found beside the program, then on PATH
    };

    AudioLightingBinding(CMainWnd& window, DeviceManager& devices, Options options);
    ~AudioLightingBinding() override;

    AudioDocument& document() { return m_document; }
    AudioCaptureLink& link() { return *m_link; }

    // The window's start (timer 1011): a running companion is contacted,
    // and started when a device shows an audio effect.
    void contactCompanion();
    // A lighting change may have put a device on the audio effect.
    void lightingChanged();
    // The window closes: commands 2, 4, 5.
    void stopCompanion();
    // The profile reset: the default styles come back and their colour goes
    // to the companion.
    void restoreDefaults();
    // Level data, as it arrives from the companion.
    void takeSpectrum(const QList<int>& levels);
    void takeLevels(const QList<int>& bands);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onNotification(const ui::Notification& notification, int number);
    void openStyleDialog();
    void showState(AudioCaptureLink::State state);
    bool anyDeviceOnAudioEffect() const;
    CQuillonUSBDevice* firstAttachedKeyboard() const;

    CMainWnd& m_window;
    DeviceManager& m_devices;
    AudioDocument m_document;
    std::unique_ptr<AudioCaptureLink> m_link;
    std::map<const CQuillonUSBDevice*, AudioLightRenderer> m_renderers;
    bool m_checkPending = false;
};

} // namespace vantorix::app
