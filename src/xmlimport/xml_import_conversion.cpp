// src/xmlimport/xml_import_conversion.cpp: the C groups of the TMATS XML import, one per measurement of
// a DataConversionAttributes element.
#include <algorithm>

#include "platform/text_format.h"
#include "xmlimport/tmats_xml_importer.h"

namespace vexa {

namespace {

constexpr XmlImportPairs kClassification = {
    {"Unclassified", "U"},         {"Confidential", "C"},         {"Secret", "S"},
    {"Top Secret", "T"},           {"Other", "O"},                {"Counts Unclassified", "UR"},
    {"Counts Confidential", "CR"}, {"Counts Secret", "SR"},       {"Counts Top Secret", "TR"},
    {"Counts Other", "OR"},        {"EU Unclassified", "UE"},     {"EU Confidential", "CE"},
    {"EU Secret", "SE"},           {"EU Top Secret", "TE"},       {"EU Other", "OE"},
    {"Counts And EU Unclassified", "UB"}, {"Counts And EU Confidential", "CB"},
    {"Counts And EU Secret", "SB"},       {"Counts And EU Top Secret", "TB"},
    {"Counts And EU Other", "OB"}};
constexpr XmlImportPairs kLinkType = {{"Analog", "ANA"}, {"PCM", "PCM"}, {"PAM", "PAM"}, {"Other", "OTH"}};
constexpr XmlImportPairs kBinaryFormat = {{"Integer", "INT"},
                                        {"Unsigned Binary", "UNS"},
                                        {"Sign and Magnitude Binary (+=0)", "SIG"},
                                        {"Sign and Magnitude Binary (+=1)", "SIM"},
                                        {"One's Complement", "ONE"},
                                        {"Two's Complement", "TWO"},
                                        {"Offset Binary", "OFF"},
                                        {"Floating Point", "FPT"},
                                        {"Binary Coded Decimal", "BCD"},
                                        {"Bit Weight", "BWT"},
                                        {"Other", "OTH"}};
constexpr XmlImportPairs kConversionType = {{"None", "NON"},
                                          {"Pair Sets", "PRS"},
                                          {"Coefficients", "COE"},
                                          {"Coefficients (Negative Powers Of X)", "NPC"},
                                          {"Derived", "DER"},
                                          {"Discrete", "DIS"},
                                          {"PCM Time", "PTM"},
                                          {"1553 Time", "BTM"},
                                          {"Voice", "VOI"},
                                          {"Video", "VID"},
                                          {"Special Processing", "SP"},
                                          {"Other", "OTH"}};
constexpr XmlImportPairs kCurveFit = {{"Polynomial Curve Fit", "Y"}, {"Table Lookup", "N"}};
constexpr XmlImportPairs kYesNo = {{"Yes", "Y"}, {"No", "N"}};
constexpr XmlImportPairs kVoice = {{"CVSD", "CVSD"}, {"Other", "OTHR"}};
// The words this program's XML export writes for the one-letter codes.
constexpr XmlImportPairs kAlgorithmType = {{"Algorithm", "A"}, {"Name Of Algorithm", "N"}};
constexpr XmlImportPairs kTimeWord = {{"High Order Time", "H"},
                                    {"Low Order Time", "L"},
                                    {"Microsecond Time", "M"},
                                    {"Response Time", "R"}};

long long Count(const XmlNodes& nodes) { return static_cast<long long>(nodes.size()); }

}  // namespace

// Coefficients in document order under "CO"/"CO-n" (|code| "CO" or "NPC"); the count line holds the
// order of fit, the highest power given.
void TmatsXmlImporter::WriteCoefficients(const std::string& c, pugi::xml_node parent, const std::string& code)
{
    std::vector<std::pair<long long, std::string>> terms;
    long long order = 0;
    for (pugi::xml_node coefficient : SelectPath(parent, "Coefficient")) {
        const std::string power = AttributeText(coefficient, "N");
        if (power.empty())
            continue;
        const long long n = LeadingInteger(power);
        order = std::max(order, n);
        terms.emplace_back(n, ElementText(coefficient));
    }
    if (!terms.empty())
        out_.WriteCount(c, code + "\\N", order);
    for (const auto& [n, value] : terms)
        out_.Write(c, n == 0 ? code : code + "-" + std::to_string(n), value);
}

// The points of an in-flight calibration or ambient value element: the k-th Stimulus, TelemetryValue
// and DataValue make point k.
void TmatsXmlImporter::WriteCalibrationPoints(const std::string& c, pugi::xml_node points, const std::string& code)
{
    if (!points)
        return;
    const XmlNodes stimuli = SelectPath(points, "Stimulus");
    const XmlNodes telemetry = SelectPath(points, "TelemetryValue");
    const XmlNodes data = SelectPath(points, "DataValue");
    const size_t count = std::max({stimuli.size(), telemetry.size(), data.size()});
    if (count == 0)
        return;
    out_.WriteCount(c, code + "\\N", static_cast<long long>(count));
    for (size_t k = 0; k < count; ++k) {
        const long long n = static_cast<long long>(k) + 1;
        out_.Write(c, Code(code + "1-%d", {n}), k < stimuli.size() ? ElementText(stimuli[k]) : std::string());
        out_.Write(c, Code(code + "2-%d", {n}), k < telemetry.size() ? ElementText(telemetry[k]) : std::string());
        out_.Write(c, Code(code + "3-%d", {n}), k < data.size() ? ElementText(data[k]) : std::string());
    }
}

void TmatsXmlImporter::WriteCGroup(pugi::xml_node conversions, int& counter)
{
    if (!conversions)
        return;
    if (!Progress(FormatText("Creating TMATS 'C' group. Measurement #%d", counter)))
        return;
    for (pugi::xml_node measurement : SelectPath(conversions, "Measurement")) {
        if (out_.Full())
            return;
        const std::string name = AttributeText(measurement, "Name");
        if (name.empty())
            continue;
        const std::string c = FormatText("C-%d", counter);
        out_.Write(c, "DCN", name);
        out_.Write(c, "TRD1", PathText(measurement, "TransducerInformation/Type"));
        out_.Write(c, "TRD2", PathText(measurement, "TransducerInformation/ModelNumber"));
        out_.Write(c, "TRD3", PathText(measurement, "TransducerInformation/SerialNumber"));
        out_.Write(c, "TRD4", MapXmlEnumeration(PathText(measurement, "TransducerInformation/SecurityClassification"),
                                                kClassification));
        out_.Write(c, "TRD5", XmlDateToTmats(PathText(measurement, "TransducerInformation/OriginationDate")));
        out_.Write(c, "TRD6", PathText(measurement, "TransducerInformation/RevisionNumber"));
        out_.Write(c, "TRD7", PathText(measurement, "TransducerInformation/Orientation"));
        out_.Write(c, "POC1", PathText(measurement, "TransducerInformation/PointOfContact/Name"));
        out_.Write(c, "POC2", PathText(measurement, "TransducerInformation/PointOfContact/Agency"));
        out_.Write(c, "POC3", PathText(measurement, "TransducerInformation/PointOfContact/Address"));
        out_.Write(c, "POC4", PathText(measurement, "TransducerInformation/PointOfContact/Telephone"));
        out_.Write(c, "MN1", PathText(measurement, "Measurand/Description"));
        out_.Write(c, "MNA", PathText(measurement, "Measurand/Alias"));
        out_.Write(c, "MN2", PathText(measurement, "Measurand/ExcitationVoltage"));
        out_.Write(c, "MN3", PathText(measurement, "Measurand/EngineeringUnits"));
        out_.Write(c, "MN4", MapXmlEnumeration(PathText(measurement, "Measurand/LinkType"), kLinkType));
        out_.Write(c, "BFM", MapXmlEnumeration(PathText(measurement, "TelemetryValueDefinition/BinaryFormat"), kBinaryFormat));
        out_.Write(c, "FPF",
                   MapXmlEnumeration(PathText(measurement, "TelemetryValueDefinition/FloatingPointFormat"), kXmlFloatFormats));
        WriteNumberedRowsIfAny(out_, c, "BWT\\N", SelectPath(measurement, "TelemetryValueDefinition/BitWeight"),
                               [&](pugi::xml_node weight, long long n) {
            out_.Write(c, Code("BWTB-%d", {n}), PathText(weight, "BitNumber"));
            out_.Write(c, Code("BWTV-%d", {n}), PathText(weight, "BitWeightValue"));
        });
        WriteCalibrationPoints(c, measurement.child("InflightCalibration"), "MC");
        WriteCalibrationPoints(c, measurement.child("AmbientValue"), "MA");
        out_.Write(c, "MOT2", PathText(measurement, "OtherInformation/MeasurementValue/Low"));
        out_.Write(c, "MOT1", PathText(measurement, "OtherInformation/MeasurementValue/High"));
        out_.Write(c, "MOT4", PathText(measurement, "OtherInformation/AlertValue/Low"));
        out_.Write(c, "MOT3", PathText(measurement, "OtherInformation/AlertValue/High"));
        out_.Write(c, "MOT6", PathText(measurement, "OtherInformation/WarningValue/Low"));
        out_.Write(c, "MOT5", PathText(measurement, "OtherInformation/WarningValue/High"));
        out_.Write(c, "SR", PathText(measurement, "OtherInformation/SampleRate"));

        // A measurement without a DataConversion element still closes its group (COM, next number).
        if (pugi::xml_node conversion = measurement.child("DataConversion")) {
            const std::string type = MapXmlEnumeration(AttributeText(conversion, "Type", "None"), kConversionType);
            out_.Write(c, "CRT", XmlDateTimeToTmats(AttributeText(conversion, "DateAndTimeReleased")));
            out_.Write(c, "DCT", type);
            if (EqualsNoCase(type, "PRS")) {
                out_.Write(c, "PS1", MapXmlEnumeration(PathText(conversion, "PairSets/Application"), kCurveFit));
                out_.Write(c, "PS2", PathText(conversion, "PairSets/OrderOfFit"));
                WriteNumberedRows(out_, c, "PS\\N", SelectPath(conversion, "PairSets/Pair"),
                                  [&](pugi::xml_node pair, long long n) {
                    out_.Write(c, Code("PS3-%d", {n}), PathText(pair, "TmValue"));
                    out_.Write(c, Code("PS4-%d", {n}), PathText(pair, "EuValue"));
                });
                // Coefficients beside the pairs are outside the layout (it holds one of the two); a file
                // that has them anyway keeps them.
                if (pugi::xml_node coefficients = conversion.child("Coefficients")) {
                    out_.Write(c, "CO1", MapXmlEnumeration(PathText(coefficients, "DerivedFromPairSet"), kYesNo));
                    WriteCoefficients(c, coefficients, "CO");
                }
            } else if (EqualsNoCase(type, "COE")) {
                out_.Write(c, "CO1", MapXmlEnumeration(PathText(conversion, "Coefficients/DerivedFromPairSet"), kYesNo));
                WriteCoefficients(c, conversion.child("Coefficients"), "CO");
            } else if (EqualsNoCase(type, "NPC")) {
                out_.Write(c, "NPC1",
                           MapXmlEnumeration(PathText(conversion, "NegativePowersOfX/DerivedFromPairSet"), kYesNo));
                WriteCoefficients(c, conversion.child("NegativePowersOfX"), "NPC");
            } else if (EqualsNoCase(type, "DER")) {
                if (pugi::xml_node algorithm = FirstPath(conversion, "Derived/Algorithm")) {
                    out_.Write(c, "DPAT", MapXmlEnumeration(AttributeText(algorithm, "Type"), kAlgorithmType));
                    out_.Write(c, "DPA", ElementText(algorithm));
                }
                if (pugi::xml_node trigger = FirstPath(conversion, "Derived/TriggerMeasurand")) {
                    out_.Write(c, "DPTM", ElementText(trigger));
                    out_.Write(c, "DPNO", AttributeText(trigger, "NumberOfOccurrences"));
                }
                WriteNumberedRows(out_, c, "DP\\N", SelectPath(conversion, "Derived/Measurand"),
                                  [&](pugi::xml_node measurand, long long n) {
                    out_.Write(c, Code("DP-%d", {n}), ElementText(measurand));
                });
                WriteNumberedRows(out_, c, "DPC\\N", SelectPath(conversion, "Derived/Constant"),
                                  [&](pugi::xml_node constant, long long n) {
                    out_.Write(c, Code("DPC-%d", {n}), ElementText(constant));
                });
            } else if (EqualsNoCase(type, "DIS")) {
                const XmlNodes events = SelectPath(conversion, "Discrete/Event");
                out_.WriteCount(c, "DIC\\N", Count(events));
                out_.Write(c, "DICI\\N", PathText(conversion, "Discrete/NumberOfIndicators"));
                ForEachNumbered(events, [&](pugi::xml_node event, long long n) {
                    out_.Write(c, Code("DICC-%d", {n}), PathText(event, "ConversionData"));
                    out_.Write(c, Code("DICP-%d", {n}), PathText(event, "EventDefinition"));
                });
            } else if (EqualsNoCase(type, "PTM")) {
                out_.Write(c, "PTM", MapXmlEnumeration(PathText(conversion, "PCMTime"), kTimeWord));
            } else if (EqualsNoCase(type, "BTM")) {
                out_.Write(c, "BTM", MapXmlEnumeration(PathText(conversion, "Time1553"), kTimeWord));
            } else if (EqualsNoCase(type, "VOI")) {
                out_.Write(c, "VOI\\E", MapXmlEnumeration(PathText(conversion, "DigitalVoice/EncodingMethod"), kVoice));
                out_.Write(c, "VOI\\D", PathText(conversion, "DigitalVoice/Description"));
            } else if (EqualsNoCase(type, "VID")) {
                out_.Write(c, "VID\\E", PathText(conversion, "DigitalVideo/EncodingMethod"));
                out_.Write(c, "VID\\D", PathText(conversion, "DigitalVideo/Description"));
            } else if (EqualsNoCase(type, "OTH")) {
                out_.Write(c, "OTH", PathText(conversion, "Other"));
            }
        }
        out_.Write(c, "COM", PathText(measurement, "Comments"));
        ++counter;
    }
}

}  // namespace vexa
