/*
 * Defines the gtest PrintTo hooks for store types on top of the core printing helpers. Stored
 * events print as a named record of their fields, values by their held alternative, and rows as
 * their list of values.
 */
#include "store/testing/Printers.h"

#include <variant>

#include "core/testing/PrintRecord.h"
#include "store/EventStore.h"

namespace harkwell {

void PrintTo(const StoredEvent& stored, std::ostream* os) {
    printing::Record(os, "StoredEvent")("seq", stored.seq)("event", stored.event)("effect", stored.effect)(
        "statusAfter", stored.statusAfter)("ingestedAt", stored.ingestedAt);
}

void PrintTo(const SQLiteDatabase::Value& value, std::ostream* os) {
    std::visit(
        [os](const auto& held) {
            using Held = std::decay_t<decltype(held)>;
            // The Null alternative prints bare as NULL. Every other alternative goes through
            // shown, which quotes text.
            if constexpr (std::is_same_v<Held, SQLiteDatabase::Null>) {
                *os << "NULL";
            } else {
                *os << printing::shown(held);
            }
        },
        value.storage);
}

void PrintTo(const SQLiteDatabase::Row& row, std::ostream* os) { *os << printing::shown(row.values); }

}  // namespace harkwell
