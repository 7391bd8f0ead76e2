// src/xmlexport/xml_data_conversion.cpp: the data conversions (C groups) of a data link in TMATS XML.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "platform/text_format.h"
#include "toolkit/progress_pacing.h"
#include "toolkit/text_conversions.h"
#include "xmlexport/tmats_xml_writer.h"
#include "xmlexport/xml_number.h"

namespace vexa {

// Gives the first of 15, 16 or 17 significant digits that reads back as exactly the same double.
// 0.1 stays "0.1" at 15 digits, one third needs 16, and the sum 0.1 + 0.2 needs 17:
// 0.30000000000000004.
std::string XmlNumber(double value)
{
    // Infinity and NaN would print as words, not numbers, so they become 0.
    if (!std::isfinite(value))
        return "0";
    for (int digits = 15; digits < 17; ++digits) {
        const std::string text = FormatText("%.*g", digits, value);
        if (CTextToDouble(text.c_str()) == value)
            return text;
    }
    // No check is needed here: 17 significant digits are enough to restore any finite double.
    return FormatText("%.17g", value);
}

namespace {

// The second letter of a code widens its class: R adds counts, E adds EU and B adds both, as in S,
// SR, SE and SB.
constexpr XmlEnumPair kSecurity[] = {
    {"U", "Unclassified"},          {"C", "Confidential"},         {"S", "Secret"},
    {"T", "Top Secret"},            {"O", "Other"},                {"UR", "Counts Unclassified"},
    {"CR", "Counts Confidential"},  {"SR", "Counts Secret"},       {"TR", "Counts Top Secret"},
    {"OR", "Counts Other"},         {"UE", "EU Unclassified"},     {"CE", "EU Confidential"},
    {"SE", "EU Secret"},            {"TE", "EU Top Secret"},       {"OE", "EU Other"},
    {"UB", "Counts And EU Unclassified"}, {"CB", "Counts And EU Confidential"}, {"SB", "Counts And EU Secret"},
    {"TB", "Counts And EU Top Secret"},   {"OB", "Counts And EU Other"}};
constexpr XmlEnumPair kLinkType[] = {{"ANA", "Analog"}, {"PCM", "PCM"}, {"PAM", "PAM"}, {"OTH", "Other"}};
constexpr XmlEnumPair kBinaryFormat[] = {
    {"INT", "Integer"},          {"UNS", "Unsigned Binary"},  {"SIG", "Sign and Magnitude Binary (+=0)"},
    {"SIM", "Sign and Magnitude Binary (+=1)"}, {"ONE", "One's Complement"}, {"TWO", "Two's Complement"},
    {"OFF", "Offset Binary"},    {"FPT", "Floating Point"},   {"BCD", "Binary Coded Decimal"},
    {"BWT", "Bit Weight"},       {"OTH", "Other"}};
constexpr XmlEnumPair kFloatingPoint[] = {
    {"IEEE_32", "IEEE 754 Single Precision"}, {"IEEE_64", "IEEE 754 Double Precision"},
    {"1750A_32", "MIL STD 1750A Single Precision"}, {"1750A_48", "MIL STD 1750A Double Precision"},
    {"DEC_32", "DEC Single Precision"},       {"DEC_64", "DEC Double Precision"},
    {"DEC_64G", "DEC G Double Precision"},    {"IBM_32", "IBM Single Precision"},
    {"IBM_64", "IBM Double Precision"},       {"TI_32", "TI Single Precision"},
    {"TI_40", "TI Extended Precision"}};
// These codes also select the branch in WriteConversion. NON and SP have no branch there, so such
// a conversion has a type but no content.
constexpr XmlEnumPair kConversionType[] = {
    {"NON", "None"},    {"PRS", "Pair Sets"}, {"COE", "Coefficients"}, {"NPC", "Coefficients (Negative Powers Of X)"},
    {"DER", "Derived"}, {"DIS", "Discrete"},  {"PTM", "PCM Time"},     {"BTM", "1553 Time"},
    {"VOI", "Voice"},   {"VID", "Video"},     {"SP", "Special Processing"}, {"OTH", "Other"}};
constexpr XmlEnumPair kBusTime[] = {
    {"H", "High Order Time"}, {"L", "Low Order Time"}, {"M", "Microsecond Time"}, {"R", "Response Time"}};
constexpr XmlEnumPair kPcmTime[] = {{"H", "High Order Time"}, {"L", "Low Order Time"}, {"M", "Microsecond Time"}};
constexpr XmlEnumPair kYesNo[] = {{"Y", "Yes"}, {"N", "No"}};
constexpr XmlEnumPair kApplication[] = {{"Y", "Polynomial Curve Fit"}, {"N", "Table Lookup"}};
constexpr XmlEnumPair kVoiceEncoding[] = {{"CVSD", "CVSD"}, {"OTHR", "Other"}};

// An absent value and an empty one look the same to the caller. The static string gives the
// returned reference something that lives on when |text| holds nothing.
const std::string& Text(const EuConversionInfo::Text& text)
{
    static const std::string kEmpty;
    return text ? *text : kEmpty;
}

// True when the schema's telemetry value holds |value|: a whole number of 32 bits, or any number
// from -100 to 100.
bool FitsTelemetryValue(double value)
{
    // Fractions pass only in this range: 99.5 fits and 150.5 does not, while 150 passes the
    // whole-number test below.
    if (std::fabs(value) <= 100.0)
        return true;
    // The whole number must also lie in the signed 32-bit range, so 3000000000 is refused. NaN
    // fails both tests.
    return value == std::floor(value) && value >= -2147483648.0 && value <= 2147483647.0;
}

// Writes the content of one C group into the Measurement element that WriteCGroup has opened. It
// only borrows the writer, the name and the conversion data, so all three must outlive it.
class ConversionWriter {
public:
    ConversionWriter(TmatsXmlWriter& writer, const std::string& name, const EuConversionInfo& info)
        : w_(writer), name_(name), info_(info)
    {
    }
    void Write();

private:
    void Enum(const char* element, const std::string& value, XmlEnumPairs pairs, const char* context)
    {
        // |context| is a pattern with a place for the measurement name. It is set anew before each
        // enumeration, so one value's context does not carry over to the next.
        w_.SetCommandContext(XmlContextText(context, name_));
        (void)w_.WriteLiteralEnumElement(element, value, pairs);
    }
    void Value(const char* element, const std::string& value) { (void)w_.WriteLiteralElement(element, value); }
    void Points(const char* element, int count, const std::array<std::vector<EuConversionInfo::Text>, 3>& points);
    void WriteConversion(const std::string& type);

    TmatsXmlWriter& w_;
    const std::string& name_;
    const EuConversionInfo& info_;
};

// |points| holds three parallel lists, in the order of kNames: stimulus, telemetry value and data
// value. Entry n of each belongs to the same calibration point.
void ConversionWriter::Points(const char* element, int count,
                              const std::array<std::vector<EuConversionInfo::Text>, 3>& points)
{
    // Without points the element is not opened at all.
    if (count <= 0)
        return;
    w_.OpenElement(element);
    for (size_t n = 0; n < static_cast<size_t>(count); ++n) {
        const char* const kNames[] = {"Stimulus", "TelemetryValue", "DataValue"};
        // A list shorter than |count| gives an empty value, so the three values of a point keep
        // their places and the next point does not slide forward.
        for (size_t k = 0; k < 3; ++k)
            Value(kNames[k], n < points[k].size() ? Text(points[k][n]) : std::string());
    }
    w_.CloseElement();
}

// Writes the sections in a fixed order: transducer, measurand, telemetry value definition,
// calibration points, limits, then the conversion itself and its comment.
void ConversionWriter::Write()
{
    const EuConversionInfo& c = info_;
    w_.OpenElement("TransducerInformation");
    Value("Type", Text(c.transducer[0]));
    Value("ModelNumber", Text(c.transducer[1]));
    Value("SerialNumber", Text(c.transducer[2]));
    Enum("SecurityClassification", Text(c.transducer[3]), kSecurity, "Measurement '%s' security classification");
    Value("OriginationDate", FormatXmlDate(Text(c.transducer[4])));
    Value("RevisionNumber", Text(c.transducer[5]));
    Value("Orientation", Text(c.transducer[6]));
    w_.OpenElement("PointOfContact");
    const char* const kContact[] = {"Name", "Agency", "Address", "Telephone"};
    for (size_t k = 0; k < 4; ++k)
        Value(kContact[k], Text(c.pointOfContact[k]));
    w_.CloseElement();
    w_.CloseElement();

    w_.OpenElement("Measurand");
    Value("Description", Text(c.measurandDescription));
    Value("Alias", Text(c.measurementAlias));
    Value("ExcitationVoltage", Text(c.excitationVoltage));
    Value("EngineeringUnits", Text(c.engineeringUnits));
    Enum("LinkType", Text(c.linkType), kLinkType, "Measurement '%s' link type");
    w_.CloseElement();

    // Without a binary format the whole definition is skipped, even if a floating point format or
    // bit weights are present.
    if (c.binaryFormat) {
        w_.OpenElement("TelemetryValueDefinition");
        Enum("BinaryFormat", *c.binaryFormat, kBinaryFormat, "Measurement '%s' input format");
        if (EqualNoCase(*c.binaryFormat, "FPT"))
            Enum("FloatingPointFormat", Text(c.floatingPointFormat), kFloatingPoint,
                 "Measurement '%s' floating point format");
        // Bit weights are written for format BWT alone. Bit number n and weight n form a pair, and
        // both lists must hold bitWeightCount entries.
        if (EqualNoCase(*c.binaryFormat, "BWT")) {
            for (int n = 0; n < c.bitWeightCount; ++n) {
                w_.OpenElement("BitWeight");
                Value("BitNumber", Text(c.bitNumbers[static_cast<size_t>(n)]));
                Value("BitWeightValue", Text(c.bitWeightValues[static_cast<size_t>(n)]));
                w_.CloseElement();
            }
        }
        w_.CloseElement();
    }
    Points("InflightCalibration", c.inFlightCount, c.inFlight);
    Points("AmbientValue", c.ambientCount, c.ambient);

    w_.OpenElement("OtherInformation");
    // Only the limits the file gives: the kit's defaults for the others are not the file's values.
    const auto limit = [&](size_t k, double value) { return c.limitGiven[k] ? XmlNumber(value) : std::string(); };
    // The flags in limitGiven run high before low: 0 and 1 for the measurement, 2 and 3 for the
    // alert, 4 and 5 for the warning. The pairs here are low first, hence the indexes 1, 0, 3, 2,
    // 5, 4.
    const std::pair<const char*, std::pair<std::string, std::string>> kLimits[] = {
        {"MeasurementValue", {limit(1, c.lowMeasurementValue), limit(0, c.highMeasurementValue)}},
        {"AlertValue", {limit(3, c.lowAlertLimit), limit(2, c.highAlertLimit)}},
        {"WarningValue", {limit(5, c.lowWarningLimit), limit(4, c.highWarningLimit)}}};
    for (const auto& [element, limits] : kLimits) {
        w_.OpenElement(element);
        Value("Low", limits.first);
        Value("High", limits.second);
        w_.CloseElement();
    }
    Value("SampleRate", Text(c.sampleRate));
    w_.CloseElement();

    // A copy, because the type may be replaced below while the choice of closing call still
    // depends on what the file gave.
    std::string type = c.conversionType;
    // Coefficients whose pair set application is Y are written as pair sets. The empty test has to
    // come before the first character is read.
    if (EqualNoCase(type, "COE") && c.pairSetApplication && !c.pairSetApplication->empty() &&
        ((*c.pairSetApplication)[0] == 'Y' || (*c.pairSetApplication)[0] == 'y'))
        type = "PRS";
    // An absent type is mapped as NON, but c.conversionType stays empty, which decides below how
    // the element is closed.
    if (type.empty())
        type = "NON";
    w_.SetCommandContext(FormatText("Conversion type for measurement %s", name_.c_str()));
    // Mapped separately because the text goes into an attribute of DataConversion, not into an
    // element of its own.
    const std::string mapped = w_.MapEnumeration(type, kConversionType);
    w_.OpenElement("DataConversion" + XmlAttribute("DateAndTimeReleased", FormatXmlDateTime(Text(c.releaseDateTime))) +
                   XmlAttribute("Type", mapped));
    // WriteConversion compares exact upper-case codes, so a type given as "coe" has to be raised
    // first.
    WriteConversion(UpperAscii(type));
    // A type the file gives stays also without content (DCT NON, SP); without DCT nothing is written.
    if (c.conversionType.empty())
        w_.CloseElement();
    else
        w_.CloseElementKeepingEmpty();
    Value("Comments", Text(c.comment));
}

// Writes the content that belongs to |type|, inside the open DataConversion element. A type
// without a branch adds nothing.
void ConversionWriter::WriteConversion(const std::string& type)
{
    const EuConversionInfo& c = info_;
    if (type == "BTM") {
        Enum("Time1553", Text(c.busTimeFormat), kBusTime, "Measurement '%s' time word format");
    } else if (type == "COE" || type == "NPC") {
        w_.OpenElement(type == "COE" ? "Coefficients" : "NegativePowersOfX");
        Enum("DerivedFromPairSet", Text(c.derivedFromPairSets), kYesNo, "Measurement '%s' derived from pair sets");
        // The order is inclusive: a fit of order 2 writes the coefficients N=0, 1 and 2. A
        // negative order writes none, and kEuMaxCoefficients caps a higher one.
        for (int k = 0; k <= c.orderOfFit && k < kEuMaxCoefficients; ++k)
            Value(FormatText("Coefficient N=\"%d\"", k).c_str(), XmlNumber(c.coefficients[static_cast<size_t>(k)]));
        w_.CloseElement();
    } else if (type == "DER") {
        w_.OpenElement("Derived");
        // The attribute travels inside the element name passed to Value. A kind other than A or N
        // gives a plain Algorithm element without a type.
        const char* algorithm = c.derivedAlgorithmType == 'A'   ? "Algorithm Type=\"Algorithm\""
                                : c.derivedAlgorithmType == 'N' ? "Algorithm Type=\"Name Of Algorithm\""
                                                                : "Algorithm";
        Value(algorithm, Text(c.algorithm));
        // A trigger is written only if the file names one, and its number of occurrences is added
        // only when above zero.
        if (c.triggerMeasurement)
            Value(c.occurrences > 0 ? FormatText("TriggerMeasurand NumberOfOccurrences=\"%d\"", c.occurrences).c_str()
                                    : "TriggerMeasurand",
                  *c.triggerMeasurement);
        for (const EuConversionInfo::Text& input : c.inputMeasurements)
            Value("Measurand", Text(input));
        for (const EuConversionInfo::Text& constant : c.constants)
            Value("Constant", Text(constant));
        w_.CloseElement();
    } else if (type == "DIS") {
        w_.OpenElement("Discrete");
        Value("NumberOfIndicators", FormatText("%d", c.indicatorCount));
        // The events follow the list of counts, not indicatorCount, so the number written above
        // may differ from the events listed. A count without a matching event gets an empty
        // definition.
        for (size_t n = 0; n < c.counts.size(); ++n) {
            w_.OpenElement("Event");
            Value("ConversionData", FormatText("%d", c.counts[n]));
            Value("EventDefinition", n < c.events.size() ? Text(c.events[n]) : std::string());
            w_.CloseElement();
        }
        w_.CloseElement();
    } else if (type == "PTM") {
        Enum("PCMTime", Text(c.pcmTimeFormat), kPcmTime, "Measurement '%s' PCM time word format");
    } else if (type == "OTH") {
        Value("Other", Text(c.otherDefinition));
    } else if (type == "PRS") {
        w_.OpenElement("PairSets");
        Enum("Application", Text(c.pairSetApplication), kApplication, "Measurement '%s' pair sets application");
        // The order of fit as the file gives it: a table lookup usually gives none.
        Value("OrderOfFit", Text(c.pairSetOrder));
        // Stops at the shorter list, since a pair needs both its values.
        for (size_t n = 0; n < c.telemetryValues.size() && n < c.euValues.size(); ++n) {
            w_.OpenElement("Pair");
            // The value as the file gives it, also where the schema's type is narrower (noted in the log).
            const double tm = c.telemetryValues[n];
            // The check only adds a log entry; the value is written below either way. Pairs are
            // numbered from 1 in the message.
            if (!FitsTelemetryValue(tm))
                w_.Log("WARNING: Pair set telemetry value outside the schema's range",
                       FormatText("WARNING: The telemetry value %s of pair %d of measurement '%s' is neither a whole "
                                  "number nor between -100 and 100, as the schema's TmValue asks; it is written as "
                                  "the file gives it.",
                                  XmlNumber(tm).c_str(), static_cast<int>(n + 1), name_.c_str()));
            Value("TmValue", XmlNumber(tm));
            Value("EuValue", XmlNumber(c.euValues[n]));
            w_.CloseElement();
        }
        w_.CloseElement();
        // A conversion holds either PairSets or Coefficients: the coefficients the file also gives for
        // its pairs have no element, and are named in the log as left out.
        if (c.pairSetOrderOfFit >= 0)
            w_.Log("WARNING: Pair set coefficients have no element in the XML file",
                   FormatText("WARNING: The coefficients (CO\\N, CO1, CO, CO-n) of the pair set of measurement '%s' "
                              "have no element in the XML file; they are left out.",
                              name_.c_str()));
    } else if (type == "VID") {
        w_.OpenElement("DigitalVideo");
        Value("EncodingMethod", c.videoEncoding);
        Value("Description", c.videoDescription);
        w_.CloseElement();
    } else if (type == "VOI") {
        w_.OpenElement("DigitalVoice");
        // Unlike the video encoding method, which is written as it stands, the voice method goes
        // through a table.
        Enum("EncodingMethod", c.voiceEncoding, kVoiceEncoding, "Measurement '%s' digital voice encoding method");
        Value("Description", c.voiceDescription);
        w_.CloseElement();
    }
}

}  // namespace

// Each name once in the export: a name met again (a measurement in two lists or data links, a bus and a
// PCM measurement of the same name, an analog measurement also in the kit's unassigned list) would come
// back as a second C group of the same name.
std::vector<unsigned> TmatsXmlWriter::ConversionGroupsNamed(const std::string& name)
{
    // The index must be sorted by name for this binary search. The result keeps the index order
    // and is empty when no group has the name.
    const ConversionIndexList& index = kit_.ConversionIndex();
    // equal_range calls the comparison with the name on either side, so the lambda checks which
    // argument is the string and which the index entry.
    const auto [first, last] =
        std::equal_range(index.begin(), index.end(), name, [](const auto& a, const auto& b) {
            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::string>)
                return a < b.name;
            else
                return a.name < b;
        });
    std::vector<unsigned> groups;
    for (auto entry = first; entry != last; ++entry)
        groups.push_back(entry->groupNumber);
    return groups;
}

// Picks the group to write for |name| and logs the ones that are dropped. A return of 0 means
// none, so 0 cannot stand for a real group.
unsigned TmatsXmlWriter::ChooseConversionGroup(const std::string& name, bool unassigned)
{
    const std::vector<unsigned> groups = ConversionGroupsNamed(name);
    if (groups.empty())
        return 0;
    // The kit indexes a C group by its DCN cut to 32 characters: several may share that name, and one
    // whose DCN is longer may be no conversion of the measurement the name is written for.
    const auto whole = wholeNames_.find(name);
    // The full name is the one to match if the measurement's name was cut; otherwise the name
    // itself is.
    const std::string& wanted = whole != wholeNames_.end() ? whole->second : name;
    std::vector<std::string> names;
    unsigned chosen = 0;
    // The loop runs on after a match, because names has to stay parallel to groups for the log
    // entries below. The first exact match wins.
    for (const unsigned group : groups) {
        names.push_back(kit_.ConversionGroupName(group));
        if (chosen == 0 && names.back() == wanted)
            chosen = group;
    }
    // A name from the unassigned list takes the first group even when no full name matches. For
    // other names a mismatch leaves the choice at 0.
    if (chosen == 0 && unassigned)
        chosen = groups.front();
    // names has the same positions as groups, so the place of the chosen number in one gives its
    // full name in the other.
    const std::string chosenName = chosen != 0 ? names[static_cast<size_t>(
                                                     std::find(groups.begin(), groups.end(), chosen) - groups.begin())]
                                               : std::string();
    // Say C-4, C-7 and C-9 have the full names A, B and A, and C-4 is chosen: C-9 is passed over
    // as a repeat, and C-7 is logged as left out.
    for (size_t i = 0; i < groups.size(); ++i) {
        if (groups[i] == chosen || (chosen != 0 && names[i] == chosenName))
            continue;  // the one written, or a repeat of its DCN (the kit logs those)
        // Two different losses: another conversion took the shared short name, or no group belongs
        // to the measurement and all of them are dropped.
        if (chosen != 0)
            Log("ERROR: A data conversion whose name cut to 32 characters is that of another is left out",
                FormatText("ERROR: Data conversion '%s' (C-%u) is left out: cut to %d characters, its name is that of "
                           "data conversion '%s'.\n",
                           names[i].c_str(), groups[i], kSdkMaxNameLength, chosenName.c_str()));
        else
            Log("ERROR: A data conversion whose name cut to 32 characters is that of a measurement it is not for",
                FormatText("ERROR: Data conversion '%s' (C-%u) is left out: cut to %d characters, its name is that of "
                           "measurement '%s', whose conversion it is not.\n",
                           names[i].c_str(), groups[i], kSdkMaxNameLength, wanted.c_str()));
    }
    return chosen;
}

// Writes the conversions for the collected names and returns false when the user cancelled. A name
// without a usable group is skipped and does not make the result false.
bool TmatsXmlWriter::WriteCGroup(const std::vector<std::string>& conversions)
{
    if (conversions.empty())
        return true;
    Progress("Converting TMATS 'C' group to XML...");
    WriteComment("\n C Group ");
    OpenElement("DataConversionAttributes");
    bool result = true;
    const int total = static_cast<int>(conversions.size());
    for (int i = 0; i < total; ++i) {
        if (Cancelled()) {
            result = false;
            break;
        }
        const std::string& name = conversions[static_cast<size_t>(i)];
        // The name is recorded before its group is looked up, so a name that finds no conversion
        // is not searched or logged again when it recurs.
        if (!writtenConversions_.insert(name).second)
            continue;
        const unsigned group = ChooseConversionGroup(name, unassignedConversions_.count(name) != 0);
        std::string indexName;
        // Group 0 is the "none" of ChooseConversionGroup and must not reach the kit as an index.
        const std::unique_ptr<EuConversionInfo> info = group != 0 ? kit_.GetMeasurementEUInfoByIndex(indexName, group)
                                                                  : nullptr;
        // Skipped before the Measurement element is opened, so there is nothing to close.
        if (!info)
            continue;
        // The element carries the name used by the measurement list, so a group whose full name
        // differs is noted in the log along with the name it is written under.
        if (const std::string dcn = kit_.ConversionGroupName(group); dcn != name)
            Log("WARNING: A data conversion's name is cut to 32 characters",
                FormatText("WARNING: Data conversion '%s' (C-%u) is written as '%s', cut to %d characters.\n",
                           dcn.c_str(), group, name.c_str(), kSdkMaxNameLength));
        if (OncePerSecond())
            Progress(FormatText("Converting Data Conversion definitions #%d of %d", i + 1, total));
        OpenElement("\nMeasurement" + XmlAttribute("Name", name));
        ConversionWriter(*this, name, *info).Write();
        // A C group that gives nothing but its name still comes back.
        CloseElementKeepingEmpty();
    }
    // Also reached after a cancel, so the element opened above is closed in either case.
    CloseElement();
    return result;
}

}  // namespace vexa
