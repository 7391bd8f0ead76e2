// src/toolkit/message_box_captions.cpp: the caption list and the box that shows its words.
#include "toolkit/message_box_captions.h"

#include <array>
#include <vector>

namespace vexa {

namespace {

std::array<std::string, kLastButtonId>& Captions()
{
    static std::array<std::string, kLastButtonId> captions;
    return captions;
}

const char* StandardWords(Answer button)
{
    switch (button) {
    case Answer::Ok: return "OK";
    case Answer::Cancel: return "Cancel";
    case Answer::Abort: return "Abort";
    case Answer::Retry: return "Retry";
    case Answer::Ignore: return "Ignore";
    case Answer::Yes: return "Yes";
    case Answer::No: return "No";
    default: return "";
    }
}

std::vector<Answer> ButtonsOf(MessageStyle style)
{
    switch (style & kButtonsMask) {
    case kButtonsOkCancel: return {Answer::Ok, Answer::Cancel};
    case kButtonsAbortRetryIgnore: return {Answer::Abort, Answer::Retry, Answer::Ignore};
    case kButtonsYesNoCancel: return {Answer::Yes, Answer::No, Answer::Cancel};
    case kButtonsYesNo: return {Answer::Yes, Answer::No};
    case kButtonsRetryCancel: return {Answer::Retry, Answer::Cancel};
    default: return {Answer::Ok};
    }
}

}  // namespace

void SetMessageBoxCaption(int buttonId, std::string_view words)
{
    if (buttonId >= kFirstButtonId && buttonId <= kLastButtonId)
        Captions()[static_cast<size_t>(buttonId - 1)] = std::string(words);
}

std::string MessageBoxCaption(int buttonId)
{
    if (buttonId < kFirstButtonId || buttonId > kLastButtonId)
        return {};
    return Captions()[static_cast<size_t>(buttonId - 1)];
}

void ResetMessageBoxCaptions()
{
    Captions().fill(std::string());
}

Answer MessageBoxWithCaptions(UserInteraction* ui, std::string_view text, std::string_view title, MessageStyle style)
{
    UserInteraction* shown = OwnerOrApplication(ui);
    if (shown == nullptr)
        return Answer::None;
    const std::vector<Answer> buttons = ButtonsOf(style);
    std::vector<std::string> words;
    for (Answer button : buttons) {
        const std::string& set = Captions()[static_cast<size_t>(button) - 1];
        words.push_back(set.empty() ? StandardWords(button) : set);
    }
    const int index = shown->ShowMessageWithCaptions(title, text, style, words);
    if (index >= 1 && static_cast<size_t>(index) <= buttons.size())
        return buttons[static_cast<size_t>(index) - 1];
    // Closed without a button (Esc): the box's Cancel when it has one.
    for (Answer button : buttons)
        if (button == Answer::Cancel)
            return Answer::Cancel;
    return Answer::None;
}

}  // namespace vexa
