// src/document/new_tmats_file.cpp: the groups of a new document: its General Information, first data source and first stream.
#include "document/new_tmats_file.h"

#include <algorithm>
#include <vector>

#include "document/app_globals.h"
#include "document/data_links.h"
#include "document/data_sources.h"
#include "document/ini_reading.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "document/tmats_attributes.h"
#include "document/tmats_date_fields.h"
#include "document/work_folder.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"
#include "platform/text_format.h"
#include "resources/string_table.h"
#include "toolkit/file_helpers.h"
#include "toolkit/message_box_captions.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

constexpr int kMsgOfferTemplate = -146;
constexpr int kMsgTooManyGroups = 303;
constexpr int kMsgWorkFileWrite = 158;
constexpr int kCaptionUnableToCreateSource = 94;
constexpr int kMaxWordsPerMinorFrame = 2048;
constexpr int kMaxMinorFrames = 256;

// A text setting of new PCM formats; a value that would end its command early keeps the default.
std::string SettingText(const char* key, const char* defaultValue)
{
    const std::string& ini = Globals().iniPath;
    std::string value;
    if (ini.empty())
        return defaultValue;
    (void)ReadProfileString(kSectionVexa, key, defaultValue, &value, ini);
    return value.find(';') == std::string::npos ? value : std::string(defaultValue);
}

// An integer setting; one outside |low|..|high| keeps the default.
int SettingInt(const char* key, int defaultValue, int low, int high)
{
    const std::string& ini = Globals().iniPath;
    const int value = ini.empty() ? defaultValue : GetProfileInt(kSectionVexa, key, defaultValue, ini);
    return value >= low && value <= high ? value : defaultValue;
}

// Opens |name| for writing and hands it to |write|; on a failure the file is removed and message 158
// names it.
template <typename Write>
[[nodiscard]] bool WriteGroupFile(UserInteraction* ui, const std::string& name, Write write)
{
    FileStream file = OpenWorkFile("%s", "w", name.c_str());
    const bool written = file && write(file);
    if (file.Close() && written)
        return true;
    (void)DeleteWorkFiles(nullptr, "%s", name.c_str());
    (void)DisplayErrorMessage(ui, kMsgWorkFileWrite, kCaptionVexaError, kIconExclamation, name);
    return false;
}

// One command "prefix code:value;" of a group being written; a failed write sticks to the stream.
struct GroupWriter {
    FileStream& file;
    std::string prefix;
    void Text(const char* code, const std::string& value) { (void)WriteTmatsAttribute(file, prefix.c_str(), "%s", value.c_str(), code); }
    void Int(const char* code, int value) { (void)WriteTmatsIntAttribute(file, prefix.c_str(), "%s", value, code); }
};

// The name "|base| k" for the first k from |n| on that no data link uses.
std::string FreeStreamName(UserInteraction* ui, const char* base, int n)
{
    const std::vector<std::string> used = DataLinkNamesInUse(ui);
    const auto taken = [&used](const std::string& name) {
        return std::any_of(used.begin(), used.end(), [&name](const std::string& u) { return EqualNoCase(u, name); });
    };
    std::string name = FormatText("%s %d", base, n);
    for (int k = n + 1; taken(name) && k <= n + static_cast<int>(used.size()); ++k)
        name = FormatText("%s %d", base, k);
    return name;
}

// Asks whether to create a stream and which kind; false for No or Cancel.
[[nodiscard]] bool AskStreamKind(UserInteraction* ui, std::string& typeFormat)
{
    if (DisplayMessage(ui, "Do you want to create a new stream, too?", kCaptionVexa, kButtonsYesNo | kIconQuestion) !=
        Answer::Yes)
        return false;
    std::vector<std::string> choices = {"PCM", "1553"};
    if (HasPacketTelemetry(Globals().documentEdition))
        choices.emplace_back("Packet Telemetry");
    UserInteraction* asker = OwnerOrApplication(ui);
    int index = 0;
    if (asker == nullptr || !asker->AskChoice("What Type Of Stream?", choices, index))
        return false;
    static constexpr const char* kTypeFormats[] = {"ONE", "1553", "PKTM"};
    typeFormat = kTypeFormats[std::clamp(index, 0, 2)];
    return true;
}

// The buttons Yes and No of the next boxes carry |yes| and |no| while this lives.
class ScopedYesNoCaptions {
public:
    ScopedYesNoCaptions(const char* yes, const char* no)
        : savedYes_(MessageBoxCaption(static_cast<int>(Answer::Yes))),
          savedNo_(MessageBoxCaption(static_cast<int>(Answer::No)))
    {
        SetMessageBoxCaption(static_cast<int>(Answer::Yes), yes);
        SetMessageBoxCaption(static_cast<int>(Answer::No), no);
    }
    ~ScopedYesNoCaptions()
    {
        SetMessageBoxCaption(static_cast<int>(Answer::Yes), savedYes_);
        SetMessageBoxCaption(static_cast<int>(Answer::No), savedNo_);
    }
    ScopedYesNoCaptions(const ScopedYesNoCaptions&) = delete;
    ScopedYesNoCaptions& operator=(const ScopedYesNoCaptions&) = delete;

private:
    std::string savedYes_;
    std::string savedNo_;
};

// The G group of the template: the file name (from 106-09; the save fills it), the edition (from
// 106-99), today's date and the list of the one source.
bool WriteTemplateGeneral(FileStream& file, const std::string& sourceName, const char* type)
{
    const int edition = Globals().documentEdition;
    GroupWriter g{file, "G\\"};
    if (HasFileNameCommand(edition)) {
        std::string name = FileNameToCp1252(PathFileName(Globals().currentFile));
        std::replace(name.begin(), name.end(), ';', '_');
        g.Text("FN", name);
    }
    if (HasHeaderComment(edition))
        g.Text("106", FormatText("%2.2d", YearToIrigRev(edition)));
    g.Text("OD", TodayText());
    g.Int("DSI\\N", 1);
    g.Text("DSI-1", sourceName);
    g.Text("DST-1", type);
    return true;
}

}  // namespace

bool CreateDataSource(UserInteraction* ui, bool offerTemplate)
{
    bool withTemplate = offerTemplate && DisplayErrorMessage(ui, kMsgOfferTemplate, kCaptionVexa,
                                                             kButtonsYesNo | kIconQuestion) == Answer::Yes;
    bool rf = true;
    if (withTemplate) {
        const ScopedYesNoCaptions captions("RF", "Tape");
        const Answer kind = MessageBoxWithCaptions(
            ui,
            "Which kind of TMATS Data Source would you like to create?\n\nRF: Creates a TMATS T-Group definition\n"
            "Tape: Creates a TMATS R-Group definition",
            "Create Data Source", kButtonsYesNo | kIconQuestion);
        // A box closed without either button makes no template.
        withTemplate = kind == Answer::Yes || kind == Answer::No;
        rf = kind == Answer::Yes;
    }
    const std::string sourceName = rf ? "RF Data Source" : "Tape Data Source";
    const char* type = rf ? "RF" : "TAP";
    if (!WriteGroupFile(ui, kWorkFileGeneral, [&](FileStream& file) {
            return !withTemplate || WriteTemplateGeneral(file, sourceName, type);
        }))
        return false;
    if (!withTemplate)
        return false;
    const bool sourceWritten =
        rf ? WriteGroupFile(ui, NumberedWorkFileName(kWorkFileRfSource, 1), [&](FileStream& file) {
                 GroupWriter t{file, "T-1\\"};
                 t.Text("ID", sourceName);
                 t.Int("SCO\\N", 0);
                 return true;
             })
           : WriteGroupFile(ui, NumberedWorkFileName(kWorkFileTapeSource, 1), [&](FileStream& file) {
                 GroupWriter r{file, "R-1\\"};
                 r.Text("ID", sourceName);
                 return true;
             });
    if (sourceWritten)
        (void)CreateStream(ui, sourceName);
    return true;
}

bool CreateStream(UserInteraction* ui, const std::string& sourceName)
{
    int m = FindDataSource(ui, sourceName, 'M');
    if (m > 0)
        return false;  // the source has its multiplex group already: it is not replaced
    m = -m;
    if (m < 1) {
        (void)DisplayErrorMessage(ui, kMsgTooManyGroups, kCaptionUnableToCreateSource, kIconInformation, "Multiplex");
        return false;
    }
    std::string typeFormat;
    const bool withStream = AskStreamKind(ui, typeFormat);
    std::string streamName;
    if (withStream) {
        const int n = -FindDataLink(ui, 'P', {});
        const bool is1553 = typeFormat == "1553";
        if (typeFormat == "PKTM" && !HasMessageGroups(Globals().documentEdition))
            typeFormat = "ONE";
        if (n < 1) {
            (void)DisplayErrorMessage(ui, kMsgTooManyGroups, kCaptionUnableToCreateSource, kIconInformation,
                                      is1553 ? "1553" : "PCM");
        } else {
            streamName = FreeStreamName(ui, is1553 ? "1553 Stream" : "PCM Stream", n);
            std::string pattern = SettingText(kKeyNewPcmSyncPattern, kDefaultPcmSyncPattern);
            TruncateCString(pattern, kMaxNewSyncPatternLength);
            const int wordLength = SettingInt(kKeyNewPcmWordLength, kDefaultPcmWordLength, 1, 64);
            if (!WriteDefaultPcmGroup(ui, n, streamName, typeFormat, is1553 ? k1553WordLength : wordLength,
                                      is1553 ? std::string(k1553SyncPattern) : pattern, is1553))
                streamName.clear();
        }
    }
    return WriteGroupFile(ui, NumberedWorkFileName(kWorkFileMultiplex, m), [&](FileStream& file) {
        GroupWriter mux{file, FormatText("M-%d\\", m)};
        mux.Text("ID", sourceName);
        mux.Text("BSG1", "PCM");
        mux.Text("BB\\DLN", streamName);
        mux.Int("SI\\N", 0);
        return true;
    });
}

bool WriteDefaultPcmGroup(UserInteraction* ui, int n, const std::string& streamName, const std::string& typeFormat,
                          int wordLength, const std::string& pattern, bool is1553)
{
    const int measurements = -FindDataLink(ui, is1553 ? 'B' : 'D', {});
    if (n < 1 || n > kMaxGroupNumber || measurements < 1) {
        (void)DisplayErrorMessage(ui, kMsgTooManyGroups, kCaptionUnableToCreateSource, kIconInformation,
                                  is1553 ? "1553" : "PCM");
        return false;
    }
    if (wordLength < 1)
        wordLength = SettingInt(kKeyNewPcmWordLength, kDefaultPcmWordLength, 1, 64);
    const std::string sync = pattern.empty() ? SettingText(kKeyNewPcmSyncPattern, kDefaultPcmSyncPattern) : pattern;
    const int words = SettingInt("PMF1", 1, 1, kMaxWordsPerMinorFrame);
    const std::string pcmFile = NumberedWorkFileName(kWorkFilePcmFormat, n);
    const bool pcmWritten = WriteGroupFile(ui, pcmFile, [&](FileStream& file) {
        GroupWriter p{file, FormatText("P-%d\\", n)};
        p.Text("DLN", streamName);
        static constexpr const char* kDefaults[][3] = {
            {"D1", "PD1", "NRZ-L"}, {"D2", "PD2", "0"}, {"D3", "PD3", "U"}, {"D4", "PD4", "N"},
            {"D5", "PD5", "Y"},     {"D6", "PD6", "N"}, {"D7", "PD7", "N"}, {"D8", "PD8", "N/A"},
        };
        for (const auto& entry : kDefaults)
            p.Text(entry[0], SettingText(entry[1], entry[2]));
        p.Text("TF", typeFormat);
        p.Int("F1", wordLength);
        p.Text("F2", is1553 ? std::string("M") : SettingText("PF2", "M"));
        p.Text("F3", is1553 ? std::string("OD") : SettingText("PF3", "NO"));
        p.Text("F4", is1553 ? std::string("L") : SettingText("PF4", "T"));
        p.Int("MF\\N", is1553 ? 1 : SettingInt("PMFN", 1, 1, kMaxMinorFrames));
        p.Int("MF1", words);
        p.Int("MF2", wordLength * (words - 1) + static_cast<int>(sync.size()));
        p.Text("MF3", is1553 ? std::string("FPT") : SettingText("PMF3", "FPT"));
        p.Int("MF4", static_cast<int>(sync.size()));
        p.Text("MF5", sync);
        p.Text("SYNC1", SettingText("PSYNC1", "NS"));
        p.Text("SYNC2", SettingText("PSYNC2", "0"));
        p.Text("SYNC3", SettingText("PSYNC3", "NS"));
        p.Text("SYNC4", SettingText("PSYNC4", "0"));
        p.Int("ISF\\N", 0);
        p.Int("AEF\\N", 0);
        return true;
    });
    if (!pcmWritten)
        return false;
    const std::string measurementFile =
        NumberedWorkFileName(is1553 ? kWorkFilePcm1553 : kWorkFilePcmMeasurement, measurements);
    const bool measurementsWritten = WriteGroupFile(ui, measurementFile, [&](FileStream& file) {
        GroupWriter group{file, FormatText(is1553 ? "B-%d\\" : "D-%d\\", measurements)};
        group.Text("DLN", streamName);
        if (!is1553) {
            group.Int("ML\\N", 1);
            group.Text("MLN-1", "Measurement List");
            group.Int("MN\\N-1", 0);
        }
        return true;
    });
    if (!measurementsWritten)
        (void)DeleteWorkFiles(nullptr, "%s", pcmFile.c_str());
    return measurementsWritten;
}

}  // namespace vexa
