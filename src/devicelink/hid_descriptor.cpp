/*
 * Parses a HID report descriptor into one capabilities record per top-level collection.
 * DescriptorParser walks the items in order. Global items update m_global, with a push/pop stack.
 * Local items gather usages in m_local until the next main item uses and clears them. Main items
 * open or close collections, or turn an input, output or feature item into button or value
 * capabilities of the collection in m_current. When the outermost collection closes, its report
 * lengths and id lists are computed and it moves to m_done; any error stops the walk with a
 * message naming the offending item's byte offset.
 */
#include "hid_descriptor.h"

#include <algorithm>
#include <map>
#include <set>

namespace vantorix {

namespace {

// Linux refuses longer descriptors, so a real interface never has one; the
// bound also keeps every count derived from the bytes small.
constexpr std::size_t kMaxDescriptorBytes = 4096;
// Button capabilities plus value usages of one collection: what the items
// built from the capabilities may cost.
constexpr std::size_t kMaxControls = 65536;
// The report byte length (id byte included) must fit 16 bits.
constexpr std::uint64_t kMaxReportBits = (0xFFFFull - 1) * 8;

// Item prefix fields.
constexpr std::uint8_t kLongItemPrefix = 0xFE;
// In a short item's prefix the data size code sits in bits 0-1, the type in bits 2-3 and the tag
// in bits 4-7; for example prefix 0x05 is size code 1, type 1 (global), tag 0 (usage page).
enum ItemType : std::uint8_t { kMain = 0, kGlobal = 1, kLocal = 2, kReserved = 3 };

// Main tags outside this set reach the default case of mainItem and are accepted without effect.
enum MainTag : std::uint8_t {
    kInput = 0x8,
    kOutput = 0x9,
    kCollection = 0xA,
    kFeature = 0xB,
    kEndCollection = 0xC,
};
// Only these global tags change state; tags such as unit and unit exponent fall to the default
// case of globalItem.
enum GlobalTag : std::uint8_t {
    kUsagePage = 0x0,
    kLogicalMinimum = 0x1,
    kLogicalMaximum = 0x2,
    kPhysicalMinimum = 0x3,
    kPhysicalMaximum = 0x4,
    kReportSize = 0x7,
    kReportId = 0x8,
    kReportCount = 0x9,
    kPush = 0xA,
    kPop = 0xB,
};
enum LocalTag : std::uint8_t {
    kUsage = 0x0,
    kUsageMinimum = 0x1,
    kUsageMaximum = 0x2,
    kDelimiter = 0xA,
};

// Main item data bits.
constexpr std::uint32_t kFlagConstant = 1u << 0;
// When bit 1 is clear the item is an array, handled by arrayCaps; when set its fields are
// variables, handled by variableCaps.
constexpr std::uint32_t kFlagVariable = 1u << 1;
// Copied to each value capability as hasNull; button capabilities do not keep it.
constexpr std::uint32_t kFlagNullState = 1u << 6;

// A short item's data read little-endian both ways: bytes "26 ff 00" give unsigned 255 and signed
// 255, while "25 ff" gives unsigned 255 and signed -1.
struct ItemData {
    std::uint32_t unsignedValue = 0;
    std::int32_t signedValue = 0;
    std::size_t size = 0; // data bytes: 0, 1, 2 or 4
};

// A number given as a minimum/maximum pair: the maximum is read unsigned
// unless the minimum is negative, since many devices write 0..255 as "25 ff".
struct Extent {
    ItemData minimum;
    ItemData maximum;
    std::int32_t min() const { return minimum.signedValue; }
    std::int32_t max() const
    {
        // Example: minimum "15 00" and maximum "25 ff" give 0..255, while minimum "15 81" and
        // maximum "25 7f" give -127..127 because the negative minimum selects the signed maximum.
        return minimum.signedValue < 0 ? maximum.signedValue : static_cast<std::int32_t>(maximum.unsignedValue);
    }
};

// The global item table; it persists across main items and is saved and restored whole by Push and
// Pop.
struct GlobalState {
    std::uint16_t usagePage = 0;
    Extent logical;
    Extent physical;
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    // 0 means no report id has been declared, since globalItem rejects an explicit 0.
    std::uint8_t reportId = 0;
};

// A usage as written: 1- and 2-byte usages take the usage page in effect at
// the main item, 4-byte ones carry their own.
struct RawUsage {
    // For an extended usage the page is the high 16 bits and the usage the low 16, whatever usage
    // page is current.
    std::uint32_t value = 0;
    bool extended = false;
};

// One Usage item, with min and max equal, or one completed minimum/maximum pair.
struct UsageEntry {
    RawUsage min;
    RawUsage max;
    bool isRange = false;
};

// Local items seen since the last main item; parse() resets it after every main item, collections
// included.
struct LocalState {
    std::vector<UsageEntry> usages;
    // A usage minimum waiting for its maximum, or the reverse, since the pair may arrive in either
    // order.
    std::optional<RawUsage> pendingMin;
    std::optional<RawUsage> pendingMax;
    int delimiterDepth = 0;
    bool delimiterTaken = false; // a delimited set keeps only its first usage

    void reset() { *this = LocalState{}; }
};

struct ResolvedUsage {
    std::uint16_t page = 0;
    std::uint16_t min = 0;
    std::uint16_t max = 0;
    bool isRange = false;
    // Inclusive: a range 4..7 counts 4 usages, a single usage counts 1.
    std::uint32_t count() const { return static_cast<std::uint32_t>(max) - min + 1; }
};

// A top-level collection while its items are read.
struct CollectionBuild {
    HidCollectionCaps caps;
    // Bits so far of each report, by type and id (after the id byte).
    std::array<std::map<std::uint8_t, std::uint64_t>, kHidReportTypeCount> reportBits;
    // Nested collections are numbered from 1 upward by beginCollection.
    std::uint16_t linkCount = 1; // the top-level collection itself is link 0
    // Running cost of the capabilities built so far, charged by spend against kMaxControls.
    std::size_t controls = 0;
};

// Single-use: run() moves the finished collections out, so one parser is built per descriptor, as
// ParseReportDescriptor does.
class DescriptorParser {
public:
    explicit DescriptorParser(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::optional<std::vector<HidCollectionCaps>> run(std::string* error)
    {
        if (!parse()) {
            if (error)
                *error = m_error;
            return std::nullopt;
        }
        return std::move(m_done);
    }

private:
    // Returns false so callers can write "return fail(...)" and stop the walk.
    bool fail(std::string reason)
    {
        m_error = std::move(reason) + " at byte " + std::to_string(m_itemStart);
        return false;
    }

    bool parse()
    {
        if (m_bytes.empty()) {
            m_error = "empty descriptor";
            return false;
        }
        if (m_bytes.size() > kMaxDescriptorBytes) {
            m_error = "descriptor longer than " + std::to_string(kMaxDescriptorBytes) + " bytes";
            return false;
        }
        std::size_t pos = 0;
        while (pos < m_bytes.size()) {
            m_itemStart = pos;
            const std::uint8_t prefix = m_bytes[pos];
            // A long item is the 0xFE prefix, a data length byte, a tag byte and that many data
            // bytes: 3 + length bytes in all.
            if (prefix == kLongItemPrefix) {
                // Long items carry no meaning for capabilities; step over them.
                if (pos + 3 > m_bytes.size())
                    return fail("truncated long item");
                const std::size_t length = m_bytes[pos + 1];
                if (pos + 3 + length > m_bytes.size())
                    return fail("truncated long item");
                pos += 3 + length;
                continue;
            }
            static constexpr std::size_t kDataSizes[] = {0, 1, 2, 4};
            ItemData data;
            // Size code 3 means 4 data bytes, not 3.
            data.size = kDataSizes[prefix & 0x3];
            if (pos + 1 + data.size > m_bytes.size())
                return fail("truncated item");
            for (std::size_t i = 0; i < data.size; ++i)
                data.unsignedValue |= static_cast<std::uint32_t>(m_bytes[pos + 1 + i]) << (8 * i);
            data.signedValue = signExtend(data.unsignedValue, data.size);
            pos += 1 + data.size;

            const auto type = static_cast<ItemType>((prefix >> 2) & 0x3);
            const std::uint8_t tag = prefix >> 4;
            bool ok = true;
            switch (type) {
            case kMain:
                ok = mainItem(tag, data);
                // Local items apply only to the main item that follows them, so they are cleared
                // after every main item, including ignored ones.
                m_local.reset();
                break;
            case kGlobal:
                ok = globalItem(tag, data);
                break;
            case kLocal:
                ok = localItem(tag, data);
                break;
            case kReserved:
                break;
            }
            if (!ok)
                return false;
        }
        // Errors found after the walk report the offset one past the last byte.
        m_itemStart = m_bytes.size();
        // Every collection opened must be closed, and at least one top-level collection must have
        // finished.
        if (!m_linkStack.empty())
            return fail("collection not ended");
        if (m_done.empty())
            return fail("no top-level collection");
        return true;
    }

    // Size 0 gives 0, matching an item with no data bytes.
    static std::int32_t signExtend(std::uint32_t value, std::size_t size)
    {
        switch (size) {
        case 1:
            return static_cast<std::int8_t>(value);
        case 2:
            return static_cast<std::int16_t>(value);
        case 4:
            return static_cast<std::int32_t>(value);
        default:
            return 0;
        }
    }

    bool globalItem(std::uint8_t tag, const ItemData& data)
    {
        switch (tag) {
        case kUsagePage:
            if (data.unsignedValue > 0xFFFF)
                return fail("usage page wider than 16 bits");
            m_global.usagePage = static_cast<std::uint16_t>(data.unsignedValue);
            break;
        case kLogicalMinimum:
            m_global.logical.minimum = data;
            break;
        case kLogicalMaximum:
            m_global.logical.maximum = data;
            break;
        case kPhysicalMinimum:
            m_global.physical.minimum = data;
            break;
        case kPhysicalMaximum:
            m_global.physical.maximum = data;
            break;
        case kReportSize:
            // Size and count are each capped at 16 bits, so their product in dataItem fits easily
            // in the 64-bit bit counter.
            if (data.unsignedValue > 0xFFFF)
                return fail("report size too large");
            m_global.reportSize = data.unsignedValue;
            break;
        case kReportCount:
            if (data.unsignedValue > 0xFFFF)
                return fail("report count too large");
            m_global.reportCount = data.unsignedValue;
            break;
        case kReportId:
            // Id 0 is the key dataItem uses for reports without an id, so a descriptor may not
            // declare it.
            if (data.unsignedValue == 0 || data.unsignedValue > 0xFF)
                return fail("report id outside 1..255");
            m_global.reportId = static_cast<std::uint8_t>(data.unsignedValue);
            break;
        case kPush:
            m_globalStack.push_back(m_global);
            break;
        case kPop:
            if (m_globalStack.empty())
                return fail("pop without push");
            // Restores the whole table, report id and usage page included.
            m_global = m_globalStack.back();
            m_globalStack.pop_back();
            break;
        default:
            break; // units and exponents do not shape capabilities
        }
        return true;
    }

    bool localItem(std::uint8_t tag, const ItemData& data)
    {
        const RawUsage usage{data.unsignedValue, data.size == 4};
        // Inside an open delimiter set only the first Usage counts: once it is taken, every later
        // local item other than Delimiter is dropped until the set closes.
        if (m_local.delimiterDepth > 0 && tag != kDelimiter) {
            if (m_local.delimiterTaken)
                return true; // an alias of the usage already taken
            if (tag == kUsage)
                m_local.delimiterTaken = true;
        }
        switch (tag) {
        case kUsage:
            m_local.usages.push_back({usage, usage, false});
            break;
        case kUsageMinimum:
            m_local.pendingMin = usage;
            takeRange();
            break;
        case kUsageMaximum:
            m_local.pendingMax = usage;
            takeRange();
            break;
        case kDelimiter:
            // 1 opens a set and 0 closes it; other values change nothing.
            if (data.unsignedValue == 1) {
                if (m_local.delimiterDepth > 0)
                    return fail("nested delimiter");
                m_local.delimiterDepth = 1;
                m_local.delimiterTaken = false;
            } else if (data.unsignedValue == 0) {
                if (m_local.delimiterDepth == 0)
                    return fail("delimiter closed without open");
                m_local.delimiterDepth = 0;
            }
            break;
        default:
            break; // designators and strings do not shape capabilities
        }
        return true;
    }

    void takeRange()
    {
        // A range is recorded only once both ends are present, so Usage Maximum may come before
        // Usage Minimum.
        if (!m_local.pendingMin || !m_local.pendingMax)
            return;
        m_local.usages.push_back({*m_local.pendingMin, *m_local.pendingMax, true});
        m_local.pendingMin.reset();
        m_local.pendingMax.reset();
    }

    ResolvedUsage resolveOne(const RawUsage& usage) const
    {
        ResolvedUsage r;
        r.page = usage.extended ? static_cast<std::uint16_t>(usage.value >> 16) : m_global.usagePage;
        r.min = r.max = static_cast<std::uint16_t>(usage.value & 0xFFFF);
        return r;
    }

    // The usages of the current main item with their pages applied; a
    // minimum or maximum left without its partner counts as a single usage.
    std::optional<std::vector<ResolvedUsage>> resolveUsages()
    {
        // Works on a copy so that unmatched ends become single usages without changing m_local; a
        // lone Usage Minimum 1 yields the single usage 1.
        std::vector<UsageEntry> entries = m_local.usages;
        if (m_local.pendingMin)
            entries.push_back({*m_local.pendingMin, *m_local.pendingMin, false});
        if (m_local.pendingMax)
            entries.push_back({*m_local.pendingMax, *m_local.pendingMax, false});
        std::vector<ResolvedUsage> resolved;
        resolved.reserve(entries.size());
        for (const UsageEntry& entry : entries) {
            ResolvedUsage r = resolveOne(entry.min);
            if (entry.isRange) {
                const ResolvedUsage last = resolveOne(entry.max);
                if (last.page != r.page) {
                    // fail only records the message here; the nullopt makes the caller return
                    // false.
                    fail("usage range spans two usage pages");
                    return std::nullopt;
                }
                if (last.min < r.min) {
                    fail("usage minimum above usage maximum");
                    return std::nullopt;
                }
                r.max = last.min;
                r.isRange = true;
            }
            resolved.push_back(r);
        }
        return resolved;
    }

    bool mainItem(std::uint8_t tag, const ItemData& data)
    {
        switch (tag) {
        case kCollection:
            return beginCollection();
        case kEndCollection:
            return endCollection();
        case kInput:
            return dataItem(HidReportType::Input, data.unsignedValue);
        case kOutput:
            return dataItem(HidReportType::Output, data.unsignedValue);
        case kFeature:
            return dataItem(HidReportType::Feature, data.unsignedValue);
        default:
            return true;
        }
    }

    bool beginCollection()
    {
        // At depth 0 the collection's usage is resolved before link 0 is pushed; without a usage
        // it takes usage 0 on the current page, and with several it takes the first.
        if (m_linkStack.empty()) {
            // Any collection at depth 0 starts a top-level collection.
            m_current = CollectionBuild{};
            auto usages = resolveUsages();
            if (!usages)
                return false;
            const ResolvedUsage usage = usages->empty() ? resolveOne({}) : usages->front();
            m_current.caps.usagePage = usage.page;
            m_current.caps.usage = usage.min;
            m_linkStack.push_back(0);
            return true;
        }
        // The cap keeps the next link number within 16 bits.
        if (m_current.linkCount == 0xFFFF)
            return fail("too many collections");
        m_linkStack.push_back(m_current.linkCount++);
        return true;
    }

    bool endCollection()
    {
        if (m_linkStack.empty())
            return fail("end collection without collection");
        m_linkStack.pop_back();
        // Only closing the outermost collection finishes the record; the next depth-0 Collection
        // starts a fresh m_current.
        if (m_linkStack.empty())
            finishCollection();
        return true;
    }

    void finishCollection()
    {
        HidCollectionCaps& caps = m_current.caps;
        for (std::size_t type = 0; type < kHidReportTypeCount; ++type) {
            std::uint64_t longest = 0;
            auto& ids = caps.reportIdList[type];
            ids.clear();
            // The map iterates in id order, so each id list comes out sorted; padding-only reports
            // appear because dataItem adds the id before its padding check.
            for (const auto& [id, bits] : m_current.reportBits[type]) {
                longest = std::max(longest, bits);
                ids.push_back(id);
            }
            // Example: a longest report of 20 bits needs (20 + 7) / 8 = 3 bytes, plus 1 for the id
            // byte, giving 4; the byte is added whether or not ids are used.
            caps.reportByteLength[type] =
                ids.empty() ? 0 : static_cast<std::uint16_t>((longest + 7) / 8 + 1);
        }
        m_done.push_back(std::move(caps));
    }

    bool dataItem(HidReportType type, std::uint32_t flags)
    {
        if (m_linkStack.empty())
            return fail("data item outside any collection");
        const auto t = static_cast<std::size_t>(type);
        const std::uint32_t size = m_global.reportSize;
        const std::uint32_t count = m_global.reportCount;
        const std::uint8_t id = m_global.reportId;
        if (id != 0)
            m_current.caps.usesReportIds = true;

        // The field starts after the bits this report of this type and id has used so far; the
        // counter grows before the padding check, so padding still shifts later fields.
        std::uint64_t& bits = m_current.reportBits[t][id];
        const std::uint64_t offset = bits;
        bits += static_cast<std::uint64_t>(size) * count;
        // Checked per item, so a report crossing 65534 bytes fails at the item that crosses it.
        if (bits > kMaxReportBits)
            return fail("report longer than 65534 bytes");

        auto usages = resolveUsages();
        if (!usages)
            return false;
        const bool isConstant = (flags & kFlagConstant) != 0;
        // A constant item with no usages is padding and yields no capability; a constant item with
        // usages still does.
        if (isConstant && usages->empty())
            return true; // padding
        if (size == 0 || count == 0)
            return true; // no field to describe
        // A data item without usages is described as usage 0 on the current page.
        if (usages->empty())
            usages->push_back(resolveOne({}));

        const bool isVariable = (flags & kFlagVariable) != 0;
        Field field{type, id, static_cast<std::uint32_t>(offset), static_cast<std::uint16_t>(size), count,
                    (flags & kFlagNullState) != 0};
        if (!isVariable)
            return arrayCaps(field, *usages);
        // One-bit variable fields become button capabilities, wider ones value capabilities.
        return variableCaps(field, *usages, size == 1);
    }

    struct Field {
        HidReportType type;
        std::uint8_t reportId;
        std::uint32_t bitOffset;
        std::uint16_t bitSize;
        std::uint32_t count;
        bool hasNull;
    };

    bool spend(std::size_t controls)
    {
        m_current.controls += controls;
        if (m_current.controls > kMaxControls)
            return fail("more than " + std::to_string(kMaxControls) + " controls in one collection");
        return true;
    }

    // What button and value capabilities have in common.
    template <typename Caps>
    Caps commonCaps(const Field& field, const ResolvedUsage& usage) const
    {
        Caps caps;
        caps.usagePage = usage.page;
        caps.reportId = field.reportId;
        // The link collection is the innermost collection open at this main item.
        caps.linkCollection = m_linkStack.back();
        caps.isRange = usage.isRange;
        caps.usageMin = usage.min;
        caps.usageMax = usage.max;
        caps.bitOffset = field.bitOffset;
        caps.bitSize = field.bitSize;
        caps.reportCount = static_cast<std::uint16_t>(std::min<std::uint32_t>(field.count, 0xFFFF));
        caps.logicalMin = m_global.logical.min();
        caps.logicalMax = m_global.logical.max();
        return caps;
    }

    HidButtonCaps buttonCaps(const Field& field, const ResolvedUsage& usage) const
    {
        return commonCaps<HidButtonCaps>(field, usage);
    }

    // An array's fields hold indices into the item's usage list; every usage
    // entry becomes one capability over the same fields.
    bool arrayCaps(const Field& field, const std::vector<ResolvedUsage>& usages)
    {
        // Example: usages [range 4..7, single 0x20] give two capabilities with usageIndex 0 and 4,
        // since the range occupies indices 0 to 3.
        auto& out = m_current.caps.buttonCaps[static_cast<std::size_t>(field.type)];
        std::uint32_t index = 0;
        for (const ResolvedUsage& usage : usages) {
            if (!spend(1))
                return false;
            HidButtonCaps caps = buttonCaps(field, usage);
            caps.isArray = true;
            caps.usageIndex = static_cast<std::uint16_t>(std::min<std::uint32_t>(index, 0xFFFF));
            out.push_back(caps);
            index += usage.count();
        }
        return true;
    }

    // Usages are handed to the fields in order; the last one also covers the
    // fields left over, and usages beyond the fields are dropped.
    bool variableCaps(const Field& field, const std::vector<ResolvedUsage>& usages, bool asButtons)
    {
        // Example: 8 fields with usages [range 1..3, 0x30, 0x31] give fields 0-2 to 1..3, field 3
        // to 0x30 and fields 4-7 to 0x31, each part with its own bit offset.
        std::uint32_t fieldIndex = 0;
        for (std::size_t i = 0; i < usages.size() && fieldIndex < field.count; ++i) {
            ResolvedUsage usage = usages[i];
            const std::uint32_t left = field.count - fieldIndex;
            const bool last = i + 1 == usages.size();
            std::uint32_t fields = usage.isRange ? std::min(usage.count(), left) : 1;
            if (last)
                fields = left;
            // Narrows a range to the fields it covers, so 1..10 over 3 fields becomes 1..3; a
            // single usage stays single even when, as the last, it spans several fields.
            usage.max = static_cast<std::uint16_t>(usage.min + std::min(usage.count(), fields) - 1);

            Field part = field;
            part.bitOffset = field.bitOffset + fieldIndex * field.bitSize;
            part.count = fields;
            fieldIndex += fields;
            if (asButtons) {
                if (!spend(1))
                    return false;
                m_current.caps.buttonCaps[static_cast<std::size_t>(field.type)].push_back(buttonCaps(part, usage));
                continue;
            }
            // A value capability costs one control per usage it covers, a button capability one in
            // total.
            if (!spend(usage.count()))
                return false;
            m_current.caps.valueCaps[static_cast<std::size_t>(field.type)].push_back(valueCaps(part, usage));
        }
        return true;
    }

    HidValueCaps valueCaps(const Field& field, const ResolvedUsage& usage) const
    {
        HidValueCaps caps = commonCaps<HidValueCaps>(field, usage);
        caps.physicalMin = m_global.physical.min();
        caps.physicalMax = m_global.physical.max();
        caps.hasNull = field.hasNull;
        return caps;
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_itemStart = 0;
    std::string m_error;

    GlobalState m_global;
    std::vector<GlobalState> m_globalStack;
    LocalState m_local;

    CollectionBuild m_current;
    std::vector<std::uint16_t> m_linkStack; // link index of each open collection
    std::vector<HidCollectionCaps> m_done;
};

} // namespace

std::vector<std::uint8_t> HidCollectionCaps::reportIds(HidReportType type) const
{
    // Returns a copy of the list built by finishCollection.
    return reportIdList[static_cast<std::size_t>(type)];
}

std::optional<std::vector<HidCollectionCaps>> ParseReportDescriptor(std::span<const std::uint8_t> descriptor,
                                                                    std::string* error)
{
    return DescriptorParser(descriptor).run(error);
}

} // namespace vantorix
