/*
 * Exercises KeySetEditor, which shows a stored key assignment as a function page with editable
 * fields and builds an assignment back from those fields. Each test goes through editorShowing,
 * which fills the macro list and then loads an entry, so the editor's state reflects the stored
 * triple. Tests then change fields through state() or the select and capture calls, and read the
 * result of BuildAssignment or CaptureKey. Round trips check both directions: a built triple,
 * loaded into a fresh editor, must select the same page and fields again. Stored triples that have
 * no page on the given device leave the editor hidden.
 */
#include "profiles/key_set_editor.h"

#include <functional>
#include <span>

#include <gtest/gtest.h>

#include "profiles/function_tables.h"
#include "profiles/key_tables.h"

namespace vantorix {
namespace {

// The key under edit sends Esc from the factory: no table row below equals it.
constexpr KeyAssignment kEsc{0x20, 0x00, 0x29};

// The two 7s are passed as they stand; only the current and default triples vary between tests.
KeyAssignmentEntry entryOf(KeyAssignment current, KeyAssignment defaults = kEsc)
{
    return {7, current, 7, defaults};
}

KeySetEditor editorShowing(KeyAssignment current, KeyPage page = KeyPage::Mouse,
                           std::vector<std::string> macros = {"first", "second"}, KeyAssignment defaults = kEsc)
{
    // The macro list is filled before LoadAssignment; under this order the macro rows below expect
    // a stored index of 1 to select the second name, and 2, past the two names, to select none.
    KeySetEditor editor(page);
    editor.FillMacroList(std::move(macros));
    editor.LoadAssignment(entryOf(current, defaults));
    return editor;
}

// Every row of every list: picked in the editor and built, the row's triple;
// that triple shown again, the same page and row.
TEST(KeySetEditorTest, EveryListRowBuiltThenShownSelectsItsRowAgain)
{
    struct List {
        const char* name;
        std::span<const KeyName> rows;
        FunctionType type;
        // Pointer to the KeySetState member holding this list's selection, so one loop can set it
        // before building and read it back after showing.
        std::optional<std::size_t> KeySetState::*item;
        KeyPage page;
    };
    const List lists[] = {
        {"mouse buttons", MouseButtonTable, FunctionType::MouseButton, &KeySetState::mouseButton, KeyPage::Mouse},
        {"DPI actions", DpiActionTable, FunctionType::Dpi, &KeySetState::dpiAction, KeyPage::Mouse},
        {"media", MediaTable, FunctionType::Media, &KeySetState::media, KeyPage::Keyboard},
        {"system", SystemTable, FunctionType::System, &KeySetState::system, KeyPage::Keyboard},
        {"combination keys", CombinationKeyTable, FunctionType::CombinationKey, &KeySetState::combination,
         KeyPage::Keyboard},
    };
    for (const List& list : lists) {
        for (std::size_t row = 0; row < list.rows.size(); ++row) {
            SCOPED_TRACE(testing::Message() << list.name << " row " << row);
            // The editor starts on kEsc, its own default, and then switches page; because no row
            // equals kEsc, the later load of the built triple cannot fall back to the default
            // page.
            KeySetEditor building = editorShowing(kEsc, list.page);
            building.selectFunction(list.type);
            // The row is chosen by writing the selection field directly; BuildAssignment then
            // reads it.
            building.state().*list.item = row;
            const KeyAssignment built = building.BuildAssignment().assignment;
            EXPECT_EQ(built, list.rows[row].assignment);

            // A fresh editor loads the built triple, so the match must come from decoding it and
            // not from state left over by building.
            const KeySetEditor shown = editorShowing(built, list.page);
            EXPECT_TRUE(shown.state().shown);
            EXPECT_EQ(shown.state().function, list.type);
            EXPECT_EQ(shown.state().*list.item, row);
        }
    }
}

// Every key the capture knows, with each modifier option: captured and
// built, the key with that modifier; shown again, the same option and key.
// (The key's default here is a mouse button, so no key shows the default page.)
TEST(KeySetEditorTest, EveryCapturedKeyWithEachModifierRoundTrips)
{
    // The key's default is a mouse button, which no captured keyboard triple can equal, so loading
    // never lands on the default page.
    constexpr KeyAssignment kLeftButton{0x10, 0x01, 0x00};
    // Rows below kModifierRows are the modifier keys themselves, which capture turns into a
    // modifier option (see CapturedModifiersSelectTheLeftHandOption), so the loop starts after
    // them.
    for (std::size_t row = kModifierRows; row < HookKeyTable.size(); ++row) {
        for (int option = 0; option < KeySetEditor::kModifierOptions; ++option) {
            SCOPED_TRACE(testing::Message() << KeyTable[row].name << " option " << option);
            KeySetEditor editor = editorShowing(kLeftButton, KeyPage::Keyboard, {}, kLeftButton);
            editor.selectFunction(FunctionType::KeyboardKey);
            editor.SelectModifier(option);
            const std::optional<KeyAssignmentEntry> built =
                editor.CaptureKey(HookKeyTable[row].scanCode, HookKeyTable[row].extended);
            ASSERT_TRUE(built);
            // Option 0 means no modifier; options 1 to 4 set one bit each, e.g. option 2 gives 1
            // << 1 = 0x02, the bit of the "left Shift with A" row below.
            const std::uint8_t bit = option == 0 ? 0 : static_cast<std::uint8_t>(1 << (option - 1));
            // The third byte is the key's own code from KeyTable, under the plain keyboard-key
            // kind 0x20.
            EXPECT_EQ(built->assignment, (KeyAssignment{0x20, bit, KeyTable[row].assignment.second}));
            EXPECT_EQ(editor.state().keyName, KeyTable[row].name);

            const KeySetEditor shown = editorShowing(built->assignment, KeyPage::Keyboard, {}, kLeftButton);
            EXPECT_EQ(shown.state().function, FunctionType::KeyboardKey);
            // GetModifier must recover the option from the stored bit alone, since this editor
            // never saw SelectModifier.
            EXPECT_EQ(shown.GetModifier(), option);
            EXPECT_EQ(shown.state().keyName, KeyTable[row].name);
        }
    }
}

// Stored assignments the editor shows in a particular way, and what building
// them again gives.
TEST(KeySetEditorTest, ShowingAndRebuildingStoredAssignments)
{
    using Check = std::function<void(const KeySetState&)>;
    struct Row {
        const char* name;
        KeyPage page;
        KeyAssignment stored;
        std::optional<FunctionType> shownAs; // none: the editor hides itself
        KeyAssignment rebuilt;
        // Rows with no extra fields to check keep this empty check.
        Check check = [](const KeySetState&) {};
    };
    // In the wheel and swing rows the third byte holds the direction in its top bit and the count
    // below it, and the second byte holds the third field in its high nibble and the fourth in its
    // low one: 0x35 gives 3 and 5, 0x21 gives 2 and 1, and 0x85 gives direction 1 with count 5.
    const Row rows[] = {
        {"the key's default shows the default page, whatever its kind", KeyPage::Keyboard, kEsc,
         FunctionType::Default, kEsc},
        {"wheel down by 0 is stored as 0x80 and shows 128", KeyPage::Mouse, {0x12, 0x35, 0x80}, FunctionType::Wheel,
         {0x12, 0x35, 0x80},
         [](const KeySetState& s) { EXPECT_EQ(s.wheel, (MotionFields{1, 128, 3, 5})); }},
        {"wheel up by 9", KeyPage::Mouse, {0x12, 0x00, 0x09}, FunctionType::Wheel, {0x12, 0x00, 0x09},
         [](const KeySetState& s) { EXPECT_EQ(s.wheel, (MotionFields{0, 9, 0, 0})); }},
        {"swing right 5 times", KeyPage::Mouse, {0x11, 0x21, 0x85}, FunctionType::Swing, {0x11, 0x21, 0x85},
         [](const KeySetState& s) { EXPECT_EQ(s.swing, (MotionFields{1, 5, 2, 1})); }},
        {"fire", KeyPage::Mouse, {0x14, 30, 3}, FunctionType::Fire, {0x14, 30, 3},
         [](const KeySetState& s) {
             EXPECT_EQ(s.fireInterval, 30);
             EXPECT_EQ(s.fireCount, 3);
         }},
        {"left Shift with A", KeyPage::Keyboard, {0x20, 0x02, 0x04}, FunctionType::KeyboardKey, {0x20, 0x02, 0x04},
         [](const KeySetState& s) {
             // Modifier 2 comes from the stored bit 0x02 by the 1 << (option - 1) rule.
             EXPECT_EQ(s.modifier, 2);
             EXPECT_EQ(s.keyName, "keyboard_key_A");
         }},
        {"Ctrl and Shift with A: no option, the modifiers are lost", KeyPage::Keyboard, {0x20, 0x03, 0x04},
         FunctionType::KeyboardKey, {0x20, 0x00, 0x04}, [](const KeySetState& s) { EXPECT_EQ(s.modifier, 0); }},
        {"left Alt alone shows no key", KeyPage::Keyboard, {0x20, 0x04, 0x00}, FunctionType::KeyboardKey,
         {0x20, 0x04, 0x00}, [](const KeySetState& s) { EXPECT_TRUE(s.keyName.empty()); }},
        {"K42 is shown and named", KeyPage::Keyboard, {0x20, 0x00, 0x32}, FunctionType::KeyboardKey,
         {0x20, 0x00, 0x32}, [](const KeySetState& s) { EXPECT_EQ(s.keyName, "keyboard_key_K42"); }},
        {"a key no row names is shown and kept as no key", KeyPage::Keyboard, {0x20, 0x00, 0xF0},
         FunctionType::KeyboardKey, {0x20, 0x00, 0x00},
         [](const KeySetState& s) {
             // A key byte that no row names is shown as no key and rebuilt as 0x00, so the stored
             // 0xF0 does not survive the next build.
             EXPECT_FALSE(s.modifier);
             EXPECT_TRUE(s.keyName.empty());
         }},
        {"right Ctrl with O is the open preset", KeyPage::Keyboard, {0x20, 0x10, 0x12}, FunctionType::CombinationKey,
         {0x20, 0x10, 0x12}, [](const KeySetState& s) { EXPECT_EQ(s.combination, 0u); }},
        {"left Win with Shift and A: combination page, no preset", KeyPage::Keyboard, {0x20, 0x0A, 0x04},
         FunctionType::CombinationKey, {0x20, 0x0A, 0x04}, [](const KeySetState& s) { EXPECT_FALSE(s.combination); }},
        {"a combination key without a preset", KeyPage::Keyboard, {0xB0, 0x00, 0x00}, FunctionType::CombinationKey,
         {0xB0, 0x00, 0x00}, [](const KeySetState& s) { EXPECT_FALSE(s.combination); }},
        {"DPI on a mouse", KeyPage::Mouse, {0x13, 0x03, 0x00}, FunctionType::Dpi, {0x13, 0x03, 0x00}},
        {"no DPI actions on a keyboard", KeyPage::Keyboard, {0x13, 0x03, 0x00}, std::nullopt, {0x13, 0x03, 0x00}},
        {"gun 3 on a mouse", KeyPage::Mouse, {0x72, 0x02, 0x00}, FunctionType::GunKey, {0x72, 0x02, 0x00},
         [](const KeySetState& s) { EXPECT_EQ(s.gun, 2); }},
        {"no gun keys on a keyboard", KeyPage::Keyboard, {0x72, 0x02, 0x00}, std::nullopt, {0x72, 0x02, 0x00}},
        {"macro 1 in playback mode 2", KeyPage::Mouse, {0x70, 0x01, 0x02}, FunctionType::Macro, {0x70, 0x01, 0x02},
         [](const KeySetState& s) {
             // The second byte selects the second of the two names and the third byte is the
             // playback mode; under kind 0x70 the repeat count stays hidden.
             EXPECT_EQ(s.macro, 1u);
             EXPECT_EQ(s.playback, 2);
             EXPECT_FALSE(s.repeatShown);
         }},
        {"macro 0 repeated 7 times", KeyPage::Keyboard, {0x71, 0x00, 0x07}, FunctionType::Macro, {0x71, 0x00, 0x07},
         [](const KeySetState& s) {
             // Kind 0x71 marks repeat playback, and its third byte becomes the repeat count.
             EXPECT_EQ(s.playback, KeySetEditor::kRepeatPlayback);
             EXPECT_EQ(s.repeatCount, 7);
             EXPECT_TRUE(s.repeatShown);
         }},
        {"a macro beyond the list selects none and is kept", KeyPage::Mouse, {0x70, 0x02, 0x00}, FunctionType::Macro,
         {0x70, 0x02, 0x00},
         [](const KeySetState& s) {
             // Index 2 is past the two names, so nothing is selected, yet the rebuild keeps the
             // stored triple unchanged.
             EXPECT_FALSE(s.macro);
             EXPECT_FALSE(s.playback);
         }},
        {"the device's own keys have no page", KeyPage::Keyboard, {0xA0, 0x02, 0x00}, std::nullopt,
         {0xA0, 0x02, 0x00}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KeySetEditor editor = editorShowing(row.stored, row.page);
        // shown is true exactly for rows with a page; hidden rows are not rebuilt, since the
        // editor has no fields for them.
        EXPECT_EQ(editor.state().shown, row.shownAs.has_value());
        if (row.shownAs) {
            EXPECT_EQ(editor.state().function, row.shownAs);
            row.check(editor.state());
            EXPECT_EQ(editor.BuildAssignment().assignment, row.rebuilt);
        }
    }
}

TEST(KeySetEditorTest, BuildingFromTheEditsHoldsEachNumberToItsField)
{
    // The editor loads kEsc on the mouse page; each block below switches function and writes
    // fields straight into state().
    KeySetEditor editor = editorShowing(kEsc);
    editor.selectFunction(FunctionType::Wheel);
    editor.state().wheel = {1, 0, 3, 5};
    // Count 0 with direction 1 encodes as 0x80, the same byte as a count of 128.
    EXPECT_EQ(editor.BuildAssignment().assignment, (KeyAssignment{0x12, 0x35, 0x80})) << "wheel down by 0";
    editor.state().wheel = {1, 500, 3, 5};
    // 500 is held at 128, the largest count the byte carries with the direction bit set, and the
    // held value is written back into the state.
    EXPECT_EQ(editor.BuildAssignment().assignment, (KeyAssignment{0x12, 0x35, 0x80})) << "wheel down by all 128";
    EXPECT_EQ(editor.state().wheel.count, 128);

    // A typed number beyond its field is held at the field's end, and the
    // editor shows what was built, not a wrapped value.
    editor.selectFunction(FunctionType::Swing);
    editor.state().swing = {0, 200, 17, -3};
    // Count 200 is held at 127, 17 at 15 and -3 at 0; with direction 0 the third byte is 0x7F, and
    // the nibbles 15 and 0 give 0xF0.
    EXPECT_EQ(editor.BuildAssignment().assignment, (KeyAssignment{0x11, 0xF0, 0x7F}));
    EXPECT_EQ(editor.state().swing, (MotionFields{0, 127, 15, 0}));

    // No direction chosen: the count stays as stored.
    editor.state().swing = {std::nullopt, 3, 0, 0};
    // The third byte 0x7F is the count the previous build produced, not the typed 3.
    EXPECT_EQ(editor.BuildAssignment().assignment, (KeyAssignment{0x11, 0x00, 0x7F}));

    editor.selectFunction(FunctionType::Fire);
    editor.state().fireInterval = 300;
    editor.state().fireCount = -2;
    // Interval 300 is held at 255 (0xFF) and count -2 at 0.
    EXPECT_EQ(editor.BuildAssignment().assignment, (KeyAssignment{0x14, 0xFF, 0}));
    EXPECT_EQ(editor.state().fireInterval, 255);

    editor.selectFunction(FunctionType::Default);
    EXPECT_EQ(editor.BuildAssignment().assignment, kEsc) << "the default page builds the default";
}

TEST(KeySetEditorTest, CapturedModifiersSelectTheLeftHandOption)
{
    struct Row {
        HookKey key;
        int option;
    };
    // Both keys of a pair select the same option, and the built bit is always that option's
    // left-hand bit.
    const Row rows[] = {
        {HookKeyTable[0], 1}, {HookKeyTable[4], 1}, // left and right Ctrl
        {HookKeyTable[1], 2}, {HookKeyTable[5], 2}, // Shift
        {HookKeyTable[2], 3}, {HookKeyTable[6], 3}, // Alt
        {HookKeyTable[3], 4}, {HookKeyTable[7], 4}, // Win
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option);
        // Each capture starts from A with no modifier, so the cleared key byte shows in the
        // result.
        KeySetEditor editor = editorShowing(KeyAssignment{0x20, 0x00, 0x04}, KeyPage::Keyboard);
        const std::optional<KeyAssignmentEntry> built = editor.CaptureKey(row.key.scanCode, row.key.extended);
        ASSERT_TRUE(built);
        EXPECT_EQ(editor.GetModifier(), row.option);
        EXPECT_EQ(built->assignment, (KeyAssignment{0x20, static_cast<std::uint8_t>(1 << (row.option - 1)), 0}))
            << "the key text is cleared, the left-hand bit stored";
    }

    KeySetEditor editor = editorShowing(KeyAssignment{0x20, 0x00, 0x04}, KeyPage::Keyboard);
    // 0x7F matches no hook row, so CaptureKey returns no entry.
    EXPECT_FALSE(editor.CaptureKey(0x7F, false)) << "a key the capture does not know";
    EXPECT_EQ(editor.entry().assignment, (KeyAssignment{0x20, 0x00, 0x04})) << "and leaves the key as it was";
}

TEST(KeySetEditorTest, MacroItemsFollowTheMacroList)
{
    // Stored index 2 selects "c", the third name.
    KeySetEditor editor = editorShowing(KeyAssignment{0x70, 0x02, 0x01}, KeyPage::Mouse, {"a", "b", "c"});
    ASSERT_EQ(editor.state().macro, 2u);
    // Removing a name before the selection shifts the selected index down by one, so it still
    // points at "c".
    editor.RemoveMacroItem(0);
    EXPECT_EQ(editor.macroNames(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(editor.state().macro, 1u) << "the selection stays on its macro";
    EXPECT_EQ(editor.BuildAssignment().assignment, (KeyAssignment{0x70, 0x01, 0x01}));

    // Each of these is ignored: an index past the end, a negative index, and an empty name for a
    // rename or an add.
    editor.RemoveMacroItem(5);
    editor.RenameMacroItem(-1, "x");
    editor.RenameMacroItem(0, "");
    editor.AddMacroItem("");
    EXPECT_EQ(editor.macroNames(), (std::vector<std::string>{"b", "c"})) << "nothing changes";
    editor.RenameMacroItem(1, "z");
    editor.AddMacroItem("d");
    EXPECT_EQ(editor.macroNames(), (std::vector<std::string>{"b", "z", "d"}));

    // Index 1 now holds "z", renamed from the selected "c", so removing it clears the selection.
    editor.RemoveMacroItem(1);
    EXPECT_FALSE(editor.state().macro);
    EXPECT_EQ(editor.BuildAssignment().assignment, (KeyAssignment{0x70, 0x01, 0x01})) << "no macro: kept as it was";

    // Choosing repeat playback shows the repeat count; the build then uses kind 0x71 with the
    // count in the third byte.
    editor.selectPlayback(KeySetEditor::kRepeatPlayback);
    EXPECT_TRUE(editor.state().repeatShown);
    editor.state().macro = 0;
    editor.state().repeatCount = 12;
    EXPECT_EQ(editor.BuildAssignment().assignment, (KeyAssignment{0x71, 0x00, 12}));
}

} // namespace
} // namespace vantorix
