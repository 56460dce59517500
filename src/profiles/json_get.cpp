/*
 * Reads and writes members of jsoncpp trees without throwing. Every reader starts from jsonMember
 * or jsonElement, which return one shared static null for anything absent or of the wrong type.
 * Every numeric reader goes through integralOf, which maps int, uint, real and bool values to an
 * int64 or to nothing, and then range-checks or masks the result. Writers first force the
 * container to the needed type, discarding what was there, and then return a reference to the
 * slot.
 */
#include "json_get.h"

#include <cmath>
#include <limits>

namespace vantorix {
namespace {

// A function-local static, so references to it stay valid for the whole program and callers can
// hold them like real members.
const Json::Value& nullValue()
{
    static const Json::Value null;
    return null;
}

std::optional<std::int64_t> integralOf(const Json::Value& value)
{
    switch (value.type()) {
    case Json::intValue:
        return value.asInt64();
    case Json::uintValue:
        // A uintValue above the int64 range reads as absent instead of wrapping to a negative
        // number.
        if (value.isInt64())
            return value.asInt64();
        return std::nullopt;
    case Json::realValue: {
        const double d = value.asDouble();
        // Within ±2^62 the truncation to a 64-bit integer is exact and safe.
        constexpr double kBound = 4611686018427387904.0;
        if (!std::isfinite(d) || d < -kBound || d > kBound)
            return std::nullopt;
        // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2, while 1e19 is past the bound and
        // reads as absent.
        return static_cast<std::int64_t>(d);
    }
    case Json::booleanValue:
        return value.asBool() ? 1 : 0;
    default:
        return std::nullopt;
    }
}

} // namespace

const Json::Value& jsonMember(const Json::Value& object, std::string_view key)
{
    if (!object.isObject())
        return nullValue();
    // The pointer-pair form of find takes the string_view's exact length, so a key need not end in
    // a zero byte.
    const Json::Value* member = object.find(key.data(), key.data() + key.size());
    return member ? *member : nullValue();
}

const Json::Value& jsonElement(const Json::Value& array, Json::ArrayIndex index)
{
    if (!array.isArray() || index >= array.size())
        return nullValue();
    return array[index];
}

Json::ArrayIndex jsonSize(const Json::Value& value)
{
    return value.isArray() ? value.size() : 0;
}

std::optional<int> jsonIntOf(const Json::Value& value)
{
    const auto n = integralOf(value);
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*n);
}

int jsonInt(const Json::Value& object, std::string_view key, int fallback)
{
    return jsonIntOf(jsonMember(object, key)).value_or(fallback);
}

std::uint8_t jsonByte(const Json::Value& object, std::string_view key)
{
    // Keeps the low byte, so 300 reads as 44 and -1 reads as 255; an absent member gives 0.
    return static_cast<std::uint8_t>(jsonInt(object, key) & 0xFF);
}

std::uint16_t jsonU16(const Json::Value& object, std::string_view key)
{
    return static_cast<std::uint16_t>(jsonInt(object, key) & 0xFFFF);
}

std::uint32_t jsonU32(const Json::Value& object, std::string_view key, std::uint32_t fallback)
{
    // Goes through integralOf rather than jsonInt, because values from 2^31 up to 2^32-1, such as
    // 3000000000, would not fit an int.
    const auto n = integralOf(jsonMember(object, key));
    if (!n || *n < 0 || *n > std::numeric_limits<std::uint32_t>::max())
        return fallback;
    return static_cast<std::uint32_t>(*n);
}

bool jsonFlag(const Json::Value& object, std::string_view key, bool fallback)
{
    const Json::Value& member = jsonMember(object, key);
    if (member.isBool())
        return member.asBool();
    // Reached only for numbers, since booleans return above; 0.5 reads as true.
    if (member.isNumeric())
        return member.asDouble() != 0.0;
    return fallback;
}

std::string jsonText(const Json::Value& object, std::string_view key, std::string_view fallback)
{
    const Json::Value& member = jsonMember(object, key);
    return member.isString() ? member.asString() : std::string(fallback);
}

std::string jsonTextOf(const Json::Value& value)
{
    return value.isString() ? value.asString() : std::string();
}

Json::Value& jsonMakeObject(Json::Value& value)
{
    if (!value.isObject())
        value = Json::Value(Json::objectValue);
    return value;
}

Json::Value& jsonMakeArray(Json::Value& value)
{
    if (!value.isArray())
        value = Json::Value(Json::arrayValue);
    return value;
}

Json::Value& jsonSlot(Json::Value& object, std::string_view key)
{
    // demand adds a null member when the key is missing, so a new key is created rather than
    // refused.
    return *jsonMakeObject(object).demand(key.data(), key.data() + key.size());
}

Json::Value& jsonSlot(Json::Value& array, Json::ArrayIndex index)
{
    // jsoncpp's operator[] would leave the gap unstored, and such an array
    // compares unequal to the same array read from a file.
    jsonMakeArray(array);
    // Pads with real null elements: slot 3 of an empty array appends four nulls and returns the
    // last one.
    while (array.size() <= index)
        array.append(Json::Value());
    return array[index];
}

} // namespace vantorix
