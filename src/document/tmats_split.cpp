// src/document/tmats_split.cpp: splitting an opened TMATS file into the work files of its groups.
#include "document/tmats_split.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "document/app_globals.h"
#include "document/error_log.h"
#include "document/log_text.h"
#include "document/messages.h"
#include "document/progress_pacing.h"
#include "document/tmats_attributes.h"
#include "document/tmats_reader.h"
#include "document/tmats_save.h"
#include "document/work_folder.h"
#include "platform/text_format.h"
#include "resources/string_table.h"
#include "toolkit/guarded_file.h"

namespace vexa {

namespace {

constexpr int kMsgPartialCommand = 157;
constexpr int kMsgWorkFileWrite = 158;

// The group instance a command of the opened file belongs to. letter 0: none.
struct SplitTarget {
    char letter = 0;
    int number = 0;
    bool operator==(const SplitTarget&) const = default;
};

[[nodiscard]] char UpperLetter(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The number after "X-": at least one digit; kept below INT_MAX so that huge numbers stay out of range.
// |end| receives the position after the digits.
[[nodiscard]] bool ParseGroupNumber(std::string_view command, int& number, size_t& end)
{
    size_t i = 2;
    long value = 0;
    for (; i < command.size() && command[i] >= '0' && command[i] <= '9'; ++i)
        value = std::min<long>(value * 10 + (command[i] - '0'), INT_MAX);
    number = static_cast<int>(value);
    end = i;
    return i > 2;
}

// Routes by the prefix, without regard to case: "G\" and "H\", "X-n" for the numbered groups (n 1..99)
// and "C-n" for the conversions (any n: the conversion store numbers them anew). False: no group.
// |numberEnd| receives the position after the group number (0 for "G\" and "H\").
[[nodiscard]] bool RouteCommand(std::string_view command, SplitTarget& target, size_t& numberEnd)
{
    numberEnd = 0;
    if (command.size() < 3)
        return false;
    const char letter = UpperLetter(command[0]);
    if (command[1] == '\\') {
        target = {letter, 0};
        return letter == 'G' || letter == 'H';
    }
    if (command[1] != '-' || !ParseGroupNumber(command, target.number, numberEnd))
        return false;
    target.letter = letter;
    if (letter == 'C')
        return true;
    return std::string_view("TRMVPDBAS").find(letter) != std::string_view::npos && target.number >= 1 &&
           target.number <= kMaxGroupNumber;
}

// Whether the group number ends at |numberEnd| and was written with leading zeros ("P-01\\").
[[nodiscard]] bool HasLeadingZeros(std::string_view command, size_t numberEnd)
{
    return numberEnd > 3 && command[2] == '0';
}

// A command as the log lists it: long ones are cut.
[[nodiscard]] std::string ListedCommand(std::string_view command)
{
    constexpr size_t kMaxListedLength = 200;
    if (command.size() <= kMaxListedLength)
        return std::string(command);
    return std::string(command.substr(0, kMaxListedLength)) + "...";
}

void CountDropped(SplitReport& report, std::string_view command)
{
    if (report.dropped.size() < kMaxListedCommands)
        report.dropped.push_back(ListedCommand(command));
    ++report.droppedCount;
}

void CountComment(SplitReport& report, std::string_view comment)
{
    if (report.comments.size() < kMaxListedComments)
        report.comments.push_back(ListedCommand(comment));
    ++report.commentCount;
}

// The comments that open the file are counted only when they are not the program's own header of an
// earlier save, which the next save writes anew.
void SettleOpeningComments(SplitReport& report, std::vector<std::string>& opening)
{
    if (!IsGeneralHeader(opening)) {
        for (const std::string& comment : opening)
            CountComment(report, comment);
    }
    opening.clear();
}

// The progress label of a group instance ("Reading %s - Line: %ld").
[[nodiscard]] std::string SplitLabel(const SplitTarget& target)
{
    switch (target.letter) {
    case 'G': return "General Information Section";
    case 'T': return FormatText("Transmission Information - Definition: #%d", target.number);
    case 'R': return FormatText("Tape Data Source Information - Definition: #%d", target.number);
    case 'M': return FormatText("Multiplex Information - Definition: #%d", target.number);
    case 'V': return FormatText("Vendor Information - Definition: #%d", target.number);
    case 'P': return FormatText("PCM Information - Definition: #%d", target.number);
    case 'D': return FormatText("PCM Measurement Information - Definition: #%d", target.number);
    case 'B': return FormatText("1553 Bus Information - Definition: #%d", target.number);
    case 'A': return FormatText("PAM Information - Definition: #%d", target.number);
    case 'S': return FormatText("Packet Information - Definition: #%d", target.number);
    case 'H': return "Airborne Hardware Information";
    case 'C': return FormatText("EU Information - Measurement: #%d", target.number);
    default: return {};
    }
}

// Writes one work-file line (a command and its line end) at once.
[[nodiscard]] bool WriteSplitLine(UserInteraction* ui, const std::string& workFileName, FileStream& workFile,
                                  std::string_view line)
{
    if (workFile.Write(line))
        return true;
    (void)DisplayErrorMessage(ui, kMsgWorkFileWrite, kCaptionErrorReadingTmats, kIconExclamation, workFileName);
    return false;
}

[[nodiscard]] long FileSize(const FileStream& file)
{
    struct stat info {};
    return ::fstat(::fileno(file.Get()), &info) == 0 ? static_cast<long>(info.st_size) : 0;
}

// The one work file open during the split: kept open while commands stay in the same group. Lines
// are collected and written in blocks, which keeps the cost of a write per command low.
class SplitOutput {
public:
    explicit SplitOutput(UserInteraction* ui) : ui_(ui) {}

    // Makes |target|'s work file the open one; false when it could not be opened or the previous
    // one could not be completed (reported with message 158).
    [[nodiscard]] bool SwitchTo(const SplitTarget& target)
    {
        // Every C group goes to the one collecting file.
        const SplitTarget wanted = target.letter == 'C' ? SplitTarget{'C', 0} : target;
        if (wanted == current_ && file_)
            return true;
        if (!Close())
            return false;
        current_ = wanted;
        name_ = GroupWorkFileName(wanted.letter, wanted.number);
        file_ = OpenWorkFile("%s", "a", name_.c_str());
        return static_cast<bool>(file_);
    }
    // |line| is the command with its line end.
    [[nodiscard]] bool WriteLine(std::string_view line)
    {
        pending_ += line;
        return pending_.size() < kBlockSize || Flush();
    }
    [[nodiscard]] bool Close()
    {
        if (!file_)
            return true;
        if (!Flush())
            return false;
        if (file_.Close())
            return true;
        (void)DisplayErrorMessage(ui_, kMsgWorkFileWrite, kCaptionErrorReadingTmats, kIconExclamation, name_);
        return false;
    }

private:
    static constexpr size_t kBlockSize = 64 * 1024;

    [[nodiscard]] bool Flush()
    {
        const bool written = WriteSplitLine(ui_, name_, file_, pending_);
        pending_.clear();
        return written;
    }

    UserInteraction* ui_;
    SplitTarget current_;
    std::string name_;
    FileStream file_;
    std::string pending_;
};

// Writes the commands of the split to their work files; false when the split must stop.
[[nodiscard]] bool SplitCommands(UserInteraction* ui, FileStream& in, SplitReport& report)
{
    const long size = FileSize(in);
    long line = 1;
    size_t unfinished = 0;
    std::string command;
    SplitOutput output(ui);
    SplitTarget target;
    size_t numberEnd = 0;
    std::vector<std::string> opening;  // comments that open the file, held until the header is known
    bool atStart = true;
    while (Reader().NextCommandOrComment(in, command, &line, &unfinished, ui)) {
        const bool comment = TmatsReader::IsTopLevelComment(command);
        if (atStart && (!comment || opening.size() == 3)) {
            atStart = false;
            SettleOpeningComments(report, opening);
        }
        if (comment) {
            if (atStart)
                opening.push_back(command);
            else
                CountComment(report, command);
        } else if (!RouteCommand(command, target, numberEnd)) {
            CountDropped(report, command);
        } else {
            // Written as every lookup asks for it ("P-1\\").
            if (HasLeadingZeros(command, numberEnd)) {
                if (report.paddedNumbers++ == 0)
                    report.paddedExample = command.substr(0, numberEnd);
                command.replace(2, numberEnd - 2, std::to_string(target.number));
            }
            // The reader gives every line break as CR LF.
            EscapeForWorkFile(command);
            command += '\n';
            if (!output.SwitchTo(target) || !output.WriteLine(command))
                return false;
        }
        if (ui != nullptr && OncePerSecond()) {
            const std::string text = FormatText("Reading %s - Line: %ld", SplitLabel(target).c_str(), line);
            SetStatusText(ui, 2, text);
            SetBusyText(ui, text);
            SetProgress(ui, size > 0 ? static_cast<int>(100.0 * ::ftello(in.Get()) / size) : 0);
        }
        if (CancelRequested(ui))
            return false;
    }
    if (atStart)
        SettleOpeningComments(report, opening);
    if (unfinished > 0) {
        (void)DisplayErrorMessage(ui, kMsgPartialCommand, kCaptionErrorReadingTmats, kIconExclamation, line);
        return false;
    }
    return output.Close();
}

}  // namespace

std::string GroupWorkFileName(char letter, int number)
{
    const bool numbered = number >= 1 && number <= kMaxGroupNumber;
    switch (letter) {
    case 'G': return kWorkFileGeneral;
    case 'H': return kWorkFileH;
    case 'C': return kWorkFileConversionsWhileOpening;
    case 'T': return numbered ? FormatText(kWorkFileRfSource, number) : std::string();
    case 'R': return numbered ? FormatText(kWorkFileTapeSource, number) : std::string();
    case 'M': return numbered ? FormatText(kWorkFileMultiplex, number) : std::string();
    case 'V': return numbered ? FormatText(kWorkFileVendor, number) : std::string();
    case 'P': return numbered ? FormatText(kWorkFilePcmFormat, number) : std::string();
    case 'D': return numbered ? FormatText(kWorkFilePcmMeasurement, number) : std::string();
    case 'B': return numbered ? FormatText(kWorkFilePcm1553, number) : std::string();
    case 'A': return numbered ? FormatText(kWorkFilePcmPam, number) : std::string();
    case 'S': return numbered ? FormatText(kWorkFilePcmS, number) : std::string();
    default: return {};
    }
}

bool WriteSplitCommand(UserInteraction* ui, const std::string& workFileName, FileStream& workFile,
                       std::string_view command)
{
    return WriteSplitLine(ui, workFileName, workFile, std::string(command) + workFile.LineEnd());
}

bool SplitTmatsFile(UserInteraction* ui, const std::string& path, SplitReport& report)
{
    report = SplitReport();
    FileStream in = OpenFileGuarded(ui, path, "rb", 0);
    if (!in)
        return false;
    FileStream conversions = OpenWorkFile("%s", "w", kWorkFileConversionsWhileOpening);
    if (!conversions || !conversions.Close())
        return false;
    const bool split = SplitCommands(ui, in, report);
    SetBusyText(ui, "");
    return split;
}

bool IsFileReadOnly(const std::string& path)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return false;
    if (S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0)
        return true;
    // Opened without creating or truncating, and without waiting on a device or pipe.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return true;
    ::close(fd);
    return false;
}


void LogSplitReport(const SplitReport& report)
{
    if (report.droppedCount > 0) {
        std::vector<std::string> lines{FormatText(
            "%zu command(s) belong to no group that this program edits (G, T, R, M, V, P, D, B, A, S, H, C; group "
            "numbers 1 to 99). They were not read and will not be saved:",
            report.droppedCount)};
        for (const std::string& command : report.dropped)
            lines.push_back("    " + command);
        if (report.droppedCount > report.dropped.size())
            lines.push_back(FormatText("    ... and %zu more.", report.droppedCount - report.dropped.size()));
        WriteTextToLog(kErrorLogName, kCaptionErrorReadingTmats, lines);
    }
    if (report.commentCount > 0) {
        std::vector<std::string> lines{FormatText(
            "%zu top-level comment(s) (\"COMMENT:\") will not be saved: a save writes only this program's own "
            "header comment. The first of them:",
            report.commentCount)};
        for (const std::string& comment : report.comments)
            lines.push_back("    " + comment);
        WriteTextToLog(kErrorLogName, kCaptionVexaWarning, lines);
    }
    if (report.paddedNumbers > 0) {
        WriteTextToLog(kErrorLogName, kCaptionVexaWarning,
                       {FormatText("%zu command(s) carry a group number with leading zeros (the first: \"%s\"). "
                                   "They were read, and will be saved, with the number written without them.",
                                   report.paddedNumbers, report.paddedExample.c_str())});
    }
}

}  // namespace vexa
