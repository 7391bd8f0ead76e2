// src/pcm/pcm_stream.cpp: PcmStream's life, frame structure, field accessors and sync pattern.
#include "pcm/pcm_stream.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "document/app_globals.h"
#include "document/messages.h"
#include "document/work_folder.h"
#include "pcm/grid_name_index.h"
#include "platform/ini_file.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

constexpr int kMsgTooManyMinorFrames = 188;
constexpr int kMsgTooManyWords = 189;
constexpr int kMsgNoRowsToFree = 268;
constexpr int kMsgInvalidSyncPattern = 439;
constexpr int kMsgSyncPatternTooLong = 440;

// Work files that belong to the loaded stream.
constexpr const char* kStreamWorkFiles[] = {
    "[vexa]TmpPCMMEASCOM", "[vexa]TmpPCMFMT.MFF", "[vexa]TmpPCMFMT.FFI", "[vexa]TmpPCMFMT.ALTTAG"};

// Frees the records chained behind |head|, last first (no deep recursion for long chains).
void FreeChain(MeasurementLocation& head)
{
    // Each record is moved out of the one before it, so no record owns another once the loop ends,
    // and each pop_back destroys a single record. The head itself stays, with nothing behind it.
    std::vector<std::unique_ptr<MeasurementLocation>> chain;
    for (std::unique_ptr<MeasurementLocation> link = std::move(head.next); link; link = std::move(chain.back()->next))
        chain.push_back(std::move(link));
    while (!chain.empty())
        chain.pop_back();
}

}  // namespace

// Reads the leading number and ignores what follows: "12 bits" gives 12, and a text without a
// leading number gives 0. Values beyond the range of int end at its limits instead of wrapping
// round.
int TextToInt(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// A negative n leaves the text whole, while 0 gives an empty text. A caller for whom 0 means "no
// limit" has to test that itself.
std::string CutText(const std::string& text, int n)
{
    return (n >= 0 && text.size() > static_cast<size_t>(n)) ? text.substr(0, static_cast<size_t>(n)) : text;
}

bool IsHexRadixKey(const char* key)
{
    return GetProfileInt(kSectionVexa, key, 0, Globals().iniPath) == kRadixHexadecimal;
}

// ---- Kept commands -----------------------------------------------------------------------------

std::string KeptCommand::Code() const
{
    // The code ends at the first ':' or ';', whichever comes first, so "mff1:3;" gives "MFF1".
    // With neither, both searches give npos and the whole text is the code. As the result is in
    // upper case, the set of written codes must hold upper case too.
    return UpperText(text.substr(0, std::min(text.find(':'), text.find(';'))));
}

// Puts back the commands that were kept as text. One stored without its prefix is left out when
// its code is in |written|, so it does not appear twice; one marked whole already carries its full
// text and is written whatever the set holds.
bool AppendKeptCommands(FileStream& file, const std::string& prefix, const std::vector<KeptCommand>& kept,
                        const std::unordered_set<std::string>& written)
{
    bool ok = true;
    for (const KeptCommand& command : kept) {
        if (!command.whole && written.count(command.Code()) != 0)
            continue;
        std::string line = command.whole ? command.text : prefix + command.text;
        if (!line.ends_with(';'))
            line += ';';
        // Write stands before the && so that it runs even after a failure: the remaining commands
        // are still tried, and one failed line makes the result false for good.
        ok = file.Write(line + "\n") && ok;
    }
    return ok;
}

// ---- MeasurementLocation -------------------------------------------------------------------------

void MeasurementLocation::Clear()
{
    // Empties the other fields first, then drops the two that ClearKeepLinks spares: the async
    // format and the records chained behind.
    ClearKeepLinks();
    asyncFormat = 0;
    next.reset();
}

void MeasurementLocation::ClearKeepLinks()
{
    // The chain is moved out before the assignment, which would otherwise replace the link and
    // destroy the records behind it. Assigning a fresh record also resets fields added to the type
    // later.
    std::unique_ptr<MeasurementLocation> link = std::move(next);
    const int format = asyncFormat;
    *this = MeasurementLocation{};
    asyncFormat = format;
    next = std::move(link);
}

// Copies this one record and not its chain: the target keeps the records behind it. The fields are
// listed one by one, so a field added to the type has to be added here as well, unlike in
// ClearKeepLinks.
void MeasurementLocation::CopyTo(MeasurementLocation& target) const
{
    if (&target == this)
        return;
    const int targetFormat = target.asyncFormat;
    std::unique_ptr<MeasurementLocation> link = std::move(target.next);
    target.name = name;
    target.parity = parity;
    target.parityTransferOrder = parityTransferOrder;
    target.measurementTransferOrder = measurementTransferOrder;
    target.filterOverwrite = filterOverwrite;
    target.locationType = locationType;
    // A source without an async format does not take the target's away: source 0 and target 3
    // leave 3, while source 2 and target 3 give 2.
    target.asyncFormat = asyncFormat != 0 ? asyncFormat : targetFormat;
    target.bitMask = bitMask;
    target.locationDefinition = locationDefinition;
    target.locationCount = locationCount;
    target.interval = interval;
    target.wordLength = wordLength;
    target.fragmentTransferOrder = fragmentTransferOrder;
    target.fragmentPosition = fragmentPosition;
    target.wordFrameIndex = wordFrameIndex;
    target.next = std::move(link);
}

// Copies what describes the measurement but not where it lies: bit mask, location definition,
// interval, word length, fragment values and async format stay the target's own. A null target is
// ignored.
void MeasurementLocation::CopyAttributesTo(MeasurementLocation* target) const
{
    if (target == nullptr)
        return;
    target->name = name;
    target->parity = parity;
    target->parityTransferOrder = parityTransferOrder;
    target->measurementTransferOrder = measurementTransferOrder;
    target->filterOverwrite = filterOverwrite;
    target->locationType = locationType;
    target->wordFrameIndex = wordFrameIndex;
}

// ---- Life ------------------------------------------------------------------------------------------

PcmStream::PcmStream()
{
    // Reset leaves comment and nonStandardPcmCode alone, so they are cleared separately here and
    // in ResetPcmStream. Code that calls Reset by itself keeps both texts.
    Reset();
    comment.clear();
    nonStandardPcmCode.clear();
}

PcmStream::~PcmStream()
{
    // Takes the chains apart one record at a time before the members are destroyed; the default
    // destruction would recurse once per chained record.
    for (FrameWordPosition& position : fwps)
        for (MeasurementLocation& row : position.rows)
            FreeChain(row);
}

void PcmStream::Reset()
{
    commonWordLength = minorFrameCount = wordsPerMinorFrame = bitsPerMinorFrame = syncPatternLength = 0;
    syncPattern.clear();
    syncLengthOnly = false;
    typeFormat.clear();
    bitRate.clear();
    pcmCode.clear();
    encrypted = dataDirection = polarity = autoPolarity = dataRandomized = randomizerLength = "";
    wordTransferOrder = parity = parityTransferOrder = syncType = "";
    for (std::string& criterion : syncCriteria)
        criterion.clear();
    dataLinkName.clear();
    pGroupNumber = dGroupNumber = 0;
    is1553 = false;
    measurementsUnread = false;
    formatPartsUnread = false;
    // The radix is taken from the INI setting at each reset, so a changed setting reaches the
    // stream here.
    hexSyncFlag = IsHexRadixKey("HexFSP");
    fwps.clear();
    wordFrameDefinitions.clear();
    createWdfrEntries = false;
    idCounters.clear();
    currentLocation = nullptr;
    recalcSampleRates = true;
    measurementListNames.fill(std::nullopt);
    measurementListCount = 0;
    // The first list has its default name although the count is 0. Clear, in contrast, leaves the
    // slots without names.
    measurementListNames[0] = "Measurement List #1";
    measurementListsOf.clear();
    // The loop is bounded by asyncFormatCount, so the count may be set to 0 only afterwards; the
    // other way round the old records would keep their contents.
    for (int n = 1; n <= asyncFormatCount; ++n)
        ClearAsyncFormat(n);
    asyncFormatCount = 0;
    keptPCommands.clear();
    keptPlacements.clear();
    keptWordNow.clear();
    keptLastWord = 0;
    keptWordLengths.clear();
    keptMinorFrameWords.clear();
    keptNames.clear();
    changed = false;
}

void PcmStream::Clear()
{
    // Drops the frame structure and what refers to it, but leaves fields such as the bit rate, the
    // type format and the async formats to Reset. The rows go through FreeFwpRows before fwps is
    // cleared, so that chains are freed without recursion; the null owner keeps positions without
    // rows from raising a message.
    if (HasFormat()) {
        for (int fwp = 0; fwp < static_cast<int>(fwps.size()); ++fwp)
            FreeFwpRows(nullptr, fwp);
        wordFrameDefinitions.clear();
        for (const char* name : kStreamWorkFiles)
            DeleteWorkFiles(nullptr, "%s", name);
        fwps.clear();
        idCounters.clear();
        wordsPerMinorFrame = 0;
    }
    currentLocation = nullptr;
    measurementListNames.fill(std::nullopt);
    measurementListCount = 0;
    measurementListsOf.clear();
    keptPlacements.clear();
    keptWordNow.clear();
    keptWordLengths.clear();
    keptMinorFrameWords.clear();
    keptNames.clear();
    dataLinkName.clear();  // no link is loaded: a report header names none
}

namespace {

// Adds |delta| to the count of each word |placement| names as a word of every minor frame (its fragments
// of location 0: one per word of a minor frame measurement).
void CountMinorFrameWords(std::vector<int>& counts, const KeptPlacement& placement, int delta)
{
    for (const KeptFragment& f : placement.fragments) {
        // Only words in the valid range are counted, so a damaged word number cannot blow up the
        // table. Word 5 on an empty table makes it 6 entries long and sets entry 5 to 1; dropping
        // that placement brings it back to 0.
        if (f.location != 0 || f.startWord < 0 || f.startWord > kMaxWordsPerMinorFrame)
            continue;
        if (static_cast<size_t>(f.startWord) >= counts.size())
            counts.resize(static_cast<size_t>(f.startWord) + 1, 0);
        counts[static_cast<size_t>(f.startWord)] += delta;
    }
}

}  // namespace

void PcmStream::AddKeptPlacement(KeptPlacement placement)
{
    // Counted before the move below, which empties the placement's fragments.
    CountMinorFrameWords(keptMinorFrameWords, placement, 1);
    keptPlacements.push_back(std::move(placement));
}

void PcmStream::DropKeptPlacement(KeptPlacement& placement)
{
    // The flag makes a second drop do nothing; otherwise the words would be subtracted twice. The
    // placement stays in the list, where KeptMeasurementName still needs it to see that its name
    // was dropped.
    if (placement.dropped)
        return;
    placement.dropped = true;
    CountMinorFrameWords(keptMinorFrameWords, placement, -1);
}

// keptMinorFrameWords is indexed by the word numbers of the kept commands, and keptWordNow gives
// the present position of each. With keptWordNow[4] equal to 6 and a count at word 4, position 6
// is held. An empty keptWordNow means the numbers still apply directly, and there the sign is
// tested before the cast.
bool PcmStream::KeepsMinorFrameWord(int fwp) const
{
    const auto held = [this](size_t word) { return word < keptMinorFrameWords.size() && keptMinorFrameWords[word] > 0; };
    if (keptWordNow.empty())
        return fwp >= 0 && held(static_cast<size_t>(fwp));
    for (size_t word = 0; word < keptWordNow.size() && word < keptMinorFrameWords.size(); ++word)
        if (keptWordNow[word] == fwp && held(word))
            return true;
    return false;
}

std::string PcmStream::KeptMinorFrameMeasurement(int fwp) const
{
    // The counts answer at once for words that are not held, which saves the walk over the
    // placements. Where several placements name the word, the first one added gives the name.
    if (!KeepsMinorFrameWord(fwp))
        return {};
    for (const KeptPlacement& placement : keptPlacements) {
        if (placement.dropped)
            continue;
        for (const KeptFragment& f : placement.fragments) {
            if (f.location != 0 || f.startWord < 0)
                continue;
            const size_t word = static_cast<size_t>(f.startWord);
            // As KeepsMinorFrameWord: a word beyond the table of moved words is no longer named.
            if (keptWordNow.empty() ? f.startWord == fwp : word < keptWordNow.size() && keptWordNow[word] == fwp)
                return placement.name;
        }
    }
    return {};
}

const std::string* PcmStream::KeptMeasurementName(const std::string& name) const
{
    const auto kept = std::find_if(keptNames.begin(), keptNames.end(),
                                   [&name](const std::string& k) { return EqualNoCase(k, name); });
    if (kept == keptNames.end())
        return nullptr;
    // One deleted with words or minor frames it named is no longer written (as the writer leaves it out).
    const bool dropped = std::any_of(keptPlacements.begin(), keptPlacements.end(), [&name](const KeptPlacement& p) {
        // One dropped placement is enough to give up the name, even if others of the same name
        // remain. The pointer returned below leads into keptNames and holds only until that list
        // changes.
        return p.dropped && EqualNoCase(p.name, name);
    });
    return dropped ? nullptr : &*kept;
}

PcmStream& ThePcmStream()
{
    // The one stream of the program is built at the first call, and its constructor reads the INI
    // path from the globals, so the path has to be set before anything calls this.
    static PcmStream stream;
    return stream;
}

void ResetPcmStream()
{
    PcmStream& stream = ThePcmStream();
    // Clear comes first, as it frees the rows through FreeFwpRows and deletes the work files while
    // the format is still there; Reset then sets the remaining fields to their defaults.
    stream.Clear();
    stream.Reset();
    stream.comment.clear();
    stream.nonStandardPcmCode.clear();
}

// ---- Frame structure -------------------------------------------------------------------------------

bool PcmStream::SetWordsPerMinorFrame(UserInteraction* owner, int count, bool dropRows)
{
    const int oldCount = static_cast<int>(fwps.size());
    if (count > kMaxWordsPerMinorFrame) {
        (void)DisplayErrorMessage(owner, kMsgTooManyWords, kCaptionVexaError, kIconExclamation, kMaxWordsPerMinorFrame,
                                  kMaxWordsPerMinorFrame);
        count = kMaxWordsPerMinorFrame;
    }
    count = std::max(count, 0);
    wordsPerMinorFrame = count;
    // Vanished positions always give their chains back; with dropRows the owner is told of missing rows.
    for (int fwp = oldCount - 1; fwp >= count; --fwp)
        FreeFwpRows(dropRows ? owner : nullptr, fwp);
    if (count == 0)
        return true;
    fwps.resize(static_cast<size_t>(count));
    // Only added positions are set up: going from 10 to 12 words touches indexes 10 and 11, and
    // the words before them keep their length, type and rows. The bits per minor frame are not
    // summed here; UpdateBitsPerMinorFrame does that.
    for (int fwp = oldCount; fwp < count; ++fwp) {
        fwps[fwp] = FrameWordPosition{};
        fwps[fwp].wordLength = commonWordLength;
        if (!AllocateFwpRows(owner, fwp))
            return false;
    }
    return true;
}

// Returns the count to use and only ever raises the field, except that a count above the limit
// sets it to that limit. With 8 minor frames, a call with 4 returns 4 and leaves the field at 8.
// No rows are changed here.
int PcmStream::SetMinorFrameCount(UserInteraction* owner, int count)
{
    if (count > kMaxMinorFrames) {
        (void)DisplayErrorMessage(owner, kMsgTooManyMinorFrames, kCaptionVexaError, kIconExclamation, count,
                                  kMaxMinorFrames);
        count = kMaxMinorFrames;
        minorFrameCount = count;
        return count;
    }
    if (count > minorFrameCount)
        minorFrameCount = count;
    return count;
}

bool PcmStream::UpdateBitsPerMinorFrame()
{
    // Summed in a wider type and capped, so that large word lengths cannot overflow. The stream is
    // marked as changed only when the total differs, which lets callers run this after any edit.
    long long sum = 0;
    for (const FrameWordPosition& position : fwps)
        sum += position.wordLength;
    const int total = static_cast<int>(std::min<long long>(sum, INT_MAX));
    if (total == bitsPerMinorFrame)
        return false;
    bitsPerMinorFrame = total;
    changed = true;
    return true;
}

// The number of rows after which a position repeats. An ordinary word has 1; an ID counter word
// running from 0 to 31 has 32; a subframe column takes the depth text of its subframe. Where the
// counter or subframe is not found, the minor frame count stands in. 0 is returned only for an
// index outside the frame.
int PcmStream::FwpDepth(int fwp) const
{
    if (!IsFwpIndex(fwp))
        return 0;
    const FrameWordPosition& position = fwps[fwp];
    int depth = 1;
    if (position.type == kFwpIdCounterWord) {
        const IdCounterDefinition* counter = GetIdCounter(position.idCounterIndex);
        depth = counter ? TextToInt(counter->endFrame) - TextToInt(counter->startFrame) + 1 : minorFrameCount;
    } else if (position.type == kFwpSubframeColumn) {
        const IdCounterDefinition* counter = GetIdCounter(position.idCounterIndex);
        const bool found = counter && position.subframeIndex >= 0 &&
                           position.subframeIndex < static_cast<int>(counter->subframes.size());
        depth = found ? TextToInt(counter->subframes[position.subframeIndex].depth) : minorFrameCount;
    }
    // A damaged depth text must not leave a column without rows (cells are found by frame modulo
    // depth), nor ask for more rows than a format can have frames.
    return std::clamp(depth, 1, kMaxMinorFrames);
}

bool PcmStream::AllocateFwpRows(UserInteraction* owner, int fwp)
{
    if (!IsFwpIndex(fwp))
        return false;
    FrameWordPosition& position = fwps[fwp];
    // An ID counter word gets a single row whatever its depth, so its row count must not be taken
    // from FwpDepth.
    const int wanted = position.type == kFwpIdCounterWord ? 1 : FwpDepth(fwp);
    // currentLocation is a bare pointer into these rows, and the resize may move them. Its row
    // number is noted first and the pointer made anew afterwards: shrinking from 8 rows to 4 keeps
    // a current row 3, while row 5 ends as null.
    int currentRow = -1;
    if (currentLocation != nullptr && !position.rows.empty() && currentLocation >= position.rows.data() &&
        currentLocation < position.rows.data() + position.rows.size())
        currentRow = static_cast<int>(currentLocation - position.rows.data());
    // Chains behind the rows about to vanish are taken apart here, so that the resize destroys
    // only single records.
    for (size_t row = static_cast<size_t>(wanted); row < position.rows.size(); ++row)
        FreeChain(position.rows[row]);
    position.rows.resize(static_cast<size_t>(wanted));
    position.hasRows = true;
    if (currentRow >= 0)
        currentLocation = currentRow < wanted ? &position.rows[static_cast<size_t>(currentRow)] : nullptr;
    (void)owner;  // a vector resize reports no memory failure other than by ending the program
    return true;
}

void PcmStream::FreeFwpRows(UserInteraction* owner, int fwp)
{
    if (!IsFwpIndex(fwp))
        return;
    FrameWordPosition& position = fwps[fwp];
    // A position without rows is reported only when an owner is given; with a null owner the call
    // does nothing. hasRows tells whether rows were allocated, so a second call for the same
    // position ends here.
    if (!position.hasRows) {
        if (owner != nullptr)
            (void)DisplayErrorMessage(owner, kMsgNoRowsToFree, kCaptionInternalError, kIconExclamation, fwp);
        return;
    }
    // The pointer is dropped before the rows are, or it would lead into freed memory.
    if (currentLocation != nullptr && !position.rows.empty() && currentLocation >= position.rows.data() &&
        currentLocation < position.rows.data() + position.rows.size())
        currentLocation = nullptr;
    for (MeasurementLocation& row : position.rows)
        FreeChain(row);
    position.rows.clear();
    // clear alone keeps the vector's memory; this asks for it to be given back.
    position.rows.shrink_to_fit();
    position.hasRows = false;
}

// ---- Accessors -------------------------------------------------------------------------------------

void PcmStream::SetBitRate(const std::string& text)
{
    // Kept as text and only cut, not checked as a number. The flag below marks the sample rates as
    // due for recalculation.
    bitRate = CutText(text, kMaxBitRateText);
    recalcSampleRates = true;
}

IdCounterDefinition* PcmStream::GetIdCounter(int index)
{
    // A slot with an empty name counts as unused, so null can come back for an index within the
    // list. Callers must test the result, as FwpDepth does.
    return (index >= 0 && index < static_cast<int>(idCounters.size()) && !idCounters[index].name.empty())
               ? &idCounters[index]
               : nullptr;
}

const IdCounterDefinition* PcmStream::GetIdCounter(int index) const
{
    // The cast lets both versions share one rule; the other version changes nothing in the stream.
    return const_cast<PcmStream*>(this)->GetIdCounter(index);
}

// Async formats are numbered from 1, hence n - 1 here and in the accessors below. For a number
// outside the range the getters return a default, and the setters do nothing when AsyncFormat
// gives null.
int PcmStream::GetAsyncKind(int n) const { return IsAsyncFormatIndex(n) ? asyncFormats[n - 1].kind : 0; }
void PcmStream::SetAsyncKind(int n, int kind) { if (AsyncFormatRecord* r = AsyncFormat(n)) r->kind = kind; }
std::string PcmStream::GetAsyncName(int n) const { return IsAsyncFormatIndex(n) ? asyncFormats[n - 1].dataLinkName : ""; }
void PcmStream::SetAsyncName(int n, const std::string& name) { if (AsyncFormatRecord* r = AsyncFormat(n)) r->dataLinkName = name; }
std::string PcmStream::GetAsyncSupercom(int n) const
{
    return IsAsyncFormatIndex(n) ? asyncFormats[n - 1].supercommutation : "";
}
void PcmStream::SetAsyncSupercom(int n, int count)
{
    if (AsyncFormatRecord* r = AsyncFormat(n))
        r->supercommutation = count != 0 ? std::to_string(count) : "NO";
}
std::string PcmStream::GetAsyncLocationType(int n) const
{
    return IsAsyncFormatIndex(n) ? asyncFormats[n - 1].locationDefinition : "";
}
void PcmStream::SetAsyncLocationType(int n, const std::string& text)
{
    if (AsyncFormatRecord* r = AsyncFormat(n))
        r->locationDefinition = UpperText(text);
}
int PcmStream::GetAsyncInterval(int n) const { return IsAsyncFormatIndex(n) ? asyncFormats[n - 1].locationInterval : 0; }
void PcmStream::SetAsyncInterval(int n, int interval) { if (AsyncFormatRecord* r = AsyncFormat(n)) r->locationInterval = interval; }
int PcmStream::GetAsyncDataBits(int n) const { return IsAsyncFormatIndex(n) ? asyncFormats[n - 1].dataBits : 0; }
void PcmStream::SetAsyncDataBits(int n, int bits) { if (AsyncFormatRecord* r = AsyncFormat(n)) r->dataBits = bits; }
int PcmStream::GetAsyncMsbBit(int n) const { return IsAsyncFormatIndex(n) ? asyncFormats[n - 1].msbBit : 1; }
void PcmStream::SetAsyncMsbBit(int n, int bit) { if (AsyncFormatRecord* r = AsyncFormat(n)) r->msbBit = bit; }
std::string PcmStream::GetAsyncParity(int n) const
{
    const AsyncFormatRecord* r = AsyncFormat(n);
    // A missing format or an empty parity reads as "NO"; a longer text is cut to two characters,
    // so "ODD" reads as "OD". The cut is made only on reading, and the setter stores the full
    // text.
    return (r == nullptr || r->parity.empty()) ? "NO" : CutText(r->parity, 2);
}
void PcmStream::SetAsyncParity(int n, const std::string& text)
{
    if (AsyncFormatRecord* r = AsyncFormat(n))
        r->parity = UpperText(text);
}

void PcmStream::ListAsyncFormats(std::vector<int>& numbers, int kinds) const
{
    numbers.clear();
    for (int n = 1; n <= asyncFormatCount; ++n) {
        const int kind = asyncFormats[n - 1].kind;
        // |kinds| is a set of bits: 1 asks for embedded formats, 2 for data merge formats and 3
        // for both. The numbers come out in ascending order and count from 1.
        if ((kind == kAsyncEmbedded && (kinds & 1) != 0) || (kind == kAsyncDataMerge && (kinds & 2) != 0))
            numbers.push_back(n);
    }
}

void PcmStream::ClearAsyncFormat(int n)
{
    AsyncFormatRecord* r = AsyncFormat(n);
    if (r == nullptr)
        return;
    // A cleared format counts as embedded, so ListAsyncFormats still lists it for bit 1 as long as
    // its number is within the count.
    r->kind = kAsyncEmbedded;
    r->dataLinkName.clear();
    r->supercommutation.clear();
    r->locationDefinition.clear();
    r->parity.clear();
    r->locations.clear();
    r->dataBits = 0;
    r->msbBit = 0;
}

void PcmStream::CopyAsyncFormat(int i, int j)
{
    // Format |i| is the target and |j| the source. Equal numbers must be turned away, because
    // clearing the target would then empty the source before it is copied.
    if (!IsAsyncFormatIndex(i) || !IsAsyncFormatIndex(j) || i == j)
        return;
    ClearAsyncFormat(i);
    asyncFormats[i - 1] = asyncFormats[j - 1];
}

void PcmStream::SetAsyncFrameTriples(int n, int fwp, const std::vector<FrameTriple>& triples)
{
    // Replaces whatever triples the position had in this format; nothing is merged.
    if (AsyncFormatRecord* r = AsyncFormat(n))
        r->locations[fwp] = triples;
}

bool PcmStream::GetAsyncFrameTriples(int n, int fwp, std::vector<FrameTriple>& triples) const
{
    const AsyncFormatRecord* r = AsyncFormat(n);
    if (r == nullptr)
        return false;
    const auto found = r->locations.find(fwp);
    // False means that no triples were ever set for the position, and |triples| is then left as it
    // was. A position set with an empty list gives true and an empty result.
    if (found == r->locations.end())
        return false;
    triples = found->second;
    return true;
}

const std::string* PcmStream::GetMeasurementListName(int i) const
{
    // Null means the slot has no name, which differs from a slot whose name is an empty text.
    return (i >= 0 && i < kMaxMeasurementLists && measurementListNames[i]) ? &*measurementListNames[i] : nullptr;
}

void PcmStream::SetMeasurementListName(int i, const std::string& name)
{
    if (i >= 0 && i < kMaxMeasurementLists)
        measurementListNames[i] = CutText(name, kMaxNameLength);
}

void PcmStream::AddMeasurementToList(const std::string& name, int list)
{
    std::vector<int>& lists = measurementListsOf[FoldMeasurementName(name)];
    // Keeps the list numbers sorted and free of duplicates: adding 3 to {1, 4} gives {1, 3, 4},
    // and adding 4 again changes nothing. The folded name is the key, so other lookups have to
    // fold the name the same way.
    const auto at = std::lower_bound(lists.begin(), lists.end(), list);
    if (at == lists.end() || *at != list)
        lists.insert(at, list);
}

const std::vector<int>* PcmStream::MeasurementLists(const std::string& name) const
{
    const auto found = measurementListsOf.find(FoldMeasurementName(name));
    // Null means the measurement has no entry. The pointer leads into the map and must not be kept
    // beyond a change to it.
    return found == measurementListsOf.end() ? nullptr : &found->second;
}

void PcmStream::CopyMeasurementLists(const std::string& from, const std::string& to)
{
    const std::string source = FoldMeasurementName(from);
    const std::string target = FoldMeasurementName(to);
    if (source == target)
        return;
    const auto found = measurementListsOf.find(source);
    if (found == measurementListsOf.end()) {
        // The target mirrors the source, so when the source is in no list the target's own entry
        // goes too.
        measurementListsOf.erase(target);
        return;
    }
    // Copied out before operator[] may insert the target's entry, so the copy does not depend on
    // |found| staying valid through the insertion.
    std::vector<int> lists = found->second;
    measurementListsOf[target] = std::move(lists);
}

// ---- Sync pattern ----------------------------------------------------------------------------------

bool PcmStream::SetFrameSyncPattern(UserInteraction* owner, const std::string& text)
{
    std::string digits = text;
    RemoveChar(digits, ' ');
    const bool valid = hexSyncFlag ? IsHexText(digits) : IsBinaryText(digits);
    // Binary text counts each digit, leading zeros included, so "011 110" is 6 bits long. A
    // hexadecimal digit covers four bits, so there the length comes from HexSignificantBits. The
    // value is used only after the validity check below.
    const int length = hexSyncFlag ? HexSignificantBits(digits) : static_cast<int>(digits.size());
    if (!valid) {
        (void)DisplayErrorMessage(owner, kMsgInvalidSyncPattern, kCaptionIllegalValueEntered, kIconExclamation);
        return false;
    }
    if (length > kMaxSyncPatternBits) {
        (void)DisplayErrorMessage(owner, kMsgSyncPatternTooLong, kCaptionIllegalValueEntered, kIconExclamation,
                                  kMaxSyncPatternBits);
        return false;
    }
    // Nothing in the stream changes before this point, so a refused text leaves the old pattern
    // and lengths in place. The text is stored as given, blanks included; code that compares
    // patterns has to remove them.
    syncPattern = CutText(text, kMaxSyncPatternText);
    // The sync pattern occupies word 0, so that word takes its length: a 24-bit pattern makes it
    // 24 bits long. This has to come before the bits per minor frame are summed below.
    SetFwpWordLength(0, length);
    syncPatternLength = length;
    (void)UpdateBitsPerMinorFrame();
    recalcSampleRates = true;
    changed = true;
    return true;
}

const char* RecommendedSyncPattern(int bits)
{
    static constexpr const char* kPatterns[] = {
        "101 100 0", "101 110 00", "101 110 000", "110 111 000 0", "101 101 110 00", "110 101 100 000",
        "111 010 110 000 0", "111 001 101 000 00", "111 011 001 010 000", "111 010 111 001 000 0",
        "111 100 110 101 000 00", "111 100 110 101 000 000", "111 110 011 001 010 000 0",
        "111 011 011 110 001 000 00", "111 011 101 001 011 000 000", "111 100 110 110 101 000 000 0",
        "111 101 011 100 110 100 000 00", "111 110 101 111 001 100 100 000",
        "111 110 010 110 111 000 100 000 0", "111 110 100 110 101 100 110 000 00",
        "111 110 101 101 001 100 110 000 000", "111 101 011 110 010 110 011 000 000 0",
        "111 101 011 110 011 001 101 000 000 00", "111 110 101 111 001 100 110 100 000 000",
        "111 111 100 110 111 110 101 000 010 000 0", "111 111 100 110 101 100 101 000 010 000 00",
        "111 110 111 010 011 101 001 010 010 011 000"};
    // Entry 0 is the 7-bit pattern and entry 26 the 33-bit one. Other lengths give null, which
    // must not be turned into a std::string; RecommendedSyncPatterns starts at 7 for that reason.
    return (bits >= 7 && bits <= 33) ? kPatterns[bits - 7] : nullptr;
}

}  // namespace vexa
