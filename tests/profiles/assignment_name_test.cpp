/*
 * Checks how a three-byte key assignment becomes an AssignmentName: a kind byte followed by two
 * data bytes. The name is a list of pieces, each either a translation key or literal text.
 * assignmentName picks a table by kind and, for some kinds, by whether the key is on the keyboard
 * or the mouse page. Macro kinds take their text from a list of macro names. shown() joins the
 * pieces with '+', translating keys through a lookup function and keeping literals as they are.
 * keyboardFactoryName and keyboardKeyToolTip build on this to name a keyboard key's factory
 * assignment and to compare it with what is set now.
 */
#include "profiles/assignment_name.h"

#include <map>

#include <gtest/gtest.h>

#include "profiles/keyboard_factory_keys.h"

namespace vantorix {
namespace {

// Builds the expected name as one Key piece per translation key, in the order given.
AssignmentName keys(std::initializer_list<const char*> names)
{
    AssignmentName name;
    for (const char* key : names)
        name.pieces.push_back({key, NameIs::Key});
    return name;
}

AssignmentName literal(const char* text)
{
    // A single Literal piece: shown exactly as written, never looked up.
    return {{{text, NameIs::Literal}}};
}

// A name with no pieces, which is what assignmentName gives when it has no name for an assignment.
const AssignmentName kNoName;

struct Case {
    KeyAssignment assignment;
    KeyPage page;
    AssignmentName name;
};

// Each failure message carries the packed value in hex and the page, so a failing row can be found
// among many. macroNames defaults to empty, so macro kinds then have no names to draw on.
void expectNames(std::initializer_list<Case> cases, std::span<const std::string> macroNames = {})
{
    for (const Case& c : cases)
        EXPECT_EQ(assignmentName(c.assignment, c.page, macroNames), c.name)
            << std::hex << c.assignment.packed() << (c.page == KeyPage::Mouse ? " on the mouse page" : "");
}

constexpr KeyPage kKeyboard = KeyPage::Keyboard;
constexpr KeyPage kMouse = KeyPage::Mouse;

TEST(AssignmentNameTest, OrdinaryKeysAreNamedByTheKeyTable)
{
    // Kind 0x20 holds modifiers in the second byte and a key code in the third; for example {0x20,
    // 0x00, 0x04} names keyboard_key_A on either page. An assignment that sends nothing names
    // close_text.
    expectNames({
        {{0x20, 0x00, 0x04}, kKeyboard, keys({"keyboard_key_A"})},
        {{0x20, 0x00, 0x32}, kMouse, keys({"keyboard_key_K42"})},
        {{0x20, 0x02, 0x00}, kKeyboard, keys({"keyboard_key_LShift"})},
        {{0x20, 0x80, 0x00}, kMouse, keys({"keyboard_key_RWin"})},
        // The default kind is looked up the same way.
        {{0x00, 0x00, 0x29}, kKeyboard, keys({"keyboard_key_Esc"})},
        // A key that sends nothing.
        {{0x20, 0x00, 0x00}, kKeyboard, keys({"close_text"})},
        {{0x00, 0x00, 0x00}, kMouse, keys({"close_text"})},
    });
}

TEST(AssignmentNameTest, ModifiersAndKeyAreJoinedInRowOrder)
{
    // Modifier bits are listed lowest bit first, followed by the key. For example, 0x24 is 0x04
    // plus 0x20, giving LAlt then RShift, then F1; 0xFF gives all eight modifiers. A key code
    // absent from the table yields no name even when modifiers are set.
    expectNames({
        {{0x20, 0x01, 0x04}, kKeyboard, keys({"keyboard_key_LCtrl", "keyboard_key_A"})},
        {{0x20, 0x03, 0x00}, kKeyboard, keys({"keyboard_key_LCtrl", "keyboard_key_LShift"})},
        {{0x20, 0x24, 0x3A}, kMouse, keys({"keyboard_key_LAlt", "keyboard_key_RShift", "keyboard_key_F1"})},
        {{0x20, 0xFF, 0x00}, kMouse,
         keys({"keyboard_key_LCtrl", "keyboard_key_LShift", "keyboard_key_LAlt", "keyboard_key_LWin",
               "keyboard_key_RCtrl", "keyboard_key_RShift", "keyboard_key_RAlt", "keyboard_key_RWin"})},
        // The combination presets name right Ctrl with a letter on the
        // keyboard page only.
        {{0x20, 0x10, 0x12}, kKeyboard, keys({"custem_open"})},
        {{0x20, 0x10, 0x12}, kMouse, keys({"keyboard_key_RCtrl", "keyboard_key_O"})},
        {{0x20, 0x10, 0x13}, kKeyboard, keys({"keyboard_key_RCtrl", "keyboard_key_P"})},
        // A key code no row knows is not named by its modifiers alone.
        {{0x20, 0x00, 0xE8}, kKeyboard, kNoName},
        {{0x20, 0x01, 0xE8}, kKeyboard, kNoName},
        // Only ordinary keys are split into their parts.
        {{0x00, 0x01, 0x04}, kKeyboard, kNoName},
    });
}

TEST(AssignmentNameTest, MouseFunctionsAreNamedByTheirTables)
{
    // Mouse kinds are named from their own tables. A value missing from a table, such as 0x20
    // under kind 0x10 or 0x04 under kind 0x13, yields an empty name.
    expectNames({
        {{0x10, 0x04, 0x00}, kMouse, keys({"mouse_key_middle"})},
        {{0x10, 0x10, 0x00}, kKeyboard, keys({"mouse_key_forward"})},
        {{0x10, 0x20, 0x00}, kMouse, kNoName},
        {{0x11, 0x35, 0x03}, kMouse, keys({"mouse_key_left_Swing"})},
        {{0x11, 0x35, 0x83}, kMouse, keys({"mouse_key_right_Swing"})},
        {{0x12, 0x00, 0x05}, kMouse, keys({"mouse_key_up_Swing"})},
        {{0x12, 0x00, 0x80}, kMouse, keys({"mouse_key_down_Swing"})},
        {{0x14, 0x0A, 0x03}, kMouse, keys({"mouse_key_fire_key"})},
        {{0x13, 0x01, 0x00}, kMouse, keys({"mouse_key_DPI_add"})},
        {{0x13, 0x03, 0x00}, kMouse, keys({"mouse_key_DPI_loop"})},
        {{0x13, 0x04, 0x00}, kMouse, kNoName},
        {{0x16, 0x05, 0x06}, kMouse, keys({"mouse_key_DPI_shift"})},
        {{0x72, 0x02, 0x00}, kMouse, keys({"gun_3_txt"})},
        {{0x72, 0x04, 0x00}, kMouse, kNoName},
        {{0xA0, 0x02, 0x00}, kMouse, keys({"mouse_key_smart_key"})},
        {{0xA0, 0x00, 0x00}, kMouse, keys({"close_text"})},
    });
}

TEST(AssignmentNameTest, MediaSystemAndShortcutKeys)
{
    // Media names depend on both data bytes: 0x83 with 0x01 has a name, but 0x83 with 0x02 does
    // not.
    expectNames({
        {{0x30, 0xE2, 0x00}, kKeyboard, keys({"media_mute"})},
        {{0x30, 0x26, 0x02}, kMouse, keys({"wed_stop"})},
        {{0x30, 0x83, 0x01}, kKeyboard, keys({"media_text"})},
        {{0x30, 0x83, 0x02}, kKeyboard, kNoName},
        {{0x40, 0x02, 0x00}, kKeyboard, keys({"system_sleep"})},
        {{0x40, 0x08, 0x00}, kKeyboard, kNoName},
        {{0x22, 0x00, 0x04}, kKeyboard, keys({"custem_select_all"})},
        {{0x22, 0x00, 0x09}, kKeyboard, kNoName},
        {{0x23, 0x00, 0x00}, kKeyboard, keys({"show_window"})},
        {{0x23, 0x01, 0x00}, kKeyboard, kNoName},
    });
}

TEST(AssignmentNameTest, MacrosAreNamedByTheMacroList)
{
    // Macro kinds index the macro list: {0x70, 0x01, 0x00} picks the second entry "Sprint", and
    // {0x71, 0x00, 0x05} picks the first. An index past the end gives no name.
    const std::vector<std::string> macros{"Reload", "Sprint"};
    expectNames(
        {
            {{0x70, 0x01, 0x00}, kKeyboard, literal("Sprint")},
            {{0x71, 0x00, 0x05}, kMouse, literal("Reload")},
            {{0x70, 0x02, 0x00}, kKeyboard, kNoName},
        },
        macros);
    // Without a list the default is empty, so even index 0 has no name.
    EXPECT_EQ(assignmentName({0x70, 0x00, 0x00}, kKeyboard), kNoName);
}

TEST(AssignmentNameTest, DeviceKeysDependOnThePage)
{
    // Device kinds 0xA0 and 0xD0 are looked up per page. A kind the page does not handle names
    // close_text. The kinds further down return an empty name, so the caller keeps the key's
    // current text.
    expectNames({
        {{0xA0, 0x1B, 0x00}, kKeyboard, keys({"keyboard_key_GM"})},
        {{0xA0, 0x01, 0x00}, kMouse, keys({"keyboard_key_FN"})},
        {{0xA0, 0x24, 0x00}, kKeyboard, kNoName},
        {{0xD0, 0xA2, 0x03}, kKeyboard, keys({"keyboard_key_M3"})},
        {{0xD0, 0x00, 0x00}, kKeyboard, keys({"close_text"})},
        // Kinds a page does not know do nothing there.
        {{0xD0, 0xA2, 0x03}, kMouse, keys({"close_text"})},
        {{0x72, 0x01, 0x00}, kKeyboard, keys({"close_text"})},
        {{0x99, 0x01, 0x02}, kMouse, keys({"close_text"})},
        // These keep the text they had.
        {{0x15, 0x01, 0x02}, kMouse, kNoName},
        {{0x21, 0x00, 0x00}, kKeyboard, kNoName},
        {{0x50, 0x01, 0x00}, kKeyboard, kNoName},
        {{0x60, 0x01, 0x00}, kMouse, kNoName},
        {{0xB0, 0x00, 0x00}, kKeyboard, kNoName},
        {{0xC0, 0x01, 0x00}, kKeyboard, kNoName},
    });
}

// Translations for just the keys the shown() tests use; std::less<> lets find take a string_view
// without building a std::string.
const std::map<std::string, std::string, std::less<>> kTexts{
    {"keyboard_key_LCtrl", "Ctrl"}, {"keyboard_key_A", "A"},   {"keyboard_key_Esc", "Esc"},
    {"custem_select_all", "a"},     {"close_text", "Disabled"}, {"Key_Set", "Set: "},
};

std::string lookup(std::string_view key)
{
    const auto text = kTexts.find(key);
    // A key with no entry comes back as the key itself, so an untranslated piece stays visible in
    // the result.
    return text == kTexts.end() ? std::string(key) : text->second;
}

TEST(AssignmentNameTest, ShownNamesTranslateKeysAndKeepLiterals)
{
    EXPECT_EQ(assignmentName({0x20, 0x01, 0x04}, kKeyboard).shown(lookup), "Ctrl+A");
    const std::vector<std::string> macros{"Ctrl"};
    // The macro's own text becomes a Literal piece and is shown as it is.
    EXPECT_EQ(assignmentName({0x70, 0x00, 0x00}, kKeyboard, macros).shown(lookup), "Ctrl");
    // As a Key piece this would translate to "A"; as a Literal it is shown unchanged.
    EXPECT_EQ(literal("keyboard_key_A").shown(lookup), "keyboard_key_A");
    // A name with no pieces shows as an empty string.
    EXPECT_EQ(kNoName.shown(lookup), "");
}

TEST(AssignmentNameTest, KeyboardKeysAreNamedAfterTheirFactoryAssignment)
{
    // The argument is a position in KeyboardFactoryKeys; position 0 names Esc and position 64
    // names A.
    EXPECT_EQ(keyboardFactoryName(0), keys({"keyboard_key_Esc"}));
    EXPECT_EQ(keyboardFactoryName(64), keys({"keyboard_key_A"}));
    EXPECT_EQ(keyboardFactoryName(84), keys({"keyboard_key_LShift"}));
    EXPECT_EQ(keyboardFactoryName(110), keys({"keyboard_key_FN"}));
    EXPECT_EQ(keyboardFactoryName(120), keys({"keyboard_key_M1"}));
    EXPECT_EQ(keyboardFactoryName(126), keys({"close_text"}));
    // One past the last position is out of range and yields an empty name rather than failing.
    EXPECT_EQ(keyboardFactoryName(KeyboardFactoryKeys.size()), kNoName);
    // Position 17 holds a device key that no table names.
    for (std::size_t key = 0; key < KeyboardFactoryKeys.size(); ++key)
        EXPECT_EQ(keyboardFactoryName(key).empty(), key == 17) << key;
}

TEST(AssignmentNameTest, KeyToolTipsShowTheFactoryAndTheAssignedName)
{
    // Position 64 is the A key, as the factory-name test shows.
    constexpr std::size_t kKeyA = 64;
    struct TipCase {
        std::size_t key;
        KeyAssignment assignment;
        std::optional<KeyToolTip> tip;
    };
    // Each tip holds the factory name, "Set: " plus the assigned name, and a flag that is true
    // when the two differ. The comparison ignores letter case, so "a" against "A" and "ESC"
    // against "Esc" count as equal.
    const TipCase cases[] = {
        {kKeyA, {0x20, 0x00, 0x04}, KeyToolTip{"A", "Set: A", false}},
        {kKeyA, {0x20, 0x01, 0x04}, KeyToolTip{"A", "Set: Ctrl+A", true}},
        {kKeyA, {0x20, 0x00, 0x00}, KeyToolTip{"A", "Set: Disabled", true}},
        // Names that differ only in case are the same name.
        {kKeyA, {0x22, 0x00, 0x04}, KeyToolTip{"A", "Set: a", false}},
        {0, {0x70, 0x00, 0x00}, KeyToolTip{"Esc", "Set: ESC", false}},
        // No name for the assignment: the key keeps what it shows.
        {kKeyA, {0x15, 0x00, 0x00}, std::nullopt},
    };
    const std::vector<std::string> macros{"ESC"};
    // The "Set: " prefix comes from the Key_Set entry in kTexts, and macro index 0 names "ESC".
    for (const TipCase& c : cases)
        EXPECT_EQ(keyboardKeyToolTip(c.key, c.assignment, macros, lookup), c.tip) << std::hex << c.assignment.packed();
}

} // namespace
} // namespace vantorix
