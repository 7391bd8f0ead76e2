// src/conversion/conversion_backup.cpp: backup and restore of the conversion store files.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "conversion/conversion_store.h"
#include "document/progress_pacing.h"
#include "document/work_folder.h"
#include "platform/file_stream.h"
#include "platform/ini_file.h"
#include "platform/wildcard.h"
#include "toolkit/file_helpers.h"
#include "toolkit/small_utilities.h"

namespace vexa {

namespace {

constexpr const char* kBackupFolder = "EuDefinitions";
// The store files present when the backup was made, one a line: the name, a tab, and 1 when it was
// copied (0 when its copy failed). Restoring makes the store this set again; written last, so that a
// backup without it is incomplete and restores nothing.
constexpr const char* kBackupList = "backup.lst";

std::string BackupFolder()
{
    const std::string folder = WorkFolderPath();
    return folder.empty() ? folder : folder + kBackupFolder + '/';
}

// The names of the store and comment files of |folder|.
std::vector<std::string> StoreFileNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        std::string name = item.path().filename().string();
        if (item.is_regular_file(error) && WildcardMatch(kConversionFilesPattern, name))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

void ShowCopyProgress(UserInteraction* owner, std::size_t index, std::size_t count)
{
    if (OncePerSecond())
        SetProgress(owner, static_cast<int>(index * 100 / std::max<std::size_t>(count, 1)));
}

bool WriteBackupList(const std::string& path, const std::vector<std::string>& names,
                     const std::set<std::string>& failed)
{
    std::string text;
    for (const std::string& name : names)
        text.append(name).append(failed.contains(name) ? "\t0\n" : "\t1\n");
    FileStream file = FileStream::Open(path, "w");
    bool ok = static_cast<bool>(file) && file.Write(text);
    return file.Close() && ok;
}

struct BackupEntry {
    std::string name;
    bool copied = false;
};

// The backed-up set; false when the backup is missing or incomplete. Lines that do not name a store
// file of the folder itself are ignored.
bool ReadBackupList(const std::string& path, std::vector<BackupEntry>& entries)
{
    FileStream file = FileStream::Open(path, "r");
    if (!file)
        return false;
    for (std::string line = ReadTextLine(file); !line.empty(); line = ReadTextLine(file)) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        const std::size_t tab = line.rfind('\t');
        if (tab == std::string::npos)
            continue;
        std::string name = line.substr(0, tab);
        if (name.find('/') != std::string::npos || !WildcardMatch(kConversionFilesPattern, name))
            continue;
        entries.push_back({std::move(name), line.substr(tab + 1) == "1"});
    }
    return true;
}

bool SameContents(const std::string& a, const std::string& b)
{
    std::error_code error;
    const auto sizeA = std::filesystem::file_size(a, error);
    if (error)
        return false;
    const auto sizeB = std::filesystem::file_size(b, error);
    if (error || sizeA != sizeB)
        return false;
    FileStream fileA = FileStream::Open(a, "rb");
    FileStream fileB = FileStream::Open(b, "rb");
    if (!fileA || !fileB)
        return false;
    char bufferA[1 << 14];
    char bufferB[1 << 14];
    for (;;) {
        const std::size_t gotA = std::fread(bufferA, 1, sizeof bufferA, fileA.Get());
        const std::size_t gotB = std::fread(bufferB, 1, sizeof bufferB, fileB.Get());
        if (gotA != gotB || !std::equal(bufferA, bufferA + gotA, bufferB))
            return false;
        if (gotA == 0)
            return true;
    }
}

// Removes the store files made since the backup.
void RemoveNewFiles(const std::string& folder, const std::vector<BackupEntry>& entries)
{
    std::set<std::string> known;
    for (const BackupEntry& entry : entries)
        known.insert(entry.name);
    for (const std::string& name : StoreFileNames(folder)) {
        if (known.contains(name))
            continue;
        SyncProfileBeforeFileAccess(folder + name, true);
        std::error_code error;
        std::filesystem::remove(folder + name, error);
    }
}

}  // namespace

void BackupConversionFiles(UserInteraction* owner)
{
    const std::string folder = WorkFolderPath();
    const std::string backup = BackupFolder();
    if (backup.empty() || !CreateFolderTree(backup))
        return;
    FlushAllProfiles();
    std::error_code error;
    std::filesystem::remove(backup + kBackupList, error);
    const std::vector<std::string> names = StoreFileNames(folder);
    std::set<std::string> failed;
    if (!names.empty()) {
        SetBusyText(owner, "Copying EU files");
        SetStatusText(owner, 2, "Copying EU files");
        for (std::size_t i = 0; i < names.size(); ++i) {
            ShowCopyProgress(owner, i, names.size());
            if (!CopyFileChecked(owner, folder + names[i], backup + names[i]))
                failed.insert(names[i]);
        }
        SetProgress(owner, 0);
        SetStatusText(owner, 2, "");
        SetBusyText(owner, "");
    }
    (void)WriteBackupList(backup + kBackupList, names, failed);
}

void RestoreConversionFiles(UserInteraction* owner)
{
    const std::string folder = WorkFolderPath();
    const std::string backup = BackupFolder();
    std::vector<BackupEntry> entries;
    if (backup.empty() || !ReadBackupList(backup + kBackupList, entries))
        return;
    FlushAllProfiles();
    RemoveNewFiles(folder, entries);
    if (entries.empty())
        return;
    SetBusyText(owner, "Restoring EU files");
    SetStatusText(owner, 2, "Restoring EU files");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ShowCopyProgress(owner, i, entries.size());
        const std::string current = folder + entries[i].name;
        const std::string saved = backup + entries[i].name;
        if (!entries[i].copied || SameContents(current, saved))
            continue;
        SyncProfileBeforeFileAccess(current, true);
        (void)CopyFileChecked(owner, saved, current);
    }
    SetProgress(owner, 0);
    SetStatusText(owner, 2, "");
    SetBusyText(owner, "");
}

void DeleteConversionBackup()
{
    const std::string backup = BackupFolder();
    if (!backup.empty() && FolderExists(backup))
        DeleteFolderTree(backup);
}

}  // namespace vexa
