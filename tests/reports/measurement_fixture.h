// tests/reports/measurement_fixture.h: a small PCM format with measurements, conversions and an EU comment.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "conversion/conversion_store.h"
#include "conversion/eu_comments.h"
#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "reports/measurement_report.h"
#include "reports/report_fixture.h"

namespace vexa::test {

// Four minor frames of six words: the ID counter SFID at word 1 (8 bits), ALT at word 2, subframe SUB
// (depth 2) at words 3 and 5 with TEMP in row 1 of both and PRES in row 2 of word 3, and BETA and ALPHA
// sharing word 4. ALT has a coefficient conversion and the EU comment "Sensor", TEMP a discrete one,
// PRES a pair set.
class MeasurementReportTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        Globals().documentEdition = 2007;
        Globals().currentFile = "/data/f.tmt";
        PcmStream& s = ThePcmStream();
        s.dataLinkName = "LINK";
        s.commonWordLength = 16;
        s.minorFrameCount = 4;
        ASSERT_TRUE(s.SetWordsPerMinorFrame(nullptr, 6, true));
        s.SetFwpType(0, kFwpSyncPattern);
        ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
        IdCounterDefinition& counter = s.idCounters[0];
        counter.name = "SFID";
        counter.counterLength = "8";
        counter.subframes.push_back(SubframeDefinition{"SUB", 0, "NO", "NA", "", "2"});
        for (int fwp : {3, 5}) {
            s.SetFwpType(fwp, kFwpSubframeColumn);
            s.SetFwpIdCounterIndex(fwp, 0);
            s.SetFwpSubframeIndex(fwp, 0);
            ASSERT_TRUE(s.AllocateFwpRows(nullptr, fwp));
        }
        Place(2, 1, "ALT", "MF", "FW", "OD");
        Place(3, 1, "TEMP", "SF", "11110000", "");
        Place(3, 2, "PRES", "SF", "101", "");
        Place(4, 1, "BETA", "MF", "1111111100000000", "");
        Place(4, 1, "ALPHA", "MF", "1111111100000000", "");
        Place(5, 1, "TEMP", "SF", "11110000", "");
        ASSERT_TRUE(StoreEuCommentEntries(Globals().iniPath, {{"Yes", "Yes", "Sensor", ""}, {"Yes", "No", "Hidden", ""}}));
        Convert("ALT", {{"DCT", "COE"}, {"MN1", "Altitude"}, {"MN3", "ft"}, {"CO", "2"}, {"CO-1", "1.5"},
                        {"CO-2", "0.25"}, {"COM", "Sensor: K-type"}});
        Convert("TEMP", {{"DCT", "DIS"}, {"DICC-1", "0"}, {"DICP-1", "OFF"}});
        Convert("PRES", {{"DCT", "PRS"}, {"PS\\N", "2"}, {"PS1", "N"}, {"PS3-1", "0"}, {"PS4-1", "10"},
                         {"PS3-2", "100"}, {"PS4-2", "20"}});
    }

    static void Place(int fwp, int frame, const char* name, const char* type, const char* mask, const char* parity)
    {
        MeasurementLocation* record = AddLocationToCell(nullptr, fwp, frame);
        ASSERT_NE(record, nullptr);
        record->name = name;
        record->locationType = type;
        record->bitMask = mask;
        record->parity = parity;
    }
    static void Convert(const std::string& name, std::initializer_list<std::pair<const char*, const char*>> keys)
    {
        std::string path;
        (void)FindConversionFile(name, &path);
        for (const auto& [key, value] : keys)
            ASSERT_TRUE(WriteConversionValue(name, key, value, path));
        ASSERT_TRUE(FlushProfile(path));
    }
    /// The field list with the entries |entries| (from 1) selected.
    static MeasurementFieldList Fields(std::initializer_list<int> entries, int sort = 0)
    {
        MeasurementFieldList list = BuildMeasurementFieldList(false);
        for (int entry : entries)
            list.selected[static_cast<std::size_t>(entry - 1)] = true;
        list.sort = sort;
        list.sortText = MeasurementSortEntries(false)[static_cast<std::size_t>(sort)];
        return list;
    }
};

}  // namespace vexa::test
