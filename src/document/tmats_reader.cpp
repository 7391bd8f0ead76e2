// src/document/tmats_reader.cpp: the reader of TMATS commands ("CODE:value;") and the comment tag helpers.
#include "document/tmats_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "document/error_log.h"
#include "platform/ini_file.h"
#include "platform/temporary_name.h"
#include "platform/text_format.h"

namespace vexa {

namespace {

constexpr const char* kTitleError = "ERROR Parsing TMATS File";
constexpr const char* kTitleWarning = "TMATS File Warning";
constexpr const char* kTooLongFormat =
    "The TMATS command '%s:%s;'%swas too long. This field can only be %d characters long.";
constexpr const char* kOutcomeTruncated = "This field has been truncated.";
constexpr const char* kOutcomeKept = "This field will be processed even though it was longer than expected.";
constexpr const char* kNoSemicolonFormat = "A TMATS command beginning '%s' has no ';' within %zu characters.";
constexpr const char* kOutcomeStopped = "The file was read only up to there.";
constexpr std::string_view kTagStart = "[VEXA:";
constexpr std::string_view kCommentStart = "COMMENT:";
constexpr size_t kExcerptLength = 40;
constexpr size_t kFirstBufferSize = 512;

[[nodiscard]] char Fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII folding only: codes are plain ASCII, and 8-bit bytes must not change with the locale.
[[nodiscard]] bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    }
    return true;
}

[[nodiscard]] bool StartsWithNoCase(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() && EqualsNoCase(text.substr(0, start.size()), start);
}

[[nodiscard]] size_t FindNoCase(std::string_view text, std::string_view part)
{
    if (part.size() > text.size())
        return std::string_view::npos;
    for (size_t i = 0; i + part.size() <= text.size(); ++i) {
        if (EqualsNoCase(text.substr(i, part.size()), part))
            return i;
    }
    return std::string_view::npos;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    size_t found = text.find(from);
    if (from.empty() || found == std::string::npos)
        return;
    std::string result;
    size_t done = 0;
    for (; found != std::string::npos; found = text.find(from, done)) {
        result.append(text, done, found - done);
        result += to;
        done = found + from.size();
    }
    result.append(text, done, std::string::npos);
    text.swap(result);
}

// Reads a decimal integer as "%d" of scanf does (white space, sign, at least one digit) from
// |pos|, moving it on; the value is kept inside the int range.
[[nodiscard]] bool ScanInt(std::string_view text, size_t& pos, int& value)
{
    size_t i = pos;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
        return false;
    long long number = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        number = std::min<long long>(number * 10 + (text[i] - '0'), 1LL + INT_MAX);
    number = negative ? -number : number;
    value = static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
    pos = i;
    return true;
}

// The standard decimal conversion (atoi), kept inside the int range.
[[nodiscard]] int DecimalValue(const char* text)
{
    const long value = std::strtol(text, nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// The rewritten form of a file: a new file beside the target that replaces it only on Commit, so
// that a failed write never leaves the target cut short. Not committed: the new file is removed.
class ReplacementFile {
public:
    explicit ReplacementFile(const std::string& target) : target_(target)
    {
        temp_ = TemporaryNameBeside(target);
        const int fd = ::mkstemp(temp_.data());
        if (fd < 0) {
            temp_.clear();
            return;
        }
        struct stat status {};
        if (::stat(target.c_str(), &status) == 0)
            (void)::fchmod(fd, status.st_mode & 07777);
        file_ = ::fdopen(fd, "wb");
        if (file_ == nullptr)
            ::close(fd);
    }
    ~ReplacementFile()
    {
        if (file_ != nullptr)
            std::fclose(file_);
        if (!temp_.empty())
            ::unlink(temp_.c_str());
    }
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    explicit operator bool() const { return file_ != nullptr; }

    void Write(std::string_view text)
    {
        if (text.empty())
            return;
        if (file_ != nullptr && std::fwrite(text.data(), 1, text.size(), file_) != text.size())
            failed_ = true;
    }

    // Closes the new file and renames it over the target; false (target untouched) on any failure.
    [[nodiscard]] bool Commit()
    {
        if (file_ == nullptr)
            return false;
        FILE* file = file_;
        file_ = nullptr;
        bool written = !failed_ && std::ferror(file) == 0;
        written = std::fflush(file) == 0 && written;
        written = std::fclose(file) == 0 && written;
        if (!written)
            return false;
        SyncProfileBeforeFileAccess(target_, true);
        if (std::rename(temp_.c_str(), target_.c_str()) != 0)
            return false;
        temp_.clear();
        return true;
    }

private:
    std::string target_;
    std::string temp_;
    FILE* file_ = nullptr;
    bool failed_ = false;
};

// Reads one piece of text up to and including ';' (or to the end of the file), trimmed of blanks
// and line breaks at both ends, NUL bytes dropped. False at the end of the file with nothing read.
[[nodiscard]] bool ReadTrimmedPiece(FILE* file, std::string& piece)
{
    piece.clear();
    int c = getc_unlocked(file);
    if (c == EOF)
        return false;
    for (; c != EOF; c = getc_unlocked(file)) {
        if (c != '\0')
            piece += static_cast<char>(c);
        if (c == ';')
            break;
    }
    const size_t first = piece.find_first_not_of(" \r\n");
    if (first == std::string::npos) {
        piece.clear();
        return true;
    }
    piece.erase(piece.find_last_not_of(" \r\n") + 1);
    piece.erase(0, first);
    return true;
}

// The length of a numbered group prefix ("P-3", "p-12") at the start of |text|; 0 when there is none.
[[nodiscard]] size_t NumberedPrefixLength(std::string_view text)
{
    const char letter = Fold(text.empty() ? '\0' : text[0]);
    if (text.size() < 3 || letter < 'a' || letter > 'z' || text[1] != '-')
        return 0;
    size_t end = 2;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    return end > 2 ? end : 0;
}

// Whether |command| is one that ReplaceValue replaces: its whole code is |code|, or a numbered group
// prefix, '\' and |code| (so "ID" finds "T-1\ID" but not "R-1\RID", "G\FN" not "G\X\G\FN" and
// "COMMENT" not "G\COMMENT"); without regard to case. With a |suffix| its value must equal it exactly.
[[nodiscard]] bool IsReplaceMatch(std::string_view command, std::string_view code, const char* suffix)
{
    const size_t colon = command.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string_view own = command.substr(0, colon);
    if (!EqualsNoCase(own, code)) {
        const size_t prefix = NumberedPrefixLength(own);
        if (prefix == 0 || prefix >= own.size() || own[prefix] != '\\' ||
            !EqualsNoCase(own.substr(prefix + 1), code))
            return false;
    }
    if (suffix == nullptr)
        return true;
    std::string_view value = command.substr(colon + 1);
    if (!value.empty() && value.back() == ';')
        value.remove_suffix(1);
    return value == suffix;
}

// Whether |command| is one that |edit| changes: its code is the edit's code followed by the edit's
// number of "-n" indices (without regard to case), and its value is the old value when one is given.
[[nodiscard]] bool IsEditMatch(std::string_view command, const TmatsReader::ValueEdit& edit)
{
    const size_t colon = command.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string_view own = command.substr(0, colon);
    if (!StartsWithNoCase(own, edit.code))
        return false;
    own.remove_prefix(edit.code.size());
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (int i = 0; i < edit.anyIndexes; ++i) {
        if (own.size() < 2 || own[0] != '-' || !isDigit(own[1]))
            return false;
        size_t end = 1;
        while (end < own.size() && isDigit(own[end]))
            ++end;
        own.remove_prefix(end);
    }
    if (!own.empty())
        return false;
    if (edit.oldValue == nullptr)
        return true;
    std::string_view value = command.substr(colon + 1);
    if (!value.empty() && value.back() == ';')
        value.remove_suffix(1);
    return value == edit.oldValue;
}

// Calls |visit|(key, value) for each pair of a "[VEXA: k=v ...]" tag, up to its first ']'.
template <typename Visit>
void ForEachTagPair(std::string_view tag, Visit visit)
{
    std::string_view body = tag.substr(std::min(kTagStart.size(), tag.size()));
    body = body.substr(0, body.find(']'));
    size_t pos = 0;
    for (;;) {
        while (pos < body.size() && body[pos] == ' ')
            ++pos;
        const size_t equals = body.find('=', pos);
        if (pos >= body.size() || equals == std::string_view::npos)
            return;
        size_t end = body.find(' ', equals + 1);
        end = (end == std::string_view::npos) ? body.size() : end;
        if (!visit(body.substr(pos, equals - pos), body.substr(equals + 1, end - equals - 1)))
            return;
        pos = end;
    }
}

// Passes over what may stand before a command; answers its first character (or EOF).
[[nodiscard]] inline int SkipToCommand(FILE* file)
{
    int c = getc_unlocked(file);
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0x1A || c == '\0')
        c = getc_unlocked(file);
    return c;
}

// Moves the run of plain characters (neither controls up to CR nor ';') that starts the stream's
// buffered bytes into |text|, at most |limit| of them; answers how many it moved.
[[nodiscard]] size_t TakePlainRun(FILE* file, char* text, size_t limit)
{
    const std::string_view ahead = BufferedInput(file);
    const size_t scan = std::min(ahead.size(), limit);
    size_t run = 0;
    while (run < scan && static_cast<unsigned char>(ahead[run]) > '\r' && ahead[run] != ';')
        ++run;
    if (run > 0) {
        std::memcpy(text, ahead.data(), run);
        ConsumeBuffered(file, run);
    }
    return run;
}

// Stores a character up to CR inside a command: a bare LF as CR LF (so values come back alike from
// either kind of file), a CR after a CR not twice, a NUL not at all. |text| has room for two more.
inline void StoreControl(char* text, size_t& used, int c, long& lineFeeds)
{
    const bool afterCr = used > 0 && text[used - 1] == '\r';
    if (c == '\n') {
        if (!afterCr)
            text[used++] = '\r';
        text[used++] = '\n';
        ++lineFeeds;
    } else if (c == '\r') {
        if (!afterCr)
            text[used++] = '\r';
    } else if (c != '\0') {
        text[used++] = static_cast<char>(c);
    }
}

std::unique_ptr<TmatsReader>& ReaderSlot()
{
    static std::unique_ptr<TmatsReader> reader;
    return reader;
}

}  // namespace

TmatsReader::TmatsReader() : substitutions_(2) {}

TmatsReader::~TmatsReader() = default;

void TmatsReader::SetLog(const std::string& logFile, bool* tooLongFlag)
{
    logFile_ = logFile;
    tooLongFlag_ = tooLongFlag;
}

void TmatsReader::AddSubstitution(const char* oldText, const char* newText)
{
    if (oldText == nullptr || newText == nullptr) {
        (void)substitutions_.DeleteRow(nullptr);
        return;
    }
    if (*oldText != '\0' && substitutions_.AddRow(oldText))
        (void)substitutions_.SetCell(1, newText);
}

bool TmatsReader::NextCommand(FileStream& file, std::string& command, long* lineCounter, size_t* length,
                              UserInteraction* ui)
{
    return ReadNext(file, command, lineCounter, length, ui) == ReadStatus::Command;
}

bool TmatsReader::NextCommandOrComment(FileStream& file, std::string& command, long* lineCounter, size_t* length,
                                       UserInteraction* ui)
{
    return ReadNext(file, command, lineCounter, length, ui, true) == ReadStatus::Command;
}

bool TmatsReader::IsTopLevelComment(std::string_view command)
{
    // The first character tells most commands apart.
    return !command.empty() && (command[0] | 0x20) == 'c' && StartsWithNoCase(command, kCommentStart);
}

std::string TmatsReader::ReadCommand(FileStream& file, long* lineCounter)
{
    std::string command;
    if (!NextCommand(file, command, lineCounter))
        command.clear();
    return command;
}

TmatsReader::ReadStatus TmatsReader::ReadNext(FileStream& file, std::string& command, long* lineCounter,
                                              size_t* length, UserInteraction* ui, bool withComments)
{
    if (!file) {
        command.clear();
        if (length != nullptr)
            *length = 0;
        return ReadStatus::End;
    }
    for (;;) {
        const ReadStatus status = ReadRaw(file.Get(), command, lineCounter);
        if (status != ReadStatus::Command) {
            if (length != nullptr)
                *length = command.size();
            if (status == ReadStatus::Capped)
                ReportOverlongCommand(ui, command);
            command.clear();
            return status;
        }
        if (command.size() > 2) {
            const size_t semicolon = command.size() - 1;
            size_t keep = semicolon;
            while (keep > 0 && command[keep - 1] == ' ')
                --keep;
            command.erase(keep, semicolon - keep);
        }
        if (substitutions_.RowCount() > 0)
            ApplySubstitutions(command);
        if (lineCounter != nullptr)
            ++*lineCounter;
        if (!withComments && IsTopLevelComment(command))
            continue;
        if (length != nullptr)
            *length = command.size();
        return ReadStatus::Command;
    }
}

// The hot loop of every read: a character at a time where it must decide (line breaks, NULs, the
// ';', the growth and the cap of the buffer), runs of plain characters taken straight from the
// stream's buffer, into a buffer that only grows.
TmatsReader::ReadStatus TmatsReader::ReadRaw(FILE* file, std::string& command, long* lineCounter)
{
    int c = SkipToCommand(file);
    if (buffer_.size() < kFirstBufferSize)
        buffer_.resize(kFirstBufferSize);
    char* text = buffer_.data();
    size_t room = buffer_.size();
    size_t used = 0;
    long lineFeeds = 0;
    ReadStatus status = ReadStatus::End;
    for (; c != EOF; c = getc_unlocked(file)) {
        if (used + 2 > room) {   // room for the CR LF of a bare LF
            if (used >= kMaxCommandLength) {
                status = ReadStatus::Capped;
                break;
            }
            buffer_.resize(std::min(room * 2, kMaxCommandLength + 2));
            text = buffer_.data();
            room = buffer_.size();
        }
        if (c > '\r' && c != ';') {
            text[used++] = static_cast<char>(c);
            // As many more as the loop would store one by one before it next grows the buffer.
            used += TakePlainRun(file, text + used, room - used - 1);
        } else if (c == ';') {
            text[used++] = ';';
            status = ReadStatus::Command;
            break;
        } else {
            StoreControl(text, used, c, lineFeeds);
        }
    }
    if (lineCounter != nullptr)
        *lineCounter += lineFeeds;
    command.assign(text, used);
    return status;
}

void TmatsReader::ApplySubstitutions(std::string& command)
{
    for (bool row = substitutions_.FindRow(nullptr); row; row = substitutions_.NextRow())
        ReplaceAll(command, substitutions_.CellText(0), substitutions_.CellText(1));
}

const char* TmatsReader::FindValue(UserInteraction* owner, FileStream& file, const char* prefix,
                                   const char* codeFormat, int maxLength, ...)
{
    va_list args;
    va_start(args, maxLength);
    const char* value = FindValueV(owner, file, prefix, codeFormat, maxLength, args);
    va_end(args);
    return value;
}

const char* TmatsReader::FindValueV(UserInteraction* owner, FileStream& file, const char* prefix,
                                    const char* codeFormat, int maxLength, va_list args)
{
    if (!file || codeFormat == nullptr)
        return nullptr;
    std::string wanted = prefix ? prefix : "";
    wanted += FormatTextV(codeFormat, args);
    FILE* stream = file.Get();
    const off_t start = ::ftello(stream);
    size_t valueStart = 0;
    // From the current position to the end, then from the start up to where this search began;
    // a search in file order therefore finds each next code at once.
    while (ReadAndMatch(owner, file, wanted, &valueStart)) {
        if (valueStart != 0)
            return TakeValue(owner, valueStart, maxLength);
    }
    if (start <= 0)
        return nullptr;
    std::rewind(stream);
    while (ReadAndMatch(owner, file, wanted, &valueStart)) {
        if (valueStart != 0)
            return TakeValue(owner, valueStart, maxLength);
        if (::ftello(stream) >= start)
            break;
    }
    return nullptr;
}

// Reads the next command into the current command; false at the end. |*valueStart| becomes the
// offset of its value when its code is |wanted| and the value is not empty, else 0.
bool TmatsReader::ReadAndMatch(UserInteraction* owner, FileStream& file, std::string_view wanted,
                               size_t* valueStart)
{
    *valueStart = 0;
    PumpMessages(owner);
    if (ReadNext(file, current_, nullptr, nullptr, owner) != ReadStatus::Command)
        return false;
    const size_t colon = current_.find(':');
    if (colon == std::string::npos || !EqualsNoCase(std::string_view(current_).substr(0, colon), wanted))
        return true;
    size_t end = current_.size();
    if (current_[end - 1] == ';')
        --end;
    if (end == colon + 1)
        return true;
    current_.resize(end);
    *valueStart = colon + 1;
    return true;
}

const char* TmatsReader::TakeValue(UserInteraction* owner, size_t valueStart, int maxLength)
{
    const size_t limit = static_cast<size_t>(std::abs(static_cast<long long>(maxLength)));
    if (maxLength != 0 && current_.size() - valueStart > limit) {
        ReportTooLong(owner, valueStart, maxLength);
        if (maxLength > 0)
            current_.resize(valueStart + limit);
    }
    return current_.c_str() + valueStart;
}

void TmatsReader::ReportTooLong(UserInteraction* owner, size_t valueStart, int maxLength)
{
    const std::string code = current_.substr(0, valueStart - 1);
    const char* value = current_.c_str() + valueStart;
    const int limit = static_cast<int>(std::min<long long>(std::abs(static_cast<long long>(maxLength)), INT_MAX));
    const char* title = maxLength > 0 ? kTitleError : kTitleWarning;
    const char* outcome = maxLength > 0 ? kOutcomeTruncated : kOutcomeKept;
    const std::string logText = FormatText(kTooLongFormat, code.c_str(), value, "\n\t", limit) + "\n\t" + outcome;
    const std::string boxText = FormatText(kTooLongFormat, code.c_str(), value, "\n", limit) + "\n\n" + outcome;
    if (tooLongFlag_ != nullptr)
        *tooLongFlag_ = true;
    Report(owner, title, logText, boxText);
}

void TmatsReader::ReportOverlongCommand(UserInteraction* ui, const std::string& command)
{
    std::string excerpt = command.substr(0, kExcerptLength);
    std::replace_if(excerpt.begin(), excerpt.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; }, ' ');
    const std::string report = FormatText(kNoSemicolonFormat, excerpt.c_str(), kMaxCommandLength);
    if (tooLongFlag_ != nullptr)
        *tooLongFlag_ = true;
    Report(ui, kTitleError, report + "\n\t" + kOutcomeStopped, report + "\n\n" + kOutcomeStopped);
}

// To the log file when one is set and can be opened, else to a message box (silent without owner).
void TmatsReader::Report(UserInteraction* owner, const char* title, const std::string& logText,
                         const std::string& boxText)
{
    if (!logFile_.empty()) {
        // Reports of one kind share their title and the first words of the text.
        const std::string kind = std::string(title) + ": " + logText.substr(0, logText.find_first_of("'\"0123456789")) + "...";
        if (AppendLogEntry(logFile_, kind, std::string(title) + ":\n\n\t" + logText + "\n\n"))
            return;
    }
    ShowMessage(owner, title, boxText, kButtonsOk | kIconStop);
}

bool TmatsReader::FindInt(UserInteraction* owner, FileStream& file, const char* prefix, const char* codeFormat,
                          int* value, ...)
{
    va_list args;
    va_start(args, value);
    const char* text = FindValueV(owner, file, prefix, codeFormat, 0, args);
    va_end(args);
    if (value != nullptr)
        *value = text ? std::max(DecimalValue(text), 0) : 0;
    return text != nullptr;
}

bool TmatsReader::FindCommandText(FileStream& file, const char* codeFormat, std::string* text, ...)
{
    if (text != nullptr)
        text->clear();
    if (!file || codeFormat == nullptr || text == nullptr)
        return false;
    va_list args;
    va_start(args, text);
    std::string part = "\\";
    part += FormatTextV(codeFormat, args);
    part += ':';
    va_end(args);
    while (ReadNext(file, current_, nullptr, nullptr, nullptr) == ReadStatus::Command) {
        if (FindNoCase(current_, part) != std::string::npos) {
            *text = current_;
            return true;
        }
    }
    return false;
}

bool TmatsReader::ReplaceValue(const std::string& path, const char* codeFormat, const char* suffix,
                               const char* newValue, ...)
{
    if (path.empty() || codeFormat == nullptr)
        return false;
    va_list args;
    va_start(args, newValue);
    const std::string code = FormatTextV(codeFormat, args);
    va_end(args);
    FileStream in = FileStream::Open(path, "rb");
    if (!in)
        return false;
    ReplacementFile out(path);
    if (!out)
        return false;
    bool matched = false;
    std::string piece;
    while (ReadTrimmedPiece(in.Get(), piece)) {
        if (piece.empty())
            continue;
        if (IsReplaceMatch(piece, code, suffix)) {
            matched = true;
            if (newValue == nullptr)
                continue;
            piece.resize(piece.find(':') + 1);
            piece.append(newValue).append(";");
        }
        out.Write(piece);
        out.Write("\r\n");
    }
    if (std::ferror(in.Get()) != 0)
        return false;
    return out.Commit() && matched;
}

TmatsReader::Rewrite TmatsReader::RewriteCommands(const std::string& path,
                                                  const std::function<bool(std::string&)>& edit,
                                                  std::string_view tail)
{
    if (path.empty())
        return Rewrite::Failed;
    FileStream in = FileStream::Open(path, "rb");
    if (!in)
        return Rewrite::Failed;
    ReplacementFile out(path);
    if (!out)
        return Rewrite::Failed;
    bool changed = !tail.empty();
    std::string piece;
    std::string original;
    while (ReadTrimmedPiece(in.Get(), piece)) {
        if (piece.empty())
            continue;
        original = piece;
        if (!edit(piece)) {
            changed = true;
            continue;
        }
        changed = changed || piece != original;
        out.Write(piece);
        out.Write("\n");
    }
    if (std::ferror(in.Get()) != 0)
        return Rewrite::Failed;
    if (!changed)
        return Rewrite::Unchanged;
    out.Write(tail);
    return out.Commit() ? Rewrite::Changed : Rewrite::Failed;
}

TmatsReader::Rewrite TmatsReader::ReplaceValues(const std::string& path, std::span<const ValueEdit> edits)
{
    return RewriteCommands(path, [edits](std::string& command) {
        for (const ValueEdit& edit : edits) {
            if (!IsEditMatch(command, edit))
                continue;
            if (edit.newValue == nullptr)
                return false;
            command.resize(command.find(':') + 1);
            command.append(edit.newValue).append(";");
        }
        return true;
    });
}

bool TmatsReader::RenumberGroup(const std::string& path, int newGroup)
{
    if (path.empty())
        return false;
    FileStream in = FileStream::Open(path, "r");
    if (!in)
        return false;
    ReplacementFile out(path);
    if (!out)
        return false;
    const std::string number = std::to_string(newGroup);
    std::string command;
    ReadStatus status = ReadStatus::End;
    // Only the number of a numbered prefix changes: commands of any other form, and whatever a
    // command holds after its number, are written as they were read.
    while ((status = ReadNext(in, command, nullptr, nullptr, nullptr, true)) == ReadStatus::Command) {
        const size_t prefix = NumberedPrefixLength(command);
        if (prefix > 0)
            command.replace(2, prefix - 2, number);
        command += '\n';
        out.Write(command);
    }
    if (status == ReadStatus::Capped || std::ferror(in.Get()) != 0)
        return false;
    return out.Commit();
}

int TmatsReader::ParseCode(std::string_view command, char* letter, int* group, int* index1, int* index2,
                           int* index3, int* index4)
{
    int* const indices[] = {index1, index2, index3, index4};
    for (int* index : indices) {
        if (index != nullptr)
            *index = 0;
    }
    if (letter != nullptr)
        *letter = '\0';
    if (group != nullptr)
        *group = 0;
    const std::string_view code = command.substr(0, command.find(':'));
    if (code.empty())
        return 0;
    if (letter != nullptr)
        *letter = code[0];
    size_t pos = 2;
    int number = 0;
    if (code.size() > 1 && code[1] == '-' && ScanInt(code, pos, number) && group != nullptr)
        *group = number;
    const size_t backslash = code.find('\\');
    const size_t dash = backslash == std::string_view::npos ? backslash : code.find('-', backslash);
    if (dash == std::string_view::npos)
        return 0;
    pos = dash + 1;
    int count = 0;
    for (; count < 4; ++count) {
        if (count > 0 && (pos >= code.size() || code[pos++] != '-'))
            break;
        if (!ScanInt(code, pos, number))
            break;
        if (indices[count] != nullptr)
            *indices[count] = number;
    }
    return count;
}

void TmatsReader::SplitCommand(std::string_view command, std::string* prefix, std::string* code,
                               std::string* value)
{
    for (std::string* out : {prefix, code, value}) {
        if (out != nullptr)
            out->clear();
    }
    const size_t colon = command.find(':');
    std::string_view head = command.substr(0, colon);
    const size_t backslash = head.find('\\');
    if (backslash != std::string_view::npos) {
        if (prefix != nullptr)
            prefix->assign(head.substr(0, backslash));
        head.remove_prefix(backslash + 1);
    }
    const std::string_view rest = colon == std::string_view::npos ? std::string_view() : command.substr(colon + 1);
    for (auto [out, part] : {std::pair{code, head}, std::pair{value, rest}}) {
        if (out == nullptr)
            continue;
        for (char c : part) {
            if (c != ';')
                out->push_back(c);
        }
    }
}

TmatsReader& Reader()
{
    std::unique_ptr<TmatsReader>& reader = ReaderSlot();
    if (!reader)
        reader = std::make_unique<TmatsReader>();
    return *reader;
}

void ResetReader()
{
    ReaderSlot() = std::make_unique<TmatsReader>();
}

void SplitCommentTag(std::string_view comment, std::string& tag, std::string& text)
{
    tag.clear();
    const size_t start = FindNoCase(comment, kTagStart);
    const size_t close = start == std::string_view::npos ? start : comment.find(']', start + kTagStart.size());
    if (close == std::string_view::npos) {
        text.assign(comment);
        return;
    }
    tag.assign(comment.substr(start, close + 1 - start));
    text.assign(comment.substr(0, start));
    text.append(comment.substr(close + 1));
}

bool GetCommentTagValue(std::string_view comment, std::string_view key, std::string& value)
{
    value.clear();
    std::string tag;
    std::string text;
    SplitCommentTag(comment, tag, text);
    bool found = false;
    ForEachTagPair(tag, [&](std::string_view pairKey, std::string_view pairValue) {
        found = pairKey == key;
        if (found)
            value.assign(pairValue);
        return !found;
    });
    return found;
}

void SetCommentTagValue(std::string& tag, std::string_view key, std::string_view value)
{
    if (tag.empty())
        tag = kTagStart;
    if (!StartsWithNoCase(tag, kTagStart))
        return;
    std::string rebuilt(kTagStart);
    bool found = false;
    int pairs = 0;
    auto append = [&](std::string_view pairKey, std::string_view pairValue) {
        rebuilt.append(" ").append(pairKey).append("=").append(pairValue);
        ++pairs;
    };
    ForEachTagPair(tag, [&](std::string_view pairKey, std::string_view pairValue) {
        if (pairKey == key) {
            found = true;
            if (!value.empty())
                append(pairKey, value);
        } else {
            append(pairKey, pairValue);
        }
        return true;
    });
    if (!found && !value.empty())
        append(key, value);
    tag = pairs > 0 ? rebuilt + "]" : std::string();
}

}  // namespace vexa
