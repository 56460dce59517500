#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <json/value.h>

#include "json_get.h"

namespace vantorix {

// Table-driven conversion between one-byte record fields and the members of a
// JSON object, so each record's keys are listed once.

enum class ByteKind {
    Byte, // an integer truncated to its low 8 bits
    Flag, // boolean conversion on reading, 0 or 1 on writing
};

template <class Record>
struct ByteField {
    std::string_view key;
    std::uint8_t Record::*member;
    ByteKind kind = ByteKind::Byte;
};

template <class Record, std::size_t N>
void readByteFields(const Json::Value& object, Record& record, const std::array<ByteField<Record>, N>& fields)
{
    for (const auto& field : fields)
        record.*field.member = field.kind == ByteKind::Flag ? (jsonFlag(object, field.key) ? 1 : 0)
                                                            : jsonByte(object, field.key);
}

template <class Record, std::size_t N>
void writeByteFields(Json::Value& object, const Record& record, const std::array<ByteField<Record>, N>& fields)
{
    for (const auto& field : fields) {
        const std::uint8_t value = record.*field.member;
        jsonSlot(object, field.key) = field.kind == ByteKind::Flag ? (value ? 1 : 0) : static_cast<int>(value);
    }
}

} // namespace vantorix
