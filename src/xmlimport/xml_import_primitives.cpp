// src/xmlimport/xml_import_primitives.cpp: conversions, element walks and the command writer of the
// TMATS XML import.
#include "xmlimport/xml_import_primitives.h"

#include <array>

#include "toolkit/text_conversions.h"
#include "toolkit/xml_document.h"

namespace vexa {

namespace {

// At most this many distinct codes are named in the warning about replaced ';'.
constexpr size_t kMaxNamedCodes = 20;

// The path's element names.
std::vector<std::string_view> PathNames(std::string_view path)
{
    // The views point into |path|, so the caller's string must outlive the returned list. Empty
    // parts are skipped: "a//b/" gives "a" and "b", and an empty path gives no names at all.
    std::vector<std::string_view> names;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string_view::npos ? path.size() : slash;
        if (end > start)
            names.push_back(path.substr(start, end - start));
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return names;
}

// The type test leaves out text, comments and other non-element nodes. The name is compared whole
// and case-sensitively, so a namespace prefix in the document counts as part of it.
bool NameIs(pugi::xml_node node, std::string_view name)
{
    return node.type() == pugi::node_element && std::string_view(node.name()) == name;
}

// The first element under |node| along |names| from |index| on (depth-first, document order). The
// recursion goes as deep as the path has names, never as deep as the document.
pugi::xml_node FirstAlong(pugi::xml_node node, const std::vector<std::string_view>& names, size_t index)
{
    if (index == names.size())
        return node;
    // A child that matches but lacks the rest of the path is not the end of the search: the loop
    // goes on to its next sibling. For "a/b" under <a/><a><b/></a>, the first <a> yields nothing
    // and the <b> of the second is returned.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (NameIs(child, names[index]))
            if (pugi::xml_node found = FirstAlong(child, names, index + 1))
                return found;
    return {};
}

}  // namespace

const XmlImportPairs kXmlFloatFormats = {{"IEEE 754 Single Precision", "IEEE_32"},
                                         {"IEEE 754 Double Precision", "IEEE_64"},
                                         {"MIL STD 1750A Single Precision", "1750A_32"},
                                         {"MIL STD 1750A Double Precision", "1750A_48"},
                                         {"DEC Single Precision", "DEC_32"},
                                         {"DEC Double Precision", "DEC_64"},
                                         {"DEC G Double Precision", "DEC_64G"},
                                         {"IBM Single Precision", "IBM_32"},
                                         {"IBM Double Precision", "IBM_64"},
                                         {"TI Single Precision", "TI_32"},
                                         {"TI Extended Precision", "TI_40"}};
const XmlImportPairs kXmlTransferOrders = {{"MSB First", "M"}, {"LSB First", "L"}, {"Default", "D"}};

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return EqualNoCase(a, b);
}

// Looks for the first pair whose XML wording matches and returns its code, so "MSB First" becomes
// "M" with kXmlTransferOrders. Text that matches no pair is passed through unchanged, and empty
// text stays empty so that Write() leaves the command out.
std::string MapXmlEnumeration(std::string_view text, XmlImportPairs pairs)
{
    if (text.empty())
        return {};
    for (const XmlImportPair& pair : pairs)
        if (EqualsNoCase(text, pair.xml))
            return pair.code;
    return std::string(text);
}

// Unlike MapXmlEnumeration, empty text also gets a code here: a missing mask means the full word.
// Other text is returned as it stands.
std::string MapFullWordMask(std::string_view text)
{
    if (text.empty() || EqualsNoCase(text, "Full Word"))
        return "FW";
    return std::string(text);
}

// Reorders YYYY-MM-DD into MM-DD-YYYY. Only the length and the two hyphens are tested; text of
// another shape gives an empty string.
std::string XmlDateToTmats(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return {};
    std::string out;
    out.append(text.substr(5, 2)).append("-").append(text.substr(8, 2)).append("-").append(text.substr(0, 4));
    return out;
}

// Turns YYYY-MM-DDTHH:MM:SS into MM-DD-YYYY-HH-MM-SS. Whatever follows the seconds, such as a
// fraction or a time zone, is accepted and dropped without conversion.
std::string XmlDateTimeToTmats(std::string_view text)
{
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return {};
    std::string out = XmlDateToTmats(text.substr(0, 10));
    out.append("-").append(text.substr(11, 2)).append("-").append(text.substr(14, 2)).append("-").append(text.substr(17, 2));
    return out;
}

std::string XmlDateOrDateTimeToTmats(std::string_view text)
{
    // The two forms can't be confused: a date-time needs at least 19 characters and a plain date
    // exactly 10. If neither fits, the result is empty.
    std::string out = XmlDateTimeToTmats(text);
    return out.empty() ? XmlDateToTmats(text) : out;
}

// Reads an optionally signed number after leading blanks and ignores what follows it, so "12 bits"
// gives 12. Without digits the result is 0, and only |digits| tells that from a real zero.
long long LeadingInteger(std::string_view text, bool* digits)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    constexpr long long kLimit = 1000000000;
    long long value = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        any = true;
        // Once the limit is reached, further digits are consumed but not added. The largest value
        // possible here is 999999999 * 10 + 9, which fits long long, and it is cut to kLimit after
        // the loop.
        if (value < kLimit)
            value = value * 10 + (text[i] - '0');
    }
    if (value > kLimit)
        value = kLimit;
    if (digits)
        *digits = any;
    return negative ? -value : value;
}

// Goes down one level per name, replacing the current set with all matching children. An empty
// path returns |starts| itself, and a level without matches leaves the result empty.
XmlNodes SelectPath(const XmlNodes& starts, std::string_view path)
{
    XmlNodes current = starts;
    for (std::string_view name : PathNames(path)) {
        XmlNodes next;
        for (pugi::xml_node node : current)
            for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
                if (NameIs(child, name))
                    next.push_back(child);
        current.swap(next);
    }
    return current;
}

XmlNodes SelectPath(pugi::xml_node start, std::string_view path)
{
    return start ? SelectPath(XmlNodes{start}, path) : XmlNodes{};
}

// Stops at the first full match instead of collecting whole levels as SelectPath does. Null starts
// are skipped, and an empty path returns the first start that isn't null.
pugi::xml_node FirstPath(const XmlNodes& starts, std::string_view path)
{
    const std::vector<std::string_view> names = PathNames(path);
    for (pugi::xml_node start : starts)
        if (pugi::xml_node found = start ? FirstAlong(start, names, 0) : pugi::xml_node())
            return found;
    return {};
}

pugi::xml_node FirstPath(pugi::xml_node start, std::string_view path)
{
    return start ? FirstPath(XmlNodes{start}, path) : pugi::xml_node();
}

std::string ElementText(pugi::xml_node node) { return XmlDocument::NodeText(node); }

std::string PathText(const XmlNodes& starts, std::string_view path) { return ElementText(FirstPath(starts, path)); }

std::string PathText(pugi::xml_node start, std::string_view path) { return ElementText(FirstPath(start, path)); }

std::string AttributeText(pugi::xml_node node, std::string_view name, std::string_view missing)
{
    return XmlDocument::GetAttribute(node, name, missing);
}

// An empty value drops the whole command; use WriteKeepingEmpty() where the code must appear even
// without a value.
void TmatsCommandWriter::Write(std::string_view prefix, std::string_view code, std::string_view value)
{
    if (!value.empty())
        WriteKeepingEmpty(prefix, code, value);
}

void TmatsCommandWriter::WriteKeepingEmpty(std::string_view prefix, std::string_view code, std::string_view value)
{
    // full_ is never reset here, so after one command fails to fit, later ones are dropped too,
    // even short ones. The text is thus an unbroken run of whole commands.
    if (prefix.empty() || code.empty() || full_)
        return;
    const size_t before = text_.size();
    // A cheap lower bound that turns away huge values before copying them. It leaves out the five
    // characters of punctuation and line end, and any growth from line breaks, so the exact test
    // follows after writing.
    if (before + prefix.size() + code.size() + value.size() > limit_) {
        full_ = true;
        return;
    }
    text_.append(prefix).append("\\").append(code).append(":");
    bool semicolon = false;
    for (size_t i = 0; i < value.size(); ++i) {
        const char ch = value[i];
        // A ';' ends a command in the output, so one inside the value would cut it short; a ','
        // takes its place.
        if (ch == ';') {
            text_ += ',';
            semicolon = true;
            ++semicolonCount_;
        } else if (ch == '\r' || ch == '\n') {
            // CR, LF and CR LF each come out as one CR LF; the skip below keeps a pair from being
            // written twice.
            text_ += "\r\n";
            if (ch == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
                ++i;
        } else {
            text_ += ch;
        }
    }
    text_ += ";\r\n";
    // With a limit of 10, "G", "PN" and "abc" pass the first test with 6 characters but take 11
    // once written. Cutting back to |before| removes the command whole, never leaving half of it.
    if (text_.size() > limit_) {
        text_.resize(before);
        full_ = true;
        return;
    }
    // Each prefix and code pair is listed once, however many ';' it had. The cap also keeps this
    // linear search short.
    if (semicolon && semicolonCodes_.size() < kMaxNamedCodes) {
        std::string full = std::string(prefix) + "\\" + std::string(code);
        bool known = false;
        for (const std::string& named : semicolonCodes_)
            known = known || named == full;
        if (!known)
            semicolonCodes_.push_back(std::move(full));
    }
}

void TmatsCommandWriter::WriteCount(std::string_view prefix, std::string_view code, long long count)
{
    // A count of zero is written as "0", since the number's text is never empty.
    Write(prefix, code, std::to_string(count));
}

// Replaces each "%d" in turn with the next number: "A-%d-%d" with {1, 2} gives "A-1-2". When the
// numbers run out, a remaining "%d" is copied literally; surplus numbers are ignored, as is the
// special meaning of other '%' sequences.
std::string Code(std::string_view format, std::initializer_list<long long> numbers)
{
    std::string out;
    auto next = numbers.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd' && next != numbers.end()) {
            out += std::to_string(*next++);
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

}  // namespace vexa
