/*
 * Tests GameEventLighting, which shows a game event's effect on the current device without saving
 * it. Five seconds after the last event, it restores the user's own effect and saves that one. A
 * ManualClock drives the timer. The target provider wraps whichever LightEditor is current and
 * records each applied change together with the editor it ran on. Tests can therefore move current
 * between events, or set it to null, to check which device gets the restore.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lighting/game_event_lighting.h"
#include "platform/manual_clock.h"

using namespace std::chrono_literals;
using namespace vantorix;

namespace {

class GameEventLightingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Thirty-one effects, all enabled, so valid effect numbers run 0 to 30. The user's effect
        // is 25.
        editor.SetDeviceKind(DeviceKind::Keyboard);
        editor.SetEffectList(std::vector<std::string>(31, "effect"), std::vector<bool>(31, true), 4, 4);
        show(25);
    }

    void show(int effect)
    {
        LightSetting setting;
        setting.selectItem = static_cast<std::uint8_t>(effect);
        // oldLedMode is set so the restore can be checked to bring back the whole setting, not
        // just the effect number.
        setting.oldLedMode = 9;
        editor.SetLightInfo(setting);
    }

    // What ran, and on which editor.
    std::optional<GameEventTarget> targetOf(LightEditor* target)
    {
        if (!target)
            return std::nullopt;
        // The change is recorded first, then the editor, so ran and ranOn stay in step index by
        // index.
        return GameEventTarget{target, [target] { return target; },
                               [this, target](const LightChange& c) { ran.push_back(c), ranOn.push_back(target); }};
    }

    ManualClock clock;
    LightEditor editor;
    LightEditor* current = &editor;
    std::vector<LightChange> ran;
    std::vector<LightEditor*> ranOn;
    // Declared last so the clock and editor it uses are already constructed.
    GameEventLighting events{clock, [this] { return targetOf(current); }};
};

} // namespace

// A change counts as saved when any of its steps is SaveProfile.
bool saves(const LightChange& change)
{
    return std::find(change.steps.begin(), change.steps.end(), LightStep::SaveProfile) != change.steps.end();
}

TEST_F(GameEventLightingTest, ShowsTheEventUnsavedAndTheUsersOwnEffectFiveSecondsLater)
{
    events.onGameEvent(0, 6);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].setting.selectItem, 6);
    // ClearFollow comes first in an event's change, and the change does not save.
    EXPECT_EQ(ran[0].steps.front(), LightStep::ClearFollow);
    EXPECT_FALSE(saves(ran[0])) << "the event's effect reached the profile file";
    EXPECT_EQ(editor.GetEffect(), 6);

    // Nothing happens at 4999 ms. The restore runs exactly at 5000 ms after the event.
    clock.advance(4999ms);
    EXPECT_EQ(ran.size(), 1u);
    clock.advance(1ms);
    ASSERT_EQ(ran.size(), 2u);
    // Effect 25 is the user's: it comes back as it was, saved over anything
    // saved meanwhile.
    EXPECT_EQ(ran[1].setting.selectItem, 25);
    EXPECT_EQ(ran[1].setting.oldLedMode, 9);
    EXPECT_TRUE(saves(ran[1]));
    EXPECT_EQ(editor.GetEffect(), 25);
    EXPECT_EQ(editor.setting().selectItem, 25);
    EXPECT_FALSE(events.restorePending());
}

TEST_F(GameEventLightingTest, TheUsersEffectComesBackWhateverTheEventsAndTheirOrder)
{
    struct Event {
        int phase;
        int effect;
    };
    struct Case {
        int user;
        std::vector<Event> events;
    };
    const Case cases[] = {
        {5, {{0, 6}, {0, 7}}},         // a start, then a kill: both phase 0
        {5, {{0, 7}}},                 // a lone kill
        {5, {{1, 7}, {2, 3}}},         // later phases with no start before them
        {0, {{0, 6}}},                 // the user's dark effect stays the user's
        {21, {{0, 6}, {2, 8}}},        // above 20 too
        {5, {{7, 6}, {0, 8}}},         // an unknown phase first still starts the run
    };
    // Each event is followed by 2 s, so the last event is 2 s old. The extra 3 s make it exactly 5
    // s and trigger one restore. With two events, the second restarted the timer, so only one
    // restore runs.
    for (const Case& c : cases) {
        show(c.user);
        ran.clear();
        for (const Event& e : c.events) {
            events.onGameEvent(e.phase, e.effect);
            clock.advance(2s);
        }
        for (const LightChange& change : ran)
            EXPECT_FALSE(saves(change)) << c.user;
        const std::size_t shown = ran.size();
        clock.advance(3s);
        ASSERT_EQ(ran.size(), shown + 1) << c.user;
        EXPECT_EQ(ran.back().setting.selectItem, c.user);
        EXPECT_EQ(editor.GetEffect(), c.user);
        // A new run keeps the user's effect afresh.
        EXPECT_FALSE(events.restorePending());
    }
}

// The second event comes 3 s after the first and restarts the timer. The restore then lands 5 s
// after the second event, not 2 s later.
TEST_F(GameEventLightingTest, EveryEventRestartsTheFiveSeconds)
{
    events.onGameEvent(0, 6);
    clock.advance(3s);
    // An unknown phase changes nothing but still holds the effect longer.
    events.onGameEvent(7, 6);
    EXPECT_EQ(ran.size(), 1u);
    clock.advance(4999ms);
    EXPECT_EQ(ran.size(), 1u);
    clock.advance(1ms);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[1].setting.selectItem, 25);
}

TEST_F(GameEventLightingTest, EffectTheDeviceDoesNotListIsRefused)
{
    // -1 and 31 lie just outside the 31 listed effects; all are refused without applying anything
    // or arming a restore.
    for (int effect : {-1, 31, 200}) {
        events.onGameEvent(0, effect);
        EXPECT_TRUE(ran.empty()) << effect;
        EXPECT_FALSE(events.restorePending()) << effect;
    }
    EXPECT_EQ(editor.GetEffect(), 25);
}

TEST_F(GameEventLightingTest, NothingHappensWithoutADevice)
{
    current = nullptr;
    events.onGameEvent(0, 6);
    EXPECT_TRUE(ran.empty());
    EXPECT_FALSE(events.restorePending());
}

TEST_F(GameEventLightingTest, TheEffectComesBackOnTheDeviceThatShowedTheEvent)
{
    LightEditor other;
    other.SetDeviceKind(DeviceKind::Keyboard);
    other.SetEffectList(std::vector<std::string>(31, "effect"), std::vector<bool>(31, true), 4, 4);

    // Another device became current, or none is.
    for (LightEditor* currentThen : {&other, static_cast<LightEditor*>(nullptr)}) {
        show(7);
        ran.clear();
        ranOn.clear();
        current = &editor;
        events.onGameEvent(0, 6);
        current = currentThen;
        clock.advance(5s);
        ASSERT_EQ(ranOn.size(), 2u);
        EXPECT_EQ(ranOn[1], &editor);
        EXPECT_EQ(editor.GetEffect(), 7);
    }

    // An event on another device first brings the waiting one's effect back.
    show(7);
    ran.clear();
    ranOn.clear();
    current = &editor;
    events.onGameEvent(0, 6);
    current = &other;
    events.onGameEvent(0, 7);
    ASSERT_EQ(ranOn.size(), 3u);
    EXPECT_EQ(ranOn[1], &editor);
    EXPECT_EQ(editor.GetEffect(), 7);
    EXPECT_EQ(ranOn[2], &other);
}
