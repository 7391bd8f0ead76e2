// src/mdb/database_drop.cpp: a database measurement dropped on a grid cell.
#include "mdb/database_drop.h"

#include <charconv>

#include "document/messages.h"
#include "mdb/measurement_db.h"
#include "mdb/record_conversions.h"
#include "pcm/measurement_location.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_stream.h"
#include "pcm/word_frame_lists.h"
#include "platform/text_format.h"
#include "resources/string_table.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

std::string Cut(const std::string& text, size_t length)
{
    return text.size() > length ? text.substr(0, length) : text;
}

int WordLengthOf(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() ? value : 0;
}

}  // namespace

bool IsDatabaseDropTarget(int fwp, int row)
{
    const PcmStream& stream = ThePcmStream();
    return fwp >= 1 && stream.IsFwpIndex(fwp) && stream.GetFwpType(fwp) != kFwpSyncPattern && row >= 1 &&
           row <= GetFwpDepth(fwp);
}

bool PlaceDatabaseMeasurement(UserInteraction* owner, const std::string& name, int fwp, int row, int version,
                              const std::string& databasePath)
{
    if (name.empty() || !IsDatabaseDropTarget(fwp, row))
        return false;
    // As the data word editor refuses such a location.
    if (IsMadeColumnOnAKeptMinorFrameWord(fwp)) {
        ReportWordHoldsMeasurements(owner, fwp);
        return false;
    }
    // The record first: a name the database no longer holds changes nothing in the stream.
    MeasurementRecord record;
    {
        MeasurementDb db(version);
        if (!db.Open(owner, databasePath) || !db.Get(&name, record)) {
            (void)ShowMessage(owner, LoadResString(kCaptionVexaError), FormatText(kDroppedRecordMissingText, name.c_str()),
                              kIconExclamation);
            return false;
        }
    }
    PcmStream& stream = ThePcmStream();
    // The readers take a name without the blanks that end it: checked and placed as it will be read.
    std::string placed = Cut(name, kRecordNameLength);
    (void)TrimTrailingBlanks(placed);
    if (placed.empty() || IsMeasurementNameInUse(owner, placed) ||
        !RegisterMeasurementName(owner, placed, stream.pGroupNumber))
        return false;
    MeasurementLocation* location = AddLocationToCell(owner, fwp, row);
    if (location == nullptr)
        return false;
    location->name = placed;
    location->parity = Cut(record[kSlotParity], 2);
    location->parityTransferOrder = Cut(record[kSlotParityTransferOrder], 1);
    location->measurementTransferOrder = Cut(record[kSlotTransferOrder], 1);
    // A column the program made itself has no subframe definition in the file: only a word/frame
    // location can state a measurement there.
    if (stream.createWdfrEntries || IsSubframeInUse(fwp)) {
        const int entry = AllocWordFrameDefinition(0, 1);
        location->locationType = "WDFR";
        if (entry > 0) {
            AllocWordFrameFragments(entry, 1, 1);
            location->wordFrameIndex = entry;
            // The cell of a plain word (or of the ID counter word) stands for every minor frame; a
            // column's row for its frame alone.
            const int type = stream.GetFwpType(fwp);
            const bool everyFrame = type == kFwpDataWord || type == kFwpIdCounterWord;
            WordFrameFragment fragment;
            fragment.startWord = fwp;
            fragment.endWord = fwp;
            fragment.startFrame = everyFrame ? 1 : row;
            fragment.frameInterval = everyFrame ? 1 : 0;
            fragment.endFrame = everyFrame ? stream.minorFrameCount : row;
            fragment.bitMask = record[kSlotBitMask];
            fragment.transferOrder = "D";
            fragment.fragmentPosition = 1;
            SetWordFrameFragment(*location, 1, 1, 1, WordLengthOf(record[kSlotWordLength]), fragment, "");
        }
    } else {
        location->bitMask = Cut(record[kSlotBitMask], 64);
        // The ID counter word holds minor frame measurements as a data word does (the data word editor
        // offers "MF" there): a location without a type is written without one, and the file is read
        // back asking for it.
        const int type = stream.GetFwpType(fwp);
        if (type == kFwpDataWord || type == kFwpIdCounterWord)
            location->locationType = "MF";
        else if (type == kFwpSubframeColumn)
            location->locationType = "SF";
    }
    (void)CreateConversionFromDatabase(owner, name, version, databasePath);
    stream.changed = true;
    return true;
}

}  // namespace vexa
