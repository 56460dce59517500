#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace vantorix {

// What went wrong with one of the user's files.
enum class FileProblem {
    // The file could not be read; it was moved to `setAsideAs` and the
    // defaults are used in its place.
    SetAside,
    // The file could not be read and could not be moved aside either; it is
    // left as it is, the defaults are used, and saves to it are refused.
    Unreadable,
    // A save did not replace the file; the previous file is kept.
    SaveFailed,
    // The file held entries the program could not use and was mended: a
    // profile list entry without a usable identifier now names a new
    // profile made from the defaults.
    Repaired,
};

struct FileProblemReport {
    FileProblem problem;
    std::filesystem::path file;
    std::filesystem::path setAsideAs; // SetAside only
};

// Receives every problem the file layer meets. It may be called on any
// thread, also while the previous call still runs on another one, so a sink
// that shows something hands the report to its own thread and returns.
using FileProblemSink = std::function<void(const FileProblemReport&)>;

// Installs the process-wide sink; an empty sink restores the default, which
// writes one line per problem to stderr (what the command line tool wants).
// A call that is already running when the sink changes still completes on
// the sink it started with.
void setFileProblemSink(FileProblemSink sink);

// One line that tells the user what happened and what was kept.
std::string describeFileProblem(const FileProblemReport& report);

// Hands one problem to the installed sink and writes its debug line.
void reportFileProblem(const FileProblemReport& report);

} // namespace vantorix
