#include "user_json_file.h"

#include "file_problems.h"
#include "json_file.h"
#include "platform/set_aside.h"

namespace vantorix {

std::filesystem::path setAsideUnreadableFile(const std::filesystem::path& path)
{
    return SetFileAside(path);
}

std::optional<Json::Value> readUserJsonFile(const std::filesystem::path& path)
{
    JsonFileContent content = readJsonFileContent(path);
    // A document that is not an object would be lost to the next save too.
    if (holdsObjectOrNothing(content))
        return std::move(content.document);

    const auto aside = setAsideUnreadableFile(path);
    if (aside.empty()) {
        reportFileProblem({FileProblem::Unreadable, path, {}});
        return std::nullopt;
    }
    reportFileProblem({FileProblem::SetAside, path, aside});
    return Json::Value();
}

} // namespace vantorix
