#pragma once

#include <deque>
#include <set>
#include <string>
#include <utility>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "profiles/file_problems.h"

namespace vantorix::app {

// Tells the user about the problems the file layer reports: a profile that
// could not be read and was set aside, one that could not be read at all, a
// save that failed. Each problem (kind and file) is told once per run, in
// the program's message box, one box at a time. While it lives it is the
// process-wide sink; reports from any thread are handed to the UI thread.
class FileProblemReporter : public QObject {
    Q_OBJECT
public:
    FileProblemReporter();
    ~FileProblemReporter() override;
    FileProblemReporter(const FileProblemReporter&) = delete;
    FileProblemReporter& operator=(const FileProblemReporter&) = delete;

    // The window the boxes are centred on (none until set: the screen).
    void setOwner(QWidget* owner) { m_owner = owner; }

    // The language key of the text shown for a problem; the text takes the
    // file as %1 and, for a set-aside file, the new name as %2.
    static QString messageKey(FileProblem problem);

private:
    void take(const FileProblemReport& report); // UI thread
    void showWaiting();

    QPointer<QWidget> m_owner;
    std::set<std::pair<FileProblem, std::string>> m_told;
    std::deque<FileProblemReport> m_waiting;
    bool m_showing = false;
};

} // namespace vantorix::app
