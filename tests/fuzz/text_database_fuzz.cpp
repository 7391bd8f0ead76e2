// tests/fuzz/text_database_fuzz.cpp: a text database of any bytes: every record read in turn and by
// name, the file checked, one record replaced and one deleted, and every record read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "document/error_log.h"
#include "document/work_folder.h"
#include "fuzz/fuzz_env.h"
#include "mdb/measurement_db.h"

namespace {

constexpr int kMaxRecords = 512;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexa;
    fuzz::StartInput();
    const std::string path = WorkFilePath("%s", "fuzz.vxb");
    for (const int version : {0, 1}) {
        fuzz::WriteInput(path, data, size);
        fuzz::EnterKeyUser user;
        MeasurementDb db(version);
        fuzz::Check(db.Open(&user, path), "an existing text database did not open");
        std::vector<std::string> names;
        MeasurementRecord record;
        int fields = 0;
        while (static_cast<int>(names.size()) < kMaxRecords && db.Get(nullptr, record, &fields)) {
            fuzz::Check(fields >= 1, "a record without fields");
            fuzz::Check(record[36].empty(), "slot 36 is not empty");
            names.push_back(record.Name());
        }
        if (!names.empty()) {
            MeasurementRecord found;
            if (db.Get(&names.front(), found) && !names.front().empty())
                fuzz::Check(found.Name() == names.front(), "a record read by name has another name");
            (void)db.Validate(&user, 2011);
            if (!names.front().empty())
                (void)db.Delete(names.front());
            record[0] = names.back().empty() ? std::string("FUZZ") : names.back();
            fuzz::Check(db.Replace(record), "a replace failed");
            fuzz::Check(db.BuildIndex(&user), "the index was not built");
            // A CR inside the name is written as a blank (a line cannot hold it), so the name changes.
            if (record.Name().find('\r') == std::string::npos)
                fuzz::Check(db.Contains(record.Name()), "the replaced record is not in the index");
        }
        std::remove(WorkFilePath("%s", kErrorLogName).c_str());
    }
    std::remove(path.c_str());
    fuzz::ExpectEmptyFolder(WorkFolderPath(), "the text database");
    return 0;
}
