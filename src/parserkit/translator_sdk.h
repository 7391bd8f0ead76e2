// src/parserkit/translator_sdk.h: the parser kit: one TMATS file split into temporary files and queried stream by stream.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/tmats_reader.h"
#include "parserkit/sdk_command_file.h"
#include "parserkit/sdk_stream_model.h"
#include "platform/file_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

/// Measurement numbers and C group numbers share one temporary file per this many numbers.
inline constexpr int kSdkBucketSize = 20;
/// The IRIG 106 edition a file without G\106 is taken as.
inline constexpr int kSdkDefaultIrigYear = 2011;
/// Names (data link, measurement, conversion) are cut to this many characters.
inline constexpr int kSdkMaxNameLength = 32;
/// Each kind of log message is written at most this many times per parse; the rest are counted.
inline constexpr int kSdkMaxLogMessagesPerKind = 20;

/// Receives the kit's progress texts (finished plain text, never a format) with the owner of the parse.
using SdkProgressCallback = std::function<void(UserInteraction* owner, const std::string& text)>;

/// atoi kept inside the int range.
[[nodiscard]] int SdkDecimal(const std::string& text);

/// One entry of the index of C groups by measurement name (one per C-n\DCN command).
struct ConversionIndexEntry {
    std::string name;        // the DCN value, cut to kSdkMaxNameLength characters
    unsigned groupNumber = 0;
    bool used = false;       // a measurement names it, or a client has taken it
};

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

    // ---- The parsed file ----
    [[nodiscard]] int GetNumberOfPcmStreams() const { return static_cast<int>(dataLinkNames_.size()); }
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
    /// The group of |letter| (numbers 1, 2, ... up to the first missing one) whose command prefix +
    /// |code| has the value |value| exactly; |prefixOut| (may be null) gets its prefix ("P-3\").
    /// G and H: the file of number 1 without a lookup. Null for C, D, an empty code or value.
    [[nodiscard]] std::unique_ptr<SdkCommandFile> OpenDataLinkGroupFile(char letter, std::string* prefixOut,
                                                                        std::string_view code, std::string_view value);
    /// The M group whose BB\DLN or one of whose SI\DLN-k equals |dataLinkName| without regard to case.
    [[nodiscard]] std::unique_ptr<SdkCommandFile> OpenMultiplexGroupFile(std::string_view dataLinkName);
    /// The measurement file of measurement number |measurement| (held by the kit until another is
    /// selected); null when that file does not exist.
    [[nodiscard]] const SdkCommandFile* SelectMeasurementBucket(long measurement);
    /// The name of a temporary file of this kit (no folder): "%dVexaTSDK_%c.%d" and the others.
    [[nodiscard]] std::string GroupFileName(char letter, int group) const;
    [[nodiscard]] std::string MeasurementFileName(long bucket) const;
    [[nodiscard]] std::string ConversionBucketFileName(long bucket) const;
    [[nodiscard]] std::string BGroupFileName() const;
    [[nodiscard]] std::string DGroupFileName() const;
    [[nodiscard]] std::string WarningFileName() const;
    [[nodiscard]] std::string AllFilesPattern() const;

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

    // ---- The current stream ----
    /// Makes stream |stream| (from 1; 0 or below: the user chooses) current: reads its P group into
    /// |info| (may be null) and builds its frame model. A stream whose data link is a B group is
    /// marked as a 1553 stream (true, no frame model). False with the reason in the log.
    [[nodiscard]] bool ParseTmatsPcmFormatInfo(int stream, PcmFormatInfo* info);
    /// The stream to process: 1 with one stream, 0 with none, else the user's choice (0: cancelled).
    [[nodiscard]] int SelectPcmStream();
    /// The ID counter of P group |stream|: 0 none, 1 the only one, else the user's choice (the
    /// counter's own number); with |checkSyncType| counters whose ISF2 is not "ID" are not offered.
    [[nodiscard]] int SelectIdCounter(int stream, bool checkSyncType);
    /// The measurement list of |dataLinkName| (0: none); |prefix| its D-group prefix ("D-1\"),
    /// |count| the number of measurements of the list chosen.
    [[nodiscard]] int SelectMeasurementList(const std::string& dataLinkName, std::string& prefix, int& count);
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

    // ---- Conversion index ----
    /// Adds one C-n\DCN command to the index; false when its value is empty (true without a ':').
    bool AddConversionIndexEntry(std::string_view command);
    /// Sorts the index by name (byte order) and logs every name defined twice.
    void SortConversionIndex();
    void ClearConversionIndex();
    /// Marks every conversion that a measurement (MN-... of a D group, or of a B group) names.
    void ValidateEuAssignments();
    /// The C group number of the conversion of |name|; 0 when none.
    [[nodiscard]] unsigned FindConversionGroup(std::string_view name) const;
    void MarkConversionUsed(std::string_view name);
    /// The name of C group |group|; false when there is none.
    [[nodiscard]] bool GetConversionName(unsigned group, std::string& name) const;
    [[nodiscard]] unsigned GetNumberOfConversionGroups() const { return highestConversionGroup_; }
    [[nodiscard]] const std::vector<ConversionIndexEntry>& ConversionIndex() const { return conversionIndex_; }

private:
    struct SplitState;
    [[nodiscard]] bool CopyCommands(FileStream& tmats, SplitState& state);
    [[nodiscard]] bool CopyCommand(const std::string& command, SplitState& state);
    void ReadStreamList();
    void ReadEditionAndComment();
    void ReadRecorderDataLinks();
    [[nodiscard]] bool SplitMeasurementFiles();
    void MarkUsedNames(const SdkCommandFile& file);
    [[nodiscard]] const ConversionIndexEntry* FindConversionEntry(std::string_view name) const;
    void WriteLog(const std::string& text);

    // Lookups in the kit's files: the value of prefix + code (null when missing or empty), cut to
    // |maxLength| (0: whole) with a log entry; the cut copy lives until the next cut lookup.
    const std::string* FindText(const SdkCommandFile* file, const std::string& prefix, const std::string& code,
                                int maxLength);
    std::string FindString(const SdkCommandFile* file, const std::string& prefix, const std::string& code,
                           int maxLength);
    // The value as a decimal number (0 when missing or negative); true when the command is there.
    bool FindInt(const SdkCommandFile* file, const std::string& prefix, const std::string& code, int& value);
    int Choose(const char* prompt, const std::vector<std::string>& names, const char* cancelQuestion,
               const char* cancelCaption);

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
    std::vector<std::string> dataLinkNames_;

    // The measurement files: the one held open and the highest file number the split wrote.
    long openMeasurementFileNumber_ = -1;
    std::unique_ptr<SdkCommandFile> openMeasurementFile_;
    long highestMeasurementFile_ = -1;

    // The conversion index.
    unsigned highestConversionGroup_ = 0;
    std::vector<ConversionIndexEntry> conversionIndex_;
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
    std::vector<SdkMeasurementInfo> measurements_;
    int frameSyncWords_ = 0;
    char streamTransferOrder_ = 0;
    std::string streamComment_;
    bool measurementsInitialised_ = false;
    int busGroupNumber_ = 0;                           // the B group of a 1553 stream
    std::string measurementListName_;
    std::vector<std::string> filteredMeasurementNames_;
    std::string lookupBuffer_;                         // a value cut to its maximum length
};

}  // namespace vexa
