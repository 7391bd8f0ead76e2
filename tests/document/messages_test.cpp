// tests/document/messages_test.cpp: the checked printf formatter and the numbered message boxes.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/messages.h"
#include "support/fake_user_interaction.h"

namespace vexa {
namespace {

// Collects the formatter's problem reports for the life of a test.
class FormatProblemRecorder {
public:
    FormatProblemRecorder()
        : previous_(SetFormatProblemHook([this](const FormatProblem& p) { problems.push_back(p); }))
    {
    }
    ~FormatProblemRecorder() { SetFormatProblemHook(previous_); }
    std::vector<FormatProblem> problems;

private:
    FormatProblemHook previous_;
};

struct FormatCase {
    const char* name;
    const char* format;
    std::vector<FormatArg> args;
    std::string expected;
    int problems;
};

TEST(FormatMessageArgs, RendersConversionsAsPrintfWould)
{
    const std::string kLong = "text";
    const FormatCase kCases[] = {
        {"decimal", "n=%d", {42}, "n=42", 0},
        {"two digits", "106-%2.2d", {7}, "106-07", 0},
        {"long decimal", "line #%ld", {12}, "line #12", 0},
        {"unsigned of negative", "%u", {-1}, "4294967295", 0},
        {"hex of negative int", "%x", {-1}, "ffffffff", 0},
        {"hex long", "%lX", {-1L}, "FFFFFFFFFFFFFFFF", 0},
        {"short cut", "%hd", {70000}, "4464", 0},
        {"char", "[%c]", {'A'}, "[A]", 0},
        {"flags and width", "[%-5d|%+d|%05d]", {3, 4, 42}, "[3    |+4|00042]", 0},
        {"star width", "[%*d]", {5, 42}, "[   42]", 0},
        {"negative star width", "[%*d]", {-4, 1}, "[1   ]", 0},
        {"fixed", "%.2f", {3.14159}, "3.14", 0},
        {"exponent and general", "%e %g", {1500.0, 0.5}, "1.500000e+03 0.5", 0},
        {"text padded", "[%-6s][%6s]", {"ab", kLong}, "[ab    ][  text]", 0},
        {"text precision", "%.3s", {std::string_view("abcdef")}, "abc", 0},
        {"null text", "%s", {static_cast<const char*>(nullptr)}, "(null)", 0},
        {"percent", "100%% of %d", {5}, "100% of 5", 0},
        {"text argument is never a format", "%s", {"%s%n%d"}, "%s%n%d", 0},
        {"text for %d", "a %d b", {"x"}, "a <?%d?> b", 1},
        {"integer for %s", "%s", {5}, "<?%s?>", 1},
        {"integer for %f", "%f", {5}, "<?%f?>", 1},
        {"double for %d", "%d", {2.5}, "<?%d?>", 1},
        {"missing argument", "%d and %d", {1}, "1 and <?%d?>", 1},
        {"unused argument", "%d", {1, 2}, "1", 1},
        {"percent at the end", "50 %", {}, "50 <?%?>", 1},
        {"unfinished at the end", "x %-5", {1}, "x <?%-5?>", 2},
        {"%n refused", "a%n", {1}, "a<?%n?>", 2},
        {"%p refused", "%p", {}, "<?%p?>", 1},
        {"wide char refused", "%ls", {"x"}, "<?%ls?>", 2},
        {"huge width refused", "%99999d", {1}, "<?%99999d?>", 2},
        {"star needs an integer", "%*d", {"x", 1}, "<?%*d?>", 2},
    };
    for (const FormatCase& c : kCases) {
        SCOPED_TRACE(c.name);
        FormatProblemRecorder recorder;
        EXPECT_EQ(FormatMessageArgs(c.format, c.args), c.expected);
        EXPECT_EQ(static_cast<int>(recorder.problems.size()), c.problems);
    }
}

TEST(FormatMessageArgs, ReportsWhereTheProblemIs)
{
    FormatProblemRecorder recorder;
    EXPECT_EQ(FormatMessageText("ok %d, bad %s", 1, 2), "ok 1, bad <?%s?>");
    ASSERT_EQ(recorder.problems.size(), 1u);
    EXPECT_EQ(recorder.problems[0].format, "ok %d, bad %s");
    EXPECT_EQ(recorder.problems[0].offset, 11u);
}

// A fake that is also the program-wide interaction while it lives (boxes without an owner).
class MessageBoxTest : public ::testing::Test {
protected:
    void TearDown() override { SetApplicationUserInteraction(nullptr); }
    test::FakeUserInteraction ui;
};

TEST_F(MessageBoxTest, PositiveNumberShowsPrefixEmptyLineAndFormattedText)
{
    ui.Expect("line #12", Answer::Yes);
    EXPECT_EQ(DisplayErrorMessage(&ui, 157, kCaptionErrorReadingTmats, kButtonsYesNo | kIconStop, 12), Answer::Yes);
    ASSERT_EQ(ui.Messages().size(), 1u);
    const auto& shown = ui.Messages()[0];
    EXPECT_EQ(shown.caption, "Error Reading TMATS File");
    EXPECT_EQ(shown.text, "Vexa Error #157\n\nIllegal or partial command detected at the end of the file. "
                          "Last line read was line #12. Operation aborted.");
    EXPECT_EQ(shown.style, kButtonsYesNo | kIconStop);
}

TEST_F(MessageBoxTest, NegativeNumberShowsTheTextAlone)
{
    ui.Expect("106-07 file");
    DisplayErrorMessage(&ui, -441, kCaptionVexa, kIconInformation, 7);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, "The current TMATS file is a 106-07 file.\n\nThis TMATS file is already open "
                                     "and changed. Please save the current TMATS file, or close the TMATS file "
                                     "before changing the version number.");
    EXPECT_EQ(ui.Messages()[0].caption, "Vexa-9");
}

TEST_F(MessageBoxTest, MissingNumbersShowTheFixedTexts)
{
    struct Case {
        int message;
        int caption;
    };
    for (const Case c : {Case{3, 78}, Case{-3, 78}, Case{0, 78}, Case{INT_MIN, 78}, Case{159, 120}}) {
        SCOPED_TRACE(c.message);
        ui.Expect("");
        FormatProblemRecorder recorder;
        DisplayErrorMessage(&ui, c.message, c.caption, kIconStop, 1, "unused");
        const auto& shown = ui.Messages().back();
        if (c.message == 159) {
            EXPECT_EQ(shown.text, "Vexa Error #159\n\nINTERNAL ERROR: Unable to display dialog");
            EXPECT_EQ(shown.caption, "<internal error: String not found>");
            EXPECT_EQ(recorder.problems.size(), 1u);  // both arguments unused
        } else {
            EXPECT_EQ(shown.text, "<Internal error: String not found>");
            EXPECT_EQ(shown.caption, "Vexa-9 Error");
            EXPECT_TRUE(recorder.problems.empty());
        }
    }
}

TEST_F(MessageBoxTest, UserTextInCaptionOrArgumentIsNotAFormat)
{
    ui.Expect("file: '50%d.tma'");
    DisplayErrorMessageCaption(&ui, -158, "Saving 100%s", kIconStop, "50%d.tma");
    EXPECT_EQ(ui.Messages()[0].caption, "Saving 100%s");
    ui.Expect("Please enter a pathname for 50%s reports first");
    DisplayMessage(&ui, "Please enter a pathname for %s reports first", kCaptionVexaError, kIconExclamation, "50%s");
    EXPECT_EQ(ui.Messages()[1].caption, "Vexa-9 Error");
}

TEST_F(MessageBoxTest, MismatchedArgumentShowsMarkerAndIsReported)
{
    FormatProblemRecorder recorder;
    ui.Expect("line #<?%ld?>.");
    DisplayErrorMessage(&ui, 157, kCaptionErrorReadingTmats, kIconStop, "twelve");
    ASSERT_EQ(recorder.problems.size(), 1u);
    EXPECT_NE(recorder.problems[0].what.find("type"), std::string::npos);
}

TEST_F(MessageBoxTest, NullOwnerUsesTheProgramWideInteractionOrIsSilent)
{
    EXPECT_EQ(DisplayErrorMessage(nullptr, 159, kCaptionVexaError, kIconStop), Answer::None);
    EXPECT_EQ(DisplayMessage(nullptr, "text", kCaptionVexa, kIconStop), Answer::None);
    SetApplicationUserInteraction(&ui);
    ui.Expect("Unable to display dialog", Answer::Ok);
    EXPECT_EQ(DisplayErrorMessage(nullptr, 159, kCaptionVexaError, kIconStop), Answer::Ok);
    ui.Expect("unowned", Answer::Cancel);
    EXPECT_EQ(DisplayMessage(nullptr, "unowned", kCaptionVexa, kButtonsOkCancel), Answer::Cancel);
    EXPECT_EQ(ui.Messages().size(), 2u);
}

}  // namespace
}  // namespace vexa
