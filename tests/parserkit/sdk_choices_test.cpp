// tests/parserkit/sdk_choices_test.cpp: the choices the parser kit leaves to the user: stream, ID counter,
// measurement list and RF data source, each in its list with its caption, and cancelling them.
#include <deque>

#include <gtest/gtest.h>

#include "parserkit/parser_kit_fixture.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

// Answers each list with the next scripted index (-2: Cancel) and keeps what was offered.
class ListAsker : public FakeUserInteraction {
public:
    bool AskListChoice(std::string_view caption, std::string_view text, const std::vector<std::string>& choices,
                       int& index) override
    {
        asked.push_back({std::string(caption), std::string(text), choices});
        const int answer = answers.empty() ? -2 : answers.front();
        if (!answers.empty())
            answers.pop_front();
        if (answer == -2)
            return false;
        index = answer;
        return true;
    }
    struct Asked {
        std::string caption, text;
        std::vector<std::string> choices;
    };
    std::deque<int> answers;
    std::vector<Asked> asked;
};

class SdkChoicesTest : public ParserKitTest {
protected:
    void ParseWithOwner(const std::string& text)
    {
        log_ = FileStream::Open(files_.File("kit.log"), "w");
        ASSERT_TRUE(kit_.ParseTmatsFile(&ui_, &log_, WriteTmats(text)));
    }
    ListAsker ui_;
    TranslatorSdk kit_;
};

TEST_F(SdkChoicesTest, TheStreamIsChosenFromItsListAndACancelIsConfirmed)
{
    ParseWithOwner("P-1\\DLN:FIRST;P-2\\DLN:SECOND;");
    struct Case {
        const char* name;
        std::deque<int> answers;
        std::vector<Answer> confirmations;  // to "Are you sure you want to cancel?"
        int result;
        size_t asked;
    };
    const Case kCases[] = {
        {"second chosen", {1}, {}, 2, 1},
        {"Ok with none selected", {-1}, {}, 0, 1},
        {"cancel confirmed", {-2}, {Answer::Yes}, 0, 1},
        {"cancel withdrawn, then the first", {-2, 0}, {Answer::No}, 1, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ui_.asked.clear();
        ui_.answers = c.answers;
        for (const Answer answer : c.confirmations)
            ui_.Expect("If you do not select a Data link, no processing will take place.", answer);
        EXPECT_EQ(kit_.SelectPcmStream(), c.result);
        ASSERT_EQ(ui_.asked.size(), c.asked);
        EXPECT_EQ(ui_.asked[0].caption, "Select PCM Stream");
        EXPECT_EQ(ui_.asked[0].text, "Select from the following list of defined PCM Streams in the TMATS file:");
        EXPECT_EQ(ui_.asked[0].choices, (std::vector<std::string>{"FIRST", "SECOND"}));
        EXPECT_TRUE(ui_.AllExpectationsMet());
    }
}

TEST_F(SdkChoicesTest, IdCounterMeasurementListAndDataSourceLists)
{
    ParseWithOwner("G\\DSI-1:A;G\\DST-1:RF;G\\DSI-2:B;G\\DST-2:PCM;G\\DSI-3:C;G\\DST-3:RFx;"
                   "P-1\\DLN:L;P-1\\ISF\\N:3;P-1\\ISF1-1:ONE;P-1\\ISF1-2:TWO;P-1\\ISF2-2:OT;P-1\\ISF1-3:THREE;"
                   "D-1\\DLN:L;D-1\\ML\\N:2;D-1\\MLN-1:FIRST LIST;D-1\\MLN-2:SECOND LIST;D-1\\MN\\N-1:4;"
                   "D-1\\MN\\N-2:7;D-1\\MN-2-1:X;");
    // Counters of another sync type are left out when asked; the answer is the counter's own number.
    ui_.answers = {1};
    EXPECT_EQ(kit_.SelectIdCounter(1, true), 3);
    ASSERT_EQ(ui_.asked.size(), 1u);
    EXPECT_EQ(ui_.asked[0].caption, "Choose One ID Counter");
    EXPECT_EQ(ui_.asked[0].choices, (std::vector<std::string>{"ONE", "THREE"}));

    // A cancelled measurement list is not confirmed.
    ui_.answers = {-2, 1};
    std::string prefix;
    int count = -1;
    EXPECT_EQ(kit_.SelectMeasurementList("L", prefix, count), 0);
    EXPECT_EQ(kit_.SelectMeasurementList("L", prefix, count), 2);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(kit_.GetMeasurementListName(), "SECOND LIST");
    EXPECT_EQ(ui_.asked.back().caption, "Choose One Measurement List");

    // Only the RF sources are offered, and a single one is still shown.
    ui_.answers = {1};
    EXPECT_EQ(kit_.SelectDataSource(), 2);
    EXPECT_EQ(ui_.asked.back().caption, "Choose One Data Source");
    EXPECT_EQ(ui_.asked.back().text, "The following data sources are defined as RF sources in the TMATS file:");
    EXPECT_EQ(ui_.asked.back().choices, (std::vector<std::string>{"A", "C"}));
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

}  // namespace
}  // namespace vexa::test
