/*
 * File helpers for tests. TestFolder makes a unique folder under the system temporary directory
 * when built and deletes it with all its content when destroyed. readBytes and writeBytes move raw
 * bytes with no newline translation. json parses inline test documents and throws on a typo, and
 * Json::PrintTo makes googletest print a Json::Value as styled JSON in failure messages.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <json/value.h>

#include "profiles/json_file.h"

namespace vantorix::testing {

// A fresh folder under the temporary directory, removed with its content.
class TestFolder {
public:
    TestFolder()
    {
        // mkdtemp rewrites the trailing six X characters in place, so pattern must be a writable
        // buffer ending in exactly that suffix.
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorix-profiles-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TestFolder()
    {
        // The error code swallows failures, since a destructor must not throw.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // Copying is deleted because two copies would both remove the same folder.
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

inline std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file into a string; a file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Parses JSON written inline in a test; fails loudly on a typo.
inline Json::Value json(std::string_view text)
{
    Json::Value value = parseJsonText(text);
    // A null result counts as a parse failure unless the text itself is "null".
    if (value.isNull() && text != "null")
        throw std::invalid_argument("bad test JSON: " + std::string(text));
    return value;
}

} // namespace vantorix::testing

namespace Json {
// Failing comparisons show the documents, not their bytes.
inline void PrintTo(const Value& value, std::ostream* out)
{
    *out << value.toStyledString();
}
} // namespace Json
