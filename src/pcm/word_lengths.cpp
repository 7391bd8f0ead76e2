// src/pcm/word_lengths.cpp: new word lengths of the loaded stream, with the masks and stored lengths that
// follow them.
#include "pcm/word_lengths.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "document/messages.h"
#include "pcm/bit_mask_text.h"
#include "pcm/grid_name_index.h"
#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_d_kept.h"
#include "pcm/pcm_stream.h"
#include "platform/text_format.h"
#include "resources/string_table.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

constexpr size_t kNamedAtMost = 10;

// True when |lengths| gives word |fwp| (1..MF1-1) another length: |before| and |after| are set.
bool LengthChanges(const std::vector<int>& lengths, int fwp, int& before, int& after)
{
    const PcmStream& stream = ThePcmStream();
    if (fwp < 1 || fwp >= stream.wordsPerMinorFrame || static_cast<size_t>(fwp) >= lengths.size())
        return false;
    before = stream.GetFwpWordLength(fwp);
    after = lengths[static_cast<size_t>(fwp)];
    return before != after;
}

// Calls |visit|(mask, owner name, is an asynchronous format, old length, new length) for every mask on a
// word whose length |lengths| changes: the grid's records there, then the word/frame fragments that start
// there (named by the measurement whose records hold their entry).
template <typename Visit>
void ForEachChangedMask(const std::vector<int>& lengths, Visit visit)
{
    PcmStream& stream = ThePcmStream();
    std::unordered_map<int, std::string> wordFrameNames;
    int before = 0;
    int after = 0;
    for (int fwp = 1; fwp < stream.wordsPerMinorFrame; ++fwp) {
        const bool changes = LengthChanges(lengths, fwp, before, after);
        for (int row = 1; row <= stream.FwpDepth(fwp); ++row)
            for (MeasurementLocation* r = GetCellByIndex(fwp, row); r; r = r->next.get()) {
                if (r->asyncFormat == 0 && r->wordFrameIndex > 0 && !r->name.empty())
                    wordFrameNames.emplace(r->wordFrameIndex, r->name);
                if (!changes || (r->asyncFormat == 0 && r->name.empty()))
                    continue;
                const bool async = r->asyncFormat != 0;
                visit(r->bitMask, async ? stream.GetAsyncName(r->asyncFormat) : r->name, async, before, after);
            }
    }
    for (size_t index = 0; index < stream.wordFrameDefinitions.size(); ++index) {
        const auto name = wordFrameNames.find(static_cast<int>(index) + 1);
        if (name == wordFrameNames.end())
            continue;
        for (WordFrameLocation& location : stream.wordFrameDefinitions[index].locations)
            for (WordFrameFragment& fragment : location.fragments)
                if (LengthChanges(lengths, fragment.startWord, before, after))
                    visit(fragment.bitMask, name->second, false, before, after);
    }
}

// The bit above the highest set bit of binary mask |mask| counted from its last digit (0: none set; a
// text that is not binary digits, "FW" say, also 0).
int HighestSetBit(const std::string& mask)
{
    if (mask.find_first_not_of("01") != std::string::npos)
        return 0;
    const size_t first = mask.find('1');
    return first == std::string::npos ? 0 : static_cast<int>(mask.size() - first);
}

// Calls |visit|(measurement name) for each word/frame fragment over several words (a word interval)
// whose mask, stated once and taken by the readers for every word it covers with its last digits, would
// set bits beyond a covered word once the words take |lengths| (its mask refitted where its first word
// changes length).
template <typename Visit>
void ForEachFragmentBeyondItsWords(const std::vector<int>& lengths, Visit visit)
{
    PcmStream& stream = ThePcmStream();
    std::unordered_map<int, std::string> wordFrameNames;
    for (int fwp = 1; fwp < stream.wordsPerMinorFrame; ++fwp)
        for (int row = 1; row <= stream.FwpDepth(fwp); ++row)
            for (const MeasurementLocation* r = GetCellByIndex(fwp, row); r; r = r->next.get())
                if (r->asyncFormat == 0 && r->wordFrameIndex > 0 && !r->name.empty())
                    wordFrameNames.emplace(r->wordFrameIndex, r->name);
    const auto lengthOf = [&](int fwp) {
        return fwp >= 0 && static_cast<size_t>(fwp) < lengths.size() ? lengths[static_cast<size_t>(fwp)]
                                                                     : stream.GetFwpWordLength(fwp);
    };
    for (size_t index = 0; index < stream.wordFrameDefinitions.size(); ++index) {
        const auto name = wordFrameNames.find(static_cast<int>(index) + 1);
        if (name == wordFrameNames.end())
            continue;
        for (const WordFrameLocation& location : stream.wordFrameDefinitions[index].locations)
            for (const WordFrameFragment& fragment : location.fragments) {
                if (fragment.wordInterval <= 0 || fragment.endWord <= fragment.startWord)
                    continue;
                int before = 0;
                int after = 0;
                std::string mask = fragment.bitMask;
                const bool startChanges = LengthChanges(lengths, fragment.startWord, before, after);
                if (startChanges && !RefitMaskToWordLength(mask, before, after))
                    continue;  // named by the check of its first word
                const int highest = HighestSetBit(mask);
                bool beyond = false;
                for (int fwp = fragment.startWord + fragment.wordInterval;
                     fwp <= fragment.endWord && fwp < stream.wordsPerMinorFrame && !beyond;
                     fwp += fragment.wordInterval)
                    beyond = (startChanges || LengthChanges(lengths, fwp, before, after)) && highest > lengthOf(fwp);
                if (beyond)
                    visit(name->second);
            }
    }
}

// Calls |visit|(counter, old length, new length) for the ID counter of each word whose length |lengths|
// changes.
template <typename Visit>
void ForEachChangedCounter(const std::vector<int>& lengths, Visit visit)
{
    PcmStream& stream = ThePcmStream();
    int before = 0;
    int after = 0;
    for (int fwp = 1; fwp < stream.wordsPerMinorFrame; ++fwp)
        if (stream.GetFwpType(fwp) == kFwpIdCounterWord && LengthChanges(lengths, fwp, before, after))
            if (IdCounterDefinition* counter = stream.GetIdCounter(stream.GetFwpIdCounterIndex(fwp));
                counter != nullptr && !counter->name.empty())
                visit(*counter, before, after);
}

// The stored length of each fragmented measurement with a fragment on a word in |changed|: the bits of
// its masks, each fragment number counted once.
void CountFragmentLengths(const std::vector<bool>& changed)
{
    const auto isChanged = [&changed](int fwp) {
        return fwp >= 0 && static_cast<size_t>(fwp) < changed.size() && changed[static_cast<size_t>(fwp)];
    };
    PcmStream& stream = ThePcmStream();
    GridIndex index;
    index.Build(stream);
    for (const auto& [name, records] : index.byName) {
        bool touched = false;
        std::unordered_set<int> counted;
        int bits = 0;
        for (const NameRecord& r : records) {
            const MeasurementLocation& record = *r.record;
            if (!EqualNoCase(record.locationType, "MFFR") && !EqualNoCase(record.locationType, "SFFR"))
                continue;
            touched = touched || isChanged(r.fwp);
            if (counted.insert(record.fragmentPosition).second)
                bits += MaskBitCount(r.fwp, record.bitMask.empty() ? std::string("FW") : record.bitMask, false);
        }
        if (!touched)
            continue;
        for (const NameRecord& r : records)
            if (r.record->wordLength > 0 &&
                (EqualNoCase(r.record->locationType, "MFFR") || EqualNoCase(r.record->locationType, "SFFR")))
                r.record->wordLength = bits;
    }
    for (WordFrameDefinition& definition : stream.wordFrameDefinitions)
        for (WordFrameLocation& location : definition.locations) {
            bool touched = false;
            int bits = 0;
            for (const WordFrameFragment& fragment : location.fragments) {
                touched = touched || isChanged(fragment.startWord);
                bits += MaskBitCount(fragment.startWord, fragment.bitMask, false);
            }
            if (touched && location.wordLength > 0)
                location.wordLength = bits;
        }
}

}  // namespace

std::vector<int> WordLengthsWithCommonLength(int length)
{
    const PcmStream& stream = ThePcmStream();
    std::vector<int> lengths;
    for (int fwp = 0; fwp < stream.wordsPerMinorFrame; ++fwp) {
        const int now = stream.GetFwpWordLength(fwp);
        lengths.push_back(fwp >= 1 && now == stream.commonWordLength ? length : now);
    }
    return lengths;
}

std::vector<int> KeptWordLengthsIn(const std::vector<int>& lengths)
{
    const PcmStream& stream = ThePcmStream();
    std::vector<int> kept;
    for (size_t word = 0; word < stream.keptWordLengths.size(); ++word) {
        const int now = stream.keptWordNow.empty() ? static_cast<int>(word)
                        : word < stream.keptWordNow.size() ? stream.keptWordNow[word]
                                                           : static_cast<int>(word);
        const bool known = now >= 0 && now < stream.wordsPerMinorFrame;
        kept.push_back(!known ? 0
                       : lengths.empty() ? stream.GetFwpWordLength(now)
                       : static_cast<size_t>(now) < lengths.size() ? lengths[static_cast<size_t>(now)]
                                                                   : 0);
    }
    return kept;
}

bool CheckMasksFitWordLengths(UserInteraction* owner, const std::string& change, const std::vector<int>& lengths)
{
    std::vector<std::string> named;
    std::unordered_set<std::string> seen;
    // The measurements kept as they stand that the writer restates.
    const PcmStream& stream = ThePcmStream();
    KeptMeasurementGroup kept;
    if (!stream.keptWordLengths.empty() && LoadKeptMeasurementGroup(kept, stream.dGroupNumber, stream.dataLinkName)) {
        const std::vector<int> after = KeptWordLengthsIn(lengths);
        for (const KeptMeasurement& m : kept.measurements) {
            const bool dropped = std::any_of(stream.keptPlacements.begin(), stream.keptPlacements.end(),
                                             [&m](const KeptPlacement& p) { return p.dropped && EqualNoCase(p.name, m.name); });
            std::vector<KeptDCommand> commands = m.commands;
            if (m.kind == KeptKind::Unplaced && !dropped &&
                !RestateKeptWordLengths(commands, stream.keptWordLengths, after) &&
                seen.insert(FoldMeasurementName(m.name)).second)
                named.push_back(m.name);
        }
    }
    ForEachChangedMask(lengths, [&](const std::string& mask, const std::string& name, bool async, int before,
                                    int after) {
        std::string fitted = mask;
        if (RefitMaskToWordLength(fitted, before, after))
            return;
        const std::string entry = async ? name + " (asynchronous format)" : name;
        if (seen.insert((async ? "\x01" : "") + FoldMeasurementName(name)).second)
            named.push_back(entry);
    });
    ForEachFragmentBeyondItsWords(lengths, [&](const std::string& name) {
        if (seen.insert(FoldMeasurementName(name)).second)
            named.push_back(name);
    });
    // An ID counter's bits lie in its word from its MSB start bit on.
    ForEachChangedCounter(lengths, [&](const IdCounterDefinition& counter, int, int after) {
        if (IdCounterLastBit(counter) > after)
            named.push_back(counter.name + " (ID counter)");
    });
    if (named.empty())
        return true;
    std::string list;
    for (size_t i = 0; i < named.size() && i < kNamedAtMost; ++i)
        list += "\n    " + named[i];
    if (named.size() > kNamedAtMost)
        list += FormatText("\n    and %zu more", named.size() - kNamedAtMost);
    (void)DisplayMessage(owner,
                         "%s would cut set bits from the bit masks of:\n%s\n\nChange these bit masks first. Nothing "
                         "was changed.",
                         kCaptionIllegalValueEntered, kIconInformation, change, list);
    return false;
}

void ApplyWordLengths(const std::vector<int>& lengths)
{
    PcmStream& stream = ThePcmStream();
    std::vector<bool> changed(lengths.size(), false);
    for (int fwp = 1; fwp < stream.wordsPerMinorFrame && static_cast<size_t>(fwp) < lengths.size(); ++fwp)
        changed[static_cast<size_t>(fwp)] = stream.GetFwpWordLength(fwp) != lengths[static_cast<size_t>(fwp)];
    ForEachChangedMask(lengths, [](std::string& mask, const std::string&, bool, int before, int after) {
        (void)RefitMaskToWordLength(mask, before, after);
    });
    // A counter stating its word's length (IDC2) states the new one.
    ForEachChangedCounter(lengths, [](IdCounterDefinition& counter, int before, int after) {
        if (TextToInt(counter.wordLength) == before)
            counter.wordLength = std::to_string(after);
    });
    for (int fwp = 1; fwp < stream.wordsPerMinorFrame && static_cast<size_t>(fwp) < lengths.size(); ++fwp)
        stream.SetFwpWordLength(fwp, lengths[static_cast<size_t>(fwp)]);
    CountFragmentLengths(changed);
}

}  // namespace vexa
