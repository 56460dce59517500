// The one JSON reader: any text is taken or refused within its limits, the
// fast reader for our own files agrees with the library's reader on every
// text it takes, and a document written by the one writer reads back as it
// was.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <json/reader.h>

#include "profiles/json_file.h"
#include "profiles/plain_json_reader.h"
#include "profiles/utf8_text.h"

namespace {

using namespace vantorix;

// The library's reader as the file layer sets it up.
std::optional<Json::Value> libraryRead(std::string_view text)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    builder["allowComments"] = true;
    builder["stackLimit"] = kMaxJsonDepth;
    builder["failIfExtra"] = true;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (isValidUtf8(text) && text.find('\0') == std::string_view::npos) {
        if (const std::optional<Json::Value> plain = readPlainJson(text)) {
            const std::optional<Json::Value> library = libraryRead(text);
            if (!library || !(*library == *plain))
                __builtin_trap(); // the fast reader took a text differently
        }
    }

    const Json::Value document = parseJsonText(text);
    if (document.isNull())
        return 0;
    if (!(parseJsonText(jsonFileText(document)) == document))
        __builtin_trap(); // what the writer wrote does not read back the same
    return 0;
}
