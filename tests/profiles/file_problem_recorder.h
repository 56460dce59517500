#pragma once

#include <mutex>
#include <vector>

#include "profiles/file_problems.h"

namespace vantorix::testing {

// Collects the file problems reported while it lives, in place of the
// default sink.
class FileProblemRecorder {
public:
    FileProblemRecorder()
    {
        setFileProblemSink([this](const FileProblemReport& report) {
            std::lock_guard lock(m_mutex);
            m_reports.push_back(report);
        });
    }
    ~FileProblemRecorder() { setFileProblemSink(nullptr); }
    FileProblemRecorder(const FileProblemRecorder&) = delete;
    FileProblemRecorder& operator=(const FileProblemRecorder&) = delete;

    std::vector<FileProblemReport> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_reports, {});
    }

private:
    std::mutex m_mutex;
    std::vector<FileProblemReport> m_reports;
};

} // namespace vantorix::testing
