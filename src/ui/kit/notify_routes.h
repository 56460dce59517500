#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "notification.h"

namespace vantorix::ui {

// A control name of a family: "DPI_slider_3" is prefix "DPI_slider_" and number 3.
struct NumberedName {
    QString prefix; // keeps the last "_"
    int number = 0;
};

// Splits a name at its last "_". Names without one, or whose rest is not a
// plain decimal number, are not family names.
std::optional<NumberedName> splitNumberedName(const QString& name);

// A window's notification handling written as tables: routes are tried in
// the order they were added and the first match wins; a notification that no
// route takes goes to the base handler.
//
//     routes.on("click", "closebtn", [this](const Notification&) { hide(); })
//           .onNumbered("click", "key_", [this](const Notification&, int n) { selectKey(n); });
class NotifyRoutes {
public:
    using Handler = std::function<void(const Notification&)>;
    using NumberedHandler = std::function<void(const Notification&, int number)>;

    // The control whose name is exactly `name`.
    NotifyRoutes& on(const QString& type, const QString& name, Handler handler);
    // Every control "prefix" + number (the prefix ends in "_").
    NotifyRoutes& onNumbered(const QString& type, const QString& prefix, NumberedHandler handler);
    // Any control.
    NotifyRoutes& onAny(const QString& type, Handler handler);

    void setBase(Handler handler) { m_base = std::move(handler); }

    // Returns true when a route took the notification, false when it went to
    // the base handler (or nowhere when there is none).
    bool dispatch(const Notification& notification) const;

private:
    enum class Match { Exact, Numbered, Any };
    struct Route {
        QString type;
        Match match;
        QString name;
        Handler handler;
        NumberedHandler numbered;
    };
    std::vector<Route> m_routes;
    Handler m_base;
};

} // namespace vantorix::ui
