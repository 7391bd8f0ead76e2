// src/xmlexport/xml_data_links.cpp: data links, PAM, message data, hardware and vendor groups in TMATS XML.
#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "platform/text_format.h"
#include "toolkit/text_conversions.h"
#include "xmlexport/tmats_xml_writer.h"

namespace vexa {

namespace {

constexpr XmlEnumPair kPamInputCodes[] = {{"RZ", "50% Duty Cycle"}, {"NR", "100% Duty Cycle"}};
constexpr XmlEnumPair kPamPolarities[] = {{"N", "Normal"}, {"I", "Inverted"}};
constexpr XmlEnumPair kPamSyncTypes[] = {{"STD", "IRIG 106"}, {"OTH", "Other"}};
constexpr XmlEnumPair kPamSyncPatterns[] = {{"0", "Zero Scale"}, {"H", "Half Scale"}, {"F", "Full Scale"},
                                            {"X", "Don't Care"}};
constexpr XmlEnumPair kPamSubframePatterns[] = {
    {"0", "Zero Scale"}, {"H", "Half Scale"}, {"F", "Full Scale"}, {"X", "Don't Care"}, {"OTH", "Other"}};

constexpr XmlEnumPair kMessageTypes[] = {{"ASCII", "ASCII"}, {"BINARY", "Binary"}};
constexpr XmlEnumPair kMessageLayouts[] = {{"DELIMITED", "Delimited"}, {"FIXED", "Fixed"}};
constexpr XmlEnumPair kOrientations[] = {{"B", "Big Endian"}, {"L", "Little Endian"}};
constexpr XmlEnumPair kParities[] = {{"EV", "Even"}, {"OD", "Odd"}, {"NO", "None"}};
constexpr XmlEnumPair kParityOrders[] = {{"L", "Leads Word"}, {"T", "Trails Word"}};
constexpr XmlEnumPair kMessageDataTypes[] = {{"ASCII", "ASCII"},   {"FLOAT", "Float"}, {"SIGNED", "Signed"},
                                             {"UNSIGNED", "Unsigned"}, {"HEX", "Hex"},     {"OCTAL", "Octal"},
                                             {"BINARY", "Binary"}};
constexpr XmlEnumPair kFloatFormats[] = {{"IEEE_32", "IEEE 754 Single Precision"},
                                         {"IEEE_64", "IEEE 754 Double Precision"},
                                         {"1750A_32", "MIL STD 1750A Single Precision"},
                                         {"1750A_48", "MIL STD 1750A Double Precision"},
                                         {"DEC_32", "DEC Single Precision"},
                                         {"DEC_64", "DEC Double Precision"},
                                         {"DEC_64G", "DEC G Double Precision"},
                                         {"IBM_32", "IBM Single Precision"},
                                         {"IBM_64", "IBM Double Precision"},
                                         {"TI_32", "TI Single Precision"},
                                         {"TI_40", "TI Extended Precision"}};
constexpr XmlEnumPair kTransferOrders[] = {{"MSB", "MSB First"}, {"LSB", "LSB First"}};

// The group number after "X-" in a prefix such as "P-3\"; 0 when there is none.
int GroupNumberOf(const std::string& prefix)
{
    if (prefix.size() < 3 || prefix[1] != '-')
        return 0;
    return SdkDecimal(prefix.substr(2));
}

}  // namespace

bool TmatsXmlWriter::WriteDataLinks(const std::vector<std::string>& dataLinks)
{
    bool ok = true;
    for (const std::string& name : dataLinks) {
        if (!IsSelectedDataLink(name))
            continue;
        Progress(FormatText("Creating DataLink '%s'...", name.c_str()));
        OpenElement("DataLink" + XmlAttribute("Name", name));
        std::vector<std::string> conversions;

        std::string prefix;
        if (const std::unique_ptr<SdkCommandFile> p = FindGroup('P', name, &prefix)) {
            // The kit's stream of this P group (group numbers may have gaps: stream k is the k-th P group).
            const int stream = kit_.StreamOfPcmGroup(GroupNumberOf(prefix));
            PcmFormatInfo info;
            if (stream <= 0 || !kit_.ParseTmatsPcmFormatInfo(stream, &info)) {
                // The kit has logged why. The group's own attributes are still written as its commands
                // give them; what needs the frame model (word lengths, measurements) cannot be.
                Log("ERROR: Unable to read the PCM format of data link",
                    FormatText("ERROR: Unable to read the PCM format of data link '%s'; its PCM format attributes "
                               "are written as its P group gives them, its word lengths and measurements are left "
                               "out of the XML file.",
                               name.c_str()));
                WritePGroupAttributes(*p, prefix);
            } else {
                std::string dComment;
                int measurementCount = 0;
                // A data link without a D group (no measurement list read) has no list to write.
                if (kit_.InitMeasurements(info.dataLinkName, nullptr, &dComment, &measurementCount) == -1 &&
                    measurementCount == 0)
                    measurementCount = -1;
                if (!WritePGroup(*p, stream, prefix, info, measurementCount, dComment, conversions))
                    ok = false;
            }
        }
        if (HasGroup('B', name) && !WriteBGroup(name, conversions))
            ok = false;
        if (!WriteAGroup(name))
            ok = false;
        if (!WriteSGroup(name))
            ok = false;
        if (ok) {
            // The conversions that no measurement names go with the first data link that gets here.
            std::vector<std::string> unassigned = TakeUnassignedConversions();
            conversions.insert(conversions.end(), std::make_move_iterator(unassigned.begin()),
                               std::make_move_iterator(unassigned.end()));
            if (!WriteCGroup(conversions))
                ok = false;
        }
        // A data link without groups of its own is still there for the channels that name it.
        CloseElementKeepingEmpty();
        if (!ok)
            break;
    }
    return ok;
}

bool TmatsXmlWriter::WriteDataLinksOnce(const std::vector<std::string>& dataLinks,
                                        std::unordered_set<std::string>& written)
{
    // A stream both transmitted and recorded is carried by two data sources: written twice, it would come
    // back as two P and D groups of one name, two streams of the kit.
    std::unordered_set<std::string> listed;
    for (const std::string& name : dataLinks) {
        if (!IsSelectedDataLink(name) || !listed.insert(name).second)
            continue;
        if (written.count(name) != 0) {
            OpenElement("DataLink" + XmlAttribute("Name", name));
            CloseElementKeepingEmpty();
            continue;
        }
        if (!WriteDataLinks({name}))
            return false;
        written.insert(name);
    }
    return true;
}

std::vector<std::string> TmatsXmlWriter::TakeUnassignedConversions()
{
    std::vector<std::string> names;
    if (unassignedConversionsTaken_)
        return names;
    unassignedConversionsTaken_ = true;
    // Taken by this export only: the kit's marks stay as the parse left them. A conversion is marked by
    // the measurement name that is its DCN; one whose DCN the kit cut to 32 characters, or that shares its
    // cut name with another, is marked by no name: when a measurement's name, cut, is its name, it goes
    // with that measurement, which writes the one that is its own.
    std::unordered_set<std::string> listed;
    std::unordered_set<std::string> doubtful;
    for (const ConversionIndexEntry& entry : kit_.ConversionIndex()) {
        if (entry.used || !listed.insert(entry.name).second)
            continue;
        names.push_back(entry.name);
        const std::vector<unsigned> groups = ConversionGroupsNamed(entry.name);
        if (groups.size() > 1 || kit_.ConversionGroupName(groups.front()) != entry.name)
            doubtful.insert(entry.name);
    }
    if (!doubtful.empty()) {
        deferredConversions_ = kit_.MeasurementNamesAmong(doubtful);
        std::erase_if(names, [&](const std::string& name) { return deferredConversions_.count(name) != 0; });
    }
    unassignedConversions_.insert(names.begin(), names.end());
    return names;
}

bool TmatsXmlWriter::WriteUnassignedConversionsLink()
{
    const std::vector<std::string> conversions = TakeUnassignedConversions();
    if (conversions.empty())
        return true;
    // A data link holds nothing but its conversions when it has no format; the name attribute the
    // layout requires is empty, as no data link of the file carries these conversions.
    OpenElement("DataLink Name=\"\"");
    const bool ok = WriteCGroup(conversions);
    CloseElement();
    return ok;
}

void TmatsXmlWriter::ReportUnassignedConversionsLeftOut()
{
    for (const std::string& name : TakeUnassignedConversions())
        Log("WARNING: Data conversion named by no measurement has no data source to go with",
            FormatText("WARNING: Data conversion '%s' is named by no measurement, and the file has no data link or "
                       "named data source to carry it; it is left out of the XML file.",
                       name.c_str()));
    // The conversions left for a measurement whose name, cut, is theirs, when none was written.
    std::vector<std::string> deferred(deferredConversions_.begin(), deferredConversions_.end());
    std::sort(deferred.begin(), deferred.end());
    for (const std::string& name : deferred) {
        if (writtenConversions_.count(name) != 0)
            continue;
        for (const unsigned group : ConversionGroupsNamed(name))
            Log("ERROR: A data conversion whose name cut to 32 characters is that of a measurement it is not for",
                FormatText("ERROR: Data conversion '%s' (C-%u) is left out: cut to %d characters, its name is that of "
                           "a measurement, whose conversion it is not.\n",
                           kit_.ConversionGroupName(group).c_str(), group, kSdkMaxNameLength));
    }
}

bool TmatsXmlWriter::WriteAGroup(const std::string& dataLink)
{
    if (Cancelled())
        return false;
    std::string prefix;
    const std::unique_ptr<SdkCommandFile> a = FindGroup('A', dataLink, &prefix);
    if (!a)
        return true;
    const SdkCommandFile* f = a.get();
    TrackReads(*f);
    Progress("Converting TMATS 'A' group to XML...");
    WriteComment("\n A Group ");
    OpenElement("PAMAttributes");
    WriteEnumElement(f, prefix, "InputCode", "A1", kPamInputCodes);
    WriteEnumElement(f, prefix, "Polarity", "A2", kPamPolarities);
    WriteEnumElement(f, prefix, "SyncPatternType", "A3", kPamSyncTypes);
    WriteEnumElement(f, prefix, "SyncPatternOther", "A4", kPamSyncPatterns);
    WriteValueElement(f, prefix, "ChannelRate", "A5");
    WriteValueElement(f, prefix, "ChannelsPerFrame", "A\\N");
    OpenElement("ReferenceChannels");
    WriteValueElement(f, prefix, "ZeroScaleChannelNumber", "RC1");
    WriteValueElement(f, prefix, "FiftyScaleChannelNumber", "RC2");
    WriteValueElement(f, prefix, "FullScaleChannelNumber", "RC3");
    CloseElement();
    const int subframes = Count(f, prefix, "SF\\N");
    for (int i = 1; i <= subframes; ++i) {
        OpenElement("Subframe");
        WriteValueElement(f, prefix, "Location", FormatText("SF1-%d", i));
        WriteEnumElement(f, prefix, "Synchronization", FormatText("SF2-%d", i), kPamSyncTypes);
        WriteEnumElement(f, prefix, "SynchronizationPattern", FormatText("SF3-%d", i), kPamSubframePatterns);
        CloseElement();
    }
    WriteValueElement(f, prefix, "Comments", "COM");
    CloseElement();
    ReportUnwritten(*f, "DLN");
    return true;
}

bool TmatsXmlWriter::WriteSGroup(const std::string& dataLink)
{
    if (Cancelled())
        return false;
    std::string prefix;
    const std::unique_ptr<SdkCommandFile> s = FindGroup('S', dataLink, &prefix);
    if (!s || s->Commands().empty())
        return true;
    const SdkCommandFile* f = s.get();
    TrackReads(*f);
    Progress("Converting TMATS 'S' group to XML...");
    WriteComment("\n S Group ");
    OpenElement("MessageDataAttributes");
    WriteValueElement(f, prefix, "TestItem", "TA");
    const int streams = Count(f, prefix, "NS\\N");
    for (int st = 1; st <= streams; ++st) {
        OpenElement("Stream");
        WriteValueElement(f, prefix, "Name", FormatText("SNA-%d", st));
        WriteEnumElement(f, prefix, "Type", FormatText("MDT-%d", st), kMessageTypes);
        const std::string layout = WriteEnumElement(f, prefix, "Layout", FormatText("MDL-%d", st), kMessageLayouts);
        WriteValueElement(f, prefix, "ElementSize", FormatText("MES-%d", st));
        WriteValueElement(f, prefix, "IDLocation", FormatText("MIDL-%d", st));
        // A stream is either fixed or delimited: the layout, when it says, picks the one written (the
        // other's values are then logged as left out); without one both are tried.
        const bool fixed = layout != "Delimited";
        const bool delimited = layout != "Fixed";
        OpenElement("Fixed");
        if (fixed)
            WriteValueElement(f, prefix, "Length", FormatText("MLEN-%d", st));
        CloseElement();
        OpenElement("Delimited");
        if (delimited) {
            WriteValueElement(f, prefix, "MessageDelimiter", FormatText("MDEL-%d", st));
            WriteValueElement(f, prefix, "MessageDelimiterLength", FormatText("MDLEN-%d", st));
            std::string fieldDelimiter = Value(f, prefix, FormatText("FDEL-%d", st));
            if (EqualNoCase(fieldDelimiter, "BLANK"))
                fieldDelimiter = "Blank";
            else if (EqualNoCase(fieldDelimiter, "TAB"))
                fieldDelimiter = "Tab";
            WriteLiteralElement("FieldDelimiter", fieldDelimiter);
        }
        CloseElement();
        WriteEnumElement(f, prefix, "DataOrientation", FormatText("DO-%d", st), kOrientations);
        const int messages = Count(f, prefix, FormatText("NMS\\N-%d", st));
        for (int m = 1; m <= messages; ++m) {
            if (Cancelled()) {
                CloseElement();  // Stream
                CloseElement();  // MessageDataAttributes
                ForgetReads(*f);
                return false;
            }
            OpenElement("Message");
            WriteValueElement(f, prefix, "ID", FormatText("MID-%d-%d", st, m));
            WriteValueElement(f, prefix, "Description", FormatText("MNA-%d-%d", st, m));
            const int fields = Count(f, prefix, FormatText("NFLDS\\N-%d-%d", st, m));
            for (int fl = 1; fl <= fields; ++fl) {
                OpenElement("Field");
                WriteValueElement(f, prefix, "Number", FormatText("FNUM-%d-%d-%d", st, m, fl));
                WriteValueElement(f, prefix, "Start", FormatText("FPOS-%d-%d-%d", st, m, fl));
                WriteValueElement(f, prefix, "Length", FormatText("FLEN-%d-%d-%d", st, m, fl));
                CloseElement();
            }
            const int measurements = Count(f, prefix, FormatText("MN\\N-%d-%d", st, m));
            for (int n = 1; n <= measurements; ++n) {
                OpenElement("Measurement");
                WriteValueElement(f, prefix, "Name", FormatText("MN-%d-%d-%d", st, m, n));
                WriteEnumElement(f, prefix, "Parity", FormatText("MN1-%d-%d-%d", st, m, n), kParities);
                WriteEnumElement(f, prefix, "ParityTransferOrder", FormatText("MN2-%d-%d-%d", st, m, n),
                                 kParityOrders);
                WriteEnumElement(f, prefix, "DataType", FormatText("MBFM-%d-%d-%d", st, m, n), kMessageDataTypes);
                WriteEnumElement(f, prefix, "FloatingPointFormat", FormatText("MFPF-%d-%d-%d", st, m, n),
                                 kFloatFormats);
                WriteEnumElement(f, prefix, "Orientation", FormatText("MDO-%d-%d-%d", st, m, n), kOrientations);
                const int locations = Count(f, prefix, FormatText("NML\\N-%d-%d-%d", st, m, n));
                for (int l = 1; l <= locations; ++l) {
                    OpenElement("Location");
                    WriteValueElement(f, prefix, "FieldNumber", FormatText("MFN-%d-%d-%d-%d", st, m, n, l));
                    WriteBitMaskElement(f, prefix, "BitMask", FormatText("MBM-%d-%d-%d-%d", st, m, n, l));
                    WriteEnumElement(f, prefix, "TransferOrder", FormatText("MTO-%d-%d-%d-%d", st, m, n, l),
                                     kTransferOrders);
                    WriteValueElement(f, prefix, "FragmentPosition", FormatText("MFP-%d-%d-%d-%d", st, m, n, l));
                    CloseElement();
                }
                CloseElement();
            }
            CloseElement();
        }
        CloseElement();
    }
    WriteValueElement(f, prefix, "Comments", "COM");
    CloseElement();
    ReportUnwritten(*f, "DLN");
    return true;
}

void TmatsXmlWriter::WriteRawTextLines(const SdkCommandFile& file, bool skipIdAndVendor)
{
    // The element's content is text: each command escaped, on its own line, not indented, so that
    // the text read back is the commands themselves.
    FlushPendingTags();
    for (const SdkCommandFile::Command& command : file.Commands()) {
        if (skipIdAndVendor) {
            std::string code;
            TmatsReader::SplitCommand(command.text, nullptr, &code, nullptr);
            if (EqualNoCase(code, "ID") || EqualNoCase(code, "VN"))
                continue;
        }
        WriteRaw(EscapeValue(command.text));
        WriteRaw("\r\n");
    }
}

void TmatsXmlWriter::WriteHGroup()
{
    const std::unique_ptr<SdkCommandFile> h = kit_.OpenGroupFile('H', 1);
    if (!h || h->Commands().empty())
        return;
    Progress("Converting TMATS 'H' group to XML...");
    WriteComment("\n H Group ");
    OpenElement("AirborneHardwareAttributes");
    WriteRawTextLines(*h, false);
    CloseElement();
}

void TmatsXmlWriter::WriteVGroup(const std::string& dataSource)
{
    std::string prefix;
    const std::unique_ptr<SdkCommandFile> v = FindGroup('V', dataSource, &prefix);
    if (!v || v->Commands().empty())
        return;
    const std::string vendor = Value(v.get(), prefix, "VN");
    if (vendor.empty()) {
        Log("WARNING: Vendor specific group has no vendor name",
            FormatText("WARNING: Vendor specific group of data source '%s' has no vendor name (VN); it is left out "
                       "of the XML file.",
                       dataSource.c_str()));
        return;
    }
    Progress("Converting TMATS 'V' group to XML...");
    WriteComment("\n V Group ");
    OpenElement("VendorSpecificAttributes" + XmlAttribute("Vendor", vendor));
    WriteRawTextLines(*v, true);
    CloseElement();
}

}  // namespace vexa
