// src/xmlimport/xml_import_pcm.cpp: the P and D groups of the TMATS XML import.
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/text_format.h"
#include "xmlimport/tmats_xml_importer.h"

namespace vexa {

namespace {

// More supercommutated positions than a minor frame can have words are not written: the count is read
// from the file and each position repeats lines.
constexpr long long kMaxSupercomPositions = 16384;
// At most this many frames are walked to tell whether a position's subcommutation reaches every frame.
constexpr long long kMaxListedFrames = 1LL << 20;

// Each table pairs the text an XML element holds with the TMATS code written for it; the text
// comes first and the code second.
constexpr XmlImportPairs kPcmCodes = {{"Other", "OTHER"}};
constexpr XmlImportPairs kEncrypted = {{"Encrypted", "E"}, {"Unencrypted", "U"}};
constexpr XmlImportPairs kPolarity = {{"Normal", "N"}, {"Inverted", "I"}};
constexpr XmlImportPairs kYesNo = {{"Yes", "Y"}, {"No", "N"}};
constexpr XmlImportPairs kDirection = {{"Normal", "N"}, {"Reversed", "R"}};
constexpr XmlImportPairs kRandomizer = {{"Standard", "STD"}, {"Other", "OTH"}, {"Not Applicable", "N/A"}};
constexpr XmlImportPairs kTypeFormat = {{"Class 1", "ONE"}, {"Class 2", "TWO"},
                                      {"1553 Bus", "1553"}, {"Bus", "BUS"},
                                      {"Alternate Tag And Data", "ALTD"}, {"Other", "OTHR"}};
constexpr XmlImportPairs kWordOrder = {{"MSB First", "M"}, {"LSB First", "L"}};
constexpr XmlImportPairs kParity = {{"Even", "EV"}, {"Odd", "OD"}, {"None", "NO"}};
constexpr XmlImportPairs kParityOrder = {{"Leads Word", "L"}, {"Trails Word", "T"}};
constexpr XmlImportPairs kSyncType = {{"Fixed Pattern", "FPT"}, {"Other", "OTH"}};
// Shared by SYNC1 and SYNC3, whose elements sit under InSync and OutOfSync but use the same
// wording.
constexpr XmlImportPairs kNotSpecified = {{"Not Specified", "NS"}};
constexpr XmlImportPairs kIdSyncType = {{"ID Counter", "ID"}, {"Other", "OT"}};
constexpr XmlImportPairs kCountDirection = {{"Increasing", "INC"}, {"Decreasing", "DEC"}};
constexpr XmlImportPairs kFiltering = {{"Inclusive Filtering", "IN"}, {"Exclusive Filtering", "EX"}};
constexpr XmlImportPairs kLocationDefinition = {{"First Word And Interval", "FI"}, {"Every Location", "EL"},
                                              {"Contiguous Words", "CW"}, {"Not Applicable", "NA"}};
constexpr XmlImportPairs kSequence = {{"Normal", "N"}, {"Reversed", "R"}};
// "Neither" and "No Filtering" both give N. The table serves the group-level SMF\MFOT lines from
// 2011 and the per-measurement MFOT lines of 2009 and 2010, so a change here reaches both.
constexpr XmlImportPairs kFilterTag = {{"Overwrite", "O"}, {"Filter", "F"}, {"Neither", "N"}, {"No Filtering", "N"}};
// The measurement tables differ from kParity and kParityOrder by a "Default" entry, whose code is
// DE for parity but D for the transfer order, so the two cannot share one pair.
constexpr XmlImportPairs kMeasurementParity = {{"Even", "EV"}, {"Odd", "OD"}, {"None", "NO"}, {"Default", "DE"}};
constexpr XmlImportPairs kMeasurementParityOrder = {{"Leads Word", "L"}, {"Trails Word", "T"}, {"Default", "D"}};
constexpr XmlImportPairs kLocationType = {{"Word and Frame", "WDFR"}, {"Tagged Data", "TD"}};

long long Count(const XmlNodes& nodes) { return static_cast<long long>(nodes.size()); }

// Subcommutation entries (start, interval, end) of one position, joined again where the export split one
// to give the positions lists of one length: an entry that goes on where the one before ends, by the
// same whole interval, extends it, and an entry that repeats the one before (the export's padding of a
// list it could not split) is dropped.
void JoinSplitEntries(std::vector<std::array<std::string, 3>>& rows)
{
    // Only text of one to nine decimal digits counts as whole; empty text, a sign or a blank
    // fails. The length limit keeps std::stoll from throwing and leaves the sums below far inside
    // long long.
    const auto whole = [](const std::string& text, long long& value) {
        if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
            return false;
        value = std::stoll(text);
        return true;
    };
    // Rows are compared with the last joined entry, which already carries the extended end, so a
    // run of several pieces folds into one entry step by step.
    std::vector<std::array<std::string, 3>> joined;
    for (const std::array<std::string, 3>& row : rows) {
        // The comparison is of the raw text of all three fields, so this also drops a repeated
        // entry whose fields are empty or not numbers.
        if (!joined.empty() && row == joined.back())
            continue;
        long long start = 0;
        long long interval = 0;
        long long lastStart = 0;
        long long lastInterval = 0;
        long long lastEnd = 0;
        // The next piece must start one interval after the last frame the joined entry really
        // reaches, which can lie before its end. With 1, 4, 10 the frames are 1, 5 and 9: (10 - 1)
        // / 4 * 4 is 8, so the next start must be 1 + 8 + 4 = 13. The test for a positive interval
        // stands before the division, and the order of the && terms keeps it from dividing by
        // zero.
        if (!joined.empty() && row[1] == joined.back()[1] && whole(row[0], start) && whole(row[1], interval) &&
            interval > 0 && whole(joined.back()[0], lastStart) && whole(joined.back()[1], lastInterval) &&
            whole(joined.back()[2], lastEnd) && lastEnd >= lastStart &&
            start == lastStart + (lastEnd - lastStart) / interval * interval + interval) {
            // The new end is taken as text without a check. An empty end is therefore kept, and it
            // also stops further joining, because the next round needs a whole end to work from.
            joined.back()[2] = row[2];
            continue;
        }
        joined.push_back(row);
    }
    rows = std::move(joined);
}

}  // namespace

// The positions of a supercommutated format: "No" is one, else the number (0 without digits).
long long TmatsXmlImporter::SupercomPositions(const std::string& text, const std::string& where)
{
    if (EqualsNoCase(text, "No"))
        return 1;
    // A result below 1 is passed on unchanged; WriteSupercom takes it as a reason to write no
    // positions.
    long long positions = LeadingInteger(text);
    if (positions > kMaxSupercomPositions) {
        Warn(FormatText("WARNING: %s: Supercom %s is more than %lld positions; only %lld are written.", where.c_str(),
                        text.c_str(), kMaxSupercomPositions, kMaxSupercomPositions));
        positions = kMaxSupercomPositions;
    }
    return positions;
}

// Writes one P group for each data link that has PCMFormatAttributes. The counter belongs to the
// caller and moves on only after a group is finished, so numbering carries over between calls. A
// false Progress ends the method before the group's first line and leaves the number unused.
void TmatsXmlImporter::WritePGroup(const XmlNodes& source, int& counter)
{
    for (pugi::xml_node pcm : SelectPath(source, "DataLink/PCMFormatAttributes")) {
        const std::string p = FormatText("P-%d", counter);
        const std::string link = AttributeText(pcm.parent(), "Name");
        if (!Progress(FormatText("Creating TMATS 'P' group for data link '%s'...", link.c_str())))
            return;
        out_.Write(p, "DLN", link);

        // A missing child is a null pugixml node, which tests false, so an absent section leaves
        // out its whole block of codes.
        if (pugi::xml_node input = pcm.child("InputData")) {
            out_.Write(p, "D1", MapXmlEnumeration(PathText(input, "PCMCode"), kPcmCodes));
            out_.Write(p, "D2", PathText(input, "BitRate"));
            out_.Write(p, "D3", MapXmlEnumeration(PathText(input, "Encrypted"), kEncrypted));
            out_.Write(p, "D4", MapXmlEnumeration(PathText(input, "Polarity"), kPolarity));
            out_.Write(p, "D5", MapXmlEnumeration(PathText(input, "AutoPolarityCorrection"), kYesNo));
            out_.Write(p, "D6", MapXmlEnumeration(PathText(input, "DataDirection"), kDirection));
            out_.Write(p, "D7", MapXmlEnumeration(PathText(input, "DataRandomized"), kYesNo));
            out_.Write(p, "D8", MapXmlEnumeration(PathText(input, "RandomizerLength"), kRandomizer));
        }
        if (pugi::xml_node format = pcm.child("Format")) {
            out_.Write(p, "TF", MapXmlEnumeration(PathText(format, "TypeFormat"), kTypeFormat));
            out_.Write(p, "F1", PathText(format, "CommonWordLength"));
            out_.Write(p, "F2", MapXmlEnumeration(PathText(format, "WordTransferOrder"), kWordOrder));
            out_.Write(p, "F3", MapXmlEnumeration(PathText(format, "Parity"), kParity));
            out_.Write(p, "F4", MapXmlEnumeration(PathText(format, "ParityTransferOrder"), kParityOrder));
            if (pugi::xml_node minor = format.child("MinorFrame")) {
                out_.Write(p, "MF\\N", PathText(minor, "NumberOfMinorFrames"));
                out_.Write(p, "MF1", PathText(minor, "WordsPerMinorFrame"));
                out_.Write(p, "MF2", PathText(minor, "BitsPerMinorFrame"));
                out_.Write(p, "MF3", MapXmlEnumeration(PathText(minor, "SyncType"), kSyncType));
                if (pugi::xml_node pattern = minor.child("SyncPattern")) {
                    const std::string text = ElementText(pattern);
                    // The length is not read from the file but taken from the pattern's character
                    // count: "11101011" gives a count of 8 for MF4 and the text itself for MF5.
                    // The two lines therefore agree with each other.
                    out_.WriteCount(p, "MF4", static_cast<long long>(text.size()));
                    out_.Write(p, "MF5", text);
                }
            }
        }
        if (pugi::xml_node sync = pcm.child("SyncCriteria")) {
            out_.Write(p, "SYNC1", MapXmlEnumeration(PathText(sync, "InSync/Criteria"), kNotSpecified));
            out_.Write(p, "SYNC2", PathText(sync, "InSync/NumberOfFSPBits"));
            out_.Write(p, "SYNC3", MapXmlEnumeration(PathText(sync, "OutOfSync/NumberOfDisagrees"), kNotSpecified));
            out_.Write(p, "SYNC4", PathText(sync, "OutOfSync/NumberOfFSPBits"));
        }
        // These rows have no count code in front of them, unlike the ISF, MFF, MLC and FSC rows,
        // hence ForEachNumbered and not WriteNumberedRows.
        ForEachNumbered(SelectPath(pcm, "VariableWordLength"), [&](pugi::xml_node word, long long i) {
            out_.Write(p, Code("MFW1-%d", {i}), PathText(word, "Word"));
            out_.Write(p, Code("MFW2-%d", {i}), PathText(word, "Length"));
        });

        // The frame number elements have two names, one with MinorFrame and one with Subframe. The
        // edition is handed to ElementForm to choose between them, while the TMATS codes IDC7 and
        // IDC9 stay the same.
        const bool y2011 = year_ >= 2011;
        WriteNumberedRows(out_, p, "ISF\\N", SelectPath(pcm, "SubframeSynchronization/IDCounter"),
                          [&](pugi::xml_node id, long long i) {
            out_.Write(p, Code("ISF1-%d", {i}), PathText(id, "Name"));
            out_.Write(p, Code("ISF2-%d", {i}), MapXmlEnumeration(PathText(id, "SyncType"), kIdSyncType));
            out_.Write(p, Code("IDC1-%d", {i}), PathText(id, "Location"));
            out_.Write(p, Code("IDC2-%d", {i}), PathText(id, "WordLength"));
            out_.Write(p, Code("IDC3-%d", {i}), PathText(id, "CounterStartingBitLocation"));
            out_.Write(p, Code("IDC4-%d", {i}), PathText(id, "CounterLength"));
            out_.Write(p, Code("IDC5-%d", {i}), MapXmlEnumeration(PathText(id, "TransferOrder"), kXmlTransferOrders));
            out_.Write(p, Code("IDC6-%d", {i}), PathText(id, "InitialValue"));
            out_.Write(p, Code("IDC7-%d", {i}),
                       PathText(id, ElementForm(id, y2011, "InitialMinorFrameNumber", "InitialSubframeNumber")));
            out_.Write(p, Code("IDC8-%d", {i}), PathText(id, "EndValue"));
            out_.Write(p, Code("IDC9-%d", {i}),
                       PathText(id, ElementForm(id, y2011, "EndMinorFrameNumber", "EndSubframeNumber")));
            out_.Write(p, Code("IDC10-%d", {i}), MapXmlEnumeration(PathText(id, "CountDirection"), kCountDirection));
        });
        WriteMadeSubframes(p, pcm);

        // The frame numbers hang on the definition type: without a DefinitionType element neither
        // the type nor the FrameNumber rows are written.
        if (pugi::xml_node definition = FirstPath(pcm, "Filtering/DefinitionType")) {
            out_.Write(p, "MFF\\FDT", MapXmlEnumeration(ElementText(definition), kFiltering));
            WriteNumberedRows(out_, p, "MFF\\N", SelectPath(pcm, "Filtering/FrameNumber"),
                              [&](pugi::xml_node frame, long long i) {
                out_.Write(p, Code("MFF\\MFN-%d", {i}), ElementText(frame));
            });
        }

        WritePAsyncEmbedded(p, pcm);

        out_.Write(p, "FFI1", PathText(pcm, "FormatChange/FrameFormatIdentifier/Location"));
        out_.Write(p, "FFI2", PathText(pcm, "FormatChange/FrameFormatIdentifier/Mask"));
        WriteNumberedRows(out_, p, "MLC\\N", SelectPath(pcm, "FormatChange/MeasurementListChange"),
                          [&](pugi::xml_node list, long long i) {
            out_.Write(p, Code("MLC1-%d", {i}), PathText(list, "FFIPattern"));
            out_.Write(p, Code("MLC2-%d", {i}), PathText(list, "MeasurementListName"));
        });
        WriteNumberedRows(out_, p, "FSC\\N", SelectPath(pcm, "FormatChange/FormatStructureChange"),
                          [&](pugi::xml_node structure, long long i) {
            out_.Write(p, Code("FSC1-%d", {i}), PathText(structure, "FFIPattern"));
            out_.Write(p, Code("FSC2-%d", {i}), PathText(structure, "DataLinkName"));
        });

        if (pugi::xml_node alternate = pcm.child("AlternateTagData")) {
            out_.Write(p, "ALT\\N", PathText(alternate, "NumberOfTags"));
            out_.Write(p, "ALT1", PathText(alternate, "BitsInTag"));
            out_.Write(p, "ALT2", PathText(alternate, "BitsInDataWord"));
            out_.Write(p, "ALT3", PathText(alternate, "FirstTagLocation"));
            out_.Write(p, "ALT4", MapXmlEnumeration(PathText(alternate, "Sequence"), kSequence));
        }

        WritePAsyncMerge(p, pcm);
        out_.Write(p, "COM", PathText(pcm, "Comments"));
        // Advanced last, so that every line above, including those of the called methods, goes
        // under the same P number.
        ++counter;
    }
}

// The supercommutation of the asynchronous format |format| (number |n|): its Supercom (code |letters|1),
// location definition (2), then for each position its location (3), the interval (4), the format's own
// lines of the position (|position|) and, from 2011, its subcommutation (codes |subcommutation| to
// |subcommutation| + 3 after |letters|).
void TmatsXmlImporter::WriteSupercom(const std::string& p, pugi::xml_node format, long long n,
                                     const std::string& letters, int subcommutation,
                                     const std::function<void(long long)>& position)
{
    // The position callback is called only from the loop at the end. Without a Supercom element,
    // or with a count below 1, the caller's own lines for the format are therefore left out too.
    pugi::xml_node supercom = format.child("Supercom");
    if (!supercom)
        return;
    const std::string supercomText = ElementText(supercom);
    const std::string supercomCode = Code(letters + "1-%d", {n});
    // The schema's "No" is the TMATS code NO.
    out_.Write(p, supercomCode, EqualsNoCase(supercomText, "No") ? std::string("NO") : supercomText);
    // The Supercom line above keeps the file's own number even when the count is capped here:
    // 20000 is written as 20000, with lines for 16384 positions. "No" gives 1, so a format that is
    // not supercommutated still passes through the loop once.
    const long long positions = SupercomPositions(supercomText, p + "\\" + supercomCode);
    if (positions < 1)
        return;
    const XmlNodes locations = SelectPath(format, "Location");
    std::string definition;
    // Written as the file gives it, also for a format that is not supercommutated (NA beside NO).
    if (pugi::xml_node node = format.child("LocationDefinition")) {
        // The XML wording is kept in definition because the tests below compare with it and not
        // with the mapped code.
        definition = ElementText(node);
        out_.Write(p, Code(letters + "2-%d", {n}), MapXmlEnumeration(definition, kLocationDefinition));
    }
    // "Every Location" writes a location for each position; with any other definition only the
    // first one is written. "First Word And Interval" adds one interval line for the whole format.
    const bool every = EqualsNoCase(definition, "Every Location");
    const bool interval = EqualsNoCase(definition, "First Word And Interval");
    // A list of as many entries for each position is the positions' own lists one after the other (as
    // the export writes them); another list is every position's. A position's share that reaches every
    // frame, where another position's share differs, is no subcommutation ("NO").
    const XmlNodes subcommutations = SelectPath(format, "Subcommutation");
    // With 2 positions, 6 entries make a share of 3 each, while 5 entries do not divide and the
    // share stays 5, the whole list for both positions. An empty list gives a share of 0.
    const size_t share = positions >= 2 && !subcommutations.empty() && subcommutations.size() % positions == 0
                             ? subcommutations.size() / static_cast<size_t>(positions)
                             : subcommutations.size();
    const std::string frames = PathText(format.parent(), "Format/MinorFrame/NumberOfMinorFrames");
    // Positions count from 1. With a share of 3, position 2 starts at index 3 and gets entries 3
    // to 5; when the share is the whole list, each position starts at index 0.
    const auto shareOf = [&](long long m) {
        const size_t first = share < subcommutations.size() ? static_cast<size_t>(m - 1) * share : 0;
        return XmlNodes(subcommutations.begin() + static_cast<std::ptrdiff_t>(first),
                        subcommutations.begin() + static_cast<std::ptrdiff_t>(first + share));
    };
    // True when |entries| reach every minor frame (the walks of the format bounded by kMaxListedFrames).
    const long long frameCount = LeadingInteger(frames);
    // This budget is shared by all positions of the format and is never reset. With 1024 frames
    // and one entry per position, 1024 walks use up exactly 2^20; the next one and those after it
    // answer false, and their entries are written out as rows.
    long long walked = 0;
    const auto everyFrame = [&](const XmlNodes& entries) {
        if (entries.empty() || frameCount < 1 || frameCount > kMaxListedFrames)
            return false;
        // The cost is charged before the walk, so a list that is too long is turned down without
        // being walked.
        walked += frameCount * static_cast<long long>(entries.size());
        if (walked > kMaxListedFrames)
            return false;
        // Frames count from 1, so the vector has one element more than there are frames, and
        // element 0 is skipped in the final test.
        std::vector<bool> reached(static_cast<size_t>(frameCount) + 1, false);
        for (pugi::xml_node entry : entries) {
            bool digits = false;
            const long long start = LeadingInteger(PathText(entry, "StartFrame"), &digits);
            const std::string intervalText = PathText(entry, "FrameInterval");
            // An empty interval means every frame and an empty end means the last frame. The end
            // is also cut to the frame count, which keeps the index into reached within range.
            const long long step = intervalText.empty() ? 1 : LeadingInteger(intervalText);
            const std::string endText = PathText(entry, "EndFrame");
            const long long end = endText.empty() ? frameCount : std::min(LeadingInteger(endText), frameCount);
            // A start without digits or below 1 makes the answer false for the whole list, so the
            // entries are written as the file has them instead of being replaced by NO.
            if (!digits || start < 1)
                return false;
            // The break comes before the addition: a step below 1 would never leave the loop, and
            // a huge step could overflow f. With start 2, step 4 and end 8, frames 2 and 6 are
            // marked, then 4 > 8 - 6 ends the walk.
            for (long long f = start; f <= end; f += step) {
                reached[static_cast<size_t>(f)] = true;
                if (step < 1 || step > end - f)
                    break;
            }
        }
        // Entries may reach all frames only together: of 4 frames, one entry from 1 by 2 marks 1
        // and 3, and one from 2 by 2 marks 2 and 4.
        return std::all_of(reached.begin() + 1, reached.end(), [](bool at) { return at; });
    };
    // Stays false when the list was not divided or when all shares have the same text. In that
    // case full coverage is not turned into NO and split entries are not joined; the rows are
    // written as given.
    bool sharesDiffer = false;
    if (share < subcommutations.size()) {
        const auto text = [](const XmlNodes& entries) {
            std::string all;
            for (pugi::xml_node entry : entries)
                all += PathText(entry, "StartFrame") + "/" + PathText(entry, "FrameInterval") + "/" +
                       PathText(entry, "EndFrame") + ";";
            return all;
        };
        // Comparing each share with the first is enough to find out whether all are equal, and the
        // loop stops at the first difference.
        const std::string firstShare = text(shareOf(1));
        for (long long m = 2; m <= positions && !sharesDiffer; ++m)
            sharesDiffer = text(shareOf(m)) != firstShare;
    }
    // The doubled percent signs survive this first formatting and become the places Code fills in
    // later. With AEF and 7 the four codes are AEF7-%d-%d for the count and AEF8, AEF9 and AEF10,
    // each with three numbers, for start, interval and end; with ADM and 8 they run from ADM8 to
    // ADM11.
    const std::string countCode = FormatText("%s%d-%%d-%%d", letters.c_str(), subcommutation);
    const std::string startCode = FormatText("%s%d-%%d-%%d-%%d", letters.c_str(), subcommutation + 1);
    const std::string intervalCode = FormatText("%s%d-%%d-%%d-%%d", letters.c_str(), subcommutation + 2);
    const std::string endCode = FormatText("%s%d-%%d-%%d-%%d", letters.c_str(), subcommutation + 3);
    // The count can be in the thousands, so the loop also ends as soon as the output is full.
    for (long long m = 1; m <= positions && !out_.Full(); ++m) {
        const size_t at = static_cast<size_t>(m - 1);
        // A Location list shorter than the position count leaves the later positions without a
        // location line.
        if (at < locations.size() && (m == 1 || every))
            out_.Write(p, Code(letters + "3-%d-%d", {n, m}), ElementText(locations[at]));
        if (interval && m == 1)
            out_.Write(p, Code(letters + "4-%d", {n}), PathText(format, "Interval"));
        // Called for each position after the location codes and before the subcommutation, which
        // keeps the caller's codes in numeric order. A caller with values for the format as a
        // whole must test for position 1 itself.
        position(m);
        if (year_ >= 2011) {
            const XmlNodes entries = shareOf(m);
            if (entries.empty() || (sharesDiffer && everyFrame(entries))) {
                // A share that covers every frame gets its NO in any case, since the file did
                // state something. A position without entries gets it only when editionNamed_ is
                // set, and otherwise no line at all.
                if (editionNamed_ || !entries.empty())
                    out_.Write(p, Code(countCode, {n, m}), "NO");
                continue;
            }
            std::vector<std::array<std::string, 3>> rows;
            for (pugi::xml_node sub : entries)
                rows.push_back({PathText(sub, "StartFrame"), PathText(sub, "FrameInterval"), PathText(sub, "EndFrame")});
            // Joining must come before the count is written, because the count has to match the
            // rows that follow. Entries 1, 1, 4 and 5, 1, 8 become the one row 1, 1, 8 with a
            // count of 1. The first entry is always kept, so the count is never 0.
            if (sharesDiffer)
                JoinSplitEntries(rows);
            out_.Write(p, Code(countCode, {n, m}), std::to_string(rows.size()));
            long long k = 0;
            for (const std::array<std::string, 3>& row : rows) {
                ++k;
                out_.Write(p, Code(startCode, {n, m, k}), row[0]);
                out_.Write(p, Code(intervalCode, {n, m, k}), row[1]);
                out_.Write(p, Code(endCode, {n, m, k}), row[2]);
            }
        }
    }
}

void TmatsXmlImporter::WritePAsyncEmbedded(const std::string& p, pugi::xml_node pcm)
{
    WriteNumberedRows(out_, p, "AEF\\N", SelectPath(pcm, "AsyncEmbeddedFormat"),
                      [&](pugi::xml_node format, long long n) {
        out_.Write(p, Code("AEF\\DLN-%d", {n}), PathText(format, "DataLinkName"));
        const XmlNodes lengths = SelectPath(format, "WordLength");
        const XmlNodes masks = SelectPath(format, "Mask");
        // Word lengths and masks are matched to positions by index, the first element with
        // position 1. They take codes 5 and 6, so the subcommutation codes start at 7.
        WriteSupercom(p, format, n, "AEF", 7, [&](long long m) {
            const size_t at = static_cast<size_t>(m - 1);
            // Either list may be shorter than the number of positions; a position past its end
            // gets no line for it.
            if (at < lengths.size())
                out_.Write(p, Code("AEF5-%d-%d", {n, m}), ElementText(lengths[at]));
            if (at < masks.size())
                out_.Write(p, Code("AEF6-%d-%d", {n, m}), ElementText(masks[at]));
        });
    });
}

void TmatsXmlImporter::WritePAsyncMerge(const std::string& p, pugi::xml_node pcm)
{
    WriteNumberedRows(out_, p, "ADM\\N", SelectPath(pcm, "AsynchronousDataMergeFormat"),
                      [&](pugi::xml_node format, long long i) {
        out_.Write(p, Code("ADM\\DMN-%d", {i}), PathText(format, "Name"));
        pugi::xml_node mask = format.child("MaskAndPattern");
        // A mask is answered with Y and its five patterns. A missing mask is answered with N only
        // when editionNamed_ is set, and before 2011 none of these lines are written.
        if (year_ >= 2011 && (editionNamed_ || mask)) {
            out_.Write(p, Code("ADM\\MP-%d", {i}), mask ? "Y" : "N");
            if (mask) {
                out_.Write(p, Code("ADM\\OHM-%d", {i}), PathText(mask, "OverheadMask"));
                out_.Write(p, Code("ADM\\FDP-%d", {i}), PathText(mask, "FreshDataPattern"));
                out_.Write(p, Code("ADM\\DOP-%d", {i}), PathText(mask, "DataOverflowPattern"));
                out_.Write(p, Code("ADM\\SDP-%d", {i}), PathText(mask, "StaleDataPattern"));
                out_.Write(p, Code("ADM\\UDP-%d", {i}), PathText(mask, "UserDefinedPattern"));
            }
        }
        // Length, MSB location and parity belong to the format and not to a position. They are
        // written from the callback at position 1 so that codes 5 to 7 fall between the location
        // codes and the subcommutation, which starts at 8 here.
        WriteSupercom(p, format, i, "ADM", 8, [&](long long m) {
            if (m == 1) {
                out_.Write(p, Code("ADM5-%d", {i}), PathText(format, "Length"));
                out_.Write(p, Code("ADM6-%d", {i}), PathText(format, "MSBLocation"));
                out_.Write(p, Code("ADM7-%d", {i}), MapXmlEnumeration(PathText(format, "Parity"), kParity));
            }
        });
    });
}

// Writes one D group for each data link that has PCMMeasurements. A link with a format but no
// measurements takes no number here, so a link's D number can differ from its P number; the DLN
// line names the link in both groups. The counter and a false Progress work as in WritePGroup.
void TmatsXmlImporter::WriteDGroup(const XmlNodes& source, int& counter)
{
    const bool y2011 = year_ >= 2011;
    for (pugi::xml_node measurements : SelectPath(source, "DataLink/PCMFormatAttributes/PCMMeasurements")) {
        const std::string d = FormatText("D-%d", counter);
        // The name sits two levels up: PCMMeasurements lies in PCMFormatAttributes, which lies in
        // DataLink.
        const std::string link = AttributeText(measurements.parent().parent(), "Name");
        if (!Progress(FormatText("Creating TMATS 'D' group for data link '%s'...", link.c_str())))
            return;
        out_.Write(d, "DLN", link);
        const XmlNodes filters = SelectPath(measurements, "MeasurementFilteringAndOverwrite");
        if (y2011)
            WriteNumberedRows(out_, d, "SMF\\N", filters, [&](pugi::xml_node filter, long long i) {
                out_.Write(d, Code("SMF\\SMN-%d", {i}), PathText(filter, "MeasurementName"));
                out_.Write(d, Code("SMF\\MFOT-%d", {i}), MapXmlEnumeration(PathText(filter, "FilterOverwriteTag"), kFilterTag));
            });
        // Before 106-11 the selected names go under each list, and from 106-09 the tags with the
        // measurements: an entry with a tag that names a measurement of the group gives that
        // measurement's tag; every other entry is a selected name, its tag left out.
        std::vector<std::string> selected;
        // Holds the tag as the XML wording, keyed by measurement name; WriteDMeasurement maps it
        // to the code. It stays empty from 2011 on and before 2009.
        std::map<std::string, std::string> filterTags;
        if (!y2011 && !filters.empty()) {
            // The names are gathered from all lists of the group before any filter entry is
            // judged, because an entry does not say which list its measurement is in.
            std::set<std::string> names;
            for (pugi::xml_node measurement : SelectPath(measurements, "MeasurementList/Measurement"))
                names.insert(AttributeText(measurement, "Name"));
            long long tagsLeftOut = 0;
            for (pugi::xml_node filter : filters) {
                const std::string name = PathText(filter, "MeasurementName");
                const std::string tag = PathText(filter, "FilterOverwriteTag");
                if (!tag.empty() && year_ >= 2009 && names.contains(name)) {
                    // The first tag for a name is kept. A further entry for the same name changes
                    // nothing and is only counted for the warning.
                    if (!filterTags.try_emplace(name, tag).second)
                        ++tagsLeftOut;
                    // An entry used as a measurement's tag must not also become a selected name,
                    // so it leaves the loop here.
                    continue;
                }
                // For a 2007 edition, an entry "Speed" with the tag "Filter" adds one to the count
                // and still puts "Speed" among the selected names.
                if (!tag.empty())
                    ++tagsLeftOut;
                if (!name.empty())
                    selected.push_back(name);
            }
            // The tags are counted first and reported once for each data link. The edition is
            // shown by its last two digits, so 2009 reads 106-09.
            if (tagsLeftOut > 0)
                Warn(FormatText("WARNING: %lld filter/overwrite tag(s) of data link '%s' have no place in IRIG "
                                "106-%02d (a tag goes with a measurement of the group, from 106-09 on); they are "
                                "left out.",
                                tagsLeftOut, link.c_str(), year_ % 100));
        }
        WriteNumberedRows(out_, d, "ML\\N", SelectPath(measurements, "MeasurementList"),
                          [&](pugi::xml_node list, long long y) {
            out_.Write(d, Code("MLN-%d", {y}), AttributeText(list, "Name"));
            if (!y2011) {
                const XmlNodes listNames = SelectPath(list, "SelectedMeasurementName");
                // The group's selected names are repeated under every list after the list's own.
                // With 2 own names and 3 of the group the count is 5, and k runs on from 2 to 5
                // through the second loop, so the numbers have no gap.
                out_.WriteCount(d, Code("SMF\\N-%d", {y}), static_cast<long long>(listNames.size() + selected.size()));
                long long k = 0;
                for (pugi::xml_node name : listNames)
                    out_.Write(d, Code("SMF\\SMN-%d-%d", {y, ++k}), ElementText(name));
                for (const std::string& name : selected)
                    out_.Write(d, Code("SMF\\SMN-%d-%d", {y, ++k}), name);
            }
            // Once the text is full, the measurements left are not read (nothing more is written).
            WriteNumberedRows(out_, d, Code("MN\\N-%d", {y}), SelectPath(list, "Measurement"),
                              [&](pugi::xml_node measurement, long long n) {
                if (!out_.Full())
                    WriteDMeasurement(d, measurement, y, n, filterTags);
            });
        });
        out_.Write(d, "COM", PathText(measurements, "Comments"));
        ++counter;
    }
}

// Every code carries the list number y and the measurement's number n within that list. The
// location is then written in one of three ways: the old location types, word and frame rows, or
// tagged data fragments. Any other location type ends with its LT line.
void TmatsXmlImporter::WriteDMeasurement(const std::string& d, pugi::xml_node measurement, long long y, long long n,
                                         const std::map<std::string, std::string>& filterTags)
{
    out_.Write(d, Code("MN-%d-%d", {y, n}), AttributeText(measurement, "Name"));
    // No line of its own is written for the length here; it is handed to the methods that write
    // the location.
    const std::string length = PathText(measurement, "Length");
    out_.Write(d, Code("MN1-%d-%d", {y, n}), MapXmlEnumeration(PathText(measurement, "Parity"), kMeasurementParity));
    out_.Write(d, Code("MN2-%d-%d", {y, n}),
               MapXmlEnumeration(PathText(measurement, "ParityTransferOrder"), kMeasurementParityOrder));
    out_.Write(d, Code("MN3-%d-%d", {y, n}),
               MapXmlEnumeration(PathText(measurement, "MeasurementTransferOrder"), kXmlTransferOrders));
    if (year_ >= 2009 && year_ < 2011) {
        // A tag given with the measurement itself goes before the one from the group's filter
        // entries. The lookup is by name, so measurements of the same name in several lists all
        // receive the group's tag.
        std::string tag = PathText(measurement, "MeasurementFilterOverwriteTag");
        const auto found = filterTags.find(AttributeText(measurement, "Name"));
        if (tag.empty() && found != filterTags.end())
            tag = found->second;
        out_.Write(d, Code("MFOT-%d-%d", {y, n}), MapXmlEnumeration(tag, kFilterTag));
    }
    const std::string type = PathText(measurement, "LocationType");
    const bool wordAndFrame = EqualsNoCase(type, "Word and Frame");
    // Word and frame rows came with IRIG 106-04: an earlier edition's file gets its own location types.
    if (year_ < 2004 && wordAndFrame && WriteOldLocation(d, measurement, y, n, length))
        return;
    // An edition before 2004 also gets here with a word and frame location when WriteOldLocation
    // returns false; it then goes on with the newer rows.
    out_.Write(d, Code("LT-%d-%d", {y, n}), MapXmlEnumeration(type, kLocationType));

    if (wordAndFrame) {
        // WriteWordFrameLocations stands first in the condition so that it runs, and writes its
        // rows, for every edition. The name is then noted if it returns false, or in any case for
        // an edition before 2004.
        if (!WriteWordFrameLocations(d, measurement, y, n, length) || year_ < 2004)
            unstatedLocations_.push_back(AttributeText(measurement, "Name"));
    } else if (EqualsNoCase(type, "Tagged Data")) {
        const XmlNodes fragments = SelectPath(measurement, "TaggedData/Fragment");
        out_.WriteCount(d, Code("TD\\N-%d-%d", {y, n}), Count(fragments));
        out_.Write(d, Code("TD1-%d-%d", {y, n}), PathText(measurement, "TaggedData/WordLength"));
        ForEachNumbered(fragments, [&](pugi::xml_node fragment, long long m) {
            out_.Write(d, Code("TD2-%d-%d-%d", {y, n, m}), PathText(fragment, "TagNumber"));
            // The layout's full word is the TMATS "FW" here too.
            const std::string mask = PathText(fragment, "BitMask");
            // Only the full word has a code of its own; any other mask is written as the file
            // gives it.
            out_.Write(d, Code("TD3-%d-%d-%d", {y, n, m}), EqualsNoCase(mask, "Full Word") ? std::string("FW") : mask);
            out_.Write(d, Code("TD4-%d-%d-%d", {y, n, m}),
                       MapXmlEnumeration(PathText(fragment, "FragmentTransferOrder"), kXmlTransferOrders));
            // The fragment's position is its place in the file, so three fragments get 1, 2 and 3,
            // and reordering them before this loop would change the value.
            out_.WriteCount(d, Code("TD5-%d-%d-%d", {y, n, m}), m);
        });
    }
}

}  // namespace vexa
