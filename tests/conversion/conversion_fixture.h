// tests/conversion/conversion_fixture.h: a fresh working folder, settings file and conversion store per test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/conversion_store.h"
#include "conversion/sample_rates.h"
#include "document/app_globals.h"
#include "document/error_log.h"
#include "document/progress_pacing.h"
#include "document/work_folder.h"
#include "platform/file_stream.h"
#include "platform/ini_file.h"
#include "support/test_env.h"

namespace vexa::test {

class ConversionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiscardAllProfiles();
        ResetGlobals();
        ResetConversionStore();
        ResetWorkFolder();
        ResetOncePerSecond();
        SetSampleRateStream({});
        ASSERT_TRUE(CreateWorkFolder(nullptr, "Vexa-9"));
        folder_ = WorkFolderPath();
        Globals().iniPath = settings_.File("vexa.ini");
    }
    void TearDown() override
    {
        FinishConversionSave(nullptr, false);
        SetSampleRateStream({});
        DiscardAllProfiles();
        RemoveWorkFolder();
    }

    [[nodiscard]] const std::string& Folder() const { return folder_; }
    [[nodiscard]] std::string PathOf(const std::string& name) const { return folder_ + name; }
    [[nodiscard]] std::string StorePath(long n) const { return folder_ + ConversionFileName(n); }

    /// The bytes of a work file, with pending INI writes flushed first.
    [[nodiscard]] std::string Bytes(const std::string& name) const
    {
        FlushAllProfiles();
        return ReadFileBytes(folder_ + name);
    }
    [[nodiscard]] bool Exists(const std::string& name) const
    {
        FlushAllProfiles();
        return std::filesystem::exists(folder_ + name);
    }
    void Write(const std::string& name, const std::string& bytes) const { WriteFileBytes(folder_ + name, bytes); }

    /// The scratch file of a load holding |text|.
    void WriteScratch(const std::string& text) const { Write(kConversionScratch, text); }

    /// "C-n\DCN:name;" plus a measurand description, for |count| groups from |firstGroup|.
    [[nodiscard]] static std::string SimpleGroups(int firstGroup, int count, const std::string& stem = "M")
    {
        std::string text;
        for (int n = firstGroup; n < firstGroup + count; ++n) {
            text += "C-" + std::to_string(n) + "\\DCN:" + stem + std::to_string(n) + ";\n";
            text += "C-" + std::to_string(n) + "\\MN1:MEASURAND " + std::to_string(n) + ";\n";
        }
        return text;
    }

    /// Every C group of the store as the save writes them (the update file left pending).
    [[nodiscard]] std::string WrittenGroups(UserInteraction* ui = nullptr, bool* ok = nullptr) const
    {
        const std::string out = settings_.File("out.tmt");
        FileStream stream = FileStream::Open(out, "wb");
        const bool written = WriteConversionGroup(ui, stream, folder_);
        EXPECT_TRUE(stream.Close());
        if (ok)
            *ok = written;
        return ReadFileBytes(out);
    }

    /// A user INI file setting in section "Vexa-9".
    void SetSetting(const char* key, const std::string& value) const
    {
        WriteProfileText(kSectionVexa, key, value.c_str(), Globals().iniPath);
    }

    [[nodiscard]] std::vector<std::string> AllNames() const
    {
        std::vector<std::string> names;
        (void)ListConversionNames(-1, &names);
        return names;
    }

    TempDir settings_;
    std::string folder_;
};

}  // namespace vexa::test
