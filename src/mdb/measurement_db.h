// src/mdb/measurement_db.h: the one way to the measurement database file, whichever form it has.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "mdb/measurement_record.h"
#include "mdb/text_database.h"
#include "mdb/xml_database.h"
#include "platform/user_interaction.h"

namespace vexa {

/// Orders names without regard to ASCII letter case.
struct NameLessNoCase {
    bool operator()(const std::string& a, const std::string& b) const;
};

/// The database facade: the text back end for versions 0 and 1, the XML back end for version 2, none
/// for any other version (every operation then fails). Made for one operation or one dialog.
class MeasurementDb {
public:
    /// |version| is the MDBVer setting in force.
    explicit MeasurementDb(int version);
    /// Changes not saved nor dropped are saved here (an XML failure is shown to the owner of Open).
    ~MeasurementDb();

    /// Opens |path|; XML problems are shown to |ui| under |caption|.
    [[nodiscard]] bool Open(UserInteraction* ui, const std::string& path, const std::string& caption = "Vexa-9");
    /// Back to the first record.
    bool Restart();
    /// The record of |name| (text form: exact name, from the current position; XML form: without
    /// regard to case, from the first), or the next one when |name| is null. |fieldCount| receives the
    /// fields found (text: on the line; XML: 36); |fields| limits what the XML form reads.
    [[nodiscard]] bool Get(const std::string* name, MeasurementRecord& record, int* fieldCount = nullptr,
                           const std::vector<int>* fields = nullptr);
    /// Adds |record| at the end (no check for its name) and enters its name into the index; when that
    /// fails, |reason| (when not null) receives why.
    [[nodiscard]] bool Put(MeasurementRecord& record, std::string* reason = nullptr);
    /// Writes |record| in place of the record of its name, or adds it.
    [[nodiscard]] bool Replace(MeasurementRecord& record);
    /// Removes every record of |name| (an empty name is refused: DeleteAll empties the database).
    [[nodiscard]] bool Delete(const std::string& name);
    /// Removes every record; |reason| (when not null) receives why it could not.
    [[nodiscard]] bool DeleteAll(std::string* reason = nullptr);
    /// True when the index exists and holds |name| (without regard to case).
    [[nodiscard]] bool Contains(const std::string& name) const;
    /// Fills the name index from the whole file, with the cancellable busy text; false when cancelled.
    [[nodiscard]] bool BuildIndex(UserInteraction* ui);
    /// Text forms: the line check (1 valid, 0 problems, -1 unreadable); XML: 1.
    [[nodiscard]] int Validate(UserInteraction* ui, int edition);
    /// Puts the changes in the file's place now (both forms hold them until then, and save them at
    /// their end); false with |reason| (when not null) when they could not be: the file is then as it was.
    [[nodiscard]] bool Save(std::string* reason = nullptr);
    /// After a failed write: the changes not saved are forgotten, so that nothing more is written.
    void DropChanges();

    [[nodiscard]] bool IsOpen() const { return opened_; }
    [[nodiscard]] int Version() const { return version_; }
    [[nodiscard]] bool HasIndex() const { return index_ != nullptr; }

private:
    int version_;
    std::unique_ptr<TextMeasurementDatabase> text_;
    std::unique_ptr<XmlMeasurementDatabase> xml_;
    bool opened_ = false;
    std::unique_ptr<std::set<std::string, NameLessNoCase>> index_;
};

/// The reason given when the records could not be removed for an overwrite, with |why| when known.
[[nodiscard]] std::string OverwriteFailureReason(const std::string& why);
/// The message of a database file that could not be written, with the path and the reason.
void ReportDatabaseSaveFailure(UserInteraction* ui, const std::string& path, const std::string& reason);
/// The message of a database file that could not be opened, with the path and the reason.
void ReportDatabaseOpenFailure(UserInteraction* ui, const std::string& path, const std::string& reason);

}  // namespace vexa
