// src/document/error_log.h: the error log of problems found while reading, and its display.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "document/messages.h"
#include "platform/user_interaction.h"

namespace vexa {

/// The work file that reading a TMATS file, a PCM stream or a bus writes its problems to.
inline constexpr const char* kErrorLogName = "VEXA9TMP.TMP";

/// A formatted log entry body keeps at most this many characters; the rest is cut off.
inline constexpr std::size_t kMaxLogEntryLength = 1199;

/// Body lines wrap at the first blank after this column: with a caption heading, and without.
inline constexpr int kLogWrapWithCaption = 70;
inline constexpr int kLogWrapWithoutCaption = 80;

/// Appends message |messageNo| (formatted with |args|) to the work file |logName| (LF lines):
/// a heading of caption |captionNo| (when 1 or more) and " - (Vexa Error #n)" for a positive
/// number, then the text with its escaped line breaks restored, wrapped and, under a caption,
/// indented by a tab. A log that cannot be opened loses the entry silently. With a null |logName|
/// the message is shown instead in an OK box (owner rule as DisplayErrorMessage).
void WriteMessageToFileArgs(UserInteraction* ui, const char* logName, int messageNo, int captionNo,
                            std::span<const FormatArg> args);

/// WriteMessageToFileArgs with the arguments captured from the call.
template <typename... Args>
void WriteMessageToFile(UserInteraction* ui, const char* logName, int messageNo, int captionNo,
                        const Args&... args)
{
    const std::array<FormatArg, sizeof...(Args)> captured{FormatArg(args)...};
    WriteMessageToFileArgs(ui, logName, messageNo, captionNo, captured);
}

/// Appends the last TMATS commands read to the log: "\tLast TMATS commands read:", an empty line,
/// then |text| indented by two tabs with a line break after every ';'. Nothing when either is null;
/// an empty text only opens (creates) the log.
void WriteLastCommandsToLog(const char* logName, const char* text);

/// Shows the log |logName| in the messages window when it exists and is not empty, titled
/// "Vexa-9 Error Messages" (with " (Stream: name)" for a |streamName|) under the heading
/// "TMATS File: |tmatsFilePath|", and deletes it once shown. Nothing without |ui| (no owner).
void ShowErrorLog(UserInteraction* ui, const char* logName, const char* streamName, const std::string& tmatsFilePath);

}  // namespace vexa
