/*
 * Turns each FileProblemReport into a one-line message and routes it to one process-wide sink.
 * setFileProblemSink swaps a shared_ptr under g_sinkMutex; reportFileProblem writes the debug
 * line, copies that pointer under the lock and calls the sink outside it, or writes to stderr when
 * no sink is installed.
 */
#include "file_problems.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "platform/debug_line.h"

namespace vantorix {
namespace {

std::mutex g_sinkMutex;
std::shared_ptr<const FileProblemSink> g_sink;

} // namespace

std::string describeFileProblem(const FileProblemReport& report)
{
    switch (report.problem) {
    case FileProblem::SetAside:
        return "cannot read " + report.file.string() + "; kept it as " + report.setAsideAs.string()
               + " and using the defaults";
    case FileProblem::Unreadable:
        return "cannot read " + report.file.string() + " and cannot move it aside; using the defaults";
    case FileProblem::SaveFailed:
        return "saving " + report.file.string() + " failed; the previous file is kept";
    case FileProblem::Repaired:
        return report.file.string() + " named a profile without a usable identifier; it now names a new profile "
               "with the default settings";
    }
    // Reached only for a problem value outside the four cases; the message is then just the path.
    return report.file.string();
}

void setFileProblemSink(FileProblemSink sink)
{
    // An empty function is stored as nullptr, so the null check in reportFileProblem is the only
    // test for a sink.
    auto installed = sink ? std::make_shared<const FileProblemSink>(std::move(sink)) : nullptr;
    std::lock_guard lock(g_sinkMutex);
    g_sink = std::move(installed);
}

void reportFileProblem(const FileProblemReport& report)
{
    const std::string line = describeFileProblem(report);
    debugLine("file problem: " + line);
    std::shared_ptr<const FileProblemSink> sink;
    {
        std::lock_guard lock(g_sinkMutex);
        // The copy keeps this sink alive for the whole call, even if another thread installs a new
        // one meanwhile.
        sink = g_sink;
    }
    // Called outside the lock, so a sink may install another one.
    if (sink)
        (*sink)(report);
    else
        std::fprintf(stderr, "vantorix: %s\n", line.c_str());
}

} // namespace vantorix
