// src/pcm/pcm_grid_commands.cpp: inserting blank frame word positions and moving a block of them, with the word
// numbers kept elsewhere renumbered alongside.
#include "pcm/pcm_grid_commands.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "conversion/conversion_store.h"
#include "pcm/measurement_location.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_class_rules.h"
#include "pcm/pcm_stream.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

// The new position of every old position after |reorder| was applied to the positions.
template <typename Reorder>
std::vector<int> NewPositions(int words, Reorder reorder)
{
    std::vector<int> order(static_cast<size_t>(words));
    std::iota(order.begin(), order.end(), 0);
    reorder(order);  // order[new] = old
    std::vector<int> position(order.size());
    for (size_t now = 0; now < order.size(); ++now)
        position[static_cast<size_t>(order[now])] = static_cast<int>(now);
    return position;
}

int Renumbered(const std::vector<int>& newPosition, int word)
{
    return word >= 0 && word < static_cast<int>(newPosition.size()) ? newPosition[static_cast<size_t>(word)] : word;
}

}  // namespace

void RenumberFwpReferences(const std::vector<int>& newPosition)
{
    PcmStream& stream = ThePcmStream();
    for (WordFrameDefinition& definition : stream.wordFrameDefinitions)
        for (WordFrameLocation& location : definition.locations)
            for (WordFrameFragment& fragment : location.fragments) {
                fragment.startWord = Renumbered(newPosition, fragment.startWord);
                fragment.endWord = Renumbered(newPosition, fragment.endWord);
            }
    for (int n = 1; n <= stream.asyncFormatCount; ++n) {
        AsyncFormatRecord* format = stream.AsyncFormat(n);
        std::map<int, std::vector<FrameTriple>> moved;
        for (auto& [fwp, triples] : format->locations)
            moved[Renumbered(newPosition, fwp)] = std::move(triples);
        format->locations = std::move(moved);
    }
}

void DeleteMeasurementLocations(const std::string& name)
{
    for (FrameWordPosition& position : ThePcmStream().fwps)
        for (MeasurementLocation& head : position.rows)
            for (MeasurementLocation* record = &head; record; record = record->next.get())
                if (record->asyncFormat == 0 && !record->name.empty() && EqualNoCase(record->name, name))
                    record->ClearKeepLinks();
}

void ClearFwpLocations(UserInteraction* owner, int fwp)
{
    PcmStream& stream = ThePcmStream();
    for (int frame = 1; frame <= stream.minorFrameCount; ++frame) {
        // Each pass removes what the first occupied record holds, at most once per record.
        for (int passes = CountLocations(fwp, frame, false); passes > 0; --passes) {
            MeasurementLocation* record = GetNthLocation(fwp, frame, 1, false);
            if (record == nullptr)
                break;
            if (record->asyncFormat > 0) {
                if (!DeleteAsyncFormats(nullptr, nullptr, fwp, frame))
                    break;
                continue;
            }
            const std::string name = record->name;
            if (ConfirmSharedNameChange(owner, name, true, stream.pGroupNumber))
                DeleteConversion(name);
            DeleteMeasurementLocations(name);
        }
    }
}

bool RemoveFwp(UserInteraction* owner, int fwp)
{
    PcmStream& stream = ThePcmStream();
    const int words = static_cast<int>(stream.fwps.size());
    if (fwp < 1 || fwp >= words || words != stream.wordsPerMinorFrame)
        return false;
    const auto reorder = [&](auto& items) { std::rotate(items.begin() + fwp, items.begin() + fwp + 1, items.end()); };
    reorder(stream.fwps);
    RenumberFwpReferences(NewPositions(words, reorder));
    // The emptied position is now the last one, which the smaller count drops.
    return ApplyWordsPerMinorFrame(owner, words - 1, true);
}

bool InsertBlankFwps(UserInteraction* owner, int after, int count)
{
    PcmStream& stream = ThePcmStream();
    const int words = static_cast<int>(stream.fwps.size());
    if (after < 0 || count < 1 || after + count >= words)
        return false;
    // The new positions were added at the end of the frame; they turn round to follow |after|.
    const auto reorder = [&](auto& items) {
        std::rotate(items.begin() + after + 1, items.end() - count, items.end());
    };
    reorder(stream.fwps);
    for (int fwp = after + 1; fwp <= after + count; ++fwp) {
        stream.fwps[static_cast<size_t>(fwp)] = FrameWordPosition();
        stream.SetFwpWordLength(fwp, stream.commonWordLength);
        if (!stream.AllocateFwpRows(owner, fwp))
            return false;
    }
    RenumberFwpReferences(NewPositions(words, reorder));
    return true;
}

bool CanMoveFwps(int first, int last, int insertAfter)
{
    const int words = ThePcmStream().wordsPerMinorFrame;
    return first >= 1 && first <= last && last <= words - 1 && insertAfter >= 1 && insertAfter <= words - 1 &&
           (insertAfter < first || insertAfter > last);
}

bool MoveFwpBlock(int first, int last, int insertAfter)
{
    if (!CanMoveFwps(first, last, insertAfter))
        return false;
    PcmStream& stream = ThePcmStream();
    const auto reorder = [&](auto& items) {
        if (insertAfter > last)
            std::rotate(items.begin() + first, items.begin() + last + 1, items.begin() + insertAfter + 1);
        else
            std::rotate(items.begin() + insertAfter + 1, items.begin() + first, items.begin() + last + 1);
    };
    reorder(stream.fwps);
    RenumberFwpReferences(NewPositions(static_cast<int>(stream.fwps.size()), reorder));
    stream.changed = true;
    return true;
}

}  // namespace vexa
