// tests/conversion/conversion_renames_test.cpp: an editor's renames and deletes reaching the conversions.
#include "conversion/conversion_renames.h"

#include <gtest/gtest.h>

#include "conversion_fixture.h"

namespace vexa::test {
namespace {

using Changes = std::vector<MeasurementNameChange>;
using Tracked = std::vector<TrackedConversionName>;

TEST(ConversionRenames, ChangesAreFollowedFromTheNamesTheyStartAt)
{
    struct Case {
        const char* what;
        Tracked tracked;
        Changes changes;
        std::vector<std::string> finals;
    };
    const std::vector<Case> cases{
        {"chain of renames", {{"A"}}, {{"A", "B"}, {"b", "C"}}, {"C"}},
        {"rename then delete", {{"A"}}, {{"A", "B"}, {"B", ""}}, {""}},
        {"swap through a third name", {{"A"}, {"B"}}, {{"A", "T"}, {"B", "A"}, {"T", "B"}}, {"B", "A"}},
        {"a deleted name taken again by a new measurement that is renamed", {{"A"}}, {{"A", ""}, {"A", "Z"}}, {""}},
        {"a new measurement's rename passes over the tracked names", {{"A"}}, {{"NEW", "A2"}}, {"A"}},
        {"renamed onto a name another tracked one bears", {{"A"}, {"B"}}, {{"A", "B"}}, {"", "B"}},
        {"one name tracked twice is followed once", {{"A"}, {"a"}}, {{"A", "B"}}, {"B", "a"}},
        // A name tracked from change 1 on: the change before it concerns another measurement.
        {"tracked from a later change", {{"X", 1}}, {{"X", "Y"}, {"W", "X"}, {"X", "V"}}, {"V"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FollowNameChanges(c.tracked, c.changes), c.finals) << c.what;

    const Tracked tracked{{"A"}, {"B"}};
    const Changes changes{{"A", "T"}, {"B", "A"}};
    EXPECT_EQ(StoredConversionName(tracked, changes, "t"), "A");
    EXPECT_EQ(StoredConversionName(tracked, changes, "A"), "B");
    EXPECT_EQ(StoredConversionName(tracked, changes, "NEW"), "NEW");
}

class ConversionRenamesTest : public ConversionTest {};

TEST_F(ConversionRenamesTest, RenamesAndDeletesReachTheStore)
{
    Write(ConversionFileName(0), "[A]\nDCT=COE\n[B]\nDCT=NON\n[C]\nDCT=PRD\n[GONE]\nDCT=DER\n[KEEP]\nDCT=NON\n"
                                 "[TAKEN]\nDCT=NON\n[MOVER]\nDCT=COE\n[REFUSED]\nDCT=NON\n[REUSED]\nDCT=PRD\n");
    const Tracked tracked{{"A"}, {"B"}, {"C"}, {"GONE"}, {"KEEP"}, {"MOVER"}, {"REFUSED"}, {"REUSED"}};
    const Changes changes{
        {"A", "T"}, {"B", "A"}, {"T", "B"},   // swapped
        {"GONE", ""}, {"C", "GONE"},          // a deleted name given to another measurement
        {"MOVER", "TAKEN"},                   // TAKEN has its own entry (another link's measurement)
        {"REFUSED", ""},                      // the user keeps the shared conversion
        {"REUSED", ""},                       // a new measurement bears the name again
    };
    const std::vector<std::string> namesNow{"B", "A", "GONE", "KEEP", "TAKEN", "REUSED"};
    std::vector<std::string> asked;
    CarryNameChangesToConversions(tracked, changes, namesNow, [&asked](const std::string& name) {
        asked.push_back(name);
        return name != "REFUSED";
    });
    EXPECT_EQ(asked, (std::vector<std::string>{"GONE", "REFUSED"}));
    const auto type = [](const char* name) {
        std::string path;
        return FindConversionFile(name, &path) ? ReadConversionValue(name, "DCT", "", path) : std::string("-");
    };
    EXPECT_EQ(type("A"), "NON");
    EXPECT_EQ(type("B"), "COE");
    EXPECT_EQ(type("GONE"), "PRD");
    EXPECT_EQ(type("C"), "-");
    EXPECT_EQ(type("KEEP"), "NON");
    EXPECT_EQ(type("TAKEN"), "NON");
    EXPECT_EQ(type("MOVER"), "COE");
    EXPECT_EQ(type("REFUSED"), "NON");
    EXPECT_EQ(type("REUSED"), "PRD");
    EXPECT_EQ(AllNames().size(), 8U);  // no parked name left behind
}

// Two measurements shared a name and one of them is renamed: the one that kept the name keeps the
// conversion (a move would leave it without one).
TEST_F(ConversionRenamesTest, AnEntryStaysWithAMeasurementThatStillBearsTheName)
{
    Write(ConversionFileName(0), "[TEMP]\nDCT=COE\n");
    CarryNameChangesToConversions({{"TEMP"}, {"TEMP"}}, {{"TEMP", "TEMP2"}}, {"TEMP2", "TEMP"}, nullptr);
    EXPECT_EQ(AllNames(), std::vector<std::string>{"TEMP"});
}

TEST_F(ConversionRenamesTest, TheSheetOpensTheStoredEntryAndEntriesMadeForNewMeasurementsFollowTheEdit)
{
    Write(ConversionFileName(0), "[OLD]\nDCT=COE\n");
    Changes changes;
    PendingConversionNames pending(changes);
    pending.Track("OLD");
    std::vector<std::string> opened;
    const auto sheet = [&opened](const std::string& name) {
        opened.push_back(name);
        EXPECT_TRUE(CreateConversionFromDefaults(name, false));  // the sheet makes a missing entry
        return 1;
    };
    changes.emplace_back("OLD", "RENAMED");
    EXPECT_EQ(pending.Edit("RENAMED", sheet), 1);
    EXPECT_EQ(pending.Edit("FRESH", sheet), 1);   // a measurement added in the edit
    changes.emplace_back("FRESH", "FRESH2");
    EXPECT_EQ(opened, (std::vector<std::string>{"OLD", "FRESH"}));
    EXPECT_EQ(pending.StoredName("fresh2"), "FRESH");
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"OLD", "FRESH"}));

    pending.Carry({"RENAMED", "FRESH2"}, nullptr);
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"RENAMED", "FRESH2"}));
}

TEST_F(ConversionRenamesTest, CancelRemovesOnlyTheEntriesTheEditMade)
{
    Write(ConversionFileName(0), "[OLD]\nDCT=COE\n");
    Changes changes;
    PendingConversionNames pending(changes);
    pending.Track("OLD");
    const auto sheet = [](const std::string& name) { return CreateConversionFromDefaults(name, false) ? 1 : 0; };
    (void)pending.Edit("OLD", sheet);
    (void)pending.Edit("FRESH", sheet);
    pending.DropCreated();
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"OLD"}));
}

}  // namespace
}  // namespace vexa::test
