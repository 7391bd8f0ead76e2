// src/groups/message_group.cpp: the S group codes of message data links, read into a tree of records and
// written back in place.
#include "groups/message_group.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>

#include "groups/count_budget.h"
#include "toolkit/text_conversions.h"

namespace vexa {
namespace {

// A code with its indexes: Code("MN1", {1, 2, 3}) is "MN1-1-2-3".
std::string Code(std::string_view stem, std::initializer_list<int> indexes)
{
    // The indexes follow the whole stem, a count's \N included, so Code("NMS\\N", {2}) is
    // "NMS\N-2". An empty list gives the stem alone.
    std::string code(stem);
    for (int index : indexes)
        code += "-" + std::to_string(index);
    return code;
}

// A coded value and its display form.
struct CodedValue {
    const char* code;
    const char* display;
};
// Each table pairs the stored code with its display form and serves both directions, through
// ToDisplay and ToCode.
constexpr std::array<CodedValue, 3> kParity = {{{"EV", "Even"}, {"OD", "Odd"}, {"NO", "None"}}};
constexpr std::array<CodedValue, 2> kParityOrder = {{{"L", "Leads Word"}, {"T", "Trails Word"}}};
constexpr std::array<CodedValue, 2> kOrientation = {{{"B", "Big Endian"}, {"L", "Little Endian"}}};
// DO stores whole words where MDO stores one letter, so the stream and its measurements need
// separate tables though both display the same two forms.
constexpr std::array<CodedValue, 2> kStreamOrientation = {{{"BIG ENDIAN", "Big Endian"},
                                                           {"LITTLE ENDIAN", "Little Endian"}}};

// Codes compare without regard to case; a value the table does not know stays as it is.
template <size_t N>
std::string ToDisplay(const std::array<CodedValue, N>& table, const std::string& value)
{
    // An absent value arrives here as empty text, matches no entry and so stays empty instead of
    // turning into a default.
    for (const CodedValue& entry : table)
        if (EqualNoCase(value, entry.code))
            return entry.display;
    return value;
}

template <size_t N>
std::string ToCode(const std::array<CodedValue, N>& table, const std::string& value)
{
    // The reverse of ToDisplay. A value neither column knows passes through both functions
    // unchanged, so loading and writing it back does not alter it.
    for (const CodedValue& entry : table)
        if (EqualNoCase(value, entry.display))
            return entry.code;
    return value;
}

std::string FloatFormatName(const std::string& code)
{
    // "ieee_32" gives "IEEE 754 Single Precision"; a code outside the table is shown as it was
    // read.
    for (const FloatFormat& format : FloatFormatTable())
        if (EqualNoCase(code, format.code))
            return format.name;
    return code;
}

std::string FloatFormatCode(const std::string& name)
{
    for (const FloatFormat& format : FloatFormatTable())
        if (EqualNoCase(name, format.name))
            return format.code;
    return name;
}

// "FIXED" and "fixed" show as "Fixed".
std::string LayoutDisplay(std::string value)
{
    // The casts to unsigned char are needed because toupper and tolower are undefined for negative
    // char values. Empty text skips the loop and stays empty.
    for (size_t i = 0; i < value.size(); ++i)
        value[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(value[i]))
                                            : std::tolower(static_cast<unsigned char>(value[i])));
    return value;
}

// These tests ignore case, so they take display forms ("Fixed") and stored spellings ("FIXED")
// alike. The loader and the writer both rely on that.
bool IsFixed(const std::string& layout) { return EqualNoCase(layout, "Fixed"); }
bool IsDelimited(const std::string& layout) { return EqualNoCase(layout, "Delimited"); }
bool IsBinary(const std::string& type) { return EqualNoCase(type, "Binary"); }
bool IsFloat(const std::string& dataType) { return EqualNoCase(dataType, "FLOAT"); }

// Reads the tree; |counts_| caps the nodes made from counts.
class Loader {
public:
    // One budget covers the whole load: the counts of every level are taken from the same
    // |counts_|, so it must not be created anew for each stream or message.
    explicit Loader(const GroupWorkFile& file) : file_(file), counts_(file) {}

    MessageGroup Load()
    {
        MessageGroup group;
        group.testItem = file_.Text("TA");
        // Indexes in codes start at 1 while the vectors start at 0, so stream s ends up in
        // streams[s - 1].
        const int streams = counts_.Take("NS\\N");
        for (int s = 1; s <= streams; ++s)
            group.streams.push_back(LoadStream(s));
        group.comment = file_.Text("COM");
        // Asked last, because the counts nested in the streams are taken while those load and any
        // of them may be the one that was cut.
        group.countsCut = counts_.Cut();
        return group;
    }

private:
    std::string Text(std::string_view stem, std::initializer_list<int> indexes) const
    {
        return file_.Text(Code(stem, indexes));
    }

    MessageStream LoadStream(int s)
    {
        MessageStream stream;
        stream.name = Text("SNA", {s});
        stream.type = Text("MDT", {s});
        // Gives every spelling of the type the one display form; other types keep theirs. The
        // writer turns it back into "BINARY".
        if (IsBinary(stream.type))
            stream.type = "Binary";
        stream.layout = LayoutDisplay(Text("MDL", {s}));
        stream.elementSize = Text("MES", {s});
        stream.idLocation = Text("MIDL", {s});
        // Values that depend on the layout or type are read under the same conditions the writer
        // uses. An MLEN stored with a delimited stream is therefore not loaded, and SetIf leaves
        // that command alone.
        if (IsFixed(stream.layout))
            stream.length = Text("MLEN", {s});
        if (IsDelimited(stream.layout)) {
            stream.delimiter = Text("MDEL", {s});
            stream.delimiterLength = Text("MDLEN", {s});
            stream.fieldDelimiter = Text("FDEL", {s});
        }
        if (IsBinary(stream.type))
            stream.orientation = ToDisplay(kStreamOrientation, Text("DO", {s}));
        // The count carries the index of the node that owns it: NMS\N-2 says how many messages
        // stream 2 has, and they are then read as MID-2-1, MID-2-2 and so on.
        const int messages = counts_.Take(Code("NMS\\N", {s}));
        for (int m = 1; m <= messages; ++m)
            stream.messages.push_back(LoadMessage(stream, s, m));
        return stream;
    }

    MessageRecord LoadMessage(const MessageStream& stream, int s, int m)
    {
        MessageRecord message;
        message.id = Text("MID", {s, m});
        message.description = Text("MNA", {s, m});
        const int fields = counts_.Take(Code("NFLDS\\N", {s, m}));
        for (int f = 1; f <= fields; ++f) {
            MessageField field;
            field.number = Text("FNUM", {s, m, f});
            // Field positions and lengths depend on the layout of the stream, which is why the
            // stream is handed down. LoadStream has set its layout and type by this point.
            if (IsFixed(stream.layout)) {
                field.position = Text("FPOS", {s, m, f});
                field.length = Text("FLEN", {s, m, f});
            }
            message.fields.push_back(std::move(field));
        }
        const int measurements = counts_.Take(Code("MN\\N", {s, m}));
        for (int n = 1; n <= measurements; ++n)
            message.measurements.push_back(LoadMeasurement(stream, s, m, n));
        return message;
    }

    MessageMeasurement LoadMeasurement(const MessageStream& stream, int s, int m, int n)
    {
        MessageMeasurement measurement;
        measurement.name = Text("MN", {s, m, n});
        measurement.parity = ToDisplay(kParity, Text("MN1", {s, m, n}));
        measurement.parityTransferOrder = ToDisplay(kParityOrder, Text("MN2", {s, m, n}));
        measurement.dataType = Text("MBFM", {s, m, n});
        // MFPF is read when this measurement's own data type is FLOAT, whereas the orientation
        // below depends on the type of the stream.
        if (IsFloat(measurement.dataType))
            measurement.floatFormat = FloatFormatName(Text("MFPF", {s, m, n}));
        if (IsBinary(stream.type))
            measurement.orientation = ToDisplay(kOrientation, Text("MDO", {s, m, n}));
        const int locations = counts_.Take(Code("NML\\N", {s, m, n}));
        // The four texts fill MessageLocation by position, so their order must match the order of
        // its members: field number, bit mask, transfer order, fragment.
        for (int l = 1; l <= locations; ++l)
            measurement.locations.push_back({Text("MFN", {s, m, n, l}), Text("MBM", {s, m, n, l}),
                                             Text("MTO", {s, m, n, l}), Text("MFP", {s, m, n, l})});
        return measurement;
    }

    // Held by reference, so the file must outlive the loader; the returned tree holds its own
    // strings.
    const GroupWorkFile& file_;
    CountBudget counts_;
};

// Where a code of this editor sits in the tree: its stem and how many indexes it takes.
struct CodeShape {
    // The stem without prefix or indexes, as Code takes it; a count keeps its \N.
    const char* stem;
    int indexes;
    enum Level { Stream, Message, Field, Measurement, Location } level;
};
// The number of indexes must fit the level (Stream 1, Message 2, Field and Measurement 3, Location
// 4), because NodeExists reads that many without checking. A count belongs to the node that owns
// it, so NMS\N is at Stream level. A new indexed code needs a row here, or its commands stay
// behind when their node is deleted. TA, COM, DLN and NS\N take no index and are not listed.
constexpr CodeShape kShapes[] = {
    {"SNA", 1, CodeShape::Stream},      {"MDT", 1, CodeShape::Stream},        {"MDL", 1, CodeShape::Stream},
    {"MES", 1, CodeShape::Stream},      {"MIDL", 1, CodeShape::Stream},       {"MLEN", 1, CodeShape::Stream},
    {"MDEL", 1, CodeShape::Stream},     {"MDLEN", 1, CodeShape::Stream},      {"FDEL", 1, CodeShape::Stream},
    {"DO", 1, CodeShape::Stream},       {"NMS\\N", 1, CodeShape::Stream},     {"MID", 2, CodeShape::Message},
    {"MNA", 2, CodeShape::Message},     {"NFLDS\\N", 2, CodeShape::Message},  {"MN\\N", 2, CodeShape::Message},
    {"FNUM", 3, CodeShape::Field},      {"FPOS", 3, CodeShape::Field},        {"FLEN", 3, CodeShape::Field},
    {"MN", 3, CodeShape::Measurement},  {"MN1", 3, CodeShape::Measurement},   {"MN2", 3, CodeShape::Measurement},
    {"MBFM", 3, CodeShape::Measurement}, {"MFPF", 3, CodeShape::Measurement}, {"MDO", 3, CodeShape::Measurement},
    {"NML\\N", 3, CodeShape::Measurement}, {"MFN", 4, CodeShape::Location},   {"MBM", 4, CodeShape::Location},
    {"MTO", 4, CodeShape::Location},    {"MFP", 4, CodeShape::Location},
};

// True when the indexes name a node that |group| holds.
bool NodeExists(const MessageGroup& group, CodeShape::Level level, const std::vector<int>& at)
{
    // Each index is checked before it is used to reach the next level, since it comes from the
    // file and can be 0 or too large. With two streams, MID-3-1 fails here.
    if (!IndexWithin(at[0], group.streams.size()))
        return false;
    const MessageStream& stream = group.streams[static_cast<size_t>(at[0] - 1)];
    // Must come before at[1] is read: a stream code has a single index.
    if (level == CodeShape::Stream)
        return true;
    if (!IndexWithin(at[1], stream.messages.size()))
        return false;
    const MessageRecord& message = stream.messages[static_cast<size_t>(at[1] - 1)];
    switch (level) {
    case CodeShape::Message: return true;
    case CodeShape::Field: return IndexWithin(at[2], message.fields.size());
    case CodeShape::Measurement: return IndexWithin(at[2], message.measurements.size());
    // The Location level. The first test must pass before the measurement is looked up, and &&
    // keeps that order.
    default:
        return IndexWithin(at[2], message.measurements.size()) &&
               IndexWithin(at[3], message.measurements[static_cast<size_t>(at[2] - 1)].locations.size());
    }
}

// Removes the commands of this editor's codes whose node is gone.
void RemoveOrphans(const MessageGroup& group, GroupWorkFile& file)
{
    // The tree is compared as it is now, after editing. If it shrank from three streams to two,
    // SNA-3 and MID-3-1 are removed here, since the writer visits just the nodes that exist.
    RemoveOrphanShapes(file, kShapes, [&group](const CodeShape& shape, const std::vector<int>& at) {
        return NodeExists(group, shape.level, at);
    });
}

// Writes the commands of the tree where they stand.
class Writer : public GroupValueWriter {
public:
    using GroupValueWriter::GroupValueWriter;
    // A code written only under a condition: when the condition no longer holds but held for the stored
    // values, the stored command goes with it; when it held for neither, a stored command is not ours.
    void SetIf(bool holds, bool held, const std::string& code, const std::string& value, bool coded = false)
    {
        // A stream changed from Fixed to Delimited loses its MLEN (held, no longer holds). An MLEN
        // in a stream that was Delimited and still is stays untouched.
        if (holds)
            coded ? SetCoded(code, value) : Set(code, value);
        else if (held)
            file_.Remove(code);
    }

    void WriteStream(const MessageStream& stream, int s)
    {
        // The conditions as the stored values met them, before the values are replaced.
        const Kind was{IsBinary(file_.Text(Code("MDT", {s}))), LayoutDisplay(file_.Text(Code("MDL", {s})))};
        // Both sets of conditions are taken before the first Set below; once MDT and MDL are
        // replaced, the old ones can no longer be read from the file.
        const Kind now{IsBinary(stream.type), stream.layout};
        Set(Code("SNA", {s}), stream.name);
        SetCoded(Code("MDT", {s}), now.binary ? "BINARY" : stream.type);
        // Undoes LayoutDisplay: "Fixed" is handed over as "FIXED", and a stored "fixed" keeps its
        // spelling because SetCoded compares without regard to case.
        SetCoded(Code("MDL", {s}), UpperText(stream.layout));
        Set(Code("MES", {s}), stream.elementSize);
        Set(Code("MIDL", {s}), stream.idLocation);
        SetIf(IsFixed(now.layout), IsFixed(was.layout), Code("MLEN", {s}), stream.length);
        SetIf(IsDelimited(now.layout), IsDelimited(was.layout), Code("MDEL", {s}), stream.delimiter);
        SetIf(IsDelimited(now.layout), IsDelimited(was.layout), Code("MDLEN", {s}), stream.delimiterLength);
        SetIf(IsDelimited(now.layout), IsDelimited(was.layout), Code("FDEL", {s}), stream.fieldDelimiter);
        SetIf(now.binary, was.binary, Code("DO", {s}), ToCode(kStreamOrientation, stream.orientation), true);
        // A count of 0 is written as "0", not as empty text, so the command stays in the file.
        SetCount(Code("NMS\\N", {s}), stream.messages.size());
        // Numbers come from the place in the vector, not from the file. After the first of three
        // messages is deleted, the old second one is written over the commands of number 1.
        int m = 0;
        for (const MessageRecord& message : stream.messages)
            WriteMessage(now, was, message, s, ++m);
    }

private:
    struct Kind {
        // What the conditional codes of a stream depend on. It is passed down to messages and
        // measurements in two versions, stored (was) and edited (now), for SetIf.
        bool binary = false;
        std::string layout;
    };

    void WriteMessage(const Kind& now, const Kind& was, const MessageRecord& message, int s, int m)
    {
        Set(Code("MID", {s, m}), message.id);
        Set(Code("MNA", {s, m}), message.description);
        SetCount(Code("NFLDS\\N", {s, m}), message.fields.size());
        int f = 0;
        for (const MessageField& field : message.fields) {
            ++f;
            Set(Code("FNUM", {s, m, f}), field.number);
            SetIf(IsFixed(now.layout), IsFixed(was.layout), Code("FPOS", {s, m, f}), field.position);
            SetIf(IsFixed(now.layout), IsFixed(was.layout), Code("FLEN", {s, m, f}), field.length);
        }
        SetCount(Code("MN\\N", {s, m}), message.measurements.size());
        int n = 0;
        for (const MessageMeasurement& measurement : message.measurements)
            WriteMeasurement(now, was, measurement, s, m, ++n);
    }

    void WriteMeasurement(const Kind& now, const Kind& was, const MessageMeasurement& measurement, int s, int m,
                          int n)
    {
        // Must be read before MBFM is replaced below; otherwise a change from FLOAT to another
        // type would go unnoticed and the stored MFPF would remain.
        const bool wasFloat = IsFloat(file_.Text(Code("MBFM", {s, m, n})));
        Set(Code("MN", {s, m, n}), measurement.name);
        SetCoded(Code("MN1", {s, m, n}), ToCode(kParity, measurement.parity));
        SetCoded(Code("MN2", {s, m, n}), ToCode(kParityOrder, measurement.parityTransferOrder));
        SetCoded(Code("MBFM", {s, m, n}), UpperText(measurement.dataType));
        // FloatFormatCode turns the display name back into its code, and the final true compares
        // it as a coded value, so the stored spelling can stay.
        SetIf(IsFloat(measurement.dataType), wasFloat, Code("MFPF", {s, m, n}),
              FloatFormatCode(measurement.floatFormat), true);
        SetIf(now.binary, was.binary, Code("MDO", {s, m, n}), ToCode(kOrientation, measurement.orientation), true);
        SetCount(Code("NML\\N", {s, m, n}), measurement.locations.size());
        int l = 0;
        for (const MessageLocation& location : measurement.locations) {
            ++l;
            Set(Code("MFN", {s, m, n, l}), location.fieldNumber);
            Set(Code("MBM", {s, m, n, l}), location.bitMask);
            Set(Code("MTO", {s, m, n, l}), location.transferOrder);
            Set(Code("MFP", {s, m, n, l}), location.fragment);
        }
    }
};

}  // namespace

const std::vector<FloatFormat>& FloatFormatTable()
{
    // Built once, on the first call, so the returned reference stays valid for the rest of the
    // run. The name comes first here, the reverse of CodedValue.
    static const std::vector<FloatFormat> table = {
        {"IEEE 754 Single Precision", "IEEE_32"},      {"IEEE 754 Double Precision", "IEEE_64"},
        {"MIL STD 1750A Single Precision", "1750A_32"}, {"MIL STD 1750A Double Precision", "1750A_48"},
        {"DEC Single Precision", "DEC_32"},             {"DEC Double Precision", "DEC_64"},
        {"DEC \"G\" Double Precision", "DEC_64G"},      {"IBM Single Precision", "IBM_32"},
        {"IBM Double Precision", "IBM_64"},             {"TI Single Precision", "TI_32"},
        {"TI Extended Precision", "TI_40"},
    };
    return table;
}

MessageGroup LoadMessageGroup(const GroupWorkFile& file)
{
    return Loader(file).Load();
}

void WriteMessageGroup(const MessageGroup& group, std::string_view linkName, GroupWorkFile& file)
{
    // A node lost to a cut count looks the same as one the user deleted, so the cleanup runs only
    // for a tree that was read in full.
    if (!group.countsCut)
        RemoveOrphans(group, file);
    Writer writer(file);
    writer.Set("DLN", std::string(linkName));
    // Compared and cut at 16 characters: if the text equals the first 16 of a longer stored one,
    // the stored text stays whole.
    writer.Set("TA", group.testItem, kMessageTestItemLength);
    writer.SetCount("NS\\N", group.streams.size());
    // Counts from 1 like the loader, so an unedited tree is written back to the codes it was read
    // from.
    int s = 0;
    for (const MessageStream& stream : group.streams)
        writer.WriteStream(stream, ++s);
    writer.Set("COM", group.comment, kMessageCommentLength);
}

}  // namespace vexa
