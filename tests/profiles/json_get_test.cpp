/*
 * Pins how the JSON getters read each kind of value and how jsonSlot creates containers. The table
 * gives one input per row and the result every getter must give for it; the later tests cover
 * unsigned 32-bit reads, descent through wrong types, and writes through mistyped containers.
 */
#include "profiles/json_get.h"

#include <gtest/gtest.h>

#include "test_folder.h"

namespace vantorix {
namespace {

using testing::json;

// Each row: the member "v" as written in a file, and what every getter makes
// of it. -99 / "fallback" mark a value read as absent.
struct Row {
    // Spliced as raw text into {"v":...}, so it must be valid JSON on its own.
    const char* member;
    int asInt;
    int asByte;
    int asU16;
    bool asFlag;
    const char* asText;
};

// Byte and U16 keep the low bits of the integer: 300 gives 300 - 256 = 44, 70000 gives 70000 -
// 65536 = 4464 and 0x70 as a byte, and -1 gives 255 and 65535. A value outside int, such as
// 2147483648, reads as absent: -99 for jsonInt and 0 for the others. The flag is true for any
// non-zero number, including 0.5 and 1e300, and false for strings, even "7".
constexpr Row kRows[] = {
    {"5", 5, 5, 5, true, "fallback"},
    {"0", 0, 0, 0, false, "fallback"},
    {"-1", -1, 255, 65535, true, "fallback"},
    {"300", 300, 44, 300, true, "fallback"},
    {"70000", 70000, 0x70, 4464, true, "fallback"},
    {"2147483647", 2147483647, 255, 65535, true, "fallback"},
    {"2147483648", -99, 0, 0, true, "fallback"},
    {"18446744073709551615", -99, 0, 0, true, "fallback"},
    {"2.9", 2, 2, 2, true, "fallback"},
    {"0.5", 0, 0, 0, true, "fallback"},
    {"1e300", -99, 0, 0, true, "fallback"},
    {"true", 1, 1, 1, true, "fallback"},
    {"false", 0, 0, 0, false, "fallback"},
    {"\"7\"", -99, 0, 0, false, "7"},
    {"\"\"", -99, 0, 0, false, ""},
    {"[1]", -99, 0, 0, false, "fallback"},
    {"{\"a\":1}", -99, 0, 0, false, "fallback"},
    {"null", -99, 0, 0, false, "fallback"},
};

// Every getter reads the same object, so one row pins all five readings of a value.
TEST(JsonGetTest, WrongTypesReadAsAbsentAndNumbersTruncate)
{
    for (const Row& row : kRows) {
        const Json::Value object = json(std::string(R"({"v":)") + row.member + "}");
        SCOPED_TRACE(row.member);
        EXPECT_EQ(jsonInt(object, "v", -99), row.asInt);
        EXPECT_EQ(jsonByte(object, "v"), row.asByte);
        EXPECT_EQ(jsonU16(object, "v"), row.asU16);
        EXPECT_EQ(jsonFlag(object, "v"), row.asFlag);
        EXPECT_EQ(jsonText(object, "v", "fallback"), row.asText);
    }
}

TEST(JsonGetTest, U32TakesOnlyNonNegativeValuesBelowTwoToThe32)
{
    const Json::Value object = json(R"({"big":4294967295,"over":4294967296,"neg":-5,"text":"9"})");
    // 4294967295 is 2^32 - 1, the largest value accepted; one more, or any negative or text value,
    // gives the fallback.
    EXPECT_EQ(jsonU32(object, "big"), 4294967295u);
    EXPECT_EQ(jsonU32(object, "over", 3), 3u);
    EXPECT_EQ(jsonU32(object, "neg", 3), 3u);
    EXPECT_EQ(jsonU32(object, "text", 3), 3u);
}

TEST(JsonGetTest, DescendingThroughWrongTypesGivesNull)
{
    const Json::Value doc = json(R"({"Device":"oops","List":[1,{"a":2}],"n":3})");
    // A string, a number, an array and the document itself, which lacks "a"; none of them may
    // throw, and each gives null or the fallback.
    for (const Json::Value* container : {&doc["Device"], &doc["n"], &doc["List"], &doc}) {
        EXPECT_TRUE(jsonMember(*container, "a").isNull());
        EXPECT_EQ(jsonInt(*container, "missing", 8), 8);
    }
    EXPECT_TRUE(jsonElement(doc["Device"], 0).isNull());
    // Index 2 is one past the end of the two-element list.
    EXPECT_TRUE(jsonElement(doc["List"], 2).isNull());
    EXPECT_EQ(jsonInt(jsonElement(doc["List"], 1), "a"), 2);
    EXPECT_EQ(jsonSize(doc["List"]), 2u);
    EXPECT_EQ(jsonSize(doc["n"]), 0u);
}

TEST(JsonGetTest, SlotsReplaceWrongTypedContainers)
{
    Json::Value doc = json(R"({"Device":"oops","List":{"x":1},"Keep":{"x":1}})");
    // A string where an array is needed is replaced, and the array is padded with nulls up to
    // index 2.
    jsonSlot(jsonSlot(doc, "Device"), 2) = 5;
    jsonSlot(jsonSlot(doc, "List"), 0) = 6;
    // A container of the right type is kept and extended rather than replaced.
    jsonSlot(jsonSlot(doc, "Keep"), "y") = 7;
    EXPECT_EQ(doc, json(R"({"Device":[null,null,5],"List":[6],"Keep":{"x":1,"y":7}})"));

    Json::Value number = 4;
    // A scalar is replaced by an object so the member can be written.
    jsonSlot(number, "a") = 1;
    EXPECT_EQ(number, json(R"({"a":1})"));
}

} // namespace
} // namespace vantorix
