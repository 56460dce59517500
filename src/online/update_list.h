#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "online/update_query.h"
#include "online/update_row.h"
#include "online/update_status.h"

namespace vantorix {

// One row of the update list as the window shows it.
struct UpdateListRow {
    std::string name;
    std::string versionInUse;
    std::string offeredVersion; // empty: nothing newer
    int status = kRowUpToDate;
    bool checked = false;
    bool checkEnabled = false;
    int progress = 0; // percent, shown while downloading or installing
    std::string downloadAddress;
    std::string downloadFile;
};

// Progress messages from the component that downloads and installs.
enum class UpdateProgress { Done = 1, Percent = 4 };

// The update list of the settings window and its status, without the
// window: the check fills it row by row, the user ticks rows and confirms,
// progress messages move the rows on.
class UpdateList {
public:
    // The check starts: every row whose current version is known is listed
    // with its defaults and status 7; the window status is Checking.
    void begin(std::span<const UpdateRow> rows);

    // The server's answer for listed row `index` (in begin()'s order among the
    // listed rows). An answer with a fault counts as a failure: the row shows
    // its defaults and the failed status.
    void takeResult(std::size_t index, UpdateResult result);

    // Every answer is in: rows with an update are ticked and the window says
    // whether there is an update, the check failed, or all is up to date.
    void finish();

    // The user ticks or clears a row; refused while its check box is disabled.
    bool setChecked(std::size_t index, bool checked);

    // The update button: nothing is downloaded here; the result is the
    // download pages (http or https only) that the server named for the
    // ticked rows, for the browser. The rows can no longer be ticked and the
    // button is disabled.
    std::vector<std::string> confirm();

    // Which row the progress messages are about.
    void setCurrentRow(std::size_t index) { m_current = index; }
    void applyProgress(UpdateProgress kind, int value);

    const std::vector<UpdateRow>& listedRows() const { return m_listed; }
    const std::vector<UpdateListRow>& rows() const { return m_rows; }
    const std::vector<UpdateResult>& results() const { return m_results; }
    UpdateWindowStatus windowStatus() const { return m_status; }
    bool updateButtonShown() const { return m_updateShown; }
    bool updateButtonEnabled() const { return m_updateEnabled; }
    std::size_t failures() const { return m_failures; }
    // The first row's fault, None while every answer is usable.
    UpdateFault fault() const { return m_fault; }

private:
    void applyDefaults(std::size_t index);

    std::vector<UpdateRow> m_listed;
    std::vector<UpdateListRow> m_rows;
    std::vector<UpdateResult> m_results;
    UpdateWindowStatus m_status = UpdateWindowStatus::Checking;
    bool m_updateShown = false;
    bool m_updateEnabled = false;
    std::size_t m_failures = 0;
    UpdateFault m_fault = UpdateFault::None;
    std::size_t m_current = 0;
};

} // namespace vantorix
