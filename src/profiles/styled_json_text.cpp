/*
 * Writes a JSON value as text with a three-space indent step and CRLF line ends. StyledText walks
 * the value once into m_text. On anything it cannot render faithfully, it clears m_supported and
 * styledJsonText returns nothing: a comment on any value, a zero byte in text needing escaping, or
 * an array with unset elements. Arrays holding only plain values are rendered first into
 * m_children, so their total length can decide between one line and one element per line.
 */
#include "styled_json_text.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include <json/writer.h>

namespace vantorix {
namespace {

// A plain array whose estimated one-line length reaches this margin is split into one element per
// line.
constexpr std::size_t kRightMargin = 74;
constexpr std::string_view kIndentStep = "   ";
constexpr std::string_view kLineEnd = "\r\n";

bool hasComment(const Json::Value& value)
{
    return value.hasComment(Json::commentBefore) || value.hasComment(Json::commentAfterOnSameLine)
           || value.hasComment(Json::commentAfter);
}

// Whether the library's quoting would change the text: quotes, back
// slashes, control characters and everything outside ASCII are escaped.
bool needsEscaping(std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Every byte of 0x80 or more is flagged, so any UTF-8 multi-byte text goes through the
        // library's quoting.
        if (byte < 0x20 || byte >= 0x80 || c == '"' || c == '\\')
            return true;
    }
    return false;
}

template <typename Number>
void appendNumber(std::string& out, Number number)
{
    // Twenty-four characters hold any 64-bit integer in decimal, which is at most 20 characters
    // including a sign.
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    out.append(digits, end);
}

class StyledText {
public:
    bool write(const Json::Value& root)
    {
        writeValue(root);
        if (!m_supported || hasComment(root))
            return false;
        // The closing line end is added only once the whole value was rendered.
        m_text += kLineEnd;
        return true;
    }

    std::string take() { return std::move(m_text); }

private:
    // Plain values and empty containers: what fits on one line.
    void appendScalar(std::string& out, const Json::Value& value)
    {
        switch (value.type()) {
        case Json::nullValue:
            out += "null";
            break;
        case Json::intValue:
            appendNumber(out, value.asLargestInt());
            break;
        case Json::uintValue:
            appendNumber(out, value.asLargestUInt());
            break;
        case Json::realValue:
            out += Json::valueToString(value.asDouble());
            break;
        case Json::booleanValue:
            out += value.asBool() ? "true" : "false";
            break;
        case Json::stringValue:
            appendString(out, value);
            break;
        case Json::arrayValue:
            out += "[]";
            break;
        case Json::objectValue:
            out += "{}";
            break;
        }
    }

    void appendString(std::string& out, const Json::Value& value)
    {
        const char* begin = nullptr;
        const char* end = nullptr;
        if (!value.getString(&begin, &end))
            return;
        appendQuoted(out, std::string_view(begin, static_cast<std::size_t>(end - begin)));
    }

    void appendQuoted(std::string& out, std::string_view text)
    {
        if (!needsEscaping(text)) {
            out += '"';
            out += text;
            out += '"';
            return;
        }
        // The library's quoting stops at a zero byte; its writer does not.
        if (text.find('\0') != std::string_view::npos) {
            m_supported = false;
            return;
        }
        // The library takes a zero-terminated string. The zero-byte check above ensures nothing is
        // cut off here.
        out += Json::valueToQuotedString(std::string(text).c_str());
    }

    static bool isContainer(const Json::Value& value)
    {
        // Empty arrays and objects are treated as plain values and written inline as [] or {}.
        return (value.isArray() || value.isObject()) && !value.empty();
    }

    void writeIndent()
    {
        if (!m_text.empty()) {
            const char last = m_text.back();
            // A trailing space means " : " was just written, so a container opens on the key's own
            // line.
            if (last == ' ') // already indented
                return;
            // At the start of the text, or right after a line end, no further break is added
            // before the indent.
            if (last != '\n')
                m_text += kLineEnd;
        }
        m_text += m_indent;
    }

    void indent() { m_indent += kIndentStep; }
    // Each call is paired with an earlier indent in the same function, so the indent never shrinks
    // below empty.
    void unindent() { m_indent.resize(m_indent.size() - kIndentStep.size()); }

    void writeValue(const Json::Value& value)
    {
        // A comment would be lost in the output, so any comment anywhere makes the whole result
        // unsupported.
        if (hasComment(value))
            m_supported = false;
        if (!m_supported)
            return;
        if (isContainer(value))
            value.isArray() ? writeArray(value) : writeObject(value);
        else
            appendScalar(m_text, value);
    }

    void writeObject(const Json::Value& value)
    {
        writeIndent();
        m_text += '{';
        indent();
        bool first = true;
        for (auto member = value.begin(); member != value.end(); ++member) {
            if (!first)
                m_text += ',';
            first = false;
            writeIndent();
            const char* end = nullptr;
            const char* name = member.memberName(&end);
            appendQuoted(m_text, std::string_view(name, static_cast<std::size_t>(end - name)));
            m_text += " : ";
            writeValue(*member);
        }
        unindent();
        writeIndent();
        m_text += '}';
    }

    void writeArray(const Json::Value& value)
    {
        // Elements are read in order through the iterator: indexing looks
        // each one up.
        const std::size_t size = value.size();
        // Twenty-five or more elements always go one per line, since 25 * 3 = 75 reaches the
        // margin but 24 * 3 = 72 does not.
        bool multiLine = size * 3 >= kRightMargin;
        std::size_t stored = 0;
        for (const Json::Value& element : value) {
            multiLine = multiLine || isContainer(element);
            ++stored;
        }
        // An element set past the end leaves unset ones before it, which
        // indexing reads as null and the iterator skips.
        if (stored != size) {
            // m_supported is only ever set false, so once cleared the rest of the walk returns
            // early.
            m_supported = false;
            return;
        }

        if (multiLine) {
            writeIndent();
            m_text += '[';
            indent();
            bool first = true;
            for (const Json::Value& element : value) {
                if (!first)
                    m_text += ',';
                first = false;
                writeIndent();
                writeValue(element);
            }
            unindent();
            writeIndent();
            m_text += ']';
            return;
        }

        // Only plain values: one line when it stays within the margin.
        m_children.clear();
        m_childEnds.clear();
        for (const Json::Value& element : value) {
            // Plain elements reach appendScalar without passing through writeValue, so their
            // comments are checked here.
            if (hasComment(element))
                m_supported = false;
            // Reusing m_children is safe here because a plain array holds no containers, so no
            // nested call overwrites it.
            appendScalar(m_children, element);
            m_childEnds.push_back(m_children.size());
        }
        // Four characters cover "[ " and " ]", plus two for each ", " between elements. For
        // example, [1,2,3] gives 4 + 4 + 3 = 11, which is one line. The current indent is not
        // counted.
        const std::size_t lineLength = 4 + (size - 1) * 2 + m_children.size();
        const bool oneLine = lineLength < kRightMargin;
        writeIndentedChildren(oneLine);
    }

    void writeIndentedChildren(bool oneLine)
    {
        if (oneLine)
            m_text += "[ ";
        else {
            writeIndent();
            m_text += '[';
            indent();
        }
        std::size_t begin = 0;
        for (std::size_t index = 0; index < m_childEnds.size(); ++index) {
            if (index > 0)
                m_text += oneLine ? ", " : ",";
            if (!oneLine)
                writeIndent();
            // Each element's text is the slice of m_children from the previous recorded end to its
            // own.
            m_text.append(m_children, begin, m_childEnds[index] - begin);
            begin = m_childEnds[index];
        }
        if (oneLine)
            m_text += " ]";
        else {
            unindent();
            writeIndent();
            m_text += ']';
        }
    }

    std::string m_text;
    std::string m_indent;
    // The texts of a plain array's values, one after another, and where each ends.
    std::string m_children;
    std::vector<std::size_t> m_childEnds;
    bool m_supported = true;
};

} // namespace

std::optional<std::string> styledJsonText(const Json::Value& value)
{
    StyledText text;
    // A false result means m_supported was cleared, so the partial text is dropped.
    if (!text.write(value))
        return std::nullopt;
    return text.take();
}

} // namespace vantorix
