#include <cstdio>
#include <fstream>
#include <iterator>

#include "cli/cli_commands.h"
#include "devicelink/hid_caps_text.h"
#include "devicelink/hid_descriptor.h"

namespace vantorix::cli {

int RunHidCaps(const CliOptions& options)
{
    if (options.arguments.size() != 1) {
        std::fprintf(stderr, "vantorix-cli: hid-caps needs one descriptor file\n%s", CliUsage());
        return 2;
    }
    const std::string& file = options.arguments.front();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "vantorix-cli: cannot read %s\n", file.c_str());
        return 1;
    }
    const std::vector<std::uint8_t> content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    const auto bytes = ParseDescriptorBytes(content, &error);
    if (!bytes) {
        std::fprintf(stderr, "vantorix-cli: %s: %s\n", file.c_str(), error.c_str());
        return 1;
    }
    const auto collections = ParseReportDescriptor(*bytes, &error);
    if (!collections) {
        std::fprintf(stderr, "vantorix-cli: %s: not a valid report descriptor: %s\n", file.c_str(), error.c_str());
        return 1;
    }
    // Collections are numbered from 1 only when there are several, as in
    // interface paths.
    const bool numbered = collections->size() > 1;
    for (std::size_t i = 0; i < collections->size(); ++i)
        std::printf("%s\n", FormatCollectionCaps((*collections)[i], numbered ? static_cast<int>(i + 1) : 0).c_str());
    return 0;
}

} // namespace vantorix::cli
