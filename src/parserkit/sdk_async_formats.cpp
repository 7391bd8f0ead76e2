// src/parserkit/sdk_async_formats.cpp: the asynchronous embedded formats of the PCM streams (P-d\AEF
// commands): read once after the split, then queried by stream and format.
#include <algorithm>
#include <climits>

#include "parserkit/translator_sdk.h"
#include "platform/text_format.h"
#include "toolkit/small_utilities.h"

namespace vexa {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && UpperAscii(a) == UpperAscii(b);
}

// Simplifying a location's frame definitions lists every frame of every definition; beyond this many
// listed frames the definitions are kept as they are.
constexpr long kMaxListedFrames = 1L << 22;

// Appends the frames of |d| (up to |last|) to |frames|.
void ListFrames(const AsyncFrameDefinition& d, int last, std::vector<uint16_t>& frames)
{
    if (d.frameInterval <= 0) {
        frames.push_back(static_cast<uint16_t>(std::clamp(d.startFrame, 0, 65535)));
        return;
    }
    for (long f = d.startFrame; f <= d.endFrame && f <= last; f += d.frameInterval)
        frames.push_back(static_cast<uint16_t>(f));
}

bool ReachesFrame(const AsyncFrameDefinition& d, int frame)
{
    if (frame < d.startFrame || frame > d.endFrame)
        return false;
    return d.frameInterval <= 0 ? frame == d.startFrame : (frame - d.startFrame) % d.frameInterval == 0;
}

}  // namespace

// The streams are read one after another, each made current for its frame model, and none is left
// current afterwards. Only streams that declare formats (AEF\N) are made current, so that a stream
// whose format cannot be read only fails when someone asks for it.
bool TranslatorSdk::InitAsyncFormats()
{
    if (asyncFormatsRead_)
        return true;
    asyncFormatsRead_ = true;
    bool anyRead = false;
    for (int stream = 1; stream <= static_cast<int>(pcmStreamGroups_.size()); ++stream) {
        if (CancelRequested(owner_))
            return false;
        const int group = PcmGroupOfStream(stream);
        const std::unique_ptr<SdkCommandFile> file = OpenGroupFile('P', group);
        if (!file)
            continue;
        const std::string prefix = FormatText("P-%d\\", group);
        const std::string* type = file->Find(prefix, "TF");
        if ((type != nullptr && *type == "1553") || file->Find(prefix, "AEF\\N") == nullptr)
            continue;
        ReadAsyncFormats(*file, stream);
        anyRead = true;
    }
    if (anyRead) {
        // No stream is current after the parse.
        FreeStreamModel();
        measurementsInitialised_ = false;
        stream1553_ = false;
        busGroupNumber_ = 0;
        frameSyncWords_ = 0;
        streamTransferOrder_ = 0;
        wordsPerMinorFrame_ = 0;
        minorFramesPerMajorFrame_ = 0;
        streamComment_.clear();
    }
    return true;
}

void TranslatorSdk::ReadAsyncFormats(const SdkCommandFile& file, int stream)
{
    const std::string prefix = FormatText("P-%d\\", PcmGroupOfStream(stream));
    if (!ParseTmatsPcmFormatInfo(stream, nullptr) || stream1553_)
        return;
    Progress("...Gathering PCM Async Info (Stream %d)", stream);
    int count = 0;
    if (!FindInt(&file, prefix, "AEF\\N", count) || !AllocateAsyncFormats(stream, count))
        return;
    for (int n = 1; n <= count; ++n) {
        AsyncEmbeddedFormatInfo format;
        format.streamNumber = stream;
        const std::string dlnCode = IndexedCode("AEF\\DLN", {n});
        if (const std::string* name = FindText(&file, prefix, dlnCode, 0)) {
            format.dataLinkName = *name;
        } else {
            format.dataLinkName = FormatText("AsyncDataLink%d", n);
            Log("WARNING: Unable to locate the '%s%s' command in TMATS file for Async Stream Definition #%d.\n"
                "This command defines the 'Data Link' pointed to by this definition.\n"
                "This value has been set to '%s'.\n\n",
                prefix.c_str(), dlnCode.c_str(), n, format.dataLinkName.c_str());
        }
        const std::string locationsText = FindText(&file, prefix, IndexedCode("AEF1", {n}), 3) != nullptr
                                              ? *FindText(&file, prefix, IndexedCode("AEF1", {n}), 3)
                                              : std::string("NO");
        int locations = 1;
        std::string type = "NA";
        // The code is read without regard to case: "No" is NO.
        if (!EqualsNoCase(locationsText, "NO")) {
            locations = std::max(SdkDecimal(locationsText), 0);
            const std::string typeCode = IndexedCode("AEF2", {n});
            // Location definitions are codes: "el" is "EL".
            type = UpperAscii(FindText(&file, prefix, typeCode, 2) != nullptr ? *FindText(&file, prefix, typeCode, 2)
                                                                               : std::string("NA"));
            if (type == "NA") {
                Log("Illegal location definition found for async embedded format definition #%d (%s).\n"
                    "According to the definition, this format is suppercommutated, but an\ninvalid location "
                    "definition type (%s%s) field was found.\nThis embedded format will not be processed.\n\n",
                    n, format.dataLinkName.c_str(), prefix.c_str(), typeCode.c_str());
                return;
            }
        }
        // A format has at most one location per word position.
        locations = std::min(locations, wordsPerMinorFrame_);
        int w = ReadAsyncWordPosition(file, prefix, n, 1);
        if (w == 0 || !CheckAsyncWordPosition(w, format.dataLinkName))
            return;
        int interval = 1;
        if (type == "FI") {
            const std::string intervalCode = IndexedCode("AEF4", {n});
            const std::string* text = FindText(&file, prefix, intervalCode, 4);
            if (text == nullptr) {
                Log("Embedded Async Format definition #%d (%s) missing\ninterval field (%s%s). This embedded format "
                    "will not be processed.\n\n",
                    n, format.dataLinkName.c_str(), prefix.c_str(), intervalCode.c_str());
                return;
            }
            interval = SdkDecimal(*text);
        }
        ReadAsyncLocation(file, prefix, w, n, 1, format);
        for (int m = 2; m <= locations; ++m) {
            if (type == "EL") {
                w = ReadAsyncWordPosition(file, prefix, n, m);
                if (w == 0)
                    return;
            } else {
                w = static_cast<int>(std::clamp<long>(static_cast<long>(w) + interval, INT_MIN, INT_MAX));
            }
            if (!CheckAsyncWordPosition(w, format.dataLinkName))
                return;
            ReadAsyncLocation(file, prefix, w, n, m, format);
        }
        asyncFormats_.push_back(std::move(format));
    }
}

bool TranslatorSdk::AllocateAsyncFormats(int stream, int count)
{
    if (count < 0 || count > kSdkMaxAsyncFormats) {
        Log("ERROR: Invalid number of Async Formats defined in TMATS file.\nValue found: %d. This value must be a "
            "number between 0 and %d\nNo Embedded Async definitions will be processed.\n\n",
            count, kSdkMaxAsyncFormats);
        return false;
    }
    if (count == 0 || stream < 1)
        return count == 0;
    if (asyncFormatCounts_.size() < static_cast<size_t>(stream))
        asyncFormatCounts_.resize(static_cast<size_t>(stream), 0);
    asyncFormatCounts_[static_cast<size_t>(stream - 1)] =
        static_cast<uint16_t>(asyncFormatCounts_[static_cast<size_t>(stream - 1)] + count);
    return true;
}

int TranslatorSdk::ReadAsyncWordPosition(const SdkCommandFile& file, const std::string& prefix, int n, int m)
{
    const std::string code = IndexedCode("AEF3", {n, m});
    const std::string* text = FindText(&file, prefix, code, 4);
    if (text == nullptr) {
        Log("Unable to locate '%s%s' definition in TMATS file.\nThis Async Embedded PCM format definition will not be "
            "processed.\n\n",
            prefix.c_str(), code.c_str());
        return 0;
    }
    return SdkDecimal(*text);
}

bool TranslatorSdk::CheckAsyncWordPosition(int w, const std::string& dataLinkName)
{
    if (!IsValidWordPosition(w)) {
        Log("Invalid Async Embedded Format location definition found.\nA FWP (%d) definition was out of range in the "
            "definition for async format '%s'.\nNo embedded formats will be processed.\n\n",
            w, dataLinkName.c_str());
        return false;
    }
    return IsMinorFrameWord(dataLinkName, w, false,
                            "Invalid Async Embedded Format location definition found. No embedded formats will be "
                            "processed.");
}

void TranslatorSdk::ReadAsyncLocation(const SdkCommandFile& file, const std::string& prefix, int w, int n, int m,
                                      AsyncEmbeddedFormatInfo& format)
{
    // A stream without a common word length (F1 missing) gives its words a length below 0: no bits.
    const int bits = std::max(GetWordLength(w), 0);
    int wordLength = bits;
    const std::string lengthCode = IndexedCode("AEF5", {n, m});
    if (const std::string* text = FindText(&file, prefix, lengthCode, 2)) {
        const int value = SdkDecimal(*text);
        if (value < 1 || value > bits)
            Log("WARNING: Invalid Async %s field specified in TMATS file.\nValue found: %s%s:%s\nThis value has been "
                "changed to %d\n\n",
                "Word Length", prefix.c_str(), lengthCode.c_str(), text->c_str(), bits);
        else
            wordLength = value;
    }
    const std::string maskCode = IndexedCode("AEF6", {n, m});
    std::string mask;
    if (const std::string* text = FindText(&file, prefix, maskCode, 64)) {
        mask = *text;
        if (mask.find_first_not_of("01") != std::string::npos) {
            Log("WARNING: Invalid Async %s field specified in TMATS file.\nValue found: %s%s:%s\nThis bit mask will be "
                "ignored.\n\n",
                "Bit Mask", prefix.c_str(), maskCode.c_str(), mask.c_str());
            mask.clear();
        } else if (mask.size() < static_cast<size_t>(bits)) {
            const std::string padded = std::string(static_cast<size_t>(bits) - mask.size(), '0') + mask;
            Log("WARNING: Invalid Async %s field specified in TMATS file.\nValue found: %s%s:%s\nThis bitmask was %s "
                "than the bits per word for this FWP (Number of bits: %d).\nThis bitmask has been padded with leading "
                "zeros to '%s'.\n\n",
                "Bit Mask", prefix.c_str(), maskCode.c_str(), mask.c_str(), "shorter", bits, padded.c_str());
            mask = padded;
        } else if (mask.size() > static_cast<size_t>(bits)) {
            const std::string cut = mask.substr(0, static_cast<size_t>(bits));
            Log("WARNING: Invalid Async %s field specified in TMATS file.\nValue found: %s%s:%s\nThis bitmask was %s "
                "than the bits per word for this FWP (Number of bits: %d).\nThis bitmask has been truncated to "
                "'%s'.\n\n",
                "Bit Mask", prefix.c_str(), maskCode.c_str(), mask.c_str(), "longer", bits, cut.c_str());
            mask = cut;
        }
    }
    if (mask.empty())
        mask.assign(static_cast<size_t>(std::max(wordLength, 0)), '1');
    AsyncFormatLocation& location = format.locations.try_emplace(w, AsyncFormatLocation{mask, {}}).first->second;
    const int frames = minorFramesPerMajorFrame_;
    if (irigYear_ >= 2011) {
        const std::string* countText = FindText(&file, prefix, IndexedCode("AEF7", {n, m}), 0);
        int count = countText == nullptr || EqualsNoCase(*countText, "NO") ? 0 : std::max(SdkDecimal(*countText), 0);
        count = std::min(count, static_cast<int>(file.CommandCount()));
        for (int p = 1; p <= count; ++p) {
            int start = 0;
            if (!FindInt(&file, prefix, IndexedCode("AEF8", {n, m, p}), start) || start < 1)
                continue;
            const std::string* intervalText = FindText(&file, prefix, IndexedCode("AEF9", {n, m, p}), 0);
            const int interval = intervalText == nullptr ? 1 : std::max(SdkDecimal(*intervalText), 0);
            const std::string* endText = FindText(&file, prefix, IndexedCode("AEF10", {n, m, p}), 0);
            const int end = endText == nullptr ? frames : std::max(SdkDecimal(*endText), start);
            location.frames.push_back({start, interval, end});
        }
    }
    if (location.frames.empty()) {
        location.frames.push_back({1, 1, frames});
    } else if (location.frames.size() >= 2 &&
               static_cast<long>(location.frames.size()) * std::max(frames, 1) <= kMaxListedFrames) {
        std::vector<uint16_t> listed;
        for (const AsyncFrameDefinition& d : location.frames)
            ListFrames(d, frames, listed);
        int first = -1;
        int step = -1;
        int last = -1;
        (void)GetWordProgression(listed, &first, &step, &last);
        if (first != -1 && step != -1)
            location.frames.assign(1, {first, step, last});
    }
}

// ---- Queries ----

int TranslatorSdk::GetNumberOfAsyncFormats(int stream) const
{
    if (stream <= 0) {
        int sum = 0;
        for (const uint16_t count : asyncFormatCounts_)
            sum += count;
        return sum;
    }
    return static_cast<size_t>(stream) <= asyncFormatCounts_.size() ? asyncFormatCounts_[static_cast<size_t>(stream - 1)]
                                                                    : 0;
}

int TranslatorSdk::FindAsyncFormatIndex(int stream, int k) const
{
    if (stream < 1 || k < 0)
        return -1;
    const std::string name = GetDataLinkName(stream);
    int seen = 0;
    for (size_t i = 0; i < asyncFormats_.size(); ++i) {
        if (EqualsNoCase(GetDataLinkName(asyncFormats_[i].streamNumber), name) && seen++ == k)
            return static_cast<int>(i);
    }
    return -1;
}

std::string TranslatorSdk::GetAsyncFormatDataLinkName(int stream, int k) const
{
    const int index = FindAsyncFormatIndex(stream, k);
    return index < 0 ? std::string() : asyncFormats_[static_cast<size_t>(index)].dataLinkName;
}

bool TranslatorSdk::GetAsyncFormatWordPositions(int stream, int k, std::vector<int>& words) const
{
    const int index = FindAsyncFormatIndex(stream, k);
    if (index < 0)
        return false;
    words.clear();
    for (const auto& [w, location] : asyncFormats_[static_cast<size_t>(index)].locations)
        words.push_back(w);
    return !words.empty();
}

bool TranslatorSdk::GetAsyncFormatLocation(int stream, int k, int w, int& wordLength, std::string& mask,
                                           std::vector<AsyncFrameDefinition>& frames) const
{
    wordLength = 0;
    mask.clear();
    frames.clear();
    const int index = FindAsyncFormatIndex(stream, k);
    if (index < 0)
        return false;
    const auto& locations = asyncFormats_[static_cast<size_t>(index)].locations;
    const auto found = locations.find(w);
    if (found == locations.end())
        return false;
    wordLength = GetWordLength(w);
    mask = found->second.mask;
    frames = found->second.frames;
    return true;
}

int TranslatorSdk::FindAsyncFormatAtCell(int w, int f, int stream) const
{
    if (!IsValidWordPosition(w) || !IsValidFrameNumber(f) || stream < 1)
        return -1;
    for (int k = 0; k < GetNumberOfAsyncFormats(stream); ++k) {
        const int index = FindAsyncFormatIndex(stream, k);
        if (index < 0)
            continue;
        const auto& locations = asyncFormats_[static_cast<size_t>(index)].locations;
        const auto found = locations.find(w);
        if (found == locations.end())
            continue;
        for (const AsyncFrameDefinition& d : found->second.frames) {
            if (ReachesFrame(d, f))
                return k;
        }
    }
    return -1;
}

bool TranslatorSdk::IsAsyncDataLink(std::string_view name) const
{
    return std::any_of(asyncFormats_.begin(), asyncFormats_.end(),
                       [name](const AsyncEmbeddedFormatInfo& format) { return EqualsNoCase(format.dataLinkName, name); });
}

}  // namespace vexa
