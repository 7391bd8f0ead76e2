// src/xmlexport/tmats_xml_writer.h: the TMATS XML export: the output frame, the element primitives and the group writers.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "parserkit/sdk_command_file.h"
#include "parserkit/sdk_stream_model.h"
#include "parserkit/translator_sdk.h"
#include "platform/file_stream.h"
#include "platform/user_interaction.h"
#include "toolkit/tmats_xml_limits.h"

namespace vexa {

/// The host of the schema location written into the root element.
inline constexpr const char* kXmlSchemaHost = "www.wsmr.army.mil";
/// The path of the schema location after the host.
inline constexpr const char* kXmlSchemaPath = "/rcc/manuals/106-09/Tmats.xml";
/// Each kind of log line of one export is written at most this many times; the rest are counted.
inline constexpr int kXmlMaxLogLinesPerKind = 20;

/// Receives the export's progress texts (finished plain text, never a format).
using XmlExportProgress = std::function<void(UserInteraction* owner, const std::string& text)>;

/// One pair of an enumeration: the TMATS code and the schema's text written for it.
struct XmlEnumPair {
    const char* code;
    const char* schema;
};
using XmlEnumPairs = std::span<const XmlEnumPair>;

/// One row of a table of elements: the element's path below the element open at the call ('/'
/// between names; the leading names are opened and closed as the rows need them), the TMATS code
/// (each "%d" replaced by the row indexes in turn) and the content: the value as read, an
/// enumeration (pairs given), a date-time or a measurement bit mask.
struct XmlRow {
    const char* path;
    const char* code;
    XmlEnumPairs pairs = {};
    bool dateTime = false;
    bool bitMask = false;
};
using XmlRows = std::span<const XmlRow>;

/// |code| with its first "%d" replaced by |n| and the second by |m|.
[[nodiscard]] std::string XmlRowCode(std::string_view code, int n, int m);

/// True when the command |prefix| + |code| (|prefix| as "R-1\") is one the XML import of IRIG 106
/// edition |year| does not write, its code stated only by a later edition: the export reads it as absent,
/// so that it is left out and named in the log.
[[nodiscard]] bool XmlCodeOfLaterEdition(std::string_view prefix, std::string_view code, int year);

/// |text| (Windows-1252) as UTF-8 XML character data, fit for element content and attribute values:
/// & < > " ' as entity references, LF as "&#10;", CR as "&#13;", tab kept; a control character that
/// XML cannot carry at all becomes U+FFFD. |replaced| (may be null) gains one per such character.
[[nodiscard]] std::string EscapeXmlText(std::string_view text, int* replaced = nullptr);

/// " name="value"" with the value escaped; empty when |value| is empty (an empty attribute is left out).
[[nodiscard]] std::string XmlAttribute(std::string_view name, std::string_view value);

/// A TMATS date MM-DD-YYYY as YYYY-MM-DD; empty for any other form (the digits are not checked).
[[nodiscard]] std::string FormatXmlDate(std::string_view text);
/// A TMATS date-time MM-DD-YYYY-HH-MM-SS as YYYY-MM-DDTHH:MM:SS; empty for any other form.
[[nodiscard]] std::string FormatXmlDateTime(std::string_view text);
/// A measurement bit mask as the layout writes it: "FW" (the full word, in any case) as "Full Word",
/// any other text as it stands.
[[nodiscard]] std::string XmlBitMaskText(std::string mask);
/// |pattern| with its first "%s" replaced by |name|: a context text of the mismatch report.
[[nodiscard]] std::string XmlContextText(std::string_view pattern, const std::string& name);

/// The writer of one export. The group writers read the kit's group files and write through the
/// element primitives, which defer each start tag until the element gets content: an element that
/// receives nothing is left out of the file. Every value is read raw and escaped (and converted to
/// UTF-8) when it is written.
class TmatsXmlWriter {
public:
    /// |log| (may be null: nothing is logged, no mismatch recorded) and |progress| (may be null)
    /// belong to the caller. |dataLinks| are the data links to export; empty: every data link.
    TmatsXmlWriter(UserInteraction* owner, TranslatorSdk& kit, FileStream* log, XmlExportProgress progress,
                   std::vector<std::string> dataLinks);
    ~TmatsXmlWriter();
    TmatsXmlWriter(const TmatsXmlWriter&) = delete;
    TmatsXmlWriter& operator=(const TmatsXmlWriter&) = delete;

    /// Writes the whole document to a temporary file beside |outputPath| and, when every group was
    /// written, puts it in the place of |outputPath|. On a failure, a cancel or a document larger
    /// than |maxXmlBytes| (the import would not read it; the export stops as soon as it passes) the
    /// temporary file is deleted and a file already at |outputPath| stays as it was. True when the
    /// file was written.
    [[nodiscard]] bool WriteXmlFile(const std::string& outputPath,
                                    long long maxXmlBytes = kTmatsXmlLimits.xmlBytes);

    /// Opens |path| (truncated) as the output, with no element open; the document writer's first
    /// step, and the way a test writes elements of its own. False when it cannot be opened.
    [[nodiscard]] bool StartOutput(const std::string& path);
    /// Closes the output; false when a write or the close failed.
    [[nodiscard]] bool FinishOutput();

    // ---- Element primitives (element texts: a name, then attributes made by XmlAttribute) ----
    /// Opens an element; its start tag is written with the first line inside it. A leading '\n' of
    /// |elementText| writes an empty line before the start tag.
    void OpenElement(std::string_view elementText);
    /// Closes the innermost open element: its end tag, or nothing at all when its start tag is still
    /// pending (the element got no content).
    void CloseElement();
    /// Writes the pending start tags now (before text copied straight into the output).
    void FlushPendingTags();
    /// Writes one finished line (indented); leading '\n' characters write empty lines first.
    void WriteLine(std::string_view line);
    /// Writes the comment "<!--|text|-->" (|text| carries its own blanks); leading '\n' characters
    /// of |text| write empty lines first.
    void WriteComment(std::string_view text);

    /// The raw value of |prefix| + |code| in |file| (codes compared without regard to case); empty
    /// when the command is absent or |file| is null.
    [[nodiscard]] std::string Value(const SdkCommandFile* file, std::string_view prefix, std::string_view code);
    /// The value of |prefix| + |code| as a decimal number, 0 when absent, not a number or negative;
    /// |limit| bounds it (counts read from a file never run past what a file can hold).
    [[nodiscard]] int Count(const SdkCommandFile* file, std::string_view prefix, std::string_view code,
                                   int limit = kMaxXmlCount);

    /// From now on the commands of |file| that Value reads are noted, for ReportUnwritten.
    void TrackReads(const SdkCommandFile& file);
    /// Logs every command of |file| with a value that no lookup read since TrackReads (it has no place
    /// in the XML file and is left out), but the group's key command |keyCode| ("ID", "DLN"); ends
    /// the tracking of |file|.
    void ReportUnwritten(const SdkCommandFile& file, std::string_view keyCode);
    /// Ends the tracking of |file| without a report (a group cut short by a cancel).
    void ForgetReads(const SdkCommandFile& file);

    /// Writes <name>value</name> with the value of |prefix| + |code| in |file|; answers the raw value.
    std::string WriteValueElement(const SdkCommandFile* file, std::string_view prefix, std::string_view elementText,
                                  std::string_view code);
    /// Writes <name>value</name> with |value| itself. An empty value leaves the element out, or writes
    /// it self-closed when |elementText| has attributes. Answers |value|.
    std::string WriteLiteralElement(std::string_view elementText, std::string_view value);
    /// An element whose content is the enumeration of the value read; a value that matches no code is
    /// written unchanged and recorded under "TMATS command '<prefix><code>'". Answers the content.
    std::string WriteEnumElement(const SdkCommandFile* file, std::string_view prefix, std::string_view elementText,
                                 std::string_view code, XmlEnumPairs pairs);
    /// WriteEnumElement with a literal value, recorded (when unmatched) under the context set by
    /// SetCommandContext, or not at all when none is set.
    std::string WriteLiteralEnumElement(std::string_view elementText, std::string_view value, XmlEnumPairs pairs);
    /// Date and date-time elements: the value read, converted; a value of the wrong form is left out
    /// and logged. Answer the converted text.
    std::string WriteDateElement(const SdkCommandFile* file, std::string_view prefix, std::string_view elementText,
                                 std::string_view code);
    std::string WriteDateTimeElement(const SdkCommandFile* file, std::string_view prefix,
                                     std::string_view elementText, std::string_view code);

    /// Writes |rows| in order with the values of |prefix| + code in |file|; the elements the paths
    /// open are all closed again at the end.
    void WriteRows(const SdkCommandFile* file, std::string_view prefix, XmlRows rows, int n = 0, int m = 0);

    /// A measurement bit mask element: the value read, with "FW" (the full word) written as the
    /// schema's "Full Word". Answers the written text.
    std::string WriteBitMaskElement(const SdkCommandFile* file, std::string_view prefix, std::string_view elementText,
                                    std::string_view code);
    /// Closes the innermost element like CloseElement, but an element that got no content is written
    /// self-closed with its attributes ("<DataLink Name="x" />") instead of being left out.
    void CloseElementKeepingEmpty();

    /// The schema text of |value| (codes compared without regard to case); an unmatched value comes
    /// back unchanged and, when a context is set, is recorded for the mismatch report. Clears the context.
    std::string MapEnumeration(std::string_view value, XmlEnumPairs pairs);
    /// What the next enumeration lookup is about, for the mismatch report.
    void SetCommandContext(std::string context) { context_ = std::move(context); }

    /// Hands |text| to the progress callback.
    void Progress(const std::string& text);
    /// Writes |text| and a line end to the log: each |kind| (the wording without names and numbers)
    /// at most kXmlMaxLogLinesPerKind times per export, the rest counted and summed up at the end.
    void Log(std::string_view kind, const std::string& text);
    /// False, with a log line, when measurement |name| of data link |link| would come back as one of an
    /// earlier data link: the same name, where one of the two is the kit's cut (|cut|) of a longer name
    /// (|wholeName|, the name as the file gives it; empty when not cut). A name met first is kept for the
    /// data links after it.
    bool TakeMeasurementName(const std::string& name, bool cut, const std::string& link,
                             const std::string& wholeName = {});
    /// True when TakeMeasurementName would leave the measurement out (without taking its name).
    [[nodiscard]] bool NameOfAnEarlierLink(const std::string& name, bool cut, const std::string& link) const;
    /// TakeMeasurementName for bus measurement |name| of message |message| (its name as the file gives it
    /// |wholeName|, empty when the kit did not cut it): left out also after an earlier measurement of its
    /// own data link, as the messages of a bus group may each hold a measurement the cut made alike.
    bool TakeBusMeasurementName(const std::string& name, const std::string& wholeName, const std::string& link,
                                const std::string& message);
    /// Notes that the conversions written under |name| are those of the measurement the file names
    /// |wholeName| (the kit cut it to |name|); a name noted first stays.
    void NoteWholeName(const std::string& name, const std::string& wholeName);
    /// True when the user confirmed a cancel, or the document grew past its bound (polled once per
    /// data source, group or data link).
    [[nodiscard]] bool Cancelled();
    /// True, and the document is taken as grown past its bound (nothing more is written), when |bytes|
    /// more would pass it: what a group will write at the least, known before it is written.
    [[nodiscard]] bool WouldPassBound(long long bytes);
    /// The depth (open elements) at which the next element opened is written.
    [[nodiscard]] int Depth() const { return indent_ + static_cast<int>(pendingTags_.size()); }

    /// The group of |letter| whose DLN (P, B, S, A) or ID (T, R, M, V) is exactly |key|, read; null
    /// when there is none. |prefix| (may be null) gets its prefix ("P-3\\"). The groups of a letter are
    /// indexed on the first lookup, so each lookup reads one file.
    [[nodiscard]] std::unique_ptr<SdkCommandFile> FindGroup(char letter, std::string_view key, std::string* prefix);
    /// True when a group of |letter| has the key |key| (no file is read).
    [[nodiscard]] bool HasGroup(char letter, std::string_view key);
    /// The keys of the groups of |letter| in group order (empty keys left out).
    [[nodiscard]] std::vector<std::string> GroupKeys(char letter);

    [[nodiscard]] TranslatorSdk& Kit() { return kit_; }
    [[nodiscard]] UserInteraction* Owner() const { return owner_; }
    [[nodiscard]] bool IsSelectedDataLink(std::string_view name) const;

    // ---- The group writers, in document order ----
    /// The body under the root: creation comment, G group with its data sources, unclaimed links.
    bool WriteGGroup();
    /// The transmission attributes of an RF data source.
    bool WriteTGroup(const std::string& dataSource);
    /// The recorder attributes of a tape or storage data source; appends the data links it names.
    bool WriteRGroup(const std::string& dataSource, std::vector<std::string>& dataLinks);
    /// The multiplex/modulation groups of a data source; appends the data links they name.
    bool WriteMGroup(const std::string& dataSource, std::vector<std::string>& dataLinks);
    /// One DataLink element per selected name of |dataLinks|; the one place that calls the P, B, A, S
    /// and C writers of a data link.
    bool WriteDataLinks(const std::vector<std::string>& dataLinks);
    /// WriteDataLinks of the names of |dataLinks| that |written| does not hold (each once), which it then
    /// holds; a name it holds already (a data link another data source carries) is written by its name
    /// alone. False on a failure or a cancel.
    bool WriteDataLinksOnce(const std::vector<std::string>& dataLinks, std::unordered_set<std::string>& written);
    /// The names of the conversions that no measurement names, the first time it is asked in an
    /// export; empty after that.
    [[nodiscard]] std::vector<std::string> TakeUnassignedConversions();
    /// When no data link took them yet: a DataLink with an empty name that holds only the conversions
    /// that no measurement names (a file without data links). False on a failure or a cancel.
    bool WriteUnassignedConversionsLink();
    /// Logs by name each conversion that no measurement names and that nothing took (the file has
    /// no data source to hold them).
    void ReportUnassignedConversionsLeftOut();
    bool WriteAGroup(const std::string& dataLink);
    bool WriteSGroup(const std::string& dataLink);
    void WriteVGroup(const std::string& dataSource);
    void WriteHGroup();
    /// The M groups whose ID names no data source of the G group: one that a recorder channel written
    /// names as its data source (DSI) goes under a data source of that name, which holds the group and
    /// the data links it names (the import gives it back as the channel's M group, not as a data
    /// source); every other one is logged by its ID as left out. |written| holds the data links
    /// written so far and gains the ones written here. False on a failure or a cancel.
    bool WriteChannelMGroups(const std::vector<std::string>& sourceNames, std::unordered_set<std::string>& written);

    // ---- The stream group writers of a data link (called by WriteDataLinks only) ----
    /// PCMFormatAttributes of the P group |pGroup| (prefix "P-n\", stream |stream| made current and
    /// read into |info|), with its PCMMeasurements from the D group (|measurementCount| measurements,
    /// -1 when the link has no D group; D group comment |dComment|) or its embedded bus attributes.
    /// Appends the measurement names written to |conversions|. False on a failure or a cancel.
    bool WritePGroup(const SdkCommandFile& pGroup, int stream, const std::string& prefix, const PcmFormatInfo& info,
                     int measurementCount, const std::string& dComment, std::vector<std::string>& conversions);
    /// PCMFormatAttributes of a P group whose format the kit cannot read: the attributes its commands
    /// give, without word lengths or measurements (they need the frame model); written also empty.
    void WritePGroupAttributes(const SdkCommandFile& pGroup, const std::string& prefix);
    /// BusAttributes of the data link |dataLink| whose B group exists; appends the measurement names
    /// written to |conversions|. False on a failure or a cancel.
    bool WriteBGroup(const std::string& dataLink, std::vector<std::string>& conversions);
    /// DataConversionAttributes of the conversions named in |conversions| (each name once in the whole
    /// export, in order).
    /// False on a failure or a cancel.
    bool WriteCGroup(const std::vector<std::string>& conversions);

    /// Bound of the counts read from a file (elements written per count).
    static constexpr int kMaxXmlCount = 1 << 20;

private:
    struct GroupIndex {
        std::vector<std::string> keys;                  // the non-empty keys in group order
        std::unordered_map<std::string, int> firstGroup;  // key -> its first group number
    };

    void WriteRaw(std::string_view text);
    void WriteIndent();
    std::string ElementLine(std::string_view elementText, const std::string& escapedContent);
    std::string EscapeValue(std::string_view text);
    void WriteMismatchReport();
    GroupIndex& IndexGroups(char letter);
    /// The number of the first group of |letter| whose key is |key|; -1 when none.
    int FindGroupNumber(char letter, std::string_view key);
    /// The message filter entries of recorder channel |n| (inside its 1553 block).
    void WriteBusFilterEntries(const SdkCommandFile* f, const std::string& prefix, int n);
    /// Writes the commands of |file| as the text content of the open element (each escaped, one a
    /// line); with |skipIdAndVendor| the ID and VN commands are left out.
    void WriteRawTextLines(const SdkCommandFile& file, bool skipIdAndVendor);
    /// Appends to |links| the asynchronous embedded formats of its PCM streams that are selected.
    void AddAsyncEmbeddedLinks(std::vector<std::string>& links);
    /// The C groups the kit indexes under |name| (its DCN cut to kSdkMaxNameLength), in the index's order.
    [[nodiscard]] std::vector<unsigned> ConversionGroupsNamed(const std::string& name);
    /// The C group written under |name|: the one whose DCN is the name its measurement has in the file
    /// (the noted whole name, else |name| itself); for a name no measurement takes (|unassigned|), the first
    /// whose DCN is |name|, else the first. The others of |name| are left out and logged (a repeated DCN
    /// the kit has logged already). 0 when none is written.
    [[nodiscard]] unsigned ChooseConversionGroup(const std::string& name, bool unassigned);
    void WriteLogSummary();

    UserInteraction* owner_;
    TranslatorSdk& kit_;
    FileStream* log_;
    XmlExportProgress progress_;
    std::vector<std::string> dataLinks_;
    FileStream out_;

    std::string context_;
    std::vector<std::pair<std::string, std::string>> mismatches_;  // (context, value), bounded per code
    std::map<std::string, int> mismatchCounts_;                     // code kind -> mismatches met
    std::map<std::string, int> logCounts_;                          // log kind -> lines met
    int indent_ = 0;
    std::vector<std::string> openNames_;
    std::vector<std::string> pendingTags_;
    int replacedCharacters_ = 0;
    bool cancelled_ = false;
    long long writtenBytes_ = 0;
    long long maxXmlBytes_ = -1;  // -1: no bound
    bool tooLarge_ = false;       // the document passed maxXmlBytes_: nothing more is written
    bool unassignedConversionsTaken_ = false;
    std::vector<std::string> channelDataSources_;  // the data source IDs (DSI) of the recorder channels written
    std::unordered_set<std::string> writtenConversions_;  // conversion names written (each once per export)
    std::unordered_set<std::string> unassignedConversions_;  // names written as conversions no measurement takes
    std::unordered_set<std::string> deferredConversions_;  // unassigned names a measurement's name takes when cut
    std::unordered_map<std::string, std::string> wholeNames_;  // measurement name as cut -> as the file gives it
    struct WrittenName {
        std::string link;
        bool cut = false;
    };
    std::unordered_map<std::string, WrittenName> measurementNames_;  // measurement names written, by name
    std::map<char, GroupIndex> groupIndex_;
    std::unordered_set<const SdkCommandFile*> tracked_;
    std::unordered_set<const std::string*> readValues_;  // values of tracked files read
};

/// The reason the export does not take the TMATS file at |tmatsPath| (larger than
/// |limits|.exportTmatsBytes: its XML file could not be imported again), for a message shown before
/// the file is read; empty when it is taken (also when its size cannot be read: the parse reports that).
[[nodiscard]] std::string XmlExportSizeRefusal(const std::string& tmatsPath,
                                               const TmatsXmlLimits& limits = kTmatsXmlLimits);

/// Exports the TMATS file that |kit| holds parsed to TMATS XML at |outputPath|: every data link, or
/// the ones named in |dataLinks| (null or empty: all). True when the whole file was written; a failed
/// or cancelled export, or one whose XML would be larger than |limits|.xmlBytes, leaves no new file and
/// a file already there untouched.
[[nodiscard]] bool ConvertTmatsToXml(UserInteraction* owner, TranslatorSdk& kit, FileStream* log,
                                     XmlExportProgress progress, const std::string& outputPath,
                                     const std::vector<std::string>* dataLinks,
                                     const TmatsXmlLimits& limits = kTmatsXmlLimits);

}  // namespace vexa
