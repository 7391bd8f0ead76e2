// A translator run on the program's parser kit: a test converter reads the parsed file through the kit
// (streams, frames, measurements, their cells and conversions) and writes a listing from it.
#include "tsdk/translator_run.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/translator_kit.h"
#include "document/work_folder.h"
#include "parserkit/translator_sdk.h"
#include "platform/file_stream.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa::test {
namespace {

namespace fs = std::filesystem;

std::string ListingPath(const std::string& tmatsPath)
{
    return tmatsPath + ".lst";
}

// The cells of measurement |m| as " w/f" items and its conversion, when it has one.
std::string MeasurementLine(TranslatorSdk& sdk, int m)
{
    const std::string name = sdk.GetMeasurementNameByNumber(m);
    std::string line = "  " + name + " at";
    std::vector<int> words;
    std::vector<int> frames;
    const int cells = sdk.ListMeasurementCells(m, &words, &frames);
    for (size_t i = 0; i < static_cast<size_t>(cells); ++i)
        line += FormatText(" %d/%d", words[i], frames[i]);
    if (const std::unique_ptr<EuConversionInfo> eu = sdk.GetMeasurementEUInfo(name)) {
        line += ", " + eu->conversionType;
        for (int k = 0; k <= eu->orderOfFit; ++k)
            line += FormatText(" %g", eu->coefficients[static_cast<size_t>(k)]);
        line += " " + eu->engineeringUnits.value_or("?");
    }
    return line + "\n";
}

// The test converter: a listing of the streams to convert, written beside the TMATS file, with every
// measurement name wrapped at its end. What it cannot read goes to the log.
void ConvertToListing(UserInteraction* ui, FileStream& log, std::int32_t, const std::string& tmatsPath, std::int32_t,
                      const std::string& settingsPath, std::int32_t, ParserKit& kit)
{
    std::vector<std::uint16_t> streams;
    if (!SelectStreamsToConvert(ui, kit, streams, settingsPath)) {
        log.Write("No stream chosen.\n");
        return;
    }
    TranslatorSdk& sdk = kit.Sdk();
    FileStream out = FileStream::Open(ListingPath(tmatsPath), "w");
    WriteTranslatedFileHeader(out, ';');
    std::string text = FormatText("IRIG %s: %s\n", sdk.FormatIrigVersion().c_str(), sdk.GeneralComment().c_str());
    std::vector<std::string> names;
    for (size_t i = 0; i < streams.size(); ++i) {
        if (streams[i] == 0)
            continue;
        const int stream = static_cast<int>(i) + 1;
        const std::string link = kit.GetDataLinkName(stream);
        PcmFormatInfo info;
        int count = 0;
        if (!sdk.ParseTmatsPcmFormatInfo(stream, &info) || sdk.InitMeasurements(link, nullptr, nullptr, &count) < 0) {
            log.Write(FormatText("Stream %s left out.\n", link.c_str()));
            continue;
        }
        text += FormatText("STREAM %s (%s): %d words x %d frames of %d bits\n", link.c_str(),
                           sdk.GetMeasurementListName().c_str(), sdk.GetWordsPerMinorFrame(),
                           sdk.GetMinorFramesPerMajorFrame(), info.commonWordLength);
        for (int m = 1; m <= count; ++m) {
            text += MeasurementLine(sdk, m);
            names.push_back(sdk.GetMeasurementNameByNumber(m));
        }
    }
    out.Write(text);
    WriteWrappedList(out, names);
    out.Close();
    log.Write(FormatText("Listing of %zu measurements written.\n", names.size()));
}

class TranslatorKitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetWorkFolder();
        ASSERT_TRUE(CreateWorkFolder(nullptr, "Vexa-9"));
        SetTranslatorProgramStarter([](UserInteraction*, const std::vector<std::string>&) { return true; });
        DiscardAllProfiles();
        WriteFileBytes(tmats_, ReadFileBytes(FixturePath("tsdk/two_links.tmt")));
    }
    void TearDown() override
    {
        SetTranslatorProgramStarter({});
        std::error_code ignored;
        fs::remove_all(fs::path(TranslatorLogPath()).parent_path(), ignored);
        DiscardAllProfiles();
        RemoveWorkFolder();
    }

    // The kit's own work files left in the working folder.
    static std::vector<std::string> KitFiles()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(WorkFolderPath()))
            if (entry.path().filename().string().find("VexaTSDK_") != std::string::npos)
                names.push_back(entry.path().filename().string());
        return names;
    }

    TempDir dir_;
    std::string settings_ = dir_.File("translat.ini");
    std::string tmats_ = dir_.File("flight 12.tmt");
};

const char kFastStream[] =
    "STREAM FAST (FASTLIST): 4 words x 2 frames of 16 bits\n"
    "  TEMP at 2/1 2/2, COE -40 0.5 DEGC\n"
    "  PRESS at 4/1 4/2\n";
const char kSlowStream[] =
    "STREAM SLOW (SLOWLIST): 2 words x 1 frames of 12 bits\n"
    "  ALT at 2/1\n";

// The run makes the program's kit when the converter brings none; the converter reads it before it is reset.
TEST_F(TranslatorKitTest, TheConverterReadsTheParsedFileThroughTheKit)
{
    struct Case {
        const char* name;
        const char* settings;
        std::vector<bool> ticks;  // the user's choice of streams; empty: not asked
        std::string listing;      // after the header
        const char* logged;
    };
    const Case kCases[] = {
        {"every stream", "", {}, std::string("IRIG 106-07: Flight 12 set-up\n") + kFastStream + kSlowStream +
                                     "\n\tTEMP, PRESS, ALT\n",
         "Listing of 3 measurements written.\n"},
        {"the stream the user ticked", "[Translator]\nProcessAllStreams=0\n", {false, true},
         std::string("IRIG 106-07: Flight 12 set-up\n") + kSlowStream + "\n\tALT\n",
         "Listing of 1 measurements written.\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        DiscardAllProfiles();
        WriteFileBytes(settings_, c.settings);
        fs::remove(ListingPath(tmats_));
        FakeUserInteraction ui;
        if (!c.ticks.empty())
            ui.ExpectTicks("Select Streams To Convert", c.ticks);
        ui.Expect("Do you wish to view, save or print the conversion messages?", Answer::No);
        EXPECT_TRUE(TranslateTmatsFile(&ui, ConvertToListing, 0, settings_, 0, tmats_, 0, 0, TranslatorKitMaker({})));

        const std::string listing = ReadFileBytes(ListingPath(tmats_));
        const size_t header = listing.find("\n\n\n");
        ASSERT_NE(header, std::string::npos) << listing;
        EXPECT_EQ(listing.substr(header + 3), c.listing);
        // Only the converter wrote to the log: the file parsed cleanly.
        const std::string log = ReadFileBytes(TranslatorLogPath());
        EXPECT_EQ(log.substr(log.find("\n\n") + 2), c.logged) << log;
        EXPECT_TRUE(KitFiles().empty());
    }
}

TEST_F(TranslatorKitTest, AFileThatCannotBeOpenedIsToldAndTheConverterIsNotCalled)
{
    const std::string missing = dir_.File("missing.tmt");
    FakeUserInteraction ui;
    ui.Expect("Unable to open '" + missing + "'. Please check TMATS pathname.");
    EXPECT_FALSE(TranslateTmatsFile(&ui, ConvertToListing, 0, settings_, 0, missing, 0, 0, TranslatorKitMaker({})));
    EXPECT_FALSE(fs::exists(ListingPath(missing)));
    EXPECT_FALSE(fs::exists(TranslatorLogPath()));  // only its header: deleted
    EXPECT_TRUE(KitFiles().empty());
}

}  // namespace
}  // namespace vexa::test
