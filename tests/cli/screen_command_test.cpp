// `screen import|export|upload|list` on the simulated screen keyboard, as a
// user runs them.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "cli_run.h"
#include "gif_fixture.h"

namespace {

using vantorix::testing::CliFolderTest;
using vantorix::testing::contains;
using Result = vantorix::testing::CliResult;

// Every command runs with the simulated keyboard kb-b and mouse ms attached; file() builds paths
// inside m_folder.
class ScreenCommandTest : public CliFolderTest {
protected:
    // On the simulated keyboard and mouse.
    Result run(const std::string& arguments) const { return CliFolderTest::run("--simulate=kb-b,ms " + arguments); }
    std::string file(const std::string& name) const { return (m_folder / name).string(); }
};

TEST_F(ScreenCommandTest, ImportListExportAndUpload)
{
    // A solid 160x80 picture. In OpenCV's blue-green-red order, Scalar(0, 255, 0) is green, which
    // the export check later reads back.
    ASSERT_TRUE(cv::imwrite(file("p.png"), cv::Mat(80, 160, CV_8UC3, cv::Scalar(0, 255, 0))));
    Result result = run("screen import kb-b " + file("p.png"));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(contains(result.output, "list 1: 1 frame")) << result.output;

    // A three-frame GIF goes into list 2; a still picture with no --list went into list 1.
    vantorix::test::WriteGif(file("a.gif"), vantorix::test::NumberedGif(16, 8, 3));
    result = run("screen import kb-b " + file("a.gif") + " --list 2");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(contains(result.output, "list 2: 3 frames")) << result.output;

    result = run("screen list kb-b");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(contains(result.output, "screen 160x80")) << result.output;
    EXPECT_TRUE(contains(result.output, "list 1: 1 frame\n")) << result.output;
    EXPECT_TRUE(contains(result.output, "list 2: 3 frames")) << result.output;
    // The listing also names the frames it holds, e.g. this entry for list 2.
    EXPECT_TRUE(contains(result.output, "e_ScreenCustom2_2")) << result.output;

    // With no --list, the export writes list 1. The centre pixel (row 40, column 80) must come
    // back green.
    result = run("screen export kb-b " + file("out.png"));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const cv::Mat exported = cv::imread(file("out.png"), cv::IMREAD_COLOR);
    ASSERT_EQ(exported.cols, 160);
    EXPECT_EQ(exported.at<cv::Vec3b>(40, 80), cv::Vec3b(0, 255, 0));
    // An animation export of list 2; only checks that the file is not empty.
    result = run("screen export kb-b " + file("out.avi") + " --list 2");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_GT(std::filesystem::file_size(file("out.avi")), 0u);

    // Not a terminal: progress as plain lines, ending at the whole.
    result = run("screen upload kb-b");
    // Without a terminal, progress is printed as plain lines: one at 0% and one at the total.
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(contains(result.output, "uploaded 0 of 131072 bytes (0%)")) << result.output;
    EXPECT_TRUE(contains(result.output, "uploaded 131072 of 131072 bytes (100%)")) << result.output;
    // A single frame of list 2 uploads a smaller total than the whole upload.
    result = run("screen upload kb-b --list 2 --frame 2");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(contains(result.output, "uploaded 32768 of 32768 bytes (100%)")) << result.output;
}

TEST_F(ScreenCommandTest, RefusalsAndMistakes)
{
    struct Row {
        const char* arguments;
        int exitCode;
        const char* says;
    };
    // A .png that holds text, and a GIF whose canvas is 12000 by 12000, stored in `huge`.
    std::ofstream(file("bad.png")) << "not a picture";
    vantorix::test::GifPicture huge = vantorix::test::NumberedGif(2, 2, 1);
    huge.canvasWidth = huge.canvasHeight = 12000;
    vantorix::test::WriteGif(file("huge.gif"), huge);
    const std::string bad = "screen import kb-b " + file("bad.png");
    const std::string tooLarge = "screen import kb-b " + file("huge.gif");
    // --frame 7 is beyond list 1's one frame; the mouse has no screen; --list on `list` or an
    // unknown action is a usage error (exit 2), as is a list number other than 1 or 2.
    const Row rows[] = {
        {bad.c_str(), 1, "not a picture or animation"},
        {tooLarge.c_str(), 1, "too large"},
        {"screen upload kb-b --frame 7", 1, "list 1 has 1 frames"},
        {"screen list ms", 1, "has no screen"},
        {"screen list kb-b --list 2", 2, "use screen import"},
        {"screen shuffle kb-b", 2, "use screen import"},
        {"screen upload kb-b --list 3", 2, "--list needs 1 or 2"},
        {"list --frame 1", 2, "does not take --list or --frame"},
    };
    // Each row must match its exit code and contain its message; the output is printed when it
    // does not.
    for (const Row& row : rows) {
        const Result result = run(row.arguments);
        EXPECT_EQ(result.exitCode, row.exitCode) << row.arguments << "\n" << result.output;
        EXPECT_TRUE(contains(result.output, row.says)) << row.arguments << "\n" << result.output;
    }
}

TEST_F(ScreenCommandTest, HelpNamesTheCommand)
{
    const Result result = run("--help");
    // The help text must show both the import and the upload forms with their options.
    EXPECT_TRUE(contains(result.output, "screen import <device> <file> [--list 1|2]")) << result.output;
    EXPECT_TRUE(contains(result.output, "upload <device> [--list 1|2] [--frame N]")) << result.output;
}

} // namespace
