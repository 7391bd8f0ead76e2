// src/parserkit/sdk_command_file.cpp: reading and indexing one temporary file of the parser kit.
#include "parserkit/sdk_command_file.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <iterator>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/memory_hints.h"

namespace vexa {

namespace {

[[nodiscard]] inline char FoldUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Spreads the bits of a hash over all of them: its top bits pick a command's group, its low ones tag it.
[[nodiscard]] inline uint64_t Mixed(uint64_t hash)
{
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    return hash;
}

constexpr uint64_t kEachByte = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// The high bit of each byte of |word| that lies in [low, high] (ASCII bounds; bytes above 0x7F never do).
[[nodiscard]] inline uint64_t BytesWithin(uint64_t word, unsigned char low, unsigned char high)
{
    const uint64_t seven = word & ~kHighBits;
    // A byte of at most 0x7F plus at most 0x80 does not carry into the next one.
    const uint64_t atLeastLow = seven + kEachByte * (0x80u - low);
    const uint64_t aboveHigh = seven + kEachByte * (0x7Fu - high);
    return atLeastLow & ~aboveHigh & ~word & kHighBits;
}

// The hashes of a code: of its upper-case fold, and of its shape, a summary of the fold that
// leaves out its digits and how many there are in a row (the count of the other characters, their
// sum and their exclusive or, and the number of runs of digits). Codes equal without regard to case
// have equal hashes and equal shapes; codes that differ only in their numbers have equal shapes.
// Both are made eight characters at a time.
struct CodeHashes {
    uint64_t code = 0;
    uint64_t shape = 0;
    // |text| must be followed by at least 7 readable bytes when |padded|.
    CodeHashes(const char* text, size_t size, bool padded)
    {
        uint64_t hash = 0x9E3779B97F4A7C15ULL ^ size;
        uint64_t sum = 0;
        uint64_t mixedBytes = 0;
        uint64_t others = 0;
        uint64_t runs = 0;
        uint64_t lastDigit = 0;  // 1 when the character before the word was a digit
        for (size_t at = 0; at < size; at += 8) {
            const size_t count = std::min<size_t>(size - at, 8);
            uint64_t word = 0;
            if (padded || count == 8)
                std::memcpy(&word, text + at, 8);
            else
                std::memcpy(&word, text + at, count);
            const uint64_t inside = count == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * count)) - 1;
            word &= inside;
            const uint64_t folded = word - (BytesWithin(word, 'a', 'z') >> 2);
            hash = (hash ^ folded) * 0xff51afd7ed558ccdULL;
            hash ^= hash >> 29;
            const uint64_t digits = BytesWithin(word, '0', '9') >> 7;  // 1 in the low bit of each digit byte
            const uint64_t other = ~digits & kEachByte & inside;
            // Counted by summing the bytes (each 0 or 1) with one multiplication.
            runs += ((digits & ~((digits << 8) | lastDigit)) * kEachByte) >> 56;
            lastDigit = (digits >> 56) & 1;
            others += (other * kEachByte) >> 56;
            const uint64_t kept = folded & (other * 0xFF);
            mixedBytes ^= kept;
            // The kept bytes summed in 16-bit lanes, then the lanes summed.
            const uint64_t lanes = (kept & 0x00FF00FF00FF00FFULL) + ((kept >> 8) & 0x00FF00FF00FF00FFULL);
            sum += (lanes * 0x0001000100010001ULL) >> 48;
        }
        code = Mixed(hash);
        mixedBytes ^= mixedBytes >> 32;
        mixedBytes ^= mixedBytes >> 16;
        mixedBytes ^= mixedBytes >> 8;
        shape = Mixed((sum & 0xFFFFF) | ((mixedBytes & 0xFF) << 20) | ((others & 0xFFFFF) << 28) | (runs << 48)) | 1;
    }
    [[nodiscard]] uint64_t Code() const { return code; }
    // Never 0, the mark of an empty slot.
    [[nodiscard]] uint64_t Shape() const { return shape; }
};

[[nodiscard]] inline bool EqualsNoCase(std::string_view a, std::string_view b)
{
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldUpper(a[i]) != FoldUpper(b[i]))
            return false;
    }
    return true;
}

// The |size| bytes at |a| and at |b| are the same. Codes are short: up to sixteen bytes are compared
// in two overlapping reads of each, without a call.
[[nodiscard]] inline bool SameBytes(const char* a, const char* b, size_t size)
{
    const auto read = [](const char* at, auto word) {
        std::memcpy(&word, at, sizeof word);
        return word;
    };
    if (size >= 8 && size <= 16)
        return read(a, uint64_t{}) == read(b, uint64_t{}) &&
               read(a + size - 8, uint64_t{}) == read(b + size - 8, uint64_t{});
    if (size >= 4 && size < 8)
        return read(a, uint32_t{}) == read(b, uint32_t{}) &&
               read(a + size - 4, uint32_t{}) == read(b + size - 4, uint32_t{});
    if (size < 4) {
        for (size_t i = 0; i < size; ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }
    return std::memcmp(a, b, size) == 0;
}

// |a| equals |b| (as long) without regard to case; most codes are asked for as they are written.
[[nodiscard]] inline bool EqualsSoonNoCase(std::string_view a, std::string_view b)
{
    return SameBytes(a.data(), b.data(), a.size()) || EqualsNoCase(a, b);
}

// |code| equals |prefix| followed by |rest| without regard to case.
[[nodiscard]] inline bool EqualsJoined(std::string_view code, std::string_view prefix, std::string_view rest)
{
    return code.size() == prefix.size() + rest.size() && EqualsSoonNoCase(prefix, code.substr(0, prefix.size())) &&
           EqualsSoonNoCase(rest, code.substr(prefix.size()));
}

// The first |a| or |b| in [from, end); |end| when there is none. Sixteen at a time where the processor can.
[[nodiscard]] inline const char* FirstOf(const char* from, const char* end, char a, char b)
{
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(a);
    const __m128i second = _mm_set1_epi8(b);
    for (; end - from >= 16; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, first), _mm_cmpeq_epi8(bytes, second)));
        if (hits != 0)
            return from + __builtin_ctz(static_cast<unsigned>(hits));
    }
#endif
    while (from < end && *from != a && *from != b)
        ++from;
    return from;
}

constexpr unsigned kKeyNumberBits = kMeasurementKeyNumberBits;
constexpr uint32_t kKeyNumberMask = (uint32_t{1} << kKeyNumberBits) - 1;

constexpr size_t kReadBufferSize = size_t{1} << 16;
constexpr size_t kCursorWindow = 16;

}  // namespace

std::string UpperAscii(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = FoldUpper(c);
    return upper;
}

namespace {

// Bytes the look below reads from a code's start: two sixteen-byte loads and eight bytes from the
// start of a number in them.
constexpr size_t kKeyReadable = 40;

#if defined(__SSE2__)
// The numbers of the |size| bytes at |code| with kKeyReadable bytes readable there, when the code
// ends within 32 bytes (at |size| or at a ':'): the '\', '-', ':' and digit characters found as bit
// masks of the first 32 bytes, then the numbers read from the masks, up to eight digits at once.
// False when the code runs on past them.
[[nodiscard]] bool NumbersOfReadableCode(const char* code, size_t size, CodeNumbers& numbers)
{
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(code));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(code + 16));
    const auto maskOf = [&](auto test) {
        return static_cast<uint32_t>(_mm_movemask_epi8(test(low))) |
               (static_cast<uint32_t>(_mm_movemask_epi8(test(high))) << 16);
    };
    const auto equal = [](char c) { return [c](__m128i x) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); }; };
    uint32_t inside = size >= 32 ? UINT32_MAX : (uint32_t{1} << size) - 1;
    // The code ends at its first ':' (a command's code never holds one).
    if (const uint32_t colons = inside & maskOf(equal(':')); colons != 0)
        inside &= (colons & (~colons + 1)) - 1;
    else if (size > 32)
        return false;
    const uint32_t digits = inside & maskOf([](__m128i x) {
        return _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(x, _mm_set1_epi8('9' + 1)));
    });
    // The number whose digits start at |at| (at least 1, so that the shifted mask ends in a zero);
    // -1 when no digit is there.
    const auto numberAt = [&](unsigned at) -> long {
        if (at >= 32)
            return -1;
        const auto run = static_cast<unsigned>(__builtin_ctz(~(digits >> at)));
        if (run == 0)
            return -1;
        if (run <= 2)  // a D group's number, most often
            return run == 1 ? code[at] - '0' : (code[at] - '0') * 10 + (code[at + 1] - '0');
        if (run > 8)
            return LeadingDecimal(std::string_view(code + at, run));
        // The digits as the low bytes of a word, less '0' each (a borrow runs only up into the bytes
        // past them), moved up so that zeros lead them, then summed in pairs, fours and eights.
        uint64_t word = 0;
        std::memcpy(&word, code + at, 8);
        word -= 0x3030303030303030ULL;
        word <<= 8 * (8 - run);
        word = word * 10 + (word >> 8);
        word = (((word & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
                (((word >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
               32;
        return static_cast<long>(word);
    };
    numbers.group = (inside & 3) == 3 && (code[0] | 0x20) == 'd' && code[1] == '-' ? numberAt(2) : -1;
    numbers.measurement = 0;
    if (const uint32_t slashes = inside & maskOf(equal('\\')); slashes != 0) {
        const auto slash = static_cast<unsigned>(__builtin_ctz(slashes));
        // The dashes after the first '\'; the number follows the second.
        uint32_t dashes = slash >= 31 ? 0 : inside & maskOf(equal('-')) & ~((uint32_t{2} << slash) - 1);
        dashes &= dashes - 1;
        if (dashes != 0)
            numbers.measurement = numberAt(static_cast<unsigned>(__builtin_ctz(dashes)) + 1);
    }
    return true;
}
#endif

}  // namespace

CodeNumbers NumbersOfCodeAt(const char* code, size_t size, size_t readable)
{
    CodeNumbers numbers{};
#if defined(__SSE2__)
    if (readable >= kKeyReadable && NumbersOfReadableCode(code, size, numbers))
        return numbers;
#endif
    static_cast<void>(readable);
    const std::string_view text(code, size);
    return {DGroupNumberOfCode(text), MeasurementNumberOfCode(text)};
}

int32_t MeasurementKeyOfCodeAt(const char* code, size_t size, size_t readable)
{
    const CodeNumbers numbers = NumbersOfCodeAt(code, size, readable);
    return MeasurementKey(numbers.group, numbers.measurement);
}

namespace {

// Copies |size| bytes, at most 16, in fixed-size moves the compiler makes inline: the names and
// numbers of a code are a few characters each, and a library call costs more than such a copy.
char* CopyShort(char* to, const char* from, size_t size)
{
    if (size >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + size - 4, from + size - 4, 4);
    } else if (size > 0) {
        to[0] = from[0];
        to[size / 2] = from[size / 2];
        to[size - 1] = from[size - 1];
    }
    return to + size;
}

}  // namespace

std::string IndexedCode(std::string_view name, std::initializer_list<long> numbers)
{
    // Made in a buffer and copied once (most codes then fit in the string itself, without an allocation).
    char buffer[128];
    if (name.size() > 16 || name.size() + 21 * numbers.size() > sizeof buffer) {
        std::string code(name);
        for (const long number : numbers)
            code += '-' + std::to_string(number);
        return code;
    }
    char* end = CopyShort(buffer, name.data(), name.size());
    // Most numbers of a code (the list, the fragment) are one digit, and the lookups of one
    // measurement repeat its number: the last longer number's digits are kept.
    thread_local long lastNumber = -1;
    thread_local char lastDigits[24];
    thread_local size_t lastLength = 0;
    for (const long number : numbers) {
        *end++ = '-';
        if (number >= 0 && number <= 9) {
            *end++ = static_cast<char>('0' + number);
        } else if (number == lastNumber) {
            end = lastLength <= 16 ? CopyShort(end, lastDigits, lastLength)
                                   : std::copy(lastDigits, lastDigits + lastLength, end);
        } else {
            char* const start = end;
            end = std::to_chars(end, std::end(buffer), number).ptr;
            lastNumber = number;
            lastLength = static_cast<size_t>(end - start);
            std::copy(start, end, lastDigits);
        }
    }
    return std::string(buffer, end);
}

std::unique_ptr<SdkCommandFile> SdkCommandFile::Read(TmatsReader& reader, const std::string& path)
{
    // Fewer, larger reads: the files of a large TMATS file run to megabytes. The buffer outlives the stream.
    std::vector<char> buffer(kReadBufferSize);
    FileStream stream = FileStream::Open(path, "rb");
    if (!stream)
        return nullptr;
    std::setvbuf(stream.Get(), buffer.data(), _IOFBF, buffer.size());
    return ReadStream(reader, path, stream);
}

std::unique_ptr<SdkCommandFile> SdkCommandFile::ReadText(TmatsReader& reader, const std::string& path,
                                                         std::string_view bytes)
{
    FileStream stream = FileStream::ReadMemory(bytes, path);
    if (!stream)
        return nullptr;
    return ReadStream(reader, path, stream);
}

std::unique_ptr<SdkCommandFile> SdkCommandFile::ReadStream(TmatsReader& reader, const std::string& path,
                                                           FileStream& stream)
{
    auto file = std::make_unique<SdkCommandFile>();
    file->path_ = path;
    std::string text;
    while (reader.NextCommand(stream, text)) {
        file->Add(file->texts_.size(), text.size(), text.find(':'));
        file->texts_ += text;
    }
    stream.Close();
    file->text_ = file->texts_;
    return file;
}

std::unique_ptr<SdkCommandFile> SdkCommandFile::FromSharedText(const std::string& path,
                                                               std::shared_ptr<const std::string> text,
                                                               const std::vector<Run>& runs, size_t count,
                                                               std::shared_ptr<SdkIndexMemory> memory,
                                                               const std::vector<RunKeys>* keys,
                                                               std::shared_ptr<const void> keysOwner)
{
    auto file = std::make_unique<SdkCommandFile>();
    file->path_ = path;
    file->shared_ = std::move(text);
    if (!file->shared_)
        return file;
    file->text_ = *file->shared_;
    if (memory) {
        file->indexMemory_ = std::move(memory);
        file->entries_ = decltype(file->entries_)(SdkIndexAllocator<Entry>(file->indexMemory_.get()));
    }
    file->entries_.reserve(count);
    bool keyed = keys != nullptr && keys->size() == runs.size();
    for (size_t r = 0; r < runs.size(); ++r) {
        const size_t before = file->entries_.size();
        file->AddWrittenCommands(runs[r].start, std::min(runs[r].end, file->text_.size()));
        // The keys hold when the walk meets the commands the writer placed, one for one.
        keyed = keyed && file->entries_.size() - before == (*keys)[r].count;
    }
    if (keyed) {
        file->keyRuns_ = *keys;
        file->keysOwner_ = std::move(keysOwner);
    }
    return file;
}

void SdkCommandFile::AddWrittenCommands(size_t from, size_t to)
{
    // A command as the reader gives it starts with none of the characters the reader skips before
    // a command, holds no ';' but its last character, and reads back as itself; the line ends
    // between commands are what the reader skips. Each command is walked once, for its ':' and its ';'.
    if (from >= to)
        return;
    const char* const base = text_.data();
    const char* const end = base + to;
    const char* at = base + from;
    for (;;) {
        while (at < end && (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n' || *at == 0x1A || *at == '\0'))
            ++at;
        const char* stop = FirstOf(at, end, ':', ';');
        const char* colon = nullptr;
        if (stop != end && *stop == ':') {
            colon = stop;
            const void* semicolon = std::memchr(stop + 1, ';', static_cast<size_t>(end - stop - 1));
            stop = semicolon != nullptr ? static_cast<const char*>(semicolon) : end;
        }
        if (stop == end)
            break;
        Add(static_cast<size_t>(at - base), static_cast<size_t>(stop + 1 - at),
            colon != nullptr ? static_cast<size_t>(colon - at) : std::string::npos);
        at = stop + 1;
    }
}

void SdkCommandFile::Add(size_t start, size_t length, size_t colon)
{
    // A command is at most kMaxCommandLength characters long (the reader stops at longer ones).
    const auto size = static_cast<uint32_t>(std::min<size_t>(length, UINT32_MAX));
    entries_.push_back({start, size, colon == std::string::npos ? size : static_cast<uint32_t>(colon)});
}

std::string_view SdkCommandFile::ValueOf(const Entry& entry) const
{
    if (entry.colon >= entry.length)
        return {};
    const std::string_view text = TextOf(entry);
    size_t end = text.size();
    if (end > entry.colon + size_t{1} && text[end - 1] == ';')
        --end;
    return text.substr(entry.colon + size_t{1}, end - entry.colon - 1);
}

const std::vector<SdkCommandFile::Command>& SdkCommandFile::Commands() const
{
    if (!commandsMade_) {
        commands_.reserve(entries_.size());
        for (const Entry& entry : entries_)
            commands_.push_back({TextOf(entry), CodeOf(entry), std::string(ValueOf(entry))});
        commandsMade_ = true;
    }
    return commands_;
}

void SdkCommandFile::FreeMemory::operator()(void* memory) const
{
    if (owned)
        std::free(memory);
}

template <class T>
std::unique_ptr<T[], SdkCommandFile::FreeMemory> SdkCommandFile::TakeMemory(size_t count, bool zeroed) const
{
    count = std::max<size_t>(count, 1);
    if (count > SIZE_MAX / sizeof(T))
        throw std::bad_alloc();
    if (indexMemory_) {
        void* memory = indexMemory_->Take(count * sizeof(T));
        if (zeroed)
            std::memset(memory, 0, count * sizeof(T));
        return std::unique_ptr<T[], FreeMemory>(static_cast<T*>(memory), FreeMemory{false});
    }
    // Zeroed by the allocator: fresh memory is not written twice.
    void* memory = zeroed ? std::calloc(count, sizeof(T)) : std::malloc(count * sizeof(T));
    if (memory == nullptr)
        throw std::bad_alloc();
    return std::unique_ptr<T[], FreeMemory>(static_cast<T*>(memory), FreeMemory{true});
}

SdkIndexMemory::~SdkIndexMemory()
{
    for (const Block& block : blocks_)
        FreeLargeBlock(block.data, block.size);
    if (scratch_.data != nullptr)
        FreeLargeBlock(scratch_.data, scratch_.size);
}

void* SdkIndexMemory::Take(size_t bytes)
{
    // Each block as large as those before it together, from a small one (the files of a small TMATS
    // file take little) up to several large pages; a larger request gets a block of its own size.
    constexpr size_t kFirstBlockSize = size_t{64} << 10;
    constexpr size_t kLargestBlockSize = size_t{16} << 20;
    constexpr size_t kAlignment = 64;
    if (bytes > SIZE_MAX - kAlignment)
        throw std::bad_alloc();
    bytes = (bytes + kAlignment - 1) & ~(kAlignment - 1);
    if (blocks_.empty() || blocks_.back().size - used_ < bytes) {
        size_t held = blocks_.empty() ? expected_ : 0;
        for (const Block& block : blocks_)
            held += block.size;
        const size_t size = std::max(bytes, std::clamp(held, kFirstBlockSize, kLargestBlockSize));
        blocks_.reserve(blocks_.size() + 1);
        blocks_.push_back({AllocateLargeBlock(size), size});
        used_ = 0;
    }
    void* memory = static_cast<char*>(blocks_.back().data) + used_;
    used_ += bytes;
    return memory;
}

uint64_t* SdkIndexMemory::Scratch(size_t count)
{
    count = std::max<size_t>(count, 1);
    if (count > SIZE_MAX / sizeof(uint64_t))
        throw std::bad_alloc();
    if (scratch_.size < count * sizeof(uint64_t)) {
        // Grown by half again at least, so that files of rising sizes do not each make a new one.
        const size_t size = std::max(count * sizeof(uint64_t), scratch_.size + scratch_.size / 2);
        if (scratch_.data != nullptr)
            FreeLargeBlock(scratch_.data, scratch_.size);
        scratch_ = {nullptr, 0};  // none, should the allocation fail
        scratch_ = {AllocateLargeBlock(size), size};
    }
    return static_cast<uint64_t*>(scratch_.data);
}

bool SdkCommandFile::BuildKeyedIndex() const
{
    // A key's list is read whole by a lookup and its codes are compared with each other: longer
    // lists, longer codes (a measurement's are short), or keys spread over more lists than the file
    // has commands, take the table instead.
    constexpr size_t kLongestList = 64;
    constexpr size_t kLongestCode = 48;
    const size_t count = entries_.size();
    if (count >= UINT32_MAX)
        return false;
    // Each command's key (the writer's, or read from its code), held once for the walks below; a
    // command without a value is listed nowhere.
    constexpr uint64_t kNoKey = UINT64_MAX;
    std::unique_ptr<uint64_t[], FreeMemory> ownKeys;
    uint64_t* keys = indexMemory_ ? indexMemory_->Scratch(count) : nullptr;
    if (keys == nullptr) {
        ownKeys = TakeMemory<uint64_t>(count, false);
        keys = ownKeys.get();
    }
    // The writer's keys, run by run: each run's count of them, one per command.
    auto nextRun = keyRuns_.begin();
    const int32_t* given = nullptr;
    size_t givenLeft = 0;
    uint32_t lowGroup = UINT32_MAX;
    uint32_t highGroup = 0;
    uint32_t lowNumber = UINT32_MAX;
    uint32_t highNumber = 0;
    size_t listed = 0;
    for (size_t i = 0; i < count; ++i) {
        const Entry& entry = entries_[i];
        int32_t givenKey = 0;
        if (!keyRuns_.empty()) {
            for (; givenLeft == 0; ++nextRun) {
                given = nextRun->keys;
                givenLeft = nextRun->count;
            }
            givenKey = *given++;
            --givenLeft;
        }
        if (ValueOf(entry).empty()) {
            keys[i] = kNoKey;
            continue;
        }
        const std::string_view code = CodeOf(entry);
        if (code.size() > kLongestCode)
            return false;
        const auto key = static_cast<uint32_t>(
            !keyRuns_.empty() ? givenKey : MeasurementKeyOfCodeAt(code.data(), code.size(), text_.size() - entry.start));
        keys[i] = key;
        const uint32_t group = key >> kKeyNumberBits;
        const uint32_t number = key & kKeyNumberMask;
        lowGroup = std::min(lowGroup, group);
        highGroup = std::max(highGroup, group);
        lowNumber = std::min(lowNumber, number);
        highNumber = std::max(highNumber, number);
        ++listed;
    }
    const size_t groupSpan = listed == 0 ? 0 : size_t{highGroup - lowGroup} + 1;
    const size_t numberSpan = listed == 0 ? 0 : size_t{highNumber - lowNumber} + 1;
    const size_t span = groupSpan * numberSpan;  // each below 2^19: no overflow
    if (span > 2 * count + 64)
        return false;
    const auto listOf = [&](uint64_t key) {
        const auto group = static_cast<uint32_t>(key >> kKeyNumberBits);
        const auto number = static_cast<uint32_t>(key & kKeyNumberMask);
        return size_t{group - lowGroup} * numberSpan + (number - lowNumber);
    };
    std::unique_ptr<uint32_t[], FreeMemory> starts = TakeMemory<uint32_t>(span + 1, true);
    for (size_t i = 0; i < count; ++i) {
        if (keys[i] != kNoKey && ++starts[listOf(keys[i])] > kLongestList)
            return false;
    }
    for (size_t k = 1; k <= span; ++k)
        starts[k] += starts[k - 1];
    // Placed from the last command back, so that each list's end moves to its start and the list
    // holds its commands in file order. Each command's mark is cleared on the way (fresh memory is
    // written once), to be set below for those that answer.
    std::unique_ptr<uint32_t[], FreeMemory> keyed = TakeMemory<uint32_t>(listed, false);
    std::unique_ptr<uint32_t[], FreeMemory> marks = TakeMemory<uint32_t>(count, false);
    for (size_t i = count; i-- > 0;) {
        marks[i] = 0;
        if (keys[i] != kNoKey)
            keyed[--starts[listOf(keys[i])]] = static_cast<uint32_t>(i);
    }
    starts[span] = static_cast<uint32_t>(listed);
    // The first command of each code in its list answers for it (marked as the table marks it, for
    // the walk from the last command found). Each code is read once, for a summary that equal codes
    // share (its length and its first and last eight bytes folded to upper case); the codes
    // themselves are compared only when their summaries are equal.
    valueOf_ = std::move(marks);
    struct Summary {
        uint64_t first;
        uint64_t last;
        uint32_t length;
    };
    std::array<Summary, kLongestList> answering{};
    std::array<uint32_t, kLongestList> answeringCommand{};
    for (size_t k = 0; k < span; ++k) {
        size_t answers = 0;
        for (uint32_t at = starts[k]; at < starts[k + 1]; ++at) {
            const uint32_t command = keyed[at];
            const std::string_view text = CodeOf(entries_[command]);
            Summary summary{0, 0, static_cast<uint32_t>(text.size())};
            if (text.size() >= 8) {
                std::memcpy(&summary.first, text.data(), 8);
                std::memcpy(&summary.last, text.data() + text.size() - 8, 8);
            } else {
                std::memcpy(&summary.first, text.data(), text.size());
            }
            summary.first -= BytesWithin(summary.first, 'a', 'z') >> 2;
            summary.last -= BytesWithin(summary.last, 'a', 'z') >> 2;
            bool repeated = false;
            for (size_t a = 0; a < answers && !repeated; ++a) {
                repeated = answering[a].first == summary.first && answering[a].last == summary.last &&
                           answering[a].length == summary.length &&
                           EqualsNoCase(CodeOf(entries_[answeringCommand[a]]), text);
            }
            if (repeated)
                continue;
            answering[answers] = summary;
            answeringCommand[answers++] = command;
            valueOf_[command] = kAnswers;
        }
    }
    lowGroup_ = lowGroup;
    groupSpan_ = static_cast<uint32_t>(groupSpan);
    lowNumber_ = lowNumber;
    numberSpan_ = static_cast<uint32_t>(numberSpan);
    keyStarts_ = std::move(starts);
    keyed_ = std::move(keyed);
    keyedOn_ = true;
    return true;
}

size_t SdkCommandFile::FindKeyed(const char* joined, size_t readable, std::string_view prefix,
                                 std::string_view code) const
{
    const size_t length = prefix.size() + code.size();
    const auto key = static_cast<uint32_t>(MeasurementKeyOfCodeAt(joined, length, readable));
    const uint32_t group = (key >> kKeyNumberBits) - lowGroup_;  // wraps below the lowest
    const uint32_t number = (key & kKeyNumberMask) - lowNumber_;
    if (group >= groupSpan_ || number >= numberSpan_)
        return std::string_view::npos;
    const size_t k = size_t{group} * numberSpan_ + number;
    for (uint32_t at = keyStarts_[k]; at < keyStarts_[k + 1]; ++at) {
        const uint32_t command = keyed_[at];
        if (entries_[command].colon == length && EqualsJoined(CodeOf(entries_[command]), prefix, code))
            return command;
    }
    return std::string_view::npos;
}

void SdkCommandFile::BuildIndex() const
{
    indexed_ = true;
    if (byMeasurement_ && BuildKeyedIndex())
        return;
    // Item numbers are 32-bit: a file of more commands than that indexes its first ones only.
    const size_t indexed = std::min<size_t>(entries_.size(), UINT32_MAX - 1);
    // Every command's mark is written below (those past the indexed ones here), so that the fresh
    // memory is written once.
    valueOf_ = TakeMemory<uint32_t>(entries_.size(), false);
    std::fill(valueOf_.get() + indexed, valueOf_.get() + entries_.size(), 0u);
    // The hash of each command's code, made once for the two walks below.
    std::unique_ptr<uint64_t[], FreeMemory> ownHashes;
    uint64_t* hashes = indexMemory_ ? indexMemory_->Scratch(indexed) : nullptr;
    if (hashes == nullptr) {
        ownHashes = TakeMemory<uint64_t>(indexed, false);
        hashes = ownHashes.get();
    }
    shapes_.fill(0);
    shapesOn_ = true;
    size_t shapeCount = 0;
    size_t withValue = 0;
    for (size_t i = 0; i < indexed; ++i) {
        const Entry& entry = entries_[i];
        if (ValueOf(entry).empty()) {
            valueOf_[i] = 0;
            continue;
        }
        const std::string_view text = CodeOf(entry);
        // The eight-byte reads may pass the code's end while they stay in the text.
        const CodeHashes code(text.data(), text.size(), entry.start + entry.colon + 7 <= text_.size());
        if (shapesOn_) {
            const uint64_t value = code.Shape();
            for (size_t slot = value & (kShapeSlots - 1);; slot = (slot + 1) & (kShapeSlots - 1)) {
                if (shapes_[slot] == value)
                    break;
                if (shapes_[slot] == 0) {
                    shapes_[slot] = value;
                    // At most half the slots are used, so that a probe soon meets an empty one.
                    shapesOn_ = ++shapeCount <= kShapeSlots / 2;
                    break;
                }
            }
        }
        hashes[i] = code.Code();
        valueOf_[i] = kAnswers;  // until an earlier command of its code turns up
        ++withValue;
    }
    // Up to four commands per group (a lookup reads their tags from one cache line): fewer groups
    // take less fresh memory, which costs more than the lookups' few more tags.
    groupBits_ = 4;
    while (groupBits_ < 32 && (size_t{4} << groupBits_) < withValue)
        ++groupBits_;
    const size_t groupCount = size_t{1} << groupBits_;
    const unsigned shift = 64 - groupBits_;
    groups_ = TakeMemory<uint32_t>(groupCount + 1, true);
    items_ = TakeMemory<Item>(withValue, false);
    for (size_t i = 0; i < indexed; ++i) {
        if (valueOf_[i] != 0)
            ++groups_[hashes[i] >> shift];
    }
    for (size_t g = 1; g < groupCount; ++g)
        groups_[g] += groups_[g - 1];
    // Placed from the last command back, so that each group's end moves to its start and the
    // group holds its commands in file order.
    for (size_t i = indexed; i-- > 0;) {
        if (valueOf_[i] != 0)
            items_[--groups_[hashes[i] >> shift]] = {static_cast<uint32_t>(hashes[i]), static_cast<uint32_t>(i)};
    }
    groups_[groupCount] = static_cast<uint32_t>(withValue);
    // The first command of each code answers for it; the others leave their groups, so that a
    // group holds each code once however often a file repeats it.
    uint32_t kept = 0;
    for (size_t g = 0; g < groupCount; ++g) {
        const uint32_t first = kept;
        for (uint32_t k = groups_[g]; k < groups_[g + 1]; ++k) {
            const Item item = items_[k];
            bool repeated = false;
            for (uint32_t j = first; j < kept && !repeated; ++j) {
                if (items_[j].tag != item.tag)
                    continue;
                // The codes are read only for equal tags: most commands are the first of their tag.
                const std::string_view code = CodeOf(entries_[item.command]);
                const std::string_view earlier = CodeOf(entries_[items_[j].command]);
                repeated = earlier.size() == code.size() && EqualsNoCase(earlier, code);
            }
            if (repeated)
                valueOf_[item.command] = 0;
            else
                items_[kept++] = item;
        }
        groups_[g] = first;
    }
    groups_[groupCount] = kept;
    values_.clear();
}

const std::string* SdkCommandFile::Find(std::string_view code) const
{
    return Find(std::string_view(), code);
}

const std::string* SdkCommandFile::Find(std::string_view prefix, std::string_view code) const
{
    const size_t command = FindCommand(prefix, code);
    return command == std::string_view::npos ? nullptr : ValueFor(command);
}

bool SdkCommandFile::FindView(std::string_view prefix, std::string_view code, std::string_view& value) const
{
    const size_t command = FindCommand(prefix, code);
    if (command == std::string_view::npos)
        return false;
    value = ValueOf(entries_[command]);
    return true;
}

size_t SdkCommandFile::FindCommand(std::string_view prefix, std::string_view code) const
{
    EnsureIndex();
    const size_t length = prefix.size() + code.size();
    const size_t last = std::min(entries_.size(), cursor_ + kCursorWindow);
    for (size_t i = cursor_; i < last; ++i) {
        // Only the command the table holds for its code answers, as the table would.
        if (valueOf_[i] != 0 && entries_[i].colon == length && EqualsJoined(CodeOf(entries_[i]), prefix, code)) {
            cursor_ = i + 1;
            return i;
        }
    }
    if (keyedOn_) {
        // The code joined, for the look at its numbers, with room after it for that look's reads.
        char joined[128];
        size_t command = std::string_view::npos;
        if (length + kKeyReadable <= sizeof joined) {
            std::copy(prefix.begin(), prefix.end(), joined);
            std::copy(code.begin(), code.end(), joined + prefix.size());
            std::memset(joined + length, 0, kKeyReadable);
            command = FindKeyed(joined, sizeof joined, prefix, code);
        } else {
            const std::string longer = std::string(prefix).append(code);
            command = FindKeyed(longer.data(), longer.size(), prefix, code);
        }
        if (command != std::string_view::npos)
            cursor_ = command + 1;
        return command;
    }
    // The code joined, with room for the eight-byte reads past its end.
    char joined[128];
    std::string longer;
    const char* whole = joined;
    if (length + 8 <= sizeof joined) {
        std::copy(prefix.begin(), prefix.end(), joined);
        std::copy(code.begin(), code.end(), joined + prefix.size());
        std::memset(joined + length, 0, 8);
    } else {
        longer.append(prefix).append(code);
        whole = longer.data();
    }
    const CodeHashes hashes(whole, length, whole == joined);
    if (shapesOn_ && !HasShape(hashes.Shape()))
        return std::string_view::npos;
    const uint64_t hash = hashes.Code();
    const size_t group = hash >> (64 - groupBits_);
    const auto tag = static_cast<uint32_t>(hash);
    for (uint32_t k = groups_[group]; k < groups_[group + 1]; ++k) {
        const Item& item = items_[k];
        if (item.tag == tag && EqualsJoined(CodeOf(entries_[item.command]), prefix, code)) {
            cursor_ = item.command + size_t{1};
            return item.command;
        }
    }
    return std::string_view::npos;
}

bool SdkCommandFile::HasShape(uint64_t shape) const
{
    for (size_t slot = shape & (kShapeSlots - 1);; slot = (slot + 1) & (kShapeSlots - 1)) {
        if (shapes_[slot] == shape)
            return true;
        if (shapes_[slot] == 0)
            return false;
    }
}

const std::string* SdkCommandFile::ValueFor(size_t command) const
{
    uint32_t& value = valueOf_[command];
    if (value == kAnswers) {
        values_.emplace_back(ValueOf(entries_[command]));
        value = static_cast<uint32_t>(values_.size() - 1 + kFirstValue);
    }
    return &values_[value - kFirstValue];
}

}  // namespace vexa
