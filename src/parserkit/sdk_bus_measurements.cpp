// src/parserkit/sdk_bus_measurements.cpp: the measurements of a 1553 stream, read from its B group
// into a bus set, and the queries about their buses, terminals and messages.
#include <algorithm>

#include "document/work_folder.h"
#include "parserkit/bus_set_loader.h"
#include "parserkit/translator_sdk.h"
#include "platform/text_format.h"
#include "toolkit/progress_pacing.h"

namespace vexa {

namespace {

// The value of the binary digits of the stored address written as five decimal digits (10101 gives
// 21); reading stops at the first digit that is not binary.
int AddressValue(int stored)
{
    int value = 0;
    for (const char c : FormatText("%5.5d", stored)) {
        if (c != '0' && c != '1')
            break;
        value = value * 2 + (c - '0');
    }
    return value;
}

// The TMATS binary text of an address read as a decimal number ("10101" gives 10101).
int StoredAddress(const std::string& text)
{
    return std::max(SdkDecimal(text), 0);
}

// The integer whose decimal digits are the binary digits of |number| (5 gives 101).
int BinaryDigitsOf(int number)
{
    if (number <= 0)
        return 0;
    long long value = 0;
    long long place = 1;
    for (; number > 0 && place <= 1000000000LL; number /= 2, place *= 10)
        value += (number % 2) * place;
    return static_cast<int>(std::min<long long>(value, 2147483647LL));
}

}  // namespace

// The stream's B group is the one whose DLN named the stream; a P group typed 1553 takes the B group of
// its data link name, else the first one.
int TranslatorSdk::InitBusMeasurements(const std::string& dataLinkName, int& count)
{
    count = 0;
    Progress("Initializing 1553 measurements");
    int group = busGroupNumber_;
    if (group < 1) {
        std::string prefix;
        group = OpenDataLinkGroupFile('B', &prefix, "DLN", dataLinkName) ? std::max(1, SdkDecimal(prefix.substr(2)))
                                                                         : 1;
    }
    const std::unique_ptr<SdkCommandFile> file = OpenGroupFile('B', group);
    busSet_ = file ? Load1553FromCommands(owner_, *file, group, progress_, log_) : nullptr;
    if (!busSet_)
        return -1;
    std::vector<BusMeasurement1553> all = busSet_->AllMeasurements();
    if (!AllocateMeasurements(static_cast<int>(all.size())))
        return -1;
    count = measurementCount_;
    for (int i = 0; i < count; ++i) {
        if (CancelRequested(owner_))
            return -1;
        if (OncePerSecond())
            Progress("Gathering measurement info #%d of %d (%.0f%%)", i, count, static_cast<double>(i) / count * 100.0);
        auto measurement = std::make_shared<const BusMeasurement1553>(std::move(all[static_cast<size_t>(i)]));
        SetMeasurementName(i, measurement->name);
        SdkMeasurementInfo& record = measurements_[static_cast<size_t>(i)];
        record.wordLength = 24;
        SetParityCode(measurement->parity, i);
        record.busMeasurement = std::move(measurement);
    }
    return 1;
}

std::unique_ptr<BusSet1553> TranslatorSdk::LoadDataLinkBusSet(const std::string& dataLink)
{
    std::string prefix;
    if (!OpenDataLinkGroupFile('B', &prefix, "DLN", dataLink))
        return nullptr;
    return LoadBusSetOfGroup(SdkDecimal(prefix.substr(2)));
}

std::unique_ptr<BusSet1553> TranslatorSdk::LoadBusSetOfGroup(int group)
{
    if (GroupNumbers('B').count(group) == 0)
        return nullptr;
    const std::unique_ptr<SdkCommandFile> file = OpenGroupFile('B', group);
    return file ? Load1553FromCommands(owner_, *file, group, progress_, log_) : nullptr;
}

const BusMeasurement1553* TranslatorSdk::BusMeasurementOf(int m) const
{
    const SdkMeasurementInfo* record = GetMeasurementRecord(m);
    return record != nullptr ? record->busMeasurement.get() : nullptr;
}

bool TranslatorSdk::Get1553MeasurementInfo(int m, int location, bool busAsBinaryDigits, bool addressesAsStored,
                                           Sdk1553MeasurementInfo& out)
{
    if (!CheckMeasurementArguments(m, location, "Get1553MeasurementInfo"))
        return false;
    const BusMeasurement1553* bus = BusMeasurementOf(m);
    if (bus == nullptr)
        return false;
    if (bus->name.empty())
        return true;
    out.busNumber = busAsBinaryDigits ? BinaryDigitsOf(bus->busNumber) : bus->busNumber;
    const int terminal = StoredAddress(bus->remoteTerminalAddress);
    const int subaddress = StoredAddress(bus->subterminalAddress);
    out.remoteTerminalAddress = addressesAsStored ? terminal : AddressValue(terminal);
    out.subaddress = addressesAsStored ? subaddress : AddressValue(subaddress);
    out.messageNumber = bus->messageNumber;
    const size_t l = static_cast<size_t>(std::clamp(location, 0, kMaxBusLocations - 1));
    out.wordNumber = bus->locations[l].wordNumber;
    const char direction = bus->transmitReceive.empty() ? 0 : bus->transmitReceive[0];
    out.transmitReceive = direction == '0' || direction == '1' ? direction : 0;
    out.wordType = bus->locations[l].wordType;
    return true;
}

int TranslatorSdk::Count1553Measurements(int terminalAddress, int subaddress)
{
    int count = 0;
    for (int m = 1; m <= measurementCount_; ++m) {
        const BusMeasurement1553* bus = BusMeasurementOf(m);
        if (bus != nullptr && AddressValue(StoredAddress(bus->remoteTerminalAddress)) == terminalAddress &&
            AddressValue(StoredAddress(bus->subterminalAddress)) == subaddress)
            ++count;
    }
    return count;
}

int TranslatorSdk::Find1553Measurement(int n, int terminalAddress, int subaddress)
{
    int matches = 0;
    for (int m = 1; m <= measurementCount_; ++m) {
        const BusMeasurement1553* bus = BusMeasurementOf(m);
        if (bus == nullptr || AddressValue(StoredAddress(bus->remoteTerminalAddress)) != terminalAddress ||
            AddressValue(StoredAddress(bus->subterminalAddress)) != subaddress)
            continue;
        if (matches++ == n)
            return m;
    }
    return 0;
}

}  // namespace vexa
