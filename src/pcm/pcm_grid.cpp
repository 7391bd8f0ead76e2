// src/pcm/pcm_grid.cpp: cell texts, colours and depths of the PCM format grid; zoom steps and keyboard moves.
#include "pcm/pcm_grid.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "document/app_globals.h"
#include "document/irig_edition.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_stream.h"
#include "platform/text_format.h"

namespace vexa {

namespace {

// Label fills come in pairs: GetLabelCell takes the 255 shade when the label has text and the 192
// shade when it is blank. The pressed fills further down are chosen by GetPressedFill instead.
constexpr GridRgb kLabelIdCounterEmpty{192, 192, 0};
constexpr GridRgb kLabelIdCounterNamed{255, 255, 0};
constexpr GridRgb kLabelSyncEmpty{0, 192, 192};
constexpr GridRgb kLabelSyncNamed{0, 255, 255};
constexpr GridRgb kLabelDataEmpty{0, 192, 0};
constexpr GridRgb kLabelDataNamed{0, 255, 0};
constexpr GridRgb kPressedIdCounter{128, 128, 0};
constexpr GridRgb kPressedSync{0, 192, 192};
constexpr GridRgb kPressedAsync{192, 0, 0};
constexpr GridRgb kPressedData{128, 128, 128};
constexpr GridRgb kPressedLabelData{0, 128, 0};

// Columns count from 0. The word count and the stream's own index check must both accept the
// column. GetDisplayDepth answers 0 when this fails, and GetDrawnRows and IsSelectableCell depend
// on that.
bool IsGridColumn(int fwp)
{
    const PcmStream& stream = ThePcmStream();
    return fwp >= 0 && fwp < stream.wordsPerMinorFrame && stream.IsFwpIndex(fwp);
}

// A record that carries an asynchronous format is not a measurement here, even if its name is
// filled.
bool HoldsName(const MeasurementLocation& record) { return !record.name.empty() && record.asyncFormat == 0; }

// Frames of the column's ID counter (start to end frame), or every minor frame without one.
int IdCounterFrames(int fwp)
{
    const PcmStream& stream = ThePcmStream();
    const IdCounterDefinition* counter = GetIdCounterDefinition(fwp);
    if (counter == nullptr)
        return stream.minorFrameCount;
    // Both ends are counted, so frames 1 to 16 give 16. A reversed range such as 5 to 3 computes
    // -1 and is raised to 1, so the column keeps at least one row.
    return std::clamp(TextToInt(counter->endFrame) - TextToInt(counter->startFrame) + 1, 1, kMaxMinorFrames);
}

// From IRIG 106-11 an asynchronous format held in a data word (one row for every frame, when no ID
// counter could be found or made for it) shows in the frames of its triples only.
bool ShowsAsyncFormat(const MeasurementLocation& record, int fwp, int frame)
{
    const PcmStream& stream = ThePcmStream();
    const AsyncFormatRecord* format = stream.AsyncFormat(record.asyncFormat);
    // True means no restriction: the format then shows in whichever frame its record is found.
    if (!HasFrameTriples(Globals().documentEdition) || stream.GetFwpType(fwp) != kFwpDataWord || format == nullptr)
        return true;
    const auto found = format->locations.find(fwp);
    // A column without an entry in the format's locations is unrestricted, whereas an entry with
    // an empty triple list matches no frame and hides the format.
    if (found == format->locations.end())
        return true;
    const std::vector<FrameTriple>& triples = found->second;
    return std::any_of(triples.begin(), triples.end(), [frame](const FrameTriple& t) {
        // Without a positive interval the triple stands for its start frame alone, which also
        // keeps the modulo below from dividing by zero.
        if (t.interval <= 0)
            return frame == t.start;
        // Start 2, end 10, interval 4 matches frames 2, 6 and 10. The subtraction is done in long
        // long so that extreme start values cannot overflow int.
        return frame >= t.start && frame <= t.end && (static_cast<long long>(frame) - t.start) % t.interval == 0;
    });
}

// From IRIG 106-11 a column shows rows down to its last frame holding something other than a
// word/frame measurement of every minor frame (which one row shows for all).
int DeepestDistinctFrame(int fwp)
{
    // Walking up from the last frame makes the first hit the deepest one. With 8 minor frames and
    // one distinct measurement in frame 5 the answer is 5; a column with no hit still gets one
    // row.
    for (int frame = ThePcmStream().minorFrameCount; frame >= 1; --frame) {
        for (const MeasurementLocation* record = GetCell(fwp, frame); record; record = record->next.get()) {
            if ((record->asyncFormat > 0 && ShowsAsyncFormat(*record, fwp, frame)) ||
                (HoldsName(*record) && !CoversEveryMinorFrame(record)))
                return frame;
        }
    }
    return 1;
}

// Counts measurements and asynchronous formats of a cell; the first measurement and format found.
struct CellContents {
    // Async records and named measurements share this count, so a value above 1 can mean one of
    // each. firstMeasurement points into the cell's chain without owning it and must not be kept
    // across a change to that chain.
    int count = 0;
    const MeasurementLocation* firstMeasurement = nullptr;
    int firstAsync = 0;
};

// The cell of (fwp, frame) whose records start at |head|.
CellContents ReadCell(const MeasurementLocation* head, int fwp, int frame)
{
    CellContents contents;
    for (const MeasurementLocation* record = head; record; record = record->next.get()) {
        // The format is tested before the name, so a record holding both counts once, as an async
        // format. One hidden in this frame is skipped entirely and its name is not used instead.
        if (record->asyncFormat > 0) {
            if (!ShowsAsyncFormat(*record, fwp, frame))
                continue;
            ++contents.count;
            if (contents.firstAsync == 0)
                contents.firstAsync = record->asyncFormat;
        } else if (!record->name.empty()) {
            ++contents.count;
            if (contents.firstMeasurement == nullptr)
                contents.firstMeasurement = record;
        }
    }
    return contents;
}

// Several entries in a cell outrank the conversion highlight. measurementShown must be true only
// when firstMeasurement is set, because the pointer is dereferenced without another check.
GridRgb TextColour(const CellContents& contents, bool measurementShown, const GridViewOptions& options)
{
    if (contents.count > 1)
        return kGridBlue;
    if (contents.count == 1 && measurementShown && options.highlight && options.hasConversion &&
        options.hasConversion(contents.firstMeasurement->name))
        return kGridOrange;
    return kGridBlack;
}

}  // namespace

// Subframe columns fall under Data too, so code that treats them differently has to ask for the
// FWP type again, as GetLabelCell does.
GridColumnKind GetGridColumnKind(int fwp)
{
    switch (ThePcmStream().GetFwpType(fwp)) {
    case kFwpSyncPattern: return GridColumnKind::Sync;
    case kFwpIdCounterWord: return GridColumnKind::IdCounter;
    default: return GridColumnKind::Data;
    }
}

int GetDisplayDepth(int fwp, bool showAll)
{
    if (!IsGridColumn(fwp))
        return 0;
    const PcmStream& stream = ThePcmStream();
    const int type = stream.GetFwpType(fwp);
    // Before the frame triple editions showAll has no influence: ID counter and subframe columns
    // use their own depth and the others have a row for each minor frame.
    if (!HasFrameTriples(Globals().documentEdition)) {
        if (type == kFwpIdCounterWord || type == kFwpSubframeColumn)
            return stream.FwpDepth(fwp);
        return stream.minorFrameCount;
    }
    if (type == kFwpIdCounterWord)
        return IdCounterFrames(fwp);
    // The frames of a word/frame location are the minor frames of the major frame, however short the
    // ID counter's span: every one of them is a row of its own.
    if (showAll)
        return type == kFwpSubframeColumn ? stream.FwpDepth(fwp) : stream.minorFrameCount;
    return DeepestDistinctFrame(fwp);
}

int GetDrawnRows(int fwp, bool showAll)
{
    const int depth = GetDisplayDepth(fwp, showAll);
    // With showAll a column of depth 4 in a 16 frame stream draws 16 rows. Rows 5 to 16 lie beyond
    // its depth: they are painted but IsSelectableCell refuses them.
    if (depth < 1)
        return 0;
    return showAll ? std::max(depth, ThePcmStream().minorFrameCount) : depth;
}

bool GetGridCell(int fwp, int frame, const GridViewOptions& options, GridCellLook& look)
{
    // The depth is worked out again on each call, which can mean walking the whole column. A
    // caller painting many cells of one column can get the depth once and use GetGridCellAtDepth.
    return GetGridCellAtDepth(fwp, frame, GetDisplayDepth(fwp, options.showAll), options, look);
}

bool GetGridCellAtDepth(int fwp, int frame, int depth, const GridViewOptions& options, GridCellLook& look)
{
    // This is the row limit of GetDrawnRows applied to the depth passed in, so the two must change
    // together. On false, look is left untouched.
    if (frame < 1 || depth < 1 || frame > (options.showAll ? std::max(depth, ThePcmStream().minorFrameCount) : depth))
        return false;
    const bool beyond = frame > depth;
    // The caller may reuse one look for many cells, so text and flags of the previous cell are
    // cleared first.
    look = GridCellLook();
    switch (GetGridColumnKind(fwp)) {
    case GridColumnKind::Sync:
        look.text = "FSP";
        look.fill = kGridSyncFill;
        return true;
    case GridColumnKind::IdCounter: {
        look.fill = kGridIdCounterFill;
        // Every row of an ID counter column shows what the first cell holds; only the number in
        // brackets changes by row.
        const CellContents contents = ReadCell(GetCellByIndex(fwp, 1), fwp, 1);
        if (contents.firstMeasurement != nullptr) {
            const IdCounterDefinition* counter = GetIdCounterDefinition(fwp);
            const int initial = counter ? TextToInt(counter->initialValue) : 0;
            // Frame 1 shows the initial value itself: with initial value 0, frame 3 shows (2). A
            // missing counter definition counts from 0.
            look.text = contents.firstMeasurement->name + FormatText(" (%d)", frame + initial - 1);
        }
        look.textColour = TextColour(contents, contents.firstMeasurement != nullptr, options);
        return true;
    }
    case GridColumnKind::Data:
        break;
    }
    const CellContents contents = ReadCell(GetCell(fwp, frame), fwp, frame);
    // An async format hides the name of a measurement in the same cell, but the count then exceeds
    // 1 and the blue text tells the user there is more.
    if (contents.firstAsync > 0) {
        look.async = true;
        look.fill = beyond ? kGridAsyncBeyondFill : kGridAsyncFill;
        look.text = "Async: " + ThePcmStream().GetAsyncName(contents.firstAsync);
    } else {
        look.fill = beyond ? kGridButtonFaceDark : kGridButtonFace;
        if (contents.firstMeasurement != nullptr)
            look.text = contents.firstMeasurement->name;
    }
    // For an async cell the second argument is false, so a conversion of the hidden measurement
    // does not colour the format's name.
    look.textColour = TextColour(contents, contents.firstAsync == 0 && contents.firstMeasurement != nullptr, options);
    return true;
}

GridCellLook GetLabelCell(int fwp)
{
    GridCellLook look;
    if (!IsGridColumn(fwp))
        return look;
    const PcmStream& stream = ThePcmStream();
    const GridColumnKind kind = GetGridColumnKind(fwp);
    if (kind == GridColumnKind::Sync) {
        look.text = "FSP";
    } else if (kind == GridColumnKind::IdCounter) {
        const IdCounterDefinition* counter = GetIdCounterDefinition(fwp);
        look.text = counter && !counter->name.empty() ? counter->name : "??";
    } else if (stream.GetFwpType(fwp) == kFwpSubframeColumn) {
        const SubframeDefinition* subframe = GetSubframeEntry(fwp);
        look.text = subframe == nullptr ? "??" : (subframe->hidden != 0 ? "" : subframe->name);
    }
    const bool named = !look.text.empty();
    switch (kind) {
    case GridColumnKind::IdCounter: look.fill = named ? kLabelIdCounterNamed : kLabelIdCounterEmpty; break;
    case GridColumnKind::Sync: look.fill = named ? kLabelSyncNamed : kLabelSyncEmpty; break;
    case GridColumnKind::Data: look.fill = named ? kLabelDataNamed : kLabelDataEmpty; break;
    }
    return look;
}

GridRgb GetPressedFill(int fwp, int frame, bool labelRow)
{
    switch (GetGridColumnKind(fwp)) {
    case GridColumnKind::IdCounter: return kPressedIdCounter;
    case GridColumnKind::Sync: return kPressedSync;
    case GridColumnKind::Data: break;
    }
    if (labelRow)
        return kPressedLabelData;
    return ReadCell(GetCell(fwp, frame), fwp, frame).firstAsync > 0 ? kPressedAsync : kPressedData;
}

// ---- Zoom ----------------------------------------------------------------------------------------

int ClampCellWidth(int width) { return std::clamp(width, kMinCellWidth, kMaxCellWidth); }

// Widths are fractions of 150 rounded down, so 25 percent is 37. Only the 10 step commands are
// clamped, and an unknown command returns the width unchanged.
int ZoomCommandWidth(int command, int width)
{
    switch (command) {
    case kCmdZoom25: return 37;
    case kCmdZoom50: return 75;
    case kCmdZoom75: return 112;
    case kCmdZoom100: return 150;
    case kCmdZoomIn: return ClampCellWidth(width + 10);
    case kCmdZoomOut: return ClampCellWidth(width - 10);
    default: return width;
    }
}

// Rounding to whole percent hides the truncated widths: 37 is 24.67 percent and prints as 25.
std::string ZoomPercentText(int width) { return FormatText("%.0f", width / 150.0 * 100.0); }

// ---- Selection and keyboard moves ----------------------------------------------------------------

bool IsSelectableCell(GridCellPos cell, bool showAll)
{
    if (!IsGridColumn(cell.column) || cell.frame < 1)
        return false;
    // The limit is the display depth, not the drawn rows, which keeps the selection out of rows
    // beyond the column's depth.
    const int depth = GetDisplayDepth(cell.column, showAll);
    return depth >= 1 && cell.frame <= depth;
}

GridCellPos MoveGridSelection(GridCellPos current, GridMove move, int pageRows, bool showAll)
{
    // Without a valid current cell there is nothing to move from, so the position comes back as it
    // was.
    if (current.column < 0 || current.frame < 1)
        return current;
    GridCellPos target = current;
    const int page = std::max(pageRows, 1);
    switch (move) {
    // Single steps return unclamped: Left from column 0 gives -1. The result needs a check such as
    // IsSelectableCell before it is used.
    case GridMove::Left: --target.column; return target;
    case GridMove::Right: ++target.column; return target;
    case GridMove::Up: --target.frame; return target;
    case GridMove::Down: ++target.frame; return target;
    case GridMove::Home: target.column = 0; break;
    case GridMove::End: target.column = ThePcmStream().wordsPerMinorFrame - 1; break;
    case GridMove::PageUp: target.frame -= page; break;
    case GridMove::PageDown: target.frame += page; break;
    }
    // The depth is that of the target column, so Home from frame 12 into a column of depth 4 lands
    // on frame 4. The inner maximum keeps the clamp's bounds in order when the depth is 0.
    const int depth = GetDisplayDepth(target.column, showAll);
    target.frame = std::clamp(target.frame, 1, std::max(depth, 1));
    return target;
}

// ---- Go to ---------------------------------------------------------------------------------------

int ParseGoToText(const std::string& text, int& first, int& second)
{
    // Values are collected locally and handed over only after the whole text has parsed, so
    // malformed text answers 0 and leaves first and second alone. "12 3" answers 2, "12" answers 1
    // and "12,3" answers 0.
    int values[2] = {0, 0};
    int count = 0;
    size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
    };
    skipBlanks();
    while (i < text.size()) {
        // Text after a second number rejects the whole input instead of being ignored.
        if (count == 2)
            return 0;
        const bool negative = text[i] == '-';
        if (text[i] == '-' || text[i] == '+')
            ++i;
        // A sign must be followed directly by a digit, so "-", "- 5" and "+-5" are refused.
        if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
            return 0;
        long value = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            // Capping at each digit keeps a long run of digits from overflowing, while the loop
            // still consumes the rest of the number.
            value = std::min(value * 10 + (text[i] - '0'), 1000000L);
            ++i;
        }
        values[count++] = static_cast<int>(negative ? -value : value);
        if (i < text.size() && text[i] != ' ' && text[i] != '\t')
            return 0;
        skipBlanks();
    }
    if (count >= 1)
        first = values[0];
    if (count == 2)
        second = values[1];
    return count;
}

GridCellPos ClampScrollTarget(int fwp, int frame)
{
    const PcmStream& stream = ThePcmStream();
    // Columns start at 0 and frames at 1. The inner maximums keep the bounds valid for an empty
    // stream, which gives column 0, frame 1.
    return {std::clamp(fwp, 0, std::max(stream.wordsPerMinorFrame - 1, 0)),
            std::clamp(frame, 1, std::max(stream.minorFrameCount, 1))};
}

int FindSubframeNameColumn(const std::string& name)
{
    const PcmStream& stream = ThePcmStream();
    // The search starts at column 1, compares exactly and returns the leftmost match. Hidden
    // subframes are found as well, although their label is blank.
    for (int fwp = 1; fwp < stream.wordsPerMinorFrame; ++fwp) {
        const int type = stream.GetFwpType(fwp);
        if (type == kFwpIdCounterWord) {
            const IdCounterDefinition* counter = GetIdCounterDefinition(fwp);
            if (counter != nullptr && counter->name == name)
                return fwp;
        } else if (type == kFwpSubframeColumn) {
            const SubframeDefinition* subframe = GetSubframeEntry(fwp);
            if (subframe != nullptr && subframe->name == name)
                return fwp;
        }
    }
    return -1;
}

}  // namespace vexa
