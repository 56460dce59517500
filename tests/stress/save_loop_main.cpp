// save_loop <kind> <root>: saves one kind of file over and over, alternating
// its two contents, and writes one byte to standard output after each save
// that completed, until it is killed or its reader goes away. The kill test
// kills it at random moments.

#include <cstdio>

#include <unistd.h>

#include "save_kinds.h"

namespace {

// Ends a helper whose test has gone without killing it.
constexpr long kMaxSaves = 1'000'000;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: save_loop <kind> <root>\n");
        return 2;
    }
    const vantorix::stress::SaveKind* kind = vantorix::stress::saveKindNamed(argv[1]);
    if (!kind) {
        std::fprintf(stderr, "save_loop: no kind %s\n", argv[1]);
        return 2;
    }
    const std::filesystem::path root = argv[2];
    // The first save changes the file: renaming to the name it has is refused.
    const int first = 1 - kind->read(root).value_or(1);
    for (long save = 0; save < kMaxSaves; ++save) {
        if (!kind->save(root, static_cast<int>((first + save) % 2))) {
            std::fprintf(stderr, "save_loop: %s refused save %ld\n", argv[1], save);
            return 1;
        }
        // A closed pipe ends the loop (or the process, by SIGPIPE).
        if (::write(STDOUT_FILENO, "s", 1) != 1)
            return 0;
    }
    return 0;
}
