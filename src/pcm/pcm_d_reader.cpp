// src/pcm/pcm_d_reader.cpp: the D group reader: split into chunk files, lists, measurement attributes and placement.
#include <algorithm>
#include <cctype>
#include <climits>
#include <set>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>

#include "document/app_globals.h"
#include "document/data_links.h"
#include "document/error_log.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "document/progress_pacing.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_d_group.h"
#include "pcm/tagged_data.h"
#include "pcm/word_frame_lists.h"
#include "platform/text_format.h"

namespace vexa {

namespace {

constexpr int kCaptionErrorReadingMeasurement = 89;
constexpr int kCaptionIllegalListCount = 90;
constexpr int kCaptionUnableToInitialize = 95;

constexpr int kMsgNoMeasurementGroup = -145;
constexpr int kMsgIllegalListCount = 237;
constexpr int kMsgNoListCount = 238;
constexpr int kMsgNoListName = 239;
constexpr int kMsgNoMeasurementCount = 240;
constexpr int kMsgNoLocationType = 241;
constexpr int kMsgUnknownLocationType = 264;
constexpr int kMsgNoCommentFile = 265;
constexpr int kMsgLoadFailed = 266;
constexpr int kMsgAlreadyInCell = 275;
constexpr int kMsgIllegalFwp = 276;
constexpr int kMsgWrongFwpType = 277;
constexpr int kMsgNoMeasurementName = 278;
constexpr int kMsgDuplicateName = 281;
constexpr int kMsgWordFrameTooEarly = 283;

constexpr int kStatusPartText = 2;
constexpr int kMaxTypeLength = 4;

// Edition gates of the D group.

[[nodiscard]] std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The state of one LoadMeasurementGroup.
struct DRead {
    DRead(UserInteraction* ui, PcmStream& s) : owner(ui), stream(s) {}
    UserInteraction* owner = nullptr;
    PcmStream& stream;
    int edition = 0;
    int d = 0;
    std::string prefix;                        // "D-d\"
    FileStream chunk;
    long chunkNumber = -1;
    FileStream tagged;
    int tagCounter = 0;
    int list = 0;                              // the list and measurement being read, for the status
    int measurement = 0;
    bool problems = false;
    bool abort = false;
    std::unordered_set<std::string> namesRead;  // upper case: names that may already be placed
};

// The commands of the chunk file being read, by upper-case code (prefix included): the first
// non-empty value of each. A measurement asks for many codes that are often missing, and a search of
// the file for each would read the whole chunk every time.
struct ChunkIndex {
    const FileStream* file = nullptr;  // the stream the index was built from; null: no index
    std::unordered_map<std::string, std::string> values;
};

ChunkIndex& ActiveChunkIndex()
{
    static ChunkIndex index;
    return index;
}

void DropChunkIndex()
{
    ActiveChunkIndex().file = nullptr;
    ActiveChunkIndex().values.clear();
}

void BuildChunkIndex(FileStream& file)
{
    DropChunkIndex();
    ChunkIndex& index = ActiveChunkIndex();
    std::rewind(file.Get());
    for (std::string command; !(command = Reader().ReadCommand(file)).empty();) {
        const size_t colon = command.find(':');
        if (colon == std::string::npos)
            continue;
        size_t end = command.size();
        if (command[end - 1] == ';')
            --end;
        if (end > colon + 1)
            (void)index.values.try_emplace(Upper(command.substr(0, colon)), command.substr(colon + 1, end - colon - 1));
    }
    std::rewind(file.Get());
    index.file = &file;
}

[[nodiscard]] bool OpenChunk(DRead& r, long number)
{
    DropChunkIndex();
    r.chunk.Close();
    r.chunkNumber = number;
    r.chunk = OpenWorkFile(kWorkFileMeasurementChunk, "r", number, r.d);
    if (r.chunk)
        BuildChunkIndex(r.chunk);
    return static_cast<bool>(r.chunk);
}

void Log(const DRead& r, int messageNo, int captionNo, const auto&... args)
{
    WriteMessageToFile(r.owner, kErrorLogName, messageNo, captionNo, args...);
}

// ---- Splitting ---------------------------------------------------------------------------------------

// The chunk files written by one split, so that exactly those are deleted.
std::set<long>& ChunksWritten()
{
    static std::set<long> chunks;
    return chunks;
}

void DeleteChunks(UserInteraction* owner, int d)
{
    for (long chunk : ChunksWritten())
        (void)DeleteWorkFiles(owner, kWorkFileMeasurementChunk, chunk, d);
    ChunksWritten().clear();
    // Chunks left by an earlier run that ended without its clean-up.
    DeleteMeasurementChunkFiles(owner, d);
}

[[nodiscard]] bool IsFilterStatement(const std::string& command)
{
    std::string code;
    TmatsReader::SplitCommand(command, nullptr, &code, nullptr);
    return code.size() >= 4 && ::strncasecmp(code.c_str(), "SMF\\", 4) == 0;
}

// Appends |command| to chunk file |number|, switching the current chunk when needed.
[[nodiscard]] bool WriteToChunk(FileStream& current, long& currentNumber, long number, int d,
                                const std::string& command)
{
    if (number != currentNumber || !current) {
        if (current && !current.Close())
            return false;
        current = OpenWorkFile(kWorkFileMeasurementChunk, "a", number, d);
        currentNumber = number;
        ChunksWritten().insert(number);
        if (!current)
            return false;
    }
    return current.WriteLine(command);
}

[[nodiscard]] long FileLength(FileStream& file)
{
    FILE* stream = file.Get();
    if (::fseeko(stream, 0, SEEK_END) != 0)
        return 0;
    const long length = static_cast<long>(::ftello(stream));
    std::rewind(stream);
    return length;
}

[[nodiscard]] bool SplitCommands(UserInteraction* owner, FileStream& source, int d, int edition)
{
    const long length = FileLength(source);
    FileStream filter;
    if (HasFilterStatements(edition) && !(filter = OpenWorkFile(kWorkFileMeasurementFilter, "w", d)))
        return false;
    FileStream current;
    long currentNumber = -1;
    int shownPercent = -1;
    for (;;) {
        if (CancelRequested(owner))
            return false;
        const std::string command = Reader().ReadCommand(source);
        if (command.empty())
            break;
        bool written = false;
        if (filter && IsFilterStatement(command)) {
            written = filter.WriteLine(command);
        } else {
            int second = 0;
            (void)TmatsReader::ParseCode(command, nullptr, nullptr, nullptr, &second);
            written = WriteToChunk(current, currentNumber, std::max(second, 0) / kMeasurementsPerChunk, d, command);
        }
        if (!written)
            return false;
        const int percent = length > 0 ? static_cast<int>(::ftello(source.Get()) * 100 / length) : 100;
        if (percent != shownPercent)
            SetProgress(owner, shownPercent = percent);
    }
    return current.Close() && filter.Close();
}

// ---- One measurement ---------------------------------------------------------------------------------

// The value of |code|, cut to |limit| characters (0: whole); false when it is missing or empty.
[[nodiscard]] bool FindText(DRead& r, const std::string& code, int limit, std::string& value)
{
    return FindMeasurementText(r.owner, r.chunk, r.prefix, code, limit, value);
}

[[nodiscard]] std::string TextOr(DRead& r, const std::string& code, int limit, const char* fallback)
{
    std::string value;
    return FindText(r, code, limit, value) ? value : std::string(fallback);
}

// Steps MN .. MFOT; false when the measurement is passed over.
[[nodiscard]] bool ReadAttributes(DRead& r, MeasurementLocation& record, int n, int m)
{
    const std::string nameCode = FormatText("MN-%d-%d", n, m);
    if (!FindText(r, nameCode, kMaxNameLength, record.name)) {
        Log(r, kMsgNoMeasurementName, kCaptionErrorReadingMeasurement, r.prefix, nameCode);
        return false;
    }
    // A name met for the first time cannot be placed yet; only repeated names need the grid walk.
    if (!r.namesRead.insert(Upper(record.name)).second &&
        FindNextLocation(record.name.c_str(), nullptr, nullptr, nullptr, 0) != nullptr) {
        Log(r, kMsgDuplicateName, kCaptionErrorReadingMeasurement, r.prefix, nameCode, record.name);
        r.problems = true;
        return false;
    }
    record.parity = TextOr(r, FormatText("MN1-%d-%d", n, m), 2, "DE");
    record.parityTransferOrder = TextOr(r, FormatText("MN2-%d-%d", n, m), 1, "D");
    record.measurementTransferOrder = TextOr(r, FormatText("MN3-%d-%d", n, m), 1, "D");
    record.filterOverwrite = HasFilterOverwrite(r.edition) ? TextOr(r, FormatText("MFOT-%d-%d", n, m), 1, "N") : "N";
    return true;
}

// Step LT; false when the reader is to stop (the No answer).
[[nodiscard]] bool ReadLocationType(DRead& r, MeasurementLocation& record, int n, int m)
{
    const std::string code = FormatText("LT-%d-%d", n, m);
    std::string type;
    if (FindText(r, code, kMaxTypeLength, type)) {
        record.locationType = Upper(type);
        return true;
    }
    const bool wordFrame = HasOnlyWordFrame(r.edition);
    const Answer answer = DisplayErrorMessage(r.owner, kMsgNoLocationType, kCaptionErrorReadingMeasurement,
                                              kButtonsYesNo | kIconQuestion, r.prefix, code, record.name,
                                              wordFrame ? "Word/Frame" : "Minor Word");
    // Only an explicit No stops the load; with no one to ask the type is corrected.
    if (answer == Answer::No) {
        r.abort = true;
        return false;
    }
    record.locationType = wordFrame ? "WDFR" : "MF";
    r.problems = true;
    return true;
}

void ReadTaggedData(DRead& r, const MeasurementLocation& record, int n, int m)
{
    ++r.tagCounter;
    int fragments = 0;
    (void)FindMeasurementInt(r.owner, r.chunk, r.prefix, FormatText("TD\\N-%d-%d", n, m), fragments);
    const std::string td1 = TextOr(r, FormatText("TD1-%d-%d", n, m), 0, "");
    (void)WriteTaggedDataKeys(r.tagged, r.prefix.c_str(), record.name, record.parity, record.parityTransferOrder,
                              record.measurementTransferOrder, fragments, td1, n, r.tagCounter);
    for (int i = 1; i <= fragments; ++i) {
        std::string fields[4];
        for (int k = 0; k < 4; ++k)
            fields[k] = TextOr(r, FormatText("TD%d-%d-%d-%d", k + 2, n, m, i), 0, "");
        if (fields[0].empty() && fields[1].empty() && fields[2].empty() && fields[3].empty())
            break;  // a count beyond the fragments written: nothing more to copy
        (void)WriteTagFragmentKeys(r.tagged, r.prefix.c_str(), fields[0], fields[1], fields[2], fields[3], n,
                                   r.tagCounter, i);
    }
}

void DispatchLocationType(DRead& r, MeasurementLocation& record, int n, int m)
{
    const std::string& type = record.locationType;
    const std::string code = FormatText("LT-%d-%d", n, m);
    if (type == "WDFR") {
        if (!HasWordFrameLocations(r.edition)) {
            Log(r, kMsgWordFrameTooEarly, kCaptionErrorReadingMeasurement, r.prefix, code, type, record.name,
                YearToIrigRev(r.edition));
            r.problems = true;
            return;
        }
        (void)LoadMeasurementLocations(r.owner, kErrorLogName, r.chunk, r.prefix, record, n, m, &r.problems, &r.abort);
        return;
    }
    if (type == "TD" && HasOnlyWordFrame(r.edition)) {
        if (r.tagged)
            ReadTaggedData(r, record, n, m);
        return;
    }
    static const char* const kOlderTypes[] = {"MF", "SF", "MFSC", "SFSC", "MFFR", "SFFR"};
    const bool older = std::any_of(std::begin(kOlderTypes), std::end(kOlderTypes),
                                   [&](const char* t) { return type == t; });
    if (older && !HasOnlyWordFrame(r.edition)) {
        LoadOlderLocationType(r.owner, r.chunk, r.prefix, record, n, m, r.problems, r.abort);
        return;
    }
    Log(r, kMsgUnknownLocationType, kCaptionErrorReadingMeasurement, record.name, r.prefix, code, type);
    r.problems = true;
}

void ReadMeasurement(DRead& r, int n, int m)
{
    MeasurementLocation record;
    if (!ReadAttributes(r, record, n, m) || !ReadLocationType(r, record, n, m))
        return;
    DispatchLocationType(r, record, n, m);
}

// ---- Lists -------------------------------------------------------------------------------------------

// The highest list number any command of chunk 0 names (every list command lies there).
[[nodiscard]] int HighestListNumber()
{
    int highest = 1;
    for (const auto& [code, value] : ActiveChunkIndex().values) {
        int list = 0;
        (void)TmatsReader::ParseCode(code, nullptr, nullptr, &list);
        highest = std::max(highest, list);
    }
    return highest;
}

// A count beyond what the file can hold is cut to |limit|, with a line in the log.
[[nodiscard]] int BoundedCount(DRead& r, const std::string& code, int count, int limit)
{
    if (count <= limit)
        return count;
    LogReaderNote(kErrorLogName, FormatText("%s%s is %d, but the measurement description holds no more than %d; "
                                            "only %d are read.",
                                            r.prefix.c_str(), code.c_str(), count, limit, limit));
    r.problems = true;
    return limit;
}

void ReadListCount(DRead& r)
{
    int count = 0;
    if (!FindMeasurementInt(r.owner, r.chunk, r.prefix, "ML\\N", count)) {
        Log(r, kMsgNoListCount, kCaptionVexaWarning);
        count = 1;
        r.problems = true;
    } else if (count < 1) {
        Log(r, kMsgIllegalListCount, kCaptionIllegalListCount, r.prefix, count);
        count = 1;
        r.problems = true;
    }
    r.stream.measurementListCount = BoundedCount(r, "ML\\N", count, HighestListNumber());
}

void CopyComment(DRead& r)
{
    std::string comment;
    if (!FindText(r, "COM", 0, comment))
        return;
    (void)DeleteWorkFiles(nullptr, "%s", kWorkFileMeasurementComment);
    FileStream file = OpenWorkFile("%s", "w", kWorkFileMeasurementComment);
    if (!file || !file.Write(comment) || !file.Close())
        Log(r, kMsgNoCommentFile, kCaptionErrorReadingTmats);
}

// MLN-n and MN\N-n; answers the number of measurements of list n.
[[nodiscard]] int ReadListHead(DRead& r, int n)
{
    std::string name;
    if (!FindText(r, FormatText("MLN-%d", n), kMaxNameLength, name)) {
        Log(r, kMsgNoListName, kCaptionErrorReadingMeasurement, n, n);
        name = FormatText("Measurement List #%d", n);
        r.problems = true;
    }
    r.stream.SetMeasurementListName(n - 1, name);
    const std::string code = FormatText("MN\\N-%d", n);
    int count = 0;
    if (!FindMeasurementInt(r.owner, r.chunk, r.prefix, code, count))
        Log(r, kMsgNoMeasurementCount, kCaptionVexaWarning);
    // Measurements beyond the last chunk file have no command at all.
    const long chunks = ChunksWritten().empty() ? 1 : *ChunksWritten().rbegin() + 1;
    return BoundedCount(r, code, count, static_cast<int>(std::min<long>(chunks * kMeasurementsPerChunk - 1, INT_MAX)));
}

void ShowReadingStatus(UserInteraction* owner, int n, int m, int count)
{
    SetStatusText(owner, kStatusPartText, FormatText("Initializing PCM Measurements. List: #%d Measurement: #%d", n, m));
    SetProgress(owner, count > 0 ? static_cast<int>(static_cast<long long>(m) * 100 / count) : 100);
}

void ReadList(DRead& r, int n)
{
    // Chunk 0 holds the list commands; it is opened again only when another chunk is current.
    if (CancelRequested(r.owner) || (!(r.chunkNumber == 0 && r.chunk) && !OpenChunk(r, 0))) {
        r.abort = true;
        return;
    }
    const int count = ReadListHead(r, n);
    for (int m = 1; m <= count && !r.abort; ++m) {
        if (CancelRequested(r.owner)) {
            r.abort = true;
            return;
        }
        // A chunk that cannot be opened leaves its measurements without commands: each is logged.
        if (m / kMeasurementsPerChunk != r.chunkNumber)
            (void)OpenChunk(r, m / kMeasurementsPerChunk);
        r.list = n;
        r.measurement = m;
        if (OncePerSecond())
            ShowReadingStatus(r.owner, n, m, count);
        ReadMeasurement(r, n, m);
    }
}

[[nodiscard]] int FinishReading(DRead& r)
{
    ShowReadingStatus(r.owner, r.list, r.measurement, r.measurement);
    r.chunk.Close();
    r.tagged.Close();
    DeleteChunks(r.owner, r.d);
    if (r.abort) {
        (void)DisplayErrorMessage(r.owner, kMsgLoadFailed, kCaptionUnableToInitialize, kIconInformation);
        return -1;
    }
    SortCellChains();
    return r.problems ? 1 : 0;
}

// ---- Placement -----------------------------------------------------------------------------------------

[[nodiscard]] bool IsFragmentedLocation(const MeasurementLocation& record)
{
    const std::string type = Upper(record.locationType);
    return type == "MFFR" || type == "SFFR" || type == "WDFR";
}

// Exchanges the contents of two records of one chain; both keep their links.
void SwapContents(MeasurementLocation& a, MeasurementLocation& b)
{
    MeasurementLocation held;
    a.CopyTo(held);
    held.asyncFormat = a.asyncFormat;
    b.CopyTo(a);
    a.asyncFormat = b.asyncFormat;
    held.CopyTo(b);
    b.asyncFormat = held.asyncFormat;
}

void SortChain(MeasurementLocation& head)
{
    if (!head.next || head.asyncFormat != 0)
        return;
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (MeasurementLocation* a = &head; a->next; a = a->next.get()) {
            MeasurementLocation& b = *a->next;
            if (::strcasecmp(a->name.c_str(), b.name.c_str()) > 0) {
                SwapContents(*a, b);
                exchanged = true;
            }
        }
    }
}

}  // namespace

int LoadMeasurementGroup(UserInteraction* owner)
{
    DRead r{owner, ThePcmStream()};
    r.edition = Globals().documentEdition;
    r.d = std::abs(FindDataLink(owner, 'D', r.stream.dataLinkName));
    r.stream.dGroupNumber = r.d;
    r.prefix = FormatText("D-%d\\", r.d);
    const std::string workFile = FormatText(kWorkFilePcmMeasurement, r.d);
    if (r.d == 0 || !WorkFileExists("%s", workFile.c_str())) {
        (void)DisplayErrorMessage(owner, kMsgNoMeasurementGroup, kCaptionVexa, kIconInformation,
                                  "Measurement Description Group (D)");
        return 0;
    }
    SetProgress(owner, 0);
    SetStatusText(owner, kStatusPartText, "Initializing PCM Measurement Information...");
    // The index refers to this call's chunk stream: it must not outlive it.
    struct IndexGuard {
        ~IndexGuard() { DropChunkIndex(); }
    } indexGuard;
    if (!SplitMeasurementGroupFile(owner, workFile, r.d))
        return -1;
    if (!OpenChunk(r, 0)) {
        DeleteChunks(owner, r.d);
        return -1;
    }
    ReadListCount(r);
    CopyComment(r);
    if (HasOnlyWordFrame(r.edition))
        r.tagged = OpenWorkFile(kWorkFileTaggedData, "w", r.d);
    for (int n = 1; n <= r.stream.measurementListCount && !r.abort; ++n)
        ReadList(r, n);
    return FinishReading(r);
}

bool FindMeasurementText(UserInteraction* owner, FileStream& file, const std::string& prefix, const std::string& code,
                         int limit, std::string& value)
{
    const ChunkIndex& index = ActiveChunkIndex();
    if (index.file == &file) {
        const auto found = index.values.find(Upper(prefix + code));
        if (found == index.values.end())
            return false;
        // A value over its limit is found again by the command reader, which reports and cuts it.
        if (limit == 0 || found->second.size() <= static_cast<size_t>(std::abs(limit))) {
            value = found->second;
            return true;
        }
    }
    const char* text = Reader().FindValue(owner, file, prefix.c_str(), "%s", limit, code.c_str());
    if (text == nullptr)
        return false;
    value = text;
    return true;
}

bool FindMeasurementInt(UserInteraction* owner, FileStream& file, const std::string& prefix, const std::string& code,
                        int& value)
{
    std::string text;
    const bool found = FindMeasurementText(owner, file, prefix, code, 0, text);
    value = found ? std::max(TextToInt(text), 0) : 0;
    return found;
}

void LogReaderNote(const char* log, const std::string& text)
{
    AppendLogNote(log, text);
}

bool SplitMeasurementGroupFile(UserInteraction* owner, const std::string& fileName, int d)
{
    FileStream source = OpenWorkFile("%s", "r", fileName.c_str());
    if (!source)
        return false;
    SetStatusText(owner, kStatusPartText, "Reading PCM measurement definitions");
    DeleteChunks(owner, d);
    if (!SplitCommands(owner, source, d, Globals().documentEdition)) {
        DeleteChunks(owner, d);
        return false;
    }
    return true;
}

bool CheckFwpTypeForLocation(UserInteraction* owner, const MeasurementLocation& record, int fwp, int frame, int kind,
                             const char* log)
{
    const PcmStream& stream = ThePcmStream();
    if (fwp < 1 || fwp >= stream.wordsPerMinorFrame) {
        if (owner != nullptr)
            WriteMessageToFile(owner, log, kMsgIllegalFwp, kCaptionVexaError, record.name, fwp, frame,
                               stream.wordsPerMinorFrame);
        return true;
    }
    const int type = stream.GetFwpType(fwp);
    if (type == kFwpDataWord && kind == kPlaceSubframe) {
        if (owner != nullptr)
            WriteMessageToFile(owner, log, kMsgWrongFwpType, kCaptionVexaError, record.name, "Subframe", fwp,
                               "Minor Word");
        return true;
    }
    if (type == kFwpSubframeColumn && kind == kPlaceMinorFrame) {
        if (owner != nullptr) {
            const SubframeDefinition* subframe = GetSubframeEntry(fwp);
            const std::string what = FormatText("Subframe ('%s')", subframe ? subframe->name.c_str() : "");
            WriteMessageToFile(owner, log, kMsgWrongFwpType, kCaptionVexaError, record.name, "Minor Word", fwp, what);
        }
        return true;
    }
    return false;
}

bool PlaceLocationInCell(UserInteraction* owner, int fwp, int frame, const MeasurementLocation& record, bool* problems,
                         bool* abort, int kind, const char* log)
{
    if (kind == kPlaceMinorFrame && frame > 1)
        return true;
    if (CheckFwpTypeForLocation(owner, record, fwp, frame, kind, log)) {
        if (problems != nullptr)
            *problems = true;
        return false;
    }
    // A row outside the column is a fault of the description, not a lack of memory.
    if (GetCell(fwp, frame) == nullptr) {
        if (owner != nullptr)
            WriteMessageToFile(owner, log, kMsgIllegalFwp, kCaptionVexaError, record.name, fwp, frame,
                               ThePcmStream().wordsPerMinorFrame);
        if (problems != nullptr)
            *problems = true;
        return false;
    }
    const MeasurementLocation* existing = FindLocationInCell(fwp, frame, record.name);
    if (existing != nullptr && !IsFragmentedLocation(*existing) && !IsFragmentedLocation(record)) {
        if (owner != nullptr && log != nullptr)
            WriteMessageToFile(owner, log, kMsgAlreadyInCell, kCaptionErrorReadingMeasurement, record.name,
                               existing->name, fwp, frame, record.name);
        if (problems != nullptr)
            *problems = true;
        return false;
    }
    MeasurementLocation* target = AddLocationToCell(owner, fwp, frame);
    if (target == nullptr) {
        if (abort != nullptr)
            *abort = true;
        return false;
    }
    record.CopyTo(*target);
    return true;
}

void SetLocationCountForName(const MeasurementLocation& record, int count)
{
    for (MeasurementLocation* found = FindNextLocation(record.name.c_str(), nullptr, nullptr, nullptr, 0); found;
         found = FindNextLocation(nullptr, nullptr, nullptr, nullptr, 0))
        found->locationCount = count;
}

void SortCellChains()
{
    PcmStream& stream = ThePcmStream();
    for (FrameWordPosition& position : stream.fwps)
        for (MeasurementLocation& head : position.rows)
            SortChain(head);
}

}  // namespace vexa
