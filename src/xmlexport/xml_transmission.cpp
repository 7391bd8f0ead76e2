// src/xmlexport/xml_transmission.cpp: the transmission (T) and multiplex/modulation (M) groups in TMATS XML.
#include <unordered_set>

#include "platform/text_format.h"
#include "toolkit/tmats_xml_marks.h"
#include "xmlexport/tmats_xml_writer.h"

namespace vexa {

namespace {

// Each pair holds the TMATS code first and the XML text second, so OTHR becomes Other. The
// import's tables run the other way round, XML text first, and cannot be swapped with these.
constexpr XmlEnumPair kModulationTypes[] = {
    {"FM", "FM"},           {"PM", "PM"},         {"BPSK", "BPSK"},           {"DPSK", "DPSK"},
    {"QPSK", "QPSK"},       {"FQPSK-B", "FQPSK-B"}, {"FQPSK-JR", "FQPSK-JR"}, {"SOQPSK-TG", "SOQPSK-TG"},
    {"MULTI-H CPM", "MULTI-H CPM"}, {"OTHR", "Other"}};
// Shared by the premodulation filter of the T group and the low-pass filters of the M group. The
// code for "Other" differs from table to table (OT here, OTHR for modulation, OTH for baseband,
// OTHER for signal structure), so the tables cannot be merged.
constexpr XmlEnumPair kFilterTypes[] = {{"CA", "Constant Amplitude"}, {"CD", "Constant Delay"}, {"OT", "Other"}};
constexpr XmlEnumPair kAntennaPolarizations[] = {{"RHCP", "Right Hand Circular Polarization"},
                                                 {"LHCP", "Left Hand Circular Polarization"},
                                                 {"LIN", "Linear"}};
constexpr XmlEnumPair kFrequencyControls[] = {
    {"AFC", "Automatic Frequency Control"}, {"APC", "Automatic Phase Control"}, {"NON", "None"}};
constexpr XmlEnumPair kReceptionPolarizations[] = {{"RHCP", "Right Hand Circular Polarization"},
                                                   {"LHCP", "Left Hand Circular Polarization"},
                                                   {"BOTH", "Both"},
                                                   {"B&DPR", "Both And Pre-Detection"},
                                                   {"B&DPO", "Both And Post-Detection"},
                                                   {"PRE-D", "Pre-Detection"},
                                                   {"POS-D", "Post-Detection"},
                                                   {"OTHER", "Other"}};

constexpr XmlEnumPair kSignalStructures[] = {{"PCM", "PCM"},         {"PAM", "PAM"},         {"ANALOG", "Analog"},
                                             {"SCO's", "SCO's"},     {"ANA/SCO", "ANA/SCO"}, {"PAM/SCO", "PAM/SCO"},
                                             {"PCM/SCO", "PCM/SCO"}, {"OTHER", "Other"}};
constexpr XmlEnumPair kModulationSenses[] = {{"POS", "Positive"}, {"NEG", "Negative"}};
// WriteMGroup compares the XML texts PCM, PAM and Analog of this table and the next with literals.
// A text changed here must be changed in writeCarried too, or the signal's data link or
// measurement is dropped.
constexpr XmlEnumPair kBasebandSignals[] = {
    {"PCM", "PCM"}, {"PAM", "PAM"}, {"ANA", "Analog"}, {"OTH", "Other"}, {"NON", "None"}};
constexpr XmlEnumPair kSubcarrierDataTypes[] = {{"PCM", "PCM"}, {"PAM", "PAM"}, {"ANA", "Analog"}, {"OTH", "Other"}};
constexpr XmlEnumPair kYesNo[] = {{"Y", "Yes"}, {"N", "No"}};

}  // namespace

// Writes the RF attributes of one data source. False means cancelled; a data source without a T
// group is logged and counts as success, so the export goes on.
bool TmatsXmlWriter::WriteTGroup(const std::string& dataSource)
{
    // Checked before the first OpenElement, so that a cancelled call leaves no element open behind
    // it.
    if (Cancelled())
        return false;
    std::string prefix;
    const std::unique_ptr<SdkCommandFile> t = FindGroup('T', dataSource, &prefix);
    if (!t) {
        Log("Warning: Unable to locate 'RF Attributes' information",
            FormatText("Warning: Unable to locate 'RF Attributes' information for Data Source '%s'.\nNo RF Attributes "
                       "information will be converted.\n",
                       dataSource.c_str()));
        return true;
    }
    // A borrowed pointer for the write calls; it is valid only as long as t, which owns the group.
    const SdkCommandFile* f = t.get();
    // Has to come before the first value is read, since ReportUnwritten at the end of the method
    // relies on the reads made in between.
    TrackReads(*f);
    WriteComment("\n T Group ");
    Progress("Converting TMATS 'T' group to XML...");
    OpenElement("TransmissionAttributes");
    OpenElement("SourceRFAttributes");
    WriteValueElement(f, prefix, "TransmitterID", "TID");
    WriteValueElement(f, prefix, "Frequency", "RF1");
    WriteValueElement(f, prefix, "RFBandwidth", "RF2");
    WriteValueElement(f, prefix, "DataBandwidth", "RF3");
    WriteEnumElement(f, prefix, "ModulationType", "RF4", kModulationTypes);
    WriteValueElement(f, prefix, "TotalCarrierModulation", "RF5");
    WriteValueElement(f, prefix, "Power", "RF6");
    // The attributes are numbered from 1: a count of 2 reads SCO1-1, SCO2-1, SCO1-2 and SCO2-2.
    // With a count of 0 the loop writes no Subcarrier element.
    const int subcarriers = Count(f, prefix, "SCO\\N");
    for (int n = 1; n <= subcarriers; ++n) {
        OpenElement("Subcarrier");
        WriteValueElement(f, prefix, "Number", FormatText("SCO1-%d", n));
        WriteValueElement(f, prefix, "ModulationIndex", FormatText("SCO2-%d", n));
        CloseElement();
    }
    WriteValueElement(f, prefix, "ModulatorNonLinearity", "RF7");
    OpenElement("PremodulationFilter");
    WriteValueElement(f, prefix, "Bandwidth", "PMF1");
    WriteValueElement(f, prefix, "Slope", "PMF2");
    WriteEnumElement(f, prefix, "Type", "PMF3", kFilterTypes);
    CloseElement();
    OpenElement("TransmitAntenna");
    WriteValueElement(f, prefix, "Type", "AN1");
    WriteEnumElement(f, prefix, "Polarization", "AN2", kAntennaPolarizations);
    WriteValueElement(f, prefix, "Location", "AN3");
    CloseElement();
    OpenElement("AntennaPatterns");
    WriteValueElement(f, prefix, "Document", "AP");
    OpenElement("PointOfContact");
    WriteValueElement(f, prefix, "Name", "AP\\POC1");
    WriteValueElement(f, prefix, "Agency", "AP\\POC2");
    WriteValueElement(f, prefix, "Address", "AP\\POC3");
    WriteValueElement(f, prefix, "Telephone", "AP\\POC4");
    // CloseElement takes no name, so the calls must mirror the OpenElement calls exactly. This one
    // ends PointOfContact, the next AntennaPatterns and the third SourceRFAttributes; one too few
    // would nest the ground station attributes inside the source's.
    CloseElement();
    CloseElement();
    CloseElement();  // SourceRFAttributes
    OpenElement("GroundStationAttributes");
    WriteValueElement(f, prefix, "IFBandwidth", "GST1");
    WriteValueElement(f, prefix, "BasebandCompositeBandwidth", "GST2");
    OpenElement("GainControl");
    WriteValueElement(f, prefix, "AGCTimeConstant", "GST3");
    WriteValueElement(f, prefix, "MGCGainSetPoint", "GST4");
    WriteEnumElement(f, prefix, "AFC_APC", "GST5", kFrequencyControls);
    WriteValueElement(f, prefix, "TrackingBandwidth", "GST6");
    WriteEnumElement(f, prefix, "PolarizationReception", "GST7", kReceptionPolarizations);
    CloseElement();
    OpenElement("FMSystems");
    WriteValueElement(f, prefix, "DiscriminatorBandwidth", "FM1");
    WriteValueElement(f, prefix, "DiscriminatorLinearity", "FM2");
    CloseElement();
    OpenElement("PMSystems");
    WriteValueElement(f, prefix, "PhaseLockLoopBandwidth", "PLL");
    CloseElement();
    CloseElement();  // GroundStationAttributes
    WriteValueElement(f, prefix, "Comments", "COM");
    CloseElement();
    // ID selects the group and gets no element of its own here, so it is named to the report.
    ReportUnwritten(*f, "ID");
    return true;
}

// Writes the multiplex/modulation group of one data source and appends the data links it names to
// dataLinks, in the order met and with duplicates kept; the caller writes the links themselves.
// Without an M group nothing is appended and the result is still true. False means cancelled or a
// failed C group.
bool TmatsXmlWriter::WriteMGroup(const std::string& dataSource, std::vector<std::string>& dataLinks)
{
    if (Cancelled())
        return false;
    std::string prefix;
    const std::unique_ptr<SdkCommandFile> m = FindGroup('M', dataSource, &prefix);
    if (!m) {
        Log("Unable to locate 'Mux/Mod' information",
            FormatText("Unable to locate 'Mux/Mod' information for Data Source '%s'", dataSource.c_str()));
        return true;
    }
    const SdkCommandFile* f = m.get();
    TrackReads(*f);
    // A failure is kept here instead of returned at once, so that the elements opened below are
    // still closed.
    bool ok = true;
    // digital records that some signal should have a data link, linked that at least one named it.
    // The warning near the end needs the first without the second, so one named link silences it
    // for the whole group.
    bool digital = false;
    bool linked = false;
    std::vector<std::string> analog;
    // What a signal of |type| carries: a data link (PCM, PAM) or an analog measurement; when |untyped|
    // may carry either, a signal of no type carries what the group names.
    const auto writeCarried = [&](const std::string& type, const std::string& linkCode, const std::string& nameCode,
                                  bool untyped) {
        // From here on untyped means that the type is both optional and absent. An empty baseband
        // type with BB\DLN filled takes the data link branch; with BB\DLN empty it takes the
        // measurement branch and reads BB\MN. A type such as None or Other matches neither branch
        // and writes nothing.
        untyped = untyped && type.empty();
        if (type == "PCM" || type == "PAM" || (untyped && !Value(f, prefix, linkCode).empty())) {
            digital = true;
            const std::string link = WriteValueElement(f, prefix, "DataLinkName", linkCode);
            // A PCM or PAM signal with an empty link name has set digital but adds no link, which
            // is the case the warning is for.
            if (!link.empty()) {
                dataLinks.push_back(link);
                linked = true;
            }
        } else if (type == "Analog" || untyped) {
            const std::string name = WriteValueElement(f, prefix, "MeasurementName", nameCode);
            if (!name.empty())
                analog.push_back(name);
        }
    };

    WriteComment("\n M Group ");
    Progress("Converting TMATS 'M' group to XML...");
    OpenElement("MultiplexModulationGroup");
    OpenElement("CompositeSignalStructure");
    WriteEnumElement(f, prefix, "SignalStructureType", "BB1", kSignalStructures);
    WriteEnumElement(f, prefix, "ModulationSense", "BB2", kModulationSenses);
    WriteValueElement(f, prefix, "CompositeLPFBandwidth", "BB3");
    CloseElement();
    OpenElement("BasebandSignal");
    // The result is the XML text, not the TMATS code: writeCarried tests for Analog, never for
    // ANA.
    const std::string baseband = WriteEnumElement(f, prefix, "SignalType", "BSG1", kBasebandSignals);
    OpenElement("LowPassFilter");
    WriteValueElement(f, prefix, "Bandwidth", "BSF1");
    WriteEnumElement(f, prefix, "Type", "BSF2", kFilterTypes);
    CloseElement();
    // Only the baseband signal may lack a type and still carry something; the subcarriers below
    // pass false, so one without a type gets neither a link nor a measurement name.
    writeCarried(baseband, "BB\\DLN", "BB\\MN", true);
    CloseElement();
    OpenElement("Subcarriers");
    const int subcarriers = Count(f, prefix, "SI\\N");
    for (int n = 1; n <= subcarriers; ++n) {
        OpenElement("IRIGSubcarrier");
        WriteValueElement(f, prefix, "Number", FormatText("SI1-%d", n));
        const std::string type = WriteEnumElement(f, prefix, "DataType", FormatText("SI2-%d", n), kSubcarrierDataTypes);
        WriteEnumElement(f, prefix, "ModulationSense", FormatText("SI3-%d", n), kModulationSenses);
        OpenElement("LowPassFilter");
        WriteValueElement(f, prefix, "Bandwidth", FormatText("SIF1-%d", n));
        WriteEnumElement(f, prefix, "Type", FormatText("SIF2-%d", n), kFilterTypes);
        CloseElement();
        // The subcarrier's number is part of both codes: a PCM subcarrier 2 takes its link from
        // SI\DLN-2, an Analog one its measurement from SI\MN-2.
        writeCarried(type, FormatText("SI\\DLN-%d", n), FormatText("SI\\MN-%d", n), false);
        CloseElement();
    }
    WriteEnumElement(f, prefix, "Other", "SO", kYesNo);
    CloseElement();
    WriteValueElement(f, prefix, "ReferenceChannel", "RC");
    // Called while MultiplexModulationGroup is still open, because the import looks for the analog
    // measurements' conversions inside that element.
    if (!WriteCGroup(analog))
        ok = false;
    WriteValueElement(f, prefix, "Comments", "COM");
    if (digital && !linked)
        Log("Warning: No DataLink commands were found in the Multiplex/Modulation section",
            FormatText("Warning: No DataLink commands were found in the Multiplex/Modulation section, for Data Source "
                       "'%s'.",
                       dataSource.c_str()));
    CloseElement();
    ReportUnwritten(*f, "ID");
    return ok;
}

// Writes the M groups that belong to recorder channels and not to a data source in sourceNames,
// each wrapped in a data source of its own. Groups that are skipped are logged, except those
// written with their data source. written carries the links already exported across calls, so that
// none is written in full twice.
bool TmatsXmlWriter::WriteChannelMGroups(const std::vector<std::string>& sourceNames,
                                         std::unordered_set<std::string>& written)
{
    const std::unordered_set<std::string> sources(sourceNames.begin(), sourceNames.end());
    const std::unordered_set<std::string> channels(channelDataSources_.begin(), channelDataSources_.end());
    std::unordered_set<std::string> seen;
    for (const int group : kit_.GroupNumbers('M')) {
        const std::unique_ptr<SdkCommandFile> m = kit_.OpenGroupFile('M', group);
        // A group that cannot be opened is handled like one without an ID. The ID is copied, so it
        // does not depend on m afterwards.
        const std::string* found = m ? m->Find(FormatText("M-%d\\ID", group)) : nullptr;
        const std::string id = found != nullptr ? *found : std::string();
        if (id.empty()) {
            Log("WARNING: M group without an ID is left out",
                FormatText("WARNING: M group %d has no ID (M-%d\\ID): it names no data source and is left out of "
                           "the XML file with its attributes.",
                           group, group));
            continue;
        }
        // Tested before the source and channel checks, so a second group with the ID of a listed
        // data source is reported too, not silently passed over. The first group in the order of
        // GroupNumbers keeps the ID.
        if (!seen.insert(id).second) {
            Log("WARNING: M group with the ID of an earlier M group is left out",
                FormatText("WARNING: M group %d has the ID '%s' of an earlier M group; it is left out of the XML file "
                           "with its attributes.",
                           group, id.c_str()));
            continue;
        }
        if (sources.count(id) != 0)
            continue;  // written with its data source
        if (channels.count(id) == 0) {
            Log("WARNING: M group that names no data source and no recorder channel is left out",
                FormatText("WARNING: M group '%s' (M-%d) names no data source and no recorder channel; it is left out "
                           "of the XML file with its attributes.",
                           id.c_str(), group));
            continue;
        }
        if (Cancelled())
            return false;
        // The channel's data source holds nothing but the M group and the data links it names; a link
        // written already (the channel's own) stands here by its name only.
        Progress(FormatText("Converting TMATS Data Source '%s'...", id.c_str()));
        // The type has to be Other: the import recognises a channel source only if its type maps
        // to OTH, its name is unique and a recorder channel refers to it.
        OpenElement("DataSource" + XmlAttribute("Name", id) + XmlAttribute("Type", "Other"));
        FlushPendingTags();
        // A fresh list for each group, so that links of an earlier channel are not repeated under
        // this one.
        std::vector<std::string> links;
        bool ok = WriteMGroup(id, links);
        if (ok) {
            // Comes before WriteDataLinksOnce, which works from the same list.
            AddAsyncEmbeddedLinks(links);
            ok = WriteDataLinksOnce(links, written);
        }
        // The mark tells the import this data source from one of the G group of the same shape.
        OpenElement("VendorSpecificAttributes" + XmlAttribute("Vendor", kXmlChannelSourceVendor));
        // The import looks for this element as a child of the vendor element with the matching
        // Vendor value. It also rejects a channel source with child elements other than the M
        // group, data links and the mark, so nothing else may be added to this DataSource.
        WriteLine(FormatText("<%s />", kXmlChannelSourceMark));
        CloseElement();
        CloseElement();
        // Tested only after the vendor element and DataSource are closed, so that a failure leaves
        // the elements balanced.
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace vexa
