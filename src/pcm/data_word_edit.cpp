// src/pcm/data_word_edit.cpp: one measurement of the loaded PCM format read from the grid, written back,
// renamed and deleted.
#include "pcm/data_word_edit.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "conversion/conversion_store.h"
#include "document/app_globals.h"
#include "document/error_log.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "document/semicolon_check.h"
#include "pcm/bit_mask_text.h"
#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_class_rules.h"
#include "pcm/pcm_d_group.h"
#include "pcm/pcm_grid_commands.h"
#include "pcm/word_frame_lists.h"
#include "platform/text_format.h"
#include "resources/string_table.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

constexpr int kMsgDeleteMeasurement = -117;
constexpr int kCaptionDeleteEntry = 83;
constexpr int kMsgNumberTooSmall = 161;
constexpr int kMsgNoSubframeInformation = 323;
constexpr int kMsgEnterNameFirst = 326;
constexpr int kMsgSplitFragments = 335;
constexpr int kMsgEveryLocationNoPosition = 272;
constexpr int kCaptionUnableToInitializeMeasurement = 96;
constexpr int kCaptionMeasurementError = 116;

// One record of a measurement in the grid.
struct Found {
    int fwp = 0;
    int row = 0;
    const MeasurementLocation* record = nullptr;
};

// Every record holding measurement |name| (without regard to case): FWPs ascending, rows ascending,
// chain order.
std::vector<Found> RecordsOf(const std::string& name)
{
    std::vector<Found> found;
    const PcmStream& stream = ThePcmStream();
    for (int fwp = 1; fwp < static_cast<int>(stream.fwps.size()); ++fwp) {
        const FrameWordPosition& position = stream.fwps[static_cast<size_t>(fwp)];
        for (size_t row = 0; row < position.rows.size(); ++row)
            for (const MeasurementLocation* r = &position.rows[row]; r != nullptr; r = r->next.get())
                if (r->asyncFormat == 0 && !r->name.empty() && EqualNoCase(r->name, name))
                    found.push_back({fwp, static_cast<int>(row) + 1, r});
    }
    return found;
}

// The location type without blanks, upper case.
std::string TypeCode(const std::string& text)
{
    std::string code;
    for (const char c : text)
        if (c != ' ' && c != '\t')
            code += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return code;
}

std::string OrderLetter(const std::string& text)
{
    const char c = text.empty() ? 'D' : text[0];
    return c == 'M' || c == 'm' ? "M" : c == 'L' || c == 'l' ? "L" : "D";
}

std::string SubframeName(int fwp)
{
    const SubframeDefinition* subframe = GetSubframeEntry(fwp);
    return subframe != nullptr ? subframe->name : std::string();
}

// The record every location of the edit starts from: the measurement's attributes.
MeasurementLocation Attributes(const DataWordEdit& edit, const std::string& type)
{
    MeasurementLocation record;
    record.name = edit.name;
    record.parity = edit.parity;
    record.parityTransferOrder = edit.parityTransferOrder;
    record.measurementTransferOrder = edit.measurementTransferOrder;
    record.filterOverwrite = edit.filterOverwrite;
    record.locationType = type;
    // A word/frame measurement keeps its masks in its fragments.
    record.bitMask = type == "WDFR" ? std::string() : edit.bitMask.empty() ? "FW" : edit.bitMask;
    return record;
}

MeasurementLocation Copy(const MeasurementLocation& record)
{
    MeasurementLocation copy;
    record.CopyTo(copy);
    return copy;
}

// A cell the edit will place a record in.
struct Target {
    int fwp = 0;
    int row = 0;
    MeasurementLocation record;
};

bool RefuseInterval(UserInteraction* owner, int interval, int count)
{
    if (count > 1 && interval < 1) {
        (void)DisplayErrorMessage(owner, kMsgNumberTooSmall, kCaptionIllegalValueEntered, kIconInformation, 0);
        return true;
    }
    return false;
}

// Minor-frame targets at |words| in row 1; false after the message of the first that does not fit.
bool MinorFrameTargets(UserInteraction* owner, const std::vector<int>& words, const MeasurementLocation& record,
                       std::vector<Target>& targets)
{
    for (const int word : words) {
        if (CheckFwpTypeForLocation(owner, record, word, 1, kPlaceMinorFrame, nullptr))
            return false;
        targets.push_back({word, 1, Copy(record)});
    }
    return true;
}

// The cell of position |position| of |subframe|; false after message 272.
bool SubframeCell(UserInteraction* owner, const std::string& subframe, int position, const std::string& name,
                  int& fwp, int& row)
{
    if (GetSubframeOccurrence(subframe, position, &fwp, &row) == 1 && GetCellByIndex(fwp, row) != nullptr)
        return true;
    const int positions = CountSubframeOccurrences(subframe);
    (void)DisplayErrorMessage(owner, kMsgEveryLocationNoPosition, kCaptionUnableToInitializeMeasurement, kIconStop,
                              position, subframe, positions, positions, name);
    return false;
}

// The mask of every-location entry |location|: the edited one's is the edit's mask.
std::string EntryMask(const DataWordEdit& edit, int location, int edited)
{
    const auto kept = edit.locationMasks.find(location);
    if (location == edited || kept == edit.locationMasks.end() || kept->second.empty())
        return edit.bitMask.empty() ? "FW" : edit.bitMask;
    return kept->second;
}

// Words first, first + interval, ... (count of them).
std::vector<int> Stepped(int first, int count, int interval)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(first + i * interval);
    return values;
}

std::vector<int> Distinct(const std::vector<int>& values)
{
    std::vector<int> out;
    std::set<int> seen;
    for (const int v : values)
        if (seen.insert(v).second)
            out.push_back(v);
    return out;
}

// True after message 335 when two fragments of a subframe that is not supercommutated carry different
// fragment numbers: the fragments of one sample are to lie in one minor frame.
bool HasSplitSubframeFragments(UserInteraction* owner, const DataWordEdit& edit)
{
    const SubframeDefinition* own = GetSubframeEntry(edit.fwp);
    if (own == nullptr || (!own->supercommutation.empty() && !EqualNoCase(own->supercommutation, "NO")))
        return false;
    const auto& rows = edit.subframeFragments;
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = i + 1; j < rows.size(); ++j)
            if (EqualNoCase(rows[i].subframe, rows[j].subframe) && rows[i].fragment != rows[j].fragment) {
                (void)DisplayErrorMessage(owner, kMsgSplitFragments, kCaptionMeasurementError, kIconExclamation);
                return true;
            }
    return false;
}

// True after message 161 when a list of the edit's panel was emptied: the measurement would keep no
// location, and the commit would take it away without a word.
bool HasEmptiedList(UserInteraction* owner, const DataWordEdit& edit, const std::string& type)
{
    const bool every = edit.method == "E";
    const bool emptied = ((type == "MFSC" || type == "SFSC") && every && edit.everyLocation.empty()) ||
                         (type == "MFFR" && every && edit.minorFragments.empty()) ||
                         (type == "SFFR" && edit.subframeFragments.empty());
    if (emptied)
        (void)DisplayErrorMessage(owner, kMsgNumberTooSmall, kCaptionIllegalValueEntered, kIconInformation, 0);
    return emptied;
}

// True after a message when fragment rows are not numbered 1 to |count|, the number of fragments, or
// (|twice|) two rows name one place or one number where each is to have its own: the file states the
// count, and both readers drop a measurement whose fragment numbers pass it or leave a number out.
bool RefuseFragmentNumbers(UserInteraction* owner, const DataWordEdit& edit, const std::set<int>& numbers, int count,
                           bool twice)
{
    if (!twice && (numbers.empty() || (*numbers.begin() == 1 && *numbers.rbegin() == count)))
        return false;
    (void)DisplayMessage(owner,
                         "Unable to define measurement '%s'. Its fragments are to be numbered 1 to %d, one number "
                         "for each fragment, and each fragment row is to name a position of its own.",
                         kCaptionMeasurementError, kIconExclamation, edit.name, count);
    return true;
}

// RefuseFragmentNumbers for the rows of a subframe fragmented measurement, of which two on one position
// are refused too.
bool HasUnstatableSubframeFragments(UserInteraction* owner, const DataWordEdit& edit)
{
    std::set<int> numbers;
    std::set<std::pair<std::string, int>> positions;
    std::map<int, const SubframeFragmentRow*> firsts;
    bool twice = false;
    for (const SubframeFragmentRow& row : edit.subframeFragments) {
        numbers.insert(row.fragment);
        // A fragment given again is another sample of it: the readers take the first one's mask and order.
        const auto [first, fresh] = firsts.emplace(row.fragment, &row);
        if (!fresh && (first->second->mask != row.mask || first->second->transferOrder != row.transferOrder)) {
            (void)DisplayMessage(owner,
                                 "Unable to define measurement '%s'. Its fragment %d is given twice with different bit "
                                 "masks or transfer orders: a fragment given again is another sample of it, with the "
                                 "same bit mask and transfer order.",
                                 kCaptionMeasurementError, kIconExclamation, edit.name, row.fragment);
            return true;
        }
        std::string subframe = row.subframe;
        for (char& c : subframe)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        twice = !positions.insert({subframe, row.position}).second || twice;
    }
    return RefuseFragmentNumbers(owner, edit, numbers, static_cast<int>(numbers.size()), twice);
}

// True after message 335 when two fragments of a minor frame fragmented measurement take one word (they
// would lie in one cell, which neither the file nor the parser kit states), or after RefuseFragmentNumbers.
// Each row is a fragment of its own: the file counts the rows as its fragments and numbers each, so a
// number given twice leaves another out (the parser kit refuses it where the two differ).
bool HasUnstatableMinorFragments(UserInteraction* owner, const DataWordEdit& edit)
{
    std::set<int> words;
    std::set<int> numbers;
    for (const MinorFrameFragmentRow& row : edit.minorFragments) {
        numbers.insert(row.fragment);
        if (!words.insert(row.fwp).second) {
            (void)DisplayErrorMessage(owner, kMsgSplitFragments, kCaptionMeasurementError, kIconExclamation);
            return true;
        }
    }
    const int count = static_cast<int>(edit.minorFragments.size());
    return RefuseFragmentNumbers(owner, edit, numbers, count, static_cast<int>(numbers.size()) != count);
}

// True after a message when |mask|, stated once for the locations in the words |fwps| (by first position
// and interval), is binary while those words are of different lengths: a binary mask has one word's
// length, and both readers take it against each word ("FW" is every bit of each).
bool RefuseOneMaskOverLengths(UserInteraction* owner, const DataWordEdit& edit, const std::string& mask,
                              const std::vector<int>& fwps)
{
    if (mask.empty() || EqualNoCase(mask, "FW") || fwps.empty())
        return false;
    const PcmStream& stream = ThePcmStream();
    const int length = stream.GetFwpWordLength(fwps.front());
    if (std::all_of(fwps.begin(), fwps.end(), [&](int fwp) { return stream.GetFwpWordLength(fwp) == length; }))
        return false;
    (void)DisplayMessage(owner,
                         "Unable to define measurement '%s'. Its locations lie in words of different lengths, and "
                         "one bit mask is stated for all of them: that mask can only be FW. Choose FW, or define "
                         "every location with a mask of its own.",
                         kCaptionMeasurementError, kIconExclamation, edit.name);
    return true;
}

// True after a message when the fragments of a fragmented measurement hold no bit: its stated length
// would be 0, which no reader takes.
bool RefuseNoBits(UserInteraction* owner, const DataWordEdit& edit, int bits)
{
    if (bits > 0)
        return false;
    (void)DisplayMessage(owner,
                         "Unable to define measurement '%s'. The bit masks of its fragments select no bit: give "
                         "them the bits the measurement takes.",
                         kCaptionMeasurementError, kIconExclamation, edit.name);
    return true;
}

// True after a message when the binary |mask| of |part| ("its fragment 2") sets bits beyond the word |fwp|
// it lies in (typed for a word of another length): both readers take the mask against that word.
bool RefuseMaskBeyondWord(UserInteraction* owner, const DataWordEdit& edit, const std::string& part,
                          const std::string& mask, int fwp)
{
    const int length = ThePcmStream().GetFwpWordLength(fwp);
    std::string fitted = mask;
    if (RefitMaskToWordLength(fitted, static_cast<int>(mask.size()), length))
        return false;
    (void)DisplayMessage(owner,
                         "Unable to define measurement '%s'. The bit mask of %s sets bits beyond the %d bits of the "
                         "word it lies in (%d): enter the mask for that word.",
                         kCaptionMeasurementError, kIconExclamation, edit.name, part, length, fwp);
    return true;
}

std::string FragmentPart(int fragment)
{
    return FormatText("its fragment %d", fragment);
}

std::string LocationPart(int fwp)
{
    return FormatText("its location in word %d", fwp);
}

// The cells of every location type but WDFR; false (after its message) when one does not fit.
bool BuildTargets(UserInteraction* owner, const DataWordEdit& edit, const std::string& type,
                  std::vector<Target>& targets)
{
    if (HasEmptiedList(owner, edit, type))
        return false;
    MeasurementLocation record = Attributes(edit, type);
    const int count = std::max(1, edit.count);
    if (type == "MF")
        return MinorFrameTargets(owner, {edit.fwp}, record, targets);
    if (type == "SF" || type == "SFSC" || type == "SFFR") {
        // A column the program made for a word/frame range has a subframe that is never written: no
        // subframe location can name it.
        bool unwritten = type != "SFFR" && (GetSubframeEntry(edit.fwp) == nullptr || IsSubframeInUse(edit.fwp));
        if (type == "SFFR")
            for (const SubframeFragmentRow& row : edit.subframeFragments)
                if (const int column = FindSubframeFwp(row.subframe, 1); column > 0 && IsSubframeInUse(column))
                    unwritten = true;
        if (unwritten) {
            (void)DisplayErrorMessage(owner, kMsgNoSubframeInformation, kCaptionMeasurementError, kIconStop);
            return false;
        }
    }
    if (type == "SF") {
        if (CheckFwpTypeForLocation(owner, record, edit.fwp, edit.frame, kPlaceSubframe, nullptr))
            return false;
        targets.push_back({edit.fwp, edit.frame, Copy(record)});
        return true;
    }
    if (type == "MFSC") {
        record.locationDefinition = edit.method == "E" ? "E" : "I";
        const bool every = record.locationDefinition == "E";
        if (!every && RefuseInterval(owner, edit.interval, count))
            return false;
        const std::vector<int> words =
            Distinct(every ? edit.everyLocation : Stepped(edit.first > 0 ? edit.first : edit.fwp, count, edit.interval));
        if (!every && RefuseOneMaskOverLengths(owner, edit, record.bitMask, words))
            return false;
        record.locationCount = static_cast<int>(words.size());
        record.interval = every ? 0 : edit.interval;
        // A first word and an interval give one mask for every word: the edited one.
        for (const int word : words) {
            if (every)
                record.bitMask = EntryMask(edit, word, edit.fwp);
            if ((every && RefuseMaskBeyondWord(owner, edit, LocationPart(word), record.bitMask, word)) ||
                !MinorFrameTargets(owner, {word}, record, targets))
                return false;
        }
        return true;
    }
    if (type == "SFSC") {
        const std::string subframe = SubframeName(edit.fwp);
        record.locationDefinition = edit.method == "E" ? "E" : "I";
        const bool every = record.locationDefinition == "E";
        if (!every && RefuseInterval(owner, edit.interval, count))
            return false;
        const int first = edit.first > 0 ? edit.first : FindOccurrenceByPosition(subframe, edit.fwp, edit.frame);
        const std::vector<int> positions = Distinct(every ? edit.everyLocation : Stepped(first, count, edit.interval));
        record.locationCount = static_cast<int>(positions.size());
        record.interval = every ? 0 : edit.interval;
        for (const int position : positions) {
            int fwp = 0;
            int row = 0;
            if (!SubframeCell(owner, subframe, position, edit.name, fwp, row))
                return false;
            if (every)
                record.bitMask = EntryMask(edit, position, FindOccurrenceByPosition(subframe, edit.fwp, edit.frame));
            if (every && RefuseMaskBeyondWord(owner, edit, LocationPart(fwp), record.bitMask, fwp))
                return false;
            targets.push_back({fwp, row, Copy(record)});
        }
        std::vector<int> fwps;
        for (const Target& target : targets)
            fwps.push_back(target.fwp);
        return every || !RefuseOneMaskOverLengths(owner, edit, record.bitMask, fwps);
    }
    if (type == "MFFR") {
        record.locationDefinition = edit.method == "E" ? "E" : "I";
        if (record.locationDefinition == "I") {
            if (RefuseInterval(owner, edit.interval, count))
                return false;
            record.locationCount = std::min(count, kMaxFragments);
            record.interval = edit.interval;
            const std::vector<int> words =
                Stepped(edit.first > 0 ? edit.first : edit.fwp, record.locationCount, edit.interval);
            if (RefuseOneMaskOverLengths(owner, edit, record.bitMask, words))
                return false;
            for (const int word : words)
                record.wordLength += MaskBitCount(word, record.bitMask, false);
            if (RefuseNoBits(owner, edit, record.wordLength))
                return false;
            for (size_t k = 0; k < words.size(); ++k) {
                record.fragmentPosition = static_cast<int>(k) + 1;
                if (!MinorFrameTargets(owner, {words[k]}, record, targets))
                    return false;
            }
            return true;
        }
        if (HasUnstatableMinorFragments(owner, edit))
            return false;
        record.locationCount = static_cast<int>(edit.minorFragments.size());
        int bits = 0;
        for (const MinorFrameFragmentRow& row : edit.minorFragments) {
            if (RefuseMaskBeyondWord(owner, edit, FragmentPart(row.fragment), row.mask, row.fwp))
                return false;
            bits += MaskBitCount(row.fwp, row.mask, false);
        }
        if (RefuseNoBits(owner, edit, bits))
            return false;
        for (const MinorFrameFragmentRow& row : edit.minorFragments) {
            MeasurementLocation fragment = Copy(record);
            fragment.wordLength = bits;
            fragment.fragmentPosition = row.fragment;
            fragment.fragmentTransferOrder = OrderLetter(row.transferOrder);
            fragment.bitMask = row.mask.empty() ? "FW" : row.mask;
            if (!MinorFrameTargets(owner, {row.fwp}, fragment, targets))
                return false;
        }
        return true;
    }
    if (type == "SFFR") {
        if (HasSplitSubframeFragments(owner, edit) || HasUnstatableSubframeFragments(owner, edit))
            return false;
        record.locationDefinition = "E";
        record.locationCount = static_cast<int>(edit.subframeFragments.size());
        // Each fragment number counts its bits once.
        std::set<int> counted;
        int bits = 0;
        for (const SubframeFragmentRow& row : edit.subframeFragments) {
            int fwp = 0;
            int cellRow = 0;
            if (!SubframeCell(owner, row.subframe, row.position, edit.name, fwp, cellRow) ||
                RefuseMaskBeyondWord(owner, edit, FragmentPart(row.fragment), row.mask, fwp))
                return false;
            if (counted.insert(row.fragment).second)
                bits += MaskBitCount(fwp, row.mask, false);
            MeasurementLocation fragment = Copy(record);
            fragment.fragmentPosition = row.fragment;
            fragment.fragmentTransferOrder = OrderLetter(row.transferOrder);
            fragment.bitMask = row.mask.empty() ? "FW" : row.mask;
            targets.push_back({fwp, cellRow, std::move(fragment)});
        }
        if (RefuseNoBits(owner, edit, bits))
            return false;
        for (Target& target : targets)
            target.record.wordLength = bits;
        return true;
    }
    return false;
}

// A column of a subframe the program made that holds nothing (no measurement, no asynchronous format
// slot, whose placements its rows carry).
bool IsEmptyMadeColumn(int fwp)
{
    if (ThePcmStream().GetFwpType(fwp) != kFwpSubframeColumn || !IsSubframeInUse(fwp))
        return false;
    for (int row = 1; row <= GetFwpDepth(fwp); ++row)
        for (const MeasurementLocation* record = GetCellByIndex(fwp, row); record; record = record->next.get())
            if (!record->name.empty() || record->asyncFormat != 0)
                return false;
    return true;
}

// Word/frame creation: every empty program-made column goes back to a plain word.
void RemoveEmptyMadeColumns()
{
    for (int fwp = 1; fwp < ThePcmStream().wordsPerMinorFrame; ++fwp)
        if (IsEmptyMadeColumn(fwp))
            (void)RemoveSubframeColumn(nullptr, fwp, true);
}

// Checking word/frame fragments may make plain words columns, and a first ID counter for them; a refused
// commit gives back the columns and the counter made, and leaves the stream no more changed than before.
class MadeColumnsGuard {
public:
    MadeColumnsGuard() : changed_(ThePcmStream().changed)
    {
        const PcmStream& stream = ThePcmStream();
        for (int fwp = 1; fwp < stream.wordsPerMinorFrame; ++fwp)
            if (stream.GetFwpType(fwp) == kFwpDataWord)
                plainWords_.push_back(fwp);
    }
    ~MadeColumnsGuard()
    {
        if (kept_)
            return;
        PcmStream& stream = ThePcmStream();
        bool madeAny = !made_.Empty();
        made_.GiveBack(nullptr);
        for (const int fwp : plainWords_)
            if (stream.GetFwpType(fwp) == kFwpIdCounterWord) {
                (void)DeleteIdCounter(nullptr, fwp);
                madeAny = true;
            }
        if (madeAny)
            stream.changed = changed_;
    }
    MadeColumnsGuard(const MadeColumnsGuard&) = delete;
    MadeColumnsGuard& operator=(const MadeColumnsGuard&) = delete;
    void Keep() { kept_ = true; }

private:
    std::vector<int> plainWords_;
    MadeColumnsRecord made_;
    bool changed_;
    bool kept_ = false;
};

// The word/frame entry of the measurement's records; 0 when none.
int WordFrameIndexOf(const std::string& name)
{
    if (name.empty())
        return 0;
    for (const Found& f : RecordsOf(name))
        if (f.record->wordFrameIndex > 0)
            return f.record->wordFrameIndex;
    return 0;
}

}  // namespace

std::string DefaultLocationType(UserInteraction* owner, int fwp)
{
    switch (ThePcmStream().GetFwpType(fwp)) {
    case kFwpDataWord:
    case kFwpIdCounterWord: return "MF";
    case kFwpSubframeColumn: {
        const SubframeDefinition* subframe = GetSubframeEntry(fwp);
        if (subframe == nullptr) {
            (void)DisplayErrorMessage(owner, kMsgNoSubframeInformation, kCaptionMeasurementError, kIconStop);
            return {};
        }
        // A column the program made itself has no subframe definition in the file to name.
        if (subframe->hidden != 0 && HasWordFrameLocations(Globals().documentEdition))
            return "WDFR";
        return subframe->supercommutation.empty() || EqualNoCase(subframe->supercommutation, "NO") ? "SF" : "SFSC";
    }
    default: return {};
    }
}

DataWordEdit ReadDataWord(int fwp, int frame, const MeasurementLocation* record)
{
    DataWordEdit edit;
    edit.fwp = fwp;
    edit.frame = frame;
    const bool subframeColumn = ThePcmStream().GetFwpType(fwp) == kFwpSubframeColumn;
    edit.first = subframeColumn ? FindOccurrenceByPosition(SubframeName(fwp), fwp, frame) : fwp;
    if (record == nullptr || record->name.empty() || record->asyncFormat != 0) {
        edit.locationType = DefaultLocationType(nullptr, fwp);
        return edit;
    }
    edit.savedName = record->name;
    edit.name = record->name;
    edit.parity = record->parity;
    edit.parityTransferOrder = record->parityTransferOrder;
    edit.measurementTransferOrder = record->measurementTransferOrder;
    edit.filterOverwrite = record->filterOverwrite;
    edit.locationType = TypeCode(record->locationType);
    edit.bitMask = record->bitMask.empty() ? "FW" : record->bitMask;
    edit.method = TypeCode(record->locationDefinition) == "E" ? "E" : "I";
    edit.interval = std::max(1, record->interval);
    const std::vector<Found> found = RecordsOf(record->name);
    const std::string& type = edit.locationType;
    if (type == "MFSC" || type == "MFFR") {
        for (const Found& f : found)
            if (f.row == 1 && ThePcmStream().GetFwpType(f.fwp) != kFwpSubframeColumn) {
                edit.everyLocation.push_back(f.fwp);
                edit.locationMasks.emplace(f.fwp, f.record->bitMask);
            }
        edit.everyLocation = Distinct(edit.everyLocation);
        if (!edit.everyLocation.empty())
            edit.first = edit.everyLocation.front();
        edit.count = std::max(1, record->locationCount > 0 ? record->locationCount
                                                           : static_cast<int>(edit.everyLocation.size()));
        if (type == "MFFR") {
            for (const Found& f : found)
                if (f.row == 1)
                    edit.minorFragments.push_back({f.record->fragmentPosition, OrderLetter(f.record->fragmentTransferOrder),
                                                   f.fwp, f.record->bitMask.empty() ? "FW" : f.record->bitMask});
            edit.everyLocation.clear();
        }
    } else if (type == "SFSC") {
        const std::string subframe = SubframeName(fwp);
        for (const Found& f : found)
            if (EqualNoCase(SubframeName(f.fwp), subframe))
                if (const int position = FindOccurrenceByPosition(subframe, f.fwp, f.row); position > 0) {
                    edit.everyLocation.push_back(position);
                    edit.locationMasks.emplace(position, f.record->bitMask);
                }
        std::sort(edit.everyLocation.begin(), edit.everyLocation.end());
        edit.everyLocation = Distinct(edit.everyLocation);
        edit.first = edit.everyLocation.empty() ? FindOccurrenceByPosition(subframe, fwp, frame)
                                                : edit.everyLocation.front();
        edit.count = std::max(1, record->locationCount > 0 ? record->locationCount
                                                           : static_cast<int>(edit.everyLocation.size()));
    } else if (type == "SFFR") {
        for (const Found& f : found) {
            const std::string subframe = SubframeName(f.fwp);
            const int position = FindOccurrenceByPosition(subframe, f.fwp, f.row);
            edit.subframeFragments.push_back({f.record->fragmentPosition, subframe, position > 0 ? position : f.row,
                                              OrderLetter(f.record->fragmentTransferOrder),
                                              f.record->bitMask.empty() ? "FW" : f.record->bitMask});
        }
        std::stable_sort(edit.subframeFragments.begin(), edit.subframeFragments.end(),
                         [](const SubframeFragmentRow& a, const SubframeFragmentRow& b) {
                             return a.fragment != b.fragment ? a.fragment < b.fragment : a.position < b.position;
                         });
    } else if (type == "WDFR") {
        if (const WordFrameDefinition* definition = GetWordFrameDefinition(record->wordFrameIndex))
            edit.wordFrame = *definition;
    }
    return edit;
}

bool CheckMeasurementNameChange(UserInteraction* owner, const std::string& oldName, const std::string& newName)
{
    // The measurement's own records hold its old name: a new spelling of that name is no conflict.
    if (!oldName.empty() && EqualNoCase(oldName, newName))
        return true;
    return !IsMeasurementNameInUse(owner, newName);
}

bool CommitDataWord(UserInteraction* owner, DataWordEdit& edit)
{
    edit.name = CutText(edit.name, kMaxNameLength);
    // The readers take a name without the blanks that end it: checked and kept as it will be read.
    (void)TrimTrailingBlanks(edit.name);
    if (edit.name.empty()) {
        (void)DisplayErrorMessage(owner, kMsgEnterNameFirst, kCaptionVexaError, kIconInformation);
        return false;
    }
    // A ';' would end the saved command early.
    if (ReportSemicolon(owner, edit.name) || !CheckMeasurementNameChange(owner, edit.savedName, edit.name))
        return false;
    const std::string type = TypeCode(edit.locationType);
    std::vector<Target> targets;
    MadeColumnsGuard madeColumns;
    if (type == "WDFR") {
        if (edit.wordFrame.locations.empty()) {
            (void)DisplayErrorMessage(owner, kMsgNumberTooSmall, kCaptionIllegalValueEntered, kIconInformation, 0);
            return false;
        }
        // A range of some frames takes a column of its own, whatever the creation mode: the reader
        // makes one for it, and the grid shows now what the file will hold. A first ID counter made
        // for it takes none of the measurement's words.
        const IdCounterWordsHeld held([&edit](int fwp) {
            for (const WordFrameLocation& location : edit.wordFrame.locations)
                for (const WordFrameFragment& fragment : location.fragments)
                    if (fwp == fragment.startWord ||
                        (fragment.wordInterval > 0 && fwp > fragment.startWord && fwp <= fragment.endWord &&
                         (fwp - fragment.startWord) % fragment.wordInterval == 0))
                        return true;
            return false;
        });
        // The edited measurement's own records go with the commit.
        const std::string own = edit.savedName.empty() ? edit.name : edit.savedName;
        for (const WordFrameLocation& location : edit.wordFrame.locations)
            for (const WordFrameFragment& fragment : location.fragments) {
                // A word of a minor frame measurement or an asynchronous format cannot take a column.
                int occupied = 0;  // the first such word
                const int step = fragment.wordInterval > 0 ? fragment.wordInterval : fragment.endWord + 1;
                const int last = std::min(fragment.endWord, ThePcmStream().wordsPerMinorFrame - 1);
                for (int fwp = std::max(fragment.startWord, 1); fwp <= std::max(last, fragment.startWord); fwp += step) {
                    // One mask serves every word of a range: both readers take its last digits for each.
                    if (RefuseMaskBeyondWord(owner, edit,
                                             fragment.fragmentPosition > 0 ? FragmentPart(fragment.fragmentPosition)
                                                                           : std::string("its word range"),
                                             fragment.bitMask,
                                             fwp))
                        return false;
                    if (occupied == 0 && HoldsEveryFrameContent(fwp, own))
                        occupied = fwp;
                }
                if (occupied > 0 && IsPartialFrameRange(fragment.startFrame, fragment.frameInterval, fragment.endFrame)) {
                    ReportWordHoldsMeasurements(owner, occupied);
                    return false;
                }
                if (!ValidateWordFrameLocation(owner, nullptr, edit.name, fragment) ||
                    !MakePartialRangeColumns(owner, edit.name, fragment, own))
                    return false;
            }
        // The file states a row of a repeating column as the minor frames it stands for: fragments that
        // need one range each cannot all be said when some rows need several.
        for (size_t k = 0; k < edit.wordFrame.locations.size(); ++k)
            if (!CanStateWordFrameLocation(edit.wordFrame.locations[k], Globals().documentEdition)) {
                (void)DisplayMessage(
                    owner, "%s", kCaptionVexaError, kIconExclamation,
                    FormatText("Unable to define measurement '%s' at location %zu. Its rows of a subframe less deep "
                               "than the major frame stand for minor frames that no one range states beside its "
                               "fragments in other words. Define each row as a location of its own.",
                               edit.name.c_str(), k + 1));
                return false;
            }
    } else if (!BuildTargets(owner, edit, type, targets)) {
        return false;
    }

    PcmStream& stream = ThePcmStream();
    const bool renamed = !edit.savedName.empty() && edit.savedName != edit.name;
    // A name another stream shares: No still renames, but leaves the conversions as they are.
    const bool moveConversion =
        renamed && ConfirmSharedNameChange(owner, edit.savedName, false, stream.pGroupNumber);
    if (!RegisterMeasurementName(owner, edit.name, stream.pGroupNumber))
        return false;
    madeColumns.Keep();
    if (renamed) {
        if (!EqualNoCase(edit.savedName, edit.name))
            (void)UnregisterMeasurementName(edit.savedName.c_str());
        if (moveConversion)
            (void)RenameConversion(owner, edit.name, edit.savedName);
    }

    // A renamed measurement stays in its lists; a new one goes to the first.
    stream.CopyMeasurementLists(edit.savedName, edit.name);
    const int wordFrameIndex = WordFrameIndexOf(edit.savedName);
    if (!edit.savedName.empty())
        DeleteMeasurementLocations(edit.savedName);
    if (type == "WDFR") {
        const int index = AllocWordFrameDefinition(wordFrameIndex, static_cast<int>(edit.wordFrame.locations.size()));
        if (WordFrameDefinition* definition = GetWordFrameDefinition(index)) {
            *definition = edit.wordFrame;
            // The group holds a location's word length only for two fragments or more.
            for (WordFrameLocation& location : definition->locations)
                if (location.fragments.size() < 2)
                    location.wordLength = 0;
        }
        MeasurementLocation record = Attributes(edit, type);
        record.wordFrameIndex = index;
        bool problems = false;
        bool abort = false;
        for (const WordFrameLocation& location : edit.wordFrame.locations)
            for (const WordFrameFragment& fragment : location.fragments)
                if (!abort)
                    (void)PlaceWordFrameFragment(owner, fragment, &problems, &abort, nullptr, record);
    } else {
        if (wordFrameIndex > 0)
            FreeWordFrameDefinition(wordFrameIndex);
        for (const Target& target : targets)
            if (MeasurementLocation* cell = AddLocationToCell(owner, target.fwp, target.row))
                target.record.CopyTo(*cell);
    }
    SortCellChains();
    stream.changed = true;
    edit.savedName = edit.name;
    // Fragments make a Class I stream Class II, as the reader would make it when the file is read again.
    if (type == "MFFR" || type == "SFFR")
        (void)ReviewClassOneType(owner);
    return true;
}

std::vector<MoveTarget> ListMoveTargets()
{
    std::vector<MoveTarget> targets;
    const PcmStream& stream = ThePcmStream();
    for (int fwp = 1; fwp < stream.wordsPerMinorFrame; ++fwp) {
        const int type = stream.GetFwpType(fwp);
        if (type == kFwpDataWord) {
            targets.push_back({FormatText("Word #%d (every frame)", fwp), fwp, 1});
            continue;
        }
        // A column the program made has no subframe in the file to name: a measurement moved there
        // would be lost.
        const SubframeDefinition* subframe = GetSubframeEntry(fwp);
        if (type != kFwpSubframeColumn || subframe == nullptr || !EqualNoCase(subframe->supercommutation, "NO") ||
            subframe->hidden != 0)
            continue;
        for (int frame = 1; frame <= TextToInt(subframe->depth); ++frame)
            targets.push_back({FormatText("Word #%d Frame #%d", fwp, frame), fwp, frame});
    }
    return targets;
}

bool MoveDataWord(UserInteraction* owner, const DataWordEdit& edit, const MoveTarget& target)
{
    const bool everyFrame = ThePcmStream().GetFwpType(target.fwp) != kFwpSubframeColumn;
    MeasurementLocation record = Attributes(edit, everyFrame ? "MF" : "SF");
    // The mask is of the old word: it takes the new word's length with its bits kept from the least
    // significant one, as a reading takes it; set bits the new word cannot hold refuse the move.
    const int fromLength = ThePcmStream().GetFwpWordLength(edit.fwp);
    const int toLength = ThePcmStream().GetFwpWordLength(target.fwp);
    if (!RefitMaskToWordLength(record.bitMask, fromLength, toLength)) {
        (void)DisplayMessage(owner,
                             "A word of %d bits would cut set bits from the bit mask of '%s' (%s). Change the bit "
                             "mask first. The measurement was not moved.",
                             kCaptionIllegalValueEntered, kIconInformation, toLength, edit.name, record.bitMask);
        return false;
    }
    bool problems = false;
    bool abort = false;
    if (!PlaceLocationInCell(owner, target.fwp, target.frame, record, &problems, &abort,
                             everyFrame ? kPlaceMinorFrame : kPlaceSubframe, nullptr) ||
        problems || abort)
        return false;
    if (MeasurementLocation* old = FindLocationInCell(edit.fwp, edit.frame, edit.savedName))
        old->ClearKeepLinks();
    ThePcmStream().CopyMeasurementLists(edit.savedName, edit.name);
    SortCellChains();
    ThePcmStream().changed = true;
    return true;
}

std::string GetWordFrameBitMask(const MeasurementLocation& record)
{
    const WordFrameDefinition* definition = GetWordFrameDefinition(record.wordFrameIndex);
    if (definition == nullptr)
        return {};
    std::string mask;
    for (const WordFrameLocation& location : definition->locations)
        for (const WordFrameFragment& fragment : location.fragments) {
            if (mask.empty())
                mask = fragment.bitMask;
            else if (!fragment.bitMask.empty() && !EqualNoCase(fragment.bitMask, mask))
                return "(multiple)";
        }
    return mask;
}

std::vector<CellContentRow> ListCellContents(int fwp, int frame)
{
    std::vector<CellContentRow> rows;
    const auto pick = [](const std::string& code, std::initializer_list<std::pair<char, const char*>> texts) {
        const char c = code.empty() ? '\0' : static_cast<char>(code[0] >= 'a' && code[0] <= 'z' ? code[0] - 32 : code[0]);
        for (const auto& [letter, text] : texts)
            if (c == letter)
                return std::string(text);
        return std::string();
    };
    bool allWordFrame = true;
    for (MeasurementLocation* r = GetCell(fwp, frame); r != nullptr; r = r->next.get()) {
        if (r->name.empty() || r->asyncFormat != 0)
            continue;
        CellContentRow row;
        row.name = r->name;
        const std::string type = TypeCode(CutText(r->locationType, 4));
        allWordFrame = allWordFrame && type == "WDFR";
        if (type == "MFFR" || type == "SFFR")
            row.locationType = FormatText(type == "MFFR" ? "Minor Frame Fragmented (Frag #%d)"
                                                         : "Sub Frame Fragmented (Frag #%d)",
                                          r->fragmentPosition);
        else
            row.locationType = type == "MF"     ? "Minor Frame"
                               : type == "MFSC" ? "Minor Frame Supercom"
                               : type == "SF"   ? "Sub Frame"
                               : type == "SFSC" ? "Sub Frame Supercom"
                               : type == "WDFR" ? "Word/Frame"
                                                : r->locationType;
        row.bitMask = r->bitMask.empty() ? "FW" : r->bitMask;
        if (type == "WDFR")
            if (const WordFrameDefinition* d = GetWordFrameDefinition(r->wordFrameIndex))
                if (!d->locations.empty() && !d->locations.front().fragments.empty())
                    row.bitMask = GetWordFrameBitMask(*r);
        row.parity = pick(r->parity, {{'D', "Default"}, {'E', "Even"}, {'N', "None"}, {'O', "Odd"}});
        row.parityTransferOrder = pick(r->parityTransferOrder, {{'D', "Default"}, {'L', "Leads Word"}, {'T', "Trails Word"}});
        row.measurementTransferOrder = pick(r->measurementTransferOrder, {{'D', "Default"}, {'L', "LSB"}, {'M', "MSB"}});
        rows.push_back(std::move(row));
    }
    if (allWordFrame && rows.size() >= 2) {
        std::vector<CellContentRow> last;
        for (size_t i = 0; i < rows.size(); ++i) {
            bool later = false;
            for (size_t j = i + 1; j < rows.size() && !later; ++j)
                later = EqualNoCase(rows[i].name, rows[j].name);
            if (!later)
                last.push_back(std::move(rows[i]));
        }
        rows = std::move(last);
    }
    std::vector<int> formats;
    (void)CollectAsyncFormatsInRange(fwp, frame, formats);
    const PcmStream& stream = ThePcmStream();
    for (const int n : formats) {
        CellContentRow row;
        row.name = stream.GetAsyncName(n);
        row.locationType = stream.GetAsyncKind(n) == kAsyncEmbedded ? "Async Stream" : "Async Data Merge";
        row.async = true;
        rows.push_back(std::move(row));
    }
    return rows;
}

bool DeleteDataWordMeasurement(UserInteraction* owner, const std::string& name)
{
    if (name.empty())
        return false;
    if (owner != nullptr && DisplayErrorMessage(owner, kMsgDeleteMeasurement, kCaptionDeleteEntry,
                                                kButtonsYesNo | kIconQuestion, name) != Answer::Yes)
        return false;
    PcmStream& stream = ThePcmStream();
    const int wordFrameIndex = WordFrameIndexOf(name);
    DeleteMeasurementLocations(name);
    if (wordFrameIndex > 0)
        FreeWordFrameDefinition(wordFrameIndex);
    if (ConfirmSharedNameChange(owner, name, true, stream.pGroupNumber))
        DeleteConversion(name);
    if (stream.createWdfrEntries)
        RemoveEmptyMadeColumns();
    (void)UnregisterMeasurementName(name.c_str());
    stream.changed = true;
    return true;
}

}  // namespace vexa
