// src/platform/user_interaction.cpp: null-safe forwarders to UserInteraction.
#include "platform/user_interaction.h"

namespace vexa {

namespace {
UserInteraction* applicationInteraction = nullptr;
}

void SetApplicationUserInteraction(UserInteraction* ui)
{
    applicationInteraction = ui;
}

UserInteraction* ApplicationUserInteraction()
{
    return applicationInteraction;
}

Answer ShowMessage(UserInteraction* ui, std::string_view caption, std::string_view text, MessageStyle style)
{
    return ui ? ui->ShowMessage(caption, text, style) : Answer::None;
}

void SetStatusText(UserInteraction* ui, int part, std::string_view text)
{
    if (ui)
        ui->SetStatusText(part, text);
}

void SetProgress(UserInteraction* ui, int percent)
{
    if (ui)
        ui->SetProgress(percent);
}

void SetBusyText(UserInteraction* ui, std::string_view text)
{
    if (ui)
        ui->SetBusyText(text);
}

void PumpMessages(UserInteraction* ui)
{
    if (ui)
        ui->Pump();
}

bool CancelRequested(UserInteraction* ui)
{
    return ui != nullptr && ui->CancelRequested();
}

}  // namespace vexa
