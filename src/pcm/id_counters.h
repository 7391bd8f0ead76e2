// src/pcm/id_counters.h: ID counter table operations and the subframe column rules of the loaded PcmStream.
#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "pcm/pcm_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

// Every function here works on ThePcmStream().

/// Makes |fwp| an ID counter word with a new definition in the first free slot (the table grows
/// up to 99 slots; message 177 beyond). Refused, said through |owner|, in a stream of one minor
/// frame, where it would count nothing. True on success.
[[nodiscard]] bool AddIdCounterDefinition(UserInteraction* owner, int fwp);
/// "SFID", else the first "SFID%d" from 2 that no ID counter has (case counts).
[[nodiscard]] std::string MakeIdCounterName();
/// Slots whose name is not empty.
[[nodiscard]] int CountIdCounters();
/// True when a named ID counter has exactly |name|.
[[nodiscard]] bool IdCounterNameExists(const std::string& name);
/// The end value that initial value, start and end frame and count direction give ("INC": initial
/// + (end - start), "DEC": initial - (end - start), never below 0); false for another direction.
[[nodiscard]] bool IdCounterEndValue(const IdCounterDefinition& counter, int& value);
/// The end value worked out again after one of the values it follows from was changed.
void UpdateIdCounterEndValue(IdCounterDefinition& counter);
/// The last bit of its word the counter takes, counted from the word's most significant bit as 1: its MSB
/// start bit (IDC3, 1 when none) and counter length (IDC4) less one; 0 without a counter length.
[[nodiscard]] int IdCounterLastBit(const IdCounterDefinition& counter);
/// True when |name| may name the ID counter of |fwp|: not empty (message 361) and no other ID
/// counter word's counter has exactly this name (message 365 with that word). Messages only with
/// an owner.
[[nodiscard]] bool ValidateIdCounterName(UserInteraction* owner, int fwp, const std::string& name);
/// The columns that deleting the ID counter at |fwp| makes plain data words: its word first, then the
/// columns of its subframes; the columns the program made for word/frame locations move to the first
/// other ID counter instead when there is one (with a slot for each). Empty for any other position.
[[nodiscard]] std::vector<int> ColumnsFreedWithIdCounter(int fwp);
/// Removes the ID counter whose word is at |fwp|: what the columns it frees lose (LostWithColumns)
/// is deleted, those columns and its word become plain data words and its slot is freed; the program's
/// own columns follow the next ID counter (word/frame entries naming the counter name that one). With
/// an owner, asks first whether the measurements lost may go (naming them); No changes nothing. False
/// when |fwp| is no ID counter word or the owner said No.
[[nodiscard]] bool DeleteIdCounter(UserInteraction* owner, int fwp);

/// True when a subframe of any ID counter has exactly |name| (case counts).
[[nodiscard]] bool IsSubframeNameInUse(const std::string& name);
/// The first free subframe slot of |counter|, else a new one (at most 9999: message 352 to the
/// owner and -1).
[[nodiscard]] int AllocateSubframeSlot(UserInteraction* owner, IdCounterDefinition& counter);
/// True when the triples leave a minor frame 1..MF\N unsampled (interval 0 marks the start only).
[[nodiscard]] bool HasUncoveredMinorFrame(const std::vector<FrameTriple>& triples);

/// Names in use and the next slot to try, for callers that create many subframes in one pass.
struct SubframeNaming {
    std::unordered_set<std::string> names;
    int nextSlot = 0;
};
/// Fills |naming| with every subframe name of the stream.
void CollectSubframeNames(SubframeNaming& naming);

/// Asks which of |candidates| is to become the stream's first ID counter word; answers it, or 0 when
/// the user cancelled.
using IdCounterPositionChooser = std::function<int(UserInteraction* owner, const std::vector<int>& candidates)>;
/// Installs the question SelectIdCounter asks when there is no ID counter (none installed: it asks
/// nothing and makes no column).
void SetIdCounterPositionChooser(IdCounterPositionChooser chooser);

/// While one is alive, the question SelectIdCounter asks for a first ID counter offers no word that
/// |held| answers true for: words that a measurement being read or saved names, whose rows the
/// counter word would take. Scopes nest; the words of each are held.
class IdCounterWordsHeld {
public:
    explicit IdCounterWordsHeld(std::function<bool(int fwp)> held);
    ~IdCounterWordsHeld();
    IdCounterWordsHeld(const IdCounterWordsHeld&) = delete;
    IdCounterWordsHeld& operator=(const IdCounterWordsHeld&) = delete;

private:
    std::function<bool(int fwp)> previous_;
};

/// Makes |count| positions from |p|, |interval| apart, one new subframe column under the first ID
/// counter. Mode 0: a user subframe (message 355 when there is no ID counter); any other mode: a
/// hidden one (no ID counter: with an owner and a chooser installed, message 357 for mode 1, else 358
/// naming the measurement, asks to make one at a position the chooser gives; else false). A given name
/// (modes 0 and 1) must be free (message 354); else "SF-%d", then "SF-%d-%d". |naming| (may be
/// null) speeds up repeated calls. True when the column was made.
[[nodiscard]] bool SelectIdCounter(UserInteraction* owner, int p, const char* name, int mode, int depth, int count,
                                   int interval, SubframeNaming* naming = nullptr);
/// Each named ID counter kept without a word whose word as read (IDC1) is one of the new data words
/// |first| .. |last| becomes that word's ID counter, as the reader places it.
void PlaceIdCountersOnNewWords(int first, int last);
/// Copies each word/frame measurement of row 1 of |fwp| that covers the word in every minor frame into
/// rows 2..MF\N: a plain word made a column as deep as the major frame keeps showing it in every frame.
void SpreadEveryFrameMeasurements(UserInteraction* owner, int fwp);
/// From IRIG 106-11: every position 1..MF1-1 without ID counter becomes a hidden subframe column as
/// deep as the major frame, and its every-frame word/frame measurements are copied into frames 2..MF\N.
void ExpandWordFrameColumns(UserInteraction* owner);
/// Frees the rows when asked, makes |fwp| a plain data word (indexes -1) and rebuilds its rows.
[[nodiscard]] bool ReleaseSubframeFwp(UserInteraction* owner, int fwp, bool freeRows);
/// Every column of the subframe at |fwp| (one, or each of a supercommutated subframe); empty for any
/// other position.
[[nodiscard]] std::vector<int> SubframeColumns(int fwp);
/// Every column of the subframe at |fwp| becomes a plain data word and its slot is freed. With
/// |dropRows| what the columns lose (LostWithColumns) is deleted, after an owner, when given, agreed
/// to the question naming it (No changes nothing and answers false); without, the columns keep row 1.
[[nodiscard]] bool DeleteSubframeDefinition(UserInteraction* owner, int fwp, bool dropRows);
/// Takes subframe column |fwp| out of its subframe: it becomes a plain data word (ReleaseSubframeFwp
/// with |freeRows|) and a subframe left without columns has its slot freed. A supercommutated
/// subframe keeps its other columns: its count drops by one and its locations are described again
/// (DescribeLocationsAfterFwpChange). False, nothing changed, when |fwp| is no subframe column.
[[nodiscard]] bool RemoveSubframeColumn(UserInteraction* owner, int fwp, bool freeRows);

}  // namespace vexa
