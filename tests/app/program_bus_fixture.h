#pragma once

#include <optional>

#include "../support/gdbus_run.h"
#include "../support/private_session_bus.h"
#include "app/dbus/program_bus_name.h"
#include "main_wnd_fixture.h"

namespace vantorix::testing {

// Comes first among the fixture's bases: the bus is in place before the window
// first asks for one.
struct SessionBusFirst {
    SessionBusFirst() : bus(PrivateSessionBus::forThisProcess()) {}
    const PrivateSessionBus& bus;
};

// The main window on simulated devices, reachable over a session bus of the
// test's own under the program's name, taken as the program takes it: once
// the window's objects are in place.
class ProgramBusFixture : protected SessionBusFirst, public MainWndFixture {
protected:
    explicit ProgramBusFixture(const char* products) : MainWndFixture(products)
    {
        if (bus.started())
            name.emplace();
    }
    void SetUp() override
    {
        if (!bus.started())
            GTEST_SKIP() << "no dbus-daemon to start a session bus with";
        ASSERT_TRUE(name->owned());
    }

    std::optional<app::ProgramBusName> name;
};

} // namespace vantorix::testing
