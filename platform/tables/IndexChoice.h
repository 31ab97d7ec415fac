#pragma once
// How a plain one-table query reads its records, decided from one
// selectivity estimate per indexed column (IndexEstimates) and handed to
// SQLite in the statement itself; SQLite does all the reading. SQLite as
// Debian builds it (3.40, no STAT4) gives every two-sided range the same
// guess and reads a table through one index at most, so the engine says
// which: a full scan (NOT INDEXED) when the records the indexes leave are
// too many for a lookup each to beat reading every page; else the rowids
// the most selective indexed columns' comparisons leave, each column's
// read from its index alone (INDEXED BY, a covering scan) and those of
// several intersected in SQL, each record they leave looked up by rowid and
// held to the whole condition. The rows and their order are those of a scan.
#include "platform/tables/IndexEstimates.h"
#include "platform/tables/SqlDialect.h"
#include "platform/tables/Sqlite.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What the indexes are worth for a condition of comparisons joined by
// "and" (TranslatedSql::comparisons) on a file with the engine's indexes;
// nothing for any other condition, or a file without them: SQLite's
// planner decides. The estimates are brought up to the file's state first.
struct IndexChoice {
    bool FullScan = false;
    std::vector<std::string> Indexes;  // read, most selective first; none with FullScan
    std::vector<std::string> Columns;  // the column of each (lower case)
};
std::optional<IndexChoice> ChooseIndex(sqlite::Connection& db, const TranslatedSql& sql, IndexEstimates& estimates);

// The query's FROM and condition as the choice reads them. The values of
// the condition's parameters are `values`, in order (indexes into
// TranslatedSql::values): the condition's own, then those the index reads
// repeat.
struct ChosenRead {
    std::string from;   // the FROM part with NOT INDEXED when scanning
    std::string where;  // the whole condition, the rowid restriction joined to it; empty: none
    std::vector<std::size_t> values;
};
ChosenRead ReadAsChosen(const TranslatedSql& sql, const std::optional<IndexChoice>& choice);

}  // namespace platform
