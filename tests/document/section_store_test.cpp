// tests/document/section_store_test.cpp: sections spread over numbered store files, the index, rollover and close.
#include "document/section_store.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/work_folder.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;
using test::FakeUserInteraction;
using test::ReadFileBytes;
using test::WriteFileBytes;

// Each test gets a fresh working folder and an empty store.
class SectionStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetWorkFolder();
        ResetSectionStore();
        ASSERT_TRUE(CreateWorkFolder(nullptr, "Vexa-9"));
        folder_ = TheWorkFolder().path;
    }
    void TearDown() override
    {
        DiscardAllProfiles();
        RemoveWorkFolder();
        ResetSectionStore();
        SetApplicationUserInteraction(nullptr);
    }

    [[nodiscard]] std::vector<std::string> StoreFiles() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_))
            if (entry.path().extension() == ".sdk")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A new section whose one key pushes its file's byte count by |valueLength| + 11 + the name's length.
    static bool WriteSection(UserInteraction* ui, int n, size_t valueLength)
    {
        const std::string name = FormatText("s%03d", n);
        return SectionStoreWriteKey(ui, name.c_str(), "K", std::string(valueLength, 'v').c_str());
    }

    fs::path folder_;
};

TEST_F(SectionStoreTest, NewSectionsShareFileZeroAndAreIndexedInOrder)
{
    EXPECT_TRUE(SectionStoreWriteKey(nullptr, "m1", "N", "1"));
    EXPECT_TRUE(SectionStoreWriteKey(nullptr, "m2", "N", "2"));
    EXPECT_TRUE(SectionStoreWriteKey(nullptr, "m1", "Z", "0x10"));

    EXPECT_EQ(SectionStoreIndexText(), "\x08m1;0\x08m2;0\x08");
    EXPECT_TRUE(SectionStoreHasSection("m2"));
    EXPECT_FALSE(SectionStoreHasSection("M2")) << "the index compares exactly";
    EXPECT_EQ(SectionStoreCount(), 2);
    EXPECT_STREQ(SectionStoreSectionName(1), "m2");
    EXPECT_EQ(SectionStoreSectionName(2), nullptr);
    EXPECT_EQ(SectionStoreSectionName(-1), nullptr);

    std::string value;
    EXPECT_EQ(SectionStoreReadString("m2", "N", "", value), 1);
    EXPECT_EQ(value, "2");
    EXPECT_EQ(SectionStoreReadInt("m1", "Z", -1), 16);
    EXPECT_EQ(SectionStoreReadString("m9", "N", "none", value), 4);
    EXPECT_EQ(value, "none");
    EXPECT_EQ(SectionStoreReadInt("m9", "N", -1), -1);

    ASSERT_TRUE(FlushAllProfiles());
    EXPECT_EQ(StoreFiles(), std::vector<std::string>{"VXS00000.sdk"});
    EXPECT_EQ(ReadFileBytes(SectionStoreFilePath(0)), "[m1]\nN=1\nZ=0x10\n[m2]\nN=2\n");
}

TEST_F(SectionStoreTest, NewSectionsMoveOnOnceAFilePassesItsLimitOldOnesStay)
{
    // Each section counts 4 + 4 + 1 + 1000 + 6 = 1015 bytes: the 40th takes file 0 past 40000.
    for (int n = 0; n < 41; ++n)
        ASSERT_TRUE(WriteSection(nullptr, n, 1000)) << n;
    const std::string index = SectionStoreIndexText();
    EXPECT_NE(index.find("\x08s039;0\x08s040;1\x08"), std::string::npos);
    EXPECT_TRUE(SectionStoreWriteKey(nullptr, "s000", "Late", "1"));

    ASSERT_TRUE(FlushAllProfiles());
    EXPECT_EQ(StoreFiles(), (std::vector<std::string>{"VXS00000.sdk", "VXS00001.sdk"}));
    EXPECT_NE(ReadFileBytes(SectionStoreFilePath(0)).find("Late=1"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(SectionStoreFilePath(1)).find("Late=1"), std::string::npos);
}

TEST_F(SectionStoreTest, NameWithSemicolonIsRefusedAndToldOnlyToAnOwner)
{
    FakeUserInteraction ui;
    ui.Expect("Names cannot contain a semi-colon");
    EXPECT_FALSE(SectionStoreWriteKey(&ui, "a;b", "K", "v"));
    EXPECT_FALSE(SectionStoreWriteKey(nullptr, "c;", "K", "v"));
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].caption, kDatabaseErrorCaption);
    EXPECT_EQ(ui.Messages()[0].style & kIconMask, kIconStop);
    EXPECT_EQ(SectionStoreCount(), 0);
    EXPECT_FALSE(SectionStoreHasSection("a;b"));
    EXPECT_TRUE(FlushAllProfiles());
    EXPECT_TRUE(StoreFiles().empty());
}

TEST_F(SectionStoreTest, NullKeyDeletesTheSectionFromFileAndIndex)
{
    ASSERT_TRUE(SectionStoreWriteKey(nullptr, "m1", "N", "1"));
    ASSERT_TRUE(SectionStoreWriteKey(nullptr, "m2", "N", "2"));
    EXPECT_TRUE(SectionStoreWriteKey(nullptr, "m1", nullptr, nullptr));
    EXPECT_FALSE(SectionStoreHasSection("m1"));
    EXPECT_EQ(SectionStoreIndexText(), "\x08m2;0\x08");
    ASSERT_TRUE(FlushAllProfiles());
    EXPECT_EQ(ReadFileBytes(SectionStoreFilePath(0)), "[m2]\nN=2\n");
}

TEST_F(SectionStoreTest, CloseDeletesEveryStoreFileAndEmptiesTheStore)
{
    WriteFileBytes(folder_ / "VXS00007.sdk.keep", "not a store file");
    for (int n = 0; n < 45; ++n)
        ASSERT_TRUE(WriteSection(nullptr, n, 1000));
    ASSERT_TRUE(FlushAllProfiles());
    ASSERT_TRUE(SectionStoreWriteKey(nullptr, "pending", "K", "v"));  // not yet on disk

    SectionStoreClose(nullptr);
    EXPECT_TRUE(StoreFiles().empty());
    EXPECT_TRUE(fs::exists(folder_ / "VXS00007.sdk.keep"));
    EXPECT_FALSE(SectionStoreHasSection("s000"));
    EXPECT_FALSE(SectionStoreHasSection("pending"));
    EXPECT_EQ(SectionStoreCount(), 0);
    EXPECT_EQ(SectionStoreIndexText(), "\x08");
    EXPECT_TRUE(FlushAllProfiles());
    EXPECT_TRUE(StoreFiles().empty()) << "nothing pending is written after the close";

    ASSERT_TRUE(SectionStoreWriteKey(nullptr, "again", "K", "v"));
    EXPECT_EQ(SectionStoreIndexText(), "\x08" "again;0\x08");
    SectionStoreClose(nullptr);
    EXPECT_TRUE(StoreFiles().empty());
}

TEST_F(SectionStoreTest, PrefixAvoidsStoreFilesOfAnotherRun)
{
    struct Row {
        std::vector<const char*> taken;  // prefixes whose file 0 is there already
        const char* chosen;
        bool told;                       // "Unable to create database files"
        size_t left;                     // files of other runs still there after the close
    };
    const Row kRows[] = {
        {{}, "VXS", false, 0},
        {{"VXS"}, "VX1", false, 1},
        {{"VXS", "VX1", "VX3"}, "VX2", false, 3},
        // All taken: the last one is used (and so closed) all the same.
        {{"VXS", "VX1", "VX2", "VX3", "VX4", "VX5", "VX6", "VX7", "VX8", "VX9"}, "VX9", true, 9},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.chosen);
        ResetSectionStore();
        for (const char* prefix : row.taken)
            WriteFileBytes(folder_ / FormatText("%s00000.sdk", prefix), "[other]\nK=1\n");
        FakeUserInteraction ui;
        if (row.told)
            ui.Expect("Unable to create database files");
        SetApplicationUserInteraction(&ui);
        SectionStoreWriteKey(nullptr, "mine", "K", "2");  // no owner: the message still shows
        EXPECT_EQ(fs::path(SectionStoreFilePath(0)).filename(), FormatText("%s00000.sdk", row.chosen));
        SectionStoreClose(nullptr);
        SetApplicationUserInteraction(nullptr);
        EXPECT_EQ(StoreFiles().size(), row.left) << "the other run's files stay";
        for (const char* prefix : row.taken)
            fs::remove(folder_ / FormatText("%s00000.sdk", prefix));
    }
}

TEST_F(SectionStoreTest, FileNumber500IsRefusedAndTheStoreStaysOnItsLastFile)
{
    // A value above the limit moves the store on with every new section.
    for (int n = 0; n < kSectionStoreMaxFiles - 1; ++n)
        ASSERT_TRUE(WriteSection(nullptr, n, kSectionStoreFileLimit)) << n;
    FakeUserInteraction ui;
    ui.Expect("ERROR: Too many Database files");
    ui.Expect("ERROR: Too many Database files");
    SetApplicationUserInteraction(&ui);
    EXPECT_FALSE(WriteSection(nullptr, 499, kSectionStoreFileLimit));
    EXPECT_FALSE(WriteSection(nullptr, 500, kSectionStoreFileLimit));
    const std::string index = SectionStoreIndexText();
    EXPECT_NE(index.find("\x08s499;499\x08s500;499\x08"), std::string::npos);
    EXPECT_EQ(ui.Messages()[0].caption, kDatabaseErrorCaption);
    SectionStoreClose(nullptr);
    EXPECT_TRUE(StoreFiles().empty());
}

}  // namespace
}  // namespace vexa
