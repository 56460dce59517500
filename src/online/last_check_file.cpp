/*
 * Keeps the date of the last update check in a small JSON file in the given folder and formats
 * today's local date the way the file stores it. readOrStart returns the stored date or starts the
 * file with today.
 */
#include "last_check_file.h"

#include <ctime>

#include <json/value.h>

#include "profiles/json_file.h"
#include "profiles/user_json_file.h"

namespace vantorix {

namespace {

constexpr char kDateKey[] = "updatelasttime";
constexpr char kValueKey[] = "value";

} // namespace

std::string LastCheckFile::readOrStart(const std::string& today)
{
    const std::optional<Json::Value> document = readUserJsonFile(m_file);
    // Any shape other than an object holding a string "value" is treated as no stored date.
    if (document && document->isObject()) {
        const Json::Value& date = (*document)[kDateKey];
        if (date.isObject() && date[kValueKey].isString())
            return date[kValueKey].asString();
    }
    // A file that could not be set aside is left alone.
    if (document)
        store(today);
    return today;
}

// Rewrites the whole file with only the date, dropping any other members it held.
bool LastCheckFile::store(const std::string& today)
{
    Json::Value document(Json::objectValue);
    document[kDateKey][kValueKey] = today;
    return writejsonFile(m_file, document);
}

// Numbers are written without padding: month 3 and day 7 appear as "3" and "7", not "03" and "07".
std::string CheckDateText(int year, int month, int day)
{
    return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
}

std::string TodayCheckDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills a local struct rather than shared static storage; tm_year counts from 1900 and tm_mon
    // from 0, hence the additions below.
    localtime_r(&now, &local);
    return CheckDateText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

} // namespace vantorix
