/*
 * Takes a picture of the main window for a scripted run: a one-shot timer waits out a fixed pause,
 * saves the window's grab as a PNG, reports the outcome and ends the program.
 */
#include "screenshot.h"

#include <cstdio>

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include "app/main_wnd.h"

namespace vantorix::app {
namespace {

constexpr int kSettleMs = 1500; // devices attach, report their status and draw

} // namespace

bool SaveWindowPicture(CMainWnd& window, const QString& path)
{
    return window.grab().save(path, "PNG");
}

void SaveScreenshotWhenReady(CMainWnd& window, const QString& path)
{
    QTimer::singleShot(kSettleMs, &window, [&window, path] {
        const bool saved = SaveWindowPicture(window, path);
        std::fprintf(saved ? stdout : stderr, saved ? "screenshot saved to %s\n" : "cannot write %s\n",
                     path.toLocal8Bit().constData());
        window.close();
        // Exit status 1 lets a calling script tell that the file was not written.
        QApplication::exit(saved ? 0 : 1);
    });
}

} // namespace vantorix::app
