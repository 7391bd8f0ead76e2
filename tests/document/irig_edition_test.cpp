// tests/document/irig_edition_test.cpp: edition years, revisions, gates and the edition settings.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/app_globals.h"
#include "document/error_log.h"
#include "document/irig_edition.h"
#include "document/open_save_fixture.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa {
namespace {

TEST(IrigEdition, RevisionsAndYearsConvertBothWays)
{
    struct Case { int revision; int year; };
    const Case kCases[] = {{96, 1996}, {99, 1999}, {0, 2000}, {1, 2001}, {4, 2004}, {5, 2005},
                           {7, 2007}, {9, 2009}, {11, 2011}, {95, 2095}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.revision);
        EXPECT_EQ(IrigRevToYear(c.revision), c.year);
        EXPECT_EQ(YearToIrigRev(c.year), c.revision);
    }
    // Values that are no revision pass through unchanged.
    for (int value : {97, 98, 2007, -1, 100})
        EXPECT_EQ(IrigRevToYear(value), value) << value;
}

// A year is read as four digits at least: short values give what their padded form gives.
TEST(IrigEdition, ShortYearsAreReadAsFourDigits)
{
    struct Case { int year; int revision; };
    const Case kCases[] = {{5, 5}, {150, 50}, {999, 99}, {0, 0}, {12345, 345}};
    for (const Case& c : kCases)
        EXPECT_EQ(YearToIrigRev(c.year), c.revision) << c.year;
}

TEST(IrigEdition, GatesFollowTheEditionTable)
{
    // Each gate with the editions it covers: from the first year to the last (inclusive).
    struct Gate { const char* name; bool (*has)(int); int from; int until; };
    const Gate kGates[] = {
        {"header comment", HasHeaderComment, 1999, 9999},     {"V groups", HasVendorGroups, 2004, 9999},
        {"S groups", HasMessageGroups, 2005, 9999},           {"packet telemetry", HasPacketTelemetry, 2005, 2007},
        {"BDLN/PDLN", HasTrackLinkNames, 2004, 2006},         {"CDLN", HasChannelLinkNames, 2007, 9999},
        {"message data", HasMessageDataGroups, 2009, 9999},   {"STO sources", HasStorageSources, 2004, 9999},
        {"DSS/DRS/REP", HasDistributedSources, 2009, 9999},   {"MFOT filter", HasMinorFrameFilter, 2009, 9999},
        {"frame triples", HasFrameTriples, 2011, 9999},       {"wide class I", HasWideClassOne, 2005, 9999},
        {"TF 2", HasTypeFormatTwo, 2002, 9999},               {"G\\FN", HasFileNameCommand, 2009, 9999},
        {"WDFR", HasWordFrameLocations, 2004, 9999},          {"EWP/EFP", HasEndPositions, 2009, 9999},
        {"SMF", HasFilterStatements, 2009, 9999},             {"MFOT", HasFilterOverwrite, 2009, 2010},
        {"WDFR only, TD, IDCN", HasOnlyWordFrame, 2011, 9999},
    };
    for (const Gate& gate : kGates) {
        for (const EditionInfo& edition : kEditions) {
            SCOPED_TRACE(std::string(gate.name) + " " + std::to_string(edition.year));
            EXPECT_EQ(gate.has(edition.year), edition.year >= gate.from && edition.year <= gate.until);
        }
    }
    EXPECT_EQ(kEditions.front().year, 1996);
    EXPECT_EQ(kEditions.back().year, kNewestEdition);
    for (const EditionInfo& edition : kEditions)
        EXPECT_TRUE(IsKnownEdition(edition.year)) << edition.year;
    EXPECT_FALSE(IsKnownEdition(2003));
}

TEST(IrigEdition, RecorderFilesOf106Dash06NameTheirLinksAsIn2005)
{
    // 2006 is no edition of the lists, but recorder files written as 106-06 exist.
    EXPECT_TRUE(HasTrackLinkNames(2006));
    EXPECT_FALSE(HasChannelLinkNames(2006));
}

TEST(LoadIrigSettings, RepairsBadStoredEditionAndWritesItBack)
{
    struct Case { const char* stored; const char* method; const char* output; int edition; const char* inputAfter; };
    const Case kCases[] = {
        {nullptr, nullptr, nullptr, 2011, "2011"},   // nothing stored: the newest edition, written back
        {"", "1", "2007", 2011, "2011"},
        {"2099", "1", "2007", 2011, "2011"},         // beyond the newest edition
        {"99", "1", "2007", 1999, "99"},             // a two-digit revision is accepted as it is
        {"2007", "1", "2009", 2007, "2007"},
        {"2007", "2", "2009", 2009, "2007"},         // method 2: the fixed output edition
        {"2007", "2", "3000", 2011, "2007"},         // a repaired output edition
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        test::TempDir dir;
        IniFile ini(dir.File("vexa.ini"));
        if (c.stored)
            ini.WriteText(kSectionVexa, kKeyIrigInputVersion, c.stored);
        if (c.method)
            ini.WriteText(kSectionVexa, kKeyIrigOutputMethod, c.method);
        if (c.output)
            ini.WriteText(kSectionVexa, kKeyIrigOutputVersion, c.output);
        AppGlobals globals;
        LoadIrigSettings(ini, globals);
        EXPECT_EQ(globals.documentEdition, c.edition);
        EXPECT_EQ(ini.GetText(kSectionVexa, kKeyIrigInputVersion, "?"), c.inputAfter);
        EXPECT_NE(ini.GetText(kSectionVexa, kKeyIrigOutputVersion, ""), "");
    }
}

using GetTmatsFileVersionTest = test::DocumentTest;

// The edition of a split file from its G\106, with the settings' assumed and fixed editions.
TEST_F(GetTmatsFileVersionTest, ReadsG106AndLogsWhatItCannotUse)
{
    struct Case {
        const char* name;
        const char* g106;        // null: the G group has no G\\106
        const char* inputVersion;
        const char* method;
        int fileEdition;
        int workEdition;
        std::vector<const char*> logged;  // parts of the error log; none: the log stays empty
    };
    const Case kCases[] = {
        {"two digits", "07", nullptr, nullptr, 2007, 2007, {}},
        {"one digit", "7", nullptr, nullptr, 2007, 2007, {}},
        {"1999", "99", nullptr, nullptr, 1999, 1999, {}},
        {"not in the edition list", "06", nullptr, nullptr, 2006, 2006, {}},
        {"1996 is older than the oldest readable", "96", "2004", nullptr, 2004, 2004,
         {"Error Reading TMATS File - (Vexa Error #442)", "(G\\106:96;)", "(106-04)"}},
        {"97", "97", nullptr, nullptr, 2011, 2011, {"(Vexa Error #442)", "(G\\106:97;)", "(106-11)"}},
        {"no number", "ab", "2009", nullptr, 2009, 2009, {"(Vexa Error #442)", "(G\\106:ab;)", "(106-09)"}},
        {"newer than the newest edition", "13", "2004", nullptr, 2011, 2011,
         {"Error Reading TMATS File - (Vexa Error #443)", "this is a 106-13", "as a 106-11 file"}},
        {"longer than two characters is cut (to 20)", "2007", nullptr, nullptr, 2011, 2011,
         {"'G\\106:2007;'", "(Vexa Error #443)", "this is a 106-20"}},
        {"no G\\106", nullptr, "2005", nullptr, 2005, 2005, {}},
        {"method 2 works in the fixed edition", "11", nullptr, "2", 2011, 2009, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        DeleteWorkFiles(nullptr, "%s", kErrorLogName);
        WriteWorkFile(kWorkFileGeneral, std::string("G\\PN:Program;\n") +
                                            (c.g106 ? std::string("G\\106:") + c.g106 + ";\n" : std::string()) +
                                            "G\\DSI\\N:1;\n");
        IniFile ini(Globals().iniPath);
        ini.WriteText(kSectionVexa, kKeyIrigInputVersion, c.inputVersion ? c.inputVersion : "2011");
        ini.WriteText(kSectionVexa, kKeyIrigOutputMethod, c.method ? c.method : "1");
        ini.WriteText(kSectionVexa, kKeyIrigOutputVersion, "2009");
        Reader().SetLog(WorkFile(kErrorLogName));
        int fileEdition = 0;
        EXPECT_EQ(GetTmatsFileVersion(nullptr, ini, fileEdition), c.workEdition);
        Reader().SetLog("");
        EXPECT_EQ(fileEdition, c.fileEdition);
        const std::string log = ReadWorkFile(kErrorLogName);
        if (c.logged.empty()) {
            EXPECT_EQ(log, "");
        }
        for (const char* part : c.logged)
            EXPECT_NE(log.find(part), std::string::npos) << part << " not in:\n" << log;
    }
}

TEST_F(GetTmatsFileVersionTest, WithoutGeneralWorkFileTheAssumedEditionHolds)
{
    IniFile ini(Globals().iniPath);
    ini.WriteText(kSectionVexa, kKeyIrigInputVersion, "99");
    int fileEdition = 0;
    EXPECT_EQ(GetTmatsFileVersion(nullptr, ini, fileEdition), 1999);
    EXPECT_EQ(fileEdition, 1999);
}

}  // namespace
}  // namespace vexa
