// tests/parserkit/translator_sdk_test.cpp: the parser kit's temporary files, the split and the parsed-file queries.
#include "parserkit/translator_sdk.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "parserkit/parser_kit_fixture.h"
#include "platform/text_format.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

const char kSmallFile[] =
    "G\\106:07;\r\nG\\COM:general note;\r\n"
    "P-1\\DLN:LINK1;\r\nP-1\\MF1:5;\r\n"
    "p-1\\DLN:LOWER;\r\n1-2\\X:Y;\r\n"
    "D-1\\DLN:LINK1;\r\nD-1\\MN-1-1:TEMP1;\r\nD-1\\MN-1-25:PRESS1;\r\nD-1\\MFS\\N-1-5:2;\r\n"
    "C-3\\DCN:TEMP1;\r\nC-3\\COM:note;\r\nC-19\\DCN:A19;\r\nC-0\\DCN:A0;\r\nC-20\\DCN:A20;\r\nC-45\\DCN:A45;\r\n"
    "B-1\\DLN:BUS;\r\nB-1\\MN-1-1-1:BUSM;\r\n"
    "H\\COM:text;\r\n"
    "P-1\\F1:16;\r\n";

// Without substitutions the kit keeps its files in memory and writes none; with one it writes them to
// the working folder. Either way they carry the instance number and the reset ends only its own.
TEST_F(ParserKitTest, ResetDeletesEveryTemporaryFileOfItsOwnInstanceOnly)
{
    for (const bool substitution : {false, true}) {
        SCOPED_TRACE(substitution ? "with a substitution" : "without substitutions");
        TranslatorSdk first;
        TranslatorSdk third(3);
        if (substitution) {
            first.Reader().AddSubstitution("UNUSED", "X");
            third.Reader().AddSubstitution("UNUSED", "X");
        }
        ASSERT_TRUE(Parse(first, kSmallFile));
        FileStream otherLog = FileStream::Open(files_.File("third.log"), "w");
        ASSERT_TRUE(third.ParseTmatsFile(nullptr, &otherLog, WriteTmats(kSmallFile, "third.tmt")));
        WriteFileBytes(folder_ + "unrelated.txt", "kept");

        for (const char* name :
             {"1VexaTSDK_P.1", "1VexaTSDK_.DDD", "1VexaTSDK_.CH8", "1VexaTSDK_2.C_T", "1VexaTSDK_1.M_T"}) {
            EXPECT_THAT(KitFiles(first), Contains(name));
            EXPECT_THAT(KitFiles(third), Not(Contains(name)));
        }
        EXPECT_THAT(KitFiles(third), Contains("3VexaTSDK_P.1"));
        EXPECT_EQ(FolderFiles().size(), substitution ? KitFiles(first).size() + KitFiles(third).size() + 1 : 1u);

        first.Reset();
        EXPECT_TRUE(KitFiles(first).empty());
        for (const std::string& name : FolderFiles()) {
            SCOPED_TRACE(name);
            EXPECT_NE(name.rfind("1VexaTSDK_", 0), 0u);
        }
        EXPECT_THAT(KitFiles(third), Contains("3VexaTSDK_G.1"));
        third.Reset();
        EXPECT_TRUE(KitFiles(third).empty());
        EXPECT_THAT(FolderFiles(), ElementsAre("unrelated.txt"));
        std::filesystem::remove(folder_ + "unrelated.txt");
    }
}

TEST_F(ParserKitTest, DestroyingTheKitDeletesItsFiles)
{
    {
        TranslatorSdk kit;
        kit.Reader().AddSubstitution("UNUSED", "X");  // a reader with substitutions makes the kit write its files
        ASSERT_TRUE(Parse(kit, kSmallFile));
        EXPECT_GT(FolderFiles().size(), 5u);
    }
    EXPECT_TRUE(FolderFiles().empty());
}

TEST_F(ParserKitTest, SplitPutsEachCommandInItsFile)
{
    TranslatorSdk kit;
    ASSERT_TRUE(Parse(kit, kSmallFile));
    struct Case {
        const char* file;
        const char* line;
    };
    const Case kCases[] = {
        {"1VexaTSDK_G.1", "G\\106:07;"},
        {"1VexaTSDK_H.1", "H\\COM:text;"},
        {"1VexaTSDK_P.1", "P-1\\DLN:LINK1;"},
        {"1VexaTSDK_P.1", "P-1\\F1:16;"},           // not adjacent to the rest of P-1
        {"1VexaTSDK_0.C_T", "C-19\\DCN:A19;"},
        {"1VexaTSDK_0.C_T", "C-0\\DCN:A0;"},
        {"1VexaTSDK_0.C_T", "C-3\\COM:note;"},
        {"1VexaTSDK_1.C_T", "C-20\\DCN:A20;"},
        {"1VexaTSDK_2.C_T", "C-45\\DCN:A45;"},
        {"1VexaTSDK_.CH8", "B-1\\DLN:BUS;"},
        {"1VexaTSDK_B.1", "B-1\\DLN:BUS;"},
        {"1VexaTSDK_.DDD", "D-1\\MN-1-25:PRESS1;"},
        {"1VexaTSDK_1.M_T", "D-1\\MN-1-25:PRESS1;"},
        {"1VexaTSDK_0.M_T", "D-1\\MFS\\N-1-5:2;"},
        {"1VexaTSDK_0.M_T", "D-1\\DLN:LINK1;"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.line);
        EXPECT_THAT(KitLines(kit, c.file), Contains(c.line));
    }
    // Commands that are not group commands go nowhere; C and D have no group files.
    for (const std::string& name : KitFiles(kit)) {
        SCOPED_TRACE(name);
        EXPECT_THAT(KitLines(kit, name), Not(Contains("p-1\\DLN:LOWER;")));
        EXPECT_THAT(KitLines(kit, name), Not(Contains("1-2\\X:Y;")));
        EXPECT_NE(name, "1VexaTSDK_C.3");
        EXPECT_NE(name, "1VexaTSDK_D.1");
    }
    EXPECT_EQ(kit.GetNumberOfConversionGroups(), 45u);
    EXPECT_EQ(kit.GeneralComment(), "general note");
}

// Groups, buckets and measurements that come back after others: each file holds exactly its
// commands, each once, in file order, one per line.
TEST_F(ParserKitTest, EveryFileHoldsExactlyItsCommandsInFileOrder)
{
    TranslatorSdk kit;
    ASSERT_TRUE(Parse(kit, "P-1\\DLN:A;P-2\\DLN:B;P-1\\F1:16;G\\106:07;P-10\\X:1;P-1\\F2:M;\n"
                           "C-1\\DCN:T1;C-25\\DCN:T25;C-2\\DCN:T2;C-1\\COM:c;\n"
                           "D-1\\DLN:A;D-1\\MN-1-1:M1;D-2\\MN-2-30:M30;D-1\\MN1-1-1:N;\n"
                           "D-2\\MN1-2-30:E;D-1\\MN-1-2:M2;D-1\\MN-1-45:M45;D-1\\X-1-:odd;\n"
                           "B-1\\DLN:BUS;P-2\\F1:8;B-2\\DLN:BUS2;B-1\\TK1:X;H\\COM:h;G\\COM:g;"));
    const std::map<std::string, std::vector<std::string>> expected = {
        {"1VexaTSDK_P.1", {"P-1\\DLN:A;", "P-1\\F1:16;", "P-1\\F2:M;"}},
        {"1VexaTSDK_P.2", {"P-2\\DLN:B;", "P-2\\F1:8;"}},
        {"1VexaTSDK_P.10", {"P-10\\X:1;"}},
        {"1VexaTSDK_G.1", {"G\\106:07;", "G\\COM:g;"}},
        {"1VexaTSDK_H.1", {"H\\COM:h;"}},
        {"1VexaTSDK_B.1", {"B-1\\DLN:BUS;", "B-1\\TK1:X;"}},
        {"1VexaTSDK_B.2", {"B-2\\DLN:BUS2;"}},
        {"1VexaTSDK_.CH8", {"B-1\\DLN:BUS;", "B-2\\DLN:BUS2;", "B-1\\TK1:X;"}},
        {"1VexaTSDK_0.C_T", {"C-1\\DCN:T1;", "C-2\\DCN:T2;", "C-1\\COM:c;"}},
        {"1VexaTSDK_1.C_T", {"C-25\\DCN:T25;"}},
        {"1VexaTSDK_.DDD",
         {"D-1\\DLN:A;", "D-1\\MN-1-1:M1;", "D-2\\MN-2-30:M30;", "D-1\\MN1-1-1:N;", "D-2\\MN1-2-30:E;",
          "D-1\\MN-1-2:M2;", "D-1\\MN-1-45:M45;", "D-1\\X-1-:odd;"}},
        {"1VexaTSDK_0.M_T", {"D-1\\DLN:A;", "D-1\\MN-1-1:M1;", "D-1\\MN1-1-1:N;", "D-1\\MN-1-2:M2;"}},
        {"1VexaTSDK_1.M_T", {"D-2\\MN-2-30:M30;", "D-2\\MN1-2-30:E;"}},
        {"1VexaTSDK_2.M_T", {"D-1\\MN-1-45:M45;", "D-1\\X-1-:odd;"}},
    };
    std::vector<std::string> names;
    for (const auto& [name, lines] : expected) {
        SCOPED_TRACE(name);
        names.push_back(name);
        EXPECT_EQ(KitLines(kit, name), lines);
        EXPECT_EQ(kit.TemporaryFileText(name).value_or("").back(), '\n');
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(KitFiles(kit), names);
    EXPECT_TRUE(FolderFiles().empty());  // kept in memory: the reader has no substitutions
    // The kept measurement files answer as their files read.
    EXPECT_EQ(*kit.SelectMeasurementBucket(30)->Find("D-2\\MN1-2-30"), "E");
    EXPECT_EQ(*kit.SelectMeasurementBucket(2)->Find("d-1\\mn-1-2"), "M2");
    EXPECT_EQ(kit.SelectMeasurementBucket(2)->CommandCount(), 4u);
}

TEST_F(ParserKitTest, DroppedConversionCommentsStayOutOfTheBucketWhileTheNameIsIndexed)
{
    TranslatorSdk kit;
    kit.SetDropConversionComments(true);
    ASSERT_TRUE(Parse(kit, "C-3\\COM:note;\nC-3\\DCN:TEMP1;\nc-3\\com:x;\n"));
    EXPECT_THAT(KitLines(kit, "1VexaTSDK_0.C_T"), ElementsAre("C-3\\DCN:TEMP1;"));
    EXPECT_EQ(kit.FindConversionGroup("TEMP1"), 3u);
}

TEST_F(ParserKitTest, EditionComesFromTheGeneralGroup)
{
    struct Case {
        const char* commands;
        int year;
        const char* text;
    };
    const Case kCases[] = {
        {"G\\106:93;", 1993, "106-93"}, {"G\\106:96;", 1996, "106-96"}, {"G\\106:99;", 1999, "106-99"},
        {"G\\106:5;", 2005, "106-05"},  {"G\\106:05;", 2005, "106-05"}, {"G\\106:07;", 2007, "106-07"},
        {"G\\COM:x;", 2011, "106-11"},  {"G\\106:-4;", 2011, "106-11"}, {"", 2011, "106-11"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.commands);
        TranslatorSdk kit;
        ASSERT_TRUE(Parse(kit, c.commands));
        EXPECT_EQ(kit.IrigYear(), c.year);
        EXPECT_EQ(kit.FormatIrigVersion(), c.text);
    }
}

TEST_F(ParserKitTest, StreamsArePcmFormatsInGroupOrderThenRecorderBusChannels)
{
    const std::string recorder =
        "R-1\\N:3;R-1\\CDT-1:1553IN;R-1\\BDLN-1:BUS5;R-1\\CDLN-1:BUS7;R-1\\CDT-2:PCMIN;R-1\\CDLN-2:PCM;"
        "R-1\\CDT-3:429in;R-1\\CDLN-3:ARINC;";
    struct Case {
        std::string commands;
        std::vector<std::string> names;
    };
    const Case kCases[] = {
        {"P-1\\DLN:ONE;P-2\\DLN:TWO;P-4\\DLN:FOUR;", {"ONE", "TWO", "FOUR"}},  // past the missing P-3
        {"P-1\\MF1:4;P-2\\DLN:TWO;", {"TWO"}},                                  // P-1 without DLN is none
        {"G\\106:05;" + recorder, {"BUS5"}},
        {"G\\106:01;" + recorder, {}},
        {"G\\106:07;P-1\\DLN:ONE;" + recorder, {"ONE", "BUS7", "ARINC"}},
        {"G\\106:07;R-1\\N:99999999;R-1\\CDT-1:1553IN;R-1\\CDLN-1:B;", {"B"}},
        {"G\\106:07;R-3\\N:1;R-3\\CDT-1:1553IN;R-3\\CDLN-1:PAST;", {"PAST"}},  // past the missing R-1
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.commands);
        TranslatorSdk kit;
        ASSERT_TRUE(Parse(kit, c.commands));
        std::vector<std::string> names;
        for (int s = 1; s <= kit.GetNumberOfPcmStreams(); ++s)
            names.push_back(kit.GetDataLinkName(s));
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(ParserKitTest, DataLinkQueriesRefuseNumbersOutOfRangeAndIgnoreCaseOfNames)
{
    TranslatorSdk kit;
    ASSERT_TRUE(Parse(kit, "P-1\\DLN:Alpha;P-2\\DLN:Beta;"));
    for (int bad : {0, -1, 3})
        EXPECT_EQ(kit.GetDataLinkName(bad), "") << bad;
    EXPECT_EQ(kit.GetDataLinkName(2), "Beta");
    EXPECT_EQ(kit.GetDataLinkNumber("BETA"), 2);
    EXPECT_EQ(kit.GetDataLinkNumber("Gamma"), 0);
    EXPECT_EQ(kit.GetDataLinkNumber(""), 0);
}

TEST_F(ParserKitTest, ASecondParseIsRefusedUntilReset)
{
    TranslatorSdk kit;
    ASSERT_TRUE(Parse(kit, "P-1\\DLN:ONE;"));
    EXPECT_FALSE(kit.ParseTmatsFile(nullptr, &log_, WriteTmats("P-1\\DLN:TWO;", "other.tmt")));
    EXPECT_NE(LogText().find("ERROR: SDK already active.\n\n"), std::string::npos);
    EXPECT_EQ(kit.GetDataLinkName(1), "ONE");
    kit.Reset();
    EXPECT_TRUE(kit.ParseTmatsFile(nullptr, nullptr, WriteTmats("P-1\\DLN:TWO;", "other.tmt")));
    EXPECT_EQ(kit.GetDataLinkName(1), "TWO");
}

TEST_F(ParserKitTest, AFileThatCannotBeOpenedIsToldToTheOwnerAndFailsTheParse)
{
    FakeUserInteraction ui;
    ui.Expect("Please check TMATS pathname.");
    std::vector<std::string> progress;
    TranslatorSdk kit;
    EXPECT_FALSE(kit.ParseTmatsFile(&ui, nullptr, files_.File("missing.tmt"),
                                    [&](UserInteraction*, const std::string& text) { progress.push_back(text); }));
    EXPECT_TRUE(ui.AllExpectationsMet());
    EXPECT_THAT(progress, ElementsAre("Parsing TMATS file", "Unable to parse TMATS file"));
    // Silent without an owner.
    TranslatorSdk silent;
    EXPECT_FALSE(silent.ParseTmatsFile(nullptr, nullptr, files_.File("missing.tmt")));
}

TEST_F(ParserKitTest, CancellingThePassFailsTheParse)
{
    FakeUserInteraction ui;
    ui.CancelAfterPolls(3);
    TranslatorSdk kit;
    EXPECT_FALSE(kit.ParseTmatsFile(&ui, nullptr, WriteTmats("P-1\\DLN:A;P-1\\X:1;P-1\\Y:2;P-1\\Z:3;P-1\\W:4;")));
    EXPECT_EQ(kit.GetNumberOfPcmStreams(), 0);
    // The commands copied before the cancel stay in their file until the reset.
    const std::vector<std::string> all = {"P-1\\DLN:A;", "P-1\\X:1;", "P-1\\Y:2;", "P-1\\Z:3;", "P-1\\W:4;"};
    const std::vector<std::string> copied = KitLines(kit, "1VexaTSDK_P.1");
    ASSERT_FALSE(copied.empty());
    EXPECT_LT(copied.size(), all.size());
    EXPECT_EQ(copied, std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(copied.size())));
    kit.Reset();
    EXPECT_TRUE(KitFiles(kit).empty());
    EXPECT_TRUE(FolderFiles().empty());
}

TEST_F(ParserKitTest, GroupOpenersFollowTheLetterRules)
{
    TranslatorSdk kit;
    ASSERT_TRUE(Parse(kit, "G\\106:07;P-1\\DLN:ONE;P-3\\DLN:THREE;M-1\\BB\\DLN:X;M-2\\SI\\DLN-1:Y;M-2\\SI\\DLN-2:two;"
                           "C-1\\DCN:Q;D-1\\DLN:ONE;"));
    const auto general = kit.OpenGroupFile('G', 7);
    ASSERT_TRUE(general);
    EXPECT_NE(general->Find("G\\106"), nullptr);
    EXPECT_FALSE(kit.OpenGroupFile('c', 1));
    EXPECT_FALSE(kit.OpenGroupFile('D', 1));
    EXPECT_FALSE(kit.OpenGroupFile('P', 2));

    std::string prefix = "unchanged";
    EXPECT_TRUE(kit.OpenDataLinkGroupFile('P', &prefix, "DLN", "ONE"));
    EXPECT_EQ(prefix, "P-1\\");
    EXPECT_FALSE(kit.OpenDataLinkGroupFile('P', &prefix, "DLN", "one"));    // exact comparison
    EXPECT_TRUE(kit.OpenDataLinkGroupFile('P', &prefix, "DLN", "THREE"));  // past the missing P-2
    EXPECT_EQ(prefix, "P-3\\");
    EXPECT_FALSE(kit.OpenDataLinkGroupFile('P', &prefix, "", "ONE"));
    EXPECT_FALSE(kit.OpenDataLinkGroupFile('D', &prefix, "DLN", "ONE"));
    prefix = "unchanged";
    EXPECT_TRUE(kit.OpenDataLinkGroupFile('G', &prefix, "106", "whatever"));
    EXPECT_EQ(prefix, "unchanged");

    const auto second = kit.OpenMultiplexGroupFile("TWO");
    ASSERT_TRUE(second);
    EXPECT_NE(second->Find("M-2\\SI\\DLN-1"), nullptr);
    EXPECT_TRUE(kit.OpenMultiplexGroupFile("x"));
    EXPECT_FALSE(kit.OpenMultiplexGroupFile("Z"));
}

// Group numbers need not start at 1 nor follow each other; the groups of letters may interleave and
// a group may come back after others. Every group is found by its key, the lowest number first.
TEST_F(ParserKitTest, GroupsAreFoundByTheirKeysAcrossGapsInTheNumbering)
{
    TranslatorSdk kit;
    ASSERT_TRUE(Parse(kit, "P-2\\DLN:PA;M-4\\ID:MA;M-4\\BB\\DLN:PA;B-3\\DLN:BA;P-5\\DLN:PB;"
                           "B-7\\DLN:BB;B-7\\NBS\\N:1;B-7\\BID-1:0001;B-7\\BNA-1:BUS;P-8\\DLN:PA;"
                           "M-9\\ID:MB;M-9\\BB\\DLN:OTHER;M-9\\SI\\DLN-1:sub;P-5\\D1:NRZ-L;"));
    EXPECT_THAT(kit.GroupNumbers('P'), ElementsAre(2, 5, 8));
    EXPECT_THAT(kit.GroupNumbers('B'), ElementsAre(3, 7));
    EXPECT_THAT(kit.GroupNumbers('M'), ElementsAre(4, 9));
    struct Case {
        char letter;
        const char* value;
        const char* prefix;  // "" when no group has the value
    };
    const Case cases[] = {
        {'P', "PA", "P-2\\"}, {'P', "PB", "P-5\\"}, {'B', "BA", "B-3\\"},
        {'B', "BB", "B-7\\"}, {'B', "PA", ""},        {'P', "BB", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter) + " " + c.value);
        std::string prefix;
        const auto file = kit.OpenDataLinkGroupFile(c.letter, &prefix, "DLN", c.value);
        EXPECT_EQ(file != nullptr, *c.prefix != '\0');
        EXPECT_EQ(prefix, c.prefix);
        if (file) {
            EXPECT_NE(file->Find(prefix + "DLN"), nullptr);
        }
    }
    // The group that came back holds all of its commands.
    std::string prefix;
    const auto back = kit.OpenDataLinkGroupFile('P', &prefix, "DLN", "PB");
    ASSERT_TRUE(back);
    EXPECT_NE(back->Find("P-5\\D1"), nullptr);

    // M groups by their BB\DLN or a sub-channel's DLN, without regard to case.
    const std::pair<const char*, const char*> multiplex[] = {
        {"pa", "M-4\\ID"}, {"SUB", "M-9\\ID"}, {"other", "M-9\\ID"}};
    for (const auto& [link, idCode] : multiplex) {
        SCOPED_TRACE(link);
        const auto m = kit.OpenMultiplexGroupFile(link);
        ASSERT_TRUE(m);
        EXPECT_NE(m->Find(idCode), nullptr);
    }
    EXPECT_FALSE(kit.OpenMultiplexGroupFile("PB"));

    // A data link's bus set is the one of the group found, not of B-1.
    const std::unique_ptr<BusSet1553> set = kit.LoadDataLinkBusSet("BB");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->groupNumber, 7);
    EXPECT_EQ(set->linkName, "BB");
    EXPECT_TRUE(kit.LoadBusSetOfGroup(3));
    EXPECT_FALSE(kit.LoadBusSetOfGroup(1));
    EXPECT_FALSE(kit.LoadDataLinkBusSet("PA"));
}

// The PCM streams are the P groups with a DLN in group order, whatever their numbers; each stream's
// format and ID counter are read from its own group.
TEST_F(ParserKitTest, StreamsAreTheDataLinksOfThePGroupsInGroupOrder)
{
    const std::string format = "\\D1:NRZ-L;%1\\F1:8;%1\\MF\\N:2;%1\\MF1:4;%1\\MF2:32;%1\\ISF\\N:1;%1\\ISF1-1:CNT;"
                               "%1\\IDC1-1:2;%1\\IDC8-1:1;";
    const auto formatOf = [&](const std::string& prefix) {
        std::string text = prefix + format;
        for (size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1", at))
            text.replace(at, 2, prefix);
        return text;
    };
    TranslatorSdk kit;
    ASSERT_TRUE(Parse(kit, "G\\106:07;P-4\\DLN:FOUR;" + formatOf("P-4") + "P-6\\D1:NRZ-L;P-9\\DLN:NINE;" +
                               formatOf("P-9") + "R-1\\N:1;R-1\\CDT-1:1553IN;R-1\\CDLN-1:BUSIN;"));
    ASSERT_EQ(kit.GetNumberOfPcmStreams(), 3);  // P-6 has no DLN: no stream; the recorder's bus link last
    struct Case {
        int stream;
        const char* name;
        int group;
    };
    for (const Case& c : {Case{1, "FOUR", 4}, Case{2, "NINE", 9}, Case{3, "BUSIN", 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kit.GetDataLinkName(c.stream), c.name);
        EXPECT_EQ(kit.PcmGroupOfStream(c.stream), c.group);
        if (c.group > 0) {
            EXPECT_EQ(kit.StreamOfPcmGroup(c.group), c.stream);
        }
        PcmFormatInfo info;
        EXPECT_EQ(kit.ParseTmatsPcmFormatInfo(c.stream, &info), c.group > 0);
        if (c.group > 0) {
            EXPECT_EQ(info.dataLinkName, c.name);
            EXPECT_EQ(info.wordsPerMinorFrame, 3);  // MF1 less the frame sync word
            EXPECT_EQ(info.idCounterNumber, 1);  // read from the stream's own group
        }
    }
    EXPECT_EQ(kit.StreamOfPcmGroup(6), 0);
    EXPECT_EQ(kit.StreamOfPcmGroup(1), 0);
}

// A conversion named by a bus measurement is assigned, whatever the number of its B group.
TEST_F(ParserKitTest, BusMeasurementsAssignTheirConversionsInEveryBGroup)
{
    for (const char* group : {"B-1", "B-2", "B-12"}) {
        SCOPED_TRACE(group);
        TranslatorSdk kit;
        ASSERT_TRUE(Parse(kit, std::string("C-1\\DCN:BUSM;C-2\\DCN:FREE;") + group + "\\DLN:BL;" + group +
                                   "\\MN-1-1-1:BUSM;"));
        std::vector<std::string> names;
        EXPECT_EQ(kit.GetUnassignedConversions(&names, false), 1);
        EXPECT_THAT(names, ElementsAre("FREE"));
    }
}

// A stream's measurements come from the D group whose DLN names it, whatever the D group numbers.
TEST_F(ParserKitTest, TheMeasurementGroupOfAStreamIsFoundAcrossGapsInTheNumbering)
{
    const std::string format = "P-1\\DLN:L;P-1\\F1:8;P-1\\MF\\N:1;P-1\\MF1:4;P-1\\MF2:32;";
    const std::string list = "\\ML\\N:1;%\\MN\\N-1:2;%\\MN-1-1:T;%\\LT-1-1:MF;%\\MF-1-1:2;%\\MN-1-2:U;"
                             "%\\LT-1-2:MF;%\\MF-1-2:3;";
    for (const std::string group : {"D-1", "D-3", "D-40"}) {
        SCOPED_TRACE(group);
        std::string text = format + "D-2\\DLN:OTHER;" + group + "\\DLN:L;" + group + list;
        for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at))
            text.replace(at, 1, group);
        TranslatorSdk kit;
        ASSERT_TRUE(Parse(kit, text));
        ASSERT_TRUE(kit.ParseTmatsPcmFormatInfo(1, nullptr));
        std::string prefix;
        int count = 0;
        EXPECT_EQ(kit.InitMeasurements("L", &prefix, nullptr, &count), 1);
        EXPECT_EQ(prefix, group + "\\");
        EXPECT_EQ(count, 2);
        EXPECT_EQ(kit.GetMeasurementNameByNumber(2), "U");
    }
}

TEST_F(ParserKitTest, MeasurementFilesHoldTwentyNumbersAndStayOpenBetweenLookups)
{
    std::string text = "D-1\\DLN:L;D-1\\MN\\N-1:45;";
    for (int m = 1; m <= 45; ++m)
        text += FormatText("D-1\\MN-1-%d:M%d;D-1\\MN1-1-%d:EV;", m, m, m);
    text += "D-1\\MN4-1-:odd;";  // no number after the second '-': stays with measurement 45
    TranslatorSdk kit;
    ASSERT_TRUE(Parse(kit, text));
    struct Case {
        const char* file;
        size_t names;
    };
    for (const Case& c : {Case{"1VexaTSDK_0.M_T", 19}, Case{"1VexaTSDK_1.M_T", 20}, Case{"1VexaTSDK_2.M_T", 6}}) {
        SCOPED_TRACE(c.file);
        size_t names = 0;
        for (const std::string& line : KitLines(kit, c.file))
            names += line.rfind("D-1\\MN-1-", 0) == 0 ? 1 : 0;
        EXPECT_EQ(names, c.names);
    }
    EXPECT_THAT(KitLines(kit, "1VexaTSDK_2.M_T"), Contains("D-1\\MN4-1-:odd;"));

    const SdkCommandFile* five = kit.SelectMeasurementBucket(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(kit.SelectMeasurementBucket(19), five);
    const SdkCommandFile* twenty = kit.SelectMeasurementBucket(20);
    ASSERT_NE(twenty, nullptr);
    EXPECT_NE(twenty->Find("D-1\\MN-1-20"), nullptr);
    EXPECT_EQ(twenty->Find("D-1\\MN-1-19"), nullptr);
    const SdkCommandFile* third = kit.SelectMeasurementBucket(-2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(*third->Find("d-1\\mn-1-45"), "M45");
    EXPECT_EQ(kit.SelectMeasurementBucket(-3), nullptr);
}

TEST_F(ParserKitTest, ConversionIndexFindsNamesReportsTwiceDefinedOnesAndMarksUsedOnes)
{
    std::string text =
        "C-1\\DCN:B;C-2\\DCN:A;C-3\\DCN:B;C-4\\DCN:;C-5\\DCN:UNUSED;C-6\\DCN:BUSM;"
        "D-1\\DLN:L;D-1\\MN-1-1:A;D-1\\MN-1-70:B;B-1\\DLN:BUS;B-1\\MN-1-1-1:BUSM;";
    for (int i = 0; i < 30; ++i)
        text += FormatText("C-%d\\DCN:TWICE;", 100 + i);
    TranslatorSdk kit;
    ASSERT_TRUE(Parse(kit, text));
    EXPECT_EQ(kit.FindConversionGroup("A"), 2u);
    EXPECT_EQ(kit.FindConversionGroup("B"), 1u);  // of two equal names the first defined
    EXPECT_EQ(kit.FindConversionGroup("a"), 0u);
    std::string name;
    ASSERT_TRUE(kit.GetConversionName(3, name));
    EXPECT_EQ(name, "B");
    EXPECT_FALSE(kit.GetConversionName(4, name));  // an empty DCN is not indexed
    // Named by a measurement: A (measurement file 0), B (file 3, past files 1 and 2 that no
    // measurement filled) and BUSM (a B group); of the two B entries the one found by name.
    std::map<std::string, int> used;
    for (const ConversionIndexEntry& entry : kit.ConversionIndex())
        used[entry.name] += entry.used ? 1 : 0;
    EXPECT_EQ(used, (std::map<std::string, int>{{"A", 1}, {"B", 1}, {"BUSM", 1}, {"TWICE", 0}, {"UNUSED", 0}}));
    const std::string log = LogText();
    EXPECT_NE(log.find("Warning: Measurement 'B'\nis defined in the TMATS 'C' section more than once."),
              std::string::npos);
    EXPECT_NE(log.find("C-4\\DCN:;"), std::string::npos);
    // 29 warnings about TWICE, at most 20 written, then one note.
    size_t twice = 0;
    for (size_t at = log.find("'TWICE'"); at != std::string::npos; at = log.find("'TWICE'", at + 1))
        ++twice;
    EXPECT_EQ(twice, static_cast<size_t>(kSdkMaxLogMessagesPerKind) - 1);  // one slot went to 'B'
    EXPECT_NE(log.find("Further messages of the kind above are left out."), std::string::npos);
}

// The conversions a measurement names are marked alike whether the parse keeps its measurement files
// in memory (no substitutions) or reads them back (a substitution that changes nothing): names in any
// case, with ':' in them, empty, and codes where "MN-" follows a second '\' or a longer tag.
TEST_F(ParserKitTest, ConversionsNamedByMeasurementsAreMarkedAlikeWhetherOrNotTheFilesAreReadBack)
{
    std::string text = "D-1\\DLN:L;D-1\\mn-1-1:lower;D-1\\MN-1-2:WITH:COLON;D-1\\MN-1-3:;D-1\\X\\MN-1-4:SECOND;"
                       "D-1\\MNX-1-5:NOTNAMED;D-1\\MN1-1-6:NOTEITHER;D-1\\MN-1-45:far;";
    int group = 0;
    for (const char* name : {"lower", "LOWER", "WITH:COLON", "WITH", "SECOND", "NOTNAMED", "NOTEITHER", "far", "unused"})
        text += FormatText("C-%d\\DCN:%s;", ++group, name);
    const auto marks = [&](bool readBack) {
        TranslatorSdk kit;
        if (readBack)
            kit.Reader().AddSubstitution("NOWHERE IN THE FILE", "X");
        EXPECT_TRUE(Parse(kit, text));
        std::map<std::string, bool> used;
        for (const ConversionIndexEntry& entry : kit.ConversionIndex())
            used[entry.name] = entry.used;
        return used;
    };
    const std::map<std::string, bool> kept = marks(false);
    EXPECT_EQ(kept, marks(true));
    EXPECT_EQ(kept, (std::map<std::string, bool>{{"LOWER", false}, {"NOTEITHER", false}, {"NOTNAMED", false},
                                                 {"SECOND", false}, {"WITH", false}, {"WITH:COLON", true},
                                                 {"far", true}, {"lower", true}, {"unused", false}}));
}

// Names defined out of name order: found by name before the index is read in order and after, the
// names met twice logged in name order, a group named twice named by the name first in name order,
// and an entry added after the parse found (the first of its name) and placed in order.
TEST_F(ParserKitTest, ConversionIndexAnswersAlikeBeforeAndAfterItIsReadInOrder)
{
    TranslatorSdk kit;
    ASSERT_TRUE(Parse(kit, "C-1\\DCN:ZED;C-2\\DCN:ZED;C-3\\DCN:ALPHA;C-4\\DCN:ALPHA;C-5\\DCN:MID;"
                           "C-6\\DCN:M2;C-6\\DCN:M1;D-1\\DLN:L;D-1\\MN-1-1:MID;"));
    const std::string log = LogText();
    const size_t alpha = log.find("Warning: Measurement 'ALPHA'");
    const size_t zed = log.find("Warning: Measurement 'ZED'");
    ASSERT_NE(alpha, std::string::npos);
    ASSERT_NE(zed, std::string::npos);
    EXPECT_LT(alpha, zed);
    EXPECT_EQ(log.find("Warning: Measurement 'ZED'", zed + 1), std::string::npos);
    const auto expectGroups = [&kit] {
        EXPECT_EQ(kit.FindConversionGroup("ZED"), 1u);
        EXPECT_EQ(kit.FindConversionGroup("ALPHA"), 3u);
        EXPECT_EQ(kit.FindConversionGroup("MID"), 5u);
        EXPECT_EQ(kit.FindConversionGroup("NONE"), 0u);
    };
    expectGroups();
    std::string name;
    ASSERT_TRUE(kit.GetConversionName(6, name));
    EXPECT_EQ(name, "M1");
    std::vector<std::string> unused;
    EXPECT_EQ(kit.GetUnassignedConversions(&unused, false), 6);
    EXPECT_EQ(unused, (std::vector<std::string>{"ALPHA", "ALPHA", "M1", "M2", "ZED", "ZED"}));
    expectGroups();
    ASSERT_TRUE(kit.AddConversionIndexEntry("C-9\\DCN:ALPHA;"));
    ASSERT_TRUE(kit.AddConversionIndexEntry("C-8\\DCN:AAA;"));
    expectGroups();
    EXPECT_EQ(kit.FindConversionGroup("AAA"), 8u);
    std::vector<std::string> names;
    std::vector<unsigned> groups;
    for (const ConversionIndexEntry& entry : kit.ConversionIndex()) {
        names.push_back(entry.name);
        groups.push_back(entry.groupNumber);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"AAA", "ALPHA", "ALPHA", "ALPHA", "M1", "M2", "MID", "ZED", "ZED"}));
    EXPECT_EQ(groups, (std::vector<unsigned>{8, 3, 4, 9, 6, 6, 5, 1, 2}));
    EXPECT_EQ(kit.FindConversionGroup("ALPHA"), 3u);
    EXPECT_EQ(kit.FindConversionGroup("AAA"), 8u);
}

// Many names: those that differ late, are prefixes of others, hold bytes above 0x7F or are cut to the
// longest name kept. The index is in the order of the names (of equal ones, the order defined), and
// of each name a measurement gives only the entry found by that name is marked used.
TEST_F(ParserKitTest, ConversionIndexOfManyNamesIsInNameOrderAndMarkedByName)
{
    std::string text = "D-1\\DLN:L;";
    std::vector<std::pair<std::string, unsigned>> expected;
    std::set<std::string> named;
    for (unsigned i = 1; i <= 400; ++i) {
        std::string name = FormatText("SENSOR_%03u", (i * 37) % 400);
        if (i % 5 == 1)
            name.resize(8);
        if (i % 7 == 2)
            name += "\xe9";
        if (i % 11 == 3)
            name += std::string(40, 'Z');
        text += FormatText("C-%u\\DCN:%s;", i, name.c_str());
        name.resize(std::min<size_t>(name.size(), kSdkMaxNameLength));
        expected.emplace_back(name, i);
        if (i % 3 == 0) {
            text += FormatText("D-1\\MN-1-%u:%s;", i, name.c_str());
            named.insert(name);
        }
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    TranslatorSdk kit;
    ASSERT_TRUE(Parse(kit, text));
    const ConversionIndexList& index = kit.ConversionIndex();
    ASSERT_EQ(index.size(), expected.size());
    int wrong = 0;
    for (size_t k = 0; k < index.size(); ++k) {
        const bool first = k == 0 || expected[k - 1].first != expected[k].first;
        const bool used = first && named.count(expected[k].first) > 0;
        if ((index[k].name != expected[k].first || index[k].groupNumber != expected[k].second ||
             index[k].used != used) &&
            ++wrong <= 5)
            ADD_FAILURE() << k << ": " << index[k].name << " " << index[k].groupNumber << " " << index[k].used;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(kit.FindConversionGroup(expected.front().first), expected.front().second);
}

TEST_F(ParserKitTest, ProgressTextsArePlainTextWithOnePercentSign)
{
    std::vector<std::string> texts;
    TranslatorSdk kit;
    ASSERT_TRUE(kit.ParseTmatsFile(nullptr, nullptr, WriteTmats("P-1\\DLN:A;D-1\\DLN:A;D-1\\MN-1-1:%s%n;"),
                                   [&](UserInteraction*, const std::string& text) { texts.push_back(text); }));
    const auto gathering = std::find_if(texts.begin(), texts.end(), [](const std::string& text) {
        return text.rfind("...Gathering Measurement Information (", 0) == 0;
    });
    ASSERT_NE(gathering, texts.end());
    EXPECT_EQ(gathering->substr(gathering->size() - 2), "%)");
    EXPECT_EQ(gathering->find("%%"), std::string::npos);
    EXPECT_THAT(texts, Contains("...Gathering PCM Stream Info (Stream 1)"));
    EXPECT_EQ(texts.back(), "TMATS file parsed");
}

TEST_F(ParserKitTest, ReaderWarningsAreCapturedAndHandedToTheLog)
{
    TranslatorSdk kit;
    ASSERT_TRUE(Parse(kit, "P-1\\DLN:A;"));
    kit.CopyParseMessagesToLog(nullptr);
    const std::string warnings = folder_ + kit.WarningFileName();
    WriteFileBytes(warnings, "captured warning\n");
    kit.CopyParseMessagesToLog(&log_);
    EXPECT_NE(LogText().find("captured warning"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(warnings));
}

}  // namespace
}  // namespace vexa::test
