/*
 * Tests NotifyRoutes, a table that sends a notification to a handler chosen by type and sender
 * name, and splitNumberedName, which it uses for families of numbered controls. The split is
 * expected to cut at the last underscore into a prefix that keeps the underscore and a
 * non-negative int. Routes are tried in the order they were registered: exact name, numbered
 * prefix, or any sender. A notification no route takes goes to the base handler, and dispatch
 * returns whether a route, not the base, took it.
 */
#include "ui/kit/notify_routes.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

using vantorix::ui::Notification;
using vantorix::ui::NotifyRoutes;
using vantorix::ui::splitNumberedName;

namespace {

TEST(NotifyRoutesTest, FamilyNamesSplitAtTheLastUnderscore)
{
    struct Row {
        const char* name;
        std::optional<std::pair<const char*, int>> expected;
    };
    // Leading zeros are accepted (007 gives 7). An empty suffix, letters, a minus sign, or a
    // number too large for an int give no split.
    const Row rows[] = {
        {"DPI_slider_3", {{"DPI_slider_", 3}}},
        {"orbex_DPI_slider_12", {{"orbex_DPI_slider_", 12}}},
        {"key_007", {{"key_", 7}}},
        {"closebtn", std::nullopt},
        {"key_", std::nullopt},
        {"key_1a", std::nullopt},
        {"key_-1", std::nullopt},
        {"key_12345678901", std::nullopt}, // does not fit an int
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto split = splitNumberedName(QString::fromLatin1(row.name));
        ASSERT_EQ(split.has_value(), row.expected.has_value());
        if (split) {
            EXPECT_EQ(split->prefix, QString::fromLatin1(row.expected->first));
            EXPECT_EQ(split->number, row.expected->second);
        }
    }
}

// The exact route for key_3 is registered after the key_ family route and is expected never to
// fire: the first match in registration order wins.
TEST(NotifyRoutesTest, RoutesByExactNameAndByPrefixAndNumberElseToBaseOnly)
{
    std::vector<QString> hits;
    NotifyRoutes routes;
    routes.on("click", "closebtn", [&](const Notification&) { hits.push_back("close"); })
        .onNumbered("click", "key_", [&](const Notification&, int n) { hits.push_back(QString("key %1").arg(n)); })
        .onNumbered("valuechanged", "DPI_slider_",
                    [&](const Notification&, int n) { hits.push_back(QString("dpi %1").arg(n)); })
        .on("click", "key_3", [&](const Notification&) { hits.push_back("never: the family route comes first"); });
    // The base handler sees every notification that no route took.
    routes.setBase([&](const Notification& n) { hits.push_back("base " + n.type + " " + n.senderName); });

    struct Row {
        const char* type;
        const char* name;
        const char* expected;
        bool routed;
    };
    // orbex_DPI_slider_2 splits into the prefix orbex_DPI_slider_, which is not DPI_slider_, so
    // the family route does not match. key_x has no number, so it fails the family route too. Each
    // falls to the base, and dispatch returns false.
    const Row rows[] = {
        {"click", "closebtn", "close", true},
        {"click", "key_3", "key 3", true},
        {"valuechanged", "DPI_slider_5", "dpi 5", true},
        {"valuechanged", "orbex_DPI_slider_2", "base valuechanged orbex_DPI_slider_2", false},
        {"selectchanged", "closebtn", "base selectchanged closebtn", false},
        {"click", "key_x", "base click key_x", false},
        {"click", "minbtn", "base click minbtn", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " " + row.name);
        hits.clear();
        // Only type and sender name matter to routing here; the remaining fields are null and
        // zero.
        Notification n{row.type, row.name, nullptr, 0, 0};
        EXPECT_EQ(routes.dispatch(n), row.routed);
        EXPECT_EQ(hits, (std::vector<QString>{row.expected}));
    }
}

// onAny takes a click from any sender, but only after the earlier exact route has passed on it.
// With no base set, an unrouted notification is dropped and dispatch returns false.
TEST(NotifyRoutesTest, AnyControlRouteTakesWhatTheEarlierRoutesLeft)
{
    std::vector<QString> hits;
    NotifyRoutes routes;
    routes.on("click", "closebtn", [&](const Notification&) { hits.push_back("close"); })
        .onAny("click", [&](const Notification& n) { hits.push_back("any " + n.senderName); });
    routes.dispatch({"click", "closebtn", nullptr, 0, 0});
    routes.dispatch({"click", "confirm_btn", nullptr, 0, 0});
    EXPECT_FALSE(routes.dispatch({"killfocus", "confirm_btn", nullptr, 0, 0})); // no base: dropped
    EXPECT_EQ(hits, (std::vector<QString>{"close", "any confirm_btn"}));
}

} // namespace
