#include "skin_observer.h"

namespace vantorix::ui {

ObserverImpl& ObserverImpl::instance()
{
    static ObserverImpl observer;
    return observer;
}

int ObserverImpl::AddReceiver(ReceiverImpl* receiver)
{
    const int number = m_nextNumber++;
    m_receivers.emplace(number, receiver);
    return number;
}

void ObserverImpl::RemoveReceiver(int number)
{
    m_receivers.erase(number);
}

void ObserverImpl::Broadcast(const SkinChangedParam& param) const
{
    // Looked up afresh after each call: a receiver may remove itself or
    // another while it handles the change.
    for (auto it = m_receivers.begin(); it != m_receivers.end();) {
        const int number = it->first;
        it->second->Receive(param);
        it = m_receivers.upper_bound(number);
    }
}

} // namespace vantorix::ui
