// src/pcm/pcm_p_writer.cpp: the P group writer (link attributes, word lengths, ID counters, subframes, comment).
#include <algorithm>
#include <map>
#include <unordered_set>

#include "document/app_globals.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "document/tmats_attributes.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "pcm/pcm_p_group.h"
#include "platform/text_format.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

// Writes the loaded PCM stream to the work file of its P group as TMATS attributes, in a fixed key
// order. WritePcmFormat opens the file and passes one PWriting to the helpers, which add link
// attributes, sync pattern, word lengths, ID counters with their subframes, and the comment; kept
// work files are copied in between. Results of single attribute writes are dropped, so success
// rests on opening, closing and the last step. That step needs the file closed: it reads back the
// codes just written, then appends the kept commands whose codes are not among them.
constexpr const char* kOpenFailedNotice = "Unable to open PCM Format Definition File. Operation Aborted";
constexpr int kMsgWorkFileWrite = 158;
constexpr int kCaptionErrorSavingPcm = 100;

// Holds references and a bare pointer, owning nothing: the file, the prefix string and the stream
// must all outlive it.
struct PWriting {
    FileStream& file;
    const char* prefix;
    const PcmStream& stream;
};

// The code is the argument of the "%s" format and comes after the value, so the two must not be
// swapped.
void Text(PWriting& w, const std::string& code, const std::string& value)
{
    (void)WriteTmatsAttribute(w.file, w.prefix, "%s", value.c_str(), code.c_str());
}

void Int(PWriting& w, const std::string& code, int value)
{
    (void)WriteTmatsIntAttribute(w.file, w.prefix, "%s", value, code.c_str());
}

// Rows 1 .. 18 of the key order: DLN through MF3.
void WriteLinkAttributes(PWriting& w)
{
    const PcmStream& s = w.stream;
    // The order of the rows is the order in the file; pointers spare a copy of each string.
    const std::pair<const char*, const std::string*> texts[] = {
        {"DLN", &s.dataLinkName}, {"D1", &s.pcmCode},      {"D2", &s.bitRate},         {"D3", &s.encrypted},
        {"D4", &s.polarity},      {"D5", &s.autoPolarity}, {"D6", &s.dataDirection},   {"D7", &s.dataRandomized},
        {"D8", &s.randomizerLength}, {"TF", &s.typeFormat}};
    for (const auto& [code, value] : texts)
        Text(w, code, *value);
    Int(w, "F1", s.commonWordLength);
    Text(w, "F2", s.wordTransferOrder);
    Text(w, "F3", s.parity);
    Text(w, "F4", s.parityTransferOrder);
    Int(w, "MF\\N", s.minorFrameCount);
    Int(w, "MF1", s.wordsPerMinorFrame);
    Int(w, "MF2", s.bitsPerMinorFrame);
    Text(w, "MF3", s.syncType);
}

// MF4 and MF5: the pattern always as binary digits without blanks, at most MF4 of them (the rightmost).
// Without a pattern neither is written, unless the group gave MF4 alone.
void WriteSyncPattern(PWriting& w)
{
    const PcmStream& s = w.stream;
    std::string digits = s.syncPattern;
    RemoveChar(digits, ' ');
    // If the conversion yields nothing, the digits stay as they were entered, so the pattern is
    // not lost.
    if (s.hexSyncFlag) {
        const std::string binary = HexToBinary(digits);
        if (!binary.empty())
            digits = binary;
    }
    if (digits.empty()) {
        if (s.syncLengthOnly)
            Int(w, "MF4", s.syncPatternLength);
        return;
    }
    // The sign is tested first because a negative length cast to size_t would become huge. With
    // MF4 = 4, "11110101" is cut to "0101"; a pattern shorter than MF4 is not padded.
    if (s.syncPatternLength >= 0 && digits.size() > static_cast<size_t>(s.syncPatternLength))
        digits = digits.substr(digits.size() - static_cast<size_t>(s.syncPatternLength));
    Int(w, "MF4", s.syncPatternLength);
    Text(w, "MF5", digits);
}

void WriteSyncCriteriaAndWordLengths(PWriting& w)
{
    const PcmStream& s = w.stream;
    for (int i = 0; i < 4; ++i)
        Text(w, FormatText("SYNC%d", i + 1), s.syncCriteria[static_cast<size_t>(i)]);
    // Numbers only the words that differ from the common length, so the MFW indexes have no gaps.
    // With a common length of 16, word 3 of 8 bits and word 7 of 12 bits give MFW1-1 = 3, MFW2-1 =
    // 8, MFW1-2 = 7, MFW2-2 = 12.
    int k = 0;
    // Words are numbered from 1 and end one below wordsPerMinorFrame: a value of 10 means words 1
    // to 9.
    for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp) {
        const int length = s.GetFwpWordLength(fwp);
        if (length == s.commonWordLength)
            continue;
        ++k;
        Int(w, FormatText("MFW1-%d", k), fwp);
        Int(w, FormatText("MFW2-%d", k), length);
    }
}

// The columns of every subframe, keyed by (ID counter slot, subframe slot), in FWP order.
using SubframeColumns = std::map<std::pair<int, int>, std::vector<int>>;

// One ascending pass fills the map, so the front of each list is the subframe's first word. A
// subframe without columns gets no entry, hence no list is empty.
[[nodiscard]] SubframeColumns CollectSubframeColumns(const PcmStream& s)
{
    SubframeColumns columns;
    for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp)
        if (s.GetFwpType(fwp) == kFwpSubframeColumn)
            columns[{s.GetFwpIdCounterIndex(fwp), s.GetFwpSubframeIndex(fwp)}].push_back(fwp);
    return columns;
}

// Here slot is the counter's index in the stream, which the columns are keyed by, while n is its
// number in the keys; they differ once an unnamed counter has been skipped.
void WriteSubframes(PWriting& w, const IdCounterDefinition& counter, int slot, int n, const SubframeColumns& columns)
{
    // Gathered before anything is written, because the count precedes the subframes and must match
    // them. Unnamed, hidden and column-less subframes drop out and the rest close up: if the
    // second of three is hidden, the third is written as number 2.
    std::vector<std::pair<const SubframeDefinition*, const std::vector<int>*>> written;
    for (size_t k = 0; k < counter.subframes.size(); ++k) {
        const SubframeDefinition& subframe = counter.subframes[k];
        const auto found = columns.find({slot, static_cast<int>(k)});
        if (!subframe.name.empty() && subframe.hidden == 0 && found != columns.end())
            written.emplace_back(&subframe, &found->second);
    }
    Int(w, FormatText("SF\\N-%d", n), static_cast<int>(written.size()));
    int m = 0;
    for (const auto& [subframe, fwps] : written) {
        ++m;
        Text(w, FormatText("SF1-%d-%d", n, m), subframe->name);
        Text(w, FormatText("SF2-%d-%d", n, m), subframe->supercommutation);
        // Left out for a single location; ReadSupercommutation takes a missing SF3 as "NA".
        if (subframe->supercommutation.compare(0, 2, "NO") != 0)
            Text(w, FormatText("SF3-%d-%d", n, m), subframe->locationDefinition);
        const bool every = subframe->locationDefinition.compare(0, 2, "EL") == 0;
        // "EL" lists every column, anything else just the first. For "FI" the reader rebuilds the
        // others from the interval: columns 5, 15, 25 are written as SF4 = 5 with SF5 = 10 and a
        // count of 3 in SF2.
        for (size_t i = 0; i < (every ? fwps->size() : 1); ++i)
            Int(w, FormatText("SF4-%d-%d-%zu", n, m, i + 1), (*fwps)[i]);
        if (TextToInt(subframe->locationInterval) > 0)
            Text(w, FormatText("SF5-%d-%d", n, m), subframe->locationInterval);
        Text(w, FormatText("SF6-%d-%d", n, m), subframe->depth);
    }
}

void WriteIdCounters(PWriting& w)
{
    const PcmStream& s = w.stream;
    int named = 0;
    // Must use the same test as the loop below, or ISF\N would disagree with the counters that
    // follow.
    for (const IdCounterDefinition& counter : s.idCounters)
        named += counter.name.empty() ? 0 : 1;
    Int(w, "ISF\\N", named);
    const SubframeColumns columns = CollectSubframeColumns(s);
    int n = 0;
    for (size_t slot = 0; slot < s.idCounters.size(); ++slot) {
        const IdCounterDefinition& counter = s.idCounters[slot];
        if (counter.name.empty())
            continue;
        ++n;
        Text(w, FormatText("ISF1-%d", n), counter.name);
        Text(w, FormatText("ISF2-%d", n), counter.type);
        bool placed = false;
        for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp)
            if (s.GetFwpType(fwp) == kFwpIdCounterWord && s.GetFwpIdCounterIndex(fwp) == static_cast<int>(slot)) {
                Int(w, FormatText("IDC1-%d", n), fwp);
                placed = true;
            }
        // A counter that no word of the minor frame carries still gets its IDC1, from the text
        // held for it.
        if (!placed)
            Text(w, FormatText("IDC1-%d", n), counter.unplacedWord);
        // Position decides the key: entry i becomes IDC(i+2), from wordLength as IDC2 to
        // countDirection as IDC10. Reordering the array would change the meaning of the file.
        const std::string* fields[] = {&counter.wordLength,   &counter.msbStartBit, &counter.counterLength,
                                       &counter.transferOrder, &counter.initialValue, &counter.startFrame,
                                       &counter.endValue,     &counter.endFrame,    &counter.countDirection};
        for (int i = 0; i < 9; ++i)
            Text(w, FormatText("IDC%d-%d", i + 2, n), *fields[i]);
        // For editions with frame triples no SF key is written here, not even the count.
        if (!HasFrameTriples(Globals().documentEdition))
            WriteSubframes(w, counter, static_cast<int>(slot), n, columns);
    }
}

// Copies a kept work file as it stands; a missing file adds nothing.
void CopyKeptFile(PWriting& w, const char* name)
{
    FileStream in = OpenWorkFile("%s", "r", name);
    if (!in)
        return;
    char buffer[8192];
    size_t count = 0;
    // Writes just the number of characters read, so a last, shorter block adds no stale buffer
    // content: 10000 characters go out as 8192 and 1808.
    while ((count = std::fread(buffer, 1, sizeof buffer, in.Get())) > 0)
        (void)w.file.Write(std::string_view(buffer, count));
}

// COM, with the non-standard PCM code put into the comment tag when D1 is "OTHER".
void WriteComment(PWriting& w, PcmStream& s)
{
    if (s.pcmCode == "OTHER") {
        std::string tag;
        std::string text;
        // Splitting first keeps the user's text apart while D1 is set in the tag. The joined
        // result is stored in the stream itself, so the model's comment changes on saving too.
        SplitCommentTag(s.comment, tag, text);
        SetCommentTagValue(tag, "D1", s.nonStandardPcmCode);
        s.comment = tag + text;
    }
    Text(w, "COM", s.comment);
}

// True for a stream loaded as a 1553 format, its ID counters and asynchronous formats still unread,
// whose group had the count |code|.
[[nodiscard]] bool KeepsUnreadCount(const PcmStream& s, const char* code)
{
    // A true answer makes WritePcmFormat skip that section's writer. The code is then absent from
    // the file, which lets AppendKeptPCommands put the kept count back.
    return s.formatPartsUnread && std::any_of(s.keptPCommands.begin(), s.keptPCommands.end(),
                                   [code](const KeptCommand& kept) { return !kept.whole && kept.Code() == code; });
}

// The commands the model does not hold go after the group's own, in the order the file had them;
// a code the model wrote itself is not repeated. The codes are taken from the file just written.
[[nodiscard]] bool AppendKeptPCommands(const PcmStream& s, const std::string& prefix)
{
    if (s.keptPCommands.empty())
        return true;
    std::unordered_set<std::string> written;
    {
        // The inner block ends the life of this read stream before the same file is opened for
        // appending.
        FileStream in = OpenWorkFile(kWorkFilePcmFormat, "r", s.pGroupNumber);
        if (!in)
            return false;
        std::string command;
        TmatsReader reader;
        while (reader.NextCommand(in, command)) {
            std::string code;
            TmatsReader::SplitCommand(command, nullptr, &code, nullptr);
            // Upper case makes the comparison independent of how the code was spelled in the file.
            written.insert(UpperText(code));
        }
    }
    FileStream out = OpenWorkFile(kWorkFilePcmFormat, "a", s.pGroupNumber);
    // Evaluated left to right: a failed open or append skips Close() and gives false.
    return out && AppendKeptCommands(out, prefix, s.keptPCommands, written) && out.Close();
}

}  // namespace

bool WritePcmFormat(UserInteraction* owner)
{
    PcmStream& s = ThePcmStream();
    SetProgress(owner, 0);
    SetStatusText(owner, 2, "Saving PCM Format Information...");
    // Mode "w" empties an existing work file at once, so the former content is gone from here on.
    FileStream file = OpenWorkFile(kWorkFilePcmFormat, "w", s.pGroupNumber);
    if (!file) {
        (void)DisplayMessage(owner, kOpenFailedNotice, kCaptionVexa, kIconInformation);
        return false;
    }
    // For group 3 this is "P-3\". It needs a name of its own because PWriting keeps only the
    // pointer.
    const std::string prefix = FormatText("P-%d\\", s.pGroupNumber);
    PWriting w{file, prefix.c_str(), s};
    WriteLinkAttributes(w);
    SetProgress(owner, 20);
    WriteSyncPattern(w);
    WriteSyncCriteriaAndWordLengths(w);
    SetProgress(owner, 50);
    // A stream loaded as a 1553 format reads no ID counters or asynchronous formats: their counts,
    // when the group had them, are written back as read rather than as 0 until they are read.
    if (!KeepsUnreadCount(s, "ISF\\N"))
        WriteIdCounters(w);
    if (HasMinorFrameFilter(Globals().documentEdition))
        CopyKeptFile(w, kWorkFileMinorFrameFilter);
    SetProgress(owner, 80);
    if (!KeepsUnreadCount(s, "AEF\\N"))
        WriteAsyncEmbeddedFormats(owner, file, prefix);
    SetProgress(owner, 85);
    CopyKeptFile(w, kWorkFileFormatChange);
    SetProgress(owner, 90);
    CopyKeptFile(w, kWorkFileAlternateTag);
    if (!KeepsUnreadCount(s, "ADM\\N"))
        WriteAsyncDataMerge(owner, file, prefix);
    SetProgress(owner, 95);
    WriteComment(w, s);
    // Close() has to come first, since AppendKeptPCommands opens the same file by name and must
    // find all the codes there; if closing fails, nothing is appended.
    if (!file.Close() || !AppendKeptPCommands(s, prefix)) {
        (void)DisplayErrorMessage(owner, kMsgWorkFileWrite, kCaptionErrorSavingPcm, kIconStop,
                                  FormatText(kWorkFilePcmFormat, s.pGroupNumber));
        return false;
    }
    return true;
}

}  // namespace vexa
