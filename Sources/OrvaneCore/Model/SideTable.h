#pragma once

#include <optional>

namespace orvane {

/// Side tables and flags are stored absent rather than empty or false, so that a state
/// built by the system has one form. These two helpers are the views' whole rule.

/// The table's contents: absent reads as empty.
template <class Table>
const Table& sideTableView(const std::optional<Table>& stored) {
    static const Table empty{};
    return stored ? *stored : empty;
}

/// Stores the table, or absent when it is empty.
template <class Table>
void storeSideTable(std::optional<Table>& stored, Table table) {
    if (table.empty())
        stored.reset();
    else
        stored = std::move(table);
}

/// A flag reads true only when stored true; writing false stores absent.
inline bool flagView(const std::optional<bool>& stored) {
    return stored.value_or(false);
}
inline void storeFlag(std::optional<bool>& stored, bool value) {
    if (value)
        stored = true;
    else
        stored.reset();
}

}  // namespace orvane
