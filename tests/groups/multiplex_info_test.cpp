// The M group's subcarrier rows as the multiplex editor reads and writes them.
#include "groups/multiplex_info.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

using Shown = std::array<std::string, 6>;

GroupWorkFile Group(const std::vector<std::pair<std::string, std::string>>& values)
{
    GroupWorkFile group("M-1\\");
    for (const auto& [code, value] : values)
        group.SetText(code, value);
    return group;
}

// What a row shows: completed entries, defaults for missing values by edition, the name by its type.
TEST(MultiplexRows, RowsShowCompletedEntriesAndTheirName)
{
    struct Case {
        int edition;
        std::vector<std::pair<std::string, std::string>> values;
        Shown shown;
    };
    const Case cases[] = {
        {2004, {{"SI\\N", "1"}, {"SI1-1", "1"}}, {"1", "OTHer", "NEGative", "", "OT - Other", ""}},
        {1996, {{"SI\\N", "1"}, {"SIF2-1", "OTH"}}, {"", "OTHer", "NEGative", "", "OTH - Other", ""}},
        {2004,
         {{"SI\\N", "1"}, {"SI2-1", "ANA"}, {"SI3-1", "POS"}, {"SI\\MN-1", "TEMP2"}, {"SI\\DLN-1", "L"}},
         {"", "ANAlog", "POSitive", "", "OT - Other", "TEMP2"}},
        {2004, {{"SI\\N", "1"}, {"SI2-1", "PCM"}, {"SI\\DLN-1", "LINK"}, {"SIF2-1", "CA"}},
         {"", "PCM", "NEGative", "", "CA - Constant Amplitude", "LINK"}},
        {2004, {{"SI\\N", "1"}, {"SI2-1", "xyz"}, {"SI\\DLN-1", "LINK"}}, {"", "xyz", "NEGative", "", "OT - Other", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown[1] + " " + std::to_string(c.edition));
        const GroupWorkFile group = Group(c.values);
        const FormRows rows = ReadFormRows(group, "SI\\N", MultiplexRowColumns(c.edition), kMaxMultiplexSubcarriers);
        ASSERT_EQ(rows.shown.size(), 1u);
        EXPECT_EQ(ShownSubcarrierRow(rows.shown[0]), c.shown);
    }
}

// An edited row is written with its entries' codes (three characters of the filter type in 1996) and
// its name under the code of its type; an unchanged row keeps its commands.
TEST(MultiplexRows, EditedRowsWriteCodesAndTheNameByType)
{
    struct Case {
        int edition;
        Shown edited;
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {2004, {"5", "PCM", "NEGative", "", "OT - Other", "LINK"},
         {"M-1\\SI\\N:1;", "M-1\\SI2-1:PCM;", "M-1\\SI1-1:5;", "M-1\\SI3-1:NEG;", "M-1\\SIF2-1:OT;",
          "M-1\\SI\\DLN-1:LINK;"}},
        {1996, {"", "OTHer", "NEGative", "", "OTH - Other", ""},
         {"M-1\\SI\\N:1;", "M-1\\SI2-1:OTH;", "M-1\\SI3-1:NEG;", "M-1\\SIF2-1:OTH;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition);
        GroupWorkFile group = Group({{"SI\\N", "1"}, {"SI2-1", "ANA"}, {"SI\\MN-1", "TEMP"}});
        const auto columns = MultiplexRowColumns(c.edition);
        const FormRows before = ReadFormRows(group, "SI\\N", columns, kMaxMultiplexSubcarriers);
        WriteFormRows(group, "SI\\N", columns, before, {before.shown[0]}, true);
        EXPECT_EQ(group.Commands(), (std::vector<std::string>{"M-1\\SI\\N:1;", "M-1\\SI2-1:ANA;", "M-1\\SI\\MN-1:TEMP;"}));
        WriteFormRows(group, "SI\\N", columns, before, {SubcarrierRowFromShown(c.edited)}, true);
        EXPECT_EQ(group.Commands(), c.commands);
    }
}

}  // namespace
}  // namespace vexa
