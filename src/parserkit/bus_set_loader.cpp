// src/parserkit/bus_set_loader.cpp: one B group of a TMATS text file read into a bus set.
//
// The group is read once into an index by code (SdkCommandFile), so no temporary files are made:
// a lookup costs no file scan and nothing is left behind for another reader to pick up.
#include "parserkit/bus_set_loader.h"

#include <algorithm>
#include <cstdarg>
#include <unordered_map>

#include "parserkit/sdk_command_file.h"
#include "parserkit/translator_sdk.h"
#include "platform/text_format.h"
#include "toolkit/progress_pacing.h"

namespace vexa {

namespace {

constexpr int kMaxMessagesPerKind = 20;

// Message table columns 1..22: code, maximum length (0 none), binary check (0 no, 1 binary, 2 binary or X).
struct MessageCell {
    const char* code;
    int maxLength;
    int binary;
};
constexpr MessageCell kMessageCells[] = {
    {"MNA", 32, 0},  {"CWE", 0, 0},   {"CMD", 0, 0},    {"TRN", 32, 0},   {"TRA", 5, 1},    {"STN", 32, 0},
    {"STA", 5, 1},   {"TRM", 1, 0},   {"DWC", 5, 2},    {"SPR", 200, 0},  {"BMG\\FOT", 1, 0}, {"MCD", 200, 0},
    {"MCW", 200, 0}, {"LBL", 8, 0},   {"SDI", 3, 0},    {"RCWE", 0, 0},   {"RCMD", 0, 0},   {"RTRN", 32, 0},
    {"RTRA", 5, 1},  {"RSTN", 32, 0}, {"RSTA", 5, 1},   {"RDWC", 5, 2}};
constexpr int kLblColumn = 14;
constexpr int kSdiColumn = 15;

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && UpperAscii(a) == UpperAscii(b);
}

class BusLoader {
public:
    BusLoader(UserInteraction* owner, const SdkCommandFile& file, int group, const BusLoadProgress& progress,
              FileStream* log)
        : owner_(owner), file_(file), prefix_(FormatText("B-%d\\", group)), progress_(progress), log_(log)
    {
        IndexHighestNumbers();
    }

    // False when the user cancelled.
    bool Load(BusSet1553& set);

private:
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Progress(const std::string& text) const
    {
        if (progress_)
            progress_(owner_, text);
    }
    bool Cancelled() { return cancelled_ || (cancelled_ = CancelRequested(owner_)); }
    // Counts from the file are bounded by the entries present: the highest last index of the codes
    // "MID-i-n", "MN-i-n-p", "TS-i-t" of the group, by the code without its last index ("MID-1").
    void IndexHighestNumbers();
    int Bounded(int count, const std::string& family) const
    {
        const auto found = highest_.find(family);
        return std::min(count, found == highest_.end() ? 0 : found->second);
    }
    // The value of prefix + code; null when missing or empty. A value longer than |maxLength| (> 0) is cut.
    const std::string* Find(const std::string& code, int maxLength);
    std::optional<std::string> Text(const std::string& code, int maxLength)
    {
        const std::string* value = Find(code, maxLength);
        return value != nullptr ? std::optional<std::string>(*value) : std::nullopt;
    }
    int Integer(const std::string& code)
    {
        const std::string* value = Find(code, 0);
        return value != nullptr ? std::max(SdkDecimal(*value), 0) : 0;
    }
    // The value when it is binary digits (and X when |allowX|); null after its message otherwise.
    const std::string* BinaryText(const std::string& code, int maxLength, bool allowX);
    void ReadBus(BusSet1553& set, int i, int buses);
    void ReadMessage(BusRecord1553& bus, int i, int n, int messages, int buses, bool a429);
    void ReadMeasurement(const BusRecord1553& bus, const std::string& id, RowTable& table, int i, int n, int p);

    UserInteraction* owner_;
    const SdkCommandFile& file_;
    std::string prefix_;
    const BusLoadProgress& progress_;
    FileStream* log_;
    std::unordered_map<std::string, int> logCounts_;
    std::string cut_;
    std::unordered_map<std::string, int> highest_;
    BusSet1553* set_ = nullptr;
    bool cancelled_ = false;
};

void BusLoader::Log(const char* format, ...)
{
    if (log_ == nullptr || !*log_ || ++logCounts_[format] > kMaxMessagesPerKind)
        return;
    va_list args;
    va_start(args, format);
    const std::string text = FormatTextV(format, args);
    va_end(args);
    std::fputs(text.c_str(), log_->Get());
}

void BusLoader::IndexHighestNumbers()
{
    const std::string prefix = UpperAscii(prefix_);
    for (size_t i = 0; i < file_.CommandCount(); ++i) {
        const std::string code = UpperAscii(file_.CodeAt(i));
        if (code.rfind(prefix, 0) != 0)
            continue;
        const size_t dash = code.rfind('-');
        if (dash == std::string::npos || dash < prefix.size())
            continue;
        const std::string family = code.substr(prefix.size(), dash - prefix.size());
        if (family.rfind("MID-", 0) != 0 && family.rfind("MN-", 0) != 0 && family.rfind("TS-", 0) != 0)
            continue;
        const int index = SdkDecimal(code.substr(dash + 1));
        int& highest = highest_[family];
        highest = std::max(highest, index);
    }
}

const std::string* BusLoader::Find(const std::string& code, int maxLength)
{
    const std::string* value = file_.Find(prefix_, code);
    if (value == nullptr || maxLength <= 0 || value->size() <= static_cast<size_t>(maxLength))
        return value;
    Log("ERROR Parsing TMATS File\nThe TMATS command '%s%s:%s;' was too long. This field can only be %d characters "
        "long.\nThis field has been truncated.\n\n",
        prefix_.c_str(), code.c_str(), value->c_str(), maxLength);
    cut_ = SdkCutValue(*value, static_cast<size_t>(maxLength));
    return &cut_;
}

const std::string* BusLoader::BinaryText(const std::string& code, int maxLength, bool allowX)
{
    const std::string* value = Find(code, maxLength);
    if (value == nullptr)
        return nullptr;
    const bool binary = std::all_of(value->begin(), value->end(), [allowX](char c) {
        return c == '0' || c == '1' || (allowX && (c == 'x' || c == 'X'));
    });
    if (binary)
        return value;
    Log("ERROR: The following TMATS command has errors: \"%s%s:%s;\"\n"
        "According to the TMATS specification, this value must be a binary string made\nup of zeros and ones%s\n\n",
        prefix_.c_str(), code.c_str(), value->c_str(), allowX ? ", or the letter 'X'." : ". ");
    return nullptr;
}

bool BusLoader::Load(BusSet1553& set)
{
    set_ = &set;
    set.linkName = Text("DLN", 0);
    set.testArticle = Text("TA", 16);
    set.busParity = Text("BP", 2);
    set.comments = Text("COM", 0);
    const int buses = std::min(Integer("NBS\\N"), kLoaderMaxBuses);
    for (int i = 1; i <= buses; ++i) {
        if (Cancelled())
            return false;
        if (progress_ && OncePerSecond())
            Progress(FormatText("Loading 1553 - Bus:%d of %d", i, buses));
        ReadBus(set, i, buses);
        if (cancelled_)
            return false;
    }
    return true;
}

void BusLoader::ReadBus(BusSet1553& set, int i, int buses)
{
    const std::string b = std::to_string(i);
    // Eight binary digits, as the later editions' bus IDs have (the number they give stays small).
    const std::string* busId = BinaryText("BID-" + b, 8, false);
    if (busId == nullptr)
        return;
    int number = 0;
    for (const char c : *busId)
        number = number * 2 + (c - '0');
    const std::string id = *busId;
    const std::optional<std::string> name = Text("BNA-" + b, 32);
    BusRecord1553* bus = set.FindOrAddBus(number, name ? name->c_str() : nullptr);
    if (bus == nullptr)
        return;
    bus->busId = id;
    bus->type = Text("BT-" + b, 8).value_or("1553");
    for (int k = 1; k <= 3; ++k) {
        BusUserWord1553& word = bus->userWords[static_cast<size_t>(k - 1)];
        word.name = Text(FormatText("UMN%d-%d", k, i), 32).value_or("");
        word.parity = Text(FormatText("U%dP-%d", k, i), 2).value_or("");
        word.parityTransferOrder = Text(FormatText("U%dPT-%d", k, i), 1).value_or("");
        word.bitMask = Text(FormatText("U%dM-%d", k, i), 16).value_or("");
        word.transferOrder = Text(FormatText("U%dT-%d", k, i), 3).value_or("");
    }
    const int tracks = Bounded(Integer("TK\\N-" + b), "TS-" + b);
    for (int t = 1; t <= tracks; ++t) {
        if (const std::string* track = Find(FormatText("TS-%d-%d", i, t), 3))
            (void)bus->tracks->AddRow(track->c_str());
    }
    const bool a429 = EqualsNoCase(bus->type, "A429");
    const int declared = Integer("NMS\\N-" + b);
    const int messages = Bounded(declared, "MID-" + b);
    for (int n = 1; n <= messages; ++n) {
        if (Cancelled())
            return;
        if (progress_ && OncePerSecond())
            Progress(FormatText("Loading 1553 - Bus:%d of %d Msg:%d of %d", i, buses, n, declared));
        ReadMessage(*bus, i, n, declared, buses, a429);
        if (cancelled_)
            return;
    }
}

void BusLoader::ReadMessage(BusRecord1553& bus, int i, int n, int messages, int buses, bool a429)
{
    const std::string* id = Find(FormatText("MID-%d-%d", i, n), 8);
    if (id == nullptr || bus.messages->FindRow(id->c_str()) || !bus.messages->AddRow(id->c_str()))
        return;
    const std::string messageId = *id;  // the lookups below may reuse the text of a cut value
    RowTable& row = *bus.messages;
    for (int column = 1; column <= static_cast<int>(std::size(kMessageCells)); ++column) {
        if ((column == kLblColumn || column == kSdiColumn) && !a429)
            continue;
        const MessageCell& cell = kMessageCells[column - 1];
        const std::string code = FormatText("%s-%d-%d", cell.code, i, n);
        const std::string* value =
            cell.binary != 0 ? BinaryText(code, cell.maxLength, cell.binary == 2) : Find(code, cell.maxLength);
        if (value != nullptr)
            (void)row.SetCell(column, value->c_str());
    }
    bus.measurementTables.push_back(std::make_unique<RowTable>(kBusMeasurementColumns));
    RowTable& table = *bus.measurementTables.back();
    const int declared = Integer(FormatText("MN\\N-%d-%d", i, n));
    const int measurements = Bounded(declared, FormatText("MN-%d-%d", i, n));
    for (int p = 1; p <= measurements; ++p) {
        if (Cancelled())
            return;
        if (progress_ && OncePerSecond())
            Progress(FormatText("Loading 1553 - Bus:%d of %d Msg:%d of %d Mes:%d of %d", i, buses, n, messages, p,
                                declared));
        ReadMeasurement(bus, messageId, table, i, n, p);
    }
}

void BusLoader::ReadMeasurement(const BusRecord1553& bus, const std::string& id, RowTable& table, int i, int n, int p)
{
    const std::string nameCode = FormatText("MN-%d-%d-%d", i, n, p);
    const std::string* name = Find(nameCode, 32);
    if (name == nullptr)
        return;
    if (table.FindRow(name->c_str()) || !table.AddRow(name->c_str())) {
        Log("INTERNAL ERROR: Unable to add bus measurement '%s'\n\n", name->c_str());
        return;
    }
    if (const std::string* whole = file_.Find(prefix_, nameCode); whole != nullptr && *whole != *name)
        set_->wholeMeasurementNames[{bus.number, id, table.RowCount() - 1}] = *whole;
    // A checked value: kept when it is one of |allowed| (without regard to case), else |fallback|.
    auto checked = [&](const char* code, int maxLength, std::span<const char* const> allowed,
                       const char* allowedText, const char* fallback) {
        const std::string fullCode = FormatText("%s-%d-%d-%d", code, i, n, p);
        const std::string* value = Find(fullCode, maxLength);
        if (value == nullptr)
            return std::string(fallback);
        if (!IsBusCode(*value, allowed))
            Log("ERROR: The TMATS command '%s%s:%s;' is wrong.\n%s", prefix_.c_str(), fullCode.c_str(),
                value->c_str(), allowedText);
        return CheckedBusCode(*value, allowed, fallback);
    };
    (void)table.SetCell(1, checked("MT", 2, kBusMeasurementTypes, "Allowable values are: D, C, S, T\n\n", "D").c_str());
    (void)table.SetCell(2, checked("MN1", 2, kBusParities, "Allowable values are: EV, OD, or NO\n\n", "NO").c_str());
    (void)table.SetCell(3, checked("MN2", 1, kBusParityTransferOrders, "\n", "").c_str());
    (void)table.SetCell(4, checked("BME\\FOT", 1, kBusFilterTags, "Allowable values are: T or F\n\n", "").c_str());
    int locations = Integer(FormatText("NML\\N-%d-%d-%d", i, n, p));
    if (locations > kMaxBusLocations) {
        Log("ERROR: Invalid TMATS command found (%sNML\\N-%d-%d-%d:%d).\nThis software can only support %d "
            "fragments. This value has been truncated to %d.\n\n",
            prefix_.c_str(), i, n, p, locations, kMaxBusLocations, kMaxBusLocations);
        locations = kMaxBusLocations;
    }
    (void)table.SetCellF(5, "%d", locations);
    for (int l = 1; l <= locations; ++l) {
        if (Cancelled())
            return;
        const int base = 6 + 5 * (l - 1);
        auto text = [&](const char* code, int maxLength) {
            return Text(FormatText("%s-%d-%d-%d-%d", code, i, n, p, l), maxLength);
        };
        if (const auto word = text("MWN", 3))
            (void)table.SetCell(base, word->c_str());
        if (const auto type = text("MWT", 4))
            (void)table.SetCell(base + 1, type->c_str());
        const std::optional<std::string> mask = text("MBM", 64);
        (void)table.SetCell(base + 2, !mask || *mask == "FW" ? kLoaderFullWordMask : mask->c_str());
        const std::string orderCode = FormatText("MTO-%d-%d-%d-%d", i, n, p, l);
        std::string order = "MSB";
        if (const std::string* value = Find(orderCode, 3)) {
            if (EqualsNoCase(*value, "MSB") || EqualsNoCase(*value, "LSB"))
                order = *value;
            else
                Log("ERROR: The TMATS command '%s%s:%s;' is wrong.\nAllowable values are: MSB or LSB\n\n",
                    prefix_.c_str(), orderCode.c_str(), value->c_str());
        }
        (void)table.SetCell(base + 3, order.c_str());
        const std::optional<std::string> position = text("MFP", 1);
        (void)table.SetCell(base + 4, position ? position->c_str() : std::to_string(l).c_str());
    }
}

// The group number of the file's first command ("B-12\..." gives 12); 0 when it has none, -1 for an empty file.
int FirstCommandGroup(const SdkCommandFile& file)
{
    if (file.CommandCount() == 0)
        return -1;
    const std::string_view code = file.CodeAt(0);
    if (code.size() < 3 || (code[0] != 'B' && code[0] != 'b') || code[1] != '-')
        return 0;
    long group = 0;
    size_t i = 2;
    for (; i < code.size() && code[i] >= '0' && code[i] <= '9'; ++i)
        group = std::min<long>(group * 10 + (code[i] - '0'), 1L << 30);
    return i > 2 && i < code.size() && code[i] == '\\' ? static_cast<int>(group) : 0;
}

}  // namespace

std::unique_ptr<BusSet1553> Load1553FromTmats(UserInteraction* owner, TmatsReader& reader, const std::string& path,
                                              int group, const BusLoadProgress& progress, FileStream* log)
{
    const std::unique_ptr<SdkCommandFile> file = SdkCommandFile::Read(reader, path);
    if (!file)
        return nullptr;
    return Load1553FromCommands(owner, *file, group, progress, log);
}

std::unique_ptr<BusSet1553> Load1553FromCommands(UserInteraction* owner, const SdkCommandFile& file, int group,
                                                 const BusLoadProgress& progress, FileStream* log)
{
    if (group < 1) {
        const int first = FirstCommandGroup(file);
        if (first == 0)
            return nullptr;
        if (first > 0)
            group = first;
    }
    auto set = std::make_unique<BusSet1553>();
    set->groupNumber = group;
    if (progress)
        progress(owner, "Parsing 1553 file");
    BusLoader loader(owner, file, group, progress, log);
    if (!loader.Load(*set))
        return nullptr;
    return set;
}

}  // namespace vexa
