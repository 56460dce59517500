#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include <QString>
#include <QWidget>

namespace vantorix {
class CQuillonZA6533Device;
class HeadsetSound;
enum class PropertySupport;
} // namespace vantorix

namespace vantorix::ui {

class CMagicControlUI;
class DevicePageView;
class Skin;

// The headset's sound panel: the equaliser types, the ten bands, the user's
// named curves (select, save, rename, delete), the microphone and monitoring
// switches and levels and noise cancellation; it also serves the page's voice
// effect panel (CMagicControlUI) and surround switch. It shows the headset's
// HeadsetSound model; each change goes to the page's write queue, because the
// sound server may keep it waiting. A group the sound server cannot provide
// is disabled, and its tool tip says why.
class CVoice6533ControlUI : public QWidget {
    Q_OBJECT
public:
    static constexpr char kLayoutFile[] = "XML/CustomControlXML/Voice6533Control.ui";

    CVoice6533ControlUI(DevicePageView& page, const Skin& skin, QWidget* parent = nullptr);

    // Shows the model (not while writes are waiting: the controls then hold
    // what the user chose). The caller holds the device's model lock.
    void refresh();

private:
    template <class T = QWidget>
    T* control(const QString& name) const;
    CMagicControlUI* magicPanel() const;

    using Operation = std::function<int(HeadsetSound&)>;
    // Queues `operation` on the headset's sound settings.
    void run(Operation operation, std::string key = {});
    // Save and rename answer "name taken" through the panel, not as a failed write.
    void runNamed(int (HeadsetSound::*operation)(const std::string&));
    void connectInput();
    void connectLevel(const QString& slider, const QString& value, int (HeadsetSound::*set)(int), const char* key);
    void showEqualiser();
    void showSupport();
    void showNotices();
    QString reasonText(PropertySupport support) const;
    // A box shown once the current refresh is over (it must not hold the model).
    void tellLater(const QString& key);

    DevicePageView& m_page;
    CQuillonZA6533Device& m_headset;
    const Skin& m_skin;
    bool m_showing = false;
    // What the last save or rename answered; 2 while none is waiting.
    std::shared_ptr<std::atomic<int>> m_nameOutcome;
};

} // namespace vantorix::ui
