// src/mdb/text_database.h: the text forms of the measurement database (versions 1 and 2): one record
// per line, fields separated by ';', lines ended by CR LF.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "mdb/measurement_record.h"
#include "platform/user_interaction.h"

namespace vexa {

/// The line of |record| in the layout of |version| (no line end). A ';' inside a field is written as
/// ',' and a CR or LF as a blank, so that the line keeps its fields.
[[nodiscard]] std::string FormatTextRecordLine(const MeasurementRecord& record, int version);
/// Fills |record| (every slot emptied first) from |line| (line end already removed) in the layout of
/// |version|; answers the number of fields on the line (';' count + 1).
int ParseTextRecordLine(std::string_view line, int version, MeasurementRecord& record);

/// One text database file, read and changed through a C stream kept open in the mode of the last
/// operation. Sequential reading and reading by name share the file position.
class TextMeasurementDatabase {
public:
    /// |version| is MDBVer: 0 (28 fields) or 1 (36 fields).
    explicit TextMeasurementDatabase(int version);
    ~TextMeasurementDatabase();

    /// Keeps |path| and opens it for reading; false when the file does not exist or is no regular file
    /// (errno EISDIR for a folder). Every change refuses a write-protected file (IsWriteProtected) with
    /// errno EACCES.
    [[nodiscard]] bool Open(const std::string& path);
    /// Back to the first record of the file as it is now.
    bool Restart();
    /// Reads the next record (no name) or the next record whose name equals |name| exactly, searching
    /// from the current position and wrapping once. |fieldCount| receives the fields of its line.
    [[nodiscard]] bool Get(const std::string* name, MeasurementRecord& record, int* fieldCount = nullptr);
    /// Appends |record| at the end of the file; a record that cannot be written whole leaves the file
    /// as it was (errno tells why).
    [[nodiscard]] bool Append(const MeasurementRecord& record);
    /// Removes every record whose name equals |name| without regard to case; an empty name is refused.
    [[nodiscard]] bool Delete(const std::string& name);
    /// Empties the database (as a rewrite does: the file stays what it was); |reason| (when not null)
    /// receives why it could not.
    [[nodiscard]] bool DeleteAll(std::string* reason = nullptr);
    /// Writes |record| in place of the records of its name (without regard to case), or at the end.
    [[nodiscard]] bool Replace(const MeasurementRecord& record);
    /// Checks every line against the field table of |edition|; problems go to the work-file log
    /// "VEXA9TMP.TMP". 1 valid, 0 problems found, -1 the file cannot be read.
    [[nodiscard]] int Validate(UserInteraction* ui, int edition);

    [[nodiscard]] const std::string& Path() const { return path_; }

private:
    bool Reopen(const char* mode);
    void Close();
    /// The next line without its line end and trailing white space; false at the end of the file.
    bool ReadLine(std::string& line);
    /// Writes the records kept by |keep| (and |extra| at the end when given) as the database's new
    /// contents (ReplaceUserFile: a link followed, the file's mode kept, the old file whole on failure).
    template <typename Keep>
    bool Rewrite(Keep keep, const MeasurementRecord* extra);

    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    int version_;
    std::string path_;
    std::unique_ptr<std::FILE, Closer> file_;
    std::string mode_;
};

}  // namespace vexa
