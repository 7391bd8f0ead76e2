// src/reports/pcm_attributes_report.cpp: the PCM stream attributes report of the loaded stream.
#include "reports/pcm_attributes_report.h"

#include <cctype>

#include "pcm/pcm_stream.h"
#include "platform/text_format.h"
#include "reports/report_header.h"
#include "reports/spreadsheet_writer.h"

namespace vexa {

namespace {

// Reports the attributes of the loaded PCM stream in two layouts: tab-aligned text and a
// worksheet. Both writers emit the report header first, then take one set of display values from
// the global stream and write it under the same four sections: input data, format data, minor
// frame and frame sync. One-letter codes become words and numbers stay integers in that shared
// step, so the two layouts show the same values. Labels and their order are spelled out separately
// in each writer, so a new attribute has to be added to the value struct, to the function that
// fills it and to both writers.
struct Code {
    char letter;
    const char* text;
};

// The text of a coded attribute: its first character, compared with case; anything else is empty.
std::string CodeText(const std::string& stored, std::initializer_list<Code> codes)
{
    // An empty attribute has no first character to compare, so it leaves here with an empty text.
    if (stored.empty())
        return std::string();
    // Only the first character decides: with the parity codes, "E" and "Even" both give "Even",
    // while "e" matches nothing and gives an empty text.
    for (const Code& code : codes)
        if (stored[0] == code.letter)
            return code.text;
    return std::string();
}

// True for "OTHER" in any mix of case, such as "Other". The length check comes first, so the loop
// never reads past the end of a shorter code, and longer texts that merely start with the word are
// rejected.
bool IsOther(const std::string& code)
{
    static const char other[] = "OTHER";
    if (code.size() != 5)
        return false;
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which a plain char can hold.
    for (std::size_t i = 0; i < 5; ++i)
        if (std::toupper(static_cast<unsigned char>(code[i])) != other[i])
            return false;
    return true;
}

// The values of the report, in report order.
struct AttributeValues {
    std::string pcmCode, encryption, bitRate, direction, polarity, randomized, autoPolarity, randomizerLength;
    std::string typeFormat, parity, wordTransferOrder, parityTransferOrder, syncType, syncPattern;
    // Indexed by position: 0 and 1 are the in-sync criteria and sync pattern, 2 and 3 the
    // out-of-sync number of disagrees and sync pattern.
    std::string sync[4];
    // Kept as integers so that the worksheet can store them as number cells; the text report
    // formats them with %d.
    int wordLength = 0, minorFrames = 0, bitsPerMinorFrame = 0, wordsPerMinorFrame = 0, syncLength = 0;
};

// Fills a fresh set of values from the global stream at each call. Coded attributes go through
// CodeText, so an unknown code shows as a blank value beside its label.
AttributeValues Values()
{
    const PcmStream& s = ThePcmStream();
    AttributeValues v;
    v.pcmCode = s.pcmCode;
    // The free-text code is appended only when the standard code says other: "OTHER" with "ABC"
    // gives "OTHER (ABC)". Without a free text the code stands alone.
    if (IsOther(s.pcmCode) && !s.nonStandardPcmCode.empty())
        v.pcmCode += " (" + s.nonStandardPcmCode + ")";
    v.encryption = CodeText(s.encrypted, {{'E', "Encrypted"}, {'U', "Unencrypted"}});
    v.bitRate = s.GetBitRate();
    v.direction = CodeText(s.dataDirection, {{'N', "Normal"}, {'R', "Reversed"}});
    v.polarity = CodeText(s.polarity, {{'I', "Inverted"}, {'N', "Normal"}});
    v.randomized = CodeText(s.dataRandomized, {{'N', "No"}, {'Y', "Yes"}});
    v.autoPolarity = CodeText(s.autoPolarity, {{'N', "No"}, {'Y', "Yes"}});
    v.randomizerLength = CodeText(s.randomizerLength, {{'O', "Other"}, {'S', "Standard"}});
    v.typeFormat = s.typeFormat;
    v.wordLength = s.commonWordLength;
    v.parity = CodeText(s.parity, {{'E', "Even"}, {'N', "None"}, {'O', "Odd"}});
    v.wordTransferOrder = CodeText(s.wordTransferOrder, {{'D', "Default"}, {'L', "LSB"}, {'M', "MSB"}});
    v.parityTransferOrder = CodeText(s.parityTransferOrder, {{'L', "Leads Word"}, {'T', "Trails Word"}});
    v.minorFrames = s.minorFrameCount;
    v.bitsPerMinorFrame = s.bitsPerMinorFrame;
    v.wordsPerMinorFrame = s.wordsPerMinorFrame;
    v.syncType = CodeText(s.syncType, {{'F', "Fixed Pattern"}, {'O', "Other"}});
    v.syncLength = s.syncPatternLength;
    v.syncPattern = s.syncPattern;
    // Copies the criteria position by position, so the stream must hold at least four of them, in
    // the order the writers expect.
    for (int i = 0; i < 4; ++i)
        v.sync[i] = s.syncCriteria[static_cast<std::size_t>(i)];
    return v;
}

}  // namespace

// Builds the whole body as one string and hands it to ReportWrite in a single call, after the
// header has gone to the same destination.
bool WritePcmAttributesReport(FileStream* file, int fontSize, const std::string& settingsFile)
{
    WriteReportHeader(file, "PCMReptTitle", "PCM Stream Attributes Report", "PCMReptLHdr", "PCMReptRHdr", fontSize,
                      true, settingsFile);
    const AttributeValues v = Values();
    // The number of tabs after a label depends on its length, so that values line up at
    // eight-column tab stops. "PCM Code:" ends at column 17 and needs three tabs to reach column
    // 40; "Auto Polarity Correction:" ends at 33 and needs one. A changed label may need a
    // different tab count.
    std::string text = "Input Data\n\n";
    text += "\tPCM Code:\t\t\t" + v.pcmCode + "\n";
    text += "\tEncryption:\t\t\t" + v.encryption + "\n";
    text += "\tBit Rate:\t\t\t" + v.bitRate + " (bps)\n";
    text += "\tData Direction:\t\t\t" + v.direction + "\n";
    text += "\tPolarity:\t\t\t" + v.polarity + "\n";
    text += "\tData Randomized:\t\t" + v.randomized + "\n";
    text += "\tAuto Polarity Correction:\t" + v.autoPolarity + "\n";
    text += "\tRandomizer Length:\t\t" + v.randomizerLength + "\n";
    text += "\nFormat Data\n\n";
    text += "\tType Format:\t\t\t" + v.typeFormat + "\n";
    text += FormatText("\tCommon Word Length:\t\t%d\n", v.wordLength);
    text += "\tParity:\t\t\t\t" + v.parity + "\n";
    text += "\tWord Transfer Order:\t\t" + v.wordTransferOrder + "\n";
    text += "\tParity Transfer Order:\t\t" + v.parityTransferOrder + "\n";
    text += "\nMinor Frame\n\n";
    text += FormatText("\tNumber Of Minor Frames:\t\t%d\n", v.minorFrames);
    text += FormatText("\tBits Per Minor Frame:\t\t%d\n", v.bitsPerMinorFrame);
    text += FormatText("\tWords Per Minor Frame:\t\t%d\n", v.wordsPerMinorFrame);
    text += "\nFrame Sync\n\n";
    // This section aligns its values at column 32 instead of 40, and the indented sync criteria
    // below align at 48.
    text += "\tSync Type:\t\t" + v.syncType + "\n";
    text += FormatText("\tSync Pattern Length:\t%d\n", v.syncLength);
    text += "\tSync Pattern:\t\t" + v.syncPattern + "\n";
    text += "\n\tSync Criteria\n\n\t\tIn Sync\n\n";
    text += "\t\t\tCriteria:\t\t" + v.sync[0] + "\n";
    text += "\t\t\tSync Pattern:\t\t" + v.sync[1] + "\n\n";
    text += "\t\tOut Of Sync\n\n";
    text += "\t\t\tNumber Of Disagrees:\t" + v.sync[2] + "\n";
    text += "\t\t\tSync Pattern:\t\t" + v.sync[3] + "\n";
    (void)ReportWrite(file, text);
    return true;
}

// Lays the same values out as rows, where leading empty cells take the place of the text report's
// tabs.
bool WritePcmAttributesXmlReport(SpreadsheetWriter& writer, int fontSize, const std::string& settingsFile)
{
    if (writer.AddWorksheet(nullptr, "PCM Format", 5) < 0)
        return true;
    // Widths for columns 0 to 3. The most deeply indented rows also fill column 4, which gets no
    // width here.
    const double widths[] = {75, 120, 80, 100};
    for (int c = 0; c < 4; ++c)
        writer.SetColumnWidth(-1, c, widths[c]);
    WriteXmlReportHeader(writer, "PCMReptTitle", "PCM Stream Attributes Report", "PCMReptLHdr", "PCMReptRHdr", 5,
                         fontSize, true, settingsFile);
    const int section = writer.AddStyle(kCellBold, fontSize + 2);
    const int bold = writer.AddStyle(kCellBold, fontSize);
    const int value = writer.AddStyle(kCellLeft, fontSize);
    const auto empty = [&] {
        writer.BeginRow();
        writer.EndRow();
    };
    // A section title in the larger bold style, followed by a blank row as in the text report.
    const auto sectionRow = [&](const char* text) {
        writer.BeginRow(section);
        writer.WriteStringCell(text);
        writer.EndRow();
        empty();
    };
    // A bold row with |blanks| empty cells, the label, and the value (left-aligned) when there is one.
    const auto row = [&](int blanks, const char* label, const std::string* text, const int* number) {
        writer.BeginRow(bold);
        for (int i = 0; i < blanks; ++i)
            writer.WriteStringCell("");
        writer.WriteStringCell(label);
        // With both pointers null the row is only a heading. An empty string still writes a value
        // cell, and a number wins if both are given.
        if (text != nullptr || number != nullptr) {
            // Switched after the label is written, so that the label keeps the row's bold style
            // and only the value takes the left-aligned one.
            writer.SetCellStyle(value);
            if (number != nullptr)
                writer.WriteNumberCell(*number);
            else
                writer.WriteStringCell(*text);
        }
        writer.EndRow();
    };
    const AttributeValues v = Values();
    // A named string because row takes a pointer to its text; the unit is added here just as in
    // the text report.
    const std::string bitRate = v.bitRate + " (bps)";
    sectionRow("Input Data");
    row(1, "PCM Code:", &v.pcmCode, nullptr);
    row(1, "Encryption:", &v.encryption, nullptr);
    row(1, "Bit Rate:", &bitRate, nullptr);
    row(1, "Data Direction:", &v.direction, nullptr);
    row(1, "Polarity:", &v.polarity, nullptr);
    row(1, "Data Randomized:", &v.randomized, nullptr);
    row(1, "Auto Polarity Correction:", &v.autoPolarity, nullptr);
    row(1, "Randomizer Length:", &v.randomizerLength, nullptr);
    empty();
    sectionRow("Format Data");
    row(1, "Type Format:", &v.typeFormat, nullptr);
    row(1, "Common Word Length:", nullptr, &v.wordLength);
    row(1, "Parity:", &v.parity, nullptr);
    row(1, "Word Transfer Order:", &v.wordTransferOrder, nullptr);
    row(1, "Parity Transfer Order:", &v.parityTransferOrder, nullptr);
    empty();
    sectionRow("Minor Frame");
    row(1, "Number Of Minor Frames:", nullptr, &v.minorFrames);
    row(1, "Bits Per Minor Frame:", nullptr, &v.bitsPerMinorFrame);
    row(1, "Words Per Minor Frame:", nullptr, &v.wordsPerMinorFrame);
    empty();
    sectionRow("Frame Sync");
    row(1, "Sync Type:", &v.syncType, nullptr);
    row(1, "Sync Pattern Length:", nullptr, &v.syncLength);
    row(1, "Sync Pattern:", &v.syncPattern, nullptr);
    empty();
    // From here the number of leading blanks shows the nesting: one for the group heading, two for
    // its in-sync and out-of-sync halves, three for their values.
    row(1, "Sync Criteria", nullptr, nullptr);
    row(2, "In Sync", nullptr, nullptr);
    empty();
    // Three blanks put the label in column 3 and the value in column 4, the fifth and last column
    // used.
    row(3, "Criteria:", &v.sync[0], nullptr);
    row(3, "Sync Pattern:", &v.sync[1], nullptr);
    empty();
    row(2, "Out Of Sync", nullptr, nullptr);
    empty();
    row(3, "Number Of Disagrees:", &v.sync[2], nullptr);
    row(3, "Sync Pattern:", &v.sync[3], nullptr);
    empty();
    return true;
}

}  // namespace vexa
