// src/xmlimport/xml_import_pcm.cpp: the P and D groups of the TMATS XML import.
#include "platform/text_format.h"
#include "xmlimport/tmats_xml_importer.h"

namespace vexa {

namespace {

// More supercommutated positions than a minor frame can have words are not written: the count is read
// from the file and each position repeats lines.
constexpr long long kMaxSupercomPositions = 16384;

constexpr XmlImportPairs kPcmCodes = {{"Other", "OTHER"}};
constexpr XmlImportPairs kEncrypted = {{"Encrypted", "E"}, {"Unencrypted", "U"}};
constexpr XmlImportPairs kPolarity = {{"Normal", "N"}, {"Inverted", "I"}};
constexpr XmlImportPairs kYesNo = {{"Yes", "Y"}, {"No", "N"}};
constexpr XmlImportPairs kDirection = {{"Normal", "N"}, {"Reversed", "R"}};
constexpr XmlImportPairs kRandomizer = {{"Standard", "STD"}, {"Other", "OTH"}, {"Not Applicable", "N/A"}};
constexpr XmlImportPairs kTypeFormat = {{"Class 1", "ONE"}, {"Class 2", "TWO"},
                                      {"1553 Bus", "1553"}, {"Bus", "BUS"},
                                      {"Alternate Tag And Data", "ALTD"}, {"Other", "OTHR"}};
constexpr XmlImportPairs kWordOrder = {{"MSB First", "M"}, {"LSB First", "L"}};
constexpr XmlImportPairs kParity = {{"Even", "EV"}, {"Odd", "OD"}, {"None", "NO"}};
constexpr XmlImportPairs kParityOrder = {{"Leads Word", "L"}, {"Trails Word", "T"}};
constexpr XmlImportPairs kSyncType = {{"Fixed Pattern", "FPT"}, {"Other", "OTH"}};
constexpr XmlImportPairs kNotSpecified = {{"Not Specified", "NS"}};
constexpr XmlImportPairs kIdSyncType = {{"ID Counter", "ID"}, {"Other", "OT"}};
constexpr XmlImportPairs kTransferOrder = {{"MSB First", "M"}, {"LSB First", "L"}, {"Default", "D"}};
constexpr XmlImportPairs kCountDirection = {{"Increasing", "INC"}, {"Decreasing", "DEC"}};
constexpr XmlImportPairs kFiltering = {{"Inclusive Filtering", "IN"}, {"Exclusive Filtering", "EX"}};
constexpr XmlImportPairs kLocationDefinition = {{"First Word And Interval", "FI"}, {"Every Location", "EL"},
                                              {"Contiguous Words", "CW"}, {"Not Applicable", "NA"}};
constexpr XmlImportPairs kSequence = {{"Normal", "N"}, {"Reversed", "R"}};
constexpr XmlImportPairs kFilterTag = {{"Overwrite", "O"}, {"Filter", "F"}, {"No Filtering", "N"}};
constexpr XmlImportPairs kMeasurementParity = {{"Even", "EV"}, {"Odd", "OD"}, {"None", "NO"}, {"Default", "DE"}};
constexpr XmlImportPairs kMeasurementParityOrder = {{"Leads Word", "L"}, {"Trails Word", "T"}, {"Default", "D"}};
constexpr XmlImportPairs kLocationType = {{"Word and Frame", "WDFR"}, {"Tagged Data", "TD"}};

long long Count(const XmlNodes& nodes) { return static_cast<long long>(nodes.size()); }

}  // namespace

// The positions of a supercommutated format: "No" is one, else the number (0 without digits).
long long TmatsXmlImporter::SupercomPositions(const std::string& text, const std::string& where)
{
    if (EqualsNoCase(text, "No"))
        return 1;
    long long positions = LeadingInteger(text);
    if (positions > kMaxSupercomPositions) {
        Warn(FormatText("WARNING: %s: Supercom %s is more than %lld positions; only %lld are written.", where.c_str(),
                        text.c_str(), kMaxSupercomPositions, kMaxSupercomPositions));
        positions = kMaxSupercomPositions;
    }
    return positions;
}

void TmatsXmlImporter::WritePGroup(const XmlNodes& source, int& counter)
{
    for (pugi::xml_node pcm : SelectPath(source, "DataLink/PCMFormatAttributes")) {
        const std::string p = FormatText("P-%d", counter);
        const std::string link = AttributeText(pcm.parent(), "Name");
        if (!Progress(FormatText("Creating TMATS 'P' group for data link '%s'...", link.c_str())))
            return;
        out_.Write(p, "DLN", link);

        if (pugi::xml_node input = pcm.child("InputData")) {
            out_.Write(p, "D1", MapXmlEnumeration(PathText(input, "PCMCode"), kPcmCodes));
            out_.Write(p, "D2", PathText(input, "BitRate"));
            out_.Write(p, "D3", MapXmlEnumeration(PathText(input, "Encrypted"), kEncrypted));
            out_.Write(p, "D4", MapXmlEnumeration(PathText(input, "Polarity"), kPolarity));
            out_.Write(p, "D5", MapXmlEnumeration(PathText(input, "AutoPolarityCorrection"), kYesNo));
            out_.Write(p, "D6", MapXmlEnumeration(PathText(input, "DataDirection"), kDirection));
            out_.Write(p, "D7", MapXmlEnumeration(PathText(input, "DataRandomized"), kYesNo));
            out_.Write(p, "D8", MapXmlEnumeration(PathText(input, "RandomizerLength"), kRandomizer));
        }
        if (pugi::xml_node format = pcm.child("Format")) {
            out_.Write(p, "TF", MapXmlEnumeration(PathText(format, "TypeFormat"), kTypeFormat));
            out_.Write(p, "F1", PathText(format, "CommonWordLength"));
            out_.Write(p, "F2", MapXmlEnumeration(PathText(format, "WordTransferOrder"), kWordOrder));
            out_.Write(p, "F3", MapXmlEnumeration(PathText(format, "Parity"), kParity));
            out_.Write(p, "F4", MapXmlEnumeration(PathText(format, "ParityTransferOrder"), kParityOrder));
            if (pugi::xml_node minor = format.child("MinorFrame")) {
                out_.Write(p, "MF\\N", PathText(minor, "NumberOfMinorFrames"));
                out_.Write(p, "MF1", PathText(minor, "WordsPerMinorFrame"));
                out_.Write(p, "MF2", PathText(minor, "BitsPerMinorFrame"));
                out_.Write(p, "MF3", MapXmlEnumeration(PathText(minor, "SyncType"), kSyncType));
                if (pugi::xml_node pattern = minor.child("SyncPattern")) {
                    const std::string text = ElementText(pattern);
                    out_.WriteCount(p, "MF4", static_cast<long long>(text.size()));
                    out_.Write(p, "MF5", text);
                }
            }
        }
        if (pugi::xml_node sync = pcm.child("SyncCriteria")) {
            out_.Write(p, "SYNC1", MapXmlEnumeration(PathText(sync, "InSync/Criteria"), kNotSpecified));
            out_.Write(p, "SYNC2", PathText(sync, "InSync/NumberOfFSPBits"));
            out_.Write(p, "SYNC3", MapXmlEnumeration(PathText(sync, "OutOfSync/NumberOfDisagrees"), kNotSpecified));
            out_.Write(p, "SYNC4", PathText(sync, "OutOfSync/NumberOfFSPBits"));
        }
        long long i = 0;
        for (pugi::xml_node word : SelectPath(pcm, "VariableWordLength")) {
            ++i;
            out_.Write(p, Code("MFW1-%d", {i}), PathText(word, "Word"));
            out_.Write(p, Code("MFW2-%d", {i}), PathText(word, "Length"));
        }

        const XmlNodes counters = SelectPath(pcm, "SubframeSynchronization/IDCounter");
        const bool y2011 = year_ >= 2011;
        out_.WriteCount(p, "ISF\\N", Count(counters));
        i = 0;
        for (pugi::xml_node id : counters) {
            ++i;
            out_.Write(p, Code("ISF1-%d", {i}), PathText(id, "Name"));
            out_.Write(p, Code("ISF2-%d", {i}), MapXmlEnumeration(PathText(id, "SyncType"), kIdSyncType));
            out_.Write(p, Code("IDC1-%d", {i}), PathText(id, "Location"));
            out_.Write(p, Code("IDC2-%d", {i}), PathText(id, "WordLength"));
            out_.Write(p, Code("IDC3-%d", {i}), PathText(id, "CounterStartingBitLocation"));
            out_.Write(p, Code("IDC4-%d", {i}), PathText(id, "CounterLength"));
            out_.Write(p, Code("IDC5-%d", {i}), MapXmlEnumeration(PathText(id, "TransferOrder"), kTransferOrder));
            out_.Write(p, Code("IDC6-%d", {i}), PathText(id, "InitialValue"));
            out_.Write(p, Code("IDC7-%d", {i}),
                       PathText(id, ElementForm(id, y2011, "InitialMinorFrameNumber", "InitialSubframeNumber")));
            out_.Write(p, Code("IDC8-%d", {i}), PathText(id, "EndValue"));
            out_.Write(p, Code("IDC9-%d", {i}),
                       PathText(id, ElementForm(id, y2011, "EndMinorFrameNumber", "EndSubframeNumber")));
            out_.Write(p, Code("IDC10-%d", {i}), MapXmlEnumeration(PathText(id, "CountDirection"), kCountDirection));
        }

        if (pugi::xml_node definition = FirstPath(pcm, "Filtering/DefinitionType")) {
            out_.Write(p, "MFF\\FDT", MapXmlEnumeration(ElementText(definition), kFiltering));
            const XmlNodes frames = SelectPath(pcm, "Filtering/FrameNumber");
            out_.WriteCount(p, "MFF\\N", Count(frames));
            i = 0;
            for (pugi::xml_node frame : frames)
                out_.Write(p, Code("MFF\\MFN-%d", {++i}), ElementText(frame));
        }

        WritePAsyncEmbedded(p, pcm);

        out_.Write(p, "FFI1", PathText(pcm, "FormatChange/FrameFormatIdentifier/Location"));
        out_.Write(p, "FFI2", PathText(pcm, "FormatChange/FrameFormatIdentifier/Mask"));
        const XmlNodes lists = SelectPath(pcm, "FormatChange/MeasurementListChange");
        out_.WriteCount(p, "MLC\\N", Count(lists));
        i = 0;
        for (pugi::xml_node list : lists) {
            ++i;
            out_.Write(p, Code("MLC1-%d", {i}), PathText(list, "FFIPattern"));
            out_.Write(p, Code("MLC2-%d", {i}), PathText(list, "MeasurementListName"));
        }
        const XmlNodes structures = SelectPath(pcm, "FormatChange/FormatStructureChange");
        out_.WriteCount(p, "FSC\\N", Count(structures));
        i = 0;
        for (pugi::xml_node structure : structures) {
            ++i;
            out_.Write(p, Code("FSC1-%d", {i}), PathText(structure, "FFIPattern"));
            out_.Write(p, Code("FSC2-%d", {i}), PathText(structure, "DataLinkName"));
        }

        if (pugi::xml_node alternate = pcm.child("AlternateTagData")) {
            out_.Write(p, "ALT\\N", PathText(alternate, "NumberOfTags"));
            out_.Write(p, "ALT1", PathText(alternate, "BitsInTag"));
            out_.Write(p, "ALT2", PathText(alternate, "BitsInDataWord"));
            out_.Write(p, "ALT3", PathText(alternate, "FirstTagLocation"));
            out_.Write(p, "ALT4", MapXmlEnumeration(PathText(alternate, "Sequence"), kSequence));
        }

        WritePAsyncMerge(p, pcm);
        out_.Write(p, "COM", PathText(pcm, "Comments"));
        ++counter;
    }
}

void TmatsXmlImporter::WritePAsyncEmbedded(const std::string& p, pugi::xml_node pcm)
{
    const XmlNodes formats = SelectPath(pcm, "AsyncEmbeddedFormat");
    out_.WriteCount(p, "AEF\\N", Count(formats));
    long long n = 0;
    for (pugi::xml_node format : formats) {
        ++n;
        out_.Write(p, Code("AEF\\DLN-%d", {n}), PathText(format, "DataLinkName"));
        pugi::xml_node supercom = format.child("Supercom");
        if (!supercom)
            continue;
        const std::string supercomText = ElementText(supercom);
        out_.Write(p, Code("AEF1-%d", {n}), supercomText);
        const long long positions = SupercomPositions(supercomText, p + "\\" + Code("AEF1-%d", {n}));
        if (positions < 1)
            continue;
        const XmlNodes locations = SelectPath(format, "Location");
        const XmlNodes lengths = SelectPath(format, "WordLength");
        const XmlNodes masks = SelectPath(format, "Mask");
        std::string definition;
        if (positions >= 2)
            if (pugi::xml_node node = format.child("LocationDefinition")) {
                definition = ElementText(node);
                out_.Write(p, Code("AEF2-%d", {n}), MapXmlEnumeration(definition, kLocationDefinition));
            }
        const bool every = EqualsNoCase(definition, "Every Location");
        const bool interval = EqualsNoCase(definition, "First Word And Interval");
        const XmlNodes subcommutations = SelectPath(format, "Subcommutation");
        for (long long m = 1; m <= positions && !out_.Full(); ++m) {
            const size_t at = static_cast<size_t>(m - 1);
            if (at < locations.size() && (m == 1 || every))
                out_.Write(p, Code("AEF3-%d-%d", {n, m}), ElementText(locations[at]));
            if (interval && m == 1)
                out_.Write(p, Code("AEF4-%d", {n}), PathText(format, "Interval"));
            if (at < lengths.size())
                out_.Write(p, Code("AEF5-%d-%d", {n, m}), ElementText(lengths[at]));
            if (at < masks.size())
                out_.Write(p, Code("AEF6-%d-%d", {n, m}), ElementText(masks[at]));
            if (year_ >= 2011) {
                out_.Write(p, Code("AEF7-%d-%d", {n, m}),
                           subcommutations.empty() ? std::string("NO") : std::to_string(subcommutations.size()));
                long long k = 0;
                for (pugi::xml_node sub : subcommutations) {
                    ++k;
                    out_.Write(p, Code("AEF8-%d-%d-%d", {n, m, k}), PathText(sub, "StartFrame"));
                    out_.Write(p, Code("AEF9-%d-%d-%d", {n, m, k}), PathText(sub, "FrameInterval"));
                    out_.Write(p, Code("AEF10-%d-%d-%d", {n, m, k}), PathText(sub, "EndFrame"));
                }
            }
        }
    }
}

void TmatsXmlImporter::WritePAsyncMerge(const std::string& p, pugi::xml_node pcm)
{
    const XmlNodes formats = SelectPath(pcm, "AsynchronousDataMergeFormat");
    out_.WriteCount(p, "ADM\\N", Count(formats));
    long long i = 0;
    for (pugi::xml_node format : formats) {
        ++i;
        out_.Write(p, Code("ADM\\DMN-%d", {i}), PathText(format, "Name"));
        if (year_ >= 2011) {
            pugi::xml_node mask = format.child("MaskAndPattern");
            out_.Write(p, Code("ADM\\MP-%d", {i}), mask ? "Y" : "N");
            if (mask) {
                out_.Write(p, Code("ADM\\OHM-%d", {i}), PathText(mask, "OverheadMask"));
                out_.Write(p, Code("ADM\\FDP-%d", {i}), PathText(mask, "FreshDataPattern"));
                out_.Write(p, Code("ADM\\DOP-%d", {i}), PathText(mask, "DataOverflowPattern"));
                out_.Write(p, Code("ADM\\SDP-%d", {i}), PathText(mask, "StaleDataPattern"));
                out_.Write(p, Code("ADM\\UDP-%d", {i}), PathText(mask, "UserDefinedPattern"));
            }
        }
        pugi::xml_node supercom = format.child("Supercom");
        if (!supercom)
            continue;
        const std::string supercomText = ElementText(supercom);
        out_.Write(p, Code("ADM1-%d", {i}), supercomText);
        const long long positions = SupercomPositions(supercomText, p + "\\" + Code("ADM1-%d", {i}));
        if (positions < 1)
            continue;
        const XmlNodes locations = SelectPath(format, "Location");
        std::string definition;
        if (positions >= 2)
            if (pugi::xml_node node = format.child("LocationDefinition")) {
                definition = ElementText(node);
                out_.Write(p, Code("ADM2-%d", {i}), MapXmlEnumeration(definition, kLocationDefinition));
            }
        const bool every = EqualsNoCase(definition, "Every Location");
        const bool interval = EqualsNoCase(definition, "First Word And Interval");
        const XmlNodes subcommutations = SelectPath(format, "Subcommutation");
        for (long long m = 1; m <= positions && !out_.Full(); ++m) {
            const size_t at = static_cast<size_t>(m - 1);
            if (at < locations.size() && (m == 1 || every))
                out_.Write(p, Code("ADM3-%d-%d", {i, m}), ElementText(locations[at]));
            if (interval && m == 1)
                out_.Write(p, Code("ADM4-%d", {i}), PathText(format, "Interval"));
            if (m == 1) {
                out_.Write(p, Code("ADM5-%d", {i}), PathText(format, "Length"));
                out_.Write(p, Code("ADM6-%d", {i}), PathText(format, "MSBLocation"));
                out_.Write(p, Code("ADM7-%d", {i}), MapXmlEnumeration(PathText(format, "Parity"), kParity));
            }
            if (year_ >= 2011) {
                out_.Write(p, Code("ADM8-%d-%d", {i, m}),
                           subcommutations.empty() ? std::string("NO") : std::to_string(subcommutations.size()));
                long long k = 0;
                for (pugi::xml_node sub : subcommutations) {
                    ++k;
                    out_.Write(p, Code("ADM9-%d-%d-%d", {i, m, k}), PathText(sub, "StartFrame"));
                    out_.Write(p, Code("ADM10-%d-%d-%d", {i, m, k}), PathText(sub, "FrameInterval"));
                    out_.Write(p, Code("ADM11-%d-%d-%d", {i, m, k}), PathText(sub, "EndFrame"));
                }
            }
        }
    }
}

void TmatsXmlImporter::WriteDGroup(const XmlNodes& source, int& counter)
{
    const bool y2011 = year_ >= 2011;
    for (pugi::xml_node measurements : SelectPath(source, "DataLink/PCMFormatAttributes/PCMMeasurements")) {
        const std::string d = FormatText("D-%d", counter);
        const std::string link = AttributeText(measurements.parent().parent(), "Name");
        if (!Progress(FormatText("Creating TMATS 'D' group for data link '%s'...", link.c_str())))
            return;
        out_.Write(d, "DLN", link);
        if (y2011) {
            const XmlNodes filters = SelectPath(measurements, "MeasurementFilteringAndOverwrite");
            out_.WriteCount(d, "SMF\\N", Count(filters));
            long long i = 0;
            for (pugi::xml_node filter : filters) {
                ++i;
                out_.Write(d, Code("SMF\\SMN-%d", {i}), PathText(filter, "MeasurementName"));
                out_.Write(d, Code("SMF\\MFOT-%d", {i}), MapXmlEnumeration(PathText(filter, "FilterOverwriteTag"), kFilterTag));
            }
        }
        const XmlNodes lists = SelectPath(measurements, "MeasurementList");
        out_.WriteCount(d, "ML\\N", Count(lists));
        long long y = 0;
        for (pugi::xml_node list : lists) {
            ++y;
            out_.Write(d, Code("MLN-%d", {y}), AttributeText(list, "Name"));
            if (!y2011) {
                const XmlNodes selected = SelectPath(list, "SelectedMeasurementName");
                out_.WriteCount(d, Code("SMF\\N-%d", {y}), Count(selected));
                long long k = 0;
                for (pugi::xml_node name : selected)
                    out_.Write(d, Code("SMF\\SMN-%d-%d", {y, ++k}), ElementText(name));
            }
            const XmlNodes entries = SelectPath(list, "Measurement");
            out_.WriteCount(d, Code("MN\\N-%d", {y}), Count(entries));
            long long n = 0;
            for (pugi::xml_node measurement : entries) {
                if (out_.Full())
                    break;
                WriteDMeasurement(d, measurement, y, ++n);
            }
        }
        out_.Write(d, "COM", PathText(measurements, "Comments"));
        ++counter;
    }
}

void TmatsXmlImporter::WriteDMeasurement(const std::string& d, pugi::xml_node measurement, long long y, long long n)
{
    out_.Write(d, Code("MN-%d-%d", {y, n}), AttributeText(measurement, "Name"));
    const std::string length = PathText(measurement, "Length");
    out_.Write(d, Code("MN1-%d-%d", {y, n}), MapXmlEnumeration(PathText(measurement, "Parity"), kMeasurementParity));
    out_.Write(d, Code("MN2-%d-%d", {y, n}),
               MapXmlEnumeration(PathText(measurement, "ParityTransferOrder"), kMeasurementParityOrder));
    out_.Write(d, Code("MN3-%d-%d", {y, n}),
               MapXmlEnumeration(PathText(measurement, "MeasurementTransferOrder"), kTransferOrder));
    if (year_ >= 2009 && year_ < 2011)
        out_.Write(d, Code("MFOT-%d-%d", {y, n}),
                   MapXmlEnumeration(PathText(measurement, "MeasurementFilterOverwriteTag"), kFilterTag));
    const std::string type = PathText(measurement, "LocationType");
    out_.Write(d, Code("LT-%d-%d", {y, n}), MapXmlEnumeration(type, kLocationType));

    if (EqualsNoCase(type, "Word and Frame")) {
        const XmlNodes locations = SelectPath(measurement, "MeasurementLocation");
        out_.WriteCount(d, Code("MML\\N-%d-%d", {y, n}), Count(locations));
        long long e = 0;
        for (pugi::xml_node location : locations) {
            ++e;
            if (year_ >= 2011)
                for (pugi::xml_node id : SelectPath(location, "IDCounterName"))
                    out_.Write(d, Code("IDCN-%d-%d", {y, n}), ElementText(id));
            const XmlNodes fragments = SelectPath(location, "MeasurementFragments");
            out_.WriteCount(d, Code("MNF\\N-%d-%d-%d", {y, n, e}), Count(fragments));
            out_.Write(d, Code("MWL-%d-%d-%d", {y, n, e}), length);
            long long m = 0;
            for (pugi::xml_node fragment : fragments) {
                ++m;
                out_.Write(d, Code("WP-%d-%d-%d-%d", {y, n, e, m}), PathText(fragment, "StartWord"));
                out_.Write(d, Code("WI-%d-%d-%d-%d", {y, n, e, m}), PathText(fragment, "WordInterval"));
                if (year_ >= 2009)
                    out_.Write(d, Code("EWP-%d-%d-%d-%d", {y, n, e, m}), PathText(fragment, "EndWord"));
                out_.Write(d, Code("FP-%d-%d-%d-%d", {y, n, e, m}), PathText(fragment, "StartFrame"));
                out_.Write(d, Code("FI-%d-%d-%d-%d", {y, n, e, m}), PathText(fragment, "FrameInterval"));
                if (year_ >= 2009)
                    out_.Write(d, Code("EFP-%d-%d-%d-%d", {y, n, e, m}), PathText(fragment, "EndFrame"));
                out_.Write(d, Code("WFM-%d-%d-%d-%d", {y, n, e, m}), MapFullWordMask(PathText(fragment, "BitMask")));
                out_.Write(d, Code("WFT-%d-%d-%d-%d", {y, n, e, m}),
                           MapXmlEnumeration(AttributeText(fragment, "FragmentTransferOrder", "Default"), kTransferOrder));
                out_.WriteCount(d, Code("MFP-%d-%d-%d-%d", {y, n, e, m}), m);
            }
        }
    } else if (EqualsNoCase(type, "Tagged Data")) {
        const XmlNodes fragments = SelectPath(measurement, "TaggedData/Fragment");
        out_.WriteCount(d, Code("TD\\N-%d-%d", {y, n}), Count(fragments));
        out_.Write(d, Code("TD1-%d-%d", {y, n}), PathText(measurement, "TaggedData/WordLength"));
        long long m = 0;
        for (pugi::xml_node fragment : fragments) {
            ++m;
            out_.Write(d, Code("TD2-%d-%d-%d", {y, n, m}), PathText(fragment, "TagNumber"));
            out_.Write(d, Code("TD3-%d-%d-%d", {y, n, m}), PathText(fragment, "BitMask"));
            out_.Write(d, Code("TD4-%d-%d-%d", {y, n, m}),
                       MapXmlEnumeration(PathText(fragment, "FragmentTransferOrder"), kTransferOrder));
            out_.WriteCount(d, Code("TD5-%d-%d-%d", {y, n, m}), m);
        }
    }
}

}  // namespace vexa
