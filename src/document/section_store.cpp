// src/document/section_store.cpp: the section store, many INI sections spread over numbered work files.
#include "document/section_store.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/work_folder.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"

namespace vexa {

namespace {

constexpr const char* kStoreFileName = "%s%5.5d.sdk";
constexpr const char* kFirstPrefix = "VXS";
constexpr char kIndexSeparator = '\x08';

constexpr const char* kMsgSemicolonInName =
    "Invalid Key passed to Vexa-Database function. Names cannot contain a semi-colon";
constexpr const char* kMsgTooManyFiles = "ERROR: Too many Database files";
constexpr const char* kMsgCannotCreateFiles = "Unable to create database files";

// Exact names, looked up without making a string of a caller's text.
struct ExactHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};
using SectionIndex = std::unordered_map<std::string, int, ExactHash, std::equal_to<>>;

struct SectionStore {
    std::string prefix = kFirstPrefix;  // chosen on the first write after start or close
    std::string currentPath;            // the file last written; empty until first use and after a close
    std::vector<std::string> paths;     // the path of each file number used, made once
    int currentFile = 0;                // where new sections go
    std::array<long, kSectionStoreMaxFiles> byteCounts{};  // estimated bytes written into each file
    SectionIndex index;                                   // section name (exact) -> file number
    std::vector<const std::string*> order;                // the names in the order they were added
    bool written = false;                                 // anything written since the last close
};

SectionStore& Store()
{
    static SectionStore store;
    return store;
}

std::string StoreFilePath(const SectionStore& store, int fileNumber)
{
    return WorkFilePath(kStoreFileName, store.prefix.c_str(), fileNumber);
}

// Another run may use the same working folder: when file 0 of the prefix exists, the third letter
// becomes 1, 2, ... 9 until a free prefix is found; when all are taken the last one is used.
void ChoosePrefix(UserInteraction* ui, SectionStore& store)
{
    std::string candidate = store.prefix;
    for (char digit = '1'; WorkFileExists(kStoreFileName, candidate.c_str(), 0); ++digit) {
        if (digit > '9') {
            ShowMessage(OwnerOrApplication(ui), kDatabaseErrorCaption, kMsgCannotCreateFiles, kIconStop);
            break;
        }
        candidate[2] = digit;
    }
    store.prefix = candidate;
    store.paths.clear();
}

const std::string& PathOfFile(SectionStore& store, int fileNumber)
{
    const auto number = static_cast<size_t>(fileNumber);
    if (store.paths.size() <= number)
        store.paths.resize(number + 1);
    if (store.paths[number].empty())
        store.paths[number] = StoreFilePath(store, fileNumber);
    store.currentPath = store.paths[number];
    return store.paths[number];
}

void AddToIndex(SectionStore& store, const char* section, int fileNumber)
{
    const auto added = store.index.emplace(section, fileNumber).first;
    store.order.push_back(&added->first);  // node keys stay where they are when the map grows
}

void RemoveFromIndex(SectionStore& store, SectionIndex::iterator entry)
{
    std::erase(store.order, &entry->first);
    store.index.erase(entry);
}

// A new section pushed its file past the limit: later new sections go into the next file.
bool MoveToNextFile(UserInteraction* ui, SectionStore& store)
{
    if (store.currentFile + 1 >= kSectionStoreMaxFiles) {
        ShowMessage(OwnerOrApplication(ui), kDatabaseErrorCaption, kMsgTooManyFiles, kIconStop);
        return false;
    }
    ++store.currentFile;
    store.byteCounts[static_cast<size_t>(store.currentFile)] = 0;
    return true;
}

// Deletes the store files without writing what is pending in them: every number used in this run, and
// the numbers after it for as long as files of the prefix are there.
void DeleteStoreFiles(SectionStore& store)
{
    for (int number = 0; number < kSectionStoreMaxFiles; ++number) {
        const std::string path = StoreFilePath(store, number);
        if (path.empty())
            return;
        DiscardProfile(path);
        const bool exists = WorkFileExists(kStoreFileName, store.prefix.c_str(), number);
        if (!exists && number > store.currentFile)
            return;
        if (exists)
            std::remove(path.c_str());
    }
}

}  // namespace

bool SectionStoreHasSection(const std::string& name)
{
    return Store().index.contains(name);
}

bool SectionStoreWriteKey(UserInteraction* ui, const char* section, const char* key, const char* value)
{
    if (!section)
        return false;
    if (std::strchr(section, ';')) {
        ShowMessage(ui, kDatabaseErrorCaption, kMsgSemicolonInName, kIconStop);
        return false;
    }
    SectionStore& store = Store();
    if (store.currentPath.empty())
        ChoosePrefix(ui, store);
    const auto entry = store.index.find(std::string_view(section));
    const bool isNew = entry == store.index.end();
    const int fileNumber = isNew ? store.currentFile : entry->second;
    const bool ok = WriteProfileText(section, key, value, PathOfFile(store, fileNumber));
    store.written = true;
    if (!key) {
        if (!isNew)
            RemoveFromIndex(store, entry);
        return ok;
    }
    long& count = store.byteCounts[static_cast<size_t>(fileNumber)];
    if (isNew) {
        AddToIndex(store, section, fileNumber);
        count += static_cast<long>(std::strlen(section)) + 4;
    }
    if (!ok)
        return false;
    count += static_cast<long>(std::strlen(key) + (value ? std::strlen(value) : 0)) + 6;
    if (isNew && count > kSectionStoreFileLimit)
        return MoveToNextFile(ui, store);
    return true;
}

void SectionStoreClose(UserInteraction* ui)
{
    (void)ui;  // nothing to report: the files hold whatever was written, whatever their size
    SectionStore& store = Store();
    if (store.written)
        DeleteStoreFiles(store);
    else if (!store.currentPath.empty())
        FlushProfile(store.currentPath);
    const std::string prefix = store.prefix;
    store = SectionStore{};
    store.prefix = prefix;
}

int SectionStoreReadString(const char* section, const char* key, const char* defaultValue, std::string& out)
{
    SectionStore& store = Store();
    const auto entry = section ? store.index.find(std::string_view(section)) : store.index.end();
    if (entry == store.index.end()) {
        out = defaultValue ? defaultValue : "";
    } else {
        out = GetProfileText(section, key, defaultValue, PathOfFile(store, entry->second));
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
    }
    return static_cast<int>(out.size());
}

int SectionStoreReadInt(const char* section, const char* key, int defaultValue)
{
    SectionStore& store = Store();
    const auto entry = section ? store.index.find(std::string_view(section)) : store.index.end();
    if (entry == store.index.end())
        return defaultValue;
    return GetProfileInt(section, key, defaultValue, PathOfFile(store, entry->second));
}

int SectionStoreCount()
{
    return static_cast<int>(Store().order.size());
}

const char* SectionStoreSectionName(int n)
{
    const SectionStore& store = Store();
    if (n < 0 || static_cast<size_t>(n) >= store.order.size())
        return nullptr;
    return store.order[static_cast<size_t>(n)]->c_str();
}

std::string SectionStoreIndexText()
{
    const SectionStore& store = Store();
    std::string text(1, kIndexSeparator);
    for (const std::string* name : store.order) {
        text += *name;
        text += FormatText(";%u", static_cast<unsigned>(store.index.find(*name)->second));
        text += kIndexSeparator;
    }
    return text;
}

std::string SectionStoreFilePath(int fileNumber)
{
    return StoreFilePath(Store(), fileNumber);
}

void ResetSectionStore()
{
    Store() = SectionStore{};
}

}  // namespace vexa
