#pragma once

#include <memory>

#include "platform/dispatcher.h"

class QObject;
class QThread;

namespace vantorix::ui {

// The dispatcher of the Qt event loop; build it on the UI thread. send()
// from a worker waits until the UI thread has run the task (as SendMessage
// did); on the UI thread itself it runs the task at once. When the
// dispatcher is destroyed, workers still waiting in send() are released and
// their tasks dropped.
class QtDispatcher final : public Dispatcher {
public:
    QtDispatcher();
    ~QtDispatcher() override;

    void send(Task task) override;
    void post(Task task) override;

private:
    struct State;
    std::unique_ptr<QObject> m_context;
    QThread* m_thread;
    std::shared_ptr<State> m_state;
};

} // namespace vantorix::ui
