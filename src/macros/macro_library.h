#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "macro_list.h"
#include "profiles/document_kind.h"
#include "profiles/profile_records.h"

namespace vantorix {

// The macros of one device data folder and the operations on whole macros:
// add, import, export, rename, delete and save. The list file
// ("macro.config") is the reference: every operation reads it again before
// it changes it and writes it whole through the JSON writer, so another
// program's change (the command line tool) is never undone.
//
// No operation loses a macro: a macro's file is written before the list
// names it, and it goes only once the list no longer names it. Not
// thread-safe; the window's thread owns it.
class MacroLibrary {
public:
    // Add and import refuse beyond this many macros.
    static constexpr int kMaxMacros = 50;

    explicit MacroLibrary(std::filesystem::path deviceFolder);

    const std::filesystem::path& folder() const { return m_folder; }

    // Reads the list. False when it is there but cannot be read: the list is
    // then empty and every operation that writes refuses.
    bool Load();
    const MacroList& entries() const { return m_entries; }
    std::vector<std::string> names() const;
    int count() const { return static_cast<int>(m_entries.size()); }
    // The macro named `name` (case ignored); -1 for none.
    int indexOf(std::string_view name) const;

    enum class AddStatus {
        Added,
        Full,        // kMaxMacros macros already
        NotAMacro,   // import: the file holds no macro (see `found`)
        Unreadable,  // the list cannot be read, so it is not written either
        NotSaved,    // a file could not be written; the list is as it was
    };
    struct Added {
        AddStatus status;
        int index = -1;
        DocumentKind found{}; // import: what the file is
    };
    // A macro named "macro_<n>" at the end of the list; its file is written
    // by the first save.
    Added Add();
    // A copy of the macro file `file` under a new identifier, listed with
    // the file's base name. The copy keeps the file's own name and
    // identifier inside.
    Added Import(const std::filesystem::path& file);
    // Writes macro `index`'s file to `target` as the JSON writer writes it.
    // False when there is no such macro, its file cannot be read, or the
    // target could not be written.
    bool Export(int index, const std::filesystem::path& target) const;

    enum class RenameResult { Renamed, NoSelection, Blank, Taken, Unreadable, NotSaved };
    // `name` with white space removed at both ends.
    RenameResult Rename(int index, std::string_view name);

    // The events of macro `index`'s file; empty when it has none or cannot
    // be read. A file that cannot be read is set aside (user_json_file.h),
    // so that the next save does not write over it.
    std::vector<Json::Value> LoadEvents(int index) const;
    // Writes macro `index`'s file: its name and identifier from the list,
    // `events` in order (a null event leaves a null element) and "Version".
    bool SaveEvents(int index, std::span<const Json::Value> events) const;

    // Deleting a macro renumbers the macro keys of every profile of the
    // folder. The device's current profile may be held in memory by its
    // device object: then its keys are given here, changed in place, and its
    // file is left to the device object.
    struct DeleteOptions {
        std::vector<KeyAssignmentEntry>* currentKeys = nullptr;
        std::string currentProfileId; // the profile `currentKeys` belong to
        // Asked, before any file changes, when the current profile's keys
        // play the macro; false refuses the delete. No question refuses.
        std::function<bool()> confirmCurrentUse;
    };
    enum class DeleteStatus { Deleted, NoSelection, Refused, Unreadable, NotSaved };
    struct Deleted {
        DeleteStatus status;
        bool currentKeysChanged = false;
        int profilesChanged = 0; // profile files rewritten
    };
    Deleted Delete(int index, const DeleteOptions& options);

    // The macro file of entry `index`; empty when there is none.
    std::filesystem::path macroFilePath(int index) const;

private:
    bool writeList(const MacroList& entries) const;
    Added addEntry(const std::string& name, const std::string& guid);

    std::filesystem::path m_folder;
    MacroList m_entries;
    bool m_readable = true;
};

} // namespace vantorix
