// src/pcm/pcm_stream.h: the in-memory PCM format of the data link being edited (PcmStream) and its records.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pcm/pcm_d_kept.h"
#include "pcm/pcm_limits.h"
#include "platform/file_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

/// One record of a grid cell: a measurement (name set), an asynchronous format slot (asyncFormat
/// 1..18, no name) or free (neither). A cell is a row's head record plus the records chained
/// behind it; the head owns the chain.
struct MeasurementLocation {
    std::string name;                      // MN, at most 32 characters; empty: no measurement
    std::string parity;                    // MN1
    std::string parityTransferOrder;       // MN2
    std::string measurementTransferOrder;  // MN3
    std::string filterOverwrite;           // MFOT
    std::string locationType;              // LT: "MF", "SF", "MFSC", "SFSC", "MFFR", "SFFR", "WDFR"
    int asyncFormat = 0;                   // 0: a measurement; 1..18: a slot of that format
    std::string bitMask;                   // '0'/'1' digits or "FW"
    std::string locationDefinition;        // "E" or "I"
    int locationCount = 0;
    int interval = 0;
    int wordLength = 0;                    // reconstructed word length of a fragmented measurement
    std::string fragmentTransferOrder;
    int fragmentPosition = 0;              // 1..9 for MFFR/SFFR records
    int wordFrameIndex = 0;                // 1-based WordFrameDefinition index; 0 none
    std::unique_ptr<MeasurementLocation> next;

    /// Every field zero, the chain link included: the records chained behind are freed.
    void Clear();
    /// Every field zero except the asynchronous format number and the chain link.
    void ClearKeepLinks();
    /// Copies every field over |target|; the target keeps its chain link, and its asynchronous
    /// format number when this record has none.
    void CopyTo(MeasurementLocation& target) const;
    /// Copies name, parity, both transfer orders, filter/overwrite, location type and word/frame index.
    void CopyAttributesTo(MeasurementLocation* target) const;
};

/// Frame word position types.
inline constexpr int kFwpDataWord = 0;
inline constexpr int kFwpIdCounterWord = 1;
inline constexpr int kFwpSubframeColumn = 2;
inline constexpr int kFwpSyncPattern = 3;

/// One word of the minor frame with its rows of grid cells (one head record per row).
struct FrameWordPosition {
    int type = kFwpDataWord;
    int wordLength = 0;
    int idCounterIndex = 0;   // types 1 and 2; -1 after a reset to a data word
    int subframeIndex = 0;    // type 2; -1 after a reset
    std::vector<MeasurementLocation> rows;
    bool hasRows = false;     // false: no rows array (never allocated, or freed)
};

/// One subframe of an ID counter (SF keys).
struct SubframeDefinition {
    std::string name;               // SF1; empty: free slot
    int hidden = 0;                 // made by the program for a subcommutated location; never written
    std::string supercommutation;   // SF2: "NO" or the number of locations
    std::string locationDefinition; // SF3: "FI", "EL" or "NA"
    std::string locationInterval;   // SF5
    std::string depth;              // SF6
};

/// One ID counter (ISF/IDC keys) with its subframes.
struct IdCounterDefinition {
    std::string name;            // ISF1; empty: free slot
    std::string type;            // ISF2
    std::string wordLength;      // IDC2
    std::string msbStartBit;     // IDC3
    std::string counterLength;   // IDC4
    std::string transferOrder;   // IDC5
    std::string initialValue;    // IDC6
    std::string startFrame;      // IDC7
    std::string endValue;        // IDC8
    std::string endFrame;        // IDC9
    std::string countDirection;  // IDC10: "INC" or "DEC"
    std::vector<SubframeDefinition> subframes;
    std::string unplacedWord;    // IDC1 as read when it could not be placed; written back while the counter has no word
};

/// One fragment of a word/frame location (WP, WI, EWP, FP, FI, EFP, WFM, WFT, WFP).
struct WordFrameFragment {
    int startWord = 0;
    int wordInterval = 0;
    int endWord = 0;
    int startFrame = 0;
    int frameInterval = 0;
    int endFrame = 0;
    std::string bitMask;
    std::string transferOrder;
    int fragmentPosition = 0;
};

/// One location of a word/frame measurement (MNF\N fragments, MWL).
struct WordFrameLocation {
    int wordLength = 0;
    std::vector<WordFrameFragment> fragments;
};

/// A measurement placed by word and frame (IDCN, MML\N locations).
struct WordFrameDefinition {
    std::string idCounterName;
    std::vector<WordFrameLocation> locations;
};

/// A command of a link's group that the model does not hold, kept to be written back as it was
/// read: |text| is the command after its group prefix ("XYZ:value;"), or the whole command when
/// it did not carry the group's prefix (|whole|).
struct KeptCommand {
    std::string text;
    bool whole = false;
    /// The code: the text up to its first ':' (or ';'), upper case.
    [[nodiscard]] std::string Code() const;
};

/// Appends each kept command whose code |written| (upper-case codes after the prefix) does not
/// hold, as |prefix| + text and a line feed: what the writer wrote itself comes from the model.
/// False when a write failed.
[[nodiscard]] bool AppendKeptCommands(FileStream& file, const std::string& prefix,
                                      const std::vector<KeptCommand>& kept,
                                      const std::unordered_set<std::string>& written);

/// Frame triple of an asynchronous format location: frames start, start + interval, ... up to end.
struct FrameTriple {
    int start = 1;
    int interval = 1;
    int end = 1;
    bool stated = false;  // read from the file's triples (a count, not "NO"): written back so, also over every frame
};

/// Asynchronous format kinds.
inline constexpr int kAsyncEmbedded = 0;
inline constexpr int kAsyncDataMerge = 1;

/// One asynchronous format: embedded (AEF) or data merge (ADM).
struct AsyncFormatRecord {
    int kind = kAsyncEmbedded;
    std::string dataLinkName;       // AEF\DLN / ADM\DMN
    std::string supercommutation;   // AEF1 / ADM1
    std::string locationDefinition; // AEF2 / ADM2, upper case
    int locationInterval = 0;       // AEF4 / ADM4
    std::map<int, std::vector<FrameTriple>> locations;  // frame triples by FWP
    int dataBits = 0;               // ADM5
    int msbBit = 0;                 // ADM6
    std::string parity;             // ADM7, upper case
    std::string maskAndPattern;     // ADM\MP
    std::string overheadMask;       // ADM\OHM
    std::string freshDataPattern;   // ADM\FDP
    std::string dataOverflowPattern;// ADM\DOP
    std::string staleDataPattern;   // ADM\SDP
    std::string userDefinedPattern; // ADM\UDP
};

/// A measurement of the D group kept as it stands (not placed) that states word/frame locations: the
/// fragments its commands give, as read. Word edits renumber its words through PcmStream::keptWordNow.
struct KeptPlacement {
    std::string name;
    std::vector<KeptFragment> fragments;
    bool dropped = false;  // deleted with words or minor frames it names: no longer written
    int lastFrame = 0;     // above 0: the minor frames were lowered to it; the writer ends its commands there
};

/// The PCM format of the one data link being edited. FWP 0 is the frame sync pattern; FWP w is
/// word w of the minor frame. ID counters and subframes count from 0 in memory; asynchronous
/// formats are numbered 1..asyncFormatCount.
struct PcmStream {
    int commonWordLength = 0;         // F1
    int minorFrameCount = 0;          // MF\N
    int wordsPerMinorFrame = 0;       // MF1 = fwps.size() while a format is loaded
    int bitsPerMinorFrame = 0;        // MF2
    int syncPatternLength = 0;        // MF4
    std::string syncPattern;          // MF5 as shown (binary, or hexadecimal with hexSyncFlag)
    bool syncLengthOnly = false;      // the group gave MF4 without MF5 (no sync): MF4 is kept while there is no pattern
    std::string typeFormat;           // TF
    std::array<std::string, 4> syncCriteria;  // SYNC1..SYNC4
    std::string pcmCode;              // D1
    std::string encrypted;            // D3
    std::string dataDirection;        // D6
    std::string polarity;             // D4
    std::string autoPolarity;         // D5
    std::string dataRandomized;       // D7
    std::string randomizerLength;     // D8
    std::string wordTransferOrder;    // F2
    std::string parity;               // F3
    std::string parityTransferOrder;  // F4
    std::string syncType;             // MF3
    std::string dataLinkName;         // DLN; empty: nothing loaded
    bool hexSyncFlag = false;         // INI HexFSP = 565
    bool recalcSampleRates = true;
    int pGroupNumber = 0;
    int dGroupNumber = 0;
    bool is1553 = false;
    // Loaded as a 1553 or packet telemetry format: the D group was not read into the grid, and a commit
    // writes it back as it was read (ReadUnreadMeasurements reads it once the format has a grid).
    bool measurementsUnread = false;
    // Loaded as a 1553 format: the P group's ID counters, minor frame filter, format switch and
    // asynchronous formats were not read; its commands are kept and written back as read
    // (ReadUnreadPcmFormat reads them once the format is not 1553).
    bool formatPartsUnread = false;
    bool changed = false;
    std::string comment;              // COM
    std::string nonStandardPcmCode;   // comment tag key D1 when D1 is "OTHER"
    std::vector<FrameWordPosition> fwps;
    std::vector<WordFrameDefinition> wordFrameDefinitions;  // index i+1 in the grid records
    bool createWdfrEntries = false;
    std::vector<IdCounterDefinition> idCounters;             // slots; empty name = free
    int asyncFormatCount = 0;
    int measurementListCount = 0;
    std::array<std::optional<std::string>, kMaxMeasurementLists> measurementListNames;
    /// The measurement lists (1-based, ascending) each measurement was read in, by folded name. A
    /// measurement without an entry belongs to the first list.
    std::unordered_map<std::string, std::vector<int>> measurementListsOf;
    std::string bitRate;              // D2
    std::array<AsyncFormatRecord, kMaxAsyncFormats> asyncFormats;
    MeasurementLocation* currentLocation = nullptr;  // the grid editor's current record, kept valid here
    std::vector<KeptCommand> keptPCommands;  // P group commands the model does not hold, in file order
    std::vector<KeptPlacement> keptPlacements;  // measurements kept as they stand, with word/frame locations
    std::vector<int> keptWordNow;    // word as the D group was read -> word now (-1: deleted); empty: none moved
    int keptLastWord = 0;            // the minor frame's last word when the D group was read
    std::vector<int> keptWordLengths;  // each word's length when the D group was read (by word as read)
    // How many kept measurements not dropped name each word (as read) as a word of every minor frame
    // (MF, MFSC, MFFR): the parser kit reads such a word as a plain word, so it is made no column.
    std::vector<int> keptMinorFrameWords;
    // The names of the measurements kept as they stand and written back beside the grid's (placed nowhere,
    // or numbered beyond their list's count), as the file spells them: no other measurement may take one.
    std::vector<std::string> keptNames;

    /// Keeps |placement| in keptPlacements.
    void AddKeptPlacement(KeptPlacement placement);
    /// Marks the kept measurement |placement| dropped: it is no longer written.
    void DropKeptPlacement(KeptPlacement& placement);
    /// True when a kept measurement not dropped names word |fwp| (numbered as now) as a word of every
    /// minor frame.
    [[nodiscard]] bool KeepsMinorFrameWord(int fwp) const;
    /// The name of the first kept measurement not dropped that names word |fwp| (numbered as now) as a word
    /// of every minor frame; empty when none does.
    [[nodiscard]] std::string KeptMinorFrameMeasurement(int fwp) const;
    /// The name (as the file spells it) of the measurement kept as it stands, and still written, that is
    /// called |name| without regard to case; null when there is none.
    [[nodiscard]] const std::string* KeptMeasurementName(const std::string& name) const;

    PcmStream();
    ~PcmStream();
    PcmStream(const PcmStream&) = delete;
    PcmStream& operator=(const PcmStream&) = delete;

    /// The empty format (see the field comments); comment and non-standard code are kept.
    void Reset();
    /// Frees the format's rows, tables and list names and deletes the stream's kept work files; the
    /// link's name goes too, as no link is loaded afterwards.
    void Clear();
    [[nodiscard]] bool HasFormat() const { return !fwps.empty(); }

    /// MF1 becomes |count| (at most 2048, message 189). New positions get the common word length
    /// and their rows; with |dropRows| the rows of vanished positions are freed. False after
    /// message 190 or 267.
    [[nodiscard]] bool SetWordsPerMinorFrame(UserInteraction* owner, int count, bool dropRows);
    /// Raises MF\N to |count| (at most 256, message 188); never lowers it. Answers the count used.
    [[nodiscard]] int SetMinorFrameCount(UserInteraction* owner, int count);
    /// MF2 becomes the sum of all word lengths; true (and changed set) when it differed.
    [[nodiscard]] bool UpdateBitsPerMinorFrame();
    /// Sizes the rows of |fwp| to its depth, keeping existing rows; false after message 267.
    [[nodiscard]] bool AllocateFwpRows(UserInteraction* owner, int fwp);
    /// Frees the rows of |fwp| with their chains; message 268 to |owner| when it had none.
    void FreeFwpRows(UserInteraction* owner, int fwp);
    /// Rows of |fwp|: 1 for data and sync words, the ID counter's frames for an ID counter word,
    /// the subframe depth for a subframe column (minor frames when the definition is missing);
    /// kept within 1..256; 0 for a position outside the format.
    [[nodiscard]] int FwpDepth(int fwp) const;

    [[nodiscard]] bool IsFwpIndex(int fwp) const { return fwp >= 0 && fwp < static_cast<int>(fwps.size()); }
    [[nodiscard]] int GetFwpType(int fwp) const { return IsFwpIndex(fwp) ? fwps[fwp].type : 0; }
    void SetFwpType(int fwp, int type) { if (IsFwpIndex(fwp)) fwps[fwp].type = type; }
    [[nodiscard]] int GetFwpWordLength(int fwp) const { return IsFwpIndex(fwp) ? fwps[fwp].wordLength : 0; }
    void SetFwpWordLength(int fwp, int length) { if (IsFwpIndex(fwp)) fwps[fwp].wordLength = length; }
    [[nodiscard]] int GetFwpIdCounterIndex(int fwp) const { return IsFwpIndex(fwp) ? fwps[fwp].idCounterIndex : 0; }
    void SetFwpIdCounterIndex(int fwp, int index) { if (IsFwpIndex(fwp)) fwps[fwp].idCounterIndex = index; }
    [[nodiscard]] int GetFwpSubframeIndex(int fwp) const { return IsFwpIndex(fwp) ? fwps[fwp].subframeIndex : 0; }
    void SetFwpSubframeIndex(int fwp, int index) { if (IsFwpIndex(fwp)) fwps[fwp].subframeIndex = index; }

    [[nodiscard]] const std::string& GetBitRate() const { return bitRate; }
    /// Stores at most 9 characters and asks for a sample-rate check (not a change of the model).
    void SetBitRate(const std::string& text);
    /// Slot |index| when it holds a named ID counter; null otherwise.
    [[nodiscard]] IdCounterDefinition* GetIdCounter(int index);
    [[nodiscard]] const IdCounterDefinition* GetIdCounter(int index) const;

    [[nodiscard]] bool IsAsyncFormatIndex(int n) const { return n >= 1 && n <= asyncFormatCount; }
    /// Format |n| (1-based) when valid; null otherwise.
    [[nodiscard]] AsyncFormatRecord* AsyncFormat(int n) { return IsAsyncFormatIndex(n) ? &asyncFormats[n - 1] : nullptr; }
    [[nodiscard]] const AsyncFormatRecord* AsyncFormat(int n) const
    {
        return IsAsyncFormatIndex(n) ? &asyncFormats[n - 1] : nullptr;
    }
    [[nodiscard]] int GetAsyncKind(int n) const;
    void SetAsyncKind(int n, int kind);
    [[nodiscard]] std::string GetAsyncName(int n) const;
    void SetAsyncName(int n, const std::string& name);
    [[nodiscard]] std::string GetAsyncSupercom(int n) const;
    /// 0 stores "NO", any other count its decimal text.
    void SetAsyncSupercom(int n, int count);
    [[nodiscard]] std::string GetAsyncLocationType(int n) const;
    void SetAsyncLocationType(int n, const std::string& text);
    [[nodiscard]] int GetAsyncInterval(int n) const;
    void SetAsyncInterval(int n, int interval);
    [[nodiscard]] int GetAsyncDataBits(int n) const;
    void SetAsyncDataBits(int n, int bits);
    [[nodiscard]] int GetAsyncMsbBit(int n) const;
    void SetAsyncMsbBit(int n, int bit);
    /// At most the first 2 characters; "NO" when empty or invalid.
    [[nodiscard]] std::string GetAsyncParity(int n) const;
    void SetAsyncParity(int n, const std::string& text);

    /// The data merge pattern texts; empty for an invalid format, which a set leaves alone.
    [[nodiscard]] std::string GetAsyncMaskAndPattern(int n) const { return AsyncText(n, &AsyncFormatRecord::maskAndPattern); }
    void SetAsyncMaskAndPattern(int n, const std::string& t) { SetAsyncText(n, &AsyncFormatRecord::maskAndPattern, t); }
    [[nodiscard]] std::string GetAsyncOverheadMask(int n) const { return AsyncText(n, &AsyncFormatRecord::overheadMask); }
    void SetAsyncOverheadMask(int n, const std::string& t) { SetAsyncText(n, &AsyncFormatRecord::overheadMask, t); }
    [[nodiscard]] std::string GetAsyncFreshDataPattern(int n) const
    {
        return AsyncText(n, &AsyncFormatRecord::freshDataPattern);
    }
    void SetAsyncFreshDataPattern(int n, const std::string& t) { SetAsyncText(n, &AsyncFormatRecord::freshDataPattern, t); }
    [[nodiscard]] std::string GetAsyncDataOverflowPattern(int n) const
    {
        return AsyncText(n, &AsyncFormatRecord::dataOverflowPattern);
    }
    void SetAsyncDataOverflowPattern(int n, const std::string& t)
    {
        SetAsyncText(n, &AsyncFormatRecord::dataOverflowPattern, t);
    }
    [[nodiscard]] std::string GetAsyncStaleDataPattern(int n) const
    {
        return AsyncText(n, &AsyncFormatRecord::staleDataPattern);
    }
    void SetAsyncStaleDataPattern(int n, const std::string& t) { SetAsyncText(n, &AsyncFormatRecord::staleDataPattern, t); }
    [[nodiscard]] std::string GetAsyncUserDefinedPattern(int n) const
    {
        return AsyncText(n, &AsyncFormatRecord::userDefinedPattern);
    }
    void SetAsyncUserDefinedPattern(int n, const std::string& t)
    {
        SetAsyncText(n, &AsyncFormatRecord::userDefinedPattern, t);
    }

    /// Every n of 1..count whose kind is asked (bit 0: embedded, bit 1: data merge), ascending.
    void ListAsyncFormats(std::vector<int>& numbers, int kinds) const;
    /// Kind 0, texts and parity empty, locations deleted, data bits and MSB bit 0 (interval and
    /// the data merge patterns are kept).
    void ClearAsyncFormat(int n);
    /// Record |i| becomes a copy of record |j|; both must be valid.
    void CopyAsyncFormat(int i, int j);
    /// Stores the triples of format |n| at |fwp| (replacing earlier ones).
    void SetAsyncFrameTriples(int n, int fwp, const std::vector<FrameTriple>& triples);
    /// The triples of format |n| at |fwp| into |triples|; false (|triples| untouched) when none.
    [[nodiscard]] bool GetAsyncFrameTriples(int n, int fwp, std::vector<FrameTriple>& triples) const;

    /// Name of measurement list |i| (0..98), or null.
    [[nodiscard]] const std::string* GetMeasurementListName(int i) const;
    void SetMeasurementListName(int i, const std::string& name);
    /// Notes that measurement |name| is held by list |list| (1-based).
    void AddMeasurementToList(const std::string& name, int list);
    /// The lists noted for measurement |name| (ascending); null when none was.
    [[nodiscard]] const std::vector<int>* MeasurementLists(const std::string& name) const;
    /// Measurement |to| gets the lists of |from|: the lists follow a renamed measurement, and one
    /// made anew (|from| without lists) has none.
    void CopyMeasurementLists(const std::string& from, const std::string& to);

    /// Validates and stores a sync pattern (blanks kept): binary digits, or hexadecimal with the
    /// hexadecimal flag, at most 33 bits. Sets MF4, FWP 0's length, MF2 and the flags. False after
    /// message 439 (invalid) or 440 (too long), the model unchanged.
    [[nodiscard]] bool SetFrameSyncPattern(UserInteraction* owner, const std::string& text);

private:
    [[nodiscard]] std::string AsyncText(int n, std::string AsyncFormatRecord::*field) const
    {
        return IsAsyncFormatIndex(n) ? asyncFormats[static_cast<size_t>(n - 1)].*field : std::string();
    }
    void SetAsyncText(int n, std::string AsyncFormatRecord::*field, const std::string& text)
    {
        if (IsAsyncFormatIndex(n))
            asyncFormats[static_cast<size_t>(n - 1)].*field = text;
    }
};

/// The program's one PCM stream.
[[nodiscard]] PcmStream& ThePcmStream();
/// Tests: clears the stream and starts a fresh one.
void ResetPcmStream();

/// The recommended sync pattern (binary, grouped by three from the left) for 7..33 bits; null otherwise.
[[nodiscard]] const char* RecommendedSyncPattern(int bits);

/// The decimal value of the text's leading number (strtol rules, 0 when none).
[[nodiscard]] int TextToInt(const std::string& text);
/// |text| cut to |n| characters.
[[nodiscard]] std::string CutText(const std::string& text, int n);
/// True when the INI key of the program section holds 565 (hexadecimal radix); default 0.
[[nodiscard]] bool IsHexRadixKey(const char* key);

}  // namespace vexa
