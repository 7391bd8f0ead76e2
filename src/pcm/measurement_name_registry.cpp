// src/pcm/measurement_name_registry.cpp: the registry of measurement names per data link of the open document.
#include "pcm/measurement_name_registry.h"

#include <cctype>
#include <cstdlib>
#include <map>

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

struct MeasurementNameRegistry {
    SortedRowTable names{2, false, false, KeyCompare::Text};  // name, link number
    RowTable undo{2};                                         // rows removed during the edit
    std::vector<std::string> added;                           // names added during the edit
    bool check = true;
};

MeasurementNameRegistry& Registry()
{
    static MeasurementNameRegistry registry;
    return registry;
}

// The measurement-name code prefixes of a link group letter.
bool IsNameCode(char letter, std::string_view code)
{
    const auto startsWith = [code](std::string_view head) {
        return code.size() >= head.size() && SameNameNoCase(code.substr(0, head.size()), head);
    };
    if (letter == 'S')
        return startsWith("TMN-") || startsWith("HMN-") || startsWith("SMN-");
    return startsWith("MN-");
}

// Reads the names of one link group file; false when the user cancelled meanwhile.
bool ReadNamesFromFile(UserInteraction* ui, char letter, const std::string& fileName, std::vector<std::string>& names)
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

// Where the measurement group of each link lies: the DLN of every D, B and S group read once, so that
// gathering all links does not search the groups again per link. The first group of a name counts.
class MeasurementGroupIndex {
public:
    explicit MeasurementGroupIndex(UserInteraction* ui)
    {
        for (const char letter : kLetters) {
            std::string fileName;
            for (int n = 1; DataLinkFileName(letter, n, &fileName); ++n) {
                FileStream file = OpenWorkFile("%s", "r", fileName.c_str());
                if (!file)
                    break;
                const char* link = Reader().FindValue(ui, file, nullptr, "%c-%d\\DLN", 0, letter, n);
                if (link != nullptr)
                    (void)groups_[LetterIndex(letter)].emplace(Folded(link), n);
            }
        }
    }
    // The group number of |name| for |letter|; 0 when no such group carries it.
    [[nodiscard]] int Find(char letter, std::string_view name) const
    {
        const auto& groups = groups_[LetterIndex(letter)];
        const auto found = groups.find(Folded(name));
        return found == groups.end() ? 0 : found->second;
    }
    static constexpr char kLetters[] = {'D', 'B', 'S'};

private:
    [[nodiscard]] static size_t LetterIndex(char letter) { return letter == 'D' ? 0 : letter == 'B' ? 1 : 2; }
    [[nodiscard]] static std::string Folded(std::string_view text)
    {
        std::string folded(text);
        for (char& c : folded)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return folded;
    }
    std::map<std::string, int> groups_[3];
};

// ReadDataLinkMeasurementNames telling a cancel apart: false when the user cancelled. The group is
// looked up in |index| when given, else searched.
bool ReadLinkNames(UserInteraction* ui, std::string_view linkName, std::vector<std::string>& names,
                   const MeasurementGroupIndex* index)
{
    names.clear();
    if (linkName.empty())
        return true;
    for (const char letter : MeasurementGroupIndex::kLetters) {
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
        if (!sharedFound && IsMeasurementNameInOtherLink(name, n))
            sharedFound = true;
        if (registry.names.AddRow(name.c_str()))
            (void)registry.names.SetCellF(1, "%d", n);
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
    const MeasurementGroupIndex index(ui);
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
    (void)registry.names.DeleteRow(nullptr);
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
    if (registry.names.FindRow(key.c_str())) {
        const std::string other = registry.names.CellText(1);
        if (std::atoi(other.c_str()) == linkNumber || !registry.check)
            return true;
        if (ui != nullptr)
            (void)DisplayErrorMessage(ui, kMsgNameInOtherStream, kCaptionVexaError, kIconInformation, key, other);
        return false;
    }
    if (!registry.names.AddRow(key.c_str()) || !registry.names.SetCellF(1, "%d", linkNumber))
        return false;
    registry.added.push_back(key);
    return true;
}

bool IsMeasurementNameInOtherLink(std::string_view name, int linkNumber)
{
    const int link = MeasurementNameLinkNumber(name);
    return link != 0 && link != linkNumber;
}

int MeasurementNameLinkNumber(std::string_view name)
{
    SortedRowTable& names = Registry().names;
    const std::string key(name);
    return names.FindRow(key.c_str()) ? std::atoi(names.CellText(1)) : 0;
}

int MeasurementNameCount()
{
    return Registry().names.RowCount();
}

bool UnregisterMeasurementName(const char* name)
{
    MeasurementNameRegistry& registry = Registry();
    const auto saveCurrent = [&registry] {
        std::string key;
        std::string link;
        if (registry.names.GetCellString(0, key) && registry.names.GetCellString(1, link) &&
            registry.undo.AddRow(key.c_str()))
            (void)registry.undo.SetCell(1, link.c_str());
    };
    if (name == nullptr) {
        for (bool more = registry.names.FindRow(nullptr); more; more = registry.names.NextRow())
            saveCurrent();
        return registry.names.DeleteRow(nullptr);
    }
    if (!registry.names.FindRow(name))
        return false;
    saveCurrent();
    return registry.names.DeleteRow(name);
}

void EndMeasurementNameEdit(bool keep)
{
    MeasurementNameRegistry& registry = Registry();
    if (!keep) {
        for (const std::string& name : registry.added)
            (void)registry.names.DeleteRow(name.c_str());
        for (bool more = registry.undo.FindRow(nullptr); more; more = registry.undo.NextRow()) {
            const std::string link = registry.undo.CellText(1);
            if (registry.names.AddRow(registry.undo.CellText(0)))
                (void)registry.names.SetCell(1, link.c_str());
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
