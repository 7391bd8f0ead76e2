// src/mdb/database_import.h: turning dBase, delimited and fixed-column files into database records.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mdb/measurement_record.h"
#include "platform/user_interaction.h"

namespace vexa {

/// Input file types of the import.
enum class ImportFileType { Dbase = 0, Delimited = 1, FixedColumn = 2 };

/// What one import reads and where it goes.
struct ImportSettings {
    std::string inputPath;
    std::string outputPath;
    /// The version whose field layout |sources| follows (0: 28 positions, otherwise 36).
    int layoutVersion = kDatabaseXml;
    /// The version (MDBVer) of the output database.
    int outputVersion = kDatabaseXml;
    /// Per field position: dBase column name, field number (from 1) or start column (from 1); empty:
    /// the position is not imported.
    std::vector<std::string> sources;
    /// Per field position, fixed-column files: the field size.
    std::vector<std::string> sizes;
    char delimiter = '\t';
    /// Empty the output database before adding ("Overwrite Existing Database").
    bool overwrite = true;
};

/// The outcome of one import.
struct ImportResult {
    /// Records added to the database.
    int added = 0;
    /// Names not added because the database, or an earlier record of the input, held them.
    std::vector<std::string> notImported;
    /// Input lines or records passed over: blank names, lines past whose end a field was asked.
    int skipped = 0;
    /// dBase input in another code page (codePage): the values, and the characters in them, that have
    /// no Windows-1252 form and were imported with '?' in their place.
    int codePage = 0;
    int replacedValues = 0;
    int replacedCharacters = 0;
    /// False when a check refused the import before anything was changed, or when the output could not
    /// be written (it is then as it was, and nothing is counted).
    bool completed = false;
};

/// The next line of a delimited text at |position| split into |fields| (trailing and leading blanks
/// removed, double quotes grouping): answers the number of fields, 0 at the end of the text. CR and
/// LF end a line; blank lines are passed over. A line without the delimiter is one field.
int SplitDelimitedLine(std::string_view text, size_t& position, char delimiter, std::vector<std::string>* fields);

/// The text of an input file ready for splitting: a UTF-8 byte order mark is removed and the text
/// then taken from UTF-8 into the program's Windows-1252.
[[nodiscard]] std::string ImportInputText(std::string_view bytes);

/// The text that reports |result|: message 424 with the count, what could not be carried (records without
/// a name, characters without a Windows-1252 form), then the names not imported, one a line.
[[nodiscard]] std::string ImportResultText(const ImportResult& result);

/// Runs the import of |type| with |settings|, reporting through |ui| (messages 419 to 423, and 425 when
/// the measurement name has no source; an output database that cannot be created, opened or written
/// is reported with the reason). Every check runs before the output database is touched; a refused
/// input leaves it as it was. A completed import has written its output file; one whose write failed
/// leaves an existing database as it was (a new one is removed again) and counts nothing.
ImportResult ImportExternalFile(UserInteraction* ui, ImportFileType type, const ImportSettings& settings);

}  // namespace vexa
