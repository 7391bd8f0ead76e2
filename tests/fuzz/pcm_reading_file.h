// tests/fuzz/pcm_reading_file.h: the TMATS files the PCM reading fuzz target reads. The input's bytes
// choose an edition from 106-04 to 106-11, a format (words of a common length from 4 to 64 bits and
// words of lengths of their own, minor frames, ID counters counting up or down, counter commands beyond
// the count, subframes of any depth, plain and supercommutated) and measurements: word/frame locations
// with word ranges (start, interval and end), frame ranges, several locations and fragments in words
// and columns of different depths, masks of each word's length, parities, transfer orders and fragment
// positions in either order, and before 106-11 minor frame and subframe locations beside them. The text
// is written in the order and form the program writes a link, so that a save that changes nothing can
// be compared byte for byte.
//
// Narrowings of the generator, each a hole of the oracle:
// - Only files the parser kit reads without a complaint are checked (the target skips any other): the
//   oracle compares with the kit's reading. The recipe below aims to make none the kit complains about;
//   the kit's note on a counter counting down (it works the interval out as for one counting up) is no
//   complaint.
// - Before 106-11 one ID counter (it carries the subframes); from 106-11 up to two, named by IDCN.
// - A counter counts from 0 or 1 (up) or to it (down), from frame 1 (or 2 when it ends before the major
//   frame does), over a span that divides the major frame; other counter bit layouts place no cell
//   otherwise.
// - Subframe depths divide the counter's span: the editor's subframe check refuses any other depth and
//   the standard defines no placement for it.
// - The fragments of one location take as many words each and the same frames, or each a single frame
//   of its own, each in a word of its own: fragments of uneven sample counts or overlapping masks in one
//   word state no value a measurement can have.
// - A range over an ID counter word is mostly moved off it (one measurement in eight keeps it): the editor
//   refuses all but one word in every frame there (message 287) and keeps such a measurement as the
//   file has it, so most inputs would show only that.
// - Minor frame and subframe locations are the plain MF and SF types only: the supercommutated and
//   fragmented older types are drawn by the sequence target's recipe.
// - No asynchronous formats (embedded or data merge): the sequence target reads them beside
//   measurements.
// - Class II streams, one link in the file, P group values in the form the program writes them (the P
//   group is written from the model when the stream is committed changed): the sequence target reads
//   Class I, other links and 1553 links beside the edited one.
// - A mask stated once for words of different lengths (a range over a word of a length of its own) is
//   the full word: a binary mask has one word's length.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/pcm_sequence_stream.h"

namespace vexa::fuzz {

/// The editions an input's first byte picks (106-06 and 106-10 are real editions of files, read as
/// their neighbours with their own gates).
inline constexpr int kReadingEditions[] = {2004, 2005, 2006, 2007, 2009, 2010, 2011};

struct ReadingFile {
    int edition = 2011;
    std::string text;
    std::string summary;
    std::vector<std::string> measurements;  // the names the D group defines
    bool countersBeyond = false;            // counter commands numbered beyond ISF\N
};

namespace reading_detail {

struct Subframe {
    std::string name;
    std::vector<int> words;
    int depth = 2;
    bool supercom = false;
    bool every = false;  // "EL": columns listed; else "FI" with |interval|
    int interval = 1;
};

struct Counter {
    std::string name;
    int word = 0;
    int startFrame = 1;
    int span = 2;  // frames counted: start .. start + span - 1
    int initial = 1;
    bool down = false;
    std::vector<Subframe> subframes;
};

class Builder {
public:
    Builder(InputBytes& in, int edition) : in_(in), edition_(edition) {}

    ReadingFile Build()
    {
        ReadingFile out;
        out.edition = edition_;
        words_ = 6 + in_.Pick(15);
        frames_ = 1 + in_.Pick(16);
        summary_ = ", words " + std::to_string(words_) + ", frames " + std::to_string(frames_);
        MakeWordLengths(in_.Extra(2), in_.Extra(2));
        orderSeed_ = in_.Extra(2);
        if (orderSeed_ != 0)
            summary_ += ", orders " + std::to_string(orderSeed_);
        const int counterByte = in_.Next();
        MakeCounters(counterByte);
        if (edition_ < 2011)
            MakeSubframes(in_.Next());
        const int count = in_.Pick(7);
        for (int m = 0; m < count; ++m)
            MakeMeasurement();
        out.countersBeyond = (counterByte & 0x40) != 0;
        out.text = Head() + PGroup(out.countersBeyond) + DGroup();
        out.summary = summary_;
        out.measurements = names_;
        return out;
    }

private:
    // ---- Text -------------------------------------------------------------------------------------

    static std::string Key(const char* group, const std::string& code, std::initializer_list<int> indexes)
    {
        std::string key = std::string(group) + "\\" + code;
        for (const int i : indexes)
            key += "-" + std::to_string(i);
        return key;
    }
    void P(const std::string& code, std::initializer_list<int> indexes, const std::string& value)
    {
        p_ += Key("P-1", code, indexes) + ":" + value + ";\r\n";
    }
    void P(const std::string& code, std::initializer_list<int> indexes, int value) { P(code, indexes, std::to_string(value)); }
    void D(const std::string& code, std::initializer_list<int> indexes, const std::string& value)
    {
        d_ += Key("D-1", code, indexes) + ":" + value + ";\r\n";
    }
    void D(const std::string& code, std::initializer_list<int> indexes, int value) { D(code, indexes, std::to_string(value)); }

    [[nodiscard]] std::string Head() const
    {
        const int revision = edition_ % 100;
        return "G\\106:" + std::string(revision < 10 ? "0" : "") + std::to_string(revision) +
               ";\r\nG\\DSI\\N:1;\r\nG\\DSI-1:AIRBORNE;\r\nG\\DST-1:RF;\r\nT-1\\ID:AIRBORNE;\r\nM-1\\ID:AIRBORNE;\r\n"
               "M-1\\BB\\DLN:LINK;\r\n";
    }

    std::string PGroup(bool beyond)
    {
        P("DLN", {}, "LINK");
        P("D1", {}, "NRZ-L");
        P("D2", {}, 1000000);
        P("TF", {}, "TWO");
        P("F1", {}, wordLength_);
        P("MF\\N", {}, frames_);
        P("MF1", {}, words_);
        int bits = 16;
        for (int w = 1; w < words_; ++w)
            bits += Length(w);
        P("MF2", {}, bits);
        P("MF4", {}, 16);
        P("MF5", {}, "1110101110010000");
        int k = 0;
        for (const auto& [word, length] : mfw_) {
            ++k;
            P("MFW1", {k}, word);
            P("MFW2", {k}, length);
        }
        P("ISF\\N", {}, static_cast<int>(counters_.size()));
        for (size_t c = 0; c < counters_.size(); ++c)
            WriteCounter(static_cast<int>(c) + 1, counters_[c]);
        // A counter the count leaves out (real files have them): not the stream's, kept as the file has it.
        if (beyond) {
            Counter extra;
            extra.name = "SPARE";
            extra.word = 1 + static_cast<int>(counters_.size()) % (words_ - 1);
            extra.span = std::max(1, frames_);
            WriteCounter(static_cast<int>(counters_.size()) + 1, extra);
            summary_ += ", counter commands beyond ISF\\N";
        }
        P("AEF\\N", {}, 0);
        P("ADM\\N", {}, 0);
        return p_;
    }

    void WriteCounter(int c, const Counter& counter)
    {
        P("ISF1", {c}, counter.name);
        P("ISF2", {c}, "ID");
        P("IDC1", {c}, counter.word);
        P("IDC2", {c}, Length(counter.word));
        P("IDC3", {c}, 1);
        P("IDC4", {c}, std::min(16, Length(counter.word)));
        // A counter counting down starts at its highest value.
        P("IDC6", {c}, counter.down ? counter.initial + counter.span - 1 : counter.initial);
        P("IDC7", {c}, counter.startFrame);
        P("IDC8", {c}, counter.down ? counter.initial : counter.initial + counter.span - 1);
        P("IDC9", {c}, counter.startFrame + counter.span - 1);
        P("IDC10", {c}, counter.down ? "DEC" : "INC");
        if (edition_ >= 2011)
            return;
        WriteSubframeCommands(c, counter.subframes,
                              [this](const std::string& code, std::initializer_list<int> indexes, const auto& value) {
                                  P(code, indexes, value);
                              });
    }

    [[nodiscard]] std::string DGroup() const
    {
        return "D-1\\DLN:LINK;\r\nD-1\\ML\\N:1;\r\nD-1\\MLN-1:LIST;\r\nD-1\\MN\\N-1:" + std::to_string(count_) + ";\r\n" + d_;
    }

    // ---- The format ---------------------------------------------------------------------------------

    [[nodiscard]] bool Free(int w) const { return w >= 1 && w < words_ && used_.count(w) == 0; }
    [[nodiscard]] int FreeWord(int selector) const
    {
        const int data = words_ - 1;
        for (int k = 0; k < data; ++k) {
            const int w = 1 + (selector + k) % data;
            if (Free(w))
                return w;
        }
        return 0;
    }

    void MakeCounters(int counterByte)
    {
        if (frames_ < 2 || (counterByte & 3) == 0)
            return;
        const int count = edition_ >= 2011 && (counterByte & 4) != 0 ? 2 : 1;
        const int wordByte = in_.Next();
        const int spanByte = in_.Next();
        for (int c = 0; c < count; ++c) {
            Counter counter;
            counter.name = c == 0 ? "SFID" : "SFID2";
            counter.word = FreeWord(wordByte + 5 * c);
            if (counter.word == 0)
                return;
            used_.insert(counter.word);
            // The span: the major frame, or (one in four) a divisor of it from 2, repeating within it; a
            // counter may start in frame 2 and end before the major frame does.
            std::vector<int> divisors;
            for (int d = 2; d <= frames_; ++d)
                if (frames_ % d == 0)
                    divisors.push_back(d);
            counter.span = frames_;
            if ((spanByte & 3) == 0 && !divisors.empty())
                counter.span = divisors[static_cast<size_t>((spanByte >> 2) % static_cast<int>(divisors.size()))];
            if ((spanByte & 0x30) == 0x30 && counter.span < frames_)
                counter.startFrame = 2;
            counter.initial = (spanByte & 0x40) != 0 ? 0 : 1;
            counter.down = (in_.Extra(2) & 1) != 0;
            counters_.push_back(counter);
            summary_ += ", counter " + counter.name + (counter.down ? " (down)" : "") + " at " + std::to_string(counter.word) + " frames " +
                        std::to_string(counter.startFrame) + ".." + std::to_string(counter.startFrame + counter.span - 1);
        }
    }

    void MakeSubframes(int subframeByte)
    {
        if (counters_.empty())
            return;
        Counter& counter = counters_.front();
        const int count = subframeByte % 3;
        for (int s = 0; s < count; ++s) {
            const int b0 = in_.Next();
            const int b1 = in_.Next();
            const int b2 = in_.Next();
            const int b3 = in_.Next();
            Subframe sub;
            sub.name = s == 0 ? "SUBA" : "SUBB";
            std::vector<int> depths;
            for (int d = 2; d <= counter.span; ++d)
                if (counter.span % d == 0)
                    depths.push_back(d);
            if (depths.empty())
                return;
            sub.depth = depths[static_cast<size_t>(b1 % static_cast<int>(depths.size()))];
            const int first = FreeWord(b0);
            if (first == 0)
                return;
            used_.insert(first);
            sub.words.push_back(first);
            if ((b2 & 1) != 0) {
                sub.supercom = true;
                sub.every = (b2 & 2) != 0;
                sub.interval = 1 + b3 % 3;
                const int columns = 2 + (b2 >> 2) % 2;
                for (int k = 1; k < columns; ++k) {
                    const int w = sub.every ? FreeWord(sub.words.back() + 1 + b3 % 2) : sub.words.back() + sub.interval;
                    if (!Free(w) || w <= sub.words.back())
                        break;
                    sub.words.push_back(w);
                    used_.insert(w);
                }
                if (sub.words.size() < 2)
                    sub.supercom = false;
            }
            summary_ += ", subframe " + sub.name + " depth " + std::to_string(sub.depth) + (sub.supercom ? " supercom" : "") +
                        " at";
            for (const int w : sub.words)
                summary_ += " " + std::to_string(w);
            counter.subframes.push_back(sub);
        }
    }

    [[nodiscard]] bool HasSubframes() const { return !counters_.empty() && !counters_.front().subframes.empty(); }

    // ---- Measurements -----------------------------------------------------------------------------

    void Begin(const std::string& name, const char* type)
    {
        ++count_;
        names_.push_back(name);
        static constexpr const char* kParities[] = {"DE", "EV", "OD", "NO"};
        static constexpr const char* kParityOrders[] = {"D", "L", "T"};
        static constexpr const char* kOrders[] = {"D", "M", "L"};
        D("MN", {1, count_}, name);
        D("MN1", {1, count_}, Drawn(kParities, count_));
        D("MN2", {1, count_}, Drawn(kParityOrders, count_ + 1));
        D("MN3", {1, count_}, Drawn(kOrders, count_ + 2));
        if (edition_ >= 2009 && edition_ < 2011)
            D("MFOT", {1, count_}, "N");
        if (edition_ >= 2011 && counters_.size() > 1)
            D("IDCN", {1, count_}, counters_[static_cast<size_t>(in_.Pick(2))].name);
        D("LT", {1, count_}, type);
        summary_ += std::string(summary_.find(" measurements:") == std::string::npos ? "; measurements:" : "") + " " + name +
                    "(" + type;
    }

    void MakeMeasurement()
    {
        const int type = in_.Next();
        const std::string name = "M" + std::to_string(count_ + 1);
        if (edition_ < 2011 && (type & 7) == 6) {
            const int word = FreeWord(in_.Next());
            if (word == 0)
                return;
            Begin(name, "MF");
            D("MF", {1, count_}, word);
            D("MFM", {1, count_}, Mask(in_.Next(), Length(word)));
            summary_ += " " + std::to_string(word) + ")";
            return;
        }
        if (edition_ < 2011 && (type & 7) == 7 && HasSubframes()) {
            const std::vector<Subframe>& subs = counters_.front().subframes;
            const Subframe& sub = subs[static_cast<size_t>(in_.Pick(static_cast<int>(subs.size())))];
            const int position = 1 + in_.Pick(static_cast<int>(sub.words.size()) * sub.depth);
            Begin(name, "SF");
            D("SF1", {1, count_}, sub.name);
            D("SF2", {1, count_}, position);
            D("SFM", {1, count_}, Mask(in_.Next(), Length(sub.words.front())));
            summary_ += " " + sub.name + "@" + std::to_string(position) + ")";
            return;
        }
        MakeWordFrame(name, type);
    }

    // A mask of a word of |length| bits: the full word mostly, else half words or any nonzero bits.
    static std::string Mask(int b, int length)
    {
        const size_t n = static_cast<size_t>(length);
        switch (b % 6) {
        case 0: return std::string(n / 2, '1') + std::string(n - n / 2, '0');
        case 1: return std::string(n / 2, '0') + std::string(n - n / 2, '1');
        case 2: {
            std::string bits(n, '0');
            for (int k = 0; k < length; ++k)
                if (((b * 40503 + 7) >> (k % 13)) & 1)
                    bits[static_cast<size_t>(k)] = '1';
            if (bits.find('1') == std::string::npos)
                bits[0] = '1';
            return bits;
        }
        default: return "FW";
        }
    }
    [[nodiscard]] int MaskBits(const std::string& mask, int w) const
    {
        return mask == "FW" ? Length(w) : static_cast<int>(std::count(mask.begin(), mask.end(), '1'));
    }

    // F1 from the byte (0: 16 bits), and up to three words of a length of their own (MFW).
    void MakeWordLengths(int lengthByte, int oddByte)
    {
        static constexpr int kLengths[] = {16, 8, 12, 24, 32, 10, 4, 64, 20, 6, 14, 48, 5, 40, 18, 28};
        wordLength_ = kLengths[lengthByte % 16];
        for (int k = 0; k < (oddByte & 3); ++k) {
            const int w = 1 + ((oddByte >> 2) + 5 * k) % (words_ - 1);
            const int length = kLengths[((oddByte >> 4) + 3 * k + 1) % 16];
            if (length != wordLength_)
                mfw_[w] = length;
        }
        if (wordLength_ != 16 || !mfw_.empty()) {
            summary_ += ", " + std::to_string(wordLength_) + "-bit words";
            for (const auto& [word, length] : mfw_)
                summary_ += ", word " + std::to_string(word) + " of " + std::to_string(length);
        }
    }
    [[nodiscard]] int Length(int w) const
    {
        const auto found = mfw_.find(w);
        return found != mfw_.end() ? found->second : wordLength_;
    }
    // The first of |values| without an order seed, else one drawn with |salt|.
    template <size_t N>
    [[nodiscard]] const char* Drawn(const char* const (&values)[N], int salt) const
    {
        return orderSeed_ == 0 ? values[0] : values[static_cast<size_t>(orderSeed_ * 7 + salt * 13) % N];
    }

    struct Range {
        int wp, wi, ewp, fp, fi, efp;
        std::string mask;
    };

    // The frames a word/frame location counts in: the counter's from 106-11, else the major frame's.
    [[nodiscard]] int FrameUniverse(int counterIndex) const
    {
        if (edition_ >= 2011)
            return counters_.empty() ? frames_ : counters_[static_cast<size_t>(counterIndex)].span;
        return frames_;
    }

    // Words |wp| by |wi| to an end (before 106-09 a range with an interval runs to the last word), or
    // with |steps| above 0 that many words past the first at interval |wi| (a fragment beside another).
    void Words(Range& r, int wi, int steps)
    {
        const int last = words_ - 1;
        const int b = in_.Next();
        r.wp = 1 + in_.Pick(last);
        r.wi = 0;
        r.ewp = r.wp;
        if (steps < 0 && (b & 3) != 0 && r.wp < last) {
            r.wi = 1 + (b >> 2) % 3;
            if (edition_ < 2009) {
                r.ewp = r.wp + (last - r.wp) / r.wi * r.wi;
            } else {
                r.ewp = std::min(last, r.wp + r.wi * (1 + (b >> 4) % 4));
                // An end word off the interval's steps: the range ends at the last step before it.
                if ((b & 0x40) != 0 && r.ewp < last)
                    ++r.ewp;
            }
        } else if (steps > 0) {
            r.wi = wi;
            r.wp = 1 + (r.wp - 1) % std::max(1, last - wi * steps);
            r.ewp = r.wp + wi * steps;
        }
        if (r.ewp < r.wp + r.wi || r.ewp > last) {
            r.wi = 0;
            r.ewp = r.wp;
        }
    }

    // True when the words of |r| pass an ID counter word.
    [[nodiscard]] bool CrossesCounter(const Range& r) const
    {
        for (const Counter& c : counters_)
            if (c.word >= r.wp && c.word <= r.ewp && (r.wi == 0 ? c.word == r.wp : (c.word - r.wp) % r.wi == 0))
                return true;
        return false;
    }

    // Frames |fp| by |fi| to an end, of |universe| frames (before 106-09 a range with an interval runs to
    // the last frame).
    void Frames(Range& r, int universe)
    {
        const int b = in_.Next();
        r.fp = 1;
        r.fi = 1;
        r.efp = universe;
        if (universe < 2 || (edition_ >= 2011 && counters_.empty()) || (b & 1) == 0)
            return;
        r.fp = 1 + (b >> 1) % universe;
        r.fi = (b >> 4) % 4;
        if (r.fi == 0 || r.fp == universe) {
            r.fi = 0;
            r.efp = r.fp;
            return;
        }
        if (edition_ < 2009) {
            r.efp = universe;
            return;
        }
        r.efp = std::min(universe, r.fp + r.fi * (1 + (b >> 6)));
        if (r.efp < r.fp + r.fi) {
            r.fi = 0;
            r.efp = r.fp;
        }
    }

    void MakeWordFrame(const std::string& name, int typeByte)
    {
        const int counterIndex = edition_ >= 2011 && counters_.size() > 1 ? (typeByte >> 7) : 0;
        const int universe = FrameUniverse(counterIndex);
        const int shape = in_.Next();
        const int locations = (shape & 3) == 3 ? 3 : (shape & 3) == 2 ? 2 : 1;
        // Now and then a range over a counter word as the file has it, which the editor refuses.
        const bool overCounter = (shape & 0xE0) == 0xE0;
        Begin(name, "WDFR");
        D("MML\\N", {1, count_}, locations);
        for (int l = 1; l <= locations; ++l) {
            const int fragmentByte = in_.Next();
            const int fragments = (fragmentByte & 7) == 7 ? 3 : (fragmentByte & 7) >= 5 ? 2 : 1;
            std::vector<Range> ranges;
            // The fragments of a location take as many words each (before 106-09 one each: a range runs to
            // the last word) and the same frames, or each one frame of its own.
            const int steps = fragments == 1 || edition_ < 2009 || (fragmentByte & 0x18) == 0 ? 0 : 1 + (fragmentByte >> 5) % 2;
            const int wi = 1 + (fragmentByte >> 3) % 3;
            const bool ownFrames = (fragmentByte & 0x80) != 0;
            for (int f = 0; f < fragments; ++f) {
                Range r;
                Words(r, wi, fragments == 1 ? -1 : steps);
                Frames(r, universe);
                if (f > 0 && (!ownFrames || ranges.front().fi != 0 || r.fi != 0)) {
                    r.fp = ranges.front().fp;
                    r.fi = ranges.front().fi;
                    r.efp = ranges.front().efp;
                }
                // A counter word holds a word/frame location only as one word in every frame (the
                // editor refuses any other, message 287): a range is mostly moved off it, or made so.
                const int last = words_ - 1;
                // Each fragment starts in a word of its own, off the counter words.
                const auto clash = [&] {
                    for (const Range& other : ranges)
                        if (other.wp == r.wp)
                            return true;
                    return !overCounter && CrossesCounter(r);
                };
                for (int k = 0; k < last && clash() && (edition_ >= 2009 || r.wi == 0); ++k) {
                    if (r.ewp < last) {
                        ++r.wp;
                        ++r.ewp;
                    } else {
                        r.ewp -= r.wp - 1;
                        r.wp = 1;
                    }
                }
                if (!overCounter && CrossesCounter(r)) {
                    r.wi = 0;
                    r.ewp = r.wp;
                    if (CrossesCounter(r)) {
                        r.fp = 1;
                        r.fi = 1;
                        r.efp = universe;
                    }
                }
                // One mask for the range's words, which must then be of one length.
                bool even = true;
                for (int w = r.wp; w <= r.ewp; w += std::max(1, r.wi))
                    even = even && Length(w) == Length(r.wp);
                const int maskByte = in_.Next();
                r.mask = even ? Mask(maskByte, Length(r.wp)) : std::string("FW");
                ranges.push_back(r);
            }
            D("MNF\\N", {1, count_, l}, fragments);
            if (fragments > 1) {
                int bits = 0;
                for (const Range& r : ranges)
                    bits += MaskBits(r.mask, r.wp);
                D("MWL", {1, count_, l}, bits);
            }
            summary_ += l == 1 ? "" : " |";
            for (int j = 1; j <= fragments; ++j) {
                const Range& r = ranges[static_cast<size_t>(j - 1)];
                D("WP", {1, count_, l, j}, r.wp);
                D("WI", {1, count_, l, j}, r.wi);
                if (edition_ >= 2009)
                    D("EWP", {1, count_, l, j}, r.ewp);
                D("FP", {1, count_, l, j}, r.fp);
                D("FI", {1, count_, l, j}, r.fi);
                if (edition_ >= 2009)
                    D("EFP", {1, count_, l, j}, r.efp);
                D("WFM", {1, count_, l, j}, r.mask);
                static constexpr const char* kOrders[] = {"M", "L", "D"};
                D("WFT", {1, count_, l, j},
                  fragments == 1 ? ((fragmentByte & 8) != 0 ? "D" : "M") : orderSeed_ == 0 ? (j == 1 ? "M" : "L") : Drawn(kOrders, count_ + l + j));
                // The fragments numbered in the listed order or (bit 7 of the order seed) the reverse.
                D("WFP", {1, count_, l, j}, (orderSeed_ & 0x80) != 0 && fragments > 1 ? fragments + 1 - j : j);
                summary_ += " w" + std::to_string(r.wp) + "," + std::to_string(r.wi) + "," + std::to_string(r.ewp) + " f" +
                            std::to_string(r.fp) + "," + std::to_string(r.fi) + "," + std::to_string(r.efp);
            }
        }
        summary_ += ")";
    }

    InputBytes& in_;
    int edition_;
    int words_ = 8;
    int frames_ = 1;
    int wordLength_ = 16;
    std::map<int, int> mfw_;  // words of a length of their own
    int orderSeed_ = 0;
    std::set<int> used_;  // counter and subframe words
    std::vector<Counter> counters_;
    int count_ = 0;
    std::vector<std::string> names_;
    std::string summary_;
    std::string p_;
    std::string d_;
};

}  // namespace reading_detail

/// The file the recipe at the start of |in| describes.
inline ReadingFile BuildReadingFile(InputBytes& in)
{
    const int edition = kReadingEditions[in.Pick(static_cast<int>(std::size(kReadingEditions)))];
    ReadingFile file = reading_detail::Builder(in, edition).Build();
    file.summary = "106-" + std::string(edition % 100 < 10 ? "0" : "") + std::to_string(edition % 100) + file.summary;
    return file;
}

}  // namespace vexa::fuzz
