/*
 * Checks that file problems reported with reportFileProblem, even from a worker thread, reach the
 * user as message boxes one at a time and once per problem, and that each problem kind has a text
 * in both language files. The fixture makes its skin current and starts a 5 ms timer that confirms
 * each visible CMsgWnd, recording the box's text and the most boxes open at once. The timer only
 * fires while the event loop runs, so boxesAnswered pumps events until enough boxes are confirmed.
 */
#include "app/file_problem_reporter.h"

#include <algorithm>
#include <thread>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "ui/controls/register_controls.h"
#include "ui/kit/msg_wnd.h"
#include "ui/kit/skin.h"
#include "test_locations.h"

using namespace vantorix;

namespace {

class FileProblemReporterTest : public ::testing::Test {
protected:
    FileProblemReporterTest()
    {
        ui::registerControls(m_skin.controls());
        m_skin.texts().load("lan_en.xml");
        // The skin stays current for the whole test; the destructor resets it to nullptr because
        // m_skin is destroyed with the fixture.
        ui::Skin::setCurrent(&m_skin);
        // Answers every box as the user would, noting what it said.
        m_answer.setInterval(5);
        QObject::connect(&m_answer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<ui::CMsgWnd*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            m_shown.push_back(box->messageLabel()->text());
            int open = 0;
            for (QWidget* window : QApplication::topLevelWidgets())
                open += qobject_cast<ui::CMsgWnd*>(window) && window->isVisible();
            // Counted while a box is still open, before the click closes it, so a second box shown
            // alongside would raise this above 1.
            m_mostOpen = std::max(m_mostOpen, open);
            QTest::mouseClick(box->confirmButton(), Qt::LeftButton);
        });
        m_answer.start();
    }
    ~FileProblemReporterTest() override { ui::Skin::setCurrent(nullptr); }

    // Runs the UI thread until `count` boxes were answered or the bound passed.
    bool boxesAnswered(std::size_t count)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        // Each pass runs events for up to 20 ms, which lets the answering timer fire; the 5000 ms
        // bound keeps a missing box from hanging the test.
        while (m_shown.size() < count && elapsed.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return m_shown.size() >= count;
    }

    ui::Skin m_skin{VANTORIX_SKIN_DIR};
    QTimer m_answer;
    std::vector<QString> m_shown;
    int m_mostOpen = 0;
};

TEST_F(FileProblemReporterTest, EachProblemIsToldOnceInOneBoxAtATime)
{
    app::FileProblemReporter reporter;
    // Saves may fail on any thread.
    std::thread worker([] {
        const FileProblemReport setAside{FileProblem::SetAside, "/data/p1.Json", "/data/p1.Json.bad-20261213-101500"};
        reportFileProblem(setAside);
        reportFileProblem(setAside);
        reportFileProblem({FileProblem::SaveFailed, "/data/p2.Json", {}});
        reportFileProblem({FileProblem::SaveFailed, "/data/p2.Json", {}});
    });
    // Joining first means all four reports are queued before the UI thread runs, so duplicates
    // arrive together rather than after a box was answered.
    worker.join();

    ASSERT_TRUE(boxesAnswered(2));
    EXPECT_TRUE(m_shown[0].contains("/data/p1.Json")) << m_shown[0].toStdString();
    EXPECT_TRUE(m_shown[0].contains("p1.Json.bad-20261213-101500")) << m_shown[0].toStdString();
    // A leftover percent sign would mean a placeholder in the message text was never filled.
    EXPECT_FALSE(m_shown[0].contains("%")) << m_shown[0].toStdString();
    EXPECT_TRUE(m_shown[1].contains("/data/p2.Json")) << m_shown[1].toStdString();
    EXPECT_NE(m_shown[0], m_shown[1]);
    EXPECT_EQ(m_mostOpen, 1);

    // The same problems again are not told again; another file is.
    reportFileProblem({FileProblem::SaveFailed, "/data/p2.Json", {}});
    // The repeated SaveFailed must stay silent while Unreadable on the same path counts as a new
    // problem, so exactly one more box is expected.
    reportFileProblem({FileProblem::Unreadable, "/data/p2.Json", {}});
    ASSERT_TRUE(boxesAnswered(3));
    // One more pass of the event loop gives any further box a chance to show before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_shown.size(), 3u);
}

TEST_F(FileProblemReporterTest, EveryProblemHasATextInBothLanguages)
{
    for (const char* language : {"lan_en.xml", "lan_cn.xml"}) {
        m_skin.texts().load(language);
        for (FileProblem problem :
             {FileProblem::SetAside, FileProblem::Unreadable, FileProblem::SaveFailed, FileProblem::Repaired}) {
            const QString key = app::FileProblemReporter::messageKey(problem);
            const QString text = m_skin.texts().text(key);
            // The text must differ from its key, and every problem's text needs a %1 for the file
            // path.
            EXPECT_TRUE(text.contains("%1") && text != key) << language << " " << key.toStdString();
            // Only SetAside has a second path to show, the name the file was set aside under, so
            // only its text carries %2.
            EXPECT_EQ(text.contains("%2"), problem == FileProblem::SetAside) << language << " " << key.toStdString();
        }
    }
}

} // namespace
