#include "platform/tables/IndexChoice.h"

#include "platform/core/runtime/Text.h"
#include "platform/tables/Field.h"

#include <algorithm>
#include <cassert>
#include <map>

namespace platform {

namespace {

// The cost rule, in the time a full scan spends on one record (reading it
// and holding it to the condition). Measured on the 300k-record sample's
// Transistores.db (23,575 pages, warm, read through a memory map as the
// engine's query connections read), with the SQL each plan below gives:
// a scan held to an equivalents condition, 0.2 us a record; the rowids of
// one value read from its index alone, in rowid order, 0.06-0.1 us an
// entry; a range's, sorted into rowid order for the intersection's merge,
// about 0.27 us; a record looked up by rowid where few are wanted, about
// 1.6 us. Reading a table through one index alone (no intersection) reads
// its entries unsorted and looks up a record for each.
constexpr double kEntryRead = 0.3;     // an index entry read
constexpr double kEntrySorted = 1.0;   // more for a range's entry, sorted for the merge
constexpr double kLookup = 8;          // a record looked up by rowid and held to the condition
// The rowids an intersection leaves go into SQLite's list for the IN test.
constexpr double kListed = 1;

// A column's comparisons, and what reading its index costs.
struct Column {
    std::string name;   // lower case
    std::string index;
    std::vector<const SqlComparison*> list;
    double estimate = 0;  // records its comparisons leave
    bool oneValue = false;  // "=", or ">= v and <= v": its entries come in rowid order
};

bool SameOperand(const SqlComparison& a, const SqlComparison& b) {
    return a.value < 0 ? b.value < 0 && a.number == b.number : b.value >= 0 && a.value == b.value;
}

// "= v", or ">= v" with "<= v", and nothing else.
bool OneValue(const std::vector<const SqlComparison*>& list) {
    if (list.size() == 1) return list[0]->op == "=";
    if (list.size() != 2) return false;
    const SqlComparison* ge = list[0]->op == ">=" ? list[0] : list[1];
    const SqlComparison* le = list[0]->op == ">=" ? list[1] : list[0];
    return ge->op == ">=" && le->op == "<=" && SameOperand(*ge, *le);
}

// The operand as SQL: the number as written, or a parameter whose value is noted.
std::string Operand(const SqlComparison& c, std::vector<std::size_t>& values) {
    if (c.value < 0) return c.number;
    values.push_back(static_cast<std::size_t>(c.value));
    return "?";
}

// The rowids a column's comparisons leave, read from its index alone.
// One value is written "= v", so that SQLite knows its entries come in
// rowid order and merges them unsorted.
std::string IndexRead(const TranslatedSql& sql, const Column& column, std::vector<std::size_t>& values) {
    std::string where;
    const std::string name = sqlite::QuoteIdentifier(column.name);
    if (column.oneValue) {
        where = name + " = " + Operand(*column.list.front(), values);
    } else {
        for (const SqlComparison* c : column.list)
            where += (where.empty() ? "" : " AND ") + name + " " + c->op + " " + Operand(*c, values);
    }
    return "SELECT rowid FROM " + sql.table + " INDEXED BY " + sqlite::QuoteIdentifier(column.index) + " WHERE " +
           where;
}

}  // namespace

// Three stages: the estimates, brought up to the file's state; each
// indexed column's comparisons and the records they leave; the cheapest
// plan by the cost rule above among a full scan, one index, and the
// intersections of two or three (the records several leave taken as if
// the columns were independent; a fourth side reads its whole run of
// entries and seldom saves as much).
std::optional<IndexChoice> ChooseIndex(sqlite::Connection& db, const TranslatedSql& sql, IndexEstimates& estimates) {
    if (!sql.resumable || !sql.comparisons || sql.comparisons->empty()) return std::nullopt;

    // Stage 1: the estimates.
    {
        sqlite::ReadTransaction reading(db);
        estimates.Refresh(db);
    }
    if (!estimates.HasIndexes()) return std::nullopt;
    const double records = static_cast<double>(std::max<std::int64_t>(estimates.Records(), 1));
    // A value the sample missed still leaves up to a sample's share of the table: half of that is expected.
    const double missed = records / static_cast<double>(std::max<std::size_t>(estimates.SampleSize(), 1)) / 2;

    // Stage 2: the columns.
    std::map<std::string, Column> byName;
    for (const SqlComparison& c : *sql.comparisons) byName[c.column].list.push_back(&c);
    std::vector<Column> columns;
    for (auto& [name, column] : byName) {
        column.index = estimates.IndexOf(name);
        if (column.index.empty()) continue;
        std::vector<ColumnComparison> held;
        for (const SqlComparison* c : column.list) {
            if (c->value >= 0) {
                held.push_back({c->op, TValue(sql.values[static_cast<std::size_t>(c->value)])});
                continue;
            }
            const std::optional<double> number = ParseDecimal(c->number);
            if (!number) return std::nullopt;  // no number SQLite reads either: its error is the one to show
            held.push_back({c->op, TValue(*number)});
        }
        column.name = name;
        column.estimate = std::max(static_cast<double>(estimates.Matching(name, held)), missed);
        column.oneValue = OneValue(column.list);
        columns.push_back(std::move(column));
    }
    std::stable_sort(columns.begin(), columns.end(),
                     [](const Column& a, const Column& b) { return a.estimate < b.estimate; });

    // Stage 3: the plan.
    IndexChoice choice;
    choice.FullScan = true;
    double best = records;
    std::vector<std::size_t> sides;
    auto consider = [&] {
        double cost = 0, left = records;
        for (std::size_t i : sides) {
            const Column& c = columns[i];
            cost += c.estimate * (kEntryRead + (sides.size() > 1 && !c.oneValue ? kEntrySorted : 0));
            left *= c.estimate / records;
        }
        cost += left * (kLookup + (sides.size() > 1 ? kListed : 0));
        if (cost >= best) return;
        best = cost;
        choice.FullScan = false;
        choice.Indexes.clear();
        choice.Columns.clear();
        for (std::size_t i : sides) {
            choice.Indexes.push_back(columns[i].index);
            choice.Columns.push_back(columns[i].name);
        }
    };
    const std::size_t n = columns.size();
    for (std::size_t a = 0; a < n; ++a) {
        sides = {a};
        consider();
        for (std::size_t b = a + 1; b < n; ++b) {
            sides = {a, b};
            consider();
            for (std::size_t c = b + 1; c < n; ++c) {
                sides = {a, b, c};
                consider();
            }
        }
    }
    assert(choice.FullScan == choice.Indexes.empty());
    return choice;
}

ChosenRead ReadAsChosen(const TranslatedSql& sql, const std::optional<IndexChoice>& choice) {
    ChosenRead read;
    read.from = sql.fromClause;
    for (std::size_t v = sql.valuesInSelectList; v < sql.values.size(); ++v) read.values.push_back(v);
    if (!sql.whereClause.empty()) read.where = "(" + sql.whereClause + ")";
    if (!choice) return read;
    if (choice->FullScan) {
        read.from += " NOT INDEXED";
        return read;
    }
    assert(sql.comparisons && !choice->Indexes.empty());
    if (choice->Indexes.size() == 1) {
        read.from += " INDEXED BY " + sqlite::QuoteIdentifier(choice->Indexes.front());
        return read;
    }
    // Several: their rowids meet in a merge (ORDER BY makes SQLite merge
    // the sides in rowid order), each record they leave looked up by rowid.
    assert(choice->Columns.size() == choice->Indexes.size());
    std::string sides;
    for (std::size_t i = 0; i < choice->Indexes.size(); ++i) {
        Column column;
        column.name = choice->Columns[i];
        column.index = choice->Indexes[i];
        for (const SqlComparison& c : *sql.comparisons)
            if (c.column == column.name) column.list.push_back(&c);
        assert(!column.list.empty());
        column.oneValue = OneValue(column.list);
        sides += (sides.empty() ? "" : " INTERSECT ") + IndexRead(sql, column, read.values);
    }
    read.from += " NOT INDEXED";
    read.where += " AND " + sql.rowidColumn + " IN (" + sides + " ORDER BY 1)";
    return read;
}

}  // namespace platform
