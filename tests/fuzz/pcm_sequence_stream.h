// tests/fuzz/pcm_sequence_stream.h: the small PCM streams the sequence fuzz target starts from. The first
// bytes of an input choose an edition, the words and frames, ID counters, subframes (plain and
// supercommutated), an embedded and a data merge format, and measurements of each location type the
// edition has; the stream is written as a TMATS file the way the program writes one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vexa::fuzz {

/// An input read byte by byte; past its end every byte reads 0, so that any input is a whole recipe.
/// A byte read by Extra(g) was added to the recipe later, in widening g (1, 2, ...): 0 there always gives
/// what the recipe made before it was read. With |copy| the reader rewrites an input of the recipe of
/// widening |from| into one of today's: each byte read is copied, and each Extra(g) of a later widening
/// than |from| is a 0 that takes no byte of the input.
class InputBytes {
public:
    InputBytes(const uint8_t* data, size_t size, std::string* copy = nullptr, int from = 0)
        : data_(data), size_(size), copy_(copy), from_(from)
    {
    }
    uint8_t Next()
    {
        if (at_ >= size_)
            return 0;
        if (copy_ != nullptr)
            copy_->push_back(static_cast<char>(data_[at_]));
        return data_[at_++];
    }
    uint8_t Extra(int widening = 1)
    {
        if (copy_ == nullptr || widening <= from_)
            return Next();
        if (at_ < size_)
            copy_->push_back('\0');
        return 0;
    }
    /// 0..n-1 from the next byte (0 when n < 2, the byte still taken).
    int Pick(int n) { const int b = Next(); return n < 2 ? 0 : b % n; }
    [[nodiscard]] bool AtEnd() const { return at_ >= size_; }
    /// The bytes not read yet.
    [[nodiscard]] std::string Rest() const
    {
        return std::string(reinterpret_cast<const char*>(data_) + at_, size_ - at_);
    }

private:
    const uint8_t* data_;
    size_t size_;
    std::string* copy_;
    int from_;
    size_t at_ = 0;
};

/// The edition years in the order an input's first byte picks them; the second byte may pick one of
/// the editions the program reads without listing them instead.
inline constexpr int kSequenceEditions[] = {1996, 1999, 2000, 2001, 2004, 2005, 2007, 2009, 2011};
inline constexpr int kUnlistedEditions[] = {2006, 2010};

/// What the recipe bytes made: the file's text and a line that names its parts (for reports).
struct SequenceStream {
    int edition = 2011;
    std::string text;
    std::string summary;
    bool wordFrameOnly = false;  // the answer to the question of definition methods, when it is asked
    std::vector<std::string> measurements;  // the names the file places (the grid's and those kept as they stand)
    std::vector<std::string> tagged;        // the names of its tagged data measurements
    std::vector<std::string> otherLinkNames;  // the names of the measurements of its other link
    std::string otherLink;                  // the name of its other link (empty: none)
    std::vector<std::string> asyncFormats;  // the link names of its asynchronous formats
    // What the stream leaves free, for a caller that adds to its file (no byte of the input is taken).
    struct Room {
        std::string name;
        int columns = 1;
        int depth = 2;
        std::vector<int> freePositions;
    };
    std::vector<int> freeWords;      // data words nothing uses
    int counterDepth = 0;            // the frames the first ID counter counts (0: none)
    int embeddedWord = 0;            // the embedded format's word (0: none)
    std::vector<Room> subframes;     // each subframe with the positions no measurement takes
};

/// Writes the subframe commands (SF\N, SF1 … SF6) of ID counter |c| through |write|, called as
/// P(code, indexes, value) of a P group writer.
template <class SubframeList, class Write>
void WriteSubframeCommands(int c, const SubframeList& subframes, Write&& write)
{
    write("SF\\N", {c}, static_cast<int>(subframes.size()));
    for (size_t s = 0; s < subframes.size(); ++s) {
        const auto& sub = subframes[s];
        const int n = static_cast<int>(s) + 1;
        write("SF1", {c, n}, sub.name);
        if (!sub.supercom) {
            write("SF2", {c, n}, std::string("NO"));
            write("SF4", {c, n, 1}, sub.words.front());
        } else {
            write("SF2", {c, n}, static_cast<int>(sub.words.size()));
            write("SF3", {c, n}, std::string(sub.every ? "EL" : "FI"));
            if (sub.every) {
                for (size_t k = 0; k < sub.words.size(); ++k)
                    write("SF4", {c, n, static_cast<int>(k) + 1}, sub.words[k]);
            } else {
                write("SF4", {c, n, 1}, sub.words.front());
                write("SF5", {c, n}, sub.interval);
            }
        }
        write("SF6", {c, n}, sub.depth);
    }
}

namespace stream_detail {

// What each data word of the stream holds while the recipe is built.
enum class WordUse { Free, Counter, Subframe, Async, Taken };

struct Subframe {
    std::string name;
    std::vector<int> words;  // its columns
    int depth = 2;
    bool supercom = false;
    bool every = false;      // "EL": columns listed; else "FI" with |interval|
    int interval = 1;
    std::set<int> usedPositions;
    [[nodiscard]] int Positions() const { return static_cast<int>(words.size()) * depth; }
};

struct Counter {
    std::string name;
    int word = 0;
    int startFrame = 1;
    int endFrame = 1;
    std::vector<Subframe> subframes;
};

class Builder {
public:
    /// |wide|: the bytes of the second widening are read (word lengths, masks, orders and parities,
    /// counters counting down, the shapes of SFSC and SFFR, tagged data, another link, conversions).
    Builder(InputBytes& in, int edition, bool wide = false) : in_(in), edition_(edition), wide_(wide) {}

    SequenceStream Build()
    {
        SequenceStream out;
        out.edition = edition_;
        words_ = 8 + in_.Pick(9);   // MF1 with the sync word: data words 1..words_-1
        frames_ = 1 + in_.Pick(8);
        const int classByte = in_.Next();
        const int counterByte = in_.Next();
        const int counterWord = in_.Next();
        const int subframeByte = in_.Next();
        uint8_t subframeBytes[8];
        for (uint8_t& b : subframeBytes)
            b = in_.Next();
        const int asyncByte = in_.Next();
        const int asyncWord = in_.Next();
        const int asyncFrames = in_.Next();
        out.wordFrameOnly = (in_.Next() & 1) != 0;
        const int measurements = in_.Pick(9);
        use_.assign(static_cast<size_t>(words_), WordUse::Free);
        if (wide_) {
            const int lengthByte = in_.Extra(2);
            const int oddByte = in_.Extra(2);
            MakeWordLengths((classByte & 1) != 0, lengthByte, oddByte);
            maskSeed_ = in_.Extra(2);
            orderSeed_ = in_.Extra(2);
            counterShape_ = in_.Extra(2);
            moreByte_ = in_.Extra(2);
        }

        MakeCounters(counterByte, counterWord);
        if (edition_ < 2011)
            MakeSubframes(subframeByte, subframeBytes);
        MakeAsync(asyncByte, asyncWord, asyncFrames);
        for (int m = 0; m < measurements; ++m) {
            const int type = in_.Next();
            const int word = in_.Next();
            const int a = in_.Next();
            const int b = in_.Next();
            // Nonzero: a word/frame measurement of several locations, fragments and ranges over any data
            // word (see MakeWordFrameRanges), where the edition has word/frame locations.
            const int ranges = in_.Extra();
            // The shape of an SFSC (its positions listed) or an SFFR (more fragments, a second sample).
            shape_ = wide_ ? in_.Extra(2) : 0;
            if ((ranges & 1) != 0 && edition_ >= 2004)
                MakeWordFrameRanges("MEAS" + std::string(1, static_cast<char>('A' + measurementCount_)), ranges);
            else
                MakeMeasurement(type, word, a, b);
        }

        // Tagged data (from 106-11): measurements the grid does not place.
        if (edition_ >= 2011)
            for (int t = 0; t < (moreByte_ >> 4) % 3; ++t)
                MakeTagged(t);
        std::string p = PGroup((classByte & 1) != 0);
        out.text = Head() + p + DGroup() + OtherLink() + Conversions();
        out.summary = Summary();
        out.measurements = names_;
        out.tagged = tagged_;
        out.otherLinkNames = otherNames_;
        out.otherLink = HasOtherLink() ? "LINK2" : "";
        if (embedded_)
            out.asyncFormats.push_back("EMB");
        if (merged_)
            out.asyncFormats.push_back("MRG");
        for (int w = 1; w < words_; ++w)
            if (IsFree(w))
                out.freeWords.push_back(w);
        out.counterDepth = CounterDepth();
        out.embeddedWord = embedded_ ? embeddedWord_ : 0;
        if (HasSubframes() && edition_ < 2011)
            for (const Subframe& sub : counters_.front().subframes) {
                SequenceStream::Room room{sub.name, static_cast<int>(sub.words.size()), sub.depth, {}};
                for (int position = 1; position <= sub.Positions(); ++position)
                    if (sub.usedPositions.count(position) == 0)
                        room.freePositions.push_back(position);
                out.subframes.push_back(room);
            }
        return out;
    }

private:
    // ---- The text ---------------------------------------------------------------------------------

    static std::string Key(const char* group, const std::string& code, std::initializer_list<int> indexes)
    {
        std::string key = std::string(group) + "\\" + code;
        for (const int i : indexes)
            key += "-" + std::to_string(i);
        return key;
    }
    static std::string Command(const std::string& key, const std::string& value) { return key + ":" + value + ";\r\n"; }
    void P(const std::string& code, std::initializer_list<int> indexes, const std::string& value)
    {
        p_ += Command(Key("P-1", code, indexes), value);
    }
    void P(const std::string& code, std::initializer_list<int> indexes, int value) { P(code, indexes, std::to_string(value)); }
    void D(const std::string& code, std::initializer_list<int> indexes, const std::string& value)
    {
        d_ += Command(Key("D-1", code, indexes), value);
    }
    void D(const std::string& code, std::initializer_list<int> indexes, int value) { D(code, indexes, std::to_string(value)); }

    std::string Head() const
    {
        // A file before 106-99 has no edition command: the user's setting names its edition.
        const int revision = edition_ % 100;
        const std::string text = (revision < 10 ? "0" : "") + std::to_string(revision);
        const std::string head = (edition_ < 1999 ? std::string() : "G\\106:" + text + ";\r\n");
        if (!HasOtherLink())
            return head +
                   "G\\DSI\\N:1;\r\nG\\DSI-1:AIRBORNE;\r\nG\\DST-1:RF;\r\nT-1\\ID:AIRBORNE;\r\nM-1\\ID:AIRBORNE;\r\n"
                   "M-1\\BB\\DLN:LINK;\r\n";
        return head +
               "G\\DSI\\N:2;\r\nG\\DSI-1:AIRBORNE;\r\nG\\DST-1:RF;\r\nG\\DSI-2:SECOND;\r\nG\\DST-2:RF;\r\n"
               "T-1\\ID:AIRBORNE;\r\nT-2\\ID:SECOND;\r\nM-1\\ID:AIRBORNE;\r\nM-1\\BB\\DLN:LINK;\r\nM-2\\ID:SECOND;\r\n"
               "M-2\\BB\\DLN:LINK2;\r\n";
    }

    std::string PGroup(bool classOne)
    {
        P("DLN", {}, "LINK");
        P("TF", {}, classOne ? "ONE" : edition_ >= 2002 ? "TWO" : "OTHR");
        P("D1", {}, "NRZ-L");
        P("D2", {}, 100000);
        P("F1", {}, wordLength_);
        P("MF\\N", {}, frames_);
        P("MF1", {}, words_);
        int bits = syncLength_;
        for (int w = 1; w < words_; ++w)
            bits += Length(w);
        P("MF2", {}, bits);
        P("MF4", {}, syncLength_);
        P("MF5", {}, syncPattern_);
        int k = 0;
        for (const auto& [word, length] : mfw_) {
            ++k;
            P("MFW1", {k}, word);
            P("MFW2", {k}, length);
        }
        P("ISF\\N", {}, static_cast<int>(counters_.size()));
        for (size_t c = 0; c < counters_.size(); ++c)
            WriteCounter(static_cast<int>(c) + 1, counters_[c]);
        WriteEmbedded();
        WriteDataMerge();
        std::string text = p_;
        if (embedded_)
            text += "P-2\\DLN:EMB;\r\nP-2\\TF:ONE;\r\nP-2\\F1:8;\r\nP-2\\MF\\N:1;\r\nP-2\\MF1:4;\r\n";
        return text;
    }

    void WriteCounter(int c, const Counter& counter)
    {
        P("ISF1", {c}, counter.name);
        P("ISF2", {c}, "ID");
        P("IDC1", {c}, counter.word);
        P("IDC2", {c}, Length(counter.word));
        P("IDC3", {c}, 1);
        P("IDC4", {c}, std::min(16, Length(counter.word)));
        if ((counterShape_ & 2) != 0)
            P("IDC5", {c}, (counterShape_ & 4) != 0 ? "L" : "M");
        // A counter counting down starts at its highest value.
        const bool down = (counterShape_ & 1) != 0;
        const int span = 1 + counter.endFrame - counter.startFrame;
        P("IDC6", {c}, down ? span : 1);
        P("IDC7", {c}, counter.startFrame);
        P("IDC8", {c}, down ? 1 : span);
        P("IDC9", {c}, counter.endFrame);
        P("IDC10", {c}, down ? "DEC" : "INC");
        if (edition_ >= 2011)
            return;
        WriteSubframeCommands(c, counter.subframes,
                              [this](const std::string& code, std::initializer_list<int> indexes, const auto& value) {
                                  P(code, indexes, value);
                              });
    }

    void WriteTriple(const char* count, const char* start, const char* interval, const char* end, bool partial)
    {
        if (edition_ < 2011)
            return;
        if (!partial) {
            P(count, {1, 1}, "NO");
            return;
        }
        P(count, {1, 1}, 1);
        P(start, {1, 1, 1}, tripleStart_);
        P(interval, {1, 1, 1}, tripleInterval_);
        P(end, {1, 1, 1}, tripleEnd_);
    }

    void WriteEmbedded()
    {
        P("AEF\\N", {}, embedded_ ? 1 : 0);
        if (!embedded_)
            return;
        P("AEF\\DLN", {1}, "EMB");
        P("AEF1", {1}, "NO");
        P("AEF2", {1}, "NA");
        P("AEF3", {1, 1}, embeddedWord_);
        // The format's bits in the word: those its mask takes.
        const std::string mask = maskSeed_ == 0 ? std::string(static_cast<size_t>(Length(embeddedWord_)), '1')
                                                : Mask(embeddedWord_, 97, true);
        P("AEF5", {1, 1}, static_cast<int>(std::count(mask.begin(), mask.end(), '1')));
        P("AEF6", {1, 1}, mask);
        WriteTriple("AEF7", "AEF8", "AEF9", "AEF10", embeddedPartial_);
    }

    void WriteDataMerge()
    {
        P("ADM\\N", {}, merged_ ? 1 : 0);
        if (!merged_)
            return;
        P("ADM\\DMN", {1}, "MRG");
        P("ADM1", {1}, "NO");
        P("ADM2", {1}, "NA");
        P("ADM3", {1, 1}, mergedWord_);
        P("ADM5", {1}, 8);
        P("ADM6", {1}, 1);
        P("ADM7", {1}, "NO");
        WriteTriple("ADM8", "ADM9", "ADM10", "ADM11", false);
    }

    std::string DGroup() const
    {
        return "D-1\\DLN:LINK;\r\nD-1\\ML\\N:1;\r\nD-1\\MLN-1:LIST;\r\nD-1\\MN\\N-1:" + std::to_string(measurementCount_) +
               ";\r\n" + d_;
    }

    std::string Summary() const
    {
        std::string s = "106-" + std::string(edition_ % 100 < 10 ? "0" : "") + std::to_string(edition_ % 100) +
                        ", words " + std::to_string(words_) + ", frames " + std::to_string(frames_);
        if (wordLength_ != 16 || !mfw_.empty() || syncLength_ != 16) {
            s += ", " + std::to_string(wordLength_) + "-bit words";
            for (const auto& [word, length] : mfw_)
                s += ", word " + std::to_string(word) + " of " + std::to_string(length);
            s += ", sync " + std::to_string(syncLength_);
        }
        if (maskSeed_ != 0)
            s += ", masks " + std::to_string(maskSeed_);
        if (orderSeed_ != 0)
            s += ", orders " + std::to_string(orderSeed_);
        if ((counterShape_ & 1) != 0)
            s += ", counting down";
        if (HasOtherLink())
            s += std::string((moreByte_ & 2) != 0 ? ", 1553 link LINK2" : ", link LINK2") + " of";
        for (const std::string& name : otherNames_)
            s += " " + name;
        if ((moreByte_ & 8) != 0)
            s += ", conversions";
        for (const Counter& c : counters_) {
            s += ", ID counter " + c.name + " at " + std::to_string(c.word) + " frames " + std::to_string(c.startFrame) +
                 ".." + std::to_string(c.endFrame);
            for (const Subframe& sub : c.subframes) {
                s += ", subframe " + sub.name + " depth " + std::to_string(sub.depth) + " at";
                for (const int w : sub.words)
                    s += " " + std::to_string(w);
            }
        }
        if (embedded_)
            s += ", embedded at " + std::to_string(embeddedWord_) + (embeddedPartial_ ? " (some frames)" : "");
        if (merged_)
            s += ", data merge at " + std::to_string(mergedWord_);
        s += ", measurements:" + measurementsSummary_;
        return s;
    }

    // ---- Word lengths, masks and orders ---------------------------------------------------------------

    // F1 from the byte, a Class I stream's within what its edition allows (16 bits, 32 from 106-05), and
    // one to three words of a length of their own (MFW), and the sync pattern's length.
    void MakeWordLengths(bool classOne, int lengthByte, int oddByte)
    {
        static constexpr int kLengths[] = {16, 8, 12, 24, 32, 10, 4, 64, 20, 6, 14, 48, 5, 40, 18, 28};
        const int limit = classOne ? (edition_ >= 2005 ? 32 : 16) : 64;
        const auto fit = [limit](int length) { return length > limit ? 4 + (length - 4) % (limit - 3) : length; };
        wordLength_ = fit(kLengths[lengthByte % 16]);
        for (int k = 0; k < (oddByte & 3); ++k) {
            const int w = 1 + ((oddByte >> 2) + 5 * k) % (words_ - 1);
            const int length = fit(kLengths[((oddByte >> 4) + 3 * k + 1) % 16]);
            if (length != wordLength_)
                mfw_[w] = length;
        }
        static constexpr int kSyncLengths[] = {16, 24, 32, 12};
        syncLength_ = kSyncLengths[(lengthByte >> 4) % 4];
        if (syncLength_ != 16)
            syncPattern_ = std::string(static_cast<size_t>(syncLength_ - syncLength_ / 3), '1') +
                           std::string(static_cast<size_t>(syncLength_ / 3), '0');
    }

    // The bits of word |w|.
    [[nodiscard]] int Length(int w) const
    {
        const auto found = mfw_.find(w);
        return found != mfw_.end() ? found->second : wordLength_;
    }

    // A mask of word |w|: "FW" without a mask seed; else drawn with |salt|: the full word, a half, every
    // bit but each third, one bit, every bit but the first. |binary|: never "FW" (the ones instead).
    [[nodiscard]] std::string Mask(int w, int salt, bool binary = false) const
    {
        const int length = Length(w);
        const size_t n = static_cast<size_t>(length);
        const unsigned h = static_cast<unsigned>(maskSeed_ * 131 + salt * 7919 + w * 31) % 7u;
        if (maskSeed_ == 0 || h <= 1)
            return binary ? std::string(n, '1') : "FW";
        std::string bits(n, '0');
        for (int k = 0; k < length; ++k) {
            const bool on = h == 2 ? k < length / 2 : h == 3 ? k >= length / 2 : h == 4 ? k % 3 != 1
                                                  : h == 5 ? k == salt % length : k > 0;
            if (on)
                bits[static_cast<size_t>(k)] = '1';
        }
        return bits;
    }

    // One mask for every word of |words| (a location stated by first word and interval, a range): "FW"
    // unless the words are of one length.
    [[nodiscard]] std::string MaskOfAll(const std::vector<int>& words, int salt) const
    {
        for (const int w : words)
            if (Length(w) != Length(words.front()))
                return "FW";
        return Mask(words.front(), salt);
    }

    [[nodiscard]] int Bits(const std::string& mask, int w) const
    {
        return mask == "FW" ? Length(w) : static_cast<int>(std::count(mask.begin(), mask.end(), '1'));
    }

    // The first of |values| without an order seed, else one drawn with |salt|.
    template <size_t N>
    [[nodiscard]] const char* Drawn(const char* const (&values)[N], int salt) const
    {
        return orderSeed_ == 0 ? values[0] : values[static_cast<size_t>(orderSeed_ * 7 + salt * 13) % N];
    }
    // The transfer order of fragment |k| of |count|: most significant first, then least, or drawn.
    [[nodiscard]] std::string FragmentOrder(int k, int count, int salt) const
    {
        static constexpr const char* kOrders[] = {"M", "L", "D"};
        if (orderSeed_ == 0 || count < 2)
            return k == 1 ? "M" : "L";
        return Drawn(kOrders, salt + k);
    }
    // The stated order of a location's only fragment.
    [[nodiscard]] std::string SingleOrder(int salt) const
    {
        static constexpr const char* kOrders[] = {"D", "M", "L"};
        return Drawn(kOrders, salt);
    }

    // ---- Tagged data, another link, conversions ------------------------------------------------------

    // A tagged data measurement of one or two tags (106-11), numbered on from the list's measurements.
    void MakeTagged(int t)
    {
        const std::string name = "TAG" + std::string(1, static_cast<char>('A' + t));
        const int n = measurementCount_ + 1;
        const int count = 1 + (moreByte_ >> (6 + t)) % 2;
        Begin(name, "TD");
        D("TD\\N", {1, n}, count);
        D("TD1", {1, n}, 16 * count);
        for (int k = 1; k <= count; ++k) {
            D("TD2", {1, n, k}, 10 * n + k);
            D("TD3", {1, n, k}, maskSeed_ == 0 || k == 1 ? "FW" : "1111111100000000");
            D("TD4", {1, n, k}, count == 1 ? "D" : k == 1 ? "M" : "L");
            D("TD5", {1, n, k}, k);
        }
        tagged_.push_back(name);
        End("tags " + std::to_string(count));
    }

    [[nodiscard]] bool HasOtherLink() const { return (moreByte_ & 1) != 0; }

    // A second link: a PCM link of one or two measurements (bit 1 clear) or a 1553 bus link (bit 1 set);
    // with bit 2 its first measurement takes the name of the edited link's first one.
    std::string OtherLink()
    {
        if (!HasOtherLink())
            return {};
        const std::string p = "P-" + std::to_string(embedded_ ? 3 : 2) + "\\";
        const bool shared = (moreByte_ & 4) != 0 && !names_.empty();
        otherNames_ = {shared ? names_.front() : "OTHA", "OTHB"};
        if ((moreByte_ & 2) != 0) {
            otherNames_.resize(1);
            return p + "DLN:LINK2;\r\n" + p + "TF:1553;\r\nB-1\\DLN:LINK2;\r\nB-1\\NBS\\N:1;\r\nB-1\\BID-1:00000001;\r\n"
                   "B-1\\BNA-1:BUS;\r\nB-1\\BT-1:1553;\r\nB-1\\NMS\\N-1:1;\r\nB-1\\MID-1-1:1;\r\nB-1\\MNA-1-1:MSG;\r\n"
                   "B-1\\TRA-1-1:00101;\r\nB-1\\STA-1-1:00010;\r\nB-1\\TRM-1-1:1;\r\nB-1\\DWC-1-1:00100;\r\n"
                   "B-1\\MN\\N-1-1:1;\r\nB-1\\MN-1-1-1:" + otherNames_.front() + ";\r\nB-1\\MT-1-1-1:D;\r\n"
                   "B-1\\MN1-1-1-1:DE;\r\nB-1\\MN2-1-1-1:D;\r\nB-1\\NML\\N-1-1-1:1;\r\nB-1\\MWN-1-1-1-1:3;\r\n"
                   "B-1\\MBM-1-1-1-1:FW;\r\nB-1\\MTO-1-1-1-1:MSB;\r\nB-1\\MFP-1-1-1-1:1;\r\n";
        }
        std::string text = p + "DLN:LINK2;\r\n" + p + "TF:TWO;\r\n" + p + "F1:16;\r\n" + p + "MF\\N:1;\r\n" + p +
                           "MF1:4;\r\n" + p + "MF2:64;\r\n" + p + "MF4:16;\r\n" + p + "MF5:1110101110010000;\r\n" +
                           "D-2\\DLN:LINK2;\r\nD-2\\ML\\N:1;\r\nD-2\\MLN-1:LIST;\r\nD-2\\MN\\N-1:2;\r\n";
        for (int m = 1; m <= 2; ++m) {
            const std::string k = "-1-" + std::to_string(m);
            text += "D-2\\MN" + k + ":" + otherNames_[static_cast<size_t>(m - 1)] + ";\r\nD-2\\MN1" + k +
                    ":DE;\r\nD-2\\MN2" + k + ":D;\r\nD-2\\MN3" + k + ":D;\r\nD-2\\LT" + k + ":MF;\r\nD-2\\MF" + k +
                    ":" + std::to_string(m) + ";\r\nD-2\\MFM" + k + ":FW;\r\n";
        }
        return text;
    }

    // With bit 3 of the byte a conversion (C group) for every other measurement of the edited link and
    // for each tagged one.
    [[nodiscard]] std::string Conversions() const
    {
        if ((moreByte_ & 8) == 0)
            return {};
        std::vector<std::string> names;
        for (size_t k = 0; k < names_.size(); k += 2)
            names.push_back(names_[k]);
        names.insert(names.end(), tagged_.begin(), tagged_.end());
        std::string text;
        int n = 0;
        for (const std::string& name : names) {
            const std::string c = "C-" + std::to_string(++n) + "\\";
            text += c + "DCN:" + name + ";\r\n" + c + "MN3:VOLTS;\r\n" + c + "BFM:UNS;\r\n" + c + "DCT:COE;\r\n" + c +
                    "CO\\N:1;\r\n" + c + "CO:" + std::to_string(n) + ";\r\n" + c + "CO-1:2;\r\n";
        }
        return text;
    }

    // ---- The recipe ---------------------------------------------------------------------------------

    [[nodiscard]] int FreeWord(int selector) const
    {
        const int data = words_ - 1;
        for (int k = 0; k < data; ++k) {
            const int w = 1 + (selector + k) % data;
            if (use_[static_cast<size_t>(w)] == WordUse::Free)
                return w;
        }
        return 0;
    }
    [[nodiscard]] bool IsFree(int w) const
    {
        return w >= 1 && w < words_ && use_[static_cast<size_t>(w)] == WordUse::Free;
    }

    void MakeCounters(int counterByte, int counterWord)
    {
        // A counter needs two frames to count; one in four streams has none.
        if (frames_ < 2 || (counterByte & 3) == 0)
            return;
        const int count = edition_ >= 2011 && (counterByte & 4) != 0 ? 2 : 1;
        for (int c = 0; c < count; ++c) {
            Counter counter;
            counter.name = c == 0 ? "SFID" : "SFID2";
            counter.word = FreeWord(counterWord + c);
            if (counter.word == 0)
                return;
            use_[static_cast<size_t>(counter.word)] = WordUse::Counter;
            counter.endFrame = frames_;
            // Rarely a counter that does not span the major frame (a file that arrives so).
            if ((counterByte & 0x38) == 0x38)
                counter.endFrame = std::max(2, frames_ / 2);
            counters_.push_back(counter);
        }
    }

    [[nodiscard]] int CounterDepth() const
    {
        return counters_.empty() ? 0 : counters_.front().endFrame - counters_.front().startFrame + 1;
    }

    void MakeSubframes(int subframeByte, const uint8_t* bytes)
    {
        if (counters_.empty() || CounterDepth() < 2)
            return;
        const int count = subframeByte % 3;
        for (int s = 0; s < count; ++s) {
            const uint8_t* b = bytes + 4 * s;
            Subframe sub;
            sub.name = s == 0 ? "SUBA" : "SUBB";
            sub.depth = 2 + b[1] % (CounterDepth() - 1);
            const int first = FreeWord(b[0]);
            if (first == 0)
                return;
            sub.words.push_back(first);
            if ((b[2] & 1) != 0) {
                // Supercommutated: two or three columns, first word and interval, or listed.
                sub.supercom = true;
                sub.every = (b[2] & 2) != 0;
                sub.interval = 1 + b[3] % 3;
                const int columns = 2 + (b[2] >> 2) % 2;
                for (int k = 1; k < columns; ++k) {
                    const int w = sub.every ? FreeWord(sub.words.back() + 1 + b[3] % 2) : sub.words.back() + sub.interval;
                    if (!IsFree(w) || w <= sub.words.back() || w == first)
                        break;
                    sub.words.push_back(w);
                    use_[static_cast<size_t>(w)] = WordUse::Subframe;
                }
                if (sub.words.size() < 2)
                    sub.supercom = false;
            }
            use_[static_cast<size_t>(first)] = WordUse::Subframe;
            counters_.front().subframes.push_back(sub);
        }
    }

    void MakeAsync(int asyncByte, int asyncWord, int asyncFrames)
    {
        if ((asyncByte & 1) != 0) {
            embeddedWord_ = FreeWord(asyncWord);
            if (embeddedWord_ != 0) {
                embedded_ = true;
                use_[static_cast<size_t>(embeddedWord_)] = WordUse::Async;
                // From 106-11 a format may take some frames of its word: it then needs an ID counter.
                if (edition_ >= 2011 && !counters_.empty() && (asyncByte & 4) != 0) {
                    const int depth = CounterDepth();
                    tripleStart_ = 1 + asyncFrames % depth;
                    tripleInterval_ = 1 + (asyncFrames >> 4) % 3;
                    tripleEnd_ = depth;
                    embeddedPartial_ = true;
                }
            }
        }
        if ((asyncByte & 2) != 0) {
            mergedWord_ = FreeWord(asyncWord + 3);
            if (mergedWord_ != 0) {
                merged_ = true;
                use_[static_cast<size_t>(mergedWord_)] = WordUse::Async;
            }
        }
    }

    // ---- Measurements -----------------------------------------------------------------------------

    [[nodiscard]] std::vector<std::string> Types() const
    {
        if (edition_ >= 2011)
            return {"WDFR"};
        std::vector<std::string> types = {"MF", "MFSC", "MFFR"};
        if (HasSubframes())
            types.insert(types.end(), {"SF", "SFSC", "SFFR"});
        if (edition_ >= 2004)
            types.push_back("WDFR");
        return types;
    }
    [[nodiscard]] bool HasSubframes() const { return !counters_.empty() && !counters_.front().subframes.empty(); }

    void Begin(const std::string& name, const std::string& type)
    {
        ++measurementCount_;
        if (type != "TD")
            names_.push_back(name);
        const int n = measurementCount_;
        static constexpr const char* kParities[] = {"DE", "EV", "OD", "NO"};
        static constexpr const char* kParityOrders[] = {"D", "L", "T"};
        static constexpr const char* kOrders[] = {"D", "M", "L"};
        D("MN", {1, n}, name);
        D("MN1", {1, n}, Drawn(kParities, n));
        D("MN2", {1, n}, Drawn(kParityOrders, n + 1));
        D("MN3", {1, n}, Drawn(kOrders, n + 2));
        if (edition_ >= 2009 && edition_ < 2011)
            D("MFOT", {1, n}, "N");
        D("LT", {1, n}, type);
        measurementsSummary_ += " " + name + "(" + type;
    }
    void End(const std::string& where) { measurementsSummary_ += " " + where + ")"; }

    // Free words first + k x interval for k < count; empty when one is not free.
    [[nodiscard]] std::vector<int> SteppedWords(int first, int count, int interval) const
    {
        std::vector<int> out;
        for (int k = 0; k < count; ++k) {
            const int w = first + k * interval;
            if (!IsFree(w))
                return {};
            out.push_back(w);
        }
        return out;
    }

    void Take(const std::vector<int>& words)
    {
        for (const int w : words)
            use_[static_cast<size_t>(w)] = WordUse::Taken;
    }

    static std::string List(const std::vector<int>& values)
    {
        std::string s;
        for (const int v : values)
            s += (s.empty() ? "" : ",") + std::to_string(v);
        return s;
    }

    void MakeMeasurement(int typeByte, int wordByte, int a, int b)
    {
        const std::vector<std::string> types = Types();
        const std::string type = types[static_cast<size_t>(typeByte % static_cast<int>(types.size()))];
        const std::string name = "MEAS" + std::string(1, static_cast<char>('A' + measurementCount_));
        if (type == "MF" || type == "MFSC" || type == "MFFR")
            MakeMinorFrame(name, type, typeByte, wordByte, a, b);
        else if (type == "WDFR")
            MakeWordFrame(name, wordByte, a, b);
        else
            MakeSubframeMeasurement(name, type, wordByte, a, b);
    }

    void MakeMinorFrame(const std::string& name, const std::string& type, int typeByte, int wordByte, int a, int b)
    {
        const int first = FreeWord(wordByte);
        if (first == 0)
            return;
        const bool every = (typeByte & 0x10) != 0;
        std::vector<int> words;
        int interval = 1 + a % 3;
        if (type != "MF") {
            words = every ? std::vector<int>{first, FreeWord(first + 1 + a % 4)} : SteppedWords(first, 2 + b % 2, interval);
            if (words.size() < 2 || words[1] == 0 || words[1] == first)
                words.clear();
            std::sort(words.begin(), words.end());
        }
        if (type == "MF" || words.empty()) {
            Begin(name, "MF");
            D("MF", {1, measurementCount_}, first);
            D("MFM", {1, measurementCount_}, Mask(first, measurementCount_));
            Take({first});
            End(std::to_string(first));
            return;
        }
        Take(words);
        const int n = measurementCount_ + 1;
        const int count = static_cast<int>(words.size());
        Begin(name, type);
        if (type == "MFSC") {
            D("MFS\\N", {1, n}, count);
            D("MFS1", {1, n}, every ? "E" : "I");
            if (every) {
                for (int k = 1; k <= count; ++k) {
                    D("MFSW", {1, n, k}, words[static_cast<size_t>(k - 1)]);
                    D("MFSM", {1, n, k}, Mask(words[static_cast<size_t>(k - 1)], n + k));
                }
            } else {
                D("MFS2", {1, n}, first);
                D("MFS3", {1, n}, MaskOfAll(words, n));
                D("MFS4", {1, n}, interval);
            }
        } else {
            std::vector<std::string> masks;
            int bits = 0;
            for (int k = 1; k <= count; ++k) {
                const int w = words[static_cast<size_t>(k - 1)];
                masks.push_back(every ? Mask(w, n + k) : MaskOfAll(words, n));
                bits += Bits(masks.back(), w);
            }
            D("FMF\\N", {1, n}, count);
            D("FMF1", {1, n}, bits);
            D("FMF2", {1, n}, every ? "E" : "I");
            if (every) {
                for (int k = 1; k <= count; ++k) {
                    D("FMF6", {1, n, k}, words[static_cast<size_t>(k - 1)]);
                    D("FMF7", {1, n, k}, masks[static_cast<size_t>(k - 1)]);
                    D("FMF8", {1, n, k}, FragmentOrder(k, count, n));
                    D("FMF9", {1, n, k}, k);
                }
            } else {
                D("FMF3", {1, n}, first);
                D("FMF4", {1, n}, masks.front());
                D("FMF5", {1, n}, interval);
            }
        }
        End(List(words));
    }

    // Positions of subframe |sub| not yet taken, from the one |selector| picks.
    [[nodiscard]] std::vector<int> FreePositions(const Subframe& sub, int selector, int count, int interval) const
    {
        std::vector<int> out;
        const int positions = sub.Positions();
        const int first = 1 + selector % positions;
        for (int k = 0; k < count; ++k) {
            const int p = first + k * interval;
            if (p > positions || sub.usedPositions.count(p) != 0)
                return {};
            out.push_back(p);
        }
        return out;
    }

    // SF and SFSC: positions of one subframe. SFFR: two fragments in one minor frame, in two columns (of
    // a supercommutated subframe, or of two subframes), as a fragmented measurement must lie.
    void MakeSubframeMeasurement(const std::string& name, const std::string& type, int wordByte, int a, int b)
    {
        std::vector<Subframe>& subs = counters_.front().subframes;
        if (type == "SFFR") {
            MakeSubframeFragments(name, a);
            return;
        }
        Subframe& sub = subs[static_cast<size_t>(wordByte % static_cast<int>(subs.size()))];
        const int interval = 1 + b % 3;
        // An SFSC of two or three positions, by first position and interval or (shape bit 0) listed.
        const bool listed = (shape_ & 1) != 0;
        const int count = type == "SF" ? 1 : 2 + (shape_ >> 1) % 2;
        const std::vector<int> positions = FreePositions(sub, a, count, type == "SFSC" ? interval : 1);
        if (positions.empty())
            return;
        for (const int p : positions)
            sub.usedPositions.insert(p);
        const int n = measurementCount_ + 1;
        Begin(name, type);
        if (type == "SF") {
            D("SF1", {1, n}, sub.name);
            D("SF2", {1, n}, positions.front());
            // A supercommutated subframe's positions run across its columns, which may differ in length.
            const int position = positions.front();
            D("SFM", {1, n}, Mask(sub.words[static_cast<size_t>((position - 1) % static_cast<int>(sub.words.size()))], n));
        } else {
            D("SFS1", {1, n}, sub.name);
            D("SFS\\N", {1, n}, count);
            D("SFS2", {1, n}, listed ? "E" : "I");
            if (listed) {
                for (int k = 1; k <= count; ++k) {
                    const int position = positions[static_cast<size_t>(k - 1)];
                    D("SFS6", {1, n, k}, position);
                    D("SFS7", {1, n, k}, Mask(sub.words[static_cast<size_t>((position - 1) % static_cast<int>(sub.words.size()))], n + k));
                }
            } else {
                D("SFS3", {1, n}, positions.front());
                D("SFS4", {1, n}, MaskOfAll(sub.words, n));
                D("SFS5", {1, n}, interval);
            }
        }
        End(sub.name + "@" + List(positions));
    }

    // The word of position |cell.second| of subframe |cell.first|: a supercommutated subframe's positions
    // run across its columns.
    [[nodiscard]] static int CellWord(const std::vector<Subframe>& subs, const std::pair<size_t, int>& cell)
    {
        const std::vector<int>& columns = subs[cell.first].words;
        return columns[static_cast<size_t>(cell.second - 1) % columns.size()];
    }

    // Fragments of one sample in one row (one minor frame), each in a column of its own (of a
    // supercommutated subframe, or of two subframes), as a fragmented measurement must lie: two to four
    // fragments, and (shape bit 3) a second sample in another row.
    void MakeSubframeFragments(const std::string& name, int a)
    {
        std::vector<Subframe>& subs = counters_.front().subframes;
        static constexpr int kCounts[] = {2, 3, 4, 2};
        const size_t count = static_cast<size_t>(kCounts[(shape_ >> 1) & 3]);
        const int samples = 1 + ((shape_ >> 3) & 1);
        // The free positions of row |row| in every column, in column order: (subframe, position).
        const auto rowCells = [&subs](int row) {
            std::vector<std::pair<size_t, int>> cells;
            for (size_t s = 0; s < subs.size(); ++s) {
                const Subframe& sub = subs[s];
                const int columns = static_cast<int>(sub.words.size());
                for (int c = 0; c < columns && row <= sub.depth; ++c) {
                    const int position = (row - 1) * columns + c + 1;
                    if (sub.usedPositions.count(position) == 0)
                        cells.push_back({s, position});
                }
            }
            return cells;
        };
        std::vector<std::vector<std::pair<size_t, int>>> rows;
        for (int tries = 0; tries < 8 && static_cast<int>(rows.size()) < samples; ++tries) {
            std::vector<std::pair<size_t, int>> cells = rowCells(1 + (a + tries) % 8);
            if (cells.size() < count)
                continue;
            cells.resize(count);
            bool taken = false;
            for (const auto& row : rows)
                taken = taken || row == cells;
            // A second sample takes the masks of the first: its fragments lie in words of their lengths.
            for (size_t k = 0; k < count && !rows.empty(); ++k)
                taken = taken || Length(CellWord(subs, cells[k])) != Length(CellWord(subs, rows.front()[k]));
            if (!taken)
                rows.push_back(cells);
        }
        if (rows.empty())
            return;
        const int n = measurementCount_ + 1;
        // The subframes in the order their first fragment meets them; the positions listed per subframe.
        std::vector<size_t> order;
        for (const auto& row : rows)
            for (const auto& [sub, position] : row)
                if (std::find(order.begin(), order.end(), sub) == order.end())
                    order.push_back(sub);
        std::vector<std::string> masks;
        int bits = 0;
        for (size_t k = 0; k < count; ++k) {
            const int word = CellWord(subs, rows.front()[k]);
            masks.push_back(Mask(word, n + static_cast<int>(k) + 1));
            bits += Bits(masks.back(), word);
        }
        Begin(name, "SFFR");
        D("FSF\\N", {1, n}, static_cast<int>(count * rows.size()));
        D("FSF1", {1, n}, bits);
        D("FSF2\\N", {1, n}, static_cast<int>(order.size()));
        std::string where;
        for (size_t i = 0; i < order.size(); ++i) {
            const int si = static_cast<int>(i) + 1;
            D("FSF3", {1, n, si}, subs[order[i]].name);
            D("FSF4", {1, n, si}, "E");
            int j = 0;
            for (const auto& row : rows)
                for (size_t k = 0; k < count; ++k) {
                    const auto& [sub, position] = row[k];
                    if (sub != order[i])
                        continue;
                    ++j;
                    D("FSF8", {1, n, si, j}, position);
                    D("FSF9", {1, n, si, j}, masks[k]);
                    D("FSF10", {1, n, si, j}, FragmentOrder(static_cast<int>(k) + 1, static_cast<int>(count), n));
                    D("FSF11", {1, n, si, j}, static_cast<int>(k) + 1);
                    subs[sub].usedPositions.insert(position);
                    where += " " + subs[sub].name + "@" + std::to_string(position);
                }
        }
        End(where.substr(1));
    }

    void MakeWordFrame(const std::string& name, int wordByte, int a, int b)
    {
        const int first = FreeWord(wordByte);
        if (first == 0)
            return;
        // The frames: every frame, or (where a column can hold them) a start, an interval and an end.
        // Before 106-09 a range runs to the frame's end; from 106-11 the ID counter gives the frames.
        const int frames = edition_ >= 2011 ? CounterDepth() : frames_;
        int fp = 1;
        int fi = 1;
        int efp = frames;
        const bool partial = (a & 1) != 0 && frames >= 2 && (edition_ < 2011 || !counters_.empty());
        if (partial) {
            fp = 1 + (a >> 1) % frames;
            fi = b % 3;
            if (fi == 0)
                efp = fp;
            else if (edition_ >= 2009)
                efp = std::min(frames, fp + fi * (1 + (b >> 2) % 4));
        }
        if (edition_ >= 2011 && counters_.empty())
            efp = frames_;
        std::vector<int> words{first};
        if ((a & 0x40) != 0) {
            const int second = FreeWord(first + 1 + (b >> 4) % 3);
            if (second != 0 && second != first)
                words.push_back(second);
        }
        Take(words);
        const int n = measurementCount_ + 1;
        Begin(name, "WDFR");
        if (edition_ >= 2011 && counters_.size() > 1)
            D("IDCN", {1, n}, counters_[static_cast<size_t>(b % 2)].name);
        D("MML\\N", {1, n}, 1);
        const int count = static_cast<int>(words.size());
        std::vector<std::string> masks;
        int bits = 0;
        for (int j = 1; j <= count; ++j) {
            masks.push_back(Mask(words[static_cast<size_t>(j - 1)], n + j));
            bits += Bits(masks.back(), words[static_cast<size_t>(j - 1)]);
        }
        D("MNF\\N", {1, n, 1}, count);
        if (count > 1)
            D("MWL", {1, n, 1}, bits);
        for (int j = 1; j <= count; ++j) {
            const int w = words[static_cast<size_t>(j - 1)];
            D("WP", {1, n, 1, j}, w);
            D("WI", {1, n, 1, j}, 0);
            if (edition_ >= 2009)
                D("EWP", {1, n, 1, j}, w);
            D("FP", {1, n, 1, j}, fp);
            D("FI", {1, n, 1, j}, fi);
            if (edition_ >= 2009)
                D("EFP", {1, n, 1, j}, efp);
            D("WFM", {1, n, 1, j}, masks[static_cast<size_t>(j - 1)]);
            D("WFT", {1, n, 1, j}, count == 1 ? SingleOrder(n + j) : FragmentOrder(j, count, n));
            D("WFP", {1, n, 1, j}, j);
        }
        End(List(words) + " frames " + std::to_string(fp) + "," + std::to_string(fi) + "," + std::to_string(efp));
    }

    // The data words a word/frame range may take: every word but the sync word, ID counter words and
    // the words of asynchronous formats (those would be conflicts, not a file a user makes). Plain
    // words, words of other measurements and subframe columns of every depth and kind stay.
    [[nodiscard]] bool RangeWord(int w) const
    {
        return w >= 1 && w < words_ && use_[static_cast<size_t>(w)] != WordUse::Counter &&
               use_[static_cast<size_t>(w)] != WordUse::Async;
    }

    // A word/frame measurement as a user may state it: one to three locations of one to three fragments,
    // each fragment a word range (start, interval, end) and a frame range (start, interval, end), over
    // plain words, words of other measurements and subframe columns alike. Each fragment takes four bytes:
    // word, word interval, frame and frame interval; each location one more, its fragment count.
    void MakeWordFrameRanges(const std::string& name, int recipe)
    {
        const int last = words_ - 1;
        std::vector<int> candidates;
        for (int w = 1; w <= last; ++w)
            if (RangeWord(w))
                candidates.push_back(w);
        if (candidates.empty())
            return;
        const bool ends = edition_ >= 2009;
        // From 106-11 the frames are the ID counter's; without one only every frame can be said.
        const int frames = edition_ >= 2011 ? (counters_.empty() ? frames_ : CounterDepth()) : frames_;
        const bool someFrames = frames >= 2 && (edition_ < 2011 || !counters_.empty());
        const int subframeDepth = HasSubframes() ? counters_.front().subframes.front().depth : 3;
        const int locations = 1 + (recipe >> 1) % 3;
        std::vector<std::vector<int>> location;  // per location: wp, wi, ewp, fp, fi, efp per fragment
        std::string where;
        for (int i = 0; i < locations; ++i) {
            static constexpr int kFragments[] = {1, 1, 2, 3};
            const int count = kFragments[in_.Next() % 4];
            std::vector<int> values;
            where += i == 0 ? "" : ";";
            for (int j = 0; j < count; ++j) {
                const int wByte = in_.Next();
                const int wiByte = in_.Next();
                const int fByte = in_.Next();
                const int fiByte = in_.Next();
                const int wp = candidates[static_cast<size_t>(wByte % static_cast<int>(candidates.size()))];
                static constexpr int kWordIntervals[] = {0, 0, 0, 0, 1, 2, 3, 4};
                int wi = kWordIntervals[wiByte % 8];
                int ewp = wi == 0 ? wp : ends ? std::min(last, wp + wi * (1 + (wiByte >> 3) % 4)) : last;
                if (ends && wi > 0 && (wiByte & 0x40) != 0)
                    ewp = last;
                for (int w = wp; wi > 0 && w <= ewp; w += wi)
                    if (!RangeWord(w))
                        wi = 0;
                if (wi == 0)
                    ewp = wp;
                int fp = 1;
                int fi = 1;
                int efp = frames;
                if (someFrames && fiByte % 5 != 0) {
                    static constexpr int kFrameIntervals[] = {0, 0, 1, 2, 0};
                    fp = 1 + fByte % frames;
                    fi = fiByte % 5 == 4 ? subframeDepth : kFrameIntervals[fiByte % 5];
                    efp = fi == 0 ? fp : ends && (fiByte & 0x20) == 0 ? std::min(frames, fp + fi * (1 + (fiByte >> 3) % 4)) : frames;
                    if (efp < fp)
                        efp = fp;
                }
                values.insert(values.end(), {wp, wi, ewp, fp, fi, efp});
                where += (j == 0 ? " " : "+") + std::to_string(wp) + "," + std::to_string(wi) + "," + std::to_string(ewp) +
                         "/" + std::to_string(fp) + "," + std::to_string(fi) + "," + std::to_string(efp);
            }
            location.push_back(values);
        }
        const int n = measurementCount_ + 1;
        Begin(name, "WDFR");
        if (edition_ >= 2011 && counters_.size() > 1)
            D("IDCN", {1, n}, counters_[static_cast<size_t>(recipe >> 7)].name);
        D("MML\\N", {1, n}, locations);
        for (int i = 1; i <= locations; ++i) {
            const std::vector<int>& values = location[static_cast<size_t>(i - 1)];
            const int count = static_cast<int>(values.size()) / 6;
            // A range's mask: one for its words, which must then be of one length.
            std::vector<std::string> masks;
            int bits = 0;
            for (int j = 1; j <= count; ++j) {
                const int* v = values.data() + 6 * (j - 1);
                std::vector<int> rangeWords;
                for (int w = v[0]; w <= v[2]; w += std::max(1, v[1]))
                    rangeWords.push_back(w);
                masks.push_back(MaskOfAll(rangeWords, n + i + j));
                bits += Bits(masks.back(), v[0]);
            }
            D("MNF\\N", {1, n, i}, count);
            if (count > 1)
                D("MWL", {1, n, i}, bits);
            for (int j = 1; j <= count; ++j) {
                const int* v = values.data() + 6 * (j - 1);
                D("WP", {1, n, i, j}, v[0]);
                D("WI", {1, n, i, j}, v[1]);
                if (ends)
                    D("EWP", {1, n, i, j}, v[2]);
                D("FP", {1, n, i, j}, v[3]);
                D("FI", {1, n, i, j}, v[4]);
                if (ends)
                    D("EFP", {1, n, i, j}, v[5]);
                D("WFM", {1, n, i, j}, masks[static_cast<size_t>(j - 1)]);
                D("WFT", {1, n, i, j}, count == 1 ? SingleOrder(n + i + j) : FragmentOrder(j, count, n + i));
                D("WFP", {1, n, i, j}, j);
            }
        }
        End("ranges" + where);
    }

    InputBytes& in_;
    int edition_;
    bool wide_ = false;
    int wordLength_ = 16;
    std::map<int, int> mfw_;  // words of a length of their own
    int syncLength_ = 16;
    std::string syncPattern_ = "1110101110010000";
    int maskSeed_ = 0;
    int orderSeed_ = 0;
    int counterShape_ = 0;
    int moreByte_ = 0;
    int shape_ = 0;
    std::vector<std::string> tagged_;
    std::vector<std::string> otherNames_;
    int words_ = 8;
    int frames_ = 1;
    std::vector<WordUse> use_;
    std::vector<Counter> counters_;
    bool embedded_ = false;
    int embeddedWord_ = 0;
    bool embeddedPartial_ = false;
    int tripleStart_ = 1;
    int tripleInterval_ = 1;
    int tripleEnd_ = 1;
    bool merged_ = false;
    int mergedWord_ = 0;
    int measurementCount_ = 0;
    std::vector<std::string> names_;
    std::string measurementsSummary_;
    std::string p_;
    std::string d_;
};

}  // namespace stream_detail

/// The stream the recipe at the start of |in| describes (the recipe's bytes are taken from |in|); |wide|
/// reads the bytes of the second widening too.
inline SequenceStream BuildSequenceStream(InputBytes& in, bool wide = false)
{
    int edition = kSequenceEditions[in.Pick(static_cast<int>(std::size(kSequenceEditions)))];
    if (const int unlisted = in.Extra(); unlisted % 4 == 1 || unlisted % 4 == 2)
        edition = kUnlistedEditions[unlisted % 4 - 1];
    return stream_detail::Builder(in, edition, wide).Build();
}

}  // namespace vexa::fuzz
