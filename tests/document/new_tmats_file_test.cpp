// tests/document/new_tmats_file_test.cpp: the template of a new document and the first stream of a data source.
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/data_links.h"
#include "document/data_sources.h"
#include "document/links_fixture.h"
#include "document/new_tmats_file.h"
#include "document/work_folder.h"
#include "support/fake_user_interaction.h"
#include "toolkit/message_box_captions.h"

namespace vexa {
namespace {

using test::FakeUserInteraction;

// The P group a new PCM stream gets from the defaults: word length 16, one word per minor frame and
// the 32-bit sync pattern, so that a minor frame is 16 x 0 + 32 bits.
const char kDefaultPcmGroup[] =
    "P-1\\DLN:PCM Stream 1;\nP-1\\D1:NRZ-L;\nP-1\\D2:0;\nP-1\\D3:U;\nP-1\\D4:N;\nP-1\\D5:Y;\nP-1\\D6:N;\n"
    "P-1\\D7:N;\nP-1\\D8:N/A;\nP-1\\TF:ONE;\nP-1\\F1:16;\nP-1\\F2:M;\nP-1\\F3:NO;\nP-1\\F4:T;\nP-1\\MF\\N:1;\n"
    "P-1\\MF1:1;\nP-1\\MF2:32;\nP-1\\MF3:FPT;\nP-1\\MF4:32;\nP-1\\MF5:11111110011010110010100001000000;\n"
    "P-1\\SYNC1:NS;\nP-1\\SYNC2:0;\nP-1\\SYNC3:NS;\nP-1\\SYNC4:0;\nP-1\\ISF\\N:0;\nP-1\\AEF\\N:0;\n";

class NewTmatsFileTest : public test::LinksTest {
protected:
    void TearDown() override
    {
        ResetMessageBoxCaptions();
        LinksTest::TearDown();
    }
    // Answers the template question, the kind of source and the stream questions.
    static void ExpectTemplate(FakeUserInteraction& ui, int kindButton)
    {
        ui.Expect("also create a new 'TMATS Template'", Answer::Yes);
        ui.ExpectWithCaptions("Which kind of TMATS Data Source", kindButton);
    }
};

TEST_F(NewTmatsFileTest, TemplateRefusedLeavesAnEmptyGeneralGroupOnly)
{
    FakeUserInteraction ui;
    ui.Expect("also create a new 'TMATS Template'", Answer::No);
    EXPECT_FALSE(CreateDataSource(&ui, true));
    EXPECT_EQ(GroupFiles(), std::vector<std::string>{kWorkFileGeneral});
    EXPECT_EQ(ReadWorkFile(kWorkFileGeneral), "");

    // Without the offer nothing is asked at all.
    EXPECT_FALSE(CreateDataSource(&ui, false));
    EXPECT_EQ(GroupFiles(), std::vector<std::string>{kWorkFileGeneral});
    EXPECT_TRUE(ui.AllExpectationsMet());
}

TEST_F(NewTmatsFileTest, RfTemplateWithAPcmStreamIn2007)
{
    Globals().documentEdition = 2007;
    FakeUserInteraction ui;
    ExpectTemplate(ui, 1);
    ui.Expect("Do you want to create a new stream, too?", Answer::Yes);
    ui.ExpectChoice("What Type Of Stream?", 0);
    EXPECT_TRUE(CreateDataSource(&ui, true));
    EXPECT_TRUE(ui.AllExpectationsMet());
    // The kind question carries the words of its two answers on its buttons, and only for itself.
    const FakeUserInteraction::Shown& kind = ui.Messages()[1];
    EXPECT_EQ(kind.caption, "Create Data Source");
    EXPECT_EQ(kind.buttons, (std::vector<std::string>{"RF", "Tape"}));
    EXPECT_EQ(MessageBoxCaption(static_cast<int>(Answer::Yes)), "");

    // No G\FN before 106-09; the date is month first with four year digits in 106-07.
    const std::string general = ReadWorkFile(kWorkFileGeneral);
    EXPECT_TRUE(std::regex_match(general, std::regex("G\\\\106:07;\nG\\\\OD:\\d\\d-\\d\\d-\\d{4};\n"
                                                     "G\\\\DSI\\\\N:1;\nG\\\\DSI-1:RF Data Source;\nG\\\\DST-1:RF;\n")))
        << general;
    EXPECT_EQ(GroupFiles(), (std::vector<std::string>{"[vexa]DSRCE.T01", "[vexa]GTMP.G", "[vexa]MULT.M01",
                                                       "[vexa]PCMFMT.P01", "[vexa]PCMMEAS.D01"}));
    EXPECT_EQ(ReadWorkFile("[vexa]DSRCE.T01"), "T-1\\ID:RF Data Source;\nT-1\\SCO\\N:0;\n");
    EXPECT_EQ(ReadWorkFile("[vexa]MULT.M01"),
              "M-1\\ID:RF Data Source;\nM-1\\BSG1:PCM;\nM-1\\BB\\DLN:PCM Stream 1;\nM-1\\SI\\N:0;\n");
    EXPECT_EQ(ReadWorkFile("[vexa]PCMFMT.P01"), kDefaultPcmGroup);
    EXPECT_EQ(ReadWorkFile("[vexa]PCMMEAS.D01"),
              "D-1\\DLN:PCM Stream 1;\nD-1\\ML\\N:1;\nD-1\\MLN-1:Measurement List;\nD-1\\MN\\N-1:0;\n");
    // The document's lookups see what was made.
    EXPECT_EQ(GetDataSourceCount(nullptr), 1);
    EXPECT_EQ(FindDataSource(nullptr, "RF Data Source", 'M'), 1);
    EXPECT_EQ(GetPcmLinkName(1), "PCM Stream 1");
}

TEST_F(NewTmatsFileTest, TapeTemplateWithA1553StreamIn2009HasABusGroup)
{
    Globals().documentEdition = 2009;
    FakeUserInteraction ui;
    ExpectTemplate(ui, 2);
    ui.Expect("Do you want to create a new stream, too?", Answer::Yes);
    ui.ExpectChoice("What Type Of Stream?", 1);
    EXPECT_TRUE(CreateDataSource(&ui, true));
    // A new document has no file name yet: G\FN is left to the save.
    const std::string general = ReadWorkFile(kWorkFileGeneral);
    EXPECT_EQ(general.find("G\\FN"), std::string::npos);
    EXPECT_NE(general.find("G\\106:09;\nG\\OD:"), std::string::npos);
    EXPECT_NE(general.find("G\\DSI-1:Tape Data Source;\nG\\DST-1:TAP;\n"), std::string::npos);
    EXPECT_EQ(ReadWorkFile("[vexa]DSRCE.R01"), "R-1\\ID:Tape Data Source;\n");
    EXPECT_EQ(GroupFiles(), (std::vector<std::string>{"[vexa]DSRCE.R01", "[vexa]GTMP.G", "[vexa]MULT.M01",
                                                       "[vexa]PCM1553.B01", "[vexa]PCMFMT.P01"}));
    const std::string pcm = ReadWorkFile("[vexa]PCMFMT.P01");
    for (const char* command : {"P-1\\DLN:1553 Stream 1;", "P-1\\TF:1553;", "P-1\\F1:24;", "P-1\\F2:M;",
                                "P-1\\F3:OD;", "P-1\\F4:L;", "P-1\\MF2:24;", "P-1\\MF4:24;",
                                "P-1\\MF5:111110101111001100100000;"}) {
        SCOPED_TRACE(command);
        EXPECT_NE(pcm.find(std::string(command) + "\n"), std::string::npos);
    }
    EXPECT_EQ(ReadWorkFile("[vexa]PCM1553.B01"), "B-1\\DLN:1553 Stream 1;\n");
}

TEST_F(NewTmatsFileTest, PacketTelemetryIsOfferedOnlyFrom2005To2007)
{
    for (const int edition : {2004, 2005, 2007, 2009}) {
        SCOPED_TRACE(edition);
        Globals().documentEdition = edition;
        FakeUserInteraction ui;
        ui.Expect("Do you want to create a new stream, too?", Answer::Yes);
        const bool packets = edition >= 2005 && edition <= 2007;
        ui.ExpectChoice("What Type Of Stream?", packets ? 2 : 0, packets);
        EXPECT_TRUE(CreateStream(&ui, "Src"));
        ASSERT_EQ(ui.ChoicesOffered().size(), 1u);
        std::vector<std::string> expected = {"PCM", "1553"};
        if (packets)
            expected.emplace_back("Packet Telemetry");
        EXPECT_EQ(ui.ChoicesOffered()[0].first, expected);
        EXPECT_EQ(ui.ChoicesOffered()[0].second, 0);  // starts on PCM
        if (packets) {
            EXPECT_NE(ReadWorkFile("[vexa]PCMFMT.P01").find("P-1\\TF:PKTM;\n"), std::string::npos);
        } else {
            EXPECT_FALSE(WorkFileExists("%s", "[vexa]PCMFMT.P01"));  // the kind was cancelled: no stream
        }
        (void)DeleteWorkFiles(nullptr, "[vexa]*.*");
    }
}

// Refusing the stream still gives the source its multiplex group, naming no stream.
TEST_F(NewTmatsFileTest, RefusedStreamStillWritesTheMultiplexGroup)
{
    LoadText("G\\DSI\\N:1;\nG\\DSI-1:Old;\nG\\DST-1:RF;\nT-1\\ID:Old;\nM-1\\ID:Old;\n", 2007);
    FakeUserInteraction ui;
    ui.Expect("Do you want to create a new stream, too?", Answer::No);
    EXPECT_TRUE(CreateStream(&ui, "New"));
    EXPECT_EQ(ReadWorkFile("[vexa]MULT.M02"), "M-2\\ID:New;\nM-2\\BSG1:PCM;\nM-2\\SI\\N:0;\n");
    std::vector<std::string> links;
    CollectMultiplexLinkNames(nullptr, &links);
    EXPECT_TRUE(links.empty());

    // A source that has its multiplex group keeps it: nothing is asked or written.
    const std::string before = Listing();
    EXPECT_FALSE(CreateStream(&ui, "old"));
    EXPECT_EQ(Listing(), before);
}

TEST_F(NewTmatsFileTest, SettingsGiveThePcmDefaultsAndUnusableOnesAreIgnored)
{
    SetSetting("PD1", "RNRZ-L");
    SetSetting("PF1", "12");
    SetSetting("PMF1", "4");
    SetSetting("PMF5", "1110101110010000111010111001000011");  // 34 characters: cut to 33
    SetSetting("PF3", "bad;value");                             // would end the command early
    SetSetting("PMFN", "0");                                    // no minor frame at all
    FakeUserInteraction ui;
    ui.Expect("Do you want to create a new stream, too?", Answer::Yes);
    ui.ExpectChoice("What Type Of Stream?", 0);
    EXPECT_TRUE(CreateStream(&ui, "Src"));
    const std::string pcm = ReadWorkFile("[vexa]PCMFMT.P01");
    for (const char* command : {"P-1\\D1:RNRZ-L;", "P-1\\F1:12;", "P-1\\MF1:4;", "P-1\\MF2:69;", "P-1\\MF4:33;",
                                "P-1\\MF5:111010111001000011101011100100001;", "P-1\\F3:NO;", "P-1\\MF\\N:1;"}) {
        SCOPED_TRACE(command);
        EXPECT_NE(pcm.find(std::string(command) + "\n"), std::string::npos) << pcm;
    }
}

// The stream's groups take the first free number of their own letter, and a name no link uses.
TEST_F(NewTmatsFileTest, NewStreamTakesFreeNumbersAndAFreeName)
{
    LoadText("G\\DSI\\N:1;\nG\\DSI-1:Old;\nG\\DST-1:RF;\nT-1\\ID:Old;\nM-1\\ID:Old;\nM-1\\BB\\DLN:PCM Stream 2;\n"
             "M-1\\SI\\N:1;\nM-1\\SI\\DLN-1:1553 Stream 3;\nP-1\\DLN:PCM Stream 2;\nP-2\\DLN:Other;\n"
             "D-1\\DLN:PCM Stream 2;\n",
             2007);
    FakeUserInteraction ui;
    ui.Expect("Do you want to create a new stream, too?", Answer::Yes);
    ui.ExpectChoice("What Type Of Stream?", 1);
    EXPECT_TRUE(CreateStream(&ui, "New"));
    // P group 3, but "1553 Stream 3" is taken by a subcarrier; the bus group is B-1, not B-3.
    EXPECT_EQ(GetPcmLinkName(3), "1553 Stream 4");
    EXPECT_EQ(ReadWorkFile("[vexa]PCM1553.B01"), "B-1\\DLN:1553 Stream 4;\n");
    EXPECT_NE(ReadWorkFile("[vexa]MULT.M02").find("M-2\\BB\\DLN:1553 Stream 4;\n"), std::string::npos);

    ui.Expect("Do you want to create a new stream, too?", Answer::Yes);
    ui.ExpectChoice("What Type Of Stream?", 0);
    EXPECT_TRUE(CreateStream(&ui, "Third"));
    EXPECT_EQ(GetPcmLinkName(4), "PCM Stream 4");
    EXPECT_EQ(ReadWorkFile("[vexa]PCMMEAS.D02").substr(0, 25), "D-2\\DLN:PCM Stream 4;\nD-2");
}

// Adding a data source offers its first stream.
TEST_F(NewTmatsFileTest, AddDataSourceOffersTheFirstStream)
{
    LoadText("G\\106:07;\n", 2007);
    FakeUserInteraction ui;
    ui.Expect("Add a new data source/stream?", Answer::Yes);
    ui.ExpectText("Enter New Data Source Name", "Range");
    ui.Expect("Do you want to create a new stream, too?", Answer::Yes);
    ui.ExpectChoice("What Type Of Stream?", 0);
    EXPECT_TRUE(AddDataSource(&ui, 'R'));
    EXPECT_EQ(ReadWorkFile("[vexa]DSRCE.T01"), "T-1\\ID:Range;\nT-1\\SCO\\N:0;\n");
    EXPECT_EQ(ReadWorkFile("[vexa]MULT.M01"),
              "M-1\\ID:Range;\nM-1\\BSG1:PCM;\nM-1\\BB\\DLN:PCM Stream 1;\nM-1\\SI\\N:0;\n");
    EXPECT_EQ(ReadWorkFile("[vexa]PCMFMT.P01"), kDefaultPcmGroup);
    EXPECT_TRUE(WorkFileExists("%s", "[vexa]PCMMEAS.D01"));
}

}  // namespace
}  // namespace vexa
