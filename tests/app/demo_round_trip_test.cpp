// The demo from the user's side: what is changed in the window is kept by
// the simulated keyboard after the window closes, and the command line,
// started afterwards as another program, reads it back.
#include "device_pages_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QSlider>

#include "devicelink/keyboard_settings_record.h"
#include "devices/quillon_keyboard_device.h"
#include "profiles/json_file.h"
#include "test_locations.h"

using namespace vantorix;
using namespace vantorix::testing;

namespace {

const std::filesystem::path kStateFolder = std::filesystem::path(VANTORIX_BUILD_DIR) / "tests" / "demo-state";

std::filesystem::path freshSimulatorMemory()
{
    std::filesystem::remove_all(kStateFolder);
    return kStateFolder / "Vantorix" / "simulator";
}

class DemoRoundTripTest : public DevicePagesTest {
protected:
    DemoRoundTripTest() : DevicePagesTest("kb-b", freshSimulatorMemory()) {}

    // `vantorix-cli --simulate=kb-b show kb-b` as another program, with the
    // window's profiles and the simulated keyboard's kept memory.
    Json::Value showFromTheCommandLine()
    {
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromStdString(kStateFolder.string()));
        cli.setProcessEnvironment(environment);
        cli.start(QString::fromUtf8(VANTORIX_CLI), {QStringLiteral("--simulate=kb-b"), QStringLiteral("show"),
                                                 QStringLiteral("kb-b")});
        if (!cli.waitForFinished(30000) || cli.exitCode() != 0) {
            ADD_FAILURE() << cli.readAllStandardError().toStdString();
            return {};
        }
        return parseJsonText(cli.readAllStandardOutput().toStdString());
    }
};

TEST_F(DemoRoundTripTest, WhatTheWindowChangedIsReadBackByTheCommandLineAfterTheWindowCloses)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Keyboard);
    ASSERT_TRUE(page);
    auto& keyboard = static_cast<CQuillonKeyboardDevice&>(page->device());
    auto* combo = pageControl<QComboBox>(page, "light_combo_modeSelect");
    auto* brightness = pageControl<QSlider>(page, "deng_light_slider");
    auto* red = pageControl<QLineEdit>(page, "deng_edit_R");
    ASSERT_TRUE(combo && brightness && red);

    // An effect the keyboard animates itself, other than the current one.
    int row = -1;
    for (int r = 0; r < combo->count() && row < 0; ++r) {
        const int effect = combo->itemData(r).toInt();
        const int code = keyboard.builtinEffectList()[effect].value;
        if (effect != keyboard.lightSetting().selectItem && code != 0 && code < 29)
            row = r;
    }
    ASSERT_GE(row, 0);
    const int effect = combo->itemData(row).toInt();
    combo->setCurrentIndex(row);
    emit combo->activated(row);
    brightness->setValue(brightness->value() == 1 ? 3 : 1);
    const int level = brightness->value();
    red->setText(QStringLiteral("123"));
    emit red->editingFinished();

    namespace rec = keyboard_record;
    ASSERT_TRUE(waitFor([&] {
        const auto area = sim->firmware("kb-b")->area(sim::FirmwareArea::Settings);
        return !page->writes().busy() && area[rec::kBrightnessAt] == level && area[rec::kRedAt] == 123;
    }));

    window.reset();
    sim.reset(); // the simulated keyboard keeps its memory, as a real one its flash

    const Json::Value shown = showFromTheCommandLine();
    for (const Json::Value& section : {shown["device"], shown["profile"]["LightInfo"]}) {
        EXPECT_EQ(section["SelectItem"].asInt(), effect) << shown.toStyledString();
        EXPECT_EQ(section["Light"].asInt(), level);
        EXPECT_EQ(section["Red"].asInt(), 123);
    }
}

} // namespace
