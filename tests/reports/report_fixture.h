// tests/reports/report_fixture.h: a fresh working folder, user settings file, PCM stream and fixed clock per test.
#pragma once

#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "document/app_globals.h"
#include "document/work_folder.h"
#include "pcm/pcm_stream.h"
#include "platform/ini_file.h"
#include "reports/report_header.h"
#include "reports/report_settings.h"
#include "support/test_env.h"

namespace vexa::test {

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiscardAllProfiles();
        ResetGlobals();
        ResetWorkFolder();
        ResetReportLayoutSettings();
        ASSERT_TRUE(CreateWorkFolder(nullptr, "Vexa-9"));
        Globals().iniPath = home_.File("vexa.ini");
        ResetPcmStream();
        SetReportClock([] {
            std::tm when{};
            when.tm_year = 2011 - 1900;
            when.tm_mon = 0;
            when.tm_mday = 31;
            when.tm_hour = 9;
            when.tm_min = 5;
            when.tm_sec = 7;
            return when;
        });
    }
    void TearDown() override
    {
        SetReportClock({});
        ResetPcmStream();
        ResetReportLayoutSettings();
        DiscardAllProfiles();
        RemoveWorkFolder();
    }
    static void SetReportKey(const char* key, const char* value, const std::string& file)
    {
        ASSERT_TRUE(WriteProfileText(kSectionReports, key, value, file));
        ASSERT_TRUE(FlushProfile(file));
    }
    [[nodiscard]] static std::string ReportKey(const char* key, const std::string& file)
    {
        return GetProfileText(kSectionReports, key, "<missing>", file);
    }

    TempDir home_;
};

}  // namespace vexa::test
