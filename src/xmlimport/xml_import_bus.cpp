// src/xmlimport/xml_import_bus.cpp: the B (bus), S (message data) and A (PAM) groups of the TMATS XML
// import.
#include <unordered_map>

#include "platform/text_format.h"
#include "xmlimport/tmats_xml_importer.h"

namespace vexa {

namespace {

constexpr XmlImportPairs kBusParity = {{"Odd", "OD"}, {"None", "NO"}};
constexpr XmlImportPairs kBusType = {{"1553", "1553"}, {"ARINC 429", "A429"}};
constexpr XmlImportPairs kParity = {{"Even", "EV"}, {"Odd", "OD"}, {"None", "NO"}};
constexpr XmlImportPairs kParityOrder = {{"Leads Word", "L"}, {"Trails Word", "T"}};
constexpr XmlImportPairs kBusTransferOrder = {{"MSB First", "MSB"}, {"LSB First", "LSB"}, {"Default", "DEF"}};
constexpr XmlImportPairs kEntry = {{"Command Word", "W"}, {"Address Fields", "F"}};
constexpr XmlImportPairs kTransmitReceive = {{"Transmit", "1"}, {"Receive", "0"}};
constexpr XmlImportPairs kTrueFalse = {{"True", "T"}, {"False", "F"}};
constexpr XmlImportPairs kSdi = {{"ALL SDI", "ALL"}, {"SDI Code 0", "0"}, {"SDI Code 1", "1"}, {"SDI Code 2", "2"},
                               {"SDI Code 3", "3"}};
constexpr XmlImportPairs kWordType = {{"Data Word", "D"}, {"Command Word", "C"}, {"Status Word", "S"}, {"Time Word", "T"}};
constexpr XmlImportPairs kStreamType = {{"ASCII", "ASCII"}, {"Binary", "BINARY"}};
constexpr XmlImportPairs kLayout = {{"Delimited", "DELIMITED"}, {"Fixed", "FIXED"}};
constexpr XmlImportPairs kOrientation = {{"Big Endian", "B"}, {"Little Endian", "L"}};
constexpr XmlImportPairs kDataType = {{"ASCII", "ASCII"}, {"Float", "FLOAT"}, {"Signed", "SIGNED"},
                                    {"Unsigned", "UNSIGNED"}, {"Hex", "HEX"}, {"Octal", "OCTAL"},
                                    {"Binary", "BINARY"}};
constexpr XmlImportPairs kMessageTransferOrder = {{"MSB First", "MSB"}, {"LSB First", "LSB"}};
constexpr XmlImportPairs kInputCode = {{"50% Duty Cycle", "RZ"}, {"100% Duty Cycle", "NR"}};
constexpr XmlImportPairs kPolarity = {{"Normal", "N"}, {"Inverted", "I"}};
constexpr XmlImportPairs kSyncType = {{"IRIG 106", "STD"}, {"Other", "OTH"}};
constexpr XmlImportPairs kSyncOther = {{"Zero Scale", "0"}, {"Half Scale", "H"}, {"Full Scale", "F"}, {"Don't Care", "X"}};
constexpr XmlImportPairs kSubframePattern = {{"Zero Scale", "0"}, {"Half Scale", "H"}, {"Full Scale", "F"},
                                             {"Don't Care", "X"}, {"Other", "OTH"}};

// The export's "Full Word" as the mask code FW; any other mask (or none) as it is.
std::string FullWordCode(const std::string& mask)
{
    return EqualsNoCase(mask, "Full Word") ? std::string("FW") : mask;
}

long long Count(const XmlNodes& nodes) { return static_cast<long long>(nodes.size()); }

// The text at |path| under |base|, or else under |base|'s Address child (the form this program's XML
// export writes terminal fields in).
std::string TerminalText(pugi::xml_node base, const char* path)
{
    if (pugi::xml_node node = FirstPath(base, path))
        return ElementText(node);
    return PathText(base.child("Address"), path);
}

std::string Upper(std::string text)
{
    for (char& ch : text)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return text;
}

}  // namespace

void TmatsXmlImporter::WriteBusUserWords(const std::string& b, pugi::xml_node bus, long long i)
{
    if (!bus)
        return;
    for (long long w = 1; w <= 3; ++w) {
        const pugi::xml_node word = FirstPath(bus, w == 1 ? "UserDefined/Word1" : w == 2 ? "UserDefined/Word2" : "UserDefined/Word3");
        if (!word)
            continue;
        out_.Write(b, Code("UMN%d-%d", {w, i}), PathText(word, "MeasurementName"));
        out_.Write(b, Code("U%dP-%d", {w, i}), MapXmlEnumeration(PathText(word, "Parity"), kParity));
        out_.Write(b, Code("U%dPT-%d", {w, i}), MapXmlEnumeration(PathText(word, "ParityTransferOrder"), kParityOrder));
        out_.Write(b, Code("U%dM-%d", {w, i}), PathText(word, "BitMask"));
        out_.Write(b, Code("U%dT-%d", {w, i}), MapXmlEnumeration(PathText(word, "TransferOrder"), kBusTransferOrder));
    }
}

void TmatsXmlImporter::WriteBGroup(const XmlNodes& source, int& counter)
{
    const bool y2011 = year_ >= 2011;
    // Bus parity and user words come from the bus carried in a PCM format of the same data source.
    const pugi::xml_node embedded = FirstPath(source, "DataLink/PCMFormatAttributes/BusAttributes");
    // Its buses by name, the first of a name winning (looked up once per bus of every group).
    std::unordered_map<std::string, pugi::xml_node> embeddedBuses;
    for (pugi::xml_node bus : SelectPath(embedded, "Bus"))
        if (pugi::xml_node name = bus.child("Name"))
            embeddedBuses.emplace(ElementText(name), bus);
    for (pugi::xml_node group : SelectPath(source, "DataLink/BusAttributes")) {
        const std::string b = FormatText("B-%d", counter);
        const std::string link = AttributeText(group.parent(), "Name");
        if (!Progress(FormatText("Creating TMATS 'B' group for data link '%s'...", link.c_str())))
            return;
        out_.Write(b, "DLN", link);
        out_.Write(b, "TA", PathText(group, "TestItem"));
        out_.Write(b, "BP", MapXmlEnumeration(PathText(embedded, "BusParity"), kBusParity));
        const XmlNodes buses = SelectPath(group, "Bus");
        out_.WriteCount(b, "NBS\\N", Count(buses));
        long long i = 0;
        for (pugi::xml_node bus : buses) {
            if (out_.Full())
                return;
            ++i;
            const std::string busName = PathText(bus, "Name");
            out_.Write(b, Code("BID-%d", {i}), PathText(bus, "Number"));
            out_.Write(b, Code("BNA-%d", {i}), busName);
            out_.Write(b, Code("BT-%d", {i}), MapXmlEnumeration(PathText(bus, "Type"), kBusType));
            const auto carried = embeddedBuses.find(busName);
            WriteBusUserWords(b, carried == embeddedBuses.end() ? pugi::xml_node() : carried->second, i);
            WriteNumberedRows(out_, b, Code("TK\\N-%d", {i}), SelectPath(bus, "RecordingDescription/TrackSequence"),
                              [&](pugi::xml_node track, long long k) {
                out_.Write(b, Code("TS-%d-%d", {i, k}), ElementText(track));
            });
            WriteNumberedRows(out_, b, Code("NMS\\N-%d", {i}), SelectPath(bus, "Message"),
                              [&](pugi::xml_node message, long long n) {
                std::string entry = "Address Fields";
                std::string receiveEntry = "Address Fields";
                if (y2011) {
                    if (pugi::xml_node type = message.child("CommandWordType"))
                        entry = ElementText(type);
                    if (pugi::xml_node type = FirstPath(message, "RTRTReceiveCommandList/CommandWordType"))
                        receiveEntry = ElementText(type);
                }
                out_.Write(b, Code("MID-%d-%d", {i, n}), PathText(message, "Number"));
                out_.Write(b, Code("MNA-%d-%d", {i, n}), PathText(message, "Name"));
                if (y2011) {
                    out_.Write(b, Code("CWE-%d-%d", {i, n}), MapXmlEnumeration(entry, kEntry));
                    if (EqualsNoCase(entry, "Command Word"))
                        out_.Write(b, Code("CMD-%d-%d", {i, n}), PathText(message, "CommandWordValue"));
                }
                if (EqualsNoCase(entry, "Address Fields")) {
                    out_.Write(b, Code("TRN-%d-%d", {i, n}), TerminalText(message, "RemoteTerminal/Name"));
                    out_.Write(b, Code("TRA-%d-%d", {i, n}), TerminalText(message, "RemoteTerminal/Address"));
                    out_.Write(b, Code("STN-%d-%d", {i, n}), TerminalText(message, "SubTerminal/Name"));
                    out_.Write(b, Code("STA-%d-%d", {i, n}), TerminalText(message, "SubTerminal/Address"));
                    out_.Write(b, Code("TRM-%d-%d", {i, n}),
                               MapXmlEnumeration(TerminalText(message, "TransmitReceiveMode"), kTransmitReceive));
                    out_.Write(b, Code("DWC-%d-%d", {i, n}), TerminalText(message, "DataWordCountOrModeCode"));
                }
                out_.Write(b, Code("SPR-%d-%d", {i, n}), PathText(message, "SpecialProcessing"));
                out_.Write(b, Code("BMG\\FOT-%d-%d", {i, n}), MapXmlEnumeration(PathText(message, "FilterOverwriteTag"), kTrueFalse));
                out_.Write(b, Code("LBL-%d-%d", {i, n}), PathText(message, "ArincMessageDefinition/Label"));
                out_.Write(b, Code("SDI-%d-%d", {i, n}), MapXmlEnumeration(PathText(message, "ArincMessageDefinition/Code"), kSdi));
                const pugi::xml_node receive = message.child("RTRTReceiveCommandList");
                if (y2011) {
                    out_.Write(b, Code("RCWE-%d-%d", {i, n}), MapXmlEnumeration(receiveEntry, kEntry));
                    if (EqualsNoCase(receiveEntry, "Command Word"))
                        out_.Write(b, Code("RCMD-%d-%d", {i, n}), PathText(receive, "CommandWordValue"));
                }
                if (EqualsNoCase(receiveEntry, "Address Fields")) {
                    out_.Write(b, Code("RTRN-%d-%d", {i, n}), TerminalText(receive, "RemoteTerminal/Name"));
                    out_.Write(b, Code("RTRA-%d-%d", {i, n}), TerminalText(receive, "RemoteTerminal/Address"));
                    out_.Write(b, Code("RSTN-%d-%d", {i, n}), TerminalText(receive, "SubTerminal/Name"));
                    out_.Write(b, Code("RSTA-%d-%d", {i, n}), TerminalText(receive, "SubTerminal/Address"));
                    out_.Write(b, Code("RDWC-%d-%d", {i, n}), TerminalText(receive, "DataWordCount"));
                }
                out_.Write(b, Code("MCD-%d-%d", {i, n}), PathText(message, "ModeCode/Description"));
                out_.Write(b, Code("MCW-%d-%d", {i, n}), PathText(message, "ModeCode/DataWordDescription"));
                WriteNumberedRows(out_, b, Code("MN\\N-%d-%d", {i, n}), SelectPath(message, "Measurement"),
                                  [&](pugi::xml_node measurement, long long p) {
                    out_.Write(b, Code("MN-%d-%d-%d", {i, n, p}), PathText(measurement, "Name"));
                    out_.Write(b, Code("MT-%d-%d-%d", {i, n, p}), MapXmlEnumeration(PathText(measurement, "Type"), kWordType));
                    out_.Write(b, Code("MN1-%d-%d-%d", {i, n, p}), MapXmlEnumeration(PathText(measurement, "Parity"), kParity));
                    out_.Write(b, Code("MN2-%d-%d-%d", {i, n, p}),
                               MapXmlEnumeration(PathText(measurement, "ParityTransferOrder"), kParityOrder));
                    out_.Write(b, Code("BME\\FOT-%d-%d-%d", {i, n, p}),
                               MapXmlEnumeration(PathText(measurement, "FilterOverwriteTag"), kTrueFalse));
                    WriteNumberedRows(out_, b, Code("NML\\N-%d-%d-%d", {i, n, p}), SelectPath(measurement, "Location"),
                                      [&](pugi::xml_node location, long long e) {
                        out_.Write(b, Code("MWN-%d-%d-%d-%d", {i, n, p, e}), PathText(location, "WordNumber"));
                        out_.Write(b, Code("MBM-%d-%d-%d-%d", {i, n, p, e}), FullWordCode(PathText(location, "BitMask")));
                        out_.Write(b, Code("MTO-%d-%d-%d-%d", {i, n, p, e}),
                                   MapXmlEnumeration(PathText(location, "TransferOrder"), kBusTransferOrder));
                        out_.Write(b, Code("MFP-%d-%d-%d-%d", {i, n, p, e}), PathText(location, "FragmentNumber"));
                    });
                });
            });
        }
        out_.Write(b, "COM", PathText(group, "Comments"));
        ++counter;
    }
}

void TmatsXmlImporter::WriteSGroup(const XmlNodes& source, int& counter)
{
    for (pugi::xml_node group : SelectPath(source, "DataLink/MessageDataAttributes")) {
        const std::string s = FormatText("S-%d", counter);
        const std::string link = AttributeText(group.parent(), "Name");
        if (!Progress(FormatText("Creating TMATS 'S' group for data link '%s'...", link.c_str())))
            return;
        out_.Write(s, "DLN", link);
        out_.Write(s, "TA", PathText(group, "TestItem"));
        const XmlNodes streams = SelectPath(group, "Stream");
        out_.WriteCount(s, "NS\\N", Count(streams));
        long long i = 0;
        for (pugi::xml_node stream : streams) {
            if (out_.Full())
                return;
            ++i;
            out_.Write(s, Code("SNA-%d", {i}), PathText(stream, "Name"));
            out_.Write(s, Code("MDT-%d", {i}), MapXmlEnumeration(PathText(stream, "Type"), kStreamType));
            out_.Write(s, Code("MDL-%d", {i}), MapXmlEnumeration(PathText(stream, "Layout"), kLayout));
            out_.Write(s, Code("MES-%d", {i}), PathText(stream, "ElementSize"));
            out_.Write(s, Code("MIDL-%d", {i}), PathText(stream, "IDLocation"));
            out_.Write(s, Code("MLEN-%d", {i}), PathText(stream, "Fixed/Length"));
            out_.Write(s, Code("MDEL-%d", {i}), PathText(stream, "Delimited/MessageDelimiter"));
            out_.Write(s, Code("MDLEN-%d", {i}), PathText(stream, "Delimited/MessageDelimiterLength"));
            out_.Write(s, Code("FDEL-%d", {i}), Upper(PathText(stream, "Delimited/FieldDelimiter")));
            out_.Write(s, Code("DO-%d", {i}), MapXmlEnumeration(PathText(stream, "DataOrientation"), kOrientation));
            WriteNumberedRows(out_, s, Code("NMS\\N-%d", {i}), SelectPath(stream, "Message"),
                              [&](pugi::xml_node message, long long n) {
                out_.Write(s, Code("MID-%d-%d", {i, n}), PathText(message, "ID"));
                out_.Write(s, Code("MNA-%d-%d", {i, n}), PathText(message, "Description"));
                WriteNumberedRows(out_, s, Code("NFLDS\\N-%d-%d", {i, n}), SelectPath(message, "Field"),
                                  [&](pugi::xml_node field, long long f) {
                    out_.Write(s, Code("FNUM-%d-%d-%d", {i, n, f}), PathText(field, "Number"));
                    out_.Write(s, Code("FPOS-%d-%d-%d", {i, n, f}), PathText(field, "Start"));
                    out_.Write(s, Code("FLEN-%d-%d-%d", {i, n, f}), PathText(field, "Length"));
                });
                WriteNumberedRows(out_, s, Code("MN\\N-%d-%d", {i, n}), SelectPath(message, "Measurement"),
                                  [&](pugi::xml_node measurement, long long p) {
                    out_.Write(s, Code("MN-%d-%d-%d", {i, n, p}), PathText(measurement, "Name"));
                    out_.Write(s, Code("MN1-%d-%d-%d", {i, n, p}), MapXmlEnumeration(PathText(measurement, "Parity"), kParity));
                    out_.Write(s, Code("MN2-%d-%d-%d", {i, n, p}),
                               MapXmlEnumeration(PathText(measurement, "ParityTransferOrder"), kParityOrder));
                    out_.Write(s, Code("MBFM-%d-%d-%d", {i, n, p}), MapXmlEnumeration(PathText(measurement, "DataType"), kDataType));
                    out_.Write(s, Code("MFPF-%d-%d-%d", {i, n, p}),
                               MapXmlEnumeration(PathText(measurement, "FloatingPointFormat"), kXmlFloatFormats));
                    out_.Write(s, Code("MDO-%d-%d-%d", {i, n, p}), MapXmlEnumeration(PathText(measurement, "Orientation"), kOrientation));
                    WriteNumberedRows(out_, s, Code("NML\\N-%d-%d-%d", {i, n, p}), SelectPath(measurement, "Location"),
                                      [&](pugi::xml_node location, long long e) {
                        out_.Write(s, Code("MFN-%d-%d-%d-%d", {i, n, p, e}), PathText(location, "FieldNumber"));
                        out_.Write(s, Code("MBM-%d-%d-%d-%d", {i, n, p, e}), FullWordCode(PathText(location, "BitMask")));
                        out_.Write(s, Code("MTO-%d-%d-%d-%d", {i, n, p, e}),
                                   MapXmlEnumeration(PathText(location, "TransferOrder"), kMessageTransferOrder));
                        out_.Write(s, Code("MFP-%d-%d-%d-%d", {i, n, p, e}), PathText(location, "FragmentPosition"));
                    });
                });
            });
        }
        out_.Write(s, "COM", PathText(group, "Comments"));
        ++counter;
    }
}

void TmatsXmlImporter::WriteAGroup(const XmlNodes& source, int& counter)
{
    for (pugi::xml_node pam : SelectPath(source, "DataLink/PAMAttributes")) {
        const std::string a = FormatText("A-%d", counter);
        const std::string link = AttributeText(pam.parent(), "Name");
        if (!Progress(FormatText("Creating TMATS 'A' group for data link '%s'...", link.c_str())))
            return;
        out_.Write(a, "DLN", link);
        out_.Write(a, "A1", MapXmlEnumeration(PathText(pam, "InputCode"), kInputCode));
        out_.Write(a, "A2", MapXmlEnumeration(PathText(pam, "Polarity"), kPolarity));
        out_.Write(a, "A3", MapXmlEnumeration(PathText(pam, "SyncPatternType"), kSyncType));
        out_.Write(a, "A4", MapXmlEnumeration(PathText(pam, "SyncPatternOther"), kSyncOther));
        out_.Write(a, "A5", PathText(pam, "ChannelRate"));
        out_.Write(a, "A\\N", PathText(pam, "ChannelsPerFrame"));
        out_.Write(a, "RC1", PathText(pam, "ReferenceChannels/ZeroScaleChannelNumber"));
        out_.Write(a, "RC2", PathText(pam, "ReferenceChannels/FiftyScaleChannelNumber"));
        out_.Write(a, "RC3", PathText(pam, "ReferenceChannels/FullScaleChannelNumber"));
        WriteNumberedRowsIfAny(out_, a, "SF\\N", SelectPath(pam, "Subframe"),
                               [&](pugi::xml_node subframe, long long n) {
            out_.Write(a, Code("SF1-%d", {n}), PathText(subframe, "Location"));
            out_.Write(a, Code("SF2-%d", {n}), MapXmlEnumeration(PathText(subframe, "Synchronization"), kSyncType));
            out_.Write(a, Code("SF3-%d", {n}),
                       MapXmlEnumeration(PathText(subframe, "SynchronizationPattern"), kSubframePattern));
        });
        out_.Write(a, "COM", PathText(pam, "Comments"));
        ++counter;
    }
}

}  // namespace vexa
