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

/// One text database file, read through a C stream. Changes are held, as the XML form holds its document,
/// until Save writes them as the file's new contents (ReplaceUserFile): a change that fails half way
/// never touches the database, which is the old file or the new one, whole, with its mode, owner and
/// links. Reading sees the changes made so far. Sequential reading and reading by name share the
/// position; a change starts the next reading at the first record.
class TextMeasurementDatabase {
public:
    /// |version| is MDBVer: 0 (28 fields) or 1 (36 fields).
    explicit TextMeasurementDatabase(int version);
    /// Saves the changes not dropped (the failure of that save is not reported).
    ~TextMeasurementDatabase();

    /// Keeps |path| and opens it for reading; false when the file does not exist or is no regular file
    /// (errno EISDIR for a folder). Every change refuses what ReplaceUserFile refuses (UserFileRefusal:
    /// a write-protected file with errno EACCES).
    [[nodiscard]] bool Open(const std::string& path);
    /// Back to the first record of the file as it is now.
    bool Restart();
    /// Reads the next record (no name) or the next record whose name equals |name| exactly, searching
    /// from the current position and wrapping once. |fieldCount| receives the fields of its line.
    [[nodiscard]] bool Get(const std::string* name, MeasurementRecord& record, int* fieldCount = nullptr);
    /// Appends |record| at the end.
    [[nodiscard]] bool Append(const MeasurementRecord& record);
    /// Removes every record whose name equals |name| without regard to case; an empty name is refused.
    [[nodiscard]] bool Delete(const std::string& name);
    /// Empties the database; |reason| (when not null) receives why it could not.
    [[nodiscard]] bool DeleteAll(std::string* reason = nullptr);
    /// Writes |record| in place of the records of its name (without regard to case), or at the end.
    [[nodiscard]] bool Replace(const MeasurementRecord& record);
    /// Writes the changes as the file's new contents (true when there are none); false with |reason|
    /// (when not null) when they could not be: the file is then as it was. The changes are gone either way.
    [[nodiscard]] bool Save(std::string* reason = nullptr);
    /// Forgets the changes not saved; the file stays as it was.
    void DropChanges();
    /// Checks every line against the field table of |edition|; problems go to the work-file log
    /// "VEXA9TMP.TMP". 1 valid, 0 problems found, -1 the file cannot be read.
    [[nodiscard]] int Validate(UserInteraction* ui, int edition);

    [[nodiscard]] const std::string& Path() const { return path_; }

private:
    /// Opens the file, or the changes while there are any, for reading unless a stream is open.
    bool Reopen();
    void Close();
    /// Starts holding changes, from the file's records when |keepRecords|; false (errno, and |reason|
    /// when not null, telling why) when the file may not be changed or cannot be read.
    bool BeginChanges(bool keepRecords, std::string* reason);
    /// The next line without its line end and trailing white space; false at the end of the file.
    bool ReadLine(std::string& line);
    /// Holds the records kept by |keep| (and |extra| at the end when given) as the new contents.
    template <typename Keep>
    bool Rewrite(Keep keep, const MeasurementRecord* extra);

    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    int version_;
    std::string path_;
    std::unique_ptr<std::FILE, Closer> file_;
    bool staged_ = false;       // changes are held
    std::string stagedText_;    // the file's contents with the changes
};

}  // namespace vexa
