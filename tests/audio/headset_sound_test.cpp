/*
 * Tests HeadsetSound against a SimulatedConfLib and an in-memory profile, checking the property
 * writes, the view and the profile for each change. The fixture loads the profile with equaliser
 * type 5 and no custom curve selected. start() runs StartSound and then discards the start-up
 * writes and the save count, so each test judges only what it caused. Writes are compared as
 * "name=value" text, with curveWrites giving the expected list for a whole curve. The covered
 * areas are preset and custom curves, curve-name rules, microphone and monitor, voice effect,
 * start-up defaults, failed starts and profile-only use.
 */
#include "audio/headset_sound.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/simulated_conf_lib.h"
#include "audio/sound_properties.h"

namespace vantorix {
namespace {

namespace sp = sound_property;
using Write = SimulatedConfLib::Write;

// A headset's sound settings on simulated endpoints, with an in-memory
// profile whose saves are counted.
class HeadsetSoundTest : public ::testing::Test {
protected:
    HeadsetSoundTest()
    {
        // The simulated library is attached before the profile is loaded, so every later
        // StartSound in a test uses it.
        m_sound.setLibrary(m_lib);
        HeadsetSettings settings;
        // Type 5 is the preset whose curve is all zeros, as the first row of the preset test
        // shows.
        settings.eqType = 5;
        // -1 means no custom curve is selected, which is why an empty-name save is refused at
        // first.
        settings.customEqSelectIndex = -1;
        m_profile.setHeadsetSettings(settings);
        m_sound.LoadFromProfile();
    }

    void start()
    {
        // StartSound may write defaults and save the profile, so both records are reset after it.
        m_sound.StartSound();
        m_lib->clearWrites();
        m_saves = 0;
    }

    // The writes made since the last start or clear, as "name=value".
    std::vector<std::string> writes() const
    {
        std::vector<std::string> texts;
        for (const Write& w : m_lib->writes()) {
            // std::to_string prints floats with six decimals (0.35f gives "0.350000") and ints
            // bare (9 gives "9"), so band values only match curveWrites when they are written as
            // int32.
            std::string value = std::holds_alternative<float>(w.value) ? std::to_string(std::get<float>(w.value))
                                                                       : std::to_string(std::get<std::int32_t>(w.value));
            texts.push_back(w.property + "=" + value);
        }
        return texts;
    }

    static std::vector<std::string> curveWrites(const EqualiserCurve& curve)
    {
        // A whole curve is expected as the equaliser switch followed by one slider per band,
        // numbered from 1: band 0 goes to EQ_Slider1 and band 9 to EQ_Slider10.
        std::vector<std::string> texts{"Enable_EQ_GFX=1"};
        for (std::size_t i = 0; i < curve.size(); ++i)
            texts.push_back("EQ_Slider" + std::to_string(i + 1) + "=" + std::to_string(curve[i]));
        return texts;
    }

    std::shared_ptr<SimulatedConfLib> m_lib = std::make_shared<SimulatedConfLib>();
    CZa6533Profiledata m_profile;
    int m_saves = 0;
    // Declared after m_profile, so the profile already exists when the sound object takes a
    // reference to it; the callback counts each profile save.
    HeadsetSound m_sound{m_profile, [this] { ++m_saves; }};
};

TEST_F(HeadsetSoundTest, APresetWritesItsTenBandsAndIsKeptInTheProfile)
{
    start();
    const struct {
        int type;
        EqualiserCurve bands;
    } rows[] = {
        {5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1, {7, 11, 2, -3, -1, 4, 9, 12, 9, 5}},
        {12, {2, 1, -2, -4, -8, 4, 12, 16, 18, 15}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        // Cleared per row, so each row sees only its own eleven writes.
        m_lib->clearWrites();
        // 1 is the success result.
        EXPECT_EQ(m_sound.SelectEqualiser(row.type), 1);
        EXPECT_EQ(writes(), curveWrites(row.bands));
        EXPECT_EQ(m_sound.view().settings.eqType, row.type);
        EXPECT_EQ(m_sound.view().bands, row.bands);
        EXPECT_EQ(m_profile.headsetSettings().eqType, row.type);
        // The profile stores the preset's curve as a plain vector of ints.
        EXPECT_EQ(m_profile.presetCurve(row.type), std::vector<int>(row.bands.begin(), row.bands.end()));
    }
    // One save for each of the three selections.
    EXPECT_EQ(m_saves, 3);
}

TEST_F(HeadsetSoundTest, TypesOutsideThePresetsAndTheCustomTypeDoNothing)
{
    start();
    // 0 and -1 lie below the preset range and 14 lies above the custom type 13; each still returns
    // 1.
    for (int type : {0, -1, 14})
        EXPECT_EQ(m_sound.SelectEqualiser(type), 1) << type;
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(m_saves, 0);
}

TEST_F(HeadsetSoundTest, MovingOneBandSwitchesToTheCustomTypeAndWritesOnlyThatBand)
{
    start();
    // Reloading after naming one curve makes custom curve 0 available to select.
    m_profile.setCustomCurveNames(std::vector<std::string>{"mine"});
    m_sound.LoadFromProfile();
    const struct {
        int startType;       // a preset, or 13 with curve 0 selected
        int expectedCurve;   // the curve list's selection afterwards
    } rows[] = {{3, -1}, {13, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.startType);
        // Start from custom curve 0 instead of a preset.
        if (row.startType == kCustomEqualiserType) {
            m_sound.SelectEqualiser(kCustomEqualiserType);
            m_sound.ApplyCustomEqualiser(0);
        } else {
            m_sound.SelectEqualiser(row.startType);
        }
        m_lib->clearWrites();
        // Band index 4 is written as EQ_Slider5 and alone, without the equaliser switch that a
        // full curve sends.
        EXPECT_EQ(m_sound.SetEqualiserBand(4, 9), 1);
        EXPECT_EQ(writes(), std::vector<std::string>{"EQ_Slider5=9"});
        EXPECT_EQ(m_sound.view().settings.eqType, kCustomEqualiserType);
        // From a preset no curve becomes selected (-1); from curve 0 the selection stays on 0.
        EXPECT_EQ(m_sound.view().selectedCurve, row.expectedCurve);
        EXPECT_EQ(m_sound.view().bands[4], 9);
    }
}

// A band moved on a preset becomes a curve of the user's, kept in the
// profile under a free name; the endpoints, the view and the profile agree.
TEST_F(HeadsetSoundTest, KeptBandsGoToTheSelectedCurveOrANewOne)
{
    start();
    // "Custom 1" is already taken, so the next free generated name is "Custom 2".
    m_profile.setCustomCurveNames(std::vector<std::string>{"Custom 1"});
    m_sound.LoadFromProfile();
    ASSERT_EQ(m_sound.SelectEqualiser(3), 1);
    ASSERT_EQ(m_sound.SetEqualiserBand(3, 6), 1);
    std::string made;
    ASSERT_EQ(m_sound.KeepBandsInCustomCurve(&made), 1);
    EXPECT_EQ(made, "Custom 2") << "the taken name is passed over";
    // The expected curve is preset 3 with band 3 set to 6, matching the band moved above.
    EqualiserCurve expected = *equaliserPreset(3);
    expected[3] = 6;
    // Copies at most ten stored bands into a zero-initialised curve, so a short stored list leaves
    // its missing bands at 0.
    const auto stored = [this](int index) {
        EqualiserCurve curve{};
        const std::vector<int> bands = m_profile.customCurve(index);
        std::copy_n(bands.begin(), std::min<std::size_t>(bands.size(), curve.size()), curve.begin());
        return curve;
    };
    // The new curve lands at index 1, after the existing "Custom 1".
    EXPECT_EQ(stored(1), expected);
    EXPECT_EQ(m_profile.headsetSettings().eqType, kCustomEqualiserType);
    EXPECT_EQ(m_profile.headsetSettings().customEqSelectIndex, 1);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(m_lib->value(Flow::Playback, sp::kEqualiserBands[i]), std::to_string(expected[i])) << i;

    // With that curve selected, the next band changes it instead of making another.
    ASSERT_EQ(m_sound.SetEqualiserBand(0, -4), 1);
    // Cleared so that an empty result proves no new curve was made.
    made.clear();
    ASSERT_EQ(m_sound.KeepBandsInCustomCurve(&made), 1);
    EXPECT_EQ(made, "");
    expected[0] = -4;
    EXPECT_EQ(stored(1), expected);
    // Still only the two curves.
    EXPECT_EQ(m_sound.view().curveNames.size(), 2u);
}

TEST_F(HeadsetSoundTest, CustomCurveNamesAreLimitedAndUniqueInAnyCase)
{
    start();
    // -1 means refused; 1 means saved; 0 means the name is taken.
    EXPECT_EQ(m_sound.SaveCustomEqualiser(""), -1) << "no name and no curve selected";
    // kMaxCurves is 20, as the 19 names left after one delete show.
    for (int i = 1; i <= HeadsetSound::kMaxCurves; ++i)
        ASSERT_EQ(m_sound.SaveCustomEqualiser("curve" + std::to_string(i)), 1) << i;
    const struct {
        const char* name;
        int result;
    } rows[] = {
        {"curve21", -1}, // the list is full
        {"CURVE3", -1},  // a full list refuses before it looks at names
    };
    for (const auto& row : rows)
        EXPECT_EQ(m_sound.SaveCustomEqualiser(row.name), row.result) << row.name;

    // Index 2 is "curve3", which the next line deletes.
    m_sound.ApplyCustomEqualiser(2);
    m_sound.DeleteCustomEqualiser();
    ASSERT_EQ(m_sound.view().curveNames.size(), 19u);
    // "curve4" exists, so the comparison ignores case.
    EXPECT_EQ(m_sound.SaveCustomEqualiser("CURVE4"), 0) << "taken in another case";
    // One byte over the limit is refused.
    EXPECT_EQ(m_sound.SaveCustomEqualiser(std::string(HeadsetSound::kMaxCurveNameBytes + 1, 'x')), -1);
    EXPECT_EQ(m_sound.SaveCustomEqualiser("Curve3"), 1) << "free again after the delete";
    // Back to the full twenty.
    EXPECT_EQ(m_profile.customCurveNames().size(), 20u);
}

TEST_F(HeadsetSoundTest, SavingAnEmptyNameUpdatesTheSelectedCurve)
{
    start();
    // Band 0 becomes 5 before "bass" is saved, so the saved curve starts at 5.
    m_sound.SetEqualiserBand(0, 5);
    ASSERT_EQ(m_sound.SaveCustomEqualiser("bass"), 1);
    m_sound.SetEqualiserBand(0, -6);
    // With "bass" selected, an empty name overwrites it instead of adding a curve.
    EXPECT_EQ(m_sound.SaveCustomEqualiser(""), 1);
    EXPECT_EQ(m_profile.customCurve(0)[0], -6);
    EXPECT_EQ(m_profile.headsetSettings().customEqSelectIndex, 0);
}

TEST_F(HeadsetSoundTest, DeletingACurveMovesTheLaterCurvesUpWithTheirNames)
{
    start();
    for (int value : {1, 2, 3}) {
        m_sound.SetEqualiserBand(0, value);
        // Each curve differs only in band 0 (1, 2, 3), which makes a shifted curve easy to spot.
        ASSERT_EQ(m_sound.SaveCustomEqualiser("c" + std::to_string(value)), 1);
    }
    // Index 1 is "c2".
    m_sound.ApplyCustomEqualiser(1);
    m_lib->clearWrites();
    EXPECT_EQ(m_sound.DeleteCustomEqualiser(), 1);
    EXPECT_EQ(m_profile.customCurveNames(), (std::vector<std::string>{"c1", "c3"}));
    // "c3" moved from index 2 to 1 and kept its band 0 of 3.
    EXPECT_EQ(m_profile.customCurve(1)[0], 3);
    // The first curve is shown, and the headset plays what is shown.
    EXPECT_EQ(m_sound.view().selectedCurve, 0);
    EXPECT_EQ(m_sound.view().bands[0], 1);
    // The second write is the first slider, carrying curve "c1"'s band 0.
    EXPECT_EQ(writes().at(1), "EQ_Slider1=1");

    // Removes "c1" (selected after the last delete); then "c3" is selected and removed too.
    m_sound.DeleteCustomEqualiser();
    m_sound.ApplyCustomEqualiser(0);
    m_sound.DeleteCustomEqualiser();
    EXPECT_TRUE(m_sound.view().curveNames.empty());
    // With no curves left, the equaliser falls back to type 1, the first entry of the preset
    // table.
    EXPECT_EQ(m_sound.view().settings.eqType, 1);
    EXPECT_EQ(m_sound.view().bands, kEqualiserPresets[0]);
}

TEST_F(HeadsetSoundTest, RenameKeepsTheCurveAndRefusesATakenName)
{
    start();
    m_sound.SaveCustomEqualiser("bass");
    m_sound.SaveCustomEqualiser("voice");
    const struct {
        const char* name;
        int result;
    } rows[] = {{"BASS", 0}, {"  ", -1}, {"VOICE", 1}, {"speech", 1}};
    for (const auto& row : rows)
        EXPECT_EQ(m_sound.RenameCustomEqualiser(row.name), row.result) << row.name;
    // Only the selected second curve was renamed.
    EXPECT_EQ(m_profile.customCurveNames(), (std::vector<std::string>{"bass", "speech"}));
}

// The type is the selection plus one ("0" gives 1, "3" gives 4), and an out-of-range selection "7"
// gives 0.
TEST_F(HeadsetSoundTest, VoiceEffectTypeIsReadFromTheSelection)
{
    const struct {
        const char* selection;
        int type;
    } rows[] = {{"0", 1}, {"3", 4}, {"7", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.selection);
        // Each row builds its own library and profile, so no selection carries over from another
        // row.
        auto lib = std::make_shared<SimulatedConfLib>();
        lib->set(Flow::Recording, sp::kMagicVoiceSelection, row.selection);
        CZa6533Profiledata profile;
        HeadsetSound sound(profile, [] {});
        sound.setLibrary(lib);
        sound.StartSound();
        EXPECT_EQ(sound.view().settings.magicType, row.type);
    }
}

TEST_F(HeadsetSoundTest, StartUpWritesDefaultsWhereReadsFailAndReadsTheSwitches)
{
    // No start() here, because the start-up writes are what is checked.
    m_sound.StartSound();
    const std::vector<Write> written = m_lib->writes();
    // Nothing the endpoint answered is overwritten; what it lacked is set to 0.
    auto wrote = [&](std::string_view property) {
        // Counts how many writes went to one property.
        return std::count_if(written.begin(), written.end(), [&](const Write& w) { return w.property == property; });
    };
    EXPECT_EQ(wrote(sp::kMute), 0);
    EXPECT_EQ(wrote(sp::kVolumeScalar), 0);
    // The simulated endpoint lacks the tenth slider and the voice-effect switch, so each is
    // written once with a default.
    EXPECT_EQ(wrote("EQ_Slider10"), 1);
    EXPECT_EQ(wrote(sp::kMagicVoiceEnable), 1);
    EXPECT_EQ(m_sound.view().settings.micInSelect, 1);
    EXPECT_EQ(m_sound.view().settings.micInValue, 80);
    EXPECT_TRUE(m_sound.view().monitorMuted);
    EXPECT_EQ(m_sound.view().settings.micMonitorValue, 50);
    EXPECT_EQ(m_sound.view().supportOf(SoundFeature::Equaliser), PropertySupport::Available);
    // A good start leaves no notices.
    EXPECT_TRUE(m_sound.takeNotices().empty());
}

TEST_F(HeadsetSoundTest, AFailedStartIsToldAndLeavesEveryFeatureInactive)
{
    m_lib->failInit(true);
    // Besides the failing init there is no playback endpoint.
    m_lib->removeEndpoints(Flow::Playback);
    m_sound.StartSound();
    // The failure shows up as a single notice holding kConfLibInitFailedKey.
    EXPECT_EQ(m_sound.takeNotices(), std::vector<std::string>{std::string(kConfLibInitFailedKey)});
    EXPECT_EQ(m_sound.view().supportOf(SoundFeature::MicInput), PropertySupport::NoServer);
    // A feature with no server returns a negative result.
    EXPECT_LT(m_sound.ToggleMicInput(), 0);

    // The next time the headset is ready the server is looked for again.
    auto later = std::make_shared<SimulatedConfLib>();
    // A fresh library that starts normally replaces the failed one.
    m_sound.setLibrary(later);
    m_sound.StartSound();
    EXPECT_TRUE(m_sound.takeNotices().empty());
    EXPECT_EQ(m_sound.view().supportOf(SoundFeature::MicInput), PropertySupport::Available);
    EXPECT_EQ(m_sound.ToggleMicInput(), 1);
}

TEST_F(HeadsetSoundTest, MicrophoneAndMonitorChangesWriteTheirPropertiesAndAFailureChangesNothing)
{
    start();
    // Four changes in a row: microphone mute, microphone level, monitor mute and monitor level.
    EXPECT_EQ(m_sound.ToggleMicInput(), 1);
    EXPECT_EQ(m_sound.SetMicInputLevel(35), 1);
    EXPECT_EQ(m_sound.ToggleMicMonitor(), 1);
    EXPECT_EQ(m_sound.SetMicMonitorLevel(70), 1);
    const std::vector<Write> written = m_lib->writes();
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[0].property, sp::kMute);
    EXPECT_EQ(std::get<std::int32_t>(written[0].value), 1);
    EXPECT_EQ(written[1].property, sp::kVolumeScalar);
    // Level 35 is written as the scalar 0.35.
    EXPECT_FLOAT_EQ(std::get<float>(written[1].value), 0.35f);
    // The microphone level is written with parameter -1 and the monitor level with 0.
    EXPECT_EQ(written[1].parameter, std::vector<std::int32_t>{-1});
    EXPECT_EQ(written[2].property, sp::kMonitorMute);
    // The monitor starts muted, so toggling it writes 0.
    EXPECT_EQ(std::get<std::int32_t>(written[2].value), 0);
    EXPECT_EQ(written[3].parameter, std::vector<std::int32_t>{0});
    EXPECT_EQ(m_profile.headsetSettings(), (HeadsetSettings{0, 1, 5, -1, 0, 35, 1, 70}));
    // Each change saves the profile once.
    EXPECT_EQ(m_saves, 4);

    // Once mute is withdrawn, toggling reports kUnsupported, leaves the view muted and saves
    // nothing.
    m_lib->withdraw(sp::kMute);
    EXPECT_EQ(m_sound.ToggleMicInput(), conf_result::kUnsupported);
    EXPECT_TRUE(m_sound.view().micMuted);
    EXPECT_EQ(m_saves, 4);
}

TEST_F(HeadsetSoundTest, VoiceEffectWritesItsSwitchEchoAndSelection)
{
    start();
    // Turning the effect on also writes the echo switch as 0.
    EXPECT_EQ(m_sound.SetMagicVoice(true), 1);
    // Type 3 is written as selection 2, one lower than the type.
    EXPECT_EQ(m_sound.SetMagicVoiceType(3), 1);
    // Type 0 returns 1 but writes and stores nothing.
    EXPECT_EQ(m_sound.SetMagicVoiceType(0), 1); // ignored
    EXPECT_EQ(writes(), (std::vector<std::string>{"Enable_MAGICVOICE=1", "Enable_MICECHO=0", "MagicVoice_Selection=2"}));
    EXPECT_EQ(m_profile.headsetSettings().magicEnable, 1);
    EXPECT_EQ(m_profile.headsetSettings().magicType, 3);
}

TEST_F(HeadsetSoundTest, ProfileOnlyChangesTheProfileWithoutAnEndpoint)
{
    // A second sound object with no library attached, sharing the fixture's profile.
    HeadsetSound offline(m_profile, [this] { ++m_saves; });
    offline.setProfileOnly(true);
    offline.LoadFromProfile();
    EXPECT_EQ(offline.SelectEqualiser(2), 1);
    EXPECT_EQ(offline.SetMicInputLevel(10), 1);
    EXPECT_EQ(m_profile.headsetSettings().eqType, 2);
    EXPECT_EQ(m_profile.headsetSettings().micInValue, 10);
    // The fixture's library receives none of these changes.
    EXPECT_TRUE(m_lib->writes().empty());
}

} // namespace
} // namespace vantorix
