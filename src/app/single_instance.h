#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace vantorix::app {

// One running program per user: the first start listens on a local socket;
// a later start tells it to come to the front and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` is per user (and may be set apart for tests).
    explicit SingleInstance(QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first; false when another one runs (it
    // was asked to activate itself).
    bool claim();

    static QString defaultName();

Q_SIGNALS:
    // Another start of the program asked for the window.
    void activationRequested();

private:
    bool notifyRunning();
    void onConnection();

    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace vantorix::app
