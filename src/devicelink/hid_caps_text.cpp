/*
 * Turns a file's content into report descriptor bytes, and a collection's capabilities into one
 * line of key=value text. Content made only of printable characters, blanks and commas is first
 * read as hexadecimal. When that reading fails, or the content is binary, the bytes come back
 * unchanged, so only empty content is an error.
 */
#include "hid_caps_text.h"

#include <cstdio>

namespace vantorix {

namespace {

// Commas count as separators, so "06 1C FF,09 92" gives five tokens.
bool isBlank(std::uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',';
}

int hexValue(std::uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Hexadecimal text: tokens split by blanks and commas, each two digits with
// an optional "0x", or an unprefixed even-length run of digits.
std::optional<std::vector<std::uint8_t>> parseHexText(std::span<const std::uint8_t> text)
{
    std::vector<std::uint8_t> bytes;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (isBlank(text[pos])) {
            ++pos;
            continue;
        }
        std::size_t end = pos;
        while (end < text.size() && !isBlank(text[end]))
            ++end;
        std::span<const std::uint8_t> token = text.subspan(pos, end - pos);
        pos = end;
        // A prefixed token needs more than two characters, so a bare "0x" is read unprefixed and
        // fails on the 'x'. "0x1C" gives one byte and "1C2D" gives two, but "0x1C2D" is rejected.
        const bool prefixed = token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X');
        if (prefixed)
            token = token.subspan(2);
        if (token.empty() || token.size() % 2 != 0 || (prefixed && token.size() != 2))
            return std::nullopt;
        for (std::size_t i = 0; i < token.size(); i += 2) {
            const int high = hexValue(token[i]);
            const int low = hexValue(token[i + 1]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        }
    }
    // Content of blanks alone yields no bytes and is rejected here, so the caller falls back to
    // returning it raw.
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

// Tab, CR and LF pass as blanks; any other control byte, or one above 0x7E, marks the content as
// binary.
bool looksLikeText(std::span<const std::uint8_t> content)
{
    for (std::uint8_t c : content) {
        if (!isBlank(c) && (c < 0x20 || c > 0x7E))
            return false;
    }
    return true;
}

} // namespace

std::optional<std::vector<std::uint8_t>> ParseDescriptorBytes(std::span<const std::uint8_t> fileContent,
                                                              std::string* error)
{
    if (fileContent.empty()) {
        if (error)
            *error = "the file is empty";
        return std::nullopt;
    }
    // Text that does not parse as hex is not reported as an error: it falls through and comes back
    // as its own character bytes.
    if (looksLikeText(fileContent)) {
        if (auto bytes = parseHexText(fileContent))
            return bytes;
    }
    return std::vector<std::uint8_t>(fileContent.begin(), fileContent.end());
}

std::string FormatCollectionCaps(const HidCollectionCaps& caps, int collectionNumber)
{
    char usage[16];
    std::snprintf(usage, sizeof usage, "%04x:%04x", caps.usagePage, caps.usage);
    std::string line = "collection=" + std::to_string(collectionNumber) + " usage=" + usage;
    line += " input=" + std::to_string(caps.length(HidReportType::Input));
    line += " output=" + std::to_string(caps.length(HidReportType::Output));
    line += " feature=" + std::to_string(caps.length(HidReportType::Feature));
    // After the three lengths, button and value counts follow in input, output, feature order, for
    // example "... input_buttons=0 input_values=1 output_buttons=0 ...".
    static constexpr struct {
        HidReportType type;
        const char* name;
    } kTypes[] = {{HidReportType::Input, "input"}, {HidReportType::Output, "output"}, {HidReportType::Feature, "feature"}};
    for (const auto& [type, name] : kTypes) {
        line += std::string(" ") + name + "_buttons=" + std::to_string(caps.buttons(type).size());
        line += std::string(" ") + name + "_values=" + std::to_string(caps.values(type).size());
    }
    return line;
}

} // namespace vantorix
