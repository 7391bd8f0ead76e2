// src/conversion/conversion_store.cpp: store state, names, lookups and single-entry operations.
#include "conversion/conversion_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "conversion/conversion_codes.h"
#include "conversion/sample_rates.h"
#include "document/app_globals.h"
#include "document/ini_reading.h"
#include "document/messages.h"
#include "document/tmats_attributes.h"
#include "document/work_folder.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "platform/wildcard.h"
#include "resources/string_table.h"
#include "toolkit/file_helpers.h"

namespace vexa {

namespace {

// Keeps measurement conversions as sections of numbered INI files in the working folder, and
// handles finding, creating, renaming, deleting, listing and commenting them. Most operations
// first go through FindConversionFileIn, which walks the numbered files from the index remembered
// in the shared ConversionStore and yields either the file holding the entry or the one a new
// entry belongs in. Values pass through the INI cache, so code that measures, reads or copies a
// file directly has to flush or sync it first. A comment sits either in the entry's COM key or in
// a separate file, and readers try them in that order.
constexpr int kMsgUnableTo = 313;  // "Unable to %s %s"

// A line feed is not in the set: header lines are cut at it before they get here, and
// IsValidConversionName refuses it by itself.
bool IsTrimmedByIni(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The dates an entry made from the defaults carries; two-digit years for the 1996 edition.
std::string DateNowText(bool withTime)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Editions before 1997 get the short year: 5 March 2024 becomes 03-05-24 there and 03-05-2024
    // from 1997 on. With the time 14:07:09 the text goes on with -14-07-09.
    const bool shortYear = Globals().documentEdition < 1997;
    const int year = shortYear ? (local.tm_year + 1900) % 100 : local.tm_year + 1900;
    std::string text = shortYear ? FormatText("%2.2d-%2.2d-%2.2d", local.tm_mon + 1, local.tm_mday, year)
                                 : FormatText("%2.2d-%2.2d-%4.4d", local.tm_mon + 1, local.tm_mday, year);
    if (withTime)
        text += FormatText("-%2.2d-%2.2d-%2.2d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// True when |path| is a regular file that can be read. Pending INI writes go to disk first, so that a
// store file that so far lives only in the INI cache counts as existing.
bool StoreFileExists(const std::string& path)
{
    FlushProfile(path);
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

// The size of an existing store file with its pending writes, -1 when it cannot be measured.
long StoreFileSize(const std::string& path)
{
    FlushProfile(path);
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0)
        return -1;
    return static_cast<long>(info.st_size);
}

// Asks for the keys rather than the header, so a section left with a bare header counts as absent
// and its name can be given a new entry.
bool SectionHasKeys(const std::string& name, const std::string& path)
{
    return !ProfileKeyNames(name.c_str(), path).empty();
}

// Unequal lengths settle the answer before upper-case copies are built.
bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && UpperCaseName(a) == UpperCaseName(b);
}

// The first file from 0 to |lastMissing| that is missing or below the size limit: where a new entry goes.
std::string FileForNewEntry(const std::string& folder, long lastMissing)
{
    std::string path;
    // The caller passes a number whose file it found missing, so the loop ends there at the
    // latest. With files 0 and 1 at 30000 and 12000 bytes, file 0 is not below the limit and file
    // 1 is chosen.
    for (long i = 0; i <= lastMissing; ++i) {
        path = folder + ConversionFileName(i);
        if (!StoreFileExists(path))
            return path;
        const long size = StoreFileSize(path);
        if (size >= 0 && size < kConversionFileLimit)
            return path;
    }
    return path;
}

bool WriteKey(const std::string& name, const char* key, const std::string& value, const std::string& path)
{
    return WriteConversionValue(name, key, value, path);
}

// A setting of the program section of the user INI file.
std::string Setting(const char* key, const char* defaultValue)
{
    const AppGlobals& globals = Globals();
    if (globals.iniPath.empty())
        return defaultValue;
    return ReadProfileCString(globals.sectionName.c_str(), key, defaultValue, globals.iniPath);
}

// The keys of a new entry, in the order the defaults are written.
bool WriteDefaultKeys(const std::string& name, bool markAsTemplate, const std::string& path)
{
    // Each write stands to the left of "&& ok", so one failed key does not keep the later ones
    // from being written, yet the failure still reaches the result.
    bool ok = true;
    if (markAsTemplate)
        ok = WriteKey(name, kKeyEuTemplate, "1", path) && ok;
    // An empty or missing setting leaves the key out of the entry altogether, unlike BFM and DCT,
    // which fall back to a fixed value.
    const auto writeSetting = [&](const char* key, const char* setting) {
        const std::string value = Setting(setting, "");
        if (!value.empty())
            ok = WriteKey(name, key, value, path) && ok;
    };
    writeSetting("TRD4", "CTRD4");
    ok = WriteKey(name, "TRD5", DateNowText(false), path) && ok;
    // The setting's name is the key with a C in front: POC1 is taken from CPOC1.
    for (const char* key : {"POC1", "POC2", "POC3", "POC4"})
        writeSetting(key, (std::string("C") + key).c_str());
    writeSetting("MN4", "CMN4");
    ok = WriteKey(name, "BFM", Setting("CBFM", "UNS"), path) && ok;
    if (Globals().checkSampleRates != 0)
        ok = WriteKey(name, "SR", CalcSampleRate(name), path) && ok;
    ok = WriteKey(name, "CRT", DateNowText(true), path) && ok;
    const std::string type = Setting("CDCT", "NON");
    ok = WriteKey(name, "DCT", type, path) && ok;
    // The type comes from the user's INI file, so it is compared without regard to case. Only this
    // type needs the four further keys.
    if (SameName(type, "COE")) {
        ok = WriteKey(name, "CO1", "N", path) && ok;
        ok = WriteKey(name, "CO\\N", "1", path) && ok;
        ok = WriteKey(name, "CO", "0.0", path) && ok;
        ok = WriteKey(name, "CO-1", "1.0", path) && ok;
    }
    return ok;
}

// Store files as (number, path), read from the folder listing in ascending number order.
std::vector<std::pair<long, std::string>> ListStoreFiles(const std::string& folder)
{
    std::vector<std::pair<long, std::string>> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(error) || !WildcardMatch(kConversionFilePattern, name))
            continue;
        // The number starts after the six characters of "[vexa]", and strtol stops at the dot:
        // "[vexa]00000012.C_O" gives 12. Sorting by this number makes the last element the
        // highest-numbered file, which CompactConversionFiles relies on.
        files.emplace_back(std::strtol(name.c_str() + 6, nullptr, 10), entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every number from 0 to the highest gets a file; a missing one is created empty.
void FillNumberGaps(const std::string& folder, const std::vector<std::pair<long, std::string>>& files)
{
    if (files.size() < 2)
        return;
    // The first number not yet accounted for. With files 0 and 3, file 0 moves it to 1, then files
    // 1 and 2 are created and it becomes 4.
    long expected = 0;
    for (const auto& [number, path] : files) {
        for (; expected < number; ++expected) {
            FileStream made = FileStream::Open(folder + ConversionFileName(expected), "w");
            (void)made.Close();
        }
        // The maximum keeps the count from stepping back when two file names yield the same
        // number.
        expected = std::max(expected, number + 1);
    }
}

// A file that was not there counts as removed: remove answers false for it but sets no error.
bool RemoveFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::remove(path, error) || !error;
}

// The name of a section header line as the INI functions read it (from the first '[' to the last ']',
// trimmed); false for any other line.
bool HeaderName(std::string_view line, std::string_view& name)
{
    // The result is a view into the caller's line, so it is valid only until those bytes change.
    while (!line.empty() && IsTrimmedByIni(line.front()))
        line.remove_prefix(1);
    const std::size_t close = line.rfind(']');
    if (line.empty() || line.front() != '[' || close == std::string_view::npos || close == 0)
        return false;
    name = line.substr(1, close - 1);
    while (!name.empty() && IsTrimmedByIni(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && IsTrimmedByIni(name.back()))
        name.remove_suffix(1);
    return true;
}

// Gives the section spelled |oldName| in store file |path| the header of |newName|, keeping its line end.
// A name may hold ']', so "[A]B]" begins like the header of A: the header is found by its whole name.
bool RenameSectionHeader(const std::string& path, const std::string& oldName, const std::string& newName)
{
    // The file is read and replaced as raw bytes, past the INI functions, so their pending writes
    // have to be settled before it is opened.
    SyncProfileBeforeFileAccess(path, true);
    std::string bytes;
    FileStream file = FileStream::Open(path, "rb");
    char buffer[1 << 15];
    for (std::size_t got; file && (got = std::fread(buffer, 1, sizeof buffer, file.Get())) > 0;)
        bytes.append(buffer, got);
    if (!file || std::ferror(file.Get()) != 0)
        return false;
    (void)file.Close();
    for (std::size_t begin = 0; begin < bytes.size();) {
        std::size_t end = bytes.find('\n', begin);
        end = end == std::string::npos ? bytes.size() : end;
        std::size_t lineEnd = end;
        // A CR before the line feed is left out of the replaced range, so the line keeps its CR LF
        // or plain LF. A last line without a line feed ends at the end of the text.
        if (lineEnd > begin && bytes[lineEnd - 1] == '\r')
            --lineEnd;
        std::string_view name;
        // The comparison is exact in case, so the caller must pass the name as the file spells it.
        // The first matching header is changed and the search ends, since the replacement makes
        // the positions and the view out of date.
        if (HeaderName(std::string_view(bytes).substr(begin, lineEnd - begin), name) && name == oldName) {
            bytes.replace(begin, lineEnd - begin, "[" + newName + "]");
            return ReplaceProfileFile(path, bytes);
        }
        begin = end + 1;
    }
    return false;
}

// Writes |bytes| into the work file |path| in full; false when it could not be.
bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    FileStream file = FileStream::Open(path, "wb");
    bool ok = static_cast<bool>(file) && file.Write(bytes);
    // Close stands first so that it runs even after a failed write. Its own failure counts too,
    // because buffered bytes may only reach the disk at that point.
    ok = file.Close() && ok;
    // A partly written file is removed, so that it cannot be read later as a whole comment.
    if (!ok)
        RemoveFile(path);
    return ok;
}

}  // namespace

ConversionStore& TheConversionStore()
{
    static ConversionStore store;
    return store;
}

void ResetConversionStore()
{
    // Assigns into the one existing object, so references obtained from TheConversionStore earlier
    // stay valid and see the fresh state.
    TheConversionStore() = ConversionStore{};
}

bool IsValidConversionName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxConversionNameLength)
        return false;
    if (IsTrimmedByIni(name.front()) || IsTrimmedByIni(name.back()))
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

std::string ReadConversionValue(const std::string& name, const char* key, const char* defaultValue,
                                const std::string& path)
{
    // Checking for the key first tells a missing key from one stored with an empty value: only the
    // former gives the default, which is returned without decoding. A null default becomes an
    // empty text.
    if (!ProfileKeyExists(name.c_str(), key, path))
        return defaultValue ? defaultValue : "";
    return std::string(DecodeConversionValue(GetProfileText(name.c_str(), key, "", path)));
}

bool WriteConversionValue(const std::string& name, const char* key, std::string_view value, const std::string& path)
{
    return WriteProfileText(name.c_str(), key, EncodeConversionValue(value).c_str(), path);
}

std::string ConversionCommentFileName(std::string_view name, bool editing)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string fileName = "[vexa]";
    for (const char c : UpperCaseName(name)) {
        // Without the unsigned type, a byte above 0x7F could be negative and index outside the
        // digit table. "Ab" is upper-cased to the bytes 41 and 42 and gives "[vexa]4142.C_COM".
        const auto byte = static_cast<unsigned char>(c);
        fileName.push_back(kHex[byte >> 4]);
        fileName.push_back(kHex[byte & 0x0F]);
    }
    fileName += editing ? ".C_COMtmp" : ".C_COM";
    return fileName;
}

std::string ConversionFileName(long number)
{
    return FormatText(kConversionFileFormat, number);
}

long CountConversionFiles(const std::string& folder)
{
    long count = 0;
    while (!folder.empty() && StoreFileExists(folder + ConversionFileName(count)))
        ++count;
    return count;
}

bool FindConversionFileIn(const std::string& name, const std::string& folder, std::string* path,
                          std::string* fileName)
{
    if (folder.empty()) {  // no working folder: nothing is looked up in the current directory
        if (path)
            path->clear();
        if (fileName)
            fileName->clear();
        return false;
    }
    // A reference, so moving through the files also updates the remembered index. After a hit it
    // stays on that file, and repeated lookups of one entry begin where it lies.
    long& index = TheConversionStore().cachedFileIndex;
    const long start = index;
    bool wrapped = false;
    long lastMissing = 0;
    std::string found;
    // Runs from the remembered file to the first missing number, then once more from 0 up to the
    // start. With files 0 to 4 and a start at 2, the order is 2, 3, 4, missing 5, 0, 1, and the
    // loop stops on reaching 2 again.
    for (;;) {
        if (wrapped && index == start)
            break;
        const std::string candidate = folder + ConversionFileName(index);
        if (!StoreFileExists(candidate)) {
            lastMissing = index;
            index = 0;
            // A second missing number ends the search. This happens when the remembered index lies
            // beyond the set: with files 0 to 2 and a start at 5, number 5 is missing, 0 to 2 are
            // searched, and 3 becomes the last missing number.
            if (wrapped)
                break;
            wrapped = true;
            continue;
        }
        if (SectionHasKeys(name, candidate)) {
            found = candidate;
            break;
        }
        ++index;
    }
    // A search without a hit has passed at least one missing number, so lastMissing is a proper
    // bound for choosing the new entry's file.
    const std::string result = found.empty() ? FileForNewEntry(folder, lastMissing) : found;
    if (path)
        *path = result;
    if (fileName)
        *fileName = PathFileName(result);
    return !found.empty();
}

bool FindConversionFile(const std::string& name, std::string* path, std::string* fileName)
{
    return FindConversionFileIn(name, WorkFolderPath(), path, fileName);
}

bool EnsureConversionEntry(const std::string& name, std::string* path)
{
    // An existing entry passes through unchanged and is not marked as a template. The second
    // lookup then supplies the path in both cases.
    if (!CreateConversionFromDefaults(name, true))
        return false;
    return FindConversionFile(name, path);
}

bool CreateConversionFromDefaults(const std::string& name, bool markAsTemplate)
{
    if (!IsValidConversionName(name) || WorkFolderPath().empty())
        return false;
    std::string path;
    // When the entry is not found, the lookup has still filled the path with the file a new entry
    // goes into, and the default keys are written there.
    if (FindConversionFile(name, &path))
        return true;
    bool ok = WriteDefaultKeys(name, markAsTemplate, path);
    ok = FlushProfile(path) && ok;
    // The comment comes after the flushed keys, because SetConversionComment looks the entry up by
    // name and weighs the size of its file, which should include them.
    if (ok)
        BuildDefaultEuComment(name);
    return ok;
}

bool RenameConversion(UserInteraction* owner, const std::string& newName, const std::string& oldName)
{
    (void)owner;
    std::string path;
    // Only identical spellings are refused, so a rename that changes nothing but the case goes
    // ahead. The lookup stands last because it also fills the path used below.
    if (newName == oldName || !IsValidConversionName(newName) || !FindConversionFile(oldName, &path))
        return false;
    // Lookups ignore case but RenameSectionHeader does not, so the spelling in the file is fetched
    // first. If the entry is stored as "Temp" and asked for as "TEMP", the header searched for is
    // "Temp".
    std::string spelled = oldName;
    for (const std::string& section : ProfileSectionNames(path)) {
        if (SameName(section, oldName)) {
            spelled = section;
            break;
        }
    }
    // The header is changed before the comment file is touched, so a failure here leaves both
    // under the old name.
    if (!RenameSectionHeader(path, spelled, newName))
        return false;
    const std::string folder = WorkFolderPath();
    const std::string oldComment = folder + ConversionCommentFileName(oldName, false);
    const std::string newComment = folder + ConversionCommentFileName(newName, false);
    std::error_code error;
    // Names that differ only in case share one comment file, so there is nothing to move for them.
    if (oldComment != newComment && std::filesystem::exists(oldComment, error))
        std::filesystem::rename(oldComment, newComment, error);
    return true;
}

void DeleteConversion(const std::string& name)
{
    std::string path;
    if (!FindConversionFile(name, &path))
        return;
    // A null key removes the whole section, not a single value.
    WriteProfileText(name.c_str(), nullptr, nullptr, path);
    RemoveFile(WorkFolderPath() + ConversionCommentFileName(name, false));
}

int ListConversionNames(long fileNumber, std::vector<std::string>* names)
{
    if (names == nullptr)
        return 0;
    names->clear();
    const std::string folder = WorkFolderPath();
    if (fileNumber >= 0) {
        const std::string path = folder + ConversionFileName(fileNumber);
        if (folder.empty() || !StoreFileExists(path))
            return -1;
        *names = ProfileSectionNames(path);
        return static_cast<int>(names->size());
    }
    // The scan ends at the first missing number, so it depends on the gap-free numbering. Without
    // a working folder it does not start, and the count is 0.
    for (long i = 0; !folder.empty(); ++i) {
        const std::string path = folder + ConversionFileName(i);
        if (!StoreFileExists(path))
            break;
        for (std::string& name : ProfileSectionNames(path))
            names->push_back(std::move(name));
    }
    return static_cast<int>(names->size());
}

bool HasConversions()
{
    std::vector<std::string> names;
    for (long file = 0;; ++file) {
        const int count = ListConversionNames(file, &names);
        // A count of 0 means an empty file, so the next one is tried. A missing file gives -1,
        // which ends the loop with false, and so does a missing working folder.
        if (count != 0)
            return count > 0;
    }
}

void CompactConversionFiles(UserInteraction* owner)
{
    const std::string folder = WorkFolderPath();
    if (folder.empty())
        return;
    // The sizes below are read straight from disk, so a file whose contents were still only in the
    // cache would look empty and be overwritten.
    FlushAllProfiles();
    FillNumberGaps(folder, ListStoreFiles(folder));
    // Listed again so that the empty files just made for the gaps take part. With files 0 and 2,
    // file 1 is created, then receives the contents of 2, and 2 is removed.
    std::vector<std::pair<long, std::string>> files = ListStoreFiles(folder);
    if (files.size() < 2)
        return;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& target = files[i].second;
        struct stat info{};
        if (::stat(target.c_str(), &info) != 0)  // every pending write went out above
            break;
        const long size = static_cast<long>(info.st_size);
        // The last file has none behind it to take contents from, so it stays even when empty.
        // This also keeps the target from being the element that pop_back removes.
        if (size != 0 || i + 1 >= files.size())
            continue;
        const std::string last = files.back().second;
        SyncProfileBeforeFileAccess(target, true);
        SyncProfileBeforeFileAccess(last, true);
        // The source is removed only after a successful copy, so stopping here leaves its contents
        // in place.
        if (!CopyFileChecked(owner, last, target))
            return;
        RemoveFile(last);
        files.pop_back();
    }
}

std::string GetConversionComment(const std::string& name, const std::string& folder, bool editing)
{
    if (folder.empty())
        return {};
    std::string ini = folder + kConversionScratch;
    // The result can be ignored: without an entry the path names the file for a new one, the COM
    // key is missing there, and the comment file is tried next.
    if (!editing)
        (void)FindConversionFileIn(name, folder, &ini, nullptr);
    std::string text = ReadConversionValue(name, "COM", "", ini);
    if (text.empty()) {
        const std::string commentPath = folder + ConversionCommentFileName(name, editing);
        FileStream file = FileStream::Open(commentPath, "rb");
        if (file) {
            char buffer[8192];
            for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.Get())) > 0;)
                text.append(buffer, got);
        }
    }
    // Both places hold the text with escaped line breaks, so one conversion serves for either.
    UnescapeNewlines(text);
    return text;
}

bool SetConversionComment(UserInteraction* owner, const std::string& name, const std::string& text, bool editing)
{
    const std::string folder = WorkFolderPath();
    if (folder.empty())
        return false;
    std::string ini = folder + kConversionScratch;
    if (!editing)
        (void)FindConversionFile(name, &ini);
    std::string escaped = text;
    EscapeNewlines(escaped);
    // The old comment is removed from both places before the size is taken. Otherwise its bytes
    // would count against the new text, or a leftover COM key would hide a new comment file from
    // GetConversionComment.
    WriteProfileText(name.c_str(), "COM", nullptr, ini);
    const std::string commentPath = folder + ConversionCommentFileName(name, editing);
    RemoveFile(commentPath);
    // Measuring also flushes the removal above. A file that cannot be measured, such as one not
    // yet created, counts as 0 bytes.
    const long size = std::max(StoreFileSize(ini), 0L);
    // With 29000 bytes in the file, 1000 more bytes of escaped text still fit as a key, while 1200
    // would make 30200 and go to the comment file.
    if (static_cast<long>(escaped.size()) + size > kConversionFileLimit) {
        if (WriteWholeFile(commentPath, escaped))
            return true;
        DisplayErrorMessage(owner, kMsgUnableTo, kCaptionVexaError, kButtonsOk | kIconExclamation,
                            "write the comment file", commentPath);
        return false;
    }
    // An empty comment is complete once both old places are cleared, so no key is written for it.
    return escaped.empty() || WriteKey(name, "COM", escaped, ini);
}

void BuildDefaultEuComment(const std::string& name)
{
    const std::string& ini = Globals().iniPath;
    if (ini.empty())
        return;
    const int count = GetProfileInt("EUComment", "C", 0, ini);
    std::string text;
    for (int n = 0; n < count; ++n) {
        const std::string enabled = ReadProfileCString("EUComment", FormatText("E%d", n).c_str(), "", ini);
        // The match is exact, so "yes" or "1" leaves the line out. With C=2, E0=Yes, S0=A, D0=B
        // and E1=No, the text is "A: B" and a CR LF.
        if (enabled != "Yes")
            continue;
        text += ReadProfileCString("EUComment", FormatText("S%d", n).c_str(), "", ini);
        text += ": ";
        text += ReadProfileCString("EUComment", FormatText("D%d", n).c_str(), "", ini);
        text += "\r\n";
    }
    if (!text.empty())
        (void)SetConversionComment(nullptr, name, text, false);
}

}  // namespace vexa
