// The profile reset brings the audio styles back with the device's
// defaults, and only when the user agrees to the reset.
#include "device_pages_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include "app/audio_lighting_binding.h"
#include "lighting/audio_document.h"
#include "platform/folders.h"
#include "profiles/json_file.h"

using namespace vantorix;
using namespace vantorix::testing;

namespace {

class ProfileResetAudioTest : public DevicePagesTest {
protected:
    ProfileResetAudioTest() : DevicePagesTest("kb-b") {}

    AudioDocument& audio() { return window->audioLighting().document(); }

    // Styles nobody ships: a reset that leaves them did not restore.
    static AudioStyleSet editedStyles()
    {
        AudioStyleSet set;
        set.selected = 3;
        set.names = {"a", "b", "c", "d"};
        set.colours[3] = {9, 1, 1};
        return set;
    }

    // What the default copy the window reads holds (nothing when the build
    // has none beside it).
    static AudioStyleSet shippedStyles()
    {
        const Json::Value defaults = readjsonFile(DefaultDataFolder() / AudioDocument::kFileName);
        return ReadAudioStyleSet(defaults.isObject() ? defaults["Device"] : Json::Value());
    }

    // Clicks the page's "default_btn" and answers the question with `agree`.
    void resetAnswering(ui::DevicePageView* page, bool agree)
    {
        QTimer answer;
        answer.setInterval(5);
        bool asked = false;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<ui::CMsgWnd*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            asked = true;
            QTest::mouseClick(agree ? box->confirmButton() : box->cancelButton(), Qt::LeftButton);
        });
        answer.start();
        auto* reset = pageControl<QAbstractButton>(page, "default_btn");
        ASSERT_TRUE(reset);
        reset->click();
        ASSERT_TRUE(waitFor([&] { return asked && !QApplication::activeModalWidget() && !page->writes().busy(); }));
    }
};

TEST_F(ProfileResetAudioTest, TheResetRestoresTheAudioStylesOnlyWhenTheUserAgrees)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Keyboard);
    ASSERT_TRUE(page);
    select(page);
    ASSERT_TRUE(audio().WriteAudioStyleSet(editedStyles()));
    ASSERT_NE(editedStyles(), shippedStyles());

    struct Case {
        bool agree;
        const char* what;
    };
    for (const Case& c : {Case{false, "refused"}, Case{true, "agreed"}}) {
        SCOPED_TRACE(c.what);
        resetAnswering(page, c.agree);
        EXPECT_EQ(audio().styles(), c.agree ? shippedStyles() : editedStyles());
        const Json::Value file = readjsonFile(audio().userFile());
        const AudioStyleSet onDisk = ReadAudioStyleSet(file.isObject() ? file["Device"] : Json::Value());
        // Without a default copy beside the build, the user's file is not
        // written over with nothing.
        const bool shipped = std::filesystem::exists(DefaultDataFolder() / AudioDocument::kFileName);
        EXPECT_EQ(onDisk, c.agree && shipped ? shippedStyles() : editedStyles());
    }
}

} // namespace
