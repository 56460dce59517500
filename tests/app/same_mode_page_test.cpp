// "Same mode" from the keyboard's lighting page with a keyboard, a mouse, a
// pad and a headset attached: every device takes the effect as its own
// setting and follows the computer's animation, and the page is pictured in
// both languages.
#include "device_pages_fixture.h"

#include <QAbstractButton>
#include <QComboBox>

#include "devices/synchronised_lighting.h"
#include "lighting/sync_animation.h"
#include "ui/pages/device_page_view.h"
#include "test_locations.h"

using namespace vantorix;
using namespace vantorix::testing;

namespace {

// The kinds in the order their pages are fetched. The keyboard comes first, and the test takes the
// first page as the keyboard's.
constexpr DeviceKind kKinds[] = {DeviceKind::Keyboard, DeviceKind::Mouse, DeviceKind::MousePad, DeviceKind::Headset};

class SameModePageTest : public DevicePagesTest {
protected:
    // Attaches a keyboard, a mouse, a pad and a headset, so same mode has all four kinds to act
    // on.
    SameModePageTest() : DevicePagesTest("kb-b,ms,pad,hs") {}
};

TEST_F(SameModePageTest, SameModeFromTheKeyboardPutsEveryDeviceOnItsBreathingAndDrivesThem)
{
    std::vector<ui::DevicePageView*> pages;
    for (DeviceKind kind : kKinds) {
        pages.push_back(readyPage(kind));
        ASSERT_TRUE(pages.back()) << static_cast<int>(kind);
    }
    ui::DevicePageView* keyboardPage = pages.front();
    select(keyboardPage);
    auto* lightingTab = pageControl<QAbstractButton>(keyboardPage, "deng_Op_tab");
    ASSERT_TRUE(lightingTab);
    lightingTab->click();

    // The combo stores effect indexes as item data, so the keyboard's breathing is found by its
    // data rather than by its row.
    const int keyboardBreathing = EffectIndexOf(DeviceKind::Keyboard, SyncEffect::Breathing);
    auto* combo = pageControl<QComboBox>(keyboardPage, "light_combo_modeSelect");
    const int row = combo->findData(keyboardBreathing);
    ASSERT_GE(row, 0);
    combo->setCurrentIndex(row);
    // setCurrentIndex does not emit activated, so the signal is sent by hand, as a user's choice
    // would send it.
    emit combo->activated(row);
    auto* sameMode = pageControl<QAbstractButton>(keyboardPage, "deng_same_mode");
    ASSERT_TRUE(sameMode);
    ASSERT_TRUE(waitFor([&] { return sameMode->isVisible(); })) << "four devices and breathing offer same mode";

    SynchronisedLighting& sync = window->deviceManager().synchronisedLighting();
    // The step count taken before the click is the base for telling new animation steps from old
    // ones.
    const std::uint64_t stepsBefore = sync.steps();
    sameMode->click();

    // A page counts as following when nothing is being written, its device's work is idle, its
    // channel is in synchronised lighting, and its setting is that kind's own breathing index.
    const auto followsOnItsBreathing = [](ui::DevicePageView* page) {
        CQuillonUSBDevice& device = page->device();
        return !page->writes().busy() && device.work().idle() && device.channel().synchronisedLighting()
               && device.lightSetting().selectItem == EffectIndexOf(device.objectKind(), SyncEffect::Breathing);
    };
    for (ui::DevicePageView* page : pages)
        EXPECT_TRUE(waitFor([&] { return followsOnItsBreathing(page); }))
            << "kind " << static_cast<int>(page->device().objectKind()) << " effect "
            << int(page->device().lightSetting().selectItem) << " follows "
            << page->device().channel().synchronisedLighting();
    // The computer animates the followers from now on.
    EXPECT_TRUE(waitFor([&] { return sync.steps() > stepsBefore + 2; }));
    // The keyboard's page still offers it and shows the effect chosen.
    EXPECT_EQ(combo->currentData().toInt(), keyboardBreathing);

    for (const char* language : {"en", "cn"}) {
        skin->texts().load(QStringLiteral("lan_%1.xml").arg(QLatin1String(language)));
        // Visibility is awaited again after each language load, before the picture is taken.
        ASSERT_TRUE(waitFor([&] { return sameMode->isVisible(); }));
        QTest::qWait(30);
        const QString path =
            (QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/screenshot-same-mode-%1.png")).arg(QLatin1String(language));
        EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
    }
    skin->texts().load(QStringLiteral("lan_en.xml"));
}

} // namespace
