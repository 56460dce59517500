/*
 * Holds the window's update list without any window: begin lists the rows, takeResult fills them
 * one answer at a time, finish ticks the rows with an update, and confirm and applyProgress carry
 * the user's choice on. m_listed, m_rows and m_results share one index, so each row's source,
 * display and answer stay aligned.
 */
#include "update_list.h"

#include <algorithm>

#include "online/update_settings.h"

namespace vantorix {

namespace {

bool offersUpdate(int status)
{
    return status == kRowNeedsUpdate || status == kRowNeedsUpdateToo;
}

} // namespace

// Resetting the whole object clears the counts, the first fault and the button flags of an earlier
// check.
void UpdateList::begin(std::span<const UpdateRow> rows)
{
    *this = UpdateList();
    // Rows whose current version is 0 are left out, so indexes count only the listed rows.
    for (const UpdateRow& row : rows)
        if (row.currentVersion != 0)
            m_listed.push_back(row);
    m_rows.resize(m_listed.size());
    m_results.resize(m_listed.size());
    for (std::size_t i = 0; i < m_listed.size(); ++i)
        applyDefaults(i);
}

void UpdateList::applyDefaults(std::size_t index)
{
    UpdateListRow& shown = m_rows[index];
    shown.name = DefaultRowName(m_listed[index]);
    shown.versionInUse = VersionInUseText(m_listed[index]);
    shown.offeredVersion.clear();
    shown.status = kRowUpToDate;
}

// An index outside the listed rows is ignored.
void UpdateList::takeResult(std::size_t index, UpdateResult result)
{
    if (index >= m_rows.size())
        return;
    const bool failed = result.fault != UpdateFault::None;
    if (failed) {
        ++m_failures;
        // Only the first fault to arrive is kept; later ones only raise the failure count.
        if (m_fault == UpdateFault::None)
            m_fault = result.fault;
    }
    // An answer without a name is shown with the row's defaults as up to date, but it does not
    // count as a failure.
    if (failed || result.name.empty()) {
        result.name = DefaultRowName(m_listed[index]);
        result.versionInUse = VersionInUseText(m_listed[index]);
        result.shownOfferedVersion.clear();
        result.downloadAddress.clear();
        result.downloadFile.clear();
        result.status = failed ? kRowFailed : kRowUpToDate;
    }
    UpdateListRow& shown = m_rows[index];
    shown.name = result.name;
    shown.versionInUse = result.versionInUse;
    shown.offeredVersion = result.status == kRowUpToDate ? std::string() : result.shownOfferedVersion;
    shown.status = result.status;
    shown.downloadAddress = result.downloadAddress;
    shown.downloadFile = result.downloadFile;
    // Check boxes stay disabled until finish, so nothing can be ticked while answers still arrive.
    shown.checkEnabled = false;
    m_results[index] = std::move(result);
}

void UpdateList::finish()
{
    bool updateFound = false;
    for (UpdateListRow& row : m_rows) {
        const bool offered = offersUpdate(row.status);
        row.checkEnabled = offered;
        row.checked = offered;
        updateFound = updateFound || offered;
    }
    if (updateFound) {
        m_updateShown = true;
        m_updateEnabled = true;
        m_status = UpdateWindowStatus::UpdateFound;
    } else {
        // With no update found, a single failed row makes the window show no information instead
        // of up to date.
        m_status = m_failures > 0 ? UpdateWindowStatus::NoInformation : UpdateWindowStatus::UpToDate;
    }
}

bool UpdateList::setChecked(std::size_t index, bool checked)
{
    if (index >= m_rows.size() || !m_rows[index].checkEnabled)
        return false;
    m_rows[index].checked = checked;
    return true;
}

std::vector<std::string> UpdateList::confirm()
{
    std::vector<std::string> pages;
    // Every row that offers an update is disabled, ticked or not.
    for (UpdateListRow& row : m_rows) {
        if (!offersUpdate(row.status))
            continue;
        // The address is the server's: only a web page goes to the browser.
        if (row.checked && IsWebAddress(row.downloadAddress))
            pages.push_back(row.downloadAddress);
        row.checkEnabled = false;
    }
    m_updateEnabled = false;
    return pages;
}

// Any kind other than Percent is handled as Done for the current row.
void UpdateList::applyProgress(UpdateProgress kind, int value)
{
    if (m_current >= m_rows.size())
        return;
    UpdateListRow& current = m_rows[m_current];
    if (kind == UpdateProgress::Percent) {
        // Values outside 0 to 100 are clamped: 130 shows as 100.
        current.progress = std::clamp(value, 0, 100);
        return;
    }
    current.versionInUse = current.offeredVersion;
    current.offeredVersion.clear();
    current.status = kRowUpToDate;
    current.checked = false;
    // While another ticked row still waits for its update, the list stays as it is; after the last
    // one, the rows still offering an update become tickable again.
    const bool othersGoOn = std::any_of(m_rows.begin(), m_rows.end(),
                                        [](const UpdateListRow& row) { return row.checked && row.status != kRowUpToDate; });
    if (othersGoOn)
        return;
    bool anyLeft = false;
    for (UpdateListRow& row : m_rows) {
        if (!offersUpdate(row.status))
            continue;
        row.checkEnabled = true;
        anyLeft = true;
    }
    m_status = anyLeft ? UpdateWindowStatus::UpdateFound : UpdateWindowStatus::UpToDate;
}

} // namespace vantorix
