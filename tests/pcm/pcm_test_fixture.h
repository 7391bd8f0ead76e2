// tests/pcm/pcm_test_fixture.h: a fresh working folder, settings file, command reader and PCM stream per test.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "document/app_globals.h"
#include "document/error_log.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "pcm/pcm_stream.h"
#include "platform/ini_file.h"
#include "support/test_env.h"

namespace vexa::test {

class PcmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiscardAllProfiles();
        ResetGlobals();
        ResetWorkFolder();
        ResetReader();
        ASSERT_TRUE(CreateWorkFolder(nullptr, "Vexa-9"));
        folder_ = WorkFolderPath();
        Globals().iniPath = settings_.File("vexa.ini");
        ResetPcmStream();
        Reader().SetLog(WorkFilePath("%s", kErrorLogName), &ThePcmStream().changed);
    }
    void TearDown() override
    {
        Reader().SetLog("", nullptr);
        ResetPcmStream();
        DiscardAllProfiles();
        RemoveWorkFolder();
    }

    /// Sets a key of the program section of the settings file.
    void SetIni(const char* key, const char* value) const
    {
        (void)WriteProfileText(kSectionVexa, key, value, Globals().iniPath);
    }
    void Write(const std::string& name, const std::string& bytes) const { WriteFileBytes(folder_ + name, bytes); }
    [[nodiscard]] std::string Bytes(const std::string& name) const { return ReadFileBytes(folder_ + name); }
    [[nodiscard]] bool Exists(const std::string& name) const { return std::filesystem::exists(folder_ + name); }
    [[nodiscard]] std::string Log() const { return Exists(kErrorLogName) ? Bytes(kErrorLogName) : std::string(); }

    /// A loaded empty format of |words| positions and |frames| minor frames, common length 16.
    static void MakeFormat(int words, int frames, int edition = 2007)
    {
        Globals().documentEdition = edition;
        PcmStream& stream = ThePcmStream();
        stream.dataLinkName = "LINK";
        stream.pGroupNumber = 1;
        stream.typeFormat = "TWO";
        stream.commonWordLength = 16;
        stream.minorFrameCount = frames;
        ASSERT_TRUE(stream.SetWordsPerMinorFrame(nullptr, words, true));
        stream.SetFwpType(0, kFwpSyncPattern);
        (void)stream.UpdateBitsPerMinorFrame();
    }

    std::string folder_;
    TempDir settings_;
};

}  // namespace vexa::test
