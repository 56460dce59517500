// The audio lighting of the main window: the audio effect asks for the
// capture companion (and says so when it cannot be had), level data draws
// the keyboard's LEDs through its frame timer, and the style window's OK
// keeps the edited styles.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTimer>

#include "app/audio_lighting_binding.h"
#include "device_pages_fixture.h"
#include "lighting/audio_capture_protocol.h"
#include "lighting/light_panel_layout.h"
#include "lighting/led_frame.h"
#include "profiles/json_file.h"
#include "program_bus_fixture.h"
#include "ui/windows/music_wnd.h"
#include "test_locations.h"

namespace vantorix::testing {
namespace {

namespace ac = audio_capture;

// SessionBusFirst is listed before DevicePagesTest, so its bus is set up before the window fixture
// is built.
class AudioLightingTest : protected SessionBusFirst, public DevicePagesTest {
protected:
    AudioLightingTest() : DevicePagesTest("kb-b") {}

    app::AudioLightingBinding& audio() { return window->audioLighting(); }

    // The keyboard's page with the audio effect chosen on its panel.
    ui::DevicePageView* pageOnAudioEffect()
    {
        ui::DevicePageView* page = readyPage(DeviceKind::Keyboard);
        if (!page)
            return nullptr;
        // Effects 0 to 63 are tried in order, and the first one whose layout shows the audio
        // controls is chosen. If none does, audioEffect stays -1 and no row matches it.
        int audioEffect = -1;
        for (int i = 0; i < 64 && audioEffect < 0; ++i)
            if (ApplyModeLayout({}, DeviceKind::Keyboard, i).audioModeShown)
                audioEffect = i;
        auto* combo = pageControl<QComboBox>(page, "light_combo_modeSelect");
        // findData turns the effect number into a combo row. A missing combo or an effect not
        // listed gives -1, and the caller's ASSERT then fails.
        const int row = combo ? combo->findData(audioEffect) : -1;
        if (row < 0)
            return nullptr;
        combo->setCurrentIndex(row);
        // setCurrentIndex alone does not emit activated. Emitting it runs the handler a user's
        // pick would run.
        emit combo->activated(row);
        // The page is returned only once the device holds the effect and the page's writes have
        // drained, so later checks start from a settled state.
        waitFor([&] { return page->device().lightSetting().selectItem == audioEffect && !page->writes().busy(); });
        return page;
    }
};

TEST_F(AudioLightingTest, AudioEffectWithoutTheCompanionTellsTheUser)
{
    ui::DevicePageView* page = pageOnAudioEffect();
    ASSERT_TRUE(page);
    auto* status = pageControl<QLabel>(page, "audio_capture_status");
    ASSERT_TRUE(status);
    // No companion beside the test program nor on its PATH.
    ASSERT_TRUE(waitFor([&] { return audio().link().state() == app::AudioCaptureLink::State::NoCompanion; }))
        << static_cast<int>(audio().link().state());
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), skin->texts().text(QStringLiteral("audio_capture_no_companion")));
    // In the other language too.
    skin->texts().load(QStringLiteral("lan_cn.xml"));
    // The label changes a little after the language file loads, so the test waits for the Chinese
    // text rather than reading it at once.
    EXPECT_TRUE(waitFor([&] { return status->text().contains(QStringLiteral("声音采集程序")); })) << status->text().toStdString();
    EXPECT_TRUE(page->grab().save((QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/screenshot-audio-lighting-cn.png"))));
}

TEST_F(AudioLightingTest, LevelDataDrawsTheKeyboardThroughItsLiveFrames)
{
    ui::DevicePageView* page = pageOnAudioEffect();
    ASSERT_TRUE(page);
    CQuillonUSBDevice& keyboard = page->device();
    AudioLightSetting pulse;
    pulse.audioMode = AudioLightRenderer::Pulse;
    pulse.fgRed = 200;
    pulse.fgGreen = 100;
    keyboard.SetAudioLightSetting(pulse);

    // Counting frames from here on means an earlier frame with the same bytes cannot pass the
    // check below.
    const int framesBefore = sim->firmware("kb-b")->counters().liveFrames;
    QList<int> bands(ac::kLevelCount, 0);
    bands[0] = ac::kFullScale; // loud bass
    audio().takeLevels(bands);
    const std::uint8_t brightness = kBrightnessLevels[keyboard.lightSetting().light];
    // takeLevels draws at once. With full bass, LED 0 takes the foreground colour (200, 100, 0) at
    // the keyboard's brightness, which the table gives for its light level.
    EXPECT_EQ(keyboard.leds().led(0), (LedColour{200, 100, 0, brightness}));
    // The frame timer takes the new colours to the keyboard.
    ASSERT_TRUE(waitFor([&] {
        const auto frame = sim->firmware("kb-b")->area(sim::FirmwareArea::LiveFrame);
        return sim->firmware("kb-b")->counters().liveFrames > framesBefore
               && std::search_n(frame.begin(), frame.end(), 1, scaleByBrightness(200, brightness)) != frame.end();
    })) << "no live frame carried the level colours";

    // Silence falls back to the background (black here).
    audio().takeLevels(QList<int>(ac::kLevelCount, 0));
    EXPECT_EQ(keyboard.leds().led(0), (LedColour{0, 0, 0, brightness}));
}

TEST_F(AudioLightingTest, StyleWindowOkKeepsTheEditedStyles)
{
    ui::DevicePageView* page = pageOnAudioEffect();
    ASSERT_TRUE(page);
    auto* button = pageControl<QAbstractButton>(page, "music_setting_btn");
    ASSERT_TRUE(button);
    bool edited = false;
    // The timer is queued before the click and runs on the next turn of the event loop, while the
    // click's handler has the style window open. It picks the third tab and presses OK.
    QTimer::singleShot(0, [&] {
        ui::MusicWnd* dialog = ui::CurrentStyleDialog();
        ASSERT_TRUE(dialog);
        QTest::mouseClick(ui::findControl<QAbstractButton>(dialog, QStringLiteral("audio_select_tab3")), Qt::LeftButton);
        QTest::mouseClick(ui::findControl<QAbstractButton>(dialog, QStringLiteral("okbtn")), Qt::LeftButton);
        edited = true;
    });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return edited && !ui::IsStyleDialogOpen(); }));
    // The third tab is style index 2, counted from zero, both in memory and in the user's JSON
    // file.
    EXPECT_EQ(audio().document().styles().selected, 2);
    const Json::Value file = readjsonFile(audio().document().userFile());
    EXPECT_EQ(file["Device"]["AudioLightInfo"]["nAudioStyle"].asInt(), 2);
}

TEST_F(AudioLightingTest, ColourSlidersShowTheirValue)
{
    ui::DevicePageView* page = pageOnAudioEffect();
    ASSERT_TRUE(page);
    for (const char* component : {"R", "G", "B"}) {
        SCOPED_TRACE(component);
        auto* slider = pageControl<QSlider>(page, (std::string(component) + "_light_slider").c_str());
        auto* label = pageControl<QLabel>(page, (std::string(component) + "_light_label").c_str());
        ASSERT_TRUE(slider && label);
        slider->setFocus();
        // Two Right presses from the slider's start leave it at 2, so the label should read the
        // component letter and its value, such as "R 2".
        QTest::keyClick(slider, Qt::Key_Right);
        QTest::keyClick(slider, Qt::Key_Right);
        EXPECT_EQ(label->text(), QStringLiteral("%1 2").arg(QLatin1String(component)));
    }
}

} // namespace
} // namespace vantorix::testing
