#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "profiles/document_kind.h"
#include "profiles/file_identity.h"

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

    // Reads the list, creating it on first use (no list, an empty one, or an
    // unreadable one, which is set aside first) from the profile files in
    // the folder, or with "profile1" where there are none, repairing entries
    // without a usable identifier (repairProfileEntries), and
    // selects its "profileselect" brought into range. False when no list
    // can be had (an unreadable list that could not be set aside, a first
    // list that could not be written): the bar then stays empty and every
    // operation does nothing.
    bool Load();
    bool loaded() const { return m_loaded; }
    // Reads the list again after another program (the command line tool)
    // changed it: the names, and the current item kept on its profile while
    // that is still listed (else the first). Entries without a usable
    // identifier are repaired, the only write. False when nothing was loaded
    // yet, the list is as this object last read or wrote it (its own saves
    // are no change), or it cannot be read or is empty; nothing changes then.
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

    // Makes `index` the current item and the list's "profileselect" (the
    // list is written only when that changes) and notes its identifier. The identifier, or nothing when the index is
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
        NotAProfile,   // import: another kind of file (a macro, no JSON, ...)
        OtherDevice,   // import: a profile of another kind of device
        NotAFileName,  // the name it would get is not a plain file name
        NotSaved,      // a file could not be written; nothing changed
    };
    struct Added {
        AddStatus status;
        int index = -1;       // the new item
        DocumentKind found{};   // import: what the file is
    };
    // A profile made from the default profile, named "profile<n>", added at
    // the end. The current item and the list's selection (what loads at the
    // next start) stay until the user picks the new one.
    Added New();
    // A copy of the current profile, named "<name> copy[ copy...]".
    Added Copy();
    // A copy of the profile file `file`, named after the file. A file that
    // is no profile, or the profile of another kind of device (its sections
    // tell), is refused.
    Added Import(const std::filesystem::path& file);

    // What becomes of a deleted profile's file: removed at once, or left to
    // the caller, who removes it once nothing uses it any more (a device
    // still on that profile would write it again).
    enum class DeletedFile { Remove, LeaveToCaller };
    struct Deleted {
        int next;                   // the new current item: the one before, or the first
        std::filesystem::path file; // the deleted profile's file; empty when another entry names it too
        std::string name;           // the deleted entry, for Restore
        std::string id;
        int position = -1;
    };
    // Deletes the current profile when more than one is left; nothing when
    // nothing was deleted. The file goes only once the list no longer names it.
    std::optional<Deleted> Delete(DeletedFile file = DeletedFile::Remove);
    // Lists a deleted profile again at its old place, as the current item,
    // when its file (left to the caller) is still there. Its name gets "(n)"
    // when another profile took it meanwhile.
    Added Restore(const Deleted& deleted);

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
    // writes it, with the names the list gives it where the file lacks them
    // (a profile rebuilt after its file was lost holds only "Device"). False when nothing is current, the profile file cannot be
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
    // The list file, read again with its broken entries repaired; nothing
    // when it can neither be read nor set aside, or its repair failed.
    std::optional<Json::Value> readAndRepair();
    // Writes the list file and notes it as this object's own.
    bool writeList(const Json::Value& list);
    void noteListFile();

    std::vector<std::string> m_names;
    std::vector<std::string> m_ids; // empty where the list holds no usable identifier
    int m_current = -1;
    std::string m_selectedId;
    bool m_loaded = false;
    // The list file as this object last read or wrote it.
    std::optional<FileIdentity> m_known;
};

} // namespace vantorix
