// src/xmlimport/xml_import_sources.cpp: the T and M groups of the TMATS XML import.
#include "platform/text_format.h"
#include "xmlimport/tmats_xml_importer.h"

namespace vexa {

namespace {

// In these tables the first string of a pair is the wording used in the XML and the second is the
// TMATS code. WriteMGroup depends on that order when it compares a mapped type with ANA, not with
// Analog.
constexpr XmlImportPairs kModulation = {{"Other", "OTHR"}};
// Serves the premodulation filter of the T group and both low-pass filters of the M group, so a
// change here reaches PMF3, BSF2 and SIF2 alike.
constexpr XmlImportPairs kFilterType = {{"Constant Amplitude", "CA"}, {"Constant Delay", "CD"}, {"Other", "OT"}};
constexpr XmlImportPairs kPolarization = {{"Right Hand Circular Polarization", "RHCP"},
                                        {"Left Hand Circular Polarization", "LHCP"},
                                        {"Linear", "LIN"}};
constexpr XmlImportPairs kGainControl = {{"Automatic Frequency Control", "AFC"},
                                       {"Automatic Phase Control", "APC"},
                                       {"None", "NON"}};
constexpr XmlImportPairs kReception = {{"Right Hand Circular Polarization", "RHCP"},
                                     {"Left Hand Circular Polarization", "LHCP"},
                                     {"Both", "BOTH"},
                                     {"Both And Pre-Detection", "B&DPR"},
                                     {"Both And Post-Detection", "B&DPO"},
                                     {"Pre-Detection", "PRE-D"},
                                     {"Post-Detection", "POS-D"},
                                     {"Other", "OTHER"}};
// The code for Other is spelled differently per attribute: OTHER here and for reception, OTHR for
// modulation, OT for filters and OTH for signal types. Sharing one entry between the tables would
// write the wrong code.
constexpr XmlImportPairs kStructure = {{"Analog", "ANALOG"}, {"Other", "OTHER"}};
constexpr XmlImportPairs kSense = {{"Positive", "POS"}, {"Negative", "NEG"}};
// The baseband list has None on top of the four types that kDataType gives a subcarrier. NON
// matches neither test in WriteMGroup, so such a signal gets no link and no measurement name.
constexpr XmlImportPairs kSignalType = {{"PCM", "PCM"}, {"PAM", "PAM"}, {"Analog", "ANA"}, {"Other", "OTH"}, {"None", "NON"}};
constexpr XmlImportPairs kDataType = {{"PCM", "PCM"}, {"PAM", "PAM"}, {"Analog", "ANA"}, {"Other", "OTH"}};
constexpr XmlImportPairs kYesNo = {{"Yes", "Y"}, {"No", "N"}};

}  // namespace

// Fills one T group from the source's TransmissionAttributes: the transmitter side is read from
// one node, the ground station side from another, and each value is written under T-n with its own
// code. Nothing is returned, so a caller cannot see from the result that Progress asked for a
// stop.
void TmatsXmlImporter::WriteTGroup(pugi::xml_node source, const std::string& name, int number)
{
    const std::string t = FormatText("T-%d", number);
    // Asked before the first Write, so a stop here leaves no half-filled T group.
    if (!Progress(FormatText("Creating TMATS 'T' group for data source '%s'...", name.c_str())))
        return;
    out_.Write(t, "ID", name);
    const pugi::xml_node rf = FirstPath(source, "TransmissionAttributes/SourceRFAttributes");
    const pugi::xml_node ground = FirstPath(source, "TransmissionAttributes/GroundStationAttributes");
    out_.Write(t, "TID", PathText(rf, "TransmitterID"));
    out_.Write(t, "RF1", PathText(rf, "Frequency"));
    out_.Write(t, "RF2", PathText(rf, "RFBandwidth"));
    out_.Write(t, "RF3", PathText(rf, "DataBandwidth"));
    out_.Write(t, "RF4", MapXmlEnumeration(PathText(rf, "ModulationType"), kModulation));
    out_.Write(t, "RF5", PathText(rf, "TotalCarrierModulation"));
    out_.Write(t, "RF6", PathText(rf, "Power"));
    // The helper gets the count code and the matching nodes, and the lambda writes the rows of one
    // subcarrier. The row number n becomes the index of both codes: n = 2 gives SCO1-2 and SCO2-2.
    WriteNumberedRowsIfAny(out_, t, "SCO\\N", SelectPath(rf, "Subcarrier"),
                           [&](pugi::xml_node subcarrier, long long n) {
        out_.Write(t, Code("SCO1-%d", {n}), PathText(subcarrier, "Number"));
        out_.Write(t, Code("SCO2-%d", {n}), PathText(subcarrier, "ModulationIndex"));
    });
    out_.Write(t, "RF7", PathText(rf, "ModulatorNonLinearity"));
    out_.Write(t, "PMF1", PathText(rf, "PremodulationFilter/Bandwidth"));
    out_.Write(t, "PMF2", PathText(rf, "PremodulationFilter/Slope"));
    out_.Write(t, "PMF3", MapXmlEnumeration(PathText(rf, "PremodulationFilter/Type"), kFilterType));
    out_.Write(t, "AN1", PathText(rf, "TransmitAntenna/Type"));
    out_.Write(t, "AN2", MapXmlEnumeration(PathText(rf, "TransmitAntenna/Polarization"), kPolarization));
    out_.Write(t, "AN3", PathText(rf, "TransmitAntenna/Location"));
    out_.Write(t, "AP", PathText(rf, "AntennaPatterns/Document"));
    out_.Write(t, "AP\\POC1", PathText(rf, "AntennaPatterns/PointOfContact/Name"));
    out_.Write(t, "AP\\POC2", PathText(rf, "AntennaPatterns/PointOfContact/Agency"));
    out_.Write(t, "AP\\POC3", PathText(rf, "AntennaPatterns/PointOfContact/Address"));
    out_.Write(t, "AP\\POC4", PathText(rf, "AntennaPatterns/PointOfContact/Telephone"));
    out_.Write(t, "GST1", PathText(ground, "IFBandwidth"));
    out_.Write(t, "GST2", PathText(ground, "BasebandCompositeBandwidth"));
    out_.Write(t, "GST3", PathText(ground, "GainControl/AGCTimeConstant"));
    out_.Write(t, "GST4", PathText(ground, "GainControl/MGCGainSetPoint"));
    out_.Write(t, "GST5", MapXmlEnumeration(PathText(ground, "GainControl/AFC_APC"), kGainControl));
    out_.Write(t, "GST6", PathText(ground, "GainControl/TrackingBandwidth"));
    out_.Write(t, "GST7", MapXmlEnumeration(PathText(ground, "GainControl/PolarizationReception"), kReception));
    out_.Write(t, "FM1", PathText(ground, "FMSystems/DiscriminatorBandwidth"));
    out_.Write(t, "FM2", PathText(ground, "FMSystems/DiscriminatorLinearity"));
    out_.Write(t, "PLL", PathText(ground, "PMSystems/PhaseLockLoopBandwidth"));
    // Comments sits directly under TransmissionAttributes, beside the two blocks held in rf and
    // ground, so it is read from source with the full path.
    out_.Write(t, "COM", PathText(source, "TransmissionAttributes/Comments"));
}

// Fills one M group and returns true only after going through all of it. False covers both a stop
// by Progress and a source without MultiplexModulationGroup, and in either case no Write has been
// made.
bool TmatsXmlImporter::WriteMGroup(pugi::xml_node source, const std::string& name, int number)
{
    if (!Progress(FormatText("Creating TMATS 'M' group for data source '%s'...", name.c_str())))
        return false;
    const pugi::xml_node group = source.child("MultiplexModulationGroup");
    if (!group)
        return false;
    const std::string m = FormatText("M-%d", number);
    out_.Write(m, "ID", name);
    // The schema names the element CompositeSignalStructure; CompositeSignalStructures is read as well.
    pugi::xml_node composite = group.child("CompositeSignalStructure");
    if (!composite)
        composite = group.child("CompositeSignalStructures");
    out_.Write(m, "BB1", MapXmlEnumeration(PathText(composite, "SignalStructureType"), kStructure));
    out_.Write(m, "BB2", MapXmlEnumeration(PathText(composite, "ModulationSense"), kSense));
    out_.Write(m, "BB3", PathText(composite, "CompositeLPFBandwidth"));
    // Kept in a variable because the mapped code, not the XML wording, decides below which name is
    // written. Analog becomes ANA and leads to BB\MN; PCM and PAM stay as they are and lead to
    // BB\DLN.
    const std::string baseband = MapXmlEnumeration(PathText(group, "BasebandSignal/SignalType"), kSignalType);
    out_.Write(m, "BSG1", baseband);
    out_.Write(m, "BSF1", PathText(group, "BasebandSignal/LowPassFilter/Bandwidth"));
    out_.Write(m, "BSF2", MapXmlEnumeration(PathText(group, "BasebandSignal/LowPassFilter/Type"), kFilterType));
    // A baseband signal of no type carries what the element names.
    if (baseband == "PCM" || baseband == "PAM" || baseband.empty())
        out_.Write(m, "BB\\DLN", PathText(group, "BasebandSignal/DataLinkName"));
    // A separate if, not an else: an empty type passes this test and the one before it, so both
    // names are written. OTH and NON pass neither.
    if (baseband == "ANA" || baseband.empty())
        out_.Write(m, "BB\\MN", PathText(group, "BasebandSignal/MeasurementName"));
    WriteNumberedRowsIfAny(out_, m, "SI\\N", SelectPath(group, "Subcarriers/IRIGSubcarrier"),
                           [&](pugi::xml_node subcarrier, long long n) {
        // Each subcarrier's link or measurement follows its own data type only.
        const std::string type = MapXmlEnumeration(PathText(subcarrier, "DataType"), kDataType);
        out_.Write(m, Code("SI1-%d", {n}), PathText(subcarrier, "Number"));
        out_.Write(m, Code("SI2-%d", {n}), type);
        out_.Write(m, Code("SI3-%d", {n}), MapXmlEnumeration(PathText(subcarrier, "ModulationSense"), kSense));
        out_.Write(m, Code("SIF1-%d", {n}), PathText(subcarrier, "LowPassFilter/Bandwidth"));
        out_.Write(m, Code("SIF2-%d", {n}), MapXmlEnumeration(PathText(subcarrier, "LowPassFilter/Type"), kFilterType));
        // An else chain, so a subcarrier gets one name at most. In contrast to the baseband
        // signal, an empty type writes neither the link nor the measurement, and the same goes for
        // OTH.
        if (type == "PCM" || type == "PAM")
            out_.Write(m, Code("SI\\DLN-%d", {n}), PathText(subcarrier, "DataLinkName"));
        else if (type == "ANA")
            out_.Write(m, Code("SI\\MN-%d", {n}), PathText(subcarrier, "MeasurementName"));
    });
    out_.Write(m, "SO", MapXmlEnumeration(PathText(group, "Subcarriers/Other"), kYesNo));
    out_.Write(m, "RC", PathText(group, "ReferenceChannel"));
    out_.Write(m, "COM", PathText(group, "Comments"));
    return true;
}

}  // namespace vexa
