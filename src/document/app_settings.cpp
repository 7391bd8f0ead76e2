// src/document/app_settings.cpp: start-up switches, the support-files folder and the shell's INI keys.
#include "document/app_settings.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "document/app_globals.h"
#include "document/irig_edition.h"
#include "platform/file_stream.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "toolkit/file_helpers.h"
#include "toolkit/small_utilities.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

bool IsServerSwitchRemainder(std::string_view rest)
{
    static constexpr std::array<std::string_view, 3> kSwitches{"UnregServer", "RegServer", "Embedding"};
    for (size_t at = rest.find_first_of("-/"); at != std::string_view::npos; at = rest.find_first_of("-/", at + 1)) {
        const std::string_view after = rest.substr(at + 1);
        for (std::string_view word : kSwitches)
            if (EqualNoCase(after, word))
                return true;
    }
    return false;
}

std::string SupportFolderPath()
{
    return SupportFolder(kSupportFolderName);
}

// Creating and deleting a file proves that the folder can be written.
bool CanWriteFolder(const std::string& folder)
{
    const std::string probe = JoinPath(folder, "vexa.tmp");
    FileStream file = FileStream::Open(probe, "w");
    if (!file || !file.Close())
        return false;
    return std::remove(probe.c_str()) == 0;
}

bool AskRetry(UserInteraction* ui, const char* caption, const std::string& text)
{
    return ShowMessage(ui, caption, text, kButtonsRetryCancel | kIconExclamation) == Answer::Retry;
}

}  // namespace

bool IsServerSwitchCommandLine(std::string_view commandLine)
{
    bool quoted = false;
    size_t at = 0;
    for (; at < commandLine.size(); ++at) {
        if (commandLine[at] == '"')
            quoted = !quoted;
        else if (commandLine[at] == ' ' && !quoted)
            break;
    }
    if (at >= commandLine.size())
        return false;
    return IsServerSwitchRemainder(commandLine.substr(at + 1));
}

bool IsServerSwitchArguments(int argc, const char* const* argv)
{
    std::string rest;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            rest += ' ';
        rest += argv[i] ? argv[i] : "";
    }
    return IsServerSwitchRemainder(rest);
}

std::string SupportFilePath(const char* fileName)
{
    const std::string folder = SupportFolderPath();
    return folder.empty() ? std::string() : JoinPath(folder, fileName ? fileName : "");
}

std::string GetSupportFilesPath(const char* selector)
{
    const std::string folder =
        selector == nullptr ? JoinPath(AllUsersFolder(), kSupportFolderName) : SupportFolderPath();
    return folder.empty() ? folder : folder + "/";
}

bool EnsureSupportFilesFolder(UserInteraction* ui)
{
    return EnsureWritableFolder(ui, SupportFolderPath());
}

bool EnsureWritableFolder(UserInteraction* ui, const std::string& folder)
{
    if (folder.empty())
        return false;
    if (FolderExists(folder))
        return true;
    while (!CreateFolderTree(folder)) {
        const std::string text = FormatText(
            "Could not create the path '%s'.\n\nThis application creates and uses this folder to store temporary "
            "files.\n\nRetry: Try again\nCancel: Terminate application.", folder.c_str());
        if (!AskRetry(ui, "ERROR Activating Application", text))
            return false;
    }
    while (!CanWriteFolder(folder)) {
        const std::string text = FormatText(
            "This application could not write to the folder '%s'.\n\nThis application uses this folder to store "
            "temporary files. Make sure you have 'Write' permissons on this folder.\n\nRetry: Try again\n"
            "Cancel: Terminate application.", folder.c_str());
        if (!AskRetry(ui, "Error Activating Application", text))
            return false;
    }
    return true;
}

void LoadShellSettings(IniFile& ini, AppGlobals& globals)
{
    const char* section = kSectionVexa;
    globals.calBy = ini.GetInt(section, "CalBy", 0);
    globals.prsSort = ini.GetInt(section, "PRSSort", 0);
    globals.curveAllPairs = ini.GetInt(section, "CurveAllPairs", 0);
    globals.lsbfMaxOrder = ini.GetInt(section, "LSBFMaxOrder", 5);
    globals.useLsbfSolution = ini.GetInt(section, "UseLSBFSolution", 0);
    globals.floatPrecision = ini.GetInt(section, kKeyFloatPrecision, 8);
    LoadIrigSettings(ini, globals);
    globals.databaseEnabled = ini.GetInt(section, "MDBEnabled", 0) != 0;
    globals.databaseVersion = ini.GetInt(section, "MDBVer", 2);
    globals.databaseAddRoot = ini.GetInt(section, kKeyMdbAddRoot, 0) != 0;
    globals.databaseAddChildren = ini.GetInt(section, kKeyMdbAddChildren, 0) != 0;
    globals.databasePath = ini.GetText(section, "MDB", "");
    if (globals.databasePath.empty()) {
        globals.databasePath = SupportFilePath(kDefaultDatabaseName);
        ini.WriteText(section, "MDB", globals.databasePath);
    }
    globals.checkSampleRates = ini.GetInt(section, "ChkSR", 0);
    globals.sampleRatePrecision = ini.GetInt(section, "SRPrec", 2);
}

WindowPlacement ReadWindowPlacement(const IniFile& ini)
{
    return {ini.GetInt(kSectionVexa, kKeyX, 0), ini.GetInt(kSectionVexa, kKeyY, 0),
            ini.GetInt(kSectionVexa, kKeyDx, 0), ini.GetInt(kSectionVexa, kKeyDy, 0)};
}

void SaveShellSettings(IniFile& ini, const AppGlobals& globals, const WindowPlacement& placement, bool minimized)
{
    ini.WriteText(kSectionVexa, kKeyMdbAddRoot, globals.databaseAddRoot ? "1" : "0");
    ini.WriteText(kSectionVexa, kKeyMdbAddChildren, globals.databaseAddChildren ? "1" : "0");
    if (minimized)
        return;
    ini.WriteInt(kSectionVexa, kKeyX, placement.x);
    ini.WriteInt(kSectionVexa, kKeyDx, placement.width);
    ini.WriteInt(kSectionVexa, kKeyY, placement.y);
    ini.WriteInt(kSectionVexa, kKeyDy, placement.height);
}

std::string WelcomeTextPath()
{
    const std::string programFolder = ProgramFolder();
    const std::string candidates[] = {
        JoinPath(JoinPath(AllUsersFolder(), kSupportFolderName), kWelcomeFileName),
        programFolder.empty() ? std::string() : JoinPath(programFolder, kWelcomeFileName),
    };
    for (const std::string& path : candidates)
        if (!path.empty() && FileStream::Open(path, "r"))
            return path;
    return {};
}

std::string ReadWelcomeText(const std::string& path)
{
    if (path.empty())
        return {};
    const std::string text = ReadTextFile(path);
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return {};
    const size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

}  // namespace vexa
