#pragma once

#include <functional>

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QStringList>

namespace vantorix::app {

class CommandService;

// The program's main object on the session bus (kPath, interface kService;
// the interface is kept in dbus/org.vantorix.Vantorix.xml): it announces when
// it takes or gives up control of the device lighting, lets another program
// take that control, tells a companion tool the supported devices, and passes
// on the requests to come to the front and the update progress. It registers
// the object only; ProgramBusName takes the service name once every object is
// in place. Without a session bus it does nothing and says so once.
class LightingAnnouncer : public QObject {
    Q_OBJECT
public:
    static constexpr char kService[] = "org.vantorix.Vantorix";
    static constexpr char kPath[] = "/org/vantorix/Vantorix";

    // `onRequest` runs when another program asks (wParam 1; lParam 0 take
    // control away, 1 give it back).
    explicit LightingAnnouncer(std::function<void(int wParam, int lParam)> onRequest, QObject* parent = nullptr);
    ~LightingAnnouncer() override;

    // wParam 1, lParam 1 when this program controls the lighting, 0 when not.
    void announce(bool controlling);
    bool connected() const { return m_connected; }

    // The announcer that answers at kPath on this process's session bus
    // connection; null without a bus. Parts of the program that are built
    // apart from the window connect to its signals through it.
    static LightingAnnouncer* onBus();

    // The block the companion tool asks for: the program version's four
    // parts, the number of device rows, then vendor, product and kind of each.
    static QList<int> DeviceListBlock();

    // Who runs the command-line tool's commands for it; without one,
    // RunCommand is refused. Not owned; set it to null before it goes.
    void setCommandService(CommandService* service) { m_commands = service; }

Q_SIGNALS:
    void LightingControl(int wParam, int lParam);
    // Another start of the program, or another program, asked for the window.
    void activationRequested();
    // Update progress as it came (wParam 4 percent, 1 done, others unknown).
    void updateProgressReceived(int wParam, int lParam);

private:
    friend class LightingAdaptor;
    std::function<void(int, int)> m_onRequest;
    CommandService* m_commands = nullptr;
    bool m_connected = false;
};

class LightingAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vantorix.Vantorix")
public:
    explicit LightingAdaptor(LightingAnnouncer* owner);

public Q_SLOTS:
    void SetLightingControl(int wParam, int lParam);
    QList<int> DeviceList();
    void Activate();
    void UpdateProgress(int wParam, int lParam);
    // The command-line tool's command line (without its name), run here on
    // this program's devices; the reply, once it has run, carries the exit
    // code and what the tool would have printed. The outputs given here are
    // placeholders: the reply is sent later.
    int RunCommand(const QStringList& arguments, const QDBusMessage& message, QString& out, QString& err);

Q_SIGNALS:
    void LightingControl(int wParam, int lParam);

private:
    LightingAnnouncer* m_owner;
};

} // namespace vantorix::app
