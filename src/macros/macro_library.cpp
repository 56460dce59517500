/*
 * Keeps an in-memory copy of a device folder's macro list and carries out whole-macro operations
 * against the list file and each macro's own JSON file. Each changing operation first reloads the
 * list through Load, builds the new list as a copy, writes it with writeList, and only on success
 * replaces m_entries, so a failed write leaves memory matching disk. Macro files are found by the
 * entry's guid through macroFilePath. Import writes the macro file before listing it, and Delete
 * removes it only after the shortened list is saved. Delete also renumbers key assignments across
 * the folder's profiles, working out every change before it writes anything.
 */
#include "macro_library.h"

#include <memory>

#include "macro_file.h"
#include "macro_keys.h"
#include "macro_names.h"
#include "profiles/basic_profiledata.h"
#include "profiles/json_file.h"
#include "profiles/json_get.h"
#include "profiles/profile_id.h"
#include "profiles/profile_list_file.h"
#include "profiles/profile_names.h"
#include "profiles/user_json_file.h"
#include "profiles/profile_paths.h"

namespace vantorix {

namespace {

constexpr int kMacroFileVersion = 64;

// Returns a view into `text`; text that is all white space gives an empty view. Example: "  ab \n"
// has first = 2 and last = 3, so substr(2, 2) is "ab".
std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// A profile whose key list the delete changes, held until every question is
// answered.
struct ProfileChange {
    // The loaded profile object is kept so that Delete can later set the renumbered keys on it and
    // save through it.
    std::unique_ptr<CBasicProfiledata> data;
    std::filesystem::path file;
    std::vector<KeyAssignmentEntry> keys;
};

// The identifiers "ProfileList.ini" lists, in order.
std::vector<std::string> listedProfileIds(const std::filesystem::path& folder)
{
    // Identifiers come back in list order with duplicates kept; Delete skips a file it has already
    // seen.
    const Json::Value document = readjsonFile(folder / kProfileListFileName);
    const Json::Value& list = jsonMember(document, "profilelist");
    std::vector<std::string> ids;
    for (Json::ArrayIndex i = 0; i < jsonSize(list); ++i)
        ids.push_back(jsonText(jsonElement(list, i), "profileUUID"));
    return ids;
}

// The key list of the profile file `file`, held for a later save. Only a
// file that reads whole with a device object is taken: loading anything else
// would write it (a default put in, a broken file set aside).
std::optional<ProfileChange> profileKeys(const std::filesystem::path& file)
{
    const JsonFileContent content = readJsonFileContent(file);
    if (content.state != JsonFileState::Read || !jsonElement(jsonMember(content.document, "Device"), 0).isObject())
        return std::nullopt;
    ProfileChange change{std::make_unique<CBasicProfiledata>(), file, {}};
    // The file has already passed the check above. The key list is copied out, so renumbering
    // works on the copy and the object stays untouched until Delete saves it.
    change.data->LoadSecondObject(file);
    change.keys = change.data->secondKeyList();
    return change;
}

} // namespace

MacroLibrary::MacroLibrary(std::filesystem::path deviceFolder) : m_folder(std::move(deviceFolder)) {}

// On failure m_entries is emptied, so count() is 0 and every index check fails. Each writing
// operation returns Unreadable when this returns false.
bool MacroLibrary::Load()
{
    std::optional<MacroList> list = ReadMacroList(m_folder / kMacroListFileName);
    m_readable = list.has_value();
    m_entries = list ? std::move(*list) : MacroList{};
    return m_readable;
}

std::vector<std::string> MacroLibrary::names() const
{
    std::vector<std::string> result;
    for (const MacroListEntry& entry : m_entries)
        result.push_back(entry.name);
    return result;
}

// Linear search in which the first match wins; the position is cast to int, as count() also does.
int MacroLibrary::indexOf(std::string_view name) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (SameProfileName(m_entries[i].name, name))
            return static_cast<int>(i);
    return -1;
}

// Accepts -1 from indexOf. The path is built from the entry's guid, not its name, so a rename
// never moves the file.
std::filesystem::path MacroLibrary::macroFilePath(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return fileInFolder(m_folder, m_entries[static_cast<std::size_t>(index)].guid, kMacroExtension);
}

bool MacroLibrary::writeList(const MacroList& entries) const
{
    // Other members of the file are kept as they are.
    Json::Value document = readjsonFile(m_folder / kMacroListFileName);
    // A missing or non-object file starts from a fresh object. "MacroInfo" is then replaced whole
    // with one row per entry, in order.
    if (!document.isObject())
        document = Json::Value(Json::objectValue);
    Json::Value info(Json::arrayValue);
    for (const MacroListEntry& entry : entries) {
        Json::Value row(Json::objectValue);
        row["MacroName"] = entry.name;
        row["Guid"] = entry.guid;
        info.append(row);
    }
    document["MacroInfo"] = info;
    return writejsonFile(m_folder / kMacroListFileName, document);
}

// The list is written with the new entry appended before m_entries changes, so NotSaved leaves
// both memory and disk as they were; the new macro's index is the last position.
MacroLibrary::Added MacroLibrary::addEntry(const std::string& name, const std::string& guid)
{
    MacroList entries = m_entries;
    entries.push_back({name, guid});
    if (!writeList(entries))
        return {AddStatus::NotSaved};
    m_entries = std::move(entries);
    return {AddStatus::Added, count() - 1};
}

MacroLibrary::Added MacroLibrary::Add()
{
    if (!Load())
        return {AddStatus::Unreadable};
    if (count() >= kMaxMacros)
        return {AddStatus::Full};
    // The name avoids every current name, and the guid comes from MakeProfileId for this folder;
    // no macro file is written here.
    return addEntry(NewMacroName(names()), MakeProfileId(m_folder));
}

MacroLibrary::Added MacroLibrary::Import(const std::filesystem::path& file)
{
    if (!Load())
        return {AddStatus::Unreadable};
    if (count() >= kMaxMacros)
        return {AddStatus::Full};
    const JsonFileContent content = readJsonFileContent(file);
    // Anything other than a macro document is refused and returns what KindOfDocument found, so
    // the caller can say what the file is.
    if (const DocumentKind found = KindOfDocument(content); found.type != DocumentType::Macro)
        return {AddStatus::NotAMacro, -1, found};
    const std::string guid = MakeProfileId(m_folder);
    // The file first: a list entry never names a macro that is not there.
    if (!writejsonFile(fileInFolder(m_folder, guid, kMacroExtension), content.document))
        return {AddStatus::NotSaved};
    // If listing fails, the copied file is removed so that no unlisted macro file is left behind.
    const Added added = addEntry(ImportMacroName(file.stem().string(), names()), guid);
    if (added.status != AddStatus::Added)
        std::filesystem::remove(fileInFolder(m_folder, guid, kMacroExtension));
    return added;
}

bool MacroLibrary::Export(int index, const std::filesystem::path& target) const
{
    const std::filesystem::path source = macroFilePath(index);
    if (source.empty())
        return false;
    // The source must read whole. The document is written again by writejsonFile rather than
    // copied byte for byte.
    const JsonFileContent content = readJsonFileContent(source);
    if (content.state != JsonFileState::Read)
        return false;
    return writejsonFile(target, content.document);
}

MacroLibrary::RenameResult MacroLibrary::Rename(int index, std::string_view name)
{
    if (!Load())
        return RenameResult::Unreadable;
    if (index < 0 || index >= count())
        return RenameResult::NoSelection;
    // Example: "  Fire  " becomes "Fire", while a name of spaces only gives Blank.
    const std::string_view wanted = trimmed(name);
    if (wanted.empty())
        return RenameResult::Blank;
    // The macro's own name counts too: renaming to it changes nothing.
    if (indexOf(wanted) >= 0)
        return RenameResult::Taken;
    MacroList entries = m_entries;
    // Only the name changes; the guid, and with it the macro file, stays.
    entries[static_cast<std::size_t>(index)].name = std::string(wanted);
    if (!writeList(entries))
        return RenameResult::NotSaved;
    m_entries = std::move(entries);
    return RenameResult::Renamed;
}

std::vector<Json::Value> MacroLibrary::LoadEvents(int index) const
{
    const std::filesystem::path file = macroFilePath(index);
    if (file.empty())
        return {};
    // A file that gives no document is treated as a null document, which yields no events.
    const Json::Value document = readUserJsonFile(file).value_or(Json::Value());
    const Json::Value& events = jsonMember(document, "Events");
    std::vector<Json::Value> result;
    for (Json::ArrayIndex i = 0; i < jsonSize(events); ++i)
        result.push_back(jsonElement(events, i));
    return result;
}

bool MacroLibrary::SaveEvents(int index, std::span<const Json::Value> events) const
{
    const std::filesystem::path file = macroFilePath(index);
    if (file.empty())
        return false;
    // The name and guid come from the in-memory list, so they match the last Load or change. The
    // document is built new, so members that an earlier file held are not kept.
    const MacroListEntry& entry = m_entries[static_cast<std::size_t>(index)];
    Json::Value document(Json::objectValue);
    document["MacroName"] = entry.name;
    document["Guid"] = entry.guid;
    Json::Value& list = document["Events"] = Json::Value(Json::arrayValue);
    // A null event is skipped but its index i is still used, so the next event lands at its own
    // position and JsonCpp fills the gap with null.
    for (std::size_t i = 0; i < events.size(); ++i)
        if (!events[i].isNull())
            list[static_cast<Json::ArrayIndex>(i)] = events[i];
    document["Version"] = kMacroFileVersion;
    return writejsonFile(file, document);
}

MacroLibrary::Deleted MacroLibrary::Delete(int index, const DeleteOptions& options)
{
    if (!Load())
        return {DeleteStatus::Unreadable};
    if (index < 0 || index >= count())
        return {DeleteStatus::NoSelection};
    // Macro positions in key assignments are size_t; the range check above makes this cast
    // non-negative.
    const auto macro = static_cast<std::size_t>(index);

    // Every change is worked out in memory and every question asked before
    // the first file is written, so a refusal leaves the folder as it was.
    std::vector<ProfileChange> changes;
    bool currentUses = false;
    std::vector<std::filesystem::path> seen;
    // A profile listed twice, or one whose path is empty, is visited once or not at all.
    for (const std::string& id : listedProfileIds(m_folder)) {
        const std::filesystem::path file = profileFilePath(m_folder, id);
        if (file.empty() || std::find(seen.begin(), seen.end(), file) != seen.end())
            continue;
        seen.push_back(file);
        const bool current = id == options.currentProfileId;
        // The current profile held in memory is not read from its file; options.currentKeys
        // handles it below, and its file is left to the device object.
        if (current && options.currentKeys)
            continue;
        std::optional<ProfileChange> change = profileKeys(file);
        // A profile that does not read cleanly is left alone, and its keys are not renumbered.
        if (!change)
            continue;
        currentUses = currentUses || (current && UsesMacro(change->keys, macro));
        // Only profiles whose keys change are kept for writing. Example: deleting macro 2 sends
        // keys on macro 3 to macro 2 and gives keys on macro 2 their default.
        if (RenumberMacroKeys(change->keys, macro))
            changes.push_back(std::move(*change));
    }
    std::vector<KeyAssignmentEntry> currentKeys;
    if (options.currentKeys) {
        currentKeys = *options.currentKeys;
        // When in-memory keys are given, they alone decide whether the current profile uses the
        // macro.
        currentUses = UsesMacro(currentKeys, macro);
    }
    // An empty confirmation callback counts as a refusal; no file has been written yet.
    if (currentUses && !(options.confirmCurrentUse && options.confirmCurrentUse()))
        return {DeleteStatus::Refused};

    // The list first: should it fail, no key has moved yet.
    MacroList entries = m_entries;
    // The path is taken before the erase, because afterwards `index` names a different entry.
    const std::filesystem::path macroFile = macroFilePath(index);
    entries.erase(entries.begin() + index);
    if (!writeList(entries))
        return {DeleteStatus::NotSaved};
    m_entries = std::move(entries);

    Deleted result{DeleteStatus::Deleted};
    // Profile files are written only after the list, each through its loaded object;
    // profilesChanged counts each one written.
    for (ProfileChange& change : changes) {
        change.data->setSecondKeyList(change.keys);
        change.data->SaveSecondObject(change.file);
        ++result.profilesChanged;
    }
    // Renumbering runs on the copy here because the check above only read it; the caller's vector
    // is replaced only when a key changed.
    if (options.currentKeys && RenumberMacroKeys(currentKeys, macro)) {
        *options.currentKeys = std::move(currentKeys);
        result.currentKeysChanged = true;
    }
    // The macro file goes last, once the list no longer names it; a removal error is ignored.
    if (!macroFile.empty()) {
        std::error_code ignored;
        std::filesystem::remove(macroFile, ignored);
    }
    return result;
}

} // namespace vantorix
