// src/groups/packet_group.cpp: the packet definition of an S group: read with defaults for missing and invalid
// values (each logged), and written back in place.
#include "groups/packet_group.h"

#include <algorithm>

#include "document/error_log.h"
#include "groups/count_budget.h"
#include "toolkit/text_conversions.h"

namespace vexa {
namespace {

// Reads and writes the packet definition through two code tables plus a shared walk over
// measurements. A Loader runs once per read: it fills the page fields, the frame's measurements
// and then each source packet, while its replaced_ flag and count budget gather results that go
// into the group at the end. Writing goes the other way: RemoveOrphans drops the commands of nodes
// that no longer exist, unless a count was cut, and Writer then sets the values and renumbers what
// it keeps. Both directions build measurement codes with PacketMeasurementCode, so reader and
// writer agree on names.
constexpr int kNameLength = 32;
constexpr int kCommentLength = 3200;
constexpr int kMaskLength = 64;

// Messages of the packet reader and their captions.
constexpr int kMsgNoMeasurementName = 278;
constexpr int kMsgInvalidValue = 450;
constexpr int kMsgInvalidMask = 451;
constexpr int kMsgInvalidBinary = 452;
constexpr int kMsgMissingCommand = 454;
constexpr int kCaptionIllegalValue = 86;
constexpr int kCaptionMeasurementError = 89;
constexpr int kCaptionMissing = 115;

// Ties a code to its length limit and, by member pointer, to the PacketGroup field that holds it.
// Load and WritePacketGroup loop over the same rows, so a new row is both read and written with
// one limit.
struct PageCode {
    const char* code;
    int maxLength;
    std::string PacketGroup::*field;
};
const PageCode kPageCodes[] = {
    {"ASM", 32, &PacketGroup::syncMarker},      {"FEF", 1, &PacketGroup::firstHeaderFlag},
    {"CEF", 1, &PacketGroup::controlFlag},      {"TFL", 4, &PacketGroup::frameLength},
    {"TA", 10, &PacketGroup::testArticle},      {"VID", 3, &PacketGroup::versionId},
    {"OCF", 1, &PacketGroup::operationalFlag},  {"SHF", 1, &PacketGroup::secondaryFlag},
    {"OSF", 1, &PacketGroup::syncFlag},         {"SHL", 6, &PacketGroup::headerLength},
    {"DFL", 5, &PacketGroup::dataFieldLength},
};

// The same scheme for one source packet. A length of 1 also selects the flag rules in
// LoadSourcePacket; a longer one selects the rules for binary numbers.
struct PacketCode {
    const char* code;
    const char* name;
    int length;  // of the value and of its default of '1' digits ("0" for the flag)
    std::string SourcePacket::*field;
};
// Shapes repeats these four stems by hand. A row added here needs its stem there too, or the
// command stays in the file after its packet is deleted.
const PacketCode kPacketCodes[] = {
    {"PSHF", "Secondary Header Flag", 1, &SourcePacket::secondaryHeaderFlag},
    {"APID", "Application Process ID", 11, &SourcePacket::processId},
    {"PDL", "Packet Data Length", 16, &SourcePacket::dataLength},
    {"PSHL", "Secondary Header Length", 16, &SourcePacket::secondaryHeaderLength},
};

std::string Numbered(std::string_view stem, int n)
{
    return std::string(stem) + "-" + std::to_string(n);
}

// True for empty text as well, so callers that need a digit must test for emptiness themselves.
bool OnlyBinaryDigits(std::string_view text, bool blanksToo)
{
    return std::all_of(text.begin(), text.end(), [blanksToo](char c) { return c == '0' || c == '1' || (blanksToo && c == ' '); });
}

// An empty result means the code is unknown; LoadMeasurements relies on that to log the value and
// fall back to "None".
std::string ParityDisplay(const std::string& code)
{
    if (EqualNoCase(code, "EV"))
        return "Even";
    if (EqualNoCase(code, "OD"))
        return "Odd";
    return EqualNoCase(code, "NO") ? "None" : std::string();
}

// Empty for an unknown code, as with ParityDisplay.
std::string OrderDisplay(const std::string& code)
{
    if (EqualNoCase(code, "L"))
        return "Leads Word";
    return EqualNoCase(code, "T") ? "Trails Word" : std::string();
}

// Good for one load: replaced_ is never reset and counts_ is shared by all counts of the
// definition. It keeps a reference to the file, which must outlive it.
class Loader {
public:
    Loader(const GroupWorkFile& file, const char* logName)
        : file_(file), logName_(logName), counts_(file)
    {
    }

    PacketGroup Load()
    {
        PacketGroup group;
        for (const PageCode& page : kPageCodes)
            group.*page.field = Cut(file_.Text(page.code), page.maxLength);
        group.frameMeasurements = LoadMeasurements('T', 0);
        const int packets = counts_.Take("SP\\N");
        for (int p = 1; p <= packets; ++p)
            group.packets.push_back(LoadSourcePacket(p));
        group.comment = Cut(file_.Text("COM"), kCommentLength);
        // Both results are taken last, because each value and count read above can still change
        // them.
        group.replaced = replaced_;
        group.countsCut = counts_.Cut();
        return group;
    }

private:
    // A value longer than its field is cut, and the definition counts as repaired.
    std::string Cut(std::string value, int maxLength)
    {
        // The tail is dropped, so a binary value keeps its leading digits. A limit of 0 or less
        // means no limit.
        if (maxLength > 0 && value.size() > static_cast<size_t>(maxLength)) {
            value.resize(static_cast<size_t>(maxLength));
            replaced_ = true;
        }
        return value;
    }

    // Logs the bad value and the default named in |set|, and marks the group as repaired. It does
    // not assign the default; the caller does that right after.
    void Invalid(const char* what, const std::string& name, const std::string& value, const char* set)
    {
        WriteMessageToFile(nullptr, logName_, kMsgInvalidValue, kCaptionIllegalValue, what, name, value, set);
        replaced_ = true;
    }

    // Reads the list of one group: 'T' for the frame, where |p| is unused, or 'H' and 'S' of
    // packet |p|. The result can be shorter than the stored count, since an entry without a name
    // is skipped.
    std::vector<PacketMeasurement> LoadMeasurements(char letter, int p)
    {
        std::vector<PacketMeasurement> measurements;
        const int count = counts_.Take(PacketMeasurementCode("NMS\\N", letter, p, 0, 0));
        for (int n = 1; n <= count; ++n) {
            const std::string nameCode = PacketMeasurementCode("MN", letter, p, n, 0);
            // Skipping closes the gap: with names stored at 1 and 3 but not at 2, the old number 3
            // becomes the second element and is written back as number 2.
            if (!file_.StoredValue(nameCode)) {
                WriteMessageToFile(nullptr, logName_, kMsgNoMeasurementName, kCaptionMeasurementError,
                                   file_.Prefix(), nameCode);
                continue;
            }
            PacketMeasurement measurement;
            measurement.name = Cut(file_.Text(nameCode), kNameLength);
            const auto parity = file_.StoredValue(PacketMeasurementCode("PAR", letter, p, n, 0));
            // A missing parity quietly becomes "None"; a stored one that is not recognized comes
            // back empty and is reported below.
            measurement.parity = parity ? ParityDisplay(file_.Text(PacketMeasurementCode("PAR", letter, p, n, 0))) : "None";
            if (measurement.parity.empty()) {
                Invalid("Parity", measurement.name, file_.Text(PacketMeasurementCode("PAR", letter, p, n, 0)), "None");
                measurement.parity = "None";
            }
            const std::string orderCode = PacketMeasurementCode("PTO", letter, p, n, 0);
            // Same split as for the parity: missing gives the default without a message, unknown
            // gives it with one.
            measurement.parityTransferOrder = file_.StoredValue(orderCode) ? OrderDisplay(file_.Text(orderCode)) : "Leads Word";
            if (measurement.parityTransferOrder.empty()) {
                Invalid("Parity Transfer Order", measurement.name, file_.Text(orderCode), "Leads Word");
                measurement.parityTransferOrder = "Leads Word";
            }
            const int locations = counts_.Take(PacketMeasurementCode("NML\\N", letter, p, n, 0));
            for (int l = 1; l <= locations; ++l)
                measurement.locations.push_back(LoadLocation(letter, p, n, l, measurement.name));
            measurements.push_back(std::move(measurement));
        }
        return measurements;
    }

    PacketLocation LoadLocation(char letter, int p, int n, int l, const std::string& name)
    {
        const auto code = [&](const char* base) { return PacketMeasurementCode(base, letter, p, n, l); };
        PacketLocation location;
        // The frame's word position takes 2 characters, that of a packet 3. WriteMeasurements uses
        // the same limits.
        location.wordPosition = Cut(file_.Text(code("WP")), letter == 'T' ? 2 : 3);
        location.wordLength = Cut(file_.Text(code("WL")), 2);
        std::string mask = file_.Text(code("BM"));
        // Digits may be written in groups: "1111 0000" becomes "11110000" before it is checked and
        // measured.
        mask.erase(std::remove(mask.begin(), mask.end(), ' '), mask.end());
        if (!mask.empty() && !EqualNoCase(mask, "FW") && !OnlyBinaryDigits(mask, false)) {
            WriteMessageToFile(nullptr, logName_, kMsgInvalidMask, kCaptionIllegalValue, name, file_.Text(code("BM")));
            replaced_ = true;
            mask.clear();
        }
        // An absent mask and a rejected one both end up as "FW"; only the rejected one was logged.
        location.bitMask = mask.empty() ? "FW" : Cut(mask, kMaskLength);
        const auto order = file_.StoredValue(code("TO"));
        location.transferOrder = order ? file_.Text(code("TO")) : "MSB";
        // Compared without case, and a match keeps its spelling: "lsb" stays "lsb".
        if (!EqualNoCase(location.transferOrder, "MSB") && !EqualNoCase(location.transferOrder, "LSB")) {
            Invalid("Transfer Order", name, location.transferOrder, "MSB");
            location.transferOrder = "MSB";
        }
        location.fragment = Cut(file_.Text(code("FP")), 1);
        return location;
    }

    SourcePacket LoadSourcePacket(int p)
    {
        SourcePacket packet;
        for (const PacketCode& entry : kPacketCodes) {
            const std::string code = Numbered(entry.code, p);
            // For APID, with length 11, the default is eleven '1' digits; for the flag PSHF it is
            // "0".
            const std::string fallback = entry.length == 1 ? "0" : std::string(static_cast<size_t>(entry.length), '1');
            std::string value = file_.Text(code);
            if (entry.length > 1)  // digits written in groups are one number
                value.erase(std::remove(value.begin(), value.end(), ' '), value.end());
            // The flag must be exactly one digit. A longer value made up of blanks alone is empty
            // by now and still passes here, which is why the branch below also tests for empty.
            const bool valid = entry.length == 1 ? (value == "0" || value == "1") : OnlyBinaryDigits(value, true);
            if (!file_.StoredValue(code)) {
                WriteMessageToFile(nullptr, logName_, kMsgMissingCommand, kCaptionMissing, entry.name, file_.Prefix(),
                                   code);
                value = fallback;
                replaced_ = true;
            } else if (!valid || value.empty()) {
                WriteMessageToFile(nullptr, logName_, kMsgInvalidBinary, kCaptionIllegalValue, entry.name, p, fallback);
                value = fallback;
                replaced_ = true;
            }
            // Runs after the checks, so twelve valid digits for APID are accepted and cut to the
            // first eleven.
            packet.*entry.field = Cut(value, entry.length);
        }
        packet.header = LoadMeasurements('H', p);
        packet.data = LoadMeasurements('S', p);
        packet.comment = Cut(file_.Text(Numbered("COM", p)), kCommentLength);
        return packet;
    }

    const GroupWorkFile& file_;
    const char* logName_;
    CountBudget counts_;
    bool replaced_ = false;
};

// Where a code of the definition sits: its stem, how many indexes it takes and the tree level.
enum class Level { Packet, Measurement, Location };
struct CodeShape {
    std::string stem;
    int indexes;
    char letter;  // 'T', 'H', 'S', or 'P' for a packet's own codes
    Level level;
};

// Lists the indexed codes whose life depends on a node. A code not listed here is not considered
// for removal.
std::vector<CodeShape> Shapes()
{
    std::vector<CodeShape> shapes;
    for (const char* stem : {"PSHF", "APID", "PDL", "PSHL", "COM", "HNMS\\N", "SNMS\\N"})
        shapes.push_back({stem, 1, 'P', Level::Packet});
    for (const char letter : {'T', 'H', 'S'}) {
        // Codes of H and S carry the packet number first: TMN-n has one index, HMN-p-n two,
        // TWP-n-l two and HWP-p-n-l three.
        const int extra = letter == 'T' ? 0 : 1;
        for (const char* base : {"MN", "PAR", "PTO", "NML\\N"})
            shapes.push_back({std::string(1, letter) + base, 1 + extra, letter, Level::Measurement});
        for (const char* base : {"WP", "WL", "BM", "TO", "FP"})
            shapes.push_back({std::string(1, letter) + base, 2 + extra, letter, Level::Location});
    }
    return shapes;
}

// Tells whether the node that a code's indexes point to is still in the group. The indexes count
// from 1, and |at| must hold as many as the shape states. HWP-2-5-1 asks for packet 2, its header
// measurement 5 and location 1 of that.
bool NodeExists(const PacketGroup& group, const CodeShape& shape, const std::vector<int>& at)
{
    const std::vector<PacketMeasurement>* measurements = &group.frameMeasurements;
    size_t next = 0;
    if (shape.letter != 'T') {
        if (!IndexWithin(at[0], group.packets.size()))
            return false;
        if (shape.level == Level::Packet)
            return true;
        const SourcePacket& packet = group.packets[static_cast<size_t>(at[0] - 1)];
        measurements = shape.letter == 'H' ? &packet.header : &packet.data;
        next = 1;
    }
    if (!IndexWithin(at[next], measurements->size()))
        return false;
    // The location index is read for location codes alone, as |at| has no such element for a
    // measurement code.
    return shape.level == Level::Measurement ||
           IndexWithin(at[next + 1], (*measurements)[static_cast<size_t>(at[next] - 1)].locations.size());
}

void RemoveOrphans(const PacketGroup& group, GroupWorkFile& file)
{
    static const std::vector<CodeShape> shapes = Shapes();
    RemoveOrphanShapes(file, shapes, [&group](const CodeShape& shape, const std::vector<int>& at) {
        return NodeExists(group, shape, at);
    });
}

class Writer : public GroupValueWriter {
public:
    using GroupValueWriter::GroupValueWriter;

    // Writes one list and numbers it afresh: |n| and |l| advance for written nodes only, so
    // skipped ones leave no gaps.
    void WriteMeasurements(const std::vector<PacketMeasurement>& measurements, char letter, int p)
    {
        const auto code = [&](const char* base, int n, int l) { return PacketMeasurementCode(base, letter, p, n, l); };
        int n = 0;
        for (const PacketMeasurement& measurement : measurements) {
            if (measurement.name.empty())
                continue;  // a measurement is known by its name
            ++n;
            Set(code("MN", n, 0), measurement.name, kNameLength);
            // The stored code is the start of the shown text: "Even" gives "EV", "Odd" "OD" and
            // "None" "NO". Changing the texts of ParityDisplay would change what is written.
            SetCoded(code("PAR", n, 0), UpperText(measurement.parity).substr(0, 2));
            // "Leads Word" gives "L" and "Trails Word" gives "T", by the same trick.
            SetCoded(code("PTO", n, 0), UpperText(measurement.parityTransferOrder).substr(0, 1));
            size_t locations = 0;
            // Counts by the same test the loop below uses to skip locations, so NML\N matches the
            // locations written.
            for (const PacketLocation& location : measurement.locations)
                locations += location.wordPosition.empty() ? 0 : 1;
            SetCount(code("NML\\N", n, 0), locations);
            int l = 0;
            for (const PacketLocation& location : measurement.locations) {
                if (location.wordPosition.empty())
                    continue;
                ++l;
                Set(code("WP", n, l), location.wordPosition, letter == 'T' ? 2 : 3);
                Set(code("WL", n, l), location.wordLength, 2);
                Set(code("BM", n, l), location.bitMask, kMaskLength);
                SetCoded(code("TO", n, l), location.transferOrder.substr(0, 3));
                Set(code("FP", n, l), location.fragment, 1);
            }
        }
        SetCount(code("NMS\\N", 0, 0), static_cast<size_t>(n));
    }
};

}  // namespace

// Zero for |n| or |l| leaves that index out, which is how the count codes are formed: ("NMS\N",
// 'S', 2, 0, 0) gives "SNMS\N-2". For 'T' the packet number is ignored: ("WP", 'T', 0, 3, 2) gives
// "TWP-3-2".
std::string PacketMeasurementCode(std::string_view base, char letter, int packet, int n, int l)
{
    std::string code = std::string(1, letter) + std::string(base);
    if (letter != 'T')
        code += "-" + std::to_string(packet);
    if (n > 0)
        code += "-" + std::to_string(n);
    if (l > 0)
        code += "-" + std::to_string(l);
    return code;
}

PacketGroup LoadPacketGroup(const GroupWorkFile& file, const char* logName)
{
    return Loader(file, logName).Load();
}

void WritePacketGroup(const PacketGroup& group, GroupWorkFile& file)
{
    // After a cut count the group may hold fewer nodes than the file, and removal would delete
    // commands that were never read.
    if (!group.countsCut)
        RemoveOrphans(group, file);
    Writer writer(file);
    for (const PageCode& page : kPageCodes)
        writer.Set(page.code, group.*page.field, page.maxLength);
    writer.WriteMeasurements(group.frameMeasurements, 'T', 0);
    writer.SetCount("SP\\N", group.packets.size());
    int p = 0;
    for (const SourcePacket& packet : group.packets) {
        ++p;
        for (const PacketCode& entry : kPacketCodes)
            writer.Set(Numbered(entry.code, p), packet.*entry.field, entry.length);
        writer.WriteMeasurements(packet.header, 'H', p);
        writer.WriteMeasurements(packet.data, 'S', p);
        writer.Set(Numbered("COM", p), packet.comment, kCommentLength);
    }
    writer.Set("COM", group.comment, kCommentLength);
}

}  // namespace vexa
