/*
 * A fast path for JSON in a restricted form. PlainReader walks the text once with a cursor,
 * descending through readValue into objects and arrays and building the Json::Value in place. It
 * gives up with false on anything it does not accept. readPlainJson turns that false into an empty
 * optional, so text outside the form goes whole to the library's reader and is never half read.
 * Whole numbers become signed 64-bit values, or unsigned ones when too large for signed.
 */
#include "plain_json_reader.h"

#include <cstdint>
#include <limits>

namespace vantorix {
namespace {

// Deeper documents go to the library's reader, which applies the limit.
constexpr int kMaxPlainDepth = 32;

// Holds only the cursor and the end; one instance reads one document.
class PlainReader {
public:
    explicit PlainReader(std::string_view text) : m_at(text.data()), m_end(text.data() + text.size()) {}

    bool read(Json::Value& root)
    {
        skipSpaces();
        if (!readValue(root, 0))
            return false;
        skipSpaces();
        // Any text after the value, such as a second value, makes the whole read fail.
        return m_at == m_end;
    }

private:
    void skipSpaces()
    {
        // Only the four JSON white-space bytes are skipped; anything else, a byte-order mark
        // included, stops here and then fails as a value.
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\r' || *m_at == '\n'))
            ++m_at;
    }

    bool take(char c)
    {
        skipSpaces();
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }

    bool readValue(Json::Value& out, int depth)
    {
        if (m_at == m_end)
            return false;
        // A byte that starts no other kind of value falls to readNumber, which fails it because no
        // digit follows.
        switch (*m_at) {
        case '{':
            return readObject(out, depth + 1);
        case '[':
            return readArray(out, depth + 1);
        case '"': {
            const char* begin = nullptr;
            const char* end = nullptr;
            if (!readText(begin, end))
                return false;
            out = Json::Value(begin, end);
            return true;
        }
        case 't':
            return readWord("true", Json::Value(true), out);
        case 'f':
            return readWord("false", Json::Value(false), out);
        case 'n':
            return readWord("null", Json::Value(), out);
        default:
            return readNumber(out);
        }
    }

    bool readWord(std::string_view word, Json::Value value, Json::Value& out)
    {
        // The length check comes first, so the comparison never reads past m_end; "tru" at the end
        // of the text fails.
        if (static_cast<std::size_t>(m_end - m_at) < word.size() || std::string_view(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        out = std::move(value);
        return true;
    }

    // A text without escapes; the bytes are the document's, which is UTF-8.
    bool readText(const char*& begin, const char*& end)
    {
        // Skips the opening quote, so [begin, end) covers exactly the bytes between the quotes.
        begin = ++m_at;
        while (m_at != m_end && *m_at != '"') {
            // An escape sends the whole text to the library, which decodes it.
            if (*m_at == '\\')
                return false;
            ++m_at;
        }
        if (m_at == m_end)
            return false;
        end = m_at++;
        return true;
    }

    // Whole numbers typed as the library types them: signed when they fit,
    // unsigned above that; anything else is left to the library.
    bool readNumber(Json::Value& out)
    {
        const bool negative = *m_at == '-';
        if (negative)
            ++m_at;
        const char* digits = m_at;
        std::uint64_t value = 0;
        while (m_at != m_end && *m_at >= '0' && *m_at <= '9') {
            const auto digit = static_cast<std::uint64_t>(*m_at - '0');
            // Checks for overflow before multiplying: value * 10 + digit fits exactly when value
            // <= (max - digit) / 10. So 18446744073709551615 is read, and 18446744073709551616
            // fails at its last digit.
            if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
                return false;
            value = value * 10 + digit;
            ++m_at;
        }
        const auto count = m_at - digits;
        // No digits (a lone "-" or an unexpected byte) fails, and so does a leading zero such as
        // "01"; "0" and "-0" pass.
        if (count == 0 || (count > 1 && *digits == '0'))
            return false;
        if (m_at != m_end && (*m_at == '.' || *m_at == 'e' || *m_at == 'E'))
            return false;
        constexpr auto kLargestInt = static_cast<std::uint64_t>(std::numeric_limits<Json::LargestInt>::max());
        if (negative) {
            // The negative range reaches one further than the positive. kLargestInt + 1 cannot be
            // negated as a LargestInt, so it takes min() directly, and anything beyond it fails.
            if (value > kLargestInt + 1)
                return false;
            out = value == kLargestInt + 1 ? Json::Value(std::numeric_limits<Json::LargestInt>::min())
                                           : Json::Value(-static_cast<Json::LargestInt>(value));
        } else if (value <= kLargestInt) {
            out = Json::Value(static_cast<Json::LargestInt>(value));
        } else {
            out = Json::Value(static_cast<Json::LargestUInt>(value));
        }
        return true;
    }

    bool readObject(Json::Value& out, int depth)
    {
        // depth counts the open containers: the 33rd nested one fails, which leaves deep text to
        // the library's own limit.
        if (depth > kMaxPlainDepth)
            return false;
        ++m_at;
        out = Json::Value(Json::objectValue);
        if (take('}'))
            return true;
        do {
            skipSpaces();
            const char* begin = nullptr;
            const char* end = nullptr;
            // Names must be quoted texts, so a trailing comma as in {"a":1,} fails here.
            if (m_at == m_end || *m_at != '"' || !readText(begin, end) || !take(':'))
                return false;
            skipSpaces();
            // A name given twice keeps its last value, as with the library.
            if (!readValue(*out.demand(begin, end), depth))
                return false;
        } while (take(','));
        return take('}');
    }

    bool readArray(Json::Value& out, int depth)
    {
        if (depth > kMaxPlainDepth)
            return false;
        ++m_at;
        out = Json::Value(Json::arrayValue);
        if (take(']'))
            return true;
        do {
            skipSpaces();
            // append returns the new null element, which readValue fills; "[1,]" fails because the
            // ']' reaches readNumber.
            if (!readValue(out.append(Json::Value()), depth))
                return false;
        } while (take(','));
        return take(']');
    }

    const char* m_at;
    const char* m_end;
};

} // namespace

std::optional<Json::Value> readPlainJson(std::string_view text)
{
    // root is dropped on failure, so a partly built document is never returned.
    Json::Value root;
    PlainReader reader(text);
    if (!reader.read(root))
        return std::nullopt;
    return root;
}

} // namespace vantorix
