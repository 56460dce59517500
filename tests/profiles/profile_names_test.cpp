/*
 * Table-driven checks of the profile naming helpers. NewProfileName picks a default name that is
 * not yet taken. CopyProfileName and ImportProfileName build a name from a source, adding suffixes
 * until the name is free. CheckProfileName sorts a candidate into Ok, Blank or NotAFileName. Each
 * row supplies one list of existing names and expects one result, and a failure prints the input
 * list.
 */
#include "profiles/profile_names.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantorix {
namespace {

using Names = std::vector<std::string>;

// Matching ignores case and takes the lowest free number, not one past the highest. With
// "profile1" and "Profile3" taken the answer is "profile2", and a lone "profile2" still leaves
// "profile1" free.
TEST(ProfileNamesTest, NewTakesTheFirstFreeNumberIgnoringCase)
{
    struct Row {
        Names names;
        std::string expected;
    };
    const Row rows[] = {
        {{}, "profile1"},
        {{"profile1", "Profile3"}, "profile2"},
        {{"profile1", "profile2"}, "profile3"},
        {{"PROFILE1", "Game"}, "profile2"},
        {{"profile2"}, "profile1"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(NewProfileName(row.names), row.expected) << ::testing::PrintToString(row.names);
}

// Copy names append " copy" to the whole previous candidate, so "A" with "A" and "A copy" taken
// gives "A copy copy". "a COPY" blocks "A copy" because comparison ignores case. Import names
// append "(n)", where n counts the attempts, so the suffixes pile up as "Game(1)(2)" instead of
// replacing each other.
TEST(ProfileNamesTest, CopyAndImportNamesChainUntilFree)
{
    struct Row {
        const char* kind;
        std::string source;
        Names names;
        std::string expected;
    };
    const Row rows[] = {
        {"copy", "A", {"A"}, "A copy"},
        {"copy", "A", {"A", "A copy"}, "A copy copy"},
        {"copy", "A", {"A", "a COPY", "A copy copy"}, "A copy copy copy"},
        {"import", "Game", {}, "Game"},
        {"import", "Game", {"game"}, "Game(1)"},
        {"import", "Game", {"Game", "Game(1)"}, "Game(1)(2)"},
        {"import", "Game", {"Game", "Game(1)", "Game(1)(2)"}, "Game(1)(2)(3)"},
    };
    for (const Row& row : rows) {
        // kind is turned into a std::string first, because comparing two const char* values would
        // compare pointers, not text.
        const std::string name = std::string(row.kind) == "copy" ? CopyProfileName(row.source, row.names)
                                                                 : ImportProfileName(row.source, row.names);
        EXPECT_EQ(name, row.expected) << row.kind << " " << ::testing::PrintToString(row.names);
    }
}

// Blank covers empty and whitespace-only names, while leading and trailing spaces around other
// text are allowed. Separators, "..", control characters such as a tab, invalid UTF-8 and anything
// past kMaxProfileNameBytes all give NotAFileName. A name of exactly kMaxProfileNameBytes bytes is
// still accepted.
TEST(ProfileNamesTest, ANameMustBeAPlainFileName)
{
    struct Row {
        std::string name;
        NameCheck expected;
    };
    const Row rows[] = {
        {"Game", NameCheck::Ok},
        {"游戏 配置", NameCheck::Ok},
        {" padded ", NameCheck::Ok},
        {std::string(kMaxProfileNameBytes, 'x'), NameCheck::Ok},
        {"", NameCheck::Blank},
        {"  ", NameCheck::Blank},
        {"\t\r\n", NameCheck::Blank},
        {"a/b", NameCheck::NotAFileName},
        {"a\\b", NameCheck::NotAFileName},
        {"..", NameCheck::NotAFileName},
        {"a..b", NameCheck::NotAFileName},
        {"tab\there", NameCheck::NotAFileName},
        {"\xff\xfe", NameCheck::NotAFileName},
        {std::string(kMaxProfileNameBytes + 1, 'x'), NameCheck::NotAFileName},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CheckProfileName(row.name), row.expected) << ::testing::PrintToString(row.name);
}

} // namespace
} // namespace vantorix
