// Secondary indexes the engine keeps: made once when a writable file lacks
// them (no statistics of SQLite's own: the engine tells SQLite which to
// read); a read-only file is used as it is; a search's rows and their order
// are the same with and without them.
#include "platform/core/runtime/ScopeExit.h"
#include "platform/tables/EDBEngineError.h"
#include "platform/tables/IndexChoice.h"
#include "platform/tables/SqlDialect.h"
#include "platform/tables/Query.h"
#include "platform/tables/Table.h"
#include "testkit/files/TempDir.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <clocale>
#include <cstdlib>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

TTableSchema PartsSchema() {
    TTableSchema s;
    s.Fields = {{"Codigo", TFieldType::ftString, 20}, {"Polaridade", TFieldType::ftString, 6},
                {"Vceo", TFieldType::ftFloat, 0}};
    s.Key = {"Codigo"};
    return s;
}

// An empty parts table in dir; its file.
std::filesystem::path NewPartsTable(const std::filesystem::path& dir) {
    TTable t;
    t.DatabaseName = dir.string();
    t.TableName = "Parts.db";
    t.CreateTable(PartsSchema());
    return dir / "Parts.db";
}

std::vector<std::string> IndexNames(const std::filesystem::path& file, const char* like = "vorel_ix%") {
    std::vector<std::string> names;
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE name LIKE ? ORDER BY name", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, like, -1, SQLITE_STATIC);
    while (sqlite3_step(s) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return names;
}

std::string Main(size_t) { return "main"; }

// Runs SQL on a file outside the engine, as another program would.
void Raw(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    const std::string message = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// The codes a query finds, in its order.
std::vector<std::string> CodesFound(const std::filesystem::path& dir, const std::string& sql) {
    TQuery q;
    q.DatabaseName = dir.string();
    q.SQL = {sql};
    q.Open();
    std::vector<std::string> codes;
    for (; !q.Eof(); q.Next()) codes.push_back(q.FieldByName("Codigo").AsString());
    return codes;
}

// What SQLite makes of the statement the engine gives it for a search (the
// details of EXPLAIN QUERY PLAN, one line each), with the engine's choice.
struct GivenPlan {
    std::optional<IndexChoice> choice;
    std::string plan;
};
GivenPlan PlanGiven(sqlite::Connection& db, IndexEstimates& estimates, const std::string& where) {
    const TranslatedSql sql = TranslateSql("select * from parts.db where " + where, &Main);
    GivenPlan given{ChooseIndex(db, sql, estimates), {}};
    const ChosenRead read = ReadAsChosen(sql, given.choice);
    sqlite::Statement s(db, "EXPLAIN QUERY PLAN SELECT * FROM " + read.from + " WHERE " + read.where);
    for (size_t i = 0; i < read.values.size(); ++i) s.Bind(static_cast<int>(i) + 1, sql.values[read.values[i]]);
    while (s.Step()) given.plan += std::get<std::string>(s.Column(3)) + "\n";
    s.Reset();
    return given;
}

struct IndexFixture : ::testing::Test {
    platform::testing::TempDir dir;
    std::filesystem::path file;
    void SetUp() override {
        TTable t;
        t.DatabaseName = dir.Path().string();
        t.TableName = "Parts.db";
        t.CreateTable(PartsSchema());
        t.Open();
        for (int i = 0; i < 300; ++i) {
            t.Append();
            t.FieldByName("Codigo").SetAsString("P" + std::to_string(1000 + i));
            t.FieldByName("Polaridade").SetAsString(i % 2 ? "NPN" : "PNP");
            t.FieldByName("Vceo").SetAsFloat(i % 37);
            t.Post();
        }
        file = dir.Path() / "Parts.db";
    }
    std::vector<std::string> Codes(const std::string& sql) {
        TQuery q;
        q.DatabaseName = dir.Path().string();
        q.SQL = {sql};
        q.Open();
        std::vector<std::string> out;
        for (; !q.Eof(); q.Next()) out.push_back(q.FieldByName("Codigo").AsString());
        return out;
    }
};

TEST_F(IndexFixture, OpeningMakesTheMissingIndexesOnceAndSearchesFindTheSameRows) {
    const std::string sql = "select * from parts.db where vceo >= 3.000 and vceo <= 5.000 and polaridade = \"NPN\"";
    const auto before = Codes(sql);
    ASSERT_FALSE(before.empty());

    TTable t;
    t.DatabaseName = dir.Path().string();
    t.TableName = "parts.db";
    t.Indexes = {{"vceo"}, {"Polaridade"}};
    t.Open();
    EXPECT_EQ(IndexNames(file), (std::vector<std::string>{"vorel_ix_polaridade", "vorel_ix_vceo"}));
    t.Close();
    const auto modified = std::filesystem::last_write_time(file);
    t.Open();  // nothing left to make: the file is not written again
    EXPECT_EQ(std::filesystem::last_write_time(file), modified);
    t.Close();

    EXPECT_EQ(Codes(sql), before);
    // SQLite is told to read the range through its index; no statistics of its own are made.
    sqlite::Connection db(file.string(), true, false, "Parts.db");
    IndexEstimates estimates;
    const auto given = PlanGiven(db, estimates, "vceo >= 3.000 and vceo <= 5.000 and polaridade = \"NPN\"");
    EXPECT_NE(given.plan.find("INDEX vorel_ix_vceo"), std::string::npos) << given.plan;
    EXPECT_TRUE(IndexNames(file, "sqlite_stat%").empty());
}

TEST_F(IndexFixture, AReadOnlyTableIsUsedAsItIs) {
    TTable t;
    t.DatabaseName = dir.Path().string();
    t.TableName = "Parts.db";
    t.ReadOnly = true;
    t.Indexes = {{"Vceo"}};
    t.Open();
    EXPECT_TRUE(IndexNames(file).empty());
    EXPECT_EQ(t.RecordCount(), 300);
}

TEST_F(IndexFixture, AnIndexOnAFieldTheTableLacksIsRefused) {
    TTable t;
    t.DatabaseName = dir.Path().string();
    t.TableName = "Parts.db";
    t.Indexes = {{"Vcbo"}};
    try {
        t.Open();
        FAIL() << "opened";
    } catch (const EDBEngineError& e) {
        EXPECT_NE(e.Message().find("Vcbo"), std::string::npos);
    }
    EXPECT_FALSE(t.Active());
}

TEST_F(IndexFixture, RecordsContainingMatchesBytesInKeyOrderWithoutMoving) {
    TTable t;
    t.DatabaseName = dir.Path().string();
    t.TableName = "Parts.db";
    t.Open();
    t.MoveBy(5);
    const std::string current = t.FieldByName("Codigo").AsString();
    auto codes = [](const std::vector<TRecord>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(std::get<std::string>(r[0]));
        return out;
    };
    const auto found = t.RecordsContaining("Codigo", "121");
    EXPECT_EQ(codes(found).size(), 11u);  // P1121, P1210 ... P1219, in key order
    EXPECT_EQ(codes(found).front(), "P1121");
    EXPECT_EQ(codes(found).back(), "P1219");
    EXPECT_EQ(t.RecordsContaining("Codigo", "P1121").size(), 1u);
    EXPECT_TRUE(t.RecordsContaining("Codigo", "p1121").empty());  // case counts, unlike the key order
    EXPECT_TRUE(t.RecordsContaining("Codigo", "").empty());
    EXPECT_EQ(t.FieldByName("Codigo").AsString(), current);
    // A caller that takes the first three is handed no more, and told how many there are.
    std::vector<std::string> taken;
    const auto firstThree = [&taken](const TRecord& r) {
        taken.push_back(std::get<std::string>(r[0]));
        return taken.size() < 3;
    };
    EXPECT_EQ(t.RecordsContaining("Codigo", "121", firstThree), 11);
    EXPECT_EQ(taken, (std::vector<std::string>{"P1121", "P1210", "P1211"}));

    // A query finds the same rows by reading them all.
    TQuery q;
    q.DatabaseName = dir.Path().string();
    q.SQL = {"select * from parts.db"};
    q.Open();
    q.MoveBy(5);
    EXPECT_EQ(codes(q.RecordsContaining("Codigo", "121")), codes(found));
    taken.clear();
    EXPECT_EQ(q.RecordsContaining("Codigo", "121", firstThree), 11);
    EXPECT_EQ(taken, (std::vector<std::string>{"P1121", "P1210", "P1211"}));
    // The search leaves the query's record, its neighbours and the next one as they were.
    EXPECT_EQ(q.FieldByName("Codigo").AsString(), current);
    EXPECT_EQ(codes(q.PeekRows(-1, 3)), codes(t.PeekRows(-1, 3)));
    q.Next();
    t.Next();
    EXPECT_EQ(q.FieldByName("Codigo").AsString(), t.FieldByName("Codigo").AsString());
}

// The plan a query gets on a table large enough for indexes to matter: the
// rowids every useful index leaves, read from the indexes alone; a scan
// when they leave too many for a lookup each; the planner's own choice for
// conditions of other shapes. The rows found are those a scan finds.
TEST(IndexChoice, TheIndexesSingleOutFewRecordsOrTheTableIsScanned) {
    platform::testing::TempDir dir;
    const std::filesystem::path file = NewPartsTable(dir.Path());
    auto raw = [&](const std::string& sql) {
        std::vector<std::int64_t> out;
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
        while (sqlite3_step(s) == SQLITE_ROW) out.push_back(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    };
    // 30,000 parts: 1,000 voltages of 30 parts each, 3,000 polarity codes of 10.
    raw("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 29999) "
        "INSERT INTO records(Codigo, Polaridade, Vceo) SELECT 'P' || i, 'X' || (i % 3000), i % 1000 FROM n");
    {
        TTable t;  // makes the indexes
        t.DatabaseName = dir.Path().string();
        t.TableName = "Parts.db";
        t.Indexes = {{"Vceo"}, {"Polaridade"}, {"Codigo"}};
        t.Open();
    }
    sqlite::Connection db(file.string(), true, false, "Parts.db");
    IndexEstimates estimates;
    auto choose = [&](const std::string& where) {
        return ChooseIndex(db, TranslateSql("select * from parts.db where " + where, &Main), estimates);
    };
    auto codesOf = [&](const std::string& where) {
        TQuery q;
        q.DatabaseName = dir.Path().string();
        q.SQL = {"select * from parts.db where " + where};
        q.Open();
        std::vector<std::string> codes;
        for (; !q.Eof(); q.Next()) codes.push_back(q.FieldByName("Codigo").AsString());
        return codes;
    };

    // Two indexes, each leaving few, meet in the rows both leave: each read
    // from its index alone, in rowid order (one value each), merged.
    for (const char* where : {"vceo >= 7.000 and vceo <= 7.000 and polaridade = \"X7\"",
                              "vceo>=7.000 and vceo<=7.000 and polaridade=\"X7\""}) {
        const auto both = PlanGiven(db, estimates, where);
        ASSERT_TRUE(both.choice) << where;
        EXPECT_FALSE(both.choice->FullScan);
        EXPECT_EQ(both.choice->Indexes, (std::vector<std::string>{"vorel_ix_polaridade", "vorel_ix_vceo"}));
        EXPECT_NE(both.plan.find("MERGE (INTERSECT)"), std::string::npos) << both.plan;
        EXPECT_NE(both.plan.find("COVERING INDEX vorel_ix_polaridade (Polaridade=?)"), std::string::npos) << both.plan;
        EXPECT_NE(both.plan.find("COVERING INDEX vorel_ix_vceo (Vceo=?)"), std::string::npos) << both.plan;
        EXPECT_EQ(both.plan.find("TEMP B-TREE"), std::string::npos) << both.plan;
    }

    // A range that leaves most of the table is not read through its index.
    const auto wide = PlanGiven(db, estimates, "vceo >= 7.000 and vceo <= 900.000");
    ASSERT_TRUE(wide.choice);
    EXPECT_TRUE(wide.choice->FullScan);
    EXPECT_TRUE(wide.choice->Indexes.empty());
    EXPECT_EQ(wide.plan, "SCAN main.records\n");

    // An index that leaves more records than lookups can beat a scan on: scanned.
    auto many = choose("vceo >= 7.000 and vceo <= 300.000");
    ASSERT_TRUE(many);
    EXPECT_TRUE(many->FullScan);

    // Other shapes are the planner's.
    EXPECT_FALSE(choose("vceo = 7 or vceo = 8"));
    EXPECT_FALSE(choose("vceo <> 7"));

    // The rows a query finds are those a scan finds, in rowid order.
    std::vector<std::string> expected;
    for (int i = 7; i < 30000; i += 3000) expected.push_back("P" + std::to_string(i));
    EXPECT_EQ(codesOf("vceo >= 7.000 and vceo <= 7.000 and polaridade = \"X7\""), expected);
    EXPECT_EQ(codesOf("vceo>=7.000 and vceo<=7.000 and polaridade=\"X7\""), expected);
    {
        // A value in the select list too: each index read is given its own.
        TQuery q;
        q.DatabaseName = dir.Path().string();
        q.SQL = {"select \"tag\" as t, * from parts.db where polaridade = \"X7\" and vceo >= 7 and vceo <= 7"};
        q.Open();
        std::vector<std::string> tagged;
        for (; !q.Eof(); q.Next()) tagged.push_back(q.FieldByName("t").AsString() + q.FieldByName("Codigo").AsString());
        ASSERT_EQ(tagged.size(), expected.size());
        EXPECT_EQ(tagged.front(), "tagP7");
    }

    std::vector<std::string> codes;
    // Another program moves every voltage but 7 out of the wide range: the
    // estimates are made again for the file's new state, and the range
    // now singles out its 30 parts.
    const int made = estimates.Made();
    EXPECT_TRUE(choose("vceo >= 7.000 and vceo <= 900.000")->FullScan);
    EXPECT_EQ(estimates.Made(), made);  // nothing changed: the same estimates
    raw("UPDATE records SET Vceo = 2000 WHERE Vceo <> 7");
    const auto narrowed = PlanGiven(db, estimates, "vceo >= 7.000 and vceo <= 900.000");
    ASSERT_TRUE(narrowed.choice);
    EXPECT_FALSE(narrowed.choice->FullScan);
    EXPECT_EQ(narrowed.choice->Indexes, std::vector<std::string>{"vorel_ix_vceo"});
    EXPECT_NE(narrowed.plan.find("INDEX vorel_ix_vceo (Vceo>? AND Vceo<?)"), std::string::npos) << narrowed.plan;
    EXPECT_EQ(codesOf("vceo >= 7.000 and vceo <= 900.000").size(), 30u);

    // Records at both ends of the rowid range: estimates over all of it, and the same rows.
    raw("INSERT INTO records(rowid, Codigo, Polaridade, Vceo) VALUES "
        "(-9223372036854775808, 'PMIN', 'X7', 7), (9223372036854775807, 'PMAX', 'X7', 7)");
    ASSERT_TRUE(choose("vceo >= 7.000 and vceo <= 900.000"));
    TQuery ends;
    ends.DatabaseName = dir.Path().string();
    ends.SQL = {"select * from parts.db where vceo >= 7.000 and vceo <= 900.000 and polaridade = \"X7\""};
    ends.Open();
    codes.clear();
    for (; !ends.Eof(); ends.Next()) codes.push_back(ends.FieldByName("Codigo").AsString());
    expected.insert(expected.begin(), "PMIN");
    expected.push_back("PMAX");
    EXPECT_EQ(codes, expected);

    // Text keys ignore case: the codes from "p1" on, below "p2", are more
    // than a third of the table as the key's collation compares them, so
    // the table is scanned.
    auto p1 = choose("codigo >= \"p1\" and codigo < \"p2\"");
    ASSERT_TRUE(p1);
    EXPECT_TRUE(p1->FullScan);
    EXPECT_EQ(codesOf("codigo >= \"p1\" and codigo < \"p2\"").size(), 11111u);  // P1, P10... P19999
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A result found through an index that spans several chunks: the records
// the index leaves are held to the whole condition as the rows are read,
// and the rows are those a scan finds, read on, from the end, counted, and
// without a record another program deleted meanwhile. A value the
// estimates' sample missed, held by many records, is found in every one.
TEST(IndexChoice, ManyFoundRowsReadOnCountedAndDeletedMeanwhile) {
    platform::testing::TempDir dir;
    {
        TTable t;
        t.DatabaseName = dir.Path().string();
        t.TableName = "Parts.db";
        TTableSchema s;
        s.Fields = {{"Codigo", TFieldType::ftString, 20}, {"Vceo", TFieldType::ftFloat, 0},
                    {"Half", TFieldType::ftFloat, 0}, {"Nota", TFieldType::ftString, 250},
                    {"Nota2", TFieldType::ftString, 250}};
        s.Key = {"Codigo"};
        t.CreateTable(s);
    }
    const std::filesystem::path file = dir.Path() / "Parts.db";
    auto raw = [&](const std::string& sql) {
        std::vector<std::string> out;
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
        while (sqlite3_step(s) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    };
    // 20,000 wide parts (few to a page): 20 of each of 1,000 voltages, one in seven with Half 0.
    raw("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
        "INSERT INTO records(Codigo, Vceo, Half, Nota, Nota2) "
        "SELECT 'P' || i, i % 1000, i % 7, printf('%.240c', 'x'), printf('%.240c', 'y') FROM n");
    {
        TTable t;
        t.DatabaseName = dir.Path().string();
        t.TableName = "Parts.db";
        t.Indexes = {{"Vceo"}};
        t.Open();
    }
    const std::string where = "vceo >= 7.000 and vceo <= 26.000 and half >= 1";
    {
        sqlite::Connection db(file.string(), true, false, "Parts.db");
        IndexEstimates estimates;
        const auto given = PlanGiven(db, estimates, where);
        ASSERT_TRUE(given.choice);
        ASSERT_FALSE(given.choice->FullScan);
        EXPECT_EQ(given.choice->Indexes, std::vector<std::string>{"vorel_ix_vceo"});
    }
    const auto expected = raw("SELECT Codigo FROM records WHERE Vceo >= 7 AND Vceo <= 26 AND Half >= 1 ORDER BY rowid");
    ASSERT_EQ(expected.size(), 342u);

    TQuery q;
    q.DatabaseName = dir.Path().string();
    q.SQL = {"select * from parts.db where " + where};
    q.Open();
    std::vector<std::string> codes;
    for (; !q.Eof(); q.Next()) codes.push_back(q.FieldByName("Codigo").AsString());
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(q.RecordCount(), 342);

    q.Close();
    q.Open();
    q.Last();
    EXPECT_EQ(q.FieldByName("Codigo").AsString(), expected.back());
    EXPECT_EQ(q.MoveBy(-300), -300);
    EXPECT_EQ(q.FieldByName("Codigo").AsString(), expected[41]);
    EXPECT_EQ(q.RecNo(), 42);

    // Counted before anything past the first rows is read; and a record
    // past them deleted by another program after the query opened.
    q.Close();
    q.Open();
    sqlite::EndReadPasses();  // the program goes idle
    raw("DELETE FROM records WHERE Codigo = '" + expected[300] + "'");
    codes.clear();
    for (; !q.Eof(); q.Next()) codes.push_back(q.FieldByName("Codigo").AsString());
    auto left = expected;
    left.erase(left.begin() + 300);
    EXPECT_EQ(codes, left);
    EXPECT_EQ(q.RecordCount(), 341);
    q.Close();
    q.Open();
    EXPECT_EQ(q.RecordCount(), 341);
    q.Last();
    EXPECT_EQ(q.FieldByName("Codigo").AsString(), left.back());
    q.Close();

    // 1,000 records in a run of rowids no sampled place reaches hold a
    // voltage of their own: the estimates take it for rare, and still
    // every one is found.
    raw("UPDATE records SET Vceo = 5000 WHERE rowid BETWEEN 11300 AND 12299");
    {
        sqlite::Connection db(file.string(), true, false, "Parts.db");
        IndexEstimates estimates;
        const auto given = PlanGiven(db, estimates, "vceo = 5000");
        ASSERT_EQ(estimates.Matching("vceo", {{"=", TValue(5000.0)}}), 0);  // the sample missed it
        ASSERT_TRUE(given.choice);
        EXPECT_EQ(given.choice->Indexes, std::vector<std::string>{"vorel_ix_vceo"});
    }
    q.SQL = {"select * from parts.db where vceo = 5000 and half >= 0"};
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1000);  // counted before the rows past the first chunk are read
    std::vector<std::string> rare;
    for (; !q.Eof(); q.Next()) rare.push_back(q.FieldByName("Codigo").AsString());
    EXPECT_EQ(rare, raw("SELECT Codigo FROM records WHERE Vceo = 5000 ORDER BY rowid"));
    EXPECT_EQ(rare.size(), 1000u);
}

// An intersection whose sides are a range and one value: the range's side
// reads the whole range from its index, not one value of it.
TEST(IndexChoice, ARangeMeetsAnotherIndexOverItsWholeRange) {
    platform::testing::TempDir dir;
    TTableSchema schema;
    schema.Fields = {{"Codigo", TFieldType::ftString, 20}, {"A", TFieldType::ftFloat, 0}, {"B", TFieldType::ftFloat, 0}};
    schema.Key = {"Codigo"};
    {
        TTable t;
        t.DatabaseName = dir.Path().string();
        t.TableName = "Parts.db";
        t.CreateTable(schema);
    }
    const std::filesystem::path file = dir.Path() / "Parts.db";
    // 10,000 parts: A runs 0-99 along them, B 0-100.
    Raw(file, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) "
              "INSERT INTO records(Codigo, A, B) SELECT 'P' || i, i % 100, i % 101 FROM n");
    {
        TTable t;
        t.DatabaseName = dir.Path().string();
        t.TableName = "Parts.db";
        t.Indexes = {{"A"}, {"B"}};
        t.Open();
    }
    {
        sqlite::Connection db(file.string(), true, false, "Parts.db");
        IndexEstimates estimates;
        const auto given = PlanGiven(db, estimates, "a < 2 and b = 5");
        ASSERT_TRUE(given.choice);
        EXPECT_EQ(given.choice->Indexes, (std::vector<std::string>{"vorel_ix_b", "vorel_ix_a"}));
        EXPECT_NE(given.plan.find("MERGE (INTERSECT)"), std::string::npos) << given.plan;
    }
    EXPECT_EQ(CodesFound(dir.Path(), "select * from parts.db where a < 2 and b = 5"),
              (std::vector<std::string>{"P9600", "P9701"}));
    EXPECT_EQ(CodesFound(dir.Path(), "select * from parts.db where a <= 1 and b = 5 and a >= 1"),
              (std::vector<std::string>{"P9701"}));
}

// The application takes LC_NUMERIC from the user's environment, where a
// decimal comma is common; the engine reads the numbers of its files and
// of its SQL the same under it: a number another program stored as text,
// and the operands its estimates weigh, so a narrow range is still read
// through its index.
TEST(IndexChoice, NumbersReadTheSameUnderADecimalCommaLocale) {
    platform::testing::TempDir dir;
    const std::filesystem::path file = NewPartsTable(dir.Path());
    // 30,000 parts whose voltages run 0.000-0.999; the first three have
    // their polarity field turned into a number, stored as text.
    Raw(file, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 29999) "
              "INSERT INTO records(Codigo, Polaridade, Vceo) SELECT 'P' || (10000 + i), "
              "CASE i WHEN 0 THEN '1.5' WHEN 1 THEN ' 2.25 ' WHEN 2 THEN '1,5' ELSE 'NPN' END, (i % 1000) / 1000.0 FROM n;"
              "UPDATE vorel_fields SET type = 'N', size = 0 WHERE name = 'Polaridade'");
    {
        TTable t;
        t.DatabaseName = dir.Path().string();
        t.TableName = "Parts.db";
        t.Indexes = {{"Vceo"}};
        t.Open();
    }

    const std::string savedLocale = std::setlocale(LC_ALL, nullptr);
    const char* savedAll = std::getenv("LC_ALL");
    const std::optional<std::string> saved = savedAll ? std::optional<std::string>(savedAll) : std::nullopt;
    const ScopeExit restore([&] {
        saved ? ::setenv("LC_ALL", saved->c_str(), 1) : ::unsetenv("LC_ALL");
        std::setlocale(LC_ALL, savedLocale.c_str());
    });
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    {
        int argc = 1;
        char name[] = "platform_tables_tests";
        char* argv[] = {name, nullptr};
        QCoreApplication application(argc, argv);
        ASSERT_EQ(std::strtod("1.5", nullptr), 1.0) << "no decimal comma: scripts/install-deps.sh makes de_DE.UTF-8";

        TTable t;
        t.DatabaseName = dir.Path().string();
        t.TableName = "Parts.db";
        t.Open();
        EXPECT_EQ(t.FieldByName("Polaridade").AsFloat(), 1.5);
        t.Next();
        EXPECT_EQ(t.FieldByName("Polaridade").AsFloat(), 2.25);
        t.Next();
        EXPECT_TRUE(t.FieldByName("Polaridade").IsNull()) << "a comma is no decimal point in a table";
        t.Edit();
        t.FieldByName("Vceo").SetAsString("0.75");
        t.Post();
        EXPECT_EQ(t.FieldByName("Vceo").AsString(), "0.75");

        sqlite::Connection db(file.string(), true, false, "Parts.db");
        IndexEstimates estimates;
        // A quoted operand is weighed as the number it reads as: "0.998" read
        // as 0 would take in the whole table and leave the index unused.
        for (const char* narrow : {"vceo >= 0.998", "vceo <= \"0.002\"", "vceo >= \"0.998\""}) {
            const auto given = PlanGiven(db, estimates, narrow);
            ASSERT_TRUE(given.choice) << narrow;
            EXPECT_EQ(given.choice->Indexes, std::vector<std::string>{"vorel_ix_vceo"}) << narrow;
        }
        EXPECT_EQ(CodesFound(dir.Path(), "select * from parts.db where vceo >= 0.998").size(), 60u);
        EXPECT_EQ(CodesFound(dir.Path(), "select * from parts.db where vceo >= \"0.998\"").size(), 60u);
    }
}

}  // namespace
}  // namespace platform
