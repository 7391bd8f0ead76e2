// tests/fuzz/xml_database_fuzz.cpp: an XML database of any bytes: every record read, read by name and
// written into a second database that is saved and read again; then a replace, a delete and a save.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "document/work_folder.h"
#include "fuzz/fuzz_env.h"
#include "mdb/xml_database.h"

namespace {

// Caps the copy loop, so records past the 256th are never read there; the counts compared later
// cover the copied records, not the whole input.
constexpr int kMaxRecords = 256;

}  // namespace

// The copy lives in an inner scope so that it is destroyed before its file is opened again, while
// the input database stays open for the edits. Both files are removed once the databases are gone,
// because the folder must then be empty.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexa;
    fuzz::StartInput();
    const std::string path = WorkFilePath("%s", "fuzz.xml");
    const std::string copyPath = WorkFilePath("%s", "fuzz-copy.xml");
    fuzz::WriteInput(path, data, size);
    fuzz::EnterKeyUser user;
    {
        XmlMeasurementDatabase db;
        if (db.Open(&user, path, "Vexa-9")) {
            int written = 0;
            int named = 0;
            {
                XmlMeasurementDatabase copy;
                fuzz::Check(copy.Open(&user, copyPath, "Vexa-9"), "a new database did not open");
                MeasurementRecord record;
                // A null name steps to the next record, and the lookup by name inside the loop
                // must not disturb that walk.
                while (written < kMaxRecords && db.Get(nullptr, record)) {
                    fuzz::Check(record[36].empty(), "slot 36 is not empty");
                    MeasurementRecord byName;
                    fuzz::Check(db.Get(&record.fields[0], byName), "a record was not found by its own name");
                    fuzz::Check(copy.Write(record), "a record read could not be written");
                    ++written;
                    // Unnamed records are written but not expected in the copy's count: three
                    // records with one unnamed must give a RecordCount of 2.
                    named += record.Name().empty() ? 0 : 1;
                }
                fuzz::Check(copy.RecordCount() == named, "the copy lost records");
                fuzz::Check(copy.Save(), "the copy was not saved");
            }
            XmlMeasurementDatabase again;
            fuzz::Check(again.Open(&user, copyPath, "Vexa-9"), "the saved copy does not load");
            fuzz::Check(again.RecordCount() == named, "the saved copy lost records");
            // The loop has moved the walk on, so without this the next Get would not begin at the
            // first record.
            db.Restart();
            MeasurementRecord record;
            if (db.Get(nullptr, record)) {
                (void)db.Replace(record);
                (void)db.Delete(record.Name());
            }
            fuzz::Check(db.Save(), "the database was not saved");
        }
    }
    std::remove(path.c_str());
    std::remove(copyPath.c_str());
    fuzz::ExpectEmptyFolder(WorkFolderPath(), "the XML database");
    return 0;
}
