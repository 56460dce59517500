/*
 * Keeps the profile bar's names and identifiers in step with the list file; m_names and m_ids
 * always have the same order and length. Each changing operation reads the file again, edits the
 * JSON and writes it whole. The vectors change only after that write succeeds, so a failed write
 * leaves both file and items as they were. writeList and readAndRepair record the file's identity
 * in m_known, and Reload compares against it to skip the object's own writes. Load must succeed
 * first; until then the checks on m_loaded or m_current make the operations do nothing.
 */
#include "profile_list.h"

#include <algorithm>
#include <system_error>

#include "platform/folders.h"
#include "profiles/json_file.h"
#include "profiles/json_get.h"
#include "profiles/profile_id.h"
#include "profiles/profile_list_file.h"
#include "profiles/profile_names.h"
#include "profiles/profile_paths.h"
#include "profiles/user_json_file.h"

namespace vantorix {
namespace {

constexpr std::string_view kEntries = "profilelist";
constexpr std::string_view kSelect = "profileselect";
constexpr std::string_view kName = "profilename";
constexpr std::string_view kId = "profileUUID";

// The list file again, as an object (a missing one reads as empty); nothing
// when it can be neither read nor set aside, so it must not be written.
std::optional<Json::Value> readList(const std::filesystem::path& folder)
{
    std::optional<Json::Value> list = readUserJsonFile(folder / kProfileListFileName);
    if (list)
        jsonMakeObject(*list);
    return list;
}

// The identifier of entry `index` when it can name a file; else empty.
std::string idAt(const Json::Value& list, int index)
{
    // -1 means no item, so it names no file.
    if (index < 0)
        return {};
    std::string id = jsonText(jsonElement(jsonMember(list, kEntries), static_cast<Json::ArrayIndex>(index)), kId);
    // An identifier that is not a plain file name comes back empty, so no caller builds a path
    // from it.
    return IsPlainFileName(id) ? id : std::string();
}

// Puts `entry` at `position` of the array (at its end when shorter).
void insertEntry(Json::Value& entries, Json::ArrayIndex position, const Json::Value& entry)
{
    jsonMakeArray(entries);
    // A position past the end is clamped, so the entry is appended.
    position = std::min(position, entries.size());
    entries.append(Json::Value());
    // Worked example: [A, B, C] with position 1 gains a null slot. The loop copies C and then B
    // one place right, giving [A, B, B, C], and the entry lands at 1: [A, E, B, C].
    for (Json::ArrayIndex i = entries.size() - 1; i > position; --i)
        entries[i] = entries[i - 1];
    entries[position] = entry;
}

bool namedByAnother(const Json::Value& entries, const std::string& id)
{
    // Called on the entries left after the removal, so a file that another entry still names is
    // kept.
    for (Json::ArrayIndex i = 0; i < jsonSize(entries); ++i)
        if (jsonText(jsonElement(entries, i), kId) == id)
            return true;
    return false;
}

} // namespace

ProfileList::ProfileList(std::filesystem::path deviceFolder, std::filesystem::path defaultProfile)
    : m_folder(std::move(deviceFolder)), m_defaultProfile(std::move(defaultProfile))
{
}

bool ProfileList::Load()
{
    // Cleared first, so a failed load leaves an empty bar with nothing current.
    m_loaded = false;
    m_names.clear();
    m_ids.clear();
    m_current = -1;
    std::optional<Json::Value> list = readAndRepair();
    if (!list)
        return false;
    if (jsonSize(jsonMember(*list, kEntries)) == 0) {
        // An empty list after repair means there are no profiles; the first one is created and the
        // list read again.
        if (!createFirstProfile(m_folder, m_defaultProfile))
            return false;
        list = readAndRepair();
        if (!list)
            return false;
    }
    takeEntries(*list);
    // Set before Select, which refuses to act on an unloaded list.
    m_loaded = true;
    // A hand-edited or stale selection must still name an item.
    int selected = jsonInt(*list, kSelect);
    if (selected < 0 || selected >= static_cast<int>(m_names.size()))
        selected = 0;
    // Select writes "profileselect" back only when the range check changed it or it was missing.
    Select(selected);
    return true;
}

bool ProfileList::Reload()
{
    if (!m_loaded)
        return false;
    // The folder changes with every save in it, ours too; only a list that
    // another program wrote is read again.
    if (m_known && fileIdentity(m_folder / kProfileListFileName) == m_known)
        return false;
    // When writeList has reset m_known, the check above is skipped and the file is read whatever
    // its state.
    const std::optional<Json::Value> list = readAndRepair();
    if (!list || jsonSize(jsonMember(*list, kEntries)) == 0)
        return false;
    // The shown item is followed by identifier rather than index, since another program may have
    // inserted or removed entries before it.
    const std::string shown = m_current >= 0 ? m_ids[static_cast<std::size_t>(m_current)] : std::string();
    takeEntries(*list);
    const auto at = std::find(m_ids.begin(), m_ids.end(), shown);
    // An item without a usable identifier has an empty id, so it falls back to the first item.
    m_current = !shown.empty() && at != m_ids.end() ? static_cast<int>(at - m_ids.begin()) : 0;
    return true;
}

bool ProfileList::Lists(std::string_view id) const
{
    return IndexOf(id) >= 0;
}

int ProfileList::IndexOf(std::string_view id) const
{
    const auto at = std::find(m_ids.begin(), m_ids.end(), id);
    // An empty id is refused because m_ids holds empty strings for unusable entries.
    return id.empty() || at == m_ids.end() ? -1 : static_cast<int>(at - m_ids.begin());
}

std::optional<Json::Value> ProfileList::readAndRepair()
{
    std::optional<Json::Value> list = readList(m_folder);
    // Repair may write the file, so the identity is noted after it.
    if (!list || !repairProfileEntries(m_folder, *list, m_defaultProfile))
        return std::nullopt;
    noteListFile();
    return list;
}

bool ProfileList::writeList(const Json::Value& list)
{
    // A change another program made since our last look goes out with our
    // write (every operation starts from the file) but is not taken in yet:
    // the next Reload must still read it.
    const bool seen = fileIdentity(m_folder / kProfileListFileName) == m_known;
    if (!writejsonFile(m_folder / kProfileListFileName, list))
        return false;
    // If the file had changed unseen, resetting m_known makes the next Reload read it, even though
    // this write already holds its content.
    if (seen)
        noteListFile();
    else
        m_known.reset();
    return true;
}

void ProfileList::noteListFile()
{
    m_known = fileIdentity(m_folder / kProfileListFileName);
}

void ProfileList::takeEntries(const Json::Value& list)
{
    const Json::Value& entries = jsonMember(list, kEntries);
    m_names.clear();
    m_ids.clear();
    for (Json::ArrayIndex i = 0; i < jsonSize(entries); ++i) {
        m_names.push_back(jsonText(jsonElement(entries, i), kName));
        // idAt filters out unusable identifiers, which keeps m_ids aligned one for one with
        // m_names.
        m_ids.push_back(idAt(list, static_cast<int>(i)));
    }
}

void ProfileList::setCurrent(int index)
{
    m_current = index >= 0 && index < static_cast<int>(m_names.size()) ? index : -1;
}

std::optional<std::string> ProfileList::Select(int index)
{
    if (!m_loaded || index < 0 || index >= static_cast<int>(m_names.size()))
        return std::nullopt;
    // The item becomes current even when the list cannot be read or written below; only the return
    // value tells.
    m_current = index;
    std::optional<Json::Value> list = readList(m_folder);
    if (!list)
        return std::nullopt;
    // A selection that could not be kept is told by the file layer; the
    // profile is used all the same.
    if (const Json::Value& now = jsonMember(*list, kSelect); !now.isInt() || now.asInt() != index) {
        (*list)[std::string(kSelect)] = index;
        writeList(*list);
    }
    m_selectedId = idAt(*list, index);
    if (m_selectedId.empty())
        return std::nullopt;
    return m_selectedId;
}

int ProfileList::ProfileCount() const
{
    // Reads the file on every call instead of using m_names, so the count can differ from
    // names().size() after another program's change.
    return static_cast<int>(jsonSize(jsonMember(readjsonFile(m_folder / kProfileListFileName), kEntries)));
}

std::filesystem::path ProfileList::ProfileFilePath(int index) const
{
    // Also read fresh; an index of -1 gives an empty path through idAt.
    const std::string id = idAt(readjsonFile(m_folder / kProfileListFileName), index);
    return id.empty() ? std::filesystem::path() : profileFilePath(m_folder, id);
}

ProfileList::Added ProfileList::addProfile(const std::string& name, Json::Value profile, bool select)
{
    if (CheckProfileName(name) != NameCheck::Ok)
        return {AddStatus::NotAFileName};
    std::optional<Json::Value> list = readList(m_folder);
    if (!list)
        return {AddStatus::NotSaved};
    // MakeProfileId records the identifier as issued even if a later step fails.
    const std::string id = MakeProfileId(m_folder);
    const std::filesystem::path file = profileFilePath(m_folder, id);
    jsonMakeObject(profile);
    profile[std::string(kName)] = name;
    profile[std::string(kId)] = id;
    // The file first: the list never names a profile that is not there.
    if (!writejsonFile(file, profile))
        return {AddStatus::NotSaved};
    // Items are appended at the end; insertEntry clamps this to the file's entry count when the
    // file holds fewer.
    const auto position = static_cast<int>(m_names.size());
    insertEntry(jsonSlot(*list, kEntries), static_cast<Json::ArrayIndex>(position), profileListEntry(name, id));
    // select changes only the file's selection; m_current stays as it is.
    if (select)
        (*list)[std::string(kSelect)] = position;
    if (!writeList(*list)) {
        std::error_code ignored;
        // Removed so that no file is left that the list never names; a failed removal is ignored.
        std::filesystem::remove(file, ignored);
        return {AddStatus::NotSaved};
    }
    m_names.push_back(name);
    m_ids.push_back(id);
    return {AddStatus::Added, position};
}

ProfileList::Added ProfileList::New()
{
    if (!m_loaded)
        return {AddStatus::NotSaved};
    // Only New is capped; Copy, Import and Restore do not check kMaxNewProfiles.
    if (static_cast<int>(m_names.size()) >= kMaxNewProfiles)
        return {AddStatus::Full};
    return addProfile(NewProfileName(m_names), readjsonFile(m_defaultProfile), false);
}

ProfileList::Added ProfileList::Copy()
{
    if (m_current < 0)
        return {AddStatus::NoSelection};
    const std::string name = CopyProfileName(m_names[static_cast<std::size_t>(m_current)], m_names);
    // A profile file that cannot be read gives a copy that holds only its
    // names; its device settings then come from the defaults when loaded.
    return addProfile(name, readjsonFile(ProfileFilePath(m_current)), false);
}

ProfileList::Added ProfileList::Import(const std::filesystem::path& file)
{
    if (m_current < 0)
        return {AddStatus::NoSelection};
    JsonFileContent content = readJsonFileContent(file);
    const DocumentKind found = KindOfDocument(content);
    if (found.type != DocumentType::Profile)
        return {AddStatus::NotAProfile, -1, found};
    // The default profile is named after the device's kind.
    if (!ProfileFitsDevice(found, m_defaultProfile.stem().string()))
        return {AddStatus::OtherDevice, -1, found};
    const Added added =
        addProfile(ImportProfileName(file.stem().string(), m_names), std::move(content.document), false);
    if (added.status == AddStatus::Added) {
        // A profile once saved under an empty identifier is left over; it
        // never belongs to any entry.
        std::error_code ignored;
        std::filesystem::remove(m_folder / kProfileExtension, ignored);
    }
    return added;
}

std::optional<ProfileList::Deleted> ProfileList::Delete(DeletedFile file)
{
    // The last profile cannot be deleted, so the list never becomes empty.
    if (m_current < 0 || m_names.size() <= 1)
        return std::nullopt;
    std::optional<Json::Value> list = readList(m_folder);
    if (!list)
        return std::nullopt;
    const int deleted = m_current;
    // Worked example: deleting item 2 makes item 1 current. Deleting item 0 makes 0 current, which
    // after the erase is the former item 1.
    const int next = deleted > 0 ? deleted - 1 : 0;
    Json::Value& entries = jsonSlot(*list, kEntries);
    // Taken before the removal, while index deleted still points at the entry.
    const std::string id = idAt(*list, deleted);
    // The file may hold fewer entries than the items if another program shortened it; nothing is
    // removed from it then.
    if (jsonSize(entries) > static_cast<Json::ArrayIndex>(deleted)) {
        Json::Value removed;
        entries.removeIndex(static_cast<Json::ArrayIndex>(deleted), &removed);
    }
    (*list)[std::string(kSelect)] = next;
    // The list first: a profile file goes only once nothing names it.
    if (!writeList(*list))
        return std::nullopt;
    // The name and position are kept so Restore can put the entry back where it was.
    Deleted result{next, {}, m_names[static_cast<std::size_t>(deleted)], id, deleted};
    if (!id.empty() && !namedByAnother(entries, id))
        result.file = profileFilePath(m_folder, id);
    // With LeaveToCaller the file stays on disk, which Restore needs.
    if (file == DeletedFile::Remove && !result.file.empty()) {
        std::error_code ignored;
        std::filesystem::remove(result.file, ignored);
    }
    m_names.erase(m_names.begin() + deleted);
    m_ids.erase(m_ids.begin() + deleted);
    m_current = next;
    return result;
}

ProfileList::Added ProfileList::Restore(const Deleted& deleted)
{
    // Refused when the identifier is already listed, so one profile is never listed twice.
    if (!m_loaded || deleted.id.empty() || Lists(deleted.id))
        return {AddStatus::NotSaved};
    std::error_code error;
    if (!std::filesystem::is_regular_file(profileFilePath(m_folder, deleted.id), error))
        return {AddStatus::NotSaved};
    std::optional<Json::Value> list = readList(m_folder);
    if (!list)
        return {AddStatus::NotSaved};
    // The name changes only when another item already holds it.
    const std::string name =
        HasProfileName(m_names, deleted.name) ? ImportProfileName(deleted.name, m_names) : deleted.name;
    // Clamped because items may have been removed since the delete; a position past the end
    // appends.
    const int position = std::clamp(deleted.position, 0, static_cast<int>(m_names.size()));
    insertEntry(jsonSlot(*list, kEntries), static_cast<Json::ArrayIndex>(position), profileListEntry(name, deleted.id));
    if (!writejsonFile(m_folder / kProfileListFileName, *list))
        return {AddStatus::NotSaved};
    m_names.insert(m_names.begin() + position, name);
    m_ids.insert(m_ids.begin() + position, deleted.id);
    m_current = position;
    return {AddStatus::Added, position};
}

ProfileList::RenameResult ProfileList::Rename(std::string_view name)
{
    switch (CheckProfileName(name)) {
    case NameCheck::Blank:
        return RenameResult::Blank;
    case NameCheck::NotAFileName:
        return RenameResult::NotAFileName;
    case NameCheck::Ok:
        break;
    }
    if (m_current < 0)
        return RenameResult::NoSelection;
    // The current item's own name does not count as taken.
    if (HasProfileName(m_names, name, m_current))
        return RenameResult::Taken;
    std::optional<Json::Value> list = readList(m_folder);
    if (!list)
        return RenameResult::NotSaved;
    const auto index = static_cast<Json::ArrayIndex>(m_current);
    Json::Value& entries = jsonSlot(*list, kEntries);
    if (jsonSize(entries) > index)
        jsonSlot(jsonSlot(entries, index), kName) = std::string(name);
    if (!writeList(*list))
        return RenameResult::NotSaved;
    m_names[static_cast<std::size_t>(m_current)] = std::string(name);
    // The profile file carries its name too; one that cannot be read keeps
    // what it has.
    const std::string id = idAt(*list, m_current);
    // Done after the list write, so failing to update the profile file does not undo the rename.
    if (!id.empty()) {
        const std::filesystem::path file = profileFilePath(m_folder, id);
        if (std::optional<Json::Value> profile = readUserJsonFile(file); profile && profile->isObject()) {
            (*profile)[std::string(kName)] = std::string(name);
            writejsonFile(file, *profile);
        }
    }
    return RenameResult::Renamed;
}

bool ProfileList::Export(const std::filesystem::path& target) const
{
    if (m_current < 0)
        return false;
    const std::filesystem::path source = ProfileFilePath(m_current);
    if (source.empty())
        return false;
    JsonFileContent content = readJsonFileContent(source);
    // An unreadable or non-object profile returns here, before anything is written to the target.
    if (content.state != JsonFileState::Read || !content.document.isObject())
        return false;
    Json::Value& profile = content.document;
    if (jsonText(profile, kName).empty())
        profile[std::string(kName)] = m_names[static_cast<std::size_t>(m_current)];
    if (jsonText(profile, kId).empty())
        profile[std::string(kId)] = source.stem().string();
    return writejsonFile(target, profile);
}

} // namespace vantorix
