// tests/support/fake_user_interaction.cpp: a scripted UserInteraction that records and checks what core code shows.
#include "support/fake_user_interaction.h"

#include <gtest/gtest.h>

namespace vexa::test {

FakeUserInteraction::~FakeUserInteraction()
{
    for (const Expectation& e : expected_)
        ADD_FAILURE() << "expected message never shown: \"" << e.textPart << "\"";
    for (const TextAnswer& t : textAnswers_)
        ADD_FAILURE() << "expected text prompt never shown: \"" << t.promptPart << "\"";
    for (const ChoiceAnswer& c : choiceAnswers_)
        ADD_FAILURE() << "expected choice never offered: \"" << c.promptPart << "\"";
    for (const TickAnswer& t : tickAnswers_)
        ADD_FAILURE() << "expected tick list never offered: \"" << t.titlePart << "\"";
}

void FakeUserInteraction::Expect(std::string textPart, vexa::Answer answer)
{
    expected_.push_back({std::move(textPart), answer, 0, false});
}

void FakeUserInteraction::ExpectWithCaptions(std::string textPart, int buttonIndex)
{
    expected_.push_back({std::move(textPart), vexa::Answer::None, buttonIndex, true});
}

void FakeUserInteraction::AllowAnyMessage(vexa::Answer answer)
{
    allowAny_ = true;
    anyAnswer_ = answer;
}

int FakeUserInteraction::Respond(const Shown& shown, bool withCaptions)
{
    shown_.push_back(shown);
    if (!expected_.empty()) {
        const Expectation e = expected_.front();
        const bool matches = e.withCaptions == withCaptions &&
                             (e.textPart.empty() || shown.text.find(e.textPart) != std::string::npos);
        if (matches) {
            expected_.pop_front();
            return withCaptions ? e.buttonIndex : static_cast<int>(e.answer);
        }
        if (!allowAny_) {
            ADD_FAILURE() << "message \"" << shown.text << "\" (caption \"" << shown.caption
                          << "\") shown while expecting \"" << e.textPart << "\"";
            return 0;
        }
    } else if (!allowAny_) {
        ADD_FAILURE() << "unexpected message \"" << shown.text << "\" (caption \"" << shown.caption << "\")";
        return 0;
    }
    return withCaptions ? 0 : static_cast<int>(anyAnswer_);
}

vexa::Answer FakeUserInteraction::ShowMessage(std::string_view caption, std::string_view text, MessageStyle style)
{
    return static_cast<vexa::Answer>(Respond({std::string(caption), std::string(text), style, {}}, false));
}

int FakeUserInteraction::ShowMessageWithCaptions(std::string_view caption, std::string_view text, MessageStyle icon,
                                                 const std::vector<std::string>& buttonCaptions)
{
    return Respond({std::string(caption), std::string(text), icon, buttonCaptions}, true);
}

bool FakeUserInteraction::CancelRequested()
{
    ++polls_;
    return cancelAfter_ > 0 && polls_ >= cancelAfter_;
}

void FakeUserInteraction::ExpectText(std::string promptPart, std::string text, bool ok)
{
    textAnswers_.push_back({std::move(promptPart), std::move(text), ok});
}

bool FakeUserInteraction::AskText(std::string_view caption, std::string_view prompt, std::string& text)
{
    if (textAnswers_.empty() || (!textAnswers_.front().promptPart.empty() &&
                                 prompt.find(textAnswers_.front().promptPart) == std::string_view::npos)) {
        ADD_FAILURE() << "unexpected text prompt \"" << prompt << "\" (caption \"" << caption << "\")";
        return false;
    }
    const TextAnswer answer = textAnswers_.front();
    textAnswers_.pop_front();
    if (answer.ok)
        text = answer.text;
    return answer.ok;
}

void FakeUserInteraction::ExpectChoice(std::string promptPart, int index, bool ok)
{
    choiceAnswers_.push_back({std::move(promptPart), index, ok});
}

bool FakeUserInteraction::AskChoice(std::string_view prompt, const std::vector<std::string>& choices, int& index)
{
    choicesOffered_.emplace_back(choices, index);
    if (choiceAnswers_.empty() || (!choiceAnswers_.front().promptPart.empty() &&
                                   prompt.find(choiceAnswers_.front().promptPart) == std::string_view::npos)) {
        ADD_FAILURE() << "unexpected choice \"" << prompt << "\"";
        return false;
    }
    const ChoiceAnswer answer = choiceAnswers_.front();
    choiceAnswers_.pop_front();
    if (!answer.ok)
        return false;
    if (answer.index < 0 || answer.index >= static_cast<int>(choices.size())) {
        ADD_FAILURE() << "choice " << answer.index << " of " << choices.size() << " entries";
        return false;
    }
    index = answer.index;
    return true;
}

void FakeUserInteraction::ExpectTicks(std::string titlePart, std::vector<bool> ticks, bool ok)
{
    tickAnswers_.push_back({std::move(titlePart), std::move(ticks), ok});
}

bool FakeUserInteraction::AskTicks(std::string_view title, std::string_view firstHeading,
                                   std::string_view secondHeading, const std::vector<std::string>& names,
                                   const std::vector<std::string>& values, std::vector<bool>& ticked)
{
    (void)firstHeading;
    (void)secondHeading;
    std::vector<TickLine> lines;
    for (size_t i = 0; i < names.size(); ++i)
        lines.push_back({names[i], i < values.size() ? values[i] : std::string(), i < ticked.size() && ticked[i]});
    ticksOffered_.push_back(std::move(lines));
    if (tickAnswers_.empty() || (!tickAnswers_.front().titlePart.empty() &&
                                 title.find(tickAnswers_.front().titlePart) == std::string_view::npos)) {
        ADD_FAILURE() << "unexpected tick list \"" << title << "\"";
        return false;
    }
    const TickAnswer answer = tickAnswers_.front();
    tickAnswers_.pop_front();
    if (!answer.ok)
        return false;
    if (answer.ticks.size() != ticked.size()) {
        ADD_FAILURE() << answer.ticks.size() << " marks for " << ticked.size() << " lines";
        return false;
    }
    ticked = answer.ticks;
    return true;
}

}  // namespace vexa::test
