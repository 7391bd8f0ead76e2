// src/parserkit/sdk_command_file.cpp: reading and indexing one temporary file of the parser kit.
#include "parserkit/sdk_command_file.h"

#include <algorithm>
#include <charconv>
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

std::string IndexedCode(std::string_view name, std::initializer_list<long> numbers)
{
    // Made in a buffer and copied once (most codes then fit in the string itself, without an allocation).
    char buffer[128];
    if (name.size() + 21 * numbers.size() > sizeof buffer) {
        std::string code(name);
        for (const long number : numbers)
            code += '-' + std::to_string(number);
        return code;
    }
    std::copy(name.begin(), name.end(), buffer);
    char* end = buffer + name.size();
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
            end = std::copy(lastDigits, lastDigits + lastLength, end);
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
                                                               std::shared_ptr<SdkIndexMemory> memory)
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
    for (const Run& run : runs)
        file->AddWrittenCommands(run.start, std::min(run.end, file->text_.size()));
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
        size_t held = 0;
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

void SdkCommandFile::BuildIndex() const
{
    indexed_ = true;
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
