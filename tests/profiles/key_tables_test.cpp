/*
 * Pins down the static key tables that other code indexes by position: the KeyTable rows with
 * their triples and names, the HookKeyTable mapping captured scan codes to the first KeyTable
 * rows, the function tables and the keyboard's factory key layout. Triples are compared through
 * packed(), whose value serves as a set key to catch duplicates. Fixed row numbers and table sizes
 * are checked, so inserting or moving a row fails here before it reaches combos, recorders or
 * capture.
 */
#include "profiles/key_tables.h"

#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "profiles/function_tables.h"
#include "profiles/keyboard_factory_keys.h"

namespace vantorix {
namespace {

// The plain keyboard-key kind with no modifier and no key, used for empty factory slots.
constexpr KeyAssignment kNothing{0x20, 0x00, 0x00};

TEST(KeyTablesTest, RowsSitWhereTheCombosAndRecordersExpectThem)
{
    struct Row {
        std::size_t row;
        KeyAssignment assignment;
        std::string_view name;
    };
    const Row rows[] = {
        {0, {0x20, 0x01, 0x00}, "keyboard_key_LCtrl"},
        {7, {0x20, 0x80, 0x00}, "keyboard_key_RWin"},
        {8, {0x20, 0x00, 0x04}, "keyboard_key_A"},
        {33, {0x20, 0x00, 0x1D}, "keyboard_key_Z"},
        {43, {0x20, 0x00, 0x27}, "keyboard_key_0"},
        {53, {0x20, 0x00, 0x31}, "keyboard_key_xiegang"},
        {54, {0x20, 0x00, 0x33}, "keyboard_key_;"},
        {60, {0x20, 0x00, 0x39}, "keyboard_key_Caplk"},
        {72, {0x20, 0x00, 0x45}, "keyboard_key_F12"},
        {73, {0x20, 0x00, 0x46}, "keyboard_key_Print Scr"},
        {91, {0x20, 0x00, 0x58}, "keyboard_key_Num Enter"},
        {102, {0x20, 0x00, 0x63}, "keyboard_key_Decimal"},
        {103, {0x20, 0x00, 0x65}, "keyboard_key_App"},
        {112, {0x20, 0x00, 0x90}, "keyboard_key_K151"},
        {113, {0x20, 0x00, 0x32}, "keyboard_key_K42"},
        {114, {0x30, 0x92, 0x01}, "keyboard_key_Launch App2"},
        {130, {0x30, 0x26, 0x02}, "wed_stop"},
        {131, {0x30, 0x83, 0x01}, "keyboard_key_Launch Media Select"},
        {134, {0x40, 0x04, 0x00}, "keyboard_key_Wakeup"},
        {135, {0xD0, 0xA2, 0x01}, "keyboard_key_M1"},
        {139, {0xD0, 0xA2, 0x05}, "keyboard_key_M5"},
        {140, {0xA0, 0x01, 0x00}, "keyboard_key_FN"},
        {141, {0xA0, 0x1B, 0x00}, "keyboard_key_GM"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(KeyTable[r.row].assignment, r.assignment);
        EXPECT_EQ(KeyTable[r.row].name, r.name);
    }
    // 142 rows in all, of which the first 113 are the ones the hook can capture.
    EXPECT_EQ(KeyTable.size(), 142u);
    EXPECT_EQ(HookKeyTable.size(), 113u);
}

TEST(KeyTablesTest, ModifiersComeFirstInBitOrderAndEveryKeyIsNamedOnce)
{
    // Row i below kModifierRows holds the single modifier bit 1 << i, e.g. row 0 is 0x01 (left
    // Ctrl) and row 7 is 0x80 (right Win).
    for (std::size_t row = 0; row < kModifierRows; ++row)
        EXPECT_EQ(KeyTable[row].assignment, (KeyAssignment{0x20, static_cast<std::uint8_t>(1u << row), 0})) << row;

    std::set<int> triples;
    for (std::size_t row = 0; row < KeyTable.size(); ++row) {
        const KeyName& key = KeyTable[row];
        // insert returns false for a packed triple already seen, so two rows with one triple fail.
        EXPECT_TRUE(triples.insert(key.assignment.packed()).second) << "duplicate row " << row;
        // Row 130, wed_stop, is the one row whose name lacks the keyboard_key_ prefix.
        if (row != 130) {
            EXPECT_TRUE(key.name.starts_with("keyboard_key_")) << row;
        }
    }
}

TEST(KeyTablesTest, MediaKeysOfTheKeyTableAreTheMediaFunctions)
{
    std::set<int> keyTableMedia;
    // Every consumer-kind row of KeyTable must appear in MediaTable, and every MediaTable row in
    // KeyTable.
    for (const KeyName& key : KeyTable)
        if (key.assignment.kind == kindByte(KeyKind::Consumer))
            keyTableMedia.insert(key.assignment.packed());
    std::set<int> media;
    for (const KeyName& row : MediaTable)
        media.insert(row.assignment.packed());
    EXPECT_EQ(keyTableMedia, media);
    // Equal sizes show that no two MediaTable rows share a triple.
    EXPECT_EQ(media.size(), MediaTable.size());
}

// The hook reports set-1 scan codes; the letters, digits and function keys
// have well-known ones, which catches a slipped row.
TEST(KeyTablesTest, HookScanCodesMatchTheirKeys)
{
    const std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::uint8_t letterCodes[] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const std::optional<std::size_t> row = findHookKeyRow(letterCodes[i], false);
        ASSERT_TRUE(row.has_value()) << letters[i];
        EXPECT_EQ(KeyTable[*row].name, "keyboard_key_" + std::string(1, letters[i]));
    }
    for (std::uint8_t digit = 0; digit < 10; ++digit) // 1 to 9, then 0
        EXPECT_EQ(findHookKeyRow(0x02 + digit, false), 34 + digit);
    for (std::uint8_t f = 0; f < 10; ++f) // F1 to F10
        EXPECT_EQ(findHookKeyRow(0x3B + f, false), 61 + f);

    struct Case {
        std::uint8_t scanCode;
        bool extended;
        std::optional<std::size_t> row;
    };
    // The extended flag separates keys that share a scan code: 0x1D is left Ctrl at row 0 without
    // it and right Ctrl at row 4 with it, while 0x5B has a row only with it.
    const Case cases[] = {
        {0x1D, false, 0},  {0x1D, true, 4},  // left and right Ctrl
        {0x1C, false, 44}, {0x1C, true, 91}, // Enter and Num Enter
        {0x38, true, 6},   {0x5B, true, 3},  {0x5D, true, 103},
        {0x45, false, 75}, {0x45, true, 86}, // Pause and Num Lock
        {0x57, false, 71}, {0x72, false, 112},
        {0x5B, false, std::nullopt}, {0x7F, false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findHookKeyRow(c.scanCode, c.extended), c.row) << int(c.scanCode) << " " << c.extended;
}

TEST(KeyTablesTest, EveryCapturableKeyIsAnOrdinaryKeyWithItsOwnScanCode)
{
    std::set<std::pair<int, bool>> seen;
    for (std::size_t row = 0; row < HookKeyTable.size(); ++row) {
        // Every capturable row is of the plain keyboard-key kind, and no two share a scan code
        // with the same extended flag, so findHookKeyRow has a single answer.
        EXPECT_EQ(KeyTable[row].assignment.kind, kindByte(KeyKind::KeyboardKey)) << row;
        EXPECT_TRUE(seen.insert({HookKeyTable[row].scanCode, HookKeyTable[row].extended}).second) << row;
    }
}

TEST(KeyTablesTest, FunctionTablesHoldTheirKindsAndCodes)
{
    EXPECT_EQ(MouseButtonTable[1].assignment, (KeyAssignment{0x10, 0x04, 0}));
    EXPECT_EQ(MouseButtonTable[4].name, "mouse_key_back");
    EXPECT_EQ(DpiActionTable[2].assignment, (KeyAssignment{0x13, 3, 0}));
    EXPECT_EQ(SystemTable[2].assignment, (KeyAssignment{0x40, 0x04, 0}));
    EXPECT_EQ(MediaTable[0].assignment, (KeyAssignment{0x30, 0x83, 0x01}));
    EXPECT_EQ(MediaTable[17].assignment, (KeyAssignment{0x30, 0x8A, 0x01}));
    EXPECT_EQ(MediaTable[13].name, "wed_favorite");
    EXPECT_EQ(CombinationKeyTable[0].assignment, (KeyAssignment{0x20, 0x10, 0x12}));
    EXPECT_EQ(CombinationKeyTable[10].assignment, (KeyAssignment{0x20, 0x10, 0x2E}));
    EXPECT_EQ(ShortcutTable[8].assignment, (KeyAssignment{0x22, 0, 8}));
    EXPECT_EQ(ShortcutTable[8].name, "custem_open");

    // A combination preset is right Ctrl with the key its letter names.
    for (const KeyName& preset : CombinationKeyTable) {
        // ranges::find projects each row to its assignment and looks for the preset's key byte
        // with no modifier.
        const auto key = std::ranges::find(KeyTable, KeyAssignment{0x20, 0, preset.assignment.second}, &KeyName::assignment);
        EXPECT_NE(key, KeyTable.end()) << preset.name;
    }
}

TEST(KeyTablesTest, KeyboardFactoryKeysAreDistinctAndKnown)
{
    EXPECT_EQ(KeyboardFactoryKeys[0], (KeyAssignment{0x20, 0x00, 0x29}));   // Esc
    EXPECT_EQ(KeyboardFactoryKeys[12], (KeyAssignment{0x20, 0x00, 0x45}));  // F12
    EXPECT_EQ(KeyboardFactoryKeys[16], (KeyAssignment{0xA0, 0x1B, 0x00}));  // GM
    EXPECT_EQ(KeyboardFactoryKeys[17], (KeyAssignment{0xA0, 0x24, 0x00}));
    EXPECT_EQ(KeyboardFactoryKeys[84], (KeyAssignment{0x20, 0x02, 0x00}));  // left Shift
    EXPECT_EQ(KeyboardFactoryKeys[110], (KeyAssignment{0xA0, 0x01, 0x00})); // FN
    EXPECT_EQ(KeyboardFactoryKeys[124], (KeyAssignment{0xD0, 0xA2, 0x05})); // M5
    EXPECT_EQ(KeyboardFactoryKeys[125], (KeyAssignment{0x20, 0x80, 0x00})); // right Win
    // These slots hold no key.
    for (std::size_t key : {18u, 19u, 20u, 104u, 126u, 169u})
        EXPECT_EQ(KeyboardFactoryKeys[key], kNothing) << key;

    // A logical key is found by the first slot holding its triple, so two
    // keys must never share one. The keyboard has every named key of the
    // table but the media and system keys.
    std::set<int> triples;
    // Empty slots are skipped, since they all share kNothing.
    for (const KeyAssignment& key : KeyboardFactoryKeys)
        if (key != kNothing) {
            EXPECT_TRUE(triples.insert(key.packed()).second) << key.packed();
        }
    std::size_t onTheKeyboard = 0;
    for (const KeyName& key : KeyTable)
        onTheKeyboard += triples.contains(key.assignment.packed());
    EXPECT_EQ(triples.size(), 122u);
    // 122 distinct triples against 121 KeyTable matches (142 - 21) means exactly one factory
    // triple has no KeyTable row.
    EXPECT_EQ(onTheKeyboard, KeyTable.size() - 21);
}

} // namespace
} // namespace vantorix
