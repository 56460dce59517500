#include "profiles/utf8_text.h"

#include <string>

#include <gtest/gtest.h>

namespace vantorix {
namespace {

TEST(Utf8TextTest, AcceptsShortestFormsOnly)
{
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"\xc2\x80", true},             // U+0080, the first two-byte value
        {"\xdf\xbf", true},             // U+07FF
        {"\xe0\xa0\x80", true},         // U+0800
        {"\xed\x9f\xbf", true},         // U+D7FF, just below the surrogates
        {"\xee\x80\x80", true},         // U+E000, just above them
        {"\xef\xbf\xbf", true},         // U+FFFF
        {"\xf0\x90\x80\x80", true},     // U+10000
        {"\xf4\x8f\xbf\xbf", true},     // U+10FFFF, the last code point
        {"\xe5\x90\x8d\xe5\xad\x97", true},
        {"\x80", false},                // a continuation byte alone
        {"\xc0\xaf", false},            // overlong '/'
        {"\xc1\xbf", false},            // overlong
        {"\xe0\x9f\xbf", false},        // overlong three-byte form
        {"\xf0\x8f\xbf\xbf", false},    // overlong four-byte form
        {"\xed\xa0\x80", false},        // U+D800, a surrogate
        {"\xed\xbf\xbf", false},        // U+DFFF
        {"\xf4\x90\x80\x80", false},    // beyond U+10FFFF
        {"\xf5\x80\x80\x80", false},
        {"\xff", false},
        {"\xe5\x90", false},            // cut short at the end
        {"\xe5\x90x", false},           // cut short before ASCII
        {"caf\xe9", false},             // Latin-1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
    }
}

} // namespace
} // namespace vantorix
