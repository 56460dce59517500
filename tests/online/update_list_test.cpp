/*
 * Tests for UpdateList, the state behind the update window. begin lists rows, takeResult records
 * each answer by listed index, and finish settles the window status. After that, setChecked,
 * confirm, setCurrentRow and applyProgress drive the download phase. noLink builds a result that
 * never reached a server, and offer builds one by parsing an answer through ReadUpdateAnswer, just
 * as a server reply would be parsed.
 */
#include "online/update_list.h"

#include <gtest/gtest.h>

namespace vantorix {
namespace {

// Three listed rows: mouse 0x0101, keyboard 0x0105 and the program 1.0.0.0;
// the second keyboard has no version and is not listed.
std::vector<UpdateRow> rows()
{
    std::vector<UpdateRow> all = ApplicationUpdateRows();
    all[0].currentVersion = 0x0101;
    all[1].currentVersion = 0x0105;
    all[3].currentVersion = 1000;
    all[3].versionText = "V1.0.0.0";
    return all;
}

UpdateResult noLink()
{
    UpdateResult result;
    // Only the fault is set; the rest of the result keeps its defaults.
    result.fault = UpdateFault::Unreached;
    return result;
}

UpdateResult offer(const UpdateRow& row, const char* version)
{
    // version and version_name carry the same text; the path is a web address, so confirm will
    // hand it over.
    return ReadUpdateAnswer(row, std::string(R"({"name":"new","path":"https://x/f","version":")") + version +
                                     R"(","version_name":")" + version + "\"}");
}

TEST(UpdateListTest, BeginListsRowsWithAVersionWithTheirDefaults)
{
    UpdateList list;
    const std::vector<UpdateRow> all = rows();
    list.begin(all);
    // Three of the four rows have a version.
    ASSERT_EQ(list.rows().size(), 3u);
    // Checking holds until finish() is called.
    EXPECT_EQ(list.windowStatus(), UpdateWindowStatus::Checking);
    const char* names[] = {"MS", "KB", "AP"};
    const char* versions[] = {"V0101", "V0105", "V1.0.0.0"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list.rows()[i].name, names[i]);
        // Device versions are shown as V followed by four hex digits; the program row shows its
        // versionText.
        EXPECT_EQ(list.rows()[i].versionInUse, versions[i]);
        // Before any answer, a row reads as up to date, and its tick box is disabled.
        EXPECT_EQ(list.rows()[i].status, kRowUpToDate);
        EXPECT_FALSE(list.rows()[i].checkEnabled);
    }
}

// Which window status the answers give.
TEST(UpdateListTest, WindowStatusFollowsTheAnswers)
{
    const std::vector<UpdateRow> all = rows();
    UpdateList probe;
    probe.begin(all);
    // The listed rows are taken so that each case can build answers that match its row.
    const std::vector<UpdateRow> listed = probe.listedRows();
    const struct {
        const char* name;
        std::vector<UpdateResult> answers;
        UpdateWindowStatus status;
        std::size_t failures;
    } cases[] = {
        {"every server unreached", {noLink(), noLink(), noLink()}, UpdateWindowStatus::NoInformation, 3},
        {"some unreached, rest current: the check failed",
         {noLink(), offer(listed[1], "0105"), noLink()},
         UpdateWindowStatus::NoInformation,
         2},
        {"every row current", {offer(listed[0], "0101"), offer(listed[1], "0105"), offer(listed[2], "1")},
         UpdateWindowStatus::UpToDate, 0},
        {"one offers an update", {noLink(), offer(listed[1], "0106"), noLink()}, UpdateWindowStatus::UpdateFound, 2},
        {"answers that are not JSON fail",
         {ReadUpdateAnswer(listed[0], "<html>"), ReadUpdateAnswer(listed[1], ""), offer(listed[2], "1")},
         UpdateWindowStatus::NoInformation,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateList list;
        list.begin(all);
        // Index i follows the listed order that begin produced.
        for (std::size_t i = 0; i < c.answers.size(); ++i)
            list.takeResult(i, c.answers[i]);
        list.finish();
        EXPECT_EQ(list.windowStatus(), c.status);
        EXPECT_EQ(list.failures(), c.failures);
        EXPECT_EQ(list.updateButtonShown(), c.status == UpdateWindowStatus::UpdateFound);
        // After finish, only a row that needs an update is ticked, can be ticked and shows an
        // offered version.
        for (const UpdateListRow& row : list.rows()) {
            const bool offered = row.status == kRowNeedsUpdate;
            EXPECT_EQ(row.checked, offered) << row.name;
            EXPECT_EQ(row.checkEnabled, offered) << row.name;
            EXPECT_EQ(row.offeredVersion.empty(), !offered) << row.name;
        }
    }
}

TEST(UpdateListTest, UnreachedRowKeepsItsDefaults)
{
    UpdateList list;
    list.begin(rows());
    // A failure marks the row failed but leaves its name and version in use unchanged.
    list.takeResult(1, noLink());
    EXPECT_EQ(list.rows()[1].status, kRowFailed);
    EXPECT_EQ(list.rows()[1].name, "KB");
    EXPECT_EQ(list.rows()[1].versionInUse, "V0105");
    EXPECT_EQ(list.results()[1].name, "KB");
}

// Nothing is downloaded here: confirming hands over the ticked rows' pages.
TEST(UpdateListTest, ConfirmGivesTheDownloadPagesOfTheTickedRows)
{
    UpdateList list;
    list.begin(rows());
    const std::vector<UpdateRow> listed = list.listedRows();
    list.takeResult(0, offer(listed[0], "0102"));
    list.takeResult(1, offer(listed[1], "0106"));
    list.takeResult(2, noLink());
    list.finish();
    ASSERT_EQ(list.windowStatus(), UpdateWindowStatus::UpdateFound);
    // Returns false because row 2 has no offer.
    EXPECT_FALSE(list.setChecked(2, true)); // nothing to update there
    ASSERT_TRUE(list.setChecked(0, false));

    // Both offers share the same path, so the single entry is row 1's, the only row still ticked.
    EXPECT_EQ(list.confirm(), std::vector<std::string>{"https://x/f"});
    EXPECT_EQ(list.rows()[0].status, kRowNeedsUpdate); // not ticked: stays offered
    // During the download phase, tick boxes and the update button are disabled.
    EXPECT_FALSE(list.rows()[0].checkEnabled);
    EXPECT_EQ(list.rows()[1].status, kRowNeedsUpdate);
    EXPECT_FALSE(list.updateButtonEnabled());

    // Progress that follows applies to this row.
    list.setCurrentRow(1);
    list.applyProgress(UpdateProgress::Percent, 40);
    EXPECT_EQ(list.rows()[1].progress, 40);
    // Done makes the offered version the one in use, then clears the offer and the tick.
    list.applyProgress(UpdateProgress::Done, 0);
    EXPECT_EQ(list.rows()[1].status, kRowUpToDate);
    EXPECT_EQ(list.rows()[1].versionInUse, "V0106");
    EXPECT_EQ(list.rows()[1].offeredVersion, "");
    EXPECT_FALSE(list.rows()[1].checked);
    // The row left over can be ticked again, and the window says so.
    EXPECT_TRUE(list.rows()[0].checkEnabled);
    EXPECT_EQ(list.windowStatus(), UpdateWindowStatus::UpdateFound);
}

TEST(UpdateListTest, OnlyWebPagesAreHandedOver)
{
    // A file scheme, a script scheme, a bare word, an empty path and an http address without a
    // host are each refused.
    for (const char* path : {"file:///etc/passwd", "javascript:alert(1)", "p", "", "http:///x"}) {
        SCOPED_TRACE(path);
        UpdateList list;
        list.begin(rows());
        UpdateResult result = ReadUpdateAnswer(list.listedRows()[1], std::string(R"({"name":"KB","path":")") + path +
                                                                         R"(","version":"0106"})");
        list.takeResult(1, result);
        list.finish();
        EXPECT_TRUE(list.confirm().empty());
    }
}

TEST(UpdateListTest, LastDoneRowLeavesEverythingUpToDate)
{
    UpdateList list;
    list.begin(rows());
    list.takeResult(1, offer(list.listedRows()[1], "0106"));
    list.finish();
    list.confirm();
    list.setCurrentRow(1);
    list.applyProgress(UpdateProgress::Done, 0);
    // With the only offered row done, no row needs an update.
    EXPECT_EQ(list.windowStatus(), UpdateWindowStatus::UpToDate);
}

} // namespace
} // namespace vantorix
