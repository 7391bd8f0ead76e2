// tests/document/open_save_fixture.h: a working folder, a user INI file and fresh program state for document tests.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "conversion/conversion_store.h"
#include "document/app_globals.h"
#include "document/progress_pacing.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_stream.h"
#include "platform/ini_file.h"
#include "support/test_env.h"

namespace vexa::test {

/// Each test gets its own working folder (inside a TempDir), its own user INI file and program state
/// as at start-up; everything is removed again afterwards.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        const std::string folder = dir_.Path().filename().string() + "/work";
        ASSERT_TRUE(MakeWorkFolder(nullptr, folder.c_str(), false));
        Globals().iniPath = dir_.File("vexa.ini");
    }
    void TearDown() override
    {
        RemoveWorkFolder();
        ResetProgramState();
    }

    [[nodiscard]] static std::string WorkFile(const std::string& name) { return WorkFolderPath() + name; }
    static void WriteWorkFile(const std::string& name, const std::string& bytes) { WriteFileBytes(WorkFile(name), bytes); }
    [[nodiscard]] static std::string ReadWorkFile(const std::string& name) { return ReadFileBytes(WorkFile(name)); }
    static void SetSetting(const char* key, const char* value)
    {
        IniFile ini(Globals().iniPath);
        ini.WriteText(kSectionVexa, key, value);
        ini.Flush();
    }

    TempDir dir_;

private:
    static void ResetProgramState()
    {
        DiscardAllProfiles();
        ResetWorkFolder();
        ResetGlobals();
        ResetReader();
        ResetConversionStore();
        ResetOncePerSecond();
        ResetPcmStream();
        ResetMeasurementNameRegistry();
    }
};

/// Lowers this process's file-size limit while it lives: a write beyond |bytes| fails (EFBIG), as
/// writes do on a full disk. The signal such a write raises is ignored meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    [[nodiscard]] bool Active() const { return active_; }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = SIG_DFL;
    bool active_ = false;
};

}  // namespace vexa::test
