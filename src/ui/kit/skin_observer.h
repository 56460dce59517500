#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace vantorix::ui {

// What the window's background becomes: a plain colour, or a picture.
struct SkinChangedParam {
    uint8_t colorFlag = 0;  // 1: the colour, else the picture
    uint32_t bkColor = 0;   // ARGB
    std::string bkImage;    // a skin-relative name or an absolute path (UTF-8)

    bool operator==(const SkinChangedParam&) const = default;
};

// Someone who redraws when the skin changes.
class ReceiverImpl {
public:
    virtual ~ReceiverImpl() = default;
    // Takes its own copy: what one receiver does with it never reaches the next.
    virtual void Receive(SkinChangedParam param) = 0;
};

// Hands a skin change to every receiver. Receivers are numbered from 0 in the
// order they are added and called in number order. Not thread-safe: the UI
// thread alone uses it.
class ObserverImpl {
public:
    ObserverImpl() = default;
    ObserverImpl(const ObserverImpl&) = delete;
    ObserverImpl& operator=(const ObserverImpl&) = delete;

    // The program's one observer, made on first use.
    static ObserverImpl& instance();

    // Returns the receiver's number. The receiver must be removed before it goes.
    int AddReceiver(ReceiverImpl* receiver);
    // An unknown number changes nothing.
    void RemoveReceiver(int number);

    // Calls every receiver in number order with a copy of `param`. A receiver
    // removed during the broadcast (by itself or another) is not called after.
    void Broadcast(const SkinChangedParam& param) const;

    std::size_t receiverCount() const { return m_receivers.size(); }

private:
    std::map<int, ReceiverImpl*> m_receivers;
    int m_nextNumber = 0;
};

// A receiver's place in an observer for as long as this object lives.
class SkinReceiverRegistration {
public:
    SkinReceiverRegistration(ObserverImpl& observer, ReceiverImpl& receiver)
        : m_observer(observer), m_number(observer.AddReceiver(&receiver))
    {
    }
    ~SkinReceiverRegistration() { m_observer.RemoveReceiver(m_number); }
    SkinReceiverRegistration(const SkinReceiverRegistration&) = delete;
    SkinReceiverRegistration& operator=(const SkinReceiverRegistration&) = delete;

    int number() const { return m_number; }

private:
    ObserverImpl& m_observer;
    int m_number;
};

} // namespace vantorix::ui
