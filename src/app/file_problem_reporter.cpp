#include "app/file_problem_reporter.h"

#include <QCoreApplication>

#include "app/main_wnd.h"
#include "ui/kit/msg_wnd.h"
#include "ui/kit/skin.h"

namespace vantorix::app {

FileProblemReporter::FileProblemReporter()
{
    // The sink may be called on any thread and after this object is gone
    // (a report already under way): it only posts, and the post finds out
    // on the UI thread whether the reporter still lives.
    setFileProblemSink([reporter = QPointer<FileProblemReporter>(this)](const FileProblemReport& report) {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return;
        QMetaObject::invokeMethod(
            application,
            [reporter, report] {
                if (reporter)
                    reporter->take(report);
            },
            Qt::QueuedConnection);
    });
}

FileProblemReporter::~FileProblemReporter()
{
    setFileProblemSink(nullptr);
}

QString FileProblemReporter::messageKey(FileProblem problem)
{
    switch (problem) {
    case FileProblem::SetAside:
        return QStringLiteral("file_set_aside_text");
    case FileProblem::Unreadable:
        return QStringLiteral("file_unreadable_text");
    case FileProblem::SaveFailed:
        return QStringLiteral("file_save_failed_text");
    case FileProblem::Repaired:
        return QStringLiteral("file_repaired_text");
    }
    return {};
}

void FileProblemReporter::take(const FileProblemReport& report)
{
    if (!m_told.insert({report.problem, report.file.string()}).second)
        return;
    m_waiting.push_back(report);
    showWaiting();
}

void FileProblemReporter::showWaiting()
{
    // The box runs its own event loop, where more reports may arrive: they
    // wait for this box to close instead of stacking boxes.
    if (m_showing)
        return;
    m_showing = true;
    while (!m_waiting.empty()) {
        const FileProblemReport report = m_waiting.front();
        m_waiting.pop_front();
        const ui::Skin* skin = ui::Skin::current();
        const QString key = messageKey(report.problem);
        QString text = skin ? skin->texts().text(key) : QString();
        // Without its text the box still names the file.
        if (text.isEmpty() || text == key)
            text = QStringLiteral("%1");
        // One call fills both places, so a "%2" inside the path stays as it is.
        const QString file = QString::fromStdString(report.file.string());
        text = report.problem == FileProblem::SetAside
                   ? text.arg(file, QString::fromStdString(report.setAsideAs.filename().string()))
                   : text.arg(file);
        const auto* window = qobject_cast<CMainWnd*>(m_owner.data());
        ui::ShowMessageBox(m_owner, QString(), text, window ? window->windowDpi() : 96, ui::TextIs::Finished,
                           ui::MessageButtons::Notice);
    }
    m_showing = false;
}

} // namespace vantorix::app
