// tests/toolkit/guarded_file_test.cpp: guarded opening, backups, path parts and filter extensions.
#include "toolkit/guarded_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "document/open_save_fixture.h"
#include "platform/file_calls.h"
#include "support/fake_user_interaction.h"
#include "support/other_user.h"
#include "support/test_env.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;
using test::FakeUserInteraction;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// The fixed end of the question, for tests in which the path does not matter. An expected text may
// be just a part of the message shown.
constexpr const char* kOverwriteQuestion = "already exists\n\nOverwrite?";

// An existing "flight.tma" in a fresh folder.
class GuardedFileTest : public ::testing::Test {
protected:
    // Each test gets its own fixture object, so this runs before every test and the folder is
    // always a new one.
    void SetUp() override { WriteFileBytes(path_, "old contents"); }

    // Opens with |mode|, writes "new" when the stream opened, and closes.
    bool OpenAndWrite(UserInteraction* ui, const char* mode, int backupMode)
    {
        // An empty stream stands for any refusal: the answer No, a backup that failed or a file
        // that could not be opened.
        FileStream stream = OpenFileGuarded(ui, path_, mode, backupMode);
        if (!stream)
            return false;
        stream.Write("new");
        // Written bytes may reach the file only on closing, so a failed close counts as a failed
        // write.
        return stream.Close();
    }

    // Declared before the two paths, whose initialisers use it.
    TempDir dir_;
    std::string path_ = dir_.File("flight.tma");
    std::string backup_ = dir_.File("flight.bak");
};

TEST_F(GuardedFileTest, OverwriteQuestionAndBackupFollowTheModes)
{
    struct Case {
        const char* name;
        const char* mode;
        // With 0 the user is asked and no backup is made, with 1 the user is asked and a backup is
        // made, and a negative value makes the backup without a question. Appending destroys
        // nothing, so it neither asks nor backs up, even with 1.
        int backupMode;
        std::optional<Answer> answer;  // the overwrite question is asked when set
        const char* contents;          // of the file afterwards
        bool backedUp;
    };
    const Case kCases[] = {
        {"answered No keeps the file", "w", 0, Answer::No, "old contents", false},
        {"answered Yes overwrites", "w", 0, Answer::Yes, "new", false},
        {"Yes with backup", "wb", 1, Answer::Yes, "new", true},
        {"No with backup makes none", "w", 1, Answer::No, "old contents", false},
        {"negative backup mode asks nothing", "w", -1, std::nullopt, "new", true},
        {"appending asks nothing", "a", 1, std::nullopt, "old contentsnew", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The file and its backup are reset for each case; a backup left over from an earlier case
        // would pass for a new one.
        WriteFileBytes(path_, "old contents");
        fs::remove(backup_);
        FakeUserInteraction ui;
        if (c.answer)
            ui.Expect("The file: '" + path_ + "' already exists\n\nOverwrite?", *c.answer);
        // The result is not checked here, as it is false for the answer No and true for the
        // others. The contents and the backup show the outcome.
        OpenAndWrite(&ui, c.mode, c.backupMode);
        EXPECT_EQ(ReadFileBytes(path_), c.contents);
        EXPECT_EQ(fs::exists(backup_), c.backedUp);
        if (c.backedUp) {
            EXPECT_EQ(ReadFileBytes(backup_), "old contents");
        }
        if (c.answer) {
            EXPECT_EQ(ui.Messages().at(0).caption, "File Already Exists");
        }
    }
}

TEST_F(GuardedFileTest, WithoutAnOwnerOverwritesSilentlyAfterTheBackup)
{
    // Mode 1 would normally ask. With no user interface there is nobody to ask, so the backup
    // alone keeps the old contents.
    EXPECT_TRUE(OpenAndWrite(nullptr, "w", 1));
    EXPECT_EQ(ReadFileBytes(path_), "new");
    EXPECT_EQ(ReadFileBytes(backup_), "old contents");
}

TEST_F(GuardedFileTest, EmptyPathIsRefused)
{
    FakeUserInteraction ui;
    ui.Expect("No pathname was entered");
    EXPECT_FALSE(OpenFileGuarded(&ui, "", "w", 0));
    EXPECT_EQ(ui.Messages().at(0).caption, "Unable To Open File");
    // A negative backup mode also suppresses the message about the empty path, although a user
    // interface is there to show it.
    EXPECT_FALSE(OpenFileGuarded(&ui, "", "w", -1));  // silent
    EXPECT_FALSE(OpenFileGuarded(nullptr, "", "w", 0));
}

TEST_F(GuardedFileTest, OpenFailureGivesTheReason)
{
    FakeUserInteraction ui;
    // The file does not exist, so no overwrite question comes first. Opening it fails because its
    // folder is missing.
    const std::string missing = dir_.File("no folder/x.tma");
    ui.Expect("Unable to open '" + missing + "'\n\nReason: No such file or directory");
    EXPECT_FALSE(OpenFileGuarded(&ui, missing, "w", 0));
    EXPECT_EQ(ui.Messages().at(0).style & kIconMask, kIconStop);
}

TEST_F(GuardedFileTest, OpenFailureOfAReadOnlyFileSaysSo)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write a read-only file";
    fs::permissions(path_, fs::perms::owner_read);
    FakeUserInteraction ui;
    // The two messages come in this order: the question is put before the file is opened, so the
    // user learns of the refusal after having said Yes.
    ui.Expect(kOverwriteQuestion, Answer::Yes);
    // The system's reason is followed by a remark that the file itself is read-only, which tells
    // this case from other denied permissions.
    ui.Expect("Reason: Permission denied (File is Read-Only)");
    EXPECT_FALSE(OpenFileGuarded(&ui, path_, "w", 0));
    EXPECT_EQ(ReadFileBytes(path_), "old contents");
}

// A backup that cannot be written: a folder already holds the backup's name.
class FailingBackupTest : public GuardedFileTest {
protected:
    void SetUp() override
    {
        GuardedFileTest::SetUp();
        // A folder in the place of flight.bak cannot be replaced by a file, so making the backup
        // fails for any user, root included.
        fs::create_directory(backup_);
    }
};

TEST_F(FailingBackupTest, WithoutAnOwnerTheOverwriteIsRefused)
{
    EXPECT_FALSE(MakeBackupFile(nullptr, path_));
    EXPECT_FALSE(OpenAndWrite(nullptr, "w", 1));
    // Mode -1 skips the question, not the need for a backup: without one and without a user to
    // agree, the old contents must stay.
    EXPECT_FALSE(OpenAndWrite(nullptr, "w", -1));
    EXPECT_EQ(ReadFileBytes(path_), "old contents");
}

TEST_F(FailingBackupTest, TheUserDecidesWhetherToGoOn)
{
    const std::string question = "Unable to create backup file '" + backup_ +
                                 "'\n\nUnable to save contents of original file (" + path_ +
                                 ") to backup file.\n\nContinue anyway?";
    FakeUserInteraction ui;
    // One interface serves both rounds, and its messages pile up. The second message of the first
    // round therefore has index 1.
    ui.Expect(kOverwriteQuestion, Answer::Yes);
    ui.Expect(question, Answer::No);
    EXPECT_FALSE(OpenAndWrite(&ui, "w", 1));
    // Refusing to go on must leave the file uncut, so the backup has to be tried before the file
    // is opened for writing.
    EXPECT_EQ(ReadFileBytes(path_), "old contents");
    EXPECT_EQ(ui.Messages().at(1).caption, "ERROR: Unable To Create Backup File");

    ui.Expect(kOverwriteQuestion, Answer::Yes);
    ui.Expect(question, Answer::Yes);
    // After Yes to both questions the file is overwritten although no copy of its old contents
    // exists.
    EXPECT_TRUE(OpenAndWrite(&ui, "w", 1));
    EXPECT_EQ(ReadFileBytes(path_), "new");
}

TEST(BackupFileName, ReplacesTheExtensionOfTheFileName)
{
    struct Case {
        const char* path;
        const char* backup;
    };
    // Dots in folder names do not count, so "dir.old\\readme" gains an extension and keeps its
    // folder. Just the last extension is replaced: "b.c.txt" becomes "b.c.bak". A name already
    // ending in ".bak" stays the same, which MakeBackupFile refuses below.
    const Case kCases[] = {
        {"E:\\dir.old\\readme", "E:\\dir.old\\readme.bak"},
        {"/data/dir.old/readme", "/data/dir.old/readme.bak"},
        {"/data/flight.tmt", "/data/flight.bak"},
        {"/data/b.c.txt", "/data/b.c.bak"},
        {"name.", "name.bak"},
        {"/data/old.bak", "/data/old.bak"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(BackupFileName(c.path), c.backup) << c.path;
}

TEST_F(GuardedFileTest, BackupRefusals)
{
    const std::string bak = dir_.File("copy.bak");
    WriteFileBytes(bak, "x");
    FakeUserInteraction ui;
    ui.Expect("Unable to create backup file. File names are the same.");
    ui.Expect("Unable to read '" + dir_.File("missing.tma") + "'.");
    // The backup of copy.bak would be copy.bak itself, and opening it for writing would empty the
    // source.
    EXPECT_FALSE(MakeBackupFile(&ui, bak));
    EXPECT_FALSE(MakeBackupFile(&ui, dir_.File("missing.tma")));
    EXPECT_FALSE(MakeBackupFile(nullptr, bak));
    // The refused file is untouched after both the reported and the silent attempt.
    EXPECT_EQ(ReadFileBytes(bak), "x");
}

TEST_F(GuardedFileTest, BackupCopiesBytesExactly)
{
    // The length is given because of the zero byte: 6 for "line\r\n", 3 control bytes and 3 for
    // "end" make 12. Without it the string would stop after 8. A copy in text mode would lose the
    // CR.
    const std::string bytes("line\r\n\x14\x15\0end", 12);
    WriteFileBytes(path_, bytes);
    EXPECT_TRUE(MakeBackupFile(nullptr, path_));
    EXPECT_EQ(ReadFileBytes(backup_), bytes);
}

// The backup is as private as the file it copies, whatever the earlier backup's mode.
TEST_F(GuardedFileTest, TheBackupHasTheModeOfTheFile)
{
    // The earlier backup has 0644, so the mode has to be narrowed for 0600 and widened for 0660.
    // Keeping the old mode or applying a default would fail in at least one round.
    for (const unsigned mode : {0600u, 0640u, 0660u, 0604u}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        WriteFileBytes(backup_, "earlier backup");
        fs::permissions(backup_, fs::perms(0644));
        fs::permissions(path_, fs::perms(mode));
        ASSERT_TRUE(MakeBackupFile(nullptr, path_));
        struct stat info {};
        ASSERT_EQ(::stat(backup_.c_str(), &info), 0);
        // st_mode also holds the file type, which the mask removes.
        EXPECT_EQ(info.st_mode & 0777, mode);
        EXPECT_EQ(ReadFileBytes(backup_), "old contents");
    }
}

// A backup that cannot be made whole (the file-size limit, or any call of its writing failing) keeps the
// earlier backup as it was, and leaves nothing beside it.
TEST_F(GuardedFileTest, ABackupThatFailsKeepsTheEarlierOne)
{
    // Twice the limit of 10000 bytes set below, so the write starts and then breaks off in the
    // middle.
    const std::string large(20000, 'x');
    // Checks two things: the old backup has its bytes, and the folder holds exactly the two known
    // files, so no half-written helper file remains.
    const auto expectEarlierKept = [&] {
        EXPECT_EQ(ReadFileBytes(backup_), "earlier backup");
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"flight.bak", "flight.tma"}));
    };
    WriteFileBytes(path_, large);
    WriteFileBytes(backup_, "earlier backup");
    {
        // The limit has its own block, so that it is gone before the full backup is made further
        // down.
        const test::FileSizeLimit limit(10000);
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(MakeBackupFile(nullptr, path_));
    }
    expectEarlierKept();
    // An undisturbed run first counts the file calls that a backup takes. The loop then repeats
    // the backup once for each of them and lets that call fail.
    CountFileCalls();
    ASSERT_TRUE(MakeBackupFile(nullptr, path_));
    // The number is taken before the counting stops.
    const size_t calls = CountedFileCalls().size();
    StopCountingFileCalls();
    for (size_t n = 1; n <= calls; ++n) {
        SCOPED_TRACE(testing::Message() << "call " << n << " fails");
        // A round that succeeded has replaced the backup, so it is put back before the next one.
        WriteFileBytes(backup_, "earlier backup");
        // Makes the n-th call fail as if the disk were full. Counting starts at 1.
        CountFileCalls(static_cast<int>(n), ENOSPC);
        const bool made = MakeBackupFile(nullptr, path_);
        StopCountingFileCalls();
        // Not each failing call has to spoil the backup. What is ruled out is anything in between:
        // success means the whole new contents, failure the whole earlier backup.
        if (made) {
            EXPECT_EQ(ReadFileBytes(backup_), large);
        } else {
            expectEarlierKept();
        }
    }
}

// Appending and writing anew refuse alike what is not a regular file the user may write, at once (a FIFO
// without a reader is not waited on), and write nothing.
TEST(UserFileRefusals, AppendAndReplaceRefuseTheSameFiles)
{
    TempDir dir;
    const std::string fifo = dir.File("fifo.txt");
    // Opening a FIFO for writing normally waits until someone reads from it, so the kind of file
    // has to be found out without such a wait.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string device = dir.File("device.txt");
    // The link itself is harmless; what it leads to is a device, and that decides the refusal.
    fs::create_symlink("/dev/null", device);
    const std::string folder = dir.File("folder.txt");
    fs::create_directory(folder);
    const std::string readOnly = dir.File("read-only.txt");
    WriteFileBytes(readOnly, "kept");
    fs::permissions(readOnly, fs::perms(0444));
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case kCases[] = {
        {fifo, "It is not a regular file."},
        {device, "It is not a regular file."},
        {folder, "It is a folder."},
        {readOnly, "Permission denied (File is Read-Only)"},
    };
    ::alarm(60);  // a write that waits for a reader ends the test here
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        // Both ways of writing get the same file and must give the same reason, so that callers
        // can treat them alike.
        for (const bool append : {true, false}) {
            std::string reason;
            EXPECT_FALSE(append ? AppendToUserFile(c.path, "entry\r\n", &reason)
                                : ReplaceUserFile(c.path, "entry\r\n", &reason));
            EXPECT_EQ(reason, c.reason);
        }
    }
    ::alarm(0);
    EXPECT_EQ(ReadFileBytes(readOnly), "kept");
    // A replacement by renaming would have put a regular file in the place of the link.
    EXPECT_TRUE(fs::is_symlink(device));
}

// An append keeps the file what it was (a link followed, its mode and second name kept), makes a missing file,
// and takes out again what it wrote of an append that fails (a file it made for it goes again).
TEST(AppendToUserFile, AppendsInPlaceAndTakesAFailedAppendOutAgain)
{
    TempDir dir;
    const std::string file = dir.File("update.txt");
    const std::string link = dir.File("link.txt");
    WriteFileBytes(file, "old\r\n");
    fs::permissions(file, fs::perms(0600));
    // The append goes through this link. The hard link made next shares the same file, so new
    // bytes must show under both names; a new file renamed into place would leave second.txt with
    // the old text.
    fs::create_symlink(file, link);
    fs::create_hard_link(file, dir.File("second.txt"));
    ASSERT_TRUE(AppendToUserFile(link, "new\r\n"));
    EXPECT_EQ(ReadFileBytes(file), "old\r\nnew\r\n");
    EXPECT_EQ(ReadFileBytes(dir.File("second.txt")), "old\r\nnew\r\n");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0600));

    const std::string large(20000, 'e');
    std::string reason;
    {
        // The file has 10 bytes here, so about half of the 20000 fit before the limit stops the
        // write. Those must be cut off again, back to the 10.
        const test::FileSizeLimit limit(10000);
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(AppendToUserFile(file, large, &reason));
        // The same failure for a file that does not exist yet: here undoing the append means
        // removing the file as well.
        EXPECT_FALSE(AppendToUserFile(dir.File("made.txt"), large, &reason));
    }
    EXPECT_EQ(reason, "File too large");
    EXPECT_EQ(ReadFileBytes(file), "old\r\nnew\r\n");
    EXPECT_FALSE(fs::exists(dir.File("made.txt")));
    // With the limit gone the same path works, so the failed attempt left nothing in the way.
    ASSERT_TRUE(AppendToUserFile(dir.File("made.txt"), "first\r\n"));
    EXPECT_EQ(ReadFileBytes(dir.File("made.txt")), "first\r\n");
}

// A snapshot for comparing a file before and after a write. The inode tells the two ways of
// writing apart: it stays the same when the file is written in place and changes when a new file
// is renamed over it.
struct FileState {
    std::string bytes;
    unsigned mode = 0;
    ino_t inode = 0;
};

// stat follows links, so the state is that of the file at the end of a link. A missing file gives
// empty bytes and zeros.
FileState StateOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    // The mask drops the file type but keeps the set-id and sticky bits besides the permissions.
    return {ReadFileBytes(path), static_cast<unsigned>(info.st_mode & 07777), info.st_ino};
}

// A whole file written anew keeps what the user made of it: the mode, a symbolic link (to the file, to
// another link, relative, or to a file not there yet) and a second name stay; a write-protected file, a
// folder and a folder that does not exist are refused with the reason, and nothing changes.
TEST(ReplaceUserFile, KeepsTheFileWhatItWas)
{
    // In each case "db" is the path handed to ReplaceUserFile, while the setup decides what stands
    // behind it. Exactly one of the written file and the reason is set.
    const struct {
        const char* what;
        std::function<void(const TempDir&)> make;  // makes "db" (and whatever it names)
        const char* written;                       // the file that must hold the new bytes, or null
        const char* reason;                        // the refusal, or null
        unsigned mode;                             // of the written (or kept) file
    } cases[] = {
        {"plain file, its mode kept",
         [](const TempDir& d) {
             WriteFileBytes(d.File("db"), "old");
             fs::permissions(d.File("db"), fs::perms(0640));
         },
         "db", nullptr, 0640},
        {"link to the file",
         [](const TempDir& d) {
             fs::create_directory(d.File("real"));
             WriteFileBytes(d.File("real/db"), "old");
             fs::permissions(d.File("real/db"), fs::perms(0600));
             fs::create_symlink(d.File("real/db"), d.File("db"));
         },
         "real/db", nullptr, 0600},
        {"relative link to a link",
         [](const TempDir& d) {
             fs::create_directory(d.File("real"));
             WriteFileBytes(d.File("real/db"), "old");
             fs::create_symlink("db", d.File("real/step"));
             // A relative target counts from the folder of the link, not from the current one. So
             // db leads to real/step, whose target "db" means real/db and not the first link
             // again.
             fs::create_symlink("real/step", d.File("db"));
         },
         "real/db", nullptr, 0644},
        {"link to a file not there yet", [](const TempDir& d) { fs::create_symlink("new", d.File("db")); }, "new",
         nullptr, 0},
        {"second name of the file",
         [](const TempDir& d) {
             WriteFileBytes(d.File("db"), "old");
             // Reading back under the other name proves that the shared file was written. Renaming
             // a new file over db would split the two names.
             fs::create_hard_link(d.File("db"), d.File("other name"));
         },
         "other name", nullptr, 0644},
        {"read-only file",
         [](const TempDir& d) {
             WriteFileBytes(d.File("db"), "old");
             fs::permissions(d.File("db"), fs::perms(0444));
         },
         nullptr, "Permission denied (File is Read-Only)", 0444},
        {"link to a read-only file",
         [](const TempDir& d) {
             WriteFileBytes(d.File("real"), "old");
             fs::permissions(d.File("real"), fs::perms(0444));
             fs::create_symlink("real", d.File("db"));
         },
         nullptr, "Permission denied (File is Read-Only)", 0444},
        {"folder", [](const TempDir& d) { fs::create_directory(d.File("db")); }, nullptr, "It is a folder.", 0},
        {"link into a missing folder", [](const TempDir& d) { fs::create_symlink("missing/db", d.File("db")); },
         nullptr, "No such file or directory", 0},
    };
    // The modes of newly made files depend on this mask: with 022 they get the 0644 that the cases
    // expect. It holds for the whole process, so the old value is put back at the end.
    const mode_t mask = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.make(dir);
        // Noted before the write, because a link replaced by a regular file could still show the
        // right bytes.
        const bool wasLink = fs::is_symlink(dir.File("db"));
        const std::string before = ReadFileBytes(dir.File("db"));
        std::string reason;
        const bool written = ReplaceUserFile(dir.File("db"), "new contents", &reason);
        // A case without a reason is one that must succeed.
        EXPECT_EQ(written, c.reason == nullptr) << reason;
        EXPECT_EQ(fs::is_symlink(dir.File("db")), wasLink);
        if (c.reason != nullptr) {
            EXPECT_EQ(reason, c.reason);
            EXPECT_EQ(ReadFileBytes(dir.File("db")), before);
        } else {
            EXPECT_EQ(ReadFileBytes(dir.File(c.written)), "new contents");
            EXPECT_EQ(ReadFileBytes(dir.File("db")), "new contents");
        }
        // A mode of 0 means that the case does not check it, as for a folder or a file that was
        // not there before.
        if (c.mode != 0) {
            EXPECT_EQ(StateOf(dir.File("db")).mode, c.mode);
        }
        std::vector<std::string> left;
        // Names starting with a dot are taken for helper files left behind, as no case makes one
        // itself. The search includes subfolders because the real file may be in one.
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
            if (entry.path().filename().string().starts_with("."))
                left.push_back(entry.path().string());
        // The streamed text is evaluated only when the check fails, so front is not called on an
        // empty list.
        EXPECT_TRUE(left.empty()) << left.front();  // no new file left beside it
    }
    ::umask(mask);
}

// A write the disk cannot take (here a file-size limit) leaves the old file whole, by either way of
// writing: a new file renamed over it, or (for a file with a second name) in place with the old bytes
// put back.
TEST(ReplaceUserFile, AFailedWriteKeepsTheOldFile)
{
    for (const bool secondName : {false, true}) {
        SCOPED_TRACE(secondName ? "in place" : "renamed over");
        TempDir dir;
        const std::string path = dir.File("db");
        // The 300 old bytes fit the limit of 1000 and the 4000 new ones do not, so the write must
        // fail while there is still room to put the old bytes back.
        WriteFileBytes(path, std::string(300, 'o'));
        if (secondName)
            fs::create_hard_link(path, dir.File("other name"));
        const FileState before = StateOf(path);
        std::string reason;
        // Starts as true, so the check below cannot pass unless the call really returned false.
        bool written = true;
        {
            const test::FileSizeLimit full(1000);
            ASSERT_TRUE(full.Active());
            written = ReplaceUserFile(path, std::string(4000, 'n'), &reason);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(reason, "File too large");
        const FileState after = StateOf(path);
        EXPECT_EQ(after.bytes, before.bytes);
        // The same inode in both rounds: the file written in place is still itself, and in the
        // other way the failed new file was not renamed over it.
        EXPECT_EQ(after.inode, before.inode);
        // The second name must still belong to the same file, and no further name may have been
        // added.
        EXPECT_EQ(fs::hard_link_count(path), secondName ? 2u : 1u);
    }
}

// A writable file in a folder where no new file may be made is written in place: same file, its mode
// kept. Run as a user without privileges (root may write into any folder).
TEST(ReplaceUserFile, AWritableFileInAReadOnlyFolderIsWrittenInPlace)
{
    if (!test::UnprivilegedUserAvailable())
        GTEST_SKIP() << "no user without privileges can be had here";
    TempDir dir;
    const std::string folder = dir.File("locked");
    fs::create_directory(folder);
    const std::string path = folder + "/db";
    WriteFileBytes(path, std::string(500, 'o'));
    fs::permissions(path, fs::perms(0664));
    const FileState before = StateOf(path);
    const bool ran = test::RunAsUnprivilegedUser(
        [&] {
            // Without write permission on the folder no name can be added or replaced, so the way
            // over a new file is closed. Writing into the existing file needs just its own
            // permission. The mode is changed in here because chmod is allowed to the folder's
            // owner, not to any user.
            if (::chmod(folder.c_str(), 0555) != 0)
                return false;
            std::string reason;
            return ReplaceUserFile(path, "new contents", &reason);
        },
        {folder});
    // Makes the folder writable again so that it can be cleaned up.
    fs::permissions(folder, fs::perms(0755));
    EXPECT_TRUE(ran);
    const FileState after = StateOf(path);
    EXPECT_EQ(after.bytes, "new contents");
    EXPECT_EQ(after.mode, 0664u);
    // The unchanged inode proves that the existing file was written and not replaced.
    EXPECT_EQ(after.inode, before.inode);
}

TEST(IsWriteProtected, NoWriteBitProtectsAlsoFromRoot)
{
    TempDir dir;
    const std::string path = dir.File("db");
    EXPECT_FALSE(IsWriteProtected(path));  // not there
    WriteFileBytes(path, "x");
    EXPECT_FALSE(IsWriteProtected(path));
    // With no write bit at all the file counts as protected, even for root, whom the system itself
    // would let write.
    fs::permissions(path, fs::perms(0444));
    EXPECT_TRUE(IsWriteProtected(path));
    fs::permissions(path, fs::perms(0464));
    // In 0464 just the group has the write bit. The owner's own bits come first, so an ordinary
    // owner may not write even as a member of the group. Root is not held back, since there is a
    // write bit.
    EXPECT_EQ(IsWriteProtected(path), ::geteuid() != 0);  // only the group may write
}

TEST(FileExists, OnlyReadableFiles)
{
    TempDir dir;
    // An empty file is enough; the contents do not matter. A folder, by contrast, does not count
    // as a file.
    WriteFileBytes(dir.File("f"), "");
    EXPECT_TRUE(FileExists(dir.File("f")));
    EXPECT_FALSE(FileExists(dir.File("missing")));
    EXPECT_FALSE(FileExists(dir.Path().string()));
    EXPECT_FALSE(FileExists(""));
}

TEST(IsBinaryStream, FollowsTheOpenMode)
{
    TempDir dir;
    WriteFileBytes(dir.File("f"), "x");
    // On POSIX systems "rb" and "r" read the same bytes, so the answer has to come from the mode
    // given at opening. A stream without a file is not binary.
    EXPECT_TRUE(IsBinaryStream(FileStream::Open(dir.File("f"), "rb")));
    EXPECT_FALSE(IsBinaryStream(FileStream::Open(dir.File("f"), "r")));
    EXPECT_FALSE(IsBinaryStream(FileStream()));
}

TEST(SplitPath, PartsAndFlags)
{
    struct Case {
        const char* path;
        const char* drive;
        const char* folder;
        const char* name;
        const char* extension;
        int flags;
    };
    // The flags add up: 16 for a drive, 8 for a folder, 4 for a name and 2 for an extension, so
    // "E:\\a\\b.c.txt" gives 30. A bare dot sets the extension flag too: "name." is 4 + 2 = 6 with
    // an empty extension, while "readme" lacks the 2.
    const Case kCases[] = {
        {"E:\\a\\b.c.txt", "E:", "\\a\\", "b.c", "txt", 30},
        {"name.", "", "", "name", "", 6},
        {"E:\\dir.old\\readme", "E:", "\\dir.old\\", "readme", "", 28},
        {"/home/u/x.tma", "", "/home/u/", "x", "tma", 14},
        {"/home/u/", "", "/home/u/", "", "", 8},
        {"E:", "E:", "", "", "", 16},
        {"", "", "", "", "", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        // Parts that the path does not have must come back empty and not keep what the caller had
        // in them.
        std::string drive = "stale", folder = "stale", name = "stale", extension = "stale";
        EXPECT_EQ(SplitPath(c.path, &drive, &folder, &name, &extension), c.flags);
        EXPECT_EQ(drive, c.drive);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(extension, c.extension);
        // Each output may be null; the flags stay the same, so a caller can ask just which parts
        // there are.
        EXPECT_EQ(SplitPath(c.path, nullptr, nullptr, nullptr, nullptr), c.flags);
    }
}

TEST(FilterExtension, ByIndexAndByExtension)
{
    using namespace std::string_view_literals;
    // The same list in two layouts, parts ended by zero bytes or by line ends, which must give the
    // same results. The sv suffix keeps the length; a plain C string would end at the first zero
    // byte.
    const std::string_view kFilters[] = {
        "TMATS Files (*.tma;*.tmt)\0*.tma;*.tmt\0Text Files (*.txt)\0*.TXT\0All Files (*.*)\0*.*\0\0"sv,
        "TMATS Files (*.tma;*.tmt)\n*.tma;*.tmt\nText Files (*.txt)\n*.TXT\nAll Files (*.*)\n*.*\n"sv,
    };
    struct Case {
        const char* extensionIn;
        int index;
        int result;
        const char* extensionOut;
    };
    // A positive index picks an entry and sets the extension from its first pattern: 2 gives
    // "TXT", and 3 gives none, because "*.*" names none. Index 4 is past the end, so the result is
    // 0 and the extension is emptied. With 0 or less the extension is looked up without regard to
    // case and left as it is: "txt" gives 2. "tmt", the second pattern of its entry, gives 0.
    const Case kCases[] = {
        {"", 1, 1, "tma"},   {"old", 2, 2, "TXT"}, {"old", 3, 3, ""},   {"old", 4, 0, ""},
        {"TMA", 0, 1, "TMA"}, {"txt", -1, 2, "txt"}, {"tmt", 0, 0, "tmt"}, {"", 0, 0, ""},
    };
    for (std::string_view filter : kFilters) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.extensionIn) + " " + std::to_string(c.index));
            // A fresh copy for each call, since the function may change the extension it is given.
            std::string extension = c.extensionIn;
            EXPECT_EQ(FilterExtension(extension, filter, c.index), c.result);
            EXPECT_EQ(extension, c.extensionOut);
        }
    }
}

}  // namespace
}  // namespace vexa
