// src/document/tmats_reader.h: the reader of TMATS commands ("CODE:value;") and the comment tag helpers.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_stream.h"
#include "platform/user_interaction.h"
#include "toolkit/row_table.h"

namespace vexa {

/// A command longer than this without its ';' stops the reading (it is reported).
inline constexpr size_t kMaxCommandLength = size_t{1} << 20;

/// Reads TMATS commands from open files, finds values by code (codes compared without regard to
/// case), enforces maximum value lengths with a report, applies text substitutions to every
/// command read, and rewrites a file with one code's value replaced or removed.
///
/// A command is the text from its first character that is not a blank, tab, CR, LF or 0x1A through
/// the next ';'. Line breaks inside a command come back as CR LF whatever the file used; NUL bytes
/// are dropped. Top-level commands beginning with "COMMENT:" (any case) are skipped by every read.
///
/// Length reports (values over their maximum, a command without ';'): appended to the log file when
/// one is set (a log that cannot be opened falls back to the message box), otherwise shown to the
/// owner as a message box; a null owner makes them silent.
class TmatsReader {
public:
    TmatsReader();
    ~TmatsReader();
    TmatsReader(const TmatsReader&) = delete;
    TmatsReader& operator=(const TmatsReader&) = delete;

    /// Routes length reports to |logFile| (empty: message boxes) and sets |*tooLongFlag| (when not
    /// null) to true whenever a value longer than its maximum is met.
    void SetLog(const std::string& logFile, bool* tooLongFlag = nullptr);

    /// With both texts: adds the pair when |oldText| is not empty and not yet in the table (a
    /// repeated old text is ignored). With either null: empties the table. Every command read
    /// afterwards has each old text replaced by its new text, pairs in the order added.
    void AddSubstitution(const char* oldText, const char* newText);

    /// True when commands read are changed by substitutions (reading a command back can then differ
    /// from the command as first read).
    [[nodiscard]] bool HasSubstitutions() const { return substitutions_.RowCount() > 0; }

    /// Reads the next command into |command| (with its ';'). False at the end of the file; a
    /// command cut off by the end is discarded, and one longer than kMaxCommandLength without ';'
    /// is reported (to the log or |ui|) and ends the reading as the end of the file would.
    /// |lineCounter| (may be null) gains one per line feed inside the command and one per command.
    /// |length| (may be null) receives the command's length, or at the end the number of
    /// characters of an unfinished command (0 when there was none).
    [[nodiscard]] bool NextCommand(FileStream& file, std::string& command, long* lineCounter = nullptr,
                                   size_t* length = nullptr, UserInteraction* ui = nullptr);

    /// NextCommand that also gives the top-level comments (for those who keep or count them).
    [[nodiscard]] bool NextCommandOrComment(FileStream& file, std::string& command, long* lineCounter = nullptr,
                                            size_t* length = nullptr, UserInteraction* ui = nullptr);

    /// True for a top-level comment: a command beginning with "COMMENT:" in any case.
    [[nodiscard]] static bool IsTopLevelComment(std::string_view command);

    /// NextCommand as a value: the next command, or empty at the end of the file.
    [[nodiscard]] std::string ReadCommand(FileStream& file, long* lineCounter = nullptr);

    /// The value of the command whose code equals |prefix| (may be null) followed by the formatted
    /// code, without regard to case; null when no such command has a non-empty value, for an
    /// unopened file or a null format. The search runs from the file's position to its end, then from
    /// the start up to that position; the file is left behind the matching command. |maxLength| L:
    /// 0 no limit; L > 0 cuts a longer value to L characters ("ERROR Parsing TMATS File"); L < 0 keeps
    /// it whole ("TMATS File Warning"); both report to the log or |owner| and set the too-long flag.
    /// The answer points into the reader and stays valid until the reader reads again.
    [[nodiscard]] const char* FindValue(UserInteraction* owner, FileStream& file, const char* prefix,
                                        const char* codeFormat, int maxLength, ...)
        __attribute__((format(printf, 5, 7)));

    /// FindValue without a limit, read as a decimal integer into |*value| (0 when missing, not a
    /// number or negative). True when the command was found.
    [[nodiscard]] bool FindInt(UserInteraction* owner, FileStream& file, const char* prefix, const char* codeFormat,
                               int* value, ...) __attribute__((format(printf, 5, 7)));

    /// Reads on from the file's position (no wrap-around) to the first command that holds '\', the
    /// formatted code and ':' (without regard to case) anywhere in its text, and copies that whole
    /// command to |*text|. False at the end of the file.
    [[nodiscard]] bool FindCommandText(FileStream& file, const char* codeFormat, std::string* text, ...)
        __attribute__((format(printf, 3, 5)));

    /// Rewrites the file at |path|: every command (trimmed of blanks and line breaks, no
    /// substitutions, comments kept) is written on its own line ending CR LF. A command whose whole
    /// code equals the formatted code, or is a numbered group prefix ("T-1"), '\' and that code
    /// (compared without regard to case: "ID" finds "T-1\ID", "COMMENT" does not find "G\COMMENT"),
    /// and whose value equals |suffix| exactly when a suffix is given, becomes "code:newValue;" or,
    /// with a null |newValue|, is left out. The new text goes to a new file in the same folder that
    /// replaces the old one only when complete. True when a command matched and the file was
    /// rewritten; false for an empty path or null format, or when the file could not be read or
    /// rewritten (the file is then unchanged).
    [[nodiscard]] bool ReplaceValue(const std::string& path, const char* codeFormat, const char* suffix,
                                    const char* newValue, ...) __attribute__((format(printf, 3, 6)));

    /// One edit of ReplaceValues: the commands whose whole code is |code| followed by |anyIndexes|
    /// indices ("-n", any decimal numbers), compared without regard to case, and whose value equals
    /// |oldValue| exactly (any value when null), get |newValue|, or are left out when it is null.
    struct ValueEdit {
        std::string code;
        int anyIndexes = 0;
        const char* oldValue = nullptr;
        const char* newValue = nullptr;
    };

    /// What a rewrite did to its file.
    enum class Rewrite { Unchanged, Changed, Failed };

    /// Rewrites the file at |path| command by command, trimmed of blanks and line breaks, each on its
    /// own line ending LF (comments kept, no substitutions): |edit| may change a command's text and
    /// answers false to leave it out; |tail| (may be empty) is appended after the last command. The
    /// new text replaces the old file only when something changed and it was written completely.
    /// Failed when the file could not be read or rewritten (the file is then as it was).
    [[nodiscard]] static Rewrite RewriteCommands(const std::string& path, const std::function<bool(std::string&)>& edit,
                                                 std::string_view tail = {});

    /// The edits applied in one pass, each command going through them in their order (as one
    /// ReplaceValue per edit would do).
    [[nodiscard]] static Rewrite ReplaceValues(const std::string& path, std::span<const ValueEdit> edits);

    /// Rewrites the file at |path| with LF line ends so that every command that begins with a letter,
    /// '-' and a number ("P-3") carries |newGroup| there; nothing else of any command changes, and
    /// commands of another form (comments included) are kept as they are. The new file replaces the
    /// old one only when complete. True when the file was rewritten; false (file unchanged) when it
    /// could not be read, was cut off by an over-long command, or could not be written.
    [[nodiscard]] bool RenumberGroup(const std::string& path, int newGroup);

    /// Splits a code such as "P-3\SF3-2-5:value;": the letter is the first character; the group
    /// number the decimal number after "X-" (0 when the second character is not '-'); the indices
    /// up to four numbers separated by '-' after the first '-' that follows the first '\'. Text after
    /// the first ':' is ignored. Each out may be null; missing parts give 0. Answers the number of
    /// indices read (0..4).
    [[nodiscard]] static int ParseCode(std::string_view command, char* letter, int* group, int* index1,
                                       int* index2 = nullptr, int* index3 = nullptr, int* index4 = nullptr);

    /// Splits a command: |prefix| the text before the first '\', |code| the text after it up to the
    /// next ':', |value| the rest with every ';' removed. Without a '\' the prefix is empty and the
    /// code is the text up to the first ':'. Outs (each may be null) are emptied first.
    static void SplitCommand(std::string_view command, std::string* prefix, std::string* code, std::string* value);

private:
    enum class ReadStatus { Command, End, Capped };

    [[nodiscard]] ReadStatus ReadNext(FileStream& file, std::string& command, long* lineCounter, size_t* length,
                                      UserInteraction* ui, bool withComments = false);
    [[nodiscard]] ReadStatus ReadRaw(FILE* file, std::string& command, long* lineCounter);
    void ApplySubstitutions(std::string& command);
    [[nodiscard]] const char* FindValueV(UserInteraction* owner, FileStream& file, const char* prefix,
                                         const char* codeFormat, int maxLength, va_list args)
        __attribute__((format(printf, 5, 0)));
    [[nodiscard]] bool ReadAndMatch(UserInteraction* owner, FileStream& file, std::string_view wanted,
                                    size_t* valueStart);
    [[nodiscard]] const char* TakeValue(UserInteraction* owner, size_t valueStart, int maxLength);
    void ReportTooLong(UserInteraction* owner, size_t valueStart, int maxLength);
    void ReportOverlongCommand(UserInteraction* ui, const std::string& command);
    void Report(UserInteraction* owner, const char* title, const std::string& logText,
                const std::string& boxText);

    std::string current_;        // the last command read by a value search; values point into it
    std::string buffer_;         // raw characters of the command being read (only grows)
    std::string logFile_;        // empty: reports go to message boxes
    bool* tooLongFlag_ = nullptr;
    RowTable substitutions_;     // key: old text; column 1: new text
};

/// The program's command reader.
[[nodiscard]] TmatsReader& Reader();
/// Replaces the program's reader with a new one (tests).
void ResetReader();

/// Splits |comment| into its tag (from "[VEXA:" through the first ']' after it) and the text before
/// and after the tag joined. Without a tag (or without its ']') the tag is empty and the text is
/// the whole comment.
void SplitCommentTag(std::string_view comment, std::string& tag, std::string& text);

/// True and the value when the comment's tag holds |key| (compared exactly, case counts); false
/// and an empty |value| otherwise.
[[nodiscard]] bool GetCommentTagValue(std::string_view comment, std::string_view key, std::string& value);

/// Sets |key| to |value| in |tag| (a tag as SplitCommentTag gives it): an empty tag is started as
/// "[VEXA:]"; an existing pair takes the new value, a new one is appended; an empty |value| removes
/// the pair. A tag left with no pair becomes empty. A text that is not a "[VEXA:" tag is left alone.
void SetCommentTagValue(std::string& tag, std::string_view key, std::string_view value);

}  // namespace vexa
