// tests/mdb/user_file_writes_test.cpp: every road that writes a whole user's file (the text and XML
// measurement database, the VEXA-Update file, the TMATS file) over the ways a user's file may be set up
// or fail to be written: afterwards the file is the old one or the new one, whole, with its mode, owner,
// group and links, and every failure is reported with its reason.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/document_road.h"
#include "conversion/conversion_store.h"
#include "document/open_save_fixture.h"
#include "document/tmats_save.h"
#include "mdb/database_settings.h"
#include "mdb/database_table.h"
#include "mdb/measurement_db.h"
#include "mdb/text_database.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "support/other_user.h"
#include "support/test_env.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

enum class Road { TextDatabase, XmlDatabase, UpdateFile, TmatsFile };

enum class Kind {
    OtherOwner,          // root's file, writable for its group, written by a member of the group
    OtherOwnerWriteFails,  // the same, and the write fails half way
    SymbolicLink,        // the path is a link to the file
    HardLink,            // the file has a second name
    Private,             // mode 0600
    WriteProtected,      // mode 0444
    LongName,            // a file name of 250 bytes
    WriteFails,          // the write fails half way (a full disk: here a file-size limit)
};

struct Row {
    Road road;
    Kind setup;
};

const char* RoadName(Road road)
{
    switch (road) {
    case Road::TextDatabase: return "TextDatabase";
    case Road::XmlDatabase: return "XmlDatabase";
    case Road::UpdateFile: return "UpdateFile";
    case Road::TmatsFile: return "TmatsFile";
    }
    return "";
}

const char* KindName(Kind setup)
{
    switch (setup) {
    case Kind::OtherOwner: return "OtherOwner";
    case Kind::OtherOwnerWriteFails: return "OtherOwnerWriteFails";
    case Kind::SymbolicLink: return "SymbolicLink";
    case Kind::HardLink: return "HardLink";
    case Kind::Private: return "Private";
    case Kind::WriteProtected: return "WriteProtected";
    case Kind::LongName: return "LongName";
    case Kind::WriteFails: return "WriteFails";
    }
    return "";
}

constexpr gid_t kOtherGroup = 65534;

bool WriteFails(Kind setup)
{
    return setup == Kind::OtherOwnerWriteFails || setup == Kind::WriteFails;
}

bool ByOtherUser(Kind setup)
{
    return setup == Kind::OtherOwner || setup == Kind::OtherOwnerWriteFails;
}

struct FileState {
    std::string bytes;
    unsigned mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    ino_t inode = 0;
    nlink_t links = 0;
};

FileState StateOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return {ReadFileBytes(path), static_cast<unsigned>(info.st_mode & 07777), info.st_uid, info.st_gid, info.st_ino,
            info.st_nlink};
}

class UserFileWrites : public test::DocumentTest, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        test::DocumentTest::SetUp();
        SetSetting(kKeyCreateBackup, "0");
        folder_ = dir_.File("files");
        fs::create_directory(folder_);
        for (int k = 1; k <= 150; ++k)
            newRows_.push_back(RecordToRow(SampleRecord(k), Version()));
    }

    [[nodiscard]] Road TheRoad() const { return GetParam().road; }
    [[nodiscard]] int Version() const { return TheRoad() == Road::XmlDatabase ? kDatabaseXml : kDatabaseTextV2; }
    [[nodiscard]] std::string Extension() const
    {
        switch (TheRoad()) {
        case Road::TextDatabase: return ".vxb";
        case Road::XmlDatabase: return ".xml";
        case Road::UpdateFile: return ".txt";
        case Road::TmatsFile: return ".tma";
        }
        return "";
    }

    // The file as the road finds it before the write.
    [[nodiscard]] std::string OldBytes()
    {
        switch (TheRoad()) {
        case Road::TextDatabase:
        case Road::XmlDatabase: {
            const std::string scratch = dir_.File("scratch" + Extension());
            WriteFileBytes(scratch, "");
            MeasurementDb db(Version());
            EXPECT_TRUE(db.Open(nullptr, scratch));
            std::vector<DatabaseRow> rows;
            for (int k = 501; k <= 503; ++k)
                rows.push_back(RecordToRow(SampleRecord(k), Version()));
            EXPECT_TRUE(WriteDatabaseRows(db, rows, Version(), nullptr));
            return ReadFileBytes(scratch);
        }
        case Road::UpdateFile: return "old update entries\r\n";
        case Road::TmatsFile: return "G\\PN:old;\r\n";
        }
        return "";
    }

    [[nodiscard]] static std::string NewUpdateText()
    {
        std::string text;
        for (int k = 0; k < 400; ++k)
            text += "MEASUREMENT_" + std::to_string(k) + ", 0.5, 2.0, 1.0\r\n";
        return text;
    }

    [[nodiscard]] std::string StoreFile() const { return WorkFile("changed.ini"); }

    // Everything the road reads besides the file, made before the write.
    void PrepareRoad(const std::string& path)
    {
        if (TheRoad() == Road::TmatsFile) {
            // The bulk in a work file the save copies as it is (the G file it rewrites stays small).
            std::string measurements;
            for (int m = 1; m <= 2000; ++m)
                measurements += "D-1\\MN-1-" + std::to_string(m) + ":MEASUREMENT_" + std::to_string(m) + ";\n";
            WriteWorkFile("[vexa]GTMP.G", "G\\PN:new;\n");
            WriteWorkFile("[vexa]DSRCE.T01", "T-1\\ID:RF;\n");
            WriteWorkFile("[vexa]PCMMEAS.D01", measurements);
            AppGlobals& globals = Globals();
            globals.fileOpen = true;
            globals.documentEdition = 2004;
            globals.currentFile = path;
            globals.changed = true;
        }
        if (TheRoad() == Road::UpdateFile)
            WriteFileBytes(StoreFile(), "[FIRST]\nDCT=COE\nChg=1\n");
        FlushAllProfiles();
    }

    // Writes the new contents by the road; false when it reports that it could not. The messages shown
    // go to |ui|.
    [[nodiscard]] bool Write(const std::string& path, test::FakeUserInteraction& ui)
    {
        switch (TheRoad()) {
        case Road::TextDatabase:
        case Road::XmlDatabase: {
            AppGlobals globals;
            globals.databaseVersion = Version();
            globals.databasePath = path;
            globals.databaseEnabled = true;
            TableSaveResult result = TableSaveResult::NotValid;
            EditMeasurementDatabase(&ui, globals, nullptr,
                                    [&] { result = SaveDatabaseTable(&ui, globals, newRows_); });
            return result == TableSaveResult::Saved;
        }
        case Road::UpdateFile: {
            PendingConversionUpdate& update = TheConversionStore().pendingUpdate;
            update.active = true;
            update.append = false;
            update.path = path;
            update.text = NewUpdateText();
            update.changed = {{"FIRST", StoreFile()}};
            FinishConversionSave(&ui, true);
            FlushAllProfiles();
            return ui.Messages().empty();
        }
        case Road::TmatsFile: return SaveTmatsFile(&ui);
        }
        return false;
    }

    [[nodiscard]] bool IsNew(const std::string& path) const
    {
        const std::string bytes = ReadFileBytes(path);
        switch (TheRoad()) {
        case Road::TextDatabase: {
            std::string text;
            for (const DatabaseRow& row : newRows_)
                text += FormatTextRecordLine(RowToRecord(row, Version()), Version()) + "\r\n";
            return bytes == text;
        }
        case Road::XmlDatabase: {
            MeasurementDb db(Version());
            std::vector<DatabaseRow> rows;
            return db.Open(nullptr, path) && ReadDatabaseRows(db, Version(), nullptr, rows) && rows == newRows_;
        }
        case Road::UpdateFile: return bytes == NewUpdateText();
        case Road::TmatsFile:
            return bytes.find("G\\PN:new;\r\n") != std::string::npos &&
                   bytes.find("D-1\\MN-1-2000:MEASUREMENT_2000;\r\n") != std::string::npos;
        }
        return false;
    }

    std::string folder_;
    std::vector<DatabaseRow> newRows_;
};

TEST_P(UserFileWrites, TheFileIsOldOrNewWithItsModeOwnerAndLinks)
{
    const Kind setup = GetParam().setup;
    if (ByOtherUser(setup) && (::geteuid() != 0 || !test::UnprivilegedUserAvailable()))
        GTEST_SKIP() << "a file of another owner needs root to switch users";
    const std::string name =
        setup == Kind::LongName ? std::string(250 - Extension().size(), 'n') + Extension() : "file" + Extension();
    // The file the write must reach, and the name the user gave.
    const std::string real = folder_ + "/" + name;
    std::string path = real;
    const std::string old = OldBytes();
    WriteFileBytes(real, old);
    fs::permissions(real, fs::perms(setup == Kind::Private          ? 0600
                                    : setup == Kind::WriteProtected ? 0444
                                    : ByOtherUser(setup)             ? 0664
                                                                     : 0640));
    if (setup == Kind::SymbolicLink) {
        path = dir_.File("link" + Extension());
        fs::create_symlink(real, path);
    }
    const std::string secondName = folder_ + "/second name";
    if (setup == Kind::HardLink)
        fs::create_hard_link(real, secondName);
    if (ByOtherUser(setup)) {
        // The folder is open to all, as a shared one is; the file stays root's.
        fs::permissions(folder_, fs::perms(0777));
        ASSERT_EQ(::chown(real.c_str(), 0, kOtherGroup), 0);
    }
    PrepareRoad(path);
    const FileState before = StateOf(real);
    std::vector<std::string> namesBefore;
    for (const auto& entry : fs::directory_iterator(folder_))
        namesBefore.push_back(entry.path().filename().string());

    const bool fails = WriteFails(setup) || setup == Kind::WriteProtected;
    const char* reason = setup == Kind::WriteProtected ? "Permission denied" : "File too large";
    std::vector<std::string> shown;
    const auto run = [&] {
        test::FakeUserInteraction ui;
        ui.AllowAnyMessage();
        bool written = false;
        {
            std::optional<test::FileSizeLimit> full;
            if (WriteFails(setup))
                full.emplace(old.size() + 1000);
            written = Write(path, ui);
        }
        bool reported = false;
        for (const auto& message : ui.Messages()) {
            shown.push_back(message.text);
            reported = reported || message.text.find(reason) != std::string::npos;
        }
        return written != fails && (!fails || reported);
    };
    if (ByOtherUser(setup)) {
        // A member of the file's group, not its owner (the child's messages are not seen here).
        EXPECT_TRUE(test::RunAsUnprivilegedUser(run, {WorkFolderPath(), Globals().iniPath}))
            << "the write " << (fails ? "was not reported as failed with its reason" : "failed");
    } else {
        EXPECT_TRUE(run()) << (shown.empty() ? std::string("no message") : shown.front());
    }

    const FileState after = StateOf(real);
    if (fails) {
        EXPECT_EQ(after.bytes, before.bytes) << "the old file is kept whole";
    } else {
        EXPECT_TRUE(IsNew(real)) << "the new contents are written whole";
    }
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.owner, before.owner);
    EXPECT_EQ(after.group, before.group);
    EXPECT_EQ(after.links, before.links);
    if (setup == Kind::SymbolicLink) {
        EXPECT_TRUE(fs::is_symlink(path));
    }
    if (setup == Kind::HardLink) {
        const FileState second = StateOf(secondName);
        EXPECT_EQ(second.inode, after.inode);
        EXPECT_EQ(second.bytes, after.bytes);
    }
    if (TheRoad() == Road::UpdateFile) {
        // The entries count as written only when they reached the file.
        EXPECT_EQ(ReadFileBytes(StoreFile()).find("Chg=1") != std::string::npos, fails);
    }
    std::vector<std::string> namesAfter;
    for (const auto& entry : fs::directory_iterator(folder_))
        namesAfter.push_back(entry.path().filename().string());
    std::sort(namesBefore.begin(), namesBefore.end());
    std::sort(namesAfter.begin(), namesAfter.end());
    EXPECT_EQ(namesAfter, namesBefore) << "no new file is left beside it";
    fs::permissions(folder_, fs::perms(0755));
}

std::vector<Row> AllRows()
{
    std::vector<Row> rows;
    for (const Road road : {Road::TextDatabase, Road::XmlDatabase, Road::UpdateFile, Road::TmatsFile})
        for (const Kind setup : {Kind::OtherOwner, Kind::OtherOwnerWriteFails, Kind::SymbolicLink, Kind::HardLink,
                                  Kind::Private, Kind::WriteProtected, Kind::LongName, Kind::WriteFails})
            rows.push_back({road, setup});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Roads, UserFileWrites, ::testing::ValuesIn(AllRows()),
                         [](const ::testing::TestParamInfo<Row>& row) {
                             return std::string(RoadName(row.param.road)) + "_" + KindName(row.param.setup);
                         });

}  // namespace
}  // namespace vexa
