#pragma once

#include <span>
#include <vector>

#include "basic_profiledata.h"

namespace vantorix {

// The mouse's profile data: the common sections plus "DPIStages",
// "SystemStages", "ReportStages" and "CorrectInfo".
class CMouseProfiledata : public CBasicProfiledata {
public:
    // Merges "DPIStages"/"StageDPIs" into the stage list the object holds:
    // stage j of the file replaces entry j or is appended; entries beyond the
    // file's count are kept. Returns the merged list.
    std::vector<DpiStage> dpiStages();
    // Writes every entry to "StageDPIs" element j, all seven members, and
    // makes the list the one the object holds.
    void setDpiStages(std::span<const DpiStage> stages);

    // "DPIStages"/"StageActive": index of the active stage; 0 when absent.
    int activeStage();
    void setActiveStage(int stage);

    // Three words (low half | high half << 16):
    // 0: "DoubleClickTime" | "MouseSpeed", 1: "PointerPrecision" | "ScorllPage",
    // 2: "WheelScorlllinse" | "ReportStages"/"StageActive" (report rate).
    // All zero when "SystemStages" is absent; the report rate is 0 when
    // "ReportStages" is absent. Writing sets the five members and the report
    // rate, keeping other members.
    SystemWords systemWords();
    void setSystemWords(const SystemWords& words);

    // "CorrectInfo", one entry per element, as it stands.
    std::vector<CorrectionEntry> corrections();

private:
    std::vector<DpiStage> m_dpiStages;
    int m_activeStage = 0;
    SystemWords m_systemWords{};
    std::vector<CorrectionEntry> m_corrections;
};

} // namespace vantorix
