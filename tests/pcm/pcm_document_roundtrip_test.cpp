// tests/pcm/pcm_document_roundtrip_test.cpp: a TMATS file opened, its PCM link loaded, changed, committed
// and saved comes back as it was.
#include <string>

#include <gtest/gtest.h>

#include "app/document_road.h"
#include "document/tmats_save.h"
#include "pcm/pcm_stream_load.h"
#include "pcm/pcm_test_fixture.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

// Work-file lines (LF, line breaks inside values stored as 0x14 0x15) as TMATS text (CR LF).
std::string AsTmatsText(const std::string& workFile)
{
    std::string text;
    for (const char c : workFile) {
        if (c == '\n' || c == '\x15')
            text += "\r\n";
        else if (c != '\x14')
            text += c;
    }
    return text;
}

// The saved file less what every save adds: the header comment lines and, from 2009, G\FN.
std::string WithoutSaveMarks(const std::string& saved)
{
    std::string kept;
    size_t start = 0;
    while (start < saved.size()) {
        size_t end = saved.find('\n', start);
        end = end == std::string::npos ? saved.size() : end + 1;
        const std::string line = saved.substr(start, end - start);
        if (line.rfind("COMMENT:", 0) != 0 && line.rfind("G\\FN:", 0) != 0)
            kept += line;
        start = end;
    }
    return kept;
}

class PcmDocumentRoundTripTest : public PcmTest {};

TEST_F(PcmDocumentRoundTripTest, EveryLocationTypeSurvivesLoadCommitAndSave)
{
    struct Case {
        const char* stem;
        const char* revision;
    };
    for (const Case& c : {Case{"all_types_2007", "07"}, Case{"all_types_2009", "09"}, Case{"word_frame_2011", "11"}}) {
        SCOPED_TRACE(c.stem);
        const std::string input =
            "G\\106:" + std::string(c.revision) + ";\r\nG\\DSI\\N:1;\r\nG\\DSI-1:AIRBORNE;\r\nG\\DST-1:RF;\r\n"
            "T-1\\ID:AIRBORNE;\r\nM-1\\ID:AIRBORNE;\r\nM-1\\BB\\DLN:LINK;\r\n" +
            AsTmatsText(ReadFileBytes(FixturePath(std::string("pcm/d_writer/") + c.stem + ".p"))) +
            AsTmatsText(ReadFileBytes(FixturePath(std::string("pcm/d_writer/") + c.stem + ".d")));
        const std::string source = settings_.File(std::string(c.stem) + ".tma");
        const std::string saved = settings_.File(std::string(c.stem) + ".saved.tma");
        WriteFileBytes(source, input);

        FakeUserInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        ThePcmStream().changed = true;
        ASSERT_TRUE(CommitChanges(&ui));
        ASSERT_TRUE(SaveTmatsFileAs(&ui, saved));
        ExpectSameBytes(WithoutSaveMarks(ReadFileBytes(saved)), input, c.stem);
        EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
    }
}

}  // namespace
}  // namespace vexa::test
