// Tests of the G group as its editor shows it: lists by prefix, rows, edition, write-back in place.
#include "groups/general_info.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

// Each command must start with the two characters "G\" and hold a colon, as neither is checked.
// "G\TI2:y" is split at its first colon into code "TI2" and value "y", so a value may itself
// contain colons. No ';' is passed, since the listed commands come back with one added.
GroupWorkFile Group(std::initializer_list<const char*> commands)
{
    GroupWorkFile group("G\\");
    for (const char* command : commands) {
        const std::string text(command);
        const size_t colon = text.find(':');
        group.SetText(text.substr(2, colon - 2), text.substr(colon + 1));
    }
    return group;
}

// Returns whole commands, values included, in their stored order, so comparing two results catches
// a changed value as well as a moved, added or lost command.
std::vector<std::string> Codes(const GroupWorkFile& group)
{
    std::vector<std::string> codes;
    for (const std::string& command : group.Commands())
        codes.push_back(command);
    return codes;
}

TEST(GeneralInfo, ListsSelectByPrefixAndWriteTheCode)
{
    // The values cover a match in lower case ("y"), a value no entry begins with ("Nope", giving
    // -1), a prefix match ("Top") and a 19-character name that is shown cut to 16.
    GroupWorkFile group = Group({"G\\TI2:y", "G\\TI3:Nope", "G\\SC:Top", "G\\PN:ABCDEFGHIJKLMNOPQRS"});
    GeneralInfo info = ReadGeneralInfo(group, 2009);
    EXPECT_EQ(info.preTest, 0);
    EXPECT_EQ(info.postTest, -1);
    EXPECT_EQ(info.classification, 3);
    EXPECT_EQ(info.fields[0], "ABCDEFGHIJKLMNOP");
    const std::vector<std::string> before = Codes(group);
    WriteGeneralInfo(group, info, 2009);
    EXPECT_EQ(Codes(group), before);  // nothing changed: "y", "Nope", "Top" and the long name stay
    info.classification = 1;
    info.postTest = 1;
    WriteGeneralInfo(group, info, 2009);
    // Only the two edited selections become codes. "y" keeps its spelling and the name keeps all
    // 19 characters, because their shown values did not change.
    EXPECT_EQ(Codes(group), (std::vector<std::string>{"G\\TI2:y;", "G\\TI3:N;", "G\\SC:C;",
                                                      "G\\PN:ABCDEFGHIJKLMNOPQRS;"}));
}

// The type shown follows the edition; a code the edition does not have shows "Other" and is kept.
TEST(GeneralInfo, DataSourceTypesFollowTheEdition)
{
    struct Case {
        const char* code;
        int edition;
        const char* shown;
    };
    // Pairs such as STO in 2001 and 2004, or DSS in 2007 and 2009, sit on both sides of the
    // edition that brings the type in. An unknown and an empty code both fall back to "Other".
    const Case cases[] = {
        {"RF", 1996, "RF"},      {"tap", 1996, "Tape"},  {"STO", 2001, "Other"}, {"STO", 2004, "Storage"},
        {"DSS", 2007, "Other"},  {"DSS", 2009, "Distributed Source"}, {"DRS", 2011, "Direct Source"},
        {"REP", 2009, "Reproducer"}, {"XYZ", 2011, "Other"}, {"", 2011, "Other"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataSourceTypeText(c.code, c.edition), c.shown) << c.code << " " << c.edition;

    GroupWorkFile group = Group({"G\\DSI\\N:2", "G\\DSI-1:ONE", "G\\DST-1:STO", "G\\DSI-2:TWO", "G\\DST-2:XYZ"});
    // In 2001 both STO and XYZ are shown as "Other", so the shown text alone cannot restore the
    // codes; the write has to leave an unchanged row's command as it is.
    GeneralInfo info = ReadGeneralInfo(group, 2001);
    ASSERT_EQ(info.sources.size(), 2u);
    EXPECT_EQ(info.sources[0].type, "Other");
    const std::vector<std::string> before = Codes(group);
    WriteGeneralInfo(group, info, 2001);
    EXPECT_EQ(Codes(group), before);
    // Editing the second row must write its new code without turning the first row's STO into the
    // code for "Other".
    info.sources[1].type = "Tape";
    WriteGeneralInfo(group, info, 2001);
    EXPECT_EQ(group.Text("DST-2"), "TAP");
    EXPECT_EQ(group.Text("DST-1"), "STO");
}

// Deleting a row takes its numbered commands; contacts beyond the nine shown stay, numbered on.
TEST(GeneralInfo, ContactRowsAndTheLimit)
{
    GroupWorkFile group("G\\");
    group.SetText("POC\\N", "11");
    for (int n = 1; n <= 11; ++n) {
        group.SetText(NumberedCode("POC1", n), "Name" + std::to_string(n));
        group.SetText(NumberedCode("POC4", n), "Phone" + std::to_string(n));
    }
    GeneralInfo info = ReadGeneralInfo(group, 2011);
    ASSERT_EQ(info.contacts.size(), 9u);
    ASSERT_EQ(info.unshownContacts.size(), 2u);
    // Erasing the second of nine rows leaves eight, and the two unshown contacts follow them,
    // which makes the count 10. Name3 moves to number 2, Name10 from the unshown ones to 9, and
    // Phone11 to 10.
    info.contacts.erase(info.contacts.begin() + 1);
    WriteGeneralInfo(group, info, 2011);
    EXPECT_EQ(group.Text("POC\\N"), "10");
    EXPECT_EQ(group.Text("POC1-2"), "Name3");
    EXPECT_EQ(group.Text("POC1-9"), "Name10");
    EXPECT_EQ(group.Text("POC4-10"), "Phone11");
    // After the move down, number 11 must be gone from every column, or a stale command would
    // remain beyond the count.
    EXPECT_FALSE(group.StoredValue("POC1-11").has_value());
    EXPECT_FALSE(group.StoredValue("POC4-11").has_value());

    // A missing name shows "Unknown" but is not written while the row is left alone.
    GroupWorkFile noName = Group({"G\\POC\\N:1", "G\\POC2-1:Agency"});
    GeneralInfo shown = ReadGeneralInfo(noName, 2011);
    EXPECT_EQ(shown.contacts[0].columns[0], "Unknown");
    const std::vector<std::string> before = Codes(noName);
    WriteGeneralInfo(noName, shown, 2011);
    EXPECT_EQ(Codes(noName), before);
}

TEST(GeneralInfo, DatesAreShorterIn1996)
{
    EXPECT_EQ(GeneralFieldLength(GeneralField::OriginationDate, 1996), 8);
    EXPECT_EQ(GeneralFieldLength(GeneralField::OriginationDate, 1999), 10);
    // The 16 here is the same limit that cuts the long program name in the first test.
    EXPECT_EQ(GeneralFieldLength(GeneralField::ProgramName, 1996), 16);
}

// Sources beyond the 99 shown stay when a shown row is deleted, numbered on after the rows.
TEST(GeneralInfo, SourcesBeyondTheLimitAreKept)
{
    GroupWorkFile group("G\\");
    group.SetText("DSI\\N", "101");
    for (int n = 1; n <= 101; ++n) {
        group.SetText(NumberedCode("DSI", n), "S" + std::to_string(n));
        // The last source holds "TAPE" rather than the code "TAP", so the check on DST-100 shows
        // that an unshown type is carried over as stored.
        group.SetText(NumberedCode("DST", n), n == 101 ? "TAPE" : "RF");
    }
    GeneralInfo info = ReadGeneralInfo(group, 2011);
    ASSERT_EQ(info.sources.size(), 99u);
    ASSERT_EQ(info.unshownSources.size(), 2u);
    // 98 rows remain and the two unshown sources follow as 99 and 100, so S101 ends at number 100.
    info.sources.erase(info.sources.begin());
    WriteGeneralInfo(group, info, 2011);
    EXPECT_EQ(group.Text("DSI\\N"), "100");
    EXPECT_EQ(group.Text("DSI-1"), "S2");
    EXPECT_EQ(group.Text("DSI-100"), "S101");
    EXPECT_EQ(group.Text("DST-100"), "TAPE");
    EXPECT_FALSE(group.StoredValue("DSI-101").has_value());
    EXPECT_FALSE(group.StoredValue("DST-101").has_value());
}

}  // namespace
}  // namespace vexa
