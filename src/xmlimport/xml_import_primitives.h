// src/xmlimport/xml_import_primitives.h: the small conversions of the TMATS XML import (enumerations,
// bit masks, dates), the element walks it reads with, and the writer of its TMATS commands.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace vexa {

/// One (XML text, TMATS code) pair of an enumeration.
struct XmlImportPair {
    const char* xml;
    const char* code;
};
using XmlImportPairs = std::initializer_list<XmlImportPair>;

/// The floating point formats (of a message field and of a conversion's telemetry value).
extern const XmlImportPairs kXmlFloatFormats;
/// The transfer orders (of a word, a measurement and a fragment).
extern const XmlImportPairs kXmlTransferOrders;

/// The code of the first pair whose XML text equals |text| without regard to ASCII case; |text|
/// unchanged when none does (an empty text stays empty). No trimming.
[[nodiscard]] std::string MapXmlEnumeration(std::string_view text, XmlImportPairs pairs);

/// "FW" for an empty text or "Full Word" in any case; any other text unchanged.
[[nodiscard]] std::string MapFullWordMask(std::string_view text);

/// "YYYY-MM-DD" (exactly 10 characters, '-' 5th and 8th) as "MM-DD-YYYY"; anything else empty.
[[nodiscard]] std::string XmlDateToTmats(std::string_view text);

/// "YYYY-MM-DDTHH:MM:SS..." (at least 19 characters with '-', '-', 'T', ':', ':' in their places) as
/// "MM-DD-YYYY-HH-MM-SS"; what follows the 19th character is dropped; anything else empty.
[[nodiscard]] std::string XmlDateTimeToTmats(std::string_view text);
// A date-time as XmlDateTimeToTmats gives it, otherwise a date as XmlDateToTmats gives it.
[[nodiscard]] std::string XmlDateOrDateTimeToTmats(std::string_view text);

/// The leading decimal integer of |text| (blanks skipped, optional sign, digits up to the first other
/// character), clamped to +-1e9; 0 without digits. |digits| (optional) tells whether there were any.
[[nodiscard]] long long LeadingInteger(std::string_view text, bool* digits = nullptr);

/// True when |a| equals |b| without regard to ASCII case.
[[nodiscard]] bool EqualsNoCase(std::string_view a, std::string_view b);

/// Elements found from a list of start elements by a path of element names ("A/B/C", names matched
/// exactly): every C under every B under every A under each start element, in document order when the
/// start elements are (siblings in document order). No XPath: nothing in the path comes from the file.
using XmlNodes = std::vector<pugi::xml_node>;
[[nodiscard]] XmlNodes SelectPath(const XmlNodes& starts, std::string_view path);
[[nodiscard]] XmlNodes SelectPath(pugi::xml_node start, std::string_view path);
/// The first element SelectPath would give, or a null node.
[[nodiscard]] pugi::xml_node FirstPath(const XmlNodes& starts, std::string_view path);
[[nodiscard]] pugi::xml_node FirstPath(pugi::xml_node start, std::string_view path);
/// The text (all descendant text, Windows-1252) of FirstPath; empty when there is none.
/// The name of an element that an edition renamed: the form of the edition the file names (|newer|:
/// |newerName|, else |olderName|), or the other form when only that one is a child of |parent| (a
/// file may name one edition and use the other's layout).
[[nodiscard]] inline const char* ElementForm(pugi::xml_node parent, bool newer, const char* newerName,
                                             const char* olderName)
{
    const char* first = newer ? newerName : olderName;
    const char* second = newer ? olderName : newerName;
    return parent.child(first) || !parent.child(second) ? first : second;
}

[[nodiscard]] std::string PathText(const XmlNodes& starts, std::string_view path);
[[nodiscard]] std::string PathText(pugi::xml_node start, std::string_view path);
/// The text of |node| itself (empty for a null node).
[[nodiscard]] std::string ElementText(pugi::xml_node node);
/// The attribute of |node| named |name| without regard to case; |missing| when it has none.
[[nodiscard]] std::string AttributeText(pugi::xml_node node, std::string_view name, std::string_view missing = {});

/// The TMATS text being built: one command a line, "prefix\code:value;" and CR LF. A value is
/// written as it stands except for two things the TMATS text cannot hold: a ';' (it would end the
/// command) is written as ',', and line ends inside a value are written as CR LF. Each replacement is
/// counted so that the caller can warn.
class TmatsCommandWriter {
public:
    /// The command when |prefix|, |code| and |value| are all non-empty.
    void Write(std::string_view prefix, std::string_view code, std::string_view value);
    /// The command also when |value| is empty (a command the XML file gives as TMATS text).
    void WriteKeepingEmpty(std::string_view prefix, std::string_view code, std::string_view value);
    /// The command with |count| in decimal (always written).
    void WriteCount(std::string_view prefix, std::string_view code, long long count);

    [[nodiscard]] const std::string& Text() const { return text_; }
    /// The text, moved out (the writer is left empty).
    [[nodiscard]] std::string TakeText() { return std::move(text_); }
    /// True once a command would have taken the text past |limit| bytes: it and later commands are
    /// dropped (the caller refuses the result), so that a file cannot make the import build an
    /// unbounded text.
    [[nodiscard]] bool Full() const { return full_; }
    void SetLimit(size_t limit) { limit_ = limit; }
    /// Codes whose value held a ';' (each code once, in order of first use).
    [[nodiscard]] const std::vector<std::string>& SemicolonCodes() const { return semicolonCodes_; }
    [[nodiscard]] long long SemicolonCount() const { return semicolonCount_; }

private:
    std::string text_;
    std::vector<std::string> semicolonCodes_;
    long long semicolonCount_ = 0;
    size_t limit_ = static_cast<size_t>(-1);
    bool full_ = false;
};

/// "%s-%d"-style code texts: |format| with each "%d" replaced by the next number.
[[nodiscard]] std::string Code(std::string_view format, std::initializer_list<long long> numbers = {});

/// Calls |row|(element, number) for each of |rows| in order, numbered from 1: the rows of a TMATS list
/// whose codes carry the element's number.
template <typename Row>
void ForEachNumbered(const XmlNodes& rows, Row&& row)
{
    long long number = 0;
    for (pugi::xml_node element : rows)
        row(element, ++number);
}

/// A TMATS list: its count command prefix\|countCode| (written also for none), then ForEachNumbered.
template <typename Row>
void WriteNumberedRows(TmatsCommandWriter& out, std::string_view prefix, std::string_view countCode,
                       const XmlNodes& rows, Row&& row)
{
    out.WriteCount(prefix, countCode, static_cast<long long>(rows.size()));
    ForEachNumbered(rows, row);
}

/// WriteNumberedRows for a list whose count command is left out when it has no rows.
template <typename Row>
void WriteNumberedRowsIfAny(TmatsCommandWriter& out, std::string_view prefix, std::string_view countCode,
                            const XmlNodes& rows, Row&& row)
{
    if (!rows.empty())
        out.WriteCount(prefix, countCode, static_cast<long long>(rows.size()));
    ForEachNumbered(rows, row);
}

}  // namespace vexa
