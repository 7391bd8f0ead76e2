// tests/mdb/record_samples.h: many different database records that each file form can hold.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mdb/measurement_record.h"
#include "platform/text_format.h"

namespace vexa::test {

/// A small deterministic generator (the same records on every run).
class SampleRandom {
public:
    explicit SampleRandom(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    std::uint32_t Next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint32_t state_;
};

/// A free text of 1 to |longest| characters: letters, digits, punctuation XML reserves and bytes of
/// Windows-1252 above 0x7F, never ';', a line end or a blank at either end.
inline std::string SampleText(SampleRandom& random, int longest)
{
    static const std::string kChars = "ABCdef0123456789_-.,<>&\"'/#()=+ \xE9\xFC\xC4\x80\xA9";
    const int length = 1 + random.Below(longest);
    std::string text;
    for (int i = 0; i < length; ++i)
        text += kChars[static_cast<size_t>(random.Below(static_cast<int>(kChars.size())))];
    if (text.front() == ' ')
        text.front() = 'x';
    if (text.back() == ' ')
        text.back() = 'y';
    return text;
}

/// Record |n|: a unique name, every field filled or left empty at random, coded fields with codes,
/// and conversion data in the form the EU type keeps. |withBus| false leaves slots 7 to 14 empty.
inline MeasurementRecord SampleRecord(int n, bool withBus)
{
    static const std::array<const char*, 3> kOrder{"M", "L", "D"};
    static const std::array<const char*, 3> kParityOrder{"L", "T", "D"};
    static const std::array<const char*, 4> kParity{"EV", "OD", "NO", "DE"};
    static const std::array<const char*, 10> kSecurity{"U", "C", "S", "T", "O", "UR", "CE", "SB", "TR", "OB"};
    static const std::array<const char*, 11> kFormats{"INT", "UNS", "SIG", "SIM", "ONE", "TWO", "OFF", "FPT", "BCD", "BWT", "OTH"};
    static const std::array<const char*, 11> kTypes{"NON", "PRS", "COE", "DER", "DIS", "PTM", "BTM", "VOI", "VID", "SP", "OTH"};
    SampleRandom random(static_cast<std::uint32_t>(n) + 7u);
    MeasurementRecord record;
    const auto maybe = [&random](std::string text) { return random.Below(4) == 0 ? std::string() : text; };
    record[0] = FormatText("M%05d_%c", n, 'a' + random.Below(26));
    record[1] = maybe(FormatText("ROOT%d", random.Below(100)));
    record[2] = maybe(FormatText("%d", 1 + random.Below(64)));
    record[3] = maybe(random.Below(2) ? std::string("FW") : std::string("0011110000"));
    record[4] = maybe(kOrder[static_cast<size_t>(random.Below(3))]);
    record[5] = maybe(kParityOrder[static_cast<size_t>(random.Below(3))]);
    record[6] = maybe(kParity[static_cast<size_t>(random.Below(4))]);
    if (withBus) {
        record[7] = maybe(SampleText(random, 32));
        record[8] = maybe(FormatText("%d", random.Below(10)));
        record[9] = maybe(SampleText(random, 32));
        record[10] = maybe(FormatText("%d", random.Below(31)));
        record[11] = maybe(SampleText(random, 32));
        record[12] = maybe(FormatText("%d", random.Below(31)));
        record[13] = maybe(random.Below(2) ? "1" : "0");
        record[14] = maybe(FormatText("%d", random.Below(32)));
    }
    for (int slot = 15; slot <= 31; ++slot)
        record[slot] = maybe(SampleText(random, 40));
    record[18] = maybe(kSecurity[static_cast<size_t>(random.Below(10))]);
    record[32] = maybe(kFormats[static_cast<size_t>(random.Below(11))]);
    record[33] = maybe(FormatText("%d", random.Below(100000)));
    const std::string type = kTypes[static_cast<size_t>(random.Below(11))];
    record[34] = type;
    if (type == "PRS")
        record[35] = FormatText("0 %d.5 100 -%d 4095 7e3", random.Below(9), random.Below(9));
    else if (type == "COE")
        record[35] = FormatText("%d.25 1.5e-3 -0.5", random.Below(9));
    else if (type == "DIS")
        record[35] = FormatText("0=\"Valve Closed\" 1=\"Open & <%d>\"", random.Below(9));
    else
        record[35] = maybe(SampleText(random, 60));
    return record;
}

inline std::vector<MeasurementRecord> SampleRecords(int count, bool withBus)
{
    std::vector<MeasurementRecord> records;
    records.reserve(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n)
        records.push_back(SampleRecord(n, withBus));
    return records;
}

}  // namespace vexa::test
