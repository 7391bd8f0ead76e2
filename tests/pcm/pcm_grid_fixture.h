// tests/pcm/pcm_grid_fixture.h: a loaded format with every location type, an ID counter, subframes and an async format.
#pragma once

#include "document/work_folder.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_d_group.h"
#include "pcm/pcm_p_group.h"
#include "pcm/pcm_test_fixture.h"
#include "platform/file_stream.h"

namespace vexa::test {

class PcmGridFixture : public PcmTest {
protected:
    // The format of every location type (20 words, 8 frames, an ID counter at word 1, subframe SUB1
    // at word 10 and the supercommutated SUB2 at words 12 and 14, both of depth 4), with an
    // asynchronous format placed at word 18 and a second name in word 2.
    static void LoadAllTypes()
    {
        Globals().documentEdition = 2007;
        ThePcmStream().dataLinkName = "LINK";
        FileStream format = OpenWorkFile(kWorkFilePcmFormat, "w", 1);
        ASSERT_TRUE(format.Write(ReadFileBytes(FixturePath("pcm/d_writer/all_types_2007.p").string())) &&
                    format.Close());
        FileStream group = OpenWorkFile(kWorkFilePcmMeasurement, "w", 1);
        ASSERT_TRUE(group.Write(ReadFileBytes(FixturePath("pcm/d_writer/all_types_2007.d").string())) &&
                    group.Close());
        ASSERT_GE(ReadPcmFormat(nullptr), 0);
        ASSERT_EQ(LoadMeasurementGroup(nullptr), 0);
        PcmStream& s = ThePcmStream();
        s.asyncFormatCount = 1;
        s.SetAsyncName(1, "ASYNCLINK");
        ASSERT_TRUE(PlaceAsyncFormatLocations(nullptr, 1, 18, {FrameTriple{1, 2, 7}}, "FW"));
        MeasurementLocation* second = AddLocationToCell(nullptr, 2, 1);
        ASSERT_NE(second, nullptr);
        second->name = "ALT2";
        second->locationType = "MF";
    }
};

}  // namespace vexa::test
