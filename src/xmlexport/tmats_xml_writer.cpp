// src/xmlexport/tmats_xml_writer.cpp: the export's entry, the output frame and the element primitives.
#include "xmlexport/tmats_xml_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/text_codec.h"
#include "platform/text_format.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// The element's name: its text up to the first blank, without line ends.
std::string ElementName(std::string_view elementText)
{
    std::string name;
    for (char c : elementText) {
        if (c == ' ')
            break;
        if (c != '\n' && c != '\r')
            name += c;
    }
    return name;
}

// The kind of a text for the log bound: its words up to the first name or number.
std::string KindOf(std::string_view text)
{
    std::string kind(text.substr(0, text.find_first_of("'\"0123456789")));
    while (!kind.empty() && kind.back() == ' ')
        kind.pop_back();
    return kind;
}

// The caller's interaction, with a cancel that stays: once the user has confirmed a cancel (in a
// poll of the kit or of the writer), every later poll answers true, so that a cancel confirmed
// inside the kit's measurement reading stops the whole export.
class StickyCancel : public UserInteraction {
public:
    explicit StickyCancel(UserInteraction& ui) : ui_(ui) {}
    Answer ShowMessage(std::string_view caption, std::string_view text, MessageStyle style) override
    {
        return ui_.ShowMessage(caption, text, style);
    }
    int ShowMessageWithCaptions(std::string_view caption, std::string_view text, MessageStyle icon,
                                const std::vector<std::string>& buttonCaptions) override
    {
        return ui_.ShowMessageWithCaptions(caption, text, icon, buttonCaptions);
    }
    void Beep() override { ui_.Beep(); }
    void SetStatusText(int part, std::string_view text) override { ui_.SetStatusText(part, text); }
    void SetBusyText(std::string_view text) override { ui_.SetBusyText(text); }
    void SetProgress(int percent) override { ui_.SetProgress(percent); }
    void SetWaitCursor(bool on) override { ui_.SetWaitCursor(on); }
    void Pump() override { ui_.Pump(); }
    bool CancelRequested() override
    {
        if (!cancelled_)
            cancelled_ = ui_.CancelRequested();
        return cancelled_;
    }
    bool AskText(std::string_view caption, std::string_view prompt, std::string& text) override
    {
        return ui_.AskText(caption, prompt, text);
    }
    bool AskChoice(std::string_view prompt, const std::vector<std::string>& choices, int& index) override
    {
        return ui_.AskChoice(prompt, choices, index);
    }
    bool AskListChoice(std::string_view caption, std::string_view text, const std::vector<std::string>& choices,
                       int& index) override
    {
        return ui_.AskListChoice(caption, text, choices, index);
    }
    bool ShowTextFile(std::string_view title, std::string_view heading, const std::string& path) override
    {
        return ui_.ShowTextFile(title, heading, path);
    }
    bool AskTicks(std::string_view title, std::string_view firstHeading, std::string_view secondHeading,
                  const std::vector<std::string>& names, const std::vector<std::string>& values,
                  std::vector<bool>& ticked) override
    {
        return ui_.AskTicks(title, firstHeading, secondHeading, names, values, ticked);
    }

private:
    UserInteraction& ui_;
    bool cancelled_ = false;
};

bool AllDigits(std::string_view text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return !text.empty();
}

}  // namespace

std::string EscapeXmlText(std::string_view text, int* replaced)
{
    const std::string utf8 = Cp1252ToUtf8(text);
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 8);
    for (const char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                // XML 1.0 has no form for the other control characters, not even a reference.
                out += kReplacementCharacter;
                if (replaced != nullptr)
                    ++*replaced;
            } else {
                out += c;
            }
        }
    }
    return out;
}

std::string XmlAttribute(std::string_view name, std::string_view value)
{
    if (value.empty())
        return {};
    std::string text = " ";
    text += name;
    text += "=\"";
    text += EscapeXmlText(value);
    text += '"';
    return text;
}

std::string FormatXmlDate(std::string_view text)
{
    if (text.size() != 10 || text[2] != '-' || text[5] != '-' || !AllDigits(text.substr(0, 2)) ||
        !AllDigits(text.substr(3, 2)) || !AllDigits(text.substr(6, 4)))
        return {};
    // A month or day out of range would make a file that no reader takes as a date.
    const int month = (text[0] - '0') * 10 + (text[1] - '0');
    const int day = (text[3] - '0') * 10 + (text[4] - '0');
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return {};
    return std::string(text.substr(6, 4)) + "-" + std::string(text.substr(0, 2)) + "-" + std::string(text.substr(3, 2));
}

std::string FormatXmlDateTime(std::string_view text)
{
    if (text.size() != 19 || text[10] != '-' || text[13] != '-' || text[16] != '-')
        return {};
    const std::string date = FormatXmlDate(text.substr(0, 10));
    if (date.empty() || !AllDigits(text.substr(11, 2)) || !AllDigits(text.substr(14, 2)) ||
        !AllDigits(text.substr(17, 2)))
        return {};
    return date + "T" + std::string(text.substr(11, 2)) + ":" + std::string(text.substr(14, 2)) + ":" +
           std::string(text.substr(17, 2));
}

std::string XmlBitMaskText(std::string mask)
{
    if (EqualNoCase(mask, "FW"))
        return "Full Word";
    return mask;
}

std::string XmlContextText(std::string_view pattern, const std::string& name)
{
    std::string text(pattern);
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name);
    return text;
}

std::string XmlRowCode(std::string_view code, int n, int m)
{
    std::string out;
    int used = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '%' && i + 1 < code.size() && code[i + 1] == 'd') {
            out += std::to_string(used++ == 0 ? n : m);
            ++i;
        } else {
            out += code[i];
        }
    }
    return out;
}

TmatsXmlWriter::TmatsXmlWriter(UserInteraction* owner, TranslatorSdk& kit, FileStream* log,
                               XmlExportProgress progress, std::vector<std::string> dataLinks)
    : owner_(owner), kit_(kit), log_(log), progress_(std::move(progress)), dataLinks_(std::move(dataLinks))
{
}

TmatsXmlWriter::~TmatsXmlWriter() = default;

// ---- The document ----

bool TmatsXmlWriter::WriteXmlFile(const std::string& outputPath, long long maxXmlBytes)
{
    maxXmlBytes_ = maxXmlBytes;
    if (outputPath.empty()) {
        Log("Unable to create XML file", FormatText("Unable to create XML file '%s'.", outputPath.c_str()));
        return false;
    }
    // Written beside the target and moved into its place only when complete, so that a failed or
    // cancelled export never leaves a cut-off file or destroys the previous one.
    const std::string partPath = outputPath + ".part";
    if (!StartOutput(partPath)) {
        Log("Unable to create XML file", FormatText("Unable to create XML file '%s'.", outputPath.c_str()));
        return false;
    }
    Progress("Converting TMATS file to XML...");
    WriteRaw("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    WriteRaw(kLineEnd);
    const std::string location = std::string("https://") + kXmlSchemaHost + kXmlSchemaPath;
    OpenElement("Tmats" + XmlAttribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance") +
                XmlAttribute("xsi:noNamespaceSchemaLocation", location));
    bool ok = WriteGGroup();
    if (ok)
        WriteHGroup();
    CloseElement();
    WriteMismatchReport();
    const bool written = FinishOutput();
    std::error_code error;
    if (tooLarge_) {
        Log("The XML file would be larger than",
            FormatText("The XML file '%s' would be larger than %s, the largest XML file the import reads; it is not "
                       "written.",
                       outputPath.c_str(), TmatsXmlSizeText(maxXmlBytes_).c_str()));
        ok = false;
    }
    if (!ok || !written) {
        if (!written)
            Log("Unable to write XML file", FormatText("Unable to write XML file '%s'.", outputPath.c_str()));
        std::filesystem::remove(partPath, error);
        WriteLogSummary();
        return false;
    }
    std::filesystem::rename(partPath, outputPath, error);
    if (error) {
        Log("Unable to create XML file", FormatText("Unable to create XML file '%s'.", outputPath.c_str()));
        std::filesystem::remove(partPath, error);
        ok = false;
    }
    WriteLogSummary();
    return ok;
}

bool TmatsXmlWriter::StartOutput(const std::string& path)
{
    out_ = FileStream::Open(path, "wb");
    writtenBytes_ = 0;
    tooLarge_ = false;
    indent_ = 0;
    openNames_.clear();
    pendingTags_.clear();
    return static_cast<bool>(out_);
}

bool TmatsXmlWriter::FinishOutput()
{
    return out_.Close();
}

void TmatsXmlWriter::WriteRaw(std::string_view text)
{
    if (tooLarge_)
        return;
    writtenBytes_ += static_cast<long long>(text.size());
    if (maxXmlBytes_ >= 0 && writtenBytes_ > maxXmlBytes_) {
        // Past the bound the rest is not written: the file is dropped at the end.
        tooLarge_ = true;
        return;
    }
    (void)out_.Write(text);
}

void TmatsXmlWriter::WriteIndent()
{
    static const std::string tabs(64, '\t');
    int left = indent_;
    while (left > 0) {
        const int n = left < 64 ? left : 64;
        WriteRaw(std::string_view(tabs).substr(0, static_cast<size_t>(n)));
        left -= n;
    }
}

// ---- Deferred start tags ----

void TmatsXmlWriter::OpenElement(std::string_view elementText)
{
    if (elementText.empty())
        return;
    pendingTags_.emplace_back(elementText);
    openNames_.push_back(ElementName(elementText));
}

void TmatsXmlWriter::FlushPendingTags()
{
    for (const std::string& tag : pendingTags_) {
        size_t start = 0;
        while (start < tag.size() && (tag[start] == '\n' || tag[start] == '\r')) {
            if (tag[start] == '\n')
                WriteRaw(kLineEnd);
            ++start;
        }
        WriteIndent();
        WriteRaw("<");
        WriteRaw(std::string_view(tag).substr(start));
        WriteRaw(">");
        WriteRaw(kLineEnd);
        ++indent_;
    }
    pendingTags_.clear();
}

void TmatsXmlWriter::CloseElement()
{
    if (openNames_.empty())
        return;
    if (!pendingTags_.empty()) {
        // The element got no content: it is left out, attributes and all.
        pendingTags_.pop_back();
    } else {
        if (indent_ > 0)
            --indent_;
        WriteIndent();
        WriteRaw("</");
        WriteRaw(openNames_.back());
        WriteRaw(">");
        WriteRaw(kLineEnd);
    }
    openNames_.pop_back();
}

// ---- Lines ----

void TmatsXmlWriter::WriteLine(std::string_view line)
{
    if (line.empty())
        return;
    FlushPendingTags();
    while (!line.empty() && (line.front() == '\n' || line.front() == '\r')) {
        if (line.front() == '\n')
            WriteRaw(kLineEnd);
        line.remove_prefix(1);
    }
    while (!line.empty() && line.back() == ' ')
        line.remove_suffix(1);
    WriteIndent();
    WriteRaw(line);
    WriteRaw(kLineEnd);
}

void TmatsXmlWriter::WriteComment(std::string_view text)
{
    size_t lineEnds = 0;
    while (lineEnds < text.size() && text[lineEnds] == '\n')
        ++lineEnds;
    std::string line(lineEnds, '\n');
    line += "<!--";
    line += text.substr(lineEnds);
    line += "-->";
    WriteLine(line);
}

// ---- Values and elements ----

namespace {

// Codes the XML import writes only from a later edition on: in a file of an earlier edition the export
// reads them as absent, so they are left out and named in its log instead of lost on the way back. A
// code is given without its row indexes ("RIMI" for RIMI-1).
struct CodeFirstEdition {
    char group;
    const char* code;
    int from;
};
constexpr CodeFirstEdition kCodesFrom[] = {
    // Recorder media, recorder information and modules.
    {'R', "RML", 2009}, {'R', "ERBS", 2009}, {'R', "RI6", 2009}, {'R', "RI7", 2009}, {'R', "RI8", 2009},
    {'R', "MPOC1", 2009}, {'R', "MPOC2", 2009}, {'R', "MPOC3", 2009}, {'R', "MPOC4", 2009}, {'R', "CRE", 2009},
    {'R', "RSS", 2009}, {'R', "RI9", 2009}, {'R', "RI10", 2009}, {'R', "RIM\\N", 2009}, {'R', "RIMI", 2009},
    {'R', "RIMS", 2009}, {'R', "RIMF", 2009}, {'R', "RMM\\N", 2009}, {'R', "RMMID", 2009}, {'R', "RMMS", 2009},
    {'R', "RMMF", 2009}, {'R', "UD\\TK1", 2011},
    // Recording events, index and recorder control.
    {'R', "EV\\TK1", 2011}, {'R', "EV\\IEE", 2009}, {'R', "EV\\EDP", 2011}, {'R', "EV\\DLN", 2011},
    {'R', "EV\\PM\\N", 2011}, {'R', "EV\\PM\\MN", 2011}, {'R', "EV\\PM\\PRE", 2011},
    {'R', "EV\\PM\\PST", 2011}, {'R', "IDX\\TK1", 2011}, {'R', "MRC\\E", 2009}, {'R', "MRC\\ID", 2009},
    {'R', "MRC\\RCT", 2009}, {'R', "MRC\\SPM", 2009}, {'R', "MRC\\SRM", 2009},
    // Channels: input stream derandomization, PCM and 1553 filtering, video overlay and audio, UART
    // sub-channel settings, Ethernet networks.
    {'R', "IDDR", 2011}, {'R', "MFF\\E", 2009}, {'R', "POF\\E", 2009}, {'R', "POF\\T", 2009},
    {'R', "MRF\\E", 2009}, {'R', "MOF\\T", 2009}, {'R', "MFD\\FDT", 2009}, {'R', "MFD\\N", 2009},
    {'R', "MFD\\MT", 2009}, {'R', "CWE", 2009}, {'R', "CMD", 2009}, {'R', "MFD\\TRA", 2009},
    {'R', "MFD\\TRM", 2009}, {'R', "MFD\\STA", 2009}, {'R', "MFD\\DWC", 2009}, {'R', "RCWE", 2009},
    {'R', "RCMD", 2009}, {'R', "MFD\\RTRA", 2009}, {'R', "MFD\\RSTA", 2009}, {'R', "MFD\\RDWC", 2009},
    {'R', "VCO\\OE", 2009}, {'R', "VCO\\X", 2009}, {'R', "VCO\\Y", 2009}, {'R', "VCO\\OET", 2009},
    {'R', "VCO\\OLF", 2009}, {'R', "VCO\\OBG", 2009}, {'R', "ASI\\ASL", 2009}, {'R', "ASI\\ASR", 2009},
    {'R', "VDA", 2009}, {'R', "UCR", 2009}, {'R', "UCB", 2009}, {'R', "UCP", 2009}, {'R', "UCS", 2009},
    {'R', "UCIN", 2009}, {'R', "UCBS", 2009}, {'R', "UCSL", 2009}, {'R', "UCSV", 2009}, {'R', "UCBR", 2009},
    {'R', "NNET\\N", 2009}, {'R', "ENBR", 2009}, {'R', "ENAM", 2009},
};

}  // namespace

bool XmlCodeOfLaterEdition(std::string_view prefix, std::string_view code, int year)
{
    if (prefix.empty() || year >= 2011)
        return false;
    const std::string_view name = code.substr(0, code.find('-'));
    for (const CodeFirstEdition& entry : kCodesFrom)
        if (entry.group == prefix.front() && name == entry.code)
            return year < entry.from;
    return false;
}

std::string TmatsXmlWriter::Value(const SdkCommandFile* file, std::string_view prefix, std::string_view code)
{
    if (file == nullptr || XmlCodeOfLaterEdition(prefix, code, kit_.IrigYear()))
        return {};
    std::string full(prefix);
    full += code;
    const std::string* value = file->Find(full);
    if (value == nullptr)
        return {};
    if (!tracked_.empty() && tracked_.count(file) > 0)
        readValues_.insert(value);
    return *value;
}

void TmatsXmlWriter::TrackReads(const SdkCommandFile& file)
{
    tracked_.insert(&file);
}

void TmatsXmlWriter::ForgetReads(const SdkCommandFile& file)
{
    for (size_t i = 0; i < file.CommandCount(); ++i) {
        if (const std::string* value = file.FoundValueAt(i))
            readValues_.erase(value);
    }
    tracked_.erase(&file);
}

void TmatsXmlWriter::ReportUnwritten(const SdkCommandFile& file, std::string_view keyCode)
{
    const std::vector<SdkCommandFile::Command>& commands = file.Commands();
    for (size_t i = 0; i < commands.size(); ++i) {
        if (commands[i].value.empty())
            continue;
        const std::string* found = file.FoundValueAt(i);
        if (found != nullptr && readValues_.erase(found) > 0)
            continue;
        std::string code;
        TmatsReader::SplitCommand(commands[i].text, nullptr, &code, nullptr);
        if (!keyCode.empty() && UpperAscii(code) == UpperAscii(keyCode))
            continue;
        Log("WARNING: TMATS command has no element in the XML file",
            FormatText("WARNING: TMATS command '%s' has no element in the XML file; it is left out.",
                       std::string(commands[i].code).c_str()));
    }
    tracked_.erase(&file);
}

int TmatsXmlWriter::Count(const SdkCommandFile* file, std::string_view prefix, std::string_view code, int limit)
{
    if (file == nullptr)
        return 0;
    const int count = SdkDecimal(Value(file, prefix, code));
    // Each counted entry needs a command of its own: no count runs past what the file holds.
    const long held = static_cast<long>(file->Commands().size());
    long bound = limit < held ? limit : held;
    return count <= 0 ? 0 : static_cast<int>(count < bound ? count : bound);
}

std::string TmatsXmlWriter::EscapeValue(std::string_view text)
{
    int replaced = 0;
    std::string escaped = EscapeXmlText(text, &replaced);
    if (replaced > 0)
        Log("WARNING: A value holds control characters",
            FormatText("WARNING: A value holds %d control character(s) that XML cannot carry; each was written as "
                       "U+FFFD: '%s'.",
                       replaced, std::string(text).c_str()));
    return escaped;
}

std::string TmatsXmlWriter::ElementLine(std::string_view elementText, const std::string& escapedContent)
{
    std::string start = "<";
    start += elementText;
    while (start.size() > 1 && start.back() == ' ')
        start.pop_back();
    if (!escapedContent.empty())
        return start + ">" + escapedContent + "</" + ElementName(elementText) + ">";
    if (elementText.find('"') != std::string_view::npos)
        return start + " />";
    return {};
}

std::string TmatsXmlWriter::WriteLiteralElement(std::string_view elementText, std::string_view value)
{
    const std::string line = ElementLine(elementText, EscapeValue(value));
    if (!line.empty())
        WriteLine(line);
    return std::string(value);
}

std::string TmatsXmlWriter::WriteValueElement(const SdkCommandFile* file, std::string_view prefix,
                                              std::string_view elementText, std::string_view code)
{
    const std::string value = Value(file, prefix, code);
    (void)WriteLiteralElement(elementText, value);
    return value;
}

std::string TmatsXmlWriter::WriteEnumElement(const SdkCommandFile* file, std::string_view prefix,
                                             std::string_view elementText, std::string_view code, XmlEnumPairs pairs)
{
    const std::string value = Value(file, prefix, code);
    context_ = "TMATS command '" + std::string(prefix) + std::string(code) + "'";
    const std::string mapped = MapEnumeration(value, pairs);
    (void)WriteLiteralElement(elementText, mapped);
    context_.clear();
    return mapped;
}

std::string TmatsXmlWriter::WriteLiteralEnumElement(std::string_view elementText, std::string_view value,
                                                    XmlEnumPairs pairs)
{
    const std::string mapped = MapEnumeration(value, pairs);
    (void)WriteLiteralElement(elementText, mapped);
    context_.clear();
    return mapped;
}

std::string TmatsXmlWriter::WriteDateElement(const SdkCommandFile* file, std::string_view prefix,
                                             std::string_view elementText, std::string_view code)
{
    const std::string value = Value(file, prefix, code);
    const std::string date = FormatXmlDate(value);
    if (!value.empty() && date.empty())
        Log("WARNING: TMATS command holds no date",
            FormatText("WARNING: TMATS command '%s%s' holds '%s', which is no date of the form MM-DD-YYYY; "
                       "element '%s' left out.",
                       std::string(prefix).c_str(), std::string(code).c_str(), value.c_str(),
                       ElementName(elementText).c_str()));
    (void)WriteLiteralElement(elementText, date);
    return date;
}

std::string TmatsXmlWriter::WriteDateTimeElement(const SdkCommandFile* file, std::string_view prefix,
                                                 std::string_view elementText, std::string_view code)
{
    const std::string value = Value(file, prefix, code);
    const std::string dateTime = FormatXmlDateTime(value);
    if (!value.empty() && dateTime.empty())
        Log("WARNING: TMATS command holds no date-time",
            FormatText("WARNING: TMATS command '%s%s' holds '%s', which is no date-time of the form "
                       "MM-DD-YYYY-HH-MM-SS; element '%s' left out.",
                       std::string(prefix).c_str(), std::string(code).c_str(), value.c_str(),
                       ElementName(elementText).c_str()));
    (void)WriteLiteralElement(elementText, dateTime);
    return dateTime;
}

void TmatsXmlWriter::WriteRows(const SdkCommandFile* file, std::string_view prefix, XmlRows rows, int n, int m)
{
    std::vector<std::string_view> opened;
    for (const XmlRow& row : rows) {
        std::vector<std::string_view> names;
        std::string_view path = row.path;
        for (size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/')) {
            names.push_back(path.substr(0, slash));
            path.remove_prefix(slash + 1);
        }
        size_t common = 0;
        while (common < opened.size() && common < names.size() && opened[common] == names[common])
            ++common;
        while (opened.size() > common) {
            CloseElement();
            opened.pop_back();
        }
        for (size_t i = common; i < names.size(); ++i) {
            OpenElement(names[i]);
            opened.push_back(names[i]);
        }
        const std::string code = XmlRowCode(row.code, n, m);
        if (row.dateTime)
            (void)WriteDateTimeElement(file, prefix, path, code);
        else if (row.bitMask)
            (void)WriteBitMaskElement(file, prefix, path, code);
        else if (!row.pairs.empty())
            (void)WriteEnumElement(file, prefix, path, code, row.pairs);
        else
            (void)WriteValueElement(file, prefix, path, code);
    }
    while (!opened.empty()) {
        CloseElement();
        opened.pop_back();
    }
}

std::string TmatsXmlWriter::WriteBitMaskElement(const SdkCommandFile* file, std::string_view prefix,
                                                std::string_view elementText, std::string_view code)
{
    return WriteLiteralElement(elementText, XmlBitMaskText(Value(file, prefix, code)));
}

void TmatsXmlWriter::CloseElementKeepingEmpty()
{
    if (openNames_.empty())
        return;
    if (pendingTags_.empty()) {
        CloseElement();
        return;
    }
    std::string text = std::move(pendingTags_.back());
    pendingTags_.pop_back();
    openNames_.pop_back();
    // The empty lines the element text asks for go before the tag.
    const size_t start = std::min(text.find_first_not_of("\r\n"), text.size());
    WriteLine(text.substr(0, start) + "<" + text.substr(start) + " />");
}

std::string TmatsXmlWriter::MapEnumeration(std::string_view value, XmlEnumPairs pairs)
{
    std::string context = std::move(context_);
    context_.clear();
    if (value.empty())
        return {};
    for (const XmlEnumPair& pair : pairs) {
        if (pair.code == nullptr || pair.schema == nullptr || *pair.code == '\0' || *pair.schema == '\0')
            break;
        if (EqualNoCase(value, pair.code))
            return pair.schema;
    }
    if (!context.empty() && log_ != nullptr) {
        // Bounded per code (indexes aside): a bad value repeated over thousands of measurements is
        // listed kXmlMaxLogLinesPerKind times and then counted.
        std::string kind;
        for (char c : context)
            if (c < '0' || c > '9')
                kind += c;
        if (++mismatchCounts_[kind] <= kXmlMaxLogLinesPerKind)
            mismatches_.emplace_back(std::move(context), std::string(value));
    }
    return std::string(value);
}

// ---- Progress, log, cancel ----

void TmatsXmlWriter::Progress(const std::string& text)
{
    if (progress_)
        progress_(owner_, text);
}

void TmatsXmlWriter::Log(std::string_view kind, const std::string& text)
{
    if (log_ == nullptr)
        return;
    const std::string key = kind.empty() ? KindOf(text) : std::string(kind);
    if (++logCounts_[key] > kXmlMaxLogLinesPerKind)
        return;
    (void)log_->Write(text);
    (void)log_->Write("\n");
}

bool TmatsXmlWriter::Cancelled()
{
    if (cancelled_ || tooLarge_)
        return true;
    if (CancelRequested(owner_)) {
        cancelled_ = true;
        Log("Export cancelled", "Export cancelled by the user.");
    }
    return cancelled_;
}

bool TmatsXmlWriter::WouldPassBound(long long bytes)
{
    if (maxXmlBytes_ >= 0 && bytes > maxXmlBytes_ - writtenBytes_)
        tooLarge_ = true;
    return tooLarge_;
}

void TmatsXmlWriter::WriteMismatchReport()
{
    if (mismatches_.empty() || log_ == nullptr)
        return;
    std::string text =
        "Warning: The following errors were encountered. These errors are TMATS values found, that did not match\n"
        "any of the enumerated values as defined in the TMATS/XML schema. The value from the TMATS file has\n"
        "been written as-is, but the XML file generated will no longer validate against the schema.\n\n";
    for (const auto& [context, value] : mismatches_)
        text += FormatText("\t%s. Value found: '%s'\n", context.c_str(), value.c_str());
    for (const auto& [kind, count] : mismatchCounts_)
        if (count > kXmlMaxLogLinesPerKind)
            text += FormatText("\t%d more values of %s did not match.\n", count - kXmlMaxLogLinesPerKind,
                               kind.c_str());
    text += "\n";
    (void)log_->Write(text);
}

void TmatsXmlWriter::WriteLogSummary()
{
    if (log_ == nullptr)
        return;
    for (const auto& [kind, count] : logCounts_)
        if (count > kXmlMaxLogLinesPerKind)
            (void)log_->Write(FormatText("%d more messages like '%s' were left out.\n", count - kXmlMaxLogLinesPerKind,
                                         kind.c_str()));
    logCounts_.clear();
}

// ---- Group lookups ----

TmatsXmlWriter::GroupIndex& TmatsXmlWriter::IndexGroups(char letter)
{
    const auto found = groupIndex_.find(letter);
    if (found != groupIndex_.end())
        return found->second;
    GroupIndex& index = groupIndex_[letter];
    const char* code = (letter == 'P' || letter == 'B' || letter == 'S' || letter == 'A') ? "DLN" : "ID";
    // Every group number the parse wrote, gaps and all: a file whose groups start at B-2 keeps them.
    for (const int group : kit_.GroupNumbers(letter)) {
        const std::unique_ptr<SdkCommandFile> file = kit_.OpenGroupFile(letter, group);
        const std::string* key = file ? file->Find(FormatText("%c-%d\\%s", letter, group, code)) : nullptr;
        if (key == nullptr || key->empty())
            continue;
        index.keys.push_back(*key);
        index.firstGroup.try_emplace(*key, group);
    }
    return index;
}

int TmatsXmlWriter::FindGroupNumber(char letter, std::string_view key)
{
    if (key.empty())
        return -1;
    const GroupIndex& index = IndexGroups(letter);
    const auto found = index.firstGroup.find(std::string(key));
    return found == index.firstGroup.end() ? -1 : found->second;
}

std::unique_ptr<SdkCommandFile> TmatsXmlWriter::FindGroup(char letter, std::string_view key, std::string* prefix)
{
    const int group = FindGroupNumber(letter, key);
    if (group < 0)
        return nullptr;
    if (prefix != nullptr)
        *prefix = FormatText("%c-%d\\", letter, group);
    return kit_.OpenGroupFile(letter, group);
}

bool TmatsXmlWriter::HasGroup(char letter, std::string_view key)
{
    return FindGroupNumber(letter, key) >= 0;
}

std::vector<std::string> TmatsXmlWriter::GroupKeys(char letter)
{
    return IndexGroups(letter).keys;
}

bool TmatsXmlWriter::IsSelectedDataLink(std::string_view name) const
{
    if (dataLinks_.empty())
        return true;
    for (const std::string& link : dataLinks_)
        if (EqualNoCase(link, name))
            return true;
    return false;
}

// ---- The entry ----

std::string XmlExportSizeRefusal(const std::string& tmatsPath, const TmatsXmlLimits& limits)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(tmatsPath, error);
    if (error || size <= static_cast<std::uintmax_t>(limits.exportTmatsBytes))
        return {};
    return FormatText("The TMATS file '%s' is larger than %s. The XML file made from it would be too large to "
                      "import again; it is not exported.",
                      tmatsPath.c_str(), TmatsXmlSizeText(limits.exportTmatsBytes).c_str());
}

bool ConvertTmatsToXml(UserInteraction* owner, TranslatorSdk& kit, FileStream* log, XmlExportProgress progress,
                       const std::string& outputPath, const std::vector<std::string>* dataLinks,
                       const TmatsXmlLimits& limits)
{
    std::vector<std::string> links;
    if (dataLinks != nullptr)
        links = *dataLinks;
    if (owner == nullptr) {
        TmatsXmlWriter writer(nullptr, kit, log, std::move(progress), std::move(links));
        return writer.WriteXmlFile(outputPath, limits.xmlBytes);
    }
    StickyCancel sticky(*owner);
    UserInteraction* const kitOwner = kit.Owner();
    kit.SetOwner(&sticky);
    TmatsXmlWriter writer(&sticky, kit, log, std::move(progress), std::move(links));
    const bool written = writer.WriteXmlFile(outputPath, limits.xmlBytes);
    kit.SetOwner(kitOwner);
    return written;
}

bool TmatsXmlWriter::NameOfAnEarlierLink(const std::string& name, bool cut, const std::string& link) const
{
    const auto found = measurementNames_.find(name);
    return !name.empty() && found != measurementNames_.end() && found->second.link != link &&
           (cut || found->second.cut);
}

bool TmatsXmlWriter::TakeMeasurementName(const std::string& name, bool cut, const std::string& link,
                                         const std::string& wholeName)
{
    if (!NameOfAnEarlierLink(name, cut, link)) {
        if (!name.empty() && measurementNames_.try_emplace(name, WrittenName{link, cut}).second && cut)
            NoteWholeName(name, wholeName);
        return true;
    }
    const auto found = measurementNames_.find(name);
    // Two data links holding the same name is what the editor refuses to open; only the cut made them
    // equal here, so the later one is left out rather than written under the earlier one's name.
    Log("ERROR: A measurement whose name cut to 32 characters is one of an earlier data link is left out",
        FormatText("ERROR: Measurement '%s' of data link '%s' is left out: cut to %d characters, its name is that of "
                   "a measurement of data link '%s'.\n",
                   name.c_str(), link.c_str(), kSdkMaxNameLength, found->second.link.c_str()));
    return false;
}

bool TmatsXmlWriter::TakeBusMeasurementName(const std::string& name, const std::string& wholeName,
                                            const std::string& link, const std::string& message)
{
    const bool cut = !wholeName.empty();
    const auto found = measurementNames_.find(name);
    if (name.empty() || found == measurementNames_.end() || (!cut && !found->second.cut)) {
        if (!name.empty() && measurementNames_.try_emplace(name, WrittenName{link, cut}).second && cut)
            NoteWholeName(name, wholeName);
        return true;
    }
    // Written, both would come back under one name, the later one with the earlier one's conversion.
    Log("ERROR: A bus measurement whose name cut to 32 characters is one of an earlier measurement is left out",
        FormatText("ERROR: Bus measurement '%s' of message %s of data link '%s' is left out: cut to %d characters, "
                   "its name '%s' is that of a measurement of data link '%s'.\n",
                   (cut ? wholeName : name).c_str(), message.c_str(), link.c_str(), kSdkMaxNameLength, name.c_str(),
                   found->second.link.c_str()));
    return false;
}

void TmatsXmlWriter::NoteWholeName(const std::string& name, const std::string& wholeName)
{
    if (!name.empty() && !wholeName.empty())
        wholeNames_.try_emplace(name, wholeName);
}

}  // namespace vexa
