// vantorix-audio-capture: records what the computer plays and sends the
// program level data for its audio lighting (see capture_service.h).
#include <QCoreApplication>
#include <QDBusConnection>

#include "capture_service.h"

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    vantorix::audio_capture::CaptureService service(QDBusConnection::sessionBus());
    if (!service.publish())
        return 1;
    QObject::connect(&service, &vantorix::audio_capture::CaptureService::quitRequested, &app,
                     &QCoreApplication::quit);
    return app.exec();
}
