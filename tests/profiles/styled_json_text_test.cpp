// The one-pass styled writer must give the library writer's bytes (with
// CR LF) for every document it takes, and give way to it for the rest.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <json/reader.h>
#include <json/writer.h>

#include "profiles/json_file.h"
#include "profiles/styled_json_text.h"
#include "test_locations.h"

namespace {

using vantorix::styledJsonText;

// The default data folder is fixed at build time through VANTORIX_DEFAULT_DATA_SOURCE, and every
// file in it serves as a fixture.
const std::filesystem::path kDefaultData = VANTORIX_DEFAULT_DATA_SOURCE;

// Builds the reference text: the library StyledWriter output with each LF turned into CR LF, so a
// line "x\n" becomes "x\r\n". styledJsonText must match this byte for byte.
std::string libraryText(const Json::Value& value)
{
    Json::StyledWriter writer;
    std::string text;
    for (char c : writer.write(value)) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    return text;
}

// The third argument keeps comments, so the comment cases below carry their comments in the value.
// A failed parse is reported, but the test goes on with whatever value the reader left.
Json::Value parsed(const std::string& text)
{
    Json::Value value;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(text, value, true)) << text;
    return value;
}

// When styledJsonText declines, ASSERT_TRUE returns only from this helper, so the other cases
// still run.
void expectSameAsLibrary(const Json::Value& value, const std::string& what)
{
    const auto text = styledJsonText(value);
    ASSERT_TRUE(text) << what;
    EXPECT_EQ(*text, libraryText(value)) << what;
}

// Builds the text of a JSON array holding count copies of number; for example, numbers(3, "1")
// gives "[1,1,1]".
std::string numbers(int count, const std::string& number)
{
    std::string text = "[";
    for (int i = 0; i < count; ++i)
        text += (i ? "," : "") + number;
    return text + "]";
}

// Files that read back as null are skipped. The final count check makes an empty or wrong folder
// fail instead of passing with nothing compared.
TEST(StyledJsonText, EveryDefaultFileComesOutAsTheLibraryWritesIt)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kDefaultData)) {
        const Json::Value document = vantorix::readjsonFile(entry.path());
        if (document.isNull())
            continue;
        expectSameAsLibrary(document, entry.path().filename().string());
        ++files;
    }
    EXPECT_GT(files, 0);
}

// The cases probe the layout edges on both sides: 24 against 25 short values, and a 67- against a
// 68-character string. These are where the library switches between one line and one element per
// line.
TEST(StyledJsonText, LayoutCasesMatchTheLibrary)
{
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"plain root", "5"},
        {"string root", "\"x\""},
        {"empty object root", "{}"},
        {"empty array root", "[]"},
        {"empty containers inside", R"({"a":{},"b":[],"c":[{},[]],"d":[[],{}, 1]})"},
        {"24 short values stay on one line", numbers(24, "1")},
        {"25 values always break", numbers(25, "1")},
        {"line one under the margin", "[\"" + std::string(67, 'x') + "\"]"},
        {"line at the margin", "[\"" + std::string(68, 'x') + "\"]"},
        {"many values over the margin", numbers(12, "12345")},
        {"nested arrays break", "[[1,2],[3]]"},
        {"objects in arrays", R"([{"a":1},{"b":[1,2,3]}])"},
        {"array of arrays in an object", R"({"k":[[1],[2,[3,[]]]],"z":null})"},
        {"numbers", R"([-1,0,4294967295,18446744073709551615,-9223372036854775808,1.5,-0.25,1e300,3.0])"},
        {"words", R"([true,false,null,"",""])"},
        {"escapes", R"(["a\"b","c\\d","\n\t\r\b\f","\u0001\u001f","slash/","\u007f"])"},
        {"unicode", R"(["Zeichen äöü","中文","😀"])"},
        {"member names", R"({"a\"b":1,"中":2,"":3,"z":{"\n":[1]}})"},
        {"long strings in an array", R"(["aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"])"},
    };
    for (const auto& c : cases)
        expectSameAsLibrary(parsed(c.text), c.what);
}

// Comments, a string with an embedded zero byte and an array with unset elements all make
// styledJsonText return an empty result. jsonFileText must then still produce the library text.
TEST(StyledJsonText, GivesWayWhereItWouldDiffer)
{
    Json::Value zero(std::string("a\0b", 3));
    // Assigning index 3 of an empty array creates elements 0 to 2 as null values that were never
    // set.
    Json::Value holes(Json::arrayValue);
    holes[3] = 1;
    const struct {
        const char* what;
        Json::Value value;
    } cases[] = {
        {"comment before", parsed("// note\n{\"a\":1}")},
        {"comment after a member", parsed("{\"a\":1 // note\n}")},
        {"comment in a short array", parsed("[1, // note\n2]")},
        {"zero byte in a text", zero},
        {"unset elements", holes},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(styledJsonText(c.value)) << c.what;
        // The file text is still the library's.
        EXPECT_EQ(vantorix::jsonFileText(c.value), libraryText(c.value)) << c.what;
    }
}

} // namespace
