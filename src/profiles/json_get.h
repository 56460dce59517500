#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <json/value.h>

namespace vantorix {

// Typed access to documents that come from files. The files are outside
// input: any member may be missing or of the wrong type, and jsoncpp's own
// conversions throw or assert on a wrong type. These never throw; a value of
// the wrong type reads as absent.

// Reading (the tree is never changed).

// The member, or a null value when `object` is not an object or lacks it.
const Json::Value& jsonMember(const Json::Value& object, std::string_view key);
// The element, or a null value when `array` is not an array or too short.
const Json::Value& jsonElement(const Json::Value& array, Json::ArrayIndex index);
// Elements of `value` when it is an array, else 0.
Json::ArrayIndex jsonSize(const Json::Value& value);

// A number (or a boolean, as 0 or 1) that fits an int; nullopt otherwise.
// Fractions are dropped, as jsoncpp's own conversion does.
std::optional<int> jsonIntOf(const Json::Value& value);

// The member as an int, or `fallback` when it is absent or not a number in
// range.
int jsonInt(const Json::Value& object, std::string_view key, int fallback = 0);
// The low 8 and 16 bits of the member, as one-byte and 16-bit fields keep it.
std::uint8_t jsonByte(const Json::Value& object, std::string_view key);
std::uint16_t jsonU16(const Json::Value& object, std::string_view key);
// A non-negative number below 2^32, else `fallback`.
std::uint32_t jsonU32(const Json::Value& object, std::string_view key, std::uint32_t fallback = 0);
// Boolean conversion: any non-zero number is true; non-numbers are absent.
bool jsonFlag(const Json::Value& object, std::string_view key, bool fallback = false);
// The member when it is a string, else `fallback`.
std::string jsonText(const Json::Value& object, std::string_view key, std::string_view fallback = {});
std::string jsonTextOf(const Json::Value& value);

// Writing. Each makes the container it descends into the right type first
// (a wrong-typed value there was unreadable anyway) and returns the slot.

// Makes `value` an object (an empty one when it was anything else).
Json::Value& jsonMakeObject(Json::Value& value);
// Makes `value` an array (an empty one when it was anything else).
Json::Value& jsonMakeArray(Json::Value& value);
// The member slot of `object` (made an object first); the member may be of
// any type.
Json::Value& jsonSlot(Json::Value& object, std::string_view key);
// The element slot of `array` (made an array first), growing it as needed.
Json::Value& jsonSlot(Json::Value& array, Json::ArrayIndex index);

} // namespace vantorix
