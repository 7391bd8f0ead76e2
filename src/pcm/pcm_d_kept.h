// src/pcm/pcm_d_kept.h: the D group text a load keeps for the writer: measurements as the file gave them, unknown commands, unplaced measurements.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_stream.h"

namespace vexa {

/// The kept text of the loaded stream's D group (the argument is the D group number).
inline constexpr const char* kWorkFileKeptMeasurements = "[vexa]DKEEP000.D%2.2d";

/// How the writer uses a kept measurement.
enum class KeptKind : char {
    Placed = 'P',    // read without a problem: written back as the file gave it while the grid still gives
                     // the keys it gave at load (same fingerprint); else the grid's keys and its unknown commands
    Repaired = 'R',  // read with problems: the grid's keys and its unknown commands
    Unplaced = 'U',  // no place in the format: written back as it stands, counted in its list
    Beyond = 'B',    // a measurement number beyond its list's count: written back after the list's measurements
};

/// One command of a measurement as read, prefix included ("D-1\MN-1-4:ALT;").
struct KeptDCommand {
    std::string text;
    bool known = false;  // the model holds its value, so the grid's keys write it
};

struct KeptMeasurement {
    KeptKind kind = KeptKind::Placed;
    int list = 1;                   // the list it was read from
    std::uint64_t fingerprint = 0;  // of the keys the grid gave at load (Placed only)
    std::string name;
    std::vector<KeptDCommand> commands;
};

struct KeptMeasurementGroup {
    std::string linkName;                        // the data link the text was kept for
    std::vector<std::string> groupCommands;      // commands of no measurement that the model does not hold
    std::vector<KeptMeasurement> measurements;   // in the order read
};

/// The kept text of a group written while the group is read: entries go to the file as they come,
/// the fingerprints of placed measurements are filled in when it is finished. A text not finished
/// is removed when the builder goes.
class KeptTextBuilder {
public:
    KeptTextBuilder() = default;
    KeptTextBuilder(KeptTextBuilder&&) noexcept = default;
    KeptTextBuilder& operator=(KeptTextBuilder&& other) noexcept;
    ~KeptTextBuilder();

    /// Starts the kept text of D group |d| for data link |linkName|; false when it cannot be written.
    bool Start(int d, const std::string& linkName);
    /// Starts a measurement entry; its commands follow. Answers a handle for SetFingerprint.
    size_t BeginMeasurement(KeptKind kind, int list, const std::string& name);
    void AddCommand(std::string_view command, bool known);
    void AddGroupCommand(std::string_view command);
    /// The fingerprint of the Placed entry |handle|.
    void SetFingerprint(size_t handle, std::uint64_t fingerprint);
    /// Makes the Placed entry |handle| a Repaired one (its grid keys cannot be compared).
    void SetRepaired(size_t handle);
    /// Completes the file; false (and no file) when it could not be written.
    bool Finish();

private:
    struct Head {
        std::uint64_t fingerprint = 0;
        char kind = 0;
        bool placed = false;  // read as placed: its fingerprint (or Repaired) follows the entries
    };
    void Discard();
    void Flush(bool always);

    FileStream file_;
    int d_ = 0;
    std::string block_;    // bytes not yet written
    std::string group_;
    std::vector<Head> heads_;
};

/// Reads the kept text of D group |d| into |group|. False, with |group| empty, when there is none
/// or it was kept for another data link than |linkName|.
[[nodiscard]] bool LoadKeptMeasurementGroup(KeptMeasurementGroup& group, int d, const std::string& linkName);

/// Removes the kept text of D group |d|.
void DeleteKeptMeasurementGroup(int d);

/// |command| ("D-1\FSF8-3-7-1-2:5;") with its first two indices replaced by |list| and |measurement|
/// ("D-1\FSF8-1-4-1-2:5;"). The prefix becomes |prefix| unless it is the same without regard to
/// case. A command without two indices is answered unchanged.
[[nodiscard]] std::string RenumberMeasurementCommand(const std::string& command, const std::string& prefix, int list,
                                                     int measurement);

/// One fragment (i, f) of a word/frame location that a kept measurement's commands state (WP, WI, EWP,
/// FP, FI, EFP): -1 for an end the commands do not give.
struct KeptFragment {
    int location = 0;
    int fragment = 0;
    int startWord = -1;
    int wordInterval = 0;
    int endWord = -1;
    int startFrame = -1;
    int frameInterval = 0;
    int endFrame = -1;
};

/// Adds what |command| ("D-1\WP-1-4-1-2:7;") states of a word/frame fragment to |fragments|; other
/// commands are passed over.
void AddKeptFragmentCommand(std::vector<KeptFragment>& fragments, std::string_view command);
/// The fragments a kept measurement's |commands| state, by its location type (LT): for the types that
/// name words of the minor frame (MF; MFSC and MFFR by first word and interval or by every location)
/// one fragment of every frame per word named, its location 0; for any other the word/frame fragments
/// AddKeptFragmentCommand finds.
[[nodiscard]] std::vector<KeptFragment> KeptFragmentsOf(const std::vector<std::string>& commands);
/// The words fragment |f| covers: its start word, or start, start + interval, ... up to its end word
/// (|lastWord| when it gives none).
[[nodiscard]] std::vector<int> KeptFragmentWords(const KeptFragment& f, int lastWord);
/// The last minor frame fragment |f| names as it stands: its end frame, or its start frame when it
/// gives none (a range without an end runs to the last minor frame, whatever it is).
[[nodiscard]] int KeptFragmentLastFrame(const KeptFragment& f);
/// The locations (numbered as the commands read) of |fragments| that a major frame of |lastFrame| minor
/// frames cannot hold: one of their fragments starts beyond it.
[[nodiscard]] std::set<int> KeptLocationsBeyond(const std::vector<KeptFragment>& fragments, int lastFrame);
/// |commands| as a major frame of |lastFrame| minor frames leaves them: the locations KeptLocationsBeyond
/// names go with every command of theirs, the later ones take their numbers, MML\N counts the rest and
/// an end frame beyond |lastFrame| ends there. Every other command stays as it is.
[[nodiscard]] std::vector<KeptDCommand> EndKeptFramesAt(const std::vector<KeptDCommand>& commands, int lastFrame);
/// Describes the range |f| (as read) again to cover exactly |words| (ascending) in a minor frame whose
/// last word is |lastWord|: its start, interval and end word. A range without an end word runs to the
/// last word; where it would reach further it is given an end word when |endWords| (the edition has
/// them). False when no one range states the words: they are not evenly spaced, or a range without an
/// end would take in more. A fragment of one word (no interval) only takes its new start.
[[nodiscard]] bool DescribeKeptFragment(KeptFragment& f, const std::vector<int>& words, int lastWord, bool endWords);
/// |commands| with the word positions of their word/frame fragments moved: word w (as the commands
/// read) is word |wordNow|[w] now (a word beyond the table keeps its number). A range is stated by its
/// new start, interval and end word (see DescribeKeptFragment). A location of one fragment whose words
/// one range no longer states becomes one location per word, each a copy of its commands, the later
/// locations renumbered and MML\N counting them; a range of a location of several fragments keeps its
/// interval (the word commands refuse to leave one so). |lastWordRead| and |lastWordNow| are the minor
/// frame's last word then and now (ranges without an end).
/// The words an MF, MFSC or MFFR measurement names move as well; one by first word and interval whose
/// words are no longer evenly spaced is stated by every location, in the order it had.
[[nodiscard]] std::vector<KeptDCommand> MoveKeptWords(const std::vector<KeptDCommand>& commands,
                                                      const std::vector<int>& wordNow, int lastWordRead,
                                                      int lastWordNow, bool endWords);

/// |commands| (words numbered as read) restated for words whose length changed: |lengthRead| and
/// |lengthNow| give each word's length, by its number as read, when the D group was read and now (0 or
/// beyond them: not known, the commands of that word stay). A binary mask of a word/frame fragment (WFM,
/// at its start word), of an MF word (MFM) or of the words of an MFSC or MFFR (MFS3, MFSM, FMF4, FMF7)
/// keeps its bits in the new length (RefitMaskToWordLength), and a stored length (MWL, FMF1) gains the
/// bits its fragments gained. Every other command (subframe locations among them) stays as it is. False,
/// |commands| unchanged, when a mask would lose set bits.
[[nodiscard]] bool RestateKeptWordLengths(std::vector<KeptDCommand>& commands, const std::vector<int>& lengthRead,
                                          const std::vector<int>& lengthNow);

/// A 64-bit fingerprint of |text| (FNV-1a).
[[nodiscard]] std::uint64_t TextFingerprint(std::string_view text);
/// The fingerprint |fingerprint| of a text extended by |more|: TextFingerprint(a + b) is
/// ExtendFingerprint(TextFingerprint(a), b).
[[nodiscard]] std::uint64_t ExtendFingerprint(std::uint64_t fingerprint, std::string_view more);

}  // namespace vexa
