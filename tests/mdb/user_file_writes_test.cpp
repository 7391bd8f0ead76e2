// tests/mdb/user_file_writes_test.cpp: every road that writes a user's file (the text and XML measurement
// database, the VEXA-Update file in both modes, the TMATS file with its backup, the INI file) over the ways a
// user's file may be set up or fail to be written, every system call of the road failing in turn, and a
// real full disk: afterwards the file is the old one or the new one, whole, with its mode, owner, group and
// links, every failure is reported, and nothing is left behind but what a message names.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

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
#include "mdb/database_import.h"
#include "mdb/database_settings.h"
#include "mdb/database_table.h"
#include "mdb/measurement_db.h"
#include "mdb/text_database.h"
#include "platform/file_calls.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "support/other_user.h"
#include "support/test_env.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

enum class Road {
    TextDatabaseV1,    // the editor's save, version 1 text
    TextDatabase,      // the editor's save, version 2 text
    XmlDatabase,       // the editor's save, XML
    TextImportAppend,  // an import appended to a version 2 text database
    UpdateFile,        // the VEXA-Update file overwritten
    UpdateFileAppend,  // the VEXA-Update file appended to
    TmatsFile,         // the TMATS save
    IniFile,           // a changed INI file written back
};

enum class Kind {
    OtherOwner,          // root's file, writable for its group, written by a member of the group
    OtherOwnerWriteFails,  // the same, and the write fails half way
    SymbolicLink,        // the path is a link to the file
    HardLink,            // the file has a second name
    Private,             // mode 0600
    WriteProtected,      // mode 0444
    LongName,            // a file name of 250 bytes
    WriteFails,          // the write fails half way (a full disk: here a file-size limit)
    Fifo,                // a FIFO without a reader in the file's place
    Plain,               // mode 0640, nothing special
};

struct Row {
    Road road;
    Kind setup;
};

const char* RoadName(Road road)
{
    switch (road) {
    case Road::TextDatabaseV1: return "TextDatabaseV1";
    case Road::TextDatabase: return "TextDatabase";
    case Road::XmlDatabase: return "XmlDatabase";
    case Road::TextImportAppend: return "TextImportAppend";
    case Road::UpdateFile: return "UpdateFile";
    case Road::UpdateFileAppend: return "UpdateFileAppend";
    case Road::TmatsFile: return "TmatsFile";
    case Road::IniFile: return "IniFile";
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
    case Kind::Fifo: return "Fifo";
    case Kind::Plain: return "Plain";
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

// The names in |folder|, sorted.
std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The roads, each writing new contents over the user's file it is given.
class UserFileRoadTest : public test::DocumentTest {
protected:
    void SetUp() override
    {
        test::DocumentTest::SetUp();
        SetSetting(kKeyCreateBackup, "0");
        folder_ = dir_.File("files");
        fs::create_directory(folder_);
    }

    void SetRoad(Road road)
    {
        road_ = road;
        newRows_.clear();
        // More than a write buffer holds: the new contents go to the file in more than one write.
        for (int k = 1; k <= 1000; ++k)
            newRows_.push_back(RecordToRow(SampleRecord(k), Version()));
    }

    [[nodiscard]] Road TheRoad() const { return road_; }
    [[nodiscard]] int Version() const
    {
        return road_ == Road::XmlDatabase ? kDatabaseXml : road_ == Road::TextDatabaseV1 ? kDatabaseTextV1 : kDatabaseTextV2;
    }
    [[nodiscard]] bool IsDatabase() const
    {
        return road_ == Road::TextDatabaseV1 || road_ == Road::TextDatabase || road_ == Road::XmlDatabase ||
               road_ == Road::TextImportAppend;
    }
    [[nodiscard]] bool IsUpdateFile() const { return road_ == Road::UpdateFile || road_ == Road::UpdateFileAppend; }
    [[nodiscard]] std::string Extension() const
    {
        switch (road_) {
        case Road::TextDatabaseV1:
        case Road::TextDatabase:
        case Road::TextImportAppend: return ".vxb";
        case Road::XmlDatabase: return ".xml";
        case Road::UpdateFile:
        case Road::UpdateFileAppend: return ".txt";
        case Road::TmatsFile: return ".tma";
        case Road::IniFile: return ".ini";
        }
        return "";
    }

    // The file as the road finds it before the write.
    [[nodiscard]] std::string OldBytes()
    {
        if (IsDatabase()) {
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
        if (IsUpdateFile())
            return "old update entries\r\n";
        if (road_ == Road::IniFile)
            return "[Kept]\nKey=kept value\n[Changed]\nKey=old value\n";
        return "G\\PN:old;\r\n";
    }

    [[nodiscard]] static std::string NewUpdateText()
    {
        std::string text;
        for (int k = 0; k < 400; ++k)
            text += "MEASUREMENT_" + std::to_string(k) + ", 0.5, 2.0, 1.0\r\n";
        return text;
    }

    [[nodiscard]] std::string StoreFile() const { return WorkFile("changed.ini"); }
    [[nodiscard]] std::string ImportInput() const { return dir_.File("import.csv"); }
    static constexpr int kImported = 400;

    // Everything the road reads besides the file, made before the write.
    void PrepareRoad(const std::string& path)
    {
        if (road_ == Road::TmatsFile) {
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
        if (IsUpdateFile())
            WriteFileBytes(StoreFile(), "[FIRST]\nDCT=COE\nChg=1\n");
        if (road_ == Road::TextImportAppend) {
            std::string lines;
            for (int k = 1; k <= kImported; ++k)
                lines += "IMPORTED_" + std::to_string(k) + ",16\n";
            WriteFileBytes(ImportInput(), lines);
        }
        FlushAllProfiles();
    }

    // Writes the new contents by the road; false when it reports that it could not. The messages shown
    // go to |ui|.
    [[nodiscard]] bool Write(const std::string& path, test::FakeUserInteraction& ui)
    {
        switch (road_) {
        case Road::TextDatabaseV1:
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
        case Road::TextImportAppend: {
            ImportSettings settings;
            settings.inputPath = ImportInput();
            settings.outputPath = path;
            settings.layoutVersion = kDatabaseTextV2;
            settings.outputVersion = kDatabaseTextV2;
            settings.sources = {"1", "", "2"};
            settings.sources.resize(36);
            settings.sizes.resize(36);
            settings.delimiter = ',';
            settings.overwrite = false;
            return ImportExternalFile(&ui, ImportFileType::Delimited, settings).completed;
        }
        case Road::UpdateFile:
        case Road::UpdateFileAppend: {
            PendingConversionUpdate& update = TheConversionStore().pendingUpdate;
            update.active = true;
            update.append = road_ == Road::UpdateFileAppend;
            update.path = path;
            update.text = NewUpdateText();
            update.changed = {{"FIRST", StoreFile()}};
            FinishConversionSave(&ui, true);
            return ui.Messages().empty();
        }
        case Road::TmatsFile: return SaveTmatsFile(&ui);
        case Road::IniFile:
            return WriteProfileText("Changed", "Key", "new value", path) && FlushProfile(path);
        }
        return false;
    }

    // The names of the records of the database |path|, in file order.
    [[nodiscard]] std::vector<std::string> RecordNames(const std::string& path) const
    {
        MeasurementDb db(Version());
        std::vector<std::string> names;
        MeasurementRecord record;
        if (db.Open(nullptr, path))
            while (db.Get(nullptr, record))
                names.push_back(record.Name());
        return names;
    }

    // True when |path| holds the road's new contents, whole; |old| is what it held before.
    [[nodiscard]] bool IsNew(const std::string& path, const std::string& old) const
    {
        const std::string bytes = ReadFileBytes(path);
        switch (road_) {
        case Road::TextDatabaseV1:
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
        case Road::TextImportAppend: {
            std::vector<std::string> names = {"Measurement_501", "Measurement_502", "Measurement_503"};
            for (int k = 1; k <= kImported; ++k)
                names.push_back("IMPORTED_" + std::to_string(k));
            return bytes.rfind(old, 0) == 0 && RecordNames(path) == names;
        }
        case Road::UpdateFile: return bytes == NewUpdateText();
        case Road::UpdateFileAppend: return bytes == old + NewUpdateText();
        case Road::TmatsFile:
            return bytes.find("G\\PN:new;\r\n") != std::string::npos &&
                   bytes.find("D-1\\MN-1-2000:MEASUREMENT_2000;\r\n") != std::string::npos;
        case Road::IniFile:
            return bytes.find("Key=new value") != std::string::npos && bytes.find("Key=kept value") != std::string::npos &&
                   bytes.find("old value") == std::string::npos;
        }
        return false;
    }

    // The entries count as written only when they reached the file.
    [[nodiscard]] bool ChangeFlagsKept() const
    {
        return ReadFileBytes(StoreFile()).find("Chg=1") != std::string::npos;
    }

    Road road_ = Road::TextDatabase;
    std::string folder_;
    std::vector<DatabaseRow> newRows_;
};

class UserFileWrites : public UserFileRoadTest, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        UserFileRoadTest::SetUp();
        SetRoad(GetParam().road);
    }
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
    if (setup == Kind::Fifo) {
        ASSERT_EQ(::mkfifo(real.c_str(), 0640), 0);
    } else {
        WriteFileBytes(real, old);
        fs::permissions(real, fs::perms(setup == Kind::Private          ? 0600
                                        : setup == Kind::WriteProtected ? 0444
                                        : ByOtherUser(setup)             ? 0664
                                                                         : 0640));
    }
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
    const FileState before = setup == Kind::Fifo ? FileState{} : StateOf(real);
    const std::vector<std::string> namesBefore = NamesIn(folder_);

    const bool fails = WriteFails(setup) || setup == Kind::WriteProtected || setup == Kind::Fifo;
    const char* reason = setup == Kind::WriteProtected ? "Permission denied"
                         : setup == Kind::Fifo          ? (IsDatabase() ? "Unable to open" : "not a regular file")
                                                        : "File too large";
    std::vector<std::string> shown;
    const auto run = [&] {
        test::FakeUserInteraction ui;
        ui.AllowAnyMessage();
        bool written = false;
        {
            std::optional<test::FileSizeLimit> full;
            if (WriteFails(setup))
                full.emplace(old.size() + 1000);
            // A write that waits for a reader of the FIFO ends the test here.
            ::alarm(60);
            written = Write(path, ui);
            ::alarm(0);
            FlushAllProfiles();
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

    if (setup == Kind::Fifo) {
        struct stat info {};
        EXPECT_TRUE(::lstat(real.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) << "the FIFO is left as it was";
    } else {
        const FileState after = StateOf(real);
        if (fails) {
            EXPECT_EQ(after.bytes, before.bytes) << "the old file is kept whole";
        } else {
            EXPECT_TRUE(IsNew(real, old)) << "the new contents are written whole";
        }
        EXPECT_EQ(after.mode, before.mode);
        EXPECT_EQ(after.owner, before.owner);
        EXPECT_EQ(after.group, before.group);
        EXPECT_EQ(after.links, before.links);
        if (setup == Kind::HardLink) {
            const FileState second = StateOf(secondName);
            EXPECT_EQ(second.inode, after.inode);
            EXPECT_EQ(second.bytes, after.bytes);
        }
    }
    if (setup == Kind::SymbolicLink) {
        EXPECT_TRUE(fs::is_symlink(path));
    }
    if (IsUpdateFile()) {
        EXPECT_EQ(ChangeFlagsKept(), fails);
    }
    EXPECT_EQ(NamesIn(folder_), namesBefore) << "no new file is left beside it";
    fs::permissions(folder_, fs::perms(0755));
}

std::vector<Row> AllRows()
{
    std::vector<Row> rows;
    for (const Road road : {Road::TextDatabase, Road::XmlDatabase, Road::UpdateFile, Road::UpdateFileAppend,
                            Road::TmatsFile})
        for (const Kind setup : {Kind::OtherOwner, Kind::OtherOwnerWriteFails, Kind::SymbolicLink, Kind::HardLink,
                                  Kind::Private, Kind::WriteProtected, Kind::LongName, Kind::WriteFails, Kind::Fifo})
            rows.push_back({road, setup});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Roads, UserFileWrites, ::testing::ValuesIn(AllRows()),
                         [](const ::testing::TestParamInfo<Row>& row) {
                             return std::string(RoadName(row.param.road)) + "_" + KindName(row.param.setup);
                         });

// Every system call a road makes fails in turn (the Nth of them, for every N), with each error a full,
// failing or read-only disk gives. Afterwards the file is the old one or the new one, whole, with its mode,
// owner and links; a failure is reported; the document stays changed; and nothing is left beside the file
// or in the temporary folder but what a message names.
struct FailureRow {
    Road road;
    Kind setup;  // Plain (a new file renamed over the old), HardLink (written in place), OtherOwner (a file of
                 // another owner, written by root: the new file takes the file's owner)
    int error;
};

const char* ErrorName(int error)
{
    switch (error) {
    case ENOSPC: return "ENOSPC";
    case EIO: return "EIO";
    case EFBIG: return "EFBIG";
    case EACCES: return "EACCES";
    case EROFS: return "EROFS";
    }
    return "other";
}

class WriteCallFailures : public UserFileRoadTest, public ::testing::WithParamInterface<FailureRow> {
protected:
    void SetUp() override
    {
        UserFileRoadTest::SetUp();
        SetRoad(GetParam().road);
        if (road_ == Road::TmatsFile)
            SetSetting(kKeyCreateBackup, "1");
        old_ = OldBytes();
    }

    [[nodiscard]] std::string Real() const { return folder_ + "/file" + Extension(); }
    [[nodiscard]] std::string SecondName() const { return folder_ + "/second name"; }
    [[nodiscard]] std::string Backup() const { return folder_ + "/file.bak"; }
    static constexpr const char* kEarlierBackup = "the backup of an earlier save\r\n";

    // The files as the road finds them, made afresh for every run.
    void MakeFiles()
    {
        DiscardAllProfiles();
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        WriteFileBytes(Real(), old_);
        fs::permissions(Real(), fs::perms(0640));
        if (GetParam().setup == Kind::HardLink)
            fs::create_hard_link(Real(), SecondName());
        if (GetParam().setup == Kind::OtherOwner) {
            ASSERT_EQ(::chown(Real().c_str(), kOtherGroup, kOtherGroup), 0);
        }
        if (road_ == Road::TmatsFile) {
            WriteFileBytes(Backup(), kEarlierBackup);
            fs::permissions(Backup(), fs::perms(0600));
        }
        std::error_code error;
        fs::remove(WorkFile(kDatabaseBackupName), error);
        PrepareRoad(Real());
    }

    // Runs the road with call |failAt| failing (0: none); the calls made are in |calls|.
    bool Run(int failAt, test::FakeUserInteraction& ui, std::vector<FileCall>& calls)
    {
        CountFileCalls(failAt, GetParam().error);
        const bool written = Write(Real(), ui);
        calls = CountedFileCalls();
        StopCountingFileCalls();
        // Settings the road changed in the work folder reach their files (a changed INI file that could
        // not be written is written by the next flush: not here, where its road is the one tested).
        if (road_ != Road::IniFile)
            FlushAllProfiles();
        return written;
    }

    std::string old_;
};

TEST_P(WriteCallFailures, TheFileIsOldOrNewAndEveryFailureIsReported)
{
    if (GetParam().setup == Kind::OtherOwner && ::geteuid() != 0)
        GTEST_SKIP() << "only root may write a file that another owner keeps";
    const bool hardLink = GetParam().setup == Kind::HardLink;
    std::vector<FileCall> calls;
    {
        MakeFiles();
        test::FakeUserInteraction ui;
        ASSERT_TRUE(Run(0, ui, calls)) << "the road writes when no call fails";
        ASSERT_TRUE(IsNew(Real(), old_));
    }
    ASSERT_FALSE(calls.empty());
    const std::string temporary = TemporaryFolder();
    for (size_t n = 1; n <= calls.size(); ++n) {
        const FileCall failed = calls[n - 1];
        SCOPED_TRACE(testing::Message() << "call " << n << " of " << calls.size() << ", " << FileCallName(failed)
                                        << ", fails with " << ErrorName(GetParam().error));
        MakeFiles();
        const FileState before = StateOf(Real());
        const std::vector<std::string> besideBefore = NamesIn(folder_);
        const std::vector<std::string> temporaryBefore = NamesIn(temporary);
        test::FakeUserInteraction ui;
        ui.AllowAnyMessage(Answer::Yes);  // "Continue anyway?" without a backup: yes
        std::vector<FileCall> made;
        const bool written = Run(static_cast<int>(n), ui, made);
        ASSERT_GE(made.size(), n);
        ASSERT_EQ(made[n - 1], failed) << "the road makes the same calls up to the one that fails";
        std::string messages;
        for (const auto& message : ui.Messages())
            messages += message.text + "\n";

        const FileState after = StateOf(Real());
        if (written) {
            EXPECT_TRUE(IsNew(Real(), old_)) << "a write reported done is whole";
        } else {
            EXPECT_EQ(after.bytes, before.bytes) << "a failed write leaves the old file whole";
            if (road_ != Road::IniFile) {  // the INI writer answers false, its callers tell
                EXPECT_FALSE(messages.empty()) << "a failure is reported";
            }
        }
        EXPECT_EQ(after.mode, before.mode);
        EXPECT_EQ(after.owner, before.owner);
        EXPECT_EQ(after.group, before.group);
        EXPECT_EQ(after.links, before.links);
        if (hardLink) {
            const FileState second = StateOf(SecondName());
            EXPECT_EQ(second.inode, after.inode);
            EXPECT_EQ(second.bytes, after.bytes);
        }
        if (road_ == Road::TmatsFile) {
            EXPECT_EQ(Globals().changed, !written) << "an unsaved document stays changed";
            const FileState backup = StateOf(Backup());
            EXPECT_TRUE(backup.bytes == kEarlierBackup || (backup.bytes == old_ && (backup.mode & ~before.mode) == 0))
                << "the backup is the earlier one, or a whole copy that no one may read who may not read the file";
        }
        if (IsUpdateFile()) {
            EXPECT_EQ(ChangeFlagsKept(), !written);
        }
        // What is left is named in a message; the removal of the program's own temporary file is the one
        // call whose failure nothing can mend.
        const auto leftOver = [&](const std::vector<std::string>& was, const std::vector<std::string>& now) {
            std::vector<std::string> left;
            for (const std::string& name : now)
                if (!std::binary_search(was.begin(), was.end(), name) && messages.find(name) == std::string::npos &&
                    !(failed == FileCall::Unlink && (name.rfind('.', 0) == 0 || name.rfind("Vexa", 0) == 0)))
                    left.push_back(name);
            return left;
        };
        EXPECT_EQ(leftOver(besideBefore, NamesIn(folder_)), std::vector<std::string>()) << messages;
        EXPECT_EQ(leftOver(temporaryBefore, NamesIn(temporary)), std::vector<std::string>()) << messages;
    }
}

std::vector<FailureRow> FailureRows()
{
    std::vector<FailureRow> rows;
    for (const Road road : {Road::TextDatabaseV1, Road::TextDatabase, Road::XmlDatabase, Road::TextImportAppend,
                            Road::UpdateFile, Road::UpdateFileAppend, Road::TmatsFile, Road::IniFile})
        for (const Kind setup : {Kind::Plain, Kind::HardLink, Kind::OtherOwner})
            for (const int error : {ENOSPC, EIO, EFBIG, EACCES, EROFS})
                // The INI writer replaces its file by a new one of this user: it keeps no second name or owner.
                if (road != Road::IniFile || setup == Kind::Plain)
                    rows.push_back({road, setup, error});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Roads, WriteCallFailures, ::testing::ValuesIn(FailureRows()),
                         [](const ::testing::TestParamInfo<FailureRow>& row) {
                             return std::string(RoadName(row.param.road)) + "_" + KindName(row.param.setup) + "_" +
                                    ErrorName(row.param.error);
                         });

// A real full disk: a small file system of the test's own (a tmpfs that a child process mounts in a mount
// namespace of its own, where the system lets it), filled to two blocks before each road writes more than
// that. Every road but the small INI file fails; the file is the old one, whole, with its mode and links; the
// failure is reported; nothing new is left beside it.
TEST_F(UserFileRoadTest, OnAFullDiskEveryFileStaysWholeAndTheFailureIsReported)
{
    const std::string disk = dir_.File("disk");
    fs::create_directory(disk);
    const std::string report = dir_.File("report.txt");
    const pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0)
            ::_exit(77);
        SetSetting(kKeyCreateBackup, "1");
        std::ofstream out(report);
        folder_ = disk + "/files";
        const std::string filler = disk + "/filler";
        for (const Road road : {Road::TextDatabaseV1, Road::TextDatabase, Road::XmlDatabase, Road::TextImportAppend,
                                Road::UpdateFile, Road::UpdateFileAppend, Road::TmatsFile, Road::IniFile})
            for (const Kind setup : {Kind::Plain, Kind::HardLink}) {
                if (road == Road::IniFile && setup == Kind::HardLink)
                    continue;  // the INI writer replaces its file by a new one: it keeps no second name
                const std::string row = std::string(RoadName(road)) + " " + KindName(setup) + ": ";
                SetRoad(road);
                const std::string old = OldBytes();
                const std::string real = folder_ + "/file" + Extension();
                std::error_code error;
                fs::remove_all(folder_, error);
                fs::create_directory(folder_);
                WriteFileBytes(real, old);
                fs::permissions(real, fs::perms(0640));
                if (setup == Kind::HardLink)
                    fs::create_hard_link(real, folder_ + "/second name");
                PrepareRoad(real);
                const FileState before = StateOf(real);
                const std::vector<std::string> namesBefore = NamesIn(folder_);
                struct statvfs room {};
                ::statvfs(disk.c_str(), &room);
                const auto space = static_cast<std::streamsize>(room.f_bavail * room.f_frsize);
                std::ofstream(filler, std::ios::binary) << std::string(static_cast<size_t>(std::max<std::streamsize>(space - 8192, 0)), 'F');
                test::FakeUserInteraction ui;
                ui.AllowAnyMessage(Answer::Yes);
                const bool written = Write(real, ui);
                if (road != Road::IniFile)
                    FlushAllProfiles();
                const FileState after = StateOf(real);
                if (written && (road != Road::IniFile || !IsNew(real, old)))
                    out << row << "written, or not whole\n";
                if (!written && (after.bytes != before.bytes || (road != Road::IniFile && ui.Messages().empty())))
                    out << row << "not the old file, or not reported\n";
                if (after.mode != before.mode || after.links != before.links)
                    out << row << "mode or links changed\n";
                if (road == Road::TmatsFile && Globals().changed == written)
                    out << row << "the document's changed flag is wrong\n";
                if (IsUpdateFile() && ChangeFlagsKept() == written)
                    out << row << "the change flags are wrong\n";
                std::vector<std::string> namesAfter = NamesIn(folder_);
                std::erase(namesAfter, "file.bak");
                if (namesAfter != namesBefore)
                    out << row << "a file is left beside it\n";
                DiscardAllProfiles();
                fs::remove(filler, error);
            }
        out.close();
        ::_exit(ReadFileBytes(report).empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no file system of the test's own can be mounted here (it needs root, or a mount namespace)";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFileBytes(report);
}

}  // namespace
}  // namespace vexa
