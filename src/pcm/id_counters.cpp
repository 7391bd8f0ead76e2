// src/pcm/id_counters.cpp: ID counter slots, subframe slots and names, and hidden subframe columns.
#include "pcm/id_counters.h"

#include <algorithm>
#include <climits>

#include "document/messages.h"
#include "pcm/cell_creation.h"
#include "pcm/lost_locations.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_grid_commands.h"
#include "pcm/word_frame_lists.h"
#include "platform/text_format.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

constexpr int kMsgTooManyIdCounters = 177;
constexpr int kMsgTooManySubframes = 352;
constexpr int kMsgIdCounterNameMissing = 361;
constexpr int kMsgIdCounterNameTaken = 365;
constexpr int kMsgSubframeNameExists = 354;
constexpr int kMsgNoIdCounterDefined = 355;
constexpr int kMsgMakeIdCounter = 357;
constexpr int kMsgMakeIdCounterFor = 358;

// The lowest slot holding a named ID counter; -1 when none.
[[nodiscard]] int FirstIdCounterSlot(const PcmStream& stream)
{
    // An empty name marks a free slot throughout, so a deleted counter leaves a gap and the
    // indexes of the later slots stay valid.
    for (size_t slot = 0; slot < stream.idCounters.size(); ++slot)
        if (!stream.idCounters[slot].name.empty())
            return static_cast<int>(slot);
    return -1;
}

// With |naming| the answer comes from the gathered set, not from a walk over all counters. The set
// is right only while each new name is also put into it, as SelectIdCounter does.
[[nodiscard]] bool NameInUse(const std::string& name, const SubframeNaming* naming)
{
    return naming ? naming->names.count(name) != 0 : IsSubframeNameInUse(name);
}

// "SF-%d" with |p|, or "SF-%d-%d" with p and 1, 2, ... while that is taken.
[[nodiscard]] std::string ImplicitSubframeName(int p, const SubframeNaming* naming)
{
    // For p = 12 with "SF-12" and "SF-12-1" taken, the result is "SF-12-2".
    std::string name = FormatText("SF-%d", p);
    for (int k = 1; NameInUse(name, naming); ++k)
        name = FormatText("SF-%d-%d", p, k);
    return name;
}

// Tests the words p, p + interval, and so on: p = 5, count 3 and interval 10 ask for 5, 15 and 25.
// One that lies outside 1..wordsPerMinorFrame - 1 or is no data word refuses them all, before
// anything is changed.
[[nodiscard]] bool PositionsArePlainWords(const PcmStream& stream, int p, int count, int interval)
{
    for (int i = 0; i < count; ++i) {
        const int fwp = p + i * interval;
        if (fwp < 1 || fwp >= stream.wordsPerMinorFrame || stream.GetFwpType(fwp) != kFwpDataWord)
            return false;
    }
    return true;
}

// True when a word/frame fragment of |record| covers word |fwp| in every minor frame.
[[nodiscard]] bool CoversWordInEveryFrame(const MeasurementLocation& record, int fwp)
{
    const WordFrameDefinition* definition = GetWordFrameDefinition(record.wordFrameIndex);
    if (!EqualNoCase(record.locationType, "WDFR") || definition == nullptr)
        return false;
    const int frames = ThePcmStream().minorFrameCount;
    for (const WordFrameLocation& location : definition->locations)
        for (const WordFrameFragment& f : location.fragments) {
            // Start word 4, interval 8 and end word 20 cover 4, 12 and 20. Without a positive
            // interval only the start word counts, whatever the end word says.
            const bool word = fwp == f.startWord || (f.wordInterval > 0 && fwp > f.startWord && fwp <= f.endWord &&
                                                     (fwp - f.startWord) % f.wordInterval == 0);
            if (word && f.startFrame == 1 && f.frameInterval == 1 && f.endFrame == frames)
                return true;
        }
    return false;
}

}  // namespace

// Once a word has become a column with a row per minor frame, a record in row 1 stands for frame 1
// alone. A measurement located in every frame therefore needs a record in each further row, which
// is what this adds.
void SpreadEveryFrameMeasurements(UserInteraction* owner, int fwp)
{
    const PcmStream& stream = ThePcmStream();
    // The records are copied out first, so that the second loop does not depend on the chain of
    // the first cell while AddLocationToCell changes the grid.
    std::vector<MeasurementLocation> copies;
    for (const MeasurementLocation* record = GetCellByIndex(fwp, 1); record; record = record->next.get()) {
        if (!record->name.empty() && record->asyncFormat == 0 && CoversWordInEveryFrame(*record, fwp)) {
            copies.emplace_back();
            record->CopyTo(copies.back());
        }
    }
    for (const MeasurementLocation& copy : copies) {
        for (int frame = 2; frame <= stream.minorFrameCount; ++frame) {
            // A row that already holds the name is left alone, so a repeated call adds no second
            // record.
            if (FindLocationInCell(fwp, frame, copy.name) != nullptr)
                continue;
            if (MeasurementLocation* target = AddLocationToCell(owner, fwp, frame))
                copy.CopyTo(*target);
        }
    }
}

namespace {

// The first free slot from |from| on, else a new one at the end; -1 after message 352.
[[nodiscard]] int AllocateSubframeSlotFrom(UserInteraction* owner, IdCounterDefinition& counter, int from)
{
    // An empty slot is used again before the list grows. The indexes held by columns stay valid
    // because slots are emptied in place and not erased.
    for (size_t slot = static_cast<size_t>(std::max(from, 0)); slot < counter.subframes.size(); ++slot)
        if (counter.subframes[slot].name.empty())
            return static_cast<int>(slot);
    if (static_cast<int>(counter.subframes.size()) >= kMaxSubframes) {
        (void)DisplayErrorMessage(owner, kMsgTooManySubframes, kCaptionVexaError, kIconExclamation, kMaxSubframes);
        return -1;
    }
    counter.subframes.emplace_back();
    return static_cast<int>(counter.subframes.size()) - 1;
}

// The ID counter that takes over the program's columns of the counter in |slot| when it goes: the first
// other one; -1 when there is none.
[[nodiscard]] int HeirCounterSlot(const PcmStream& stream, int slot)
{
    // The lowest named slot other than |slot| wins. ColumnsFreedWithIdCounter and DeleteIdCounter
    // both ask here, so they agree on the heir as long as no counter changes in between.
    for (size_t other = 0; other < stream.idCounters.size(); ++other)
        if (static_cast<int>(other) != slot && !stream.idCounters[other].name.empty())
            return static_cast<int>(other);
    return -1;
}

// Subframe slots |counter| can still give: its empty ones and those it may add.
[[nodiscard]] int FreeSubframeSlots(const IdCounterDefinition& counter)
{
    const auto empty = std::count_if(counter.subframes.begin(), counter.subframes.end(),
                                     [](const SubframeDefinition& subframe) { return subframe.name.empty(); });
    // A list of 5 slots with 2 of them empty gives 2 + (kMaxSubframes - 5). The lower bound of 0
    // covers a list already longer than the limit.
    return static_cast<int>(empty) + std::max(kMaxSubframes - static_cast<int>(counter.subframes.size()), 0);
}

// Puts the program's column |fwp| under the ID counter in slot |heir|, its subframe moved into a new slot.
[[nodiscard]] bool MoveHiddenColumn(int fwp, int heir)
{
    PcmStream& stream = ThePcmStream();
    SubframeDefinition* subframe = GetSubframeEntry(fwp);
    IdCounterDefinition& counter = stream.idCounters[static_cast<size_t>(heir)];
    // Growing the heir's list does not disturb |subframe|, which points into the list of another
    // counter. That is why the heir must differ from the column's present counter.
    const int slot = subframe != nullptr ? AllocateSubframeSlotFrom(nullptr, counter, 0) : -1;
    if (slot < 0)
        return false;
    // The definition is copied before the old entry is emptied, and only then do the column's two
    // indexes change. The rows are not touched, so the cells keep their records.
    counter.subframes[static_cast<size_t>(slot)] = *subframe;
    *subframe = SubframeDefinition{};
    stream.SetFwpIdCounterIndex(fwp, heir);
    stream.SetFwpSubframeIndex(fwp, slot);
    return true;
}

}  // namespace

bool AddIdCounterDefinition(UserInteraction* owner, int fwp)
{
    PcmStream& stream = ThePcmStream();
    // Word 0 and words from wordsPerMinorFrame on are refused before any slot is taken.
    if (fwp < 1 || fwp >= stream.wordsPerMinorFrame)
        return false;
    // A counter counts from its start frame to a later one: in a single minor frame it would be written
    // with equal start and end frames, which no reader takes as a count (as a lowered count is refused).
    if (stream.minorFrameCount < 2) {
        (void)DisplayMessage(owner,
                             "An ID counter needs at least 2 minor frames to count.\n\nRaise the number of minor "
                             "frames before making an ID counter.",
                             kCaptionIllegalValueEntered, kIconInformation);
        return false;
    }
    // The lowest nameless slot is taken before the list grows, so the limit message comes only
    // when all kMaxIdCounters slots are named.
    int slot = -1;
    for (size_t i = 0; i < stream.idCounters.size() && slot < 0; ++i)
        if (stream.idCounters[i].name.empty())
            slot = static_cast<int>(i);
    if (slot < 0) {
        if (static_cast<int>(stream.idCounters.size()) >= kMaxIdCounters) {
            (void)DisplayErrorMessage(owner, kMsgTooManyIdCounters, kCaptionVexaError, kIconExclamation, kMaxIdCounters);
            return false;
        }
        stream.idCounters.emplace_back();
        slot = static_cast<int>(stream.idCounters.size()) - 1;
    }
    IdCounterDefinition& counter = stream.idCounters[static_cast<size_t>(slot)];
    // Resetting the slot drops whatever an earlier counter left in it, its subframes included.
    counter = IdCounterDefinition{};
    counter.name = MakeIdCounterName();
    counter.type = "ID";
    // The new counter fills its word: as many bits as the word has, from bit 1 on.
    counter.wordLength = counter.counterLength = std::to_string(stream.GetFwpWordLength(fwp));
    counter.msbStartBit = counter.initialValue = counter.startFrame = "1";
    // Start value 1 in frame 1, counting up, ends at the frame number itself: with 64 minor frames
    // the counter runs from 1 to 64. This agrees with what IdCounterEndValue works out.
    counter.endValue = counter.endFrame = std::to_string(stream.minorFrameCount);
    counter.countDirection = "INC";
    // The old rows go while the word still has its old type; new ones are allocated only after the
    // type and the counter index are set.
    stream.FreeFwpRows(nullptr, fwp);
    stream.SetFwpType(fwp, kFwpIdCounterWord);
    stream.SetFwpIdCounterIndex(fwp, slot);
    return stream.AllocateFwpRows(owner, fwp);
}

// Tries "SFID", then "SFID2", "SFID3" and so on; "SFID1" is not used. The loop ends because the
// list holds a finite number of names.
std::string MakeIdCounterName()
{
    if (!IdCounterNameExists("SFID"))
        return "SFID";
    for (int k = 2;; ++k) {
        std::string name = FormatText("SFID%d", k);
        if (!IdCounterNameExists(name))
            return name;
    }
}

int CountIdCounters()
{
    const PcmStream& stream = ThePcmStream();
    return static_cast<int>(std::count_if(stream.idCounters.begin(), stream.idCounters.end(),
                                          [](const IdCounterDefinition& c) { return !c.name.empty(); }));
}

// Upper and lower case differ here, and an empty name never exists, since it marks a free slot.
bool IdCounterNameExists(const std::string& name)
{
    const PcmStream& stream = ThePcmStream();
    return !name.empty() && std::any_of(stream.idCounters.begin(), stream.idCounters.end(),
                                        [&name](const IdCounterDefinition& c) { return c.name == name; });
}

// |value| is left untouched when the direction is neither "INC" nor "DEC", so a caller must look
// at the answer first.
bool IdCounterEndValue(const IdCounterDefinition& counter, int& value)
{
    const bool increasing = EqualNoCase(counter.countDirection, "INC");
    if (!increasing && !EqualNoCase(counter.countDirection, "DEC"))
        return false;
    const long long span = static_cast<long long>(TextToInt(counter.endFrame)) - TextToInt(counter.startFrame);
    // Counting up from 1 over frames 1 to 64 gives 1 + 63 = 64, and down from 63 gives 0. Down
    // from 10 would give -53, which becomes 0. The wide type keeps the sum from overflowing before
    // it is limited to the range of int.
    const long long result = TextToInt(counter.initialValue) + (increasing ? span : -span);
    // A decreasing counter may well end at 0; no counter value lies below it.
    value = static_cast<int>(std::clamp<long long>(result, 0, INT_MAX));
    return true;
}

// Start bit 3 with 6 bits ends at 3 + 6 - 1 = 8. A start below 1 counts as 1, and a counter
// without a positive length answers 0, which passes no word's end.
int IdCounterLastBit(const IdCounterDefinition& counter)
{
    const int bits = TextToInt(counter.counterLength);
    return bits > 0 ? std::max(TextToInt(counter.msbStartBit), 1) + bits - 1 : 0;
}

// With an unknown count direction the end value stays as it was read.
void UpdateIdCounterEndValue(IdCounterDefinition& counter)
{
    int value = 0;
    if (IdCounterEndValue(counter, value))
        counter.endValue = std::to_string(value);
}

// Word |fwp| is left out of the comparison, so a counter may keep its own name. A null |owner|
// turns this into a silent check with the same answer.
bool ValidateIdCounterName(UserInteraction* owner, int fwp, const std::string& name)
{
    if (name.empty()) {
        if (owner != nullptr)
            (void)DisplayErrorMessage(owner, kMsgIdCounterNameMissing, kCaptionIllegalValueEntered, kIconInformation);
        return false;
    }
    const PcmStream& stream = ThePcmStream();
    for (int word = 1; word < stream.wordsPerMinorFrame; ++word) {
        if (word == fwp || stream.GetFwpType(word) != kFwpIdCounterWord)
            continue;
        const IdCounterDefinition* other = stream.GetIdCounter(stream.GetFwpIdCounterIndex(word));
        if (other != nullptr && other->name == name) {
            if (owner != nullptr)
                (void)DisplayErrorMessage(owner, kMsgIdCounterNameTaken, kCaptionIllegalValueEntered,
                                          kIconInformation, word);
            return false;
        }
    }
    return true;
}

std::vector<int> ColumnsFreedWithIdCounter(int fwp)
{
    const PcmStream& stream = ThePcmStream();
    if (stream.GetFwpType(fwp) != kFwpIdCounterWord)
        return {};
    const int slot = stream.GetFwpIdCounterIndex(fwp);
    const int heir = HeirCounterSlot(stream, slot);
    // |fwp| is put first and stays first: the sort further down starts behind it.
    std::vector<int> columns{fwp};
    std::vector<int> hidden;
    for (int column = 1; column < stream.wordsPerMinorFrame; ++column) {
        if (column == fwp || stream.GetFwpType(column) != kFwpSubframeColumn ||
            stream.GetFwpIdCounterIndex(column) != slot)
            continue;
        // A hidden column is set aside only when there is an heir to take it; otherwise it is
        // freed like the columns the user defined.
        const SubframeDefinition* subframe = GetSubframeEntry(column);
        (subframe != nullptr && subframe->hidden != 0 && heir >= 0 ? hidden : columns).push_back(column);
    }
    // The heir takes the program's columns only when it has a slot for each.
    if (heir >= 0 &&
        FreeSubframeSlots(stream.idCounters[static_cast<size_t>(heir)]) < static_cast<int>(hidden.size())) {
        // It is all or nothing: an heir with 2 free slots for 3 hidden columns takes none, and all
        // 3 are freed. DeleteIdCounter can therefore treat every column missing from this list as
        // one to move.
        columns.insert(columns.end(), hidden.begin(), hidden.end());
        std::sort(columns.begin() + 1, columns.end());
    }
    return columns;
}

bool DeleteIdCounter(UserInteraction* owner, int fwp)
{
    PcmStream& stream = ThePcmStream();
    if (stream.GetFwpType(fwp) != kFwpIdCounterWord)
        return false;
    const int slot = stream.GetFwpIdCounterIndex(fwp);
    // The list is made before anything changes, as the question to the user, the emptying and the
    // loop below must all work from the same columns.
    const std::vector<int> freed = ColumnsFreedWithIdCounter(fwp);
    const IdCounterDefinition* counter = stream.GetIdCounter(slot);
    const std::string name = counter != nullptr ? counter->name : std::string();
    const std::string what = FormatText("ID counter '%s'", name.c_str());
    if (owner != nullptr && !ConfirmDeletion(owner, what, LostWithColumns(freed)))
        return false;
    // The cells are dealt with here for all freed columns at once, which is why the releases below
    // pass false for |freeRows|.
    EmptyColumnsForDataWords(owner, freed);
    // The columns the program made for word/frame locations follow the next ID counter, cells and all.
    const int heir = HeirCounterSlot(stream, slot);
    bool ok = true;
    for (int column = 1; column < stream.wordsPerMinorFrame; ++column) {
        if (column == fwp || stream.GetFwpType(column) != kFwpSubframeColumn ||
            stream.GetFwpIdCounterIndex(column) != slot)
            continue;
        const bool moved = std::find(freed.begin(), freed.end(), column) == freed.end() && heir >= 0 &&
                           MoveHiddenColumn(column, heir);
        // The release stands before "&& ok" so that it runs for each remaining column even after
        // an earlier one failed.
        if (!moved)
            ok = ReleaseSubframeFwp(owner, column, false) && ok;
    }
    const std::string heirName = heir >= 0 ? stream.idCounters[static_cast<size_t>(heir)].name : std::string();
    // Word/frame definitions refer to their counter by name, so they are switched to the heir's
    // name, or to an empty one when no counter is left.
    for (WordFrameDefinition& definition : stream.wordFrameDefinitions)
        if (!name.empty() && definition.idCounterName == name)
            definition.idCounterName = heirName;
    // The slot is emptied only after the loop, because MoveHiddenColumn still reads the subframes
    // from it. It is reset, not erased, so that the other columns' counter indexes keep their
    // meaning.
    if (slot >= 0 && slot < static_cast<int>(stream.idCounters.size()))
        stream.idCounters[static_cast<size_t>(slot)] = IdCounterDefinition{};
    stream.changed = true;
    return ReleaseSubframeFwp(owner, fwp, false) && ok;
}

// Names are compared across all named counters, not just one, with upper and lower case distinct.
bool IsSubframeNameInUse(const std::string& name)
{
    for (const IdCounterDefinition& counter : ThePcmStream().idCounters) {
        if (counter.name.empty())
            continue;
        for (const SubframeDefinition& subframe : counter.subframes)
            if (!subframe.name.empty() && subframe.name == name)
                return true;
    }
    return false;
}

int AllocateSubframeSlot(UserInteraction* owner, IdCounterDefinition& counter)
{
    return AllocateSubframeSlotFrom(owner, counter, 0);
}

bool HasUncoveredMinorFrame(const std::vector<FrameTriple>& triples)
{
    const int frames = ThePcmStream().minorFrameCount;
    // One mark per frame number; the extra element 0 stands for no frame and lets frame numbers
    // serve as indexes.
    std::vector<char> marked(static_cast<size_t>(std::max(frames, 0)) + 1, 0);
    for (const FrameTriple& triple : triples) {
        // Without a positive interval the triple reaches its start frame only, and not even that
        // when the end lies before the start.
        if (triple.interval <= 0) {
            if (triple.start >= 1 && triple.start <= frames && triple.start <= triple.end)
                marked[static_cast<size_t>(triple.start)] = 1;
            continue;
        }
        // Only frames 1..MF\N can be marked: the walk starts at the first of them the triple reaches
        // and stops at the last frame, whatever start and end the file gave (no overflow, no long walk).
        long long frame = triple.start;
        // Start -5 with interval 4 is moved on by (6 + 3) / 4 = 2 steps, that is by 8, to frame 3:
        // the first of -5, -1, 3 that is a frame.
        if (frame < 1)
            frame += (1 - frame + triple.interval - 1) / triple.interval * static_cast<long long>(triple.interval);
        const long long last = std::min<long long>(triple.end, frames);
        for (; frame <= last; frame += triple.interval)
            marked[static_cast<size_t>(frame)] = 1;
    }
    // The search skips element 0, which is never marked. With no minor frames the range is empty
    // and the answer is false.
    return std::find(marked.begin() + 1, marked.end(), 0) != marked.end();
}

// Applies the same rule as IsSubframeNameInUse, so both ways of asking agree. Only the names are
// gathered anew; |nextSlot| is left as it stands.
void CollectSubframeNames(SubframeNaming& naming)
{
    naming.names.clear();
    for (const IdCounterDefinition& counter : ThePcmStream().idCounters)
        if (!counter.name.empty())
            for (const SubframeDefinition& subframe : counter.subframes)
                if (!subframe.name.empty())
                    naming.names.insert(subframe.name);
}

namespace {

// One chooser serves the whole program. Being local to the function, it is constructed at the
// first call, whatever the order in which other globals start. While it is empty,
// MakeFirstIdCounter declines without asking.
IdCounterPositionChooser& PositionChooser()
{
    static IdCounterPositionChooser chooser;
    return chooser;
}

// The test for words that must not become the ID counter word; empty while no IdCounterWordsHeld
// exists.
std::function<bool(int)>& HeldWords()
{
    static std::function<bool(int)> held;
    return held;
}

// No ID counter yet: asks whether to make one (357, or 358 naming the measurement) and at which position.
bool MakeFirstIdCounter(UserInteraction* owner, int p, const char* name, int mode)
{
    const IdCounterPositionChooser& chooser = PositionChooser();
    if (owner == nullptr || !chooser)
        return false;
    const Answer answer =
        mode == 1 ? DisplayErrorMessage(owner, kMsgMakeIdCounter, kCaptionVexaError, kButtonsYesNo | kIconQuestion)
                  : DisplayErrorMessage(owner, kMsgMakeIdCounterFor, kCaptionVexaError, kButtonsYesNo | kIconQuestion,
                                        name != nullptr && *name != '\0' ? name : "<no name defined>");
    if (answer != Answer::Yes)
        return false;
    std::vector<int> candidates;
    const std::function<bool(int)>& held = HeldWords();
    // Position |p| is left out because the caller is about to make it a subframe column. The null
    // owner is for the test alone; the user is asked once, with the finished list.
    for (int q = 1; q < ThePcmStream().wordsPerMinorFrame; ++q)
        if (q != p && CanStartSubcommutatedColumn(nullptr, q) && !(held && held(q)))
            candidates.push_back(q);
    const int chosen = chooser(owner, candidates);
    // An answer that is not among the candidates counts as no choice, so nothing is made from it.
    if (std::find(candidates.begin(), candidates.end(), chosen) == candidates.end() ||
        !AddIdCounterDefinition(owner, chosen))
        return false;
    // Also when a load makes it: the counter the grid shows is written with the next save.
    ThePcmStream().changed = true;
    return true;
}

}  // namespace

void SetIdCounterPositionChooser(IdCounterPositionChooser chooser) { PositionChooser() = std::move(chooser); }

// The test in force is copied into |previous_| before it is replaced, and the new one asks it as
// well. Holds therefore add up: with an outer one on word 5 and an inner one on word 9, both words
// are held.
IdCounterWordsHeld::IdCounterWordsHeld(std::function<bool(int fwp)> held) : previous_(HeldWords())
{
    HeldWords() = [held = std::move(held), previous = previous_](int fwp) {
        return (held && held(fwp)) || (previous && previous(fwp));
    };
}

// Puts back the test found at construction, so nested holds must end in the reverse order of their
// making, as objects in nested scopes do.
IdCounterWordsHeld::~IdCounterWordsHeld() { HeldWords() = std::move(previous_); }

bool SelectIdCounter(UserInteraction* owner, int p, const char* name, int mode, int depth, int count, int interval,
                     SubframeNaming* naming)
{
    PcmStream& stream = ThePcmStream();
    // Checked first, so that a refused position neither asks the user for an ID counter nor uses
    // up a slot.
    if (count < 1 || interval < 0 || !PositionsArePlainWords(stream, p, count, interval))
        return false;
    // New subframes go under the lowest named counter; the caller does not choose among several.
    int counterSlot = FirstIdCounterSlot(stream);
    // Mode 0 only reports that a counter is needed; the other modes offer to make one.
    if (counterSlot < 0 && mode == 0) {
        (void)DisplayErrorMessage(owner, kMsgNoIdCounterDefined, kCaptionVexaError, kIconInformation);
        return false;
    }
    if (counterSlot < 0 && MakeFirstIdCounter(owner, p, name, mode))
        counterSlot = FirstIdCounterSlot(stream);
    if (counterSlot < 0)
        return false;
    // The reference is taken only now, since making the first counter may grow the list and move
    // its elements.
    IdCounterDefinition& counter = stream.idCounters[static_cast<size_t>(counterSlot)];
    std::string subframeName;
    if ((mode == 0 || mode == 1) && name != nullptr && *name != '\0') {
        // The name is cut before it is compared, so that two long names with the same beginning
        // are found to clash.
        subframeName = CutText(name, kMaxNameLength);
        if (NameInUse(subframeName, naming)) {
            (void)DisplayErrorMessage(owner, kMsgSubframeNameExists, kCaptionIllegalValueEntered, kIconInformation);
            return false;
        }
    } else {
        // Reached without a given name, or in a mode other than 0 and 1, where a given name is
        // used at most in the question about a counter.
        subframeName = ImplicitSubframeName(p, naming);
    }
    // A pass that makes many columns keeps its place in the slot list (every slot before it is used).
    const int slot = AllocateSubframeSlotFrom(owner, counter, naming ? naming->nextSlot : 0);
    if (slot < 0)
        return false;
    if (naming != nullptr) {
        // Both are brought up to date at once, so the next call of the same pass starts behind
        // this slot and sees the new name as taken.
        naming->nextSlot = slot + 1;
        naming->names.insert(subframeName);
    }
    SubframeDefinition& subframe = counter.subframes[static_cast<size_t>(slot)];
    subframe = SubframeDefinition{};
    subframe.name = subframeName;
    subframe.hidden = mode != 0 ? 1 : 0;
    // A single location is written as "NO", "NA" and "0"; 4 locations 16 words apart as "4", "FI"
    // and "16".
    subframe.supercommutation = count == 1 ? "NO" : std::to_string(count);
    subframe.locationDefinition = count == 1 ? "NA" : "FI";
    subframe.locationInterval = count == 1 ? "0" : std::to_string(interval);
    // Without a positive depth the column is as deep as the counter's end frame.
    subframe.depth = depth > 0 ? std::to_string(depth) : counter.endFrame;
    for (int i = 0; i < count; ++i) {
        const int fwp = p + i * interval;
        // Type and both indexes are set before the rows are allocated, so that the allocation
        // finds the column's subframe.
        stream.SetFwpType(fwp, kFwpSubframeColumn);
        stream.SetFwpIdCounterIndex(fwp, counterSlot);
        stream.SetFwpSubframeIndex(fwp, slot);
        if (!stream.AllocateFwpRows(owner, fwp))
            return false;
    }
    return true;
}

// Gives counters read with a word that could not be used at the time their place once words
// |first| to |last| exist. When two name the same word, the lower slot gets it: the second then no
// longer finds a data word there.
void PlaceIdCountersOnNewWords(int first, int last)
{
    PcmStream& s = ThePcmStream();
    for (size_t j = 0; j < s.idCounters.size(); ++j) {
        IdCounterDefinition& counter = s.idCounters[j];
        if (counter.name.empty() || counter.unplacedWord.empty())
            continue;
        const int word = TextToInt(counter.unplacedWord);
        // A counter that does not fit keeps its |unplacedWord|, so a later call with other words
        // can still place it.
        if (word < std::max(first, 1) || word > last || word >= s.wordsPerMinorFrame ||
            s.GetFwpType(word) != kFwpDataWord)
            continue;
        s.SetFwpType(word, kFwpIdCounterWord);
        s.SetFwpIdCounterIndex(word, static_cast<int>(j));
        // Cleared so that the counter is not placed a second time.
        counter.unplacedWord.clear();
    }
}

void ExpandWordFrameColumns(UserInteraction* owner)
{
    PcmStream& stream = ThePcmStream();
    // One object serves the whole pass: the names are gathered once and the slot search goes on
    // where it stopped, instead of starting over for each word.
    SubframeNaming naming;
    CollectSubframeNames(naming);
    // A frame of a word/frame location is a minor frame of the major frame, whatever span the ID
    // counter has: each column is as deep as the major frame.
    for (int fwp = 1; fwp < stream.wordsPerMinorFrame; ++fwp) {
        // The type is read afresh for each word because the first call may turn a later one into
        // the ID counter word, which must then be passed over. Mode 1 without a name makes a
        // hidden column with a generated name.
        if (stream.GetFwpType(fwp) == kFwpDataWord &&
            SelectIdCounter(owner, fwp, nullptr, 1, stream.minorFrameCount, 1, 0, &naming))
            SpreadEveryFrameMeasurements(owner, fwp);
    }
}

// Turns the word back into a data word. |freeRows| is false where the caller has already dealt
// with the cells or wants them left to the new allocation.
bool ReleaseSubframeFwp(UserInteraction* owner, int fwp, bool freeRows)
{
    PcmStream& stream = ThePcmStream();
    if (!stream.IsFwpIndex(fwp))
        return false;
    if (freeRows)
        stream.FreeFwpRows(nullptr, fwp);
    stream.SetFwpType(fwp, kFwpDataWord);
    // -1 in both indexes means that the word belongs to no counter and no subframe; they are reset
    // before the rows are allocated for the data word.
    stream.SetFwpIdCounterIndex(fwp, -1);
    stream.SetFwpSubframeIndex(fwp, -1);
    return stream.AllocateFwpRows(owner, fwp);
}

std::vector<int> SubframeColumns(int fwp)
{
    const PcmStream& stream = ThePcmStream();
    if (stream.GetFwpType(fwp) != kFwpSubframeColumn)
        return {};
    std::vector<int> columns;
    // Both indexes must match, since subframe slots are numbered within each counter. The result
    // includes |fwp| itself and is in ascending order.
    for (int column = 1; column < stream.wordsPerMinorFrame; ++column)
        if (stream.GetFwpType(column) == kFwpSubframeColumn &&
            stream.GetFwpIdCounterIndex(column) == stream.GetFwpIdCounterIndex(fwp) &&
            stream.GetFwpSubframeIndex(column) == stream.GetFwpSubframeIndex(fwp))
            columns.push_back(column);
    return columns;
}

bool DeleteSubframeDefinition(UserInteraction* owner, int fwp, bool dropRows)
{
    PcmStream& stream = ThePcmStream();
    // The entry and the column list are fetched before any release, because a released column has
    // lost the indexes that lead to them.
    SubframeDefinition* subframe = GetSubframeEntry(fwp);
    if (stream.GetFwpType(fwp) != kFwpSubframeColumn)
        return false;
    const std::vector<int> columns = SubframeColumns(fwp);
    // With |dropRows| the loss is confirmed first, unless |owner| is null, and the cells are
    // emptied. Without it the columns are released with no question.
    if (dropRows) {
        const std::string what = FormatText("Subframe '%s'", subframe != nullptr ? subframe->name.c_str() : "");
        if (owner != nullptr && !ConfirmDeletion(owner, what, LostWithColumns(columns)))
            return false;
        EmptyColumnsForDataWords(owner, columns);
    }
    bool ok = true;
    for (const int column : columns)
        ok = ReleaseSubframeFwp(owner, column, false) && ok;
    // Emptying the name frees the slot for AllocateSubframeSlotFrom.
    if (subframe != nullptr)
        *subframe = SubframeDefinition{};
    stream.changed = true;
    return ok;
}

bool RemoveSubframeColumn(UserInteraction* owner, int fwp, bool freeRows)
{
    PcmStream& stream = ThePcmStream();
    if (stream.GetFwpType(fwp) != kFwpSubframeColumn)
        return false;
    const int counterSlot = stream.GetFwpIdCounterIndex(fwp);
    const int slot = stream.GetFwpSubframeIndex(fwp);
    const auto sameSubframe = [&](int column) {
        return column != fwp && stream.GetFwpType(column) == kFwpSubframeColumn &&
               stream.GetFwpIdCounterIndex(column) == counterSlot && stream.GetFwpSubframeIndex(column) == slot;
    };
    // Counted while |fwp| is still a column of the subframe; it leaves itself out, so 0 means that
    // it is the last one.
    int othersLeft = 0;
    for (int column = 1; column < stream.wordsPerMinorFrame; ++column)
        othersLeft += sameSubframe(column) ? 1 : 0;
    SubframeDefinition* subframe = GetSubframeEntry(fwp);
    // Read before the entry may be emptied below, and before the release cuts the column off from
    // it.
    const bool supercommutated = subframe != nullptr && !EqualNoCase(subframe->supercommutation, "NO");
    if (othersLeft == 0 && subframe != nullptr)
        *subframe = SubframeDefinition{};
    stream.changed = true;
    if (!ReleaseSubframeFwp(owner, fwp, freeRows))
        return false;
    // Of 3 locations 2 stay and "2" is written. Of 2 only one stays, and it gets the "NO", "NA"
    // and "0" that SelectIdCounter writes for a single location.
    if (othersLeft > 0 && supercommutated) {
        // The other columns stay: one location fewer, described again from the columns left.
        subframe->supercommutation = othersLeft > 1 ? std::to_string(othersLeft) : "NO";
        if (othersLeft == 1) {
            subframe->locationDefinition = "NA";
            subframe->locationInterval = "0";
        }
        // Called after the release, so that the removed column is no longer among those described.
        DescribeLocationsAfterFwpChange();
    }
    return true;
}

}  // namespace vexa
