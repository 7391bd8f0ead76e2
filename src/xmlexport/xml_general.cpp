// src/xmlexport/xml_general.cpp: the G group and its data sources in TMATS XML.
#include <algorithm>
#include <ctime>

#include "platform/text_format.h"
#include "toolkit/text_conversions.h"
#include "xmlexport/tmats_xml_writer.h"

namespace vexa {

namespace {

constexpr const char* kG = "G\\";

constexpr XmlEnumPair kDataSourceTypes[] = {{"RF", "RF"}, {"TAP", "Tape"}, {"STO", "Storage"}, {"OTH", "Other"}};
constexpr XmlEnumPair kYesNo[] = {{"Y", "Yes"}, {"N", "No"}};
constexpr XmlEnumPair kClassifications[] = {
    {"U", "Unclassified"}, {"C", "Confidental"}, {"S", "Secret"}, {"T", "Top Secret"}, {"O", "Other"}};

// The data link names of the groups that carry one (P, B, S, A), in group order, each name once.
std::vector<std::string> AllDataLinkNames(TranslatorSdk& kit)
{
    std::vector<std::string> names;
    const auto add = [&names](const std::string& name) {
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    for (int stream = 1;; ++stream) {
        const std::string name = kit.GetDataLinkName(stream);
        if (name.empty())
            break;
        add(name);
    }
    for (const char letter : {'P', 'B', 'S', 'A'}) {
        for (int group = 1;; ++group) {
            const std::unique_ptr<SdkCommandFile> file = kit.OpenGroupFile(letter, group);
            if (!file)
                break;
            add(TmatsXmlWriter::Value(file.get(), FormatText("%c-%d\\", letter, group), "DLN"));
        }
    }
    return names;
}

// Removes from |links| one exact match of each name of |written|.
void RemoveWritten(std::vector<std::string>& links, const std::vector<std::string>& written)
{
    for (const std::string& name : written) {
        const auto found = std::find(links.begin(), links.end(), name);
        if (found != links.end())
            links.erase(found);
    }
}

}  // namespace

bool TmatsXmlWriter::WriteGGroup()
{
    const std::unique_ptr<SdkCommandFile> g = kit_.OpenGroupFile('G', 1);
    if (!g) {
        Log("Unable to open 'General Information' file", "Unable to open 'General Information' file");
        return false;
    }
    std::vector<std::string> linksToWrite;
    for (std::string& name : AllDataLinkNames(kit_))
        if (IsSelectedDataLink(name))
            linksToWrite.push_back(std::move(name));
    Progress("Converting TMATS 'G' group to XML...");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    WriteComment(FormatText("\n This XML file created on %s at %s by the Kelvane Software ", DateText(local).c_str(),
                            TimeText(local).c_str()));
    WriteComment("\n\n G Group ");

    WriteValueElement(g.get(), kG, "ProgramName", "PN");
    WriteValueElement(g.get(), kG, "TestItem", "TA");
    WriteValueElement(g.get(), kG, "RevisionLevel", "106");
    WriteDateElement(g.get(), kG, "OriginationDate", "OD");
    OpenElement("Revision");
    WriteValueElement(g.get(), kG, "Number", "RN");
    WriteDateElement(g.get(), kG, "Date", "RD");
    CloseElement();
    OpenElement("Update");
    WriteValueElement(g.get(), kG, "Number", "UN");
    WriteDateElement(g.get(), kG, "Date", "UD");
    CloseElement();
    WriteValueElement(g.get(), kG, "TestNumber", "TN");
    const int contacts = Count(g.get(), kG, "POC\\N");
    for (int n = 1; n <= contacts; ++n) {
        OpenElement("PointOfContact");
        WriteValueElement(g.get(), kG, "Name", FormatText("POC1-%d", n));
        WriteValueElement(g.get(), kG, "Agency", FormatText("POC2-%d", n));
        WriteValueElement(g.get(), kG, "Address", FormatText("POC3-%d", n));
        WriteValueElement(g.get(), kG, "Telephone", FormatText("POC4-%d", n));
        CloseElement();
    }

    bool ok = true;
    const int sources = Count(g.get(), kG, "DSI\\N");
    if (sources <= 0)
        Log("Warning. No data sources were defined in this file.", "Warning. No data sources were defined in this file.");
    for (int n = 1; n <= sources; ++n) {
        if (Cancelled())
            ok = false;
        if (!ok)
            break;
        const std::string name = Value(g.get(), kG, FormatText("DSI-%d", n));
        Progress(FormatText("Converting TMATS Data Source '%s'...", name.c_str()));
        std::string type = "Other";
        const std::string typeCode = Value(g.get(), kG, FormatText("DST-%d", n));
        if (!typeCode.empty()) {
            SetCommandContext(FormatText("Data Source Type for Data Source '%s'", name.c_str()));
            type = MapEnumeration(typeCode, kDataSourceTypes);
        }
        if (name.empty()) {
            Log("WARNING: Data source has no name",
                FormatText("WARNING: Data source %d has no name (G\\DSI-%d); it is left out of the XML file.", n, n));
            continue;
        }
        OpenElement("DataSource" + XmlAttribute("Name", name) + XmlAttribute("Type", type));
        std::vector<std::string> links;
        if (type == "RF") {
            ok = WriteTGroup(name);
        } else if (type == "Tape" || type == "Storage") {
            ok = WriteRGroup(name, links);
        }
        if (ok)
            ok = WriteMGroup(name, links);
        if (ok) {
            AddAsyncEmbeddedLinks(links);
            ok = WriteDataLinks(links);
            if (ok)
                RemoveWritten(linksToWrite, links);
        }
        if (ok)
            WriteVGroup(name);
        CloseElement();
    }
    if (!linksToWrite.empty()) {
        OpenElement("DataSource" + XmlAttribute("Type", "Other"));
        if (!WriteDataLinks(linksToWrite))
            ok = false;
        CloseElement();
    }

    OpenElement("TestInformation");
    WriteValueElement(g.get(), kG, "Duration", "TI1");
    WriteEnumElement(g.get(), kG, "PreTestRequirement", "TI2", kYesNo);
    WriteEnumElement(g.get(), kG, "PostTestRequirement", "TI3", kYesNo);
    CloseElement();
    WriteEnumElement(g.get(), kG, "SecurityClassification", "SC", kClassifications);
    WriteValueElement(g.get(), kG, "Comments", "COM");
    return ok;
}

void TmatsXmlWriter::AddAsyncEmbeddedLinks(std::vector<std::string>& links)
{
    const size_t named = links.size();
    for (size_t i = 0; i < named; ++i) {
        if (kit_.GetDataLinkNumber(links[i]) <= 0)
            continue;
        std::string prefix;
        const std::unique_ptr<SdkCommandFile> p = kit_.OpenDataLinkGroupFile('P', &prefix, "DLN", links[i]);
        if (!p)
            continue;
        const int formats = Count(p.get(), prefix, "AEF\\N");
        for (int k = 1; k <= formats; ++k) {
            std::string name = Value(p.get(), prefix, FormatText("AEF\\DLN-%d", k));
            if (!name.empty() && IsSelectedDataLink(name) && std::find(links.begin(), links.end(), name) == links.end())
                links.push_back(std::move(name));
        }
    }
}

}  // namespace vexa
