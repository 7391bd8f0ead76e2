// tests/pcm/measurement_name_registry_test.cpp: measurement names per data link: gathering, refusing, rolling back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/document_road.h"
#include "document/app_globals.h"
#include "document/links_fixture.h"
#include "pcm/measurement_name_registry.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"

namespace vexa {
namespace {

using test::FakeUserInteraction;

// Checks the registry that ties a measurement name, in any letter case, to the number of a data
// link. It is filled in one go from a loaded document by RebuildMeasurementNameRegistry, or name
// by name with RegisterMeasurementName. EndMeasurementNameEdit keeps the changes made since its
// last call when given true and rolls them back when given false, so the rollback tests commit
// their starting names first. The check for duplicates is a shared switch: while it is on, another
// link's name is refused; while it is off, the name is accepted and changes to shared names need
// the user's consent.
class MeasurementNameRegistryTest : public test::LinksTest {};

// Link 1 has no measurements; link 2 (D group) and link 3 (B group) share "Alt"; link 2 names "Speed" twice.
constexpr const char* kSharedNames =
    "G\\106:07;\nG\\DSI\\N:1;\nG\\DSI-1:Src;\nG\\DST-1:RF;\nT-1\\ID:Src;\n"
    "M-1\\ID:Src;\nM-1\\BB\\DLN:Empty;\nM-1\\SI\\N:2;\nM-1\\SI\\DLN-1:Pcm;\nM-1\\SI\\DLN-2:Bus;\n"
    "P-1\\DLN:Empty;\nP-2\\DLN:Pcm;\nP-3\\DLN:Bus;\n"
    "D-1\\DLN:Pcm;\nD-1\\MN-1-1:Speed;\nD-1\\MN1-1-1:E;\nD-1\\MN-1-2:ALT;\nD-1\\MN-1-3:speed;\n"
    "B-1\\DLN:Bus;\nB-1\\MN-1-1-1:alt;\nB-1\\MN-1-1-2:Heading;\n";

TEST_F(MeasurementNameRegistryTest, GatheringRegistersEveryLinksNamesAndReportsSharingOnce)
{
    LoadText(kSharedNames, 2007);
    FakeUserInteraction ui;
    ui.Expect("measurements with the same name, in different streams");
    EXPECT_TRUE(RebuildMeasurementNameRegistry(&ui));
    // "Speed", "Alt" and "Heading" make three. "Speed" and "speed" belong to the same link, so
    // they are one name and not a shared one.
    EXPECT_EQ(MeasurementNameCount(), 3);
    EXPECT_EQ(MeasurementNameLinkNumber("speed"), 2);
    EXPECT_EQ(MeasurementNameLinkNumber("Alt"), 2);  // the first link keeps a shared name
    EXPECT_EQ(MeasurementNameLinkNumber("HEADING"), 3);
    EXPECT_FALSE(CheckForDupMeasurements());          // turned off in memory only
    // Getting the fallback text back shows that the key was not written to the settings file.
    EXPECT_EQ(IniFile(Globals().iniPath).GetText(kSectionVexa, kKeyCheckForDupMeasurements, "unset"), "unset");
}

// The whole open: the split, the gathering, the edition, the links; the shared name is told once.
TEST_F(MeasurementNameRegistryTest, OpeningAFileWithASharedNameReportsItOnce)
{
    // ProcessTmatsFile opens a path, so the text has to be written to disk first, unlike in the
    // tests that load it directly.
    const std::string path = dir_.File("shared.tma");
    test::WriteFileBytes(path, kSharedNames);
    SetSetting("IRIGInputVersion", "2007");
    SetSetting("IRIGOutputMethod", "1");
    FakeUserInteraction ui;
    ui.Expect("measurements with the same name, in different streams");
    ASSERT_TRUE(ProcessTmatsFile(&ui, path, false, false));
    EXPECT_EQ(MeasurementNameLinkNumber("Heading"), 3);
    EXPECT_FALSE(CheckForDupMeasurements());
    (void)CloseTmatsFile(nullptr, false);
}

TEST_F(MeasurementNameRegistryTest, NoSharingLeavesTheCheckOnAndAsksNothing)
{
    LoadText("P-1\\DLN:A;\nP-2\\DLN:B;\nD-1\\DLN:A;\nD-1\\MN-1-1:X;\nD-2\\DLN:B;\nD-2\\MN-1-1:Y;\n", 2007);
    // No message is expected here, since X and Y each belong to a single link.
    FakeUserInteraction ui;
    EXPECT_TRUE(RebuildMeasurementNameRegistry(&ui));
    EXPECT_EQ(MeasurementNameCount(), 2);
    EXPECT_TRUE(CheckForDupMeasurements());
}

TEST_F(MeasurementNameRegistryTest, CancelledGatheringIsNotAComplete)
{
    LoadText(kSharedNames, 2007);
    FakeUserInteraction ui;
    // The cancel comes in the middle of the gathering. The names read up to then are dropped as
    // well, so a half-filled registry is not left behind.
    ui.CancelAfterPolls(2);
    EXPECT_FALSE(RebuildMeasurementNameRegistry(&ui));
    EXPECT_EQ(MeasurementNameCount(), 0);
}

TEST_F(MeasurementNameRegistryTest, RegisteringRefusesAnotherLinksNameWhileTheCheckIsOn)
{
    FakeUserInteraction ui;
    ASSERT_TRUE(RegisterMeasurementName(&ui, "ALT", 1));
    EXPECT_TRUE(RegisterMeasurementName(&ui, "alt", 1));  // its own link: nothing changes
    // The message quotes the spelling that was asked for, "alt", and the link that already holds
    // the name, 1.
    ui.Expect("Measurement 'alt' is already being used in stream #1");
    EXPECT_FALSE(RegisterMeasurementName(&ui, "alt", 2));
    EXPECT_FALSE(RegisterMeasurementName(nullptr, "alt", 2));  // silent without an owner
    // The second argument decides whether the setting is also saved; here it is, as the "0" in the
    // settings file shows below.
    SetCheckForDupMeasurements(false, true);
    EXPECT_TRUE(RegisterMeasurementName(&ui, "alt", 2));
    // Accepting a shared name does not move it: the link that registered it first stays the one on
    // record.
    EXPECT_EQ(MeasurementNameLinkNumber("Alt"), 1);
    EXPECT_EQ(IniFile(Globals().iniPath).GetText(kSectionVexa, kKeyCheckForDupMeasurements, ""), "0");
    // Turned on in memory without saving, so loading finds the stored "0" and switches the check
    // off again.
    SetCheckForDupMeasurements(true, false);
    LoadCheckForDupMeasurements();
    EXPECT_FALSE(CheckForDupMeasurements());
}

TEST_F(MeasurementNameRegistryTest, CancelledEditLeavesTheRegistryAsBefore)
{
    ASSERT_TRUE(RegisterMeasurementName(nullptr, "Kept", 1));
    ASSERT_TRUE(RegisterMeasurementName(nullptr, "Gone", 1));
    // Commits the two names as the state to which the next rollback returns.
    EndMeasurementNameEdit(true);
    EXPECT_TRUE(UnregisterMeasurementName("gone"));
    EXPECT_FALSE(UnregisterMeasurementName("never"));
    ASSERT_TRUE(RegisterMeasurementName(nullptr, "New", 1));
    // Allowed although the check is on, because the name was removed just before and no link holds
    // it at this point.
    ASSERT_TRUE(RegisterMeasurementName(nullptr, "Gone", 2));  // re-added under another link
    // The rollback undoes the three changes: "New" disappears and "Gone" returns to link 1 instead
    // of staying with link 2.
    EndMeasurementNameEdit(false);
    EXPECT_EQ(MeasurementNameCount(), 2);
    EXPECT_EQ(MeasurementNameLinkNumber("Gone"), 1);
    EXPECT_EQ(MeasurementNameLinkNumber("New"), 0);

    // A null name empties the whole registry. It is an edit like the others: false brings both
    // names back, and after true they stay away.
    EXPECT_TRUE(UnregisterMeasurementName(nullptr));
    EXPECT_EQ(MeasurementNameCount(), 0);
    EndMeasurementNameEdit(false);
    EXPECT_EQ(MeasurementNameCount(), 2);
    EXPECT_TRUE(UnregisterMeasurementName(nullptr));
    EndMeasurementNameEdit(true);
    EXPECT_EQ(MeasurementNameCount(), 0);
}

// A name added and removed again inside an edit (a new measurement renamed or taken back) was never there
// before the edit: the rollback does not bring it back, while a name there before comes back once.
TEST_F(MeasurementNameRegistryTest, ANameAddedAndRemovedInACancelledEditStaysAway)
{
    ASSERT_TRUE(RegisterMeasurementName(nullptr, "Before", 1));
    EndMeasurementNameEdit(true);
    ASSERT_TRUE(RegisterMeasurementName(nullptr, "Fresh", 1));
    EXPECT_TRUE(UnregisterMeasurementName("FRESH"));
    EXPECT_TRUE(UnregisterMeasurementName("Before"));
    // The name is back under link 3 when it is removed a second time. The rollback must go by its
    // state before the edit, link 1, and not by the last removal.
    ASSERT_TRUE(RegisterMeasurementName(nullptr, "Before", 3));
    EXPECT_TRUE(UnregisterMeasurementName("Before"));
    EndMeasurementNameEdit(false);
    EXPECT_EQ(MeasurementNameLinkNumber("Fresh"), 0);
    EXPECT_EQ(MeasurementNameLinkNumber("Before"), 1);
    EXPECT_EQ(MeasurementNameCount(), 1);

    // The same rule for emptying the registry at once: "Fresh" is among the names removed, but it
    // was added in this edit, so only "Before" returns.
    ASSERT_TRUE(RegisterMeasurementName(nullptr, "Fresh", 2));
    EXPECT_TRUE(UnregisterMeasurementName(nullptr));
    EndMeasurementNameEdit(false);
    EXPECT_EQ(MeasurementNameLinkNumber("Fresh"), 0);
    EXPECT_EQ(MeasurementNameCount(), 1);
}

TEST_F(MeasurementNameRegistryTest, SharedNameChangeAsksOnlyWhileTheCheckIsOff)
{
    ASSERT_TRUE(RegisterMeasurementName(nullptr, "Alt", 1));
    FakeUserInteraction ui;
    EXPECT_TRUE(ConfirmSharedNameChange(&ui, "Alt", true, 2));  // check on: never asks
    SetCheckForDupMeasurements(false, false);
    EXPECT_TRUE(ConfirmSharedNameChange(&ui, "Alt", true, 1));  // its own link
    // Link 2 asks about a name that link 1 holds, so the change reaches beyond its own link. The
    // flag picks the question: true speaks of deleting, false of renaming. The answer becomes the
    // result.
    ui.Expect("You are about to delete the EU conversions for measurement 'Alt'", Answer::No);
    EXPECT_FALSE(ConfirmSharedNameChange(&ui, "Alt", true, 2));
    ui.Expect("(Yes = rename, No = Do not alter existing EU conversions)", Answer::Yes);
    EXPECT_TRUE(ConfirmSharedNameChange(&ui, "Alt", false, 2));
}

TEST_F(MeasurementNameRegistryTest, ReadsTheNamesOfMessageLinks)
{
    LoadText("S-1\\DLN:Msg;\nS-1\\TMN-1:T1;\nS-1\\HMN-1-1:H1;\nS-1\\SMN-1-1:S1;\nS-1\\MN-1:notaname;\n", 2009);
    // The old entry shows that the list is replaced and not appended to.
    std::vector<std::string> names{"stale"};
    // The link is found although its name is spelled "Msg" in the text. Names come from the TMN,
    // HMN and SMN entries; the MN-1 entry is passed over.
    EXPECT_TRUE(ReadDataLinkMeasurementNames(nullptr, "MSG", &names));
    EXPECT_EQ(names, (std::vector<std::string>{"T1", "H1", "S1"}));
    // An empty link name fails, yet the list is still cleared, so the caller does not keep the
    // names of the link before.
    EXPECT_FALSE(ReadDataLinkMeasurementNames(nullptr, "", &names));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(ReadDataLinkMeasurementNames(nullptr, "Msg", nullptr));
}

}  // namespace
}  // namespace vexa
