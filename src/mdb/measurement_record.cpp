// src/mdb/measurement_record.cpp: the field table and the text line layout.
#include "mdb/measurement_record.h"

namespace vexa {

namespace {

struct FieldRow {
    int maxLength;
    const char* name;
    const char* values;
};

constexpr std::array<FieldRow, kRecordSlots> kFields{{
    {32, "Measurement Name", ""},
    {32, "Root Word Name", ""},
    {2, "Word Length", ""},
    {64, "BitMask", ""},
    {1, "Measurement Transfer Order", "M L D"},
    {1, "Parity Transfer Order", "L T D"},
    {2, "Measurement Parity", "EV OD NO DE"},
    {32, "1553 Bus Name", ""},
    {4, "1553 Bus Number", ""},
    {32, "1553 RT Name", ""},
    {5, "1553 RT Address", ""},
    {32, "1553 ST Name", ""},
    {5, "1553 ST Address", ""},
    {1, "1553 T/R Mode", "1 0"},
    {3, "1553 Word Number", ""},
    {0, "Transducer Type", ""},
    {0, "Transducer Model", ""},
    {0, "Transducer Serial", ""},
    {2, "Transducer Security", ""},
    {0, "Transducer Origination", ""},
    {0, "Transducer Revision", ""},
    {0, "Transducer Orientation", ""},
    {0, "Point Of Contact Name", ""},
    {0, "Point Of Contact Agency", ""},
    {0, "Point Of Contact Address", ""},
    {0, "Point Of Contact Phone", ""},
    {0, "Measurement Description", ""},
    {0, "EU Units", ""},
    {32, "Low Value", ""},
    {32, "High Value", ""},
    {32, "Low Warning", ""},
    {32, "High Warning", ""},
    {3, "Input Format", ""},
    {32, "Sample Rate", ""},
    {3, "EU Type", ""},
    {0, "Eu Conversion Data", ""},
    {0, "", ""},
}};

}  // namespace

int GetDatabaseFieldCount(int version)
{
    switch (version) {
    case kDatabaseTextV1: return 28;
    case kDatabaseTextV2:
    case kDatabaseXml: return 36;
    default: return 0;
    }
}

int GetRecordSlot(int position, int version)
{
    if (version == kDatabaseTextV1 && position >= 7)
        return position + 8;
    return position;
}

MeasurementFieldTable::MeasurementFieldTable(int edition)
{
    for (size_t i = 0; i < rows_.size(); ++i)
        rows_[i] = {kFields[i].maxLength, kFields[i].name, kFields[i].values};
    if (edition <= 1996) {
        rows_[kSlotSecurity].maxLength = 4;
        rows_[kSlotBinaryFormat].values = "INT UNS SIG ONE TWO OFF OTH";
        rows_[kSlotEuType].values = "NON PRS COE OTH DER DIS SP";
        return;
    }
    rows_[kSlotEuType].values = "NON PRS COE OTH DER DIS SP PTM BTM VOI VID";
    if (edition < 2000)
        rows_[kSlotBinaryFormat].values = "INT UNS SIG ONE TWO OFF OTH FPT";
    else if (edition < 2007)
        rows_[kSlotBinaryFormat].values = "INT UNS SIG SIM ONE TWO OFF OTH FPT BCD";
    else
        rows_[kSlotBinaryFormat].values = "INT UNS SIG SIM ONE TWO OFF OTH FPT BCD BWT";
}

int MeasurementFieldTable::GetMaxLength(int slot) const
{
    return slot >= 0 && slot < kRecordSlots ? rows_[static_cast<size_t>(slot)].maxLength : 0;
}

std::string_view MeasurementFieldTable::GetName(int slot) const
{
    return slot >= 0 && slot < kRecordSlots ? rows_[static_cast<size_t>(slot)].name : std::string_view();
}

std::string_view MeasurementFieldTable::GetValues(int slot) const
{
    return slot >= 0 && slot < kRecordSlots ? rows_[static_cast<size_t>(slot)].values : std::string_view();
}

bool IsAllowedValue(std::string_view values, std::string_view text)
{
    size_t start = 0;
    while (start < values.size()) {
        const size_t end = values.find(' ', start);
        const std::string_view value = values.substr(start, end == std::string_view::npos ? end : end - start);
        if (!value.empty() && value == text)
            return true;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return false;
}

}  // namespace vexa
