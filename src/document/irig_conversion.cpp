// src/document/irig_conversion.cpp: the group work-file edits that convert the open document between IRIG 106 editions.
#include "document/irig_conversion.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "document/data_links.h"
#include "document/error_log.h"
#include "document/irig_edition.h"
#include "document/log_text.h"
#include "document/tmats_date_fields.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "platform/text_format.h"
#include "resources/string_table.h"

namespace vexa {

namespace {

using Edit = TmatsReader::ValueEdit;
using Rewrite = TmatsReader::Rewrite;

// Folds ASCII letters only and ignores the locale; other bytes pass through, so texts in any 8-bit
// encoding keep their length.
[[nodiscard]] char Fold(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

[[nodiscard]] std::string FoldText(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        c = Fold(c);
    return folded;
}

// Takes any char value, unlike std::isdigit, which is undefined for negative ones.
[[nodiscard]] bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A file the conversion had to leave as it was: said in the error log, once per file.
void LogUnconverted(const std::string& what)
{
    WriteTextToLog(kErrorLogName, kCaptionVexaError,
                   {"A part of the file could not be converted to the new IRIG 106 edition.",
                    what + " could not be read or rewritten; its attributes were left as they were."});
}

// Reduces a rewrite to "did the file change". A failure is logged here and then answers false just
// like an unchanged file, so callers cannot tell the two apart from the answer.
[[nodiscard]] bool Outcome(Rewrite result, const std::string& what)
{
    if (result == Rewrite::Failed)
        LogUnconverted(what);
    return result == Rewrite::Changed;
}

[[nodiscard]] std::string GroupLabel(char letter, int n)
{
    return FormatText("The work file of group %c-%d", letter, n);
}

// The work file of group |n|: T, R and M groups by their own names, the link groups by theirs.
[[nodiscard]] std::string GroupFileName(char letter, int n)
{
    switch (letter) {
    case 'T': return NumberedWorkFileName(kWorkFileRfSource, n);
    case 'R': return NumberedWorkFileName(kWorkFileTapeSource, n);
    case 'M': return NumberedWorkFileName(kWorkFileMultiplex, n);
    default: break;
    }
    std::string name;
    // An empty name tells ForEachGroupFile to stop, and Move106_09SubframeLists to skip the
    // number.
    return DataLinkFileName(letter, n, &name) ? name : std::string();
}

// Calls |convert|(n, file name) for groups 1, 2, ... of |letter| up to the first missing work file;
// true when any call answered true.
template <typename Convert>
bool ForEachGroupFile(char letter, Convert convert)
{
    bool changed = false;
    for (int n = 1; n <= kMaxGroupNumber; ++n) {
        const std::string name = GroupFileName(letter, n);
        if (name.empty() || !WorkFileExists("%s", name.c_str()))
            break;
        // |convert| stands left of ||, so it runs for this group even when an earlier one has
        // already set |changed|.
        changed = convert(n, name) || changed;
    }
    return changed;
}

// The edits |makeEdits|(group prefix) in every group of |letter|.
template <typename MakeEdits>
bool EditGroups(char letter, MakeEdits makeEdits)
{
    return ForEachGroupFile(letter, [&](int n, const std::string& name) {
        // The edits are built anew for each group because their codes carry the group prefix, for
        // example "T-2\" for the second T group.
        const std::vector<Edit> edits = makeEdits(FormatText("%c-%d\\", letter, n));
        return Outcome(TmatsReader::ReplaceValues(WorkFilePath("%s", name.c_str()), edits), GroupLabel(letter, n));
    });
}

// The recorder dates RI4 and RI5 of every R group, from the date form of |fromEdition|.
[[nodiscard]] bool ConvertRecorderDates(UserInteraction* ui, int fromEdition)
{
    const std::string folder = WorkFolderPath();
    return ForEachGroupFile('R', [&](int n, const std::string& name) {
        bool changed = false;
        for (const char* code : {"RI4", "RI5"})
            changed = ConvertDateAttribute(ui, folder, name, 'R', n, code, fromEdition) || changed;
        return changed;
    });
}

[[nodiscard]] int LocalYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Without a local time the year falls back to 2000, and ConvertTmatsDate then places two-digit
    // years above 00 in the 1900s.
    if (::localtime_r(&now, &local) == nullptr)
        return 2000;
    return local.tm_year + 1900;
}

// The dates of the General Information group (origination, revision, update) from the date form of
// |fromEdition|: the two editions write their years with different widths, as the recorder dates do.
[[nodiscard]] bool ConvertGeneralDates(int fromEdition)
{
    if (!WorkFileExists("%s", kWorkFileGeneral))
        return false;
    // Read once, so the dates of the group are all judged against the same year even if the year
    // turns meanwhile.
    const int year = LocalYear();
    const auto convert = [fromEdition, year](std::string& command) {
        std::string prefix;
        std::string code;
        std::string date;
        TmatsReader::SplitCommand(command, &prefix, &code, &date);
        const std::string folded = FoldText(code);
        // SplitCommand hands over the prefix without its backslash, hence "G". The answer true
        // keeps a command; this callback drops none, it only edits the three date attributes.
        if (FoldText(prefix) != "G" || (folded != "OD" && folded != "RD" && folded != "UD"))
            return true;
        if (ConvertTmatsDate(date, fromEdition, year)) {
            // Cuts behind the first colon, which keeps the prefix and code as they were spelled
            // and drops the old value with its semicolon. Going from two to four year digits,
            // "G\OD:03-15-99;" becomes "G\OD:03-15-1999;". A date in another form was refused
            // above and the command stays as it is.
            command.resize(command.find(':') + 1);
            command.append(date).append(";");
        }
        return true;
    };
    return Outcome(TmatsReader::RewriteCommands(WorkFilePath("%s", kWorkFileGeneral), convert),
                   "The General Information work file");
}

// ---- Remote terminals of the bus groups -------------------------------------------------------------

[[nodiscard]] bool IsRemoteTerminalCode(std::string_view code)
{
    // Four characters alone leave no room for an index behind the name.
    if (code.size() <= 4)
        return false;
    const std::string start = FoldText(code.substr(0, 4));
    return start == "RTRN" || start == "RTRA" || start == "RSTN" || start == "RSTA" || start == "RDWC";
}

// IRIG 106-11 numbers the remote-terminal attributes by bus and terminal only: a third index of 1 is
// dropped, any other pattern than two indices cannot be carried over. False: leave the command out.
[[nodiscard]] bool RewriteRemoteTerminal(std::string& command)
{
    std::string code;
    std::string value;
    TmatsReader::SplitCommand(command, nullptr, &code, &value);
    if (!IsRemoteTerminalCode(code))
        return true;
    char letter = 0;
    int group = 0;
    int index[4] = {};
    const int count = TmatsReader::ParseCode(command, &letter, &group, &index[0], &index[1], &index[2], &index[3]);
    // Two indices are the wanted form already, and a command without a valid group number is not
    // one to rebuild.
    if (count == 2 || group < 1)
        return true;
    if (count == 3 && index[2] == 1) {
        // "B-1\RTRN-2-3-1:ABC;" becomes "B-1\RTRN-2-3:ABC;". The first four characters come from
        // the command itself, so their case is kept.
        command = FormatText("%c-%d\\%s-%d-%d:%s;", letter, group, code.substr(0, 4).c_str(), index[0], index[1],
                             value.c_str());
        return true;
    }
    // Reached for a third index other than 1, or for a number of indices other than two or three.
    // The whole command goes into the log because it is about to disappear from the work file.
    WriteTextToLog(kErrorLogName, kCaptionVexaWarning,
                   {"A bus command that IRIG 106-11 cannot hold was removed.", command});
    return false;
}

// ---- Subframe lists of the D groups of 106-09 ------------------------------------------------------

// "NAME-i" or "NAME-i-j" (|count| indices, the name without regard to case) into |indexes|.
[[nodiscard]] bool ParseIndexed(std::string_view code, std::string_view name, int count, int* indexes)
{
    // |name| must be given in upper case, since only the code is folded before the comparison.
    if (code.size() <= name.size() || FoldText(code.substr(0, name.size())) != name)
        return false;
    code.remove_prefix(name.size());
    for (int k = 0; k < count; ++k) {
        if (code.size() < 2 || code[0] != '-' || !IsDigit(code[1]))
            return false;
        long value = 0;
        size_t end = 1;
        // The value is capped at 1000000 so that a long run of digits cannot overflow, while |end|
        // still moves past all of them and the next index is found.
        for (; end < code.size() && IsDigit(code[end]); ++end)
            value = std::min(value * 10 + (code[end] - '0'), 1000000L);
        indexes[k] = static_cast<int>(value);
        code.remove_prefix(end);
    }
    // Text left over means a different code. This keeps "SMF\SMN-2" and "SMF\SMN-2-5" apart: read
    // with a count of 1, the second leaves "-5" and is refused. |indexes| may be partly filled
    // after a refusal, so use it only when the answer is true.
    return code.empty();
}

// A value read as the reader's integer lookups read it: leading digits, 0 when none.
[[nodiscard]] int LeadingCount(const std::string& value)
{
    // "12abc" gives 12; an empty text, a sign or a leading blank gives 0. The cap works as in
    // ParseIndexed.
    long count = 0;
    for (size_t i = 0; i < value.size() && IsDigit(value[i]); ++i)
        count = std::min(count * 10 + (value[i] - '0'), 1000000L);
    return static_cast<int>(count);
}

// A value of the D group and the code it was found under (its first command with a value).
struct Found {
    std::string code;  // upper case, without the group prefix
    std::string value;
};

// What the filter lists of one D group hold, by list (and position in the list), and the one list of
// the later form when the group has it already.
struct FilterLists {
    std::string listCount;                                   // ML\N
    std::string oneListCount;                                // SMF\N, the code when present
    std::map<int, Found> oneListNames;                       // SMF\SMN-r
    std::map<int, Found> oneListFlags;                       // SMF\MFOT-r
    std::map<int, Found> subframeCounts;                     // SMF\N-i
    std::map<int, std::map<int, Found>> subframeNames;       // SMF\SMN-i-j
    std::map<int, Found> measurementCounts;                  // MN\N-i
    std::map<int, std::map<int, Found>> measurementNames;    // MN-i-j
    std::map<int, std::map<int, Found>> filterFlags;         // MFOT-i-j
    std::set<int> lists;
};

// Keeps the first command with a value of each code, as a lookup of the code would find it.
void Keep(std::map<int, Found>& slot, int index, const std::string& code, const std::string& value)
{
    // try_emplace does not overwrite, so the first value wins. Empty values are passed over, which
    // lets a later command with the same code still fill the slot.
    if (!value.empty())
        slot.try_emplace(index, Found{code, value});
}

// Sorts one command into |lists|. ParseIndexed accepts an exact number of indices, so no code fits
// two of the tests. Codes of the later single list return early; the codes numbered by list reach
// the end, where their list index is noted.
void NoteCommand(FilterLists& lists, const std::string& code, const std::string& value)
{
    int at[2] = {};
    const std::string folded = FoldText(code);
    if (folded == "ML\\N") {
        if (lists.listCount.empty())
            lists.listCount = value;
        return;
    }
    // Noted whatever its value is: the count is written afresh from the merged rows, so the old
    // command has to go in any case.
    if (folded == "SMF\\N") {
        lists.oneListCount = folded;
        return;
    }
    if (ParseIndexed(folded, "SMF\\SMN", 1, at)) {
        Keep(lists.oneListNames, at[0], folded, value);
        return;
    }
    if (ParseIndexed(folded, "SMF\\MFOT", 1, at)) {
        Keep(lists.oneListFlags, at[0], folded, value);
        return;
    }
    if (ParseIndexed(folded, "SMF\\N", 1, at)) {
        Keep(lists.subframeCounts, at[0], folded, value);
    } else if (ParseIndexed(folded, "SMF\\SMN", 2, at)) {
        Keep(lists.subframeNames[at[0]], at[1], folded, value);
    } else if (ParseIndexed(folded, "MN\\N", 1, at)) {
        Keep(lists.measurementCounts, at[0], folded, value);
    } else if (ParseIndexed(folded, "MN", 2, at)) {
        Keep(lists.measurementNames[at[0]], at[1], folded, value);
    } else if (ParseIndexed(folded, "MFOT", 2, at)) {
        Keep(lists.filterFlags[at[0]], at[1], folded, value);
    } else {
        return;
    }
    // Noted even when the value was empty and Keep stored nothing; such a list simply yields no
    // rows for that code.
    lists.lists.insert(at[0]);
}

// Reads the filter lists of D group |n|; false when the file cannot be read.
[[nodiscard]] bool ReadFilterLists(const std::string& path, int n, FilterLists& lists)
{
    FileStream file = FileStream::Open(path, "rb");
    if (!file)
        return false;
    TmatsReader reader;
    const std::string prefix = FormatText("D-%d", n);
    std::string command;
    std::string own;
    std::string code;
    std::string value;
    while (reader.NextCommand(file, command)) {
        TmatsReader::SplitCommand(command, &own, &code, &value);
        // A work file may hold commands of other prefixes; these are passed over.
        if (FoldText(own) == prefix)
            NoteCommand(lists, code, value);
    }
    // A read error can end the loop just as the end of the file does. Telling them apart keeps
    // MoveSubframeLists from rewriting the file on the strength of half-read lists.
    return std::ferror(file.Get()) == 0;
}

// The one filter list being built: name -> filter flag (names in byte order), and the codes it replaces.
struct FilterRows {
    // Keyed by name, so a measurement that stands in several lists becomes a single row.
    std::map<std::string, std::string> rows;
    std::set<std::string> removed;
    // Answers the flag of |name|, adding an empty one for a new name. The reference stays valid
    // while further rows are added, as std::map does not move its elements.
    std::string& Row(const std::string& name) { return rows.try_emplace(name, std::string()).first->second; }
};

[[nodiscard]] const Found* FindAt(const std::map<int, Found>& values, int index)
{
    const auto found = values.find(index);
    return found == values.end() ? nullptr : &found->second;
}

[[nodiscard]] const std::map<int, Found>& ListAt(const std::map<int, std::map<int, Found>>& lists, int index)
{
    // One shared empty map, so a missing list can be looped over like any other and the reference
    // outlives the call.
    static const std::map<int, Found> kNone;
    const auto found = lists.find(index);
    return found == lists.end() ? kNone : found->second;
}

// A list of the later form that the group holds already keeps its rows.
void AddOneListRows(const FilterLists& lists, FilterRows& out)
{
    if (!lists.oneListCount.empty())
        out.removed.insert(lists.oneListCount);
    for (const auto& [r, name] : lists.oneListNames) {
        out.removed.insert(name.code);
        // The row exists from here on even if no flag follows; an empty flag means that no MFOT
        // command is written for it.
        std::string& flag = out.Row(name.value);
        if (const Found* found = FindAt(lists.oneListFlags, r)) {
            out.removed.insert(found->code);
            flag = found->value;
        }
    }
}

// List |i|: its subframe names (SMF\N-i of them), then its measurement names (MN\N-i) with their flags.
void AddListRows(const FilterLists& lists, int i, FilterRows& out)
{
    // Stays 0 when the list has no SMF\N-i, and then none of its subframe names are taken.
    int subframes = 0;
    if (const Found* count = FindAt(lists.subframeCounts, i)) {
        out.removed.insert(count->code);
        subframes = LeadingCount(count->value);
    }
    for (const auto& [j, name] : ListAt(lists.subframeNames, i)) {
        // Names numbered outside the count are neither merged nor marked as removed. With SMF\N-1
        // at 2, SMF\SMN-1-1 and SMF\SMN-1-2 move and SMF\SMN-1-3 stays in the file.
        if (j < 1 || j > subframes)
            continue;
        out.removed.insert(name.code);
        (void)out.Row(name.value);
    }
    // The MN codes are only read here and not marked as removed: the measurement list itself stays
    // in the file, while its MFOT flags move to the single list.
    const Found* count = FindAt(lists.measurementCounts, i);
    const int measurements = count ? LeadingCount(count->value) : 0;
    const std::map<int, Found>& flags = ListAt(lists.filterFlags, i);
    for (const auto& [j, name] : ListAt(lists.measurementNames, i)) {
        if (j < 1 || j > measurements)
            continue;
        std::string& flag = out.Row(name.value);
        // Overwrites just when this list has a flag for the position. A name met again in a later
        // list takes the later flag, and one without a flag there keeps the flag it had.
        if (const Found* found = FindAt(flags, j)) {
            out.removed.insert(found->code);
            flag = found->value;
        }
    }
}

// Works in two passes: the first reads the lists of the group and merges them into rows, the
// second drops the replaced commands and adds the single list built from the rows.
[[nodiscard]] bool MoveSubframeLists(int n, const std::string& name)
{
    const std::string path = WorkFilePath("%s", name.c_str());
    FilterLists lists;
    if (!ReadFilterLists(path, n, lists)) {
        LogUnconverted(GroupLabel('D', n));
        return false;
    }
    FilterRows filter;
    // The rows of an existing single list go in first, so a flag found in a numbered list replaces
    // theirs.
    AddOneListRows(lists, filter);
    const int listCount = LeadingCount(lists.listCount);
    // Walks the indexes that were met, in ascending order, rather than counting up to ML\N, so a
    // huge count in the file costs no time. Lists beyond the count are left alone.
    for (const int i : lists.lists)
        if (i >= 1 && i <= listCount)
            AddListRows(lists, i, filter);
    const std::map<std::string, std::string>& rows = filter.rows;
    const std::set<std::string>& removed = filter.removed;
    // With nothing to merge or drop the file is not opened for rewriting. Rows can be empty while
    // |removed| is not, for instance with a lone SMF\N-1 of 0; the old command then goes and no
    // new list is written.
    if (rows.empty() && removed.empty())
        return false;
    const std::string prefix = FormatText("D-%d\\", n);
    std::string tail;
    if (!rows.empty()) {
        tail = FormatText("%sSMF\\N:%d;\n", prefix.c_str(), static_cast<int>(rows.size()));
        int r = 0;
        // Names are numbered in map order and a flag takes the number of its name. For D-1 with
        // ALT without a flag and SPD with flag 1 this gives SMF\N:2, SMF\SMN-1:ALT, SMF\SMN-2:SPD
        // and SMF\MFOT-2:1, so the MFOT numbers may have gaps.
        for (const auto& [measurement, flag] : rows) {
            ++r;
            tail += FormatText("%sSMF\\SMN-%d:%s;\n", prefix.c_str(), r, measurement.c_str());
            if (!flag.empty())
                tail += FormatText("%sSMF\\MFOT-%d:%s;\n", prefix.c_str(), r, flag.c_str());
        }
    }
    const std::string ownPrefix = FoldText(prefix);
    const Rewrite result = TmatsReader::RewriteCommands(path, [&](std::string& command) {
        // Without a colon the position is npos and substr takes the whole command.
        const size_t colon = command.find(':');
        const std::string code = FoldText(std::string_view(command).substr(0, colon));
        // |removed| holds codes without the group prefix, so the prefix is checked and cut before
        // the lookup. Repeats of a replaced code go as well, including those that Keep passed
        // over.
        return !(code.starts_with(ownPrefix) && removed.count(code.substr(ownPrefix.size())) != 0);
    }, tail);
    return Outcome(result, GroupLabel('D', n));
}

}  // namespace

bool WriteG106Version(UserInteraction* ui, int to)
{
    (void)ui;  // a G\106 value too long was reported when the file was opened
    if (!WorkFileExists("%s", kWorkFileGeneral))
        return false;
    const std::string path = WorkFilePath("%s", kWorkFileGeneral);
    const ErrorLogSession log(kErrorLogName);
    // For targets before 1999 the G\106 attribute is taken out instead of set; the null
    // replacement in the edit stands for removal.
    if (to < 1999) {
        const Edit removal{"G\\106", 0, nullptr, nullptr};
        return Outcome(TmatsReader::ReplaceValues(path, {&removal, 1}), "The General Information work file");
    }
    // Padded to two digits: revision 9 is written as "09". The comparison with the present value
    // below is made on this text.
    const std::string revision = FormatText("%2.2d", YearToIrigRev(to));
    std::string current;
    if (!ReadG106Value(nullptr, current)) {
        // There is no value to replace, so the callback keeps the existing commands as they are
        // and the new one is passed along to be added.
        const std::string command = "G\\106:" + revision + ";\n";
        return Outcome(TmatsReader::RewriteCommands(path, [](std::string&) { return true; }, command),
                       "The General Information work file");
    }
    // The revision is already right, so the file is left alone and the answer is "not changed".
    if (current == revision)
        return false;
    const Edit change{"G\\106", 0, nullptr, revision.c_str()};
    return Outcome(TmatsReader::ReplaceValues(path, {&change, 1}), "The General Information work file");
}

bool ConvertTmatsDate(std::string& date, int fromEdition, int currentYear)
{
    const bool twoDigitYear = DateYearDigits(fromEdition) == 2;
    // "MM-DD-YY" has 8 characters and "MM-DD-YYYY" has 10; an optional time "-HH-MM-SS" adds 9.
    // Any other length is refused.
    const size_t dateLength = twoDigitYear ? 8 : 10;
    const bool withTime = date.size() == dateLength + 9;
    if (date.size() != dateLength && !withTime)
        return false;
    // Fields of two digits, separated by '-': month, day, year (two or four digits), then the time.
    for (size_t i = 0; i < date.size(); ++i) {
        // For the short form with a time the separators fall at 2, 5, 8, 11 and 14. The check
        // covers the shape, not the calendar, and it makes the digit arithmetic in |field| valid.
        const bool separator = i == 2 || i == 5 || (i >= dateLength && (i - dateLength) % 3 == 0);
        if (separator ? date[i] != '-' : !IsDigit(date[i]))
            return false;
    }
    const auto field = [&date](size_t at) { return (date[at] - '0') * 10 + (date[at + 1] - '0'); };
    std::string converted;
    if (twoDigitYear) {
        // Years are placed in the hundred years that end with |currentYear|. With 2024, "24" stays
        // 2024, while "99" gives 2099, which is later, and so becomes 1999.
        int year = 2000 + field(6);
        if (year > currentYear)
            year -= 100;
        converted = FormatText("%2.2d-%2.2d-%4.4d", field(0), field(3), year);
    } else {
        // Position 8 holds the last two digits of the four-digit year: "03-15-1999" becomes
        // "03-15-99". The century is lost, and converting back restores it only for years within
        // the window used above.
        converted = FormatText("%2.2d-%2.2d-%2.2d", field(0), field(3), field(8));
    }
    if (withTime)
        converted += FormatText("-%2.2d-%2.2d-%2.2d", field(dateLength + 1), field(dateLength + 4),
                                field(dateLength + 7));
    // Assigned after all checks, so a refused date leaves the caller's text untouched.
    date = converted;
    return true;
}

bool ConvertTmatsDate(std::string& date, int fromEdition)
{
    return ConvertTmatsDate(date, fromEdition, LocalYear());
}

bool ConvertDateAttribute(UserInteraction* ui, const std::string& folder, const std::string& fileName, char letter,
                          int group, const char* code, int fromEdition)
{
    if (folder.empty() || code == nullptr)
        return false;
    // Joined without a separator, so |folder| has to end with one.
    const std::string path = folder + fileName;
    const std::string prefix = FormatText("%c-%d\\", letter, group);
    std::string oldDate;
    {
        // The inner block ends the life of the reader and the stream before ReplaceValues works on
        // the same path; the date is copied out for use after it.
        FileStream file = FileStream::Open(path, "rb");
        if (!file) {
            LogUnconverted(GroupLabel(letter, group));
            return false;
        }
        TmatsReader reader;
        const char* found = reader.FindValue(ui, file, prefix.c_str(), "%s", 0, code);
        // A group without this attribute is normal and is not logged.
        if (found == nullptr)
            return false;
        oldDate = found;
    }
    std::string newDate = oldDate;
    if (!ConvertTmatsDate(newDate, fromEdition))
        return false;
    // The edit names the old date as well as the new one, tying the replacement to the value that
    // was just read.
    const Edit change{prefix + code, 0, oldDate.c_str(), newDate.c_str()};
    return Outcome(TmatsReader::ReplaceValues(path, {&change, 1}), GroupLabel(letter, group));
}

bool Remove106_00GroupChanges(UserInteraction* ui)
{
    const ErrorLogSession log(kErrorLogName);
    SetProgress(ui, 0);
    const bool changed = EditGroups('T', [](const std::string& t) {
        return std::vector<Edit>{{t + "RF4", 0, "FQPSK-B", nullptr}};
    });
    SetProgress(ui, 20);
    SetProgress(ui, 40);
    return changed;
}

bool UpdateGroupsTo106_99(UserInteraction* ui)
{
    const ErrorLogSession log(kErrorLogName);
    SetProgress(ui, 0);
    // 1996 names the form the dates have now, not the target. In the steps below the new call
    // stands left of ||, so each group is edited whatever the earlier ones answered.
    bool changed = ConvertGeneralDates(1996);
    changed = EditGroups('T', [](const std::string& t) {
        return std::vector<Edit>{{t + "RF4", 0, "OTHER", "OTHR"}, {t + "GST7", 0, "OTH", "OTHER"}};
    }) || changed;
    SetProgress(ui, 20);
    changed = EditGroups('R', [](const std::string& r) {
        return std::vector<Edit>{{r + "TC1", 0, "OTH", "OTHR"}, {r + "TC7", 0, "OTH", "OT"}};
    }) || changed;
    changed = ConvertRecorderDates(ui, 1996) || changed;
    SetProgress(ui, 40);
    changed = EditGroups('M', [](const std::string& m) {
        return std::vector<Edit>{{m + "SIF2", 1, "OTH", "OT"}};
    }) || changed;
    SetProgress(ui, 60);
    changed = EditGroups('A', [](const std::string& a) {
        return std::vector<Edit>{{a + "SF3", 1, "OTR", "OTH"}};
    }) || changed;
    return changed;
}

bool DowngradeGroupsTo106_96(UserInteraction* ui)
{
    const ErrorLogSession log(kErrorLogName);
    SetProgress(ui, 0);
    bool changed = ConvertGeneralDates(1999);
    changed = EditGroups('T', [](const std::string& t) {
        return std::vector<Edit>{{t + "RF4", 0, "OTHR", "OTHER"}, {t + "GST7", 0, "OTHER", "OTH"}};
    }) || changed;
    SetProgress(ui, 20);
    changed = EditGroups('R', [](const std::string& r) {
        // Several edits may share a code because they ask for different old values; a TC1 value
        // can be CASS or OTHR, not both. Edits with a null replacement remove the attribute, and
        // TT, with no old value either, goes whatever it holds.
        return std::vector<Edit>{{r + "TC1", 0, "CASS", nullptr},   {r + "TC1", 0, "OTHR", "OTH"},
                                 {r + "TC5", 0, "12.65", nullptr},  {r + "TC5", 0, "19.0", nullptr},
                                 {r + "TC7", 0, "OT", "OTH"},       {r + "TT", 0, nullptr, nullptr},
                                 {r + "TK2", 1, "RO-TK", nullptr},  {r + "TK2", 1, "RO-MUX", nullptr}};
    }) || changed;
    changed = ConvertRecorderDates(ui, 1999) || changed;
    SetProgress(ui, 40);
    changed = EditGroups('M', [](const std::string& m) {
        return std::vector<Edit>{{m + "SIF2", 1, "OT", "OTH"}};
    }) || changed;
    SetProgress(ui, 60);
    changed = EditGroups('P', [](const std::string& p) {
        // The ADM attributes are removed regardless of their values, since no old value is given.
        std::vector<Edit> edits{{p + "ADM\\N", 0, nullptr, nullptr}, {p + "ADM\\DMN", 1, nullptr, nullptr},
                                {p + "ADM3", 2, nullptr, nullptr}};
        for (const char* code : {"ADM1", "ADM2", "ADM4", "ADM5", "ADM6", "ADM7"})
            edits.push_back({p + code, 1, nullptr, nullptr});
        return edits;
    }) || changed;
    SetProgress(ui, 70);
    SetProgress(ui, 75);
    changed = EditGroups('A', [](const std::string& a) {
        return std::vector<Edit>{{a + "SF3", 1, "OTH", "OTR"}};
    }) || changed;
    return changed;
}

bool Add106_11BusChanges(UserInteraction* ui)
{
    (void)ui;
    const ErrorLogSession log(kErrorLogName);
    return ForEachGroupFile('B', [](int n, const std::string& name) {
        // RewriteRemoteTerminal serves directly as the callback: it changes a command in place,
        // keeps it with true or drops it with false. Commands other than the remote-terminal ones
        // come back untouched.
        return Outcome(TmatsReader::RewriteCommands(WorkFilePath("%s", name.c_str()), RewriteRemoteTerminal),
                       GroupLabel('B', n));
    });
}

bool Move106_09SubframeLists(UserInteraction* ui)
{
    (void)ui;
    const ErrorLogSession log(kErrorLogName);
    bool changed = false;
    // Unlike ForEachGroupFile, this goes through all numbers up to the maximum, so a missing D
    // group does not hide the ones after it: with files for 1 and 3, both are converted.
    for (int n = 1; n <= kMaxGroupNumber; ++n) {
        const std::string name = GroupFileName('D', n);
        if (!name.empty() && WorkFileExists("%s", name.c_str()))
            changed = MoveSubframeLists(n, name) || changed;
    }
    return changed;
}

}  // namespace vexa
