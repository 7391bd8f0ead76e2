// src/document/error_log.cpp: appending numbered messages to the error log and showing the log.
#include "document/error_log.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

#include "document/tmats_attributes.h"
#include "document/work_folder.h"
#include "platform/text_format.h"
#include "resources/string_table.h"

namespace vexa {

namespace {

// An open log of a load: the file, kept open, and how often each kind of entry was met.
struct LogSessionState {
    std::string path;
    FileStream file;
    bool opened = false;     // the file is opened at the first entry
    bool lastWritten = true; // whether the entry met last was written
    int depth = 1;
    std::unordered_map<std::string, long long> met;
    std::vector<std::string> kinds;  // in the order first met, for the closing lines
};

std::vector<std::unique_ptr<LogSessionState>>& Sessions()
{
    static std::vector<std::unique_ptr<LogSessionState>> sessions;
    return sessions;
}

LogSessionState* FindSession(const std::string& path)
{
    for (const auto& session : Sessions())
        if (session->path == path)
            return session.get();
    return nullptr;
}

bool SessionWrite(LogSessionState& session, std::string_view text)
{
    if (!session.opened) {
        session.file = FileStream::Open(session.path, "a");
        session.opened = true;
    }
    return session.file && session.file.Write(text);
}

// 524270 -> "524,270".
std::string GroupedCount(long long value)
{
    std::string digits = std::to_string(value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<size_t>(i), ",");
    return digits;
}

void CloseSession(LogSessionState& session)
{
    std::string summary;
    for (const std::string& kind : session.kinds) {
        const long long more = session.met[kind] - kMaxLogEntriesPerKind;
        if (more > 0)
            summary += FormatText("%s: %s more entries of this kind were not written (the first %d are above).\n",
                                  kind.c_str(), GroupedCount(more).c_str(), kMaxLogEntriesPerKind);
    }
    if (!summary.empty())
        (void)SessionWrite(session, "\n" + summary + "\n");
    (void)session.file.Close();
}

// "Caption - (Vexa Error #n)" and its line feeds; both parts are optional.
std::string LogHeading(int messageNo, int captionNo)
{
    const bool withCaption = captionNo >= 1;
    std::string heading = withCaption ? LoadResString(captionNo) : std::string();
    if (messageNo > 0)
        heading += FormatText(" - (Vexa Error #%d)", messageNo);
    heading += withCaption ? "\n\n" : "\n";
    return heading;
}

// The table text formatted without the number prefix, cut to the entry size, with the line breaks
// of TMATS values restored and carriage returns dropped (the log is a file of LF lines).
std::string LogBodyText(int messageNo, std::span<const FormatArg> args)
{
    const int alone = messageNo > 0 ? -messageNo : messageNo;
    std::string body = ComposeMessageText(alone, args);
    if (body.size() > kMaxLogEntryLength)
        body.resize(kMaxLogEntryLength);
    UnescapeNewlines(body);
    std::erase(body, '\r');
    return body;
}

// Under a caption every line starts with a tab. A line breaks after the first blank written once
// the column count has passed the width; a line feed of the text restarts the count.
std::string WrapLogBody(std::string_view body, bool withCaption)
{
    const int width = withCaption ? kLogWrapWithCaption : kLogWrapWithoutCaption;
    std::string out = withCaption ? "\t" : "";
    int column = 0;
    for (const char ch : body) {
        out += ch;
        if (ch == '\n') {
            column = 0;
            if (withCaption)
                out += '\t';
            continue;
        }
        if (++column > width && ch == ' ') {
            out += withCaption ? "\n\t" : "\n";
            column = 0;
        }
    }
    return out;
}

// Without a log the message goes to an OK box with the caption text.
void ShowInsteadOfLog(UserInteraction* ui, int messageNo, int captionNo, std::span<const FormatArg> args)
{
    UserInteraction* target = OwnerOrApplication(ui);
    if (target == nullptr)
        return;
    const std::string caption = captionNo >= 1 ? LoadResString(captionNo) : std::string();
    (void)target->ShowMessage(caption, ComposeMessageText(messageNo, args), kButtonsOk);
}

// Counts an entry of |kind| in the session of |path|; true when it is to be written (always without
// a session).
bool CountLogEntry(LogSessionState* session, std::string_view kind)
{
    if (session == nullptr)
        return true;
    auto found = session->met.find(std::string(kind));
    if (found == session->met.end()) {
        found = session->met.emplace(std::string(kind), 0).first;
        session->kinds.push_back(found->first);
    }
    session->lastWritten = ++found->second <= kMaxLogEntriesPerKind;
    return session->lastWritten;
}

bool WriteLogText(LogSessionState* session, const std::string& path, std::string_view text)
{
    if (session != nullptr)
        return SessionWrite(*session, text);
    FileStream log = FileStream::Open(path, "a");
    return log && log.Write(text) && log.Close();
}

}  // namespace

ErrorLogSession::ErrorLogSession(const char* logName)
{
    if (logName == nullptr)
        return;
    path_ = WorkFilePath("%s", logName);
    if (path_.empty())
        return;
    if (LogSessionState* session = FindSession(path_)) {
        ++session->depth;
        return;
    }
    auto session = std::make_unique<LogSessionState>();
    session->path = path_;
    Sessions().push_back(std::move(session));
}

ErrorLogSession::~ErrorLogSession()
{
    if (path_.empty())
        return;
    auto& sessions = Sessions();
    for (auto it = sessions.begin(); it != sessions.end(); ++it) {
        if ((*it)->path != path_)
            continue;
        if (--(*it)->depth == 0) {
            CloseSession(**it);
            sessions.erase(it);
        }
        return;
    }
}

bool AppendLogEntry(const std::string& path, std::string_view kind, std::string_view text)
{
    if (path.empty())
        return false;
    LogSessionState* session = FindSession(path);
    return !CountLogEntry(session, kind) || WriteLogText(session, path, text);
}

bool AppendToLastLogEntry(const std::string& path, std::string_view text)
{
    if (path.empty())
        return false;
    LogSessionState* session = FindSession(path);
    if (session == nullptr) {
        FileStream log = FileStream::Open(path, "a");
        return log && log.Write(text) && log.Close();
    }
    return !session->lastWritten || SessionWrite(*session, text);
}

void AppendLogNote(const char* logName, std::string_view text)
{
    if (logName == nullptr)
        return;
    std::string kind(text.substr(0, text.find_first_of("'\"0123456789")));
    while (!kind.empty() && kind.back() == ' ')
        kind.pop_back();
    (void)AppendLogEntry(WorkFilePath("%s", logName), kind + " ...", std::string(text) + "\n");
}

ErrorLogSetAside::ErrorLogSetAside(const char* logName) : path_(logName ? WorkFilePath("%s", logName) : "")
{
    Collect();
}

ErrorLogSetAside::~ErrorLogSetAside()
{
    Collect();
    if (path_.empty() || held_.empty())
        return;
    FileStream log = FileStream::Open(path_, "wb");
    (void)(log.Write(held_) && log.Close());
}

void ErrorLogSetAside::Collect()
{
    if (path_.empty())
        return;
    FileStream log = FileStream::Open(path_, "rb");
    if (!log)
        return;
    char buffer[8192];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, log.Get())) > 0;)
        held_.append(buffer, got);
    (void)log.Close();
    std::error_code error;
    std::filesystem::remove(path_, error);
}

void FlushErrorLog(const std::string& path)
{
    if (LogSessionState* session = FindSession(path); session != nullptr && session->file)
        std::fflush(session->file.Get());
}

void WriteMessageToFileArgs(UserInteraction* ui, const char* logName, int messageNo, int captionNo,
                            std::span<const FormatArg> args)
{
    if (logName == nullptr) {
        ShowInsteadOfLog(ui, messageNo, captionNo, args);
        return;
    }
    const std::string path = WorkFilePath("%s", logName);
    if (path.empty())
        return;
    // Counted before it is composed: a load may meet one problem a million times.
    LogSessionState* session = FindSession(path);
    if (!CountLogEntry(session, FormatText("Vexa Error #%d", messageNo)))
        return;
    const bool withCaption = captionNo >= 1;
    (void)WriteLogText(session, path,
                       LogHeading(messageNo, captionNo) + WrapLogBody(LogBodyText(messageNo, args), withCaption) +
                           (withCaption ? "\n\n" : "\n"));
}

void WriteLastCommandsToLog(const char* logName, const char* text)
{
    if (logName == nullptr || text == nullptr)
        return;
    const std::string path = WorkFilePath("%s", logName);
    LogSessionState* session = FindSession(path);
    if (session != nullptr && !session->lastWritten)
        return;
    if (*text == '\0') {
        if (session == nullptr) {
            FileStream log = FileStream::Open(path, "a");
            (void)log.Close();
        }
        return;
    }
    // Only the last commands matter: a long text keeps its end.
    std::string_view commands = text;
    if (commands.size() > kMaxLastCommandsLength)
        commands.remove_prefix(commands.size() - kMaxLastCommandsLength);
    std::string block = "\tLast TMATS commands read:\n\n\t\t";
    for (const char c : commands) {
        block += c;
        if (c == ';')
            block += "\n\t\t";
    }
    block += '\n';
    (void)AppendToLastLogEntry(path, block);
}

void ShowErrorLog(UserInteraction* ui, const char* logName, const char* streamName, const std::string& tmatsFilePath)
{
    if (ui == nullptr || logName == nullptr)
        return;
    const std::string path = WorkFilePath("%s", logName);
    FlushErrorLog(path);
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) == 0)
        return;
    std::string title = "Vexa-9 Error Messages";
    if (streamName != nullptr)
        title += FormatText(" (Stream: %s)", streamName);
    const std::string heading = FormatText("TMATS %s: %s", "File", tmatsFilePath.c_str());
    if (ui->ShowTextFile(title, heading, path))
        std::filesystem::remove(path, error);
}

}  // namespace vexa
