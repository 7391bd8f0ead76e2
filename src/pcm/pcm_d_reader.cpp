// src/pcm/pcm_d_reader.cpp: the D group reader: split into chunk files, lists, measurement attributes and placement.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <strings.h>
#include <tuple>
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
#include "pcm/grid_name_index.h"
#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_d_group.h"
#include "pcm/pcm_d_kept.h"
#include "pcm/pcm_d_writer.h"
#include "pcm/word_frame_lists.h"
#include "platform/name_table.h"
#include "platform/text_format.h"
#include "toolkit/text_conversions.h"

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
    int tagCounter = 0;                        // tagged measurements of the list being read
    int list = 0;                              // the list and measurement being read, for the status
    int measurement = 0;
    bool problems = false;
    bool abort = false;
    std::unordered_set<std::string> namesRead;  // upper case: names that may already be placed
    std::vector<int> listCounts;               // [n]: the measurements read of list n
    bool typeCorrected = false;                // the measurement being read got its type from a question
};

using Slot = std::pair<int, int>;  // (list, measurement)

// The value of a code in the chunk being read: where it stands, and whether the reader took it.
struct IndexedValue {
    size_t command = 0;      // in ChunkIndex::commands
    size_t codeLength = 0;   // the code is the command's text before |codeLength|
    size_t start = 0;        // of the value in that command
    size_t length = 0;
    bool taken = false;
};

// The commands of one measurement number of a list, in file order.
struct SlotCommands {
    std::vector<size_t> commands;  // in ChunkIndex::commands
    int highestThird = 0;          // the highest third index (location or entry) among them
};

[[nodiscard]] inline char FoldUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// FNV-1a over the upper-case fold, so that codes equal without regard to case hash alike.
[[nodiscard]] uint32_t CodeHash(std::string_view code)
{
    uint64_t hash = 14695981039346656037ULL;
    for (const char c : code)
        hash = (hash ^ static_cast<unsigned char>(FoldUpper(c))) * 1099511628211ULL;
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

struct SameCode {
    bool operator()(std::string_view a, std::string_view b) const { return EqualNoCase(a, b); }
};

// The commands of the chunk file being read, and the first non-empty value of each code without
// regard to case (prefix included). A measurement asks for many codes that are often missing, and a
// search of the file for each would read the whole chunk every time; the table is keyed by the
// commands' own codes, so that building it makes no string. The commands are also gathered by
// measurement, and those of no measurement apart, so that the load can keep what it does not read.
struct ChunkIndex {
    const FileStream* file = nullptr;  // the stream the index was built from; null: no index
    long number = -1;
    std::vector<std::string> commands;
    std::vector<uint32_t> valueOf;       // [command]: 1 + its value in |values| when it is the one indexed, or 0
    std::vector<IndexedValue> values;    // in file order
    NameTable<SameCode> table;           // code -> its place in |values|
    std::map<Slot, SlotCommands> slots;
    std::vector<size_t> group;           // commands with fewer than two indices

    [[nodiscard]] std::string_view CodeOf(const IndexedValue& value) const
    {
        return std::string_view(commands[value.command]).substr(0, value.codeLength);
    }
    [[nodiscard]] auto CodeAt() const
    {
        return [this](uint32_t place) { return CodeOf(values[place]); };
    }
    // The value of the code |prefix| followed by |code| (without regard to case), or null.
    [[nodiscard]] IndexedValue* Find(std::string_view prefix, std::string_view code)
    {
        // Joined on the stack: the codes asked for are short.
        char joined[256];
        std::string longer;
        std::string_view wanted;
        if (prefix.size() + code.size() <= sizeof joined) {
            std::copy(prefix.begin(), prefix.end(), joined);
            std::copy(code.begin(), code.end(), joined + prefix.size());
            wanted = std::string_view(joined, prefix.size() + code.size());
        } else {
            wanted = longer.append(prefix).append(code);
        }
        const uint32_t place = table.Find(wanted, CodeHash(wanted), CodeAt());
        return place == kNoPosition ? nullptr : &values[place];
    }
    // Adds |value| unless an earlier command holds its code; false when one does.
    bool Add(const IndexedValue& value)
    {
        const std::string_view code = CodeOf(value);
        if (!table.Insert(code, CodeHash(code), static_cast<uint32_t>(values.size()), CodeAt()))
            return false;
        values.push_back(value);
        return true;
    }
};

ChunkIndex& ActiveChunkIndex()
{
    static ChunkIndex index;
    return index;
}

// What one load keeps for the writer beside the grid: see pcm_d_kept.h.
struct DCapture {
    std::set<Slot> slotsPresent;       // every (list, measurement) the split met
    std::set<Slot> slotsRead;
    std::vector<std::string> group;    // chunk 0's commands of no measurement
    std::vector<bool> groupKnown;      // [i]: the reader took the value of group[i]
    bool groupTaken = false;
    KeptTextBuilder kept;
    std::vector<std::pair<size_t, std::string>> placed;  // (entry handle, name) of the measurements placed as read
};

DCapture& Capture()
{
    static DCapture capture;
    return capture;
}

// True when the reader took the value of command |i| of the index.
[[nodiscard]] bool IsTaken(const ChunkIndex& index, size_t i)
{
    return index.valueOf[i] != 0 && index.values[index.valueOf[i] - 1].taken;
}

void DropChunkIndex()
{
    ChunkIndex& index = ActiveChunkIndex();
    // Chunk 0 is read again for every list: what the reader took of its group commands adds up.
    DCapture& capture = Capture();
    if (index.file != nullptr && index.number == 0 && capture.groupTaken &&
        index.group.size() == capture.groupKnown.size())
        for (size_t k = 0; k < index.group.size(); ++k)
            if (IsTaken(index, index.group[k]))
                capture.groupKnown[k] = true;
    index.file = nullptr;
    index.number = -1;
    index.commands.clear();
    index.valueOf.clear();
    index.values.clear();
    index.table.Clear();
    index.slots.clear();
    index.group.clear();
}

void BuildChunkIndex(FileStream& file, long number)
{
    DropChunkIndex();
    ChunkIndex& index = ActiveChunkIndex();
    std::rewind(file.Get());
    SlotCommands* slot = nullptr;  // a measurement's commands mostly follow one another
    Slot slotKey{-1, -1};
    for (std::string command; !(command = Reader().ReadCommand(file)).empty();) {
        const size_t at = index.commands.size();
        int list = 0;
        int measurement = 0;
        int third = 0;
        if (TmatsReader::ParseCode(command, nullptr, nullptr, &list, &measurement, &third) >= 2) {
            if (slot == nullptr || slotKey != Slot{list, measurement})
                slot = &index.slots[slotKey = Slot{list, measurement}];
            slot->commands.push_back(at);
            slot->highestThird = std::max(slot->highestThird, third);
        } else {
            index.group.push_back(at);
        }
        index.valueOf.push_back(0);
        const size_t colon = command.find(':');
        size_t end = command.size();
        if (command[end - 1] == ';')
            --end;
        index.commands.push_back(std::move(command));
        if (colon != std::string::npos && end > colon + 1) {
            if (index.Add({at, colon, colon + 1, end - colon - 1, false}))
                index.valueOf.back() = static_cast<uint32_t>(index.values.size());
        }
    }
    std::rewind(file.Get());
    index.file = &file;
    index.number = number;
}

[[nodiscard]] bool OpenChunk(DRead& r, long number)
{
    DropChunkIndex();
    r.chunk.Close();
    r.chunkNumber = number;
    r.chunk = OpenWorkFile(kWorkFileMeasurementChunk, "r", number, r.d);
    if (!r.chunk)
        return false;
    BuildChunkIndex(r.chunk, number);
    DCapture& capture = Capture();
    if (number == 0 && !capture.groupTaken) {
        const ChunkIndex& index = ActiveChunkIndex();
        for (const size_t k : index.group)
            capture.group.push_back(index.commands[k]);
        capture.groupKnown.assign(capture.group.size(), false);
        capture.groupTaken = true;
    }
    return true;
}

void Log(const DRead& r, int messageNo, int captionNo, const auto&... args)
{
    LogReadMessage(r.owner, kErrorLogName, messageNo, captionNo, args...);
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
    return MatchesWithoutSemicolons(CommandCodeView(command), "SMF\\", false);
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
    Slot lastSlot{-1, -1};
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
            int first = 0;
            int second = 0;
            if (TmatsReader::ParseCode(command, nullptr, nullptr, &first, &second) >= 2 &&
                Slot{first, second} != lastSlot)
                Capture().slotsPresent.insert(lastSlot = Slot{first, second});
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
    if (!r.namesRead.insert(UpperText(record.name)).second &&
        FindNextLocation(record.name.c_str(), nullptr, nullptr, nullptr, 0) != nullptr) {
        Log(r, kMsgDuplicateName, kCaptionErrorReadingMeasurement, r.prefix, nameCode, record.name);
        r.problems = true;
        // The placed measurement stands in this list too, so that the list keeps its name.
        r.stream.AddMeasurementToList(record.name, n);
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
        record.locationType = UpperText(type);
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
    r.typeCorrected = true;
    ++ReadTally().problems;
    return true;
}

// A tagged measurement goes to the tagged data file as the file gave it, numbered by its tag within
// the list.
void CopyTaggedMeasurement(DRead& r, int n, int m)
{
    ++r.tagCounter;
    const ChunkIndex& index = ActiveChunkIndex();
    const auto found = index.slots.find({n, m});
    if (found == index.slots.end())
        return;
    for (const size_t k : found->second.commands)
        (void)r.tagged.WriteLine(RenumberMeasurementCommand(index.commands[k], r.prefix, n, r.tagCounter));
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
    if (type == "TD" && HasOnlyWordFrame(r.edition))
        return;  // without a tagged data file: kept as it stands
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

// Keeps the name a kept command gives a measurement ("D-1\\MN-1-4:ALT;"), so that no other takes it.
void NoteKeptName(PcmStream& stream, std::string_view command)
{
    std::string code;
    std::string value;
    TmatsReader::SplitCommand(command, nullptr, &code, &value);
    if (code.size() > 3 && ::strncasecmp(code.c_str(), "MN-", 3) == 0 && !value.empty())
        stream.keptNames.push_back(value);
}

// What the writer needs of measurement (n, m) beside the grid (see KeptKind): a command is known
// when the reader took its value (the first non-empty command of its code).
void KeepMeasurement(DRead& r, const MeasurementLocation& record, int n, int m, KeptKind kind)
{
    const ChunkIndex& index = ActiveChunkIndex();
    const auto found = index.slots.find({n, m});
    if (found == index.slots.end())
        return;
    DCapture& capture = Capture();
    const size_t handle = capture.kept.BeginMeasurement(kind, n, record.name);
    for (const size_t k : found->second.commands) {
        const bool known = IsTaken(index, k);
        if (kind != KeptKind::Repaired || !known)
            capture.kept.AddCommand(index.commands[k], known);
    }
    if (kind == KeptKind::Placed)
        capture.placed.emplace_back(handle, record.name);
    if (kind != KeptKind::Unplaced)
        return;
    if (!record.name.empty())
        r.stream.keptNames.push_back(record.name);
    // Where its word/frame commands put it, so that word edits can renumber it and name it.
    std::vector<std::string> commands;
    for (const size_t k : found->second.commands)
        commands.push_back(index.commands[k]);
    KeptPlacement placement{record.name, KeptFragmentsOf(commands), false};
    if (!placement.fragments.empty()) {
        r.stream.AddKeptPlacement(std::move(placement));
        r.stream.keptLastWord = r.stream.wordsPerMinorFrame - 1;
        r.stream.keptWordLengths.clear();
        for (int word = 0; word < r.stream.wordsPerMinorFrame; ++word)
            r.stream.keptWordLengths.push_back(r.stream.GetFwpWordLength(word));
    }
    const std::string code = FormatText("LT-%d-%d", n, m);
    std::string type;
    (void)FindText(r, code, 0, type);
    // The type the user agreed to is kept with it, so that the question is not asked again.
    if (r.typeCorrected) {
        type = record.locationType;
        capture.kept.AddCommand(r.prefix + code + ":" + type + ";", false);
    }
    LogReaderNote(kErrorLogName, FormatText("Not placed, kept as it stands: measurement '%s' (%s%s:%s).",
                                            record.name.c_str(), r.prefix.c_str(), code.c_str(), type.c_str()));
}

void ReadMeasurement(DRead& r, int n, int m)
{
    Capture().slotsRead.emplace(n, m);
    r.typeCorrected = false;
    const MeasurementReadTally before = ReadTally();
    MeasurementLocation record;
    if (!ReadAttributes(r, record, n, m) || !ReadLocationType(r, record, n, m))
        return;
    if (record.locationType == "TD" && HasOnlyWordFrame(r.edition) && r.tagged) {
        CopyTaggedMeasurement(r, n, m);
        return;
    }
    DispatchLocationType(r, record, n, m);
    if (r.abort)
        return;
    const MeasurementReadTally& after = ReadTally();
    if (after.placed == before.placed) {
        KeepMeasurement(r, record, n, m, KeptKind::Unplaced);
        return;
    }
    r.stream.AddMeasurementToList(record.name, n);
    KeepMeasurement(r, record, n, m, after.problems == before.problems ? KeptKind::Placed : KeptKind::Repaired);
}

// ---- Lists -------------------------------------------------------------------------------------------

// The highest list number any command of chunk 0 names (every list command lies there).
[[nodiscard]] int HighestListNumber()
{
    int highest = 1;
    const ChunkIndex& index = ActiveChunkIndex();
    for (const IndexedValue& value : index.values) {
        int list = 0;
        (void)TmatsReader::ParseCode(index.CodeOf(value), nullptr, nullptr, &list);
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
    r.listCounts.resize(static_cast<size_t>(std::max(n + 1, 1)), 0);
    r.listCounts[static_cast<size_t>(n)] = count;
    r.tagCounter = 0;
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

// Measurement numbers that no list read (beyond a list's count, or in a list beyond the lists): their
// commands are kept, so that a commit does not lose them. Only their chunks are read again.
void KeepUnreadMeasurements(DRead& r)
{
    DCapture& capture = Capture();
    std::map<long, std::vector<Slot>> byChunk;
    for (const Slot& slot : capture.slotsPresent)
        if (capture.slotsRead.count(slot) == 0)
            byChunk[std::max(slot.second, 0) / kMeasurementsPerChunk].push_back(slot);
    for (const auto& [chunk, slots] : byChunk) {
        if (!OpenChunk(r, chunk))
            continue;
        const ChunkIndex& index = ActiveChunkIndex();
        for (const Slot& slot : slots) {
            const auto found = index.slots.find(slot);
            if (found == index.slots.end())
                continue;
            const auto [list, m] = slot;
            if (list < 1 || list > r.stream.measurementListCount || m < 1) {
                for (const size_t k : found->second.commands) {
                    capture.kept.AddGroupCommand(index.commands[k]);
                    NoteKeptName(r.stream, index.commands[k]);
                }
                continue;
            }
            LogReaderNote(kErrorLogName, FormatText("Commands of measurement %d-%d lie beyond the %d measurements of "
                                                    "list %d; they are kept after them.",
                                                    list, m, r.listCounts[static_cast<size_t>(list)], list));
            (void)capture.kept.BeginMeasurement(KeptKind::Beyond, list, "");
            for (const size_t k : found->second.commands) {
                capture.kept.AddCommand(index.commands[k], false);
                NoteKeptName(r.stream, index.commands[k]);
            }
        }
    }
}

// The kept text of the group: its unknown commands, and each measurement placed as read with the
// fingerprint of its grid keys.
void SaveKeptText(DRead& r)
{
    DCapture& capture = Capture();
    const std::string link = UpperText(r.prefix + "DLN");  // the writer writes it from the stream
    for (size_t k = 0; k < capture.group.size(); ++k)
        if (!capture.groupKnown[k] && UpperText(capture.group[k].substr(0, capture.group[k].find(':'))) != link)
            capture.kept.AddGroupCommand(capture.group[k]);
    const std::unordered_map<std::string, std::uint64_t> fingerprints = FingerprintMeasurementKeys();
    for (const auto& [handle, name] : capture.placed) {
        const auto found = fingerprints.find(FoldMeasurementName(name));
        if (found != fingerprints.end())
            capture.kept.SetFingerprint(handle, found->second);
        else
            capture.kept.SetRepaired(handle);
    }
    (void)capture.kept.Finish();
}

[[nodiscard]] int FinishReading(DRead& r)
{
    ShowReadingStatus(r.owner, r.list, r.measurement, r.measurement);
    if (!r.abort)
        KeepUnreadMeasurements(r);
    r.chunk.Close();
    r.tagged.Close();
    DropChunkIndex();
    DeleteChunks(r.owner, r.d);
    if (r.abort) {
        (void)DisplayErrorMessage(r.owner, kMsgLoadFailed, kCaptionUnableToInitialize, kIconInformation);
        return -1;
    }
    SortCellChains();
    SaveKeptText(r);
    Capture() = DCapture{};
    return r.problems ? 1 : 0;
}

// ---- Placement -----------------------------------------------------------------------------------------

[[nodiscard]] bool IsFragmentedLocation(const MeasurementLocation& record)
{
    const std::string type = UpperText(record.locationType);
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

// ---- Words the group names --------------------------------------------------------------------------

// A run of words: from the first by the interval, as many as the count (to the end of the minor frame
// when the count is not known, the first alone without an interval).
struct WordRun {
    int first = 0;
    int interval = 0;
    int count = -1;
};

void MarkRun(const WordRun& run, int last, std::vector<bool>& marked)
{
    if (run.first < 1)
        return;
    const int step = std::max(run.interval, 0);
    long long w = run.first;
    for (int k = 0; w <= last && (run.count < 0 || k < run.count); ++k, w += step) {
        marked[static_cast<size_t>(w)] = true;
        if (step == 0)
            break;
    }
}

// [fwp]: true for each word 1..MF1-1 a location command of the D group file |workFile| names, as its
// reader places them: MF; the listed words, or the first, interval and count, of a supercommutated or
// fragmented minor frame measurement; the word range of each word/frame fragment.
[[nodiscard]] std::vector<bool> WordsNamedByLocations(const std::string& workFile, int words, int edition)
{
    const int last = words - 1;
    std::vector<bool> marked(static_cast<size_t>(std::max(words, 1)), false);
    std::map<std::tuple<int, int, int>, WordRun> runs;                 // (MFS or FMF, list, measurement)
    std::map<std::tuple<int, int, int, int>, std::pair<WordRun, int>> ranges;  // fragment -> run, end word
    FileStream file = OpenWorkFile("%s", "r", workFile.c_str());
    for (std::string command; file && !(command = Reader().ReadCommand(file)).empty();) {
        std::string code;
        std::string value;
        TmatsReader::SplitCommand(command, nullptr, &code, &value);
        const std::string base = UpperText(code.substr(0, code.find('-')));
        int n = 0, m = 0, i = 0, f = 0;
        (void)TmatsReader::ParseCode(command, nullptr, nullptr, &n, &m, &i, &f);
        const int number = TextToInt(value);
        if (base == "MF" || base == "MFSW" || base == "FMF6") {
            MarkRun({number, 0, 1}, last, marked);
            continue;
        }
        const int kind = base.rfind("MFS", 0) == 0 ? 1 : base.rfind("FMF", 0) == 0 ? 2 : 0;
        if (kind != 0 && (base == "MFS2" || base == "FMF3"))
            runs[{kind, n, m}].first = number;
        else if (kind != 0 && (base == "MFS4" || base == "FMF5"))
            runs[{kind, n, m}].interval = number;
        else if (kind != 0 && (base == "MFS\\N" || base == "FMF\\N"))
            runs[{kind, n, m}].count = std::max(number, 0);
        else if (base == "WP")
            ranges[{n, m, i, f}].first.first = number;
        else if (base == "WI")
            ranges[{n, m, i, f}].first.interval = number;
        else if (base == "EWP" && HasEndPositions(edition))
            ranges[{n, m, i, f}].second = number;
    }
    for (const auto& [key, run] : runs)
        MarkRun(run, last, marked);
    for (const auto& [key, range] : ranges) {
        // Without an end word a range with an interval runs to the end of the minor frame.
        const WordRun& run = range.first;
        const int end = run.interval <= 0 ? run.first : range.second > 0 ? range.second : last;
        if (run.first >= 1 && end >= run.first)
            MarkRun({run.first, run.interval, run.interval <= 0 ? 1 : (end - run.first) / run.interval + 1}, last,
                    marked);
    }
    return marked;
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
    // What an earlier load of this group kept would be written into another stream's group.
    if (r.d != 0)
        DeleteKeptMeasurementGroup(r.d);
    if (r.d == 0 || !WorkFileExists("%s", workFile.c_str())) {
        (void)DisplayErrorMessage(owner, kMsgNoMeasurementGroup, kCaptionVexa, kIconInformation,
                                  "Measurement Description Group (D)");
        return 0;
    }
    SetProgress(owner, 0);
    SetStatusText(owner, kStatusPartText, "Initializing PCM Measurement Information...");
    // The index refers to this call's chunk stream: it must not outlive it; nor what this load gathered.
    struct IndexGuard {
        IndexGuard()
        {
            Capture() = DCapture{};
            ReadTally() = MeasurementReadTally{};
        }
        ~IndexGuard()
        {
            DropChunkIndex();
            Capture() = DCapture{};
        }
    } indexGuard;
    if (!SplitMeasurementGroupFile(owner, workFile, r.d))
        return -1;
    if (!OpenChunk(r, 0)) {
        DeleteChunks(owner, r.d);
        return -1;
    }
    // A first ID counter that the reading makes (for a range of some frames) must not take a word that a
    // measurement of the group names: its rows would be made anew, and one read later would find it taken.
    std::optional<std::vector<bool>> named;
    const IdCounterWordsHeld held([&named, &workFile, &r](int fwp) {
        if (!named)
            named = WordsNamedByLocations(workFile, r.stream.wordsPerMinorFrame, r.edition);
        return fwp >= 0 && fwp < static_cast<int>(named->size()) && (*named)[static_cast<size_t>(fwp)];
    });
    (void)Capture().kept.Start(r.d, r.stream.dataLinkName);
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
    ChunkIndex& index = ActiveChunkIndex();
    if (index.file == &file) {
        IndexedValue* const found = index.Find(prefix, code);
        if (found == nullptr)
            return false;
        IndexedValue& indexed = *found;
        indexed.taken = true;
        // A value over its limit is found again by the command reader, which reports and cuts it.
        if (limit == 0 || indexed.length <= static_cast<size_t>(std::abs(limit))) {
            value.assign(index.commands[indexed.command], indexed.start, indexed.length);
            return true;
        }
        ++ReadTally().problems;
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

std::string_view CommandCodeView(std::string_view command)
{
    std::string_view code = command.substr(0, command.find(':'));
    if (const size_t backslash = code.find('\\'); backslash != std::string_view::npos)
        code.remove_prefix(backslash + 1);
    return code;
}

bool MatchesWithoutSemicolons(std::string_view part, std::string_view word, bool whole)
{
    size_t matched = 0;
    for (const char c : part) {
        if (c == ';')
            continue;
        if (matched == word.size())
            return !whole;
        if (FoldUpper(c) != FoldUpper(word[matched]))
            return false;
        ++matched;
    }
    return matched == word.size();
}

void LogReaderNote(const char* log, const std::string& text)
{
    ++ReadTally().problems;
    AppendLogNote(log, text);
}

MeasurementReadTally& ReadTally()
{
    static MeasurementReadTally tally;
    return tally;
}

int DescribedLocationLimit(const FileStream& file, int list, int measurement)
{
    const ChunkIndex& index = ActiveChunkIndex();
    if (index.file != &file)
        return INT_MAX;
    const auto found = index.slots.find({list, measurement});
    if (found == index.slots.end())
        return 0;
    const long long limit = static_cast<long long>(found->second.highestThird) +
                            static_cast<long long>(found->second.commands.size());
    return static_cast<int>(std::min<long long>(limit, INT_MAX));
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
        ++ReadTally().problems;
        if (problems != nullptr)
            *problems = true;
        return false;
    }
    // A row outside the column is a fault of the description, not a lack of memory.
    if (GetCell(fwp, frame) == nullptr) {
        ++ReadTally().problems;
        if (owner != nullptr)
            WriteMessageToFile(owner, log, kMsgIllegalFwp, kCaptionVexaError, record.name, fwp, frame,
                               ThePcmStream().wordsPerMinorFrame);
        if (problems != nullptr)
            *problems = true;
        return false;
    }
    const MeasurementLocation* existing = FindLocationInCell(fwp, frame, record.name);
    if (existing != nullptr && !IsFragmentedLocation(*existing) && !IsFragmentedLocation(record)) {
        ++ReadTally().problems;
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
    ++ReadTally().placed;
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
