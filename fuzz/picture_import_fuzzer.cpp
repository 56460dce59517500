// Pictures and animations the user imports onto the keyboard's screen: the
// header is read by our own code before any decoder sees the file, and the
// decoded frames are turned and scaled to the screen.
#include <cstddef>
#include <cstdint>

#include "platform/regular_file.h"
#include "scratch_folder.h"
#include "screen/image_header.h"
#include "screen/picture_io.h"

namespace {

using namespace vantorix;
using fuzz::scratch;

enum Kind : std::size_t { kPicture, kTurnedPicture, kAnimation, kTurnedAnimation, kKindCount };

// A few frames are enough to reach every step of the import.
constexpr std::size_t kMaxFrames = 3;

void checkFrames(const ScreenImport& import, const ScreenGeometry& geometry)
{
    for (const ScreenFrame& frame : import.frames)
        if (frame.width() != geometry.width || frame.height() != geometry.height)
            __builtin_trap(); // every frame is the screen's size
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    scratch().clear();
    const auto [kind, bytes] = fuzz::splitKind(data, size, kKindCount);
    const ScreenGeometry geometry{128, 64, 20, kind == kTurnedPicture || kind == kTurnedAnimation};
    const auto file = scratch().write(kind < kAnimation ? "picture.png" : "animation.gif", bytes);
    if (const UniqueFd opened = openRegularFile(file); opened.valid())
        (void)ReadImageHeader(opened.get());
    const ScreenImport import = kind < kAnimation ? ReadPicture(file, geometry) : ReadAnimation(file, geometry, kMaxFrames);
    checkFrames(import, geometry);
    return 0;
}
