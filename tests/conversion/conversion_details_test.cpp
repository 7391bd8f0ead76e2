// tests/conversion/conversion_details_test.cpp: the type-specific values read from and saved into the scratch,
// and what the C groups then say.
#include "conversion/conversion_details.h"

#include <functional>

#include "conversion/conversion_edit.h"
#include "conversion/conversion_pages.h"
#include "conversion_fixture.h"

namespace vexa::test {
namespace {

class ConversionDetailsTest : public ConversionTest {
protected:
    void Load(int edition)
    {
        Globals().documentEdition = edition;
        WriteScratch(ReadFileBytes(FixturePath("conversion/many_groups.scratch")));
        ASSERT_TRUE(LoadConversionStore(nullptr, edition));
    }
    // Reads the values of the stored type, lets |change| act on them, saves and commits.
    void Edit(const std::string& name, int edition, const std::function<void(ConversionDetails&)>& change)
    {
        ASSERT_TRUE(BeginConversionEdit(nullptr, name, nullptr));
        std::string path;
        ASSERT_TRUE(FindConversionFile(name, &path));
        ConversionDetails details;
        ASSERT_TRUE(ReadConversionDetails(name, ReadConversionValue(name, "DCT", "", path), edition, false, &details));
        if (change)
            change(details);
        ASSERT_TRUE(SaveConversionDetails(name, edition, details));
        ASSERT_TRUE(CommitConversionEdit(name));
        EndConversionEdit(name);
    }
};

// Every conversion with type-specific values, read and saved without a change: the C groups written
// afterwards are those written before, in the newest and the oldest edition.
TEST_F(ConversionDetailsTest, ValuesSavedWithoutAChangeWriteTheSameGroups)
{
    for (const int edition : {2011, 1996}) {
        SCOPED_TRACE(edition);
        Load(edition);
        const std::string before = WrittenGroups();
        int edited = 0;
        for (const std::string& name : AllNames()) {
            std::string path;
            ASSERT_TRUE(FindConversionFile(name, &path));
            if (!HasConversionDetails(ReadConversionValue(name, "DCT", "", path), edition))
                continue;
            SCOPED_TRACE(name);
            Edit(name, edition, nullptr);
            ++edited;
        }
        EXPECT_GE(edited, 10);
        EXPECT_EQ(WrittenGroups(), before);
        for (long n = CountConversionFiles(Folder()) - 1; n >= 0; --n)
            std::filesystem::remove(StorePath(n));
        DiscardAllProfiles();
    }
}

// Types with values by edition; what is read, with the shown defaults.
TEST_F(ConversionDetailsTest, ReadShowsTheStoredValuesAndDefaults)
{
    EXPECT_TRUE(HasConversionDetails("PRS - Pair Sets", 2011));
    EXPECT_FALSE(HasConversionDetails("NPC", 2005));
    EXPECT_TRUE(HasConversionDetails("NPC", 2007));
    EXPECT_FALSE(HasConversionDetails("SP ", 2011));
    EXPECT_FALSE(HasConversionDetails("NON", 2011));
    Load(2011);
    ASSERT_TRUE(BeginConversionEdit(nullptr, "HYD_PRESS", nullptr));
    ConversionDetails d;
    ASSERT_TRUE(ReadConversionDetails("HYD_PRESS", "PRS", 2011, false, &d));
    EXPECT_EQ(d.fitDefined, "Y");
    EXPECT_EQ(d.order, "2");
    EXPECT_EQ(d.pairs, (std::vector<DetailRow>{{"0", "-15.0"}, {"2048", "100.0"}, {"4095", "215.0"}}));
    EndConversionEdit("HYD_PRESS");
    // A count far beyond the keys is bounded by them; missing values show "??".
    DiscardAllProfiles();
    Write(kConversionScratch, "[BIG]\nDCT=PRS\nPS\\N=2000000000\nPS3-1=5\n");
    ASSERT_TRUE(ReadConversionDetails("BIG", "PRS", 2011, true, &d));
    EXPECT_EQ(d.fitDefined, "Y");
    EXPECT_EQ(d.order, "1");
    ASSERT_EQ(d.pairs.size(), 3u);
    EXPECT_EQ(d.pairs[0], (DetailRow{"5", "??"}));
    // A coefficient conversion without keys: offset 0.0 and one coefficient 1.0.
    DiscardAllProfiles();
    Write(kConversionScratch, "[C]\nDCT=COE\n");
    ASSERT_TRUE(ReadConversionDetails("C", "COE", 2011, false, &d));
    EXPECT_EQ(d.offset, "0.0");
    EXPECT_EQ(d.coefficients, (std::vector<std::string>{"1.0"}));
}

// One change per type and the C group then written: exactly that change.
TEST_F(ConversionDetailsTest, TheWrittenGroupHoldsExactlyTheChange)
{
    struct Case {
        const char* name;
        std::function<void(ConversionDetails&)> change;
        const char* removed;  // lines of the written group, "|" between them
        const char* added;
    };
    const Case cases[] = {
        {"HYD_PRESS", [](ConversionDetails& d) { d.pairs.erase(d.pairs.begin() + 1); d.order = "1"; },
         "PS\\N:3;|PS2:2;|PS3-2:2048;|PS4-2:100.0;|PS3-3:4095;|PS4-3:215.0;",
         "PS\\N:2;|PS2:1;|PS3-2:4095;|PS4-2:215.0;"},
        {"ENG_COE", [](ConversionDetails& d) { d.coefficients.push_back("0.25"); d.offset = "2.0"; },
         "CO\\N:2;|CO:1.0;", "CO\\N:3;|CO:2.0;|CO-3:0.25;"},
        {"NEG_POWERS", [](ConversionDetails& d) { d.fromPairSet = "Yes"; }, "NPC1:N;", "NPC1:Y;"},
        {"DERIVED_SUM", [](ConversionDetails& d) { d.measurands.pop_back(); d.algorithm = "X*2"; },
         "DP\\N:2;|DP-2:HYD_PRESS;|DPA:X+Y;", "DP\\N:1;|DPA:X*2;"},
        // A row without an event is left out and the later rows move up.
        {"GEAR_STATE", [](ConversionDetails& d) { d.events.insert(d.events.begin(), DetailRow{"7", ""}); d.events[2][1] = "DOWN"; },
         "DICP-2:GEAR DOWN;", "DICP-2:DOWN;"},
        {"BUS_TIME", [](ConversionDetails& d) { d.timeWord = "Low Order Time"; }, "BTM:M;", "BTM:L;"},
        {"COCKPIT_VOICE", [](ConversionDetails& d) { d.encoding = "OTHR"; d.description = ""; },
         "VOI\\E:CVSD;|VOI\\D:intercom audio;", "VOI\\E:OTHR;"},
        {"OTHER_1", [](ConversionDetails& d) { d.other = "lookup in table 8"; }, "OTH:lookup in table 7;",
         "OTH:lookup in table 8;"},
    };
    Load(2011);
    const auto split = [](const char* text) {
        std::set<std::string> lines;
        std::string all = text;
        for (size_t start = 0; start <= all.size() && !all.empty();) {
            size_t end = all.find('|', start);
            end = end == std::string::npos ? all.size() : end;
            lines.insert(all.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = WrittenGroups();
        Edit(c.name, 2011, c.change);
        const std::string after = WrittenGroups();
        // The lines of both texts without their group prefix, compared as sets of the group's lines.
        const auto lines = [&](const std::string& text) {
            std::multiset<std::string> set;
            std::string group;
            size_t start = 0;
            while (start < text.size()) {
                size_t end = text.find('\n', start);
                end = end == std::string::npos ? text.size() : end;
                std::string line = text.substr(start, end - start);
                start = end + 1;
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                const size_t slash = line.find('\\');
                if (slash == std::string::npos)
                    continue;
                if (line.substr(slash + 1) == std::string("DCN:") + c.name + ";")
                    group = line.substr(0, slash);
                set.insert(line);
            }
            std::multiset<std::string> mine;
            for (const std::string& line : set)
                if (line.rfind(group + "\\", 0) == 0)
                    mine.insert(line.substr(group.size() + 1));
            return std::make_pair(mine, set.size() - mine.size());
        };
        const auto [was, othersBefore] = lines(before);
        const auto [now, othersAfter] = lines(after);
        EXPECT_EQ(othersAfter, othersBefore);
        std::set<std::string> removed, added;
        for (const std::string& line : was)
            if (now.count(line) == 0)
                removed.insert(line);
        for (const std::string& line : now)
            if (was.count(line) == 0)
                added.insert(line);
        EXPECT_EQ(removed, split(c.removed));
        EXPECT_EQ(added, split(c.added));
    }
}

// The update file written by the save after one edit (pages and type values, as the sheet's OK saves
// them) of each type: pair sets and coefficients give their entry (golden files written from the
// update-file rules: the pairs as a table, the coefficients from the highest power down to the offset);
// the other types give none, so the file stays empty.
TEST_F(ConversionDetailsTest, TheUpdateFileAfterAnEditOfEachType)
{
    struct Case {
        const char* name;
        std::function<void(ConversionDetails&)> change;
        const char* golden;  // null: an empty update file
    };
    const Case cases[] = {
        {"HYD_PRESS", [](ConversionDetails& d) { d.pairs[1][1] = "101.5"; }, "conversion/update_after_pair_set_edit.golden"},
        {"ENG_COE", [](ConversionDetails& d) { d.coefficients[0] = "2.5"; }, "conversion/update_after_coefficient_edit.golden"},
        {"NEG_POWERS", [](ConversionDetails& d) { d.coefficients[0] = "4.5"; }, nullptr},
        {"DERIVED_SUM", [](ConversionDetails& d) { d.algorithm = "X-Y"; }, nullptr},
        {"GEAR_STATE", [](ConversionDetails& d) { d.indicators = "2"; }, nullptr},
        {"BUS_TIME", [](ConversionDetails& d) { d.timeWord = "H"; }, nullptr},
        {"PCM_TIME", [](ConversionDetails& d) { d.timeWord = "H"; }, nullptr},
        {"COCKPIT_VOICE", [](ConversionDetails& d) { d.description = "crew"; }, nullptr},
        {"HUD_VIDEO", [](ConversionDetails& d) { d.description = "hud"; }, nullptr},
        {"OTHER_1", [](ConversionDetails& d) { d.other = "x"; }, nullptr},
    };
    Load(2011);
    const std::string update = settings_.File("update.txt");
    SetSetting("EnableUpd", "1");
    SetSetting("UpdPath", update);
    SetSetting("UpdAppend", "0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(BeginConversionEdit(nullptr, c.name, nullptr));
        ConversionPageValues pages;
        ASSERT_TRUE(ReadConversionPageValues(c.name, 2011, true, &pages));
        ConversionDetails details;
        std::string path;
        ASSERT_TRUE(FindConversionFile(c.name, &path));
        ASSERT_TRUE(ReadConversionDetails(c.name, ReadConversionValue(c.name, "DCT", "", path), 2011, false, &details));
        c.change(details);
        ASSERT_TRUE(SaveConversionDetails(c.name, 2011, details));
        ASSERT_TRUE(SaveDataConversionPages(nullptr, c.name, 2011, pages));
        ASSERT_TRUE(CommitConversionEdit(c.name));
        EndConversionEdit(c.name);
        (void)WrittenGroups();
        FinishConversionSave(nullptr, true);
        std::string text = ReadFileBytes(update);
        const std::string mark = "Editor. Date: ";
        const std::size_t at = text.find(mark);
        if (at != std::string::npos)
            text = text.substr(0, at + mark.size()) + "<stamp>" + text.substr(text.find("\r\n", at));
        if (c.golden != nullptr)
            ExpectMatchesGolden(text, c.golden);
        else
            EXPECT_EQ(text, "");
    }
}

// 20,000 conversions in the form of the generated test files (one first-order coefficient conversion per
// measurement): every one saved as the sheet's OK saves it without a change gives back the same C groups.
TEST_F(ConversionDetailsTest, TwentyThousandConversionsSavedUnchangedWriteTheSameGroups)
{
    constexpr int kCount = 20000;
    std::string text;
    text.reserve(kCount * 200);
    for (int j = 1; j <= kCount; ++j) {
        const std::string p = "C-" + std::to_string(j) + "\\";
        text += p + "DCN:ENG1_M" + std::to_string(j) + ";\n";
        text += p + "MN1:ENGINE 1 SENSOR " + std::to_string(j) + ";\n";
        text += p + "MN2:" + std::to_string(j % 3 * 5) + ";\n";
        text += p + "MN3:" + (j % 2 ? "PSI" : "DEG C") + ";\n";
        text += p + "BFM:UNS;\n";
        text += p + "DCT:COE;\n";
        text += p + "CO\\N:1;\n";
        text += p + "CO:" + std::to_string(j % 100) + ".25;\n";
        text += p + "CO-1:0.00" + std::to_string(j % 10 + 1) + ";\n";
    }
    Globals().documentEdition = 2011;
    WriteScratch(text);
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    const std::string before = WrittenGroups();
    const std::vector<std::string> names = AllNames();
    ASSERT_EQ(names.size(), static_cast<size_t>(kCount));
    for (const std::string& name : names) {
        ASSERT_TRUE(BeginConversionEdit(nullptr, name, nullptr)) << name;
        ConversionPageValues pages;
        ASSERT_TRUE(ReadConversionPageValues(name, 2011, true, &pages)) << name;
        ConversionDetails details;
        ASSERT_TRUE(ReadConversionDetails(name, "COE", 2011, false, &details)) << name;
        ASSERT_TRUE(SaveConversionDetails(name, 2011, details)) << name;
        ASSERT_TRUE(SaveDataConversionPages(nullptr, name, 2011, pages)) << name;
        ASSERT_TRUE(CommitConversionEdit(name)) << name;
        EndConversionEdit(name);
    }
    EXPECT_EQ(WrittenGroups(), before);
}

// Pasted columns: lines paired up to the shorter column, blank lines dropped with their partner, the first
// value that is no number named by its row and column.
TEST(ParseImportedPairSetsTest, PairsLinesAndNamesTheFirstBadValue)
{
    struct Case {
        const char* tm;
        const char* eu;
        bool ok;
        std::vector<DetailRow> pairs;
        int badRow;
        char badColumn;
    };
    const Case cases[] = {
        {"0\r\n10\r\n20", "1.5\n2.5\n3.5\n4.5", true, {{"0", "1.5"}, {"10", "2.5"}, {"20", "3.5"}}, 0, 0},
        {" 1 \n\n3\t", "7\n8\n9", true, {{"1", "7"}, {"3", "9"}}, 0, 0},
        {"0\nten\n20", "1\n2\n3", false, {}, 2, 'X'},
        {"0\n1", "1\nx", false, {}, 2, 'Y'},
        {"", "1", false, {}, 0, 0},
        {"\n\n", "1\n2", false, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tm);
        ImportedPairSets out;
        EXPECT_EQ(ParseImportedPairSets(c.tm, c.eu, &out), c.ok);
        EXPECT_EQ(out.pairs, c.pairs);
        EXPECT_EQ(out.badRow, c.badRow);
        EXPECT_EQ(out.badColumn, c.badColumn);
    }
}

}  // namespace
}  // namespace vexa::test
