// src/bus/ui/bus_message_sheet.h: the Edit Bus Message sheet: one message of a bus, its terminals, mode,
// data word count, measurements, RT/RT receive commands and descriptions, and the RT/RT receive
// command dialog.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "platform/user_interaction.h"

class QWidget;

namespace vexa {

// Control ids (each page has its own; page 3 of 2011 repeats those of page 1).
inline constexpr int kMessageNumberId = 444;
inline constexpr int kMessageNameId = 445;
inline constexpr int kMessageTypeId = 446;
inline constexpr int kRemoteTerminalId = 447;
inline constexpr int kSubterminalId = 448;
inline constexpr int kSpecialProcessingId = 449;
inline constexpr int kMessageFilterId = 450;
inline constexpr int kMessageLabelId = 453;
inline constexpr int kMessageSdiId = 454;
inline constexpr int kMessageModeId = 455;
inline constexpr int kWordCountGroupId = 456;
inline constexpr int kWordCountId = 457;
inline constexpr int kModeCodeDescriptionId = 458;
inline constexpr int kModeCodeWordDescriptionId = 459;
inline constexpr int kReceiveListId = 460;
inline constexpr int kMeasurementEditId = 461;
inline constexpr int kMeasurementAddId = 462;
inline constexpr int kMeasurementDeleteId = 463;
inline constexpr int kMeasurementListId = 464;
inline constexpr int kCommandWordEntryId = 4452;
inline constexpr int kCommandWordId = 4454;
inline constexpr int kReceiveAddId = 800;
inline constexpr int kReceiveEditId = 801;
inline constexpr int kReceiveDeleteId = 802;
inline constexpr int kMessageDatabaseId = 539;
inline constexpr int kMaxMessageMeasurements = 9999;

/// A row of the Edit Bus sheet's message list.
struct BusMessageRow {
    std::string number;
    std::string name;
};

/// Edits message |message| of bus |bus| (a message just added when |isNew|: it starts as changed). OK
/// checks the message against its type and refuses a number or name that stands in |otherRows|
/// (message 321), then stores it into "1553.INI" and puts the row's number and name into |row|.
/// Cancel leaves the store as it was before the sheet opened. 1 when stored, else 0.
int EditBusMessageSheet(QWidget* owner, UserInteraction& ui, int bus, int message, bool isNew, BusMessageRow& row,
                        const std::vector<BusMessageRow>& otherRows);

/// The "Edit RT/RT Receive Command" dialog over the selected row of the receive command list |list|
/// (a page of the message sheet) of bus |bus|; OK stores the choices into that row.
class RtRtDialog : public QDialog {
    Q_OBJECT
public:
    RtRtDialog(QWidget* page, UserInteraction& ui, int bus);
    [[nodiscard]] bool InitDialog();
    void accept() override;
    void reject() override;

private:
    QWidget* page_;
    UserInteraction& ui_;
    int bus_;
    bool changed_ = false;
    std::string countStored_;
};

}  // namespace vexa
