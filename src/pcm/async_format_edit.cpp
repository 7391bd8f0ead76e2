// src/pcm/async_format_edit.cpp: the rules of the asynchronous format sheet.
#include "pcm/async_format_edit.h"

#include <algorithm>
#include <strings.h>

#include "document/app_globals.h"
#include "document/data_links.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "pcm/measurement_location.h"
#include "platform/text_format.h"

namespace vexa {

namespace {

// Copies one asynchronous format of the loaded stream into an edit structure, reshapes its list of
// locations and writes the result back. Loading takes the fields from the stored record, derives
// the location rows from the cells that hold the format, and then derives the frame rows from the
// location rows. Loading and filling work on the stream through a const reference; applying and
// saving change it. Applying stores the fields first, then clears the old placements and places
// the rows. Location rows and frame rows are matched by word position, not by index.
constexpr int kMsgNoPlacement = 164;
constexpr int kMsgMaskDigits = 371;
constexpr int kMsgMaskLength = 372;
constexpr int kMsgTooManyFormats = 187;
constexpr int kCaptionCannotSave = 136;

// A row for (fwp, frame): all ones for a new format or a new row (|asNew|: a word the format is to take,
// or the edited cell when it does not hold the format), else the placement's mask. False when no row
// was added.
bool AddAsyncLocationRow(UserInteraction* owner, AsyncFormatEdit& edit, int fwp, int frame, bool asNew)
{
    const PcmStream& s = ThePcmStream();
    if (fwp < 1 || fwp >= s.wordsPerMinorFrame)
        return false;  // the sync word and positions outside the frame hold no format
    // A new location lies in a word of the minor frame (both readers refuse a format in a subframe column
    // or an ID counter word) that no other format takes in any frame (it would stand over that format's
    // placements in their cells).
    if (asNew && fwp != edit.cellFwp) {
        if (s.GetFwpType(fwp) != kFwpDataWord)
            return false;
        std::vector<int> formats;
        (void)CollectAsyncFormatsInRange(fwp, -1, formats);
        if (std::any_of(formats.begin(), formats.end(), [&edit](int n) { return n != edit.number; }))
            return false;
    }
    // The lower bound of 0 matters because a negative length cast to size_t would ask for an
    // enormous string. A 10-bit word starts with ten ones.
    AsyncLocationRow row{fwp, std::string(static_cast<size_t>(std::max(s.GetFwpWordLength(fwp), 0)), '1')};
    if (edit.number > 0) {
        // When the edited cell does not hold the format, placements elsewhere are not consulted: a
        // new row keeps its ones and any other row is refused.
        if (FindAsyncFormatCell(edit.cellFwp, edit.cellFrame, edit.number) == nullptr) {
            if (!asNew)
                return false;
        } else {
            const MeasurementLocation* placement = FindAsyncFormatCell(fwp, frame, edit.number);
            if (placement != nullptr) {
                row.mask = placement->bitMask;
            } else if (!asNew) {
                (void)DisplayErrorMessage(owner, kMsgNoPlacement, kCaptionInternalError, kIconStop, fwp, frame);
                return false;
            }
        }
    }
    // Clearing comes last so that it also drops a mask just copied from a placement; data merge
    // rows carry none.
    if (edit.kind == kAsyncDataMerge)
        row.mask.clear();
    edit.rows.push_back(row);
    return true;
}

// Distance in words between neighbouring locations. The minimum of 1 keeps a stored interval of 0
// from offering the same word again for every further row.
int Step(const AsyncFormatEdit& edit)
{
    return edit.locationDefinition == "FI" ? std::max(edit.interval, 1) : 1;
}

}  // namespace

AsyncFormatEdit LoadAsyncFormatEdit(UserInteraction* owner, int number, int kind, int fwp, int frame)
{
    const PcmStream& s = ThePcmStream();
    AsyncFormatEdit edit;
    edit.cellFwp = fwp;
    edit.cellFrame = std::max(frame, 1);
    edit.kind = kind;
    // Without a record the number stays 0, which later makes applying append a format, and the
    // caller's kind is kept. With one, the record's kind replaces the argument.
    if (const AsyncFormatRecord* r = s.AsyncFormat(number)) {
        edit.number = number;
        edit.kind = r->kind;
        edit.dataLinkName = r->dataLinkName;
        edit.supercommutated = !r->supercommutation.empty() && r->supercommutation != "NO";
        if (edit.supercommutated) {
            // This count is provisional: filling the rows below replaces it with the number of
            // rows found.
            edit.locationCount = std::max(TextToInt(r->supercommutation), 1);
            edit.locationDefinition = CutText(r->locationDefinition, 2);
            edit.interval = edit.locationDefinition == "FI" ? r->locationInterval : 1;
        }
        edit.dataBits = r->dataBits;
        edit.msbBit = r->msbBit;
        edit.parity = s.GetAsyncParity(number);
        edit.maskAndPattern = r->maskAndPattern;
        edit.overheadMask = r->overheadMask;
        edit.freshDataPattern = r->freshDataPattern;
        edit.dataOverflowPattern = r->dataOverflowPattern;
        edit.staleDataPattern = r->staleDataPattern;
        edit.userDefinedPattern = r->userDefinedPattern;
    }
    FillAsyncLocationRows(owner, edit, true);
    return edit;
}

// Rebuilds the rows from the stream every time, so masks changed in the old rows are lost unless
// the caller keeps them. The frame rows are rebuilt as well.
void FillAsyncLocationRows(UserInteraction* owner, AsyncFormatEdit& edit, bool initial)
{
    const PcmStream& s = ThePcmStream();
    edit.rows.clear();
    if (!edit.supercommutated) {
        (void)AddAsyncLocationRow(owner, edit, edit.cellFwp, edit.cellFrame, true);
        edit.locationCount = 1;
        FillAsyncFrameRows(edit);
        return;
    }
    if (edit.number > 0 && FindAsyncFormatCell(edit.cellFwp, edit.cellFrame, edit.number) != nullptr) {
        // Scanning words upwards leaves the rows in ascending order, which the step check below
        // relies on. The first frame holding the format supplies the mask, and the break keeps it
        // to one row per word.
        for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp) {
            const int depth = s.FwpDepth(fwp);
            for (int frame = 1; frame <= depth; ++frame)
                if (FindAsyncFormatCell(fwp, frame, edit.number) != nullptr) {
                    (void)AddAsyncLocationRow(owner, edit, fwp, frame, false);
                    break;
                }
        }
    } else {
        (void)AddAsyncLocationRow(owner, edit, edit.cellFwp, edit.cellFrame, false);
    }
    const int step = Step(edit);
    // Keeps the leading run with even steps. With "CW", words 5, 6, 9 become 5, 6; with "FI" and
    // interval 4, words 5, 9, 14 become 5, 9 because 13 was due.
    if (!initial && (edit.locationDefinition == "CW" || edit.locationDefinition == "FI")) {
        for (size_t i = 1; i < edit.rows.size(); ++i)
            if (edit.rows[i].fwp != edit.rows[i - 1].fwp + step) {
                edit.rows.resize(i);
                break;
            }
    }
    if (!initial) {
        const size_t wanted = static_cast<size_t>(std::max(edit.locationCount, 1));
        if (edit.rows.size() > wanted)
            edit.rows.resize(wanted);
        // Growth continues one step after the last row: rows 5, 9 at step 4 and a count of 4 try
        // 13 and 17. With no rows it begins at the edited cell.
        int fwp = edit.rows.empty() ? edit.cellFwp : edit.rows.back().fwp + step;
        while (edit.rows.size() < wanted && fwp < s.wordsPerMinorFrame) {
            // "EL" skips a word that cannot take the format and tries the next; the other
            // definitions stop, since a gap would break their step. A word already holding this
            // format in frame 1 gets its stored mask back if the edited cell holds the format too.
            if (!AddAsyncLocationRow(owner, edit, fwp, 1, true) && edit.locationDefinition != "EL")
                break;
            fwp += step;
        }
    }
    // May be lower than the count asked for, when words were refused or the frame ended.
    edit.locationCount = static_cast<int>(edit.rows.size());
    FillAsyncFrameRows(edit);
}

// A position with several triples yields several rows, so this list can be longer than the
// location list. It must be refilled whenever the locations change.
void FillAsyncFrameRows(AsyncFormatEdit& edit)
{
    const PcmStream& s = ThePcmStream();
    edit.frames.clear();
    for (const AsyncLocationRow& row : edit.rows) {
        std::vector<FrameTriple> triples;
        if (!s.GetAsyncFrameTriples(edit.number, row.fwp, triples) || triples.empty()) {
            // Frame 1 stands for the whole range: with 32 minor frames it gives 1, 1, 32, while
            // frame 3 gives 3, 0, 3.
            const int frame = edit.cellFrame;
            triples = {frame == 1 ? FrameTriple{1, 1, s.minorFrameCount} : FrameTriple{frame, 0, frame}};
        }
        for (const FrameTriple& triple : triples)
            edit.frames.push_back({row.fwp, triple});
    }
}

// Digits are checked before length, so only one message appears. A shorter mask passes: for a
// 10-bit word, 8 digits are accepted and 11 are refused. Saving does not call this check, so it
// has to run beforehand.
bool ValidateAsyncMask(UserInteraction* owner, int fwp, const std::string& mask)
{
    if (mask.find_first_not_of("01") != std::string::npos) {
        (void)DisplayErrorMessage(owner, kMsgMaskDigits, kCaptionCannotSave, kIconInformation);
        return false;
    }
    const int length = ThePcmStream().GetFwpWordLength(fwp);
    if (static_cast<int>(mask.size()) > length) {
        (void)DisplayErrorMessage(owner, kMsgMaskLength, kCaptionCannotSave, kIconInformation, length,
                                  static_cast<int>(mask.size()), length);
        return false;
    }
    return true;
}

int CollectAsyncFrameTriples(const std::vector<AsyncFrameRow>& frames, int fwp, std::vector<FrameTriple>& triples)
{
    triples.clear();
    for (const AsyncFrameRow& row : frames)
        if (row.fwp == fwp)
            triples.push_back(row.triple);
    return static_cast<int>(triples.size());
}

// Expects the format's old placements to be cleared already, as applying does. With no rows it
// places nothing and returns true.
bool SaveAsyncFormatLocations(UserInteraction* owner, int number, const AsyncFormatEdit& edit)
{
    PcmStream& s = ThePcmStream();
    const bool withFrames = HasFrameTriples(Globals().documentEdition);
    bool placed = true;
    for (const AsyncLocationRow& row : edit.rows) {
        const std::string mask = edit.kind == kAsyncEmbedded ? row.mask : std::string();
        std::vector<FrameTriple> triples;
        // Editions without frame triples ignore the frame rows and use 1, 1, 1; the short circuit
        // skips collecting them.
        if (!withFrames || CollectAsyncFrameTriples(edit.frames, row.fwp, triples) == 0)
            triples = {FrameTriple{1, 1, withFrames ? s.minorFrameCount : 1}};
        // Triples are stored only for a position that was placed, and a failure does not stop the
        // remaining rows.
        if (PlaceAsyncFormatLocations(owner, number, row.fwp, triples, mask))
            s.SetAsyncFrameTriples(number, row.fwp, triples);
        else
            placed = false;
    }
    return placed;
}

// Refusal at the format limit happens before anything is written. A failed placement is not rolled
// back: the fields and the other positions stay changed although the result is false.
bool ApplyAsyncFormatEdit(UserInteraction* owner, AsyncFormatEdit& edit)
{
    PcmStream& s = ThePcmStream();
    if (!s.IsAsyncFormatIndex(edit.number)) {
        if (s.asyncFormatCount >= kMaxAsyncFormats) {
            (void)DisplayErrorMessage(owner, kMsgTooManyFormats, kCaptionInternalError, kIconExclamation,
                                      kMaxAsyncFormats);
            return false;
        }
        // Numbers start at 1, so the raised count is the new number. Storing it in the edit makes
        // a second apply update this format instead of appending another.
        edit.number = ++s.asyncFormatCount;
        s.ClearAsyncFormat(edit.number);
    }
    const int n = edit.number;
    s.SetAsyncKind(n, edit.kind);
    s.SetAsyncName(n, CutText(edit.dataLinkName, kMaxNameLength));
    // The number of rows is written rather than the requested count, so the record agrees with the
    // list; 0 marks a single location.
    s.SetAsyncSupercom(n, edit.supercommutated ? static_cast<int>(edit.rows.size()) : 0);
    // A format of one location has the location definition a reading gives it ("NA"); one never stated
    // (a new format) writes none.
    if (edit.supercommutated)
        s.SetAsyncLocationType(n, edit.locationDefinition);
    else if (!s.GetAsyncLocationType(n).empty())
        s.SetAsyncLocationType(n, "NA");
    // Other definitions leave the stored interval untouched; loading reads it only for "FI".
    if (edit.supercommutated && edit.locationDefinition == "FI")
        s.SetAsyncInterval(n, edit.interval);
    if (edit.kind == kAsyncDataMerge) {
        s.SetAsyncDataBits(n, edit.dataBits);
        s.SetAsyncMsbBit(n, edit.msbBit);
        s.SetAsyncParity(n, edit.parity);
        s.SetAsyncMaskAndPattern(n, edit.maskAndPattern);
        s.SetAsyncOverheadMask(n, edit.overheadMask);
        s.SetAsyncFreshDataPattern(n, edit.freshDataPattern);
        s.SetAsyncDataOverflowPattern(n, edit.dataOverflowPattern);
        s.SetAsyncStaleDataPattern(n, edit.staleDataPattern);
        s.SetAsyncUserDefinedPattern(n, edit.userDefinedPattern);
    }
    // Old placements must go before the new ones are made, or words dropped from the list would
    // keep the format. The masks survive because the rows hold their own copies.
    ClearAsyncFormatLocations(n, false);
    s.AsyncFormat(n)->locations.clear();
    const bool placed = SaveAsyncFormatLocations(owner, n, edit);
    // Set even when a position failed, because the record has been altered by then.
    s.changed = true;
    return placed;
}

std::vector<std::string> AsyncDataLinkChoices(UserInteraction* owner, int number)
{
    const PcmStream& s = ThePcmStream();
    std::vector<std::string> links;
    CollectUnassignedPcmLinks(owner, links);
    const std::string own = s.GetAsyncName(number);
    // The format's own link is tested first, ignoring case, because the loop below also visits
    // this format and would remove its link. An empty own name skips that test.
    std::erase_if(links, [&](const std::string& link) {
        if (!own.empty() && ::strcasecmp(link.c_str(), own.c_str()) == 0)
            return false;
        for (int n = 1; n <= s.asyncFormatCount; ++n)
            if (s.GetAsyncName(n) == link)
                return true;
        return false;
    });
    return links;
}

}  // namespace vexa
