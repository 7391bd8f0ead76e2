// src/tsdk/translator_run.cpp: the translator run, its support-file paths, the log viewer and output helpers.
#include "tsdk/translator_run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "document/ini_reading.h"
#include "document/work_folder.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "toolkit/file_helpers.h"
#include "toolkit/guarded_file.h"
#include "toolkit/text_conversions.h"

namespace vexa {
namespace {

ProgramStarter& Starter()
{
    static ProgramStarter starter;
    return starter;
}

std::string TranslatorFilePath(const char* name)
{
    const std::string folder = SupportFolder(kTranslatorFolderName);
    return folder.empty() ? std::string() : JoinPath(folder, name);
}

// "notepad", in settings brought from the Windows program, names no program here: the desktop handler
// shows the log instead, as it does when nothing is set.
std::string EditorProgram(const std::string& settingsPath)
{
    std::string editor = ReadProfileCString(kSectionTranslator, kKeyEditorName, kDefaultEditorName, settingsPath);
    TrimLeadingBlanks(editor);
    if (editor.empty() || EqualNoCase(editor, "notepad") || EqualNoCase(editor, "notepad.exe"))
        editor = kDefaultEditorName;
    return editor;
}

long StreamPosition(const FileStream& stream)
{
    return stream ? std::ftell(stream.Get()) : -1L;
}

// Opens the log, truncated; the support folder is made first, since a first run finds none.
FileStream OpenTranslatorLog(const std::string& logPath)
{
    if (logPath.empty())
        return {};
    const std::string folder = logPath.substr(0, logPath.find_last_of('/'));
    if (!CreateFolderTree(folder))
        return {};
    return FileStream::Open(logPath, "w");
}

class BusyGuard {
public:
    explicit BusyGuard(UserInteraction* ui, TranslatorBusyPopup* busy) : ui_(ui), busy_(busy)
    {
        if (ui_ == nullptr)
            return;
        ui_->SetWaitCursor(true);
        if (busy_ != nullptr)
            busy_->Open();
    }
    ~BusyGuard() { Close(); }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
    void Close()
    {
        if (ui_ == nullptr)
            return;
        if (busy_ != nullptr)
            busy_->Close();
        ui_->SetWaitCursor(false);
        ui_ = nullptr;
    }

private:
    UserInteraction* ui_;
    TranslatorBusyPopup* busy_;
};

// Parses and converts with the log open; answers the parse result and whether the log grew.
bool ParseAndConvert(UserInteraction* ui, const TranslatorConverter& converter, std::int32_t value1,
                     const std::string& settingsPath, std::int32_t value2, const std::string& tmatsPath,
                     std::int32_t value3, ParserKit& kit, FileStream& log, TranslatorBusyPopup* busy, bool& grew)
{
    BusyGuard guard(ui, busy);
    log.Write(FormatText("Vexa Translator %s\nDate: %s\nTime: %s\nTMATS File: %s\n\n", kTranslatorVersion,
                         DateText().c_str(), TimeText().c_str(), tmatsPath.c_str()));
    std::fflush(log.Get());
    const long headerEnd = StreamPosition(log);
    const bool parsed = kit.ParseTmatsFile(ui, &log, tmatsPath);
    if (parsed && converter)
        converter(ui, log, value1, tmatsPath, value2, settingsPath, value3, kit);
    kit.Reset();
    std::fflush(log.Get());
    grew = StreamPosition(log) > headerEnd;
    log.Close();
    guard.Close();
    return parsed;
}

}  // namespace

void SetTranslatorProgramStarter(ProgramStarter starter)
{
    Starter() = std::move(starter);
}

std::string TranslatorLogPath()
{
    return TranslatorFilePath(kTranslatorLogName);
}

std::string TranslatorIniPath()
{
    return TranslatorFilePath(kTranslatorIniName);
}

std::string TranslatorDataFilePath()
{
    return TranslatorFilePath(kTranslatorDataFileName);
}

bool TranslateTmatsFile(UserInteraction* ui, const TranslatorConverter& converter, std::int32_t value1,
                        const std::string& settingsPath, std::int32_t value2, const std::string& tmatsPath,
                        std::int32_t seventh, std::int32_t value3, const ParserKitMaker& makeKit,
                        TranslatorBusyPopup* busy)
{
    (void)seventh;
    if (!DeleteTranslatorTempFiles(ui))
        return false;
    std::unique_ptr<ParserKit> kit = makeKit ? makeKit() : nullptr;
    if (kit == nullptr)
        return false;
    const std::string logPath = TranslatorLogPath();
    FileStream log = OpenTranslatorLog(logPath);
    if (!log) {
        ShowMessage(ui, "ERROR: Unable To Open Log File",
                    FormatText("Unable to open log file: '%s'.", logPath.c_str()), kButtonsOk | kIconInformation);
        return false;
    }
    bool grew = false;
    const bool parsed =
        ParseAndConvert(ui, converter, value1, settingsPath, value2, tmatsPath, value3, *kit, log, busy, grew);
    if (grew) {
        if (ui != nullptr &&
            ShowMessage(ui, "You Have Messages Waiting", "Do you wish to view, save or print the conversion messages?",
                        kButtonsYesNo | kIconQuestion) == Answer::Yes)
            ViewTranslatorLog(ui, settingsPath);
    } else {
        std::remove(logPath.c_str());
    }
    (void)DeleteTranslatorTempFiles(nullptr);
    kit->Reset();
    return parsed;
}

bool DeleteTranslatorTempFiles(UserInteraction* ui)
{
    for (int n = 1; n <= kTranslatorScratchCount; ++n) {
        if (!WorkFileExists(kTranslatorScratchFile, n))
            continue;
        const bool deleted = ui != nullptr ? ConfirmDeleteWorkFile(ui, kTranslatorScratchFile, n)
                                           : DeleteWorkFiles(nullptr, kTranslatorScratchFile, n);
        if (!deleted)
            return false;
    }
    return true;
}

bool ViewTranslatorLog(UserInteraction* ui, const std::string& settingsPath)
{
    const std::string logPath = TranslatorLogPath();
    if (!FileExists(logPath)) {
        ShowMessage(ui, "File Doesn't Exist", FormatText("The Log file '%s' does not exist", logPath.c_str()),
                    kButtonsOk | kIconInformation);
        return false;
    }
    const std::vector<std::string> arguments = {EditorProgram(settingsPath), logPath};
    return Starter() ? Starter()(ui, arguments) : StartProgram(ui, arguments);
}

bool WriteTranslatedFileHeader(FileStream& out, char comment)
{
    const std::string rule = std::string(1, comment) + ' ' + std::string(52, comment) + '\n';
    const std::string alone = std::string(1, comment) + '\n';
    std::string text = rule + alone;
    text += FormatText("%c This file created by the Vexa Translator %s\n", comment, kTranslatorVersion);
    text += FormatText("%c Date: %s\tTime: %s\n", comment, DateText().c_str(), TimeText().c_str());
    text += alone + rule + "\n\n";
    return out.Write(text);
}

bool SelectStreamsToConvert(UserInteraction* ui, const ParserKit& kit, std::vector<std::uint16_t>& streams,
                            const std::string& settingsPath)
{
    streams.clear();
    // A stream number is one word of the list; more streams than that cannot be told apart.
    const int count = std::min(kit.GetNumberOfPcmStreams(), 0xFFFF);
    if (count >= 2 && GetProfileInt(kSectionTranslator, kKeyProcessAllStreams, 1, settingsPath) == 0) {
        std::vector<std::string> names;
        std::vector<std::string> links;
        for (int i = 0; i < count; ++i) {
            names.push_back(FormatText("Stream #%d", i + 1));
            links.push_back(kit.GetDataLinkName(i + 1));
        }
        std::vector<bool> ticked(static_cast<size_t>(count), true);
        UserInteraction* asker = OwnerOrApplication(ui);
        if (asker == nullptr || !asker->AskTicks("Select Streams To Convert", "Convert?", "Stream Name", names, links, ticked))
            return false;
        for (int i = 0; i < count; ++i)
            streams.push_back(ticked[static_cast<size_t>(i)] ? 1 : 0);
        return true;
    }
    for (int i = 0; i < count; ++i)
        streams.push_back(static_cast<std::uint16_t>(i + 1));
    return true;
}

bool WriteWrappedList(FileStream& out, const std::vector<std::string>& texts)
{
    if (texts.empty())
        return true;
    std::string text = "\n\t";
    size_t column = 8;
    bool lineStart = true;
    for (const std::string& item : texts) {
        column += item.size() + 2;
        // The first text always opens the first line: a wrap before it would leave a lone comma.
        if (column >= 65 && &item != &texts.front()) {
            text += ",\n\t";
            column = item.size() + 10;
        } else if (!lineStart) {
            text += ", ";
        }
        text += item;
        lineStart = false;
    }
    text += '\n';
    return out.Write(text);
}

}  // namespace vexa
