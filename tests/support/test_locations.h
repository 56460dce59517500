#pragma once

// Where the tests find the checkout's files and the programs built beside
// them. Both are found when a test runs, from the test program's own place
// in the build folder (<build>/tests/<program>) and the build's cache, so no
// path is compiled into a test: a clone of the project in another folder
// reuses the objects the compiler cache holds for an earlier one.
namespace vantorix::testing {

// A path under the build folder, or the build folder itself for "".
const char* buildPath(const char* relative);
// A path under the checkout.
const char* sourcePath(const char* relative);

} // namespace vantorix::testing

#define VANTORIX_BUILD_DIR (::vantorix::testing::buildPath(""))
#define VANTORIX_CLI (::vantorix::testing::buildPath("vantorix-cli"))
#define VANTORIX_PROGRAM (::vantorix::testing::buildPath("vantorix"))
#define VANTORIX_AUDIO_CAPTURE (::vantorix::testing::buildPath("vantorix-audio-capture"))
#define VANTORIX_SAVE_LOOP (::vantorix::testing::buildPath("tests/vantorix_save_loop"))

#define VANTORIX_SHARED_DIR (::vantorix::testing::sourcePath("../shared"))
#define VANTORIX_TEST_DATA_DIR (::vantorix::testing::sourcePath("tests/data"))
#define VANTORIX_SKIN_DIR (::vantorix::testing::sourcePath("skin"))
#define VANTORIX_SKIN_SOURCE VANTORIX_SKIN_DIR
#define VANTORIX_DEFAULT_DATA_DIR (::vantorix::testing::sourcePath("data/DefaultData"))
#define VANTORIX_DEFAULT_DATA_SOURCE VANTORIX_DEFAULT_DATA_DIR
#define VANTORIX_SDK_TEST_DIR (::vantorix::testing::sourcePath("tests/sdkserver"))
#define VANTORIX_DBUS_XML_DIR (::vantorix::testing::sourcePath("src/app/dbus"))
