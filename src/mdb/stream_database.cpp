// src/mdb/stream_database.cpp: the stream's measurements and the database, in both directions.
#include "mdb/stream_database.h"

#include <cerrno>
#include <filesystem>
#include <set>

#include "conversion/conversion_store.h"
#include "document/app_globals.h"
#include "document/messages.h"
#include "document/work_folder.h"
#include "mdb/database_table.h"
#include "mdb/measurement_db.h"
#include "mdb/record_conversions.h"
#include "pcm/bit_mask_text.h"
#include "pcm/grid_name_index.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_limits.h"
#include "pcm/pcm_stream.h"
#include "platform/ini_file.h"
#include "platform/file_calls.h"
#include "platform/text_format.h"
#include "resources/string_table.h"
#include "toolkit/progress_pacing.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

struct Choice {
    int boxId;
    const char* caption;
    int field;
    const char* key;  // conversion key; null for the location fields and the conversion data
};

constexpr std::array<Choice, kUpdateChoiceCount> kChoices{{
    {104, "Bit Mask", 3, nullptr},
    {105, "Measurement Transfer Order", 4, nullptr},
    {106, "Parity Transfer Order", 5, nullptr},
    {107, "Parity", 6, nullptr},
    {108, "Transducer Type", 15, "TRD1"},
    {109, "Transducer Model Number", 16, "TRD2"},
    {110, "Transducer Serial Number", 17, "TRD3"},
    {111, "Transducer Security Classification", 18, "TRD4"},
    {112, "Transducer Origination Date", 19, "TRD5"},
    {113, "Transducer Revision Number", 20, "TRD6"},
    {114, "Transducer Orientation", 21, "TRD7"},
    {115, "Point Of Contact Name", 22, "POC1"},
    {116, "Point Of Contact Agency", 23, "POC2"},
    {117, "Point Of Contact Address", 24, "POC3"},
    {118, "Point Of Contact Telephone", 25, "POC4"},
    {119, "Measurement Description", 26, "MN1"},
    {120, "Engineering Units", 27, "MN3"},
    {121, "Low Value", 28, "MOT2"},
    {122, "High Value", 29, "MOT1"},
    {123, "Low Warning", 30, "MOT4"},
    {124, "High Warning", 31, "MOT3"},
    {125, "Input Format", 32, "BFM"},
    {126, "Sample Rate", 33, "SR"},
    {128, "Data Conversion Information", 34, nullptr},
}};
constexpr int kLocationChoices = 4;
constexpr int kConversionDataChoice = 23;

std::string Cut(const std::string& text, size_t length)
{
    return text.size() > length ? text.substr(0, length) : text;
}

// Copies the chosen location fields of |record| into the location |r| of its measurement; true when any
// was copied. The mask is fitted to the location's word (its set bits kept: MaskFitsEveryLocation).
bool UpdateLocation(const NameRecord& r, const MeasurementRecord& record, const UpdateChoices& choices)
{
    MeasurementLocation& location = *r.record;
    bool copied = false;
    for (int position = 0; position < kLocationChoices; ++position) {
        const std::string& value = record[kChoices[static_cast<size_t>(position)].field];
        if (!choices[static_cast<size_t>(position)] || value.empty())
            continue;
        switch (position) {
        case 0: {
            std::string mask = Cut(value, kMaxMaskLength);
            (void)RefitMaskToWordLength(mask, static_cast<int>(mask.size()), ThePcmStream().GetFwpWordLength(r.fwp));
            location.bitMask = mask;
            break;
        }
        case 1: location.measurementTransferOrder = Cut(value, 1); break;
        case 2: location.parityTransferOrder = Cut(value, 1); break;
        default: location.parity = Cut(value, 2); break;
        }
        copied = true;
    }
    return copied;
}

// True when the database mask |mask| keeps its set bits on the word of every location of |locations|: a
// mask longer than a word would lose the bits before the word's (both readers take a mask's last digits).
// A measurement stated with one mask for every location (by first word and interval) takes it only
// where its words are of one length: the file cannot give each location a mask of its own.
bool MaskFitsEveryLocation(const std::vector<NameRecord>& locations, const std::string& mask)
{
    const PcmStream& stream = ThePcmStream();
    for (const NameRecord& r : locations)
        if (EqualNoCase(r.record->locationDefinition, "I") &&
            stream.GetFwpWordLength(r.fwp) != stream.GetFwpWordLength(locations.front().fwp))
            return false;
    for (const NameRecord& r : locations) {
        std::string fitted = Cut(mask, kMaxMaskLength);
        if (!RefitMaskToWordLength(fitted, static_cast<int>(fitted.size()), ThePcmStream().GetFwpWordLength(r.fwp)))
            return false;
    }
    return true;
}

// The word/frame entry the records |locations| hold (their measurement's), null when none.
WordFrameDefinition* WordFrameEntryOf(const std::vector<NameRecord>& locations)
{
    PcmStream& stream = ThePcmStream();
    for (const NameRecord& r : locations) {
        const int index = r.record->wordFrameIndex;
        if (index > 0 && static_cast<size_t>(index) <= stream.wordFrameDefinitions.size())
            return &stream.wordFrameDefinitions[static_cast<size_t>(index) - 1];
    }
    return nullptr;
}

// A word/frame measurement states its masks in its fragments, each once for every word it covers: the
// database mask |mask| fitted to each fragment's first word (|fitted|, in fragment order) keeps its set bits
// there and within every other word the fragment covers (both readers take a mask's last digits). False
// when it does not.
bool FitWordFrameMask(const WordFrameDefinition& entry, const std::string& mask, std::vector<std::string>& fitted)
{
    const PcmStream& stream = ThePcmStream();
    fitted.clear();
    for (const WordFrameLocation& location : entry.locations)
        for (const WordFrameFragment& fragment : location.fragments) {
            std::string each = Cut(mask, kMaxMaskLength);
            if (!RefitMaskToWordLength(each, static_cast<int>(each.size()), stream.GetFwpWordLength(fragment.startWord)))
                return false;
            const size_t first = each.find('1');
            const int highest = each.find_first_not_of("01") != std::string::npos || first == std::string::npos
                                    ? 0 : static_cast<int>(each.size() - first);
            for (int fwp = fragment.startWord + fragment.wordInterval;
                 fragment.wordInterval > 0 && fwp <= fragment.endWord && fwp < stream.wordsPerMinorFrame;
                 fwp += fragment.wordInterval)
                if (highest > stream.GetFwpWordLength(fwp))
                    return false;
            fitted.push_back(std::move(each));
        }
    return true;
}

// Gives the fragments of |entry| the masks |fitted| (FitWordFrameMask) and a fragmented location its
// stored length counted anew from them.
void SetWordFrameMasks(WordFrameDefinition& entry, const std::vector<std::string>& fitted)
{
    size_t k = 0;
    for (WordFrameLocation& location : entry.locations) {
        int bits = 0;
        for (WordFrameFragment& fragment : location.fragments) {
            fragment.bitMask = fitted[k++];
            bits += MaskBitCount(fragment.startWord, fragment.bitMask, false);
        }
        if (location.wordLength > 0)
            location.wordLength = bits;
    }
}

// The reconstructed length of the fragmented measurement of |locations| counted anew from its masks,
// each fragment number once, as its locations now state them.
void CountFragmentedLength(const std::vector<NameRecord>& locations)
{
    std::set<int> counted;
    int bits = 0;
    bool fragmented = false;
    for (const NameRecord& r : locations) {
        const MeasurementLocation& record = *r.record;
        if (!EqualNoCase(record.locationType, "MFFR") && !EqualNoCase(record.locationType, "SFFR"))
            continue;
        fragmented = true;
        if (counted.insert(record.fragmentPosition).second)
            bits += MaskBitCount(r.fwp, record.bitMask.empty() ? std::string("FW") : record.bitMask, false);
    }
    if (fragmented)
        for (const NameRecord& r : locations)
            r.record->wordLength = bits;
}

}  // namespace

int MdbUpdateBoxId(int position)
{
    return position >= 0 && position < kUpdateChoiceCount ? kChoices[static_cast<size_t>(position)].boxId : 0;
}

const char* MdbUpdateBoxCaption(int position)
{
    return position >= 0 && position < kUpdateChoiceCount ? kChoices[static_cast<size_t>(position)].caption : "";
}

UpdateChoices LoadUpdateChoices(const IniFile& ini)
{
    UpdateChoices choices{};
    for (int position = 0; MdbUpdateBoxId(position) != 0; ++position)
        choices[static_cast<size_t>(position)] =
            ini.GetInt(kSectionVexa, FormatText("MDBU%d", MdbUpdateBoxId(position)).c_str(), 0) == 1;
    return choices;
}

void SaveUpdateChoices(IniFile& ini, const UpdateChoices& choices)
{
    for (int position = 0; MdbUpdateBoxId(position) != 0; ++position)
        (void)ini.WriteText(kSectionVexa, FormatText("MDBU%d", MdbUpdateBoxId(position)).c_str(),
                            choices[static_cast<size_t>(position)] ? "1" : "0");
}

StreamUpdateCounts ApplyDatabaseToStream(UserInteraction* ui, const UpdateChoices& choices, int version,
                                         const std::string& databasePath, const std::function<void(bool open)>& busyPopup)
{
    if (busyPopup)
        busyPopup(true);
    StreamUpdateCounts counts;
    bool locationChosen = false;
    bool conversionChosen = false;
    for (int position = 0; position < kUpdateChoiceCount; ++position)
        (position < kLocationChoices ? locationChosen : conversionChosen) |= choices[static_cast<size_t>(position)];
    MeasurementDb db(version);
    std::vector<std::string> maskRefused;
    if ((locationChosen || conversionChosen) && db.Open(ui, databasePath) && db.Restart()) {
        // The grid is read once: a search of the whole grid per record would not scale.
        GridIndex grid;
        grid.Build(ThePcmStream());
        MeasurementRecord record;
        for (int read = 1; db.Get(nullptr, record); ++read) {
            if (OncePerSecond())
                SetStatusText(ui, 2, FormatText("Updating Measurements #%d", read));
            const std::string& name = record.Name();
            const std::vector<NameRecord>& locations = grid.Records(name);
            if (name.empty() || locations.empty())
                continue;  // not in the stream
            bool updated = false;
            // A mask that would lose set bits on a word of the measurement is not taken: it is named.
            UpdateChoices taken = choices;
            WordFrameDefinition* wordFrame = WordFrameEntryOf(locations);
            std::vector<std::string> wordFrameMasks;
            if (choices[0] && !record[kSlotBitMask].empty() &&
                (wordFrame != nullptr ? !FitWordFrameMask(*wordFrame, record[kSlotBitMask], wordFrameMasks)
                                      : !MaskFitsEveryLocation(locations, record[kSlotBitMask]))) {
                taken[0] = false;
                maskRefused.push_back(name);
            }
            // The fragments state a word/frame measurement's masks: the writer takes them from there.
            if (taken[0] && wordFrame != nullptr && !record[kSlotBitMask].empty()) {
                SetWordFrameMasks(*wordFrame, wordFrameMasks);
                updated = true;
            }
            for (const NameRecord& location : locations)
                if (locationChosen && UpdateLocation(location, record, taken))
                    updated = true;
            if (updated && taken[0])
                CountFragmentedLength(locations);
            if (conversionChosen) {
                std::string path;
                const bool existed = FindConversionFile(name, &path);
                bool written = false;
                for (int position = kLocationChoices; position < kConversionDataChoice; ++position) {
                    const Choice& choice = kChoices[static_cast<size_t>(position)];
                    if (choices[static_cast<size_t>(position)] && !record[choice.field].empty())
                        written = WriteConversionValue(name, choice.key, record[choice.field], path) || written;
                }
                if (choices[kConversionDataChoice]) {
                    const bool typed = !record[kSlotEuType].empty();
                    written = ApplyConversionDataString(ui, name, typed ? record[kSlotEuType] : "NON",
                                                        typed ? record[kSlotConversionData] : "", path) ||
                              written;
                }
                if (written) {
                    (void)WriteConversionValue(name, "Chg", "1", path);
                    (void)FlushProfile(path);
                    counts.newConversions += existed ? 0 : 1;
                    updated = true;
                }
            }
            if (updated) {
                ++counts.updated;
                counts.changed = true;
            }
            PumpMessages(ui);
        }
    }
    if (busyPopup)
        busyPopup(false);
    SetStatusText(ui, 2, "");
    if (!maskRefused.empty()) {
        std::string list;
        for (size_t i = 0; i < maskRefused.size() && i < 10; ++i)
            list += "\n    " + maskRefused[i];
        if (maskRefused.size() > 10)
            list += FormatText("\n    and %zu more", maskRefused.size() - 10);
        (void)DisplayMessage(ui,
                             "The bit mask the database holds would cut set bits from the words of, or does not fit "
                             "every word of:\n%s\n\nTheir bit masks were kept.",
                             kCaptionVexaWarning, kIconExclamation, list);
    }
    (void)DisplayErrorMessage(ui, -415, kCaptionVexa, MessageStyle(kButtonsOk | kIconInformation), databasePath,
                              counts.updated, "updated", counts.newConversions);
    return counts;
}

namespace {

// The record of the measurement in |location| at |fwp|, with its conversion when it has one.
MeasurementRecord StreamRecord(const MeasurementLocation& location, int fwp)
{
    MeasurementRecord record;
    record[kSlotName] = location.name;
    record[kSlotWordLength] = FormatText("%d", ThePcmStream().GetFwpWordLength(fwp));
    record[kSlotBitMask] = location.bitMask;
    record[kSlotTransferOrder] = location.measurementTransferOrder;
    record[kSlotParityTransferOrder] = location.parityTransferOrder;
    record[kSlotParity] = location.parity;
    std::string path;
    if (!FindConversionFile(location.name, &path))
        return record;
    for (int position = kLocationChoices; position < kConversionDataChoice; ++position) {
        const Choice& choice = kChoices[static_cast<size_t>(position)];
        record[choice.field] = ReadConversionValue(location.name, choice.key, "", path);
    }
    record[kSlotEuType] = ReadConversionValue(location.name, "DCT", "", path);
    if (record[kSlotEuType].empty())
        record[kSlotEuType] = "NON";
    record[kSlotConversionData] = BuildConversionDataString(location.name, record[kSlotEuType], path);
    return record;
}

}  // namespace

int SaveStreamToDatabase(UserInteraction* ui, DatabaseSaveMode mode, int version, const std::string& databasePath,
                         bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    // The file's bytes are kept until the saving is complete: a failed write, or a cancelled Overwrite,
    // puts them back. A file that does not exist yet has none to keep.
    const std::string backup = WorkFilePath("%s", kDatabaseBackupName);
    std::error_code error;
    const bool existed = std::filesystem::exists(databasePath, error);
    if (existed && !std::filesystem::is_regular_file(databasePath, error)) {
        ReportDatabaseSaveFailure(ui, databasePath, DatabaseOpenFailureReason(databasePath));
        return -1;
    }
    if (existed && !CopyFileBytes(databasePath, backup)) {
        ReportDatabaseSaveFailure(ui, databasePath, DatabaseCopyFailureReason(databasePath));
        return -1;
    }
    int added = 0;
    bool stopped = false;
    bool failed = false;
    bool opened = false;
    std::string reason;
    {
        MeasurementDb db(version);
        errno = 0;
        opened = db.Open(ui, databasePath);
        if (!opened) {
            failed = true;
            reason = DatabaseOpenFailureReason(databasePath);
        } else if (mode == DatabaseSaveMode::Overwrite && !db.DeleteAll(&reason)) {
            failed = true;
            reason = OverwriteFailureReason(reason);
        }
        stopped = !failed && !db.BuildIndex(ui);
        const PcmStream& stream = ThePcmStream();
        for (int fwp = 1; !stopped && !failed && fwp < stream.wordsPerMinorFrame; ++fwp) {
            SetBusyText(ui, FormatText("Saving Measurements at FWP:%d", fwp));
            if (CancelRequested(ui)) {
                stopped = true;
                break;
            }
            // Every minor frame of a column maps onto one of its rows: the rows hold its measurements.
            const int depth = GetFwpDepth(fwp);
            for (int row = 1; row <= depth && !failed; ++row)
                for (const MeasurementLocation* location = GetCellByIndex(fwp, row); location != nullptr && !failed;
                     location = location->next.get()) {
                    if (location->asyncFormat != 0 || location->name.empty() || db.Contains(location->name))
                        continue;
                    MeasurementRecord record = StreamRecord(*location, fwp);
                    failed = !db.Put(record, &reason);
                    added += failed ? 0 : 1;
                }
        }
        if (!failed && (!stopped || mode == DatabaseSaveMode::Append))
            failed = !db.Save(&reason);
        if (failed || stopped)
            db.DropChanges();
    }
    bool putBack = true;
    if (failed || (stopped && mode == DatabaseSaveMode::Overwrite)) {
        if (existed)
            putBack = PutDatabaseBack(backup, databasePath);
        else
            (void)SysUnlink(databasePath);
        added = 0;
    }
    if (cancelled)
        *cancelled = stopped;
    // The XML form has told already why it could not be opened.
    if (failed && (opened || version != kDatabaseXml))
        ReportDatabaseSaveFailure(ui, databasePath, reason);
    if (existed && putBack)
        std::filesystem::remove(backup, error);
    else if (existed)
        (void)KeepDatabaseBackup(ui, backup, databasePath);
    return failed ? -1 : added;
}

void SaveMeasurementsToDatabase(UserInteraction* ui, int version, const std::string& databasePath,
                                const std::function<void(bool open)>& busyPopup)
{
    {
        MeasurementDb db(version);
        errno = 0;
        if (!db.Open(ui, databasePath)) {
            // The XML form has said why; a text database that is not there (any more) is said here.
            if (version != kDatabaseXml)
                ReportDatabaseOpenFailure(ui, databasePath, DatabaseOpenFailureReason(databasePath));
            return;
        }
    }
    DatabaseSaveMode mode = DatabaseSaveMode::Append;
    for (;;) {
        const int choice = ui ? ui->ShowMessageWithCaptions(
                                    "Save Measurements To DataBase",
                                    "This function will save all measurements defined in this TMATS stream, to the "
                                    "measurement database. If you select Append, only measurements that did not "
                                    "previously exist in the measurement database will be saved.\n\nDo you wish to "
                                    "Overwrite, or Append to the existing database?",
                                    kIconInformation, {"Overwrite", "Append", "Cancel"})
                              : 0;
        if (choice == 2)
            break;
        if (choice != 1)
            return;
        if (ShowMessage(ui, "Delete Measurement Database",
                        "If you continue, you will permanently erase the previous contents of the measurement "
                        "database.\n\nAre you sure?",
                        MessageStyle(kButtonsYesNo | kIconQuestion)) == Answer::Yes) {
            mode = DatabaseSaveMode::Overwrite;
            break;
        }
    }
    if (ui)
        ui->SetWaitCursor(true);
    if (busyPopup)
        busyPopup(true);
    const int added = SaveStreamToDatabase(ui, mode, version, databasePath);
    if (busyPopup)
        busyPopup(false);
    if (ui)
        ui->SetWaitCursor(false);
    if (added >= 0)
        (void)ShowMessage(ui, "Done", FormatText("%d measurements were added to the database.", added),
                          MessageStyle(kButtonsOk | kIconInformation));
}

}  // namespace vexa
