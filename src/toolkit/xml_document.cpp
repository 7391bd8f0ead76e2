// src/toolkit/xml_document.cpp: XmlDocument over pugixml.
#include "toolkit/xml_document.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "platform/text_codec.h"
#include "platform/text_format.h"
#include "toolkit/guarded_file.h"

namespace vexa {

namespace {

// True when |path| may be opened for reading (errno says why not).
bool IsReadable(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Only the five entities of XML and character references are expanded; a DOCTYPE is skipped, never
// loaded. Whitespace between elements is dropped. Line ends are kept as they are, so that a CR of a
// text (written unescaped by the saver) reads back as a CR.
constexpr unsigned kParseOptions = pugi::parse_default & ~pugi::parse_eol;

bool EqualNoCaseAscii(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

void AppendEscaped(std::string& out, std::string_view text, bool attribute)
{
    for (char ch : text) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        default:
            if (byte < 0x20 && ch != '\t' && ch != '\n' && ch != '\r')
                out += FormatText("&#%u;", static_cast<unsigned>(byte));
            else if (attribute && (ch == '\t' || ch == '\n' || ch == '\r'))
                out += FormatText("&#%u;", static_cast<unsigned>(byte));
            else if (ch == '\r')
                out += "&#13;";
            else
                out += ch;
        }
    }
}

}  // namespace

std::string ToXmlText(std::string_view text) { return Cp1252ToUtf8(text); }
std::string FromXmlText(std::string_view text) { return Utf8ToCp1252(text); }

XmlVariables& XmlVariables::Text(const char* name, std::string_view value)
{
    set_.set(name, ToXmlText(value).c_str());
    return *this;
}

XmlVariables& XmlVariables::Number(const char* name, double value)
{
    set_.set(name, value);
    return *this;
}

bool IsXmlName(std::string_view name)
{
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(name[i]);
        const bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_' || ch == ':' || ch >= 0x80;
        const bool other = (ch >= '0' && ch <= '9') || ch == '-' || ch == '.';
        if (!letter && !(other && i > 0))
            return false;
    }
    return true;
}

void XmlFragment::OpenTag(std::string_view name, const std::vector<std::pair<std::string, std::string>>& attributes)
{
    if (!IsXmlName(name))
        valid_ = false;
    text_ += '\n';
    text_.append(open_.size() + 1, '\t');
    text_ += '<';
    text_ += ToXmlText(name);
    for (const auto& [attribute, value] : attributes) {
        if (!IsXmlName(attribute))
            valid_ = false;
        text_ += ' ';
        text_ += ToXmlText(attribute);
        text_ += "=\"";
        AppendEscaped(text_, ToXmlText(value), true);
        text_ += '"';
    }
    text_ += '>';
}

void XmlFragment::Begin(std::string_view name, const std::vector<std::pair<std::string, std::string>>& attributes)
{
    OpenTag(name, attributes);
    open_.emplace_back(name);
}

void XmlFragment::AddText(std::string_view name, std::string_view value,
                          const std::vector<std::pair<std::string, std::string>>& attributes)
{
    if (value.empty())
        return;
    OpenTag(name, attributes);
    AppendEscaped(text_, ToXmlText(value), false);
    text_ += "</";
    text_ += ToXmlText(name);
    text_ += '>';
}

void XmlFragment::End()
{
    if (open_.empty())
        return;
    text_ += '\n';
    text_.append(open_.size(), '\t');
    text_ += "</";
    text_ += ToXmlText(open_.back());
    text_ += '>';
    open_.pop_back();
}

void XmlFragment::Clear()
{
    text_.clear();
    open_.clear();
    valid_ = true;
}

XmlDocument::~XmlDocument()
{
    std::string reason;
    if (!SaveIfModified(&reason))
        (void)ShowMessage(ui_, caption_.empty() ? "Error saving XML File" : caption_,
                          FormatText("Unable to save xml data to: '%s'\n\nReason: %s", fileName_.c_str(), reason.c_str()),
                          kButtonsOk | kIconExclamation);
}

bool XmlDocument::Load(UserInteraction* ui, const std::string& path, std::string_view caption, std::string_view rootName)
{
    (void)SaveIfModified();
    document_.reset();
    fileName_.clear();
    modified_ = false;
    ui_ = ui;
    caption_ = caption.empty() ? "Error loading XML File" : std::string(caption);

    std::error_code error;
    const bool exists = std::filesystem::exists(path, error);
    const auto size = exists ? std::filesystem::file_size(path, error) : 0;
    std::string reason;
    if (!exists || (!error && size == 0)) {
        Reset(path, rootName);
        return true;
    }
    // A folder, or a device or pipe that a read would wait on, is no file of XML data.
    if (std::filesystem::is_directory(path, error))
        reason = "It is a folder.";
    else if (!std::filesystem::is_regular_file(path, error))
        reason = "It is not a regular file.";
    else if (!IsReadable(path))
        reason = std::strerror(errno);  // a file there that may not be read is not one "not found"
    else if (const pugi::xml_parse_result result = document_.load_file(path.c_str(), kParseOptions, pugi::encoding_auto);
             !result)
        reason = FormatText("%s (offset %lld)", result.description(), static_cast<long long>(result.offset));
    else if (!document_.document_element() || ToXmlText(rootName) != document_.document_element().name())
        reason = FormatText("the root element is not %.*s", static_cast<int>(rootName.size()), rootName.data());
    if (!reason.empty()) {
        document_.reset();
        (void)ShowMessage(ui, caption_, FormatText("Unable to load xml data from: '%s'\n\nReason: %s", path.c_str(), reason.c_str()),
                          kButtonsOk | kIconExclamation);
        return false;
    }
    fileName_ = path;
    return true;
}

void XmlDocument::Reset(const std::string& path, std::string_view rootName)
{
    document_.reset();
    document_.append_child(ToXmlText(rootName).c_str());
    fileName_ = path;
    modified_ = false;
}

bool XmlDocument::LoadText(std::string_view text, std::string* reason)
{
    document_.reset();
    modified_ = false;
    const pugi::xml_parse_result result = document_.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_auto);
    if (!result || !document_.document_element()) {
        if (reason)
            *reason = result ? "no root element" : result.description();
        document_.reset();
        return false;
    }
    return true;
}

std::string XmlDocument::ToText() const
{
    std::ostringstream out;
    document_.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

bool XmlDocument::Save(std::string* reason)
{
    if (fileName_.empty() || !IsLoaded()) {
        if (reason)
            *reason = "no file name";
        return false;
    }
    if (!ReplaceUserFile(fileName_, ToText(), reason))
        return false;
    modified_ = false;
    return true;
}

bool XmlDocument::SaveIfModified(std::string* reason)
{
    if (fileName_.empty() || !modified_)
        return true;
    return Save(reason);
}

pugi::xpath_node_set XmlDocument::Select(std::string_view expression, XmlVariables* variables, pugi::xml_node context) const
{
    try {
        const pugi::xpath_query query(ToXmlText(expression).c_str(), variables ? variables->Set() : nullptr);
        return query.evaluate_node_set(context ? context : pugi::xml_node(document_));
    } catch (const pugi::xpath_exception&) {
        return {};
    }
}

pugi::xml_node XmlDocument::SelectNode(std::string_view expression, XmlVariables* variables, pugi::xml_node context) const
{
    try {
        const pugi::xpath_query query(ToXmlText(expression).c_str(), variables ? variables->Set() : nullptr);
        return query.evaluate_node(context ? context : pugi::xml_node(document_)).node();
    } catch (const pugi::xpath_exception&) {
        return {};
    }
}

pugi::xml_node XmlDocument::AppendXmlText(std::string_view fragment, pugi::xml_node parent)
{
    if (fragment.empty())
        return {};
    if (!parent)
        parent = Root();
    if (!parent)
        return {};
    pugi::xml_document scratch;
    if (!scratch.load_buffer(fragment.data(), fragment.size(), kParseOptions, pugi::encoding_utf8))
        return {};
    const pugi::xml_node element = scratch.document_element();
    if (!element)
        return {};
    pugi::xml_node added = parent.append_copy(element);
    if (added)
        modified_ = true;
    return added;
}

bool XmlDocument::RemoveNode(pugi::xml_node node)
{
    if (!node || node == Root() || !node.parent())
        return false;
    if (!node.parent().remove_child(node))
        return false;
    modified_ = true;
    return true;
}

int XmlDocument::RemoveNodes(std::string_view expression, XmlVariables* variables)
{
    int removed = 0;
    for (const pugi::xpath_node& found : Select(expression, variables))
        if (RemoveNode(found.node()))
            ++removed;
    return removed;
}

void XmlDocument::RemoveAllRecords()
{
    pugi::xml_node root = Root();
    if (!root)
        return;
    while (root.first_child()) {
        root.remove_child(root.first_child());
        modified_ = true;
    }
}

bool XmlDocument::SetText(pugi::xml_node element, std::string_view text)
{
    if (!element || element.type() != pugi::node_element)
        return false;
    element.text().set(ToXmlText(text).c_str());
    modified_ = true;
    return true;
}

bool XmlDocument::SetAttribute(pugi::xml_node element, std::string_view name, std::string_view value)
{
    if (!element || element.type() != pugi::node_element || !IsXmlName(name))
        return false;
    const std::string utf8Name = ToXmlText(name);
    for (pugi::xml_attribute attribute : element.attributes())
        if (EqualNoCaseAscii(attribute.name(), utf8Name)) {
            attribute.set_value(ToXmlText(value).c_str());
            modified_ = true;
            return true;
        }
    element.append_attribute(utf8Name.c_str()).set_value(ToXmlText(value).c_str());
    modified_ = true;
    return true;
}

std::string XmlDocument::NodeText(pugi::xml_node node)
{
    if (!node || node.type() != pugi::node_element)
        return {};
    // A document parsed with parse_embed_pcdata keeps an element's first text in the element itself.
    std::string text = node.value();
    for (pugi::xml_node child = node.first_child(); child;) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata ||
            child.type() == pugi::node_element)
            text += child.value();
        if (child.first_child()) {
            child = child.first_child();
            continue;
        }
        while (child && child != node && !child.next_sibling())
            child = child.parent();
        if (!child || child == node)
            break;
        child = child.next_sibling();
    }
    return FromXmlText(text);
}

std::string XmlDocument::GetAttribute(pugi::xml_node node, std::string_view name, std::string_view defaultValue)
{
    if (node) {
        const std::string utf8Name = ToXmlText(name);
        for (pugi::xml_attribute attribute : node.attributes())
            if (EqualNoCaseAscii(attribute.name(), utf8Name))
                return FromXmlText(attribute.value());
    }
    return std::string(defaultValue);
}

}  // namespace vexa
