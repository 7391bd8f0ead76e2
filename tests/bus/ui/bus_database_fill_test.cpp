// tests/bus/ui/bus_database_fill_test.cpp: measurements of the 1553 editors taken from the measurement
// database: one measurement added on the Edit Bus Message sheet, driven offscreen as a user drives it.
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "bus/ui/bus_list_dialog.h"
#include "bus/ui/bus_message_sheet.h"
#include "bus/ui/bus_sheet.h"
#include "bus/ui/bus_ui_test_support.h"
#include "bus/ui/bus_ui_support.h"
#include "conversion/conversion_store.h"
#include "document/app_globals.h"
#include "document/open_save_fixture.h"
#include "mdb/measurement_db.h"
#include "mdb/ui/measurement_db_test_support.h"
#include "mdb/ui/select_measurement_dialog.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_stream.h"
#include "pcm/ui/pcm_sheet_test_support.h"
#include "platform/file_stream.h"
#include "support/fake_user_interaction.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/property_sheet.h"
#include "toolkit/ui/sheet_driver.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa::test {
namespace {

constexpr const char* kBFile = "[vexa]PCM1553.B01";
const std::string& kGroup = kOneMessageBusGroup;

std::set<std::string> Lines(const std::string& text)
{
    std::set<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.insert(line);
        start = end + 1;
    }
    return lines;
}

std::set<std::string> Minus(const std::set<std::string>& a, const std::set<std::string>& b)
{
    std::set<std::string> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
    return out;
}

class BusDatabaseFillTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        Globals().documentEdition = 2009;
        ThePcmStream().dataLinkName = "BUS1";
        ThePcmStream().pGroupNumber = 1;
        ASSERT_TRUE(RegisterMeasurementName(nullptr, "SPEED", 1));
        EndMeasurementNameEdit(true);  // registered when the document was opened
        WriteWorkFile(kBFile, kGroup);
        ASSERT_NO_FATAL_FAILURE(UseXmlDatabase(
            dir_.File("db.xml"),
            {RecordOf({{kSlotName, "OILP"}, {kSlotBitMask, "0000111111110000"}, {kSlotTransferOrder, "L"},
                       {kSlotParityTransferOrder, "T"}, {kSlotParity, "OD"}, {8, "1"}, {10, "00101"}, {12, "00011"},
                       {13, "T"}, {14, "3"}, {27, "PSI"}, {kSlotEuType, "COE"}, {kSlotConversionData, "1.5 2.5"}}),
             RecordOf({{kSlotName, "SPEED"}, {kSlotBitMask, "FW"}})}));  // SPEED: the name the message already lists
    }
    void TearDown() override
    {
        ++StepGeneration();
        DocumentTest::TearDown();
    }
    // The page's database button, choosing |name| in the list.
    static void FillFrom(QWidget* page, const char* name)
    {
        ChooseFromDatabase(name, [page] { Click(page, kMessageDatabaseId); });
    }
    // Opens the measurements page of bus 1's message 1 through the bus list and the Edit Bus sheet, runs
    // |script| on it, ends the message sheet with |messageButton| and OKs the other windows.
    bool RunOnMeasurements(const char* messageButton, std::function<void(QWidget* page)> script)
    {
        WhenShown<BusListDialog>([messageButton, script = std::move(script)](BusListDialog* list) {
            EditBusMessage(list, 0, 0, [messageButton, script](QDialog* message) {
                message->activateWindow();
                ClickTab(message, 2);
                script(PropertySheetPage(2));
                ClickText(message, messageButton);
            });
            Click(list, 1);
        });
        return EditBusLink(nullptr, ui_, "BUS1");
    }
    [[nodiscard]] std::string WrittenC() const
    {
        const std::string out = dir_.File("c.tmt");
        FileStream stream = FileStream::Open(out, "wb");
        EXPECT_TRUE(WriteConversionGroup(nullptr, stream, WorkFolderPath()));
        EXPECT_TRUE(stream.Close());
        return ReadFileBytes(out);
    }
    static std::vector<std::string> Names(QWidget* page)
    {
        std::vector<std::string> names;
        auto* list = qobject_cast<QListWidget*>(ControlById(page, kMeasurementListId));
        for (int i = 0; i < list->count(); ++i)
            names.push_back(list->item(i)->text().toStdString());
        return names;
    }

    FakeUserInteraction ui_;
};

// OILP taken from the database is listed after SPEED; a second pick of OILP and a pick of SPEED are
// refused with message 321. OK writes exactly OILP's keys as measurement 2 (parity, parity transfer
// order, one location of word 3 with its mask, LSB first) and its conversion, and registers its name.
TEST_F(BusDatabaseFillTest, AMeasurementTakenFromTheDatabaseIsWrittenWithItsConversion)
{
    std::vector<std::string> names;
    bool enabled = false;
    ui_.Expect("This measurement name number or name is already defined");
    ui_.Expect("This measurement name number or name is already defined");
    EXPECT_TRUE(RunOnMeasurements("OK", [&](QWidget* page) {
        enabled = ControlById(page, kMessageDatabaseId)->isEnabled();
        FillFrom(page, "OILP");
        FillFrom(page, "OILP");
        FillFrom(page, "SPEED");
        names = Names(page);
    }));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(names, (std::vector<std::string>{"SPEED", "OILP"}));
    const std::set<std::string> before = Lines(kGroup);
    const std::set<std::string> after = Lines(ReadWorkFile(kBFile));
    // Besides OILP, the writer adds the bus's track count and the message's filter of this edition.
    EXPECT_EQ(Minus(after, before),
              (std::set<std::string>{"B-1\\MN\\N-1-1:2;", "B-1\\MN-1-1-2:OILP;", "B-1\\MN1-1-1-2:OD;",
                                     "B-1\\MN2-1-1-2:T;", "B-1\\NML\\N-1-1-2:1;", "B-1\\MWN-1-1-2-1:3;",
                                     "B-1\\MBM-1-1-2-1:0000111111110000;", "B-1\\MTO-1-1-2-1:LSB;",
                                     "B-1\\MFP-1-1-2-1:1;", "B-1\\TK\\N-1:0;", "B-1\\BMG\\FOT-1-1:F;"}));
    EXPECT_EQ(Minus(before, after), (std::set<std::string>{"B-1\\MN\\N-1-1:1;"}));
    EXPECT_EQ(WrittenC(), "C-1\\DCN:OILP;\r\nC-1\\MN3:PSI;\r\nC-1\\MC\\N:N;\r\nC-1\\MA\\N:N;\r\n"
                          "C-1\\DCT:COE;\r\nC-1\\PS\\N:0;\r\nC-1\\PS1:N;\r\nC-1\\PS2:1;\r\n"
                          "C-1\\CO\\N:1;\r\nC-1\\CO1:N;\r\nC-1\\CO:1.5;\r\nC-1\\CO-1:2.5;\r\n");
    EXPECT_EQ(MeasurementNameLinkNumber("OILP"), 1);
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// Cancel of the message sheet after a fill leaves the store, the name registry and the conversions as
// they were; with the database off the button is disabled.
TEST_F(BusDatabaseFillTest, CancelTakesTheFilledMeasurementBack)
{
    std::vector<std::string> names;
    std::string stored;
    ui_.Expect("all changes will be lost", Answer::No);  // the message sheet's Cancel: discard
    ui_.AllowAnyMessage(Answer::No);
    (void)RunOnMeasurements("Cancel", [&](QWidget* page) {
        FillFrom(page, "OILP");
        names = Names(page);
        stored = BusStoreText("MN-1-1-2");
    });
    EXPECT_EQ(names, (std::vector<std::string>{"SPEED", "OILP"}));
    EXPECT_EQ(stored, "OILP");
    EXPECT_EQ(ReadWorkFile(kBFile), kGroup);
    EXPECT_EQ(BusStoreText("MN-1-1-2"), "");
    EXPECT_EQ(BusStoreText("NML\\N-1-1-2"), "");
    EXPECT_EQ(MeasurementNameLinkNumber("OILP"), 0);
    EXPECT_EQ(MeasurementNameLinkNumber("SPEED"), 1);
    EXPECT_FALSE(FindConversionFile("OILP", nullptr));
    EXPECT_EQ(WrittenC(), "");

    Globals().databaseEnabled = false;
    bool enabled = true;
    (void)RunOnMeasurements("Cancel", [&](QWidget* page) { enabled = ControlById(page, kMessageDatabaseId)->isEnabled(); });
    EXPECT_FALSE(enabled);
}

// Bus 1 with a receiving message 1 (RT 00101, subaddress 00011; SPEED) and a transmitting message 2
// (RT 00110, subaddress 00001; no measurement yet).
const std::string kTwoMessages = [] {
    std::string group = kGroup;
    const std::string count = "NMS\\N-1:1";
    group.replace(group.find(count), count.size(), "NMS\\N-1:2");
    return group + "B-1\\MID-1-2:2;\nB-1\\MNA-1-2:M2;\nB-1\\TRN-1-2:FCC;\nB-1\\TRA-1-2:00110;\nB-1\\STN-1-2:SUB1;\n"
                   "B-1\\STA-1-2:00001;\nB-1\\TRM-1-2:1;\nB-1\\MN\\N-1-2:0;\n";
}();

MeasurementRecord BusRecord(const char* name, const char* rt, const char* sa, const char* tr)
{
    MeasurementRecord record;
    record[kSlotName] = name;
    record[kSlotBitMask] = "FW";
    record[kSlotTransferOrder] = "M";
    record[kSlotParity] = "EV";
    record[8] = "001";
    record[10] = rt;
    record[12] = sa;
    record[13] = tr;
    record[14] = "6";
    record[27] = "V";
    record[kSlotEuType] = "COE";
    record[kSlotConversionData] = "0 2";
    return record;
}

// The bus list's bulk addition: every record naming one of the two messages is added after the message's
// measurements, except the names the stream uses (SPEED here, ELSEWHERE in another link); a record
// naming no message is left. Message 415 counts the two added and the one conversion made (FUEL had
// one); OK writes exactly those keys and OILP's conversion.
TEST_F(BusDatabaseFillTest, TheBusListAddsEveryRecordNamingAMessage)
{
    WriteWorkFile(kBFile, kTwoMessages);
    ASSERT_TRUE(RegisterMeasurementName(nullptr, "ELSEWHERE", 4));
    EndMeasurementNameEdit(true);
    test::WriteFileBytes(Globals().databasePath, "");
    ASSERT_NO_FATAL_FAILURE(UseXmlDatabase(Globals().databasePath,
                                           {BusRecord("OILP", "5", "3", "R"), BusRecord("SPEED", "5", "3", "R"),
                                            BusRecord("FUEL", "00110", "00001", "T"),
                                            BusRecord("ELSEWHERE", "6", "1", "T"), BusRecord("TEMP", "7", "1", "T")}));
    ASSERT_TRUE(CreateConversionFromDefaults("FUEL", false));
    const std::string conversionsBefore = WrittenC();
    ui_.Expect("This operation will add new 1553 measurements", Answer::Yes);
    ui_.Expect("2 measurements were added.\n1 new EU definitions were created");
    WhenShown<BusListDialog>([](BusListDialog* list) {
        Click(list, kBusDatabaseId);
        Click(list, 1);
    });
    EXPECT_TRUE(EditBusLink(nullptr, ui_, "BUS1"));
    ASSERT_TRUE(ui_.AllExpectationsMet());
    EXPECT_NE(ui_.Messages().back().text.find("Database in use: " + Globals().databasePath + "\n"), std::string::npos);
    const std::set<std::string> before = Lines(kTwoMessages);
    const std::set<std::string> after = Lines(ReadWorkFile(kBFile));
    EXPECT_EQ(Minus(after, before),
              (std::set<std::string>{"B-1\\MN\\N-1-1:2;", "B-1\\MN-1-1-2:OILP;", "B-1\\MN1-1-1-2:EV;",
                                     "B-1\\NML\\N-1-1-2:1;", "B-1\\MWN-1-1-2-1:6;", "B-1\\MBM-1-1-2-1:FW;",
                                     "B-1\\MTO-1-1-2-1:MSB;", "B-1\\MFP-1-1-2-1:1;", "B-1\\MN\\N-1-2:1;",
                                     "B-1\\MN-1-2-1:FUEL;", "B-1\\MN1-1-2-1:EV;", "B-1\\NML\\N-1-2-1:1;",
                                     "B-1\\MWN-1-2-1-1:6;", "B-1\\MBM-1-2-1-1:FW;", "B-1\\MTO-1-2-1-1:MSB;",
                                     "B-1\\MFP-1-2-1-1:1;", "B-1\\TK\\N-1:0;"}));
    EXPECT_EQ(Minus(before, after), (std::set<std::string>{"B-1\\MN\\N-1-1:1;", "B-1\\MN\\N-1-2:0;"}));
    EXPECT_EQ(WrittenC(), conversionsBefore + "C-2\\DCN:OILP;\r\nC-2\\MN3:V;\r\nC-2\\MC\\N:N;\r\nC-2\\MA\\N:N;\r\n"
                                              "C-2\\DCT:COE;\r\nC-2\\PS\\N:0;\r\nC-2\\PS1:N;\r\nC-2\\PS2:1;\r\n"
                                              "C-2\\CO\\N:1;\r\nC-2\\CO1:N;\r\nC-2\\CO:0;\r\nC-2\\CO-1:2;\r\n");
    EXPECT_EQ(MeasurementNameLinkNumber("OILP"), 1);
    EXPECT_EQ(MeasurementNameLinkNumber("FUEL"), 1);
    EXPECT_EQ(MeasurementNameLinkNumber("TEMP"), 0);
}

// A version 1 text database stops at message 417; No to message 418 adds nothing; with the database off
// the button is disabled.
TEST_F(BusDatabaseFillTest, TheBulkAdditionStopsBeforeAdding)
{
    const std::string group = ReadWorkFile(kBFile);
    bool enabled[3] = {};
    const struct {
        int version;
        bool on;
        const char* message;
        Answer answer;
    } cases[] = {{kDatabaseTextV1, true, "Version 1 database", Answer::Ok},
                 {kDatabaseXml, true, "This operation will add new 1553 measurements", Answer::No},
                 {kDatabaseXml, false, nullptr, Answer::Ok}};
    for (int i = 0; i < 3; ++i) {
        Globals().databaseVersion = cases[i].version;
        Globals().databaseEnabled = cases[i].on;
        if (cases[i].message)
            ui_.Expect(cases[i].message, cases[i].answer);
        WhenShown<BusListDialog>([&enabled, i](BusListDialog* list) {
            enabled[i] = ControlById(list, kBusDatabaseId)->isEnabled();
            Click(list, kBusDatabaseId);
            Click(list, 1);
        });
        EXPECT_FALSE(EditBusLink(nullptr, ui_, "BUS1")) << i;
        EXPECT_TRUE(ui_.AllExpectationsMet()) << i;
    }
    EXPECT_TRUE(enabled[0] && enabled[1] && !enabled[2]);
    EXPECT_EQ(ReadWorkFile(kBFile), group);
    EXPECT_EQ(MeasurementNameLinkNumber("OILP"), 0);
}

}  // namespace
}  // namespace vexa::test
