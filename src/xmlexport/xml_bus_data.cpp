// src/xmlexport/xml_bus_data.cpp: the bus attributes (B group) of a data link in TMATS XML, as a data
// link of its own and embedded in a PCM format whose type is 1553.
#include "platform/text_format.h"
#include "toolkit/progress_pacing.h"
#include "toolkit/text_conversions.h"
#include "xmlexport/tmats_xml_writer.h"

namespace vexa {

// Writes the bus attributes inside a PCM format, from the bus set the kit currently holds. The
// names of the measurements written are appended to |conversions|. False means the user cancelled;
// having no bus set counts as success.
bool WriteEmbeddedBusGroup(TmatsXmlWriter& writer, const std::string& dataLink, std::vector<std::string>& conversions);

namespace {

// In these tables the first string is the code used in TMATS and the second the text the XML gets
// for it.
constexpr XmlEnumPair kBusType[] = {{"1553", "1553"}, {"A429", "ARINC 429"}};
// Parity of the bus itself, written for an embedded group alone. It has no even entry, unlike
// kParity, which serves words.
constexpr XmlEnumPair kBusParity[] = {{"OD", "Odd"}, {"NO", "None"}};
constexpr XmlEnumPair kCommandWord[] = {{"W", "Command Word"}, {"F", "Address Fields"}};
constexpr XmlEnumPair kTransmitReceive[] = {{"1", "Transmit"}, {"0", "Receive"}};
constexpr XmlEnumPair kTrueFalse[] = {{"T", "True"}, {"F", "False"}};
constexpr XmlEnumPair kSdi[] = {
    {"ALL", "ALL SDI"}, {"0", "SDI Code 0"}, {"1", "SDI Code 1"}, {"2", "SDI Code 2"}, {"3", "SDI Code 3"}};
constexpr XmlEnumPair kWordType[] = {{"D", "Data Word"}, {"C", "Command Word"}, {"S", "Status Word"}, {"T", "Time Word"}};
constexpr XmlEnumPair kParity[] = {{"EV", "Even"}, {"OD", "Odd"}, {"NO", "None"}};
constexpr XmlEnumPair kParityOrder[] = {{"L", "Leads Word"}, {"T", "Trails Word"}};
constexpr XmlEnumPair kLocationOrder[] = {{"MSB", "MSB First"}, {"LSB", "LSB First"}};
// User words accept DEF besides the two orders that kLocationOrder gives measurement fragments.
constexpr XmlEnumPair kUserWordOrder[] = {{"MSB", "MSB First"}, {"LSB", "LSB First"}, {"DEF", "Default"}};

// Writes the buses of one set in either of two forms: full messages for a link of its own, or bare
// measurement names when embedded. An instance serves a single Write call, because next_ is never
// set back to the start.
class BusWriter {
public:
    // The writer, set, link name and conversion list are held by reference and must outlive this
    // object. The measurements are fetched once here, as one flat list over all buses.
    BusWriter(TmatsXmlWriter& writer, BusSet1553& set, const std::string& dataLink, std::vector<std::string>& conversions)
        : w_(writer), set_(set), link_(dataLink), conversions_(conversions), measurements_(set.AllMeasurements())
    {
    }
    // Writes the buses; false when the user cancelled.
    bool Write(bool embedded);

private:
    // The context is set before the value is written, so it is in place when the code is mapped.
    // An empty |context| leaves the previous one standing.
    void Enum(const char* element, const std::string& value, XmlEnumPairs pairs, const std::string& context)
    {
        if (!context.empty())
            w_.SetCommandContext(context);
        (void)w_.WriteLiteralEnumElement(element, value, pairs);
    }
    void Value(const char* element, const std::string& value) { (void)w_.WriteLiteralElement(element, value); }
    // The next measurement of the set's order (buses, message rows, measurement rows); null past the end.
    const BusMeasurement1553* NextMeasurement()
    {
        // The row tables drive the loops while this list supplies the data, so a table with more
        // rows than the list has entries ends in null here, not in a read past the end.
        if (next_ >= measurements_.size())
            return nullptr;
        // The pacing limits the progress text alone; the cursor moves on at every call. next_
        // counts from zero, so the first of 12 reads "Measurement 1 of 12".
        if (OncePerSecond())
            w_.Progress(FormatText("Converting 'B' Group (Measurement %d of %d)", static_cast<int>(next_ + 1),
                                   static_cast<int>(measurements_.size())));
        // The pointer stays valid for the life of the writer, since measurements_ is not changed
        // after construction.
        return &measurements_[next_++];
    }
    void WriteBusPart(BusRecord1553& bus);
    void WriteUserWords(const BusRecord1553& bus);
    bool WriteMessage(BusRecord1553& bus, RowTable& messages, size_t row);
    void WriteMeasurement(const BusMeasurement1553& m, const std::string& messageId);
    // False when measurement |m|, row |p| of message |messageId| of |bus|, is left out: the kit cut its
    // name to one an earlier measurement has (TakeBusMeasurementName).
    bool TakeName(const BusRecord1553& bus, const std::string& messageId, int p, const BusMeasurement1553& m)
    {
        // The key is the bus number, message id and zero-based measurement row. Without an entry
        // an empty whole name is passed on.
        const auto whole = set_.wholeMeasurementNames.find({bus.number, messageId, p});
        return w_.TakeBusMeasurementName(m.name, whole != set_.wholeMeasurementNames.end() ? whole->second : "",
                                         link_, messageId);
    }

    TmatsXmlWriter& w_;
    BusSet1553& set_;
    const std::string& link_;
    std::vector<std::string>& conversions_;
    std::vector<BusMeasurement1553> measurements_;
    // Shared by all buses and messages: it has to advance once for each measurement row visited,
    // or later rows would receive another row's measurement.
    size_t next_ = 0;
};

void BusWriter::WriteBusPart(BusRecord1553& bus)
{
    Value("Number", bus.busId);
    Value("Name", bus.name);
    Enum("Type", bus.type, kBusType, FormatText("Bus data link '%s' bus type", link_.c_str()));
}

void BusWriter::WriteUserWords(const BusRecord1553& bus)
{
    // UserDefined is opened only if at least one user word has a name.
    bool any = false;
    for (const BusUserWord1553& word : bus.userWords)
        any = any || !word.name.empty();
    if (!any)
        return;
    w_.OpenElement("UserDefined");
    for (int k = 1; k <= 3; ++k) {
        // k counts from 1 for the element name and from 0 for the array, so Word3 comes from
        // userWords[2]. An unnamed word is passed over without renumbering: names in slots 1 and 3
        // give Word1 and Word3.
        const BusUserWord1553& word = bus.userWords[static_cast<size_t>(k - 1)];
        if (word.name.empty())
            continue;
        w_.OpenElement(FormatText("Word%d", k));
        Value("MeasurementName", word.name);
        Enum("Parity", word.parity, kParity, FormatText("Bus data link '%s' user word %d parity", link_.c_str(), k));
        Enum("ParityTransferOrder", word.parityTransferOrder, kParityOrder,
             FormatText("Bus data link '%s' user word %d parity transfer order", link_.c_str(), k));
        Value("BitMask", word.bitMask);
        Enum("TransferOrder", word.transferOrder, kUserWordOrder,
             FormatText("Bus data link '%s' user word %d transfer order", link_.c_str(), k));
        w_.CloseElement();
    }
    w_.CloseElement();
}

// Writes the full form of a measurement, for a data link of its own. The caller has already
// settled through TakeName that it is not left out.
void BusWriter::WriteMeasurement(const BusMeasurement1553& m, const std::string& messageId)
{
    // WriteCGroup finds conversions by name, so an unnamed measurement adds nothing to the list.
    if (!m.name.empty())
        conversions_.push_back(m.name);
    // The bracket opened here is closed after the optional name. Link L1, message 3 and name ALT
    // give "Bus data link 'L1' (message #3, measurement 'ALT') type" for the first enumeration.
    std::string base = FormatText("Bus data link '%s' (message #%s, measurement", link_.c_str(), messageId.c_str());
    if (!m.name.empty())
        base += " '" + m.name + "'";
    base += ") ";
    w_.OpenElement("Measurement");
    Value("Name", m.name);
    Enum("Type", m.wordType, kWordType, base + "type");
    Enum("Parity", m.parity, kParity, base + "parity");
    Enum("ParityTransferOrder", m.parityTransferOrder, kParityOrder, base + "parity transfer order");
    Enum("FilterOverwriteTag", m.filterTag, kTrueFalse, base + "filter overwrite tag");
    // The count is bounded by kMaxBusLocations as well, so a larger locationCount cannot run past
    // the slots that may be filled.
    for (int l = 0; l < m.locationCount && l < kMaxBusLocations; ++l) {
        const BusLocation1553& location = m.locations[static_cast<size_t>(l)];
        w_.OpenElement("Location");
        Value("WordNumber", FormatText("%d", location.wordNumber));
        Value("BitMask", location.bitMask);
        Enum("TransferOrder", location.transferOrder, kLocationOrder, base + "fragment transfer order");
        // The fragment number is the position stored with the location, not the loop index, so the
        // fragments need not be listed in order.
        Value("FragmentNumber", FormatText("%d", location.fragmentPosition));
        w_.CloseElement();
    }
    w_.CloseElement();
}

// One message with its measurements; false when the user cancelled.
bool BusWriter::WriteMessage(BusRecord1553& bus, RowTable& messages, size_t row)
{
    // Reads the table's current row, which Write has positioned. Nothing in this method may move
    // that cursor, or the remaining cells would come from another message.
    const auto cell = [&messages](int column) { return std::string(messages.CellText(column)); };
    const std::string id = cell(0);
    const std::string messageContext = FormatText("Bus data link '%s', message #%s", link_.c_str(), id.c_str());
    w_.OpenElement("Message");
    Value("Name", cell(1));
    Value("Number", id);
    // The command word or the address fields; the same for the RT/RT receive command list.
    const auto commandOrAddress = [&](int first, bool receive) {
        // |first| is the column of the type code. From 2, the command word value is column 3 and
        // the address fields are 4 to 7; from 16, they are 17 and 18 to 21.
        const std::string type = w_.MapEnumeration(cell(first), kCommandWord);
        Value("CommandWordType", type);
        // The test is on the mapped text, not on the code W, so it must match the wording in
        // kCommandWord. Any other type, an empty one included, goes on to the address fields.
        if (EqualNoCase(type, "Command Word")) {
            Value("CommandWordValue", cell(first + 1));
            return;
        }
        w_.OpenElement("Address");
        w_.OpenElement("RemoteTerminal");
        Value("Name", cell(first + 2));
        Value("Address", cell(first + 3));
        w_.CloseElement();
        w_.OpenElement("SubTerminal");
        Value("Name", cell(first + 4));
        Value("Address", cell(first + 5));
        w_.CloseElement();
        // In the receive list the word count follows the address fields directly, at 16 + 6 = 22.
        // In the main command column 8 holds the transmit/receive mode, which moves the count to
        // column 9.
        if (receive) {
            Value("DataWordCount", cell(first + 6));
        } else {
            Enum("TransmitReceiveMode", cell(8), kTransmitReceive, messageContext + " transmit/receive mode");
            Value("DataWordCountOrModeCode", cell(9));
        }
        w_.CloseElement();
    };
    commandOrAddress(2, false);
    Value("SpecialProcessing", cell(10));
    Enum("FilterOverwriteTag", cell(11), kTrueFalse, messageContext + " filter overwrite tag");
    if (EqualNoCase(bus.type, "A429")) {
        w_.OpenElement("ArincMessageDefinition");
        Value("Label", cell(14));
        Enum("Code", cell(15), kSdi, messageContext + " ARINC SDI code");
        w_.CloseElement();
    }
    w_.OpenElement("RTRTReceiveCommandList");
    commandOrAddress(16, true);
    w_.CloseElement();
    w_.OpenElement("ModeCode");
    Value("Description", cell(12));
    Value("DataWordDescription", cell(13));
    w_.CloseElement();
    bool ok = true;
    // |row| pairs the message with its measurement table by position. A message beyond the end of
    // the tables has no measurements.
    const int rows = row < bus.measurementTables.size() ? bus.measurementTables[row]->RowCount() : 0;
    for (int p = 0; p < rows; ++p) {
        if (w_.Cancelled()) {
            ok = false;
            break;
        }
        // NextMeasurement comes first in the condition, so the cursor also moves past a
        // measurement that TakeName refuses.
        if (const BusMeasurement1553* m = NextMeasurement(); m != nullptr && TakeName(bus, id, p, *m))
            WriteMeasurement(*m, id);
    }
    // Reached after a cancel too, which keeps the elements balanced for the caller.
    w_.CloseElement();
    return ok;
}

// Walks buses, then messages, then measurement rows, the order in which NextMeasurement hands out
// its list. Changing one of these loops means changing the other side as well.
bool BusWriter::Write(bool embedded)
{
    bool ok = true;
    for (const auto& busPointer : set_.Buses()) {
        // Returning directly is possible here because no Bus element is open yet; later cancels
        // leave through the closing calls.
        if (w_.Cancelled())
            return false;
        BusRecord1553& bus = *busPointer;
        w_.OpenElement("Bus");
        WriteBusPart(bus);
        if (embedded)
            WriteUserWords(bus);
        w_.OpenElement("RecordingDescription");
        for (bool track = bus.tracks->FindRow(nullptr); track; track = bus.tracks->NextRow())
            Value("TrackSequence", bus.tracks->CellText(0));
        w_.CloseElement();
        RowTable& messages = *bus.messages;
        size_t row = 0;
        // |row| has to rise with each NextRow, since it is the index into measurementTables.
        for (bool more = messages.FindRow(nullptr); more && ok; more = messages.NextRow(), ++row) {
            if (embedded) {
                // The embedded form writes no Message elements, just the names, but it goes
                // through the same rows as WriteMessage to stay in step with the flat list.
                const int rows = row < bus.measurementTables.size() ? bus.measurementTables[row]->RowCount() : 0;
                for (int p = 0; p < rows && ok; ++p) {
                    if (w_.Cancelled()) {
                        ok = false;
                        break;
                    }
                    const BusMeasurement1553* m = NextMeasurement();
                    if (m != nullptr && TakeName(bus, messages.CellText(0), p, *m)) {
                        Value("MeasurementName", m->name);
                        if (!m->name.empty())
                            conversions_.push_back(m->name);
                    }
                }
            } else {
                // Checked per message too, so that a run of messages without measurements can
                // still be cancelled.
                if (w_.Cancelled()) {
                    ok = false;
                    break;
                }
                ok = WriteMessage(bus, messages, row);
            }
        }
        w_.CloseElement();
        if (!ok)
            break;
    }
    return ok;
}

}  // namespace

// The data link's own B group is read for it: the set the kit holds belongs to the stream made current last.
bool TmatsXmlWriter::WriteBGroup(const std::string& dataLink, std::vector<std::string>& conversions)
{
    const int group = FindGroupNumber('B', dataLink);
    // The set is owned here and released on return. A negative group number means the link has no
    // B group.
    const std::unique_ptr<BusSet1553> set = group < 0 ? nullptr : kit_.LoadBusSetOfGroup(group);
    // Nothing to write is not a failure: false is kept for a cancel.
    if (!set)
        return true;
    Progress("Converting TMATS 'B' group to XML...");
    WriteComment("\n B Group ");
    OpenElement("BusAttributes");
    (void)WriteLiteralElement("TestItem", set->testArticle.value_or(""));
    // The result is held back so that the comments and the closing tag are still written after a
    // cancel.
    const bool ok = BusWriter(*this, *set, dataLink, conversions).Write(false);
    (void)WriteLiteralElement("Comments", set->comments.value_or(""));
    CloseElement();
    return ok;
}

bool WriteEmbeddedBusGroup(TmatsXmlWriter& w, const std::string& dataLink, std::vector<std::string>& conversions)
{
    w.Progress("Converting TMATS 'B' group to XML...");
    w.WriteComment("\n B Group ");
    // The set stays the kit's own. It describes the stream made current last, so the caller must
    // have made the right one current before this call.
    BusSet1553* set = w.Kit().GetBusSet();
    if (set == nullptr)
        return true;
    w.OpenElement("BusAttributes");
    (void)w.WriteLiteralElement("TestItem", set->testArticle.value_or(""));
    // Set by hand, because this value is written directly and not through BusWriter::Enum.
    w.SetCommandContext(FormatText("Bus data link '%s' bus parity", dataLink.c_str()));
    (void)w.WriteLiteralEnumElement("BusParity", set->busParity.value_or(""), kBusParity);
    const bool ok = BusWriter(w, *set, dataLink, conversions).Write(true);
    (void)w.WriteLiteralElement("Comments", set->comments.value_or(""));
    w.CloseElement();
    return ok;
}

}  // namespace vexa
