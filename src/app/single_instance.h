#pragma once

#include <memory>

#include <QObject>
#include <QString>

class QLocalServer;
class QLockFile;

namespace vantorix::app {

// One running program per user. The first start takes a lock file and then
// listens on a local socket, both in a folder only this user can write (the
// user's runtime folder), so another user can neither squat the socket nor
// hold the lock; a later start finds the lock taken, tells the first to come
// to the front and ends. Two starts at the same moment meet at the lock: only
// one of them listens.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr char kLockFile[] = "vantorix.lock";
    static constexpr char kSocketFile[] = "vantorix.socket";

    // `folder` holds the lock and the socket (tests keep theirs apart).
    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first (or the guard cannot work there:
    // the program then runs without it); false when another one runs (it was
    // asked to activate itself).
    bool claim();

    // The user's runtime folder ($XDG_RUNTIME_DIR, else a private folder
    // that Qt creates and checks); empty when there is none.
    static QString defaultFolder();

    QString socketPath() const;

Q_SIGNALS:
    // Another start of the program asked for the window.
    void activationRequested();

private:
    bool notifyRunning();
    void onConnection();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace vantorix::app
