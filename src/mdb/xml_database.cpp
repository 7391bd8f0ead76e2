// src/mdb/xml_database.cpp: writing records as Measurement elements and reading them back.
#include "mdb/xml_database.h"

#include <array>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

#include "mdb/conversion_data.h"
#include "platform/text_format.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

constexpr const char* kRootName = "Vexa";
constexpr const char* kConversionPath = "DataConversionAttributes/DataConversion";
// Elements below Measurement deeper than this hold no field; the reader does not go further.
constexpr int kMaxFieldDepth = 4;

struct Code {
    std::string_view code;
    std::string_view text;
};

constexpr std::array<Code, 3> kTransferOrder{{{"M", "MSB First"}, {"L", "LSB First"}, {"D", "Default"}}};
constexpr std::array<Code, 3> kParityTransferOrder{{{"L", "Leads Word"}, {"T", "Trails Word"}, {"D", "Default"}}};
constexpr std::array<Code, 4> kParity{{{"EV", "Even"}, {"OD", "Odd"}, {"NO", "None"}, {"DE", "Default"}}};
constexpr std::array<Code, 2> kMode{{{"1", "Transmit"}, {"0", "Receive"}}};
constexpr std::array<Code, 11> kBinaryFormat{{{"INT", "Integer"},
                                              {"UNS", "Unsigned Binary"},
                                              {"SIG", "Sign and Magnitude Binary (+=0)"},
                                              {"SIM", "Sign and Magnitude Binary (+=1)"},
                                              {"ONE", "One's Complement"},
                                              {"TWO", "Two's Complement"},
                                              {"OFF", "Offset Binary"},
                                              {"FPT", "Floating Point"},
                                              {"BCD", "Binary Coded Decimal"},
                                              {"BWT", "Bit Weight"},
                                              {"OTH", "Other"}}};
constexpr std::array<Code, 11> kEuType{{{"NON", "None"},
                                        {"PRS", "Pair Sets"},
                                        {"COE", "Coefficients"},
                                        {"DER", "Derived"},
                                        {"DIS", "Discrete"},
                                        {"PTM", "PCM Time"},
                                        {"BTM", "1553 Time"},
                                        {"VOI", "Voice"},
                                        {"VID", "Video"},
                                        {"SP", "Special Processing"},
                                        {"OTH", "Other"}}};
constexpr std::array<Code, 20> kSecurity{{{"U", "Unclassified"},         {"C", "Confidential"},
                                          {"S", "Secret"},               {"T", "Top Secret"},
                                          {"O", "Other"},                {"UR", "Counts Unclassified"},
                                          {"CR", "Counts Confidential"}, {"SR", "Counts Secret"},
                                          {"TR", "Counts Top Secret"},   {"OR", "Counts Other"},
                                          {"UE", "EU Unclassified"},     {"CE", "EU Confidential"},
                                          {"SE", "EU Secret"},           {"TE", "EU Top Secret"},
                                          {"OE", "EU Other"},            {"UB", "Counts And EU Unclassified"},
                                          {"CB", "Counts And EU Confidential"}, {"SB", "Counts And EU Secret"},
                                          {"TB", "Counts And EU Top Secret"},   {"OB", "Counts And EU Other"}}};

/// The file text of |code|; a code outside the table is written as it is, so that it is kept.
template <size_t N>
std::string LookupCodeText(const std::array<Code, N>& table, std::string_view code)
{
    for (const Code& entry : table)
        if (EqualNoCase(entry.code, code))
            return std::string(entry.text);
    return std::string(code);
}

/// The code of the file text |text|; a text outside the table is kept as it is.
template <size_t N>
std::string LookupTextCode(const std::array<Code, N>& table, std::string_view text)
{
    for (const Code& entry : table)
        if (EqualNoCase(entry.text, text))
            return std::string(entry.code);
    return std::string(text);
}

std::string CodedText(int slot, std::string_view value)
{
    switch (slot) {
    case kSlotTransferOrder: return LookupCodeText(kTransferOrder, value);
    case kSlotParityTransferOrder: return LookupCodeText(kParityTransferOrder, value);
    case kSlotParity: return LookupCodeText(kParity, value);
    case kSlotBusMode: return LookupCodeText(kMode, value);
    case kSlotSecurity: return LookupCodeText(kSecurity, value);
    case kSlotBinaryFormat: return LookupCodeText(kBinaryFormat, value);
    case kSlotEuType: return LookupCodeText(kEuType, value);
    default: return std::string(value);
    }
}

std::string TextCode(int slot, std::string_view text)
{
    switch (slot) {
    case kSlotTransferOrder: return LookupTextCode(kTransferOrder, text);
    case kSlotParityTransferOrder: return LookupTextCode(kParityTransferOrder, text);
    case kSlotParity: return LookupTextCode(kParity, text);
    case kSlotBusMode: return LookupTextCode(kMode, text);
    case kSlotSecurity: return LookupTextCode(kSecurity, text);
    case kSlotBinaryFormat: return LookupTextCode(kBinaryFormat, text);
    case kSlotEuType: return LookupTextCode(kEuType, text);
    default: return std::string(text);
    }
}

/// Paths below Measurement of the elements that hold one field each.
struct FieldPath {
    std::string_view path;
    int slot;
};

constexpr std::array<FieldPath, 33> kFieldPaths{{
    {"Root", 1},
    {"Length", 2},
    {"BitMask", 3},
    {"MeasurementTransferOrder", 4},
    {"ParityTransferOrder", 5},
    {"Parity", 6},
    {"BusAttributes/Name", 7},
    {"BusAttributes/Number", 8},
    {"BusAttributes/RemoteTerminal/Name", 9},
    {"BusAttributes/RemoteTerminal/Address", 10},
    {"BusAttributes/SubTerminal/Name", 11},
    {"BusAttributes/SubTerminal/Address", 12},
    {"BusAttributes/TransmitReceiveMode", 13},
    {"BusAttributes/WordNumber", 14},
    {"DataConversionAttributes/TransducerInformation/Type", 15},
    {"DataConversionAttributes/TransducerInformation/ModelNumber", 16},
    {"DataConversionAttributes/TransducerInformation/SerialNumber", 17},
    {"DataConversionAttributes/TransducerInformation/SecurityClassification", 18},
    {"DataConversionAttributes/TransducerInformation/OriginationDate", 19},
    {"DataConversionAttributes/TransducerInformation/RevisionNumber", 20},
    {"DataConversionAttributes/TransducerInformation/Orientation", 21},
    {"DataConversionAttributes/TransducerInformation/PointOfContact/Name", 22},
    {"DataConversionAttributes/TransducerInformation/PointOfContact/Agency", 23},
    {"DataConversionAttributes/TransducerInformation/PointOfContact/Address", 24},
    {"DataConversionAttributes/TransducerInformation/PointOfContact/Telephone", 25},
    {"DataConversionAttributes/Measurand/Description", 26},
    {"DataConversionAttributes/Measurand/EngineeringUnits", 27},
    {"DataConversionAttributes/OtherInformation/MeasurementValue/Low", 28},
    {"DataConversionAttributes/OtherInformation/MeasurementValue/High", 29},
    {"DataConversionAttributes/OtherInformation/AlertValue/Low", 30},
    {"DataConversionAttributes/OtherInformation/AlertValue/High", 31},
    {"DataConversionAttributes/TelemetryValueDefinition/BinaryFormat", 32},
    {"DataConversionAttributes/OtherInformation/SampleRate", 33},
}};

int SlotOfPath(std::string_view path)
{
    for (const FieldPath& entry : kFieldPaths)
        if (EqualNoCase(entry.path, path))
            return entry.slot;
    return -1;
}

bool AnyFieldFilled(const MeasurementRecord& record, std::initializer_list<int> slots)
{
    for (int slot : slots)
        if (!record[slot].empty())
            return true;
    return false;
}

void AddField(XmlFragment& xml, const MeasurementRecord& record, std::string_view name, int slot)
{
    xml.AddText(name, CodedText(slot, record[slot]));
}

struct Field {
    std::string_view name;
    int slot;
};

/// The element |name| holding one element per field of |fields|, written only when one of them is filled.
void AddFieldGroup(XmlFragment& xml, const MeasurementRecord& record, std::string_view name,
                   std::initializer_list<Field> fields)
{
    bool filled = false;
    for (const Field& field : fields)
        filled = filled || !record[field.slot].empty();
    if (!filled)
        return;
    xml.Begin(name);
    for (const Field& field : fields)
        AddField(xml, record, field.name, field.slot);
    xml.End();
}

bool Listed(const std::vector<int>* fields, int slot)
{
    if (fields == nullptr)
        return true;
    for (int field : *fields)
        if (field == slot)
            return true;
    return false;
}

std::string ChildText(pugi::xml_node node, const char* name) { return XmlDocument::NodeText(node.child(name)); }

void Append(std::string& slot, std::string_view text)
{
    if (!slot.empty())
        slot += ' ';
    slot += text;
}

void ReadDataConversion(pugi::xml_node element, MeasurementRecord& record)
{
    const std::string type = XmlDocument::GetAttribute(element, "Type", "None");
    record[kSlotEuType] = type;
    std::string& data = record[kSlotConversionData];
    if (EqualNoCase(type, "Pair Sets")) {
        for (pugi::xml_node pair : element.child("PairSets").children("Pair"))
            for (pugi::xml_node value : pair.children())
                if (std::string_view(value.name()) == "TmValue" || std::string_view(value.name()) == "EuValue")
                    Append(data, XmlDocument::NodeText(value));
    } else if (EqualNoCase(type, "Coefficients")) {
        std::map<std::string, std::string> byNumber;
        for (pugi::xml_node coefficient : element.child("Coefficients").children("Coefficient"))
            byNumber.emplace(XmlDocument::GetAttribute(coefficient, "N"), XmlDocument::NodeText(coefficient));
        for (int n = 0;; ++n) {
            const auto found = byNumber.find(FormatText("%d", n));
            if (found == byNumber.end())
                break;
            Append(data, found->second);
        }
    } else if (EqualNoCase(type, "Discrete")) {
        std::vector<std::string> values;
        std::vector<std::string> texts;
        for (pugi::xml_node event : element.child("Discrete").children("Event")) {
            for (pugi::xml_node value : event.children("ConversionData"))
                values.push_back(XmlDocument::NodeText(value));
            for (pugi::xml_node text : event.children("EventDefinition"))
                texts.push_back(XmlDocument::NodeText(text));
        }
        std::vector<std::pair<std::string, std::string>> events;
        for (size_t i = 0; i < values.size() && i < texts.size(); ++i)
            events.emplace_back(values[i], texts[i]);
        data = FormatDiscreteEvents(events);
    } else {
        data = ChildText(element, "Text");
    }
}

/// Reads the fields of the elements below |element| (whose path below Measurement is |path|).
void ReadElementTree(pugi::xml_node element, const std::string& path, int depth, MeasurementRecord& record,
                     const std::vector<int>* fields)
{
    if (EqualNoCase(path, kConversionPath)) {
        ReadDataConversion(element, record);
        return;
    }
    const int slot = SlotOfPath(path);
    if (slot >= 0 && Listed(fields, slot))
        Append(record[slot], XmlDocument::NodeText(element));
    if (depth >= kMaxFieldDepth)
        return;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            ReadElementTree(child, path + "/" + FromXmlText(child.name()), depth + 1, record, fields);
}

}  // namespace

std::string BuildMeasurementXml(MeasurementRecord& record)
{
    XmlFragment xml;
    xml.Begin("Measurement");
    AddField(xml, record, "Name", 0);
    AddField(xml, record, "Root", 1);
    AddField(xml, record, "Length", 2);
    AddField(xml, record, "BitMask", 3);
    AddField(xml, record, "MeasurementTransferOrder", 4);
    AddField(xml, record, "ParityTransferOrder", 5);
    AddField(xml, record, "Parity", 6);
    if (AnyFieldFilled(record, {7, 8, 9, 10, 11, 12, 13, 14})) {
        xml.Begin("BusAttributes");
        AddField(xml, record, "Name", 7);
        AddField(xml, record, "Number", 8);
        AddFieldGroup(xml, record, "RemoteTerminal", {{"Name", 9}, {"Address", 10}});
        AddFieldGroup(xml, record, "SubTerminal", {{"Name", 11}, {"Address", 12}});
        AddField(xml, record, "TransmitReceiveMode", 13);
        AddField(xml, record, "WordNumber", 14);
        xml.End();
    }
    xml.Begin("DataConversionAttributes");
    if (AnyFieldFilled(record, {15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25})) {
        xml.Begin("TransducerInformation");
        AddField(xml, record, "Type", 15);
        AddField(xml, record, "ModelNumber", 16);
        AddField(xml, record, "SerialNumber", 17);
        AddField(xml, record, "SecurityClassification", 18);
        AddField(xml, record, "OriginationDate", 19);
        AddField(xml, record, "RevisionNumber", 20);
        AddField(xml, record, "Orientation", 21);
        AddFieldGroup(xml, record, "PointOfContact",
                      {{"Name", 22}, {"Agency", 23}, {"Address", 24}, {"Telephone", 25}});
        xml.End();
    }
    AddFieldGroup(xml, record, "Measurand", {{"Description", 26}, {"EngineeringUnits", 27}});
    AddFieldGroup(xml, record, "TelemetryValueDefinition", {{"BinaryFormat", 32}});
    if (AnyFieldFilled(record, {28, 29, 30, 31, 33})) {
        xml.Begin("OtherInformation");
        AddFieldGroup(xml, record, "MeasurementValue", {{"Low", 28}, {"High", 29}});
        AddFieldGroup(xml, record, "AlertValue", {{"Low", 30}, {"High", 31}});
        AddField(xml, record, "SampleRate", 33);
        xml.End();
    }
    if (record[kSlotEuType].empty())
        record[kSlotEuType] = "NON";
    const std::string type = CodedText(kSlotEuType, record[kSlotEuType]);
    xml.Begin("DataConversion", {{"Type", type}});
    const std::string& data = record[kSlotConversionData];
    if (!data.empty()) {
        if (EqualNoCase(type, "Pair Sets")) {
            const std::vector<std::string> tokens = SplitBlankTokens(data);
            xml.Begin("PairSets");
            for (size_t i = 0; i + 1 < tokens.size(); i += 2) {
                xml.Begin("Pair");
                xml.AddText("TmValue", tokens[i]);
                xml.AddText("EuValue", tokens[i + 1]);
                xml.End();
            }
            xml.End();
        } else if (EqualNoCase(type, "Coefficients")) {
            const std::vector<std::string> tokens = SplitBlankTokens(data);
            xml.Begin("Coefficients");
            for (size_t i = 0; i < tokens.size(); ++i) {
                xml.AddText("Coefficient", tokens[i], {{"N", FormatText("%zu", i)}});
            }
            xml.End();
        } else if (EqualNoCase(type, "Discrete")) {
            xml.Begin("Discrete");
            for (const auto& [value, event] : ParseDiscreteEvents(data)) {
                xml.Begin("Event");
                xml.AddText("ConversionData", value);
                xml.AddText("EventDefinition", event);
                xml.End();
            }
            xml.End();
        } else {
            xml.AddText("Text", data);
        }
    }
    xml.End();
    xml.End();
    xml.End();
    return xml.Text() + "\n";
}

bool XmlMeasurementDatabase::Open(UserInteraction* ui, const std::string& path, const std::string& caption)
{
    names_.clear();
    cursor_ = -1;
    if (!document_.Load(ui, path, caption, kRootName))
        return false;
    CollectNames();
    return true;
}

void XmlMeasurementDatabase::CollectNames()
{
    names_.clear();
    for (pugi::xml_node measurement : document_.Root().children("Measurement")) {
        const pugi::xml_node name = measurement.child("Name");
        if (name)
            names_.push_back(name);
    }
}

void XmlMeasurementDatabase::ReadRecord(pugi::xml_node name, MeasurementRecord& record, const std::vector<int>* fields) const
{
    record.Clear();
    record[kSlotName] = XmlDocument::NodeText(name);
    for (pugi::xml_node element = name.next_sibling(); element; element = element.next_sibling())
        if (element.type() == pugi::node_element)
            ReadElementTree(element, FromXmlText(element.name()), 1, record, fields);
    for (int slot : {kSlotTransferOrder, kSlotParityTransferOrder, kSlotParity, kSlotBusMode, kSlotSecurity,
                     kSlotBinaryFormat, kSlotEuType})
        record[slot] = TextCode(slot, record[slot]);
}

bool XmlMeasurementDatabase::Get(const std::string* name, MeasurementRecord& record, const std::vector<int>* fields)
{
    record.Clear();
    int found = -1;
    if (name != nullptr) {
        for (size_t i = 0; i < names_.size(); ++i)
            if (EqualNoCase(XmlDocument::NodeText(names_[i]), *name)) {
                found = static_cast<int>(i);
                break;
            }
    } else if (cursor_ + 1 < static_cast<int>(names_.size())) {
        found = cursor_ + 1;
    }
    if (found < 0)
        return false;
    cursor_ = found;
    ReadRecord(names_[static_cast<size_t>(found)], record, fields);
    return true;
}

bool XmlMeasurementDatabase::Write(MeasurementRecord& record)
{
    if (!document_.IsLoaded())
        return false;
    const pugi::xml_node measurement = document_.AppendXmlText(BuildMeasurementXml(record));
    if (!measurement)
        return false;
    if (const pugi::xml_node name = measurement.child("Name"))
        names_.push_back(name);
    return true;
}

bool XmlMeasurementDatabase::Replace(MeasurementRecord& record)
{
    for (size_t i = 0; i < names_.size(); ++i)
        if (EqualNoCase(XmlDocument::NodeText(names_[i]), record.Name())) {
            const pugi::xml_node old = names_[i].parent();
            const pugi::xml_node added = document_.AppendXmlText(BuildMeasurementXml(record));
            if (!added)
                return false;
            document_.Root().insert_move_before(added, old);
            document_.RemoveNode(old);
            names_[i] = added.child("Name");
            return true;
        }
    return Write(record);
}

bool XmlMeasurementDatabase::Delete(const std::string& name)
{
    if (name.empty())
        return false;
    bool removed = false;
    for (const pugi::xml_node& item : names_)
        if (EqualNoCase(XmlDocument::NodeText(item), name))
            removed = document_.RemoveNode(item.parent()) || removed;
    if (removed) {
        CollectNames();
        cursor_ = std::min(cursor_, static_cast<int>(names_.size()) - 1);
    }
    return removed;
}

bool XmlMeasurementDatabase::Save(std::string* reason)
{
    const std::string& path = document_.FileName();
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(path, error))
        return document_.Save(reason);
    return document_.SaveIfModified(reason);
}

bool XmlMeasurementDatabase::DeleteAll()
{
    if (!document_.IsLoaded())
        return false;
    document_.RemoveAllRecords();
    names_.clear();
    cursor_ = -1;
    return true;
}

}  // namespace vexa
