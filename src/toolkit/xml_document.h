// src/toolkit/xml_document.h: one XML file held in memory, selected through XPath with bound variables,
// extended with fragments and saved back only when it was changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "platform/user_interaction.h"

namespace vexa {

/// A Windows-1252 text as the UTF-8 that pugixml holds, and back. Every text that goes into or comes
/// out of an XmlDocument passes one of them (the program's texts are 8-bit Windows-1252).
[[nodiscard]] std::string ToXmlText(std::string_view text);
[[nodiscard]] std::string FromXmlText(std::string_view text);

/// XPath variables for a selection: values are bound, never pasted into the expression text.
/// Names are used in the expression as $name.
class XmlVariables {
public:
    XmlVariables& Text(const char* name, std::string_view value);
    XmlVariables& Number(const char* name, double value);
    [[nodiscard]] pugi::xpath_variable_set* Set() { return &set_; }

private:
    pugi::xpath_variable_set set_;
};

/// Builds the text of an XML fragment element by element. Names and attribute names are the
/// caller's own (checked: a name that is not an XML name makes the fragment invalid); values and
/// texts are escaped, so any text may go in. Tabs and line feeds indent the elements.
class XmlFragment {
public:
    /// Opens element |name| with |attributes| (name, value pairs).
    void Begin(std::string_view name, const std::vector<std::pair<std::string, std::string>>& attributes = {});
    /// Adds element |name| (with |attributes|) holding |value|; nothing for an empty value.
    void AddText(std::string_view name, std::string_view value,
                 const std::vector<std::pair<std::string, std::string>>& attributes = {});
    /// Closes the innermost open element; nothing when none is open.
    void End();

    [[nodiscard]] const std::string& Text() const { return text_; }
    [[nodiscard]] int Depth() const { return static_cast<int>(open_.size()); }
    /// False once a bad element name was given.
    [[nodiscard]] bool Valid() const { return valid_; }
    void Clear();

private:
    std::string text_;
    void OpenTag(std::string_view name, const std::vector<std::pair<std::string, std::string>>& attributes);

    std::vector<std::string> open_;
    bool valid_ = true;
};

/// True for a name pugixml can write as an element or attribute name (letters, digits, '_', '-', '.',
/// ':' and bytes of 0x80 and above; not starting with a digit, '-' or '.').
[[nodiscard]] bool IsXmlName(std::string_view name);

/// One XML document loaded from a file. A file that does not exist starts as the empty root element
/// (and is created by the first save); a file that exists but does not parse, a folder and anything
/// but a regular file are reported and refused, and never written over. The parser loads no DTD and
/// expands no entity beyond the five of XML.
class XmlDocument {
public:
    XmlDocument() = default;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;
    /// Saves a changed document (a failure goes to |ui| of the last Load, never as an exception).
    ~XmlDocument();

    /// Loads |path| with the root element |rootName| (a changed document held before is saved first).
    /// An absent or empty file gives an empty root element. Failure (shown to |ui| under |caption|,
    /// "Error loading XML File" when empty): "Unable to load xml data from: '%s'\n\nReason: %s".
    /// A document whose root element has another name is refused in the same way.
    [[nodiscard]] bool Load(UserInteraction* ui, const std::string& path, std::string_view caption,
                            std::string_view rootName);
    /// Starts an empty document with the root element |rootName| that saves to |path|.
    void Reset(const std::string& path, std::string_view rootName);
    /// Parses |text| as the whole document (no file); false and nothing held when it does not parse.
    [[nodiscard]] bool LoadText(std::string_view text, std::string* reason = nullptr);

    /// Writes the document to its file as ReplaceUserFile does (a link followed, the file's mode and
    /// owner kept, a write-protected file refused, the old file whole after a failure); clears the
    /// modified flag on success. False (with the reason) when it could not be written.
    [[nodiscard]] bool Save(std::string* reason = nullptr);
    /// Save when a file name is set and the document was changed; true when nothing had to be done.
    [[nodiscard]] bool SaveIfModified(std::string* reason = nullptr);
    /// The document as text (UTF-8, with declaration).
    [[nodiscard]] std::string ToText() const;

    [[nodiscard]] bool IsLoaded() const { return Root() != nullptr; }
    [[nodiscard]] const std::string& FileName() const { return fileName_; }
    [[nodiscard]] bool IsModified() const { return modified_; }
    void SetModified() { modified_ = true; }
    void ClearModified() { modified_ = false; }

    /// The root element (null before a load).
    [[nodiscard]] pugi::xml_node Root() const { return document_.document_element(); }

    /// The nodes matching the XPath |expression| from |context| (the document when null), with the
    /// variables |variables| bound. An expression that does not compile gives no nodes.
    [[nodiscard]] pugi::xpath_node_set Select(std::string_view expression, XmlVariables* variables = nullptr,
                                              pugi::xml_node context = pugi::xml_node()) const;
    /// The first node matching |expression|, or a null node.
    [[nodiscard]] pugi::xml_node SelectNode(std::string_view expression, XmlVariables* variables = nullptr,
                                            pugi::xml_node context = pugi::xml_node()) const;

    /// Parses |fragment| (one element) and appends it as the last child of |parent| (the root when
    /// null). Answers the new element, or a null node when the fragment does not parse (nothing changed).
    pugi::xml_node AppendXmlText(std::string_view fragment, pugi::xml_node parent = pugi::xml_node());
    /// Removes |node| from its parent (false for a null node or the root).
    bool RemoveNode(pugi::xml_node node);
    /// Removes every node matching |expression|; answers how many.
    int RemoveNodes(std::string_view expression, XmlVariables* variables = nullptr);
    /// Removes every child element of the root.
    void RemoveAllRecords();
    /// Sets the text of |element| (Windows-1252); false for a null node.
    bool SetText(pugi::xml_node element, std::string_view text);
    /// Sets attribute |name| of |element|, an existing one found without regard to case.
    bool SetAttribute(pugi::xml_node element, std::string_view name, std::string_view value);

    /// All descendant text of |node| (Windows-1252); empty for a null node or one that is not an element.
    [[nodiscard]] static std::string NodeText(pugi::xml_node node);
    /// The attribute of |node| whose name equals |name| without regard to case, else |defaultValue|.
    [[nodiscard]] static std::string GetAttribute(pugi::xml_node node, std::string_view name,
                                                  std::string_view defaultValue = {});

private:
    pugi::xml_document document_;
    std::string fileName_;
    std::string caption_;
    UserInteraction* ui_ = nullptr;
    bool modified_ = false;
};

}  // namespace vexa
