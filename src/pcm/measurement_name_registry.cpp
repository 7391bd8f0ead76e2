// src/pcm/measurement_name_registry.cpp: the registry of measurement names per data link of the open document.
#include "pcm/measurement_name_registry.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>

#include "document/app_globals.h"
#include "document/data_links.h"
#include "document/messages.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "resources/string_table.h"
#include "toolkit/row_table.h"

namespace vexa {

namespace {

constexpr int kMsgNameInOtherStream = 455;
constexpr int kMsgSharedNamesFound = 456;
constexpr int kMsgSharedNameChange = -457;

[[nodiscard]] char FoldedChar(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Names hashed and compared as folded to lower case, without making the folded copy.
struct FoldedHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const
    {
        std::size_t hash = 14695981039346656037ull;
        for (const char c : name)
            hash = (hash ^ static_cast<unsigned char>(FoldedChar(c))) * 1099511628211ull;
        return hash;
    }
};
struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const
    {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldedChar(x) == FoldedChar(y); });
    }
};

struct MeasurementNameRegistry {
    // Each name as first written, with the number of its data link; names compare without regard to
    // case. Tens of thousands of names are registered at every open, so lookups are hashed.
    std::unordered_map<std::string, int, FoldedHash, FoldedEqual> names;
    RowTable undo{2};                                         // rows removed during the edit
    std::set<std::string> added;                              // names added during the edit (folded)
    bool check = true;
};

MeasurementNameRegistry& Registry()
{
    static MeasurementNameRegistry registry;
    return registry;
}

[[nodiscard]] std::string FoldedName(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        c = FoldedChar(c);
    return folded;
}

// The measurement-name code prefixes of a link group letter.
bool IsNameCode(char letter, std::string_view code)
{
    const auto startsWith = [code](std::string_view head) {
        return code.size() >= head.size() && EqualNoCase(code.substr(0, head.size()), head);
    };
    if (letter == 'S')
        return startsWith("TMN-") || startsWith("HMN-") || startsWith("SMN-");
    return startsWith("MN-");
}

// Reads the names of one link group file; false when the user cancelled meanwhile.
bool ReadNamesWithReader(UserInteraction* ui, char letter, const std::string& fileName,
                         std::vector<std::string>& names)
{
    FileStream file = OpenWorkFile("%s", "r", fileName.c_str());
    std::string command;
    std::string code;
    std::string value;
    while (file && Reader().NextCommand(file, command)) {
        TmatsReader::SplitCommand(command, nullptr, &code, &value);
        if (IsNameCode(letter, code) && !value.empty())
            names.push_back(value);
        if (CancelRequested(ui))
            return false;
    }
    return true;
}

// The name of one work-file line "PREFIX\\CODE:value;" when its code is a name code of |letter|; empty
// otherwise. False when the line is not one whole command.
bool NameOfLine(char letter, std::string_view line, std::string& name)
{
    name.clear();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    if (line.empty())
        return true;
    if (line.back() != ';')
        return false;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return true;
    const size_t slash = line.substr(0, colon).find('\\');
    const std::string_view code = line.substr(slash == std::string_view::npos ? 0 : slash + 1,
                                              colon - (slash == std::string_view::npos ? 0 : slash + 1));
    if (!IsNameCode(letter, code))
        return true;
    std::string_view value = line.substr(colon + 1, line.size() - colon - 2);
    while (!value.empty() && value.back() == ' ')
        value.remove_suffix(1);
    name.assign(value);
    return true;
}

// Reads the names of one link group file; false when the user cancelled meanwhile. Work files hold one
// command per line (line breaks inside values are stored escaped), so the lines are scanned directly;
// a file with a command over several lines is read with the command reader instead.
bool ReadNamesFromFile(UserInteraction* ui, char letter, const std::string& fileName, std::vector<std::string>& names)
{
    FileStream file = OpenWorkFile("%s", "r", fileName.c_str());
    if (!file)
        return true;
    const size_t first = names.size();
    char* line = nullptr;
    size_t capacity = 0;
    std::string name;
    bool whole = true;
    for (ssize_t length; whole && (length = ::getline(&line, &capacity, file.Get())) >= 0;) {
        whole = NameOfLine(letter, std::string_view(line, static_cast<size_t>(length)), name);
        if (!name.empty())
            names.push_back(name);
    }
    std::free(line);
    if (CancelRequested(ui))
        return false;
    if (whole)
        return true;
    names.resize(first);
    return ReadNamesWithReader(ui, letter, fileName, names);
}

// The groups that hold a link's measurement names, in the order they are looked for.
constexpr char kMeasurementGroupLetters[] = "DBS";

// ReadDataLinkMeasurementNames telling a cancel apart: false when the user cancelled. The group is
// looked up in |index| (made over kMeasurementGroupLetters) when given, else searched.
bool ReadLinkNames(UserInteraction* ui, std::string_view linkName, std::vector<std::string>& names,
                   const DataLinkIndex* index)
{
    names.clear();
    if (linkName.empty())
        return true;
    for (const char letter : std::string_view(kMeasurementGroupLetters)) {
        const int n = index != nullptr ? index->Find(letter, linkName) : FindDataLink(ui, letter, linkName);
        std::string fileName;
        if (n >= 1 && DataLinkFileName(letter, n, &fileName))
            return ReadNamesFromFile(ui, letter, fileName, names);
    }
    return true;
}

// Adds the names of link n in file order; true when one of them was already another link's.
bool GatherLinkNames(const std::vector<std::string>& names, int n, bool sharedFound)
{
    MeasurementNameRegistry& registry = Registry();
    for (const std::string& name : names) {
        const auto [entry, added] = registry.names.try_emplace(name, n);
        if (!added && entry->second != n)
            sharedFound = true;
    }
    return sharedFound;
}

}  // namespace

void SetCheckForDupMeasurements(bool check, bool writeIni)
{
    if (writeIni && !Globals().iniPath.empty()) {
        IniFile ini(Globals().iniPath);
        ini.WriteText(kSectionVexa, kKeyCheckForDupMeasurements, check ? "1" : "0");
        ini.Flush();
    }
    Registry().check = check;
}

void LoadCheckForDupMeasurements()
{
    const int stored = Globals().iniPath.empty()
                           ? 1
                           : IniFile(Globals().iniPath).GetInt(kSectionVexa, kKeyCheckForDupMeasurements, 1);
    SetCheckForDupMeasurements(stored != 0, false);
}

bool CheckForDupMeasurements()
{
    return Registry().check;
}

bool RebuildMeasurementNameRegistry(UserInteraction* ui)
{
    SetStatusText(ui, 2, "Gathering measurement names");
    ResetMeasurementNameRegistry();
    bool sharedFound = false;
    std::vector<std::string> names;
    const DataLinkIndex index(ui, kMeasurementGroupLetters);
    for (int n = 1;; ++n) {
        const std::string link = GetPcmLinkName(n);
        if (link.empty())
            break;
        SetStatusText(ui, 2, FormatText("Reading measurement names (Datalink '%s')", link.c_str()));
        if (!ReadLinkNames(ui, link, names, &index)) {
            ResetMeasurementNameRegistry();
            SetStatusText(ui, 2, "");
            return false;
        }
        sharedFound = GatherLinkNames(names, n, sharedFound);
    }
    if (sharedFound && Registry().check) {
        (void)DisplayErrorMessage(ui, kMsgSharedNamesFound, kCaptionVexaError, kIconInformation);
        Registry().check = false;
    }
    SetStatusText(ui, 2, "");
    return true;
}

void ResetMeasurementNameRegistry()
{
    MeasurementNameRegistry& registry = Registry();
    registry.names.clear();
    (void)registry.undo.DeleteRow(nullptr);
    registry.added.clear();
}

bool ReadDataLinkMeasurementNames(UserInteraction* ui, std::string_view linkName, std::vector<std::string>* names)
{
    if (names == nullptr)
        return false;
    (void)ReadLinkNames(ui, linkName, *names, nullptr);
    return !names->empty();
}

bool RegisterMeasurementName(UserInteraction* ui, std::string_view name, int linkNumber)
{
    MeasurementNameRegistry& registry = Registry();
    const std::string key(name);
    const auto [entry, added] = registry.names.try_emplace(key, linkNumber);
    if (!added) {
        if (entry->second == linkNumber || !registry.check)
            return true;
        if (ui != nullptr)
            (void)DisplayErrorMessage(ui, kMsgNameInOtherStream, kCaptionVexaError, kIconInformation, key,
                                      std::to_string(entry->second));
        return false;
    }
    registry.added.insert(FoldedName(key));
    return true;
}

bool IsMeasurementNameInOtherLink(std::string_view name, int linkNumber)
{
    const int link = MeasurementNameLinkNumber(name);
    return link != 0 && link != linkNumber;
}

int MeasurementNameLinkNumber(std::string_view name)
{
    const auto& names = Registry().names;
    const auto found = names.find(name);
    return found == names.end() ? 0 : found->second;
}

int MeasurementNameCount()
{
    return static_cast<int>(Registry().names.size());
}

bool UnregisterMeasurementName(const char* name)
{
    MeasurementNameRegistry& registry = Registry();
    // A name added during the edit was not there before it: a rollback must not bring it back.
    const auto save = [&registry](const std::string& written, int link) {
        if (registry.added.erase(FoldedName(written)) > 0)
            return;
        if (registry.undo.AddRow(written.c_str()))
            (void)registry.undo.SetCell(1, std::to_string(link).c_str());
    };
    if (name == nullptr) {
        for (const auto& [written, link] : registry.names)
            save(written, link);
        registry.names.clear();
        return true;
    }
    const auto found = registry.names.find(std::string_view(name));
    if (found == registry.names.end())
        return false;
    save(found->first, found->second);
    registry.names.erase(found);
    return true;
}

void EndMeasurementNameEdit(bool keep)
{
    MeasurementNameRegistry& registry = Registry();
    if (!keep) {
        for (const std::string& folded : registry.added)
            registry.names.erase(folded);
        for (bool more = registry.undo.FindRow(nullptr); more; more = registry.undo.NextRow()) {
            const std::string name = registry.undo.CellText(0);
            registry.names.try_emplace(name, std::atoi(registry.undo.CellText(1)));
        }
    }
    registry.added.clear();
    (void)registry.undo.DeleteRow(nullptr);
}

bool ConfirmSharedNameChange(UserInteraction* ui, std::string_view name, bool isDelete, int linkNumber)
{
    if (Registry().check || !IsMeasurementNameInOtherLink(name, linkNumber))
        return true;
    const char* verb = isDelete ? "delete" : "rename";
    return DisplayErrorMessage(ui, kMsgSharedNameChange, kCaptionVexa, kButtonsYesNo | kIconQuestion, verb,
                               std::string(name), verb, verb, verb, verb) != Answer::No;
}

}  // namespace vexa
