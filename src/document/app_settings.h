// src/document/app_settings.h: start-up switches, the support-files folder and the shell's own INI keys.
#pragma once

#include <string>
#include <string_view>

#include "platform/user_interaction.h"

namespace vexa {

class IniFile;
struct AppGlobals;

/// The folder of the user INI file, the default database and the start-up notice.
inline constexpr const char* kSupportFolderName = "VexaSupportFiles";
inline constexpr const char* kIniFileName = "vexa.ini";
inline constexpr const char* kDefaultDatabaseName = "vexa.mdb";
inline constexpr const char* kWelcomeFileName = "welcome.txt";

// INI keys of section "Vexa-9" that the shell owns.
inline constexpr const char* kKeyX = "X";
inline constexpr const char* kKeyY = "Y";
inline constexpr const char* kKeyDx = "DX";
inline constexpr const char* kKeyDy = "DY";
inline constexpr const char* kKeyFloatPrecision = "FloatPrecision";
inline constexpr const char* kKeyMdbAddRoot = "MDBAddRoot";
inline constexpr const char* kKeyMdbAddChildren = "MDBAddChildren";
inline constexpr const char* kKeyOpenFilterIndex = "OpenFilterIndex";

/// True when the command line asks for a server switch: after the program name (which ends at the
/// first blank outside double quotes), the whole remainder after some '-' or '/' equals "UnregServer",
/// "RegServer" or "Embedding" without regard to case. The program then ends at once with code 0.
[[nodiscard]] bool IsServerSwitchCommandLine(std::string_view commandLine);

/// IsServerSwitchCommandLine for the arguments of main(): argv[1..] joined by blanks is the remainder.
[[nodiscard]] bool IsServerSwitchArguments(int argc, const char* const* argv);

/// The current user's support-files folder ("VexaSupportFiles" under the application-data folder)
/// followed by |fileName|; empty when no application-data folder is known.
[[nodiscard]] std::string SupportFilePath(const char* fileName);

/// The support-files folder with a trailing '/': a null |selector| gives the all-users folder, any other
/// the current user's (a network share per user has no meaning here). Empty when no folder is known.
[[nodiscard]] std::string GetSupportFilesPath(const char* selector);

/// Creates |folder| level by level when it does not exist and proves a folder just created writable
/// (with "vexa.tmp"); each failure asks Retry or Cancel. False when the user gives up (at the first
/// failure without |ui|). An existing folder is accepted as it is.
[[nodiscard]] bool EnsureWritableFolder(UserInteraction* ui, const std::string& folder);

/// Makes sure the support-files folder exists and can be written. A folder that cannot be created,
/// or that was just created and cannot be written (checked with "vexa.tmp"), asks Retry or Cancel;
/// false when the user gives up (and, without |ui|, at the first failure).
[[nodiscard]] bool EnsureSupportFilesFolder(UserInteraction* ui);

/// The options read at start-up into |globals| (CalBy, PRSSort, CurveAllPairs, LSBFMaxOrder,
/// UseLSBFSolution, FloatPrecision, the edition settings, MDBVer, MDBAddRoot, MDBAddChildren, MDB,
/// ChkSR, SRPrec). An empty MDB becomes "vexa.mdb" in the support-files folder and is written back.
void LoadShellSettings(IniFile& ini, AppGlobals& globals);

/// A main-window placement as stored in X, Y, DX, DY.
struct WindowPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/// X, Y, DX, DY (default 0 each).
[[nodiscard]] WindowPlacement ReadWindowPlacement(const IniFile& ini);

/// The keys that change at exit: MDBAddRoot and MDBAddChildren as "1"/"0", then, unless |minimized|,
/// the placement as X, DX, Y, DY.
void SaveShellSettings(IniFile& ini, const AppGlobals& globals, const WindowPlacement& placement, bool minimized);

/// The start-up notice: "welcome.txt" of the all-users support folder, else beside the program; the
/// first that can be read. Empty when there is none.
[[nodiscard]] std::string WelcomeTextPath();

/// The notice's text with blanks and line breaks trimmed at both ends; empty when there is none.
[[nodiscard]] std::string ReadWelcomeText(const std::string& path);

}  // namespace vexa
