// tests/bus/bus_test_support.h: a working folder for the bus work files, and reading them back.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "bus/bus_work_store.h"
#include "document/work_folder.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa {

class BusWorkFolder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(MakeWorkFolder(nullptr, dir.Path().filename().c_str(), false)); }
    void TearDown() override
    {
        DiscardAllProfiles();
        ResetWorkFolder();
    }
    void WriteGroup(const std::string& text) const { test::WriteFileBytes(dir.File(kBusGroupCopy), text); }
    [[nodiscard]] std::string Stored(const char* key) const
    {
        return GetProfileText(kBusStoreSection, key, "<missing>", dir.File(kBusStoreFile));
    }
    [[nodiscard]] std::string Terminal(const char* section, const char* key) const
    {
        return GetProfileText(section, key, "<missing>", dir.File(kBusTerminalFile));
    }

    test::TempDir dir;
    test::FakeUserInteraction ui;  // fails on any box nobody expected
};

}  // namespace vexa
