// src/parserkit/translator_sdk.h: the parser kit: one TMATS file split into temporary files and queried stream by stream.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/tmats_reader.h"
#include "parserkit/async_formats.h"
#include "parserkit/eu_conversion_info.h"
#include "parserkit/sdk_command_file.h"
#include "parserkit/sdk_stream_model.h"
#include "platform/file_stream.h"
#include "platform/memory_hints.h"
#include "platform/name_table.h"
#include "platform/user_interaction.h"

namespace vexa {

/// Measurement numbers and C group numbers share one temporary file per this many numbers.
inline constexpr int kSdkBucketSize = 20;
/// The IRIG 106 edition a file without G\106 is taken as.
inline constexpr int kSdkDefaultIrigYear = 2011;
/// Names (measurement, conversion, subframe) are cut to this many characters; data link names are read whole.
inline constexpr int kSdkMaxNameLength = 32;
/// |value| cut to |maxLength| characters as a file holding the cut value reads: without the blanks before
/// its end (the reader drops the blanks before a command's ';').
inline std::string_view SdkCutValue(std::string_view value, size_t maxLength)
{
    value = value.substr(0, maxLength);
    while (!value.empty() && value.back() == ' ')
        value.remove_suffix(1);
    return value;
}
/// Each kind of log message is written at most this many times per parse; the rest are counted.
inline constexpr int kSdkMaxLogMessagesPerKind = 20;

/// Receives the kit's progress texts (finished plain text, never a format) with the owner of the parse.
using SdkProgressCallback = std::function<void(UserInteraction* owner, const std::string& text)>;

/// Where a measurement lies: start, interval and end of its word positions and of its frames (-1 unknown).
struct SdkIntervals {
    int startWord = -1, wordInterval = -1, endWord = -1;
    int startFrame = -1, frameInterval = -1, endFrame = -1;
};

/// The bus data of one location of a measurement of a 1553 stream.
struct Sdk1553MeasurementInfo {
    int busNumber = 0;
    int remoteTerminalAddress = 0;
    int subaddress = 0;
    int messageNumber = 0;
    int wordNumber = 0;
    char transmitReceive = 0;   // '0' or '1'; 0 when the message gives neither
    std::string wordType;
};

/// atoi kept inside the int range.
[[nodiscard]] int SdkDecimal(std::string_view text);

/// One entry of the index of C groups by measurement name (one per C-n\DCN command).
struct ConversionIndexEntry {
    std::string name;        // the DCN value, cut to kSdkMaxNameLength characters
    unsigned groupNumber = 0;
    bool used = false;       // a measurement names it, or a client has taken it
};
/// The index of C groups by measurement name: large for a large file, so made in large pages.
using ConversionIndexList = std::vector<ConversionIndexEntry, LargeBlockAllocator<ConversionIndexEntry>>;

/// The parser kit. Made for one run: parse one TMATS file (ParseTmatsFile), then query the file and
/// one stream at a time; Reset (or destruction) deletes every temporary file of the kit. The kit's
/// files live in the working folder and carry the instance number, so two kits with different
/// numbers never share files. Messages go to the log stream of the parse (none: silent); questions
/// and the cancel poll go to the owner UserInteraction of the parse (null: silent, never cancelled).
class TranslatorSdk {
public:
    explicit TranslatorSdk(int instance = 1);
    ~TranslatorSdk();
    TranslatorSdk(const TranslatorSdk&) = delete;
    TranslatorSdk& operator=(const TranslatorSdk&) = delete;

    /// Sets every member to its initial value and makes the file names of |instance|.
    void Init(int instance);
    /// Releases everything a parse and the current stream made and deletes the kit's temporary files.
    void Reset();
    /// C-group COM commands are left out of the next parse's C group files when set.
    void SetDropConversionComments(bool drop) { dropConversionComments_ = drop; }

    // ---- The split ----
    /// Splits the TMATS file at |path| into the kit's temporary files and reads the stream list, the
    /// edition and the general comment. False when a parse was made since the last reset, the file
    /// cannot be read ("Unable To Open TMATS File" to |owner|), the user cancelled or a later step
    /// failed. |progress| (when set) becomes the kit's progress callback.
    [[nodiscard]] bool ParseTmatsFile(UserInteraction* owner, FileStream* log, const std::string& path,
                                      SdkProgressCallback progress = nullptr);
    /// The name (without its folder) of the file the last parse read; empty before one.
    [[nodiscard]] const std::string& ParsedFileName() const { return parsedFileName_; }

    // ---- The parsed file ----
    [[nodiscard]] int GetNumberOfPcmStreams() const { return static_cast<int>(dataLinkNames_.size()); }
    /// The P group number of PCM stream |stream| (the streams of the P groups come first, in group
    /// order); 0 when |stream| is not one of them.
    [[nodiscard]] int PcmGroupOfStream(int stream) const;
    /// The stream of P group |group|; 0 when that group is no stream (no such group, or no DLN).
    [[nodiscard]] int StreamOfPcmGroup(int group) const;
    [[nodiscard]] bool IsCurrentStream1553() const { return stream1553_; }
    /// The data link name of stream |stream| (from 1); empty when out of range.
    [[nodiscard]] std::string GetDataLinkName(int stream) const;
    /// The 1-based number of the first stream whose name equals |name| without regard to case; 0 when none.
    [[nodiscard]] int GetDataLinkNumber(std::string_view name) const;
    /// "106-" and the last two digits of the edition year ("106-05", "106-99").
    [[nodiscard]] std::string FormatIrigVersion() const;
    [[nodiscard]] int IrigYear() const { return irigYear_; }
    [[nodiscard]] const std::string& GeneralComment() const { return generalComment_; }
    [[nodiscard]] bool IsActive() const { return active_; }

    // ---- Temporary files ----
    /// The group file of |letter| and |group| (G and H: always number 1), read and indexed; null for
    /// C and D (they have no group files) and when the file does not exist.
    [[nodiscard]] std::unique_ptr<SdkCommandFile> OpenGroupFile(char letter, int group);
    /// The group numbers of |letter| the split wrote a group file for, ascending (G and H: 1).
    [[nodiscard]] const std::set<int>& GroupNumbers(char letter) const;
    /// The group of |letter| (the lowest of the numbers the split wrote, gaps allowed) whose command
    /// prefix + |code| has the value |value| exactly; |prefixOut| (may be null) gets its prefix ("P-3\").
    /// G and H: the file of number 1 without a lookup. Null for C, D, an empty code or value. The
    /// groups of a letter are indexed by |code| on its first lookup, so each lookup reads one file.
    [[nodiscard]] std::unique_ptr<SdkCommandFile> OpenDataLinkGroupFile(char letter, std::string* prefixOut,
                                                                        std::string_view code, std::string_view value);
    /// The M group (the lowest number) whose BB\DLN or one of whose SI\DLN-k equals |dataLinkName|
    /// without regard to case; indexed on the first lookup like OpenDataLinkGroupFile.
    [[nodiscard]] std::unique_ptr<SdkCommandFile> OpenMultiplexGroupFile(std::string_view dataLinkName);
    /// The measurement file of measurement number |measurement| (read once, held by the kit until the
    /// reset); null when that file does not exist.
    [[nodiscard]] const SdkCommandFile* SelectMeasurementBucket(long measurement);
    /// The name of a temporary file of this kit (no folder): "%dVexaTSDK_%c.%d" and the others.
    [[nodiscard]] std::string GroupFileName(char letter, int group) const;
    [[nodiscard]] std::string MeasurementFileName(long bucket) const;
    [[nodiscard]] std::string ConversionBucketFileName(long bucket) const;
    [[nodiscard]] std::string BGroupFileName() const;
    [[nodiscard]] std::string DGroupFileName() const;
    [[nodiscard]] std::string WarningFileName() const;
    [[nodiscard]] std::string AllFilesPattern() const;
    /// The names of the kit's temporary files, sorted: those kept in memory and those in the working folder.
    [[nodiscard]] std::vector<std::string> TemporaryFileNames() const;
    /// The bytes of temporary file |name| as it would be written (kept in memory or read from the working
    /// folder); nullopt when the kit has no such file.
    [[nodiscard]] std::optional<std::string> TemporaryFileText(const std::string& name) const;

    // ---- C group bucket files ----
    /// Makes the bucket file of C group |group| the kit's open bucket; true when it could be read.
    [[nodiscard]] bool SelectConversionBucket(long group);
    /// The open C group bucket file (null when none).
    [[nodiscard]] const SdkCommandFile* OpenConversionBucketFile() const { return openConversionBucket_.get(); }
    void CloseConversionBucket();

    // ---- Range checks ----
    [[nodiscard]] bool IsValidWordPosition(int w) const { return w >= 1 && w <= wordsPerMinorFrame_; }
    [[nodiscard]] bool IsValidFrameNumber(int f) const { return f >= 1 && f <= minorFramesPerMajorFrame_; }
    [[nodiscard]] bool IsValidMeasurementNumber(int m) const { return m >= 1 && m <= measurementCount_; }

    // ---- Progress and messages ----
    /// Formats the text once and hands it to the progress callback; nothing without a callback.
    void Progress(const char* format, ...) __attribute__((format(printf, 2, 3)));
    /// With null: the command reader's warnings start going to the kit's warning file. With a log:
    /// what was captured is copied into |log|, the warning file deleted, and the reader's warnings
    /// go to message boxes again.
    void CopyParseMessagesToLog(FileStream* log);
    /// false: the log is set aside (nothing is written); true: it is set back.
    void SuspendLog(bool restore);
    /// Writes a formatted message to the log, when one is set; each format at most
    /// kSdkMaxLogMessagesPerKind times per parse.
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    [[nodiscard]] TmatsReader& Reader() { return reader_; }
    [[nodiscard]] UserInteraction* Owner() const { return owner_; }
    /// Replaces the owner of the questions and cancel polls from now on (null: silent).
    void SetOwner(UserInteraction* owner) { owner_ = owner; }

    // ---- The current stream ----
    /// Makes stream |stream| (from 1; 0 or below: the user chooses) current: reads its P group into
    /// |info| (may be null) and builds its frame model. A stream whose data link is a B group is
    /// marked as a 1553 stream (true, no frame model). False with the reason in the log.
    [[nodiscard]] bool ParseTmatsPcmFormatInfo(int stream, PcmFormatInfo* info);
    /// The stream to process: 1 with one stream, 0 with none, else the user's choice (0: cancelled).
    [[nodiscard]] int SelectPcmStream();
    /// The ID counter of P group |stream|: 0 none, 1 the only one, else the user's choice (the
    /// counter's own number); with |checkSyncType| counters whose ISF2 is not "ID" are not offered.
    /// The user is asked once per stream and parse: the answer holds for every later reading of it.
    [[nodiscard]] int SelectIdCounter(int stream, bool checkSyncType);
    /// The measurement list of |dataLinkName| (0: none); |prefix| its D-group prefix ("D-1\"),
    /// |count| the number of measurements of the list chosen.
    [[nodiscard]] int SelectMeasurementList(const std::string& dataLinkName, std::string& prefix, int& count);
    /// The RF data source to process: its position among the G group's RF sources (DST beginning with
    /// "RF"), chosen by the user from their list; 0 when cancelled or there is none.
    [[nodiscard]] int SelectDataSource();
    [[nodiscard]] bool FindMeasurementGroup(const std::string& dataLinkName, std::string& prefix, int& group);
    [[nodiscard]] int ReadMeasurementCount(const std::string& prefix, const std::string& dataLinkName, int list);
    [[nodiscard]] int GetWordsPerMinorFrame() const { return wordsPerMinorFrame_; }
    [[nodiscard]] int GetMinorFramesPerMajorFrame() const { return minorFramesPerMajorFrame_; }
    [[nodiscard]] int GetFrameSyncWords() const { return frameSyncWords_; }
    [[nodiscard]] char GetStreamTransferOrder() const { return streamTransferOrder_; }
    [[nodiscard]] const std::string& GetStreamComment() const { return streamComment_; }
    /// Bits of word position |w| (16 for a 1553 stream; 0 when not valid).
    [[nodiscard]] int GetWordLength(int w) const;
    /// The subframe mark of |w|: 0 plain, -1 ID counter word, s subframe s; -2 out of range.
    [[nodiscard]] int GetWordPositionSubframe(int w) const;
    /// The cell (w, f); null when there is no cell map or either number is out of range.
    [[nodiscard]] SdkFrameCell* GetFrameCell(int w, int f);
    [[nodiscard]] const SdkFrameCell* GetFrameCell(int w, int f) const;
    [[nodiscard]] const std::vector<SdkSubframeInfo>& Subframes() const { return subframes_; }
    /// Appends a subframe (no name: "SF_n" with its number).
    bool AddSubframeDefinition(const std::string* name, int depth);
    /// True when |position| is a word position of the stream; else logs why the definition fails.
    bool CheckFrameWordPosition(const std::string& prefix, const std::string& code, int position, const char* kind,
                                const std::string& name);
    /// Releases the frame model, subframes and measurement records of the current stream.
    void FreeStreamModel();

    // ---- Measurements of the current stream ----
    /// Builds the measurements of the current stream once: the chosen measurement list's records and
    /// their places in the cell map; a measurement that cannot be placed is left out (see
    /// RefusedMeasurementName) and the next one is placed. -1 when refused (already built), when the
    /// measurements cannot be read (no measurement list, no bus set) or when the user cancelled; 1 when
    /// built, 0 when the last measurement was left out. |prefixOut| gets the D-group prefix, |comment|
    /// its COM, |countOut| the number of measurements.
    int InitMeasurements(const std::string& dataLinkName, std::string* prefixOut, std::string* comment, int* countOut);
    /// The measurements 1..n whose locations InitMeasurements read; those after were not reached (the
    /// user cancelled). 0 before the current stream's measurements are built.
    [[nodiscard]] int LocatedMeasurementCount() const { return locatedMeasurements_; }
    /// The name measurement |m| had before InitMeasurements refused its locations (its name is then
    /// empty); null when it was not refused.
    [[nodiscard]] const std::string* RefusedMeasurementName(int m) const;
    /// Places measurement |n| of list |list|: 1 placed (or nothing to do), 0 dropped, -1 not placed (a
    /// call out of turn, a command it needs missing or wrong, or the user cancelled). InitMeasurements
    /// leaves the measurement out on either and stops the stream only on a -1 after a cancel.
    int InitMeasurementLocationsFromTmats(const std::string& dataLinkName, const std::string& prefix, int list, int n,
                                          int reference);
    [[nodiscard]] int GetNumberOfMeasurements() const { return measurementCount_; }
    /// The record of measurement |m| (from 1); null when out of range.
    [[nodiscard]] const SdkMeasurementInfo* GetMeasurementRecord(int m) const;
    [[nodiscard]] int GetCellMeasurementCount(int w, int f) const;
    /// The |k|-th (from 0) measurement of cell (w, f); -1 when out of range.
    [[nodiscard]] int GetCellMeasurement(int w, int f, int k) const;
    /// True when cell (w, f) holds |m| with |fragment| (0: any fragment).
    [[nodiscard]] bool CellHasMeasurement(int m, int w, int f, int fragment) const;
    /// The cells holding |m|, frames ascending and words ascending within a frame; the count.
    int ListMeasurementCells(int m, std::vector<int>* words, std::vector<int>* frames) const;
    /// The number of the first record named |name| exactly; false (number 1) when none.
    bool FindMeasurementByName(std::string_view name, int& number) const;
    [[nodiscard]] std::string GetMeasurementNameByNumber(int m) const;
    /// Bits of |m| (for a word/frame measurement the longest of its locations); 0 when out of range.
    [[nodiscard]] int GetMeasurementWordLength(int m) const;
    [[nodiscard]] const std::string& GetMeasurementListName() const { return measurementListName_; }
    [[nodiscard]] const std::vector<std::string>& GetFilteredMeasurementNames() const
    {
        return filteredMeasurementNames_;
    }
    /// The filter/overwrite tag of each filtered measurement name, as the file gives it (SMF\MFOT-i of
    /// the group's list); none where it gives none.
    [[nodiscard]] const std::vector<std::optional<std::string>>& GetFilteredMeasurementTags() const
    {
        return filteredMeasurementTags_;
    }
    /// The 64-bit mask of |m| in cell (w, f): the fragment's for a fragmented measurement, the reaching
    /// fragment's for a word/frame one, the location's for one given location by location, else the
    /// record's. False when the cell does not hold |m|.
    bool GetCellBitMask(int m, int w, int f, uint64_t& mask) const;
    /// Reads the bit mask of |code| for measurement |n|: the word length of word position
    /// |wordPositionOrLength| when that is valid, else minus the value given; "FW" when missing.
    /// Answers the number of mask bits set (0 and outputs untouched for an invalid measurement);
    /// |fullWord| (when given) tells whether the mask is stated "FW".
    int ReadBitMask(const SdkCommandFile* file, const std::string& prefix, const std::string& code, int n,
                    int wordPositionOrLength, int& wordLength, uint32_t& maskHigh, uint32_t& maskLow,
                    bool* fullWord = nullptr);

    // ---- Measurement queries (numbers from 1; fragment 0 the whole measurement, 1..9 a fragment) ----
    /// False (with a log message naming |operation|) for a measurement out of range, a fragment out of
    /// range, or fragment 0 of a fragmented measurement; a measurement without fragments gets fragment 0.
    bool CheckMeasurementArguments(int m, int& fragment, const char* operation);
    /// The mask as '0'/'1' digits of the word length (all 64 outside 1..64), or upper-case hexadecimal
    /// digits of the word length rounded up to 4 bits ("" for 0 or less, all 16 above 64).
    [[nodiscard]] static std::string FormatBitMask(int wordLength, uint32_t maskHigh, uint32_t maskLow,
                                                   bool hexadecimal);
    [[nodiscard]] int GetNumberOfFragments(int m) const;
    /// The fragment of |m| in cell (w, f); 0 when none.
    [[nodiscard]] int GetFragmentAtCell(int w, int f, int m) const;
    /// The mask text of |m| (or its fragment); false when the arguments are refused.
    bool GetMeasurementBitMask(int m, int fragment, std::string& text, bool hexadecimal);
    bool IsMeasurementBitMaskAFullWord(int m, int fragment, bool report);
    /// The number of mask bits set; |high| and |low| the ends of the mask (see the numbering flag).
    int GetMeasurementBitMaskBitLocations(int m, int fragment, int& high, int& low, bool fromMostSignificant);
    /// The cells of one fragment of |m| counted in major-frame order with their serial word positions;
    /// with a cell (w, f) given its ordinal and position; the interval between occurrences (0 uneven).
    int CountMeasurementOccurrences(int m, int w, int f, int* ordinal, int* interval, int* position) const;
    /// Turns word-major cells into rows (word, first frame, frame interval, last frame).
    void CompressCellRuns(std::vector<int>& words, std::vector<int>& frames, std::vector<int>& intervals,
                          std::vector<int>& lastFrames) const;
    /// The cells of an unfragmented |m| as rows; with no list the number of cells. 0 when fragmented.
    int GetMeasurementCells(int m, std::vector<int>* words, std::vector<int>* firstFrames, std::vector<int>* intervals,
                            std::vector<int>* lastFrames) const;
    [[nodiscard]] int GetCellUserValue(int w, int f) const;
    int SetCellUserValue(int w, int f, int value);
    [[nodiscard]] int GetMeasurementParity(int m) const;
    [[nodiscard]] char GetMeasurementFilterTag(int m) const;
    [[nodiscard]] int GetMeasurementUserValue(int m, int k) const;
    int SetMeasurementUserValue(int m, int k, int value);
    [[nodiscard]] int GetMeasurementLocationType(int m) const;
    [[nodiscard]] char GetMeasurementTransferOrder(int m) const;
    [[nodiscard]] char GetParityTransferOrder(int m) const;
    /// The parity transfer order of |m| as the file gives it (MN2, "D" when it gives none).
    [[nodiscard]] std::string GetParityTransferOrderText(int m) const;
    /// True when the used fragments lie in consecutive word positions of the first one's frame.
    [[nodiscard]] bool AreFragmentsAdjacent(int m) const;
    [[nodiscard]] std::string GetMeasurementIdCounterName(int m) const;
    /// The numbers of the tagged-data measurements, in order (their tags: GetMeasurementRecord).
    [[nodiscard]] std::vector<int> GetTaggedDataMeasurements() const;
    /// For a tagged-data |m|: each given list (may be null) replaced by a copy of its tag numbers,
    /// tag bit masks or tag transfer orders; nothing for any other measurement.
    void GetTaggedDataFragments(int m, std::vector<uint16_t>* tags, std::vector<std::string>* masks,
                                std::vector<std::string>* transferOrders) const;
    /// The mask text copied into |buffer| of |size| bytes with its terminating zero; false when the
    /// arguments are refused or the text and its zero do not fit (logged).
    bool GetMeasurementBitMask(int m, int fragment, char* buffer, size_t size, bool hexadecimal);

    // ---- Asynchronous embedded formats (read by the parse; k counts a stream's formats from 0) ----
    /// Reads the formats of every PCM stream once; true unless the user cancelled.
    bool InitAsyncFormats();
    /// The formats stream |stream| declares; for 0 or less the sum over all streams.
    [[nodiscard]] int GetNumberOfAsyncFormats(int stream) const;
    /// The index among all formats of format |k| of |stream|; -1 when none.
    [[nodiscard]] int FindAsyncFormatIndex(int stream, int k) const;
    [[nodiscard]] std::string GetAsyncFormatDataLinkName(int stream, int k) const;
    /// The word positions of format |k| of |stream|, ascending; false when there are none.
    bool GetAsyncFormatWordPositions(int stream, int k, std::vector<int>& words) const;
    /// The word length (of the current stream's word position), mask and frame definitions of format
    /// |k| of |stream| at word |w|; false (outputs cleared) when the format has no such word.
    bool GetAsyncFormatLocation(int stream, int k, int w, int& wordLength, std::string& mask,
                                std::vector<AsyncFrameDefinition>& frames) const;
    /// k of the format of |stream| that occupies cell (w, f) of the current stream; -1 when none.
    [[nodiscard]] int FindAsyncFormatAtCell(int w, int f, int stream) const;
    /// True when some format carries the data link |name| (without regard to case).
    [[nodiscard]] bool IsAsyncDataLink(std::string_view name) const;
    [[nodiscard]] const std::vector<AsyncEmbeddedFormatInfo>& AsyncFormats() const { return asyncFormats_; }

    // ---- Measurements of a 1553 stream ----
    /// The bus data of location |location| (0..8) of |m|. |busAsBinaryDigits|: the bus number as the
    /// integer whose decimal digits are its binary digits (5 gives 101); |addressesAsStored|: the
    /// terminal address and subaddress as their TMATS binary text read as a decimal number (10101),
    /// else their value (21). False when refused or no bus measurement is held; true with nothing
    /// written for one without a name.
    bool Get1553MeasurementInfo(int m, int location, bool busAsBinaryDigits, bool addressesAsStored,
                                Sdk1553MeasurementInfo& out);
    /// The measurements whose terminal address and subaddress (their values) are these.
    [[nodiscard]] int Count1553Measurements(int terminalAddress, int subaddress);
    /// The number of the |n|-th (from 0) such measurement; 0 when there is none.
    [[nodiscard]] int Find1553Measurement(int n, int terminalAddress, int subaddress);
    /// The bus set of the B group whose DLN is |dataLink|, read from that group; null when none.
    [[nodiscard]] std::unique_ptr<BusSet1553> LoadDataLinkBusSet(const std::string& dataLink);
    /// The bus set of B group |group| (a number the split wrote); null when there is none.
    [[nodiscard]] std::unique_ptr<BusSet1553> LoadBusSetOfGroup(int group);
    /// The bus set of the current 1553 stream; null when none is held.
    [[nodiscard]] BusSet1553* GetBusSet() { return busSet_.get(); }

    /// The intervals of |m| (or its fragment); false when refused or not to be worked out. With
    /// |report| false nothing reaches the log.
    bool GetPcmMeasurementIntervals(bool report, int m, int fragment, SdkIntervals& out);
    /// The locations of |m| as rows (one when all six are known; else per word or per cell).
    bool GetPcmMeasurementLocations(bool report, int m, int fragment, std::vector<SdkIntervals>& rows);
    /// Works out the word and frame interval of a measurement in |subframe| from its cells.
    bool ComputeSubframeIntervals(const std::string& subframe, int index, int* wordIntervalOut, int* frameIntervalOut,
                                  int fragment);

    // ---- Subframes of the current stream ----
    [[nodiscard]] int FindSubframeWordPosition(std::string_view name, int first) const;
    [[nodiscard]] bool IsSubframeSupercommutated(std::string_view name) const;
    bool GetSubframeNameOfWord(std::string& name, int w) const;
    [[nodiscard]] int GetSubframeDepth(std::string_view name) const;
    [[nodiscard]] int GetSubframeLocationCount(std::string_view name) const;
    bool FindSubframeCell(std::string_view name, int location, int firstFrame, int& wordOut, int& frameOut) const;

    // ---- Conversion index ----
    /// Adds one C-n\DCN command to the index; false when its value is empty (true without a ':').
    bool AddConversionIndexEntry(std::string_view command);
    /// Makes the index's lookup by name and logs every name defined twice. The index is sorted by name
    /// (byte order) when it is first read in order.
    void IndexConversionNames();
    void ClearConversionIndex();
    /// Marks every conversion that a measurement (MN-... of a D group, or of a B group) names.
    void ValidateEuAssignments();
    /// The names of |names| that a measurement (MN-... of a D group, or of a B group), cut as the kit
    /// reads it, has.
    [[nodiscard]] std::unordered_set<std::string> MeasurementNamesAmong(const std::unordered_set<std::string>& names);
    /// DCN of C group |group| as the file gives it (not cut); empty when there is none.
    [[nodiscard]] std::string ConversionGroupName(unsigned group);
    /// The C group number of the conversion of |name|; 0 when none.
    [[nodiscard]] unsigned FindConversionGroup(std::string_view name) const;
    void MarkConversionUsed(std::string_view name);
    /// The name of C group |group|; false when there is none.
    [[nodiscard]] bool GetConversionName(unsigned group, std::string& name) const;
    [[nodiscard]] unsigned GetNumberOfConversionGroups() const { return highestConversionGroup_; }
    /// The index in name order (byte order; of equal names, the order defined).
    [[nodiscard]] const ConversionIndexList& ConversionIndex() const;
    /// True when |name| has a C group whose DCT is present and not "NON".
    [[nodiscard]] bool HasConversion(std::string_view name);
    /// The number of conversions no measurement named; their names appended to |names| (may be null),
    /// each marked used when |mark| is set.
    int GetUnassignedConversions(std::vector<std::string>* names, bool mark);
    /// The next conversion no measurement named, read, with its name and C group number; null at the
    /// end of the walk (the next call starts again from the first).
    [[nodiscard]] std::unique_ptr<EuConversionInfo> GetNextUnassignedEuInfo(std::string& name, unsigned& group,
                                                                            bool mark);
    /// The conversion of the measurement |name|; null when it has no C group.
    [[nodiscard]] std::unique_ptr<EuConversionInfo> GetMeasurementEUInfo(std::string_view name);
    /// The conversion of C group |group| and its name; null (logged for a number below 1) when none.
    [[nodiscard]] std::unique_ptr<EuConversionInfo> GetMeasurementEUInfoByIndex(std::string& name, long group);
    /// Reads C group |group| (the conversion of measurement |name|) into |record|.
    void ParseDataConversion(unsigned group, const std::string& name, EuConversionInfo& record);

private:
    struct SplitState;
    [[nodiscard]] bool CopyCommands(FileStream& tmats, SplitState& state);
    [[nodiscard]] bool CopyCommand(std::string_view command, size_t at, size_t lineEnd, SplitState& state);
    void ReadStreamList();
    void ReadEditionAndComment();
    void ReadRecorderDataLinks();
    [[nodiscard]] bool SplitMeasurementFiles();
    [[nodiscard]] bool KeepMeasurementFiles(SplitState& state);
    [[nodiscard]] bool WritePendingFiles(SplitState& state);
    void MarkUsedNames(const SdkCommandFile& file);
    [[nodiscard]] const ConversionIndexEntry* FindConversionEntry(std::string_view name) const;
    // Sorts the index by name once it is read in order, and makes its table again.
    void SortConversionIndex() const;
    // The table of the index's names in its present order; the entries whose name an earlier entry
    // has are appended to |repeats| (may be null). False, and no table, for an index too large.
    bool HashConversionNames(std::vector<uint32_t>* repeats) const;
    void WriteLog(const std::string& text);

    // Lookups in the kit's files: the value of prefix + code (null when missing or empty), cut to
    // |maxLength| (0: whole) with a log entry; the cut copy lives until the next cut lookup.
    const std::string* FindText(const SdkCommandFile* file, const std::string& prefix, const std::string& code,
                                int maxLength);
    std::string FindString(const SdkCommandFile* file, const std::string& prefix, const std::string& code,
                           int maxLength);
    // FindText as a view of the value in the file (for a value read at once); nullopt when FindText
    // gives null. Logs a cut as FindText does.
    std::optional<std::string_view> FindView(const SdkCommandFile* file, const std::string& prefix,
                                             const std::string& code, int maxLength);
    // The value as a decimal number (0 when missing or negative); true when the command is there.
    bool FindInt(const SdkCommandFile* file, const std::string& prefix, const std::string& code, int& value);
    int Choose(const char* caption, const char* prompt, const std::vector<std::string>& names,
               const char* cancelQuestion, const char* cancelCaption);

    // The format read.
    std::unique_ptr<SdkCommandFile> OpenStreamGroup(PcmFormatInfo& info, std::string& prefix, bool& is1553);
    bool ReadFormatAttributes(const SdkCommandFile& file, const std::string& prefix, PcmFormatInfo& info);
    void ReadTransmissionAttributes(const SdkCommandFile& file, const std::string& prefix, PcmFormatInfo& info);
    void ReadWordAttributes(const SdkCommandFile& file, const std::string& prefix, PcmFormatInfo& info);
    bool ReadWordsPerMinorFrame(const SdkCommandFile& file, const std::string& prefix);
    bool BuildFrameModel(const SdkCommandFile& file, const std::string& prefix, PcmFormatInfo& info);
    void ReadSyncAttributes(const SdkCommandFile& file, const std::string& prefix, PcmFormatInfo& info);
    bool ReadVariableWordLengths(const SdkCommandFile& file, const std::string& prefix, const PcmFormatInfo& info);
    void ReadIdCounter(const SdkCommandFile& file, const std::string& prefix, PcmFormatInfo& info);
    void ReadIdCounterFrames(const SdkCommandFile& file, const std::string& prefix, PcmFormatInfo& info);
    void ReadIdCounterInterval(const SdkCommandFile& file, const std::string& prefix, PcmFormatInfo& info);
    void ReadFormatComment(const SdkCommandFile& file, const std::string& prefix, PcmFormatInfo& info);
    bool ParseSubframes(const SdkCommandFile& file, const std::string& prefix, int counterDepth, int q);
    void MarkSubframeWords(const SdkCommandFile& file, const std::string& prefix, const std::string& name, int q,
                           int m, int locations, const std::string& method);
    int ReadSubframeDepth(const SdkCommandFile& file, const std::string& prefix, const std::string& name, int q,
                          int m, int counterDepth);
    void NumberSubframeCells(int number, int locations, int depth);

    // The measurement records.
    bool ComputeMeasurementIntervals(int m, int fragment, SdkIntervals& out);
    bool AllocateMeasurements(int count);
    void SetMeasurementName(int index, std::string_view name);
    std::span<const uint32_t> CellsOfMeasurement(int m) const;
    void SetParityCode(std::optional<std::string_view> text, int index);
    /// Sets the tag of record |index| from |code|; answers the value the file gives (null for none).
    const std::string* ReadFilterOverwriteTag(const SdkCommandFile* file, int index, const std::string& prefix,
                                              const std::string& code);
    void ReadFilteredNames(const std::string& prefix, int list);
    uint8_t ReadLocationType(const SdkCommandFile* file, const std::string& prefix, int list, int n);
    bool ReadMeasurementRecord(const std::string& prefix, int list, int n);
    bool InitMeasurementNamesFromTmats(const std::string& dataLinkName, std::string& prefix, int& list,
                                       std::string* comment, int& count);
    int InitBusMeasurements(const std::string& dataLinkName, int& count);
    void ReadAsyncFormats(const SdkCommandFile& file, int stream);
    bool AllocateAsyncFormats(int stream, int count);
    int ReadAsyncWordPosition(const SdkCommandFile& file, const std::string& prefix, int n, int m);
    bool CheckAsyncWordPosition(int w, const std::string& dataLinkName);
    void ReadAsyncLocation(const SdkCommandFile& file, const std::string& prefix, int w, int n, int m,
                           AsyncEmbeddedFormatInfo& format);
    const BusMeasurement1553* BusMeasurementOf(int m) const;

    // The placement of one measurement.
    struct Placement {
        const std::string& dataLinkName;
        const std::string& prefix;
        int list;
        int n;
        int reference;
        const SdkCommandFile* file;
    };
    bool AddCellLocation(int w, int f, int reference, int fragment);
    void AddLocationAllFrames(int w, int reference, int locationNumber, int fragment);
    void SetLocationFields(int n, int startWord, int wordInterval, int endWord, int startFrame, int frameInterval,
                           int endFrame);
    bool IsMinorFrameWord(const std::string& dataLinkName, int w, bool idCounterAllowed, const std::string& message);
    bool CheckFragmentNumber(const std::string& name, const std::string& prefix, const std::string& code, int fragments,
                             int position);
    void DeriveWordInterval(int n);
    int MissingCommand(const std::string& prefix, const std::string& code, const std::string& name, int result);
    int PlaceMainFrame(const Placement& p);
    int PlaceSupercommutated(const Placement& p);
    int PlaceSupercommutatedByInterval(const Placement& p, int count);
    int PlaceSupercommutatedEvery(const Placement& p, int count);
    int PlaceWordFrame(const Placement& p);
    int ReadWordFrameFragment(const Placement& p, int m, int e, int fragments, SdkWordFrameLocation& location);
    bool ApplyWordFrameLocations(int index, int reference);
    int PlaceTaggedData(const Placement& p);
    int SubframeNumber(std::string_view name) const;
    std::vector<int> WordsOfSubframe(int number) const;
    int SubframeNotDefined(const Placement& p, const std::string& subframe);
    void SetSubframeLocationFields(int n, int w, int location, int depth);
    bool CheckSubframeFrameNumber(const std::string& name, const std::string& prefix, const std::string& code,
                                  const std::string& subframe, int depth, int location);
    bool AddAtSubframeLocation(int subframe, int location, int reference, int fragment, int& wordOut, int& frameOut);
    std::string MeasurementLabel(int n) const;
    bool AddSubframeIntervalLocations(const std::string& subframe, int n, int count, int firstWord, int firstLocation,
                                      int interval, int reference);
    bool AddSubframeEveryLocation(const std::string& subframe, int w, int location, int reference, int fragment, int n,
                                  int k, int count);
    bool AddSubframeMeasurement(const std::string& prefix, const std::string& code, const std::string& name,
                                const std::string& subframe, int location, int n, int reference);
    int PlaceSubframe(const Placement& p);
    int PlaceSubframeSupercommutated(const Placement& p);
    bool DefineFragment(const std::string& prefix, const std::string& code, int k, int n, const SdkFragmentInfo& entry,
                        const std::string& subframe);
    int ReadFragmentCount(const Placement& p, const char* group, int& count);
    int PlaceMainFrameFragments(const Placement& p);
    int PlaceMainFrameFragmentsEvery(const Placement& p, int count, std::vector<bool>& defined);
    int PlaceMainFrameFragmentsByInterval(const Placement& p, int count, std::vector<bool>& defined);
    int PlaceSubframeFragments(const Placement& p);
    int PlaceSubframeFragmentLocations(const Placement& p, int s, int count, const std::string& subframe, int& word);

    int instance_ = 1;
    std::string generalComment_;
    TmatsReader reader_;
    UserInteraction* owner_ = nullptr;
    FileStream* log_ = nullptr;
    FileStream* suspendedLog_ = nullptr;
    std::unordered_map<std::string, int> logCounts_;  // format -> times met in this parse
    SdkProgressCallback progress_;
    bool dropConversionComments_ = false;
    int irigYear_ = kSdkDefaultIrigYear;
    bool active_ = false;
    std::string parsedFileName_;
    std::vector<std::string> dataLinkNames_;
    // The group numbers the split wrote a file for, per letter A..Z; and the lookup indexes built
    // from them: (letter and code) -> value -> lowest group number ("M" + "" for the M groups' links).
    std::array<std::set<int>, 26> groupNumbers_;
    std::vector<int> pcmStreamGroups_;  // the P group number of each P group's stream (index stream - 1)
    std::vector<int> measurementGroups_;  // the D group numbers with a DLN, ascending; read on first use
    bool measurementGroupsRead_ = false;
    // The ID counter the user chose, by stream and sync type check, until the next parse or reset: the
    // asynchronous formats and the export read a stream again, and a second answer could differ.
    std::map<std::pair<int, bool>, int> chosenIdCounters_;
    std::map<std::string, std::unordered_map<std::string, int>> groupKeyIndex_;

    // The measurement files: the one held open and the highest file number the split wrote.
    // Each measurement file is read once and kept until the reset: every stream's D group is spread
    // over all of them, so reading them again for each stream would cost the whole D group per stream.
    std::unordered_map<long, std::unique_ptr<SdkCommandFile>> measurementFiles_;
    // Where the measurement files' indexes are made (they hold all of the D groups' commands).
    std::shared_ptr<SdkIndexMemory> measurementIndexMemory_;
    // The temporary files as the split made them when it read without substitutions, by name: kept in
    // memory instead of written, as their path and their stretches of one of the split's texts (a large
    // file makes thousands of them, and writing and deleting them cost more than the parse itself).
    struct KeptText {
        std::string path;
        std::shared_ptr<const std::string> text;
        std::vector<SdkCommandFile::Run> runs;
        size_t commands = 0;
    };
    std::shared_ptr<const std::string> groupText_;
    std::unordered_map<std::string, KeptText> keptTexts_;
    // The leading bytes of the kept text that are the parsed file's own: the line ends after their
    // commands may be CR LF, where a written file has LF.
    size_t keptFileBytes_ = 0;
    // The bytes of a kept file as they would be written.
    [[nodiscard]] std::string KeptBytes(const KeptText& file) const;
    // The temporary file |name|: kept (read through the reader when it has substitutions by now) or
    // read from the working folder; null when it exists in neither.
    [[nodiscard]] std::unique_ptr<SdkCommandFile> OpenTemporaryFile(const std::string& name);
    void KeepText(const std::string& name, std::shared_ptr<const std::string> text,
                  std::vector<SdkCommandFile::Run> runs, size_t commands);
    std::set<long> measurementFileNumbers_;  // the measurement files the split wrote
    long dCommandCount_ = 0;                 // the D-group commands the split spread over them

    // The conversion index.
    unsigned highestConversionGroup_ = 0;
    // In the order defined until read in order (sorted then, in place: the index and its table change
    // under const reads, as the number table below is filled).
    mutable ConversionIndexList conversionIndex_;
    mutable bool conversionSorted_ = true;
    // Open addressing over the index's names, each slot 1 + the index of the first entry of its name
    // (0: empty) beside high bits of the name's hash; the size is a power of two.
    struct NameSlot {
        uint32_t tag = 0;
        uint32_t entry = 0;
    };
    mutable std::vector<NameSlot, LargeBlockAllocator<NameSlot>> conversionByName_;
    mutable std::map<unsigned, std::string> conversionNumberTable_;  // filled on the first lookup by number
    int conversionIndexCursor_ = 0;
    std::unique_ptr<SdkCommandFile> openConversionBucket_;
    long openConversionBucketNumber_ = 0;
    bool conversionBucketTried_ = false;

    // The current stream.
    bool stream1553_ = false;
    int wordsPerMinorFrame_ = 0;
    int minorFramesPerMajorFrame_ = 0;
    int measurementCount_ = 0;
    std::vector<SdkWordPosition> wordPositions_;       // entries 0..W; entry 0 unused
    std::vector<SdkFrameCell> cells_;                  // frame by frame, W cells each
    std::vector<uint16_t> cellAsyncFormats_;           // parallel to cells_
    std::vector<SdkSubframeInfo> subframes_;
    // Tens of megabytes for a large stream: in large pages, filled without a fault per small page.
    using MeasurementRecords = std::vector<SdkMeasurementInfo, LargeBlockAllocator<SdkMeasurementInfo>>;
    MeasurementRecords measurements_;
    // The last stream's records and cells, kept by FreeStreamModel for the next stream's: their names'
    // and lists' room is taken again instead of a small allocation per measurement and cell (a converter
    // makes every stream current in turn). Reset frees them.
    MeasurementRecords spareMeasurements_;
    std::vector<SdkFrameCell> spareCells_;
    // Named records: name -> the record's index, over the names the records hold.
    struct SameName {
        bool operator()(std::string_view a, std::string_view b) const { return a == b; }
    };
    NameTable<SameName> measurementByName_;
    // The cells of each measurement (cell indexes, frame by frame), made on the first cell query.
    // Every measurement's cells in one list, measurement by measurement: those of measurement m are
    // [cellsStart_[m], cellsStart_[m + 1]).
    mutable std::vector<uint32_t> cellsByMeasurement_;
    mutable std::vector<size_t> cellsStart_;
    // The word and frame numbers ComputeMeasurementIntervals lists, kept between calls for their room.
    std::vector<uint16_t> intervalWords_;
    std::vector<uint16_t> intervalFrames_;
    mutable bool cellsByMeasurementValid_ = false;
    int frameSyncWords_ = 0;
    char streamTransferOrder_ = 0;
    std::string streamComment_;
    bool measurementsInitialised_ = false;
    int locatedMeasurements_ = 0;
    // The measurements of the current stream whose placement was refused, with the names they had.
    std::vector<std::pair<int, std::string>> refusedMeasurements_;
    // Set once the user cancelled while the measurements were placed: a placement that gave up for
    // that stops the stream; one that gave up for its own commands refuses only that measurement.
    bool placementCancelled_ = false;
    bool PlacementCancelled();
    int busGroupNumber_ = 0;                           // the B group of a 1553 stream
    std::unique_ptr<BusSet1553> busSet_;               // its buses, once its measurements are built
    // The asynchronous embedded formats of every stream, in reading order, and the number each
    // stream declares (index stream - 1).
    std::vector<AsyncEmbeddedFormatInfo> asyncFormats_;
    std::vector<uint16_t> asyncFormatCounts_;
    bool asyncFormatsRead_ = false;
    std::string measurementListName_;
    std::vector<std::string> filteredMeasurementNames_;
    std::vector<std::optional<std::string>> filteredMeasurementTags_;  // one per name
    std::string lookupBuffer_;                         // a value cut to its maximum length
};

}  // namespace vexa
