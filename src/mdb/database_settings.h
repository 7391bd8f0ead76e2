// src/mdb/database_settings.h: the database settings (file, version, on/off, add options), the check
// of the file when the database is switched on, and the creation of a missing file.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/user_interaction.h"

namespace vexa {

class IniFile;
struct AppGlobals;

// INI keys of the database settings (section "Vexa-9").
inline constexpr const char* kKeyMdbPath = "MDB";
inline constexpr const char* kKeyMdbVersion = "MDBVer";
inline constexpr const char* kKeyMdbEnabled = "MDBEnabled";

// Menu commands of the database (main menu and the PCM format display's menu).
inline constexpr int kCmdEditDatabase = 29;
inline constexpr int kCmdSelectDatabase = 30;
inline constexpr int kCmdImportIntoDatabase = 31;
inline constexpr int kCmdEnableDatabase = 32;
inline constexpr int kCmdDisableDatabase = 33;

/// The version list's texts; the index is the MDBVer value.
inline constexpr std::array<const char*, 3> kDatabaseVersionTexts = {
    "Version 1 - Measurement information only",
    "Version 2 - Measurement information, and additional 1553 fields",
    "Version 3 - XML (Recommended)",
};

/// The file dialog's title and filter list for choosing the database file.
inline constexpr const char* kChooseDatabaseTitle = "Enter New Measurement Database Pathname For Vexa-9";
inline constexpr const char* kDatabaseFileFilter =
    "VEXA Database Files (*.vxb)\n*.vxb\nVEXA XML Database Files (*.xml)\n*.xml\nAll Files (*.*)\n*.*\n";

/// Opens or closes the busy popup (true: open, cancellable, with the section name as title).
using BusyPopupHook = std::function<void(bool open)>;

/// Reads MDBEnabled (default 0) into |globals|; answers the flag.
bool LoadDatabaseEnabledState(const IniFile& ini, AppGlobals& globals);

/// Creates |path| as an empty file when it does not exist (an existing file is left as it is);
/// 1 on success, 0 when it cannot be created.
[[nodiscard]] int CreateDatabaseFile(const std::string& path);

/// Checks the database file of |globals|: 1 valid or just created, 0 read with problems (shown as the
/// error log), -1 no usable file (message 428, or 430 without a path). A missing file asks 429 first.
[[nodiscard]] int ValidateMeasurementDatabase(UserInteraction* ui, const AppGlobals& globals,
                                              const BusyPopupHook& busyPopup = {});

/// Switches the database on (command 32) or off (33): switching on checks the file first and stays
/// off when there is no usable file. Sets |globals| and writes MDBEnabled; answers the new state.
bool EnableMeasurementDatabase(UserInteraction* ui, AppGlobals& globals, IniFile* ini, int command,
                               const BusyPopupHook& busyPopup = {});

/// True when |a| and |b| name the same database file: the same bytes (names that differ only in case
/// are two files).
[[nodiscard]] bool IsSameDatabasePath(const std::string& a, const std::string& b);

/// Takes a chosen database file and version into |globals| and writes MDB and MDBVer.
void StoreDatabaseSelection(AppGlobals& globals, IniFile& ini, const std::string& path, int version);

}  // namespace vexa
