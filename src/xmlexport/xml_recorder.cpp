// src/xmlexport/xml_recorder.cpp: the recorder/reproducer (R) group in TMATS XML.
#include <unordered_set>

#include "platform/text_format.h"
#include "toolkit/text_conversions.h"
#include "xmlexport/tmats_xml_writer.h"

namespace vexa {

namespace {

// These tables pair the code stored in the TMATS file with the text put into the XML. Code further
// down compares against that text and not the code: a channel with CDT code ANAIN is matched as
// "Analog Input". Rewording a text that steers a branch therefore also means changing the place
// where it is compared.
constexpr XmlEnumPair kYesNo[] = {{"Y", "Yes"}, {"N", "No"}};
// Kept apart from kYesNo because the two answer to different codes, T and F here against Y and N
// there. A row has to name the table that fits its own attribute.
constexpr XmlEnumPair kTrueFalse[] = {{"T", "True"}, {"F", "False"}};
// A code has meaning only within its own table. N is "None" here but "No" in kYesNo, so tables
// can't be merged or swapped on the strength of shared letters.
constexpr XmlEnumPair kTapeTypes[] = {{"ANAL", "Analog"}, {"CASS", "Cassette"},   {"HDDR", "HDDR"},
                                      {"PARA", "Parallel"}, {"SSR", "Solid State Recorder"}, {"MD", "Magnetic Disk"},
                                      {"N", "None"},        {"OTHR", "Other"}};
constexpr XmlEnumPair kMediaLocations[] = {{"I", "Internal"}, {"E", "External"}, {"B", "Both Internal And External"}};
constexpr XmlEnumPair kBusSpeeds[] = {{"AUTO", "Auto"},  {"S100", "S100"},   {"S200", "S200"},  {"S400", "S400"},
                                      {"S800", "S800"}, {"S1600", "S1600"}, {"S3200", "S3200"}};
// Sizes are held as strings and written with their decimals, such as "14.0". They are labels here,
// not numbers to compute with.
constexpr XmlEnumPair kHousings[] = {{"10.5", "10.5"},   {"14.0", "14.0"}, {"15.0", "15.0"}, {"16.0", "16.0"},
                                     {"12.65", "12.65"}, {"19.0", "19.0"}, {"OTHER", "Other"}};
constexpr XmlEnumPair kTrackTypes[] = {{"LO", "Longitudinal"}, {"RO", "Rotary"}};
constexpr XmlEnumPair kPackingDensities[] = {
    {"IM", "Intermediate Band"}, {"WB", "Wide Band"}, {"DD", "Double Density"}, {"OT", "Other"}};
constexpr XmlEnumPair kModificationTypes[] = {{"1", "Time Subset"},      {"2", "Channel Subset"},
                                              {"3", "Time - Channel Subset"}, {"4", "Channel Superset"},
                                              {"5", "Time Subset - Channel Superset"}, {"6", "Filter"},
                                              {"7", "Overwrite"}};
constexpr XmlEnumPair kSetupSources[] = {{"R", "Setup File On RMM Only"},
                                         {"C", "Command Setup File Only"},
                                         {"RP", "RMM Primary - Command Secondary"},
                                         {"CP", "Command Primary - RMM Secondary"}};
constexpr XmlEnumPair kEventTypes[] = {{"E", "External"},
                                       {"D", "Measurement Discrete"},
                                       {"L", "Measurement Limit"},
                                       {"R", "Recorder"},
                                       {"O", "Other"}};
constexpr XmlEnumPair kPriorities[] = {
    {"1", "Priority 1"}, {"2", "Priority 2"}, {"3", "Priority 3"}, {"4", "Priority 4"}, {"5", "Priority 5"}};
constexpr XmlEnumPair kCaptureModes[] = {{"1", "Mode 1"}, {"2", "Mode 2"}, {"3", "Mode 3"},
                                         {"4", "Mode 4"}, {"5", "Mode 5"}, {"6", "Mode 6"}};
// WriteRGroup compares these two texts to decide whether TimeValue or CountValue follows the index
// type, so they must stay the same as the literals there.
constexpr XmlEnumPair kIndexTypes[] = {{"T", "Time"}, {"C", "Count"}};
constexpr XmlEnumPair kRecordControlTypes[] = {{"0", "Stop-Start"}, {"1", "Pause-Resume"}};
constexpr XmlEnumPair kRecordingTechniques[] = {
    {"FM/FM", "FM/FM"},      {"HDDR", "HDDR"},         {"PRE-D", "Pre-Detection"},     {"DIRECT", "Direct"},
    {"FMWBI", "FM Wide Band Group 1"},                  {"FMWBII", "FM Wide band Group 2"},
    {"FM-IM", "FM Intermediate Band"},                  {"FM-NB", "FM Narrow Band"},
    {"DOUDEN", "Double Density"},                       {"RO-K", "Rotary Single Track"},
    {"RO-MUX", "Rotary Multiplexed"},                   {"SSR", "Solid State"},
    {"OTHER", "Other"}};
constexpr XmlEnumPair kDirections[] = {{"FWD", "Forward"}, {"REV", "Reverse"}};
// These texts are the keys for choosing a channel's attribute block. Thirteen of them appear again
// in kBlocks and "1553 Input" is tested by name in WriteRGroup. A type added here without a
// matching block gets its ChannelDataType element but no attributes element.
constexpr XmlEnumPair kChannelDataTypes[] = {
    {"PCMIN", "PCM Input"},          {"ANAIN", "Analog Input"},      {"DISIN", "Discrete Input"},
    {"TIMEIN", "Time Input"},        {"VIDIN", "Video Input"},       {"UARTIN", "UART Input"},
    {"1553IN", "1553 Input"},        {"429IN", "ARINC-429 Input"},   {"MSGIN", "Message Data Input"},
    {"IMGIN", "Image Data Input"},   {"1394IN", "IEEE 1394 Input"},  {"PARIN", "Parallel Input"},
    {"ETHIN", "Ethernet Input"},     {"TSPIIN", "TSPI/CTS Input"}};

// Data type blocks.
constexpr XmlEnumPair kPcmFormats[] = {{"0", "Format 0 (Reserved)"}, {"1", "Format 1 (IRIG 106 Ch 4/8)"}};
constexpr XmlEnumPair kPackingOptions[] = {
    {"UN", "Unpacked"}, {"PFS", "Packed With Frame Sync"}, {"TM", "Throughput Mode"}};
constexpr XmlEnumPair kClockEdges[] = {{"0", "0 Degrees"}, {"180", "180 Degrees"}};
constexpr XmlEnumPair kSignalTypes[] = {{"SE", "Single Ended"},
                                        {"DIFF", "Differential"},
                                        {"RS422", "RS-422 Standard Differential"},
                                        {"TTL", "Single Ended With TTL"}};
constexpr XmlEnumPair kTerminations[] = {{"LOW-Z", "Low-Z"}, {"HIGH-Z", "High-Z"}};
constexpr XmlEnumPair kVideoTypeFormats[] = {{"NONE", "None"}, {"MPEG1", "MPEG1"}, {"MPEG2", "MPEG2"},
                                             {"H261", "H261"}, {"WAVE", "WAVE"},   {"OTHER", "Other"}};
constexpr XmlEnumPair kOverwriteTypes[] = {{"MF", "Minor Frame"}, {"SM", "Selected Measurement"}, {"B", "Both"}};
constexpr XmlEnumPair kBusFormats[] = {
    {"0", "Format 0 (Reserved)"}, {"1", "Format 1 (MIL-STD-1553B Data)"}, {"2", "Format 2 (16PP194 Bus)"}};
constexpr XmlEnumPair kFilterTypes[] = {{"IN", "Inclusive Filtering"}, {"EX", "Exclusive Filtering"}};
constexpr XmlEnumPair kMessageTypes[] = {{"RTRT", "RT/RT"}, {"RTBC", "RT/BC"}, {"BCRT", "BC/RT"}, {"MC", "Mode Code"}};
// WriteBusFilterEntries branches on these texts, for the message itself and again inside RTRT, to
// choose between a single command word and separate address fields.
constexpr XmlEnumPair kWordEntries[] = {{"W", "Command Word"}, {"F", "Address Fields"}};
// The digits run against the reading order of the element name: 1 is Transmit and 0 is Receive.
constexpr XmlEnumPair kTransmitReceive[] = {{"1", "Transmit"}, {"0", "Receive"}};
constexpr XmlEnumPair kAnalogFormats[] = {{"0", "Format 0 (Reserved)"}, {"1", "Format 1 (Analog Data)"}};
// The codes here are the whole words YES and NO, so kYesNo, which has Y and N, would not serve for
// analog packing.
constexpr XmlEnumPair kAnalogPacking[] = {{"YES", "Packed"}, {"NO", "Unpacked"}};
constexpr XmlEnumPair kTransferOrders[] = {{"M", "MSB First"}, {"L", "LSB First"}, {"D", "Default"}};
constexpr XmlEnumPair kCouplings[] = {{"A", "AC"}, {"D", "DC"}};
constexpr XmlEnumPair kRecordedFormats[] = {{"1", "One's Complement"},
                                            {"2", "Two's Complement"},
                                            {"3", "Sign and Magnitude Binary (+=0)"},
                                            {"4", "Sign and Magnitude Binary (+=1)"},
                                            {"B", "Offset Binary"},
                                            {"U", "Unsigned Binary"},
                                            {"F", "IEEE 754 Single Precision"}};
constexpr XmlEnumPair kInputTypes[] = {{"S", "Single Ended"}, {"D", "Differential"}};
// Uses the Y and N codes of kYesNo with its own wording, which is why the Audio row can't share
// that table.
constexpr XmlEnumPair kAudio[] = {{"Y", "Audio Present"}, {"N", "Audio Not Present"}};
constexpr XmlEnumPair kAudioFormats[] = {{"RAW", "Raw"},   {"WAV", "WAV"},   {"LPCM", "LPCM"}, {"AC3", "AC3"},
                                         {"PRED", "PreD"}, {"PSTD", "PstD"}, {"O", "Other"}};
constexpr XmlEnumPair kDiscreteFormats[] = {{"0", "Format 0 (Reserved)"}, {"1", "Format 1 (Discrete Data)"}};
constexpr XmlEnumPair kDiscreteModes[] = {{"EV", "Event Mode"}, {"SAMP", "Sample Mode"}};
// The reserved number differs between data types. Here format 0 is the ARINC 429 data and 1 is
// reserved, while for PCM, 1553, analog, discrete and time it is 0 that is reserved.
constexpr XmlEnumPair kArincFormats[] = {{"0", "Format 0 (ARINC 429 Data)"}, {"1", "Format 1 (Reserved)"}};
constexpr XmlEnumPair kVideoFormats[] = {
    {"0", "Format 0 (MPEG-2/H.264)"}, {"1", "Format 1 (MPEG-2 ISO 13818)"}, {"2", "Format 2 (MPEG-4 ISO 14496)"}};
constexpr XmlEnumPair kXon2Formats[] = {{"0", "2ON2 (MPEG-2)"}, {"1", "264ON2 (H.264)"}};
constexpr XmlEnumPair kVideoSignals[] = {{"0", "Auto Detect"}, {"1", "Composite"}, {"2", "YUV"}, {"3", "S-Video"},
                                         {"4", "DVI"},         {"5", "RGB"},       {"6", "SDI"}, {"7", "VGA"}};
constexpr XmlEnumPair kVideoSignalFormats[] = {{"0", "Auto Detect"}, {"1", "NTSC"}, {"2", "PAL"}, {"3", "ATSC"},
                                               {"4", "DVB"},         {"5", "ISDB"}, {"6", "SECAM"}};
constexpr XmlEnumPair kOverlayFormats[] = {{"DT", "Day And Time"},
                                           {"TO", "Time Only"},
                                           {"TM", "Time And Milliseconds"},
                                           {"DTM", "Day, Time And Milliseconds"}};
constexpr XmlEnumPair kOverlayBackgrounds[] = {{"BOT", "Black On Transparent"},
                                               {"WOT", "White On Transparent"},
                                               {"BOW", "Black On White"},
                                               {"WOB", "White On Black"}};
constexpr XmlEnumPair kEndians[] = {{"L", "Little Endian"}, {"B", "Big Endian"}};
constexpr XmlEnumPair kTimeFormats[] = {{"0", "Format 0 (Reserved)"}, {"1", "Format 1 (Time Data)"}};
constexpr XmlEnumPair kTimeCodes[] = {{"A", "IRIG A"},          {"B", "IRIG B"},          {"G", "IRIG G"},
                                      {"I", "Internal"},        {"N", "Native GPS Time"}, {"U", "UTC Time From GPS"},
                                      {"X", "None"}};
constexpr XmlEnumPair kTimeSources[] = {
    {"I", "Internal"}, {"E", "External"}, {"R", "Internal From RMM"}, {"X", "None"}};
constexpr XmlEnumPair kImageFormats[] = {{"0", "Format 0 (Image)"}, {"1", "Format 1 (Still Imagery)"}};
constexpr XmlEnumPair kStillImages[] = {{"0", "NITF"}, {"1", "JPEG"}, {"2", "JPEG2"}, {"3", "PNG"}};
constexpr XmlEnumPair kUartFormats[] = {{"0", "Format 0 (UART Data)"}};
constexpr XmlEnumPair kUartParities[] = {{"O", "Odd"}, {"E", "Even"}, {"N", "None"}};
// The code is a position and not the number of stop bits: 1 gives "1.5" and 2 gives "2.0".
constexpr XmlEnumPair kStopBits[] = {{"0", "1.0"}, {"1", "1.5"}, {"2", "2.0"}};
constexpr XmlEnumPair kInterfaces[] = {{"0", "Other"}, {"1", "RS-232"}, {"2", "RS-422"}, {"3", "RS-485"}, {"4", "TTL"}};
constexpr XmlEnumPair kMessageFormats[] = {{"0", "Format 0 (Message Data)"}};
constexpr XmlEnumPair k1394Formats[] = {{"0", "Format 0 (IEEE-1394 Trans)"}, {"1", "Format 1 (IEEE-1394 Phy)"}};
constexpr XmlEnumPair kParallelFormats[] = {{"0", "Format 0 (Parallel)"}};
constexpr XmlEnumPair kEthernetFormats[] = {{"0", "Format 0 (Ethernet Data)"}};
constexpr XmlEnumPair kTspiFormats[] = {
    {"0", "Format 0 (NMEA-RTCM)"}, {"1", "Format 1 (EAG ACMI)"}, {"2", "Format 2 (ACTTS)"}};

// A row holds the element name, then the attribute code, then optionally a table of code and text
// pairs for values that need translating. Codes without %d, like these, occur once per group and
// are written without an index.
constexpr XmlRow kHeadRows[] = {{"ID", "RID"}, {"Description", "R1"}};
// Stops at the track types because NumberOfTracksOrChannels comes next and needs a default of its
// own, which WriteRGroup supplies by hand. kCharacteristicsTailRows carries on after it, so a row
// moved between the two tables changes the element order.
constexpr XmlRow kCharacteristicsRows[] = {
    {"Type", "TC1", kTapeTypes},         {"Manufacturer", "TC2"},
    {"Code", "TC3"},                     {"MediaLocation", "RML", kMediaLocations},
    {"ExternalRMMBusSpeed", "ERBS", kBusSpeeds}, {"Width", "TC4"},
    {"Housing", "TC5", kHousings},       {"TypeOfTracks", "TT", kTrackTypes}};
constexpr XmlRow kCharacteristicsTailRows[] = {{"RecordSpeed", "TC6"},
                                               {"DataPackingDensity", "TC7", kPackingDensities},
                                               {"Rewound", "TC8", kYesNo},
                                               {"NumberOfSourceBits", "NSB"}};
// A name with a slash gives a parent and a child, and rows with the same parent stand next to each
// other. Keep new contact rows inside their run. The empty braces on the date rows hold the place
// of the translation table, so that the flag after them can be set.
constexpr XmlRow kInfoRows[] = {
    {"Manufacturer", "RI1"},
    {"Model", "RI2"},
    {"OriginalRecording", "RI3", kYesNo},
    {"OriginalRecordingDateAndTime", "RI4", {}, true},
    {"CreatingOrganizationPointOfContact/Name", "POC1"},
    {"CreatingOrganizationPointOfContact/Agency", "POC2"},
    {"CreatingOrganizationPointOfContact/Address", "POC3"},
    {"CreatingOrganizationPointOfContact/Telephone", "POC4"},
    {"DateAndTimeOfCopy", "RI5", {}, true},
    {"CopyingOrganizationPointOfContact/Name", "DPOC1"},
    {"CopyingOrganizationPointOfContact/Agency", "DPOC2"},
    {"CopyingOrganizationPointOfContact/Address", "DPOC3"},
    {"CopyingOrganizationPointOfContact/Telephone", "DPOC4"},
    {"PostProcessModifiedRecording", "RI6", kYesNo},
    {"PostProcessModificationType", "RI7", kModificationTypes},
    {"DateAndTimeOfModification", "RI8", {}, true},
    {"ModifyingOrganizationPOC/Name", "MPOC1"},
    {"ModifyingOrganizationPOC/Agency", "MPOC2"},
    {"ModifyingOrganizationPOC/Address", "MPOC3"},
    {"ModifyingOrganizationPOC/Telephone", "MPOC4"},
    {"ContinuousRecordingEnabled", "CRE", kTrueFalse},
    {"SetupSource", "RSS", kSetupSources},
    {"SerialNumber", "RI9"},
    {"FirmwareRevision", "RI10"}};
// %d takes the module number, counted from 1. With RIM\N equal to 2, the rows are written for
// RIMI-1, RIMS-1 and RIMF-1, then again with 2.
constexpr XmlRow kModuleRows[] = {{"ID", "RIMI-%d"}, {"SerialNumber", "RIMS-%d"}, {"FirmwareRevision", "RIMF-%d"}};
constexpr XmlRow kRmmRows[] = {{"Identifier", "RMMID-%d"}, {"SerialNumber", "RMMS-%d"}, {"FirmwareRevision", "RMMF-%d"}};
constexpr XmlRow kDataPacketRows[] = {{"DataPacket/UserDefinedChannelID", "UD\\TK1"}};
// The 1 in EV\TK1 belongs to the code and is not an index, unlike the -%d at the end of the rows
// in kEventRows. The doubled backslash in the source is one backslash in the code.
constexpr XmlRow kEventHeadRows[] = {
    {"Enabled", "EV\\E", kTrueFalse}, {"ChannelID", "EV\\TK1"}, {"InternalEventsEnabled", "EV\\IEE", kTrueFalse}};
constexpr XmlRow kEventRows[] = {{"ID", "EV\\ID-%d"},
                                 {"Description", "EV\\D-%d"},
                                 {"DataProcessingEnabled", "EV\\EDP-%d", kTrueFalse},
                                 {"Type", "EV\\T-%d", kEventTypes},
                                 {"Priority", "EV\\P-%d", kPriorities},
                                 {"EventCaptureMode", "EV\\CM-%d", kCaptureModes},
                                 {"EventInitialCapture", "EV\\IC-%d", kTrueFalse},
                                 {"LimitCount", "EV\\LC-%d"},
                                 {"TriggerMeasurement/Source", "EV\\MS-%d"},
                                 {"TriggerMeasurement/Name", "EV\\MN-%d"}};
// Separate from kEventRows because DataLink goes inside EventProcessing, which is opened after the
// event's own rows.
constexpr XmlRow kEventLinkRows[] = {{"DataLink", "EV\\DLN-%d"}};
// Two indexes, first the event and then the measurement within it: the second measurement of event
// 3 has its name under EV\PM\MN-3-2.
constexpr XmlRow kEventMeasurementRows[] = {
    {"Name", "EV\\PM\\MN-%d-%d"}, {"PreEventDuration", "EV\\PM\\PRE-%d-%d"}, {"PostEventDuration", "EV\\PM\\PST-%d-%d"}};
// The index type is left out because its written text decides which value element follows.
// WriteRGroup writes it right after these rows.
constexpr XmlRow kIndexRows[] = {{"Enabled", "IDX\\E", kTrueFalse}, {"ChannelID", "IDX\\TK1"}};
constexpr XmlRow kControlRows[] = {{"RecorderControl/MessageMonitorRecordControlEnabled", "MRC\\E", kTrueFalse},
                                   {"RecorderControl/ChannelID", "MRC\\ID"},
                                   {"RecorderControl/MessageRecordControlType", "MRC\\RCT", kRecordControlTypes},
                                   {"RecorderControl/StopPauseCommandWord", "MRC\\SPM"},
                                   {"RecorderControl/StartResumeCommandWord", "MRC\\SRM"}};
// One set per channel, with the channel number as index. The data type and the data link name are
// not listed here, since WriteRGroup needs their values to choose a block and to collect links.
constexpr XmlRow kDataRows[] = {{"TrackNumberOrChannelID", "TK1-%d"},
                                {"RecordingTechnique", "TK2-%d", kRecordingTechniques},
                                {"InputStreamDerandomized", "IDDR-%d", kYesNo},
                                {"DataSourceID", "DSI-%d"},
                                {"DataDirection", "TK3-%d", kDirections},
                                {"RecorderPhysicalChannelNumber", "TK4-%d"},
                                {"ChannelEnable", "CHE-%d", kTrueFalse}};
constexpr XmlRow kReferenceTrackRows[] = {{"TrackNumber", "RT1-%d"}, {"ReferenceFrequency", "RT2-%d"}};

// PCM has no repeated child, so one index is enough. The two PostProcessOverwriteAndFiltering rows
// share a parent and should stay together.
constexpr XmlRow kPcmRows[] = {{"DataTypeFormat", "PDTF-%d", kPcmFormats},
                               {"DataPackingOption", "PDP-%d", kPackingOptions},
                               {"InputClockEdge", "ICE-%d", kClockEdges},
                               {"InputSignalType", "IST-%d", kSignalTypes},
                               {"InputThreshold", "ITH-%d"},
                               {"InputTermination", "ITM-%d", kTerminations},
                               {"VideoTypeFormat", "PTF-%d", kVideoTypeFormats},
                               {"MinorFrameFilteringEnabled", "MFF\\E-%d", kTrueFalse},
                               {"PostProcessOverwriteAndFiltering/Enabled", "POF\\E-%d", kTrueFalse},
                               {"PostProcessOverwriteAndFiltering/Type", "POF\\T-%d", kOverwriteTypes}};
// Not referenced from kBlocks: 1553 channels need the nested filter entries that
// WriteBusFilterEntries adds after these rows, which the plain rows-and-child form can't express.
constexpr XmlRow kBusRows[] = {{"BusDataTypeFormat", "BTF-%d", kBusFormats},
                               {"FilteringEnabled", "MRF\\E-%d", kTrueFalse},
                               {"PostProcessOverwriteAndFilteringEnabled", "MOF\\T-%d", kTrueFalse},
                               {"MessageFilteringType", "MFD\\FDT-%d", kFilterTypes}};
// Used when a filter entry's CommandWordEntry is "Address Fields". The first index is the channel
// and the second the filter entry, so channel 2, entry 1 reads MFD\TRA-2-1.
constexpr XmlRow kAddressRows[] = {{"Address/RemoteTerminalAddress", "MFD\\TRA-%d-%d"},
                                   {"Address/TransmitReceiveMode", "MFD\\TRM-%d-%d", kTransmitReceive},
                                   {"Address/SubTerminalAddress", "MFD\\STA-%d-%d"},
                                   {"Address/DataWordCountOrModeCode", "MFD\\DWC-%d-%d"}};
// The counterpart for the RTRT element. Its codes have an added R and there is no transmit/receive
// row, so the two address tables are not interchangeable.
constexpr XmlRow kRtrtAddressRows[] = {{"Address/RemoteTerminalAddress", "MFD\\RTRA-%d-%d"},
                                       {"Address/SubTerminalAddress", "MFD\\RSTA-%d-%d"},
                                       {"Address/DataWordCount", "MFD\\RDWC-%d-%d"}};
constexpr XmlRow kAnalogRows[] = {{"DataTypeFormat", "ATF-%d", kAnalogFormats},
                                  {"DataPackingOption", "ADP-%d", kAnalogPacking},
                                  {"SampleRate", "ASR-%d"}};
// Written once per analog channel within a recorder channel, with both numbers in the code. The
// BitMask row sets the last flag of the row, as the discrete BitMask does, and the false before it
// is the flag that the date rows set.
constexpr XmlRow kAnalogChannelRows[] = {{"MeasurementName", "AMN-%d-%d"},
                                         {"DataLength", "ADL-%d-%d"},
                                         {"BitMask", "AMSK-%d-%d", {}, false, true},
                                         {"MeasurementTransferOrder", "AMTO-%d-%d", kTransferOrders},
                                         {"SampleFactor", "ASF-%d-%d"},
                                         {"SampleFilter3dbBandwidth", "ASBW-%d-%d"},
                                         {"Coupling", "ACP-%d-%d", kCouplings},
                                         {"RecorderInputImpedance", "AII-%d-%d"},
                                         {"InputChannelGain", "AGI-%d-%d"},
                                         {"InputFullScaleRange", "AFSI-%d-%d"},
                                         {"InputOffsetVoltage", "AOVI-%d-%d"},
                                         {"RecordedAnalogFormat", "AF-%d-%d", kRecordedFormats},
                                         {"InputType", "AIT-%d-%d", kInputTypes},
                                         {"Audio", "AV-%d-%d", kAudio},
                                         {"AudioFormat", "AVF-%d-%d", kAudioFormats}};
constexpr XmlRow kDiscreteRows[] = {{"DataTypeFormat", "DTF-%d", kDiscreteFormats},
                                    {"DiscreteMode", "DMOD-%d", kDiscreteModes},
                                    {"SampleRate", "DSR-%d"}};
constexpr XmlRow kDiscreteMeasurementRows[] = {
    {"Name", "DMN-%d-%d"}, {"BitMask", "DMSK-%d-%d", {}, false, true}, {"MeasurementTransferOrder", "DMTO-%d-%d", kTransferOrders}};
constexpr XmlRow kArincRows[] = {{"DataTypeFormat", "ABTF-%d", kArincFormats}};
constexpr XmlRow kArincSubChannelRows[] = {{"Number", "ASN-%d-%d"}, {"Name", "ANM-%d-%d"}};
// The rows with Overlay/ and those with AudioChannelInput/ form two runs, each under one parent.
// Put a new row into its run and not at the end of the table.
constexpr XmlRow kVideoRows[] = {{"DataTypeFormat", "VTF-%d", kVideoFormats},
                                 {"MPEG2ChannelXON2Format", "VXF-%d", kXon2Formats},
                                 {"SignalType", "VST-%d", kVideoSignals},
                                 {"SignalFormatType", "VSF-%d", kVideoSignalFormats},
                                 {"ConstantBitRate", "CBR-%d"},
                                 {"VariablePeakBitRate", "VBR-%d"},
                                 {"EncodingDelay", "VED-%d"},
                                 {"Overlay/Enabled", "VCO\\OE-%d", kTrueFalse},
                                 {"Overlay/XPosition", "VCO\\X-%d"},
                                 {"Overlay/YPosition", "VCO\\Y-%d"},
                                 {"Overlay/EventToggleEnabled", "VCO\\OET-%d", kTrueFalse},
                                 {"Overlay/Format", "VCO\\OLF-%d", kOverlayFormats},
                                 {"Overlay/Background", "VCO\\OBG-%d", kOverlayBackgrounds},
                                 {"AudioChannelInput/Left", "ASI\\ASL-%d"},
                                 {"AudioChannelInput/Right", "ASI\\ASR-%d"},
                                 {"VideoDataAlignment", "VDA-%d", kEndians}};
constexpr XmlRow kTimeRows[] = {{"DataTypeFormat", "TTF-%d", kTimeFormats},
                                {"TimeFormat", "TFMT-%d", kTimeCodes},
                                {"TimeSource", "TSRC-%d", kTimeSources}};
constexpr XmlRow kImageRows[] = {{"DataTypeFormat", "ITF-%d", kImageFormats},
                                 {"StillImageType", "SIT-%d", kStillImages}};
constexpr XmlRow kUartRows[] = {{"DataTypeFormat", "UTF-%d", kUartFormats}};
// Indexed by channel and then by sub-channel. The count comes from NUS\N-%d in kBlocks, not from
// the Number row, which is only the value stored for that sub-channel.
constexpr XmlRow kUartSubChannelRows[] = {{"Number", "USCN-%d-%d"},
                                          {"Name", "UCNM-%d-%d"},
                                          {"BaudRate", "UCR-%d-%d"},
                                          {"BitsPerWord", "UCB-%d-%d"},
                                          {"Parity", "UCP-%d-%d", kUartParities},
                                          {"StopBits", "UCS-%d-%d", kStopBits},
                                          {"Interface", "UCIN-%d-%d", kInterfaces},
                                          {"BlockSize", "UCBS-%d-%d"},
                                          {"SyncWordLength", "UCSL-%d-%d"},
                                          {"BlockSyncValue", "UCSV-%d-%d"},
                                          {"BlockRate", "UCBR-%d-%d"}};
constexpr XmlRow kMessageRows[] = {{"DataTypeFormat", "MTF-%d", kMessageFormats}};
constexpr XmlRow kMessageSubChannelRows[] = {{"Number", "MSCN-%d-%d"}, {"Name", "MCNM-%d-%d"}};
constexpr XmlRow k1394Rows[] = {{"DataTypeFormat", "IETF-%d", k1394Formats}};
constexpr XmlRow kParallelRows[] = {{"DataTypeFormat", "PLTF-%d", kParallelFormats}};
constexpr XmlRow kEthernetRows[] = {{"DataTypeFormat", "ENTF-%d", kEthernetFormats}};
constexpr XmlRow kEthernetNetworkRows[] = {{"Number", "ENBR-%d-%d"}, {"Name", "ENAM-%d-%d"}};
constexpr XmlRow kTspiRows[] = {{"Format", "TDTF-%d", kTspiFormats}};

// A data type block: the element, its rows, and its repeated child with its count code and rows.
struct DataTypeBlock {
    const char* channelDataType;  // the written ChannelDataType text
    // Element that wraps the block's rows. It is opened inside the channel's Data element, after
    // the data link name.
    const char* element;
    // Rows for the channel as a whole. They are written with the channel number alone, so their
    // codes may hold one %d.
    XmlRows rows;
    // Null means the data type has no repeated child, and then countCode and repeatedRows are not
    // looked at.
    const char* repeated = nullptr;
    // Must be set whenever repeated is, as it is handed on without a test of its own. It holds one
    // %d for the channel, so ACH\N-%d becomes ACH\N-2 for channel 2.
    const char* countCode = nullptr;
    // Rows for one child element, with two indexes: the channel first and the child second.
    XmlRows repeatedRows = {};
};

// Lookup from channel type to attributes block, scanned from the top for each channel. The first
// string must equal a text in kChannelDataTypes to the letter, or the block is silently left out.
// The types are distinct, so at most one entry applies to a channel. "1553 Input" is absent on
// purpose, because WriteRGroup handles it separately and an entry here would write a second block.
constexpr DataTypeBlock kBlocks[] = {
    {"PCM Input", "PcmDataTypeAttributes", kPcmRows},
    {"Analog Input", "AnalogDataTypeAttributes", kAnalogRows, "Channel", "ACH\\N-%d", kAnalogChannelRows},
    {"Discrete Input", "DiscreteDataTypeAttributes", kDiscreteRows, "Measurement", "NDM\\N-%d",
     kDiscreteMeasurementRows},
    {"ARINC-429 Input", "ARINC429BusDataTypeAttributes", kArincRows, "SubChannel", "NAS\\N-%d", kArincSubChannelRows},
    {"Video Input", "VideoDataTypeAttributes", kVideoRows},
    {"Time Input", "TimeDataTypeAttributes", kTimeRows},
    {"Image Data Input", "ImageDataTypeAttributes", kImageRows},
    {"UART Input", "UARTDataTypeAttributes", kUartRows, "SubChannel", "NUS\\N-%d", kUartSubChannelRows},
    {"Message Data Input", "MessageDataTypeAttributes", kMessageRows, "SubChannel", "NMS\\N-%d",
     kMessageSubChannelRows},
    {"IEEE 1394 Input", "IEEE1394DataTypeAttributes", k1394Rows},
    {"Parallel Input", "ParallelDataTypeAttributes", kParallelRows},
    {"Ethernet Input", "EthernetDataTypeAttributes", kEthernetRows, "Network", "NNET\\N-%d", kEthernetNetworkRows},
    {"TSPI/CTS Input", "TSPICTSDataTypeAttributes", kTspiRows},
};

}  // namespace

// Writes the message filters of 1553 channel n, numbered from 1 to the count in MFD\N-n. The
// caller must already have opened the bus attributes element; what is opened here is closed again
// before returning. For channel 3 with two entries the types are read from MFD\MT-3-1 and
// MFD\MT-3-2. A count of zero writes nothing.
void TmatsXmlWriter::WriteBusFilterEntries(const SdkCommandFile* f, const std::string& prefix, int n)
{
    // This code has only the channel index, so the second number passed is a filler 0.
    const int entries = Count(f, prefix, XmlRowCode("MFD\\N-%d", n, 0));
    for (int m = 1; m <= entries; ++m) {
        // Each entry in its own element, as the layout and the import have it.
        OpenElement("MessageFilteringDefinitions");
        (void)WriteEnumElement(f, prefix, "Type", XmlRowCode("MFD\\MT-%d-%d", n, m), kMessageTypes);
        // The call both writes the element and returns its text, which decides how the address is
        // given below. Writing the element again for the test would put it into the XML twice.
        const std::string entry =
            WriteEnumElement(f, prefix, "CommandWordEntry", XmlRowCode("CWE-%d-%d", n, m), kWordEntries);
        // The two forms exclude each other. If the text is neither of them, no address follows and
        // the entry goes on to RTRT.
        if (EqualNoCase(entry, "Command Word"))
            (void)WriteValueElement(f, prefix, "CommandWord", XmlRowCode("CMD-%d-%d", n, m));
        else if (EqualNoCase(entry, "Address Fields"))
            WriteRows(f, prefix, kAddressRows, n, m);
        // Opened for every entry, whatever its message type, so an entry that is not RT/RT still
        // has an RTRT element.
        OpenElement("RTRT");
        // The element has the same name as the one above but reads RCWE instead of CWE. The RTRT
        // part makes its own choice, so one side may hold a command word while the other holds
        // address fields.
        const std::string rtrt =
            WriteEnumElement(f, prefix, "CommandWordEntry", XmlRowCode("RCWE-%d-%d", n, m), kWordEntries);
        if (EqualNoCase(rtrt, "Command Word"))
            (void)WriteValueElement(f, prefix, "CommandWord", XmlRowCode("RCMD-%d-%d", n, m));
        else if (EqualNoCase(rtrt, "Address Fields"))
            WriteRows(f, prefix, kRtrtAddressRows, n, m);
        // The first close ends RTRT and the next one ends MessageFilteringDefinitions. Closing
        // goes from the inside out, so both are needed in each pass.
        CloseElement();
        CloseElement();
    }
}

// Finds the R group for dataSource and writes it as one RecorderReproducerAttributes element:
// characteristics, recorder info, events and index, channels, then reference tracks and comments.
// New channel link names are appended to dataLinks, and channel data sources go to
// channelDataSources_. It returns false only on cancellation; a data source with no R group is
// logged and counts as success.
bool TmatsXmlWriter::WriteRGroup(const std::string& dataSource, std::vector<std::string>& dataLinks)
{
    // Tested before an element is opened or reads are tracked, so there is nothing to undo on this
    // return.
    if (Cancelled())
        return false;
    std::string prefix;
    // The returned file is owned here and lives until the method returns. prefix is filled in by
    // the same call and is needed for every later lookup in the group.
    const std::unique_ptr<SdkCommandFile> r = FindGroup('R', dataSource, &prefix);
    if (!r) {
        Log("Warning: Unable to locate 'Tape/Storage Attributes' information",
            FormatText("Warning: Unable to locate 'Tape/Storage Attributes' information for Data Source '%s'.\nNo "
                       "Tape/Storage Attributes information will be converted.\n",
                       dataSource.c_str()));
        // Returning true lets the caller tell a missing group from a cancelled export. dataLinks
        // and channelDataSources_ are left as they were.
        return true;
    }
    // A borrowed pointer for the helper calls. It is valid only as long as r is, and r must not be
    // reset or moved before the final report.
    const SdkCommandFile* f = r.get();
    // Begun ahead of the first row, so the head rows are covered too. A way out after this point
    // has to finish the tracking: cancellation uses ForgetReads and normal completion uses
    // ReportUnwritten.
    TrackReads(*f);
    WriteComment("\n R Group ");
    Progress("Converting TMATS 'R' group to XML...");
    OpenElement("RecorderReproducerAttributes");
    WriteRows(f, prefix, kHeadRows);

    OpenElement("Characteristics");
    WriteRows(f, prefix, kCharacteristicsRows);
    // Kept as text because it is used twice: written as it stands, with "0" in place of an empty
    // value, and tested again before the channel loop.
    const std::string tracks = Value(f, prefix, "N");
    (void)WriteLiteralElement("NumberOfTracksOrChannels", tracks.empty() ? "0" : tracks);
    WriteRows(f, prefix, kCharacteristicsTailRows);
    CloseElement();

    OpenElement("RecorderReproducerInfo");
    WriteRows(f, prefix, kInfoRows);
    // Module and RMM numbering starts at 1, as in the codes, and the two counts are independent.
    // Both lists stay within RecorderReproducerInfo.
    const int modules = Count(f, prefix, "RIM\\N");
    for (int n = 1; n <= modules; ++n) {
        OpenElement("Module");
        WriteRows(f, prefix, kModuleRows, n);
        CloseElement();
    }
    const int rmms = Count(f, prefix, "RMM\\N");
    for (int n = 1; n <= rmms; ++n) {
        OpenElement("RMM");
        WriteRows(f, prefix, kRmmRows, n);
        CloseElement();
    }
    CloseElement();
    // Written after RecorderReproducerInfo is closed, which makes DataPacket a sibling of it and
    // not a child.
    WriteRows(f, prefix, kDataPacketRows);

    OpenElement("RecordingEventDefinitions");
    WriteRows(f, prefix, kEventHeadRows);
    const int events = Count(f, prefix, "EV\\N");
    for (int n = 1; n <= events; ++n) {
        OpenElement("RecordingEvent");
        WriteRows(f, prefix, kEventRows, n);
        // Opened for each event, even one without measurements, because the DataLink row has its
        // place here too.
        OpenElement("EventProcessing");
        WriteRows(f, prefix, kEventLinkRows, n);
        // The measurement count belongs to the event, hence the event number in the code:
        // EV\PM\N-2 holds the count for event 2. The 0 fills the unused second index.
        const int measurements = Count(f, prefix, XmlRowCode("EV\\PM\\N-%d", n, 0));
        for (int m = 1; m <= measurements; ++m) {
            OpenElement("Measurement");
            WriteRows(f, prefix, kEventMeasurementRows, n, m);
            CloseElement();
        }
        CloseElement();
        CloseElement();
    }
    OpenElement("RecordingIndex");
    WriteRows(f, prefix, kIndexRows);
    // The returned text selects the next element: "Time" reads IDX\ITV and "Count" reads IDX\ICV.
    // With any other text neither value is written. The comparison is exact, unlike the case-blind
    // one for filter entries.
    const std::string indexType = WriteEnumElement(f, prefix, "Type", "IDX\\IT", kIndexTypes);
    if (indexType == "Time")
        (void)WriteValueElement(f, prefix, "TimeValue", "IDX\\ITV");
    else if (indexType == "Count")
        (void)WriteValueElement(f, prefix, "CountValue", "IDX\\ICV");
    CloseElement();
    WriteRows(f, prefix, kControlRows);
    CloseElement();

    // The stored text must first read as a number above zero; otherwise the loop is skipped
    // without calling Count. The limit comes from Count and not from the number parsed here.
    const int channels = SdkDecimal(tracks) > 0 ? Count(f, prefix, "N") : 0;
    // Starts with the links already in the caller's list, so a link collected earlier is not
    // appended again. The set only answers whether a name is known; the order is kept by the
    // vector.
    std::unordered_set<std::string> listed(dataLinks.begin(), dataLinks.end());
    for (int n = 1; n <= channels; ++n) {
        // Checked between channels, when no Data element is open. The single close therefore ends
        // RecorderReproducerAttributes and leaves the elements balanced. Moving the check further
        // into the loop would need further closes. Links and data sources gathered from earlier
        // channels stay in their lists.
        if (Cancelled()) {
            CloseElement();
            ForgetReads(*f);
            return false;
        }
        OpenElement("Data");
        WriteRows(f, prefix, kDataRows, n);
        // The row table has already written DSI as DataSourceID; this second read collects the
        // value in channelDataSources_. Empty values are skipped, but repeats are kept, unlike the
        // links below.
        if (std::string channelSource = Value(f, prefix, XmlRowCode("DSI-%d", n, 0)); !channelSource.empty())
            channelDataSources_.push_back(std::move(channelSource));
        // Holds the written text and not the code, so CDT-1 with 1553IN gives "1553 Input". The
        // block selection below depends on it.
        const std::string type =
            WriteEnumElement(f, prefix, "ChannelDataType", XmlRowCode("CDT-%d", n, 0), kChannelDataTypes);
        // Editions 106-04 to 106-06 name the channel's link by BDLN (bus) or PDLN (PCM) instead of CDLN.
        std::string link = Value(f, prefix, XmlRowCode("CDLN-%d", n, 0));
        // The order sets the precedence: BDLN is tried before PDLN, and a name once found is not
        // replaced. If channel 4 has no CDLN-4 but has both BDLN-4 and PDLN-4, the value of BDLN-4
        // is used.
        for (const char* older : {"BDLN-%d", "PDLN-%d"})
            if (link.empty())
                link = Value(f, prefix, XmlRowCode(older, n, 0));
        (void)WriteLiteralElement("ChannelDataLinkName", link);
        // A data link named by two channels is still written once.
        if (!link.empty() && listed.insert(link).second)
            dataLinks.push_back(link);
        // Handled apart from kBlocks because its filter entries have a nested element and
        // alternative forms. The bus rows come first and the filter entries follow within the same
        // element.
        if (type == "1553 Input") {
            OpenElement("MIL-STD-1553BusDataTypeAttributes");
            WriteRows(f, prefix, kBusRows, n);
            WriteBusFilterEntries(f, prefix, n);
            CloseElement();
        }
        // A type without an entry passes through with nothing written. The comparison is of
        // std::string with a C string, so it goes by content and not by address.
        for (const DataTypeBlock& block : kBlocks) {
            if (type != block.channelDataType)
                continue;
            OpenElement(block.element);
            WriteRows(f, prefix, block.rows, n);
            // For analog channel 2 with ACH\N-2 equal to 3, this writes three Channel elements,
            // reading AMN-2-1, AMN-2-2 and AMN-2-3 for the names. A count of zero leaves just the
            // block's own rows.
            if (block.repeated != nullptr) {
                const int count = Count(f, prefix, XmlRowCode(block.countCode, n, 0));
                for (int m = 1; m <= count; ++m) {
                    OpenElement(block.repeated);
                    WriteRows(f, prefix, block.repeatedRows, n, m);
                    CloseElement();
                }
            }
            CloseElement();
        }
        // Ends Data, after the attributes element, if there was one, has been closed in its own
        // branch.
        CloseElement();
    }
    // Has its own count and numbering, so reference tracks are written even when there are no
    // channels.
    const int referenceTracks = Count(f, prefix, "RT\\N");
    for (int n = 1; n <= referenceTracks; ++n) {
        OpenElement("ReferenceTrack");
        WriteRows(f, prefix, kReferenceTrackRows, n);
        CloseElement();
    }
    WriteValueElement(f, prefix, "Comments", "COM");
    CloseElement();
    // Comes after the last value, Comments included, so that the codes read up to the end are
    // taken into account. It also has to run while r still holds the file.
    ReportUnwritten(*f, "ID");
    return true;
}

}  // namespace vexa
