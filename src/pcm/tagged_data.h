// src/pcm/tagged_data.h: the tagged data work file of a PCM link: its key writers and its measurement count.
#pragma once

#include <string>
#include <vector>

#include "platform/file_stream.h"

namespace vexa {

/// Writes MN, MN1, MN2, MN3, LT ("TD"), TD\N and TD1 of tagged measurement |list|-|measurement|
/// (texts only when not empty, TD\N always). Answers whether TD1 was written.
bool WriteTaggedDataKeys(FileStream& file, const char* prefix, const std::string& name, const std::string& parity,
                         const std::string& parityTransferOrder, const std::string& measurementTransferOrder,
                         int definitions, const std::string& wordLength, int list, int measurement);

/// Writes TD2..TD5 of tag definition |definition| of measurement |list|-|measurement| (texts only
/// when not empty). Answers whether TD5 was written.
bool WriteTagFragmentKeys(FileStream& file, const char* prefix, const std::string& tagNumber,
                          const std::string& bitMask, const std::string& fragmentTransferOrder,
                          const std::string& fragment, int list, int measurement, int definition);

/// The tagged data of one measurement list: its commands in file order and its measurements (the
/// numbers m = 1, 2, ... for which MN-l-m exists, up to the first missing one).
struct TaggedDataOfList {
    std::vector<std::string> commands;
    int count = 0;
};

/// The tagged data file of the loaded stream read once, by list: element l - 1 holds list l, for
/// l = 1..|lists|. Commands of other lists are left out. Empty lists when the file does not exist.
[[nodiscard]] std::vector<TaggedDataOfList> ReadTaggedDataByList(int lists);

/// The tagged measurements of "[vexa]DTAG0000.D%2.2d" of the loaded stream: per measurement list l
/// (1..the stream's list count) the numbers m = 1, 2, ... for which MN-l-m exists, stopping at the
/// first missing one, summed over the lists. 0 when the file does not exist. Reads the file once.
[[nodiscard]] int CountTaggedDataMeasurements();

/// One tag definition of a tagged measurement (TD2..TD5), as stored.
struct TagDefinition {
    std::string tagNumber;
    std::string bitMask;
    std::string transferOrder;  // "M", "L" or "D"
    std::string fragment;
};

/// One tagged measurement (MN, MN1..MN3, TD1 and its definitions), as stored.
struct TaggedMeasurement {
    std::string name;
    std::string parity;
    std::string parityTransferOrder;
    std::string measurementTransferOrder;
    std::string wordLength;
    std::vector<TagDefinition> tags;
};

/// The tagged measurements of the loaded stream's tagged data file: per list l (1..the stream's list
/// count, at least 1) its measurements 1..the list's count, each definition f from 1 to TD\N. A name
/// met again in a later list is taken once (the first). Empty when the file does not exist.
[[nodiscard]] std::vector<TaggedMeasurement> ReadTaggedMeasurements();

/// Rewrites the tagged data file of the loaded stream with |measurements| under every list (1..the
/// stream's list count, at least 1), numbered from 1 in order, with prefix "D-n\". False when the
/// file cannot be written.
[[nodiscard]] bool WriteTaggedMeasurements(const std::vector<TaggedMeasurement>& measurements);

}  // namespace vexa
