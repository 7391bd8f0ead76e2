// tests/mdb/ui/measurement_db_test_support.h: an XML measurement database for the editors' database
// buttons, and the user's choice in the measurement list they open.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "document/app_globals.h"
#include "mdb/measurement_db.h"
#include "mdb/ui/select_measurement_dialog.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa::test {

/// A record with the given slots filled.
inline MeasurementRecord RecordOf(std::initializer_list<std::pair<int, const char*>> filled)
{
    MeasurementRecord record;
    for (const auto& [slot, value] : filled)
        record[slot] = value;
    return record;
}

/// The XML database at |path| in use and enabled, holding |records|.
inline void UseXmlDatabase(const std::string& path, const std::vector<MeasurementRecord>& records)
{
    AppGlobals& globals = Globals();
    globals.databaseVersion = kDatabaseXml;
    globals.databasePath = path;
    globals.databaseEnabled = true;
    MeasurementDb db(kDatabaseXml);
    ASSERT_TRUE(db.Open(nullptr, path));
    for (MeasurementRecord record : records)
        ASSERT_TRUE(db.Put(record));
    ASSERT_TRUE(db.Save());
}

/// Record |name| of the database in use into |record|; false when the database holds none.
inline bool ReadDatabaseRecord(const std::string& name, MeasurementRecord& record)
{
    MeasurementDb db(kDatabaseXml);
    EXPECT_TRUE(db.Open(nullptr, Globals().databasePath));
    return db.Get(&name, record);
}

/// |openList| opens the measurement list of the database, where the user chooses |name| and OK.
inline void ChooseFromDatabase(const char* name, const std::function<void()>& openList)
{
    ModalScript script;
    script.On<SelectMeasurementDialog>(std::string("choose ") + name, [name](SelectMeasurementDialog* pick) {
        ListViewSelect(pick, kIdPickList, ListViewFindRow(pick, kIdPickList, 0, name));
        QTest::mouseClick(pick->findChild<QPushButton*>(ControlName(1)), Qt::LeftButton);
    });
    openList();
    EXPECT_TRUE(script.Done());
}

}  // namespace vexa::test
