// src/mdb/record_conversions.h: moving a measurement's data conversion between a database record and
// its entry of the conversion store.
#pragma once

#include <string>

#include "mdb/measurement_record.h"
#include "platform/user_interaction.h"

namespace vexa {

/// Writes the conversion data text |data| of EU type |euType| into the keys of the entry |name| of the
/// store file |path| (CO, CO-n, CO\N; PS3-n, PS4-n, PS\N; DICC-n, DICP-n, DIC\N; OTH; DPA; the comment
/// for SP), then DCT. True when anything was written.
bool ApplyConversionDataString(UserInteraction* owner, const std::string& name, const std::string& euType,
                               const std::string& data, const std::string& path);

/// The conversion data text of the entry |name| of the store file |path| for EU type |euType|.
[[nodiscard]] std::string BuildConversionDataString(const std::string& name, const std::string& euType,
                                                    const std::string& path);

/// Gives the measurement |name|, when it has no conversion entry yet, the conversion of its record in
/// the database |databasePath| of version |version|. True when an entry was made.
bool CreateConversionFromDatabase(UserInteraction* owner, const std::string& name, int version,
                                  const std::string& databasePath);

}  // namespace vexa

namespace vexa {

/// After measurement |name| was added to the cell (|fwp|, |frame|) of the loaded PCM format (as
/// AddLocationToCell takes them): with |addRoot|, adds its root word from the database to the same cell
/// (the root word then stands before the measurement in the cell's chain); with |addChildren|, adds every
/// record whose root word is |name| (exactly). Words already in the format are not added again; each one
/// added gets its conversion from the database. Only location types "MF", "SF" and "WDFR" (trailing blanks
/// ignored) are served; another shows message 412 through |owner|. Answers how many were added.
int AutoAddRootAndChildren(UserInteraction* owner, const std::string& name, const std::string& locationType, int fwp,
                           int frame, bool addRoot, bool addChildren, int version, const std::string& databasePath);

}  // namespace vexa

namespace vexa {

/// What the data word editor holds of a measurement when it is stored in the database too.
struct DataWordValues {
    std::string wordLength;
    std::string bitMask;
    bool bitMaskIsHex = false;  // the mask is shown in hexadecimal digits
    std::string transferOrder;
    std::string parityTransferOrder;
    std::string parity;
};

/// Stores measurement |name| with |values| and its conversion entry (when it has one) in the database
/// |databasePath| of |version|, in place of its record or as a new one; the root word name of an existing
/// record is kept, a new record names itself. |edition| cuts TRD4 (4 characters for 1996, else 2). Answers
/// whether the record was written and the file saved.
bool UpdateDatabaseFromDataWord(UserInteraction* owner, const std::string& name, const DataWordValues& values,
                                int edition, int version, const std::string& databasePath);

}  // namespace vexa
