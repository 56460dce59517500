#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "devicelink/device_catalogue.h"

namespace vantorix {

// One thing whose version the update server is asked about: the program
// itself or a firmware family of the supported devices.
struct UpdateRow {
    int numberFormat = 0;   // non-zero: versions are shown and sent in hexadecimal
    int keyNumber = 0;      // the last part of the update key
    int currentVersion = 0; // 0 while unknown: such a row is not listed
    std::string vendor;
    std::string model; // kApplicationModel for the program's own row
    std::string family;
    std::string displayName;
    std::string versionText; // shown as the version in use of a decimal row

    bool hexadecimal() const { return numberFormat != 0; }
    bool isApplication() const { return model == kApplicationModel; }

    static constexpr std::string_view kApplicationModel = "ALL";
};

// The rows as the catalogue lists them, every current version still 0.
std::vector<UpdateRow> CatalogueUpdateRows();

// The program's version as the installed program reports it: "1.0.0.3"
// with the dots removed, read as a decimal number (1003); 0 when the text
// holds anything but digits and dots, or nothing.
int InstalledVersionNumber(std::string_view versionText);

// The version of this build ("1.0.0.0") and its number.
std::string_view BuildVersionText();

// The catalogue rows with the program's row filled in from this build;
// firmware rows are filled from the attached devices by the caller.
std::vector<UpdateRow> ApplicationUpdateRows();

// For firmware row k, the catalogue's match row of the wired command
// interface of the device that the row stands for (the k-th item of the
// device list); -1 for the program's row.
int UpdateRowMatchRow(std::size_t productRow);

// "NULL" while the current version is 0; otherwise vendor, number format,
// model, family and key number joined by "_".
std::string UpdateKey(const UpdateRow& row);

// The version in use as the list shows it: "V%04x" for a hexadecimal row,
// the version text of a decimal row ("V%d" when it has none).
std::string VersionInUseText(const UpdateRow& row);

// The row's name before the server has answered: "AP" for the program.
std::string DefaultRowName(const UpdateRow& row);

} // namespace vantorix
