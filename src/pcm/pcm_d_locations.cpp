// src/pcm/pcm_d_locations.cpp: the D group location types before IRIG 106-11 (MF, SF, MFSC, SFSC, MFFR, SFFR).
#include <algorithm>
#include <functional>
#include <map>
#include <strings.h>
#include <utility>
#include <vector>

#include "document/error_log.h"
#include "document/messages.h"
#include "pcm/bit_mask_text.h"
#include "pcm/even_step.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_d_group.h"
#include "platform/text_format.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

constexpr int kCaptionErrorReadingMeasurement = 89;
constexpr int kCaptionIncompleteMinorFrameFragments = 91;
constexpr int kCaptionErrorReadingSubframeFragments = 92;
constexpr int kCaptionUnableToInitializeMeasurement = 96;
constexpr int kCaptionUnableToInitializeInterval = 97;
constexpr int kCaptionUnableToInitializeEveryLocation = 98;
constexpr int kCaptionErrorReadingSubframe = 103;
constexpr int kCaptionIncompleteSubframeFragments = 104;

constexpr int kMsgNoMinorFrameWord = 242;
constexpr int kMsgNoSubframe = 243;
constexpr int kMsgSubframePositionTooLow = 244;
constexpr int kMsgSubframePositionTooHigh = 245;
constexpr int kMsgNoSupercomCount = 246;
constexpr int kMsgNoSupercomFirstWord = 247;
constexpr int kMsgNoSupercomInterval = 248;
constexpr int kMsgNoSupercomWord = 249;
constexpr int kMsgNoSubframeSupercomCount = 250;
constexpr int kMsgNoSubframeSupercomFirst = 251;
constexpr int kMsgNoSubframeSupercomInterval = 252;
constexpr int kMsgNoSubframeSupercomPosition = 253;
constexpr int kMsgNoMinorFrameFragmentCount = 254;
constexpr int kMsgNoMinorFrameFragmentFirst = 255;
constexpr int kMsgNoMinorFrameFragmentInterval = 256;
constexpr int kMsgNoMinorFrameFragmentWord = 257;
constexpr int kMsgNoSubframeFragmentCount = 258;
constexpr int kMsgNoSubframeFragmentSubframes = 259;
constexpr int kMsgNoSubframeFragmentSubframe = 260;
constexpr int kMsgNoSubframeFragmentFirst = 261;
constexpr int kMsgNoSubframeFragmentInterval = 262;
constexpr int kMsgNoFragmentNumber = 263;
constexpr int kMsgIntervalPositionMissing = 269;
constexpr int kMsgIntervalBeyondPositions = 270;
constexpr int kMsgEveryLocationNoCell = 271;
constexpr int kMsgEveryLocationNoPosition = 272;
constexpr int kMsgFragmentsMissing = 274;
constexpr int kMsgSubframeFragmentNotPlaced = 279;
constexpr int kMsgFragmentBitsDiffer = 280;
constexpr int kMsgOtherFragmentInColumn = 282;
constexpr int kMsgBothMethods = 289;
constexpr int kMsgFragmentNumberBeyondCount = 290;
constexpr int kMsgFragmentMaskDiffers = 291;

// One older-type measurement being read: its codes, flags and the cells it was placed in.
struct OlderRead {
    UserInteraction* owner;
    FileStream& chunk;
    const std::string& prefix;
    // One record serves the whole measurement: the readers rewrite its mask, interval, fragment
    // number and transfer order between placings, so what a cell receives depends on the values at
    // the moment of the call.
    MeasurementLocation& record;
    int n;
    int m;
    // This and the next flag are the caller's own variables, so a reader reports by setting them;
    // the functions here answer void or "go on with the loop" instead of an overall result.
    bool& problems;
    bool& abort;
    // SetPlacedCount and UnplaceAll work from this list, so a location missing from it is out of
    // their reach. The interval method of SFSC places its locations without entering them here.
    std::vector<std::pair<int, int>> placed;  // (fwp, row or frame) of every record placed
    // Set when a fragment was missing, out of range or not placed. It skips the comparison of
    // |bits| with the word length, because a partial sum would differ for that reason alone.
    bool fragmentProblem = false;
    bool fragmentRefused = false;  // a fragment's or listed location's word could not take it (wrong column type, no such word)
    // The bits the masks of the placed fragments select, added up by MaskBitCount and compared at
    // the end with the word length the file states.
    int bits = 0;
};

template <typename... Args>
void Log(const OlderRead& r, int messageNo, int captionNo, const Args&... args)
{
    LogReadMessage(r.owner, kErrorLogName, messageNo, captionNo, args...);
}

[[nodiscard]] bool Text(OlderRead& r, const std::string& code, int limit, std::string& value)
{
    // The answer tells whether the command was found; callers cast it to void where the command is
    // optional and put in a default or a logged message where it is not.
    return FindMeasurementText(r.owner, r.chunk, r.prefix, code, limit, value);
}

[[nodiscard]] bool Int(OlderRead& r, const std::string& code, int& value)
{
    return FindMeasurementInt(r.owner, r.chunk, r.prefix, code, value);
}

[[nodiscard]] bool IsSupercommutated(const SubframeDefinition* subframe)
{
    // No definition counts as not supercommutated, while a definition with a text other than "NO"
    // (in either case) counts as supercommutated.
    return subframe != nullptr && ::strcasecmp(subframe->supercommutation.c_str(), "NO") != 0;
}

// A count read from the file, kept within 0..|limit| (a larger one is noted in the log).
[[nodiscard]] int BoundedCount(const OlderRead& r, const std::string& code, int count, int limit)
{
    if (count <= limit)
        return count;
    // The excess is noted and the measurement marked as a problem, but reading goes on: with a
    // limit of 100, a count of 250 is logged and 100 locations are read.
    LogReaderNote(kErrorLogName, FormatText("Measurement '%s': %s%s is %d; only %d are read.", r.record.name.c_str(),
                                            r.prefix.c_str(), code.c_str(), count, limit));
    r.problems = true;
    return limit;
}

[[nodiscard]] int MaxLocations()
{
    // The number of word and frame cells, each factor taken as at least 1 so that a stream without
    // dimensions still gives a limit of 1. With 64 words and 32 minor frames the limit is 2048.
    const PcmStream& stream = ThePcmStream();
    return std::max(stream.wordsPerMinorFrame, 1) * std::max(stream.minorFrameCount, 1);
}

// The most locations a count of this measurement can ask for: by the interval method no more than
// the format holds, by the every-location method no more than its commands can describe.
[[nodiscard]] int LocationLimit(const OlderRead& r)
{
    // The record's method must be set before this is called, or an interval measurement would be
    // limited by the number of commands found for it.
    if (r.record.locationDefinition == "I")
        return MaxLocations();
    return std::min(MaxLocations(), DescribedLocationLimit(r.chunk, r.n, r.m));
}

// Places the record and remembers where; true when placed.
[[nodiscard]] bool Place(OlderRead& r, int fwp, int frame, int kind)
{
    if (!PlaceLocationInCell(r.owner, fwp, frame, r.record, &r.problems, &r.abort, kind, kErrorLogName))
        return false;
    // Entered only after success, so the list holds no cell that refused the record.
    r.placed.emplace_back(fwp, frame);
    return true;
}

// SetLocationCountForName over the cells this measurement was placed in (the name is nowhere else).
void SetPlacedCount(const OlderRead& r, int count)
{
    // The records in the cells were placed while the count asked for was still in force. When 5
    // locations were asked for and 2 had no word command, this brings the 3 placed ones to a count
    // of 3. The record being read keeps the count it had.
    for (const auto& [fwp, frame] : r.placed)
        for (MeasurementLocation* record = GetCell(fwp, frame); record; record = record->next.get())
            if (::strcasecmp(record->name.c_str(), r.record.name.c_str()) == 0)
                record->locationCount = count;
}

// ---- MF and SF -----------------------------------------------------------------------------------------

void ReadMinorFrame(OlderRead& r)
{
    const std::string code = FormatText("MF-%d-%d", r.n, r.m);
    int fwp = 0;
    if (!Int(r, code, fwp)) {
        // Without its word the measurement is left unplaced and the load goes on; the abort flag
        // stays as it was, unlike in the supercommutated readers.
        Log(r, kMsgNoMinorFrameWord, kCaptionVexaError, r.prefix, code, r.record.name);
        return;
    }
    (void)Text(r, FormatText("MFM-%d-%d", r.n, r.m), kMaxMaskLength, r.record.bitMask);
    (void)Place(r, fwp, 1, kPlaceMinorFrame);
}

// SF2 read and corrected; 0 when the measurement is not to be placed.
[[nodiscard]] int ReadSubframePosition(OlderRead& r, const std::string& subframe)
{
    const std::string code = FormatText("SF2-%d-%d", r.n, r.m);
    int position = 0;
    if (!Int(r, code, position)) {
        // A missing position cannot be corrected to a near value as one out of range can, so it is
        // noted and 0 tells ReadSubframe to place nothing.
        LogReaderNote(kErrorLogName, FormatText("No subframe position (%s%s) for measurement '%s' in subframe '%s'.",
                                                r.prefix.c_str(), code.c_str(), r.record.name.c_str(),
                                                subframe.c_str()));
        return 0;
    }
    const int positions = CountSubframeOccurrences(subframe);
    // Stays equal to |position| unless one of the two range checks moves it, which is how the test
    // after them tells a good value from a corrected one.
    int corrected = position;
    Answer answer = Answer::None;
    if (position < 1) {
        answer = DisplayErrorMessage(r.owner, kMsgSubframePositionTooLow, kCaptionErrorReadingSubframe,
                                     kButtonsYesNo | kIconQuestion, r.prefix, code, r.record.name, position);
        // The lowest position is 1, so 0 and negative values both end up there.
        corrected = 1;
    } else if (position > positions) {
        answer = DisplayErrorMessage(r.owner, kMsgSubframePositionTooHigh, kCaptionErrorReadingSubframe,
                                     kButtonsYesNo | kIconQuestion, r.prefix, code, r.record.name, position,
                                     positions, positions);
        // With 8 positions in the subframe, a stated position of 12 becomes 8.
        corrected = positions;
    }
    // A value in range leaves here, before the problem flag and the tally are touched.
    if (corrected == position)
        return position;
    // Only an explicit No stops the load; with no one to ask the value is corrected.
    if (answer == Answer::No) {
        r.abort = true;
        return 0;
    }
    // Reached with a corrected value, whether the user agreed or nobody could be asked; both count
    // as a problem because the placed position is not the one in the file.
    r.problems = true;
    ++ReadTally().problems;
    return corrected;
}

void ReadSubframe(OlderRead& r)
{
    const std::string code = FormatText("SF1-%d-%d", r.n, r.m);
    std::string subframe;
    if (!Text(r, code, kMaxNameLength, subframe))
        subframe = "????????";
    // A negative column means that no column carries this subframe. It is checked before the
    // position is read, since the position is corrected against the subframe's number of
    // positions.
    if (FindSubframeFwp(subframe, 0) < 0) {
        Log(r, kMsgNoSubframe, kCaptionErrorReadingSubframe, r.record.name, subframe, r.prefix, code);
        return;
    }
    const int position = ReadSubframePosition(r, subframe);
    (void)Text(r, FormatText("SFM-%d-%d", r.n, r.m), kMaxMaskLength, r.record.bitMask);
    int fwp = 0;
    int row = 0;
    // ReadSubframePosition answers 0 for "do not place", so the position is tested before it is
    // turned into a column and row. An answer of 1 from the lookup means the cell was found.
    if (position >= 1 && GetSubframeOccurrence(subframe, position, &fwp, &row) == 1)
        (void)Place(r, fwp, row, kPlaceSubframe);
}

// Notes a location method that places nothing: missing, or not "I" or "E".
void NoteUnusableMethod(OlderRead& r, const std::string& code, const std::string& method)
{
    LogReaderNote(kErrorLogName, FormatText("No usable location method (%s%s:%s) for measurement '%s'.",
                                            r.prefix.c_str(), code.c_str(), method.c_str(), r.record.name.c_str()));
}

// ---- MFSC and SFSC -------------------------------------------------------------------------------------

void ReadMinorFrameSupercomInterval(OlderRead& r)
{
    std::string code = FormatText("MFS2-%d-%d", r.n, r.m);
    int first = 0;
    if (!Int(r, code, first)) {
        Log(r, kMsgNoSupercomFirstWord, kCaptionVexaError, r.prefix, code, r.record.name);
        // Without a first word or an interval no location can be worked out, so both absences end
        // the load of this measurement by the abort flag.
        r.abort = true;
        return;
    }
    (void)Text(r, FormatText("MFS3-%d-%d", r.n, r.m), kMaxMaskLength, r.record.bitMask);
    if (!Int(r, FormatText("MFS4-%d-%d", r.n, r.m), r.record.interval)) {
        Log(r, kMsgNoSupercomInterval, kCaptionErrorReadingMeasurement, r.record.name);
        r.abort = true;
        return;
    }
    int placed = 0;
    // The first word, the interval and the count give the words: first word 5, interval 16 and
    // count 4 place the measurement in words 5, 21, 37 and 53.
    for (int i = 0; i < r.record.locationCount; ++i) {
        if (!Place(r, SteppedNumber(first, i, r.record.interval), 1, kPlaceMinorFrame)) {
            // One refused word is enough: the loop stops, and ReadMinorFrameSupercom takes back
            // what was placed before it. The count need not be set for records that are about to
            // go.
            r.fragmentRefused = true;
            return;
        }
        ++placed;
    }
    SetPlacedCount(r, placed);
}

void ReadMinorFrameSupercomEvery(OlderRead& r)
{
    int placed = 0;
    for (int i = 1; i <= r.record.locationCount; ++i) {
        // Asked once per location because a list can be long; the locations placed up to then get
        // their count below before the function returns.
        if (CancelRequested(r.owner)) {
            r.abort = true;
            break;
        }
        const std::string code = FormatText("MFSW-%d-%d-%d", r.n, r.m, i);
        int word = 0;
        if (!Int(r, code, word)) {
            Log(r, kMsgNoSupercomWord, kCaptionVexaError, code);
            // A gap in the numbering costs that one location and reading goes on with the next
            // index, so the count set at the end can be lower than the count in the file.
            continue;
        }
        (void)Text(r, FormatText("MFSM-%d-%d-%d", r.n, r.m, i), kMaxMaskLength, r.record.bitMask);
        if (Place(r, word, 1, kPlaceMinorFrame))
            ++placed;
        else
            r.fragmentRefused = true;
    }
    SetPlacedCount(r, placed);
}

// The location count (|countCode|, its absence logged as |missingCount| and the read aborted) and the
// location method (|methodCode|) of a supercommutated measurement, then its locations by the method.
void ReadSupercom(OlderRead& r, const std::string& countCode, const std::string& methodCode, int missingCount,
                  const std::function<void()>& readInterval, const std::function<void()>& readEvery)
{
    // The count is read first and is indispensable; a missing method, in contrast, is noted by the
    // last branch and places nothing without aborting.
    int count = 0;
    if (!Int(r, countCode, count)) {
        Log(r, missingCount, kCaptionErrorReadingMeasurement, r.record.name);
        r.abort = true;
        return;
    }
    std::string method;
    (void)Text(r, methodCode, 1, method);
    // The method is stored in upper case before the count is bounded, because LocationLimit picks
    // its limit by it and the branches below compare with capitals. A file that gives "i" is read
    // as "I".
    r.record.locationDefinition = UpperText(method);
    r.record.locationCount = BoundedCount(r, countCode, count, LocationLimit(r));
    if (r.record.locationDefinition == "I")
        readInterval();
    else if (r.record.locationDefinition == "E")
        readEvery();
    else
        NoteUnusableMethod(r, methodCode, method);
}

void UnplaceAll(OlderRead& r);

// A location, listed or stepped to by the interval, whose word cannot take it (a subframe column, a word
// beyond the minor frame) leaves the whole measurement as the file has it: shown without that word, the
// save would drop it.
void ReadMinorFrameSupercom(OlderRead& r)
{
    ReadSupercom(r, FormatText("MFS\\N-%d-%d", r.n, r.m), FormatText("MFS1-%d-%d", r.n, r.m), kMsgNoSupercomCount,
                 [&r] { ReadMinorFrameSupercomInterval(r); }, [&r] { ReadMinorFrameSupercomEvery(r); });
    // Decided here, after the reader has returned, so that both methods share one way of taking
    // the measurement back.
    if (r.fragmentRefused)
        UnplaceAll(r);
}

void ReadSubframeSupercomInterval(OlderRead& r, const std::string& subframe)
{
    const std::string code = FormatText("SFS3-%d-%d", r.n, r.m);
    int first = 0;
    if (!Int(r, code, first)) {
        Log(r, kMsgNoSubframeSupercomFirst, kCaptionVexaError, r.record.name, r.prefix, code);
        r.abort = true;
        return;
    }
    (void)Text(r, FormatText("SFS4-%d-%d", r.n, r.m), kMaxMaskLength, r.record.bitMask);
    if (!Int(r, FormatText("SFS5-%d-%d", r.n, r.m), r.record.interval)) {
        Log(r, kMsgNoSubframeSupercomInterval, kCaptionErrorReadingMeasurement, r.record.name);
        r.abort = true;
        return;
    }
    (void)CheckSubframeIntervalPositions(r.owner, subframe, first, r.record, kErrorLogName);
    // The check before this call serves its log entry; its answer is dropped and the positions
    // that do exist are placed. False comes back only when a cell gives no record to fill, not for
    // positions beyond the subframe, so only that failure aborts.
    if (!PlaceSubframeIntervalLocations(r.owner, subframe, first, r.record))
        r.abort = true;
}

void ReadSubframeSupercomEvery(OlderRead& r, const std::string& subframe)
{
    int placed = 0;
    for (int i = 1; i <= r.record.locationCount; ++i) {
        if (CancelRequested(r.owner)) {
            r.abort = true;
            break;
        }
        const std::string code = FormatText("SFS6-%d-%d-%d", r.n, r.m, i);
        int position = 0;
        if (!Int(r, code, position)) {
            Log(r, kMsgNoSubframeSupercomPosition, kCaptionVexaError, r.record.name, r.prefix, code);
            continue;
        }
        (void)Text(r, FormatText("SFS7-%d-%d-%d", r.n, r.m, i), kMaxMaskLength, r.record.bitMask);
        int fwp = 0;
        int row = 0;
        // PlaceSubframeEveryLocation does not hand back the cell it used, so the position is
        // looked up again to remember it for SetPlacedCount. A refused position is left out of the
        // count, and the locations already placed stay.
        if (PlaceSubframeEveryLocation(r.owner, position, subframe, r.record, kErrorLogName) &&
            GetSubframeOccurrence(subframe, position, &fwp, &row) == 1) {
            r.placed.emplace_back(fwp, row);
            ++placed;
        }
    }
    SetPlacedCount(r, placed);
}

void ReadSubframeSupercom(OlderRead& r)
{
    std::string subframe;
    (void)Text(r, FormatText("SFS1-%d-%d", r.n, r.m), kMaxNameLength, subframe);
    // The subframe name is captured by reference; that holds because ReadSupercom calls the
    // lambdas before it returns.
    ReadSupercom(r, FormatText("SFS\\N-%d-%d", r.n, r.m), FormatText("SFS2-%d-%d", r.n, r.m),
                 kMsgNoSubframeSupercomCount, [&r, &subframe] { ReadSubframeSupercomInterval(r, subframe); },
                 [&r, &subframe] { ReadSubframeSupercomEvery(r, subframe); });
}

// ---- MFFR ----------------------------------------------------------------------------------------------

void PlaceFragment(OlderRead& r, int word)
{
    if (!Place(r, word, 1, kPlaceMinorFrame)) {
        // Two flags for two effects: the first ends the interval loop and drops the bit
        // comparison, the second makes ReadMinorFrameFragments take the whole measurement back.
        r.fragmentProblem = true;
        r.fragmentRefused = true;
        return;
    }
    // Counted only once the fragment is in its word, so |bits| matches what the cells hold.
    r.bits += MaskBitCount(word, r.record.bitMask, false);
}

void ReadMinorFrameFragmentsInterval(OlderRead& r, std::vector<bool>& marks)
{
    const std::string code = FormatText("FMF3-%d-%d", r.n, r.m);
    int first = 0;
    if (!Int(r, code, first)) {
        Log(r, kMsgNoMinorFrameFragmentFirst, kCaptionVexaError, r.prefix, code, r.record.name);
        r.abort = true;
        return;
    }
    // A fragment without a mask of its own takes the mask text "FW", the same default as in the
    // other fragment readers.
    if (!Text(r, FormatText("FMF4-%d-%d", r.n, r.m), kMaxMaskLength, r.record.bitMask))
        r.record.bitMask = "FW";
    if (!Int(r, FormatText("FMF5-%d-%d", r.n, r.m), r.record.interval)) {
        Log(r, kMsgNoMinorFrameFragmentInterval, kCaptionErrorReadingMeasurement, r.record.name);
        r.abort = true;
        return;
    }
    int placed = 0;
    // Fragments are numbered from 1 while the step count starts at 0: first word 10, interval 4
    // and count 3 put fragments 1, 2 and 3 in words 10, 14 and 18. Slot 0 of |marks| stays unused,
    // so that fragment k is marks[k].
    for (int k = 1; k <= r.record.locationCount && !r.fragmentProblem; ++k) {
        marks[static_cast<size_t>(k)] = true;
        r.record.fragmentPosition = k;
        PlaceFragment(r, SteppedNumber(first, k - 1, r.record.interval));
        placed += r.fragmentProblem ? 0 : 1;
    }
    SetPlacedCount(r, placed);
}

void ReadMinorFrameFragmentsEvery(OlderRead& r, std::vector<bool>& marks)
{
    int placed = 0;
    for (int i = 1; i <= r.record.locationCount; ++i) {
        const std::string code = FormatText("FMF6-%d-%d-%d", r.n, r.m, i);
        int word = 0;
        if (!Int(r, code, word)) {
            Log(r, kMsgNoMinorFrameFragmentWord, kCaptionVexaError, r.record.name, r.prefix, code);
            // A missing word command is a problem but no refusal: the other fragments are still
            // read and stay placed.
            r.fragmentProblem = true;
            continue;
        }
        if (!Text(r, FormatText("FMF7-%d-%d-%d", r.n, r.m, i), kMaxMaskLength, r.record.bitMask))
            r.record.bitMask = "FW";
        // A fragment without a transfer order of its own has none: it does not take the previous one's.
        r.record.fragmentTransferOrder.clear();
        (void)Text(r, FormatText("FMF8-%d-%d-%d", r.n, r.m, i), 1, r.record.fragmentTransferOrder);
        // Stays 0 when the command is missing. The fragment is then placed with number 0 and marks
        // nothing, so its number can appear in the list of missing fragments.
        int number = 0;
        (void)Int(r, FormatText("FMF9-%d-%d-%d", r.n, r.m, i), number);
        // The number comes from the file and serves as an index into |marks|, so it is held to
        // 1..count first.
        if (number >= 1 && number <= r.record.locationCount)
            marks[static_cast<size_t>(number)] = true;
        r.record.fragmentPosition = number;
        // PlaceFragment answers nothing, and the problem flag may already be set by an earlier
        // fragment; the growth of the list is what shows that this one was placed.
        const size_t before = r.placed.size();
        PlaceFragment(r, word);
        placed += r.placed.size() > before ? 1 : 0;
    }
    SetPlacedCount(r, placed);
}

void ReportMissingFragments(const OlderRead& r, const std::vector<bool>& marks)
{
    std::string list;
    // Starts at 1 because slot 0 belongs to no fragment. With a count of 4 and marks on 1, 2 and 4
    // the list reads "3".
    for (size_t k = 1; k < marks.size(); ++k)
        if (!marks[k])
            list += FormatText("%zu ", k);
    if (list.empty())
        return;
    // Takes off the blank that follows the last number.
    list.pop_back();
    Log(r, kMsgFragmentsMissing, kCaptionVexaWarning, r.record.name, list);
}

// Takes back every record this measurement placed, so that the reader keeps it as the file has it.
void UnplaceAll(OlderRead& r)
{
    // A word that took the measurement twice has two entries here, so the walk over the list
    // visits that cell once per placed record.
    for (const auto& [fwp, frame] : r.placed) {
        MeasurementLocation* last = nullptr;
        // The walk runs to the end of the chain and keeps the last match, passing over records of
        // an asynchronous format that carry the same name.
        for (MeasurementLocation* record = GetCell(fwp, frame); record; record = record->next.get())
            if (record->asyncFormat == 0 && ::strcasecmp(record->name.c_str(), r.record.name.c_str()) == 0)
                last = record;
        if (last != nullptr) {
            // The record is cleared where it stands and the chain around it is left as it is; the
            // tally goes down with it, so that the measurement no longer counts as placed.
            last->ClearKeepLinks();
            --ReadTally().placed;
        }
    }
    // With the list empty, a later SetPlacedCount or a second call finds nothing to change.
    r.placed.clear();
}

void ReadMinorFrameFragments(OlderRead& r)
{
    const std::string code = FormatText("FMF\\N-%d-%d", r.n, r.m);
    int count = 0;
    if (!Int(r, code, count)) {
        // A missing fragment count leaves the measurement unplaced without aborting, unlike a
        // missing count in ReadSupercom.
        Log(r, kMsgNoMinorFrameFragmentCount, kCaptionIncompleteMinorFrameFragments, r.prefix, code, r.record.name);
        return;
    }
    r.record.locationCount = BoundedCount(r, code, count, kMaxFragments);
    std::vector<bool> marks(static_cast<size_t>(r.record.locationCount) + 1, false);
    (void)Int(r, FormatText("FMF1-%d-%d", r.n, r.m), r.record.wordLength);
    std::string method;
    (void)Text(r, FormatText("FMF2-%d-%d", r.n, r.m), 1, method);
    r.record.locationDefinition = UpperText(method);
    if (r.record.locationDefinition == "I")
        ReadMinorFrameFragmentsInterval(r, marks);
    else if (r.record.locationDefinition == "E")
        ReadMinorFrameFragmentsEvery(r, marks);
    else
        NoteUnusableMethod(r, FormatText("FMF2-%d-%d", r.n, r.m), method);
    if (r.abort)
        return;
    // A fragment whose word cannot take it (a subframe column made by an earlier measurement) leaves the
    // whole measurement as the file has it: shown without that word, the save would drop it.
    if (r.fragmentRefused) {
        UnplaceAll(r);
        return;
    }
    // Compared only when nothing went missing and both numbers are known. A word length of 16 with
    // masks that select 8 and 4 bits gives 12 and a warning; the measurement stays placed.
    if (!r.fragmentProblem && r.record.wordLength > 0 && r.bits > 0 && r.bits != r.record.wordLength)
        Log(r, kMsgFragmentBitsDiffer, kCaptionVexaWarning, "Minor Word", r.record.name, r.record.wordLength, r.bits);
    // Also reached after an unusable method: no mark is set then, so the warning lists each
    // fragment number up to the count.
    ReportMissingFragments(r, marks);
}

// ---- SFFR ----------------------------------------------------------------------------------------------

// True when another fragment of the record's measurement lies in a row of the (not supercommutated)
// subframe column |fwp|.
[[nodiscard]] bool IsOtherFragmentInColumn(const MeasurementLocation& record, int fwp, int fragment)
{
    // The restriction concerns a plain subframe column; in a supercommutated one the fragments may
    // share a column, so the answer is no without a look at the rows.
    if (ThePcmStream().GetFwpType(fwp) != kFwpSubframeColumn || IsSupercommutated(GetSubframeEntry(fwp)))
        return false;
    // The same fragment may fill several rows: fragment 2 in rows 1 and 5 is accepted, but
    // fragment 3 is refused once fragment 2 lies in the column. Records with fragment number 0 do
    // not count.
    for (int row = 1; row <= GetFwpDepth(fwp); ++row)
        for (const MeasurementLocation* cell = GetCellByIndex(fwp, row); cell; cell = cell->next.get())
            if (::strcasecmp(cell->name.c_str(), record.name.c_str()) == 0 && cell->fragmentPosition > 0 &&
                cell->fragmentPosition != fragment)
                return true;
    return false;
}

// One location of the interval method; false when the subframe's locations end.
[[nodiscard]] bool PlaceIntervalFragment(OlderRead& r, int fwp, int row, int placedHere)
{
    ++r.record.fragmentPosition;
    if (!Place(r, fwp, row, kPlaceSubframe)) {
        SetPlacedCount(r, placedHere);
        r.fragmentProblem = true;
        return false;
    }
    r.bits += MaskBitCount(fwp, r.record.bitMask, false);
    return true;
}

// Notes an interval that would not move on; the measurement then keeps one location of the subframe.
void NoteIntervalThatDoesNotAdvance(OlderRead& r, const std::string& subframe, int interval, int first)
{
    r.problems = true;
    LogReaderNote(kErrorLogName, FormatText("Measurement '%s': the interval %d of subframe '%s' does not advance; "
                                            "only row %d is read.",
                                            r.record.name.c_str(), interval, subframe.c_str(), first));
}

void PlaceSubframeFragmentsInterval(OlderRead& r, const std::string& subframe, int first, int interval)
{
    // The caller has already made sure that the subframe has a column, so this is a usable index.
    const int column = FindSubframeFwp(subframe, 0);
    const PcmStream& stream = ThePcmStream();
    int placedHere = 0;
    // The interval has two meanings. In a plain subframe it steps down the rows of one column; in
    // a supercommutated one the row stays at |first| and the interval steps from column to column.
    if (!IsSupercommutated(GetSubframeEntry(column))) {
        // A step of 0 would stay on one row for ever: one location is taken. The interval kept steps
        // out of the column, so that the description is written back valid.
        if (interval <= 0) {
            NoteIntervalThatDoesNotAdvance(r, subframe, interval, first);
            r.record.interval = GetFwpDepth(column);
        }
        // An interval that does not advance becomes a step past the depth, which ends the loop
        // after one row. With depth 32 and first row 3, interval 8 gives rows 3, 11, 19 and 27,
        // while interval 0 gives row 3 alone. The wide type keeps the addition from overflowing on
        // a huge interval.
        const long long step = interval > 0 ? interval : GetFwpDepth(column) + 1LL;
        for (long long row = first; row <= GetFwpDepth(column) && !r.abort; row += step, ++placedHere)
            if (!PlaceIntervalFragment(r, column, static_cast<int>(row), placedHere))
                return;
        return;
    }
    // Across the columns an interval of 0 takes the next column; a negative one would take the same
    // column for ever: one location is taken, and the interval kept steps past the minor frame.
    if (interval < 0) {
        NoteIntervalThatDoesNotAdvance(r, subframe, interval, first);
        r.record.interval = stream.wordsPerMinorFrame;
        (void)PlaceIntervalFragment(r, column, first, placedHere);
        return;
    }
    for (int fwp = column; fwp >= 0 && fwp < stream.wordsPerMinorFrame && !r.abort; ++placedHere) {
        if (!PlaceIntervalFragment(r, fwp, first, placedHere))
            return;
        // The search for the next column starts just after the current one, moved on by the
        // interval: from column 10 an interval of 0 searches from 11, an interval of 3 from 14. A
        // negative answer ends the loop.
        fwp = FindSubframeFwp(subframe, SteppedNumber(fwp + 1, 1, interval));
    }
}

// The interval method of subframe j; false when the subframe loop ends.
[[nodiscard]] bool ReadSubframeFragmentsInterval(OlderRead& r, const std::string& subframe, int j)
{
    const std::string code = FormatText("FSF5-%d-%d-%d", r.n, r.m, j);
    int first = 0;
    if (!Int(r, code, first)) {
        Log(r, kMsgNoSubframeFragmentFirst, kCaptionVexaError, r.prefix, code, r.record.name);
        // A missing first location ends the subframes of this measurement but not the load; the
        // missing interval further down sets the abort flag as well.
        r.problems = r.fragmentProblem = true;
        return false;
    }
    if (!Text(r, FormatText("FSF6-%d-%d-%d", r.n, r.m, j), kMaxMaskLength, r.record.bitMask))
        r.record.bitMask = "FW";
    std::string interval;
    if (!Text(r, FormatText("FSF7-%d-%d-%d", r.n, r.m, j), 3, interval)) {
        Log(r, kMsgNoSubframeFragmentInterval, kCaptionErrorReadingMeasurement, r.record.name);
        r.abort = r.fragmentProblem = true;
        return false;
    }
    r.record.interval = TextToInt(interval);
    // The interval goes in by value, so the function can replace the one in the record and still
    // decide and log by the one the file gave.
    PlaceSubframeFragmentsInterval(r, subframe, first, r.record.interval);
    // A fragment that could not be placed does not end the loop over the subframes; an abort does.
    return !r.abort;
}

// Checks of one every-location entry; false (logged) when it is to be refused.
[[nodiscard]] bool CheckEveryFragment(OlderRead& r, const std::string& code, int number, int fwp)
{
    // The count in the record is the one ReadSubframeFragments bounded before, so with a count of
    // 3 the numbers 0 and 4 are both refused here.
    if (number < 1 || number > r.record.locationCount) {
        Log(r, kMsgFragmentNumberBeyondCount, kCaptionErrorReadingMeasurement, r.record.name, r.record.locationCount,
            number);
        r.problems = r.fragmentProblem = true;
        return false;
    }
    if (IsOtherFragmentInColumn(r.record, fwp, number)) {
        Log(r, kMsgOtherFragmentInColumn, kCaptionErrorReadingMeasurement, r.prefix, code, r.record.name, fwp);
        r.problems = r.fragmentProblem = true;
        return false;
    }
    return true;
}

// Places an every-location fragment at |position| (column |fwp|, row |row|); false when refused.
[[nodiscard]] bool PlaceEveryFragment(OlderRead& r, const std::string& subframe, int position, int fwp, int row)
{
    // Two ways in: a plain column takes the record through Place at the cell already found, a
    // supercommutated one through the position, so there the cell has to be remembered by hand.
    if (!IsSupercommutated(GetSubframeEntry(fwp))) {
        if (Place(r, fwp, row, kPlaceSubframe))
            return true;
        r.fragmentProblem = true;
        return false;
    }
    if (PlaceSubframeEveryLocation(r.owner, position, subframe, r.record, kErrorLogName))
        r.placed.emplace_back(fwp, row);
    else
        r.fragmentProblem = true;
    // In a supercommutated subframe a failed placing is flagged but still answers true, so the
    // reading of the entries goes on.
    return true;
}

// FSF8: the position of entry k; false (logged) when the subframe has no such position.
[[nodiscard]] bool ReadEveryPosition(OlderRead& r, const std::string& subframe, const std::string& code,
                                     int& position, int& fwp, int& row)
{
    std::string value;
    // This method has no count of its locations, so the first missing entry is the normal end of
    // the list: no log line and no flag.
    if (!Text(r, code, 0, value))
        return false;
    position = TextToInt(value);
    // The answer has three meanings: 1 or more for a position found, 0 for one not found, and a
    // negative number whose size is the number of positions the subframe has. An answer of -8
    // gives the text "only has 8 positions".
    const int found = GetSubframeOccurrence(subframe, position, &fwp, &row);
    if (found >= 1)
        return true;
    const std::string why = found == 0 ? std::string("Subframe position not found")
                                       : FormatText("This subframe only has %d positions.", -found);
    Log(r, kMsgSubframeFragmentNotPlaced, kCaptionErrorReadingMeasurement, r.prefix, code, value, r.record.name,
        position, subframe, why);
    r.fragmentProblem = true;
    return false;
}

// Entry k of the every-location method of subframe j; false when this subframe's locations end.
[[nodiscard]] bool ReadEveryFragment(OlderRead& r, const std::string& subframe, int j, int k,
                                     std::map<int, std::string>& masks)
{
    const std::string code = FormatText("FSF8-%d-%d-%d-%d", r.n, r.m, j, k);
    int position = 0;
    int fwp = 0;
    int row = 0;
    if (!ReadEveryPosition(r, subframe, code, position, fwp, row))
        return false;
    if (!Text(r, FormatText("FSF9-%d-%d-%d-%d", r.n, r.m, j, k), kMaxMaskLength, r.record.bitMask))
        r.record.bitMask = "FW";
    // The record still holds the transfer order of the entry before; without the clearing, an
    // entry that gives none would inherit it.
    r.record.fragmentTransferOrder.clear();
    (void)Text(r, FormatText("FSF10-%d-%d-%d-%d", r.n, r.m, j, k), 1, r.record.fragmentTransferOrder);
    const std::string numberCode = FormatText("FSF11-%d-%d-%d-%d", r.n, r.m, j, k);
    int number = 0;
    // The fragment number ties several positions to one fragment, so an entry without it cannot be
    // assigned and ends the entries of this subframe.
    if (!Int(r, numberCode, number)) {
        Log(r, kMsgNoFragmentNumber, kCaptionErrorReadingMeasurement, r.prefix, numberCode, r.record.name);
        r.problems = r.fragmentProblem = true;
        return false;
    }
    if (!CheckEveryFragment(r, code, number, fwp))
        return false;
    // One fragment may lie at several positions of the subframe, and they must agree on the mask.
    // The first one wins: when fragment 2 came with "11110000" and returns with "11111111", the
    // difference is logged and "11110000" is used.
    const auto recorded = masks.find(number);
    if (recorded != masks.end() && ::strcasecmp(recorded->second.c_str(), r.record.bitMask.c_str()) != 0) {
        Log(r, kMsgFragmentMaskDiffers, kCaptionErrorReadingMeasurement, number, r.record.name);
        r.record.bitMask = recorded->second;
    }
    r.record.fragmentPosition = number;
    if (!PlaceEveryFragment(r, subframe, position, fwp, row))
        return false;
    // A fragment that repeats carries the same bits again, so they are added at its first position
    // only: 8 bits at four positions add 8, not 32.
    if (recorded == masks.end())
        r.bits += MaskBitCount(fwp, r.record.bitMask, false);
    // Recorded after the placing, so an entry that was refused leaves no mask for later ones to be
    // compared with.
    masks[number] = r.record.bitMask;
    return true;
}

void ReadSubframeFragmentsEvery(OlderRead& r, const std::string& subframe, int j)
{
    // A new table for each subframe: masks are compared within one subframe, not between two.
    std::map<int, std::string> masks;
    // The work is done in the condition; the loop ends at the first entry that is missing or
    // refused, and the cell count of the format bounds it however long the list in the file is.
    for (int k = 1; k <= MaxLocations() && ReadEveryFragment(r, subframe, j, k, masks); ++k) {
    }
}

// Reads subframe j of an SFFR measurement; false when the subframe loop ends.
[[nodiscard]] bool ReadSubframeFragmentsOf(OlderRead& r, int j, bool& usedInterval, bool& usedEvery)
{
    std::string subframe;
    if (!Text(r, FormatText("FSF3-%d-%d-%d", r.n, r.m, j), kMaxNameLength, subframe))
        subframe = "Unknown";
    if (FindSubframeFwp(subframe, 0) < 0) {
        Log(r, kMsgNoSubframeFragmentSubframe, kCaptionErrorReadingSubframeFragments, subframe);
        // An unknown subframe is passed over and the next one is read; the flag makes the closing
        // checks in ReadSubframeFragments drop out.
        r.fragmentProblem = true;
        return true;
    }
    std::string method;
    (void)Text(r, FormatText("FSF4-%d-%d-%d", r.n, r.m, j), 1, method);
    r.record.locationDefinition = UpperText(method);
    if (r.record.locationDefinition == "I") {
        usedInterval = true;
        return ReadSubframeFragmentsInterval(r, subframe, j);
    }
    if (r.record.locationDefinition == "E") {
        usedEvery = true;
        ReadSubframeFragmentsEvery(r, subframe, j);
        // True even when an entry was refused, since a problem in one subframe does not keep the
        // following ones from being read.
        return true;
    }
    NoteUnusableMethod(r, FormatText("FSF4-%d-%d-%d", r.n, r.m, j), method);
    return true;
}

void ReadSubframeFragments(OlderRead& r)
{
    std::string code = FormatText("FSF\\N-%d-%d", r.n, r.m);
    int count = 0;
    if (!Int(r, code, count)) {
        Log(r, kMsgNoSubframeFragmentCount, kCaptionIncompleteSubframeFragments, r.prefix, code, r.record.name);
        return;
    }
    // Must be set before the subframes are read, because CheckEveryFragment measures the fragment
    // numbers against it.
    r.record.locationCount = BoundedCount(r, code, count, kMaxFragments);
    (void)Int(r, FormatText("FSF1-%d-%d", r.n, r.m), r.record.wordLength);
    code = FormatText("FSF2\\N-%d-%d", r.n, r.m);
    int subframes = 0;
    if (!Int(r, code, subframes)) {
        Log(r, kMsgNoSubframeFragmentSubframes, kCaptionIncompleteSubframeFragments, r.prefix, code, r.record.name);
        return;
    }
    subframes = BoundedCount(r, code, subframes, kMaxFragments);
    bool usedInterval = false;
    bool usedEvery = false;
    for (int j = 1; j <= subframes && ReadSubframeFragmentsOf(r, j, usedInterval, usedEvery); ++j) {
    }
    // After a problem the fragments already placed stay in their cells; only the two warnings are
    // skipped, as they would judge an incomplete measurement.
    if (r.fragmentProblem || r.abort)
        return;
    if (usedInterval && usedEvery)
        Log(r, kMsgBothMethods, kCaptionVexaWarning, r.record.name);
    if (r.record.wordLength > 0 && r.bits > 0 && r.bits != r.record.wordLength)
        Log(r, kMsgFragmentBitsDiffer, kCaptionVexaWarning, "Subframe", r.record.name, r.record.wordLength, r.bits);
}

}  // namespace

void LoadOlderLocationType(UserInteraction* owner, FileStream& chunk, const std::string& prefix,
                           MeasurementLocation& record, int list, int measurement, bool& problems, bool& abort)
{
    // A new state for each measurement: the list of cells starts empty and the flags and the bit
    // sum take their defaults, while the problem and abort flags remain the caller's.
    OlderRead r{owner, chunk, prefix, record, list, measurement, problems, abort, {}};
    // Compared in upper case, so "mfsc" is read as MFSC. A type outside the six leaves the record,
    // the flags and the cells untouched.
    const std::string type = UpperText(record.locationType);
    if (type == "MF")
        ReadMinorFrame(r);
    else if (type == "SF")
        ReadSubframe(r);
    else if (type == "MFSC")
        ReadMinorFrameSupercom(r);
    else if (type == "SFSC")
        ReadSubframeSupercom(r);
    else if (type == "MFFR")
        ReadMinorFrameFragments(r);
    else if (type == "SFFR")
        ReadSubframeFragments(r);
}

bool CheckSubframeIntervalPositions(UserInteraction* owner, const std::string& subframe, int first,
                                    const MeasurementLocation& record, const char* log)
{
    const int positions = CountSubframeOccurrences(subframe);
    // A subframe without positions gives a silent false: neither the log nor the tally hears of
    // it.
    if (positions == 0)
        return false;
    const MessageStyle style = kButtonsOk | kIconExclamation;
    // The same rule as in PlaceSubframeIntervalLocations, so that the check looks at the positions
    // that will be placed: with an interval of 0 or less that is the first one alone.
    const int count = record.interval > 0 ? record.locationCount : std::min(record.locationCount, 1);
    for (int i = 0; i < count; ++i) {
        const int position = SteppedNumber(first, i, record.interval);
        // With 8 positions, first position 2, interval 3 and count 4, the positions are 2, 5, 8
        // and 11, and 11 is reported. The first bad position ends the check, so one measurement
        // gives one message.
        if (position > positions) {
            ++ReadTally().problems;
            // A log name sends the message to that log; without one it is shown to the user.
            if (log != nullptr)
                WriteMessageToFile(owner, log, kMsgIntervalBeyondPositions, kCaptionUnableToInitializeInterval,
                                   subframe, positions, record.name, position);
            else
                (void)DisplayErrorMessage(owner, kMsgIntervalBeyondPositions, kCaptionUnableToInitializeInterval,
                                          style, subframe, positions, record.name, position);
            return false;
        }
        // The cell itself is not needed here, only whether the position exists, so no places for
        // column and row are passed.
        if (GetSubframeOccurrence(subframe, position, nullptr, nullptr) < 1) {
            ++ReadTally().problems;
            if (log != nullptr)
                WriteMessageToFile(owner, log, kMsgIntervalPositionMissing, kCaptionUnableToInitializeMeasurement,
                                   subframe, position, record.name);
            else
                (void)DisplayErrorMessage(owner, kMsgIntervalPositionMissing, kCaptionUnableToInitializeMeasurement,
                                          style, subframe, position, record.name);
            return false;
        }
    }
    return true;
}

bool PlaceSubframeIntervalLocations(UserInteraction* owner, const std::string& subframe, int first,
                                    const MeasurementLocation& record)
{
    // A step of 0 or less would stack every location in one cell: the first one is taken. The
    // positions only grow, so the first one beyond the subframe ends the locations.
    const int count = record.interval > 0 ? record.locationCount : std::min(record.locationCount, 1);
    const long long positions = CountSubframeOccurrences(subframe);
    for (int i = 0; i < count; ++i) {
        // Worked out in the wide type so that a large interval cannot overflow. With 8 positions,
        // first position 2 and interval 3 the locations are 2, 5 and 8; 11 ends the loop.
        const long long position = first + static_cast<long long>(i) * record.interval;
        if (position > positions)
            break;
        int fwp = 0;
        int row = 0;
        // A position without a cell is skipped and the later ones are still tried. The cast loses
        // nothing: the position lies between |first| and the number of positions.
        if (GetSubframeOccurrence(subframe, static_cast<int>(position), &fwp, &row) != 1)
            continue;
        MeasurementLocation* target = AddLocationToCell(owner, fwp, row);
        // The locations placed before this one stay in their cells; the caller learns of the
        // failure by the false answer.
        if (target == nullptr)
            return false;
        record.CopyTo(*target);
        ++ReadTally().placed;
    }
    return true;
}

bool PlaceSubframeEveryLocation(UserInteraction* owner, int position, const std::string& subframe,
                                const MeasurementLocation& record, const char* log)
{
    int fwp = 0;
    int row = 0;
    // Both refusals come before a record is added, so a failed call leaves the cells as they were.
    if (GetSubframeOccurrence(subframe, position, &fwp, &row) != 1) {
        const int positions = CountSubframeOccurrences(subframe);
        LogReadMessage(owner, log, kMsgEveryLocationNoPosition, kCaptionUnableToInitializeMeasurement, position,
                       subframe, positions, positions, record.name);
        return false;
    }
    // The position can exist in the subframe's description while its cell does not; adding a
    // location needs a cell that is already there.
    if (GetCellByIndex(fwp, row) == nullptr) {
        LogReadMessage(owner, log, kMsgEveryLocationNoCell, kCaptionUnableToInitializeEveryLocation, record.name,
                       subframe, fwp, row);
        return false;
    }
    MeasurementLocation* target = AddLocationToCell(owner, fwp, row);
    // The one failure that writes no message here.
    if (target == nullptr)
        return false;
    record.CopyTo(*target);
    // Counted after the copy, once per record, which is the amount UnplaceAll takes off again for
    // a record it clears.
    ++ReadTally().placed;
    return true;
}

}  // namespace vexa
