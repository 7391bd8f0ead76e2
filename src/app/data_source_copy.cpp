// src/app/data_source_copy.cpp: importing a data source from another TMATS file and duplicating one.
#include "app/data_source_copy.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "app/document_road.h"
#include "conversion/conversion_store.h"
#include "document/app_globals.h"
#include "document/data_links.h"
#include "document/data_sources.h"
#include "document/error_log.h"
#include "document/ini_reading.h"
#include "document/messages.h"
#include "document/tmats_attributes.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "pcm/measurement_name_registry.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "resources/string_table.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

constexpr int kMsgNameChanged = -458;
constexpr int kMsgConversionNotImported = -459;
constexpr int kMsgTooManyGroups = 303;
constexpr int kMsgNoneDefined = 154;
constexpr int kMsgWorkFileWrite = 158;
constexpr int kCaptionUnableToCreateSource = 94;
constexpr int kMaxGroups = 99;
constexpr const char* kImportCaption = "Import Data Source";

// The wait cursor and a status text (part 2) while it lives.
class WaitScope {
public:
    WaitScope(UserInteraction* ui, std::string_view text) : ui_(ui)
    {
        if (ui_ != nullptr)
            ui_->SetWaitCursor(true);
        SetStatusText(ui_, 2, text);
    }
    ~WaitScope()
    {
        SetStatusText(ui_, 2, "");
        if (ui_ != nullptr)
            ui_->SetWaitCursor(false);
    }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;

private:
    UserInteraction* ui_;
};

// A question titled with a text of its own.
Answer Ask(UserInteraction* ui, std::string_view text, std::string_view caption, MessageStyle style)
{
    UserInteraction* target = OwnerOrApplication(ui);
    return target == nullptr ? Answer::None : target->ShowMessage(caption, text, style);
}

bool StartsWithNoCase(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() && EqualNoCase(text.substr(0, start.size()), start);
}

std::string Prefix(char letter, int n)
{
    return FormatText("%c-%d", letter, n);
}

// The group prefix of a command in upper case, "G" or "L-n" with n in 1..99; "" for anything else.
std::string NormalPrefix(std::string_view prefix)
{
    if (prefix.size() == 1 && (prefix[0] == 'G' || prefix[0] == 'g'))
        return "G";
    // Conversion groups are not bound to 99 as the other groups are.
    const bool conversion = prefix[0] == 'C' || prefix[0] == 'c';
    const size_t longest = conversion ? 7 : 4;
    if (prefix.size() < 3 || prefix.size() > longest || prefix[1] != '-' ||
        !std::isalpha(static_cast<unsigned char>(prefix[0])))
        return {};
    int n = 0;
    for (const char c : prefix.substr(2)) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return {};
        n = n * 10 + (c - '0');
    }
    return n >= 1 && (conversion || n <= kMaxGroups) ? Prefix(static_cast<char>(std::toupper(static_cast<unsigned char>(prefix[0]))), n)
                                     : std::string();
}

// Adds the commands of the open |file| to |index|; |escape|: values come from a TMATS file and get
// the work files' escapes for line breaks.
void IndexFile(FileStream& file, bool escape, GroupIndex& index)
{
    TmatsReader reader;
    std::string command;
    std::string prefix;
    std::string code;
    std::string value;
    while (reader.NextCommand(file, command)) {
        TmatsReader::SplitCommand(command, &prefix, &code, &value);
        const std::string normal = NormalPrefix(prefix);
        if (normal.empty() || code.empty())
            continue;
        if (escape)
            EscapeForWorkFile(value);
        index[normal].push_back({code, value});
    }
}

const std::string* FindCode(const std::vector<GroupCommand>& commands, std::string_view code)
{
    for (const GroupCommand& command : commands)
        if (EqualNoCase(command.code, code))
            return &command.value;
    return nullptr;
}

const std::vector<GroupCommand>* FindGroup(const GroupIndex& index, const std::string& prefix)
{
    const auto found = index.find(prefix);
    return found == index.end() ? nullptr : &found->second;
}

// The first group of |letter| whose |code| holds |name| (without regard to case); 0 for none.
int FindGroupNamed(const GroupIndex& index, char letter, std::string_view code, std::string_view name)
{
    for (int n = 1; n <= kMaxGroups; ++n) {
        const std::vector<GroupCommand>* group = FindGroup(index, Prefix(letter, n));
        const std::string* value = group ? FindCode(*group, code) : nullptr;
        if (value != nullptr && EqualNoCase(*value, name))
            return n;
    }
    return 0;
}

// Codes that name a data link.
bool IsLinkReference(char letter, std::string_view code)
{
    if (EqualNoCase(code, "DLN"))
        return letter == 'P' || letter == 'D' || letter == 'B' || letter == 'A' || letter == 'S';
    switch (letter) {
    case 'M': return EqualNoCase(code, "BB\\DLN") || StartsWithNoCase(code, "SI\\DLN-");
    case 'R':
        // Channel links, and the names inside a channel that a link rename rewrites too.
        return StartsWithNoCase(code, "CDLN-") || StartsWithNoCase(code, "BDLN-") || StartsWithNoCase(code, "PDLN-") ||
               StartsWithNoCase(code, "UCNM-") || StartsWithNoCase(code, "MCNM-") ||
               StartsWithNoCase(code, "ENAM-") || StartsWithNoCase(code, "EV\\MS-");
    case 'P': return StartsWithNoCase(code, "AEF\\DLN-");
    case 'V': return UpperText(std::string(code)).find("DLN") != std::string::npos;  // vendor codes that name a link
    default: return false;
    }
}

// Codes that name a data source.
bool IsSourceReference(char letter, std::string_view code)
{
    if (letter == 'T' || letter == 'M' || letter == 'V')
        return EqualNoCase(code, "ID");
    return letter == 'R' && (EqualNoCase(code, "ID") || StartsWithNoCase(code, "DSI-"));
}

bool IsMeasurementName(char letter, std::string_view code)
{
    if (letter == 'D' || letter == 'B')
        return StartsWithNoCase(code, "MN-");
    if (letter == 'S')
        return StartsWithNoCase(code, "TMN-") || StartsWithNoCase(code, "HMN-") || StartsWithNoCase(code, "SMN-");
    return false;
}

// Names compared without regard to case.
using NameSet = std::set<std::string>;

NameSet UpperNames(const std::vector<std::string>& names)
{
    NameSet set;
    for (const std::string& name : names)
        set.insert(UpperText(name));
    return set;
}

// |name| when |used| does not hold it, else the first "name-k" that it does not hold; the answer is
// added to |used|.
std::string UniqueName(const std::string& name, NameSet& used)
{
    std::string candidate = name;
    for (size_t k = 1; used.count(UpperText(candidate)) > 0 && k <= used.size() + 1; ++k)
        candidate = FormatText("%s-%d", name.c_str(), static_cast<int>(k));
    used.insert(UpperText(candidate));
    return candidate;
}

// Per link letter, the first group number that carries each DLN (in upper case).
using LinkGroups = std::map<char, std::map<std::string, int>>;

LinkGroups IndexLinkGroups(const GroupIndex& index)
{
    LinkGroups groups;
    for (const char letter : {'P', 'D', 'B', 'A', 'S'}) {
        std::map<std::string, int>& byName = groups[letter];
        for (int n = 1; n <= kMaxGroups; ++n) {
            const auto found = index.find(Prefix(letter, n));
            if (found == index.end())
                continue;
            for (const GroupCommand& command : found->second)
                if (EqualNoCase(command.code, "DLN")) {
                    byName.emplace(UpperText(command.value), n);
                    break;
                }
        }
    }
    return groups;
}

// The kind of group a letter stands for, as message 303 names it.
const char* GroupKindText(char letter)
{
    switch (letter) {
    case 'T': return "RF";
    case 'R': return "Recorder";
    case 'M': return "Multiplex";
    case 'V': return "Vendor";
    case 'P': return "PCM";
    case 'D': return "PCM Measurement";
    case 'B': return "1553";
    case 'A': return "PAM";
    case 'S': return "Message Data";
    default: return "Data";
    }
}

std::string GroupFileName(char letter, int n)
{
    std::string name;
    const bool known = (letter == 'T' || letter == 'R' || letter == 'M' || letter == 'V') ? DataSourceFileName(letter, n, &name)
                                                                                          : DataLinkFileName(letter, n, &name);
    return known ? name : std::string();
}

// The first free number of |letter| in the document; 0 when none is.
int FirstFreeNumber(char letter)
{
    for (int n = 1; n <= kMaxGroups; ++n) {
        const std::string name = GroupFileName(letter, n);
        if (name.empty())
            return 0;
        if (!WorkFileExists("%s", name.c_str()))
            return n;
    }
    return 0;
}

}  // namespace

bool IndexTmatsFile(const std::string& path, GroupIndex& index)
{
    FileStream file = FileStream::Open(path, "rb");
    if (!file)
        return false;
    IndexFile(file, true, index);
    return true;
}

GroupIndex IndexDocumentGroups()
{
    GroupIndex index;
    if (FileStream general = OpenWorkFile("%s", "r", kWorkFileGeneral))
        IndexFile(general, false, index);
    for (const char letter : {'T', 'R', 'M', 'V', 'P', 'D', 'B', 'A', 'S'}) {
        for (int n = 1; n <= kMaxGroups; ++n) {
            const std::string name = GroupFileName(letter, n);
            FileStream file = name.empty() ? FileStream() : OpenWorkFile("%s", "r", name.c_str());
            if (!file)
                break;  // groups are numbered without gaps
            IndexFile(file, false, index);
        }
    }
    return index;
}

std::string StreamTypeText(std::string_view typeFormat)
{
    if (EqualNoCase(typeFormat, "ONE"))
        return "PCM (Class 1)";
    if (EqualNoCase(typeFormat, "TWO"))
        return "PCM (Class 2)";
    if (EqualNoCase(typeFormat, "PKTM"))
        return "Packet";
    return std::string(typeFormat);
}

std::vector<SourceBundle> FindSourceBundles(const GroupIndex& index, char kind)
{
    const char sourceLetter = kind == 'R' ? 'T' : 'R';
    std::vector<SourceBundle> bundles;
    NameSet names;
    const LinkGroups linkGroups = IndexLinkGroups(index);
    const std::vector<GroupCommand>* general = FindGroup(index, "G");
    for (int n = 1; n <= kMaxGroups; ++n) {
        const std::vector<GroupCommand>* source = FindGroup(index, Prefix(sourceLetter, n));
        const std::string* id = source ? FindCode(*source, "ID") : nullptr;
        if (id == nullptr || id->empty() || !names.insert(UpperText(*id)).second)
            continue;
        SourceBundle bundle;
        bundle.name = *id;
        bundle.groups.push_back(Prefix(sourceLetter, n));
        for (int k = 1; general != nullptr && k <= kMaxGroups; ++k) {
            const std::string* listed = FindCode(*general, FormatText("DSI-%d", k));
            if (listed == nullptr)
                break;
            if (EqualNoCase(*listed, bundle.name)) {
                const std::string* type = FindCode(*general, FormatText("DST-%d", k));
                bundle.typeCode = type ? *type : std::string();
                break;
            }
        }
        // The links the source carries: its multiplex group's and, for a recorder, its channels'.
        NameSet links;
        std::set<std::string> taken(bundle.groups.begin(), bundle.groups.end());
        const auto addLinks = [&bundle, &links](char letter, const std::vector<GroupCommand>& commands) {
            for (const GroupCommand& command : commands)
                if ((letter != 'P' || StartsWithNoCase(command.code, "AEF\\DLN-")) &&
                    (letter != 'R' || StartsWithNoCase(command.code, "CDLN-") ||
                     StartsWithNoCase(command.code, "BDLN-") || StartsWithNoCase(command.code, "PDLN-")))
                    if (IsLinkReference(letter, command.code) && !command.value.empty() &&
                        links.insert(UpperText(command.value)).second)
                        bundle.links.push_back(command.value);
        };
        if (const int m = FindGroupNamed(index, 'M', "ID", bundle.name); m > 0) {
            bundle.groups.push_back(Prefix('M', m));
            addLinks('M', *FindGroup(index, Prefix('M', m)));
        }
        if (const int v = FindGroupNamed(index, 'V', "ID", bundle.name); v > 0)
            bundle.groups.push_back(Prefix('V', v));
        if (sourceLetter == 'R')
            addLinks('R', *source);
        // Each link's groups; a PCM format's embedded streams are links of the source too.
        for (size_t i = 0; i < bundle.links.size(); ++i) {
            const std::string link = bundle.links[i];
            for (const char letter : {'P', 'D', 'B', 'A', 'S'}) {
                const std::map<std::string, int>& byName = linkGroups.at(letter);
                const auto named = byName.find(UpperText(link));
                const int g = named == byName.end() ? 0 : named->second;
                if (g < 1 || !taken.insert(Prefix(letter, g)).second)
                    continue;
                bundle.groups.push_back(Prefix(letter, g));
                const std::vector<GroupCommand>& group = *FindGroup(index, Prefix(letter, g));
                if (letter == 'P') {
                    addLinks('P', group);
                    if (i == 0) {
                        const std::string* tf = FindCode(group, "TF");
                        bundle.streamType = StreamTypeText(tf ? *tf : std::string());
                    }
                } else if (i == 0 && letter == 'B' && bundle.streamType.empty()) {
                    bundle.streamType = "1553";
                }
            }
        }
        bundles.push_back(std::move(bundle));
    }
    return bundles;
}

bool ApplyMeasurementPrefixSuffix(std::string_view prefix, std::string_view suffix, std::string_view groupPrefix,
                                  std::string_view code, std::string& value)
{
    if (groupPrefix.empty())
        return false;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(groupPrefix[0])));
    if (!(letter == 'C' ? EqualNoCase(code, "DCN") : IsMeasurementName(letter, code)))
        return false;
    value = std::string(prefix) + value + std::string(suffix);
    return true;
}

bool AskMeasurementPrefixSuffix(UserInteraction* ui, const char* caption, const PrefixSuffixEditor& edit, bool& use,
                                std::string& prefix, std::string& suffix)
{
    use = false;
    const Answer answer = Ask(
        ui,
        "Would you like to change the names of measurements that are copied, by adding a prefix and/or suffix to "
        "each measurement name?",
        caption, kButtonsYesNo | kIconQuestion);
    if (answer == Answer::No)
        return true;
    if (answer != Answer::Yes || !edit)
        return false;
    const std::string& ini = Globals().iniPath;
    if (!ini.empty()) {
        (void)ReadProfileString(kSectionStreamImport, kKeyImportPrefix, "", &prefix, ini);
        (void)ReadProfileString(kSectionStreamImport, kKeyImportSuffix, "", &suffix, ini);
    }
    if (!edit(prefix, suffix))
        return false;
    if (!ini.empty()) {
        IniFile file(ini);
        file.WriteText(kSectionStreamImport, kKeyImportPrefix, prefix);
        file.WriteText(kSectionStreamImport, kKeyImportSuffix, suffix);
        file.Flush();
    }
    use = true;
    return true;
}

bool CopySourceBundle(UserInteraction* ui, const GroupIndex& from, const SourceBundle& bundle, char kind,
                      const CopyOptions& options, SourceCopyResult* result)
{
    SourceCopyResult made;
    // Numbers first: every group must have one, or nothing is made.
    std::map<char, int> next;
    for (const std::string& prefix : bundle.groups) {
        const char letter = prefix[0];
        if (next.find(letter) == next.end())
            next[letter] = FirstFreeNumber(letter);
        const int n = next[letter];
        if (n < 1 || n > kMaxGroups || GroupFileName(letter, n).empty()) {
            (void)DisplayErrorMessage(ui, kMsgTooManyGroups, kCaptionUnableToCreateSource, kIconInformation,
                                      GroupKindText(letter));
            return false;
        }
        made.groups[prefix] = Prefix(letter, n);
        next[letter] = n + 1;
    }
    // Unique names.
    NameSet usedSources = UpperNames(DataSourceNamesInUse());
    made.sourceName = UniqueName(bundle.name, usedSources);
    if (made.sourceName != bundle.name && options.logRenames)
        WriteMessageToFile(nullptr, kErrorLogName, kMsgNameChanged, 0, "Source", bundle.name, made.sourceName);
    NameSet usedLinks = UpperNames(DataLinkNamesInUse(nullptr));
    for (const std::string& link : bundle.links) {
        const std::string unique = UniqueName(link, usedLinks);
        made.linkNames[link] = unique;
        if (unique != link && options.logRenames)
            WriteMessageToFile(nullptr, kErrorLogName, kMsgNameChanged, 0, "Link", link, unique);
    }
    std::map<std::string, const std::string*> renamedLinks;  // by the old name in upper case
    for (const auto& [old, renamed] : made.linkNames)
        renamedLinks.emplace(UpperText(old), &renamed);
    const auto newLinkName = [&renamedLinks](const std::string& value) -> const std::string* {
        const auto found = renamedLinks.find(UpperText(value));
        return found == renamedLinks.end() ? nullptr : found->second;
    };
    // The group files, every one before any reference to them.
    std::vector<std::string> written;
    std::vector<std::pair<std::string, std::string>> measurements;  // (name in the source, name copied)
    const auto undo = [&written] {
        for (const std::string& name : written)
            (void)DeleteWorkFiles(nullptr, "%s", name.c_str());
    };
    for (const std::string& prefix : bundle.groups) {
        const char letter = prefix[0];
        const std::string& target = made.groups[prefix];
        const std::string fileName = GroupFileName(letter, std::stoi(target.substr(2)));
        const std::vector<GroupCommand>* commands = FindGroup(from, prefix);
        std::string text;
        for (const GroupCommand& command : commands ? *commands : std::vector<GroupCommand>{}) {
            std::string value = command.value;
            if (IsSourceReference(letter, command.code) && EqualNoCase(value, bundle.name)) {
                value = made.sourceName;
            } else if (IsLinkReference(letter, command.code)) {
                if (const std::string* renamed = newLinkName(value))
                    value = *renamed;
            } else if (IsMeasurementName(letter, command.code)) {
                if (options.renameMeasurements)
                    (void)ApplyMeasurementPrefixSuffix(options.prefix, options.suffix, prefix, command.code, value);
                if (!value.empty())
                    measurements.emplace_back(command.value, value);
            }
            text += FormatText("%s\\%s:%s;\n", target.c_str(), command.code.c_str(), value.c_str());
        }
        if (!WriteNewGroupFile(ui, fileName, text)) {
            undo();
            return false;
        }
        written.push_back(fileName);
    }
    // The G list names the source last: a failure before leaves no entry without its group.
    const char* defaultType = kind == 'R' ? "RF" : "TAP";
    if (AppendDataSourceEntry(ui, made.sourceName, bundle.typeCode.empty() ? defaultType : bundle.typeCode.c_str()) < 1) {
        (void)DisplayErrorMessage(ui, kMsgWorkFileWrite, kCaptionVexaError, kIconExclamation, kWorkFileGeneral);
        undo();
        return false;
    }
    // The copied measurement names belong to the new streams (by their P group, the number a stream
    // load registers them under).
    // A renamed measurement whose new name another stream already uses is reported (the first few by
    // name, then a count); names copied unchanged are the user's choice and pass quietly.
    constexpr int kMaxNamedRefusals = 5;
    std::set<std::string> registered;
    int refused = 0;
    for (const std::string& prefix : bundle.groups) {
        const char letter = prefix[0];
        if (letter != 'D' && letter != 'B' && letter != 'S')
            continue;
        const std::vector<GroupCommand>* commands = FindGroup(from, prefix);
        const std::string* oldLink = commands ? FindCode(*commands, "DLN") : nullptr;
        const std::string* link = oldLink ? newLinkName(*oldLink) : nullptr;
        const int p = link ? FindDataLink(nullptr, 'P', *link) : 0;
        for (const GroupCommand& command : commands ? *commands : std::vector<GroupCommand>{}) {
            if (!IsMeasurementName(letter, command.code) || command.value.empty())
                continue;
            std::string name = command.value;
            if (options.renameMeasurements)
                (void)ApplyMeasurementPrefixSuffix(options.prefix, options.suffix, prefix, command.code, name);
            UserInteraction* owner = options.renameMeasurements && refused < kMaxNamedRefusals ? ui : nullptr;
            if (RegisterMeasurementName(owner, name, p > 0 ? p : 0))
                registered.insert(name);
            else if (options.renameMeasurements)
                ++refused;
        }
    }
    EndMeasurementNameEdit(true);
    if (refused > kMaxNamedRefusals)
        (void)Ask(ui,
                  FormatText("%d more measurement names are already used in other streams.",
                             refused - kMaxNamedRefusals),
                  LoadResString(kCaptionVexaError), kIconInformation);
    for (const auto& [old, name] : measurements)
        if (registered.count(name) > 0 && old != name)
            made.renamedMeasurements.emplace_back(old, name);
    if (options.importConversions) {
        // Every C group of the other file that converts a copied measurement, renumbered from 1.
        FileStream data = OpenWorkFile("%s", "w", kWorkFileConversionsWhileOpening);
        int count = 0;
        std::vector<std::pair<int, const std::vector<GroupCommand>*>> conversionGroups;
        for (const auto& [prefix, commands] : from)
            if (prefix.size() > 2 && prefix[0] == 'C')
                conversionGroups.emplace_back(std::stoi(prefix.substr(2)), &commands);
        std::sort(conversionGroups.begin(), conversionGroups.end());
        for (const auto& [number, group] : conversionGroups) {
            (void)number;
            if (!data)
                break;
            const std::string* dcn = group ? FindCode(*group, "DCN") : nullptr;
            if (dcn == nullptr)
                continue;
            std::string name = *dcn;
            if (options.renameMeasurements)
                (void)ApplyMeasurementPrefixSuffix(options.prefix, options.suffix, "C", "DCN", name);
            if (registered.count(name) == 0)
                continue;
            if (FindConversionFile(name, nullptr)) {
                WriteMessageToFile(nullptr, kErrorLogName, kMsgConversionNotImported, 0, name);
                continue;
            }
            ++count;
            for (const GroupCommand& command : *group) {
                const std::string value = EqualNoCase(command.code, "DCN") ? name : command.value;
                (void)data.Write(FormatText("C-%d\\%s:%s;\n", count, command.code.c_str(), value.c_str()));
            }
        }
        const bool closed = data.Close();
        if (count > 0 && (!closed || !LoadConversionStore(ui, Globals().documentEdition)))
            WriteMessageToFile(nullptr, kErrorLogName, kMsgWorkFileWrite, kCaptionVexaError,
                               kWorkFileConversionsWhileOpening);
        (void)DeleteWorkFiles(nullptr, "%s", kWorkFileConversionsWhileOpening);
    }
    Globals().changed = true;
    ForgetLoadedStream();
    if (result != nullptr)
        *result = std::move(made);
    return true;
}

bool ImportDataSourceFromTmats(UserInteraction* ui, char kind, const ImportHooks& hooks)
{
    if (!hooks.chooseFile || !hooks.chooseBundle)
        return false;
    const std::string path = hooks.chooseFile(ui);
    if (path.empty())
        return false;
    GroupIndex index;
    std::vector<SourceBundle> bundles;
    {
        const WaitScope wait(ui, "Importing Data From TMATS File");
        if (!IndexTmatsFile(path, index))
            return false;
        bundles = FindSourceBundles(index, kind);
    }
    if (bundles.empty()) {
        (void)DisplayErrorMessage(ui, kMsgNoneDefined, kCaptionVexaError, kIconInformation, "Data Source");
        return false;
    }
    const std::string title =
        FormatText("Select Which %s Stream To Import", kind == 'R' ? "RF" : "Recorder/Reproducer");
    const int chosen = hooks.chooseBundle(ui, title, bundles);
    if (chosen < 0 || chosen >= static_cast<int>(bundles.size()))
        return false;
    const Answer conversions = Ask(ui, "Would you also like to import EU conversions?",
                                                      kImportCaption, kButtonsYesNoCancel | kIconQuestion);
    if (conversions != Answer::Yes && conversions != Answer::No)
        return false;
    CopyOptions options;
    options.importConversions = conversions == Answer::Yes;
    if (!AskMeasurementPrefixSuffix(ui, kImportCaption, hooks.editPrefixSuffix, options.renameMeasurements,
                                    options.prefix, options.suffix))
        return false;
    bool copied = false;
    {
        const WaitScope wait(ui, "Copying Data Source");
        const ErrorLogSession log(kErrorLogName);
        copied = CopySourceBundle(ui, index, bundles[static_cast<size_t>(chosen)], kind, options, nullptr);
    }
    ShowErrorLog(ui, kErrorLogName, nullptr, path);
    return copied;
}

bool CopyDataSourceFiles(UserInteraction* ui, const std::string& name, char kind, const PrefixSuffixEditor& edit)
{
    const GroupIndex index = IndexDocumentGroups();
    const std::vector<SourceBundle> bundles = FindSourceBundles(index, kind);
    const auto found = std::find_if(bundles.begin(), bundles.end(),
                                    [&name](const SourceBundle& b) { return EqualNoCase(b.name, name); });
    if (found == bundles.end())
        return false;
    CopyOptions options;
    options.logRenames = false;  // a copy is renamed by design: nothing to report
    const bool measured = std::any_of(found->groups.begin(), found->groups.end(), [](const std::string& prefix) {
        return prefix[0] == 'D' || prefix[0] == 'B' || prefix[0] == 'S';
    });
    if (measured && !AskMeasurementPrefixSuffix(ui, kImportCaption, edit, options.renameMeasurements, options.prefix,
                                                options.suffix))
        return false;
    SourceCopyResult result;
    bool copied = false;
    {
        const WaitScope wait(ui, "Copying Data Source Files");
        const ErrorLogSession log(kErrorLogName);
        copied = CopySourceBundle(ui, index, *found, kind, options, &result);
    }
    // A renamed measurement takes a copy of its conversion, unless its new name has one already.
    for (const auto& [old, renamed] : result.renamedMeasurements) {
        std::string oldPath;
        std::string newPath;
        if (!FindConversionFile(old, &oldPath) || FindConversionFile(renamed, nullptr))
            continue;
        if (EnsureConversionEntry(renamed, &newPath))
            (void)CopyIniSection(old.c_str(), oldPath, renamed.c_str(), newPath);
    }
    ShowErrorLog(ui, kErrorLogName, nullptr, Globals().currentFile);
    return copied;
}

}  // namespace vexa
