// src/groups/recorder_channels.cpp: the data-type attributes of the recorder group's channels.
#include "groups/recorder_channels.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <unordered_set>

#include "groups/group_work_file.h"
#include "toolkit/text_conversions.h"

namespace vexa {
namespace {

// Describes each channel data type by a table of attributes and uses these tables to load, compare
// and write a channel's commands. A type is an index into kTypes and kAttributes, and
// ChannelAttributesOf narrows its rows to one edition. Loading turns stored codes into shown
// texts; writing turns them back and touches only what differs from the loaded state, while
// removal goes through the unfiltered tables to catch commands of other editions. The last
// functions find the channel a code belongs to and delete a channel, moving the later ones down.
constexpr int kAll = 0;
// An upper bound above any real edition, for attributes that are still in use.
constexpr int kLast = 9999;

// The position of a row is the type number used throughout, and kAttributes must keep the same
// order. Adding a type in the middle renumbers those after it.
constexpr std::array<ChannelDataType, 14> kTypes{{
    {"PCM Input", "PCMIN", 2004, 2004},
    {"Analog Input", "ANAIN", 2004, 2004},
    {"Discrete Input", "DISIN", 2004, 2004},
    {"IRIG Time Input", "TIMEIN", 2004, 2004},
    {"Video Input", "VIDIN", 2004, 2004},
    {"UART Input", "UARTIN", 2004, 2007},
    {"1553 Input", "1553IN", 2004, 2004},
    {"ARINC 429 Input", "429IN", 2004, 2004},
    {"Message Data Input", "MSGIN", 2004, 2007},
    {"Image Data Input", "IMGIN", 2004, 2007},
    {"IEEE-1394 Input", "1394IN", 2007, 2007},
    {"Parallel Input", "PARIN", 2007, 2007},
    {"Ethernet Input", "ETHIN", 2007, 2007},
    {"TSPI/CTS Input", "TSPIIN", 2011, 2011},
}};

// Value tables.
constexpr CodedChoice kTrueFalse[] = {{"True", "T"}, {"False", "F"}};
// Both "Default" and a missing command show the same text here; see ShownValue and StoredCode for
// the transfer-order rule.
constexpr CodedChoice kTransferOrder[] = {{"MSB", "M"}, {"LSB", "L"}, {"Default", "D"}};
// StoredCode falls back to "F" for this table when a text matches neither row.
constexpr CodedChoice kCommandWord[] = {{"Use Command Word value", "W"}, {"Derive from other fields", "F"}};
constexpr CodedChoice kPcmFormat[] = {{"Format 0 (Reserved)", "0"}, {"Format 1 (IRIG 106 Ch 4/8)", "1"}};
constexpr CodedChoice kPcmPacking[] = {
    {"Unpacked", "UN"}, {"Packed With Frame Sync", "PFS"}, {"Throughput Mode", "TM"}};
constexpr CodedChoice kClockEdge[] = {{"0 Degrees", "0"}, {"180 Degrees", "180"}};
constexpr CodedChoice kSignalType[] = {{"Single Ended", "SE"},
                                       {"Differential", "DIFF"},
                                       {"RS-422 Standard Differential", "RS422"},
                                       {"Single Ended With TTL", "TTL"}};
constexpr CodedChoice kTermination[] = {{"Low-Z", "LOW-Z"}, {"High-Z", "HIGH-Z"}};
constexpr CodedChoice kOverheadType[] = {{"Minor Frame", "MF"}, {"Selected Measurement", "SM"}, {"Both", "B"}};
constexpr CodedChoice kAnalogFormat[] = {{"Format 0 (Reserved)", "0"}, {"Format 1 (Analog Data)", "1"}};
constexpr CodedChoice kAnalogPacking[] = {{"Packed", "YES"}, {"Unpacked", "NO"}};
constexpr CodedChoice kCoupling[] = {{"AC", "A"}, {"DC", "D"}};
constexpr CodedChoice kAnalogDataFormat[] = {
    {"1's Complement", "1"}, {"2's Complement", "2"}, {"Floating Point", "F"}, {"Other", "O"}};
constexpr CodedChoice kInputType[] = {{"Single Ended", "S"}, {"Differential", "D"}};
constexpr CodedChoice kAudio[] = {{"Audio Present", "Y"}, {"Audio Not Present", "N"}};
constexpr CodedChoice kAudioFormat[] = {{"RAW", "RAW"}, {"WAV", "WAV"},   {"LPCM", "LPCM"}, {"AC3", "AC3"},
                                        {"Pre-D", "PRED"}, {"Post-D", "PSTD"}, {"Other", "O"}};
constexpr CodedChoice kDiscreteFormat[] = {{"Format 0 (Reserved)", "0"}, {"Format 1 (Discrete Data)", "1"}};
constexpr CodedChoice kDiscreteMode[] = {{"Event Mode", "EV"}, {"Sample Mode", "SAMP"}};
constexpr CodedChoice kTimeFormat[] = {{"Format 0 (Reserved)", "0"}, {"Format 1 (Time Data)", "1"}};
constexpr CodedChoice kTimeCode[] = {{"IRIG-A", "A"},
                                     {"IRIG-B", "B"},
                                     {"IRIG-G", "G"},
                                     {"Internal", "I"},
                                     {"Native GPS Time", "N"},
                                     {"UTC Time From GPS", "U"},
                                     {"None", "X", 2007}};
constexpr CodedChoice kTimeSource[] = {
    {"Internal", "I"}, {"External", "E"}, {"Internal From RMM", "R"}, {"None", "X"}};
constexpr CodedChoice kVideoFormat[] = {{"Format 0 (MPEG-2/H.264)", "0"},
                                        {"Format 1 (MPEG-2 ISO 13818)", "1"},
                                        {"Format 2 (MPEG-4 ISO 14496)", "2"}};
constexpr CodedChoice kVideoXon2[] = {{"2ON2 (MPEG-2)", "0"}, {"264ON2 (H.264)", "1"}};
constexpr CodedChoice kVideoSignal[] = {{"Auto Detect", "0"}, {"Composite", "1"}, {"YUV", "2"}, {"S-Video", "3"},
                                        {"DVI", "4"},         {"RGB", "5"},       {"SDI", "6"}, {"VGA", "7"}};
constexpr CodedChoice kVideoSignalFormat[] = {{"Auto Detect", "0"}, {"NTSC", "1"}, {"PAL", "2"}, {"ATSC", "3"},
                                              {"DVB", "4"},         {"ISDB", "5"}, {"SECAM", "6"}};
constexpr CodedChoice kOverlayFormat[] = {{"Day And Time", "DT"},
                                          {"Time Only", "TO"},
                                          {"Time And Milliseconds", "TM"},
                                          {"Day, Time And Milliseconds", "DTM"}};
constexpr CodedChoice kOverlayBackground[] = {{"Black On Transparent", "BOT"},
                                              {"White On Transparent", "WOT"},
                                              {"Black On White", "BOW"},
                                              {"White On Black", "WOB"}};
constexpr CodedChoice kEndian[] = {{"Little Endian", "L"}, {"Big Endian", "B"}};
constexpr CodedChoice kUartFormat[] = {{"Format 0 (UART Data)", "0"}};
constexpr CodedChoice kParity[] = {{"Odd", "O"}, {"Even", "E"}, {"None", "N"}};
constexpr CodedChoice kStopBits[] = {{"1.0", "0"}, {"1.5", "1"}, {"2.0", "2"}};
constexpr CodedChoice kInterface[] = {
    {"Other", "0"}, {"RS-232", "1"}, {"RS-422", "2"}, {"RS-485", "3"}, {"TTL", "4"}};
constexpr CodedChoice kBusFormat[] = {{"Format 0 (Reserved)", "0"},
                                      {"Format 1 (MIL-STD-1553B Data)", "1"},
                                      {"Format 2 (16PP194 Bus)", "2"}};
constexpr CodedChoice kFilterType[] = {{"Inclusive", "IN"}, {"Exclusive", "EX"}};
constexpr CodedChoice kMessageType[] = {{"RT/RT", "RTRT"}, {"RT/BC", "RTBC"}, {"BC/RT", "BCRT"}, {"Mode Code", "MC"}};
constexpr CodedChoice kTransmit[] = {{"Transmit", "1"}, {"Receive", "0"}};
constexpr CodedChoice kArincFormat[] = {{"Format 0 (ARINC 429 Data)", "0"}, {"Format 1 (Reserved)", "1"}};
constexpr CodedChoice kMessageFormat[] = {{"Format 0 (Message Data)", "0"}};
constexpr CodedChoice kImageFormat[] = {{"Format 0 (Image)", "0"}, {"Format 1 (Still Imagery)", "1"}};
constexpr CodedChoice kStillImage[] = {{"NITF", "0"}, {"JPEG", "1"}, {"JPEG2", "2"}, {"PNG", "3"}};
constexpr CodedChoice kIeee1394Format[] = {{"Format 0 (IEEE-1394 Trans)", "0"}, {"Format 1 (IEEE-1394 Phy)", "1"}};
constexpr CodedChoice kParallelFormat[] = {{"Format 0 (Parallel)", "0"}};
constexpr CodedChoice kEthernetFormat[] = {{"Format 0 (Ethernet Data)", "0"}};
constexpr CodedChoice kTspiFormat[] = {
    {"Format 0 (NMEA-RTCM)", "0"}, {"Format 1 (EAG ACMI)", "1"}, {"Format 2 (ACTTS)", "2"}};

using K = ChannelAttributeKind;
using R = ChannelValueRule;
// An empty table marks a free value: it is shown and stored as it is, without translation.
constexpr std::span<const CodedChoice> kAsEntered{};

// A row with one value per channel whose key in the maps equals its code. |limit| is handed to the
// file when the value is read; writing does not apply it.
constexpr ChannelAttribute ScalarOf(std::string_view key, int from, int until, std::span<const CodedChoice> values = {},
                             int limit = 0)
{
    return {key, key, K::Scalar, from, until, values, limit, R::Plain};
}
// A row with a value for each entry of the channel. |rule| decides what happens to texts and codes
// missing from the table.
constexpr ChannelAttribute EntryOf(std::string_view key, int from, int until, std::span<const CodedChoice> values = {},
                             int limit = 0, R rule = R::Plain)
{
    return {key, key, K::Entry, from, until, values, limit, rule};
}
// The key is empty because the count is not kept in the maps: it is the size of the entries
// vector.
constexpr ChannelAttribute CountOf(std::string_view code, int from, int until)
{
    return {"", code, K::Count, from, until, kAsEntered, 0, R::Plain};
}

// The first row is written out in full because its key, PDLN, differs from its code, CDLN. The
// 1553 and ARINC tables use the same code under the key BDLN. Its range ends with 2006, so from
// 2007 on the link name is neither loaded nor written here.
constexpr ChannelAttribute kPcm[] = {
    {"PDLN", "CDLN", K::Scalar, 2004, 2006, kAsEntered, 0, R::Plain},
    ScalarOf("PDTF", 2007, kLast, kPcmFormat),
    ScalarOf("PDP", kAll, kLast, kPcmPacking),
    ScalarOf("ICE", 2007, kLast, kClockEdge),
    ScalarOf("IST", 2007, kLast, kSignalType),
    ScalarOf("ITH", 2007, kLast, kAsEntered, 5),
    ScalarOf("ITM", 2007, kLast, kTermination),
    ScalarOf("PTF", kAll, kLast),
    ScalarOf("MFF\\E", 2009, kLast, kTrueFalse),
    ScalarOf("POF\\E", 2009, kLast, kTrueFalse),
    ScalarOf("POF\\T", 2009, kLast, kOverheadType),
};
// The rows limited to 2007 and 2008 are not loaded or written for an edition 2009 channel, but
// they are still removed together with their entry.
constexpr ChannelAttribute kAnalog[] = {
    ScalarOf("ATF", 2007, kLast, kAnalogFormat),
    CountOf("ACH\\N", kAll, kLast),
    ScalarOf("ADP", kAll, kLast, kAnalogPacking),
    ScalarOf("ASR", kAll, kLast),
    EntryOf("AMN", kAll, kLast),
    EntryOf("ADL", kAll, kLast),
    EntryOf("AMSK", kAll, kLast),
    EntryOf("AMTO", kAll, kLast, kTransferOrder, 0, R::TransferOrder),
    EntryOf("ASF", kAll, kLast),
    EntryOf("ASBW", 2007, kLast),
    EntryOf("ACP", 2007, kLast, kCoupling),
    EntryOf("AII", 2007, kLast),
    EntryOf("AGI", 2007, kLast),
    EntryOf("AFSI", 2007, kLast),
    EntryOf("AOVI", 2007, kLast),
    EntryOf("ALSV", 2007, 2008),
    EntryOf("AECS", 2007, 2008),
    EntryOf("AECO", 2007, 2008),
    EntryOf("AECU", 2007, 2008),
    EntryOf("AF", 2007, 2008, kAnalogDataFormat),
    EntryOf("AIT", 2007, kLast, kInputType),
    EntryOf("AV", 2007, kLast, kAudio),
    EntryOf("AVF", 2007, kLast, kAudioFormat),
};
constexpr ChannelAttribute kDiscrete[] = {
    ScalarOf("DTF", 2007, kLast, kDiscreteFormat),
    ScalarOf("DMOD", kAll, kLast, kDiscreteMode),
    ScalarOf("DSR", kAll, kLast),
    CountOf("NDM\\N", kAll, kLast),
    EntryOf("DMN", kAll, kLast),
    EntryOf("DMSK", kAll, kLast),
    EntryOf("DMTO", kAll, kLast, kTransferOrder, 0, R::TransferOrder),
};
constexpr ChannelAttribute kTime[] = {
    ScalarOf("TTF", 2007, kLast, kTimeFormat),
    ScalarOf("TFMT", kAll, kLast, kTimeCode),
    ScalarOf("TSRC", 2005, kLast, kTimeSource),
};
constexpr ChannelAttribute kVideo[] = {
    ScalarOf("VTF", 2007, kLast, kVideoFormat),
    ScalarOf("VXF", 2007, kLast, kVideoXon2),
    ScalarOf("VST", 2007, kLast, kVideoSignal),
    ScalarOf("VSF", 2007, kLast, kVideoSignalFormat),
    ScalarOf("CBR", 2007, kLast, kAsEntered, 10),
    ScalarOf("VBR", 2007, kLast, kAsEntered, 10),
    ScalarOf("VED", kAll, kLast),
    ScalarOf("VCO\\OE", 2009, kLast, kTrueFalse),
    ScalarOf("VCO\\X", 2009, kLast),
    ScalarOf("VCO\\Y", 2009, kLast),
    ScalarOf("VCO\\OET", 2009, kLast, kTrueFalse),
    ScalarOf("VCO\\OLF", 2009, kLast, kOverlayFormat),
    ScalarOf("VCO\\OBG", 2009, kLast, kOverlayBackground),
    ScalarOf("ASI\\ASL", 2009, kLast),
    ScalarOf("ASI\\ASR", 2009, kLast),
    ScalarOf("VDA", 2009, kLast, kEndian),
};
// No row starts before 2007, so a UART channel of edition 2004 is a valid type with an empty
// attribute list.
constexpr ChannelAttribute kUart[] = {
    ScalarOf("UTF", 2007, kLast, kUartFormat),
    CountOf("NUS\\N", 2007, kLast),
    EntryOf("USCN", 2007, kLast),
    EntryOf("UCNM", 2007, kLast),
    EntryOf("UCR", 2009, kLast),
    EntryOf("UCB", 2009, kLast),
    EntryOf("UCP", 2009, kLast, kParity),
    EntryOf("UCS", 2009, kLast, kStopBits),
    EntryOf("UCIN", 2009, kLast, kInterface),
    EntryOf("UCBS", 2009, kLast),
    EntryOf("UCSL", 2009, kLast),
    EntryOf("UCSV", 2009, kLast),
    EntryOf("UCBR", 2009, kLast),
};
// The count starts with 2009. For edition 2007 the list holds BTF alone, so no entries are loaded,
// whatever MFD\N says.
constexpr ChannelAttribute k1553[] = {
    {"BDLN", "CDLN", K::Scalar, 2004, 2006, kAsEntered, 0, R::Plain},
    ScalarOf("BTF", 2007, kLast, kBusFormat),
    ScalarOf("MRF\\E", 2009, kLast, kTrueFalse),
    ScalarOf("MOF\\T", 2009, kLast, kTrueFalse),
    ScalarOf("MFD\\FDT", 2009, kLast, kFilterType),
    CountOf("MFD\\N", 2009, kLast),
    EntryOf("MFD\\MT", 2009, kLast, kMessageType),
    EntryOf("CWE", 2011, kLast, kCommandWord, 0, R::CommandWord),
    EntryOf("CMD", 2011, kLast),
    EntryOf("MFD\\TRA", 2009, kLast),
    EntryOf("MFD\\TRM", 2009, kLast, kTransmit),
    EntryOf("MFD\\STA", 2009, kLast),
    EntryOf("MFD\\DWC", 2009, kLast),
    EntryOf("RCWE", 2011, kLast, kCommandWord, 0, R::CommandWord),
    EntryOf("RCMD", 2011, kLast),
    EntryOf("MFD\\RTRA", 2009, kLast),
    EntryOf("MFD\\RSTA", 2009, kLast),
    EntryOf("MFD\\RDWC", 2009, kLast),
};
constexpr ChannelAttribute kArinc[] = {
    {"BDLN", "CDLN", K::Scalar, 2004, 2006, kAsEntered, 0, R::Plain},
    ScalarOf("ABTF", 2007, kLast, kArincFormat),
    CountOf("NAS\\N", 2007, kLast),
    EntryOf("ASN", 2007, kLast, kAsEntered, 5),
    EntryOf("ANM", 2007, kLast, kAsEntered, 32),
};
constexpr ChannelAttribute kMessage[] = {
    ScalarOf("MTF", 2007, kLast, kMessageFormat),
    CountOf("NMS\\N", 2007, kLast),
    EntryOf("MSCN", 2007, kLast, kAsEntered, 5),
    EntryOf("MCNM", 2007, kLast, kAsEntered, 32),
};
constexpr ChannelAttribute kImage[] = {
    ScalarOf("ITF", 2007, kLast, kImageFormat),
    ScalarOf("SIT", 2007, kLast, kStillImage),
};
constexpr ChannelAttribute kIeee1394[] = {ScalarOf("IETF", 2007, kLast, kIeee1394Format)};
constexpr ChannelAttribute kParallel[] = {ScalarOf("PLTF", 2007, kLast, kParallelFormat)};
constexpr ChannelAttribute kEthernet[] = {
    ScalarOf("ENTF", 2007, kLast, kEthernetFormat),
    CountOf("NNET\\N", 2009, kLast),
    EntryOf("ENBR", 2009, kLast),
    EntryOf("ENAM", 2009, kLast),
};
constexpr ChannelAttribute kTspi[] = {ScalarOf("TDTF", 2011, kLast, kTspiFormat)};

// Parallel to kTypes. The compiler checks the number of tables but not their order; a swapped pair
// would give a type the attributes of another.
constexpr std::array<std::span<const ChannelAttribute>, 14> kAttributes{
    kPcm, kAnalog, kDiscrete, kTime, kVideo, kUart, k1553, kArinc, kMessage, kImage, kIeee1394, kParallel,
    kEthernet, kTspi};

// Both ends are included: a row for 2004 to 2006 applies to 2006 and no longer to 2007.
bool InEdition(const ChannelAttribute& attribute, int edition)
{
    return edition >= attribute.fromEdition && edition <= attribute.untilEdition;
}

std::string ChannelCode(std::string_view stem, int n)
{
    return NumberedCode(stem, n);
}

// The channel number comes first, then the entry number. DeleteChannel depends on this order, as
// it changes the first index alone.
std::string EntryCode(std::string_view stem, int n, int k)
{
    return NumberedCode(NumberedCode(stem, n), k);
}

// A stored code as the text shown: the table's text, the transfer order's "Default" for a missing or
// unknown code, or the code itself when the table does not know it.
std::optional<std::string> ShownValue(const ChannelAttribute& attribute, const GroupWorkFile& file,
                                      const std::string& code, int edition)
{
    // No value means the key stays out of the map. ValueOf later reads that as empty text, so an
    // untouched missing command compares equal and is not created by writing.
    const bool present = file.StoredValue(code).has_value();
    if (!present && attribute.rule != ChannelValueRule::TransferOrder)
        return std::nullopt;
    std::string value = file.Text(code, attribute.loadLimit);
    if (attribute.values.empty())
        return value;
    const std::vector<CodedChoice> offered = ChoicesFor(attribute.values, edition);
    // The index counts within |offered|, the list for this edition, and not within the full table,
    // where positions can differ.
    const int index = SelectByCode(offered, value);
    if (index >= 0)
        return std::string(offered[static_cast<size_t>(index)].text);
    if (attribute.rule == ChannelValueRule::TransferOrder)
        return std::string("Default");
    // An unknown code passes through as its own text, so the user sees it and StoredCode can hand
    // it back.
    return value;
}

// A shown text as the code to write; empty writes no command.
std::string StoredCode(const ChannelAttribute& attribute, std::string_view text, int edition)
{
    // For a free value, empty text stays empty and makes WriteValue remove the command.
    if (attribute.values.empty())
        return std::string(text);
    const std::vector<CodedChoice> offered = ChoicesFor(attribute.values, edition);
    // Matches without case and takes the first hit, so texts must be distinct within a table.
    // "Packed With Frame Sync" gives back "PFS".
    for (const CodedChoice& choice : offered) {
        if (EqualNoCase(choice.text, text))
            return std::string(choice.code);
    }
    // Empty text ends here too, so a transfer order that gets written is never removed: a new
    // entry without one receives "D".
    if (attribute.rule == ChannelValueRule::TransferOrder)
        return "D";
    // The same for a command word: empty or unknown text is stored as "F".
    if (attribute.rule == ChannelValueRule::CommandWord)
        return "F";
    return std::string(text);  // a code the table does not know, kept as it was loaded
}

// Reads a missing key as empty text. The result refers into the map or to a constant, so it must
// not be held across a change to that map.
const std::string& ValueOf(const std::map<std::string, std::string, std::less<>>& values, std::string_view key)
{
    static const std::string kEmpty;
    const auto found = values.find(key);
    return found == values.end() ? kEmpty : found->second;
}

// Gives |code| the code of |text|, or removes it when that is empty.
void WriteValue(GroupWorkFile& file, const ChannelAttribute& attribute, const std::string& code,
                std::string_view text, int edition)
{
    const std::string stored = StoredCode(attribute, text, edition);
    if (stored.empty())
        file.Remove(code);
    else
        file.SetText(code, stored);
}

}  // namespace

std::span<const ChannelDataType> ChannelDataTypes()
{
    return kTypes;
}

// Returns -1 when no type of this edition has the text. "Ethernet Input" gives 12 for edition 2007
// and -1 for 2006.
int ChannelTypeByText(std::string_view text, int edition)
{
    for (size_t i = 0; i < kTypes.size(); ++i) {
        if (edition >= kTypes[i].fromEdition && EqualNoCase(kTypes[i].text, text))
            return static_cast<int>(i);
    }
    return -1;
}

// Same search by stored code, with the same edition test, so a code newer than the edition also
// counts as unknown.
int ChannelTypeByCode(std::string_view code, int edition)
{
    for (size_t i = 0; i < kTypes.size(); ++i) {
        if (edition >= kTypes[i].fromEdition && EqualNoCase(kTypes[i].code, code))
            return static_cast<int>(i);
    }
    return -1;
}

// The rows of |type| that apply to |edition|, in table order. An unknown type, an edition before
// 2004 or one older than the type gives an empty list, so loading such a channel yields no values
// and no entries.
std::vector<ChannelAttribute> ChannelAttributesOf(int type, int edition)
{
    std::vector<ChannelAttribute> attributes;
    if (type < 0 || type >= static_cast<int>(kTypes.size()) || edition < 2004 ||
        edition < kTypes[static_cast<size_t>(type)].fromEdition)
        return attributes;
    for (const ChannelAttribute& attribute : kAttributes[static_cast<size_t>(type)]) {
        if (InEdition(attribute, edition))
            attributes.push_back(attribute);
    }
    return attributes;
}

// Works in two passes, because the entries can be read only once the count is known. The count row
// may therefore stand anywhere in its table.
RecorderChannelAttributes LoadChannelAttributes(const GroupWorkFile& file, int n, int type, int edition)
{
    RecorderChannelAttributes channel;
    channel.type = type;
    const std::vector<ChannelAttribute> attributes = ChannelAttributesOf(type, edition);
    // A channel cannot have more real entries than the file has commands.
    const int limit = static_cast<int>(std::min<size_t>(file.CommandCount(), 1u << 20));
    // Stays 0 for types without a count row, such as PCM or video, and the entry loop is then
    // skipped.
    int count = 0;
    for (const ChannelAttribute& attribute : attributes) {
        const std::string code = ChannelCode(attribute.code, n);
        if (attribute.kind == ChannelAttributeKind::Scalar) {
            // A command that is not stored leaves no key, which keeps "missing" apart from "stored
            // but empty" in the loaded map.
            if (std::optional<std::string> shown = ShownValue(attribute, file, code, edition))
                channel.scalars[std::string(attribute.key)] = std::move(*shown);
        } else if (attribute.kind == ChannelAttributeKind::Count) {
            count = file.Count(code, limit);
        }
    }
    channel.entries.resize(static_cast<size_t>(count));
    for (int k = 1; k <= count; ++k) {
        // Codes number entries from 1, the vector from 0.
        auto& entry = channel.entries[static_cast<size_t>(k - 1)];
        for (const ChannelAttribute& attribute : attributes) {
            if (attribute.kind != ChannelAttributeKind::Entry)
                continue;
            if (std::optional<std::string> shown = ShownValue(attribute, file, EntryCode(attribute.code, n, k), edition))
                entry[std::string(attribute.key)] = std::move(*shown);
        }
    }
    return channel;
}

// Brings the file from |loaded| to |edited|. |loaded| must describe what the file holds for this
// channel, since values equal to it are skipped and its entry count decides what gets removed. A
// changed type is handled as removal of the old commands and a full write of the new ones.
void WriteChannelAttributes(GroupWorkFile& file, int n, int edition, const RecorderChannelAttributes& loaded,
                            const RecorderChannelAttributes& edited)
{
    if (edition < 2004 || edited.type < 0 || edited.type >= static_cast<int>(kTypes.size()))
        return;
    // With different types the loaded values say nothing about the new attributes, so all
    // comparisons below are switched off by this flag.
    const bool sameType = loaded.type == edited.type;
    if (!sameType) {
        // The old type's commands go, of every edition, so that none is left behind under the new type.
        if (loaded.type >= 0 && loaded.type < static_cast<int>(kTypes.size())) {
            const int loadedCount = static_cast<int>(loaded.entries.size());
            // Uses the full table rather than ChannelAttributesOf, which would pass over rows
            // outside the current edition.
            for (const ChannelAttribute& attribute : kAttributes[static_cast<size_t>(loaded.type)]) {
                if (attribute.kind != ChannelAttributeKind::Entry) {
                    if (!EqualNoCase(attribute.code, "CDLN"))  // the data link name belongs to the track
                        file.Remove(ChannelCode(attribute.code, n));
                    continue;
                }
                // Goes as far as the loaded entries; the count command itself was removed by the
                // branch above.
                for (int k = 1; k <= loadedCount; ++k)
                    file.Remove(EntryCode(attribute.code, n, k));
            }
        }
        // The type command is set only when the type changes; otherwise the stored one is left
        // alone.
        file.SetText(ChannelCode("CDT", n), kTypes[static_cast<size_t>(edited.type)].code);
    }
    const std::vector<ChannelAttribute> attributes = ChannelAttributesOf(edited.type, edition);
    const int count = static_cast<int>(edited.entries.size());
    // Zero after a type change has two effects: each new entry is written in full, and the removal
    // loop at the end does not run, as the old entries are already gone.
    const int loadedCount = sameType ? static_cast<int>(loaded.entries.size()) : 0;
    for (const ChannelAttribute& attribute : attributes) {
        const std::string code = ChannelCode(attribute.code, n);
        if (attribute.kind == ChannelAttributeKind::Scalar) {
            const std::string& text = ValueOf(edited.scalars, attribute.key);
            // An unchanged value is not written again, so a code the table does not know stays
            // exactly as stored.
            if (sameType && text == ValueOf(loaded.scalars, attribute.key))
                continue;
            WriteValue(file, attribute, code, text, edition);
        } else if (attribute.kind == ChannelAttributeKind::Count) {
            // The count follows the number of entries, including "0" once the last one is deleted.
            if (!sameType || count != loadedCount)
                file.SetText(code, std::to_string(count));
        }
    }
    // Entries are compared by position, not by identity. Deleting the first of three moves the
    // others up: entries 1 and 2 are compared with their former occupants and rewritten where they
    // differ, and number 3 is removed by the last loop.
    for (int k = 1; k <= count; ++k) {
        const auto& entry = edited.entries[static_cast<size_t>(k - 1)];
        // Null for an added entry, which makes the loop write all its attributes, including the
        // "D" and "F" that empty texts get under their rules.
        const auto* before = k <= loadedCount ? &loaded.entries[static_cast<size_t>(k - 1)] : nullptr;
        for (const ChannelAttribute& attribute : attributes) {
            if (attribute.kind != ChannelAttributeKind::Entry)
                continue;
            const std::string& text = ValueOf(entry, attribute.key);
            if (before != nullptr && text == ValueOf(*before, attribute.key))
                continue;
            WriteValue(file, attribute, EntryCode(attribute.code, n, k), text, edition);
        }
    }
    // Entries beyond the edited ones lose their commands, of every edition.
    for (int k = count + 1; k <= loadedCount; ++k) {
        for (const ChannelAttribute& attribute : kAttributes[static_cast<size_t>(edited.type)]) {
            if (attribute.kind == ChannelAttributeKind::Entry)
                file.Remove(EntryCode(attribute.code, n, k));
        }
    }
}

namespace {

// Numbered lists of the recorder group that are not channels.
bool IsOtherList(std::string_view stem)
{
    // These are prefixes, so "RT" covers any stem that begins with it. A new channel attribute
    // whose stem starts with one of them would no longer be seen as part of a channel, and
    // DeleteChannel would leave it in place.
    static constexpr std::string_view kPrefixes[] = {"EV\\", "IDX\\", "RT", "RIM", "RMM", "POC", "DPOC", "MPOC"};
    for (std::string_view prefix : kPrefixes) {
        if (stem.size() >= prefix.size() && EqualNoCase(stem.substr(0, prefix.size()), prefix))
            return true;
    }
    return false;
}

}  // namespace

// The channel number a code belongs to, or 0 when it has no index or belongs to another list.
// "AMN-3-2" is entry 2 of channel 3 and gives 3.
int ChannelOfCode(std::string_view code)
{
    size_t stem = 0;
    const int index = FirstIndexOfCode(code, &stem);
    return index == 0 || IsOtherList(code.substr(0, stem)) ? 0 : index;
}

// Removes the commands of channel |n| and moves each later channel down by one. With |n| 2, PDP-1
// stays, PDP-2 goes, and AMN-3-2 becomes AMN-2-2.
void DeleteChannel(GroupWorkFile& file, int n)
{
    // Zero must not get through: ChannelOfCode gives 0 for commands outside the channels, and they
    // would then match as the channel to delete.
    if (n < 1)
        return;
    file.RecodeCommands([n](std::string_view code) -> std::optional<std::string> {
        const int channel = ChannelOfCode(code);
        // Also covers the 0 of commands that belong to no channel; no new code means the command
        // stays as it is.
        if (channel < n)
            return std::nullopt;
        // An empty code asks for the command to be dropped.
        if (channel == n)
            return std::string();
        // Changes the first index alone, so entry numbers within the channel are kept.
        return WithFirstIndex(code, channel - 1);
    });
    const int tracks = file.Count("N", 1 << 20);
    // The number of tracks goes down only if |n| was among them: with 4 tracks, deleting channel 2
    // gives 3, while deleting channel 5 leaves 4.
    if (tracks >= n)
        file.SetText("N", std::to_string(tracks - 1));
}

}  // namespace vexa
