#pragma once
// QML reaches an enum's case only by a name that starts with a capital, and
// our enums use lower-case names, so a type QML reads declares a QML form of
// such an enum with capitalised cases. One table per enum pairs each case with
// its QML form, in the order of `allCases`; `static_assert(pairsAllCases(t))`
// keeps the table whole when a case is added.

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "core/capture/AgentEvent.h"

namespace harkwell {

template <class E, class Q, size_t N> using QmlEnumTable = std::array<std::pair<E, Q>, N>;

// Every case once, in order, each with its own QML form.
template <class E, class Q, size_t N> constexpr bool pairsAllCases(const QmlEnumTable<E, Q, N>& table) {
    constexpr auto cases = allCases<E>();
    if (cases.size() != N) return false;
    for (size_t i = 0; i < N; ++i) {
        if (table[i].first != cases[i]) return false;
        for (size_t j = 0; j < i; ++j)
            if (table[j].second == table[i].second) return false;
    }
    return true;
}

template <class E, class Q, size_t N> constexpr Q qmlForm(const QmlEnumTable<E, Q, N>& table, E value) {
    for (const auto& [plain, form] : table)
        if (plain == value) return form;
    return table[0].second;  // unreachable for a table that pairs all cases
}

// None for a number QML handed over that is no case's form.
template <class E, class Q, size_t N>
constexpr std::optional<E> fromQmlForm(const QmlEnumTable<E, Q, N>& table, Q value) {
    for (const auto& [plain, form] : table)
        if (form == value) return plain;
    return std::nullopt;
}

}  // namespace harkwell
