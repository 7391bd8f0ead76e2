// tests/document/links_fixture.h: a document split into a working folder, for the data link and data source tests.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/document_road.h"
#include "document/app_globals.h"
#include "document/open_save_fixture.h"
#include "document/tmats_split.h"
#include "document/work_folder.h"
#include "pcm/measurement_name_registry.h"
#include "support/test_env.h"

namespace vexa::test {

/// A DocumentTest whose document is a TMATS text split into work files by the program's own split.
class LinksTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        ResetMeasurementNameRegistry();
        SetCheckForDupMeasurements(true, false);
    }
    void TearDown() override
    {
        ResetMeasurementNameRegistry();
        SetCheckForDupMeasurements(true, false);
        DocumentTest::TearDown();
    }

    /// Splits the TMATS file |path| into the working folder and works in |edition|.
    void LoadFile(const std::string& path, int edition)
    {
        SplitReport report;
        ASSERT_TRUE(SplitTmatsFile(nullptr, path, report)) << path;
        Globals().documentEdition = edition;
    }

    /// Splits the TMATS |text| (commands separated by line ends) and works in |edition|.
    void LoadText(const std::string& text, int edition)
    {
        const std::string path = dir_.File("document.tma");
        WriteFileBytes(path, text);
        LoadFile(path, edition);
    }

    /// The group work files ("[vexa]..." names) in name order.
    [[nodiscard]] static std::vector<std::string> GroupFiles()
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(WorkFolderPath())) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name.rfind("[vexa]", 0) == 0)
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    /// Every group work file as "== name" followed by its bytes: the whole document at a glance.
    [[nodiscard]] static std::string Listing()
    {
        std::string text;
        for (const std::string& name : GroupFiles())
            text += "== " + name + "\n" + ReadWorkFile(name);
        return text;
    }

    /// The files in the working folder that are not group work files (scratch files left behind).
    [[nodiscard]] static std::vector<std::string> OtherFiles()
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(WorkFolderPath())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("[vexa]", 0) != 0 && name != "DATA1.TMP")
                names.push_back(name);
        }
        return names;
    }
};

}  // namespace vexa::test
