// tests/mdb/stream_database_test.cpp: the loaded format's measurements updated from the database and
// saved into it.
#include "mdb/stream_database.h"

#include <sys/stat.h>

#include <filesystem>
#include <iostream>

#include <gtest/gtest.h>

#include "conversion/conversion_store.h"
#include "document/app_globals.h"
#include "document/open_save_fixture.h"
#include "document/work_folder.h"
#include "mdb/measurement_db.h"
#include "mdb/text_database.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_test_fixture.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "support/fake_user_interaction.h"
#include "support/other_user.h"
#include "toolkit/progress_pacing.h"

namespace vexa::test {
namespace {

MeasurementRecord Record(const char* name, const char* mask, const char* parity, const char* description,
                         const char* euType, const char* data)
{
    MeasurementRecord record;
    record[kSlotName] = name;
    record[kSlotBitMask] = mask;
    record[kSlotParity] = parity;
    record[26] = description;
    record[kSlotEuType] = euType;
    record[kSlotConversionData] = data;
    return record;
}

class StreamDatabaseTest : public PcmTest {
protected:
    void SetUp() override
    {
        PcmTest::SetUp();
        ResetConversionStore();
        MakeFormat(8, 4);
        Place("TEMP1", 3, "1111", "EV");
        Place("PRESS", 5, "FW", "NO");
        Place("PRESS", 6, "FW", "NO");  // one measurement in two words
        ASSERT_FALSE(FindConversionFile("TEMP1", &store_));
        WriteConversionValue("TEMP1", "MN1", "old description", store_);
        WriteConversionValue("TEMP1", "DCT", "COE", store_);
        WriteConversionValue("TEMP1", "CO", "1.5", store_);
        WriteConversionValue("TEMP1", "CO-1", "2.5", store_);
        WriteConversionValue("TEMP1", "CO\\N", "1", store_);
        ASSERT_TRUE(FlushProfile(store_));
    }
    static void Place(const char* name, int fwp, const char* mask, const char* parity)
    {
        MeasurementLocation* location = AddLocationToCell(nullptr, fwp, 1);
        ASSERT_NE(location, nullptr);
        location->name = name;
        location->locationType = "MF";
        location->bitMask = mask;
        location->parity = parity;
        location->measurementTransferOrder = "M";
        location->parityTransferOrder = "L";
    }
    void WriteDatabase(int version, std::vector<MeasurementRecord> records)
    {
        database_ = dir_.File(version == kDatabaseXml ? "db.xml" : "db.vxb");
        WriteFileBytes(database_, "");
        MeasurementDb db(version);
        ASSERT_TRUE(db.Open(nullptr, database_));
        for (MeasurementRecord& record : records)
            ASSERT_TRUE(db.Put(record));
        ASSERT_TRUE(db.Save());
    }
    [[nodiscard]] std::vector<MeasurementRecord> ReadDatabase(int version) const
    {
        std::vector<MeasurementRecord> records;
        MeasurementDb db(version);
        MeasurementRecord record;
        if (db.Open(nullptr, database_) && db.Restart())
            while (records.size() < 100 && db.Get(nullptr, record))
                records.push_back(record);
        return records;
    }
    [[nodiscard]] static std::vector<std::string> Fields(const MeasurementRecord& record)
    {
        return {record.fields.begin(), record.fields.end()};
    }

    TempDir dir_;
    std::string database_;
    std::string store_;
};

TEST_F(StreamDatabaseTest, LocationAndConversionFieldsApplyEachOnTheirOwn)
{
    const std::vector<MeasurementRecord> records = {
        Record("temp1", "", "OD", "new description", "PRS", "0 1 10 20"),
        Record("PRESS", "0000111100001111", "", "", "", ""),
        Record("OTHER", "11", "EV", "not in the stream", "COE", "1 2"),
    };
    struct Case {
        const char* what;
        std::vector<int> positions;
        int updated;
        int newConversions;
        const char* tempParity;
        const char* tempMask;
        const char* pressMask;
        const char* tempDescription;
        const char* tempType;
    };
    const Case cases[] = {
        // Only conversion fields: TEMP1 takes them although no location field was chosen. PRESS has
        // neither a description nor a conversion type, so nothing is written for it.
        {"conversion fields only", {15, 23}, 1, 0, "EV", "1111", "FW", "new description", "PRS"},
        // Only location fields: an empty database field (TEMP1's mask, PRESS's parity) changes nothing.
        {"location fields only", {0, 3}, 2, 0, "OD", "1111", "0000111100001111", "old description", "COE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        WriteDatabase(kDatabaseXml, records);
        UpdateChoices choices{};
        for (int position : c.positions)
            choices[static_cast<size_t>(position)] = true;
        FakeUserInteraction ui;
        ui.Expect(FormatText("%d measurements were updated.\n%d new EU definitions", c.updated, c.newConversions));
        const StreamUpdateCounts counts = ApplyDatabaseToStream(&ui, choices, kDatabaseXml, database_);
        EXPECT_EQ(counts.updated, c.updated);
        EXPECT_TRUE(counts.changed);
        EXPECT_EQ(GetCell(3, 1)->parity, c.tempParity);
        EXPECT_EQ(GetCell(3, 1)->bitMask, c.tempMask);
        EXPECT_EQ(GetCell(5, 1)->bitMask, c.pressMask);
        EXPECT_EQ(GetCell(6, 1)->bitMask, c.pressMask);
        EXPECT_EQ(ReadConversionValue("TEMP1", "MN1", "", store_), c.tempDescription);
        EXPECT_EQ(ReadConversionValue("TEMP1", "DCT", "", store_), c.tempType);
        EXPECT_FALSE(FindConversionFile("PRESS", nullptr));
        EXPECT_FALSE(FindConversionFile("OTHER", nullptr));
        TearDown();
    }
}

// A database mask is the bits of a word: it takes each location's word length with its set bits kept, a
// fragmented measurement counts its reconstructed length anew from it, and a mask that would lose set
// bits on a word is not taken, the measurement named (a longer mask stood on the word, and the parser kit
// read other bits; the stored length stayed the old one); nor is one for a measurement stated with one
// mask for locations in words of different lengths.
TEST_F(StreamDatabaseTest, ADatabaseMaskTakesEachWordsLengthAndTheFragmentsCountIt)
{
    for (const auto& [fwp, fragment] : {std::pair{2, 1}, std::pair{4, 2}}) {
        MeasurementLocation* location = AddLocationToCell(nullptr, fwp, 1);
        ASSERT_NE(location, nullptr);
        location->name = "FRAG";
        location->locationType = "MFFR";
        location->locationDefinition = "E";
        location->locationCount = 2;
        location->bitMask = "FW";
        location->wordLength = 32;
        location->fragmentPosition = fragment;
    }
    // One mask for every location, by first word and interval, over words of 16 and 8 bits.
    ThePcmStream().SetFwpWordLength(7, 8);
    for (const int fwp : {1, 7}) {
        MeasurementLocation* location = AddLocationToCell(nullptr, fwp, 1);
        ASSERT_NE(location, nullptr);
        location->name = "SUPER";
        location->locationType = "MFSC";
        location->locationDefinition = "I";
        location->bitMask = "FW";
    }
    WriteDatabase(kDatabaseXml, {Record("FRAG", "0000000011111111", "", "", "", ""),
                                 Record("PRESS", "00000000000000000000000000001111", "", "", "", ""),
                                 Record("TEMP1", "10000000000000000000000000000001", "", "", "", ""),
                                 Record("SUPER", "00001111", "", "", "", "")});
    UpdateChoices choices{};
    choices[0] = true;
    FakeUserInteraction ui;
    ui.Expect("The bit mask the database holds would cut set bits from the words of, or does not fit every word "
              "of:\n\n    TEMP1\n    SUPER\n");
    ui.Expect("2 measurements were updated.");
    (void)ApplyDatabaseToStream(&ui, choices, kDatabaseXml, database_);
    EXPECT_TRUE(ui.AllExpectationsMet());
    for (const int fwp : {2, 4}) {
        EXPECT_EQ(GetCell(fwp, 1)->bitMask, "0000000011111111");
        EXPECT_EQ(GetCell(fwp, 1)->wordLength, 16);
    }
    EXPECT_EQ(GetCell(5, 1)->bitMask, "0000000000001111");
    EXPECT_EQ(GetCell(6, 1)->bitMask, "0000000000001111");
    EXPECT_EQ(GetCell(3, 1)->bitMask, "1111");
    EXPECT_EQ(GetCell(1, 1)->bitMask, "FW");
    EXPECT_EQ(GetCell(7, 1)->bitMask, "FW");
}

TEST_F(StreamDatabaseTest, ChoicesAreStoredUnderTheirBoxIds)
{
    IniFile ini(Globals().iniPath);
    UpdateChoices choices{};
    choices[0] = true;
    choices[23] = true;
    SaveUpdateChoices(ini, choices);
    EXPECT_EQ(ini.GetText(kSectionVexa, "MDBU104", ""), "1");
    EXPECT_EQ(ini.GetText(kSectionVexa, "MDBU126", ""), "0");
    EXPECT_EQ(ini.GetText(kSectionVexa, "MDBU128", ""), "1");
    EXPECT_EQ(LoadUpdateChoices(ini), choices);
    EXPECT_EQ(MdbUpdateBoxId(24), 0);
}

TEST_F(StreamDatabaseTest, AppendAddsEachMissingMeasurementOnce)
{
    WriteDatabase(kDatabaseTextV2, {Record("TEMP1", "1", "", "kept", "", "")});
    FakeUserInteraction ui;
    EXPECT_EQ(SaveStreamToDatabase(&ui, DatabaseSaveMode::Append, kDatabaseTextV2, database_), 1);
    const std::vector<MeasurementRecord> records = ReadDatabase(kDatabaseTextV2);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0][26], "kept");
    MeasurementRecord press;
    press[kSlotName] = "PRESS";
    press[kSlotWordLength] = std::to_string(ThePcmStream().GetFwpWordLength(5));
    press[kSlotBitMask] = "FW";
    press[kSlotTransferOrder] = "M";
    press[kSlotParityTransferOrder] = "L";
    press[kSlotParity] = "NO";
    EXPECT_EQ(Fields(records[1]), Fields(press));
    EXPECT_EQ(SaveStreamToDatabase(&ui, DatabaseSaveMode::Append, kDatabaseTextV2, database_), 0);
}

TEST_F(StreamDatabaseTest, OverwriteReplacesTheContentsUnlessCancelled)
{
    WriteDatabase(kDatabaseTextV2, {Record("OTHER", "1", "", "", "", ""), Record("TEMP1", "1", "", "", "", "")});
    const std::string before = ReadFileBytes(database_);
    {
        FakeUserInteraction ui;
        ui.CancelAfterPolls(1);
        bool cancelled = false;
        EXPECT_EQ(SaveStreamToDatabase(&ui, DatabaseSaveMode::Overwrite, kDatabaseTextV2, database_, &cancelled), 0);
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(ReadFileBytes(database_), before);
    }
    FakeUserInteraction ui;
    EXPECT_EQ(SaveStreamToDatabase(&ui, DatabaseSaveMode::Overwrite, kDatabaseTextV2, database_), 2);
    const std::vector<MeasurementRecord> records = ReadDatabase(kDatabaseTextV2);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Name(), "TEMP1");
    EXPECT_EQ(records[0][26], "old description");  // from its conversion
    EXPECT_EQ(records[0][kSlotEuType], "COE");
    EXPECT_EQ(records[0][kSlotConversionData], "1.5 2.5");
    EXPECT_EQ(records[1].Name(), "PRESS");
    EXPECT_EQ(records[1][kSlotEuType], "");
}

TEST_F(StreamDatabaseTest, NoToTheEraseQuestionBringsBackTheChoice)
{
    WriteDatabase(kDatabaseTextV2, {Record("OTHER", "1", "", "", "", "")});
    FakeUserInteraction ui;
    ui.ExpectWithCaptions("This function will save all measurements", 1);
    ui.Expect("permanently erase the previous contents", Answer::No);
    ui.ExpectWithCaptions("This function will save all measurements", 2);
    ui.Expect("2 measurements were added to the database.");
    SaveMeasurementsToDatabase(&ui, kDatabaseTextV2, database_);
    EXPECT_TRUE(ui.AllExpectationsMet());
    EXPECT_EQ(ReadDatabase(kDatabaseTextV2).size(), 3u);  // appended: OTHER kept
}

// A database file that cannot take the records (a full disk, here a file-size limit), in both forms, by
// Overwrite and by Append: the failure is reported with its reason, no count of added measurements is
// claimed, and the file is as it was (no cut last record).
TEST_F(StreamDatabaseTest, AFailedWriteIsReportedAndTheFileKept)
{
    for (const int version : {kDatabaseTextV2, kDatabaseXml})
        for (const bool overwrite : {true, false}) {
            SCOPED_TRACE(FormatText("version %d, %s", version, overwrite ? "Overwrite" : "Append"));
            WriteDatabase(version, {Record("OTHER", "1", "", "kept", "", "")});
            const std::string before = ReadFileBytes(database_);
            FakeUserInteraction ui;
            ui.ExpectWithCaptions("This function will save all measurements", overwrite ? 1 : 2);
            if (overwrite)
                ui.Expect("permanently erase the previous contents", Answer::Yes);
            ui.Expect("Unable to save the measurement database");
            {
                const FileSizeLimit full(before.size() + 10);
                ASSERT_TRUE(full.Active());
                SaveMeasurementsToDatabase(&ui, version, database_);
            }
            EXPECT_TRUE(ui.AllExpectationsMet());
            EXPECT_EQ(ReadFileBytes(database_), before);
        }
}

// Overwrite into an XML database whose file does not exist yet creates it, as Append does.
TEST_F(StreamDatabaseTest, OverwriteCreatesAnXmlDatabaseNotThereYet)
{
    for (const bool overwrite : {true, false}) {
        SCOPED_TRACE(overwrite ? "Overwrite" : "Append");
        database_ = dir_.File("new.xml");
        std::filesystem::remove(database_);
        FakeUserInteraction ui;
        ui.ExpectWithCaptions("This function will save all measurements", overwrite ? 1 : 2);
        if (overwrite)
            ui.Expect("permanently erase the previous contents", Answer::Yes);
        ui.Expect("2 measurements were added to the database.");
        SaveMeasurementsToDatabase(&ui, kDatabaseXml, database_);
        EXPECT_TRUE(ui.AllExpectationsMet());
        const std::vector<MeasurementRecord> records = ReadDatabase(kDatabaseXml);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].Name(), "TEMP1");
        EXPECT_EQ(records[1].Name(), "PRESS");
    }
}

// The database file stays what the user made of it, in both forms, through Add Measurements (Append): a
// read-only file is refused with the reason and kept with its mode, nothing claimed; a path that is a
// symbolic link brings the records to the file it names and stays a link; a writable file in a folder
// where no new file may be made takes the records in place (as a user without privileges, who may not
// write into such a folder).
TEST_F(StreamDatabaseTest, TheUsersDatabaseFileKeepsWhatItIs)
{
    namespace fs = std::filesystem;
    enum class Kind { ReadOnlyFile, Link, ReadOnlyFolder };
    for (const int version : {kDatabaseTextV2, kDatabaseXml})
        for (const Kind kind : {Kind::ReadOnlyFile, Kind::Link, Kind::ReadOnlyFolder}) {
            SCOPED_TRACE(FormatText("version %d, %s", version,
                                    kind == Kind::ReadOnlyFile ? "read-only file"
                                    : kind == Kind::Link       ? "symbolic link"
                                                               : "read-only folder"));
            if (kind == Kind::ReadOnlyFolder && !UnprivilegedUserAvailable()) {
                std::cout << "read-only folder row skipped: no user without privileges can be had here\n";
                continue;
            }
            const std::string folder = dir_.File("dbs");
            fs::remove_all(folder);
            fs::create_directory(folder);
            WriteDatabase(version, {Record("OTHER", "1", "", "kept", "", "")});
            const std::string real = folder + "/" + fs::path(database_).filename().string();
            fs::rename(database_, real);
            database_ = real;
            std::string used = real;  // the path the command is given
            if (kind == Kind::Link) {
                used = dir_.File("link");
                fs::remove(used);
                fs::create_symlink(real, used);
            }
            fs::permissions(real, fs::perms(kind == Kind::ReadOnlyFile ? 0444 : 0640));
            struct stat before {};
            ASSERT_EQ(::stat(real.c_str(), &before), 0);
            const std::string bytes = ReadFileBytes(real);
            const auto run = [&] {
                FakeUserInteraction ui;
                ui.ExpectWithCaptions("This function will save all measurements", 2);
                ui.Expect(kind == Kind::ReadOnlyFile ? "Permission denied"
                                                     : "2 measurements were added to the database.");
                if (kind == Kind::ReadOnlyFolder && ::chmod(folder.c_str(), 0555) != 0)
                    return false;
                SaveMeasurementsToDatabase(&ui, version, used);
                return ui.AllExpectationsMet();
            };
            const bool ran =
                kind == Kind::ReadOnlyFolder ? RunAsUnprivilegedUser(run, {folder, WorkFolderPath()}) : run();
            fs::permissions(folder, fs::perms(0755));
            EXPECT_TRUE(ran);
            struct stat after {};
            ASSERT_EQ(::stat(real.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
            if (kind == Kind::ReadOnlyFolder)
                EXPECT_EQ(after.st_ino, before.st_ino);  // written in place (its owner was handed over)
            else
                EXPECT_EQ(after.st_uid, before.st_uid);
            if (kind == Kind::ReadOnlyFile) {
                EXPECT_EQ(ReadFileBytes(real), bytes);
                continue;
            }
            EXPECT_EQ(fs::is_symlink(used), kind == Kind::Link);
            const std::vector<MeasurementRecord> records = ReadDatabase(version);
            ASSERT_EQ(records.size(), 3u);
            EXPECT_EQ(records[0][26], "kept");
            EXPECT_EQ(records[2].Name(), "PRESS");
        }
}

// Add Measurements into a database that cannot be opened says why and adds nothing: a text database
// whose file is gone, and a path that is a folder in either form.
TEST_F(StreamDatabaseTest, ADatabaseThatCannotBeOpenedIsReportedWithItsReason)
{
    const struct {
        int version;
        bool folder;
        const char* opening;  // the message up to the path
        const char* reason;
    } cases[] = {
        {kDatabaseTextV2, false, "Unable to open the measurement database '", "It does not exist."},
        {kDatabaseTextV2, true, "Unable to open the measurement database '", "It is a folder."},
        {kDatabaseXml, true, "Unable to load xml data from: '", "It is a folder."},
    };
    for (const auto& c : cases) {
        const std::string path = dir_.File(c.folder ? "folder" : "gone.vxb");
        SCOPED_TRACE(path);
        if (c.folder)
            std::filesystem::create_directories(path);
        FakeUserInteraction ui;
        ui.Expect(c.opening + path + "'" + (c.version == kDatabaseXml ? "" : ".") + "\n\nReason: " + c.reason);
        SaveMeasurementsToDatabase(&ui, c.version, path);
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_EQ(std::filesystem::exists(path), c.folder);
    }
}

}  // namespace
}  // namespace vexa::test
