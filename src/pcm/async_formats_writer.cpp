// src/pcm/async_formats_writer.cpp: writing the asynchronous embedded (AEF) and data merge (ADM) keys.
#include <algorithm>
#include <array>

#include "document/app_globals.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "document/tmats_attributes.h"
#include "pcm/bit_mask_text.h"
#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_p_group.h"
#include "platform/text_format.h"

namespace vexa {

namespace {

// Turns the format records and the frame grid of the loaded stream into keys, one numbered entry
// per format. Both public writers first scan the grid for the columns each format occupies, then
// work out its location words from its supercommutation and location definition. Formats whose
// locations cannot be found are dropped before the count key is written, so the count agrees with
// the entries after it. Entries are numbered from 1 in writing order, apart from the record number
// r that indexes the stream. Writing also changes the stream: a format without a fixed interval
// has its location interval set to 1.
constexpr int kMsgNoAsyncStart = 234;
constexpr int kMsgNoEveryLocation = 235;
constexpr int kMsgBadIntervalLocation = 236;
constexpr int kCaptionErrorSavingPcm = 100;

// The columns holding each format (index r - 1), ascending; one walk over the grid.
using FormatColumns = std::array<std::vector<int>, kMaxAsyncFormats>;

[[nodiscard]] FormatColumns CollectFormatColumns()
{
    // A format that no cell holds keeps an empty list here, which FormatLocations later answers
    // with message 234.
    FormatColumns columns;
    const PcmStream& s = ThePcmStream();
    // Position 0 is not visited and the upper bound is exclusive, the same range the reader
    // accepts for a location word. Since fwp only grows, each list comes out sorted, which the
    // binary searches in FormatLocations depend on.
    for (int fwp = 1; fwp < s.wordsPerMinorFrame && s.asyncFormatCount > 0; ++fwp) {
        // One flag per format for this column, so a format met in several rows or several times in
        // one chain adds the column just once.
        std::array<bool, kMaxAsyncFormats> seen{};
        const FrameWordPosition& position = s.fwps[static_cast<size_t>(fwp)];
        // An ID counter word is examined in its first row alone. The depth is then held to the
        // rows that exist, so the row index stays in range.
        const int depth = position.type == kFwpIdCounterWord ? 1 : s.FwpDepth(fwp);
        const size_t rows = std::min(static_cast<size_t>(depth), position.rows.size());
        for (size_t row = 0; row < rows; ++row)
            for (const MeasurementLocation* record = &position.rows[row]; record; record = record->next.get())
                if (record->asyncFormat >= 1 && record->asyncFormat <= kMaxAsyncFormats)
                    seen[static_cast<size_t>(record->asyncFormat - 1)] = true;
        for (size_t i = 0; i < seen.size(); ++i)
            if (seen[i])
                columns[i].push_back(fwp);
    }
    return columns;
}

// The location FWPs of format r, or an empty list after message 234, 235 or 236 (the format is
// then left out; the others are still written).
[[nodiscard]] std::vector<int> FormatLocations(UserInteraction* owner, int r, const std::vector<int>& columns)
{
    PcmStream& s = ThePcmStream();
    const AsyncFormatRecord& record = s.asyncFormats[static_cast<size_t>(r - 1)];
    if (columns.empty()) {
        (void)DisplayErrorMessage(owner, kMsgNoAsyncStart, kCaptionErrorSavingPcm, kIconStop, record.dataLinkName);
        return {};
    }
    // "NO" or an empty text means one location, and a number below 1 is raised to 1, so the list
    // built below has at least its first entry.
    const int count = record.supercommutation.compare(0, 2, "NO") == 0 || record.supercommutation.empty()
                          ? 1
                          : std::max(TextToInt(record.supercommutation), 1);
    const bool every = record.locationDefinition.compare(0, 2, "EL") == 0;
    // Without "FI" the stored interval is ignored and the locations must be adjacent words.
    const int interval = record.locationDefinition.compare(0, 2, "FI") == 0 ? record.locationInterval : 1;
    // The lowest column is taken as the first location, and the later ones are derived from it.
    std::vector<int> locations{columns.front()};
    for (int m = 2; m <= count; ++m) {
        if (every) {
            // The next column strictly after the last one is taken, so no word repeats. Columns 3,
            // 7, 20 with a count of 2 give locations 3 and 7; a count of 4 runs out at m = 4 and
            // ends in message 235.
            const auto next = std::upper_bound(columns.begin(), columns.end(), locations.back());
            if (next == columns.end()) {
                (void)DisplayErrorMessage(owner, kMsgNoEveryLocation, kCaptionErrorSavingPcm, kIconStop, m, count,
                                          record.dataLinkName);
                return {};
            }
            locations.push_back(*next);
        } else {
            const int fwp = locations.back() + interval;
            // The computed word must really hold the format. Columns 4, 9, 14 with interval 5 and
            // count 3 pass; with interval 6 the second word would be 10, which is not in the list,
            // so message 236 is given.
            if (!std::binary_search(columns.begin(), columns.end(), fwp)) {
                (void)DisplayErrorMessage(owner, kMsgBadIntervalLocation, kCaptionErrorSavingPcm, kIconStop, fwp,
                                          interval, count, record.dataLinkName);
                return {};
            }
            locations.push_back(fwp);
        }
    }
    return locations;
}

// The formats of |kinds| that can be written, each with its locations.
[[nodiscard]] std::vector<std::pair<int, std::vector<int>>> WritableFormats(UserInteraction* owner, int kinds,
                                                                          const FormatColumns& columns)
{
    std::vector<int> numbers;
    // The callers pass 1 for embedded formats and 2 for data merge formats.
    ThePcmStream().ListAsyncFormats(numbers, kinds);
    std::vector<std::pair<int, std::vector<int>>> formats;
    for (int r : numbers) {
        std::vector<int> locations = FormatLocations(owner, r, columns[static_cast<size_t>(r - 1)]);
        // An empty list means a message has already been given, so the format is passed over
        // without a second one.
        if (!locations.empty())
            formats.emplace_back(r, std::move(locations));
    }
    return formats;
}

// AEF7/ADM8 "NO" or the count of triples, then the triples (IRIG 106-11 on).
void WriteAsyncFrameTriples(FileStream& file, const std::string& prefix, int k, int m, int r, int fwp, int kind)
{
    // Editions without frame triples get no key at all here, not even "NO"; the reader makes the
    // same test before it looks for them.
    if (!HasFrameTriples(Globals().documentEdition))
        return;
    static constexpr const char* kBases[2][4] = {{"AEF7", "AEF8", "AEF9", "AEF10"}, {"ADM8", "ADM9", "ADM10", "ADM11"}};
    // Both rows keep the order count, start, interval, end, so one index serves either kind.
    const char* const* bases = kBases[kind == kAsyncDataMerge ? 1 : 0];
    std::vector<FrameTriple> triples;
    (void)ThePcmStream().GetAsyncFrameTriples(r, fwp, triples);
    // Triples over every minor frame are "NO", unless the file stated them so.
    const bool stated = std::any_of(triples.begin(), triples.end(), [](const FrameTriple& t) { return t.stated; });
    // A single unstated triple 1, 1, last frame leaves nothing uncovered and is written as "NO".
    // If the file stated it, the count is 1 and the triple follows. One stated triple is enough to
    // have the whole list written.
    const size_t count = HasUncoveredMinorFrame(triples) || stated ? triples.size() : 0;
    const std::string countText = count == 0 ? std::string("NO") : std::to_string(count);
    (void)WriteTmatsAttribute(file, prefix.c_str(), "%s-%d-%d", countText.c_str(), bases[0], k, m);
    for (size_t e = 1; e <= count; ++e) {
        const FrameTriple& t = triples[e - 1];
        // The order must match bases[1] to bases[3], since the loop pairs them by position.
        const int values[3] = {t.start, t.interval, t.end};
        for (int i = 0; i < 3; ++i)
            (void)WriteTmatsIntAttribute(file, prefix.c_str(), "%s-%d-%d-%zu", values[i], bases[i + 1], k, m, e);
    }
}

}  // namespace

void WriteAsyncEmbeddedFormats(UserInteraction* owner, FileStream& file, const std::string& prefix)
{
    PcmStream& s = ThePcmStream();
    // The selection has to come before the count key, because its size is the number written
    // there.
    const auto formats = WritableFormats(owner, 1, CollectFormatColumns());
    const char* p = prefix.c_str();
    (void)WriteTmatsIntAttribute(file, p, "AEF\\N", static_cast<int>(formats.size()));
    int k = 0;
    for (const auto& [r, locations] : formats) {
        AsyncFormatRecord& record = s.asyncFormats[static_cast<size_t>(r - 1)];
        // k advances only for formats that are written: if record 2 of 1, 2, 3 is left out, record
        // 3 is written as number 2.
        ++k;
        (void)WriteTmatsAttribute(file, p, "AEF\\DLN-%d", record.dataLinkName.c_str(), k);
        (void)WriteTmatsAttribute(file, p, "AEF1-%d", record.supercommutation.c_str(), k);
        (void)WriteTmatsAttribute(file, p, "AEF2-%d", record.locationDefinition.c_str(), k);
        const bool interval = record.locationDefinition.compare(0, 2, "FI") == 0;
        const bool every = record.locationDefinition.compare(0, 2, "EL") == 0;
        // Done on the stream's own record, so it outlasts the save.
        if (!interval)
            record.locationInterval = 1;
        for (size_t i = 0; i < locations.size(); ++i) {
            const int m = static_cast<int>(i) + 1;
            const int fwp = locations[i];
            // Further locations of a first-and-interval format follow from the first: no AEF3 of their own.
            if (m == 1 || every)
                (void)WriteTmatsIntAttribute(file, p, "AEF3-%d-%d", fwp, k, m);
            if (m == 1 && interval)
                (void)WriteTmatsIntAttribute(file, p, "AEF4-%d", record.locationInterval, k);
            // The bit count and mask come from the grid cell, not from the format record. If no
            // cell is found, this location gets no length, mask or triples.
            if (const MeasurementLocation* cell = FindAsyncFormatCell(fwp, -1, r)) {
                (void)WriteTmatsIntAttribute(file, p, "AEF5-%d-%d", MaskBitCount(fwp, cell->bitMask, false), k, m);
                (void)WriteTmatsAttribute(file, p, "AEF6-%d-%d", cell->bitMask.c_str(), k, m);
                WriteAsyncFrameTriples(file, prefix, k, m, r, fwp, kAsyncEmbedded);
            }
        }
    }
}

void WriteAsyncDataMerge(UserInteraction* owner, FileStream& file, const std::string& prefix)
{
    PcmStream& s = ThePcmStream();
    // Kept in a variable because the triples at the end of each entry go through the columns
    // again.
    const FormatColumns columns = CollectFormatColumns();
    const auto formats = WritableFormats(owner, 2, columns);
    const char* p = prefix.c_str();
    (void)WriteTmatsIntAttribute(file, p, "ADM\\N", static_cast<int>(formats.size()));
    int k = 0;
    for (const auto& [r, locations] : formats) {
        AsyncFormatRecord& record = s.asyncFormats[static_cast<size_t>(r - 1)];
        ++k;
        (void)WriteTmatsAttribute(file, p, "ADM\\DMN-%d", record.dataLinkName.c_str(), k);
        if (HasFrameTriples(Globals().documentEdition)) {
            const std::pair<const char*, const std::string*> patterns[] = {
                {"ADM\\MP", &record.maskAndPattern},    {"ADM\\OHM", &record.overheadMask},
                {"ADM\\FDP", &record.freshDataPattern}, {"ADM\\DOP", &record.dataOverflowPattern},
                {"ADM\\SDP", &record.staleDataPattern}, {"ADM\\UDP", &record.userDefinedPattern}};
            // An empty pattern is still passed on to the attribute writer.
            for (const auto& [base, value] : patterns)
                (void)WriteTmatsAttribute(file, p, "%s-%d", value->c_str(), base, k);
        }
        (void)WriteTmatsAttribute(file, p, "ADM1-%d", record.supercommutation.c_str(), k);
        (void)WriteTmatsAttribute(file, p, "ADM2-%d", record.locationDefinition.c_str(), k);
        const bool every = record.locationDefinition.compare(0, 2, "EL") == 0;
        // Without "EL" the first word is enough, as the reader derives the others. WritableFormats
        // admits no empty list, so index 0 exists.
        for (size_t i = 0; i < (every ? locations.size() : 1); ++i)
            (void)WriteTmatsIntAttribute(file, p, "ADM3-%d-%zu", locations[i], k, i + 1);
        if (record.locationDefinition.compare(0, 2, "FI") == 0)
            (void)WriteTmatsIntAttribute(file, p, "ADM4-%d", record.locationInterval, k);
        else
            record.locationInterval = 1;
        (void)WriteTmatsIntAttribute(file, p, "ADM5-%d", record.dataBits, k);
        (void)WriteTmatsIntAttribute(file, p, "ADM6-%d", record.msbBit, k);
        (void)WriteTmatsAttribute(file, p, "ADM7-%d", s.GetAsyncParity(r).c_str(), k);
        // m counts the format's columns in ascending order. For an "EL" format the locations are
        // the first entries of that same list, so m agrees with the location number in ADM3.
        int m = 0;
        for (int fwp : columns[static_cast<size_t>(r - 1)])
            WriteAsyncFrameTriples(file, prefix, k, ++m, r, fwp, kAsyncDataMerge);
    }
}

}  // namespace vexa
