// src/pcm/word_frame_convert.cpp: converting MF, MFSC, MFFR, SF, SFSC and SFFR measurements to word/frame.
#include "pcm/word_frame_convert.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <unordered_set>
#include <utility>

#include "conversion/sample_rates.h"
#include "document/app_globals.h"
#include "document/data_links.h"
#include "document/error_log.h"
#include "document/irig_edition.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "pcm/bit_mask_text.h"
#include "pcm/grid_name_index.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_stream_load.h"
#include "pcm/word_frame_lists.h"
#include "platform/text_format.h"
#include "toolkit/small_utilities.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

constexpr int kMsgNotConverted = 460;
constexpr int kMsgLocationCountChanged = 461;
constexpr int kCaptionErrorReadingMeasurement = 89;

// What a conversion reads: the stream, its grid by name, and the measurement met first at FWP w.
struct Source {
    const PcmStream& stream;
    const GridIndex& index;
    int w = 0;
    const MeasurementLocation& record;
    [[nodiscard]] const std::vector<NameRecord>& Records() const { return index.Records(record.name); }
    [[nodiscard]] int Frames() const { return stream.minorFrameCount; }
};

[[nodiscard]] std::string FragmentOrder(const std::string& order)
{
    return (order == "M" || order == "L") ? order : "D";
}

// A fragment of one word (or a word range) sampled in frames 1 .. all.
[[nodiscard]] WordFrameFragment EveryFrame(const Source& s, int start, int interval, int end, const std::string& mask,
                                           const std::string& order, int position)
{
    return WordFrameFragment{start, interval, end, 1, 1, s.Frames(), mask, FragmentOrder(order), position};
}

// The first |count| records of the measurement in frame-walk order.
[[nodiscard]] std::vector<NameRecord> FirstFinds(const Source& s, int count)
{
    std::vector<NameRecord> finds;
    WalkFinds(s.Records(), s.Frames(), nullptr, [&finds, count](const NameRecord& r, int) {
        if (static_cast<int>(finds.size()) >= count)
            return false;
        finds.push_back(r);
        return true;
    });
    return finds;
}

// FWPs and minor frames of the measurement's records in frame-walk order (only fragment |fragment| when
// >= 1); |masks|, when given, receives the mask of each.
[[nodiscard]] std::vector<std::pair<int, int>> Occurrences(const Source& s, int fragment,
                                                           std::vector<std::string>* masks = nullptr)
{
    std::vector<std::pair<int, int>> found;
    WalkFinds(s.Records(), s.Frames(), nullptr, [&found, fragment, masks](const NameRecord& r, int frame) {
        if (fragment >= 1 && r.record->fragmentPosition != fragment)
            return true;
        found.emplace_back(r.fwp, frame);
        if (masks != nullptr)
            masks->push_back(r.record->bitMask);
        return true;
    });
    return found;
}

[[nodiscard]] WordFrameDefinition ConvertMinorFrame(const Source& s, const std::string& type)
{
    const MeasurementLocation& r = s.record;
    const int wordLength = s.stream.GetFwpWordLength(s.w);
    if (type == "MF")
        return {"", {{wordLength, {EveryFrame(s, s.w, 0, s.w, r.bitMask, "", 1)}}}};
    if (EqualNoCase(r.locationDefinition, "I")) {
        const int end = s.w + (std::max(r.locationCount, 1) - 1) * r.interval;
        return {"", {{wordLength, {EveryFrame(s, s.w, r.interval, end, r.bitMask, "", 1)}}}};
    }
    WordFrameDefinition definition;
    if (EqualNoCase(r.locationDefinition, "E"))
        for (const NameRecord& find : FirstFinds(s, r.locationCount))
            definition.locations.push_back({s.stream.GetFwpWordLength(find.fwp),
                                            {EveryFrame(s, find.fwp, 0, find.fwp, find.record->bitMask, "", 1)}});
    return definition;
}

[[nodiscard]] WordFrameDefinition ConvertMinorFragments(const Source& s)
{
    const MeasurementLocation& r = s.record;
    WordFrameLocation location;
    if (EqualNoCase(r.locationDefinition, "I")) {
        for (int k = 1; k <= r.locationCount; ++k) {
            const int word = s.w + (k - 1) * r.interval;
            location.fragments.push_back(EveryFrame(s, word, 0, word, r.bitMask, "", k));
        }
    } else if (EqualNoCase(r.locationDefinition, "E")) {
        int k = 0;
        for (const NameRecord& find : FirstFinds(s, r.locationCount)) {
            const MeasurementLocation& fragment = *find.record;
            location.fragments.push_back(
                EveryFrame(s, find.fwp, 0, find.fwp, fragment.bitMask, fragment.fragmentTransferOrder, ++k));
        }
    }
    for (const WordFrameFragment& f : location.fragments)
        location.wordLength += MaskBitCount(f.startWord, f.bitMask, false);
    WordFrameDefinition definition;
    if (!location.fragments.empty())
        definition.locations.push_back(std::move(location));
    return definition;
}

// First value, step and last value of the numbers; false when they are no even progression.
[[nodiscard]] bool Progression(const std::vector<std::pair<int, int>>& found, bool frames, int& first, int& step,
                               int& last)
{
    std::vector<std::uint16_t> values;
    for (const auto& [fwp, frame] : found)
        values.push_back(static_cast<std::uint16_t>(frames ? frame : fwp));
    return GetWordProgression(values, &first, &step, &last);
}

[[nodiscard]] WordFrameDefinition ConvertSubframe(const Source& s)
{
    std::vector<std::string> masks;
    const std::vector<std::pair<int, int>> found = Occurrences(s, 0, &masks);
    const IdCounterDefinition* counter = GetIdCounterDefinition(s.w);
    const SubframeDefinition* subframe = GetSubframeEntry(s.w);
    WordFrameDefinition definition{counter ? counter->name : std::string(), {}};
    const int wordLength = s.stream.GetFwpWordLength(s.w);
    int w1 = 0, ws = 0, wl = 0, f1 = 0, fs = 0, fl = 0;
    const bool even = Progression(found, false, w1, ws, wl) && Progression(found, true, f1, fs, fl);
    // Locations listed one by one ("E") may take other bits in each: one range only for one mask.
    const bool oneMask =
        std::all_of(masks.begin(), masks.end(), [&s](const std::string& m) { return m == s.record.bitMask; });
    if (even && oneMask && subframe != nullptr && EqualNoCase(subframe->supercommutation, "NO")) {
        definition.locations.push_back(
            {wordLength, {WordFrameFragment{w1, ws, wl, f1, fs, fl, s.record.bitMask, "D", 1}}});
        return definition;
    }
    for (size_t k = 0; k < found.size(); ++k) {
        const auto [fwp, frame] = found[k];
        definition.locations.push_back(
            {wordLength, {WordFrameFragment{fwp, 0, fwp, frame, 0, frame, masks[k], "D", 1}}});
    }
    return definition;
}

[[nodiscard]] WordFrameDefinition ConvertSubframeFragments(const Source& s)
{
    std::vector<std::vector<std::pair<int, int>>> fragments;
    for (int j = 1; j <= kMaxFragments; ++j) {
        std::vector<std::pair<int, int>> found = Occurrences(s, j);
        if (found.empty())
            break;
        fragments.push_back(std::move(found));
    }
    WordFrameDefinition definition;
    for (const auto& found : fragments)
        if (found.size() != fragments.front().size())
            return definition;  // fragments sampled unequally cannot be paired into locations
    const size_t locations = fragments.empty() ? 0 : fragments.front().size();
    for (size_t k = 0; k < locations; ++k) {
        WordFrameLocation location;
        for (size_t j = 0; j < fragments.size(); ++j) {
            const auto [fwp, frame] = fragments[j][k];
            const MeasurementLocation* cell = FindLocationInCell(fwp, frame, s.record.name);
            const IdCounterDefinition* counter = GetIdCounterDefinition(fwp);
            if (counter != nullptr)
                definition.idCounterName = counter->name;
            const std::string mask = cell ? cell->bitMask : s.record.bitMask;
            location.fragments.push_back(WordFrameFragment{fwp, 0, fwp, frame, 0, frame, mask,
                                                           FragmentOrder(cell ? cell->fragmentTransferOrder : ""),
                                                           static_cast<int>(j) + 1});
            location.wordLength += MaskBitCount(fwp, mask, false);
        }
        definition.locations.push_back(std::move(location));
    }
    return definition;
}

// The word/frame definition describing the measurement's cells; no locations when it cannot be converted.
[[nodiscard]] WordFrameDefinition BuildDefinition(const Source& s)
{
    std::string type = s.record.locationType;
    for (char& c : type)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (type == "MF" || type == "MFSC")
        return ConvertMinorFrame(s, type);
    if (type == "MFFR")
        return ConvertMinorFragments(s);
    if (type == "SF" || type == "SFSC")
        return ConvertSubframe(s);
    if (type == "SFFR")
        return ConvertSubframeFragments(s);
    return {};
}

// Replaces every record of the measurement by WDFR records of a new definition; false when not converted.
[[nodiscard]] bool ConvertMeasurement(PcmStream& stream, const GridIndex& index, int w, MeasurementLocation& record)
{
    WordFrameDefinition definition = BuildDefinition(Source{stream, index, w, record});
    if (definition.locations.empty())
        return false;
    MeasurementLocation wordFrame;
    record.CopyAttributesTo(&wordFrame);
    wordFrame.locationType = "WDFR";
    stream.wordFrameDefinitions.push_back(std::move(definition));
    wordFrame.wordFrameIndex = static_cast<int>(stream.wordFrameDefinitions.size());
    for (const NameRecord& old : index.Records(wordFrame.name))
        old.record->ClearKeepLinks();
    for (const WordFrameLocation& location : stream.wordFrameDefinitions.back().locations) {
        for (WordFrameFragment ranges : location.fragments) {
            if (ranges.endWord <= 0)
                ranges.endWord = stream.wordsPerMinorFrame;
            if (ranges.endFrame <= 0)
                ranges.endFrame = stream.minorFrameCount;
            (void)PlaceWordFrameFragment(nullptr, ranges, nullptr, nullptr, nullptr, wordFrame);
        }
    }
    return true;
}

// Calls |visit|(fwp, frame) for every cell in scan order: minor frames, then FWPs 1 .. MF1-1.
template <typename Visit>
void ForEachCell(const PcmStream& stream, Visit visit)
{
    for (int frame = 1; frame <= stream.minorFrameCount; ++frame)
        for (int fwp = 1; fwp < stream.wordsPerMinorFrame; ++fwp)
            visit(fwp, frame);
}

// The second pass: every record left unconverted is logged. Answers the records counted and
// whether a message was written.
[[nodiscard]] int LogUnconverted(UserInteraction* owner, const PcmStream& stream, bool& logged)
{
    int after = 0;
    ForEachCell(stream, [&](int fwp, int frame) {
        after += CountLocations(fwp, frame, true);
        for (const MeasurementLocation* r = GetCell(fwp, frame); r; r = r->next.get()) {
            if (r->name.empty() || r->asyncFormat != 0 || EqualNoCase(r->locationType, "WDFR"))
                continue;
            WriteMessageToFile(owner, kErrorLogName, kMsgNotConverted, kCaptionErrorReadingMeasurement, r->name, fwp,
                               frame, r->locationType);
            logged = true;
        }
    });
    return after;
}

// Calls |visit|(code, value) for every command of link group |letter| |n| (code without its prefix);
// |visit| answers true to stop. False when the work file cannot be read.
template <typename Visit>
bool ReadLinkGroup(char letter, int n, Visit visit)
{
    std::string name;
    if (!DataLinkFileName(letter, n, &name))
        return false;
    FileStream file = OpenWorkFile("%s", "rb", name.c_str());
    if (!file)
        return false;
    TmatsReader reader;
    std::string command;
    std::string code;
    std::string value;
    while (reader.NextCommand(file, command)) {
        TmatsReader::SplitCommand(command, nullptr, &code, &value);
        if (visit(code, value))
            break;
    }
    return true;
}

[[nodiscard]] bool StartsWithNoCase(const std::string& text, std::string_view start)
{
    return text.size() >= start.size() && EqualNoCase(text.substr(0, start.size()), start);
}

[[nodiscard]] bool IsPositiveNumber(const std::string& value)
{
    return !value.empty() && value.find_first_not_of("0123456789") == std::string::npos &&
           value.find_first_not_of('0') != std::string::npos;
}

// A PCM format with subframes, or a measurement located by an older type than word/frame.
[[nodiscard]] bool HasOlderLocations()
{
    for (int n = 1; DataLinkFileName('P', n, nullptr); ++n) {
        bool subframes = false;
        (void)ReadLinkGroup('P', n, [&subframes](const std::string& code, const std::string& value) {
            subframes = StartsWithNoCase(code, "SF\\N-") && IsPositiveNumber(value);
            return subframes;
        });
        if (subframes)
            return true;
    }
    for (int n = 1; n <= kMaxGroupNumber; ++n) {
        bool older = false;
        if (!ReadLinkGroup('D', n, [&older](const std::string& code, const std::string& value) {
                older = StartsWithNoCase(code, "LT-") && !EqualNoCase(value, "WDFR") && !EqualNoCase(value, "TD");
                return older;
            }))
            break;
        if (older)
            return true;
    }
    return false;
}

// The link name of P group |n| and whether its stream is of class I or II; false when the work
// file cannot be read.
[[nodiscard]] bool ReadStreamKind(int n, int fromEdition, std::string& link, bool& classOneOrTwo)
{
    std::string name;
    (void)DataLinkFileName('P', n, &name);
    FileStream file = OpenWorkFile("%s", "rb", name.c_str());
    if (!file)
        return false;
    TmatsReader reader;
    const std::string prefix = FormatText("P-%d\\", n);
    const char* found = reader.FindValue(nullptr, file, prefix.c_str(), "DLN", 0);
    link = found ? found : "";
    found = reader.FindValue(nullptr, file, prefix.c_str(), "TF", 0);
    const std::string type = found ? found : "";
    // Class II formats were typed OTHR before they got their own type.
    classOneOrTwo = EqualNoCase(type, "ONE") || EqualNoCase(type, "TWO") ||
                    (!HasTypeFormatTwo(fromEdition) && EqualNoCase(type, "OTHR"));
    return true;
}

void EmptyStream()
{
    ThePcmStream().Clear();
    ThePcmStream().Reset();
    SetSampleRateStream({});
}

// Loads the link as one of |fromEdition|, converts it, and commits it in the edition it had before.
[[nodiscard]] bool UpgradeStream(UserInteraction* owner, const std::string& link, int fromEdition)
{
    AppGlobals& globals = Globals();
    const int edition = globals.documentEdition;
    EmptyStream();  // a stream loaded before is read again in the source edition
    globals.documentEdition = fromEdition;
    const bool converted = LoadStream(owner, link.c_str()) == kLoadPcm && ConvertStreamLocationsToWordFrame(owner);
    globals.documentEdition = edition;
    const bool committed = converted && CommitChanges(owner);
    EmptyStream();
    return committed;
}

}  // namespace

bool ConvertDocumentStreamsToWordFrame(UserInteraction* owner, int fromEdition)
{
    if (!HasOlderLocations())
        return false;
    int streams = 0;
    while (streams < kMaxGroupNumber && DataLinkFileName('P', streams + 1, nullptr))
        ++streams;
    ErrorLogSetAside documentLog(kErrorLogName);
    bool committed = false;
    for (int n = 1; n <= streams; ++n) {
        SetStatusText(owner, 2, FormatText("Converting measurements to Word/Frame (Stream #%d)", n));
        SetProgress(owner, n * 50 / streams + 50);
        std::string link;
        bool classOneOrTwo = false;
        if (!ReadStreamKind(n, fromEdition, link, classOneOrTwo))
            break;
        if (classOneOrTwo)
            committed = UpgradeStream(owner, link, fromEdition) || committed;
        documentLog.Collect();
    }
    SetStatusText(owner, 2, "");
    return committed;
}

bool ConvertStreamLocationsToWordFrame(UserInteraction* owner)
{
    PcmStream& stream = ThePcmStream();
    SetStatusText(owner, 2,
                  FormatText("Converting measurements in stream '%s' to Word/Frame", stream.dataLinkName.c_str()));
    GridIndex index;
    index.Build(stream);
    std::unordered_set<std::string> refused;  // a measurement that cannot be converted is tried once
    bool converted = false;
    int before = 0;
    ForEachCell(stream, [&](int fwp, int frame) {
        before += CountLocations(fwp, frame, true);
        // Records are never unlinked, so the chain can be followed while conversions clear and reuse them.
        for (MeasurementLocation* r = GetCell(fwp, frame); r; r = r->next.get()) {
            if (r->name.empty() || r->asyncFormat != 0 || EqualNoCase(r->locationType, "WDFR") ||
                refused.count(FoldMeasurementName(r->name)) != 0)
                continue;
            if (ConvertMeasurement(stream, index, fwp, *r))
                converted = true;
            else
                refused.insert(FoldMeasurementName(r->name));
        }
    });
    bool logged = false;
    const int after = LogUnconverted(owner, stream, logged);
    if (before != after) {
        WriteMessageToFile(owner, kErrorLogName, kMsgLocationCountChanged, kCaptionErrorReadingMeasurement, before,
                           after);
        logged = true;
    }
    SetStatusText(owner, 2, "");
    if (logged) {
        ShowErrorLog(owner, kErrorLogName, stream.dataLinkName.c_str(), Globals().currentFile);
        (void)DeleteWorkFiles(owner, "%s", kErrorLogName);
    }
    if (converted)
        stream.changed = true;
    return converted;
}

}  // namespace vexa
