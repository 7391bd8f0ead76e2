// src/xmlimport/xml_import_recorder.cpp: the R group of the TMATS XML import: recorder and media
// attributes, modules, reference tracks.
#include "platform/text_format.h"
#include "xmlimport/tmats_xml_importer.h"

namespace vexa {

namespace {

constexpr XmlEnumPairs kMediaType = {{"Analog", "ANAL"}, {"Cassette", "CASS"}, {"Parallel", "PARA"},
                                     {"Solid State Recorder", "SSR"}, {"Other", "OTHR"}};
constexpr XmlEnumPairs kMediaLocation = {{"Internal", "I"}, {"External", "E"}, {"Both Internal And External", "B"}};
constexpr XmlEnumPairs kBusSpeed = {{"Auto", "AUTO"},   {"S100", "S100"},   {"S200", "S200"}, {"S400", "S400"},
                                    {"S800", "S800"},   {"S1600", "S1600"}, {"S3200", "S3200"}};
constexpr XmlEnumPairs kHousing = {{"Other", "OTHER"}};
constexpr XmlEnumPairs kTracks = {{"Longitudinal", "LO"}, {"Rotary", "RO"}};
constexpr XmlEnumPairs kDensity = {{"Intermediate Band", "IM"}, {"Wide Band", "WB"}, {"Double Density", "DD"},
                                   {"Other", "OT"}};
constexpr XmlEnumPairs kYesNo = {{"Yes", "Y"}, {"No", "N"}};
constexpr XmlEnumPairs kModification = {{"Time Subset", "1"},
                                        {"Channel Subset", "2"},
                                        {"Time - Channel Subset", "3"},
                                        {"Channel Superset", "4"},
                                        {"Time Subset - Channel Superset", "5"},
                                        {"Filter", "6"},
                                        {"Overwrite", "7"}};
constexpr XmlEnumPairs kTrueFalse = {{"True", "T"}, {"False", "F"}};
constexpr XmlEnumPairs kSetupSource = {{"Setup File On RMM Only", "R"},
                                       {"Command Setup File Only", "C"},
                                       {"RMM Primary - Command Secondary", "RP"},
                                       {"Command Primary - RMM Secondary", "CP"}};

}  // namespace

void TmatsXmlImporter::WriteRGroup(pugi::xml_node source, const std::string& name, int number)
{
    const std::string r = FormatText("R-%d", number);
    if (!Progress(FormatText("Creating TMATS 'R' group for data source '%s'...", name.c_str())))
        return;
    out_.Write(r, "ID", name);
    const bool y2009 = year_ >= 2009;
    const bool y2011 = year_ >= 2011;
    const pugi::xml_node recorder = source.child(y2011 ? "RecorderReproducerAttributes" : "TapeStorageAttributes");
    if (!recorder)
        return;
    out_.Write(r, "RID", PathText(recorder, "ID"));
    out_.Write(r, "R1", PathText(recorder, "Description"));
    const pugi::xml_node media = recorder.child("Characteristics");
    out_.Write(r, "TC1", MapXmlEnumeration(PathText(media, "Type"), kMediaType));
    out_.Write(r, "TC2", PathText(media, "Manufacturer"));
    out_.Write(r, "TC3", PathText(media, "Code"));
    if (y2009) {
        out_.Write(r, "RML", MapXmlEnumeration(PathText(media, "MediaLocation"), kMediaLocation));
        out_.Write(r, "ERBS", MapXmlEnumeration(PathText(media, "ExternalRMMBusSpeed"), kBusSpeed));
    }
    out_.Write(r, "TC4", PathText(media, "Width"));
    out_.Write(r, "TC5", MapXmlEnumeration(PathText(media, "Housing"), kHousing));
    out_.Write(r, "TT", MapXmlEnumeration(PathText(media, "TypeOfTracks"), kTracks));
    out_.Write(r, "N", PathText(media, "NumberOfTracksOrChannels"));
    out_.Write(r, "TC6", PathText(media, "RecordSpeed"));
    out_.Write(r, "TC7", MapXmlEnumeration(PathText(media, "DataPackingDensity"), kDensity));
    out_.Write(r, "TC8", MapXmlEnumeration(PathText(media, "Rewound"), kYesNo));
    out_.Write(r, "NSB", PathText(media, "NumberOfSourceBits"));

    const pugi::xml_node info = recorder.child(y2011 ? "RecorderReproducerInfo" : "RecorderInfo");
    out_.Write(r, "RI1", PathText(info, "Manufacturer"));
    out_.Write(r, "RI2", PathText(info, "Model"));
    out_.Write(r, "RI3", MapXmlEnumeration(PathText(info, y2011 ? "OriginalRecording" : "OriginalTape"), kYesNo));
    out_.Write(r, "RI4", XmlDateTimeToTmats(PathText(info, y2011 ? "OriginalRecordingDateAndTime" : "DateAndTimeCreated")));
    out_.Write(r, "POC1", PathText(info, "CreatingOrganizationPointOfContact/Name"));
    out_.Write(r, "POC2", PathText(info, "CreatingOrganizationPointOfContact/Agency"));
    out_.Write(r, "POC3", PathText(info, "CreatingOrganizationPointOfContact/Address"));
    out_.Write(r, "POC4", PathText(info, "CreatingOrganizationPointOfContact/Telephone"));
    out_.Write(r, "RI5", XmlDateToTmats(PathText(info, y2011 ? "DateAndTimeOfCopy" : "DateOfDub")));
    const pugi::xml_node copying =
        info.child(y2011 ? "CopyingOrganizationPointOfContact" : "DubbingOrganizationPointOfContact");
    out_.Write(r, "DPOC1", PathText(copying, "Name"));
    out_.Write(r, "DPOC2", PathText(copying, "Agency"));
    out_.Write(r, "DPOC3", PathText(copying, "Address"));
    out_.Write(r, "DPOC4", PathText(copying, "Telephone"));
    if (y2009) {
        out_.Write(r, "RI6", MapXmlEnumeration(PathText(info, "PostProcessModifiedRecording"), kYesNo));
        out_.Write(r, "RI7", MapXmlEnumeration(PathText(info, "PostProcessModificationType"), kModification));
        out_.Write(r, "RI8", XmlDateToTmats(PathText(info, "DateAndTimeOfModification")));
        out_.Write(r, "MPOC1", PathText(info, "ModifyingOrganizationPOC/Name"));
        out_.Write(r, "MPOC2", PathText(info, "ModifyingOrganizationPOC/Agency"));
        out_.Write(r, "MPOC3", PathText(info, "ModifyingOrganizationPOC/Address"));
        out_.Write(r, "MPOC4", PathText(info, "ModifyingOrganizationPOC/Telephone"));
        out_.Write(r, "CRE", MapXmlEnumeration(PathText(info, "ContinuousRecordingEnabled"), kTrueFalse));
        out_.Write(r, "RSS", MapXmlEnumeration(PathText(info, "SetupSource"), kSetupSource));
        out_.Write(r, "RI9", PathText(info, "SerialNumber"));
        out_.Write(r, "RI10", PathText(info, "FirmwareRevision"));

        // Each module's values come from its own element, so a missing child leaves a gap, not a shift.
        const XmlNodes modules = SelectPath(info, "Module");
        if (!modules.empty())
            out_.WriteCount(r, "RIM\\N", static_cast<long long>(modules.size()));
        long long m = 0;
        for (pugi::xml_node module : modules) {
            ++m;
            out_.Write(r, Code("RIMI-%d", {m}), PathText(module, "ID"));
            out_.Write(r, Code("RIMS-%d", {m}), PathText(module, "SerialNumber"));
            out_.Write(r, Code("RIMF-%d", {m}), PathText(module, "FirmwareRevision"));
        }
        const XmlNodes memories = SelectPath(info, "RMM");
        if (!memories.empty())
            out_.WriteCount(r, "RMM\\N", static_cast<long long>(memories.size()));
        m = 0;
        for (pugi::xml_node memory : memories) {
            ++m;
            out_.Write(r, Code("RMMID-%d", {m}), PathText(memory, "Identifier"));
            out_.Write(r, Code("RMMS-%d", {m}), PathText(memory, "SerialNumber"));
            out_.Write(r, Code("RMMF-%d", {m}), PathText(memory, "FirmwareRevision"));
        }
    }
    if (y2011)
        out_.Write(r, "UD\\TK1", PathText(recorder, "DataPacket/UserDefinedChannelID"));

    WriteREvents(r, recorder);
    WriteRChannels(r, recorder);

    const XmlNodes tracks = SelectPath(recorder, "ReferenceTrack");
    if (!tracks.empty())
        out_.WriteCount(r, "RT\\N", static_cast<long long>(tracks.size()));
    long long k = 0;
    for (pugi::xml_node track : tracks) {
        ++k;
        out_.Write(r, Code("RT1-%d", {k}), PathText(track, "TrackNumber"));
        out_.Write(r, Code("RT2-%d", {k}), PathText(track, "ReferenceFrequency"));
    }
    out_.Write(r, "COM", PathText(recorder, "Comments"));
}

void TmatsXmlImporter::WriteREvents(const std::string& r, pugi::xml_node recorder)
{
    (void)r;
    (void)recorder;
}

void TmatsXmlImporter::WriteRChannels(const std::string& r, pugi::xml_node recorder)
{
    (void)r;
    (void)recorder;
}

}  // namespace vexa
