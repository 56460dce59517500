/*
 * Tests ObserverImpl, which hands out numbers to added receivers and calls them in number order on
 * Broadcast. Receivers can be removed by number, including from inside a Receive call, and the
 * current broadcast then skips them. SkinReceiverRegistration adds a receiver when it is built and
 * removes it when it goes out of scope.
 */
#include "ui/kit/skin_observer.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantorix::ui {
namespace {

// Notes what it got, then spoils its copy to show the copy is its own.
class NoteTaker : public ReceiverImpl {
public:
    NoteTaker(std::string name, std::vector<std::string>& calls) : m_name(std::move(name)), m_calls(calls) {}

    // Takes the parameter by value, so the edits below change only this receiver's copy. Later
    // receivers and the sender must still see the original.
    void Receive(SkinChangedParam param) override
    {
        m_calls.push_back(m_name);
        got.push_back(param);
        param.bkImage = "spoiled by " + m_name;
        param.bkColor = 0xDEADBEEF;
        if (onReceive)
            onReceive();
    }

    std::vector<SkinChangedParam> got;
    // Optional hook run after recording, used by tests to change the observer from inside a
    // broadcast.
    std::function<void()> onReceive;

private:
    std::string m_name;
    // Shared by reference among receivers, so the vector records the order of calls across all of
    // them.
    std::vector<std::string>& m_calls;
};

TEST(SkinObserverTest, NumbersReceiversFromZeroInAddOrderAndNeverReusesANumber)
{
    ObserverImpl observer;
    std::vector<std::string> calls;
    NoteTaker a("a", calls), b("b", calls), c("c", calls);
    EXPECT_EQ(observer.AddReceiver(&a), 0);
    EXPECT_EQ(observer.AddReceiver(&b), 1);
    observer.RemoveReceiver(0);
    // Number 0 is free again after the removal, yet c gets 2, because numbers keep counting up.
    EXPECT_EQ(observer.AddReceiver(&c), 2);
    observer.RemoveReceiver(7); // unknown: nothing happens
    // b and c remain. Removing an unknown number leaves the count as it was.
    EXPECT_EQ(observer.receiverCount(), 2u);
}

TEST(SkinObserverTest, BroadcastCallsEveryReceiverInNumberOrderWithItsOwnCopy)
{
    ObserverImpl observer;
    std::vector<std::string> calls;
    NoteTaker first("first", calls), second("second", calls), third("third", calls);
    observer.AddReceiver(&first);
    observer.AddReceiver(&second);
    observer.AddReceiver(&third);

    const SkinChangedParam param{0, 0, "images/backgrounds/aurora.png"};
    observer.Broadcast(param);

    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third"}));
    // What the first did to its copy reached neither the next one nor the sender.
    EXPECT_EQ(second.got, std::vector<SkinChangedParam>{param});
    EXPECT_EQ(third.got, std::vector<SkinChangedParam>{param});
    EXPECT_EQ(param.bkImage, "images/backgrounds/aurora.png");
}

TEST(SkinObserverTest, AReceiverRemovedDuringABroadcastIsNotCalledAfter)
{
    ObserverImpl observer;
    std::vector<std::string> calls;
    NoteTaker first("first", calls), second("second", calls), third("third", calls);
    observer.AddReceiver(&first);
    const int secondNumber = observer.AddReceiver(&second);
    const int thirdNumber = observer.AddReceiver(&third);
    // first removes second before second's turn, so second is skipped in the same broadcast.
    first.onReceive = [&] { observer.RemoveReceiver(secondNumber); };
    // third removes itself while it is being called. It still counts in the first round but is
    // gone by the second.
    third.onReceive = [&] { observer.RemoveReceiver(thirdNumber); };

    observer.Broadcast({1, 0xFF102030, {}});
    observer.Broadcast({1, 0xFF102030, {}});

    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "first"}));
}

TEST(SkinObserverTest, ARegistrationLeavesTheObserverWithItsReceiver)
{
    ObserverImpl observer;
    std::vector<std::string> calls;
    NoteTaker kept("kept", calls), gone("gone", calls);
    const SkinReceiverRegistration keep(observer, kept);
    {
        const SkinReceiverRegistration brief(observer, gone);
        // keep took 0, so the scoped registration is given 1. Leaving this block removes it again
        // before the broadcast.
        EXPECT_EQ(brief.number(), 1);
    }
    observer.Broadcast({});
    EXPECT_EQ(calls, std::vector<std::string>{"kept"});
}

} // namespace
} // namespace vantorix::ui
