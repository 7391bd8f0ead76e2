// src/pcm/cell_creation.cpp: what a click on an empty cell or a data word column may create, and the
// choice between word/frame-only measurements and all methods.
#include "pcm/cell_creation.h"

#include <strings.h>

#include "document/app_globals.h"
#include "document/messages.h"
#include "pcm/pcm_stream.h"
#include "pcm/word_frame_lists.h"
#include "platform/ini_file.h"

namespace vexa {

namespace {

// Calls |visit| with every measurement record of positions 1..MF1-1 (every row, the whole chain);
// stops when it answers true. Answers whether it stopped.
template <typename Visit>
bool AnyMeasurement(const PcmStream& s, int first, int last, Visit visit)
{
    for (int fwp = first; fwp <= last && fwp < static_cast<int>(s.fwps.size()); ++fwp)
        for (const MeasurementLocation& row : s.fwps[static_cast<size_t>(fwp)].rows)
            for (const MeasurementLocation* record = &row; record != nullptr; record = record->next.get())
                if (!record->name.empty() && visit(*record))
                    return true;
    return false;
}

[[nodiscard]] bool HoldsAsyncFormat(const PcmStream& s, int fwp)
{
    for (const MeasurementLocation& row : s.fwps[static_cast<size_t>(fwp)].rows)
        for (const MeasurementLocation* record = &row; record != nullptr; record = record->next.get())
            if (record->asyncFormat > 0)
                return true;
    return false;
}

}  // namespace

int NewCellKindWithoutChoice(int fwp)
{
    const PcmStream& s = ThePcmStream();
    if (Globals().documentEdition < 2011 &&
        (s.asyncFormatCount >= kMaxAsyncFormats || s.GetFwpType(fwp) != kFwpDataWord))
        return kNewCellMeasurement;
    return 0;
}

bool CanStartSubcommutatedColumn(UserInteraction* owner, int fwp)
{
    const PcmStream& s = ThePcmStream();
    if (fwp < 1 || fwp >= s.wordsPerMinorFrame)
        return false;
    const int type = s.GetFwpType(fwp);
    if (type != kFwpDataWord && (Globals().documentEdition < 2011 || type != kFwpSubframeColumn))
        return false;
    // The new word's rows are made anew: measurements and asynchronous formats there would go
    // without a word. A minor frame measurement kept as it stands the parser kit would refuse there.
    if (AnyMeasurement(s, fwp, fwp, [](const MeasurementLocation&) { return true; }) || HoldsAsyncFormat(s, fwp) ||
        s.KeepsMinorFrameWord(fwp)) {
        if (owner != nullptr)
            ReportWordHoldsMeasurements(owner, fwp);
        return false;
    }
    return true;
}

bool WdfrCreationNeedsChoice()
{
    const int edition = Globals().documentEdition;
    if (edition < 2004 || edition >= 2011)
        return false;
    IniFile ini(Globals().iniPath);
    if (ini.GetInt(kSectionVexa, kKeyWdFrCreation, -1) != -1)
        return false;
    (void)ini.WriteText(kSectionVexa, kKeyWdFrCreation, "1");
    const PcmStream& s = ThePcmStream();
    return !AnyMeasurement(s, 1, s.wordsPerMinorFrame - 1, [](const MeasurementLocation&) { return true; });
}

void SetWdfrCreationFromSetting()
{
    PcmStream& s = ThePcmStream();
    const int edition = Globals().documentEdition;
    if (edition < 2004 || edition >= 2011) {
        s.createWdfrEntries = edition >= 2011;
        return;
    }
    if (IniFile(Globals().iniPath).GetInt(kSectionVexa, kKeyWdFrCreation, -1) != 1) {
        s.createWdfrEntries = false;
        return;
    }
    bool visibleSubframe = false;
    for (int fwp = 1; fwp < s.wordsPerMinorFrame && !visibleSubframe; ++fwp) {
        if (s.GetFwpType(fwp) != kFwpSubframeColumn)
            continue;
        const IdCounterDefinition* counter = s.GetIdCounter(s.GetFwpIdCounterIndex(fwp));
        const int slot = s.GetFwpSubframeIndex(fwp);
        visibleSubframe = counter == nullptr || slot < 0 || slot >= static_cast<int>(counter->subframes.size()) ||
                          counter->subframes[static_cast<size_t>(slot)].hidden == 0;
    }
    const bool otherLocation = AnyMeasurement(s, 1, s.wordsPerMinorFrame - 1, [](const MeasurementLocation& record) {
        return ::strcasecmp(record.locationType.c_str(), "WDFR") != 0;
    });
    s.createWdfrEntries = !visibleSubframe && !otherLocation;
}

}  // namespace vexa
