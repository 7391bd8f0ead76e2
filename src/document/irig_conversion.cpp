// src/document/irig_conversion.cpp: converting the open document's work files between IRIG 106 editions.
#include "document/irig_conversion.h"

#include <string>

#include "document/app_globals.h"
#include "document/error_log.h"
#include "document/irig_edition.h"
#include "document/log_text.h"
#include "document/tmats_attributes.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "platform/text_format.h"
#include "resources/string_table.h"

namespace vexa {

namespace {

bool AppendG106(const std::string& revision)
{
    FileStream general = OpenWorkFile("%s", "a", kWorkFileGeneral);
    if (!general)
        return false;
    const bool written = WriteTmatsAttribute(general, "G\\", "106", revision.c_str());
    return general.Close() && written;
}

}  // namespace

bool WriteG106Version(UserInteraction* ui, int to)
{
    const std::string path = WorkFilePath("%s", kWorkFileGeneral);
    if (path.empty())
        return false;
    if (to < 1999)
        return Reader().ReplaceValue(path, "G\\106", nullptr, nullptr);
    const std::string revision = FormatText("%2.2d", YearToIrigRev(to));
    std::string current;
    if (!ReadG106Value(ui, current)) {
        if (!WorkFileExists("%s", kWorkFileGeneral))
            return false;
        return AppendG106(revision);
    }
    if (current == revision)
        return false;
    return Reader().ReplaceValue(path, "G\\106", nullptr, revision.c_str());
}

bool ConvertTmatsVersion(UserInteraction* ui, int from, int to)
{
    Globals().documentEdition = to;
    if (from == to)
        return false;
    const int fromRev = YearToIrigRev(from);
    const int toRev = YearToIrigRev(to);
    SetStatusText(ui, 2, FormatText("Converting TMATS file from 106-%2.2d to 106-%2.2d", fromRev, toRev));
    const bool changed = WriteG106Version(ui, to);
    // The attribute conversions between editions are not part of the program yet: say so rather
    // than present the document as converted.
    WriteTextToLog(kErrorLogName, kCaptionVexaWarning,
                   {FormatText("This file was read as IRIG 106-%2.2d and is edited as 106-%2.2d.", fromRev, toRev),
                    to < 1999 ? std::string("G\\106 was removed (106-96 files carry none).")
                              : FormatText("G\\106 was set to %2.2d.", toRev),
                    FormatText("The other attributes were not converted; please check them against IRIG 106-%2.2d "
                               "before saving.",
                               toRev)});
    SetStatusText(ui, 2, "");
    return changed;
}

}  // namespace vexa
