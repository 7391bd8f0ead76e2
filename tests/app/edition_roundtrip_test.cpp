// tests/app/edition_roundtrip_test.cpp: real files converted to every edition and back keep what both editions know.
#include <algorithm>
#include <ctime>
#include <span>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/document_road.h"
#include "app/edition_conversion.h"
#include "app/tmats_commands.h"
#include "document/error_log.h"
#include "document/irig_edition.h"
#include "document/open_save_fixture.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"
#include "platform/text_format.h"
#include "toolkit/file_helpers.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;
using test::Command;
using test::GroupLetter;

// ---- What each conversion step is meant to change, as the standard's editions differ -------------------

// The code of a command without its group prefix ("RF4" of "T-1\RF4").
[[nodiscard]] std::string CodeOf(const Command& c)
{
    const size_t slash = c.first.find('\\');
    return slash == std::string::npos ? c.first : c.first.substr(slash + 1);
}

// |code| is |stem| followed by |indexes| "-n" indices.
[[nodiscard]] bool IsIndexed(const std::string& code, const std::string& stem, int indexes)
{
    if (!code.starts_with(stem))
        return false;
    std::string rest = code.substr(stem.size());
    for (int i = 0; i < indexes; ++i) {
        if (rest.size() < 2 || rest[0] != '-' || !std::isdigit(static_cast<unsigned char>(rest[1])))
            return false;
        size_t end = 1;
        while (end < rest.size() && std::isdigit(static_cast<unsigned char>(rest[end])))
            ++end;
        rest = rest.substr(end);
    }
    return rest.empty();
}

// One value change of a step: in groups of |letter|, code |stem| (with |indexes| indices), |from| (any
// value when null) becomes |to| (removed when null).
struct StepEdit {
    char letter;
    const char* stem;
    int indexes;
    const char* from;
    const char* to;
};

const StepEdit kRemove106_00[] = {{'T', "RF4", 0, "FQPSK-B", nullptr}};
const StepEdit kUpdateTo99[] = {
    {'T', "RF4", 0, "OTHER", "OTHR"}, {'T', "GST7", 0, "OTH", "OTHER"}, {'R', "TC1", 0, "OTH", "OTHR"},
    {'R', "TC7", 0, "OTH", "OT"},     {'M', "SIF2", 1, "OTH", "OT"},    {'A', "SF3", 1, "OTR", "OTH"},
};
const StepEdit kDowngradeTo96[] = {
    {'T', "RF4", 0, "OTHR", "OTHER"}, {'T', "GST7", 0, "OTHER", "OTH"}, {'R', "TC1", 0, "CASS", nullptr},
    {'R', "TC1", 0, "OTHR", "OTH"},   {'R', "TC5", 0, "12.65", nullptr}, {'R', "TC5", 0, "19.0", nullptr},
    {'R', "TC7", 0, "OT", "OTH"},     {'R', "TT", 0, nullptr, nullptr},  {'R', "TK2", 1, "RO-TK", nullptr},
    {'R', "TK2", 1, "RO-MUX", nullptr}, {'M', "SIF2", 1, "OT", "OTH"},   {'P', "ADM\\N", 0, nullptr, nullptr},
    {'P', "ADM\\DMN", 1, nullptr, nullptr}, {'P', "ADM1", 1, nullptr, nullptr}, {'P', "ADM2", 1, nullptr, nullptr},
    {'P', "ADM3", 2, nullptr, nullptr}, {'P', "ADM4", 1, nullptr, nullptr}, {'P', "ADM5", 1, nullptr, nullptr},
    {'P', "ADM6", 1, nullptr, nullptr}, {'P', "ADM7", 1, nullptr, nullptr}, {'A', "SF3", 1, "OTH", "OTR"},
};

void ApplyEdits(std::vector<Command>& commands, std::span<const StepEdit> edits)
{
    for (const StepEdit& edit : edits) {
        std::erase_if(commands, [&edit](Command& c) {
            if (GroupLetter(c) != edit.letter || !IsIndexed(CodeOf(c), edit.stem, edit.indexes) ||
                (edit.from != nullptr && c.second != edit.from))
                return false;
            if (edit.to == nullptr)
                return true;
            c.second = edit.to;
            return false;
        });
    }
}

// |date| is a date or date-time with |yearDigits| digits in its year: two-digit fields apart from the
// year, separated by '-'.
[[nodiscard]] bool IsDashedDate(const std::string& date, size_t yearDigits)
{
    const size_t length = 6 + yearDigits;
    if (date.size() != length && date.size() != length + 9)
        return false;
    for (size_t i = 0; i < date.size(); ++i) {
        const bool dash = i == 2 || i == 5 || (i >= length && (i - length) % 3 == 0);
        if (dash != (date[i] == '-') || (!dash && !std::isdigit(static_cast<unsigned char>(date[i]))))
            return false;
    }
    return true;
}

// The dates of the G group and of the recorders in the other form: a two-digit year widened with its
// century, or cut to two.
void ConvertDates(std::vector<Command>& commands, bool toTwoDigitYears)
{
    std::tm now{};
    const std::time_t clock = std::time(nullptr);
    ::localtime_r(&clock, &now);
    for (Command& c : commands) {
        const std::string code = CodeOf(c);
        const bool recorder = GroupLetter(c) == 'R' && (code == "RI4" || code == "RI5");
        const bool general = GroupLetter(c) == 'G' && (code == "OD" || code == "RD" || code == "UD");
        std::string& date = c.second;
        if ((!recorder && !general) || !IsDashedDate(date, toTwoDigitYears ? 4 : 2))
            continue;
        if (toTwoDigitYears) {
            date.erase(6, 2);
        } else {
            const int year = 2000 + std::stoi(date.substr(6, 2));
            date.insert(6, year > now.tm_year + 1900 ? "19" : "20");
        }
    }
}

// A bus command of the remote-terminal codes keeps two indices: a third of 1 is dropped, other
// patterns are removed.
void ConvertRemoteTerminals(std::vector<Command>& commands)
{
    std::erase_if(commands, [](Command& c) {
        const std::string code = CodeOf(c);
        if (GroupLetter(c) != 'B' || code.size() <= 4)
            return false;
        const std::string stem = code.substr(0, 4);
        if (stem != "RTRN" && stem != "RTRA" && stem != "RSTN" && stem != "RSTA" && stem != "RDWC")
            return false;
        if (IsIndexed(code, stem, 2))
            return false;
        if (!IsIndexed(code, stem, 3) || !code.ends_with("-1"))
            return true;
        c.first.resize(c.first.size() - 2);
        return false;
    });
}

// What the commands of a document of |from| become when it is converted to |to| and saved: the
// steps' value changes, G\106, and the groups |to| does not have.
std::vector<Command> ExpectedConversion(std::vector<Command> commands, int from, int to)
{
    if (to < 2000)
        ApplyEdits(commands, kRemove106_00);
    std::erase_if(commands, [](const Command& c) { return c.first == "G\\106"; });
    if (to >= 1999)
        commands.emplace_back("G\\106", FormatText("%2.2d", YearToIrigRev(to)));
    if (from == 1996 && to >= 1999) {
        ApplyEdits(commands, kUpdateTo99);
        ConvertDates(commands, false);
    } else if (from >= 1999 && to == 1996) {
        ApplyEdits(commands, kDowngradeTo96);
        ConvertDates(commands, true);
    }
    if (from < 2011 && to >= 2011)
        ConvertRemoteTerminals(commands);
    std::erase_if(commands, [to](const Command& c) {
        return (GroupLetter(c) == 'S' && !HasMessageGroups(to)) || (GroupLetter(c) == 'V' && !HasVendorGroups(to));
    });
    return commands;
}

// The saved commands in comparable form: groups named and ranked, G\FN (the saved file's name from
// 106-09 on) left aside, sorted.
std::vector<Command> Comparable(std::vector<Command> commands)
{
    std::erase_if(commands, [](const Command& c) { return c.first == "G\\FN"; });
    test::NameConversionGroups(commands);
    test::RankGroupNumbers(commands);
    std::sort(commands.begin(), commands.end());
    return commands;
}

[[nodiscard]] std::set<std::string> LogLines(const std::string& log)
{
    std::set<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.insert(line);
    return lines;
}

// The links that recorder groups name in commands that |edition| does not know: channels (CDLN) came
// with 106-07, tracks named their links (BDLN, PDLN) from 106-04 to 106-06. No step converts them, so
// a document converted to such an edition finds those links without a data source when it is opened.
std::set<std::string> LinksUnknownTo(const std::vector<Command>& commands, int edition)
{
    std::set<std::string> links;
    for (const Command& c : commands) {
        const std::string code = CodeOf(c);
        const bool channel = IsIndexed(code, "CDLN", 1);
        const bool track = IsIndexed(code, "BDLN", 1) || IsIndexed(code, "PDLN", 1);
        if (GroupLetter(c) == 'R' && ((channel && !HasChannelLinkNames(edition)) ||
                                      (track && !HasTrackLinkNames(edition))))
            links.insert(c.second);
    }
    return links;
}

class EditionRoundTripTest : public test::DocumentTest {
protected:
    // Opens |path| read as |assumed| when it names no edition; the error log of the open. A data link
    // the open finds without a data source must be one of |unresolved|; the offer to make one is
    // declined, so that the document stays as it was read.
    std::string Open(const std::string& path, int assumed, const std::set<std::string>& unresolved = {})
    {
        SetSetting(kKeyIrigInputVersion, std::to_string(assumed).c_str());
        test::FakeUserInteraction ui;
        ui.AllowAnyMessage(Answer::No);
        EXPECT_TRUE(ProcessTmatsFile(&ui, path, false, false));
        for (const test::FakeUserInteraction::Shown& shown : ui.Messages()) {
            const size_t name = shown.text.find("unresolved data link name (");
            const size_t start = name + std::string_view("unresolved data link name (").size();
            const std::string link =
                name == std::string::npos ? "" : shown.text.substr(start, shown.text.find(')', start) - start);
            EXPECT_TRUE(unresolved.count(link) != 0) << shown.text;
        }
        return WorkFileExists("%s", kErrorLogName) ? ReadWorkFile(kErrorLogName) : "";
    }

    void Convert(int from, int to)
    {
        test::FakeUserInteraction ui;
        ui.Expect(FormatText("This TMATS file was successfully converted from 106-%2.2d to 106-%2.2d",
                             YearToIrigRev(from), YearToIrigRev(to)));
        EXPECT_TRUE(ConvertTmatsVersion(&ui, from, to));
        EXPECT_EQ(Globals().documentEdition, to);
    }

    std::string SaveAndClose(const std::string& name)
    {
        const std::string path = dir_.File(name);
        EXPECT_TRUE(SaveTmatsFileAs(nullptr, path));
        EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
        return path;
    }

    // Reopening |path| of |edition| writes no log line that the first open of the sample did not.
    void ExpectOpensCleanly(const std::string& path, int edition, const std::set<std::string>& firstLog,
                            const std::set<std::string>& unresolved)
    {
        const std::string log = Open(path, edition, unresolved);
        for (const std::string& line : LogLines(log))
            EXPECT_TRUE(firstLog.count(line) != 0) << "new in the error log: " << line;
        EXPECT_EQ(Globals().documentEdition, edition);
    }
};

TEST_F(EditionRoundTripTest, EveryRecorderFileConvertsToEveryEditionAndBack)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("samples/text");
    std::vector<fs::path> samples;
    for (const auto& entry : fs::directory_iterator(test::AnchorPath("samples/text")))
        samples.push_back(entry.path());
    std::sort(samples.begin(), samples.end());
    ASSERT_FALSE(samples.empty());
    for (const fs::path& sample : samples) {
        SCOPED_TRACE(sample.filename().string());
        const std::set<std::string> firstLog = LogLines(Open(sample.string(), kNewestEdition));
        const int own = Globals().documentEdition;
        const std::vector<Command> original = test::ReadCommands(SaveAndClose("own.tma"));
        for (const EditionInfo& edition : kEditions) {
            if (edition.year == own)
                continue;
            SCOPED_TRACE(edition.listText);
            (void)Open(sample.string(), kNewestEdition);
            Convert(own, edition.year);
            const std::string there = SaveAndClose("there.tma");
            ExpectOpensCleanly(there, edition.year, firstLog, LinksUnknownTo(original, edition.year));
            const std::vector<Command> converted = ExpectedConversion(original, own, edition.year);
            test::ExpectSameCommands(Comparable(test::ReadCommands(there)), Comparable(converted));

            Convert(edition.year, own);
            const std::string back = SaveAndClose("back.tma");
            ExpectOpensCleanly(back, own, firstLog, {});
            test::ExpectSameCommands(Comparable(test::ReadCommands(back)),
                                     Comparable(ExpectedConversion(converted, edition.year, own)));
            EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
        }
    }
}

}  // namespace
}  // namespace vexa
