// src/pcm/ui/frame_sync_dialog.h: the "Frame Sync Pattern Definition" dialog and the sync controls it shares
// with the PCM attributes sheet.
#pragma once

#include <string>

#include <QDialog>

#include "platform/user_interaction.h"

namespace vexa {

/// The INI key of the radix the sync pattern is shown in.
inline constexpr const char* kSyncRadixKey = "HexFSP";

// The helpers below address a length combo and an editable pattern combo of |dialog| by id and work on
// ThePcmStream().

/// Adds "0" to "33" to the length combo.
void FillSyncLengthList(QWidget* dialog, int lengthId);
/// Selects the sync length, fills the recommended patterns in the radix of HexFSP, and selects the row
/// selected before, else the stream's pattern, else puts the pattern into the edit field.
void FillSyncPatternList(QWidget* dialog, int lengthId, int patternId);
/// Stores |text| as the stream's pattern; when accepted the length combo follows. False when refused
/// (the stream's message shown through |ui|).
bool ApplySyncPatternText(QWidget* dialog, UserInteraction* ui, int lengthId, const std::string& text);
/// For the length chosen: a row of ones below 7 bits (in the edit field), else the recommended pattern
/// (its row selected); then stored as ApplySyncPatternText does.
bool ApplySyncLength(QWidget* dialog, UserInteraction* ui, int lengthId, int patternId);
/// After a click on radio |radioId|: when the radix changed, the stream's pattern is converted and the
/// list filled again in the new radix.
void ApplySyncRadix(QWidget* dialog, int radioId, int lengthId, int patternId);

/// Runs the dialog over the stream's pattern; 1 when the pattern was changed (it is stored as it is
/// chosen: Cancel does not undo it).
int ShowFrameSyncPatternDialog(QWidget* owner, UserInteraction& ui);

class FrameSyncPatternDialog : public QDialog {
    Q_OBJECT
public:
    FrameSyncPatternDialog(QWidget* owner, UserInteraction& ui);

    void accept() override;
    void reject() override;

private:
    void BuildLayout();
    void InitDialog();

    UserInteraction& ui_;
    bool changed_ = false;
};

}  // namespace vexa
