// src/pcm/pcm_p_subframes.cpp: reading the subframes (SF keys) of one ID counter of a P group.
#include <algorithm>

#include "document/messages.h"
#include "pcm/even_step.h"
#include "pcm/id_counters.h"
#include "pcm/p_group_keys.h"
#include "pcm/pcm_p_group.h"
#include "platform/text_format.h"

namespace vexa {

namespace {

constexpr int kCaptionIllegalValueFound = 86;
constexpr int kCaptionErrorReadingPcm = 88;

struct SubframeReading {
    PGroupKeys& keys;
    PcmStream& stream;
    int j = 0;          // ID counter slot
    int n = 0;          // its number in the keys
    int defaultDepth = 0;
    bool& corrected;
};

void MakeColumn(PcmStream& stream, int fwp, int j, int k)
{
    stream.SetFwpType(fwp, kFwpSubframeColumn);
    stream.SetFwpIdCounterIndex(fwp, j);
    stream.SetFwpSubframeIndex(fwp, k);
}

// SF2/SF3 made consistent: a single location has "NA", a supercommutated one needs "FI" or "EL".
void ReadSupercommutation(SubframeReading& r, SubframeDefinition& subframe, int m)
{
    PGroupKeys& keys = r.keys;
    if (!keys.Text(FormatText("SF2-%d-%d", r.n, m), 3, subframe.supercommutation))
        subframe.supercommutation = "NO";
    const std::string definitionCode = FormatText("SF3-%d-%d", r.n, m);
    std::string definition;
    if (!keys.Text(definitionCode, 2, definition))
        definition = "NA";
    const bool single = subframe.supercommutation.compare(0, 2, "NO") == 0;
    if (single && definition != "NA") {
        definition = "NA";
        keys.Log(182, kCaptionErrorReadingPcm, subframe.name, keys.Prefix(), definitionCode);
        r.corrected = true;
    } else if (!single && definition == "NA") {
        subframe.supercommutation = "NO";
        keys.Log(183, kCaptionErrorReadingPcm, subframe.name, keys.Prefix(), definitionCode);
        r.corrected = true;
    }
    subframe.locationDefinition = definition;
}

// The SF4 locations; answers the first good word (0 when none) and how many were kept.
int ReadLocations(SubframeReading& r, SubframeDefinition& subframe, int k, int m, int& kept)
{
    PcmStream& s = r.stream;
    const bool single = subframe.supercommutation.compare(0, 2, "NO") == 0;
    const int wanted = (single || subframe.locationDefinition == "FI") ? 1 : TextToInt(subframe.supercommutation);
    // Locations beyond the last one the group holds are all missing: only the first of them is reported.
    const int held = r.keys.HighestIndex(FormatText("SF4-%d-%d", r.n, m));
    int first = 0;
    kept = 0;
    for (int w = 1; w <= std::min(wanted, held + 1); ++w) {
        const std::string code = FormatText("SF4-%d-%d-%d", r.n, m, w);
        int word = 0;
        if (!r.keys.Int(code, 0, word)) {
            r.keys.Log(186, kCaptionErrorReadingPcm, r.keys.Prefix(), code, subframe.name);
        } else if (word < 1 || word >= s.wordsPerMinorFrame) {
            r.keys.Log(184, kCaptionErrorReadingPcm, subframe.name, word, s.wordsPerMinorFrame,
                       s.wordsPerMinorFrame - 1);
        } else if (s.GetFwpType(word) == kFwpIdCounterWord || s.GetFwpType(word) == kFwpSubframeColumn) {
            r.keys.Log(185, kCaptionErrorReadingPcm, r.keys.Prefix(), code, subframe.name, word, word);
        } else {
            MakeColumn(s, word, r.j, k);
            first = first == 0 ? word : first;
            ++kept;
            continue;
        }
        r.corrected = true;
    }
    return first;
}

// The further columns of an "FI" subframe: first word + interval, + 2 x interval, ...
void PlaceIntervalColumns(SubframeReading& r, SubframeDefinition& subframe, int k, int m, int first)
{
    PcmStream& s = r.stream;
    const int interval = TextToInt(subframe.locationInterval);
    const int count = TextToInt(subframe.supercommutation);
    if (first == 0 || interval < 1)
        return;
    for (int i = 1; i < count; ++i) {
        // The words only grow: the first past the minor frame ends the columns.
        const int word = SteppedNumber(first, i, interval);
        if (word >= s.wordsPerMinorFrame)
            break;
        if (s.GetFwpType(word) == kFwpIdCounterWord) {
            r.keys.Log(211, kCaptionErrorReadingPcm, subframe.name, word);
        } else if (s.GetFwpType(word) == kFwpSubframeColumn) {
            // Taking another subframe's column would drop that subframe at the next write.
            r.keys.Log(185, kCaptionErrorReadingPcm, r.keys.Prefix(), FormatText("SF5-%d-%d", r.n, m), subframe.name,
                       word, word);
            r.corrected = true;
        } else {
            MakeColumn(s, word, r.j, k);
        }
    }
}

void ReadDepth(SubframeReading& r, SubframeDefinition& subframe, int m)
{
    std::string depth;
    if (!r.keys.Text(FormatText("SF6-%d-%d", r.n, m), 3, depth)) {
        r.keys.Log(213, kCaptionIllegalValueFound, subframe.name, r.defaultDepth);
    } else if (TextToInt(depth) < 2) {
        r.keys.Log(212, kCaptionIllegalValueFound, subframe.name, TextToInt(depth), r.defaultDepth);
        r.corrected = true;
    } else {
        subframe.depth = depth;
        return;
    }
    subframe.depth = std::to_string(r.defaultDepth);
}

// Subframe k of the counter; the slot stays free when its name is taken.
void ReadSubframe(SubframeReading& r, IdCounterDefinition& counter, int k, SubframeNaming* naming)
{
    PGroupKeys& keys = r.keys;
    const int m = k + 1;
    const std::string nameCode = FormatText("SF1-%d-%d", r.n, m);
    std::string name;
    if (!keys.Text(nameCode, kMaxNameLength, name)) {
        keys.Log(208, kCaptionErrorReadingPcm, keys.Prefix(), nameCode, m);
        name = FormatText("SF#%d", m);
    }
    if (naming ? naming->names.count(name) != 0 : IsSubframeNameInUse(name)) {
        keys.Log(205, kCaptionErrorReadingPcm, name, keys.Prefix(), nameCode);
        r.corrected = true;
        for (int i = 1; i <= 6; ++i)
            keys.MarkRead(FormatText("SF%d-%d-%d", i, r.n, m));  // dropped whole, as the log says
        return;
    }
    SubframeDefinition& subframe = counter.subframes[static_cast<size_t>(k)];
    subframe.name = name;
    if (naming != nullptr)
        naming->names.insert(name);
    ReadSupercommutation(r, subframe, m);
    (void)keys.Text(FormatText("SF5-%d-%d", r.n, m), 4, subframe.locationInterval);
    int kept = 0;
    const int first = ReadLocations(r, subframe, k, m, kept);
    if (subframe.locationDefinition == "EL")
        subframe.supercommutation = kept == 1 ? std::string("NO") : std::to_string(kept);
    if (subframe.locationDefinition == "FI" && subframe.supercommutation.compare(0, 2, "NO") != 0)
        PlaceIntervalColumns(r, subframe, k, m, first);
    ReadDepth(r, subframe, m);
}

}  // namespace

bool LoadSubframes(PGroupKeys& keys, IdCounterDefinition& counter, int j, bool& corrected, SubframeNaming* naming)
{
    PcmStream& stream = ThePcmStream();
    const int n = j + 1;
    int count = 0;
    (void)keys.Int(FormatText("SF\\N-%d", n), 0, count);
    if (count > kMaxSubframes) {
        keys.Log(180, kCaptionVexaError, kMaxSubframes);
        count = kMaxSubframes;
        corrected = true;
    }
    // Subframes beyond the last one the group holds would all be made up from defaults.
    int held = 0;
    for (int i = 1; i <= 6; ++i)
        held = std::max(held, keys.HighestIndex(FormatText("SF%d-%d", i, n)));
    if (count > held) {
        keys.Note(FormatText("%sSF\\N-%d is %d, but the P group holds no more than %d subframes of ID counter '%s'; "
                             "only %d are read.",
                             keys.Prefix().c_str(), n, count, held, counter.name.c_str(), held));
        count = held;
        corrected = true;
    }
    if (count <= 0)
        return true;
    counter.subframes.assign(static_cast<size_t>(count), SubframeDefinition{});
    const int defaultDepth = TextToInt(counter.endFrame) - TextToInt(counter.startFrame) + 1;
    SubframeReading r{keys, stream, j, n, defaultDepth, corrected};
    for (int k = 0; k < count; ++k) {
        if (CancelRequested(keys.Owner()))
            return false;
        SetStatusText(keys.Owner(), 2, FormatText("Initializing ID Counter: #%d - Subframe: #%d", n, k + 1));
        ReadSubframe(r, counter, k, naming);
    }
    return true;
}

}  // namespace vexa
