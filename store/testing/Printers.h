#pragma once
// How tests show store values when a comparison fails, on top of the core's
// (core/testing/Printers.h, which says how this header reaches every test):
// stored events with their event as its JSON record, database values as SQL
// would show them.

#include "core/testing/Printers.h"
#include "store/SQLiteDatabase.h"

namespace harkwell {

struct StoredEvent;

void PrintTo(const StoredEvent& stored, std::ostream* os);
void PrintTo(const SQLiteDatabase::Value& value, std::ostream* os);
void PrintTo(const SQLiteDatabase::Row& row, std::ostream* os);

}  // namespace harkwell
