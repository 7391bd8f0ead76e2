// tests/fuzz/xml_roundtrip_fuzz.cpp: a TMATS file chosen by the input (xml_roundtrip_file.h: PCM streams of
// any edition with every location type, asynchronous formats, tagged data, data sources, recorders with
// channels of every kind the real samples hold, M groups named by recorder channels, B and vendor groups,
// general texts, conversions, varied masks, transfer orders and names, names that agree in their first 32
// characters, embedded format lists of unequal lengths, fragments placed an unequal number of times) is
// exported to TMATS XML and imported back. The parser kit must then read the returned file as it read the
// original: every measurement on the same cells with the same masks, fragments and transfer orders, the same
// tags and asynchronous formats; every group keeps its commands (P, B and D groups named by their link, each
// measurement's commands by its name, C groups by their measurement) apart from the known differences
// (support/xml_roundtrip_readings.h and kGeneratedDifferences below), and each known difference that loses
// something must be named by the export's log or the import's warnings for that command, group or
// measurement; the editor opens the returned file without a complaint it did not have for the original and
// builds the same data source tree of it (its data sources with their kinds and the links their M groups
// carry, recorders, channels and their links, PCM and multiplexed links: support/data_source_tree.h); the kit
// reads the same streams (none lost, none added); and the returned file passes a round trip of its own the
// same way. A failure prints the file, what differed and the logs, and aborts.
//
// Reach: the relations of the G group and the names the kit cuts to 32 characters, each with the draw that
// makes it (xml_roundtrip_file.h; "relations" are the bytes DataSourceRelations reads after the recorder
// codes' byte: what, how, channels; "names" the two NamesCutTo32 reads after them: what, how).
// | relation or name                                                  | draw                                  |
// |-------------------------------------------------------------------|---------------------------------------|
// | data source RF, OTH, TAP (STO from 106-04; DSS, DRS, REP from 106-09) with an M group carrying the first link | relations what&1, kind how%kinds, M on the baseband (how&0x20: a subcarrier) |
// | the same kinds without an M group                                 | relations what&1, how&0x10            |
// | a link carried by two data sources (and a third)                  | relations what&1 and/or what&4        |
// | an Other data source with an M group of its own (named by a channel) | relations what&4 (and what&2, channel choice 0) |
// | recorder channels recording a link an RF source carries (106-07 on) | relations what&2; two channels what&0x80 |
// | a channel naming a G data source / its own M group (the convention) / nothing | relations channels%4 per channel: 0 / 1, 2 (subcarrier) / 3 |
// | a channel's M group named as the link it carries                   | relations what&8 (with choice 1 or 2) |
// | a G data source named as a channel's own M group (CHMUX1)         | relations what&0x10 with what&1       |
// | a channel's M group named PCMCH-0; a second stream's channel, RF source or none | SampleKinds (more&8, what&1); extras bits 1-2 |
// | D measurements sharing 32 characters in one link or two            | more&1 (ShareFirst32)                 |
// | bus measurements sharing 32 characters, one link or two (106-07 on) | names what&1; two links how&2        |
// | bus message names sharing 32 characters                           | names what&1 with how&4               |
// | their conversions in either order                                  | names how&8                           |
// | conversions of no measurement sharing 32 characters               | names what&2                          |
// | a conversion cut to a measurement's name, whose conversion it is not | names what&4                        |
// | selected measurements: a long name, its cut, a name of no measurement (106-09 on; the group's list from 106-11) | names what&8; how&0x10; how&0x20 |
// Holes, with their reason: bus names, terminal names and a 1553 format's user-defined words cut alike are not
// drawn (no key: names made alike merge nothing, and the kit's log names each cut); selected measurements'
// tags (SMF\MFOT) are not drawn with cut names; channels before 106-07 (PDLN, BDLN) take no relation (the
// second stream's recorder channel covers one from 106-04); two M groups whose IDs differ only in case are not
// drawn (the editor finds an M group without regard to case, by group order, which the layout does not hold).
//
// What the target still does not check, and why:
// - A file the parser kit does not read whole is no round trip's case (nothing to export).
// - A measurement's location commands (LT, MF.., SF.., FSF.., WP.., TD..) and an embedded format's positions
//   and subcommutations (AEF3..AEF10) are judged by what the kit reads of them (cells, masks, fragments,
//   transfer orders, frames), not by their form: the import writes the same cells in the forms its edition
//   has. A location attribute the kit does not read (a fragmented measurement's total length FMF1, FSF1,
//   MWL) is therefore not compared.
// - The subframe definitions (P-n\SF..) are judged by the cells of the measurements in them: the layout has
//   none, the import makes subframes from the locations (README); the export's log does not name them.
// - A loss past the export log's bound of lines a kind is excused by the log's count of the lines left out.
// - The editor is checked by the complaints it shows and its data source tree, not by its cells (it agreed
//   with the kit on every file reviewed). A data source the editor makes at the open, for a data link none
//   carries, is compared without its number ("Data Source #n" counts the data sources).
#include <algorithm>
#include <array>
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
#include <tuple>
#include <vector>

#include "app/document_road.h"
#include "document/app_globals.h"
#include "document/irig_edition.h"
#include "document/work_folder.h"
#include "fuzz/fuzz_env.h"
#include "fuzz/xml_roundtrip_file.h"
#include "platform/ini_file.h"
#include "support/data_source_tree.h"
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

/// What the editor shows when it opens a file, and the data source tree it builds of it.
struct EditorView {
    std::set<std::string> complaints;  // one line each, the file's own name written as "<file>"
    std::vector<std::string> tree;     // test::DataSourceTreeLines
};

/// The editor's view of |path|, which it opens and closes again.
EditorView OpenInEditor(const std::string& path)
{
    RecordingUser user;
    EditorView view;
    const bool opened = ProcessTmatsFile(&user, path, false, false);
    if (opened) {
        // A data source the editor made at the open for a data link none carries is numbered by the count
        // of data sources, which the nameless one of the export's log raises: the number is left out.
        static const std::regex made(R"('Data Source #\d+')");
        for (std::string& line : test::DataSourceTreeLines())
            view.tree.push_back(std::regex_replace(line, made, "'Data Source #'"));
        (void)CloseTmatsFile(&user, false);
    }
    std::string shown = user.Shown() + (opened ? "" : "the file did not open\n");
    const std::string name = std::filesystem::path(path).filename().string();
    for (const std::string& own : {path, name})
        for (size_t at = shown.find(own); at != std::string::npos; at = shown.find(own, at))
            shown.replace(at, own.size(), "<file>");
    size_t at = 0;
    while (at < shown.size()) {
        size_t end = shown.find('\n', at);
        end = end == std::string::npos ? shown.size() : end;
        std::string line = shown.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            view.complaints.insert(line);
        at = end + 1;
    }
    return view;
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

// ---- Known open differences ----------------------------------------------------------------------------
//
// Faults of the road still open, each with the log text that, once the road writes it, names the difference
// (and so excuses it without this list). Each is checked apart below where its difference is met; REMOVE
// an entry when its mend lands: the differences it covers then fail as any other.
enum class Open {
    // An M group whose ID names a recorder channel (its data source ID), not a data source: dropped without
    // a word, the returned file gains a nameless data source. Would be named by an export log line naming
    // the M group's ID in quotes as left out ("'<ID>' ... left out").
    RecorderChannelMultiplexGroup,
    // 106-04..08: a fragmented subframe measurement whose fragments are placed an unequal number of times
    // comes back on added cells (warned "does not read as they were meant"). Mended, its cells come back
    // the same; nothing excuses an added cell.
    UnequalFragmentRows,
    // Embedded format positions whose subcommutation lists cannot be split to one length come back with
    // every position in every listed frame (logged "cannot be split to one length"). Mended, each
    // position keeps its frames; nothing excuses a frame added.
    UnsplittableEmbeddedLists,
    // P-n\AEF2-n:NA and ADM2-n:NA beside AEF1/ADM1 NO, and a D group without measurements, dropped without a
    // word. Would be named by an export log line naming the command ("TMATS command '<code>' ...").
    DroppedNaAndEmptyDGroup,
};
// None is open now; an entry goes in as "constexpr std::array<Open, 1> kStillOpen = {Open::...};".
constexpr std::array<Open, 0> kStillOpen = {};
constexpr bool StillOpen(Open which)
{
    return std::find(std::begin(kStillOpen), std::end(kStillOpen), which) != std::end(kStillOpen);
}

// ---- Commands ----------------------------------------------------------------------------------------------

/// A command of a file as the round trip compares it: |code| normalised (P, B and D groups named by their
/// data link, C groups by their measurement, a measurement's commands by its name, the other groups by
/// their rank), |value| with numbers in one form; |table| the code as the known differences name it (groups
/// ranked, support/xml_roundtrip_readings.h); |raw| and |rawValue| as the file gives them.
struct FileCommand {
    std::string code;
    std::string value;
    std::string table;
    std::string raw;
    std::string rawValue;
};
bool ComparedBefore(const FileCommand& a, const FileCommand& b)
{
    return std::tie(a.code, a.value) < std::tie(b.code, b.value);
}

/// The names the export's log says the kit cut ("was too long"), whole name to the name the kit reads (cut,
/// without the blanks before its end, as a file holding the cut name reads).
std::map<std::string, std::string> CutNames(const std::string& exportLog)
{
    const std::regex tooLong(R"(The TMATS command '[BDC]-\d+\\(MN|MNA|DCN)(-\d+)*:([^\n]*);' was too long\. This field )"
                             R"(can only be (\d+) characters long\.)");
    std::map<std::string, std::string> cut;
    for (auto it = std::sregex_iterator(exportLog.begin(), exportLog.end(), tooLong); it != std::sregex_iterator(); ++it) {
        std::string name = (*it)[3].str().substr(0, std::stoul((*it)[4].str()));
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        cut[(*it)[3].str()] = name;
    }
    // The conversions written under a cut name (also those no measurement names).
    static const std::regex conversion(R"(WARNING: Data conversion '([^\n]*)' \(C-\d+\) is written as '([^\n]*)', cut to )");
    for (auto it = std::sregex_iterator(exportLog.begin(), exportLog.end(), conversion); it != std::sregex_iterator();
         ++it)
        cut[(*it)[1].str()] = (*it)[2].str();
    return cut;
}

/// What the export's log says it left out or cut of the names the kit cuts to 32 characters, besides the
/// D groups' measurements: bus measurements (data link, name as cut), conversions (their DCN) and selected
/// measurements (whole, or whole to cut).
struct CutLeftOut {
    std::set<std::pair<std::string, std::string>> busMeasurements;
    std::set<std::string> conversions;
    std::set<std::string> selections;
    std::map<std::string, std::string> selectionsCut;
};
CutLeftOut LeftOutOfCuts(const std::string& exportLog)
{
    CutLeftOut left;
    static const std::regex bus(R"(ERROR: Bus measurement '[^\n]*' of message [^\n]* of data link '([^\n]*)' is left out: )"
                                R"(cut to \d+ characters, its name '([^\n]*)' is that of a measurement)");
    for (auto it = std::sregex_iterator(exportLog.begin(), exportLog.end(), bus); it != std::sregex_iterator(); ++it)
        left.busMeasurements.emplace((*it)[1].str(), (*it)[2].str());
    static const std::regex conversion(R"(ERROR: Data conversion '([^\n]*)' \(C-\d+\) is left out: cut to )");
    for (auto it = std::sregex_iterator(exportLog.begin(), exportLog.end(), conversion); it != std::sregex_iterator();
         ++it)
        left.conversions.insert((*it)[1].str());
    static const std::regex selection(R"(ERROR: Selected measurement '([^\n]*)' is left out)");
    for (auto it = std::sregex_iterator(exportLog.begin(), exportLog.end(), selection); it != std::sregex_iterator();
         ++it)
        left.selections.insert((*it)[1].str());
    static const std::regex selectionCut(R"(WARNING: Selected measurement '([^\n]*)' is written as '([^\n]*)', cut to )");
    for (auto it = std::sregex_iterator(exportLog.begin(), exportLog.end(), selectionCut); it != std::sregex_iterator();
         ++it)
        left.selectionsCut[(*it)[1].str()] = (*it)[2].str();
    return left;
}

// The codes of a measurement's locations, which the kit's cells judge (see the head of this file).
const std::regex& LocationCode()
{
    static const std::regex code(R"(LT|MML\\N|MNF\\N|MWL|WP|WI|EWP|FP|FI|EFP|WFM|WFT|WFP|IDCN|TD\\N|TD\d+|MF|MFM|MFS\\N|)"
                                 R"(MFS\d|MFSW|MFSM|FMF\\N|FMF\d|SF\d|SFM|SFS\\N|SFS\d|FSF\\N|FSF2\\N|FSF\d+)");
    return code;
}

/// The measurements the road leaves out because their names, cut to 32 characters, are those of earlier
/// measurements, as the logs name them: (data link, name as cut); the data link is empty where the kit
/// left the second of one link out.
std::vector<std::pair<std::string, std::string>> LeftOutCutAlike(const std::string& exportLog)
{
    static const std::regex oneLink(
        R"(ERROR: Measurement '[^\n]*' is left out: cut to \d+ characters, its name is that of measurement '([^\n]*)' )"
        R"(before it\.)");
    static const std::regex earlierLink(R"(ERROR: Measurement '([^\n]*)' of data link '([^\n]*)' is left out: cut to \d+ )"
                                        R"(characters, its name is that of a measurement of data link '[^\n]*'\.)");
    std::vector<std::pair<std::string, std::string>> left;
    for (auto it = std::sregex_iterator(exportLog.begin(), exportLog.end(), oneLink); it != std::sregex_iterator(); ++it)
        left.emplace_back("", (*it)[1].str());
    for (auto it = std::sregex_iterator(exportLog.begin(), exportLog.end(), earlierLink); it != std::sregex_iterator();
         ++it)
        left.emplace_back((*it)[2].str(), (*it)[1].str());
    return left;
}

/// The commands of |path| as the round trip compares them, sorted; the names in |cut| as the kit reads them.
std::vector<FileCommand> RoundTripCommands(const std::string& path, const std::map<std::string, std::string>& cut)
{
    const std::vector<Command> raw = test::ReadCommands(path);
    std::vector<Command> table = raw;
    test::NameConversionGroups(table);
    test::NameDataLinkGroups(table);
    test::RankGroupNumbers(table);
    std::vector<Command> named = raw;
    test::NameConversionGroups(named);
    test::NameDataLinkGroups(named);
    std::map<int, std::string> dLinks;
    for (const Command& c : named)
        if (test::GroupLetter(c) == 'D' && c.first.ends_with("\\DLN"))
            dLinks.try_emplace(test::GroupNumber(c), c.second);
    for (Command& c : named)
        if (test::GroupLetter(c) == 'D')
            if (const auto found = dLinks.find(test::GroupNumber(c)); found != dLinks.end())
                c.first = "D-[" + found->second + "]" + test::AfterGroupNumber(c);
    test::RankGroupNumbers(named);
    const auto kitName = [&](const std::string& name) {
        const auto found = cut.find(name);
        return found == cut.end() ? name : found->second;
    };
    // The selected measurements of a D group as one list of names: "D-[link]\SMF\SMN" for each entry (of
    // a list, or of the group), and a group entry's tag by its name.
    static const std::regex selectionCode(R"((D-\[.*\])\\SMF\\(SMN|MFOT)-(\d+-)?(\d+))");
    std::map<std::string, std::string> selected;  // "D-[link]-n" -> the name of group entry n
    for (const Command& c : named) {
        std::smatch m;
        if (std::regex_match(c.first, m, selectionCode) && m[2].str() == "SMN" && !m[3].matched)
            selected[m[1].str() + "-" + m[4].str()] = c.second;
    }
    for (Command& c : named) {
        std::smatch m;
        if (!std::regex_match(c.first, m, selectionCode))
            continue;
        const std::string group = m[1].str();
        if (m[2].str() == "SMN")
            c.first = group + "\\SMF\\SMN";
        else if (const auto found = selected.find(group + "-" + m[4].str()); found != selected.end())
            c.first = group + "\\SMF\\MFOT-[" + found->second + "]";
    }
    // Each bus measurement by its name: "B-[link]\code-bus-message-[name]-..." for "B-[link]\code-bus-message-n-...".
    static const std::regex busCode(R"((B-\[.*\])\\([^-]+)-(\d+)-(\d+)-(\d+)((-\d+)*))");
    std::map<std::string, std::string> busNames;
    for (Command& c : named) {
        std::smatch m;
        if (std::regex_match(c.first, m, busCode) && m[2].str() == "MN" && m[6].str().empty())
            busNames[m[1].str() + "-" + m[3].str() + "-" + m[4].str() + "-" + m[5].str()] = kitName(c.second);
    }
    for (Command& c : named) {
        std::smatch m;
        if (!std::regex_match(c.first, m, busCode))
            continue;
        const auto found = busNames.find(m[1].str() + "-" + m[3].str() + "-" + m[4].str() + "-" + m[5].str());
        if (found == busNames.end())
            continue;
        if (m[2].str() == "MN")
            c.second = found->second;
        c.first = m[1].str() + "\\" + m[2].str() + "-" + m[3].str() + "-" + m[4].str() + "-[" + found->second + "]" +
                  m[6].str();
    }
    static const std::regex messageName(R"(B-\[.*\]\\MNA-\d+-\d+)");
    for (Command& c : named)
        if (std::regex_match(c.first, messageName))
            c.second = kitName(c.second);
    // Each measurement by its name: "D-[link]\code-[name]-..." for "D-[link]\code-list-n-...".
    const std::regex measurementCode(R"((D-\[.*\])\\([^-]+)-(\d+)-(\d+)((-\d+)*))");
    std::map<std::string, std::string> names;
    for (const Command& c : named) {
        std::smatch m;
        if (std::regex_match(c.first, m, measurementCode) && m[2].str() == "MN" && m[5].str().empty())
            names[m[1].str() + "-" + m[3].str() + "-" + m[4].str()] = kitName(c.second);
    }
    static const std::regex asyncLocation(R"(P-\[.*\]\\(AEF([3-9]|10)-.*|SF\\N-\d+|SF[1-6]-.*))");
    std::vector<FileCommand> out;
    for (size_t i = 0; i < raw.size(); ++i) {
        FileCommand f{named[i].first, test::NumberForm(named[i].second), table[i].first, raw[i].first, raw[i].second};
        std::smatch m;
        if (std::regex_match(named[i].first, m, measurementCode)) {
            const std::string group = m[1].str();
            const std::string code = m[2].str();
            if (const auto found = names.find(group + "-" + m[3].str() + "-" + m[4].str()); found != names.end()) {
                if (std::regex_match(code, LocationCode()))
                    continue;
                f.code = group + "\\" + code + "-[" + found->second + "]" + m[5].str();
                if (code == "MN")
                    f.value = found->second;
            }
        }
        if (std::regex_match(f.code, asyncLocation))
            continue;
        if (f.code.starts_with("C-[")) {
            const size_t close = f.code.find("]\\");
            const std::string name = f.code.substr(3, close - 3);
            if (cut.count(name) != 0) {
                f.code = "C-[" + kitName(name) + f.code.substr(close);
                if (f.code.ends_with("]\\DCN"))
                    f.value = kitName(name);
            }
        }
        out.push_back(std::move(f));
    }
    std::sort(out.begin(), out.end(), ComparedBefore);
    return out;
}

/// |after| without the nameless data source of type Other that the export's log says it wrote for the
/// data links no source names: the last source, when it is OTH without a name, and its count back to
/// what |before| has.
void TakeBackOtherSource(const std::vector<FileCommand>& before, std::vector<FileCommand>& after)
{
    const auto count = [](const std::vector<FileCommand>& commands) {
        const auto found = std::find_if(commands.begin(), commands.end(),
                                        [](const FileCommand& c) { return c.code == "G\\DSI\\N"; });
        return found == commands.end() ? 0 : std::atoi(found->value.c_str());
    };
    const int last = count(after);
    if (last != count(before) + 1)
        return;
    const std::string type = "G\\DST-" + std::to_string(last);
    const std::string name = "G\\DSI-" + std::to_string(last);
    const auto other = std::find_if(after.begin(), after.end(),
                                    [&](const FileCommand& c) { return c.code == type && c.value == "OTH"; });
    const bool named = std::any_of(after.begin(), after.end(),
                                   [&](const FileCommand& c) { return c.code == name && !c.value.empty(); });
    if (other == after.end() || named)
        return;
    after.erase(other);
    std::erase_if(after, [&](const FileCommand& c) { return c.code == name; });
    for (FileCommand& c : after)
        if (c.code == "G\\DSI\\N")
            c.value = std::to_string(last - 1);
    std::sort(after.begin(), after.end(), ComparedBefore);
}

/// What the round trip said of the file: the export's log and the import's warnings.
struct RoadLogs {
    std::string exportLog;
    std::string warnings;  // one a line
    [[nodiscard]] bool Says(const std::string& text) const
    {
        return exportLog.find(text) != std::string::npos || warnings.find(text) != std::string::npos;
    }
    /// A line of the export log or the import's warnings holds every one of |texts|.
    [[nodiscard]] bool LineSays(std::initializer_list<std::string> texts) const
    {
        for (const std::string* all : {&exportLog, &warnings}) {
            size_t at = 0;
            while (at < all->size()) {
                size_t end = all->find('\n', at);
                end = end == std::string::npos ? all->size() : end;
                const std::string_view line(all->data() + at, end - at);
                if (std::all_of(texts.begin(), texts.end(),
                                [&](const std::string& t) { return line.find(t) != std::string_view::npos; }))
                    return true;
                at = end + 1;
            }
        }
        return false;
    }
    /// The export names |raw| as a command it has no element for (or counts it among the lines past its bound).
    [[nodiscard]] bool NoElementFor(const std::string& raw) const
    {
        return Says("TMATS command '" + raw + "' has no element in the XML file") ||
               Says("more messages like 'WARNING: TMATS command has no element in the XML file' were left out");
    }
};

/// The value of the command of |commands| whose table code is |table|; "" when none.
std::string TableValue(const std::vector<FileCommand>& commands, const std::string& table)
{
    const auto found = std::find_if(commands.begin(), commands.end(), [&](const FileCommand& c) { return c.table == table; });
    return found == commands.end() ? std::string() : found->rawValue;
}

/// Whether the road names the difference |c| (|sign| '-' lost, '+' added) that the known difference |entry|
/// explains: a difference of the same meaning needs no word; a loss must be named for its command, group or
/// measurement. |before| is the original's commands.
bool NamedByTheRoad(const test::KnownDifference& entry, char sign, const FileCommand& c,
                    const std::vector<FileCommand>& before, const RoadLogs& logs)
{
    const std::string_view code = entry.code;
    const std::string group = c.table.substr(0, c.table.find('\\'));
    if (code == R"(V-\d+\\.*)")
        return logs.Says("(TMATS V Group) detected for data source '" + TableValue(before, group + "\\ID") + "'");
    if (code == R"(G\\(OD|UD))" || code == R"(R-\d+\\RI5)")
        return logs.Says("TMATS command '" + c.raw + "' holds '" + c.rawValue + "', which is no date");
    if (code == R"(C-\[.*\]\\(CO\\N|CO1|CO|CO-\d+))")
        return logs.Says("of the pair set of measurement '" + c.table.substr(3, c.table.find("]\\") - 3) + "'");
    if (code == R"(M-\d+\\(ID|BSG\d+))")
        return logs.LineSays({"'" + TableValue(before, group + "\\ID") + "'", "left out"});
    // Same meaning: a count, a default the file left out, a code's spelling, a mask or interval's form.
    if (sign == '+' || code == R"(R-\d+\\(ITM|ADP)-\d+)" || code == R"(P-\[.*\]\\AEF6-\d+-\d+)")
        return true;
    return logs.NoElementFor(c.raw);
}

// Differences that only the generated files make (the samples do not): each with its reason, named as the
// table's are.
// True when the file names the edition 106-11 or later (G\106).
bool NamesEdition11OrLater(const std::vector<Command>& original)
{
    return std::any_of(original.begin(), original.end(),
                       [](const Command& c) { return c.first == "G\\106" && std::atoi(c.second.c_str()) >= 11; });
}
const test::KnownDifference kGeneratedDifferences[] = {
    {'+', R"(P-\[.*\]\\ADM\\MP-\d+)", "N", NamesEdition11OrLater, false,
     "a data merge's mask and pattern the file leaves out: the layout holds it, the import writes N (none)"},
    {'+', R"(B-\[.*\]\\(CWE|RCWE)-\d+-\d+)", "F", NamesEdition11OrLater, false,
     "a bus message's command word entries the file leaves out (106-11): the import writes F, the address fields "
     "the omission means"},
};

/// |name| as the kit reads it: its first 32 characters, without the blanks that end them.
std::string KitCut(const std::string& name)
{
    std::string cut = name.substr(0, 32);
    while (!cut.empty() && cut.back() == ' ')
        cut.pop_back();
    return cut;
}

/// True when the difference |c| (|sign| '-' lost, '+' added) is one the export's log names among the names
/// the kit cuts to 32 characters (LeftOutOfCuts): a bus measurement left out, with the count of its
/// message; a conversion left out (by its DCN, or by the cut name it shares with the one written); a
/// selected measurement left out or written cut, with the count of its list.
bool CutAndLeftOut(char sign, const FileCommand& c, const CutLeftOut& cuts)
{
    if (c.code.starts_with("B-[")) {
        for (const auto& [link, name] : cuts.busMeasurements)
            if (c.code.starts_with("B-[" + link + "]") &&
                ((sign == '-' && c.code.find("-[" + name + "]") != std::string::npos) ||
                 c.code.find("\\MN\\N-") != std::string::npos))
                return true;
        return false;
    }
    if (c.code.starts_with("C-[") && sign == '-') {
        const std::string name = c.code.substr(3, c.code.find("]\\") - 3);
        return std::any_of(cuts.conversions.begin(), cuts.conversions.end(),
                           [&](const std::string& dcn) { return dcn == name || KitCut(dcn) == name; });
    }
    if (c.code.ends_with("\\SMF\\SMN")) {
        if (sign == '-')
            return cuts.selections.count(c.value) != 0 || cuts.selectionsCut.count(c.value) != 0;
        return std::any_of(cuts.selectionsCut.begin(), cuts.selectionsCut.end(),
                           [&](const auto& cut) { return cut.second == c.value; });
    }
    static const std::regex count(R"(D-\[.*\]\\SMF\\N(-\d+)?)");
    return !cuts.selections.empty() && std::regex_match(c.code, count);
}

/// Every difference between the commands |before| and |after| (sorted) that neither a known difference
/// the road names nor an open fault (kStillOpen) explains, one "-code:value;" line each; |gated| gets the
/// differences only an open fault explains.
std::vector<std::string> UnexplainedCommands(const std::vector<FileCommand>& before,
                                             const std::vector<FileCommand>& after, const RoadLogs& logs,
                                             std::vector<std::string>& gated)
{
    std::vector<FileCommand> lost;
    std::vector<FileCommand> added;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(lost), ComparedBefore);
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added), ComparedBefore);
    std::vector<Command> original;
    for (const FileCommand& c : before)
        original.emplace_back(c.table, c.rawValue);
    std::sort(original.begin(), original.end());
    struct Entry {
        const test::KnownDifference* difference;
        std::regex code;
        std::regex value;
    };
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> list;
        for (const test::KnownDifference& d : test::kKnownDifferences)
            list.push_back({&d, std::regex(d.code), std::regex(d.value)});
        for (const test::KnownDifference& d : kGeneratedDifferences)
            list.push_back({&d, std::regex(d.code), std::regex(d.value)});
        return list;
    }();
    // Measurements left out because their names, cut to 32 characters, are those of earlier ones (one
    // link: the kit's log; an earlier link: the export's), each as (link or "" for any, name as cut).
    const std::vector<std::pair<std::string, std::string>> cutAlike = LeftOutCutAlike(logs.exportLog);
    const CutLeftOut cuts = LeftOutOfCuts(logs.exportLog);
    // Measurements the export left out (the kit could not read them, or their cut names are earlier ones).
    std::set<std::string> leftOut;
    for (const auto& [link, name] : cutAlike)
        leftOut.insert(name);
    for (const FileCommand& c : before)
        if (c.code.find("]\\MN-[") != std::string::npos &&
            logs.Says("The locations of measurement " + c.value + " could not be read from the TMATS file"))
            leftOut.insert(c.value);
    std::vector<std::string> unexplained;
    const auto check = [&](char sign, const FileCommand& c) {
        const std::string line = std::string(1, sign) + c.code + ":" + c.value + ";";
        bool known = false;
        bool named = false;
        for (const Entry& e : entries) {
            const test::KnownDifference& d = *e.difference;
            if (d.sign != sign || (d.applies != nullptr && !d.applies(original)) ||
                (d.appliesTo != nullptr && !d.appliesTo(original, {c.table, c.rawValue})) ||
                !std::regex_match(c.table, e.code) || !std::regex_match(c.rawValue, e.value))
                continue;
            // The nameless Other source is taken back where the export's log names it, not by the table.
            if (d.applies == &test::HasNoRecorderSource)
                continue;
            known = true;
            named = named || NamedByTheRoad(d, sign, c, before, logs);
        }
        if (known && named)
            return;
        // A measurement the kit could not read is left out, the export's log names it; its list's count
        // follows.
        if (c.code.starts_with("D-[")) {
            const size_t open = c.code.find("-[", 3);
            const size_t close = c.code.rfind(']');
            if (open != std::string::npos && close > open &&
                logs.Says("The locations of measurement " + c.code.substr(open + 2, close - open - 2) +
                          " could not be read from the TMATS file; the measurement is left out"))
                return;
            if (std::regex_match(c.code, std::regex(R"(D-\[.*\]\\MN\\N-\d+)")) && !leftOut.empty())
                return;
        }
        // Open faults, each where its own difference is met.
        if (StillOpen(Open::RecorderChannelMultiplexGroup) && sign == '-' && c.table.starts_with("M-") &&
            test::InMultiplexGroupOfNoDataSource(original, {c.table, c.rawValue})) {
            gated.push_back("recorder channel M group: " + line);
            return;
        }
        if (StillOpen(Open::DroppedNaAndEmptyDGroup) && sign == '-' && c.value == "NA" &&
            std::regex_match(c.code, std::regex(R"(P-\[.*\]\\(AEF2|ADM2)-\d+)"))) {
            gated.push_back("AEF2/ADM2 NA: " + line);
            return;
        }
        if (StillOpen(Open::DroppedNaAndEmptyDGroup) && sign == '-' && c.code.starts_with("D-[")) {
            const std::string group = c.code.substr(0, c.code.find("]\\") + 1);
            const bool empty = std::none_of(before.begin(), before.end(),
                                            [&](const FileCommand& o) { return o.code.starts_with(group + "\\MN-["); });
            if (empty) {
                gated.push_back("D group without measurements: " + line);
                return;
            }
        }
        // A measurement left out for a name cut alike: its D commands, and its conversion's (the C group of
        // the same cut name the kit reads is the earlier measurement's).
        if (sign == '-' && std::any_of(cutAlike.begin(), cutAlike.end(), [&](const auto& left) {
                return c.code.starts_with("C-[" + left.second + "]") ||
                       ((left.first.empty() || c.code.starts_with("D-[" + left.first + "]")) &&
                        c.code.find("-[" + left.second + "]") != std::string::npos);
            }))
            return;
        if (CutAndLeftOut(sign, c, cuts))
            return;
        unexplained.push_back(line + (known ? "  (a known difference the road does not name)" : ""));
    };
    for (const FileCommand& c : lost)
        check('-', c);
    for (const FileCommand& c : added)
        check('+', c);
    return unexplained;
}

/// What differs between the data source trees |before| and |after| (DataSourceTreeLines) that the road does
/// not name: the nameless data source of type Other of the data links no data source names, the data links
/// of M groups left out, and a recorder channel's link whose command the export leaves out are named in the
/// export log. |commands| are the original's.
std::vector<std::string> TreeDifferences(const std::vector<std::string>& before, std::vector<std::string> after,
                                         const RoadLogs& logs, const std::vector<FileCommand>& commands)
{
    const auto recorderCodeLeftOut = [&](const std::string& line) {
        const size_t open = line.find('\'');
        const size_t close = line.find('\'', open + 1);
        if (!line.starts_with("recorder link '") && !line.starts_with("channel '"))
            return false;
        const std::string link = line.substr(open + 1, close - open - 1);
        return std::any_of(commands.begin(), commands.end(), [&](const FileCommand& c) {
            return c.raw.starts_with("R-") && c.rawValue == link && logs.NoElementFor(c.raw);
        });
    };
    const std::string nameless = "source O Other ''";
    if (logs.Says("are named by no data source; they are written under a data source of type Other") &&
        std::count(after.begin(), after.end(), nameless) > std::count(before.begin(), before.end(), nameless))
        after.erase(std::find(after.begin(), after.end(), nameless));
    std::vector<std::string> sortedBefore = before;
    std::vector<std::string> sortedAfter = after;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(sortedAfter.begin(), sortedAfter.end());
    std::vector<std::string> lines;
    std::vector<std::string> lost;
    std::vector<std::string> added;
    std::set_difference(sortedBefore.begin(), sortedBefore.end(), sortedAfter.begin(), sortedAfter.end(),
                        std::back_inserter(lost));
    std::set_difference(sortedAfter.begin(), sortedAfter.end(), sortedBefore.begin(), sortedBefore.end(),
                        std::back_inserter(added));
    const bool multiplexLeftOut = logs.LineSays({"M group", "left out"});
    for (const std::string& line : lost)
        if (!(multiplexLeftOut && line.starts_with("multiplexed link '")) && !recorderCodeLeftOut(line))
            lines.push_back("-" + line);
    for (const std::string& line : added)
        lines.push_back("+" + line);
    // The data sources keep their order in the G list.
    if (lines.empty()) {
        std::vector<std::string> sourcesBefore;
        std::vector<std::string> sourcesAfter;
        std::copy_if(before.begin(), before.end(), std::back_inserter(sourcesBefore),
                     [](const std::string& l) { return l.starts_with("source "); });
        std::copy_if(after.begin(), after.end(), std::back_inserter(sourcesAfter),
                     [](const std::string& l) { return l.starts_with("source "); });
        if (sourcesBefore != sourcesAfter)
            lines.push_back("the data sources in another order");
    }
    return lines;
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

/// The cells of each fragment of |cells| ("w,f mask fN order"): how many cells each fragment number has.
std::map<int, int> CellsPerFragment(const std::vector<std::string>& cells)
{
    std::map<int, int> counts;
    for (const std::string& cell : cells)
        if (const size_t at = test::FragmentNumberAt(cell); at != std::string::npos)
            ++counts[std::atoi(cell.c_str() + at)];
    return counts;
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
    std::vector<std::string> gated;  // differences only an open fault (kStillOpen) explains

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
    RoadLogs logs{exportLog, {}};
    for (const std::string& w : warnings)
        logs.warnings += w + "\n";

    std::vector<std::string> refusedAfter;
    std::vector<std::string> unreadAfter;
    auto after = test::ReadKitCells(back, refusedAfter, unreadAfter);
    if (!unreadAfter.empty())
        problems.push_back({"the parser kit did not read all of the returned file", unreadAfter});
    // A measurement the kit placed in no cell of the original (without refusing it) is written without
    // locations, which the log names; the kit refuses it in the returned file.
    std::erase_if(refusedAfter, [&](const std::string& key) {
        const auto had = before.find(key);
        const std::string measurement = key.substr(key.find('/') + 1);
        if (had == before.end() || !had->second.empty() ||
            exportLog.find("Unable to determine Word/Frame values for measurement " + measurement + ".\n") ==
                std::string::npos)
            return false;
        before.erase(had);
        return true;
    });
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
    // A measurement whose name, cut to 32 characters, is one of an earlier data link is left out, the log
    // names it.
    for (const auto& [link, name] : LeftOutCutAlike(exportLog))
        if (!link.empty())
            before.erase(link + "/" + name);
    // A fragment neither reader places: the others come back numbered in their order, the log names it.
    const std::regex gap(R"(Fragment\(s\) [0-9, ]+ of measurement ([^\n]+?) are placed in no cell)");
    for (auto it = std::sregex_iterator(exportLog.begin(), exportLog.end(), gap); it != std::sregex_iterator(); ++it)
        if (const std::string key = KeyOf(before, (*it)[1].str()); !key.empty())
            test::CloseFragmentGap(before, key);
    DefaultTagOrders(before);
    // Locations the import's edition cannot state, which the warnings name: written as WDFR rows that edition
    // does not read as meant, or left out. Either way what comes back must be some of the original's cells
    // (a cell lost is named; a cell added fails).
    std::set<std::string> partly = NamedInWarning(warnings, "that edition does not read as they were meant: ", before);
    partly.merge(NamedInWarning(warnings, "those locations are left out: ", before));
    for (const std::string& key : partly) {
        const std::vector<std::string>& had = before[key];
        std::vector<std::string> kept = after.count(key) != 0 ? after[key] : std::vector<std::string>{};
        std::vector<std::string> added;
        std::set_difference(kept.begin(), kept.end(), had.begin(), had.end(), std::back_inserter(added));
        if (!added.empty()) {
            // Fragments placed an unequal number of times, from 106-04 to 106-08: still open.
            const std::map<int, int> perFragment = CellsPerFragment(had);
            const bool unequal =
                perFragment.size() > 1 && std::any_of(perFragment.begin(), perFragment.end(), [&](const auto& f) {
                    return f.second != perFragment.begin()->second;
                });
            if (StillOpen(Open::UnequalFragmentRows) && unequal && file.edition >= 2004 && file.edition <= 2008) {
                gated.push_back("fragments placed an unequal number of times: " + key + " gains " +
                                std::to_string(added.size()) + " cell(s)");
            } else {
                std::vector<std::string> lines{key + ":"};
                for (size_t i = 0; i < added.size() && i < 12; ++i)
                    lines.back() += " +[" + added[i] + "]";
                problems.push_back({"a measurement whose locations the import's edition cannot state came back on "
                                    "cells it did not have",
                                    lines});
            }
        }
        before.erase(key);
        after.erase(key);
    }
    if (const std::vector<std::string> d = CellDifferences(before, after); !d.empty())
        problems.push_back({"the kit's cells of the original (-) and of the returned file (+)", d});

    std::vector<std::string> asyncUnreadAfter;
    const std::vector<std::string> asyncAfter = test::ReadKitAsyncFormats(back, asyncUnreadAfter);
    if (asyncAfter != asyncBefore) {
        // Positions whose lists cannot be split to one length, which the log names: still open.
        if (StillOpen(Open::UnsplittableEmbeddedLists) && exportLog.find("that cannot be split to one length") !=
                                                              std::string::npos) {
            gated.push_back("embedded format lists that cannot be split to one length");
        } else {
            std::vector<std::string> d;
            for (const std::string& w : asyncBefore)
                d.push_back("original: " + w);
            for (const std::string& w : asyncAfter)
                d.push_back("returned: " + w);
            problems.push_back({"the asynchronous formats the kit reads", d});
        }
    }

    // Every group command by command.
    const std::map<std::string, std::string> cut = CutNames(exportLog);
    const std::vector<FileCommand> commandsBefore = RoundTripCommands(source, cut);
    std::vector<FileCommand> commandsAfter = RoundTripCommands(back, {});
    if (logs.Says("are named by no data source; they are written under a data source of type Other"))
        TakeBackOtherSource(commandsBefore, commandsAfter);
    if (const std::vector<std::string> d = UnexplainedCommands(commandsBefore, commandsAfter, logs, gated);
        !d.empty())
        problems.push_back({"commands lost (-) or added (+) that no known difference the road names explains", d});

    // The editor reads the returned file without a complaint it did not have for the original, and builds
    // the same data source tree of it: the same data sources of the same kinds with the same links, the same
    // recorders, channels and data links.
    const EditorView shown = OpenInEditor(back);
    const EditorView had = OpenInEditor(source);
    if (std::getenv("XML_ROUNDTRIP_SHOW") != nullptr)
        for (const std::string& line : shown.complaints)
            std::fprintf(stderr, "editor: %s\n", line.c_str());
    std::vector<std::string> complaints;
    std::set_difference(shown.complaints.begin(), shown.complaints.end(), had.complaints.begin(), had.complaints.end(),
                        std::back_inserter(complaints));
    if (!complaints.empty())
        problems.push_back({"the editor complains of the returned file (not of the original)", complaints});
    if (const std::vector<std::string> d = TreeDifferences(had.tree, shown.tree, logs, commandsBefore); !d.empty())
        problems.push_back({"the data source tree of the original (-) and of the returned file (+)", d});
    // The kit reads the same streams: none lost, none added (a data link written twice is read twice).
    std::vector<std::string> streamProblems;
    const std::vector<std::string> streamsBefore = test::ReadKitStreams(source, streamProblems);
    const std::vector<std::string> streamsAfter = test::ReadKitStreams(back, streamProblems);
    if (streamsAfter != streamsBefore) {
        std::vector<std::string> d;
        for (const std::string& stream : streamsBefore)
            d.push_back("original: " + stream);
        for (const std::string& stream : streamsAfter)
            d.push_back("returned: " + stream);
        problems.push_back({"the streams the kit reads", d});
    }

    if (!problems.empty())
        Fail(file, problems, exportLog, warnings, returned);
    if (std::getenv("XML_ROUNDTRIP_SHOW") != nullptr) {
        std::fprintf(stderr, "compared: %zu measurement(s), %zu asynchronous format word(s), %zu refused, %zu commands\n",
                     before.size(), asyncBefore.size(), refusedBefore.size(), commandsBefore.size());
        for (const std::string& g : gated)
            std::fprintf(stderr, "known open: %s\n", g.c_str());
        std::fprintf(stderr, "--- returned\n%s\n", returned.c_str());
    }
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
    StartInputWithoutSettings();
    FuzzEnvironment& environment = FuzzEnvironment::Get();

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
    EndInputWithoutSettings();
    return 0;
}
