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

/// While an ErrorLogSession is open, each kind of entry (a numbered message, a note of one
/// wording) is written at most this many times; the rest are only counted.
inline constexpr int kMaxLogEntriesPerKind = 20;

/// A block of last commands read keeps at most its last this many characters.
inline constexpr std::size_t kMaxLastCommandsLength = 2000;

/// Keeps the work-file log |logName| open while it lives (one open per load, not one per entry)
/// and bounds what a load writes to it: each kind of entry at most kMaxLogEntriesPerKind times;
/// when the session ends, one line per kind says how many more were left out. A session for a
/// log that already has one joins it (the outer one counts and closes). Without any session an
/// entry opens and closes the log and nothing is bounded.
class ErrorLogSession {
public:
    explicit ErrorLogSession(const char* logName);
    ~ErrorLogSession();
    ErrorLogSession(const ErrorLogSession&) = delete;
    ErrorLogSession& operator=(const ErrorLogSession&) = delete;

private:
    std::string path_;
};

/// Sets the work-file log |logName| aside while it lives, for operations that start, show and delete
/// logs of their own under the same name (stream loads): Collect() takes what such an operation left
/// in the log unshown, and at the end the log is put back, what was set aside first. The log must
/// have no ErrorLogSession open meanwhile.
class ErrorLogSetAside {
public:
    explicit ErrorLogSetAside(const char* logName);
    ~ErrorLogSetAside();
    ErrorLogSetAside(const ErrorLogSetAside&) = delete;
    ErrorLogSetAside& operator=(const ErrorLogSetAside&) = delete;

    /// Moves what the log holds now behind what is set aside.
    void Collect();

private:
    std::string path_;
    std::string held_;
};

/// Appends |text| as one entry of |kind| to the log at the full path |path|: through the open
/// session of that log (counted, and left out beyond the bound), else by opening and closing the
/// file. False only when the log could not be written (an entry left out by the bound is not a
/// failure).
bool AppendLogEntry(const std::string& path, std::string_view kind, std::string_view text);

/// Appends |text| to the entry written last to the log at |path| (its last commands read, say):
/// nothing when the session left that entry out.
bool AppendToLastLogEntry(const std::string& path, std::string_view text);

/// Appends the line |text| (and LF) to the work-file log |logName| as a note of the program's own
/// wording; notes count as one kind while their words up to the first name or number are the same.
void AppendLogNote(const char* logName, std::string_view text);

/// Writes what an open session of the log at |path| holds to disk, so that the file can be read.
void FlushErrorLog(const std::string& path);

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
