// tests/app/xml_import_open_test.cpp: TMATS files made by the XML import open in the editor without an
// error-log line.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/document_road.h"
#include "document/error_log.h"
#include "document/open_save_fixture.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"
#include "xmlimport/tmats_xml_importer.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;

class XmlImportOpenTest : public test::DocumentTest {
protected:
    // Imports every .xml file of |folder| and opens the result; no message, no error-log line.
    void ImportAndOpenEvery(const fs::path& folder)
    {
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() == ".xml")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        ASSERT_FALSE(files.empty()) << folder;
        for (const fs::path& xml : files) {
            SCOPED_TRACE(xml.string());
            const std::string tmats = dir_.File(xml.stem().string() + ".tma");
            test::FakeUserInteraction ui;
            TmatsXmlImporter importer;
            ASSERT_EQ(importer.Convert(&ui, xml.string(), tmats, {}, false), XmlImportOutcome::Written);
            ASSERT_TRUE(ProcessTmatsFile(&ui, tmats, false, false));
            const std::string log = WorkFileExists("%s", kErrorLogName) ? ReadWorkFile(kErrorLogName) : "";
            EXPECT_EQ(log, "");
            EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
        }
    }
};

TEST_F(XmlImportOpenTest, EveryFixtureImportsAndOpensCleanly)
{
    ImportAndOpenEvery(test::FixturePath("xmlimport"));
}

TEST_F(XmlImportOpenTest, EverySampleXmlFileImportsAndOpensCleanly)
{
    // The real files are required; their XML folder is optional (the anchors may hold none).
    VEXA_REQUIRE_ANCHOR_FOLDER("samples");
    if (!test::MissingAnchorFolder("samples/xml").empty())
        GTEST_SKIP() << "no samples/xml folder among the real files";
    ImportAndOpenEvery(test::AnchorPath("samples/xml"));
}

}  // namespace
}  // namespace vexa
