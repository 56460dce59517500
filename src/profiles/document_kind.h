#pragma once

#include <string>
#include <string_view>

#include "profiles/json_file.h"

namespace vantorix {

// What a file handed to an import is: an import takes only its own kind of
// file, and refuses any other with what it is, instead of taking the parts
// that happen to fit.
enum class DocumentType {
    Unreadable,  // no JSON document
    Profile,     // "Device", or "profilename" and "profileUUID"
    Macro,       // "Events": a macro (a recoil pattern has the same form)
    ProfileList, // "profilelist"
    MacroList,   // "MacroInfo"
    Other,       // JSON of some other kind
};

struct DocumentKind {
    DocumentType type = DocumentType::Unreadable;
    // A profile's device as its kind name ("keyboard", "mouse", "HD"), when
    // it carries sections only that kind has; empty when it fits any device
    // (a mouse pad's profile has no section of its own).
    std::string_view deviceKind{};
};

DocumentKind KindOfDocument(const JsonFileContent& content);

// What the document is, in English for the command line tool: "a macro",
// "a profile of a mouse", ...
std::string DescribeDocument(const DocumentKind& kind);

// The language text key that names what the document is
// ("document_kind_mouse_profile", "document_kind_macro", ...).
std::string DocumentTextKey(const DocumentKind& kind);

// Whether a profile of `kind` can be imported for a device of kind name
// `deviceKind` (its default profile's name).
bool ProfileFitsDevice(const DocumentKind& kind, std::string_view deviceKind);

} // namespace vantorix
