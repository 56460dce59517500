/*
 * Builds the rows sent to the update server from the device catalogue and turns each row into the
 * strings the query and the list need. ApplicationUpdateRows starts from CatalogueUpdateRows and
 * fills in only the program's own row from this build's version text. UpdateKey, VersionInUseText
 * and DefaultRowName each read one row and keep no state between calls.
 */
#include "update_row.h"

#include <charconv>
#include <cstdio>

#ifndef VANTORIX_VERSION
#define VANTORIX_VERSION "0.0.0.0"
#endif

namespace vantorix {

namespace {

constexpr char kApplicationName[] = "AP";
constexpr char kNoKey[] = "NULL";

// Firmware rows, in the device list's order: the mouse (option row 0), the
// keyboard (option row 1, whose command interface is match row 0) and the
// second keyboard that the window creates for match row 2.
constexpr std::array<int, DeviceCatalogue::kProductRowCount> kProductMatchRows{6, 0, 2, -1};

// Gives the row an owning copy, so the row does not depend on the catalogue's storage.
std::string text(std::string_view view)
{
    return std::string(view);
}

} // namespace

std::vector<UpdateRow> CatalogueUpdateRows()
{
    std::vector<UpdateRow> rows;
    for (const ProductRow& product : DeviceCatalogue::productRows()) {
        // Copies the catalogue fields one to one; note that family comes from shortName and
        // displayName from firmwareFamily.
        rows.push_back({.numberFormat = product.type,
                        .keyNumber = product.flag,
                        .currentVersion = product.firmwareVersion,
                        .vendor = text(product.vendor),
                        .model = text(product.modelCode),
                        .family = text(product.shortName),
                        .displayName = text(product.firmwareFamily),
                        .versionText = text(product.versionText)});
    }
    return rows;
}

int InstalledVersionNumber(std::string_view versionText)
{
    std::string digits;
    for (const char c : versionText) {
        if (c == '.')
            continue;
        // Any character other than a digit or a dot rejects the whole text, so "1.0b" gives 0
        // rather than 10.
        if (c < '0' || c > '9')
            return 0;
        digits += c;
    }
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return error == std::errc() && end == digits.data() + digits.size() ? number : 0;
}

std::string_view BuildVersionText()
{
    return VANTORIX_VERSION;
}

std::vector<UpdateRow> ApplicationUpdateRows()
{
    std::vector<UpdateRow> rows = CatalogueUpdateRows();
    for (UpdateRow& row : rows) {
        if (!row.isApplication())
            continue;
        row.currentVersion = InstalledVersionNumber(BuildVersionText());
        row.versionText = "V" + text(BuildVersionText());
    }
    return rows;
}

int UpdateRowMatchRow(std::size_t productRow)
{
    return productRow < kProductMatchRows.size() ? kProductMatchRows[productRow] : -1;
}

std::string UpdateKey(const UpdateRow& row)
{
    // Worked example: vendor "X", format 1, model "M", family "F" and key number 3 give
    // "X_1_M_F_3".
    if (row.currentVersion == 0)
        return kNoKey;
    return row.vendor + "_" + std::to_string(row.numberFormat) + "_" + row.model + "_" + row.family + "_" +
           std::to_string(row.keyNumber);
}

std::string VersionInUseText(const UpdateRow& row)
{
    // Sixteen bytes always suffice: "V" plus at most 8 hex digits, or plus an int of at most 11
    // characters, plus the terminator.
    char buffer[16];
    if (row.hexadecimal()) {
        // Worked example: a current version of 258 is shown as "V0102".
        std::snprintf(buffer, sizeof buffer, "V%04x", static_cast<unsigned>(row.currentVersion));
        return buffer;
    }
    if (!row.versionText.empty())
        return row.versionText;
    std::snprintf(buffer, sizeof buffer, "V%d", row.currentVersion);
    return buffer;
}

std::string DefaultRowName(const UpdateRow& row)
{
    return row.isApplication() ? kApplicationName : row.displayName;
}

} // namespace vantorix
