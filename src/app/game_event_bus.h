#pragma once

#include <functional>

#include <QDBusAbstractAdaptor>
#include <QObject>

namespace vantorix::app {

// Game events from other programs over the session bus: the object
// kPath on the program's service, with one method per game event
// ("Game_Start", "Game_End", "Game_Kill", "Game_Death"), each carrying the
// phase and the effect. All four run the same operation. Without a session
// bus it does nothing.
class GameEventBus : public QObject {
    Q_OBJECT
public:
    static constexpr char kPath[] = "/org/vantorix/Vantorix/GameEvent";
    static constexpr char kInterface[] = "org.vantorix.Vantorix.GameEvent";

    using Handler = std::function<void(int phase, int effect)>;
    explicit GameEventBus(Handler handler, QObject* parent = nullptr);
    ~GameEventBus() override;

    bool connected() const { return m_connected; }

private:
    friend class GameEventAdaptor;
    Handler m_handler;
    bool m_connected = false;
};

class GameEventAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vantorix.Vantorix.GameEvent")
public:
    explicit GameEventAdaptor(GameEventBus* owner);

public Q_SLOTS:
    void Game_Start(int phase, int effect) { forward(phase, effect); }
    void Game_End(int phase, int effect) { forward(phase, effect); }
    void Game_Kill(int phase, int effect) { forward(phase, effect); }
    void Game_Death(int phase, int effect) { forward(phase, effect); }

private:
    void forward(int phase, int effect);
    GameEventBus* m_owner;
};

} // namespace vantorix::app
