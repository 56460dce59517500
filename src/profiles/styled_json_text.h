#pragma once

#include <optional>
#include <string>

#include <json/value.h>

namespace vantorix {

// The styled form of a document (three-space indentation, short arrays of
// plain values on one line up to a margin of 74) with CR LF line ends,
// written in one pass over the tree. The library's own styled writer looks
// every member up by name and copies every value's text; on a keyboard
// profile that makes a save several times slower than the disk.
//
// Nothing for a document this pass does not cover byte for byte (comments,
// a text with a zero byte in it): the caller then uses the library's writer.
std::optional<std::string> styledJsonText(const Json::Value& value);

} // namespace vantorix
