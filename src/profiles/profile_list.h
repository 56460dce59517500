#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

namespace vantorix {

// The profiles of one device data folder as the profile bar shows them: the
// names in combo order, the item the user has picked, and the operations on
// whole profiles. The list file (profile_list_file.h) is the reference:
// every operation reads it again before it changes it and writes it whole.
//
// No operation loses a profile: a new profile's file is written before the
// list names it, a deleted profile's file goes only once the list no longer
// names it, and a write that fails leaves the previous file (json_file.h).
// Not thread-safe; the window's thread owns it.
class ProfileList {
public:
    ProfileList(std::filesystem::path deviceFolder, std::filesystem::path defaultProfile);

    // Reads the list, creating it with "profile1" on first use (no list, an
    // empty one, or an unreadable one, which is set aside first), and
    // selects its "profileselect" brought into range. False when no list
    // can be had (an unreadable list that could not be set aside, a first
    // list that could not be written): the bar then stays empty and every
    // operation does nothing.
    bool Load();
    bool loaded() const { return m_loaded; }
    // Reads the list again without writing it, after another program (the
    // command line tool) changed it: the names, and the current item kept on
    // its profile while that is still listed (else the first). False when
    // nothing was loaded yet or the list cannot be read or is empty;
    // nothing changes then.
    bool Reload();
    // Whether an item is the profile with identifier `id`.
    bool Lists(std::string_view id) const;
    // The item of the profile with identifier `id`; -1 for none.
    int IndexOf(std::string_view id) const;

    // The combo's items.
    const std::vector<std::string>& names() const { return m_names; }
    // The item the user picked; -1 for none.
    int current() const { return m_current; }
    // The combo's selection changed; an index outside the items clears it.
    void setCurrent(int index);

    // Makes `index` the current item and the list's "profileselect" and
    // notes its identifier. The identifier, or nothing when the index is
    // outside the items or the list holds no usable identifier there.
    std::optional<std::string> Select(int index);
    // The identifier noted by the last select; empty before.
    const std::string& selectedId() const { return m_selectedId; }

    // Entries of the list file.
    int ProfileCount() const;
    // The profile file of entry `index`; empty when there is none.
    std::filesystem::path ProfileFilePath(int index) const;

    enum class AddStatus {
        Added,
        Full,          // new only: kMaxNewProfiles items already
        NoSelection,   // copy and import act on a current item
        NotAProfile,   // import: not a document with "profilename" and "profileUUID"
        NotAFileName,  // the name it would get is not a plain file name
        NotSaved,      // a file could not be written; nothing changed
    };
    struct Added {
        AddStatus status;
        int index = -1; // the new item
    };
    // A profile made from the default profile, named "profile<n>", added at
    // the end and made the list's selection; the current item stays.
    Added New();
    // A copy of the current profile, named "<name> copy[ copy...]".
    Added Copy();
    // A copy of the profile file `file`, named after the file.
    Added Import(const std::filesystem::path& file);

    // What becomes of a deleted profile's file: removed at once, or left to
    // the caller, who removes it once nothing uses it any more (a device
    // still on that profile would write it again).
    enum class DeletedFile { Remove, LeaveToCaller };
    struct Deleted {
        int next;                   // the new current item: the one before, or the first
        std::filesystem::path file; // the deleted profile's file; empty when another entry names it too
    };
    // Deletes the current profile when more than one is left; nothing when
    // nothing was deleted. The file goes only once the list no longer names it.
    std::optional<Deleted> Delete(DeletedFile file = DeletedFile::Remove);

    enum class RenameResult {
        Taken = 0,      // another item has the name (case ignored)
        Renamed = 1,
        Blank = 2,      // only white space
        NotAFileName,   // see CheckProfileName
        NoSelection,
        NotSaved,       // the list could not be written; nothing changed
    };
    RenameResult Rename(std::string_view name);

    // Writes the current profile's file to `target` as the JSON writer
    // writes it. False when nothing is current, the profile file cannot be
    // read (the target is then left alone) or the target could not be
    // written.
    bool Export(const std::filesystem::path& target) const;

private:
    // Writes `profile` under a new identifier and name, then adds it to the
    // list (as its selection when `select`).
    Added addProfile(const std::string& name, Json::Value profile, bool select);

    std::filesystem::path m_folder;
    std::filesystem::path m_defaultProfile;
    // The names and identifiers of the items, from the list as last read
    // and changed.
    void takeEntries(const Json::Value& list);

    std::vector<std::string> m_names;
    std::vector<std::string> m_ids; // empty where the list holds no usable identifier
    int m_current = -1;
    std::string m_selectedId;
    bool m_loaded = false;
};

} // namespace vantorix
