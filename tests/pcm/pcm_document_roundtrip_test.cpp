// tests/pcm/pcm_document_roundtrip_test.cpp: a TMATS file opened, its PCM link loaded, changed, committed
// and saved comes back as it was.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/document_road.h"
#include "document/tmats_reader.h"
#include "document/tmats_save.h"
#include "document/work_folder.h"
#include "pcm/data_word_edit.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_sheet_rules.h"
#include "pcm/pcm_stream_load.h"
#include "pcm/pcm_test_fixture.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

// The saved file less what every save adds: the header comment lines and, from 2009, G\FN.
std::string WithoutSaveMarks(const std::string& saved)
{
    std::string kept;
    size_t start = 0;
    while (start < saved.size()) {
        size_t end = saved.find('\n', start);
        end = end == std::string::npos ? saved.size() : end + 1;
        const std::string line = saved.substr(start, end - start);
        if (line.rfind("COMMENT:", 0) != 0 && line.rfind("G\\FN:", 0) != 0)
            kept += line;
        start = end;
    }
    return kept;
}

class PcmDocumentRoundTripTest : public PcmTest {};

TEST_F(PcmDocumentRoundTripTest, EveryLocationTypeSurvivesLoadCommitAndSave)
{
    struct Case {
        const char* stem;
        const char* revision;
    };
    for (const Case& c : {Case{"all_types_2007", "07"}, Case{"all_types_2009", "09"}, Case{"word_frame_2011", "11"}}) {
        SCOPED_TRACE(c.stem);
        const std::string input =
            "G\\106:" + std::string(c.revision) + ";\r\nG\\DSI\\N:1;\r\nG\\DSI-1:AIRBORNE;\r\nG\\DST-1:RF;\r\n"
            "T-1\\ID:AIRBORNE;\r\nM-1\\ID:AIRBORNE;\r\nM-1\\BB\\DLN:LINK;\r\n" +
            AsTmatsText(ReadFileBytes(FixturePath(std::string("pcm/d_writer/") + c.stem + ".p"))) +
            AsTmatsText(ReadFileBytes(FixturePath(std::string("pcm/d_writer/") + c.stem + ".d")));
        const std::string source = settings_.File(std::string(c.stem) + ".tma");
        const std::string saved = settings_.File(std::string(c.stem) + ".saved.tma");
        WriteFileBytes(source, input);

        FakeUserInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        ThePcmStream().changed = true;
        ASSERT_TRUE(CommitChanges(&ui));
        ASSERT_TRUE(SaveTmatsFileAs(&ui, saved));
        ExpectSameBytes(WithoutSaveMarks(ReadFileBytes(saved)), input, c.stem);
        EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
    }
}

// ---- Small files of one link: sync keys and measurement lists --------------------------------------

// A 2007 file of link LINK: one minor frame of 6 words of 16 bits after |syncKeys| (a pattern of
// |syncBits|), and the D group |dGroup|.
std::string OneLinkFile(const std::string& syncKeys, int syncBits, const std::string& dGroup)
{
    return "G\\106:07;\r\nG\\DSI\\N:1;\r\nG\\DSI-1:AIRBORNE;\r\nG\\DST-1:RF;\r\nT-1\\ID:AIRBORNE;\r\nM-1\\ID:AIRBORNE;\r\n"
           "M-1\\BB\\DLN:LINK;\r\nP-1\\DLN:LINK;\r\nP-1\\TF:TWO;\r\nP-1\\F1:16;\r\nP-1\\MF\\N:1;\r\nP-1\\MF1:6;\r\n"
           "P-1\\MF2:" + std::to_string(80 + syncBits) + ";\r\n" + syncKeys +
           "P-1\\ISF\\N:0;\r\nP-1\\AEF\\N:0;\r\nP-1\\ADM\\N:0;\r\n" + dGroup;
}

// A stream without sync (MF4 0 and no MF5, as a recorder writes an unsynchronised stream) and one
// with a pattern are loaded, committed and saved as they were read.
TEST_F(PcmDocumentRoundTripTest, SyncKeysComeBackAsRead)
{
    struct Case {
        const char* what;
        const char* keys;
        int bits;
    };
    const std::string dGroup = "D-1\\DLN:LINK;\r\nD-1\\ML\\N:1;\r\nD-1\\MLN-1:LIST;\r\nD-1\\MN\\N-1:1;\r\n"
                               "D-1\\MN-1-1:AAA;\r\nD-1\\MN1-1-1:DE;\r\nD-1\\MN2-1-1:D;\r\nD-1\\MN3-1-1:D;\r\n"
                               "D-1\\LT-1-1:MF;\r\nD-1\\MF-1-1:2;\r\nD-1\\MFM-1-1:FW;\r\n";
    for (const Case& c : {Case{"no sync", "P-1\\MF4:0;\r\n", 0},
                          Case{"a pattern", "P-1\\MF4:16;\r\nP-1\\MF5:1110101110010000;\r\n", 16}}) {
        SCOPED_TRACE(c.what);
        const std::string input = OneLinkFile(c.keys, c.bits, dGroup);
        const std::string source = settings_.File("sync.tma");
        const std::string saved = settings_.File("sync.saved.tma");
        WriteFileBytes(source, input);
        FakeUserInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        EXPECT_EQ(Log(), "");
        ThePcmStream().changed = true;
        ASSERT_TRUE(CommitChanges(&ui));
        ASSERT_TRUE(SaveTmatsFileAs(&ui, saved));
        ExpectSameBytes(WithoutSaveMarks(ReadFileBytes(saved)), input, c.what);
        EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
    }
}

// The D group commands of a TMATS text, in order.
std::vector<std::string> DGroupLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(start, 2, "D-") == 0)
            lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

// A link of a 1553 or packet telemetry format has no grid: its D group is not read into one, and a
// commit of the stream (a sheet's field changed) writes it back as the file gave it, its measurements
// kept. Set to a format with a grid again, the stream shows them there.
TEST_F(PcmDocumentRoundTripTest, ALinkOfAFormatWithoutAGridKeepsItsDGroup)
{
    const std::string dGroup = "D-1\\DLN:LINK;\r\nD-1\\ML\\N:1;\r\nD-1\\MLN-1:LIST;\r\nD-1\\MN\\N-1:1;\r\n"
                               "D-1\\MN-1-1:AAA;\r\nD-1\\MN1-1-1:DE;\r\nD-1\\MN2-1-1:D;\r\nD-1\\MN3-1-1:D;\r\n"
                               "D-1\\LT-1-1:MF;\r\nD-1\\MF-1-1:2;\r\nD-1\\MFM-1-1:FW;\r\n";
    for (const char* type : {"1553", "PKTM"}) {
        SCOPED_TRACE(type);
        std::string input = OneLinkFile("P-1\\MF4:16;\r\nP-1\\MF5:1110101110010000;\r\n", 16, dGroup);
        input.replace(input.find("P-1\\TF:TWO;"), 11, std::string("P-1\\TF:") + type + ";");
        const std::string source = settings_.File("gridless.tma");
        const std::string saved = settings_.File("gridless.saved.tma");
        WriteFileBytes(source, input);
        FakeUserInteraction ui;
        ui.AllowAnyMessage();  // the 1553 rules' repairs of the P group
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        ThePcmStream().encrypted = "U";
        ThePcmStream().changed = true;
        ASSERT_TRUE(CommitChanges(&ui));
        ASSERT_TRUE(SaveTmatsFileAs(&ui, saved));
        EXPECT_EQ(DGroupLines(ReadFileBytes(saved)), DGroupLines(input));
        ASSERT_TRUE(ChangeTypeFormat(&ui, "TWO"));
        EXPECT_NE(FindLocationInCell(2, 1, "AAA"), nullptr);
        EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
    }
}

// The commands of a TMATS text whose code starts with one of |stems| after "P-2\", in order.
std::vector<std::string> SecondPCommands(const std::string& text, std::initializer_list<const char*> stems)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        for (const char* stem : stems)
            if (text.compare(start, 4 + std::strlen(stem), std::string("P-2\\") + stem) == 0)
                lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

// A 1553 link's P group holds asynchronous formats and no format switch of its own, and the link
// loaded before it has one. The 1553 link keeps its asynchronous formats through a commit, takes
// nothing of the other link's, and set to a PCM class shows them as a load of that class reads them:
// the change wrote them as 0 while the group's own commands stayed.
TEST_F(PcmDocumentRoundTripTest, A1553LinkKeepsItsAsynchronousFormatsAndTakesNoneOfAnotherLink)
{
    const std::string linkA =
        "P-1\\DLN:LINKA;\r\nP-1\\TF:TWO;\r\nP-1\\F1:16;\r\nP-1\\MF\\N:1;\r\nP-1\\MF1:6;\r\nP-1\\MF2:96;\r\n"
        "P-1\\MF4:16;\r\nP-1\\MF5:1110101110010000;\r\nP-1\\ISF\\N:0;\r\nP-1\\AEF\\N:0;\r\nP-1\\FFI1:3;\r\n"
        "P-1\\FFI2:1111;\r\nP-1\\ALT\\N:2;\r\nP-1\\ADM\\N:0;\r\n";
    const auto file = [&linkA](const char* type) {
        return "G\\106:07;\r\nG\\DSI\\N:2;\r\nG\\DSI-1:SA;\r\nG\\DST-1:RF;\r\nG\\DSI-2:SB;\r\nG\\DST-2:RF;\r\n"
               "T-1\\ID:SA;\r\nT-2\\ID:SB;\r\nM-1\\ID:SA;\r\nM-1\\BB\\DLN:LINKA;\r\nM-2\\ID:SB;\r\n"
               "M-2\\BB\\DLN:LINKB;\r\n" + linkA +
               "P-2\\DLN:LINKB;\r\nP-2\\TF:" + type + ";\r\nP-2\\F1:24;\r\nP-2\\F2:M;\r\nP-2\\F3:OD;\r\n"
               "P-2\\F4:L;\r\nP-2\\MF\\N:1;\r\nP-2\\MF1:6;\r\nP-2\\MF2:144;\r\nP-2\\MF3:FPT;\r\nP-2\\MF4:24;\r\n"
               "P-2\\MF5:111110101111001100100000;\r\nP-2\\ISF\\N:0;\r\nP-2\\AEF\\N:1;\r\nP-2\\AEF\\DLN-1:EMB;\r\n"
               "P-2\\AEF1-1:NO;\r\nP-2\\AEF2-1:NA;\r\nP-2\\AEF3-1-1:3;\r\nP-2\\AEF5-1-1:24;\r\nP-2\\AEF6-1-1:FW;\r\n"
               "P-2\\ADM\\N:1;\r\nP-2\\ADM\\DMN-1:MERGE;\r\nP-2\\ADM1-1:NO;\r\nP-2\\ADM2-1:NA;\r\n"
               "P-2\\ADM3-1-1:5;\r\nP-2\\ADM5-1:8;\r\nP-2\\ADM6-1:1;\r\n";
    };
    const auto saveBoth = [this](FakeUserInteraction& ui, const char* name) {
        const std::string saved = settings_.File(name);
        EXPECT_TRUE(SaveTmatsFileAs(&ui, saved));
        return ReadFileBytes(saved);
    };
    const std::initializer_list<const char*> async{"AEF", "ADM"};
    const std::initializer_list<const char*> others{"FFI", "ALT"};

    // The formats as a load of the PCM class reads and writes them.
    const std::string classTwo = settings_.File("class_two.tma");
    WriteFileBytes(classTwo, file("TWO"));
    std::vector<std::string> expected;
    {
        FakeUserInteraction ui;
        ui.AllowAnyMessage();
        ASSERT_TRUE(ProcessTmatsFile(&ui, classTwo, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINKB"), kLoadPcm);
        ThePcmStream().changed = true;
        ASSERT_TRUE(CommitChanges(&ui));
        expected = SecondPCommands(saveBoth(ui, "class_two.saved.tma"), async);
        ASSERT_EQ(expected.size(), 15u) << ::testing::PrintToString(expected) << Log();
        EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
    }

    // The 1553 link set to Class II at once, or through packet telemetry (no grid) with a commit between.
    for (const std::vector<const char*>& types : {std::vector<const char*>{"TWO"}, {"PKTM", "TWO"}}) {
        SCOPED_TRACE(types.front());
        const std::string bus = settings_.File("bus.tma");
        WriteFileBytes(bus, file("1553"));
        FakeUserInteraction ui;
        ui.AllowAnyMessage();  // the 1553 rules' notes
        ASSERT_TRUE(ProcessTmatsFile(&ui, bus, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINKA"), kLoadPcm);
        ASSERT_EQ(LoadStream(&ui, "LINKB"), kLoadPcm);
        ThePcmStream().encrypted = "U";
        ThePcmStream().changed = true;
        ASSERT_TRUE(CommitChanges(&ui));
        const std::string asBus = saveBoth(ui, "bus.saved.tma");
        EXPECT_EQ(SecondPCommands(asBus, async), SecondPCommands(file("1553"), async));
        EXPECT_EQ(SecondPCommands(asBus, others), std::vector<std::string>{});
        for (const char* type : types) {
            SCOPED_TRACE(type);
            ASSERT_TRUE(ChangeTypeFormat(&ui, type));
            ThePcmStream().changed = true;
            ASSERT_TRUE(CommitChanges(&ui));
            const std::string asType = saveBoth(ui, "bus_changed.saved.tma");
            EXPECT_EQ(SecondPCommands(asType, async), expected);
            EXPECT_EQ(SecondPCommands(asType, others), std::vector<std::string>{});
        }
        EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
    }
}

using ListNames = std::map<int, std::set<std::string>>;  // list number -> the names it holds

// The measurement names of each list of the D group of a TMATS file.
ListNames ListsOfFile(const std::string& path)
{
    FileStream file = FileStream::Open(path, "rb");
    TmatsReader reader;
    ListNames lists;
    std::string command;
    while (reader.NextCommand(file, command)) {
        std::string code;
        std::string value;
        TmatsReader::SplitCommand(command, nullptr, &code, &value);
        int list = 0;
        if (command.rfind("D-", 0) == 0 && code.rfind("MN-", 0) == 0 &&
            TmatsReader::ParseCode(command, nullptr, nullptr, &list) >= 2)
            lists[list].insert(value);
    }
    return lists;
}

// The word of each measurement of the loaded grid.
std::map<std::string, int> WordsOfGrid()
{
    std::map<std::string, int> words;
    for (int fwp = 1; fwp < ThePcmStream().wordsPerMinorFrame; ++fwp)
        for (const MeasurementLocation* r = GetCell(fwp, 1); r != nullptr; r = r->next.get())
            if (!r->name.empty())
                words.emplace(r->name, fwp);
    return words;
}

// Lists A and B of a D group share word 2 (AAA in A, BBB in B, as for format switching) and both hold
// CCC. After an edit, a commit, a save and a reopen, each list holds what it held: a renamed
// measurement stays in its lists, a new one goes to the first.
TEST_F(PcmDocumentRoundTripTest, EachMeasurementListKeepsItsMeasurements)
{
    const std::string dGroup = "D-1\\DLN:LINK;\r\nD-1\\ML\\N:2;\r\nD-1\\MLN-1:LIST A;\r\nD-1\\MN\\N-1:2;\r\n"
                               "D-1\\MN-1-1:AAA;\r\nD-1\\LT-1-1:MF;\r\nD-1\\MF-1-1:2;\r\n"
                               "D-1\\MN-1-2:CCC;\r\nD-1\\LT-1-2:MF;\r\nD-1\\MF-1-2:4;\r\n"
                               "D-1\\MLN-2:LIST B;\r\nD-1\\MN\\N-2:2;\r\n"
                               "D-1\\MN-2-1:BBB;\r\nD-1\\LT-2-1:MF;\r\nD-1\\MF-2-1:2;\r\n"
                               "D-1\\MN-2-2:CCC;\r\nD-1\\LT-2-2:MF;\r\nD-1\\MF-2-2:4;\r\n";
    // Edits |name| as the data word editor does.
    const auto edit = [](const char* name, const std::function<void(DataWordEdit&)>& fill) {
        return [name, fill](FakeUserInteraction& ui) {
            int fwp = 0;
            int frame = 0;
            const MeasurementLocation* record = FindNextLocation(name, nullptr, &fwp, &frame, 0);
            ASSERT_NE(record, nullptr) << name;
            DataWordEdit e = ReadDataWord(fwp, frame, record);
            fill(e);
            ASSERT_TRUE(CommitDataWord(&ui, e));
        };
    };
    struct Case {
        const char* what;
        std::function<void(FakeUserInteraction&)> change;
        ListNames lists;
    };
    const Case kCases[] = {
        {"marked changed", [](FakeUserInteraction&) { ThePcmStream().changed = true; },
         {{1, {"AAA", "CCC"}}, {2, {"BBB", "CCC"}}}},
        {"parity of BBB", edit("BBB", [](DataWordEdit& e) { e.parity = "EV"; }),
         {{1, {"AAA", "CCC"}}, {2, {"BBB", "CCC"}}}},
        {"BBB renamed", edit("BBB", [](DataWordEdit& e) { e.name = "BBX"; }),
         {{1, {"AAA", "CCC"}}, {2, {"BBX", "CCC"}}}},
        {"CCC renamed", edit("CCC", [](DataWordEdit& e) { e.name = "CCX"; }),
         {{1, {"AAA", "CCX"}}, {2, {"BBB", "CCX"}}}},
        {"new measurement",
         [](FakeUserInteraction& ui) {
             DataWordEdit e = ReadDataWord(5, 1, nullptr);
             e.name = "NEW";
             e.locationType = "MF";
             ASSERT_TRUE(CommitDataWord(&ui, e));
         },
         {{1, {"AAA", "CCC", "NEW"}}, {2, {"BBB", "CCC"}}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string source = settings_.File("lists.tma");
        const std::string saved = settings_.File("lists.saved.tma");
        WriteFileBytes(source, OneLinkFile("P-1\\MF4:16;\r\nP-1\\MF5:1110101110010000;\r\n", 16, dGroup));
        FakeUserInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        ASSERT_NO_FATAL_FAILURE(c.change(ui));
        const std::map<std::string, int> shown = WordsOfGrid();
        ASSERT_TRUE(CommitChanges(&ui));
        ASSERT_TRUE(SaveTmatsFileAs(&ui, saved));
        EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
        EXPECT_EQ(ListsOfFile(saved), c.lists);

        ResetPcmStream();
        ASSERT_TRUE(ProcessTmatsFile(&ui, saved, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        EXPECT_EQ(WordsOfGrid(), shown);
        ListNames loaded;
        for (const auto& entry : shown) {
            const std::vector<int>* lists = ThePcmStream().MeasurementLists(entry.first);
            ASSERT_NE(lists, nullptr) << entry.first;
            for (const int list : *lists)
                loaded[list].insert(entry.first);
        }
        EXPECT_EQ(loaded, c.lists);
        EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
    }
}

// ---- Real and hostile files: every link loaded, committed and saved ---------------------------------

using Command = std::pair<std::string, std::string>;  // code after the group prefix, value
using LinkCommands = std::map<std::string, std::multiset<Command>>;  // "P:" or "D:" + data link name

// The P and D commands of a TMATS file, by group letter and data link name (groups may be numbered
// anew by the open).
LinkCommands ReadLinkCommands(const std::filesystem::path& path)
{
    FileStream file = FileStream::Open(path.string(), "rb");
    TmatsReader reader;
    std::map<std::string, std::vector<Command>> groups;  // "P-3" -> commands
    std::string command;
    while (reader.NextCommand(file, command)) {
        const size_t slash = command.find('\\');
        if (slash == std::string::npos || slash < 3 || (command[0] != 'P' && command[0] != 'D') || command[1] != '-')
            continue;
        const size_t colon = command.find(':', slash);
        std::string value = colon == std::string::npos ? std::string() : command.substr(colon + 1);
        if (!value.empty() && value.back() == ';')
            value.pop_back();
        groups[command.substr(0, slash)].emplace_back(command.substr(slash + 1, colon - slash - 1), value);
    }
    LinkCommands links;
    for (const auto& [group, commands] : groups) {
        const auto name =
            std::find_if(commands.begin(), commands.end(), [](const Command& c) { return c.first == "DLN"; });
        const std::string key = group.substr(0, 1) + ":" + (name == commands.end() ? group : name->second);
        links[key].insert(commands.begin(), commands.end());
    }
    return links;
}

// The data link names of the P groups of |links|.
std::vector<std::string> PcmLinkNames(const LinkCommands& links)
{
    std::vector<std::string> names;
    for (const auto& [key, commands] : links)
        if (key.starts_with("P:"))
            names.push_back(key.substr(2));
    return names;
}

// The commands of |before| that |after| does not hold (a changed value counts as lost).
std::vector<Command> Lost(const std::multiset<Command>& before, const std::multiset<Command>& after)
{
    std::vector<Command> lost;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(lost));
    return lost;
}

// True when |log| names |code| (not as the start of a longer code: "IDC1-1" is not "IDC1-10").
bool LogNames(const std::string& log, const std::string& code)
{
    for (size_t at = log.find(code); at != std::string::npos; at = log.find(code, at + 1)) {
        const size_t end = at + code.size();
        if (end >= log.size() || (!std::isdigit(static_cast<unsigned char>(log[end])) && log[end] != '-'))
            return true;
    }
    return false;
}

// A repair the load logged: the log names the code, or (for the type format that the Class I review
// changes) holds the message that says so.
bool RepairLogged(const std::string& log, const std::string& code)
{
    if (code == "TF")
        return log.find("(Vexa Error #221)") != std::string::npos;
    return LogNames(log, code);
}

class PcmDocumentFilesTest : public PcmTest {
protected:
    struct Result {
        LinkCommands before;
        LinkCommands after;
        std::map<std::string, std::string> logs;  // data link name -> its load log
    };

    // Opens |source|, loads every PCM link, marks it changed, commits it and saves the file.
    Result LoadCommitAndSave(const std::filesystem::path& source)
    {
        Result result;
        result.before = ReadLinkCommands(source);
        const std::string saved = settings_.File("saved-" + source.filename().string());
        FakeUserInteraction ui;
        EXPECT_TRUE(ProcessTmatsFile(&ui, source.string(), false, false));
        for (const std::string& name : PcmLinkNames(result.before)) {
            SCOPED_TRACE(name);
            if (result.before.count("D:" + name) == 0)
                ui.Expect("'Measurement Description Group (D)' TMATS definition was not found.");
            EXPECT_EQ(LoadStream(&ui, name.c_str()), kLoadPcm);
            const std::string logPath = WorkFilePath("%s", kErrorLogName);
            result.logs[name] = std::filesystem::exists(logPath) ? ReadFileBytes(logPath) : std::string();
            // Each kind of entry is logged a bounded number of times.
            EXPECT_LT(result.logs[name].size(), 256u * 1024u);
            ThePcmStream().changed = true;
            EXPECT_TRUE(CommitChanges(&ui));
        }
        EXPECT_TRUE(SaveTmatsFileAs(&ui, saved));
        EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
        result.after = ReadLinkCommands(saved);
        return result;
    }
};

// Every PCM link of every real file, loaded, changed, committed and saved, keeps each of its P and D
// commands, except the repairs its load logged; in the hexadecimal sync display as well.
TEST_F(PcmDocumentFilesTest, RealFilesKeepTheirLinksThroughLoadAndCommit)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("samples/text");
    std::vector<std::filesystem::path> samples;
    for (const auto& entry : std::filesystem::directory_iterator(AnchorPath("samples/text")))
        samples.push_back(entry.path());
    std::sort(samples.begin(), samples.end());
    ASSERT_FALSE(samples.empty());
    for (const bool hex : {false, true}) {
        for (const std::filesystem::path& sample : samples) {
            SCOPED_TRACE(sample.filename().string() + (hex ? " (hexadecimal sync display)" : ""));
            TearDown();
            SetUp();
            SetIni("HexFSP", hex ? "565" : "564");
            ResetPcmStream();
            const Result result = LoadCommitAndSave(sample);
            for (const auto& [key, commands] : result.before) {
                SCOPED_TRACE(key);
                const auto after = result.after.find(key);
                ASSERT_NE(after, result.after.end());
                const std::string& log = result.logs.count(key.substr(2)) ? result.logs.at(key.substr(2)) : "";
                for (const Command& lost : Lost(commands, after->second))
                    EXPECT_TRUE(RepairLogged(log, lost.first)) << "lost without a log line: " << lost.first << ":"
                                                               << lost.second;
            }
        }
    }
}

// Files that once lost commands or flooded the log: each opens, loads, commits and saves with a
// bounded log; what its P group held is written back, or changed with a log line.
TEST_F(PcmDocumentFilesTest, HostileFilesKeepTheirPGroups)
{
    struct Case {
        const char* file;
        std::set<std::string> changed;  // codes (less their indexes) that may change; the log names each
    };
    const Case kCases[] = {
        // An unknown P code (the D side's unknown code is not looked at here).
        {"commit-loss-01-unknown-p-and-d-codes.tma", {}},
        // ISF\N 0 with an ID counter present: the counter is read and ISF\N written as 1.
        {"commit-loss-02-idc-with-isf-zero.tma", {"ISF\\N"}},
        // 99 ID counters, each claiming 9999 subframes that the file does not hold (written as the 0
        // held) and a counter length of three characters (cut to the field's two).
        {"hang-04-subframe-messages.tma", {"SF\\N", "IDC4"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        TearDown();
        SetUp();
        const Result result = LoadCommitAndSave(FixturePath(std::string("pcm/repro/") + c.file));
        const std::string& log = result.logs.at("L");
        for (const Command& lost : Lost(result.before.at("P:L"), result.after.at("P:L"))) {
            const std::string base = lost.first.substr(0, lost.first.find('-'));
            EXPECT_EQ(c.changed.count(base), 1u) << lost.first << ":" << lost.second;
            EXPECT_TRUE(log.find(base) != std::string::npos) << lost.first;
        }
        // No subframe is made up from a count: none is reported missing a name, location or depth.
        for (const char* message : {"#208)", "#186)", "#213)"})
            EXPECT_EQ(log.find(message), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace vexa::test
