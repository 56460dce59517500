/*
 * Hands each notification to the first route, in insertion order, whose type and sender name fit,
 * else to the base handler. splitNumberedName breaks a sender name into family prefix and number,
 * and dispatch() splits once so every Numbered route compares the same result.
 */
#include "notify_routes.h"

namespace vantorix::ui {
namespace {

// Nine digits reach at most 999999999, below the int maximum of 2147483647, so the accumulation
// below cannot overflow.
constexpr int kMaxNumberDigits = 9; // stays inside int

} // namespace

std::optional<NumberedName> splitNumberedName(const QString& name)
{
    // For "DPI_slider_3" the cut is at index 10, giving rest "3" and prefix "DPI_slider_".
    const qsizetype cut = name.lastIndexOf(QLatin1Char('_'));
    if (cut < 0)
        return std::nullopt;
    const QStringView rest = QStringView(name).mid(cut + 1);
    // A trailing underscore ("key_") leaves an empty rest and is refused.
    if (rest.isEmpty() || rest.size() > kMaxNumberDigits)
        return std::nullopt;
    int number = 0;
    for (QChar c : rest) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        // Leading zeros are accepted: "key_07" yields number 7.
        number = number * 10 + (c.unicode() - '0');
    }
    return NumberedName{name.left(cut + 1), number};
}

NotifyRoutes& NotifyRoutes::on(const QString& type, const QString& name, Handler handler)
{
    m_routes.push_back({type, Match::Exact, name, std::move(handler), {}});
    return *this;
}

NotifyRoutes& NotifyRoutes::onNumbered(const QString& type, const QString& prefix, NumberedHandler handler)
{
    m_routes.push_back({type, Match::Numbered, prefix, {}, std::move(handler)});
    return *this;
}

NotifyRoutes& NotifyRoutes::onAny(const QString& type, Handler handler)
{
    m_routes.push_back({type, Match::Any, QString(), std::move(handler), {}});
    return *this;
}

bool NotifyRoutes::dispatch(const Notification& notification) const
{
    const std::optional<NumberedName> numbered = splitNumberedName(notification.senderName);
    for (const Route& route : m_routes) {
        if (route.type != notification.type)
            continue;
        switch (route.match) {
        case Match::Exact:
            if (route.name == notification.senderName) {
                route.handler(notification);
                return true;
            }
            break;
        case Match::Numbered:
            if (numbered && numbered->prefix == route.name) {
                route.numbered(notification, numbered->number);
                return true;
            }
            break;
        case Match::Any:
            route.handler(notification);
            return true;
        }
    }
    // The base handler runs only when no route matched, and dispatch still returns false.
    if (m_base)
        m_base(notification);
    return false;
}

} // namespace vantorix::ui
