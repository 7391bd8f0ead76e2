// tests/fuzz/xml_roundtrip_fuzz.cpp: a TMATS file chosen by the input (xml_roundtrip_file.h: PCM streams of
// any edition with every location type, asynchronous formats, tagged data, data sources, a recorder,
// general texts, conversions, varied masks, transfer orders and names) is exported to TMATS XML and imported
// back. The parser kit must then read the returned file as it read the original: every measurement on the
// same cells with the same masks, fragments and transfer orders, the same tags and asynchronous formats;
// the G, T, R, M and C groups keep their commands apart from the known differences
// (support/xml_roundtrip_readings.h); the editor opens the returned file without a complaint it did not
// have for the original; and the returned file passes a round trip of its own the same way. What the round
// trip is known to leave out is excused only where the export's log or the import's warnings name it. A
// failure prints the file, what differed and the logs, and aborts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/document_road.h"
#include "document/app_globals.h"
#include "document/irig_edition.h"
#include "document/work_folder.h"
#include "fuzz/fuzz_env.h"
#include "fuzz/xml_roundtrip_file.h"
#include "platform/ini_file.h"
#include "support/xml_roundtrip_readings.h"
#include "xmlexport/tmats_xml_writer.h"
#include "xmlimport/tmats_xml_importer.h"

namespace vexa::fuzz {
namespace {

using test::Command;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Presses Enter on every box, as EnterKeyUser does, and keeps what it was shown: the messages and the
/// logs (error log, load log) the program shows as text files.
class RecordingUser : public EnterKeyUser {
public:
    Answer ShowMessage(std::string_view caption, std::string_view text, MessageStyle style) override
    {
        shown_ += std::string(caption) + ": " + std::string(text) + "\n";
        return EnterKeyUser::ShowMessage(caption, text, style);
    }
    int ShowMessageWithCaptions(std::string_view caption, std::string_view text, MessageStyle style,
                                const std::vector<std::string>& buttonCaptions) override
    {
        shown_ += std::string(caption) + ": " + std::string(text) + "\n";
        return EnterKeyUser::ShowMessageWithCaptions(caption, text, style, buttonCaptions);
    }
    bool ShowTextFile(std::string_view, std::string_view, const std::string& path) override
    {
        shown_ += ReadAll(path) + "\n";
        return true;
    }
    [[nodiscard]] const std::string& Shown() const { return shown_; }

private:
    std::string shown_;
};

struct Problem {
    std::string what;
    std::vector<std::string> details;
};

/// What the editor shows when it opens |path| (and closes it again), one line each, with the file's own
/// name written as "<file>"; "" for an empty line.
std::set<std::string> EditorComplaints(const std::string& path)
{
    RecordingUser user;
    const bool opened = ProcessTmatsFile(&user, path, false, false);
    if (opened)
        (void)CloseTmatsFile(&user, false);
    std::string shown = user.Shown() + (opened ? "" : "the file did not open\n");
    const std::string name = std::filesystem::path(path).filename().string();
    for (const std::string& own : {path, name})
        for (size_t at = shown.find(own); at != std::string::npos; at = shown.find(own, at))
            shown.replace(at, own.size(), "<file>");
    std::set<std::string> lines;
    size_t at = 0;
    while (at < shown.size()) {
        size_t end = shown.find('\n', at);
        end = end == std::string::npos ? shown.size() : end;
        std::string line = shown.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.insert(line);
        at = end + 1;
    }
    return lines;
}

/// The commands of the groups |letters| of |path|, named and ranked as the round trip compares them,
/// numbers in one form, sorted.
std::vector<Command> GroupCommands(const std::string& path, std::string_view letters)
{
    std::vector<Command> commands = test::ComparableCommands(path);
    std::erase_if(commands, [&](const Command& c) { return letters.find(test::GroupLetter(c)) == std::string_view::npos; });
    for (Command& c : commands)
        c.second = test::NumberForm(c.second);
    std::sort(commands.begin(), commands.end());
    return commands;
}

/// The keys ("link/name") of |cells| whose measurement a warning of |warnings| names in the list after
/// |marker| ('A', 'B' ...; a name may itself hold a quote, so each name is looked for whole).
std::set<std::string> NamedInWarning(const std::vector<std::string>& warnings, const std::string& marker,
                                     const std::map<std::string, std::vector<std::string>>& cells)
{
    std::set<std::string> keys;
    for (const std::string& warning : warnings) {
        const size_t at = warning.find(marker);
        if (at == std::string::npos)
            continue;
        const std::string list = ", " + warning.substr(at + marker.size());
        for (const auto& [key, cellList] : cells) {
            const std::string quoted = ", '" + key.substr(key.find('/') + 1) + "'";
            for (size_t found = list.find(quoted); found != std::string::npos; found = list.find(quoted, found + 1)) {
                const size_t end = found + quoted.size();
                if (end < list.size() && (list[end] == ',' || list[end] == '.' || list[end] == ' ')) {
                    keys.insert(key);
                    break;
                }
            }
        }
    }
    return keys;
}

/// The key ("link/name") of |cells| whose measurement name is |name|; empty when none.
std::string KeyOf(const std::map<std::string, std::vector<std::string>>& cells, const std::string& name)
{
    for (const auto& [key, list] : cells)
        if (key.size() > name.size() && key.compare(key.size() - name.size(), name.size(), name) == 0 &&
            key[key.size() - name.size() - 1] == '/')
            return key;
    return {};
}

/// |cells| with each tag whose transfer order the file leaves out given the order "D": the layout's
/// default for a tag's order, which the export writes and the import gives back as D.
void DefaultTagOrders(std::map<std::string, std::vector<std::string>>& cells)
{
    for (auto& [key, list] : cells) {
        for (std::string& cell : list)
            if (cell.rfind("tag ", 0) == 0 && !cell.empty() && cell.back() == ' ')
                cell += "D";
        std::sort(list.begin(), list.end());
    }
}

/// What differs between two readings of the measurements, one line a measurement.
std::vector<std::string> CellDifferences(const std::map<std::string, std::vector<std::string>>& before,
                                         const std::map<std::string, std::vector<std::string>>& after)
{
    std::set<std::string> keys;
    for (const auto& [key, list] : before)
        keys.insert(key);
    for (const auto& [key, list] : after)
        keys.insert(key);
    std::vector<std::string> lines;
    for (const std::string& key : keys) {
        const auto b = before.find(key);
        const auto a = after.find(key);
        const std::vector<std::string> none;
        const std::vector<std::string>& listBefore = b == before.end() ? none : b->second;
        const std::vector<std::string>& listAfter = a == after.end() ? none : a->second;
        if (b != before.end() && a != after.end() && listBefore == listAfter)
            continue;
        std::vector<std::string> lost;
        std::vector<std::string> added;
        std::set_difference(listBefore.begin(), listBefore.end(), listAfter.begin(), listAfter.end(),
                            std::back_inserter(lost));
        std::set_difference(listAfter.begin(), listAfter.end(), listBefore.begin(), listBefore.end(),
                            std::back_inserter(added));
        std::string line = key + (b == before.end() ? " (not in the original)" : "") +
                           (a == after.end() ? " (not in the returned file)" : "") + ":";
        for (size_t i = 0; i < lost.size() && i < 12; ++i)
            line += " -[" + lost[i] + "]";
        for (size_t i = 0; i < added.size() && i < 12; ++i)
            line += " +[" + added[i] + "]";
        lines.push_back(line);
    }
    return lines;
}

/// |commands| with each conversion of a measurement whose name the kit cut (the export's log names the
/// D group's MN command "was too long") named by the cut name, as the export writes it for that
/// measurement: the C groups are named by their DCN.
void CutConversionNames(const std::string& exportLog, std::vector<Command>& commands)
{
    const std::regex tooLong(R"(The TMATS command 'D-\d+\\MN-\d+-\d+:([^\n]*);' was too long\. This field can only be )"
                             R"((\d+) characters long\.)");
    std::map<std::string, std::string> cut;
    for (auto it = std::sregex_iterator(exportLog.begin(), exportLog.end(), tooLong); it != std::sregex_iterator(); ++it)
        cut[(*it)[1].str()] = (*it)[1].str().substr(0, std::stoul((*it)[2].str()));
    for (Command& c : commands) {
        if (!c.first.starts_with("C-["))
            continue;
        const size_t close = c.first.find("]\\");
        const auto found = cut.find(c.first.substr(3, close - 3));
        if (found == cut.end())
            continue;
        c.first = "C-[" + found->second + c.first.substr(close);
        if (c.first.ends_with("]\\DCN"))
            c.second = found->second;
    }
    std::sort(commands.begin(), commands.end());
}

/// |after| without the nameless data source of type Other that the export's log says it wrote for the
/// data links no source names: the last source, when it is OTH without a name, and its count back to
/// what |before| has.
void TakeBackOtherSource(const std::vector<Command>& before, std::vector<Command>& after)
{
    const auto count = [](const std::vector<Command>& commands) {
        const auto found = std::find_if(commands.begin(), commands.end(),
                                        [](const Command& c) { return c.first == "G\\DSI\\N"; });
        return found == commands.end() ? 0 : std::atoi(found->second.c_str());
    };
    const int last = count(after);
    if (last != count(before) + 1)
        return;
    const std::string type = "G\\DST-" + std::to_string(last);
    const std::string name = "G\\DSI-" + std::to_string(last);
    const auto other = std::find(after.begin(), after.end(), Command{type, "OTH"});
    const bool named = std::any_of(after.begin(), after.end(),
                                   [&](const Command& c) { return c.first == name && !c.second.empty(); });
    if (other == after.end() || named)
        return;
    after.erase(other);
    std::erase_if(after, [&](const Command& c) { return c.first == name; });
    for (Command& c : after)
        if (c.first == "G\\DSI\\N")
            c.second = std::to_string(last - 1);
    std::sort(after.begin(), after.end());
}

/// Exports |from| to |xml| (its log to |logPath|, read into |exportLog|) and imports it to |to| (the
/// import's warnings into |warnings|); what failed, or "".
std::string ExportAndImport(const std::string& from, const std::string& xml, const std::string& to,
                            const std::string& logPath, std::string& exportLog, std::vector<std::string>& warnings)
{
    bool exported = false;
    {
        TranslatorSdk kit;
        FileStream log = FileStream::Open(logPath, "w");
        Check(kit.ParseTmatsFile(nullptr, &log, from), "xml_roundtrip: the parser kit does not read a file");
        exported = ConvertTmatsToXml(nullptr, kit, &log, nullptr, xml, nullptr);
        (void)log.Close();
        kit.Reset();
    }
    exportLog = ReadAll(logPath);
    if (!exported)
        return "the export failed";
    EnterKeyUser user;
    TmatsXmlImporter importer;
    const XmlImportOutcome outcome = importer.Convert(&user, xml, to, {}, false);
    warnings = importer.Warnings();
    return outcome == XmlImportOutcome::Written ? std::string() : "the import did not write the file";
}

[[noreturn]] void Fail(const RoundTripFile& file, const std::vector<Problem>& problems, const std::string& exportLog,
                       const std::vector<std::string>& warnings, const std::string& returned)
{
    std::string report = FormatText("\nxml_roundtrip: ORACLE FAILURE, edition 106-%02d\n", file.edition % 100);
    report += "file: " + file.summary + "\n";
    for (const Problem& p : problems) {
        report += "* " + p.what + "\n";
        for (const std::string& d : p.details)
            report += "    " + d + "\n";
    }
    report += "--- original\n" + file.text + "--- returned\n" + returned + "--- export log\n" + exportLog +
              "--- import warnings\n";
    for (const std::string& w : warnings)
        report += w + "\n";
    std::fprintf(stderr, "%s", report.c_str());
    std::abort();
}

/// One round trip of |file|; |round| 1 (the file the input describes) then does it again with the returned
/// file as round 2, which the kit must also read as it read the first returned file.
void RoundTrip(const RoundTripFile& file, const std::string& folder, int round)
{
    const std::string source = folder + "/original.tma";
    const std::string xml = folder + "/roundtrip.xml";
    const std::string back = folder + "/returned.tma";
    const std::string logPath = folder + "/export.log";
    {
        std::ofstream out(source, std::ios::binary);
        out << file.text;
    }
    std::vector<Problem> problems;

    // The parser kit's reading of the original; a file it does not read whole is no round trip's case.
    std::vector<std::string> refusedBefore;
    std::vector<std::string> unreadBefore;
    auto before = test::ReadKitCells(source, refusedBefore, unreadBefore);
    std::vector<std::string> asyncUnread;
    const std::vector<std::string> asyncBefore = test::ReadKitAsyncFormats(source, asyncUnread);
    if (!unreadBefore.empty() || !asyncUnread.empty())
        return;

    // Export, then import.
    std::string exportLog;
    std::vector<std::string> warnings;
    if (const std::string failed = ExportAndImport(source, xml, back, logPath, exportLog, warnings); !failed.empty())
        Fail(file, {{failed, {}}}, exportLog, warnings, "");
    const std::string returned = ReadAll(back);

    std::vector<std::string> refusedAfter;
    std::vector<std::string> unreadAfter;
    auto after = test::ReadKitCells(back, refusedAfter, unreadAfter);
    if (!unreadAfter.empty())
        problems.push_back({"the parser kit did not read all of the returned file", unreadAfter});
    if (!refusedAfter.empty())
        problems.push_back({"the parser kit refused measurements of the returned file", refusedAfter});

    // A measurement the kit refused in the original is left out, and the export's log names it.
    for (const std::string& name : refusedBefore) {
        const std::string measurement = name.substr(name.find('/') + 1);
        if (exportLog.find("measurement " + measurement + " could not be read") == std::string::npos)
            problems.push_back({"a measurement the kit refused is not named in the export log", {name}});
        if (after.count(name) != 0)
            problems.push_back({"a measurement the kit refused came back", {name}});
        before.erase(name);
    }
    // A fragment neither reader places: the others come back numbered in their order, the log names it.
    const std::regex gap(R"(Fragment\(s\) [0-9, ]+ of measurement ([^\n]+?) are placed in no cell)");
    for (auto it = std::sregex_iterator(exportLog.begin(), exportLog.end(), gap); it != std::sregex_iterator(); ++it)
        if (const std::string key = KeyOf(before, (*it)[1].str()); !key.empty())
            test::CloseFragmentGap(before, key);
    // Locations the import's edition cannot state: written as WDFR rows, which that edition does not read
    // as meant; or left out (what comes back must be some of the original's cells). The warnings name them.
    for (const std::string& key : NamedInWarning(warnings, "that edition does not read as they were meant: ", before)) {
        before.erase(key);
        after.erase(key);
    }
    for (const std::string& key : NamedInWarning(warnings, "those locations are left out: ", before)) {
        const std::vector<std::string>& kept = after[key];
        const std::vector<std::string>& had = before[key];
        if (!std::includes(had.begin(), had.end(), kept.begin(), kept.end()))
            problems.push_back({"a measurement whose locations were partly left out came back on other cells", {key}});
        before.erase(key);
        after.erase(key);
    }
    DefaultTagOrders(before);
    if (const std::vector<std::string> d = CellDifferences(before, after); !d.empty())
        problems.push_back({"the kit's cells of the original (-) and of the returned file (+)", d});

    std::vector<std::string> asyncUnreadAfter;
    const std::vector<std::string> asyncAfter = test::ReadKitAsyncFormats(back, asyncUnreadAfter);
    if (asyncAfter != asyncBefore) {
        std::vector<std::string> d;
        for (const std::string& w : asyncBefore)
            d.push_back("original: " + w);
        for (const std::string& w : asyncAfter)
            d.push_back("returned: " + w);
        problems.push_back({"the asynchronous formats the kit reads", d});
    }

    // The groups the layout holds command by command.
    std::vector<Command> commandsBefore = GroupCommands(source, "GTRMC");
    CutConversionNames(exportLog, commandsBefore);
    std::vector<Command> commandsAfter = GroupCommands(back, "GTRMC");
    if (exportLog.find("are named by no data source; they are written under a data source of type Other") !=
        std::string::npos)
        TakeBackOtherSource(commandsBefore, commandsAfter);
    std::vector<bool> used;
    const std::string unexplained =
        test::UnexplainedDifferences(commandsBefore, commandsAfter, used, [](const test::KnownDifference& d) {
            // The nameless Other source is excused by the export's log above, not by the file's sources.
            return d.applies != &test::HasNoRecorderSource;
        });
    if (!unexplained.empty())
        problems.push_back({"commands of the G, T, R, M and C groups lost (-) or added (+)", {unexplained}});

    // The editor reads the returned file without a complaint it did not have for the original (which is
    // opened only when there is one: each open and close costs more than the round trip).
    std::vector<std::string> complaints;
    if (const std::set<std::string> shown = EditorComplaints(back); !shown.empty()) {
        if (std::getenv("XML_ROUNDTRIP_SHOW") != nullptr)
            for (const std::string& line : shown)
                std::fprintf(stderr, "editor: %s\n", line.c_str());
        const std::set<std::string> had = EditorComplaints(source);
        std::set_difference(shown.begin(), shown.end(), had.begin(), had.end(), std::back_inserter(complaints));
    }
    if (!complaints.empty())
        problems.push_back({"the editor complains of the returned file (not of the original)", complaints});

    if (!problems.empty())
        Fail(file, problems, exportLog, warnings, returned);
    if (std::getenv("XML_ROUNDTRIP_SHOW") != nullptr)
        std::fprintf(stderr, "compared: %zu measurement(s), %zu asynchronous format word(s), %zu refused\n--- returned\n%s\n",
                     before.size(), asyncBefore.size(), refusedBefore.size(), returned.c_str());
    // What one round trip gives, a second one keeps: every change it makes is made the first time.
    if (round == 1)
        RoundTrip({file.edition, returned, file.summary + "; round trip 2, of the file round trip 1 returned"}, folder, 2);
}

}  // namespace
}  // namespace vexa::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexa;
    using namespace vexa::fuzz;
    StartInput();
    FuzzEnvironment& environment = FuzzEnvironment::Get();
    std::error_code ignored;
    std::filesystem::remove(environment.IniPath(), ignored);

    InputBytes in(data, size);
    const RoundTripFile file = BuildRoundTripFile(in);
    // The edition of a file without an edition command is the user's setting.
    if (file.edition < 1999)
        (void)WriteProfileText(kSectionVexa, kKeyIrigInputVersion, "96", Globals().iniPath);
    if (std::getenv("XML_ROUNDTRIP_SHOW") != nullptr)
        std::fprintf(stderr, "%s\n%s\n", file.summary.c_str(), file.text.c_str());
    RoundTrip(file, environment.InputFolder(), 1);

    Check(!Globals().fileOpen, "xml_roundtrip: a document is still open");
    ExpectEmptyFolder(WorkFolderPath(), "the XML round trip");
    for (const std::string& name : FolderEntries(environment.InputFolder()))
        std::filesystem::remove(environment.InputFile(name), ignored);
    DiscardAllProfiles();
    std::filesystem::remove(environment.IniPath(), ignored);
    return 0;
}
