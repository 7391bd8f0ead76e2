// tests/pcm/ui/data_word_database_test.cpp: the data word editor's measurement database buttons: a
// measurement filled from a chosen record and written with the record's conversion, the measurement
// stored back into the database, its root word added, and the buttons off while the database is off.
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "conversion/conversion_store.h"
#include "document/app_globals.h"
#include "mdb/measurement_db.h"
#include "mdb/ui/measurement_db_test_support.h"
#include "mdb/ui/select_measurement_dialog.h"
#include "pcm/data_word_edit.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_d_writer.h"
#include "pcm/pcm_grid_fixture.h"
#include "pcm/ui/data_word_dialog.h"
#include "pcm/word_frame_lists.h"
#include "platform/file_stream.h"
#include "platform/text_format.h"
#include "support/fake_user_interaction.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa::test {
namespace {

// The written D group's keys by measurement name (the measurement's number taken out), and its other lines
// under "".
std::map<std::string, std::vector<std::string>> MeasurementKeys(const std::string& text)
{
    static const std::regex kKey(R"(^D-\d+\\([^:]+?)-(\d+)-(\d+)((?:-\d+)*):(.*);\r?$)");
    std::map<std::string, std::vector<std::string>> byNumber;
    std::map<std::string, std::string> names;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        std::smatch m;
        if (!std::regex_match(line, m, kKey)) {
            byNumber[""].push_back(line);
            continue;
        }
        const std::string number = m[2].str() + "-" + m[3].str();
        if (m[1] == "MN")
            names[number] = m[5];
        byNumber[number].push_back(m[1].str() + m[4].str() + ":" + m[5].str());
    }
    std::map<std::string, std::vector<std::string>> byName;
    for (auto& [number, keys] : byNumber)
        byName[number.empty() ? "" : names[number]] = keys;
    return byName;
}

class DataWordDatabaseTest : public PcmGridFixture {
protected:
    void SetUp() override
    {
        PcmGridFixture::SetUp();
        ResetConversionStore();
        LoadAllTypes();
        ASSERT_NO_FATAL_FAILURE(UseXmlDatabase(
            settings_.File("db.xml"),
            {RecordOf({{kSlotName, "OILP"}, {kSlotRootWord, "ENG"}, {kSlotWordLength, "8"},
                       {kSlotBitMask, "0000111111110000"}, {kSlotTransferOrder, "L"}, {kSlotParityTransferOrder, "T"},
                       {kSlotParity, "OD"}, {27, "PSI"}, {kSlotEuType, "COE"}, {kSlotConversionData, "1.5 2.5"}}),
             RecordOf({{kSlotName, "ENG"}, {kSlotBitMask, "FW"}, {kSlotParity, "EV"}})}));
    }
    void TearDown() override
    {
        ResetMeasurementNameRegistry();
        PcmGridFixture::TearDown();
    }
    std::unique_ptr<DataWordDialog> Open(int fwp, int row)
    {
        auto dialog = std::make_unique<DataWordDialog>(ui_, ReadDataWord(fwp, row, GetNthLocation(fwp, row, 1, true)),
                                                       nullptr);
        dialog->show();
        return dialog;
    }
    static void ClickOwn(QWidget* dialog, int id)
    {
        auto* button = dialog->findChild<QAbstractButton*>(ControlName(id), Qt::FindDirectChildrenOnly);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
    static std::string Combo(QWidget* dialog, int id)
    {
        return dialog->findChild<QComboBox*>(ControlName(id))->currentText().toStdString();
    }
    // Entry |text| of the dialog's choice list |id| taken, as a pick from its drop-down does.
    static void Choose(QWidget* dialog, int id, const char* text)
    {
        auto* combo = dialog->findChild<QComboBox*>(ControlName(id));
        ASSERT_NE(combo, nullptr) << id;
        combo->setCurrentIndex(combo->findText(text));
        emit combo->activated(combo->currentIndex());
    }
    // The database button, choosing |name| in the list.
    static void FillFrom(QWidget* dialog, const char* name)
    {
        ChooseFromDatabase(name, [dialog] { ClickOwn(dialog, kDataWordFromDatabaseId); });
    }
    [[nodiscard]] std::map<std::string, std::vector<std::string>> WrittenD()
    {
        FakeUserInteraction ui;
        EXPECT_TRUE(WriteMeasurementDescription(&ui));
        return MeasurementKeys(Bytes(FormatText(kWorkFilePcmMeasurement, 1)));
    }
    [[nodiscard]] std::string WrittenC() const
    {
        const std::string out = settings_.File("c.tmt");
        FileStream stream = FileStream::Open(out, "wb");
        EXPECT_TRUE(WriteConversionGroup(nullptr, stream, folder_));
        EXPECT_TRUE(stream.Close());
        return ReadFileBytes(out);
    }

    FakeUserInteraction ui_;
};

// A new measurement filled from the record: the name, the codes, the word length and the mask (in the
// radix shown); OK writes exactly that measurement into the D group and the record's conversion into
// the C group, as a minor-frame and as a word/frame location.
TEST_F(DataWordDatabaseTest, AMeasurementFilledFromARecordIsWrittenWithItsConversion)
{
    const std::map<std::string, std::vector<std::string>> before = WrittenD();
    EXPECT_EQ(WrittenC(), "");
    struct Case {
        const char* type;  // the location type chosen before the fill
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"MF    - Minor Frame",
         {"MN:OILP", "MN1:OD", "MN2:T", "MN3:L", "LT:MF", "MF:19", "MFM:0000111111110000"}},
        {"WDFR  - Word/Frame",
         {"MN:OILP", "MN1:OD", "MN2:T", "MN3:L", "LT:WDFR", "MML\\N:1", "MNF\\N-1:1", "WP-1-1:19", "WI-1-1:0",
          "FP-1-1:1", "FI-1-1:1", "WFM-1-1:0000111111110000", "WFT-1-1:D", "WFP-1-1:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto dialog = Open(19, 1);
        auto* types = dialog->findChild<QComboBox*>(ControlName(kDataWordLocationTypeId));
        types->setCurrentIndex(types->findText(QString::fromLatin1(c.type)));
        emit types->activated(types->currentIndex());
        FillFrom(dialog.get(), "OILP");
        EXPECT_EQ(dialog->findChild<QLineEdit*>(ControlName(kDataWordNameId))->text(), "OILP");
        EXPECT_EQ(Combo(dialog.get(), kDataWordParityId), "ODD");
        EXPECT_EQ(Combo(dialog.get(), kDataWordParityOrderId), "Trails Word");
        EXPECT_EQ(Combo(dialog.get(), kDataWordMeasurementOrderId), "LSB");
        if (c.type[0] == 'M') {
            EXPECT_EQ(ControlText(dialog.get(), kDataWordLengthId), "8");
            EXPECT_EQ(ControlText(dialog.get(), kDataWordMaskId), "0000111111110000");
        } else {
            auto* rows = dialog->Panel()->findChild<QTreeWidget*>(ControlName(kLocationListId));
            ASSERT_EQ(rows->topLevelItemCount(), 1);
            EXPECT_EQ(rows->topLevelItem(0)->text(1), "8");
            EXPECT_EQ(rows->topLevelItem(0)->text(8), "0000111111110000");
        }
        EXPECT_TRUE(dialog->Changed());
        ClickOwn(dialog.get(), 1);
        EXPECT_EQ(dialog->result(), 1);

        std::map<std::string, std::vector<std::string>> after = WrittenD();
        EXPECT_EQ(after["OILP"], c.keys);
        after.erase("OILP");
        std::map<std::string, std::vector<std::string>> expected = before;
        for (std::string& line : expected[""])
            if (line.rfind("D-1\\MN\\N-1:", 0) == 0)
                line = FormatText("D-1\\MN\\N-1:%d;", TextToInt(line.substr(11)) + 1);
        EXPECT_EQ(after, expected);
        // The record's units and coefficients (order 1: 1.5 + 2.5 x); the other keys as the writer gives
        // every coefficient conversion.
        EXPECT_EQ(WrittenC(), "C-1\\DCN:OILP;\r\nC-1\\MN3:PSI;\r\nC-1\\MC\\N:N;\r\nC-1\\MA\\N:N;\r\n"
                              "C-1\\DCT:COE;\r\nC-1\\PS\\N:0;\r\nC-1\\PS1:N;\r\nC-1\\PS2:1;\r\n"
                              "C-1\\CO\\N:1;\r\nC-1\\CO1:N;\r\nC-1\\CO:1.5;\r\nC-1\\CO-1:2.5;\r\n");
        ASSERT_TRUE(DeleteDataWordMeasurement(nullptr, "OILP"));
        EXPECT_EQ(WrittenC(), "");
    }
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// The boxes beside the database button: off with the database; "Store changes in database too?" and
// "Root" start from their settings, store their clicks, and on OK the measurement is stored in the
// database and a new measurement's root word is added to its cell.
TEST_F(DataWordDatabaseTest, TheDatabaseBoxesStoreTheMeasurementAndAddItsRootWord)
{
    const auto box = [](QWidget* dialog, int id) { return dialog->findChild<QCheckBox*>(ControlName(id)); };
    Globals().databaseEnabled = false;
    {
        auto dialog = Open(19, 1);
        for (const int id : {kDataWordFromDatabaseId, kDataWordStoreInDatabaseId, kDataWordAddRootId, kDataWordAddChildrenId})
            EXPECT_FALSE(dialog->findChild<QAbstractButton*>(ControlName(id))->isEnabled()) << id;
    }
    Globals().databaseEnabled = true;
    Globals().databaseAddRoot = true;
    SetIni("SaveMDB", "1");
    {
        auto dialog = Open(19, 1);
        EXPECT_TRUE(dialog->findChild<QPushButton*>(ControlName(kDataWordFromDatabaseId))->isEnabled());
        EXPECT_TRUE(box(dialog.get(), kDataWordStoreInDatabaseId)->isChecked());
        EXPECT_TRUE(box(dialog.get(), kDataWordAddRootId)->isChecked());
        EXPECT_FALSE(box(dialog.get(), kDataWordAddChildrenId)->isChecked());
        FillFrom(dialog.get(), "OILP");
        ClickOwn(dialog.get(), 1);
        EXPECT_EQ(dialog->result(), 1);
    }
    std::vector<std::string> cell;
    for (const MeasurementLocation* r = GetCell(19, 1); r != nullptr; r = r->next.get())
        cell.push_back(r->name);
    EXPECT_EQ(cell, (std::vector<std::string>{"ENG", "OILP"}));  // the root word stands first
    EXPECT_EQ(MeasurementNameLinkNumber("ENG"), 1);                // and is a measurement of the stream
    MeasurementRecord stored;
    ASSERT_TRUE(ReadDatabaseRecord("OILP", stored));
    EXPECT_EQ(stored[kSlotRootWord], "ENG");
    EXPECT_EQ(stored[kSlotWordLength], "8");
    EXPECT_EQ(stored[kSlotBitMask], "0000111111110000");
    EXPECT_EQ(stored[kSlotEuType], "COE");

    // An existing measurement edited with the boxes cleared: nothing is stored, the settings follow.
    {
        auto dialog = Open(2, 1);  // ALT
        ClickOwn(dialog.get(), kDataWordStoreInDatabaseId);
        ClickOwn(dialog.get(), kDataWordAddRootId);
        EXPECT_EQ(GetProfileText(kSectionVexa, "SaveMDB", "", Globals().iniPath), "0");
        EXPECT_FALSE(Globals().databaseAddRoot);
        Choose(dialog.get(), kDataWordParityId, "NONE");
        ClickOwn(dialog.get(), 1);
    }
    {
        MeasurementRecord record;
        EXPECT_FALSE(ReadDatabaseRecord("ALT", record));
    }
    // With the box checked the edited measurement becomes a record of its own.
    {
        auto dialog = Open(2, 1);
        ClickOwn(dialog.get(), kDataWordStoreInDatabaseId);
        Choose(dialog.get(), kDataWordParityId, "EVEN");
        ClickOwn(dialog.get(), 1);
    }
    MeasurementRecord record;
    ASSERT_TRUE(ReadDatabaseRecord("ALT", record));
    EXPECT_EQ(record[kSlotRootWord], "ALT");
    EXPECT_EQ(record[kSlotParity], "EV");
    EXPECT_EQ(record[kSlotTransferOrder], "M");
    EXPECT_EQ(record[kSlotWordLength], "16");
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// "Select From Database" of the minor-frame and subframe fragment entries: the fragment takes the
// record's transfer order and mask; OK writes exactly those two keys of that fragment. With the database
// off the button is disabled.
TEST_F(DataWordDatabaseTest, AFragmentTakesTheTransferOrderAndMaskOfARecord)
{
    struct Case {
        const char* name;
        const char* entry;
        std::map<std::string, std::string> changed;  // key (measurement number taken out) -> new value
    };
    const Case cases[] = {
        {"CURR", "MFFREditEntry", {{"FMF7-1", "0000111111110000"}, {"FMF8-1", "L"}}},
        {"FUEL", "SFFREditEntry", {{"FSF9-1-1", "0000111111110000"}, {"FSF10-1-1", "L"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::map<std::string, std::vector<std::string>> before = WrittenD();
        int fwp = 0;
        int frame = 0;
        ASSERT_NE(FindNextLocation(c.name, nullptr, &fwp, &frame, 0), nullptr);
        auto dialog = Open(fwp, frame);
        auto* rows = dialog->Panel()->findChild<QTreeWidget*>(ControlName(kLocationListId));
        ASSERT_NE(rows, nullptr);
        rows->setCurrentItem(rows->topLevelItem(0));
        std::string order;
        std::string mask;
        {
            ModalScript script;
            script.On<QDialog>("fragment entry", [&c, &order, &mask](QDialog* entry) {
                EXPECT_EQ(entry->objectName().toStdString(), c.entry);
                auto* button = entry->findChild<QPushButton*>(ControlName(kIdDatabaseButton));
                ASSERT_NE(button, nullptr);
                EXPECT_TRUE(button->isEnabled());
                QTest::mouseClick(button, Qt::LeftButton);
                order = entry->findChild<QComboBox*>(ControlName(333))->currentText().toStdString();
                mask = ControlText(entry, kFragmentMaskId);
                QTest::mouseClick(entry->findChild<QPushButton*>(ControlName(1)), Qt::LeftButton);
            });
            script.On<SelectMeasurementDialog>("choose OILP", [](SelectMeasurementDialog* pick) {
                ListViewSelect(pick, kIdPickList, ListViewFindRow(pick, kIdPickList, 0, "OILP"));
                QTest::mouseClick(pick->findChild<QPushButton*>(ControlName(1)), Qt::LeftButton);
            });
            QTest::mouseClick(dialog->Panel()->findChild<QPushButton*>(ControlName(kLocationEditId)), Qt::LeftButton);
        }
        EXPECT_EQ(order, "LSB");
        EXPECT_EQ(mask, "0000111111110000");
        ClickOwn(dialog.get(), 1);
        EXPECT_EQ(dialog->result(), 1);
        std::map<std::string, std::vector<std::string>> expected = before;
        size_t replaced = 0;
        for (std::string& line : expected[c.name]) {
            const std::string key = line.substr(0, line.find(':'));
            if (c.changed.count(key)) {
                line = key + ":" + c.changed.at(key);
                ++replaced;
            }
        }
        ASSERT_EQ(replaced, c.changed.size());
        EXPECT_EQ(WrittenD(), expected);
        EXPECT_EQ(WrittenC(), "");  // a fragment takes no conversion
    }
    Globals().databaseEnabled = false;
    int fwp = 0;
    int frame = 0;
    ASSERT_NE(FindNextLocation("CURR", nullptr, &fwp, &frame, 0), nullptr);
    auto dialog = Open(fwp, frame);
    auto* rows = dialog->Panel()->findChild<QTreeWidget*>(ControlName(kLocationListId));
    rows->setCurrentItem(rows->topLevelItem(0));
    ModalScript script;
    script.On<QDialog>("fragment entry", [](QDialog* entry) {
        EXPECT_FALSE(entry->findChild<QPushButton*>(ControlName(kIdDatabaseButton))->isEnabled());
        QTest::mouseClick(entry->findChild<QPushButton*>(ControlName(2)), Qt::LeftButton);
    });
    QTest::mouseClick(dialog->Panel()->findChild<QPushButton*>(ControlName(kLocationEditId)), Qt::LeftButton);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// From 106-11 the editor's own word/frame list takes the record's word length and mask.
TEST_F(DataWordDatabaseTest, TheWordFrameListOf2011TakesTheRecord)
{
    ResetPcmStream();
    MakeFormat(20, 8, 2011);
    auto dialog = Open(5, 1);
    FillFrom(dialog.get(), "OILP");
    auto* rows = dialog->Panel()->findChild<QTreeWidget*>(ControlName(kLocationListId));
    ASSERT_EQ(rows->topLevelItemCount(), 1);
    EXPECT_EQ(rows->topLevelItem(0)->text(1), "8");
    EXPECT_EQ(rows->topLevelItem(0)->text(10), "0000111111110000");  // with end word and end frame columns
    ClickOwn(dialog.get(), 1);
    EXPECT_EQ(dialog->result(), 1);
    const MeasurementLocation* record = GetNthLocation(5, 1, 1, true);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, "OILP");
    const WordFrameDefinition* definition = GetWordFrameDefinition(record->wordFrameIndex);
    ASSERT_NE(definition, nullptr);
    // A location of one fragment keeps no word length of its own (the group has none for it).
    const std::map<std::string, std::vector<std::string>> written = WrittenD();
    ASSERT_TRUE(written.count("OILP"));
    EXPECT_EQ(written.at("OILP"),
              (std::vector<std::string>{"MN:OILP", "MN1:OD", "MN2:T", "MN3:L", "LT:WDFR", "MML\\N:1", "MNF\\N-1:1",
                                        "WP-1-1:5", "WI-1-1:0", "EWP-1-1:5", "FP-1-1:1", "FI-1-1:1", "EFP-1-1:8",
                                        "WFM-1-1:0000111111110000", "WFT-1-1:D", "WFP-1-1:1"}));
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

}  // namespace
}  // namespace vexa::test
