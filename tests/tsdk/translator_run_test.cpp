// The translator run with a test converter and parser kit: the log, the scratch files, the streams chosen,
// and the texts a converter writes through the framework.
#include "tsdk/translator_run.h"

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/work_folder.h"
#include "parserkit/translator_sdk.h"
#include "platform/file_stream.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa::test {
namespace {

namespace fs = std::filesystem;

// A parser kit that answers from a table and may write to the log while it parses.
class TestKit : public ParserKit {
public:
    struct Record {
        int parses = 0;
        int resets = 0;
        bool leftoverScratchWhileParsing = false;
    };
    TestKit(Record& record, std::vector<std::string> links, bool parses, std::string logText)
        : record_(record), links_(std::move(links)), parses_(parses), logText_(std::move(logText))
    {
    }
    bool ParseTmatsFile(UserInteraction*, FileStream* log, const std::string&) override
    {
        ++record_.parses;
        for (int n = 1; n <= kTranslatorScratchCount; ++n)
            record_.leftoverScratchWhileParsing |= WorkFileExists(kTranslatorScratchFile, n);
        if (log != nullptr && !logText_.empty())
            log->Write(logText_);
        return parses_;
    }
    void Reset() override { ++record_.resets; }
    int GetNumberOfPcmStreams() const override { return static_cast<int>(links_.size()); }
    std::string GetDataLinkName(int stream) const override
    {
        return stream >= 1 && stream <= GetNumberOfPcmStreams() ? links_[static_cast<size_t>(stream - 1)] : "";
    }
    TranslatorSdk& Sdk() override { return sdk_; }  // never parsed: these tests read the table only

private:
    TranslatorSdk sdk_{9};
    Record& record_;
    std::vector<std::string> links_;
    bool parses_;
    std::string logText_;
};

// What the test converter was called with.
struct ConverterCall {
    int calls = 0;
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
    std::int32_t value3 = 0;
    std::string tmatsPath;
    std::string settingsPath;
    int resetsBefore = -1;
};

class TranslatorRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetWorkFolder();
        ASSERT_TRUE(CreateWorkFolder(nullptr, "Vexa-9"));
        SetTranslatorProgramStarter([this](UserInteraction*, const std::vector<std::string>& arguments) {
            started_.push_back(arguments);
            return true;
        });
        DiscardAllProfiles();
    }
    void TearDown() override
    {
        SetTranslatorProgramStarter({});
        std::error_code ignored;
        fs::remove_all(fs::path(TranslatorLogPath()).parent_path(), ignored);
        DiscardAllProfiles();
        RemoveWorkFolder();
    }

    ParserKitMaker Kit(std::vector<std::string> links = {"Link-A"}, bool parses = true, std::string logText = "")
    {
        return [this, links, parses, logText] { return std::make_unique<TestKit>(record_, links, parses, logText); };
    }

    // A converter that records its call and writes |message| to the log and to scratch file 3.
    TranslatorConverter Converter(std::string message)
    {
        return [this, message](UserInteraction*, FileStream& log, std::int32_t v1, const std::string& tmats,
                               std::int32_t v2, const std::string& settings, std::int32_t v3, ParserKit&) {
            call_ = {call_.calls + 1, v1, v2, v3, tmats, settings, record_.resets};
            log.Write(message);
            FileStream scratch = OpenWorkFile(kTranslatorScratchFile, "w", 3);
            scratch.Write("scratch");
        };
    }

    static bool AnyScratchFile()
    {
        for (int n = 1; n <= kTranslatorScratchCount; ++n)
            if (WorkFileExists(kTranslatorScratchFile, n))
                return true;
        return false;
    }

    TempDir dir_;
    std::string settings_ = dir_.File("translat.ini");
    std::string tmats_ = dir_.File("flight test.tmt");
    TestKit::Record record_;
    ConverterCall call_;
    std::vector<std::vector<std::string>> started_;
};

TEST_F(TranslatorRunTest, ARunLogsItsHeaderCallsTheConverterAndShowsTheLogWithTheViewerAsOneArgument)
{
    WriteFileBytes(settings_, "[Translator]\nEditorName=my viewer\n");
    FakeUserInteraction ui;
    ui.Expect("Do you wish to view, save or print the conversion messages?", Answer::Yes);
    EXPECT_TRUE(TranslateTmatsFile(&ui, Converter("Frame 1 converted\n"), 11, settings_, 22, tmats_, 99, 33, Kit()));

    EXPECT_EQ(call_.calls, 1);
    EXPECT_EQ(call_.value1, 11);
    EXPECT_EQ(call_.value2, 22);
    EXPECT_EQ(call_.value3, 33);
    EXPECT_EQ(call_.tmatsPath, tmats_);
    EXPECT_EQ(call_.settingsPath, settings_);
    EXPECT_EQ(call_.resetsBefore, 0);  // the converter reads the kit before it is reset
    EXPECT_GE(record_.resets, 1);
    EXPECT_EQ(ui.Messages().at(0).caption, "You Have Messages Waiting");

    const std::string log = ReadFileBytes(TranslatorLogPath());
    const std::regex header("Vexa Translator Version 4\\.00\nDate: \\d\\d/\\d\\d/\\d{4}\nTime: \\d\\d:\\d\\d:\\d\\d\n"
                            "TMATS File: " + std::regex_replace(tmats_, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                            "\n\nFrame 1 converted\n");
    EXPECT_TRUE(std::regex_match(log, header)) << log;
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0], (std::vector<std::string>{"my viewer", TranslatorLogPath()}));
    EXPECT_FALSE(AnyScratchFile());
}

TEST_F(TranslatorRunTest, AConverterThatWritesNothingLeavesNoLogAndAsksNothing)
{
    FakeUserInteraction ui;  // any message fails the test
    EXPECT_TRUE(TranslateTmatsFile(&ui, Converter(""), 0, settings_, 0, tmats_, 0, 0, Kit()));
    EXPECT_EQ(call_.calls, 1);
    EXPECT_FALSE(fs::exists(TranslatorLogPath()));
    EXPECT_TRUE(started_.empty());
}

TEST_F(TranslatorRunTest, AFailedParseSkipsTheConverterAndOffersWhatTheParseLogged)
{
    FakeUserInteraction ui;
    ui.Expect("Do you wish to view", Answer::No);
    EXPECT_FALSE(TranslateTmatsFile(&ui, Converter("never\n"), 0, settings_, 0, tmats_, 0, 0,
                                    Kit({"Link-A"}, false, "Unable to read the file\n")));
    EXPECT_EQ(call_.calls, 0);
    const std::string log = ReadFileBytes(TranslatorLogPath());
    EXPECT_NE(log.find("\n\nUnable to read the file\n"), std::string::npos) << log;
    EXPECT_TRUE(started_.empty());
}

// Scratch files are cleared before the kit parses (asking the user about each leftover) and after the run.
TEST_F(TranslatorRunTest, ScratchFilesAreClearedBeforeAndAfterTheRun)
{
    struct Case {
        const char* name;
        Answer answer;       // to the question about the leftover
        bool runs;
    };
    const Case kCases[] = {{"leftover deleted", Answer::Yes, true}, {"leftover kept", Answer::No, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        record_ = {};
        call_ = {};
        FileStream leftover = OpenWorkFile(kTranslatorScratchFile, "w", 5);
        leftover.Write("old");
        leftover.Close();
        FakeUserInteraction ui;
        ui.Expect("VEXATRN5.TMP", c.answer);
        if (!c.runs)
            ui.Expect("Please remove this file before continuing.");
        EXPECT_EQ(TranslateTmatsFile(&ui, Converter(""), 0, settings_, 0, tmats_, 0, 0, Kit()), c.runs);
        EXPECT_EQ(record_.parses, c.runs ? 1 : 0);
        EXPECT_FALSE(record_.leftoverScratchWhileParsing);
        EXPECT_EQ(AnyScratchFile(), !c.runs);  // the converter's scratch file 3 is gone too
        (void)DeleteTranslatorTempFiles(nullptr);
    }
}

TEST_F(TranslatorRunTest, ALogThatCannotBeOpenedStopsTheRunBeforeTheParse)
{
    const std::string folder = fs::path(TranslatorLogPath()).parent_path().string();
    fs::create_directories(fs::path(folder).parent_path());
    WriteFileBytes(folder, "a file where the folder belongs");
    FakeUserInteraction ui;
    ui.Expect("Unable to open log file: '" + TranslatorLogPath() + "'.");
    EXPECT_FALSE(TranslateTmatsFile(&ui, Converter("x"), 0, settings_, 0, tmats_, 0, 0, Kit()));
    EXPECT_EQ(ui.Messages().at(0).caption, "ERROR: Unable To Open Log File");
    EXPECT_EQ(record_.parses, 0);
    fs::remove(folder);
}

TEST_F(TranslatorRunTest, TheLogViewerDefaultsToTheDesktopHandlerAndAMissingLogIsReported)
{
    struct Case {
        const char* settings;
        const char* program;
    };
    const Case kCases[] = {
        {"", "xdg-open"},
        {"[Translator]\nEditorName=notepad\n", "xdg-open"},  // settings brought from Windows
        {"[Translator]\nEditorName=\n", "xdg-open"},
        {"[Translator]\nEditorName=/opt/view it/bin/less -R\n", "/opt/view it/bin/less -R"},
    };
    FileStream log = FileStream::Open(TranslatorLogPath(), "w");
    if (!log) {
        fs::create_directories(fs::path(TranslatorLogPath()).parent_path());
        log = FileStream::Open(TranslatorLogPath(), "w");
    }
    log.Write("message\n");
    log.Close();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.settings);
        DiscardAllProfiles();
        WriteFileBytes(settings_, c.settings);
        started_.clear();
        EXPECT_TRUE(ViewTranslatorLog(nullptr, settings_));
        ASSERT_EQ(started_.size(), 1u);
        EXPECT_EQ(started_[0], (std::vector<std::string>{c.program, TranslatorLogPath()}));
    }
    fs::remove(TranslatorLogPath());
    started_.clear();
    FakeUserInteraction ui;
    ui.Expect("The Log file '" + TranslatorLogPath() + "' does not exist");
    EXPECT_FALSE(ViewTranslatorLog(&ui, settings_));
    EXPECT_TRUE(started_.empty());
}

TEST_F(TranslatorRunTest, StreamsAreAllTakenOrChosenByTheUser)
{
    struct Case {
        const char* name;
        const char* settings;
        std::vector<std::string> links;
        bool asked;
        std::vector<bool> ticks;  // the user's answer; empty: cancelled
        bool result;
        std::vector<std::uint16_t> streams;
    };
    const Case kCases[] = {
        {"all by default", "", {"A", "B", "C"}, false, {}, true, {1, 2, 3}},
        {"all when set", "[Translator]\nProcessAllStreams=1\n", {"A", "B"}, false, {}, true, {1, 2}},
        {"one stream is never asked", "[Translator]\nProcessAllStreams=0\n", {"A"}, false, {}, true, {1}},
        {"no stream", "[Translator]\nProcessAllStreams=0\n", {}, false, {}, true, {}},
        {"ticked", "[Translator]\nProcessAllStreams=0\n", {"A", "B", "C"}, true, {true, false, true}, true, {1, 0, 1}},
        {"cancelled", "[Translator]\nProcessAllStreams=0\n", {"A", "B"}, true, {}, false, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        DiscardAllProfiles();
        WriteFileBytes(settings_, c.settings);
        TestKit kit(record_, c.links, true, "");
        FakeUserInteraction ui;
        if (c.asked)
            ui.ExpectTicks("Select Streams To Convert", c.ticks, !c.ticks.empty());
        std::vector<std::uint16_t> streams = {7, 7};
        EXPECT_EQ(SelectStreamsToConvert(&ui, kit, streams, settings_), c.result);
        EXPECT_EQ(streams, c.streams);
        ASSERT_EQ(ui.TicksOffered().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            const auto& lines = ui.TicksOffered()[0];
            ASSERT_EQ(lines.size(), c.links.size());
            for (size_t i = 0; i < lines.size(); ++i) {
                EXPECT_EQ(lines[i].name, "Stream #" + std::to_string(i + 1));
                EXPECT_EQ(lines[i].value, c.links[i]);
                EXPECT_TRUE(lines[i].ticked);
            }
        }
    }
}

TEST(TranslatorOutput, WrappedListsBreakBeforeColumn65)
{
    const std::string ten(10, 'a');
    const std::string seventy(70, 'b');
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        std::string written;
    };
    const Case kCases[] = {
        {"empty", {}, ""},
        {"one line", {"one", "two", "three"}, "\n\tone, two, three\n"},
        {"wrapped", {ten, ten, ten, ten, ten, ten},
         "\n\t" + ten + ", " + ten + ", " + ten + ", " + ten + ",\n\t" + ten + ", " + ten + "\n"},
        {"long first text", {seventy, "x"}, "\n\t" + seventy + ",\n\tx\n"},
        {"percent signs pass", {"%s%d"}, "\n\t%s%d\n"},
    };
    TempDir dir;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FileStream out = FileStream::Open(dir.File("list.txt"), "w");
        EXPECT_TRUE(WriteWrappedList(out, c.texts));
        out.Close();
        EXPECT_EQ(ReadFileBytes(dir.File("list.txt")), c.written);
    }
}

TEST(TranslatorOutput, TranslatedFileHeaderIsACommentBlock)
{
    TempDir dir;
    FileStream out = FileStream::Open(dir.File("out.txt"), "w");
    EXPECT_TRUE(WriteTranslatedFileHeader(out, ';'));
    out.Close();
    const std::string rule = "; " + std::string(52, ';');
    const std::regex expected(rule + "\n;\n; This file created by the Vexa Translator Version 4\\.00\n"
                                     "; Date: \\d\\d/\\d\\d/\\d{4}\tTime: \\d\\d:\\d\\d:\\d\\d\n;\n" + rule + "\n\n\n");
    const std::string written = ReadFileBytes(dir.File("out.txt"));
    EXPECT_TRUE(std::regex_match(written, expected)) << written;
}

}  // namespace
}  // namespace vexa::test
