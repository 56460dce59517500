/*
 * Drives the headset sound page end to end. A simulated headset device sits on a simulated
 * backend, with a simulated sound configuration library and a manual clock. The fixture's open()
 * builds and configures the device, loads its profile, starts sound and then builds and shows the
 * page over it. Tests click or set controls, wait for the page's queued writes, and then check the
 * library values, the saved profile JSON and the control states. Each case gets its own data
 * folder, which is deleted before the case and again after it. The last case also saves
 * screenshots of the page into the build folder.
 */
#include <filesystem>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include "audio/simulated_conf_lib.h"
#include "audio/sound_properties.h"
#include "devices/quillon_za6533_device.h"
#include "platform/manual_clock.h"
#include "profiles/json_file.h"
#include "simulator/simulated_backend.h"
#include "ui/controls/magic_control_ui.h"
#include "ui/controls/register_controls.h"
#include "ui/kit/find_control.h"
#include "ui/kit/skin.h"
#include "ui/pages/device_page_view.h"
#include "ui/pages/voice_6533_control_ui.h"
#include "test_locations.h"

using namespace std::chrono_literals;
using namespace vantorix;
using namespace vantorix::ui;

namespace {

namespace sp = sound_property;

// Catalogue rows for the headset: kHeadsetRow gives its identity through matchRow, and
// kHeadsetXmlRow gives its page layout file through xmlRow.
constexpr int kHeadsetRow = 12;
constexpr int kHeadsetXmlRow = 3;

// A headset page on its sound tab, over a headset object attached to the
// simulated headset, its sound settings on simulated endpoints, with a data
// folder of its own.
class Voice6533ControlTest : public ::testing::Test {
protected:
    Voice6533ControlTest()
    {
        // Made current before controls are registered and texts loaded, and cleared in the
        // destructor after the page is gone.
        Skin::setCurrent(&skin);
        registerControls(skin.controls());
        skin.texts().load(QStringLiteral("lan_en.xml"));
        // Clears anything a previous run left behind, then creates the data folder for the HD
        // kind.
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "HD");
    }
    ~Voice6533ControlTest() override
    {
        // The page was built over *m_headset, so it is destroyed first. The data folder is removed
        // only after both are gone.
        m_page.reset();
        m_headset.reset();
        std::filesystem::remove_all(m_root);
        Skin::setCurrent(nullptr);
    }

    void open()
    {
        m_headset = MakeDevice<CQuillonZA6533Device>(DeviceServices{*sim, clock, {}});
        m_headset->setKindName("HD");
        m_headset->setLedCount(13);
        m_headset->setOptionRow(3);
        m_headset->setDataFolder(m_root / "HD");
        m_headset->setDefaultDataFolder(VANTORIX_DEFAULT_DATA_SOURCE);
        m_headset->setLightConfigName("orbex_light");
        m_headset->setPageLayoutFile(std::string(DeviceCatalogue::xmlRow(kHeadsetXmlRow)->pageLayoutFile));
        m_headset->setIdentity(DeviceIdentity::fromRow(*DeviceCatalogue::matchRow(kHeadsetRow)));
        // Binds the device channel to the simulated "hs" command path and checks that the binding
        // worked.
        EXPECT_TRUE(m_headset->channel().Attach(*sim->commandPath("hs"), kSelectKeep));
        m_headset->setConfLib(lib);
        m_headset->LoadProfile();
        m_headset->sound().StartSound();
        // Clears the writes made while the profile loaded and sound started, so later checks see
        // only writes caused by the page.
        lib->clearWrites();
        m_page = std::make_unique<DevicePageView>(skin, *m_headset);
        m_page->setAttribute(Qt::WA_StyledBackground);
        m_page->setStyleSheet(skin.styleSheet() + QStringLiteral(" vantorix--ui--DevicePageView { background: #0f1115; }"));
        m_page->resize(724, 578); // as the window shows a page
        // Selects the headset sound tab before the first refresh, so the page opens on it.
        m_headset->UpdateTip(FunctionPage::HeadsetSound);
        m_page->refresh();
        m_page->show();
        // Lets layout and paint events run so the shown page reflects its state before the test
        // starts.
        QCoreApplication::processEvents();
    }

    template <class T = QWidget>
    T* control(const char* name) const
    {
        T* found = findControl<T>(m_page.get(), QString::fromLatin1(name));
        // A missing control is reported with its name, but the test continues with a null result.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Runs the UI thread until the page's writes are done (bounded).
    bool writesDone()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        // Polls for at most 5000 ms in slices of up to 10 ms, running events so the page can
        // finish its writes.
        while (m_page->writes().busy() && elapsed.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // One more pass handles work posted as the last write finished.
        QCoreApplication::processEvents();
        return !m_page->writes().busy();
    }

    // Reads the profile file again from disk and takes the first entry of its "Device" array.
    Json::Value savedDevice() { return readjsonFile(m_headset->profileData()->profilePath())["Device"][0]; }

    std::vector<std::string> writtenProperties() const
    {
        std::vector<std::string> names;
        for (const auto& w : lib->writes())
            names.push_back(w.property);
        return names;
    }

    Skin skin{QString::fromUtf8(VANTORIX_SKIN_DIR)};
    ManualClock clock;
    std::unique_ptr<sim::SimulatedBackend> sim = sim::SimulatedBackend::create("hs");
    std::shared_ptr<SimulatedConfLib> lib = std::make_shared<SimulatedConfLib>();
    // One folder per case: CTest may run the cases side by side.
    std::filesystem::path m_root = std::filesystem::temp_directory_path()
        / (std::string("vantorix-voice-page-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<CQuillonZA6533Device, DeviceDeleter> m_headset;
    std::unique_ptr<DevicePageView> m_page;
};

} // namespace

TEST_F(Voice6533ControlTest, ThePageShowsTheProfilesSoundSettings)
{
    // Set before open(), so the page starts from the library's selection.
    lib->set(Flow::Recording, sp::kMagicVoiceSelection, "3");
    open();
    ASSERT_NE(m_page->voiceControl(), nullptr);
    // The factory profile: flat equaliser, microphone on at 80 (the endpoint's own).
    EXPECT_TRUE(control<QAbstractButton>("6533_eq_option_5")->isChecked());
    // A preset is selected, so the custom-curve controls stay disabled.
    EXPECT_FALSE(control("custom_eq_option_layout")->isEnabled());
    EXPECT_TRUE(control<QAbstractButton>("6533_MicIn_option")->isChecked());
    EXPECT_EQ(control<QSlider>("6533_MicIn_slider")->value(), 80);
    EXPECT_EQ(control<QLabel>("6533_MicIn_value")->text(), QStringLiteral("80"));
    EXPECT_FALSE(control<QAbstractButton>("6533_MicMoniter_option")->isChecked());
    // The headset's voice selection 3 is the fourth voice.
    EXPECT_TRUE(control<QAbstractButton>("magic_option_4")->isChecked());
    EXPECT_FALSE(control("magic_option_layout")->isEnabled()) << "the voice effect is off";
    // The window gives the panel this much room below the profile bar and tabs.
    EXPECT_LE(m_page->voiceControl()->minimumSizeHint().width(), 700) << m_page->voiceControl()->minimumSizeHint().width();
    EXPECT_LE(m_page->voiceControl()->minimumSizeHint().height(), 470);
}

TEST_F(Voice6533ControlTest, PresetBandAndCurveCommandsReachTheEndpointsAndTheProfile)
{
    open();
    control<QAbstractButton>("6533_eq_option_2")->click();
    ASSERT_TRUE(writesDone());
    // Preset 2 puts band 4 at -11. Band sliders count from 0 while the library properties count
    // from 1, so slider 4 maps to EQ_Slider5.
    EXPECT_EQ(control<QSlider>("6533_eq_hz_slider_4")->value(), -11);
    EXPECT_EQ(lib->value(Flow::Playback, "EQ_Slider5"), "-11");
    EXPECT_EQ(savedDevice()["SystemSetStages"]["EqType"].asInt(), 2);

    lib->clearWrites();
    control<QSlider>("6533_eq_hz_slider_0")->setValue(15);
    ASSERT_TRUE(writesDone());
    // Moving one band writes just that band's property, not the whole curve.
    EXPECT_EQ(writtenProperties(), std::vector<std::string>{"EQ_Slider1"});
    // A hand-edited curve switches the selection to option 13, which turns on the custom-curve
    // controls.
    EXPECT_TRUE(control<QAbstractButton>("6533_eq_option_13")->isChecked());
    EXPECT_TRUE(control("custom_eq_option_layout")->isEnabled());

    control<QLineEdit>("custom_eq_name_edit")->setText(QStringLiteral("Club"));
    control<QAbstractButton>("hs_EQ_btn_save")->click();
    ASSERT_TRUE(writesDone());
    auto* combo = control<QComboBox>("custom_eq_name_combo");
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Club"));
    // Saving adds the name to the combo and clears the name field. The saved curve keeps the 15
    // from band 0.
    EXPECT_TRUE(control<QLineEdit>("custom_eq_name_edit")->text().isEmpty());
    EXPECT_EQ(savedDevice()["CustomEQHzValueInfo"][0][0]["value"].asInt(), 15);
}

TEST_F(Voice6533ControlTest, MicrophoneAndVoiceEffectControlsWriteTheirProperties)
{
    open();
    control<QAbstractButton>("6533_MicIn_option")->click();
    // The slider's 65 reaches the library as the scalar 0.650000, which is 65 / 100.
    control<QSlider>("6533_MicMoniter_slider")->setValue(65);
    control<QAbstractButton>("magic_enable_option")->click();
    ASSERT_TRUE(writesDone());
    control<QAbstractButton>("magic_option_3")->click();
    // The voice option is clicked only after the enable write has finished.
    ASSERT_TRUE(writesDone());
    EXPECT_EQ(lib->value(Flow::Recording, sp::kMute), "1");
    EXPECT_EQ(lib->value(Flow::Recording, sp::kMonitorVolumeScalar), "0.650000");
    EXPECT_EQ(lib->value(Flow::Recording, sp::kMagicVoiceEnable), "1");
    // Option 3 in the UI is selection 2 in the library, yet it is saved to the profile as
    // MagicType 3.
    EXPECT_EQ(lib->value(Flow::Recording, sp::kMagicVoiceSelection), "2");
    EXPECT_FALSE(control<QAbstractButton>("6533_MicIn_option")->isChecked());
    EXPECT_TRUE(control("magic_option_layout")->isEnabled());
    const Json::Value stages = savedDevice()["SystemSetStages"];
    // Clicking the checked microphone option unchecks it, which writes mute "1" and saves
    // MicInSelect 0.
    EXPECT_EQ(stages["MicInSelect"].asInt(), 0);
    EXPECT_EQ(stages["MicMoniterValue"].asInt(), 65);
    EXPECT_EQ(stages["MagicType"].asInt(), 3);
}

TEST_F(Voice6533ControlTest, WhatTheSoundServerLacksIsDisabledWithItsReason)
{
    // Withdrawn properties stand for features the sound server lacks. They are set up before
    // open() so the page sees them as it is built.
    lib->withdraw(sp::kEqualiserEnable);
    lib->withdraw(sp::kSurround);
    lib->withdraw(sp::kMagicVoiceEnable);
    open();
    const QString reason = skin.texts().text(QStringLiteral("sound_unsupported_server"));
    for (const char* name : {"voice_eq_options", "voice_eq_bands", "virtual_surround_option", "magic_enable_option"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(control(name)->isEnabled());
        EXPECT_EQ(control(name)->toolTip(), reason);
    }
    // The microphone slider does not depend on the withdrawn properties, so it stays enabled and
    // has no tooltip.
    EXPECT_TRUE(control("6533_MicIn_slider")->isEnabled());
    EXPECT_TRUE(control("6533_MicIn_slider")->toolTip().isEmpty());
}

TEST_F(Voice6533ControlTest, ScreenshotsOfTheSoundPageWithACustomCurveSelected)
{
    open();
    m_headset->sound().SetEqualiserBand(1, 8);
    m_headset->sound().SetEqualiserBand(2, 5);
    m_headset->sound().SetEqualiserBand(7, -4);
    // Builds two custom curves through the device's sound object rather than the page. The test
    // then expects "Club" to be the combo's current entry.
    ASSERT_EQ(m_headset->sound().SaveCustomEqualiser("Night"), 1);
    m_headset->sound().SetEqualiserBand(0, 12);
    m_headset->sound().SetEqualiserBand(8, 9);
    ASSERT_EQ(m_headset->sound().SaveCustomEqualiser("Club"), 1);
    m_headset->sound().SetMicMonitorLevel(35);
    for (const char* language : {"en", "cn"}) {
        skin.texts().load(QStringLiteral("lan_%1.xml").arg(QLatin1String(language)));
        // The page is refreshed after each language load so the screenshot shows the new texts.
        m_page->refresh();
        QCoreApplication::processEvents();
        EXPECT_EQ(control<QComboBox>("custom_eq_name_combo")->currentText(), QStringLiteral("Club"));
        const QString path =
            (QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/screenshot-headset-sound-%1.png")).arg(QLatin1String(language));
        EXPECT_TRUE(m_page->grab().save(path)) << path.toStdString();
    }
    // The voice effect and surround tabs beside it, for a look at the whole set.
    m_headset->sound().SetMagicVoice(true);
    m_headset->sound().SetMagicVoiceType(2);
    // These shots are taken after the language loop, so they show the cn texts.
    const std::pair<FunctionPage, const char*> tabs[] = {{FunctionPage::VoiceEffects, "voice"},
                                                         {FunctionPage::VirtualSurround, "surround"}};
    for (const auto& [tab, name] : tabs) {
        m_headset->UpdateTip(tab);
        m_page->refresh();
        QCoreApplication::processEvents();
        const QString path = (QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/screenshot-headset-%1-cn.png")).arg(QLatin1String(name));
        EXPECT_TRUE(m_page->grab().save(path)) << path.toStdString();
    }
}
