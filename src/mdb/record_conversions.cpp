// src/mdb/record_conversions.cpp: conversion data text to store keys and back.
#include "mdb/record_conversions.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <unordered_set>

#include "conversion/conversion_store.h"
#include "document/work_folder.h"
#include "mdb/conversion_data.h"
#include "mdb/measurement_db.h"
#include "document/messages.h"
#include "pcm/grid_name_index.h"
#include "pcm/measurement_location.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/word_frame_lists.h"
#include "pcm/pcm_stream.h"
#include "platform/ini_file.h"
#include "conversion/sample_rates.h"
#include "platform/text_format.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

/// Record fields 15 to 34 and their store keys, in the order they are written.
constexpr std::array<const char*, 20> kFieldKeys{"TRD1", "TRD2", "TRD3", "TRD4", "TRD5", "TRD6", "TRD7",
                                                 "POC1", "POC2", "POC3", "POC4", "MN1",  "MN3",  "MOT2",
                                                 "MOT1", "MOT4", "MOT3", "BFM",  "SR",   "DCT"};

// Text already within the limit comes back unchanged; the length counts bytes, not characters.
std::string Cut(std::string text, size_t length)
{
    if (text.size() > length)
        text.resize(length);
    return text;
}

/// Line breaks stored as the bytes 0x14 and 0x15 back to CR and LF.
std::string RestoreLineBreaks(std::string text)
{
    // Each replacement is one byte for one byte, so the text keeps its length.
    for (char& ch : text) {
        if (ch == '\x14')
            ch = '\r';
        else if (ch == '\x15')
            ch = '\n';
    }
    return text;
}

}  // namespace

bool ApplyConversionDataString(UserInteraction* owner, const std::string& name, const std::string& euType,
                               const std::string& data, const std::string& path)
{
    // An empty data text ends here, before any key is touched, so a DCT already in the entry stays
    // as it was.
    if (name.empty() || euType.empty() || data.empty() || path.empty())
        return false;
    bool written = false;
    const auto write = [&](const std::string& key, const std::string& value) {
        WriteConversionValue(name, key.c_str(), value, path);
    };
    if (euType == "COE") {
        // The first token goes to the unnumbered key CO and the others are numbered from 1. "1.5 2
        // 0.3" gives CO=1.5, CO-1=2, CO-2=0.3.
        const std::vector<std::string> tokens = SplitBlankTokens(data);
        if (!tokens.empty()) {
            write("CO", tokens[0]);
            for (size_t i = 1; i < tokens.size(); ++i)
                write(FormatText("CO-%zu", i), tokens[i]);
            // The stored number is that of the last numbered coefficient, not of all tokens: three
            // tokens store 2, a single one stores 0.
            write("CO\\N", FormatText("%zu", tokens.size() - 1));
            written = true;
        }
    } else if (euType == "PRS") {
        // Tokens are taken two by two. An odd last token still opens a pair: "0 0 255 10 300"
        // writes PS3-3=300 with no PS4-3, and PS\N becomes 3.
        const std::vector<std::string> tokens = SplitBlankTokens(data);
        size_t pairs = 0;
        for (size_t i = 0; i < tokens.size(); i += 2) {
            ++pairs;
            write(FormatText("PS3-%zu", pairs), tokens[i]);
            if (i + 1 < tokens.size())
                write(FormatText("PS4-%zu", pairs), tokens[i + 1]);
        }
        if (pairs > 0) {
            write("PS\\N", FormatText("%zu", pairs));
            written = true;
        }
    } else if (euType == "DIS") {
        const auto events = ParseDiscreteEvents(data);
        for (size_t i = 0; i < events.size(); ++i) {
            // A value without an event name is still numbered and counted in DIC\N, but gets no
            // DICP key. BuildConversionDataString skips a pair when either half is empty.
            write(FormatText("DICC-%zu", i + 1), events[i].first);
            if (!events[i].second.empty())
                write(FormatText("DICP-%zu", i + 1), events[i].second);
        }
        if (!events.empty()) {
            write("DIC\\N", FormatText("%zu", events.size()));
            written = true;
        }
    } else if (euType == "OTH") {
        write("OTH", data);
        written = true;
    } else if (euType == "DER") {
        write("DPA", data);
        written = true;
    } else if (euType == "SP") {
        // The comment goes through its own function, which is not given the path; its answer alone
        // decides whether DCT is written below.
        written = SetConversionComment(owner, name, data, false);
    }
    // The type follows only when its data was written. A type with no branch above, such as "NON",
    // therefore changes nothing and answers false.
    if (written)
        write("DCT", euType);
    return written;
}

std::string BuildConversionDataString(const std::string& name, const std::string& euType, const std::string& path)
{
    // A missing key and an empty value both read as "", which is what ends the open loops below.
    const auto read = [&](const std::string& key) { return ReadConversionValue(name, key.c_str(), "", path); };
    std::string text;
    if (euType == "PRS") {
        // The pairs are read until the first empty key, without looking at PS\N. Each value is
        // followed by a blank, so the text ends in one: "0 0 255 10 ".
        for (int i = 1;; ++i) {
            const std::string tm = Cut(read(FormatText("PS3-%d", i)), 16);
            if (tm.empty())
                break;
            text += tm + " ";
            // The PS3 value is already in the text at this point, so a pair lacking its second
            // half ends the text with a single value.
            const std::string eu = Cut(read(FormatText("PS4-%d", i)), 32);
            if (eu.empty())
                break;
            text += eu + " ";
        }
    } else if (euType == "COE") {
        // CO opens the list: when it is empty, the numbered coefficients are not read at all.
        const std::string c0 = Cut(read("CO"), 32);
        if (!c0.empty()) {
            text += c0 + " ";
            for (int i = 1;; ++i) {
                const std::string c = Cut(read(FormatText("CO-%d", i)), 32);
                if (c.empty())
                    break;
                text += c + " ";
            }
        }
    } else if (euType == "OTH") {
        text = RestoreLineBreaks(read("OTH"));
    } else if (euType == "DER") {
        text = RestoreLineBreaks(read("DPA"));
    } else if (euType == "DIS") {
        // Here the stored count ends the loop, not an empty key, so a gap in the numbering is
        // stepped over. A count that is no number reads as 0 and gives an empty text.
        char* end = nullptr;
        const long count = std::strtol(read("DIC\\N").c_str(), &end, 10);
        // The count comes from a file: never more pairs than a store entry can hold.
        for (long i = 1; i <= std::min(count, 100000L); ++i) {
            const std::string value = read(FormatText("DICC-%ld", i));
            std::string event = read(FormatText("DICP-%ld", i));
            if (value.empty() || event.empty())
                continue;
            // Blanks separate the values from the events in this text, so a blank inside an event
            // name must go: value 1 with "Gear Down" becomes "1 Gear_Down".
            for (char& ch : event)
                if (ch == ' ')
                    ch = '_';
            if (!text.empty())
                text += ' ';
            text += value + " " + event;
        }
    } else if (euType == "SP") {
        // The comment is looked up through the work folder; the path argument plays no part for
        // this type.
        text = GetConversionComment(name, WorkFolderPath(), false);
    }
    return text;
}

bool CreateConversionFromDatabase(UserInteraction* owner, const std::string& name, int version, const std::string& databasePath)
{
    std::string path;
    // An entry that exists already is left alone. When none is found, the writes below use the
    // path this call leaves behind.
    if (FindConversionFile(name, &path))
        return false;
    MeasurementDb db(version);
    MeasurementRecord record;
    // Both steps come before the first write, so a name without a record leaves no new entry.
    if (!db.Open(owner, databasePath) || !db.Get(&name, record))
        return false;
    WriteConversionValue(name, "Chg", "1", path);
    // Key i belongs to field 15 + i: TRD1 is field 15, SR field 33, DCT field 34. Writing DCT here
    // matters for a type such as "NON", for which ApplyConversionDataString writes nothing. Empty
    // fields get no key.
    for (size_t i = 0; i < kFieldKeys.size(); ++i)
        if (!record[15 + static_cast<int>(i)].empty())
            WriteConversionValue(name, kFieldKeys[i], record[15 + static_cast<int>(i)], path);
    ApplyConversionDataString(owner, name, record[kSlotEuType], record[kSlotConversionData], path);
    FlushProfile(path);
    return true;
}

namespace {

/// Fills |location| of cell (|fwp|, |row|) from database record |record| as a measurement of
/// |locationType|. A word/frame measurement gets a definition of one location with one fragment over the
/// cell: every minor frame for a data word, else the row's frame (as the data word editor starts one),
/// so that it never stands in the grid without a location.
void FillLocation(MeasurementLocation& location, const MeasurementRecord& record, const std::string& locationType,
                  int fwp, int row)
{
    location.name = Cut(record.Name(), kRecordNameLength);
    location.parity = Cut(record[kSlotParity], 2);
    location.parityTransferOrder = Cut(record[kSlotParityTransferOrder], 1);
    location.measurementTransferOrder = Cut(record[kSlotTransferOrder], 1);
    location.locationType = locationType;
    location.bitMask = Cut(record[kSlotBitMask], 64);
    if (locationType != "WDFR")
        return;
    const PcmStream& stream = ThePcmStream();
    const int entry = AllocWordFrameDefinition(0, 1);
    // Without a definition the location keeps the texts and type set above, and its wordFrameIndex
    // is not touched.
    if (entry <= 0)
        return;
    AllocWordFrameFragments(entry, 1, 1);
    location.wordFrameIndex = entry;
    // With 32 minor frames, a data word gets frames 1 to 32 at interval 1; another column type at
    // row 5 gets frames 5 to 5 at interval 0.
    const bool everyFrame = stream.GetFwpType(fwp) == kFwpDataWord;
    WordFrameFragment fragment;
    fragment.startWord = fwp;
    fragment.endWord = fwp;
    fragment.startFrame = everyFrame ? 1 : row;
    fragment.frameInterval = everyFrame ? 1 : 0;
    fragment.endFrame = everyFrame ? stream.minorFrameCount : row;
    // Only the fragment gets "FW" for an empty mask; the location's own mask stays empty.
    fragment.bitMask = location.bitMask.empty() ? "FW" : location.bitMask;
    fragment.transferOrder = "D";
    fragment.fragmentPosition = 1;
    SetWordFrameFragment(location, 1, 1, 1, stream.GetFwpWordLength(fwp), fragment, "");
}

void SwapContents(MeasurementLocation& a, MeasurementLocation& b)
{
    // The first content must be held before the second is copied over it, or it would be lost.
    MeasurementLocation held;
    a.CopyTo(held);
    b.CopyTo(a);
    held.CopyTo(b);
}

}  // namespace

int AutoAddRootAndChildren(UserInteraction* owner, const std::string& name, const std::string& locationType, int fwp,
                           int frame, bool addRoot, bool addChildren, int version, const std::string& databasePath)
{
    if ((!addRoot && !addChildren) || fwp < 0 || frame < 0)
        return 0;
    std::string type = locationType;
    while (!type.empty() && type.back() == ' ')
        type.pop_back();
    if (type != "MF" && type != "SF" && type != "WDFR") {
        DisplayErrorMessage(owner, 412, kCaptionVexaWarning, kButtonsOk | kIconInformation, name);
        return 0;
    }
    MeasurementDb db(version);
    if (!db.Open(owner, databasePath))
        return 0;
    int added = 0;
    // The names the format already has, read once: in a cell, in tagged data, or kept as it stands (in no
    // cell, but written with the format all the same). A name taken here is added to them.
    std::unordered_set<std::string> inFormat = CollectNamesInUse();
    // The test also claims the name: insert answers true only the first time a folded name is
    // seen. Two records whose names fold alike are thus added once, and a name counts as taken
    // from here on even if its registration is then refused.
    const auto isNew = [&inFormat](const std::string& n) { return inFormat.insert(FoldMeasurementName(n)).second; };
    MeasurementRecord record;
    // A measurement that is its own root word is not added twice: it stands in the cell already,
    // so its name is among those in use and isNew refuses it.
    if (addRoot && db.Get(&name, record) && !record[kSlotRootWord].empty()) {
        const std::string rootName = record[kSlotRootWord];
        MeasurementRecord root;
        // A word added to the format is a measurement of the stream like any other: its name is registered.
        if (db.Get(&rootName, root) && isNew(root.Name()) &&
            RegisterMeasurementName(owner, root.Name(), ThePcmStream().pGroupNumber)) {
            if (MeasurementLocation* location = AddLocationToCell(owner, fwp, frame)) {
                FillLocation(*location, root, type, fwp, frame);
                // The swap puts the root word where the measurement stood. Afterwards location
                // holds the measurement's content, not the root's, so the code below must take the
                // name from root.
                if (MeasurementLocation* measurement = FindLocationInCell(fwp, frame, name))
                    SwapContents(*measurement, *location);
                // This opens the database by itself and leaves an existing conversion alone. Its
                // answer does not affect the count, which is of locations added.
                CreateConversionFromDatabase(owner, root.Name(), version, databasePath);
                ++added;
            }
        }
    }
    if (addChildren) {
        std::vector<MeasurementRecord> children;
        // The scan has to begin at the first record, whatever the lookups above did to the reading
        // position. Children are gathered completely before the first one is added to the cell.
        db.Restart();
        while (db.Get(nullptr, record))
            if (record[kSlotRootWord] == name && !record.Name().empty())
                children.push_back(record);
        for (const MeasurementRecord& child : children) {
            // The order matters: a name already in the format is never passed on for registration.
            // This also drops a record that names itself as its root word.
            if (!isNew(child.Name()) || !RegisterMeasurementName(owner, child.Name(), ThePcmStream().pGroupNumber))
                continue;
            MeasurementLocation* location = AddLocationToCell(owner, fwp, frame);
            if (location == nullptr)
                continue;
            FillLocation(*location, child, type, fwp, frame);
            CreateConversionFromDatabase(owner, child.Name(), version, databasePath);
            ++added;
        }
    }
    return added;
}

bool UpdateDatabaseFromDataWord(UserInteraction* owner, const std::string& name, const DataWordValues& values,
                                int edition, int version, const std::string& databasePath)
{
    // There is no return between here and the end, so the cursor and status text are reset whether
    // or not the database opens. A null owner is allowed for.
    if (owner)
        owner->SetWaitCursor(true);
    SetStatusText(owner, 2, "Updating Measurement Database");
    bool written = false;
    {
        MeasurementDb db(version);
        if (db.Open(owner, databasePath)) {
            MeasurementRecord old;
            const bool exists = db.Get(&name, old);
            // The record is built anew and takes only the root word from the old one. Fields not
            // set below are not carried over when it replaces the old record.
            MeasurementRecord record;
            record[kSlotName] = name;
            record[kSlotRootWord] = exists ? old[kSlotRootWord] : name;
            record[kSlotWordLength] = values.wordLength;
            record[kSlotBitMask] = values.bitMaskIsHex ? HexToBinary(values.bitMask) : values.bitMask;
            record[kSlotTransferOrder] = Cut(values.transferOrder, 1);
            record[kSlotParityTransferOrder] = Cut(values.parityTransferOrder, 1);
            record[kSlotParity] = Cut(values.parity, 2);
            std::string path;
            if (FindConversionFile(name, &path)) {
                // The loop stops one short of the last key: DCT has its own length limit and
                // default and is handled after it. Slots 15 to 33 are filled here.
                for (size_t i = 0; i + 1 < kFieldKeys.size(); ++i) {
                    const int slot = 15 + static_cast<int>(i);
                    std::string value = ReadConversionValue(name, kFieldKeys[i], "", path);
                    if (slot == kSlotSecurity)
                        value = Cut(value, edition <= 1996 ? 4 : 2);
                    else if (slot >= 28 && slot <= 31)
                        value = Cut(value, 32);
                    else if (slot == kSlotBinaryFormat)
                        value = Cut(value, 3);
                    else if (slot == kSlotSampleRate) {
                        // The cut to 32 characters comes first, so the precision is trimmed on the
                        // text that will be stored.
                        value = Cut(value, 32);
                        TrimToSampleRatePrecision(value);
                    }
                    record[slot] = std::move(value);
                }
                // The type must be set before the next line, which uses it to choose the keys to
                // read. An entry without DCT counts as "NON" and yields an empty data text.
                record[kSlotEuType] = Cut(ReadConversionValue(name, "DCT", "NON", path), 3);
                record[kSlotConversionData] = BuildConversionDataString(name, record[kSlotEuType], path);
            } else {
                record[kSlotEuType] = "NON";
            }
            std::string reason;
            // The file is saved only when the record was accepted, and the answer is true only
            // when both steps succeed.
            written = db.Replace(record) && db.Save(&reason);
        }
    }
    SetStatusText(owner, 2, "");
    if (owner)
        owner->SetWaitCursor(false);
    return written;
}

}  // namespace vexa
