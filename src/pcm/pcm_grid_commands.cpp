// src/pcm/pcm_grid_commands.cpp: inserting blank frame word positions and moving a block of them, with the word
// numbers kept elsewhere renumbered alongside.
#include "pcm/pcm_grid_commands.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "pcm/pcm_stream.h"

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
