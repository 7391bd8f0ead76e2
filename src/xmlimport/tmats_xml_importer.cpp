// src/xmlimport/tmats_xml_importer.cpp: the import driver, the refusal of hostile files and the G group.
#include "xmlimport/tmats_xml_importer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/temporary_name.h"
#include "platform/text_codec.h"
#include "platform/text_format.h"
#include "toolkit/guarded_file.h"
#include "toolkit/tmats_xml_marks.h"

namespace vexa {

namespace {

constexpr const char* kLoadCaption = "Error loading XML File";

// The text of an element is kept in the element itself rather than in a node of its own: that halves
// the nodes of a TMATS XML document, whose elements mostly hold one value each.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_embed_pcdata;

// Memory from pugixml's allocator: a document takes it over, parses it in place and frees it itself,
// so that the text of a file is held once.
class ParseBuffer {
public:
    ParseBuffer() = default;
    explicit ParseBuffer(size_t size)
        : data_(static_cast<char*>(pugi::get_memory_allocation_function()(size > 0 ? size : 1))),
          size_(data_ != nullptr ? size : 0)
    {
    }
    ~ParseBuffer() { Free(); }
    ParseBuffer(const ParseBuffer&) = delete;
    ParseBuffer& operator=(const ParseBuffer&) = delete;
    ParseBuffer& operator=(ParseBuffer&& other) noexcept
    {
        if (this != &other) {
            Free();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    /// Takes over |data| (|size| bytes from pugixml's allocator).
    static ParseBuffer Adopt(char* data, size_t size)
    {
        ParseBuffer buffer;
        buffer.data_ = data;
        buffer.size_ = data != nullptr ? size : 0;
        return buffer;
    }
    ParseBuffer(ParseBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
    {
    }
    /// A copy of |text|; empty (Data() null) when no memory was had.
    static ParseBuffer CopyOf(std::string_view text)
    {
        ParseBuffer buffer(text.size());
        if (buffer.data_ != nullptr && !text.empty())
            std::memcpy(buffer.data_, text.data(), text.size());
        return buffer;
    }
    [[nodiscard]] char* Data() const { return data_; }
    [[nodiscard]] std::string_view View() const { return {data_ != nullptr ? data_ : "", size_}; }
    void SetSize(size_t size) { size_ = std::min(size, size_); }
    /// Hands the memory over (to the document).
    char* Release()
    {
        size_ = 0;
        return std::exchange(data_, nullptr);
    }

private:
    void Free()
    {
        if (data_ != nullptr)
            pugi::get_memory_deallocation_function()(data_);
        data_ = nullptr;
        size_ = 0;
    }
    char* data_ = nullptr;
    size_t size_ = 0;
};

// Puts |text| in the place of |buffer|'s content, the old content freed before the copy is made.
bool ReplaceBuffer(ParseBuffer& buffer, std::string& text, std::string& reason)
{
    buffer = ParseBuffer();
    buffer = ParseBuffer::CopyOf(text);
    std::string().swap(text);
    if (buffer.Data() == nullptr) {
        reason = "out of memory";
        return false;
    }
    return true;
}

bool Contains(std::string_view bytes, std::string_view what)
{
    return bytes.find(what) != std::string_view::npos;
}

// The deepest element nesting under |document|, walked without recursion; stops counting at |limit|.
int NestingDepth(const pugi::xml_document& document, int limit)
{
    int deepest = 0;
    int depth = 0;
    pugi::xml_node node = document.first_child();
    while (node) {
        if (node.first_child()) {
            node = node.first_child();
            if (++depth > deepest)
                deepest = depth;
            if (deepest > limit)
                return deepest;
            continue;
        }
        while (node && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (node)
            node = node.next_sibling();
    }
    return deepest + 1;
}

// The data source types of the G group.
constexpr XmlImportPairs kSourceTypes = {{"RF", "RF"}, {"Tape", "TAP"}, {"Storage", "STO"}, {"Other", "OTH"}};
constexpr XmlImportPairs kYesNo = {{"Yes", "Y"}, {"No", "N"}};
// Both spellings of "confidential": the older schema has the misspelt one.
constexpr XmlImportPairs kSecurity = {{"Unclassified", "U"}, {"Confidental", "C"}, {"Confidential", "C"},
                                    {"Secret", "S"},       {"Top Secret", "T"},  {"Other", "O"}};

// The UTF-8 form of UTF-16 text |bytes| after its byte-order mark; false when a unit is cut short or a
// surrogate is unpaired.
bool Utf16ToUtf8(std::string_view bytes, bool bigEndian, std::string& out)
{
    if (bytes.size() % 2 != 0)
        return false;
    out.clear();
    out.reserve(bytes.size());
    const auto unit = [&](size_t at) {
        const auto b0 = static_cast<unsigned char>(bytes[at]);
        const auto b1 = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? static_cast<char32_t>((b0 << 8) | b1) : static_cast<char32_t>((b1 << 8) | b0);
    };
    for (size_t at = 2; at < bytes.size(); at += 2) {
        char32_t c = unit(at);
        if (c >= 0xDC00 && c <= 0xDFFF)
            return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (at + 3 >= bytes.size())
                return false;
            const char32_t low = unit(at + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            at += 2;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return true;
}

// |bytes| with each character reference to NUL ("&#0;", "&#x00;") made one to U+FFFD: the parser
// would end the value at the NUL. References inside CDATA sections, comments and processing
// instructions are text, not references, and stay. Empty when there is none.
std::string WithoutNulReferences(std::string_view bytes)
{
    std::string out;
    size_t copied = 0;
    for (size_t at = 0; at < bytes.size();) {
        const size_t next = bytes.find_first_of("<&", at);
        if (next == std::string_view::npos)
            break;
        at = next;
        if (bytes[at] == '<') {
            const auto skipTo = [&](std::string_view open, std::string_view close) {
                if (bytes.substr(at, open.size()) != open)
                    return false;
                const size_t end = bytes.find(close, at + open.size());
                at = end == std::string_view::npos ? bytes.size() : end + close.size();
                return true;
            };
            if (!skipTo("<![CDATA[", "]]>") && !skipTo("<!--", "-->") && !skipTo("<?", "?>"))
                ++at;
            continue;
        }
        // "&#" then decimal digits or "x" and hexadecimal digits, every one of them 0, then ';'.
        size_t digits = at + 2;
        if (bytes.substr(at, 2) != "&#") {
            ++at;
            continue;
        }
        if (digits < bytes.size() && bytes[digits] == 'x')
            ++digits;
        size_t end = digits;
        while (end < bytes.size() && bytes[end] == '0')
            ++end;
        if (end == digits || end >= bytes.size() || bytes[end] != ';') {
            at = digits;
            continue;
        }
        out.append(bytes.substr(copied, at - copied)).append("&#xFFFD;");
        at = copied = end + 1;
    }
    if (copied > 0)
        out.append(bytes.substr(copied));
    return out;
}

// The element that holds |node| (itself when it is one), as "<Name>".
std::string ElementTag(pugi::xml_node node)
{
    while (node && node.type() != pugi::node_element)
        node = node.parent();
    return node ? std::string("<") + node.name() + ">" : std::string("<>");
}

}  // namespace

bool TmatsXmlImporter::ParseXml(std::string_view bytes, pugi::xml_document& document, std::string& reason)
{
    document.reset();
    if (bytes.size() > static_cast<size_t>(kMaxXmlImportBytes)) {
        reason = FormatText("the file is larger than %lld MB", kMaxXmlImportBytes / (1024 * 1024));
        return false;
    }
    ParseBuffer buffer = ParseBuffer::CopyOf(bytes);
    if (buffer.Data() == nullptr) {
        reason = "out of memory";
        return false;
    }
    const size_t size = bytes.size();
    return ParseOwnedXml(buffer.Release(), size, document, reason);
}

bool TmatsXmlImporter::ParseOwnedXml(char* data, size_t dataSize, pugi::xml_document& document, std::string& reason)
{
    ParseBuffer buffer = ParseBuffer::Adopt(data, dataSize);
    document.reset();
    std::string_view bytes = buffer.View();
    if (bytes.size() > static_cast<size_t>(kMaxXmlImportBytes)) {
        reason = FormatText("the file is larger than %lld MB", kMaxXmlImportBytes / (1024 * 1024));
        return false;
    }
    // A UTF-16 file with its byte-order mark is read as its UTF-8 text, and then checked as any other.
    bool decoded = false;
    const bool littleEndian = bytes.starts_with("\xFF\xFE") && !bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4));
    if (littleEndian || bytes.starts_with("\xFE\xFF")) {
        std::string utf8;
        if (!Utf16ToUtf8(bytes, !littleEndian, utf8)) {
            reason = "the file's UTF-16 text is cut short or holds an unpaired surrogate";
            return false;
        }
        if (!ReplaceBuffer(buffer, utf8, reason))
            return false;
        bytes = buffer.View();
        decoded = true;
    }
    if (static_cast<long long>(bytes.size()) > kXmlImportPlainBytes &&
        static_cast<long long>(std::count(bytes.begin(), bytes.end(), '<')) >
            static_cast<long long>(bytes.size()) / kMinXmlBytesPerTag) {
        reason = FormatText("the file holds more markup than a TMATS XML file of its size (more than one '<' in %lld "
                            "bytes)",
                            kMinXmlBytesPerTag);
        return false;
    }
    // UTF-16 without a byte-order mark and UTF-32 hold NUL bytes; a DOCTYPE could declare entities or
    // name outside files. Neither is read: the check on the bytes needs an 8-bit encoding or UTF-16 read as above.
    if (Contains(bytes, std::string_view("\0", 1))) {
        reason = "the file holds NUL bytes (only UTF-8, UTF-16 with a byte-order mark and 8-bit encodings are read)";
        return false;
    }
    if (Contains(bytes, "<!DOCTYPE") || Contains(bytes, "<!doctype") || Contains(bytes, "<!ENTITY")) {
        reason = "the file has a document type declaration (DOCTYPE), which is not accepted";
        return false;
    }
    const pugi::xml_encoding encoding = decoded ? pugi::encoding_utf8 : pugi::encoding_auto;
    if (std::string withoutNul = WithoutNulReferences(bytes); !withoutNul.empty()) {
        if (!ReplaceBuffer(buffer, withoutNul, reason))
            return false;
        bytes = buffer.View();
    }
    // Parsed in place: the document keeps the buffer (also when the parse fails) and frees it.
    const size_t size = bytes.size();
    const pugi::xml_parse_result result = document.load_buffer_inplace_own(buffer.Release(), size, kParseOptions, encoding);
    if (!result) {
        reason = FormatText("%s (offset %lld)", result.description(), static_cast<long long>(result.offset));
        document.reset();
        return false;
    }
    if (!document.document_element() || std::string_view(document.document_element().name()) != "Tmats") {
        reason = "the root element is not Tmats";
        document.reset();
        return false;
    }
    if (NestingDepth(document, kMaxXmlImportDepth) > kMaxXmlImportDepth) {
        reason = FormatText("the elements are nested more than %d deep", kMaxXmlImportDepth);
        document.reset();
        return false;
    }
    return true;
}

XmlImportOutcome TmatsXmlImporter::Convert(UserInteraction* ui, const std::string& xmlPath,
                                           const std::string& tmatsPath, const XmlImportProgress& progress,
                                           bool backup)
{
    const auto refuse = [&](const std::string& reason) {
        (void)ShowMessage(ui, kLoadCaption,
                          FormatText("Unable to load xml data from: '%s'\n\nReason: %s", xmlPath.c_str(), reason.c_str()),
                          kButtonsOk | kIconExclamation);
        return XmlImportOutcome::Refused;
    };
    std::error_code error;
    const auto size = std::filesystem::file_size(xmlPath, error);
    if (error)
        return refuse(error.message());
    if (size > static_cast<std::uintmax_t>(limits_.xmlBytes))
        return refuse(FormatText("the file is larger than %s", TmatsXmlSizeText(limits_.xmlBytes).c_str()));
    // Read straight into the buffer the document is parsed in: the file's text is held once.
    ParseBuffer buffer(static_cast<size_t>(size));
    if (buffer.Data() == nullptr)
        return refuse("out of memory");
    {
        std::ifstream in(xmlPath, std::ios::binary);
        if (!in)
            return refuse(std::strerror(errno != 0 ? errno : EIO));
        in.read(buffer.Data(), static_cast<std::streamsize>(size));
        buffer.SetSize(static_cast<size_t>(in.gcount()));
    }
    pugi::xml_document document;
    std::string reason;
    const size_t read = buffer.View().size();
    if (!ParseOwnedXml(buffer.Release(), read, document, reason))
        return refuse(reason);

    progress_ = progress;
    std::string text;
    const bool converted = ConvertDocument(document.document_element(), text);
    document.reset();  // the text is made: the document is no longer needed
    if (!converted)
        return XmlImportOutcome::Cancelled;
    if (TooLarge()) {
        (void)ShowMessage(ui, kXmlImportCaption,
                          FormatText("The TMATS file made from '%s' would be larger than %s; it is not written.",
                                     xmlPath.c_str(), TmatsXmlSizeText(limits_.importTmatsBytes).c_str()),
                          kButtonsOk | kIconExclamation);
        return XmlImportOutcome::NotWritten;
    }

    // Written whole to a temporary file first, so that a failure leaves any old file as it was.
    const std::string temporary = TemporaryNameBeside(tmatsPath, ".tmp");
    const auto fail = [&](const std::string& why) {
        std::remove(temporary.c_str());
        (void)ShowMessage(ui, kXmlImportCaption,
                          FormatText("Unable to write the TMATS file '%s'.\n\nReason: %s", tmatsPath.c_str(), why.c_str()),
                          kButtonsOk | kIconExclamation);
        return XmlImportOutcome::NotWritten;
    };
    if (tmatsPath.empty())
        return fail("no file name");
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return fail(std::strerror(errno));
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int savedErrno = errno;
    if (std::fclose(file) != 0)
        written = false;
    if (!written)
        return fail(std::strerror(savedErrno != 0 ? savedErrno : EIO));
    if (backup && std::filesystem::exists(tmatsPath, error) && !MakeBackupFile(ui, tmatsPath)) {
        std::remove(temporary.c_str());
        return XmlImportOutcome::NotWritten;
    }
    std::filesystem::rename(temporary, tmatsPath, error);
    if (error)
        return fail(error.message());
    return XmlImportOutcome::Written;
}

bool TmatsXmlImporter::Progress(const std::string& text)
{
    if (progress_ && !stopped_ && !progress_(text))
        stopped_ = true;
    return !stopped_;
}

void TmatsXmlImporter::Warn(const std::string& text)
{
    warnings_.push_back(text);
    (void)Progress(text);
}

bool TmatsXmlImporter::ConvertDocument(pugi::xml_node root, std::string& text)
{
    // Each conversion starts from the defaults: nothing of an earlier file carries over.
    year_ = 2011;
    editionNamed_ = false;
    stopped_ = false;
    root_ = root;
    out_ = TmatsCommandWriter();
    out_.SetLimit(static_cast<size_t>(limits_.importTmatsBytes));
    sourceNames_.clear();
    sourceTypes_.clear();
    channelSources_.clear();
    warnings_.clear();
    madeSubframes_.clear();
    unstatedLocations_.clear();
    partlyStatedLocations_.clear();

    WriteGGroup();
    // Each DataSource element is converted from its own content, also when two carry the same name.
    std::vector<XmlNodes> sources;
    for (pugi::xml_node source : SelectPath(root_, "DataSource"))
        sources.push_back(XmlNodes{source});
    int number = 1;
    for (size_t i = 0; i < sources.size() && !stopped_; ++i)
        if (EqualsNoCase(sourceTypes_[i], "RF"))
            WriteTGroup(sources[i][0], sourceNames_[i], number++);
    number = 1;
    for (size_t i = 0; i < sources.size() && !stopped_; ++i) {
        // A tape or storage source, or a source of another type (not RF) that holds recorder attributes.
        const bool recorder = EqualsNoCase(sourceTypes_[i], "TAP") || EqualsNoCase(sourceTypes_[i], "STO") ||
                              (!EqualsNoCase(sourceTypes_[i], "RF") &&
                               (sources[i][0].child("RecorderReproducerAttributes") ||
                                sources[i][0].child("TapeStorageAttributes")));
        if (recorder)
            WriteRGroup(sources[i][0], sourceNames_[i], number++);
    }
    number = 1;
    for (size_t i = 0; i < sources.size() && !stopped_; ++i)
        if (WriteMGroup(sources[i][0], sourceNames_[i], number))
            ++number;
    const auto each = [&](auto&& write) {
        int counter = 1;
        for (const XmlNodes& source : sources)
            if (!stopped_)
                write(source, counter);
    };
    each([&](const XmlNodes& source, int& counter) { WritePGroup(source, counter); });
    each([&](const XmlNodes& source, int& counter) { WriteDGroup(source, counter); });
    WarnUnstatedLocations();
    WarnPartlyStatedLocations();
    each([&](const XmlNodes& source, int& counter) { WriteBGroup(source, counter); });
    each([&](const XmlNodes& source, int& counter) { WriteAGroup(source, counter); });
    each([&](const XmlNodes& source, int& counter) { WriteSGroup(source, counter); });
    int conversions = 1;
    for (size_t i = 0; i < sources.size() && !stopped_; ++i) {
        WriteCGroup(FirstPath(sources[i], "MultiplexModulationGroup/DataConversionAttributes"), conversions);
        // Every data link's conversions: the export writes them with the link whose measurements name them.
        for (pugi::xml_node link : SelectPath(sources[i], "DataLink/DataConversionAttributes"))
            WriteCGroup(link, conversions);
        if (FirstPath(sources[i], "VendorSpecificAttributes") && !channelSources_[i]) {
            Warn(FormatText("WARNING: <VendorSpecificAttributes> element (TMATS V Group) detected for data source '%s'.",
                            sourceNames_[i].c_str()));
            Warn("WARNING: This is not suported by this software. No TMATS V-Group definition will be created.");
        }
    }
    if (!stopped_)
        WriteHGroup();
    if (!stopped_)
        WarnUnmappableCharacters();
    if (out_.SemicolonCount() > 0) {
        std::string codes;
        for (const std::string& code : out_.SemicolonCodes())
            codes += (codes.empty() ? "" : ", ") + code;
        Warn(FormatText("WARNING: %lld ';' inside values written as ',' (a ';' ends a TMATS command): %s.",
                        out_.SemicolonCount(), codes.c_str()));
    }
    text = out_.TakeText();
    root_ = pugi::xml_node();
    return !stopped_;
}

// A TMATS file is Windows-1252: a character of the XML file it cannot hold is written as '?'. Each is
// named with the element that holds it (a NUL, which no value can hold, comes as U+FFFD).
void TmatsXmlImporter::WarnUnmappableCharacters()
{
    constexpr size_t kNamed = 20;
    long long count = 0;
    std::string named;
    const auto check = [&](std::string_view value, pugi::xml_node holder, const char* attribute) {
        for (const std::string& character : Cp1252UnmappableCharacters(value)) {
            if (++count > static_cast<long long>(kNamed))
                continue;
            named += (count == 1 ? "" : ", ") + character;
            if (character == "U+FFFD")
                named += " (a character no value can hold, such as &#0;)";
            named += " in " + ElementTag(holder);
            if (attribute != nullptr)
                named += FormatText(" (attribute %s)", attribute);
        }
    };
    // Every text and attribute value (pugixml walks the tree without recursion).
    struct Walker : pugi::xml_tree_walker {
        explicit Walker(decltype(check)& each) : check_(each) {}
        bool for_each(pugi::xml_node& node) override
        {
            // An element keeps its first text itself (parse_embed_pcdata).
            if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata ||
                node.type() == pugi::node_element)
                check_(node.value(), node, nullptr);
            for (pugi::xml_attribute attribute : node.attributes())
                check_(attribute.value(), node, attribute.name());
            return true;
        }
        decltype(check)& check_;
    } walker(check);
    check(root_.value(), root_, nullptr);
    for (pugi::xml_attribute attribute : root_.attributes())
        check(attribute.value(), root_, attribute.name());
    root_.traverse(walker);
    if (count == 0)
        return;
    std::string text = FormatText("WARNING: %lld %s that a TMATS file (Windows-1252) cannot hold %s written as '?': %s",
                                  count, count == 1 ? "character" : "characters", count == 1 ? "is" : "are",
                                  named.c_str());
    if (count > static_cast<long long>(kNamed))
        text += FormatText(" and %lld more", count - static_cast<long long>(kNamed));
    Warn(text + ".");
}

// The H group's element holds its commands as TMATS text. Only commands of the H group are written: a
// command of another group would be taken for part of that group.
void TmatsXmlImporter::WriteHGroup()
{
    long long others = 0;
    for (pugi::xml_node hardware : SelectPath(root_, "AirborneHardwareAttributes")) {
        if (!Progress("Creating TMATS 'H' group..."))
            return;
        const std::string text = ElementText(hardware);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find(';', start);
            if (end == std::string::npos)
                end = text.size();
            std::string_view command = std::string_view(text).substr(start, end - start);
            start = end + 1;
            while (!command.empty() && (command.front() == ' ' || command.front() == '\t' || command.front() == '\r' ||
                                        command.front() == '\n'))
                command.remove_prefix(1);
            if (command.empty())
                continue;
            const size_t colon = command.find(':');
            if (command.size() < 3 || (command[0] != 'H' && command[0] != 'h') || command[1] != '\\' ||
                colon == std::string_view::npos || colon < 3) {
                ++others;
                continue;
            }
            // A command with an empty value is a command still.
            out_.WriteKeepingEmpty("H", command.substr(2, colon - 2), command.substr(colon + 1));
        }
    }
    if (others > 0)
        Warn(FormatText("WARNING: %lld texts in <AirborneHardwareAttributes> are no TMATS H group commands; they "
                        "are left out.",
                        others));
}

// The data sources the export wrote for the M groups of recorder channels carry its mark (a vendor element
// no V group is written as); each holds nothing else but the M group and the data links it names, and a
// recorder channel names it as its data source (DataSourceID). It is no data source of the G group. Every
// other data source is one, whatever it holds: a data source of type Other with an M group alone is as
// much a G source as any. A name that two data sources carry stays a data source.
void TmatsXmlImporter::MarkChannelSources(const XmlNodes& sources)
{
    channelSources_.assign(sources.size(), false);
    std::map<std::string, int> names;
    for (const std::string& name : sourceNames_)
        ++names[name];
    std::set<std::string> channels;
    for (const pugi::xml_node source : sources)
        for (const char* recorder : {"RecorderReproducerAttributes", "TapeStorageAttributes"})
            for (const pugi::xml_node channel : SelectPath(source.child(recorder), "Data"))
                if (std::string id = PathText(channel, "DataSourceID"); !id.empty())
                    channels.insert(std::move(id));
    const auto marked = [](const pugi::xml_node child) {
        return std::string_view(child.name()) == "VendorSpecificAttributes" &&
               std::string_view(child.attribute("Vendor").value()) == kXmlChannelSourceVendor &&
               child.child(kXmlChannelSourceMark);
    };
    std::string named;
    for (size_t n = 0; n < sources.size(); ++n) {
        const std::string& name = sourceNames_[n];
        if (name.empty() || names[name] != 1 || channels.count(name) == 0 || sourceTypes_[n] != "OTH" ||
            !sources[n].child("MultiplexModulationGroup"))
            continue;
        bool mark = false;
        bool other = false;
        for (const pugi::xml_node child : sources[n].children()) {
            if (child.type() != pugi::node_element)
                continue;
            const std::string_view element = child.name();
            if (marked(child))
                mark = true;
            else if (element != "MultiplexModulationGroup" && element != "DataLink")
                other = true;
        }
        if (!mark || other)
            continue;
        channelSources_[n] = true;
        named += (named.empty() ? "'" : ", '") + name + "'";
    }
    if (!named.empty())
        Warn(FormatText("Data source(s) %s hold only the Multiplex/Modulation group of a recorder channel that names "
                        "them as its data source: each is written as an M group, not as a data source of the G group.",
                        named.c_str()));
}

void TmatsXmlImporter::SetYearFromRevision(const std::string& text)
{
    std::string_view number = text;
    while (!number.empty() && (number.front() == ' ' || number.front() == '\t'))
        number.remove_prefix(1);
    if (number.size() > 4 && EqualsNoCase(number.substr(0, 4), "106-"))
        number.remove_prefix(4);
    bool digits = false;
    const long long v = LeadingInteger(number, &digits);
    if (digits && v >= 0 && v <= 95)
        year_ = static_cast<int>(2000 + v);
    else if (digits && v >= 96 && v <= 99)
        year_ = static_cast<int>(1900 + v);
    else if (digits && v >= 1990 && v <= 2099)
        year_ = static_cast<int>(v);
    else
        Warn(FormatText("WARNING: RevisionLevel '%s' names no IRIG 106 edition; the %d forms are read.", text.c_str(),
                        year_));
}

void TmatsXmlImporter::WriteGGroup()
{
    const char* g = "G";
    (void)Progress("Creating TMATS 'G' group...");
    out_.Write(g, "PN", PathText(root_, "ProgramName"));
    out_.Write(g, "TA", PathText(root_, "TestItem"));
    if (pugi::xml_node revision = root_.child("RevisionLevel")) {
        const std::string text = ElementText(revision);
        out_.Write(g, "106", text);
        SetYearFromRevision(text);
        editionNamed_ = true;
    }
    (void)Progress(FormatText("IRIG 106 version: %d", year_));
    out_.Write(g, "OD", XmlDateToTmats(PathText(root_, "OriginationDate")));
    out_.Write(g, "RN", PathText(root_, "Revision/Number"));
    out_.Write(g, "RD", XmlDateToTmats(PathText(root_, "Revision/Date")));
    out_.Write(g, "UN", PathText(root_, "Update/Number"));
    out_.Write(g, "UD", XmlDateToTmats(PathText(root_, "Update/Date")));
    out_.Write(g, "TN", PathText(root_, "TestNumber"));

    // Each contact's values come from its own element, so a missing child leaves a gap, not a shift.
    const XmlNodes contacts = SelectPath(root_, "PointOfContact");
    out_.WriteCount(g, "POC\\N", static_cast<long long>(contacts.size()));
    for (size_t n = 0; n < contacts.size(); ++n) {
        const long long i = static_cast<long long>(n) + 1;
        out_.Write(g, Code("POC1-%d", {i}), PathText(contacts[n], "Name"));
        out_.Write(g, Code("POC2-%d", {i}), PathText(contacts[n], "Agency"));
        out_.Write(g, Code("POC3-%d", {i}), PathText(contacts[n], "Address"));
        out_.Write(g, Code("POC4-%d", {i}), PathText(contacts[n], "Telephone"));
    }

    const XmlNodes sources = SelectPath(root_, "DataSource");
    for (const pugi::xml_node source : sources) {
        sourceNames_.push_back(AttributeText(source, "Name"));
        sourceTypes_.push_back(MapXmlEnumeration(AttributeText(source, "Type", "Other"), kSourceTypes));
    }
    MarkChannelSources(sources);
    const long long listed = std::count(channelSources_.begin(), channelSources_.end(), false);
    if (listed > 0) {
        out_.WriteCount(g, "DSI\\N", listed);
        long long i = 0;
        for (size_t n = 0; n < sources.size(); ++n) {
            if (channelSources_[n])
                continue;
            ++i;
            out_.Write(g, Code("DSI-%d", {i}), sourceNames_[n]);
            out_.Write(g, Code("DST-%d", {i}), sourceTypes_[n]);
        }
    }
    out_.Write(g, "TI1", PathText(root_, "TestInformation/Duration"));
    out_.Write(g, "TI2", MapXmlEnumeration(PathText(root_, "TestInformation/PreTestRequirement"), kYesNo));
    out_.Write(g, "TI3", MapXmlEnumeration(PathText(root_, "TestInformation/PostTestRequirement"), kYesNo));
    out_.Write(g, "SC", MapXmlEnumeration(PathText(root_, "SecurityClassification"), kSecurity));
    out_.Write(g, "COM", PathText(root_, "Comments"));
}

}  // namespace vexa
