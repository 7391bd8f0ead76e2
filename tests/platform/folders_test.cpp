// tests/platform/folders_test.cpp: standard folders, the owner-only folder and path helpers.
#include "platform/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/test_env.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;

// Checks how the standard folders follow environment variables, how a folder for its owner alone
// is created, and how paths with either kind of slash are joined. The environment cases set their
// variables through scoped objects, one row at a time. The folder cases share a fixture that
// clears the umask, so that the permission bits they compare come from the code under test. Those
// bits are read with lstat, which describes a link itself and not its target; a path that cannot
// be examined reads as 0.
mode_t ModeOf(const fs::path& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return 0;
    // Drops the file type and keeps the permission, set-ID and sticky bits, so the result compares
    // directly with values such as 0700.
    return status.st_mode & 07777;
}

TEST(StandardFolders, FollowTheEnvironment)
{
    struct Case {
        const char* variable;
        const char* value;
        std::string (*folder)();
        std::string expected;
    };
    // A variable counts only when it holds an absolute path; relative, empty and unset values all
    // lead to the default. Closing slashes are cut, even two of them.
    const Case kCases[] = {
        {"XDG_DATA_HOME", "/srv/data", ApplicationDataFolder, "/srv/data"},
        {"XDG_DATA_HOME", "/srv/data//", ApplicationDataFolder, "/srv/data"},
        {"XDG_DATA_HOME", "relative/data", ApplicationDataFolder, "/home/tester/.local/share"},
        {"XDG_DATA_HOME", "", ApplicationDataFolder, "/home/tester/.local/share"},
        {"XDG_DATA_HOME", nullptr, ApplicationDataFolder, "/home/tester/.local/share"},
        {"VEXA_ALL_USERS_DIR", "/opt/vexa/shared/", AllUsersFolder, "/opt/vexa/shared"},
        {"VEXA_ALL_USERS_DIR", "shared", AllUsersFolder, "/etc/xdg"},
        {"VEXA_ALL_USERS_DIR", nullptr, AllUsersFolder, "/etc/xdg"},
        {"TMPDIR", "/var/tmp/", TemporaryFolder, "/var/tmp"},
        {"TMPDIR", "", TemporaryFolder, "/tmp"},
        {"TMPDIR", nullptr, TemporaryFolder, "/tmp"},
    };
    // The closing slash is deliberate: the default must still come out as
    // /home/tester/.local/share, without a doubled slash.
    const ScopedEnv home("HOME", "/home/tester/");
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + (c.value ? c.value : "<unset>"));
        // A null value stands for an unset variable. The object lasts for one round, so a row does
        // not leak into the next.
        const ScopedEnv variable(c.variable, c.value);
        EXPECT_EQ(c.folder(), c.expected);
    }
}

TEST(StandardFolders, SupportFolderLiesInApplicationData)
{
    const ScopedEnv data("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(SupportFolder("VexaSupportFiles"), "/srv/data/VexaSupportFiles");
    EXPECT_EQ(SupportFolder("TranslatorSupportFiles"), "/srv/data/TranslatorSupportFiles");
    // Without a name the answer is empty, not the data folder itself, which a caller could mistake
    // for its own folder.
    EXPECT_EQ(SupportFolder(nullptr), "");
    EXPECT_EQ(SupportFolder(""), "");
}

class CreateOwnerOnlyFolderTest : public ::testing::Test {
protected:
    void SetUp() override { oldMask_ = ::umask(0); }   // a lax umask must not open the folder
    // The umask belongs to the whole process, so it is put back for the tests that follow.
    void TearDown() override { ::umask(oldMask_); }

    test::TempDir dir_;
    mode_t oldMask_ = 0;
};

TEST_F(CreateOwnerOnlyFolderTest, CreatesLastLevelOwnerOnlyAndParentsNormally)
{
    const fs::path folder = dir_.Path() / "parent" / "Vexa-9-1234";
    // The closing slash must not hide which level is the last one, since only that level gets the
    // strict mode.
    ASSERT_TRUE(CreateOwnerOnlyFolder(folder.string() + "/"));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(ModeOf(folder), 0700u);
    // With the umask at 0, a parent made in the ordinary way shows the full 0777.
    EXPECT_EQ(ModeOf(dir_.Path() / "parent"), 0777u);
    EXPECT_TRUE(CreateOwnerOnlyFolder(folder.string()));   // existing and ours: fine again
}

TEST_F(CreateOwnerOnlyFolderTest, TightensAnExistingFolderOfOurs)
{
    const fs::path folder = dir_.Path() / "open";
    // The cleared umask lets mkdir set exactly 0755, so the folder really starts out open to
    // others.
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    EXPECT_TRUE(CreateOwnerOnlyFolder(folder.string()));
    EXPECT_EQ(ModeOf(folder), 0700u);
}

TEST_F(CreateOwnerOnlyFolderTest, RefusesFilesLinksAndEmptyPaths)
{
    const fs::path file = dir_.Path() / "file";
    test::WriteFileBytes(file, "x");
    EXPECT_FALSE(CreateOwnerOnlyFolder(file.string()));

    const fs::path target = dir_.Path() / "target";
    ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
    const fs::path link = dir_.Path() / "link";
    // The target is a real folder that would be accepted by its own path, so the refusal can only
    // be due to the link.
    fs::create_directory_symlink(target, link);
    EXPECT_FALSE(CreateOwnerOnlyFolder(link.string()));
    EXPECT_EQ(ModeOf(target), 0755u);                      // the link's target is left alone

    // A regular file stands where a parent folder is needed, so nothing can be created below it.
    EXPECT_FALSE(CreateOwnerOnlyFolder((file / "below").string()));
    EXPECT_FALSE(CreateOwnerOnlyFolder(""));
}

TEST(PathHelpers, AcceptBackslashesFromWindowsFiles)
{
    EXPECT_EQ(ToNativeSeparators("C:\\work\\ab.tma"), "C:/work/ab.tma");
    EXPECT_EQ(ToNativeSeparators("/already/native"), "/already/native");

    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    };
    // Exactly one slash joins the two parts, whichever of them brings its own. A name with a
    // leading slash stays below the folder, where the / operator of std::filesystem::path would
    // let it replace the folder. An empty folder adds no slash, which would make the name
    // absolute.
    const Case kCases[] = {
        {"/tmp/Vexa-9-X", "[vexa]GTMP.G", "/tmp/Vexa-9-X/[vexa]GTMP.G"},
        {"/tmp/Vexa-9-X/", "DATA1.TMP", "/tmp/Vexa-9-X/DATA1.TMP"},
        {"/tmp/Vexa-9-X", "/DATA1.TMP", "/tmp/Vexa-9-X/DATA1.TMP"},
        {"support\\", "sub\\vexa.ini", "support/sub/vexa.ini"},
        {"/", "etc", "/etc"},
        {"", "vexa.ini", "vexa.ini"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
        EXPECT_EQ(JoinPath(c.folder, c.name), c.joined);
    }
}

}  // namespace
}  // namespace vexa
