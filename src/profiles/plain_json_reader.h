#pragma once

#include <optional>
#include <string_view>

#include <json/value.h>

namespace vantorix {

// Reads the JSON our own files hold — objects, arrays, texts without escapes,
// whole numbers, true, false and null — straight into a document, about
// twice as fast as the library's reader, and with the same result.
//
// Nothing for any text outside that form (comments, escapes, fractions,
// trailing commas, a byte-order mark, deep nesting, any error): the caller
// then reads it with the library's reader, which decides. `text` must be
// valid UTF-8 without zero bytes.
std::optional<Json::Value> readPlainJson(std::string_view text);

} // namespace vantorix
