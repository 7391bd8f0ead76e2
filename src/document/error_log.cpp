// src/document/error_log.cpp: appending numbered messages to the error log and showing the log.
#include "document/error_log.h"

#include <filesystem>

#include "document/tmats_attributes.h"
#include "document/work_folder.h"
#include "platform/text_format.h"
#include "resources/string_table.h"

namespace vexa {

namespace {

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

}  // namespace

void WriteMessageToFileArgs(UserInteraction* ui, const char* logName, int messageNo, int captionNo,
                            std::span<const FormatArg> args)
{
    if (logName == nullptr) {
        ShowInsteadOfLog(ui, messageNo, captionNo, args);
        return;
    }
    FileStream log = OpenWorkFile("%s", "a", logName);
    if (!log)
        return;
    const bool withCaption = captionNo >= 1;
    log.Write(LogHeading(messageNo, captionNo));
    log.Write(WrapLogBody(LogBodyText(messageNo, args), withCaption));
    log.Write(withCaption ? "\n\n" : "\n");
    (void)log.Close();
}

void WriteLastCommandsToLog(const char* logName, const char* text)
{
    if (logName == nullptr || text == nullptr)
        return;
    FileStream log = OpenWorkFile("%s", "a", logName);
    if (!log || *text == '\0')
        return;
    std::string block = "\tLast TMATS commands read:\n\n\t\t";
    for (const char* p = text; *p != '\0'; ++p) {
        block += *p;
        if (*p == ';')
            block += "\n\t\t";
    }
    block += '\n';
    log.Write(block);
    (void)log.Close();
}

void ShowErrorLog(UserInteraction* ui, const char* logName, const char* streamName, const std::string& tmatsFilePath)
{
    if (ui == nullptr || logName == nullptr)
        return;
    const std::string path = WorkFilePath("%s", logName);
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
