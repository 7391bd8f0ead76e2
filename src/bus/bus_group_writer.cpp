// src/bus/bus_group_writer.cpp: the bus work store written back as the TMATS text of the B group.
#include "bus/bus_group_writer.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "document/data_links.h"
#include "document/messages.h"
#include "document/tmats_attributes.h"
#include "document/work_folder.h"
#include "platform/file_stream.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

struct ListText {
    const char* text;
    const char* code;
};

constexpr ListText kParities[] = {{"EVEN", "EV"}, {"ODD", "OD"}, {"NONE", "NO"}};
constexpr ListText kParityOrders[] = {{"Leads Word", "L"}, {"Trails Word", "T"}};
constexpr ListText kTransferOrders[] = {{"MSB First", "MSB"}, {"LSB First", "LSB"}, {"Default", "DEF"}};
constexpr ListText kWordTypes[] = {
    {"Data Word", "D"}, {"Command Word", "C"}, {"Status Word", "S"}, {"Time Word", "T"}};

template <size_t N>
std::string Lookup(const ListText (&table)[N], std::string_view stored)
{
    for (const ListText& entry : table)
        if (EqualNoCase(stored, entry.text))
            return entry.code;
    return std::string(stored);
}

// The code's list text (the first text whose code it is, without regard to case); none when unknown.
template <size_t N>
const char* TextOf(const ListText (&table)[N], std::string_view code)
{
    for (const ListText& entry : table)
        if (EqualNoCase(code, entry.code))
            return entry.text;
    return nullptr;
}

// Collects the lines of the group.
class GroupText {
public:
    GroupText(BusStoreKeys& store, const std::string& prefix) : store_(store), prefix_(prefix) {}

    void Line(const std::string& code, const std::string& value)
    {
        if (!value.empty())
            text_.append(prefix_).append(code).append(1, ':').append(value).append(";\n");
    }
    // The stored value of |code|, written in its TMATS form.
    void Stored(const std::string& code, BusValueForm form = BusValueForm::Text)
    {
        Line(code, BusTmatsValue(form, store_.Value(code)));
    }
    // A count line, written even when the count is missing; answers the count read.
    int Count(const std::string& code)
    {
        const std::string& stored = store_.Value(code);
        Line(code, stored.empty() ? std::string("0") : stored);
        return ReadBusCount(stored);
    }
    void Drop(const std::string& code) { store_.Use(code); }
    [[nodiscard]] std::string Take() { return std::move(text_); }

private:
    BusStoreKeys& store_;
    const std::string& prefix_;
    std::string text_;
};

void WriteMessage(GroupText& out, BusStoreKeys& store, const std::string& bm, bool a429, int edition)
{
    out.Stored("MID-" + bm);
    out.Stored("MNA-" + bm);
    for (const char* code : {"CWE-", "CMD-"})
        edition >= 2011 ? out.Stored(code + bm) : out.Drop(code + bm);
    for (const char* code : {"TRN-", "TRA-", "STN-", "STA-", "TRM-", "DWC-", "SPR-"})
        out.Stored(code + bm);
    edition >= 2009 ? out.Stored("BMG\\FOT-" + bm) : out.Drop("BMG\\FOT-" + bm);
    for (const char* code : {"LBL-", "SDI-"})
        edition >= 2004 && a429 ? out.Stored(code + bm) : out.Drop(code + bm);
    for (const char* code : {"RCWE-", "RCMD-"})
        edition >= 2011 ? out.Stored(code + bm) : out.Drop(code + bm);
    std::vector<std::string> receives;
    if (edition < 1999) {
        const int count = out.Count("RNRT\\N-" + bm);
        for (const int r : store.Indexes(BusStoreKeys::Family::Receive, bm, count))
            receives.push_back(bm + "-" + std::to_string(r));
    } else {
        out.Drop("RNRT\\N-" + bm);
        receives.push_back(edition < 2011 ? bm + "-1" : bm);
    }
    for (const std::string& indexes : receives)
        for (const char* code : {"RTRN-", "RTRA-", "RSTN-", "RSTA-", "RDWC-"})
            out.Stored(code + indexes);
    out.Stored("MCD-" + bm);
    out.Stored("MCW-" + bm);
    const int measurements = out.Count("MN\\N-" + bm);
    for (const int n : store.Indexes(BusStoreKeys::Family::Main, bm, measurements)) {
        const std::string bmn = bm + "-" + std::to_string(n);
        out.Stored("MN-" + bmn);
        edition >= 2007 ? out.Stored("MT-" + bmn, BusValueForm::WordType) : out.Drop("MT-" + bmn);
        out.Stored("MN1-" + bmn, BusValueForm::Parity);
        out.Stored("MN2-" + bmn, BusValueForm::ParityTransferOrder);
        edition >= 2009 ? out.Stored("BME\\FOT-" + bmn) : out.Drop("BME\\FOT-" + bmn);
        const int locations = out.Count("NML\\N-" + bmn);
        for (const int l : store.Indexes(BusStoreKeys::Family::Main, bmn, locations)) {
            const std::string bmnl = bmn + "-" + std::to_string(l);
            out.Stored("MWN-" + bmnl);
            out.Stored("MBM-" + bmnl);
            out.Stored("MTO-" + bmnl, BusValueForm::TransferOrder);
            out.Stored("MFP-" + bmnl);
        }
    }
}

void WriteBus(GroupText& out, BusStoreKeys& store, int bus, int edition)
{
    const std::string b = std::to_string(bus);
    out.Stored("BID-" + b);
    out.Stored("BNA-" + b);
    const std::string type = store.Value("BT-" + b);
    edition >= 2004 ? out.Stored("BT-" + b) : out.Drop("BT-" + b);
    for (int k = 1; k <= 3; ++k) {
        const std::string word = std::to_string(k);
        edition >= 2007 ? out.Stored("UMN" + word + "-" + b) : out.Drop("UMN" + word + "-" + b);
        const std::pair<const char*, BusValueForm> details[] = {{"P-", BusValueForm::Parity},
                                                                {"PT-", BusValueForm::ParityTransferOrder},
                                                                {"M-", BusValueForm::Text},
                                                                {"T-", BusValueForm::TransferOrder}};
        for (const auto& [suffix, form] : details) {
            const std::string code = "U" + word + suffix + b;
            edition >= 2009 ? out.Stored(code, form) : out.Drop(code);
        }
    }
    const int tracks = out.Count("TK\\N-" + b);
    for (const int t : store.Indexes(BusStoreKeys::Family::Track, b, tracks))
        out.Stored("TS-" + b + "-" + std::to_string(t));
    const bool a429 = EqualNoCase(type, "A429");
    const int messages = out.Count("NMS\\N-" + b);
    for (const int m : store.Indexes(BusStoreKeys::Family::Main, b, messages))
        WriteMessage(out, store, b + "-" + std::to_string(m), a429, edition);
}

}  // namespace

std::string BusTmatsValue(BusValueForm form, std::string_view stored)
{
    switch (form) {
    case BusValueForm::Parity: return Lookup(kParities, stored);
    case BusValueForm::ParityTransferOrder: return Lookup(kParityOrders, stored);
    case BusValueForm::TransferOrder: return Lookup(kTransferOrders, stored);
    case BusValueForm::WordType: return Lookup(kWordTypes, stored);
    case BusValueForm::Text: break;
    }
    return std::string(stored);
}

std::string BusListText(BusValueForm form, std::string_view stored)
{
    // The user-defined words list parities in mixed case.
    constexpr ListText kShownParities[] = {{"Even", "EV"}, {"Odd", "OD"}, {"None", "NO"}};
    const char* text = nullptr;
    switch (form) {
    case BusValueForm::Parity: text = TextOf(kShownParities, stored); break;
    case BusValueForm::ParityTransferOrder: text = TextOf(kParityOrders, stored); break;
    case BusValueForm::TransferOrder: text = TextOf(kTransferOrders, stored); break;
    case BusValueForm::WordType: text = TextOf(kWordTypes, stored); break;
    case BusValueForm::Text: break;
    }
    return text ? text : std::string(stored);
}

std::string RenderBusGroup(BusStoreKeys& store, const std::string& prefix, const BusListValues& values, int edition,
                           UserInteraction* owner)
{
    GroupText out(store, prefix);
    store.Use("DLN");
    out.Line("DLN", values.linkName.empty() ? store.Value("DLN") : values.linkName);
    out.Stored("TA");
    if (edition >= 2007) {
        store.Use("BP");
        out.Line("BP", BusTmatsValue(BusValueForm::Parity, values.busParity ? *values.busParity : store.Value("BP")));
    } else {
        out.Drop("BP");
    }
    int buses = 0;
    if (values.busCount) {
        store.Use("NBS\\N");
        buses = *values.busCount;
        out.Line("NBS\\N", std::to_string(buses));
    } else {
        buses = out.Count("NBS\\N");
    }
    const std::vector<int> present = store.Indexes(BusStoreKeys::Family::Main, "", buses);
    for (const int bus : present) {
        SetStatusText(owner, 2, FormatText("Saving Bus Information. Bus: #%d (%s)", bus,
                                           store.Value("BNA-" + std::to_string(bus)).c_str()));
        SetProgress(owner, buses > 0 ? static_cast<int>(bus * 100LL / buses) : 100);
        WriteBus(out, store, bus, edition);
    }
    std::string comments = values.comments ? *values.comments : store.Value("COM");
    store.Use("COM");
    // What the writer does not know is handed on as it stands.
    for (const auto& [key, value] : store.Unused())
        out.Line(key, value);
    EscapeNewlines(comments);
    out.Line("COM", comments);
    return out.Take();
}

bool WriteBusGroup(UserInteraction* owner, const BusListValues& values, int edition)
{
    if (owner)
        owner->SetWaitCursor(true);
    SetProgress(owner, 0);
    SetStatusText(owner, 2, "Saving Bus Information...");
    const int group = std::abs(FindDataLink(owner, 'B', values.linkName));
    const std::string storePath = WorkFilePath("%s", kBusStoreFile);
    BusStoreKeys store = BusStoreKeys::Load(storePath);
    const std::string text = RenderBusGroup(store, FormatText("B-%d\\", group), values, edition, owner);
    // The old text stays whole unless the new one was written completely.
    const std::string target = WorkFilePath("%s", kBusGroupCopy);
    const std::string scratch = target + ".new";
    bool written = false;
    if (group > 0 && !target.empty()) {
        FileStream out = FileStream::Open(scratch, "wb");
        written = out && out.Write(text);
        written = out.Close() && written;
        std::error_code error;
        if (written)
            std::filesystem::rename(scratch, target, error);
        if (!written || error) {
            std::filesystem::remove(scratch, error);
            written = false;
        }
    }
    SetProgress(owner, -1);
    if (owner)
        owner->SetWaitCursor(false);
    if (!written) {
        (void)DisplayErrorMessage(owner, 322, 80, kButtonsOk | kIconInformation);
        return false;
    }
    DiscardProfile(storePath);
    DiscardProfile(WorkFilePath("%s", kBusTerminalFile));
    (void)DeleteWorkFiles(owner, "%s", kBusStoreFile);
    (void)DeleteWorkFiles(owner, "%s", kBusTerminalFile);
    return true;
}

}  // namespace vexa
