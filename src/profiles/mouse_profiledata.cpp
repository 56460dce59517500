/*
 * Maps the mouse's profile sections between the JSON document and plain structures. Each getter
 * reads its section again, refreshes the copy the object holds and returns that copy. Each setter
 * stores the value in the copy and writes the same keys back through the slot helpers. Stage and
 * correction entries go through the byte-field tables, so a new one-byte member needs only a table
 * row. The 16-bit resolutions and the correction name are handled separately.
 */
#include "mouse_profiledata.h"

#include "json_get.h"
#include "record_fields.h"

namespace vantorix {
namespace {

constexpr std::string_view kDpiStages = "DPIStages";
// Used for the section-level active stage under "DPIStages" and also for the report rate under
// "ReportStages". Each stage element has its own "StageActive" byte, which is read through
// kStageByteFields.
constexpr std::string_view kStageActive = "StageActive";
constexpr std::string_view kStageDpis = "StageDPIs";
constexpr std::string_view kStageDpiX = "StageDPIX";
constexpr std::string_view kStageDpiY = "StageDPIY";
constexpr std::string_view kSystemStages = "SystemStages";
constexpr std::string_view kReportStages = "ReportStages";
constexpr std::string_view kCorrectInfo = "CorrectInfo";

// The one-byte members of a stage; the two resolutions are 16 bits.
constexpr std::array<ByteField<DpiStage>, 5> kStageByteFields{{
    {"StageActive", &DpiStage::active, ByteKind::Flag},
    {"StageXY", &DpiStage::xy},
    {"StageColorR", &DpiStage::red},
    {"StageColorG", &DpiStage::green},
    {"StageColorB", &DpiStage::blue},
}};

constexpr std::array<ByteField<CorrectionEntry>, 3> kCorrectionFields{{
    {"CorrectPixThresh", &CorrectionEntry::pixThresh},
    {"CorrectMinSq", &CorrectionEntry::minSq},
    {"CorrectSelect", &CorrectionEntry::select},
}};

// Members of the three system words, low half first; the last high half
// lives in "ReportStages".
constexpr std::array<std::array<std::string_view, 2>, 3> kSystemWordKeys{{
    {"DoubleClickTime", "MouseSpeed"},
    {"PointerPrecision", "ScorllPage"},
    {"WheelScorlllinse", ""},
}};

} // namespace

std::vector<DpiStage> CMouseProfiledata::dpiStages()
{
    const Json::Value& list = jsonMember(section(kDpiStages), kStageDpis);
    const Json::ArrayIndex count = jsonSize(list);
    // The list only grows: with 5 entries held and 3 in the file, entries 0 to 2 are replaced and
    // entries 3 and 4 come back unchanged.
    if (m_dpiStages.size() < count)
        m_dpiStages.resize(count);
    for (Json::ArrayIndex j = 0; j < count; ++j) {
        // Each stage is built fresh and then copied over entry j, so nothing of the held entry j
        // survives.
        DpiStage stage;
        readByteFields(list[j], stage, kStageByteFields);
        stage.dpiX = jsonU16(list[j], kStageDpiX);
        stage.dpiY = jsonU16(list[j], kStageDpiY);
        m_dpiStages[j] = stage;
    }
    return m_dpiStages;
}

void CMouseProfiledata::setDpiStages(std::span<const DpiStage> stages)
{
    m_dpiStages.assign(stages.begin(), stages.end());
    Json::Value& list = jsonMakeArray(jsonSlot(sectionSlot(kDpiStages), kStageDpis));
    for (Json::ArrayIndex j = 0; j < stages.size(); ++j) {
        Json::Value& element = jsonSlot(list, j);
        writeByteFields(element, stages[j], kStageByteFields);
        jsonSlot(element, kStageDpiX) = static_cast<int>(stages[j].dpiX);
        jsonSlot(element, kStageDpiY) = static_cast<int>(stages[j].dpiY);
    }
}

int CMouseProfiledata::activeStage()
{
    m_activeStage = jsonInt(section(kDpiStages), kStageActive);
    return m_activeStage;
}

void CMouseProfiledata::setActiveStage(int stage)
{
    m_activeStage = stage;
    jsonSlot(sectionSlot(kDpiStages), kStageActive) = stage;
}

SystemWords CMouseProfiledata::systemWords()
{
    m_systemWords = {};
    const Json::Value& stages = section(kSystemStages);
    if (!stages.isObject())
        return m_systemWords;
    // Each half is the member's int cast to 32 bits, and packHalves combines a low and a high half
    // into one word.
    const auto half = [&](std::string_view key) { return static_cast<std::uint32_t>(jsonInt(stages, key)); };
    m_systemWords[0] = packHalves(half(kSystemWordKeys[0][0]), half(kSystemWordKeys[0][1]));
    m_systemWords[1] = packHalves(half(kSystemWordKeys[1][0]), half(kSystemWordKeys[1][1]));
    // Read from its own section, so a missing "ReportStages" gives 0 here while the other halves
    // still come from "SystemStages".
    const auto reportRate = static_cast<std::uint32_t>(jsonInt(section(kReportStages), kStageActive));
    m_systemWords[2] = packHalves(half(kSystemWordKeys[2][0]), reportRate);
    return m_systemWords;
}

void CMouseProfiledata::setSystemWords(const SystemWords& words)
{
    m_systemWords = words;
    Json::Value& stages = sectionSlot(kSystemStages);
    for (std::size_t w = 0; w < words.size(); ++w) {
        jsonSlot(stages, kSystemWordKeys[w][0]) = static_cast<int>(lowHalf(words[w]));
        // Word 2 has no high-half key in the table; its high half is written to "ReportStages"
        // below instead.
        if (!kSystemWordKeys[w][1].empty())
            jsonSlot(stages, kSystemWordKeys[w][1]) = static_cast<int>(highHalf(words[w]));
    }
    jsonSlot(sectionSlot(kReportStages), kStageActive) = static_cast<int>(highHalf(words[2]));
}

std::vector<CorrectionEntry> CMouseProfiledata::corrections()
{
    const Json::Value& list = section(kCorrectInfo);
    // Resized to the file's count and reset, so no entry from an earlier call remains.
    m_corrections.assign(jsonSize(list), CorrectionEntry{});
    for (Json::ArrayIndex i = 0; i < m_corrections.size(); ++i) {
        readByteFields(list[i], m_corrections[i], kCorrectionFields);
        m_corrections[i].name = jsonText(list[i], "CorrectName");
    }
    return m_corrections;
}

} // namespace vantorix
