// src/app/ui/xml_import_command.cpp: the TMATS XML import command of the main window.
#include "app/ui/xml_import_command.h"

#include "app/ui/main_window.h"
#include "document/tmats_save.h"
#include "platform/text_format.h"
#include "platform/user_interaction.h"
#include "toolkit/ui/cancel_window.h"
#include "toolkit/ui/file_dialogs.h"
#include "xmlimport/tmats_xml_importer.h"

namespace vexa {

namespace {

// At most this many warnings are listed in the closing message; the rest are counted.
constexpr size_t kListedWarnings = 20;

// The name proposed for the imported file: the XML file's name with the text extension. Not ".tma",
// the extension a save gives: an XML file exported from the open file would propose the open file.
std::string TmatsNameFor(const std::string& xmlPath)
{
    const size_t slash = xmlPath.find_last_of('/');
    const size_t dot = xmlPath.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return xmlPath.substr(0, dot) + ".tmt";
    return xmlPath + ".tmt";
}

}  // namespace

std::string RunXmlImportCommand(QWidget* owner, UserInteraction& ui, const std::string& startFolderFile,
                                const std::function<void(const std::string&)>& open)
{
    std::string xmlPath = startFolderFile;
    if (ChooseOpenFile(owner, xmlPath, "Import TMATS XML File", kOpenXmlFilter, 1,
                       kFileHideReadOnly | kFilePathMustExist | kFileMustExist) == 0 ||
        xmlPath.empty())
        return {};
    std::string tmatsPath = TmatsNameFor(xmlPath);
    if (ChooseSaveFile(owner, tmatsPath, "Save Imported TMATS File As", kSaveTmatsFilter, 1,
                       kFileHideReadOnly | kFileOverwritePrompt) == 0 ||
        tmatsPath.empty())
        return {};

    TmatsXmlImporter importer;
    XmlImportOutcome outcome;
    {
        BusyScope busy(owner, 1, false);
        SetCancelWindowTitle(owner, kXmlImportCaption);
        const XmlImportProgress progress = [owner](std::string_view text) {
            SetCancelText(owner, text);
            return CheckCancel(owner) == 0;
        };
        outcome = importer.Convert(&ui, xmlPath, tmatsPath, progress, IsBackupEnabled());
    }
    if (outcome != XmlImportOutcome::Written)
        return {};

    std::string text = FormatText("The TMATS file '%s' was written.", tmatsPath.c_str());
    const std::vector<std::string>& warnings = importer.Warnings();
    if (!warnings.empty()) {
        text += "\n";
        for (size_t i = 0; i < warnings.size() && i < kListedWarnings; ++i)
            text += "\n" + warnings[i];
        if (warnings.size() > kListedWarnings)
            text += FormatText("\n... and %zu more warnings.", warnings.size() - kListedWarnings);
    }
    text += "\n\nOpen it now?";
    if (ui.ShowMessage(kXmlImportCaption, text, kButtonsYesNo | kIconQuestion) == Answer::Yes && open)
        open(tmatsPath);
    return tmatsPath;
}

}  // namespace vexa
