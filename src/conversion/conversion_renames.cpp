// src/conversion/conversion_renames.cpp: carrying an editor's measurement renames to the conversions.
#include "conversion/conversion_renames.h"

#include <map>

#include "conversion/conversion_codes.h"
#include "conversion/conversion_store.h"
#include "platform/text_format.h"

namespace vexa {

namespace {

// The measurement name each tracked name is borne by after the changes ("" when deleted), and which
// tracked name each name still borne at the end came from.
struct Followed {
    std::vector<std::string> finalNames;
    std::map<std::string, size_t> live;  // upper-case name now -> index in the tracked list
};

Followed Follow(const std::vector<TrackedConversionName>& tracked, const std::vector<MeasurementNameChange>& changes)
{
    Followed result;
    result.finalNames.resize(tracked.size());
    // The tracked names by the change from which they count.
    std::multimap<size_t, size_t> starts;
    for (size_t i = 0; i < tracked.size(); ++i)
        starts.emplace(tracked[i].fromChange, i);
    auto start = starts.begin();
    const auto begin = [&](size_t upTo) {
        for (; start != starts.end() && start->first <= upTo; ++start) {
            const size_t i = start->second;
            // Two tracked spellings of one name: the first one is followed, the other stays as it is.
            result.finalNames[i] = tracked[i].name;
            (void)result.live.emplace(UpperCaseName(tracked[i].name), i);
        }
    };
    for (size_t c = 0; c < changes.size(); ++c) {
        begin(c);
        const auto& [before, after] = changes[c];
        const auto it = result.live.find(UpperCaseName(before));
        if (it == result.live.end())
            continue;
        const size_t i = it->second;
        result.live.erase(it);
        result.finalNames[i] = after;
        if (!after.empty() && !result.live.emplace(UpperCaseName(after), i).second)
            result.finalNames[i].clear();  // merged into a name tracked already: it no longer has its own
    }
    begin(static_cast<size_t>(-1));
    return result;
}

}  // namespace

std::vector<std::string> FollowNameChanges(const std::vector<TrackedConversionName>& tracked,
                                           const std::vector<MeasurementNameChange>& changes)
{
    return Follow(tracked, changes).finalNames;
}

std::string StoredConversionName(const std::vector<TrackedConversionName>& tracked,
                                 const std::vector<MeasurementNameChange>& changes, const std::string& current)
{
    const Followed followed = Follow(tracked, changes);
    const auto it = followed.live.find(UpperCaseName(current));
    return it == followed.live.end() ? current : tracked[it->second].name;
}

void CarryNameChangesToConversions(const std::vector<TrackedConversionName>& tracked,
                                   const std::vector<MeasurementNameChange>& changes,
                                   const std::vector<std::string>& namesNow,
                                   const std::function<bool(const std::string&)>& mayDelete)
{
    const std::vector<std::string> finals = Follow(tracked, changes).finalNames;
    // How many measurements bear a name now, and how many of them got it by a rename followed here:
    // more bearers than renamed ones means a measurement not renamed away still uses the entry.
    std::map<std::string, int> bearers;
    for (const std::string& name : namesNow)
        ++bearers[UpperCaseName(name)];
    std::map<std::string, int> renamedTo;
    for (size_t i = 0; i < tracked.size(); ++i)
        if (!finals[i].empty() && finals[i] != tracked[i].name)
            ++renamedTo[UpperCaseName(finals[i])];
    const auto stillUsed = [&](const std::string& name) {
        const std::string upper = UpperCaseName(name);
        const auto b = bearers.find(upper);
        const auto r = renamedTo.find(upper);
        return (b == bearers.end() ? 0 : b->second) > (r == renamedTo.end() ? 0 : r->second);
    };

    // Deletes first: a name given up here may be the new name of another measurement.
    for (size_t i = 0; i < tracked.size(); ++i) {
        const std::string& name = tracked[i].name;
        if (!finals[i].empty() || stillUsed(name))
            continue;  // kept, or a measurement added in the edit took the name and its conversion
        if (FindConversionFile(name, nullptr) && (!mayDelete || mayDelete(name)))
            DeleteConversion(name);
    }

    // Renames in two steps through free names, so that swapped names never meet.
    struct Move {
        std::string from, parked, to;
    };
    std::vector<Move> moves;
    size_t serial = 0;
    for (size_t i = 0; i < tracked.size(); ++i) {
        const std::string& from = tracked[i].name;
        // A measurement that still bears the earlier name keeps the entry.
        if (finals[i].empty() || finals[i] == from || stillUsed(from) || !FindConversionFile(from, nullptr))
            continue;
        std::string parked;
        do
            parked = FormatText("~vexa rename %zu", serial++);
        while (FindConversionFile(parked, nullptr));
        if (RenameConversion(nullptr, parked, from))
            moves.push_back({from, parked, finals[i]});
    }
    for (const Move& move : moves) {
        if (FindConversionFile(move.to, nullptr) || !RenameConversion(nullptr, move.to, move.parked))
            (void)RenameConversion(nullptr, move.from, move.parked);
    }
}

int PendingConversionNames::Edit(const std::string& current, const std::function<int(const std::string&)>& edit)
{
    const std::string stored = StoredName(current);
    const bool existed = FindConversionFile(stored, nullptr);
    const int result = edit(stored);
    if (!existed && FindConversionFile(stored, nullptr)) {
        tracked_.push_back({stored, changes_.size()});
        created_.push_back(stored);
    }
    return result;
}

void PendingConversionNames::DropCreated()
{
    for (const std::string& name : created_)
        DeleteConversion(name);
    created_.clear();
}

}  // namespace vexa
