// src/pcm/pcm_d_writer.cpp: the D group writer: lists, measurements and their location keys by type.
#include "pcm/pcm_d_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <unordered_map>

#include "document/irig_edition.h"
#include "document/app_globals.h"
#include "document/data_links.h"
#include "document/messages.h"
#include "document/progress_pacing.h"
#include "document/tmats_attributes.h"
#include "document/work_folder.h"
#include "pcm/grid_name_index.h"
#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_d_group.h"
#include "pcm/pcm_d_kept.h"
#include "pcm/tagged_data.h"
#include "pcm/word_frame_lists.h"
#include "pcm/word_lengths.h"
#include "platform/text_format.h"
#include "toolkit/file_helpers.h"

namespace vexa {

namespace {

constexpr const char* kOpenFailedNotice = "Unable to open PCM Measurement Definition File. Operation Aborted";
constexpr int kMsgWorkFileWrite = 158;
constexpr int kMsgNoOtherDefinitions = 295;
constexpr int kMsgNoSubframeDefinition = 296;
constexpr int kMsgIllegalLocationType = 297;
constexpr int kCaptionErrorSavingMeasurement = 101;
constexpr int kCaptionSupercomEveryLocation = 131;
constexpr int kCaptionFragmentEveryLocation = 132;
constexpr int kCaptionSubframeSupercom = 133;

[[nodiscard]] int CountPositions(const std::vector<NameRecord>& records)
{
    bool seen[kMaxFragments + 1] = {};
    int count = 0;
    for (const NameRecord& r : records) {
        const int position = r.record->fragmentPosition;
        if (position >= 1 && position <= kMaxFragments && !seen[position]) {
            seen[position] = true;
            ++count;
        }
    }
    return count;
}

[[nodiscard]] std::vector<std::string> ListSubframes(const std::vector<NameRecord>& records, int frames)
{
    std::vector<std::string> names;
    WalkFinds(records, frames, nullptr, [&names](const NameRecord& r, int) {
        if (r.subframe == nullptr)
            return false;
        if (!r.subframe->name.empty() && std::find(names.begin(), names.end(), r.subframe->name) == names.end())
            names.push_back(r.subframe->name);
        return true;
    });
    return names;
}

struct DWriting {
    UserInteraction* owner;
    FileStream* file;                      // null while the keys only go into |fingerprint|
    const std::string& prefix;
    const PcmStream& stream;
    const GridIndex& index;
    int edition = 0;
    int idCounters = 0;
    int list = 0;
    int measurement = 0;
    std::uint64_t* fingerprint = nullptr;  // set: the keys only go into this fingerprint
};

// The code with the list and measurement numbers and any further indices: "MN-1-2", "WP-1-2-3-1".
void AppendIndex(std::string& key, int index)
{
    char digits[16];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, index);
    (void)error;
    key += '-';
    key.append(digits, static_cast<size_t>(end - digits));
}

template <typename... More>
[[nodiscard]] std::string Key(const DWriting& w, const char* code, More... more)
{
    std::string key = code;
    AppendIndex(key, w.list);
    AppendIndex(key, w.measurement);
    (AppendIndex(key, more), ...);
    return key;
}

void Fingerprint(DWriting& w, const std::string& code, std::string_view value)
{
    *w.fingerprint = ExtendFingerprint(ExtendFingerprint(ExtendFingerprint(*w.fingerprint, code), ":"), value);
    *w.fingerprint = ExtendFingerprint(*w.fingerprint, ";");
}

void Text(DWriting& w, const std::string& code, const std::string& value)
{
    if (w.fingerprint != nullptr) {
        if (!value.empty())
            Fingerprint(w, code, value);
        return;
    }
    (void)WriteTmatsAttribute(*w.file, w.prefix.c_str(), "%s", value.c_str(), code.c_str());
}

void Int(DWriting& w, const std::string& code, int value)
{
    if (w.fingerprint != nullptr) {
        char digits[16];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
        (void)error;
        Fingerprint(w, code, std::string_view(digits, static_cast<size_t>(end - digits)));
        return;
    }
    (void)WriteTmatsIntAttribute(*w.file, w.prefix.c_str(), "%s", value, code.c_str());
}

void WriteMf(DWriting& w, const NameRecord& cell)
{
    Int(w, Key(w, "MF"), cell.fwp);
    Text(w, Key(w, "MFM"), cell.record->bitMask);
}

void WriteSf(DWriting& w, const NameRecord& cell)
{
    const std::string name = cell.subframe ? cell.subframe->name : std::string();
    Text(w, Key(w, "SF1"), name);
    Int(w, Key(w, "SF2"), w.index.Position(name, cell.fwp, cell.row));
    Text(w, Key(w, "SFM"), cell.record->bitMask);
}

// MFSW and MFSM of the first |count| records a frame walk meets; message 295 when fewer exist.
void WriteEveryMinorFrameLocation(DWriting& w, const NameRecord& cell)
{
    const MeasurementLocation& record = *cell.record;
    const int count = record.locationCount;
    int i = 0;
    WalkFinds(w.index.Records(record.name), w.stream.minorFrameCount, nullptr, [&](const NameRecord& r, int) {
        if (i >= count)
            return false;
        ++i;
        Int(w, Key(w, "MFSW", i), r.fwp);
        Text(w, Key(w, "MFSM", i), r.record->bitMask);
        return true;
    });
    if (i < count)
        (void)DisplayErrorMessage(w.owner, kMsgNoOtherDefinitions, kCaptionSupercomEveryLocation, kIconStop,
                                  record.name);
}

void WriteMfsc(DWriting& w, const NameRecord& cell)
{
    const MeasurementLocation& record = *cell.record;
    Int(w, Key(w, "MFS\\N"), record.locationCount);
    Text(w, Key(w, "MFS1"), record.locationDefinition);
    if (record.locationDefinition == "I") {
        Int(w, Key(w, "MFS2"), cell.fwp);
        Text(w, Key(w, "MFS3"), record.bitMask);
        Int(w, Key(w, "MFS4"), record.interval);
    } else if (record.locationDefinition == "E") {
        WriteEveryMinorFrameLocation(w, cell);
    }
}

// The fragments of a minor-frame fragmented measurement, each once (as frame 1 of the walk meets them).
[[nodiscard]] std::vector<const NameRecord*> MinorFrameFragments(const DWriting& w, const MeasurementLocation& record)
{
    std::vector<const NameRecord*> fragments;
    WalkFinds(w.index.Records(record.name), w.stream.minorFrameCount, nullptr, [&](const NameRecord& r, int frame) {
        if (frame > 1 || fragments.size() >= static_cast<size_t>(kMaxFragments))
            return false;
        fragments.push_back(&r);
        return true;
    });
    return fragments;
}

void WriteMffr(DWriting& w, const NameRecord& cell)
{
    const MeasurementLocation& record = *cell.record;
    const bool every = record.locationDefinition == "E";
    const std::vector<const NameRecord*> fragments = every ? MinorFrameFragments(w, record)
                                                           : std::vector<const NameRecord*>{};
    // The count covers every fragment number written, so that a missing fragment stays missing on
    // reading back instead of numbering a written one out of range.
    int count = record.locationCount;
    for (const NameRecord* r : fragments)
        count = std::max(count, r->record->fragmentPosition);
    Int(w, Key(w, "FMF\\N"), count);
    Int(w, Key(w, "FMF1"), record.wordLength);
    Text(w, Key(w, "FMF2"), record.locationDefinition);
    if (record.locationDefinition == "I") {
        Int(w, Key(w, "FMF3"), cell.fwp);
        Text(w, Key(w, "FMF4"), record.bitMask);
        Int(w, Key(w, "FMF5"), record.interval);
        return;
    }
    for (size_t k = 0; k < fragments.size(); ++k) {
        const MeasurementLocation& r = *fragments[k]->record;
        const int i = static_cast<int>(k) + 1;
        Int(w, Key(w, "FMF6", i), fragments[k]->fwp);
        if (r.bitMask.empty())
            (void)DisplayErrorMessage(w.owner, kMsgNoOtherDefinitions, kCaptionFragmentEveryLocation, kIconStop,
                                      record.name);
        Text(w, Key(w, "FMF7", i), r.bitMask);
        Text(w, Key(w, "FMF8", i), r.fragmentTransferOrder);
        Int(w, Key(w, "FMF9", i), r.fragmentPosition);
    }
}

// The cells of subframe |name| holding the measurement, in position order, each with its first record.
[[nodiscard]] std::vector<NameRecord> SubframeCells(const DWriting& w, const std::string& measurement,
                                                    const std::string& name)
{
    std::vector<NameRecord> cells;
    for (const NameRecord& r : w.index.Records(measurement)) {
        const bool sameCell = !cells.empty() && cells.back().fwp == r.fwp && cells.back().row == r.row;
        if (!sameCell && r.subframe != nullptr && FoldMeasurementName(r.subframe->name) == FoldMeasurementName(name))
            cells.push_back(r);
    }
    std::stable_sort(cells.begin(), cells.end(), [](const NameRecord& a, const NameRecord& b) {
        return a.row != b.row ? a.row < b.row : a.fwp < b.fwp;
    });
    return cells;
}

void WriteSfsc(DWriting& w, const NameRecord& cell)
{
    const MeasurementLocation& record = *cell.record;
    const std::string name = cell.subframe ? cell.subframe->name : std::string();
    if (cell.subframe == nullptr)
        (void)DisplayErrorMessage(w.owner, kMsgNoSubframeDefinition, kCaptionSubframeSupercom, kIconExclamation,
                                  record.name);
    Text(w, Key(w, "SFS1"), name);
    Int(w, Key(w, "SFS\\N"), record.locationCount);
    Text(w, Key(w, "SFS2"), record.locationDefinition);
    if (record.locationDefinition == "I") {
        // The first position is the lowest one the measurement holds in the subframe, wherever the
        // walk over the columns met it first.
        int position = w.index.Position(name, cell.fwp, cell.row);
        if (!name.empty())
            for (const NameRecord& r : SubframeCells(w, record.name, name))
                if (const int p = w.index.Position(name, r.fwp, r.row); p > 0 && (position < 1 || p < position))
                    position = p;
        if (position > 0)
            Int(w, Key(w, "SFS3"), position);
        Text(w, Key(w, "SFS4"), record.bitMask);
        Int(w, Key(w, "SFS5"), record.interval);
    } else if (record.locationDefinition == "E" && !name.empty()) {
        int k = 0;
        for (const NameRecord& r : SubframeCells(w, record.name, name)) {
            const int position = w.index.Position(name, r.fwp, r.row);
            if (position < 1)
                continue;
            ++k;
            Int(w, Key(w, "SFS6", k), position);
            Text(w, Key(w, "SFS7", k), r.record->bitMask);
        }
    }
}

// The keys of subframe |i| of a subframe-fragmented measurement.
void WriteSffrSubframe(DWriting& w, const MeasurementLocation& record, int i, const std::string& subframe)
{
    const std::vector<NameRecord>& records = w.index.Records(record.name);
    const int frames = w.stream.minorFrameCount;
    Text(w, Key(w, "FSF3", i), subframe);
    const NameRecord* first = nullptr;
    WalkFinds(records, frames, &subframe, [&first](const NameRecord& r, int) {
        first = &r;
        return false;
    });
    if (first == nullptr)
        return;
    const MeasurementLocation& lead = *first->record;
    Text(w, Key(w, "FSF4", i), lead.locationDefinition);
    if (lead.locationDefinition == "I") {
        // The interval form is read back from the first row, the mask and the interval.
        Int(w, Key(w, "FSF5", i), first->row);
        Text(w, Key(w, "FSF6", i), lead.bitMask);
        Int(w, Key(w, "FSF7", i), lead.interval);
        return;
    }
    if (lead.locationDefinition != "E")
        return;
    int k = 0;
    WalkFinds(records, frames, &subframe, [&](const NameRecord& r, int frame) {
        if (frame > r.period)
            return true;  // a later frame meets the same row again
        ++k;
        Int(w, Key(w, "FSF8", i, k), w.index.Position(subframe, r.fwp, r.row));
        Text(w, Key(w, "FSF9", i, k), r.record->bitMask);
        Text(w, Key(w, "FSF10", i, k), r.record->fragmentTransferOrder);
        Int(w, Key(w, "FSF11", i, k), r.record->fragmentPosition);
        return true;
    });
}

void WriteSffr(DWriting& w, const NameRecord& cell)
{
    const MeasurementLocation& record = *cell.record;
    const std::vector<NameRecord>& records = w.index.Records(record.name);
    const std::vector<std::string> subframes = ListSubframes(records, w.stream.minorFrameCount);
    Int(w, Key(w, "FSF\\N"), CountPositions(records));
    Int(w, Key(w, "FSF1"), record.wordLength);
    Int(w, Key(w, "FSF2\\N"), static_cast<int>(subframes.size()));
    for (size_t i = 0; i < subframes.size(); ++i)
        WriteSffrSubframe(w, record, static_cast<int>(i) + 1, subframes[i]);
}

void WriteWdfr(DWriting& w, const NameRecord& cell)
{
    const MeasurementLocation& record = *cell.record;
    const auto& definitions = w.stream.wordFrameDefinitions;
    const bool valid = record.wordFrameIndex >= 1 && record.wordFrameIndex <= static_cast<int>(definitions.size());
    const WordFrameDefinition* definition =
        valid ? &definitions[static_cast<size_t>(record.wordFrameIndex - 1)] : nullptr;
    if (definition != nullptr && HasOnlyWordFrame(w.edition) && w.idCounters > 1)
        Text(w, Key(w, "IDCN"), definition->idCounterName);
    // Rows of a subframe column that repeats within the major frame are written as their minor frames.
    const std::vector<WordFrameLocation> locations =
        definition ? StatedWordFrameLocations(definition->locations, w.edition) : std::vector<WordFrameLocation>{};
    Int(w, Key(w, "MML\\N"), static_cast<int>(locations.size()));
    for (size_t li = 0; li < locations.size(); ++li) {
        const WordFrameLocation& location = locations[li];
        const int i = static_cast<int>(li) + 1;
        Int(w, Key(w, "MNF\\N", i), static_cast<int>(location.fragments.size()));
        if (location.fragments.size() > 1)
            Int(w, Key(w, "MWL", i), location.wordLength);
        for (size_t fj = 0; fj < location.fragments.size(); ++fj) {
            const WordFrameFragment& f = location.fragments[fj];
            const int j = static_cast<int>(fj) + 1;
            Int(w, Key(w, "WP", i, j), f.startWord);
            Int(w, Key(w, "WI", i, j), f.wordInterval);
            if (HasEndPositions(w.edition))
                Int(w, Key(w, "EWP", i, j), f.endWord);
            Int(w, Key(w, "FP", i, j), f.startFrame);
            Int(w, Key(w, "FI", i, j), f.frameInterval);
            if (HasEndPositions(w.edition))
                Int(w, Key(w, "EFP", i, j), f.endFrame);
            Text(w, Key(w, "WFM", i, j), f.bitMask);
            Text(w, Key(w, "WFT", i, j), (f.transferOrder == "M" || f.transferOrder == "L") ? f.transferOrder : "D");
            Int(w, Key(w, "WFP", i, j), f.fragmentPosition);
        }
    }
}

void WriteKeys(DWriting& w, const NameRecord& cell)
{
    MeasurementLocation& record = *cell.record;
    Text(w, Key(w, "MN"), record.name);
    Text(w, Key(w, "MN1"), record.parity);
    Text(w, Key(w, "MN2"), record.parityTransferOrder);
    Text(w, Key(w, "MN3"), record.measurementTransferOrder);
    // A measurement made without one (by Initialize, a database drop) has the tag every reading gives a
    // missing one: written so at once, it is not added by a later save of a measurement nobody touched.
    if (HasFilterOverwrite(w.edition))
        Text(w, Key(w, "MFOT"), record.filterOverwrite.empty() ? std::string("N") : record.filterOverwrite);
    std::erase(record.locationType, ' ');
    Text(w, Key(w, "LT"), record.locationType);
    using Writer = void (*)(DWriting&, const NameRecord&);
    static const std::pair<const char*, Writer> kTypes[] = {
        {"WDFR", WriteWdfr}, {"MF", WriteMf},     {"SF", WriteSf},     {"MFSC", WriteMfsc},
        {"MFFR", WriteMffr}, {"SFSC", WriteSfsc}, {"SFFR", WriteSffr},
    };
    for (const auto& [type, writer] : kTypes) {
        if (record.locationType == type) {
            writer(w, cell);
            return;
        }
    }
    (void)DisplayErrorMessage(w.owner, kMsgIllegalLocationType, kCaptionErrorSavingMeasurement, kIconExclamation,
                              record.name);
}

// Copies a work file of the link as it stands; a missing file adds nothing.
void CopyLinkFile(DWriting& w, const char* format)
{
    FileStream in = OpenWorkFile("%s", "r", NumberedWorkFileName(format, w.stream.dGroupNumber).c_str());
    if (in)
        (void)CopyStream(in, *w.file);
}

void WriteComment(DWriting& w)
{
    FileStream in = OpenWorkFile("%s", "r", kWorkFileMeasurementComment);
    if (!in)
        return;
    std::string text;
    char buffer[8192];
    for (size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, in.Get())) > 0;)
        text.append(buffer, n);
    if (!text.empty())
        (void)w.file->WriteLine(w.prefix + "COM:" + text + ";");
}

// The fingerprint of the keys WriteKeys gives the measurement first met in |cell|, whatever its numbers.
[[nodiscard]] std::uint64_t KeysFingerprint(const DWriting& base, const NameRecord& cell)
{
    std::uint64_t fingerprint = TextFingerprint("");
    DWriting w{nullptr, nullptr, base.prefix, base.stream, base.index, base.edition, base.idCounters, 0, 0,
               &fingerprint};
    WriteKeys(w, cell);
    // Before IRIG 106-09 a file's range with an interval runs to the last word and frame, wherever they
    // are: its commands say other cells once the frame has more or fewer words or frames.
    if (!HasEndPositions(base.edition) && EqualNoCase(cell.record->locationType, "WDFR"))
        fingerprint = ExtendFingerprint(fingerprint, FormatText(" %d words %d frames", base.stream.wordsPerMinorFrame,
                                                                base.stream.minorFrameCount));
    return fingerprint;
}

// The text the last load kept of this link's D group (nothing when it kept none for it).
struct KeptText {
    KeptMeasurementGroup group;
    std::unordered_map<std::string, const KeptMeasurement*> placed;  // folded name -> its placed measurement

    void Load(const PcmStream& stream)
    {
        if (!LoadKeptMeasurementGroup(group, stream.dGroupNumber, stream.dataLinkName))
            return;
        for (const KeptMeasurement& m : group.measurements)
            if (m.kind == KeptKind::Placed || m.kind == KeptKind::Repaired)
                (void)placed.try_emplace(FoldMeasurementName(m.name), &m);
    }
    /// The kept measurements of |kind| that go with list |list| of |lists| (a list that is gone: the last).
    [[nodiscard]] std::vector<const KeptMeasurement*> OfList(KeptKind kind, int list, int lists) const
    {
        std::vector<const KeptMeasurement*> found;
        for (const KeptMeasurement& m : group.measurements)
            if (m.kind == kind && (m.list == list || (kind == KeptKind::Unplaced && m.list > lists && list == lists)))
                found.push_back(&m);
        return found;
    }
};

void WriteRenumbered(DWriting& w, const KeptMeasurement& kept, bool unknownOnly)
{
    for (const KeptDCommand& command : kept.commands)
        if (!unknownOnly || !command.known)
            (void)w.file->WriteLine(RenumberMeasurementCommand(command.text, w.prefix, w.list, w.measurement));
}

// A measurement read without problems and not changed since (the grid gives the keys it gave at
// load) is written as the file gave it; any other gets the grid's keys and the commands the model
// does not hold.
void WriteMeasurement(DWriting& w, const NameRecord& cell, const KeptText& kept)
{
    const auto found = kept.placed.find(FoldMeasurementName(cell.record->name));
    const KeptMeasurement* own = found == kept.placed.end() ? nullptr : found->second;
    if (own != nullptr && own->kind == KeptKind::Placed && KeysFingerprint(w, cell) == own->fingerprint) {
        WriteRenumbered(w, *own, false);
        return;
    }
    WriteKeys(w, cell);
    if (own != nullptr)
        WriteRenumbered(w, *own, true);
}

// The first record of each measurement by list: a measurement goes to the lists it was read in, one
// made in the editor (or whose lists are all gone) to the first.
[[nodiscard]] std::vector<std::vector<const NameRecord*>> MeasurementsByList(const PcmStream& stream,
                                                                             const GridIndex& index, int lists)
{
    std::vector<std::vector<const NameRecord*>> byList(static_cast<size_t>(std::max(lists, 1)));
    for (const NameRecord& cell : index.firsts) {
        bool listed = false;
        if (const std::vector<int>* own = stream.MeasurementLists(cell.record->name))
            for (const int l : *own)
                if (l >= 1 && l <= lists) {
                    byList[static_cast<size_t>(l - 1)].push_back(&cell);
                    listed = true;
                }
        if (!listed)
            byList.front().push_back(&cell);
    }
    return byList;
}

void WriteList(DWriting& w, const TaggedDataOfList& tagged, const std::vector<const NameRecord*>& cells,
               const KeptText& kept)
{
    const int l = w.list;
    const std::string* listName = w.stream.GetMeasurementListName(l - 1);
    Text(w, FormatText("MLN-%d", l), listName ? *listName : std::string());
    // Once, after the first list: reading gathers the statements of the whole group, so a copy per
    // list would double them on every commit.
    if (HasFilterOverwrite(w.edition) && l == 1)
        CopyLinkFile(w, kWorkFileMeasurementFilter);
    const int lists = w.stream.measurementListCount;
    std::vector<const KeptMeasurement*> unplaced = kept.OfList(KeptKind::Unplaced, l, lists);
    // One deleted with words or minor frames it named is not written.
    std::erase_if(unplaced, [&w](const KeptMeasurement* m) {
        return std::any_of(w.stream.keptPlacements.begin(), w.stream.keptPlacements.end(),
                           [m](const KeptPlacement& p) { return p.dropped && EqualNoCase(p.name, m->name); });
    });
    const int n = static_cast<int>(cells.size());
    Int(w, FormatText("MN\\N-%d", l), n + tagged.count + static_cast<int>(unplaced.size()));
    for (const std::string& command : tagged.commands)
        (void)w.file->WriteLine(command);
    w.measurement = tagged.count;
    for (const NameRecord* cell : cells) {
        ++w.measurement;
        if (OncePerSecond()) {
            SetStatusText(w.owner, 2, FormatText("Saving Measurements. List #%d Measurement #%d (%s)", l,
                                                 w.measurement, cell->record->name.c_str()));
            SetProgress(w.owner, std::min(100, (w.measurement - tagged.count) * 100 / std::max(n, 1)));
        }
        WriteMeasurement(w, *cell, kept);
    }
    // The last minor frame of each kept measurement whose frames a lowering ended, by folded name.
    std::unordered_map<std::string, int> lastFrames;
    for (const KeptPlacement& p : w.stream.keptPlacements)
        if (!p.dropped && p.lastFrame > 0)
            lastFrames.emplace(FoldMeasurementName(p.name), p.lastFrame);
    // The length of each word the kept measurements name (as read), where one changed since the load.
    const std::vector<int> lengthsNow = unplaced.empty() ? std::vector<int>{} : KeptWordLengthsIn();
    const bool lengthsChanged = lengthsNow != w.stream.keptWordLengths;
    for (const KeptMeasurement* m : unplaced) {
        ++w.measurement;
        const auto ended = lastFrames.empty() ? lastFrames.end() : lastFrames.find(FoldMeasurementName(m->name));
        const int lastWord = w.stream.wordsPerMinorFrame - 1;
        if (w.stream.keptWordNow.empty() && lastWord == w.stream.keptLastWord && ended == lastFrames.end() &&
            !lengthsChanged) {
            WriteRenumbered(w, *m, false);
            continue;
        }
        // Its masks and stored lengths follow the lengths its words took since the load, its locations end
        // at the minor frames lowered since then, and its word positions follow the words inserted, deleted
        // or moved since then.
        KeptMeasurement moved = *m;
        if (lengthsChanged)
            (void)RestateKeptWordLengths(moved.commands, w.stream.keptWordLengths, lengthsNow);
        if (ended != lastFrames.end())
            moved.commands = EndKeptFramesAt(moved.commands, ended->second);
        // (A range without an end word runs to the last word, wherever that now is.)
        if (!w.stream.keptWordNow.empty() || lastWord != w.stream.keptLastWord)
            moved.commands = MoveKeptWords(moved.commands, w.stream.keptWordNow, w.stream.keptLastWord, lastWord,
                                           HasEndPositions(w.edition));
        WriteRenumbered(w, moved, false);
    }
    // Commands beyond the list's count stay beyond it.
    for (const KeptMeasurement* m : kept.OfList(KeptKind::Beyond, l, lists)) {
        ++w.measurement;
        WriteRenumbered(w, *m, false);
    }
}

void WriteGroup(DWriting& w, PcmStream& stream)
{
    (void)WriteTmatsAttribute(*w.file, w.prefix.c_str(), "DLN", stream.dataLinkName.c_str());
    if (HasOnlyWordFrame(w.edition))
        CopyLinkFile(w, kWorkFileMeasurementFilter);
    if (stream.measurementListCount < 1)
        stream.measurementListCount = 1;
    Int(w, "ML\\N", stream.measurementListCount);
    const int lists = stream.measurementListCount;
    const std::vector<TaggedDataOfList> tagged =
        HasOnlyWordFrame(w.edition) ? ReadTaggedDataByList(lists) : std::vector<TaggedDataOfList>(lists);
    KeptText kept;
    kept.Load(stream);
    const std::vector<std::vector<const NameRecord*>> byList = MeasurementsByList(stream, w.index, lists);
    for (w.list = 1; w.list <= lists; ++w.list)
        WriteList(w, tagged[static_cast<size_t>(w.list - 1)], byList[static_cast<size_t>(w.list - 1)], kept);
    for (const std::string& command : kept.group.groupCommands)
        (void)w.file->WriteLine(command);
    for (const KeptMeasurement& m : kept.group.measurements)
        if (m.kind == KeptKind::Beyond && m.list > lists)
            for (const KeptDCommand& command : m.commands)
                (void)w.file->WriteLine(command.text);
    WriteComment(w);
}

// Closes the scratch file and puts it in place of the work file; false after message 158.
[[nodiscard]] bool ReplaceWorkFile(UserInteraction* owner, FileStream& file, const std::string& scratch,
                                   const std::string& target, int group)
{
    std::error_code error;
    if (file.Close())
        std::filesystem::rename(scratch, target, error);
    else
        error = std::make_error_code(std::errc::io_error);
    if (!error)
        return true;
    std::filesystem::remove(scratch, error);
    (void)DisplayErrorMessage(owner, kMsgWorkFileWrite, kCaptionErrorSavingMeasurement, kIconStop,
                              FormatText(kWorkFilePcmMeasurement, group));
    return false;
}

}  // namespace

bool WriteMeasurementDescription(UserInteraction* owner)
{
    PcmStream& stream = ThePcmStream();
    SetStatusText(owner, 2, "Saving PCM Measurement Information...");
    SetProgress(owner, 0);
    if (stream.dGroupNumber == 0)
        stream.dGroupNumber = std::abs(FindDataLink(owner, 'D', stream.dataLinkName));
    const std::string target = WorkFilePath(kWorkFilePcmMeasurement, stream.dGroupNumber);
    const std::string scratch = target + "tmp";
    FileStream file = stream.dGroupNumber >= 1 && !target.empty() ? FileStream::Open(scratch, "w") : FileStream();
    if (!file) {
        (void)DisplayMessage(owner, kOpenFailedNotice, kCaptionVexa, kIconInformation);
        return false;
    }
    GridIndex index;
    index.Build(stream);
    const std::string prefix = FormatText("D-%d\\", stream.dGroupNumber);
    DWriting w{owner, &file, prefix, stream, index};
    w.edition = Globals().documentEdition;
    w.idCounters = CountIdCounters();
    WriteGroup(w, stream);
    SetProgress(owner, 100);
    return ReplaceWorkFile(owner, file, scratch, target, stream.dGroupNumber);
}

void WriteMeasurementKeys(UserInteraction* owner, FileStream& file, const std::string& prefix, int fwp, int row,
                          int list, int measurement, MeasurementLocation& record)
{
    const PcmStream& stream = ThePcmStream();
    GridIndex index;
    index.Build(stream);
    DWriting w{owner, &file, prefix, stream, index};
    w.edition = Globals().documentEdition;
    w.idCounters = CountIdCounters();
    w.list = list;
    w.measurement = measurement;
    const int depth = GetFwpDepth(fwp);
    const int period = stream.GetFwpType(fwp) == kFwpSubframeColumn ? std::max(depth, 1) : 1;
    WriteKeys(w, NameRecord{fwp, row, period, GetSubframeEntry(fwp), &record});
}

std::unordered_map<std::string, std::uint64_t> FingerprintMeasurementKeys()
{
    const PcmStream& stream = ThePcmStream();
    GridIndex index;
    index.Build(stream);
    const std::string prefix = FormatText("D-%d\\", stream.dGroupNumber);
    DWriting w{nullptr, nullptr, prefix, stream, index};
    w.edition = Globals().documentEdition;
    w.idCounters = CountIdCounters();
    std::unordered_map<std::string, std::uint64_t> fingerprints;
    for (const NameRecord& cell : index.firsts)
        fingerprints.emplace(FoldMeasurementName(cell.record->name), KeysFingerprint(w, cell));
    return fingerprints;
}

int CountFragmentPositions(const MeasurementLocation& record)
{
    GridIndex index;
    index.Build(ThePcmStream());
    return CountPositions(index.Records(record.name));
}

std::vector<std::string> ListFragmentSubframes(const MeasurementLocation& record)
{
    GridIndex index;
    index.Build(ThePcmStream());
    return ListSubframes(index.Records(record.name), ThePcmStream().minorFrameCount);
}

int CollectMeasurementNames(SortedRowTable* table)
{
    if (table == nullptr)
        return 0;
    (void)table->DeleteRow(nullptr);
    GridIndex index;
    index.Build(ThePcmStream());
    for (const NameRecord& cell : index.firsts)
        (void)table->AddRow(cell.record->name.c_str());
    return static_cast<int>(index.firsts.size());
}

}  // namespace vexa
