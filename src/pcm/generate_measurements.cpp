// src/pcm/generate_measurements.cpp: a basic measurement definition for every unused cell of the PCM format.
#include "pcm/generate_measurements.h"

#include <unordered_set>

#include "conversion/conversion_store.h"
#include "document/app_globals.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "pcm/bit_mask_text.h"
#include "pcm/grid_name_index.h"
#include "pcm/measurement_location.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_limits.h"
#include "pcm/pcm_stream.h"
#include "pcm/word_frame_lists.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

constexpr int kMsgGenerateProceed = -226;
constexpr int kMsgGenerateDone = -227;
constexpr int kMsgGeneratedMaskInvalid = -232;
constexpr const char* kCaptionGenerate = "Generate Data Word Definitions";
constexpr const char* kBusyText = "Creating measurements at Frame Word Position #%d (%d%% complete)";
// Suffixes tried after the plain name before giving up on a cell.
constexpr int kMaxNameSuffix = 9999;

// Two ini keys, so the mask used for word/frame generation and the one for plain locations are
// remembered apart; the other defaults share one key each for both modes.
[[nodiscard]] const char* MaskKey(bool wordFrame)
{
    return wordFrame ? kKeyGeneratedWordFrameMask : kKeyGeneratedMask;
}

// The head record of (fwp, row) when it is free for a generated measurement: no measurement, no
// asynchronous format slot and no asynchronous format placed in the cell.
[[nodiscard]] MeasurementLocation* FreeCell(int fwp, int row)
{
    if (FindAsyncFormatInRange(fwp, row, 0) != 0)
        return nullptr;
    MeasurementLocation* head = GetCellByIndex(fwp, row);
    // A nonempty name is what marks a cell as taken, so a cell filled by DefineCell is no longer
    // free on a later run.
    if (head == nullptr || !head->name.empty() || head->asyncFormat != 0)
        return nullptr;
    return head;
}

// Makes |head| measurement |name| of (fwp, row), by word and frame when |wordFrame|. False when its
// word/frame entry could not be made.
[[nodiscard]] bool DefineCell(MeasurementLocation& head, const std::string& name, int fwp, int row,
                              const GeneratedMeasurementDefaults& defaults, bool wordFrame)
{
    PcmStream& stream = ThePcmStream();
    const bool subframe = stream.GetFwpType(fwp) == kFwpSubframeColumn;
    // The word/frame entry is made before any field of the head record is written, so a failed
    // allocation returns with the cell unchanged and still free.
    if (wordFrame) {
        const int index = AllocWordFrameDefinition(0, 1);
        if (index == 0)
            return false;
        // One location with one fragment has to exist before the front() calls below, which need
        // nonempty lists.
        AllocWordFrameFragments(index, 1, 1);
        WordFrameDefinition* definition = GetWordFrameDefinition(index);
        WordFrameFragment& fragment = definition->locations.front().fragments.front();
        fragment.startWord = fwp;
        fragment.endWord = fwp;
        // A subframe cell is one frame: row 5 gives start 5, interval 0, end 5. A data word covers
        // every minor frame: with 32 of them, start 1, interval 1, end 32.
        fragment.startFrame = subframe ? row : 1;
        fragment.frameInterval = subframe ? 0 : 1;
        fragment.endFrame = subframe ? row : stream.minorFrameCount;
        fragment.bitMask = defaults.bitMask;
        fragment.transferOrder = "D";
        fragment.fragmentPosition = 1;
        definition->locations.front().wordLength = stream.GetFwpWordLength(fwp);
        // The frame numbers of a subframe column count its ID counter.
        if (const IdCounterDefinition* counter = subframe ? GetIdCounterDefinition(fwp) : nullptr)
            definition->idCounterName = counter->name;
        head.locationType = "WDFR";
        head.wordFrameIndex = index;
    } else {
        // Here the mask goes into the record itself; a WDFR record keeps it in its fragment and
        // leaves the record's own mask as it was.
        head.locationType = subframe ? "SF" : "MF";
        head.bitMask = defaults.bitMask;
    }
    head.name = name;
    head.parity = defaults.parity;
    head.parityTransferOrder = defaults.parityTransferOrder;
    head.measurementTransferOrder = defaults.measurementTransferOrder;
    return true;
}

}  // namespace

// Each member is passed as its own fallback, so a key absent from the ini file leaves the built-in
// default of the struct in place.
GeneratedMeasurementDefaults ReadGeneratedMeasurementDefaults(bool wordFrame)
{
    const IniFile ini(Globals().iniPath);
    GeneratedMeasurementDefaults d;
    d.parity = ini.GetText(kSectionVexa, kKeyGeneratedParity, d.parity.c_str());
    d.parityTransferOrder = ini.GetText(kSectionVexa, kKeyGeneratedParityOrder, d.parityTransferOrder.c_str());
    d.measurementTransferOrder =
        ini.GetText(kSectionVexa, kKeyGeneratedTransferOrder, d.measurementTransferOrder.c_str());
    d.bitMask = ini.GetText(kSectionVexa, MaskKey(wordFrame), d.bitMask.c_str());
    d.binaryFormat = ini.GetText(kSectionVexa, kKeyGeneratedBinaryFormat, d.binaryFormat.c_str());
    d.conversionType = ini.GetText(kSectionVexa, kKeyGeneratedConversionType, d.conversionType.c_str());
    return d;
}

bool StoreGeneratedMeasurementDefaults(const GeneratedMeasurementDefaults& d, bool wordFrame)
{
    IniFile ini(Globals().iniPath);
    // In this chain the write stands to the left of "&& ok", so one failed key doesn't keep the
    // later ones from being written; the result is true when all of them and the flush succeed.
    bool ok = ini.WriteText(kSectionVexa, kKeyGeneratedParity, d.parity);
    ok = ini.WriteText(kSectionVexa, kKeyGeneratedParityOrder, d.parityTransferOrder) && ok;
    ok = ini.WriteText(kSectionVexa, kKeyGeneratedTransferOrder, d.measurementTransferOrder) && ok;
    ok = ini.WriteText(kSectionVexa, MaskKey(wordFrame), d.bitMask) && ok;
    ok = ini.WriteText(kSectionVexa, kKeyGeneratedBinaryFormat, d.binaryFormat) && ok;
    ok = ini.WriteText(kSectionVexa, kKeyGeneratedConversionType, d.conversionType) && ok;
    return ini.Flush() && ok;
}

// The order of the fields is a contract with GeneratedDefaultsFromFields, which reads them back by
// index 0 to 5; change both together.
std::vector<std::string> GeneratedDefaultsToFields(const GeneratedMeasurementDefaults& d)
{
    return {d.parity, d.parityTransferOrder, d.measurementTransferOrder, d.bitMask, d.binaryFormat, d.conversionType};
}

// A missing field reads as empty text instead of failing. Codes are cut to their length and put in
// upper case, so "lsb" as field 1 becomes "L". The mask is taken as typed, because
// AskGeneratedMeasurementDefaults checks it afterwards.
GeneratedMeasurementDefaults GeneratedDefaultsFromFields(const std::vector<std::string>& values)
{
    const auto value = [&values](size_t i) { return i < values.size() ? values[i] : std::string(); };
    GeneratedMeasurementDefaults d;
    d.parity = UpperText(value(0).substr(0, 2));
    d.parityTransferOrder = UpperText(value(1).substr(0, 1));
    d.measurementTransferOrder = UpperText(value(2).substr(0, 1));
    d.bitMask = value(3);
    d.binaryFormat = UpperText(value(4).substr(0, 3));
    d.conversionType = UpperText(value(5).substr(0, 3));
    return d;
}

std::string GeneratedMeasurementName(int fwp, int row, const std::function<bool(const std::string&)>& taken)
{
    // The widths are minimums: word 12, row 3 gives "FWP0012_FN003", and a number with more digits
    // is written in full. If that name is taken, "FWP0012_FN003_2" is tried next, then "_3" and so
    // on.
    const std::string base = FormatText("FWP%4.4d_FN%3.3d", fwp, row);
    if (!taken(base))
        return base;
    for (int suffix = 2; suffix <= kMaxNameSuffix; ++suffix) {
        std::string name = FormatText("%s_%d", base.c_str(), suffix);
        // Later suffixes are never shorter, so the search ends at the first name over the limit.
        // The empty result tells the caller to skip the cell.
        if (static_cast<int>(name.size()) > kMaxNameLength)
            break;
        if (!taken(name))
            return name;
    }
    return {};
}

// Returns false, with the caller's defaults untouched, when the user doesn't answer Yes, when no
// edit callback is given or when the callback returns false.
bool AskGeneratedMeasurementDefaults(UserInteraction* owner, const EditGeneratedDefaults& edit,
                                     GeneratedMeasurementDefaults& defaults)
{
    if (DisplayErrorMessageCaption(owner, kMsgGenerateProceed, kCaptionGenerate,
                                   kButtonsYesNo | kIconQuestion | kDefaultButton2) != Answer::Yes)
        return false;
    const bool wordFrame = ThePcmStream().createWdfrEntries;
    GeneratedMeasurementDefaults offered = ReadGeneratedMeasurementDefaults(wordFrame);
    if (!edit || !edit(offered))
        return false;
    // An empty mask would leave the measurement without bits: it is refused as well.
    std::string mask = offered.bitMask;
    // A refused mask doesn't stop the generation: the user gets the message and "FW" is used and
    // stored instead.
    if (mask.empty() || !ValidateMaskText(nullptr, mask, false)) {
        (void)DisplayErrorMessage(owner, kMsgGeneratedMaskInvalid, kCaptionIllegalValueEntered, kIconExclamation);
        mask = "FW";
    }
    offered.bitMask = mask;
    (void)StoreGeneratedMeasurementDefaults(offered, wordFrame);
    defaults = offered;
    return true;
}

int GenerateMeasurementsInFreeCells(UserInteraction* owner, const GeneratedMeasurementDefaults& defaults)
{
    PcmStream& stream = ThePcmStream();
    // Names are checked against the whole document once, then against what this pass made.
    std::unordered_set<std::string> used = CollectNamesInUse();
    // Names are folded before the lookup, so the set must hold folded names too. A name that
    // belongs to a link or already has a conversion file also counts as taken, even if no
    // measurement bears it.
    const auto taken = [&used](const std::string& name) {
        return used.count(FoldMeasurementName(name)) != 0 || MeasurementNameLinkNumber(name) != 0 ||
               FindConversionFile(name, nullptr);
    };
    int created = 0;
    const int words = stream.wordsPerMinorFrame;
    bool cancelled = false;
    for (int fwp = 1; fwp < words && !cancelled; ++fwp) {
        // Whole-number percentage: word 50 of 200 shows 25.
        SetBusyText(owner, FormatText(kBusyText, fwp, fwp * 100 / words));
        if (CancelRequested(owner))
            break;
        const int type = stream.GetFwpType(fwp);
        if (type != kFwpDataWord && type != kFwpSubframeColumn)
            continue;
        // A column the program made itself has no subframe definition in the file: only a word/frame
        // location can state a measurement there.
        const bool wordFrame = stream.createWdfrEntries || IsSubframeInUse(fwp);
        // In an edition without word/frame locations the whole word is passed over, since no other
        // location type may be used for it here.
        if (wordFrame && !HasWordFrameLocations(Globals().documentEdition))
            continue;
        // The kept minor frame measurement on the word fills the column's cells.
        if (IsMadeColumnOnAKeptMinorFrameWord(fwp))
            continue;
        const int depth = GetFwpDepth(fwp);
        for (int row = 1; row <= depth; ++row) {
            // Asked again for each row so that a deep column can be interrupted. The break leaves
            // just the row loop; the flag ends the word loop. Measurements made so far stay and
            // are counted.
            if (CancelRequested(owner)) {
                cancelled = true;
                break;
            }
            MeasurementLocation* head = FreeCell(fwp, row);
            if (head == nullptr)
                continue;
            const std::string name = GeneratedMeasurementName(fwp, row, taken);
            // Registration and conversion come after this test, so a cell that could not be
            // defined leaves neither behind.
            if (name.empty() || !DefineCell(*head, name, fwp, row, defaults, wordFrame))
                continue;
            used.insert(FoldMeasurementName(name));
            (void)RegisterMeasurementName(nullptr, name, stream.pGroupNumber);
            (void)CreateConversionFromDefaults(name, false);
            ++created;
        }
    }
    SetBusyText(owner, "");
    // Also reached after a cancel, so a partial run still marks the stream as changed.
    if (created > 0)
        stream.changed = true;
    return created;
}

// The result is a flag, 1 when at least one measurement was made and 0 otherwise; the number
// itself goes into the closing message.
int GenerateDataWordDefinitions(UserInteraction* owner, const EditGeneratedDefaults& edit,
                                const std::function<void(bool open)>& busy)
{
    if (!ThePcmStream().HasFormat())
        return 0;
    GeneratedMeasurementDefaults defaults;
    if (!AskGeneratedMeasurementDefaults(owner, edit, defaults))
        return 0;
    // The busy display is opened after the questions are answered and closed before the closing
    // message, so it brackets the generation pass alone. The callback may be empty.
    if (busy)
        busy(true);
    const int created = GenerateMeasurementsInFreeCells(owner, defaults);
    if (busy)
        busy(false);
    (void)DisplayErrorMessage(owner, kMsgGenerateDone, kCaptionVexa, kIconInformation, created);
    return created > 0 ? 1 : 0;
}

}  // namespace vexa
