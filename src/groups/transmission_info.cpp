// src/groups/transmission_info.cpp: the T group of an RF data source as its editor shows it.
#include "groups/transmission_info.h"

namespace vexa {

namespace {

constexpr CodedChoice kModulationTypes[] = {
    {"FM", "FM"},   {"PM", "PM"},   {"BPSK", "BPSK"},          {"DPSK", "DPSK"},
    {"QPSK", "QPSK"}, {"OTHER", "OTHER", 0, 1996}, {"OTHR", "OTHR", 1997}, {"FQPSK-B", "FQPSK-B", 2000}};
constexpr CodedChoice kAfcApc[] = {{"AFC", "AFC"}, {"APC", "APC"}, {"None", "NON"}};
constexpr CodedChoice kReceptionPolarizations[] = {
    {"RHCP", "RHCP"}, {"LHCP", "LHCP"},   {"BOTH", "BOTH"},           {"B&DPR", "B&DPR"},       {"B&DPO", "B&DPO"},
    {"PRE-D", "PRE-D"}, {"POS-D", "POS-D"}, {"OTH", "OTH", 0, 1996}, {"OTHER", "OTHER", 1997}};
constexpr CodedChoice kAntennaPolarizations[] = {{"RHCP", "RHCP"}, {"LHCP", "LHCP"}, {"LINEAR", "LIN"}};
constexpr CodedChoice kFilterTypes[] = {
    {"CA - Constant Amplitude", "CA"}, {"CD - Constant Delay", "CD"}, {"OTHER", "OT"}};

int ModulationTypeWidth(int edition)
{
    if (edition == 1996)
        return 5;
    return edition == 1999 ? 4 : 8;
}

}  // namespace

std::vector<FormField> TransmissionFields(int edition)
{
    const auto list = [edition](std::span<const CodedChoice> table) { return ChoicesFor(table, edition); };
    return {
        {"TID", 142, 12, {}, 1, "Transmitter ID"},
        {"RF1", 143, 6, {}, 1, "Frequency"},
        {"RF2", 144, 6, {}, 1, "RF Bandwidth"},
        {"RF3", 145, 6, {}, 1, "Data Bandwidth"},
        {"RF4", 146, ModulationTypeWidth(edition), list(kModulationTypes), 1, "Modulation Type"},
        {"RF5", 147, 6, {}, 1, "Carrier Modulation"},
        {"RF6", 148, 4, {}, 1, "Radiated Power"},
        {"RF7", 150, 4, {}, 1, "Modulator Non-Linearity (%)"},
        {"GST3", 162, 4, {}, 2, "AGC Time Constant"},
        {"GST4", 163, 6, {}, 2, "MGC Gain Set Point"},
        {"GST5", 164, 3, list(kAfcApc), 2, "AFC/APC"},
        {"GST6", 165, 4, {}, 2, "Tracking Bandwidth"},
        {"GST7", 166, 5, list(kReceptionPolarizations), 2, "Polarization"},
        {"AP", 157, 16, {}, 3, "Document"},
        {"AP\\POC1", 158, 24, {}, 3, "Name"},
        {"AP\\POC2", 159, 48, {}, 3, "Agency"},
        {"AP\\POC3", 160, 48, {}, 3, "Address"},
        {"AP\\POC4", 161, 20, {}, 3, "Telephone"},
        {"AN1", 154, 16, {}, 4, "Antenna Type"},
        {"AN2", 156, 4, list(kAntennaPolarizations), 4, "Polarization"},
        {"AN3", 155, 16, {}, 4, "Location"},
        {"GST1", 170, 6, {}, 5, "IF Bandwidth"},
        {"GST2", 171, 6, {}, 5, "Baseband Composite"},
        {"PMF1", 151, 6, {}, 6, "Bandwidth"},
        {"PMF2", 152, 2, {}, 6, "Slope"},
        {"PMF3", 153, 2, list(kFilterTypes), 6, "Type"},
        {"FM1", 167, 4, {}, 7, "Discriminator Bandwidth"},
        {"FM2", 168, 4, {}, 7, "Discriminator Linearity"},
        {"PLL", 169, 4, {}, 8, "Phase Lock Loop Bandwidth"},
    };
}

std::array<RowColumn, 2> SubcarrierColumns()
{
    return {{{"SCO1", 5, 5, "?", {}, true}, {"SCO2", 4, 4, "?", {}, true}}};
}

}  // namespace vexa
