// src/conversion/conversion_edit.cpp: the editing scratch of one conversion, its tag pairs and choice lists.
#include "conversion/conversion_edit.h"

#include <filesystem>
#include <system_error>

#include "conversion/conversion_codes.h"
#include "conversion/conversion_store.h"
#include "document/work_folder.h"
#include "platform/ini_file.h"
#include "resources/string_table.h"

namespace vexa {

namespace {

constexpr std::size_t kMaxVexaCmdLength = 499;

// A byte copy of |source| over |destination| without a message; pending INI writes of both go first and
// the cached copy of the destination is dropped.
bool CopySilently(const std::string& source, const std::string& destination)
{
    if (source.empty() || destination.empty())
        return false;
    SyncProfileBeforeFileAccess(source, false);
    SyncProfileBeforeFileAccess(destination, true);
    std::error_code error;
    std::filesystem::copy_file(source, destination, std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

bool RegularFileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

void RemoveIfPresent(const std::string& path)
{
    DiscardProfile(path);
    std::error_code error;
    std::filesystem::remove(path, error);
}

std::string ScratchPath()
{
    const std::string folder = WorkFolderPath();
    return folder.empty() ? std::string() : folder + kConversionScratch;
}

// The file the tag pairs are read from and written to: the scratch while it exists, else the store file.
bool VexaCmdFile(const std::string& name, std::string* path)
{
    const std::string scratch = ScratchPath();
    if (!scratch.empty() && RegularFileExists(scratch)) {
        *path = scratch;
        return true;
    }
    return FindConversionFile(name, path);
}

// Calls |visit| (name, value) for each "name=value" pair of a VexaCmd list, pairs separated by blanks.
template <typename Visit>
void ForEachPair(std::string_view list, Visit visit)
{
    std::size_t at = 0;
    while (at < list.size()) {
        const std::size_t end = std::min(list.find(' ', at), list.size());
        const std::string_view pair = list.substr(at, end - at);
        if (!pair.empty()) {
            const std::size_t eq = pair.find('=');
            if (eq == std::string_view::npos)
                visit(pair, std::string_view());
            else
                visit(pair.substr(0, eq), pair.substr(eq + 1));
        }
        at = end + 1;
    }
}

bool HasBlankOrEquals(std::string_view text)
{
    return text.find_first_of(" \t=") != std::string_view::npos;
}

}  // namespace

bool BeginConversionEdit(UserInteraction* owner, const std::string& name, bool* needsSaving)
{
    if (name.empty()) {
        (void)ShowMessage(owner, LoadResString(kCaptionInternalError), "ERROR: No measurement name", kIconStop);
        return false;
    }
    std::string path;
    if (!EnsureConversionEntry(name, &path))
        return false;
    const std::string mark = ReadConversionValue(name, kKeyEuTemplate, "0", path);
    if (needsSaving != nullptr)
        *needsSaving = LeadingInteger(mark) != 0;
    WriteProfileText(name.c_str(), kKeyEuTemplate, nullptr, path);
    FlushProfile(path);
    return CopyConversionToScratch(name, name);
}

bool CopyConversionToScratch(const std::string& source, const std::string& target)
{
    const std::string folder = WorkFolderPath();
    const std::string scratch = ScratchPath();
    if (folder.empty())
        return false;
    std::string sourcePath;
    if (!FindConversionFile(source, &sourcePath))
        return false;
    if (EqualConversionNames(source, target)) {
        if (!CopySilently(sourcePath, scratch))
            return false;
    } else {
        // The target's own file, with the target's section holding the source's keys in their order.
        std::string targetPath;
        if (!FindConversionFile(target, &targetPath) || !CopySilently(targetPath, scratch))
            return false;
        for (const std::string& key : ProfileKeyNames(target.c_str(), scratch))
            WriteProfileText(target.c_str(), key.c_str(), nullptr, scratch);
        const std::vector<std::string> keys = ProfileKeyNames(source.c_str(), sourcePath);
        if (keys.empty())
            return false;
        for (const std::string& key : keys) {
            const std::string value = GetProfileText(source.c_str(), key.c_str(), "", sourcePath);
            if (!WriteProfileText(target.c_str(), key.c_str(), value.c_str(), scratch))
                return false;
        }
        if (!FlushProfile(scratch))
            return false;
    }
    const std::string sourceComment = folder + ConversionCommentFileName(source, false);
    const std::string targetCopy = folder + ConversionCommentFileName(target, true);
    if (RegularFileExists(sourceComment))
        return CopySilently(sourceComment, targetCopy);
    RemoveIfPresent(targetCopy);
    return true;
}

bool CommitConversionEdit(const std::string& name)
{
    const std::string folder = WorkFolderPath();
    std::string path;
    if (folder.empty() || !FindConversionFile(name, &path))
        return false;
    const std::string scratch = folder + kConversionScratch;
    if (!FlushProfile(scratch) || !RegularFileExists(scratch) || !CopySilently(scratch, path))
        return false;
    const std::string copy = folder + ConversionCommentFileName(name, true);
    const std::string comment = folder + ConversionCommentFileName(name, false);
    if (RegularFileExists(copy)) {
        if (!CopySilently(copy, comment))
            return false;
        RemoveIfPresent(copy);
    } else {
        RemoveIfPresent(comment);
    }
    return true;
}

void EndConversionEdit(const std::string& name)
{
    const std::string folder = WorkFolderPath();
    if (folder.empty())
        return;
    RemoveIfPresent(folder + kConversionScratch);
    RemoveIfPresent(folder + ConversionCommentFileName(name, true));
}

bool GetVexaCmdValue(const std::string& name, const std::string& pair, std::string* value, std::size_t size)
{
    std::string path;
    if (!VexaCmdFile(name, &path))
        return false;
    std::string list = GetProfileText(name.c_str(), kKeyVexaCmd, "", path);
    if (list.size() > kMaxVexaCmdLength)
        list.resize(kMaxVexaCmdLength);
    bool found = false;
    ForEachPair(list, [&](std::string_view key, std::string_view text) {
        if (!found && key == pair) {
            found = true;
            if (value != nullptr)
                *value = std::string(text.substr(0, size));
        }
    });
    return found;
}

bool SetVexaCmdValue(const std::string& name, const std::string& pair, const std::string& value)
{
    if (pair.empty() || HasBlankOrEquals(pair) || HasBlankOrEquals(value))
        return false;
    std::string path;
    if (!VexaCmdFile(name, &path) || ProfileKeyNames(name.c_str(), path).empty())
        return false;
    const std::string list = GetProfileText(name.c_str(), kKeyVexaCmd, "", path);
    std::string rebuilt;
    std::size_t at = 0;
    while (at < list.size()) {
        const std::size_t end = std::min(list.find(' ', at), list.size());
        const std::string_view item = std::string_view(list).substr(at, end - at);
        if (!item.empty() && item.substr(0, item.find('=')) != pair) {
            if (!rebuilt.empty())
                rebuilt += ' ';
            rebuilt.append(item);
        }
        at = end + 1;
    }
    if (!value.empty()) {
        if (!rebuilt.empty())
            rebuilt += ' ';
        rebuilt += pair + "=" + value;
    }
    return WriteProfileText(name.c_str(), kKeyVexaCmd, rebuilt.empty() ? nullptr : rebuilt.c_str(), path);
}

TaggedComment SplitTaggedComment(const std::string& comment)
{
    static constexpr std::string_view kOpen = "[VEXA:";
    TaggedComment result;
    if (comment.compare(0, kOpen.size(), kOpen) == 0) {
        const std::size_t close = comment.find(']', kOpen.size());
        if (close != std::string::npos) {
            result.tagged = true;
            result.tag = comment.substr(kOpen.size(), close - kOpen.size());
            result.text = comment.substr(close + 1);
            return result;
        }
    }
    result.text = comment;
    return result;
}

std::string JoinTaggedComment(const std::string& tag, const std::string& text)
{
    return tag.empty() ? text : "[VEXA:" + tag + "]" + text;
}

std::vector<std::string> BinaryFormatList(int edition)
{
    std::vector<std::string> list = {"INTeger", "UNSigned Binary"};
    if (edition >= 2000) {
        list.emplace_back("SIG - Sign And Magnitude (+=0)");
        list.emplace_back("SIM - Sign And Magnitude (+=1)");
    } else {
        list.emplace_back("SIGn And Magnitude");
    }
    list.emplace_back("ONE's Complement");
    list.emplace_back("TWO's Complement");
    list.emplace_back("OFFset Binary");
    if (edition > 1996)
        list.emplace_back("FPT - Float");
    if (edition >= 2000)
        list.emplace_back("BCD - Binary Coded Decimal");
    if (edition >= 2007)
        list.emplace_back("BWT - Bit Weight");
    list.emplace_back("OTHer");
    return list;
}

std::vector<std::string> ConversionTypeList(int edition)
{
    std::vector<std::string> list = {"NON - None", "PRS - Pair Set", "COE - Coefficients"};
    if (edition >= 2007)
        list.emplace_back("NPC - Coefficients (Negative Powers of X)");
    list.emplace_back("DER - Derived");
    list.emplace_back("DIS - Discrete");
    if (edition > 1996) {
        list.emplace_back("BTM - 1553 Time");
        list.emplace_back("PTM - PCM Time");
    }
    for (const char* entry : {"VOI - Voice", "VID - Video", "SP  - Special Processing", "OTH - Other"})
        list.emplace_back(entry);
    return list;
}

std::vector<std::string> LinkTypeList()
{
    return {"ANAlog", "PCM", "PAM", "OTHer"};
}

int FindEntryByPrefix(const std::vector<std::string>& list, const std::string& prefix)
{
    if (prefix.empty())
        return -1;
    const std::string wanted = UpperCaseName(prefix);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].size() >= prefix.size() && UpperCaseName(std::string_view(list[i]).substr(0, prefix.size())) == wanted)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace vexa

namespace vexa {

std::vector<std::string> ClassificationList(int edition)
{
    const bool old = edition <= 1996;
    std::vector<std::string> list;
    struct Group {
        const char* suffix;
        const char* title;
        const char* oldOther;
    };
    const Group groups[] = {{"", "", "OTH "}, {"R", " (TM)", "OTHR"}, {"E", " (EU)", "OTHE"}, {"B", " (TM & EU)", "OTHB"}};
    for (const Group& group : groups) {
        const std::pair<const char*, const char*> levels[] = {
            {"U", "Unclassified"}, {"C", "Confidential"}, {"S", "Secret"}, {"T", "Top Secret"}};
        for (const auto& [letter, title] : levels) {
            std::string code = std::string(letter) + group.suffix;
            code.resize(4, ' ');
            list.push_back(code + " - " + title + group.title);
        }
        std::string other = old ? std::string(group.oldOther) : std::string("O") + group.suffix;
        other.resize(4, ' ');
        list.push_back(other + " - Other" + group.title);
    }
    return list;
}

}  // namespace vexa

namespace vexa {

void FloatFormatTable(int edition, std::vector<std::string>* names, std::vector<std::string>* codes)
{
    struct Format {
        const char* name;
        const char* code;
        int since;
    };
    static constexpr Format kFormats[] = {
        {"IEEE 754 Single Precision", "IEEE_32", 0},     {"IEEE 754 Double Precision", "IEEE_64", 0},
        {"MIL STD 1750A Single Precision", "1750A_32", 0}, {"MIL STD 1750A Double Precision", "1750A_48", 0},
        {"DEC Single Precision", "DEC_32", 0},           {"DEC Double Precision", "DEC_64", 0},
        {"DEC \"G\" Double Precision", "DEC_64G", 2009}, {"IBM Single Precision", "IBM_32", 0},
        {"IBM Double Precision", "IBM_64", 0},           {"TI Single Precision", "TI_32", 0},
        {"TI Extended Precision", "TI_40", 0},
    };
    if (names)
        names->clear();
    if (codes)
        codes->clear();
    for (const Format& format : kFormats) {
        if (edition < format.since)
            continue;
        if (names)
            names->emplace_back(format.name);
        if (codes)
            codes->emplace_back(format.code);
    }
}

}  // namespace vexa
