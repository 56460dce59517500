// The plain reader must give the library reader's document for every text
// it takes, and leave every other text to the library.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <json/reader.h>

#include "profiles/json_file.h"
#include "profiles/plain_json_reader.h"
#include "test_locations.h"

namespace {

using vantorix::readPlainJson;

const std::filesystem::path kDefaultData = VANTORIX_DEFAULT_DATA_SOURCE;

// The library's reading, with the settings the program's files are read with.
Json::Value libraryDocument(const std::string& text)
{
    // These are the settings the program reads its files with. failIfExtra makes text after the
    // value an error.
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    builder["allowComments"] = true;
    builder["failIfExtra"] = true;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    // A text that the library rejects fails the test, with the text shown.
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors)) << text;
    return root;
}

// Equal documents with equal types all the way down: == alone takes 1 and
// 1u for the same.
void expectSame(const Json::Value& ours, const Json::Value& library, const std::string& where)
{
    // ASSERT stops at the first mismatch. The where argument grows one path step per level, so the
    // report names the member or index that differs.
    ASSERT_EQ(ours.type(), library.type()) << where;
    ASSERT_EQ(ours, library) << where;
    if (ours.isObject())
        for (const std::string& name : ours.getMemberNames())
            expectSame(ours[name], library[name], where + "/" + name);
    if (ours.isArray())
        for (Json::ArrayIndex i = 0; i < ours.size(); ++i)
            expectSame(ours[i], library[i], where + "/" + std::to_string(i));
}

std::string fileText(const std::filesystem::path& path)
{
    // The file is read in binary mode so that CRLF line ends reach both readers unchanged.
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(PlainJsonReader, EveryDefaultFileReadsAsTheLibraryReadsIt)
{
    int taken = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kDefaultData)) {
        const std::string text = fileText(entry.path());
        // Only files that parseJsonText reads as a value are compared. A file that the plain
        // reader declines is skipped and not counted.
        if (vantorix::parseJsonText(text).isNull())
            continue; // not a JSON file
        if (const auto ours = readPlainJson(text)) {
            expectSame(*ours, libraryDocument(text), entry.path().filename().string());
            ++taken;
        }
    }
    // The profiles are the files this reader is for.
    EXPECT_TRUE(readPlainJson(fileText(kDefaultData / "keyboard.Json")));
    // Makes sure that at least one file was actually compared.
    EXPECT_GT(taken, 0);
}

TEST(PlainJsonReader, TakenTextsReadAsTheLibraryReadsThem)
{
    // These texts include the signed and unsigned 64-bit limits, where the type check in
    // expectSame decides between Int and UInt. They also include a repeated member, CRLF layout,
    // and raw UTF-8 and a raw tab inside strings.
    const char* texts[] = {
        "0", "-0", "17", "-17", "  true ", "false", "null", "\"\"", "\"text\"",
        "9223372036854775807", "-9223372036854775808", "9223372036854775808", "18446744073709551615",
        "{}", "[]", " { } ", "[ [ ] , { } ]",
        R"({"a":1,"b":[1,2,{"c":null}],"d":{"e":"f"}})",
        R"({"same":1,"same":2})",
        "{\r\n   \"Device\" : [\r\n      {\r\n         \"x\" : -3\r\n      }\r\n   ]\r\n}\r\n",
        "[\"\xe4\xb8\xad\xe6\x96\x87\",\"tab\there\"]",
    };
    for (const char* text : texts) {
        const auto ours = readPlainJson(text);
        ASSERT_TRUE(ours) << text;
        expectSame(*ours, libraryDocument(text), text);
    }
}

TEST(PlainJsonReader, EverythingElseIsLeftToTheLibrary)
{
    // Each of these texts uses something the plain reader does not take, such as comments,
    // trailing commas, escapes, fractions or exponents, numbers beyond 64 bits, a leading zero or
    // plus, a byte order mark, truncation or very deep nesting. readPlainJson must return nothing
    // for it.
    const char* texts[] = {
        "", "   ", "// note\n{}", "{} // note", "{/* c */}", "[1,]", "{\"a\":1,}", "\"a\\nb\"", "{\"a\\u0041\":1}",
        "1.5", "1e3", "-1E3", "18446744073709551616", "-9223372036854775809", "01", "+1", "-", "[1,,2]", "{\"a\" 1}",
        "{\"a\":1} x", "[1 2]", "tru", "nul", "\xef\xbb\xbf{}", "{\"a\":1", "[", "\"open",
        "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
    };
    for (const char* text : texts)
        EXPECT_FALSE(readPlainJson(text)) << text;
}

} // namespace
