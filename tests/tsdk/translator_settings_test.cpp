// The translator settings file: vendor sections collected and rebuilt, removed, and the support-file version check.
#include "tsdk/translator_settings.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/ini_reading.h"
#include "document/work_folder.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"
#include "toolkit/file_helpers.h"
#include "tsdk/translator_run.h"

namespace vexa::test {
namespace {

namespace fs = std::filesystem;

// Checks how a vendor's section in an INI settings file is cut out, rebuilt from collected
// defaults or removed, and when the file counts as out of date. The text case works on plain
// strings; the others share a fixture with a temporary settings file, a work folder and profile
// values that can be held in memory before they reach the file. A rebuild takes two steps in
// order: the defaults are collected one by one, then the section is written from them. The version
// check likewise depends on an earlier stamp, which records the settings file's time in a separate
// data file.
TEST(TranslatorSettings, TextWithoutSectionDropsTheFirstMatchingSectionOnly)
{
    struct Case {
        const char* name;
        const char* content;
        const char* section;
        const char* kept;
    };
    // The kept text ends with a blank line, so a line feed is added only where one is missing:
    // "x=1\n" gains one, "x=1\n\n" does not. A blank line that closes the dropped section goes
    // with it, as before [B].
    const Case kCases[] = {
        {"absent: a line feed ends the text", "[A]\nx=1\n", "Wyle", "[A]\nx=1\n\n"},
        {"absent after a blank line", "[A]\nx=1\n\n", "Wyle", "[A]\nx=1\n\n"},
        {"in the middle, other case", "[A]\na=1\n[WYLE]\nk=v\n\n[B]\nb=2\n", "Wyle", "[A]\na=1\n[B]\nb=2\n\n"},
        {"last", "[A]\na=1\n\n[Wyle]\nk=v\n", "Wyle", "[A]\na=1\n\n"},
        {"CR LF lines kept", "[A]\r\na=1\r\n\r\n[W]\r\nk=v\r\n", "W", "[A]\r\na=1\r\n\r\n"},
        {"second copy stays", "[W]\nk=1\n[W]\nk=2\n", "W", "[W]\nk=2\n\n"},
        {"longer name is another section", "[Wyle Export]\nk=1\n", "Wyle", "[Wyle Export]\nk=1\n\n"},
        {"empty file", "", "W", "\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextWithoutSection(c.content, c.section), c.kept);
    }
}

class VendorSectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetWorkFolder();
        ASSERT_TRUE(CreateWorkFolder(nullptr, "Vexa-9"));
        // Profile values can outlive a test in memory, so they are dropped before and after each
        // one.
        DiscardAllProfiles();
    }
    void TearDown() override
    {
        DiscardAllProfiles();
        RemoveWorkFolder();
        std::error_code ignored;
        // The error_code overload does not throw, so a failed removal cannot end the test run.
        fs::remove_all(fs::path(TranslatorDataFilePath()).parent_path(), ignored);
    }

    // What a converter's defaults writer does: one AddVendorDefault per item, then InitVendorSection.
    bool WriteDefaults(const std::vector<std::pair<std::string, std::string>>& items, UserInteraction* ui = nullptr)
    {
        for (const auto& [description, value] : items)
            AddVendorDefault(ui, "Wyle", settings_, description, value);
        return InitVendorSection(ui, "Wyle", settings_);
    }

    TempDir dir_;
    std::string settings_ = dir_.File("translat.ini");
};

TEST_F(VendorSectionTest, DefaultsAreWrittenAndARefreshKeepsTheUsersValues)
{
    WriteFileBytes(settings_, "[Translator]\nEditorName=less\n[Wyle]\nRate=9600\nOld item=1\n\n[Other]\nkeep=me\n");
    // A value the user set in this session and not yet written to the file counts too.
    ASSERT_TRUE(WriteProfileText("Wyle", "Port", "COM2", settings_));
    ASSERT_TRUE(WriteDefaults({{"Rate", "4800"}, {"Mode", ""}, {"Port", "COM1"}, {"Bits", "8"}}));

    // Rate and Port keep the user's 9600 and COM2 over the defaults 4800 and COM1, while Bits
    // takes its default. "Old item" was not collected and disappears. The empty Mode is written as
    // a single space.
    EXPECT_EQ(ReadFileBytes(settings_),
              "[Translator]\nEditorName=less\n[Other]\nkeep=me\n\n[Wyle]\nRate=9600\nMode= \nPort=COM2\nBits=8\n");
    EXPECT_FALSE(WorkFileExists(kTranslatorScratchFile, 1));
    EXPECT_EQ(ProfileKeyNames("Wyle", settings_), (std::vector<std::string>{"Rate", "Mode", "Port", "Bits"}));
    // The single space reads back as empty text, not as the fallback "x", so the key counts as
    // present.
    EXPECT_EQ(ReadProfileCString("Wyle", "Mode", "x", settings_), "");

    // Run again: the section is replaced, not repeated, and keeps its place at the end.
    ASSERT_TRUE(WriteDefaults({{"Rate", "4800"}, {"Port", "COM1"}}));
    // Mode and Bits are gone because the first run used up its collection; only the two items
    // added since are written.
    EXPECT_EQ(ReadFileBytes(settings_),
              "[Translator]\nEditorName=less\n[Other]\nkeep=me\n\n[Wyle]\nRate=9600\nPort=COM2\n");
}

TEST_F(VendorSectionTest, AFirstRunMakesTheFileAndAMissingCollectionIsReported)
{
    const std::string fresh = dir_.File("new/translat.ini");
    AddVendorDefault(nullptr, "Wyle", fresh, "Rate", "4800");
    ASSERT_TRUE(InitVendorSection(nullptr, "Wyle", fresh));
    EXPECT_EQ(ReadFileBytes(fresh), "[Wyle]\nRate=4800\n");

    // Nothing has been collected since the last InitVendorSection, so the call must fail and leave
    // the existing section alone.
    WriteFileBytes(settings_, "[Wyle]\nRate=1\n");
    FakeUserInteraction ui;
    ui.Expect("Internal error attempting to initialize vendor information. Conversion may be invalid");
    EXPECT_FALSE(InitVendorSection(&ui, "Wyle", settings_));
    EXPECT_EQ(ui.Messages().at(0).caption, "Vexa Translator Error");
    EXPECT_EQ(ReadFileBytes(settings_), "[Wyle]\nRate=1\n");
    EXPECT_FALSE(InitVendorSection(&ui, "", settings_));  // nothing to do, nothing said
}

TEST_F(VendorSectionTest, RemoveVendorSectionKeepsEverythingElse)
{
    // The last line has no line feed; the rewritten file gains exactly one.
    WriteFileBytes(settings_, "; comment\n[Translator]\nVersion=Version 4.00\n[Wyle]\nRate=1\n[L3]\nx=2");
    EXPECT_TRUE(RemoveVendorSection(nullptr, settings_, "wyle"));
    EXPECT_EQ(ReadFileBytes(settings_), "; comment\n[Translator]\nVersion=Version 4.00\n[L3]\nx=2\n");
    EXPECT_FALSE(RemoveVendorSection(nullptr, dir_.File("missing.ini"), "Wyle"));
    EXPECT_FALSE(fs::exists(dir_.File("missing.ini")));
}

TEST_F(VendorSectionTest, VersionCheckAsksForARefreshUntilStampedAndCurrent)
{
    const std::string program = dir_.File("vexa9");
    WriteFileBytes(program, "program");
    fs::last_write_time(program, fs::file_time_type::clock::now() - std::chrono::hours(2));
    WriteFileBytes(settings_, "[Translator]\nEditorName=less\n");
    fs::create_directories(fs::path(TranslatorDataFilePath()).parent_path());

    // No data file yet; the version is set on the way.
    EXPECT_TRUE(CheckTranslatorVersion(settings_, program));
    EXPECT_EQ(ReadProfileCString("Translator", "Version", "", settings_), "Version 4.00");
    // Stamping follows the check because the check itself writes Version into the settings file
    // whose time is stamped.
    ASSERT_TRUE(StampTranslatorDataFile(settings_));
    const auto stamp = static_cast<std::uint32_t>(FileTimeStamp(settings_));
    const std::string bytes = ReadFileBytes(TranslatorDataFilePath());
    ASSERT_EQ(bytes.size(), 4u);
    // The four bytes are joined lowest first, whatever the host's byte order. The unsigned char
    // casts stop a byte such as 0x80 from being sign-extended, and the top byte is widened before
    // its shift because 0x80 << 24 does not fit a signed int.
    EXPECT_EQ(static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[0]) |
                                         (static_cast<unsigned char>(bytes[1]) << 8) |
                                         (static_cast<unsigned char>(bytes[2]) << 16)) |
                  (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[3])) << 24),
              stamp);
    EXPECT_FALSE(CheckTranslatorVersion(settings_, program));
    EXPECT_FALSE(CheckTranslatorVersion(settings_, ""));  // the program's own time unknown

    // A newer program, a settings file changed since the stamp, an older version: each asks again.
    fs::last_write_time(program, fs::file_time_type::clock::now() + std::chrono::hours(2));
    EXPECT_TRUE(CheckTranslatorVersion(settings_, program));
    // The program is made old again so that only the settings file's changed time can cause the
    // next request.
    fs::last_write_time(program, fs::file_time_type::clock::now() - std::chrono::hours(2));
    fs::last_write_time(settings_, fs::file_time_type::clock::now() + std::chrono::hours(3));
    EXPECT_TRUE(CheckTranslatorVersion(settings_, program));
    ASSERT_TRUE(StampTranslatorDataFile(settings_));
    EXPECT_FALSE(CheckTranslatorVersion(settings_, program));
    ASSERT_TRUE(WriteProfileText("Translator", "Version", "Version 3.10", settings_));
    EXPECT_TRUE(CheckTranslatorVersion(settings_, program));
    EXPECT_EQ(ReadProfileCString("Translator", "Version", "", settings_), "Version 4.00");
}

}  // namespace
}  // namespace vexa::test
