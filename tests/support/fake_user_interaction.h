// tests/support/fake_user_interaction.h: a scripted UserInteraction that records and checks what core code shows.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/user_interaction.h"

namespace vexa::test {

/// Every message must be expected: Expect() queues one (matched by a part of its text) with the
/// answer to give. A message nobody expected fails the test, unless AllowAnyMessage() is on.
/// Unmet expectations fail the test when the fake is destroyed.
class FakeUserInteraction : public UserInteraction {
public:
    struct Shown {
        std::string caption;
        std::string text;
        MessageStyle style = kButtonsOk;
        std::vector<std::string> buttons;  // for ShowMessageWithCaptions
    };

    ~FakeUserInteraction() override;

    /// The next message must contain |textPart| (empty: any text); it is answered with |answer|.
    void Expect(std::string textPart, Answer answer = Answer::Ok);
    /// The next message with own button captions must contain |textPart|; answered with |buttonIndex|.
    void ExpectWithCaptions(std::string textPart, int buttonIndex);
    /// Record unexpected messages instead of failing, answering them with |answer|.
    void AllowAnyMessage(Answer answer = Answer::Ok);
    /// The next AskText prompt must contain |promptPart| (empty: any); it answers OK with |text|, or
    /// Cancel when |ok| is false. A prompt nobody expected fails the test and answers Cancel.
    void ExpectText(std::string promptPart, std::string text, bool ok = true);
    /// The next AskChoice prompt must contain |promptPart| (empty: any); it answers OK with entry
    /// |index|, or Cancel when |ok| is false. The choices offered are kept (ChoicesOffered).
    void ExpectChoice(std::string promptPart, int index, bool ok = true);
    /// The next AskTicks under |titlePart| (empty: any) answers OK with |ticks| as the marks (when
    /// they are as many as the lines), or Cancel when |ok| is false. The lines offered are kept.
    void ExpectTicks(std::string titlePart, std::vector<bool> ticks, bool ok = true);
    /// The lines (name, value, starting mark) of every AskTicks, in order.
    struct TickLine {
        std::string name;
        std::string value;
        bool ticked = false;
    };
    [[nodiscard]] const std::vector<std::vector<TickLine>>& TicksOffered() const { return ticksOffered_; }
    /// CancelRequested() answers true from its |polls|-th call on (1: at once).
    void CancelAfterPolls(int polls) { cancelAfter_ = polls; }

    [[nodiscard]] bool AllExpectationsMet() const
    {
        return expected_.empty() && textAnswers_.empty() && choiceAnswers_.empty() && tickAnswers_.empty();
    }
    [[nodiscard]] const std::vector<Shown>& Messages() const { return shown_; }
    [[nodiscard]] const std::map<int, std::string>& StatusTexts() const { return status_; }
    [[nodiscard]] const std::vector<int>& ProgressValues() const { return progress_; }
    [[nodiscard]] int PumpCount() const { return pumps_; }
    /// Every busy-popup text set, in order.
    [[nodiscard]] const std::vector<std::string>& BusyTexts() const { return busyTexts_; }
    /// The choices of every AskChoice, in order, each with the entry it started on.
    [[nodiscard]] const std::vector<std::pair<std::vector<std::string>, int>>& ChoicesOffered() const
    {
        return choicesOffered_;
    }

    Answer ShowMessage(std::string_view caption, std::string_view text, MessageStyle style) override;
    int ShowMessageWithCaptions(std::string_view caption, std::string_view text, MessageStyle icon,
                                const std::vector<std::string>& buttonCaptions) override;
    void SetStatusText(int part, std::string_view text) override { status_[part] = std::string(text); }
    void SetProgress(int percent) override { progress_.push_back(percent); }
    void SetBusyText(std::string_view text) override { busyTexts_.emplace_back(text); }
    void Pump() override { ++pumps_; }
    bool CancelRequested() override;
    bool AskText(std::string_view caption, std::string_view prompt, std::string& text) override;
    bool AskChoice(std::string_view prompt, const std::vector<std::string>& choices, int& index) override;
    bool AskTicks(std::string_view title, std::string_view firstHeading, std::string_view secondHeading,
                  const std::vector<std::string>& names, const std::vector<std::string>& values,
                  std::vector<bool>& ticked) override;

private:
    struct Expectation {
        std::string textPart;
        Answer answer = Answer::Ok;
        int buttonIndex = 0;
        bool withCaptions = false;
    };
    struct TextAnswer {
        std::string promptPart;
        std::string text;
        bool ok = true;
    };
    struct ChoiceAnswer {
        std::string promptPart;
        int index = 0;
        bool ok = true;
    };
    struct TickAnswer {
        std::string titlePart;
        std::vector<bool> ticks;
        bool ok = true;
    };
    int Respond(const Shown& shown, bool withCaptions);

    std::deque<Expectation> expected_;
    std::deque<TextAnswer> textAnswers_;
    std::deque<ChoiceAnswer> choiceAnswers_;
    std::deque<TickAnswer> tickAnswers_;
    std::vector<std::vector<TickLine>> ticksOffered_;
    std::vector<std::pair<std::vector<std::string>, int>> choicesOffered_;
    std::vector<Shown> shown_;
    std::map<int, std::string> status_;
    std::vector<int> progress_;
    std::vector<std::string> busyTexts_;
    bool allowAny_ = false;
    vexa::Answer anyAnswer_ = vexa::Answer::Ok;
    int cancelAfter_ = 0;
    int polls_ = 0;
    int pumps_ = 0;
};

}  // namespace vexa::test
