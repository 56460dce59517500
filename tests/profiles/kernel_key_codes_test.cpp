/*
 * Checks the mapping from kernel key codes to hook keys and then to key-table rows. Each named
 * code must reach its row, unknown codes must reach nothing, and every hook-table row must be
 * reached by exactly one code from 0 to 255. The local helper chains hookKeyOfKernelCode and
 * findHookKeyRow and turns the result into a row name. One string can then tell a code with no
 * hook key (empty) from a hook key with no row.
 */
#include <map>

#include <gtest/gtest.h>

#include "profiles/kernel_key_codes.h"

using namespace vantorix;

namespace {

// The KeyTable name of the key a kernel key code stands for; empty for none.
std::string_view nameOfKernelKey(unsigned code)
{
    const std::optional<HookKey> hook = hookKeyOfKernelCode(code);
    if (!hook)
        return {};
    const std::optional<std::size_t> row = findHookKeyRow(hook->scanCode, hook->extended);
    // "(no row)" marks a code that maps to a hook key whose scan code and extended flag match no
    // row; code 84 below is such a case.
    return row ? KeyTable[*row].name : std::string_view("(no row)");
}

} // namespace

TEST(KernelKeyCodesTest, KeysOfTheMainBlockTheNavigationBlockAndTheKeypadMeetTheirRows)
{
    struct Case {
        unsigned code;
        std::string_view name;
    };
    const Case cases[] = {
        {30, "keyboard_key_A"},       {1, "keyboard_key_Esc"},     {29, "keyboard_key_LCtrl"},
        {42, "keyboard_key_LShift"},  {54, "keyboard_key_RShift"},
        {97, "keyboard_key_RCtrl"},   {125, "keyboard_key_LWin"},  {127, "keyboard_key_App"},
        {69, "keyboard_key_Num Lock"}, {119, "keyboard_key_Pause"}, {99, "keyboard_key_Print Scr"},
        {55, "keyboard_key_Num *"},   {96, "keyboard_key_Num Enter"}, {28, "keyboard_key_Enter"},
        {98, "keyboard_key_Num /"},   {103, "keyboard_key_Up"},    {72, "keyboard_key_Num 8"},
        {86, "keyboard_key_K45"},     {124, "keyboard_key_K14"},   {88, "keyboard_key_F12"},
        // Codes the hook tables do not know.
        {0, ""},                      {84, "(no row)"},            {240, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nameOfKernelKey(c.code), c.name) << c.code;
}

TEST(KernelKeyCodesTest, EveryCapturableKeyHasExactlyOneKernelCode)
{
    std::map<std::size_t, int> codesOfRow;
    // Codes run over the whole byte range, and each code that reaches a row adds one to that row's
    // count.
    for (unsigned code = 0; code < 256; ++code)
        if (const std::optional<HookKey> hook = hookKeyOfKernelCode(code))
            if (const std::optional<std::size_t> row = findHookKeyRow(hook->scanCode, hook->extended))
                ++codesOfRow[*row];
    // operator[] yields 0 for a row no code reached, so a missing row fails as surely as a shared
    // one; KeyTable names the row because hook rows index the first KeyTable rows.
    for (std::size_t row = 0; row < HookKeyTable.size(); ++row)
        EXPECT_EQ(codesOfRow[row], 1) << KeyTable[row].name;
}
