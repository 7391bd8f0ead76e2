// tests/document/irig_conversion_test.cpp: the group work-file edits of the conversion between IRIG 106 editions.
#include "document/irig_conversion.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/error_log.h"
#include "document/open_save_fixture.h"
#include "document/work_folder.h"
#include "platform/text_format.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa {
namespace {

class IrigConversionTest : public test::DocumentTest {
protected:
    [[nodiscard]] static std::string Log()
    {
        return WorkFileExists("%s", kErrorLogName) ? ReadWorkFile(kErrorLogName) : std::string();
    }
};

// Both date forms are month first: only the year changes its width. A two-digit year is of this
// century unless that would lie in the future.
TEST(ConvertTmatsDate, ChangesTheYearWidthAndKeepsMonthAndDay)
{
    struct Case {
        int from;
        const char* date;
        bool converted;
        const char* result;
    };
    const Case kCases[] = {
        {1996, "12-25-96", true, "12-25-1996"},
        {1996, "07-04-05-10-30-00", true, "07-04-2005-10-30-00"},
        {1996, "01-02-25", true, "01-02-2025"},  // the current year itself
        {1996, "01-02-26", true, "01-02-1926"},  // a year after it
        {1999, "12-25-1996", true, "12-25-96"},
        {2009, "11-14-2018-16-35-03", true, "11-14-18-16-35-03"},
        {2011, "04-07-2005-10-30-00", true, "04-07-05-10-30-00"},
        // Not a date of the source form: left as it is.
        {1996, "12-25-1996", false, "12-25-1996"},
        {2004, "12-25-96", false, "12-25-96"},
        {1996, "12/25/96", false, "12/25/96"},
        {1996, "1-2-96", false, "1-2-96"},
        {1996, "12-25-9x", false, "12-25-9x"},
        {1996, "12-25-96 ", false, "12-25-96 "},
        {1996, "12-25-96-10-30", false, "12-25-96-10-30"},
        {1999, "12-25-1996-10:30:00", false, "12-25-1996-10:30:00"},
        {1999, "12-25-1996x", false, "12-25-1996x"},
        {2007, "No Date", false, "No Date"},
        {2007, "", false, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(FormatText("%d %s", c.from, c.date));
        std::string date = c.date;
        EXPECT_EQ(ConvertTmatsDate(date, c.from, 2025), c.converted);
        EXPECT_EQ(date, c.result);
        if (c.converted) {  // and back again
            EXPECT_TRUE(ConvertTmatsDate(date, c.from == 1996 ? 1999 : 1996, 2025));
            EXPECT_EQ(date, c.date);
        }
    }
}

TEST_F(IrigConversionTest, WriteG106VersionNamesTheTargetEdition)
{
    struct Case {
        const char* name;
        const char* general;
        int to;
        bool changed;
        const char* after;
    };
    const Case kCases[] = {
        {"changed, every G\\106", "G\\PN:A;\r\nG\\106:11;\r\ng\\106:7;\r\n", 2009, true,
         "G\\PN:A;\nG\\106:09;\ng\\106:09;\n"},
        {"a value too long is replaced whole", "G\\106:107;\r\n", 2000, true, "G\\106:00;\n"},
        {"added", "G\\PN:A;\r\n", 2009, true, "G\\PN:A;\nG\\106:09;\n"},
        {"removed before 1999", "G\\PN:A;\r\nG\\106:11;\r\n", 1996, true, "G\\PN:A;\n"},
        {"already the edition", "G\\PN:A;\r\nG\\106:09;\r\n", 2009, false, "G\\PN:A;\r\nG\\106:09;\r\n"},
        {"none to remove", "G\\PN:A;\r\n", 1996, false, "G\\PN:A;\r\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        WriteWorkFile(kWorkFileGeneral, c.general);
        test::FakeUserInteraction ui;
        EXPECT_EQ(WriteG106Version(&ui, c.to), c.changed);
        EXPECT_EQ(ReadWorkFile(kWorkFileGeneral), c.after);
    }
    std::filesystem::remove(WorkFile(kWorkFileGeneral));
    EXPECT_FALSE(WriteG106Version(nullptr, 2009));
    EXPECT_FALSE(WorkFileExists("%s", kWorkFileGeneral));
    EXPECT_EQ(Log(), "");
}

// The first date found names the commands to change; another date of the same code stays.
TEST_F(IrigConversionTest, ConvertDateAttributeChangesTheDateFoundFirst)
{
    WriteWorkFile("[vexa]DSRCE.R01", "R-1\\ID:TAPE;\r\nR-1\\RI4:12-25-96;\r\nR-1\\RI4:01-01-97;\r\n"
                                     "r-1\\ri4:12-25-96;\r\nR-1\\RI5:bad;\r\n");
    EXPECT_TRUE(ConvertDateAttribute(nullptr, WorkFolderPath(), "[vexa]DSRCE.R01", 'R', 1, "RI4", 1996));
    EXPECT_FALSE(ConvertDateAttribute(nullptr, WorkFolderPath(), "[vexa]DSRCE.R01", 'R', 1, "RI5", 1996));
    EXPECT_FALSE(ConvertDateAttribute(nullptr, WorkFolderPath(), "[vexa]DSRCE.R01", 'R', 1, "RI6", 1996));
    EXPECT_EQ(ReadWorkFile("[vexa]DSRCE.R01"),
              "R-1\\ID:TAPE;\nR-1\\RI4:12-25-1996;\nR-1\\RI4:01-01-97;\nr-1\\ri4:12-25-1996;\nR-1\\RI5:bad;\n");
    EXPECT_EQ(Log(), "");
}

// Indexed codes are converted at every index: a first subcarrier that keeps its value does not stop
// the others. Groups are walked from 1 up to the first missing number.
TEST_F(IrigConversionTest, IndexedCodesChangeAtEveryIndex)
{
    WriteWorkFile("[vexa]MULT.M01", "M-1\\ID:RF1;\nM-1\\SIF2-1:FM;\nM-1\\SIF2-2:OTH;\nM-1\\SIF2-4:OTH;\n");
    WriteWorkFile("[vexa]MULT.M02", "M-2\\ID:RF2;\nM-2\\SIF2-1:OTH;\n");
    WriteWorkFile("[vexa]MULT.M04", "M-4\\ID:RF4;\nM-4\\SIF2-1:OTH;\n");
    EXPECT_TRUE(UpdateGroupsTo106_99(nullptr));
    EXPECT_EQ(ReadWorkFile("[vexa]MULT.M01"), "M-1\\ID:RF1;\nM-1\\SIF2-1:FM;\nM-1\\SIF2-2:OT;\nM-1\\SIF2-4:OT;\n");
    EXPECT_EQ(ReadWorkFile("[vexa]MULT.M02"), "M-2\\ID:RF2;\nM-2\\SIF2-1:OT;\n");
    EXPECT_EQ(ReadWorkFile("[vexa]MULT.M04"), "M-4\\ID:RF4;\nM-4\\SIF2-1:OTH;\n");
    EXPECT_TRUE(DowngradeGroupsTo106_96(nullptr));
    EXPECT_EQ(ReadWorkFile("[vexa]MULT.M01"), "M-1\\ID:RF1;\nM-1\\SIF2-1:FM;\nM-1\\SIF2-2:OTH;\nM-1\\SIF2-4:OTH;\n");
    EXPECT_FALSE(DowngradeGroupsTo106_96(nullptr));
}

// A group that cannot be rewritten is named in the error log and stays as it was; the next group is
// converted all the same.
TEST_F(IrigConversionTest, AGroupThatCannotBeRewrittenIsLoggedAndTheRestConverted)
{
    const std::string large = "T-1\\ID:RF1;\nT-1\\RF4:OTHER;\nT-1\\COM:" + std::string(6000, 'x') + ";\n";
    WriteWorkFile("[vexa]DSRCE.T01", large);
    WriteWorkFile("[vexa]DSRCE.T02", "T-2\\ID:RF2;\nT-2\\RF4:OTHER;\n");
    bool changed = false;
    {
        const test::FileSizeLimit limit(4000);
        ASSERT_TRUE(limit.Active());
        changed = UpdateGroupsTo106_99(nullptr);
    }
    EXPECT_TRUE(changed);
    EXPECT_EQ(ReadWorkFile("[vexa]DSRCE.T01"), large);
    EXPECT_EQ(ReadWorkFile("[vexa]DSRCE.T02"), "T-2\\ID:RF2;\nT-2\\RF4:OTHR;\n");
    EXPECT_EQ(Log(), "Vexa-9 Error\n\n\tA part of the file could not be converted to the new IRIG 106 edition.\n"
                     "\tThe work file of group T-1 could not be read or rewritten; its attributes were left as "
                     "they were.\n\n");
}

// Remote-terminal commands keep two indices: a third of 1 is dropped, any other pattern removed and
// named in the error log. Codes of four characters and other codes stay.
TEST_F(IrigConversionTest, BusRemoteTerminalsKeepTwoIndices)
{
    WriteWorkFile("[vexa]PCM1553.B01", "B-1\\DLN:BUS1;\nB-1\\RTRN-1-2-1:5;\nB-1\\RTRN-1-2-2:6;\nB-1\\RTRN-1-2:7;\n"
                                       "B-1\\RTRN:8;\nb-1\\rtra-1-1-1:A;\nB-1\\RSTA-1-1-1-1:9;\nB-1\\RDWC-2-3-1:4;\n"
                                       "B-1\\RSTN-3:1;\nB-1\\BNA-1:BUS;\nB-1\\RTRX-1-2-1:x;\n");
    WriteWorkFile("[vexa]PCM1553.B02", "B-2\\DLN:BUS2;\nB-2\\RTRN-1-1:1;\n");
    EXPECT_TRUE(Add106_11BusChanges(nullptr));
    EXPECT_EQ(ReadWorkFile("[vexa]PCM1553.B01"), "B-1\\DLN:BUS1;\nB-1\\RTRN-1-2:5;\nB-1\\RTRN-1-2:7;\nB-1\\RTRN:8;\n"
                                                 "b-1\\rtra-1-1:A;\nB-1\\RDWC-2-3:4;\nB-1\\BNA-1:BUS;\n"
                                                 "B-1\\RTRX-1-2-1:x;\n");
    EXPECT_EQ(ReadWorkFile("[vexa]PCM1553.B02"), "B-2\\DLN:BUS2;\nB-2\\RTRN-1-1:1;\n");
    const std::string log = Log();
    for (const char* removed : {"B-1\\RTRN-1-2-2:6;", "B-1\\RSTA-1-1-1-1:9;", "B-1\\RSTN-3:1;"})
        EXPECT_NE(log.find(FormatText("\t%s\n", removed)), std::string::npos) << removed << "\n" << log;
    EXPECT_FALSE(Add106_11BusChanges(nullptr));
}

// The subframe names of each list's filter and the lists' measurement names with their filter flags
// become one list in name order; the list of the later form, when the group has one, keeps its rows.
TEST_F(IrigConversionTest, SubframeListsOf2009BecomeOneFilterList)
{
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    const Case kCases[] = {
        {"two subframe names and two measurement names, a flag for one",
         "D-1\\DLN:L;\nD-1\\ML\\N:1;\nD-1\\SMF\\N-1:2;\nD-1\\SMF\\SMN-1-1:X1;\nD-1\\SMF\\SMN-1-2:X2;\n"
         "D-1\\MN\\N-1:2;\nD-1\\MN-1-1:X2;\nD-1\\LT-1-1:MF;\nD-1\\MN-1-2:X3;\nD-1\\MFOT-1-2:Y;\nD-1\\LT-1-2:MF;\n",
         "D-1\\DLN:L;\nD-1\\ML\\N:1;\nD-1\\MN\\N-1:2;\nD-1\\MN-1-1:X2;\nD-1\\LT-1-1:MF;\nD-1\\MN-1-2:X3;\n"
         "D-1\\LT-1-2:MF;\nD-1\\SMF\\N:3;\nD-1\\SMF\\SMN-1:X1;\nD-1\\SMF\\SMN-2:X2;\nD-1\\SMF\\SMN-3:X3;\n"
         "D-1\\SMF\\MFOT-3:Y;\n"},
        {"what lies beyond its count stays; the one list of the later form is merged",
         "D-1\\DLN:L;\nD-1\\ML\\N:1;\nD-1\\SMF\\N:1;\nD-1\\SMF\\SMN-1:A0;\nD-1\\SMF\\MFOT-1:N;\n"
         "D-1\\SMF\\N-1:1;\nD-1\\SMF\\SMN-1-1:B0;\nD-1\\SMF\\SMN-1-2:Z9;\nD-1\\MN\\N-1:1;\nD-1\\MN-1-1:A0;\n"
         "D-1\\MFOT-1-1:Y;\nD-1\\MN-1-2:C0;\nD-1\\MFOT-1-2:Y;\nD-1\\MN\\N-2:1;\nD-1\\MN-2-1:D0;\n",
         "D-1\\DLN:L;\nD-1\\ML\\N:1;\nD-1\\SMF\\SMN-1-2:Z9;\nD-1\\MN\\N-1:1;\nD-1\\MN-1-1:A0;\nD-1\\MN-1-2:C0;\n"
         "D-1\\MFOT-1-2:Y;\nD-1\\MN\\N-2:1;\nD-1\\MN-2-1:D0;\nD-1\\SMF\\N:2;\nD-1\\SMF\\SMN-1:A0;\n"
         "D-1\\SMF\\MFOT-1:Y;\nD-1\\SMF\\SMN-2:B0;\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        WriteWorkFile("[vexa]PCMMEAS.D02", c.before);
        EXPECT_FALSE(Move106_09SubframeLists(nullptr));
        // Group 2's file, numbered as group 1: only commands of its own prefix count.
        EXPECT_EQ(ReadWorkFile("[vexa]PCMMEAS.D02"), c.before);
        std::filesystem::rename(WorkFile("[vexa]PCMMEAS.D02"), WorkFile("[vexa]PCMMEAS.D01"));
        EXPECT_TRUE(Move106_09SubframeLists(nullptr));
        EXPECT_EQ(ReadWorkFile("[vexa]PCMMEAS.D01"), c.after);
        std::filesystem::remove(WorkFile("[vexa]PCMMEAS.D01"));
    }
}

}  // namespace
}  // namespace vexa
