// src/xmlimport/tmats_xml_importer.h: turns a TMATS XML file (root element "Tmats") into a TMATS text
// file, group by group.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "platform/user_interaction.h"
#include "toolkit/tmats_xml_limits.h"
#include "xmlimport/xml_import_primitives.h"

namespace vexa {

/// Receives every progress and warning text of an import; answers false when the user asked to stop.
using XmlImportProgress = std::function<bool(std::string_view text)>;

enum class XmlImportOutcome {
    Written,     // the TMATS file was written
    Refused,     // the XML file was not read (message shown); nothing written
    Cancelled,   // the user stopped the import; nothing written
    NotWritten,  // the TMATS file could not be written (message shown); an old file stays as it was
};

/// Limits of what is read: these bound the memory and the work an import can be made to do. The TMATS
/// text written is at most kMaxTmatsOutputBytes and the XML file read at most kMaxXmlImportBytes; the
/// export writes no XML file larger than that and takes no TMATS file whose XML or returned text could
/// be (kTmatsXmlLimits). A file beyond kXmlImportPlainBytes must hold no more markup than the export's
/// (at most one '<' per kMinXmlBytesPerTag bytes; the export's elements take some 50 bytes each), which
/// bounds the elements of the parsed document.
inline constexpr size_t kMaxTmatsOutputBytes = static_cast<size_t>(kTmatsXmlLimits.importTmatsBytes);
inline constexpr long long kMaxXmlImportBytes = kTmatsXmlLimits.xmlBytes;
inline constexpr long long kXmlImportPlainBytes = 16LL * 1024 * 1024;
inline constexpr long long kMinXmlBytesPerTag = 16;
inline constexpr int kMaxXmlImportDepth = 256;

/// Message caption of the import.
inline constexpr const char* kXmlImportCaption = "Import TMATS XML File";

class TmatsXmlImporter {
public:
    /// Reads |xmlPath| and writes the TMATS text to |tmatsPath| (through a temporary file in the same
    /// folder renamed at the end; the old file goes to its ".bak" first when |backup| is set). A file
    /// that is too large, not well-formed, has a DOCTYPE, holds NUL bytes, nests too deep or has another
    /// root is refused with a message to |ui|. |progress| may be empty.
    XmlImportOutcome Convert(UserInteraction* ui, const std::string& xmlPath, const std::string& tmatsPath,
                             const XmlImportProgress& progress, bool backup = true);

    /// The sizes later conversions hold to (kTmatsXmlLimits unless set): the XML file Convert reads
    /// and the TMATS text written.
    void SetLimits(const TmatsXmlLimits& limits) { limits_ = limits; }

    /// The TMATS text of the parsed document whose root is |root|; false when the user stopped it.
    [[nodiscard]] bool ConvertDocument(pugi::xml_node root, std::string& text);

    /// Checks and parses |bytes| into |document|; the reason of a refusal in |reason|.
    [[nodiscard]] static bool ParseXml(std::string_view bytes, pugi::xml_document& document, std::string& reason);

    /// The IRIG 106 year the last conversion worked with (2011 unless the file said otherwise).
    [[nodiscard]] int Year() const { return year_; }
    /// The warnings of the last conversion (also sent as progress texts).
    [[nodiscard]] const std::vector<std::string>& Warnings() const { return warnings_; }
    /// True when the last conversion gave more text than the limit (its text is cut).
    [[nodiscard]] bool TooLarge() const { return out_.Full(); }

private:
    /// ParseXml over |data| (|size| bytes from pugixml's allocator), which it takes over: the
    /// document parses it in place and frees it.
    [[nodiscard]] static bool ParseOwnedXml(char* data, size_t size, pugi::xml_document& document,
                                            std::string& reason);
    bool Progress(const std::string& text);
    void Warn(const std::string& text);
    void SetYearFromRevision(const std::string& text);
    /// Warns of the characters of the document's texts and attribute values that the TMATS text
    /// cannot hold (written as '?'), naming each with its element.
    void WarnUnmappableCharacters();

    void WriteGGroup();
    /// Marks in channelSources_ the sources (by position) that hold only a recorder channel's M group.
    void MarkChannelSources(const XmlNodes& sources);
    void WriteTGroup(pugi::xml_node source, const std::string& name, int number);
    bool WriteMGroup(pugi::xml_node source, const std::string& name, int number);
    void WriteRGroup(pugi::xml_node source, const std::string& name, int number);
    void WriteREvents(const std::string& r, pugi::xml_node recorder);
    void WriteRChannels(const std::string& r, pugi::xml_node recorder);
    void WritePGroup(const XmlNodes& source, int& counter);
    void WriteDGroup(const XmlNodes& source, int& counter);
    void WriteCGroup(pugi::xml_node conversions, int& counter);
    void WriteBGroup(const XmlNodes& source, int& counter);
    void WriteBusUserWords(const std::string& b, pugi::xml_node bus, long long i);
    void WriteSGroup(const XmlNodes& source, int& counter);
    void WriteAGroup(const XmlNodes& source, int& counter);
    void WriteHGroup();

    void WritePAsyncEmbedded(const std::string& p, pugi::xml_node pcm);
    void WritePAsyncMerge(const std::string& p, pugi::xml_node pcm);
    void WriteSupercom(const std::string& p, pugi::xml_node format, long long n, const std::string& letters,
                       int subcommutation, const std::function<void(long long)>& position);
    long long SupercomPositions(const std::string& text, const std::string& where);
    void WriteCoefficients(const std::string& c, pugi::xml_node parent, const std::string& code);
    void WriteCalibrationPoints(const std::string& c, pugi::xml_node points, const std::string& code);
    /// |filterTags|: the filter/overwrite tag words of the group's filter entries, by measurement name
    /// (IRIG 106-09 and 106-10 give a measurement its tag, MFOT).
    void WriteDMeasurement(const std::string& d, pugi::xml_node measurement, long long y, long long n,
                           const std::map<std::string, std::string>& filterTags);
    /// Before IRIG 106-04: the subframes (SF\N-1 ...) that the measurements of PCM format |pcm| located
    /// in some minor frames only need, one per word, kept for its D group.
    void WriteMadeSubframes(const std::string& p, pugi::xml_node pcm);
    /// The word and frame rows of |measurement| (MML\N ...); before IRIG 106-09 a range that does not
    /// run to the end of the frame is split into locations. False when some location could not be
    /// written in a form the edition reads as the XML file means it (written as the file gives it).
    bool WriteWordFrameLocations(const std::string& d, pugi::xml_node measurement, long long y, long long n,
                                 const std::string& length);
    /// The word and frame rows of |measurement| in a location type of an edition before IRIG 106-04
    /// (MF, MFSC, MFFR, and SF, SFSC, SFFR in the subframes made for the format); false when they
    /// have none (nothing written).
    bool WriteOldLocation(const std::string& d, pugi::xml_node measurement, long long y, long long n,
                          const std::string& length);
    /// One warning naming the measurements whose locations have no form in the edition.
    void WarnUnstatedLocations();
    /// One warning naming the measurements some of whose locations have no form in the edition (left out).
    void WarnPartlyStatedLocations();

    // The subframes made for a PCM format (its PCMFormatAttributes element): their depth and, by
    // word, their names and the word's place among the words that carry the subframe (index from 0,
    // count of words).
    struct MadeSubframes {
        long long depth = 0;
        std::map<long long, std::string> names;
        std::map<long long, std::pair<long long, long long>> places;
    };
    std::map<pugi::xml_node, MadeSubframes> madeSubframes_;
    std::vector<std::string> unstatedLocations_;
    std::vector<std::string> partlyStatedLocations_;
    XmlImportProgress progress_;
    TmatsXmlLimits limits_ = kTmatsXmlLimits;
    bool stopped_ = false;
    int year_ = 2011;
    // The XML file names its edition (RevisionLevel). Without one the TMATS file names none either, and a
    // reader may take it as any edition: the codes of 106-11 on are written only where they carry a value
    // the XML file gives.
    bool editionNamed_ = false;
    pugi::xml_node root_;
    TmatsCommandWriter out_;
    std::vector<std::string> sourceNames_;
    std::vector<std::string> sourceTypes_;
    std::vector<bool> channelSources_;  // by source: holds only the M group of a recorder channel
    std::vector<std::string> warnings_;
};

}  // namespace vexa
