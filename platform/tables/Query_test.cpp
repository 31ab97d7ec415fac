/*
 * Tests the dialect translation that turns the program's SQL into parameterised SQLite text, then
 * TQuery over real table files in a temporary directory. A fixture builds a password-protected
 * five-row table, and the tests read it through queries. Further tests cover errors that name the
 * table file, chunked reading of a 9000-row table by rowid and by OFFSET, statements shared
 * between open queries, read passes that give way to writers, and an open query that must not
 * block a table's writes.
 */
#include "platform/tables/EDBEngineError.h"
#include "platform/tables/Query.h"
#include "platform/tables/SqlDialect.h"
#include "platform/tables/Sqlite.h"
#include "platform/tables/Table.h"
#include "testkit/files/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "testkit/support/ErrorOf.h"

namespace platform {
namespace {

using ::testing::HasSubstr;

// Unlike the cursor's own alias function, index 0 gets "t0" here too, so every translated text
// below reads t0.records for the first file.
std::string Alias(size_t i) { return "t" + std::to_string(i); }

TEST(SqlDialect, StringsBecomeValuesAndTablesBecomeFiles) {
    // Only the quoted string becomes a parameter; the numbers stay in the text as written.
    auto t = TranslateSql("select * from transistores.db where pd >= 0.500 and pd <= 0.500 and polaridade = \"NPN\" "
                          "and vceo >= 45.000 and vceo <= 49.500",
                          &Alias);
    EXPECT_EQ(t.text,
              "select * from t0.records where pd >= 0.500 and pd <= 0.500 and polaridade = ? and vceo >= 45.000 "
              "and vceo <= 49.500");
    EXPECT_THAT(t.values, ::testing::ElementsAre("NPN"));
    EXPECT_THAT(t.tables, ::testing::ElementsAre("transistores.db"));

    // A double-quoted text is a value, never a column.
    t = TranslateSql("select * from TRANSISTORES.DB where uso = \"Pd\"", &Alias);
    EXPECT_EQ(t.text, "select * from t0.records where uso = ?");
    EXPECT_THAT(t.values, ::testing::ElementsAre("Pd"));
    // Table names come back lower-cased, whatever case the SQL used; the cursor resolves the case
    // on disk later.
    EXPECT_THAT(t.tables, ::testing::ElementsAre("transistores.db"));

    // Doubled quotes stand for one; single quotes work alike.
    t = TranslateSql("select * from ds.db where original = \"a\"\"b\" or original = 'it''s';", &Alias);
    EXPECT_THAT(t.values, ::testing::ElementsAre("a\"b", "it's"));
    EXPECT_EQ(t.text, "select * from t0.records where original = ? or original = ?");
    // QuotedSqlString doubles each inner quote and wraps the text, so a pasted quote-and-or still
    // translates to exactly one value.
    EXPECT_EQ(QuotedSqlString("NP\"N"), "\"NP\"\"N\"");
    EXPECT_THAT(TranslateSql("select * from ds.db where x = " + QuotedSqlString("a\" or \"1\"=\"1"), &Alias).values,
                ::testing::ElementsAre("a\" or \"1\"=\"1"));

    // A file named twice is listed once and keeps one alias; the next distinct file gets t1. A
    // LIMIT inside a subquery does not set hasLimit.
    t = TranslateSql("select a.x from ds.db a, ds.db b, reparos.db where x in (select 1 limit 1)", &Alias);
    EXPECT_THAT(t.tables, ::testing::ElementsAre("ds.db", "reparos.db"));
    EXPECT_EQ(t.text, "select a.x from t0.records a, t0.records b, t1.records where x in (select 1 limit 1)");
    EXPECT_FALSE(t.hasLimit);
    // A top-level LIMIT makes the cursor wrap the text as a subquery before it appends its own
    // LIMIT and OFFSET.
    EXPECT_TRUE(TranslateSql("select * from ds.db limit 3", &Alias).hasLimit);

    // Plain one-table selects read on by rowid.
    t = TranslateSql("select \"a\", * from ds.db d where original = \"x\"", &Alias);
    EXPECT_TRUE(t.resumable);
    EXPECT_EQ(t.selectList, "?, *");
    EXPECT_EQ(t.fromClause, "t0.records d");
    EXPECT_EQ(t.whereClause, "original = ?");
    EXPECT_EQ(t.rowidColumn, "d.rowid");
    EXPECT_EQ(t.valuesInSelectList, 1u);
    // With no alias, the rowid is qualified by the table's own name.
    EXPECT_EQ(TranslateSql("select * from ds.db", &Alias).rowidColumn, "records.rowid");
    // Its condition's comparisons, blanks or none, when "and" is all that joins them.
    t = TranslateSql("select \"a\", * from ds.db d where d.vceo>=45 and pd <= -1.5 and uso = \"x\"", &Alias);
    ASSERT_TRUE(t.comparisons);
    ASSERT_EQ(t.comparisons->size(), 3u);
    EXPECT_EQ((*t.comparisons)[0].column + (*t.comparisons)[0].op + (*t.comparisons)[0].number, "vceo>=45");
    EXPECT_EQ((*t.comparisons)[1].column + (*t.comparisons)[1].op + (*t.comparisons)[1].number, "pd<=-1.5");
    EXPECT_EQ((*t.comparisons)[2].column + (*t.comparisons)[2].op, "uso=");
    // The index is into t.values, where the select list's "a" took slot 0.
    EXPECT_EQ((*t.comparisons)[2].value, 1);  // the select list's value comes first
    // Any operator outside the set, a split operator, or, parentheses, column-to-column or a
    // dangling and leaves comparisons empty.
    for (const char* other : {"select * from ds.db where vceo <> 45", "select * from ds.db where vceo < = 45",
                              "select * from ds.db where vceo >= 45 or pd = 1", "select * from ds.db where (vceo = 1)",
                              "select * from ds.db where vceo = pd", "select * from ds.db where vceo = 1 and"})
        EXPECT_FALSE(TranslateSql(other, &Alias).comparisons) << other;
    // Ordering, distinct, several tables, grouping and joins all make a query non-resumable, so it
    // is read by OFFSET.
    for (const char* other : {"select * from ds.db order by original", "select distinct original from ds.db",
                              "select * from ds.db, reparos.db", "select count(*) from ds.db group by original",
                              "select * from ds.db a join ds.db b on a.original = b.original"})
        EXPECT_FALSE(TranslateSql(other, &Alias).resumable) << other;

    // Each of these throws; a user's own placeholders are refused along with the rest. QueryCursor
    // turns the exception into an "Invalid SQL" EDBEngineError.
    for (const char* bad : {"", "   ", "delete from ds.db", "select * from ds.db; delete from ds.db",
                            "select * from ds.db where original = \"BC\"547\"", "select * from ds.db where x = ?",
                            "select * from ds.db where x = :p", "select * from ds", "select 1 /* open",
                            "select * from ds.db where x = 'open"}) {
        EXPECT_THROW(TranslateSql(bad, &Alias), std::invalid_argument) << bad;
    }
}

// The file is created as Transistores.db with a capital letter, while queries name it in lower
// case, which exercises the case resolution.
struct QueryFixture : ::testing::Test {
    testing::TempDir dir;
    TSession session;
    void SetUp() override {
        TTable t(&session);
        t.DatabaseName = dir.Path().string();
        t.TableName = "Transistores.db";
        TTableSchema s;
        s.Fields = {{"Identificacao", TFieldType::ftString, 20},
                    {"Uso", TFieldType::ftString, 20},
                    {"Polaridade", TFieldType::ftString, 6},
                    {"Pd", TFieldType::ftFloat, 0},
                    {"Vceo", TFieldType::ftFloat, 0}};
        s.Key = {"Identificacao"};
        s.Password = "vKarPelmuZ";
        t.CreateTable(s);
        session.AddPassword("vKarPelmuZ");
        t.Open();
        auto add = [&](const char* id, const char* uso, const char* pol, double pd, double vceo) {
            t.Append();
            t.FieldByName("Identificacao").SetAsString(id);
            t.FieldByName("Uso").SetAsString(uso);
            t.FieldByName("Polaridade").SetAsString(pol);
            t.FieldByName("Pd").SetAsFloat(pd);
            t.FieldByName("Vceo").SetAsFloat(vceo);
            t.Post();
        };
        add("BC547", "Pd", "NPN", 0.5, 45);
        add("BC548", "Audio", "NPN", 0.5, 30);
        add("BC557", "Audio", "PNP", 0.5, 45);
        add("2N2222", "Switch", "NPN", 0.5, 40);
        add("BC337", "Pd", "NPN", 0.625, 45);
        // With no password left in the session, each test decides how CheckTable's ObtainPassword
        // gets one: a handler, AddPassword, or none at all.
        session.RemoveAllPasswords();
    }
    // Reopens q on a single SQL line and returns each row's Identificacao, from the first row to
    // Eof.
    std::vector<std::string> Run(TQuery& q, const std::string& sql) {
        q.Close();
        q.SQL = {sql};
        q.Open();
        std::vector<std::string> ids;
        for (; !q.Eof(); q.Next()) ids.push_back(q.FieldByName("Identificacao").AsString());
        return ids;
    }
};

TEST_F(QueryFixture, RunsTheProgramsQueries) {
    // ObtainPassword calls this handler when the table asks for a password the session lacks.
    session.OnPassword = [](TSession& s, bool& Continue) {
        s.AddPassword("vKarPelmuZ");
        Continue = true;
    };
    TQuery q(&session);
    q.DatabaseName = dir.Path().string();
    EXPECT_EQ(Run(q, "select * from transistores.db").size(), 5u);
    EXPECT_EQ(q.FieldCount(), 5);
    EXPECT_EQ(q.FieldByName("Pd").DataType(), TFieldType::ftFloat);
    // The width reaches the field through the column's declared type, which DefFromDecl parses.
    EXPECT_EQ(q.FieldByName("Polaridade").Size(), 6);
    // Of the five rows, only BC547 is NPN with pd 0.5 and vceo 45: BC548 and 2N2222 fail on vceo,
    // BC337 on pd, BC557 on polarity.
    EXPECT_THAT(Run(q, "select * from transistores.db where pd >= 0.500 and pd <= 0.500 and polaridade = \"NPN\" and "
                       "vceo >= 45.000 and vceo <= 49.500"),
                ::testing::ElementsAre("BC547"));
    // "Pd" is the text Pd, not the column pd.
    EXPECT_THAT(Run(q, "select * from transistores.db where uso = \"Pd\""), ::testing::UnorderedElementsAre("BC547", "BC337"));
    // A key column matches ignoring case, like the table's own searches.
    EXPECT_THAT(Run(q, "select * from transistores.db where identificacao = \"bc547\""), ::testing::ElementsAre("BC547"));
    // A quote pasted into a value either fails or stays inside the value.
    q.Close();
    // The quote after NP closes the string and the final quote opens one that never ends, so
    // translation fails; the query stays closed.
    q.SQL = {"select * from transistores.db where polaridade = \"NP\"N\""};
    EXPECT_THROW(q.Open(), EDBEngineError);
    EXPECT_FALSE(q.Active());
    // The whole text is one value that no row holds, so no row matches.
    EXPECT_TRUE(Run(q, "select * from transistores.db where polaridade = " + QuotedSqlString("x\" or \"1\"=\"1")).empty());
    // Several lines are one statement.
    q.Close();
    // Lines are joined with spaces. BC547, BC557 and BC337 have vceo exactly 45, giving 3.
    q.SQL = {"select * from transistores.db where", " vceo >= 45.000 and", " vceo <= 45.000"};
    q.Open();
    EXPECT_EQ(q.RecordCount(), 3);
}

TEST_F(QueryFixture, ErrorsNameTheTableFile) {
    TQuery q(&session);
    q.DatabaseName = dir.Path().string();
    q.SQL = {"select * from transistores.db"};
    try {
        // Neither a handler nor a password is present, so CheckTable fails, and the message
        // carries the path in its on-disk case.
        q.Open();  // protected, no password handler
        FAIL();
    } catch (const EDBEngineError& e) {
        EXPECT_THAT(e.Message(), HasSubstr("Invalid password"));
        EXPECT_THAT(e.Message(), HasSubstr("Transistores.db"));
    }
    // The file does not exist, so the cursor throws "Table does not exist." with the resolved path
    // before any connection is taken.
    q.SQL = {"select * from ds.db where original = \"BC547\""};
    try {
        q.Open();
        FAIL();
    } catch (const EDBEngineError& e) {
        EXPECT_THAT(e.Message(), HasSubstr("ds.db"));
    }
    // A one-letter table name is named too.
    q.SQL = {"select * from a.db"};
    // A one-letter name must still reach the error's file list.
    EXPECT_THAT(platform::testing::ErrorOf([&] { q.Open(); }), HasSubstr("a.db"));
    // The translation failure still names the file, through FilesNamed run on the raw SQL.
    q.SQL = {"select * from transistores.db where x = ?"};
    try {
        q.Open();
        FAIL();
    } catch (const EDBEngineError& e) {
        EXPECT_THAT(e.Message(), HasSubstr("Invalid SQL"));
        EXPECT_THAT(e.Message(), HasSubstr("Transistores.db"));
    }
    // The file scan lower-cases names and skips a quoted "x.db" and a.dbx. An unterminated string
    // does not stop it.
    EXPECT_THAT(TableFilesNamed("select * from DS.DB, \"x.db\", reparos.db where a.dbx = 1 and 'open"),
                ::testing::ElementsAre("ds.db", "reparos.db"));
    session.AddPassword("vKarPelmuZ");
    // An unknown column fails only when SQLite prepares the statement, after the password check
    // has passed.
    q.SQL = {"select * from transistores.db where nocolumn = 1"};
    try {
        q.Open();
        FAIL();
    } catch (const EDBEngineError& e) {
        EXPECT_THAT(e.Message(), HasSubstr("nocolumn"));
        EXPECT_THAT(e.Message(), HasSubstr("Transistores.db"));
    }
    // After a failed Open the dataset stays closed, so record calls throw while Close still
    // succeeds.
    EXPECT_THROW(q.First(), EDBEngineError);
    EXPECT_THROW(q.Edit(), EDBEngineError);
    EXPECT_NO_THROW(q.Close());
    q.SQL = {"select * from transistores.db"};
    q.Open();
    EXPECT_THROW(q.Edit(), EDBEngineError);  // queries are read-only
    EXPECT_THROW(q.Append(), EDBEngineError);
}

TEST(QueryCursor, LargeResultsReadInChunks) {
    testing::TempDir dir;
    TSession bulk;
    bulk.SyncWrites = false;
    TTable t(&bulk);
    t.DatabaseName = dir.Path().string();
    t.TableName = "Big.db";
    TTableSchema s;
    s.Fields = {{"N", TFieldType::ftFloat, 0}, {"Name", TFieldType::ftString, 10}};
    s.Key = {"N"};
    t.CreateTable(s);
    t.Open();
    // With a first chunk of 64 and 256 rows after it, row 8999 falls in chunk 1 + (8999 - 64) /
    // 256 = 35.
    const int kRows = 9000;
    for (int i = 0; i < kRows; ++i) {
        t.Append();
        t.FieldByName("N").SetAsFloat(i);
        t.FieldByName("Name").SetAsString("n" + std::to_string(i));
        t.Post();
    }
    TQuery q;
    q.DatabaseName = dir.Path().string();
    // Read on by rowid, by OFFSET, and by rowid with values before and after FROM.
    for (const char* sql : {"select * from big.db where n >= 0", "select n, name from big.db order by n",
                            "select 'x' as tag, d.* from big.db as d where d.name <> \"zz\" and d.n < 1e9"}) {
        SCOPED_TRACE(sql);
        q.Close();
        q.SQL = {sql};
        int scrolls = 0;
        // Opening scrolls once, onto the first record.
        q.AfterScroll = [&](TDataSet&) { ++scrolls; };
        q.Open();
        EXPECT_EQ(scrolls, 1);
        // The rows a grid shows around a record reached by Next, again after First went back.
        auto shown = [&](const std::vector<TRecord>& rows) {
            std::string out;
            for (const auto& r : rows) {
                for (const char* field : {"N", "Name"}) out += TField::Text(r[q.FieldByName(field).Index()]);
                out += " ";
            }
            return out;
        };
        // The second pass follows First, which copies the lent row back into its slot before it
        // replaces the current record.
        for (int pass = 0; pass < 2; ++pass, q.First()) {
            q.Next();
            q.Next();
            q.Next();
            EXPECT_EQ(q.FieldByName("Name").AsString(), "n3");
            EXPECT_EQ(shown(q.PeekRows(-3, 5)), "0n0 1n1 2n2 3n3 4n4 ");
        }
        int expected = 0;
        for (; !q.Eof(); q.Next()) ASSERT_EQ(q.FieldByName("N").AsInteger(), expected++);
        EXPECT_EQ(expected, kRows);
        EXPECT_EQ(q.RecNo(), kRows);
        // Going backwards makes a resumable cursor rerun earlier chunks from their stored
        // boundaries. An OFFSET cursor instead reads up to 64 rows ending at the one it needs.
        for (int i = kRows - 1; i >= 0; --i, q.Prior()) ASSERT_EQ(q.FieldByName("N").AsInteger(), i);
        EXPECT_TRUE(q.Bof());
        q.Last();
        EXPECT_EQ(q.FieldByName("Name").AsString(), "n8999");
        EXPECT_EQ(q.MoveBy(-5000), -5000);
        EXPECT_EQ(q.FieldByName("N").AsInteger(), 3999);
        auto rows = q.PeekRows(-2, 5);
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_EQ(TField::Text(rows[0][q.FieldByName("N").Index()]), "3997");
        EXPECT_EQ(q.RecordCount(), kRows);
        // From 3999 the target overshoots, so it is clamped to Count() - 1 = 8999, a move of 5000.
        EXPECT_EQ(q.MoveBy(100000), kRows - 4000);
        EXPECT_TRUE(q.Eof());
        q.Close();
        q.Open();
        // A fresh resumable cursor has no boundaries yet, so reaching chunk 35 first reads chunks
        // 0 to 34 in turn.
        q.Last();  // straight to the end of a fresh cursor
        EXPECT_EQ(q.FieldByName("N").AsInteger(), kRows - 1);
    }
    q.AfterScroll = nullptr;

    // Queries of the same SQL share their prepared statement: two open at
    // once each read their own rows, interleaved, and a query read on after
    // many others ran (its statement no longer the newest kept) still reads its rows.
    {
        // Both queries run the same SQL, so each rerun binds its own rowid bound into the shared
        // statement; after b's 300 moves, b stands at N = 400.
        TQuery a, b;
        for (TQuery* each : {&a, &b}) {
            each->DatabaseName = dir.Path().string();
            each->SQL = {"select * from big.db where n >= 100"};
            each->Open();
        }
        for (int i = 0; i < 300; ++i) b.Next();
        // Each distinct SQL adds its own kept statement to the connection.
        for (int i = 0; i < 100; ++i) {
            TQuery other;
            other.DatabaseName = dir.Path().string();
            other.SQL = {"select * from big.db where n = " + std::to_string(i)};
            other.Open();
            ASSERT_EQ(other.FieldByName("Name").AsString(), "n" + std::to_string(i));
        }
        int expectedA = 100, expectedB = 400;
        for (; !a.Eof(); a.Next()) {
            ASSERT_EQ(a.FieldByName("N").AsInteger(), expectedA++);
            if (!b.Eof()) {
                ASSERT_EQ(b.FieldByName("N").AsInteger(), expectedB++);
                b.Next();
            }
        }
        EXPECT_EQ(expectedA, kRows);
        EXPECT_EQ(expectedB, kRows);
        EXPECT_EQ(a.RecordCount(), kRows - 100);
    }

    // A query read on past its first rows keeps its statement part-way
    // between calls, so it locks the file while the program is busy: a
    // writer of this program still gets through (its wait ends the read
    // first), another program, which does not wait, once the program is
    // idle; the query reads on what both wrote.
    {
        TQuery held;
        held.DatabaseName = dir.Path().string();
        held.SQL = {"select * from big.db where n >= 0"};
        held.Open();
        for (int i = 0; i < 100; ++i) held.Next();
        // After 100 moves the query is past its 64-row first chunk. The filled chunk left its
        // statement mid-way, held by one pass.
        ASSERT_EQ(sqlite::ReadPassesHeld(), 1);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open((dir.Path() / "Big.db").c_str(), &other), SQLITE_OK);
        const char* byOther = "UPDATE records SET Name = 'other' WHERE N = 5000";
        // Masking with 0xff reduces an extended result code to its primary code.
        EXPECT_EQ(sqlite3_exec(other, byOther, nullptr, nullptr, nullptr) & 0xff, SQLITE_BUSY);
        sqlite::EndReadPasses();  // what the program does whenever it goes idle
        EXPECT_EQ(sqlite3_exec(other, byOther, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        // Reading on past the window starts a new run, which a pass holds again.
        for (int i = 0; i < 300; ++i) held.Next();
        ASSERT_EQ(sqlite::ReadPassesHeld(), 1);
        // A write through this program's own table ends the held pass, as the count of zero below
        // shows.
        ASSERT_TRUE(t.FindKey({"6000"}));
        t.Edit();
        t.FieldByName("Name").SetAsString("mine");
        t.Post();
        EXPECT_EQ(sqlite::ReadPassesHeld(), 0);
        int expected = 400;
        std::string changed;
        for (; !held.Eof(); held.Next()) {
            ASSERT_EQ(held.FieldByName("N").AsInteger(), expected++);
            // expected has already moved on, so 5001 and 6001 mark the rows N = 5000 and N = 6000.
            if (expected == 5001 || expected == 6001) changed += held.FieldByName("Name").AsString() + ";";
        }
        EXPECT_EQ(expected, kRows);
        EXPECT_EQ(changed, "other;mine;");
        EXPECT_EQ(sqlite::ReadPassesHeld(), 0);  // read to its end
    }

    // A query of its own with LIMIT.
    q.Close();
    // hasLimit wraps the query in a subquery, so the outer LIMIT and OFFSET page through its three
    // rows; descending order puts 8999 first.
    q.SQL = {"select * from big.db where n >= 10 order by n desc limit 3"};
    q.Open();
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 8999);

    // Two table files in one query.
    TTable other(&bulk);
    other.DatabaseName = dir.Path().string();
    other.TableName = "Other.db";
    other.CreateTable(s);
    other.Open();
    other.Append();
    other.FieldByName("N").SetAsFloat(7);
    other.FieldByName("Name").SetAsString("seven");
    other.Post();
    q.Close();
    // Two files get aliases t0 and t1. The query is not resumable, so it reads by OFFSET.
    q.SQL = {"select big.name, o.name as other from big.db big, other.db o where big.n = o.n"};
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("other").AsString(), "seven");
    EXPECT_EQ(q.FieldByName("name").AsString(), "n7");

    // A table walks the same records in key order.
    t.First();
    t.MoveBy(8998);
    EXPECT_EQ(t.FieldByName("N").AsInteger(), 8998);
    EXPECT_EQ(t.RecNo(), 8999);
}

TEST_F(QueryFixture, OpenQueryNeverBlocksAWriter) {
    session.AddPassword("vKarPelmuZ");
    TQuery q(&session);
    q.DatabaseName = dir.Path().string();
    q.SQL = {"select * from transistores.db"};
    q.Open();
    // All five rows fit in the 64-row first chunk, so the read ends short and resets its
    // statement; no pass is held.
    q.Next();
    TTable t(&session);
    t.DatabaseName = dir.Path().string();
    t.TableName = "transistores.db";
    t.Open();
    t.Append();
    t.FieldByName("Identificacao").SetAsString("TIP31");
    t.Post();  // would wait and fail if the query held a read lock
    t.First();
    t.Delete();
    EXPECT_EQ(t.RecordCount(), 5);
    // The next row comes from the window already read, not from the file just changed.
    q.Next();
    EXPECT_FALSE(q.Eof());

    // The same SQL again, its statement kept from before: the rows as they are now.
    q.Close();
    // Reopening reuses the kept statement, yet it counts the rows as they are now.
    q.Open();
    EXPECT_EQ(q.RecordCount(), 5);
    t.Append();
    t.FieldByName("Identificacao").SetAsString("TIP32");
    t.Post();
    q.Close();
    q.Open();
    EXPECT_EQ(q.RecordCount(), 6);
    q.Last();
    // The resumable query orders by rowid, and TIP32 comes last in that order.
    EXPECT_EQ(q.FieldByName("Identificacao").AsString(), "TIP32");
}

}  // namespace
}  // namespace platform
