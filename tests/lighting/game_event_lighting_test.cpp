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
        editor.SetDeviceKind(DeviceKind::Keyboard);
        editor.SetEffectList(std::vector<std::string>(31, "effect"), std::vector<bool>(31, true), 4, 4);
        show(25);
    }

    void show(int effect)
    {
        LightSetting setting;
        setting.selectItem = static_cast<std::uint8_t>(effect);
        setting.oldLedMode = 9;
        editor.SetLightInfo(setting);
    }

    // What ran, and on which editor.
    std::optional<GameEventTarget> targetOf(LightEditor* target)
    {
        if (!target)
            return std::nullopt;
        return GameEventTarget{target, [target] { return target; },
                               [this, target](const LightChange& c) { ran.push_back(c), ranOn.push_back(target); }};
    }

    ManualClock clock;
    LightEditor editor;
    LightEditor* current = &editor;
    std::vector<LightChange> ran;
    std::vector<LightEditor*> ranOn;
    GameEventLighting events{clock, [this] { return targetOf(current); }};
};

} // namespace

TEST_F(GameEventLightingTest, ReturnsToTheStoredEffectFiveSecondsLater)
{
    events.onGameEvent(0, 6);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].setting.selectItem, 6);
    // 25 lasts only while something drives it, so effect 1 is kept instead.
    EXPECT_EQ(ran[0].setting.oldLedMode, 1);
    EXPECT_EQ(ran[0].steps.front(), LightStep::ClearFollow);
    EXPECT_EQ(editor.GetEffect(), 6);

    clock.advance(4999ms);
    EXPECT_EQ(ran.size(), 1u);
    clock.advance(1ms);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[1].setting.selectItem, 1);
    EXPECT_EQ(editor.GetEffect(), 1);
    EXPECT_EQ(editor.setting().selectItem, 1);
    EXPECT_FALSE(events.restorePending());
}

TEST_F(GameEventLightingTest, EffectToRestoreDependsOnWhatShowed)
{
    struct Case {
        int shown;
        int phase;
        int restored;
    };
    const Case cases[] = {
        {7, 0, 7}, {20, 0, 20}, {0, 0, 1}, {21, 0, 1},
        // Phases 1 and 2 leave the stored effect as it was.
        {7, 1, 9}, {7, 2, 9},
    };
    for (const Case& c : cases) {
        show(c.shown);
        ran.clear();
        events.onGameEvent(c.phase, 3);
        ASSERT_EQ(ran.size(), 1u);
        EXPECT_EQ(ran[0].setting.selectItem, 3);
        EXPECT_EQ(ran[0].setting.oldLedMode, c.restored) << c.shown << " phase " << c.phase;
        clock.advance(5s);
        ASSERT_EQ(ran.size(), 2u);
        EXPECT_EQ(ran[1].setting.selectItem, c.restored);
    }
}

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
    EXPECT_EQ(ran[1].setting.selectItem, 1);
}

TEST_F(GameEventLightingTest, EffectTheDeviceDoesNotListIsRefused)
{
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
