// tests/toolkit/file_helpers_test.cpp: stream and file copies, path parts, folder trees, patterns, processes.
#include "toolkit/file_helpers.h"

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::FakeUserInteraction;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// The list is taken by value, so the caller's own order stays as it was. Neither a folder listing
// nor a search result comes in a fixed order, so tests sort before they compare. The order is by
// bytes: capitals come first, then '[', then small letters, so "[vexa]GTMP.G" stands before
// "v.C_O".
std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// Gives the last path part of each direct entry, folders and links included, without going into
// subfolders. A folder that does not exist makes the iterator throw, which fails the test instead
// of giving an empty list.
std::vector<std::string> NamesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return Sorted(names);
}

// Permission bits do not hold root back, so a test that needs a refused deletion has to skip
// itself when this is true.
bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

TEST(CopyStream, RewindsSourceAndWritesLineEndsOfTheDestination)
{
    struct Case {
        const char* destinationMode;
        const char* expected;
    };
    // Both modes append, so "old\n" stays in front in either case. The source is opened as binary
    // both times; the destination's mode alone decides what becomes of "\r\n".
    const Case kCases[] = {
        {"a", "old\nline 1\nline 2\n"},            // text: CR dropped, each line end once
        {"ab", "old\nline 1\r\nline 2\r\n"},       // binary: bytes as they are
    };
    TempDir dir;
    WriteFileBytes(dir.File("source"), "line 1\r\nline 2\r\n");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.destinationMode);
        // Written anew for each case, as the appended lines of the first case would otherwise
        // still be there in the second.
        WriteFileBytes(dir.File("destination"), "old\n");
        FileStream source = FileStream::Open(dir.File("source"), "rb");
        FileStream destination = FileStream::Open(dir.File("destination"), c.destinationMode);
        ASSERT_TRUE(source && destination);
        // Moves the read position past the 'l'. Without a rewind in CopyStream the copy would
        // start with "ine 1".
        std::fgetc(source.Get());  // a half-read source is still copied whole
        EXPECT_TRUE(CopyStream(source, destination));
        // The close comes before the file is read back, because buffered bytes may reach the file
        // only then. Its result also shows a write that failed late.
        EXPECT_TRUE(destination.Close());
        EXPECT_EQ(ReadFileBytes(dir.File("destination")), c.expected);
    }
}

TEST(CopyStream, UnopenedStreamCopiesNothing)
{
    TempDir dir;
    WriteFileBytes(dir.File("destination"), "kept");
    // A default-made stream holds no open file. It is tried in both roles, as source and as
    // destination.
    FileStream missing;
    FileStream destination = FileStream::Open(dir.File("destination"), "a");
    EXPECT_FALSE(CopyStream(missing, destination));
    EXPECT_FALSE(CopyStream(destination, missing));
    // Closing flushes whatever might have been written by mistake, so the check below would see
    // it.
    destination.Close();
    EXPECT_EQ(ReadFileBytes(dir.File("destination")), "kept");
}

TEST(CopyFileChecked, OverwritesAndLeavesAWritableCopy)
{
    TempDir dir;
    WriteFileBytes(dir.File("a.tma"), "G\\FN:a;\r\n");
    // At 25 bytes this is longer than the 9 bytes copied over it, so a copy that did not cut the
    // old file first would leave a tail behind.
    WriteFileBytes(dir.File("b.tma"), "older and longer contents");
    // The source may only be read. A copy that took over its permissions would end up read-only
    // too, which the last check rules out.
    fs::permissions(dir.File("a.tma"), fs::perms::owner_read);
    EXPECT_TRUE(CopyFileChecked(nullptr, dir.File("a.tma"), dir.File("b.tma")));
    EXPECT_EQ(ReadFileBytes(dir.File("b.tma")), "G\\FN:a;\r\n");
    EXPECT_NE(fs::status(dir.File("b.tma")).permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST(CopyFileChecked, FailureNamesBothFilesAndTheReason)
{
    TempDir dir;
    const std::string source = dir.File("missing.tma");
    const std::string destination = dir.File("copy.tma");
    FakeUserInteraction ui;
    // The expected message is set before the call that shows it. The reason at its end is the
    // system's text for a missing file.
    ui.Expect("Unable to copy:\n\n\"" + source + "\"\n\nto\n\n\"" + destination + "\"\n\nNo such file or directory");
    EXPECT_FALSE(CopyFileChecked(&ui, source, destination));
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].caption, "ERROR: Could Not Copy File");
    // The style also has room for other bits, so the mask leaves just the icon for the comparison.
    EXPECT_EQ(ui.Messages()[0].style & kIconMask, kIconExclamation);

    FakeUserInteraction silent;  // empty paths: no message at all
    EXPECT_FALSE(CopyFileChecked(&silent, "", destination));
    EXPECT_FALSE(CopyFileChecked(&silent, source, ""));
    // A real failure this time, but without anyone to tell: the return value is the sole sign of
    // it.
    EXPECT_FALSE(CopyFileChecked(nullptr, source, destination));
    // The destination must not appear when the source cannot be opened, not even as an empty file.
    EXPECT_FALSE(fs::exists(destination));
}

TEST(AppendFileToFile, AppendsAndReportsTheNewLength)
{
    TempDir dir;
    WriteFileBytes(dir.File("log"), "first\n");
    WriteFileBytes(dir.File("part"), "second\r\nthird\n");
    // Starts at a value no file length can have, so a call that leaves it unset is noticed.
    long size = -1;
    EXPECT_TRUE(AppendFileToFile(dir.File("part"), dir.File("log"), &size));
    EXPECT_EQ(ReadFileBytes(dir.File("log")), "first\nsecond\nthird\n");
    // The length counts the converted text: "first\n" is 6, "second\n" is 7 once its CR is
    // dropped, and "third\n" is 6, together 19.
    EXPECT_EQ(size, 19);

    EXPECT_FALSE(AppendFileToFile(dir.File("missing"), dir.File("log"), &size));
    // The size argument may be left out.
    EXPECT_FALSE(AppendFileToFile("", dir.File("log")));
    EXPECT_EQ(ReadFileBytes(dir.File("log")), "first\nsecond\nthird\n");
}

TEST(FileTimeStamp, IsTheLaterOfModificationAndCreation)
{
    TempDir dir;
    const std::string path = dir.File("f.txt");
    WriteFileBytes(path, "x");
    const std::time_t now = std::time(nullptr);

    // A modification time 100000 seconds ahead is later than any time the system gave the file
    // itself, so it must be the result.
    utimbuf future{now + 100000, now + 100000};
    ASSERT_EQ(::utime(path.c_str(), &future), 0);
    EXPECT_EQ(FileTimeStamp(path), now + 100000);

    utimbuf past{1000, 1000};  // as a copy keeps its original's old modification time
    ASSERT_EQ(::utime(path.c_str(), &past), 0);
    // The modification time is now 1000 seconds after the epoch, but the file was made moments
    // ago, so the other time wins. The 60 seconds leave room for a slow run or a coarse clock.
    EXPECT_GE(FileTimeStamp(path), now - 60);

    EXPECT_EQ(FileTimeStamp(dir.File("missing")), 0);
}

TEST(PathFileName, TakesThePartAfterTheLastSeparator)
{
    struct Case {
        const char* path;
        const char* name;
    };
    // Both kinds of separator count, also mixed in one path. A path that ends in a separator has
    // no file name, so "/tmp/x/" gives an empty string, while a path without a separator is the
    // name itself.
    const Case kCases[] = {
        {"D:\\a\\b.txt", "b.txt"}, {"b.txt", "b.txt"}, {"/tmp/x/", ""},
        {"/tmp/x/c.tma", "c.tma"}, {"mixed\\dir/d", "d"}, {"", ""},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(PathFileName(c.path), c.name) << c.path;
}

TEST(ProgramFolder, IsTheFolderOfTheRunningProgram)
{
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    bool holdsProgram = false;
    // The program is recognised by identity, not by name: /proc/self/exe leads to the running
    // binary, and equivalent compares the files behind two paths. The test therefore keeps working
    // if the binary is renamed.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        holdsProgram = holdsProgram || fs::equivalent(entry.path(), "/proc/self/exe");
    EXPECT_TRUE(holdsProgram);
    // The result ends in exactly one separator whether or not the argument brought its own. A null
    // name stands for the program folder itself.
    EXPECT_EQ(ProgramFolderPath("help"), folder + "help/");
    EXPECT_EQ(ProgramFolderPath("help/"), folder + "help/");
    EXPECT_EQ(ProgramFolderPath(nullptr), folder);
}

TEST(FolderExists, IgnoresTrailingSeparators)
{
    TempDir dir;
    fs::create_directory(dir.Path() / "sub");
    WriteFileBytes(dir.File("file"), "");
    struct Case {
        std::string path;
        bool exists;
    };
    // Trailing separators of either kind are ignored, yet "/" must still be found: stripping it
    // down to nothing would make it the same as the empty path, which does not exist. A regular
    // file is not a folder.
    const Case kCases[] = {
        {dir.File("sub"), true},      {dir.File("sub") + "///", true}, {dir.File("sub") + "\\", true},
        {dir.File("file"), false},    {dir.File("missing"), false},    {"/", true},
        {"", false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(FolderExists(c.path), c.exists) << c.path;
}

TEST(CreateFolderTree, CreatesEveryMissingLevel)
{
    TempDir dir;
    EXPECT_TRUE(CreateFolderTree(dir.File("a/b/c")));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "a" / "b" / "c"));
    // On this platform a backslash is an ordinary character in a file name. Unless it is taken as
    // a separator, one folder with a strange name would appear instead of d and e below a.
    EXPECT_TRUE(CreateFolderTree(dir.File("a") + "\\d\\e\\"));  // a path written on Windows
    EXPECT_TRUE(fs::is_directory(dir.Path() / "a" / "d" / "e"));
    EXPECT_TRUE(CreateFolderTree(dir.File("a/b")));  // already there

    WriteFileBytes(dir.File("file"), "");
    // A regular file stands where a folder level is needed, so the tree cannot be made.
    EXPECT_FALSE(CreateFolderTree(dir.File("file/x")));
    EXPECT_FALSE(CreateFolderTree(""));
}

// A tree under a TempDir, with an outside folder that links inside it point to.
class DeleteFolderTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(tree_ / "sub" / "deeper");
        fs::create_directories(outside_);
        WriteFileBytes(outside_ / "precious.txt", "keep me");
        WriteFileBytes(tree_ / "a.txt", "a");
        // Percent signs in names are there to catch a path used as a format string; the tree's own
        // name has one as well.
        WriteFileBytes(tree_ / "100%s.txt", "percent");
        WriteFileBytes(tree_ / "[vexa]GTMP.G", "G\\FN:x;\n");
        WriteFileBytes(tree_ / "sub" / "noext", "b");
        WriteFileBytes(tree_ / "sub" / "deeper" / ".hidden", "c");
        // One link to a folder and one to a file, both leading out of the tree. Deleting through
        // either would destroy precious.txt.
        fs::create_directory_symlink(outside_, tree_ / "sub" / "link-to-folder");
        fs::create_symlink(outside_ / "precious.txt", tree_ / "link-to-file");
    }

    // Must stay the first member: the two paths below are initialised from it, and members are
    // initialised in the order of their declaration.
    TempDir dir_;
    fs::path tree_ = dir_.Path() / "100%d tree";
    fs::path outside_ = dir_.Path() / "outside";
};

TEST_F(DeleteFolderTreeTest, DeletesEverythingButNeverFollowsLinks)
{
    DeleteFolderTree(tree_.string() + "/");
    // symlink_status looks at the entry itself and does not follow it, so a link left in the
    // tree's place would be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree_)));
    EXPECT_EQ(NamesIn(outside_), std::vector<std::string>{"precious.txt"});
    EXPECT_EQ(ReadFileBytes(outside_ / "precious.txt"), "keep me");
}

TEST_F(DeleteFolderTreeTest, ALinkGivenAsTheFolderIsRemovedAsALink)
{
    const fs::path link = dir_.Path() / "link";
    fs::create_directory_symlink(outside_, link);
    DeleteFolderTree(link.string());
    // A plain exists would follow the link, and would call a dangling link gone if the folder
    // behind it had been deleted instead.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_EQ(ReadFileBytes(outside_ / "precious.txt"), "keep me");
}

TEST_F(DeleteFolderTreeTest, RefusesEmptyAndDriveRoots)
{
    const fs::path before = fs::current_path();
    // With the tree as current folder, a relative path such as "." would mean the tree and ".."
    // the whole temporary folder, so a call that is not refused shows up as missing files.
    fs::current_path(tree_);
    for (const char* path : {"", "E:\\", "E:", ".", "./", ".."})
        DeleteFolderTree(path);
    // The current folder belongs to the whole process. It is put back before the temporary folder
    // goes away and before other tests run.
    fs::current_path(before);
    EXPECT_TRUE(fs::exists(tree_ / "a.txt"));
    EXPECT_TRUE(fs::exists(tree_ / "sub" / "noext"));
}

// The clean-up pattern of conversion store files: '[' is no character class, case does not count.
TEST(DeleteMatchingFiles, DeletesOnlyTheFilesThePatternMatches)
{
    TempDir dir;
    // The first three names match and go. The others miss one part each: the opening bracket, the
    // underscore, the prefix, the extension, or the match from the first character on. With '['
    // read as a character class, "v.C_O" would match.
    for (const char* name : {"[vexa]00000001.C_O", "[vexa]speed.C_COM", "[VEXA]00000002.c_o", "vexa]00000003.C_O",
                             "[vexa]00000004.CO", "v.C_O", "[vexa]GTMP.G", "x[vexa]1.C_O"})
        WriteFileBytes(dir.File(name), "x");
    // Its name fits the pattern, but it is a folder and must stay.
    fs::create_directory(dir.Path() / "[vexa]folder.C_D");
    FakeUserInteraction ui;
    EXPECT_TRUE(DeleteMatchingFiles(&ui, "%s/[vexa]*.C_*", dir.Path().c_str()));
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"[vexa]00000004.CO", "[vexa]GTMP.G", "[vexa]folder.C_D",
                                                             "v.C_O", "vexa]00000003.C_O", "x[vexa]1.C_O"}));
    // The user interface is kept alive during the work: at least three pumps for three deleted
    // files.
    EXPECT_GE(ui.PumpCount(), 3);
}

TEST(DeleteMatchingFiles, PlainNamesAndPatternsThatMatchNothing)
{
    TempDir dir;
    WriteFileBytes(dir.File("DATA1.TMP"), "x");
    WriteFileBytes(dir.File("DATA2.TMP"), "x");
    EXPECT_TRUE(DeleteMatchingFiles(nullptr, "%s/DATA%d.TMP", dir.Path().c_str(), 1));
    // Nothing to delete counts as success, be it a plain name that is not there, a pattern without
    // a match or a folder that does not exist.
    EXPECT_TRUE(DeleteMatchingFiles(nullptr, "%s/DATA%d.TMP", dir.Path().c_str(), 7));
    EXPECT_TRUE(DeleteMatchingFiles(nullptr, "%s/*.none", dir.Path().c_str()));
    EXPECT_TRUE(DeleteMatchingFiles(nullptr, "%s/missing folder/*.*", dir.Path().c_str()));
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"DATA2.TMP"});
}

TEST(DeleteMatchingFiles, AFileThatCannotBeDeletedIsReported)
{
    if (RunningAsRoot())
        GTEST_SKIP() << "root may delete in a read-only folder";
    TempDir dir;
    fs::create_directory(dir.Path() / "locked");
    WriteFileBytes(dir.Path() / "locked" / "a.tmp", "x");
    // Deleting a file needs write permission on its folder, not on the file. Read and execute
    // remain, so the file can still be found and the failure comes from the deletion itself.
    fs::permissions(dir.Path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    FakeUserInteraction ui;
    ui.Expect("Unable to delete: " + (dir.Path() / "locked" / "a.tmp").string() + "\n\nPermission denied");
    EXPECT_FALSE(DeleteMatchingFiles(&ui, "%s/locked/*.tmp", dir.Path().c_str()));
    EXPECT_EQ(ui.Messages().at(0).caption, "ERROR: Unable To Delete File");
    EXPECT_FALSE(DeleteMatchingFiles(nullptr, "%s/locked/*.tmp", dir.Path().c_str()));  // silent
    // Without this the file could not be removed when the temporary folder is cleaned up.
    fs::permissions(dir.Path() / "locked", fs::perms::owner_all);
}

TEST(FindFiles, ListsNamesOrPathsOfMatchingFiles)
{
    TempDir dir;
    const std::string folder = dir.Path().string() + "/";
    for (const char* name : {"a.tma", "b.TMA", "c.txt"})
        WriteFileBytes(dir.File(name), "x");
    // A folder whose name fits "*.tma" must not be listed itself; the file inside it turns up just
    // in the recursive search.
    fs::create_directory(dir.Path() / "sub.tma");
    WriteFileBytes(dir.Path() / "sub.tma" / "d.tma", "x");
    struct Case {
        std::string path;
        bool withFolder;
        bool recurse;
        std::vector<std::string> expected;
    };
    // A path ending in a separator lists all files of that folder, and a pattern ignores case, so
    // "*.tma" finds b.TMA. The last case names a folder without a separator, which is no file and
    // finds nothing.
    const Case kCases[] = {
        {folder, false, false, {"a.tma", "b.TMA", "c.txt"}},
        {folder + "*.tma", true, false, {folder + "a.tma", folder + "b.TMA"}},
        {folder + "c.txt", true, false, {folder + "c.txt"}},
        {folder + "c.txt", false, false, {"c.txt"}},
        {folder + "*.tma", false, true, {"a.tma", "b.TMA", "d.tma"}},
        {folder + "*.none", false, false, {}},
        {folder + "sub.tma", false, false, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        std::vector<std::string> found;
        // The return value tells whether anything was found, so it must be false exactly when the
        // expected list is empty.
        EXPECT_EQ(FindFiles(c.path, &found, c.withFolder, c.recurse), !c.expected.empty());
        EXPECT_EQ(Sorted(found), c.expected);
    }
    // The list may be null when the caller just wants to know whether there is a match.
    EXPECT_TRUE(FindFiles(folder, nullptr, false, false));
}

TEST(StartProgram, StartsAProgramFoundInPath)
{
    FakeUserInteraction ui;  // no message
    // "true" has no folder, so it has to be looked up in PATH. It ignores its arguments, so the
    // test shows that the start succeeds, not what the program received.
    EXPECT_TRUE(StartProgram(&ui, {"true", "an argument; with blanks"}));
}

TEST(StartProgram, AProgramThatDoesNotExistIsReportedByItsPath)
{
    FakeUserInteraction ui;
    ui.Expect("/no/such/program");
    EXPECT_FALSE(StartProgram(&ui, {"/no/such/program", "argument"}));
    EXPECT_EQ(ui.Messages().at(0).caption, "Error Starting Application");
    EXPECT_EQ(ui.Messages().at(0).text, "/no/such/program");
    EXPECT_FALSE(StartProgram(nullptr, {"/no/such/program"}));
    // An empty list has no program to start, and is refused without a further message being
    // expected.
    EXPECT_FALSE(StartProgram(&ui, {}));
}

TEST(OpenDocument, ReportsADocumentThatCannotBeShown)
{
    TempDir dir;
    WriteFileBytes(dir.File("report.txt"), "x");
    struct Case {
        std::string document;
        const char* reason;
    };
    // The reason depends on how far the path can be followed: the folder is there but not the
    // file, the folder is missing too, or the document exists and no program can show it.
    const Case kCases[] = {
        {dir.File("missing.txt"), "The specified file was not found."},
        {dir.File("no folder/missing.txt"), "The specified path was not found."},
        {dir.File("report.txt"), "There is no application associated with the given file name extension."},
    };
    fs::create_directory(dir.Path() / "empty-path");
    // PATH leads to an empty folder until the test ends, so no opener is found even on a desktop
    // that has one. Without this the third case could really open the document.
    const ScopedEnv noOpener("PATH", (dir.Path() / "empty-path").c_str());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.document);
        FakeUserInteraction ui;
        ui.Expect("Unable to display '" + c.document + "'\n\n" + c.reason);
        EXPECT_FALSE(OpenDocument(&ui, c.document));
        EXPECT_EQ(ui.Messages().at(0).caption, "Error");
    }
    FakeUserInteraction silent;
    EXPECT_FALSE(OpenDocument(&silent, ""));
}

}  // namespace
}  // namespace vexa
