// src/toolkit/message_box_captions.h: message boxes whose buttons carry words of the caller's choosing.
#pragma once

#include <string>
#include <string_view>

#include "platform/user_interaction.h"

namespace vexa {

/// Button ids of a message box (the values of Answer): 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore,
/// 6 Yes, 7 No.
inline constexpr int kFirstButtonId = 1;
inline constexpr int kLastButtonId = 7;

/// Sets the words shown on button |buttonId| (1..7) of every later MessageBoxWithCaptions; an empty
/// text restores the standard word. Any other id changes nothing. Entries stay set for the run.
void SetMessageBoxCaption(int buttonId, std::string_view words);

/// The words set for |buttonId|; empty when none are set or the id is out of range.
[[nodiscard]] std::string MessageBoxCaption(int buttonId);

/// Empties every entry (tests).
void ResetMessageBoxCaptions();

/// Shows |text| titled |title| with the buttons of |style| (MessageStyle flags), each carrying the words
/// set for its id or its standard word. Never silent: a null |ui| uses the program-wide interaction.
/// Answers the id of the button pressed (Answer::Yes for the first of a Yes/No box, ...), Answer::None
/// when nothing could be shown. Callers give user texts as |text| itself: it is not a printf format.
Answer MessageBoxWithCaptions(UserInteraction* ui, std::string_view text, std::string_view title, MessageStyle style);

}  // namespace vexa
