#include "platform/tables/Query.h"

#include "platform/core/runtime/PathCase.h"
#include "platform/core/runtime/Text.h"
#include "platform/tables/ConnectionPool.h"
#include "platform/tables/EDBEngineError.h"
#include "platform/tables/IndexChoice.h"
#include "platform/tables/SqlDialect.h"
#include "platform/tables/Sqlite.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <functional>
#include <limits>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace platform {

namespace {
constexpr int kFirstChunk = 64;
constexpr int kMaxChunk = 4096;

std::string Alias(size_t index) { return index == 0 ? "main" : "t" + std::to_string(index); }

// The table files the SQL text names, found in the directory; empty when it names none.
std::string FilesNamed(const std::string& text, const std::string& databaseName) {
    std::filesystem::path dir = databaseName.empty() ? std::filesystem::path(".") : std::filesystem::path(databaseName);
    std::string files;
    for (const auto& f : TableFilesNamed(text)) files += (files.empty() ? "" : ", ") + ResolveCase(dir, f).string();
    return files;
}

TFieldDef DefFromDecl(const std::string& name, const std::string& decl) {
    TFieldDef f;
    f.Name = name;
    const std::string d = AsciiUpper(decl);
    if (d.rfind("VARCHAR(", 0) == 0) {
        f.DataType = TFieldType::ftString;
        // None (0) when the width is no number an int holds.
        int width = 0;
        std::from_chars(d.data() + 8, d.data() + d.size(), width);
        f.Size = width;
    } else if (d == "FLOAT") {
        f.DataType = TFieldType::ftFloat;
    } else if (d == "BLOB") {
        f.DataType = TFieldType::ftBlob;
    } else {
        f.DataType = TFieldType::ftMemo;  // text of any length, computed columns too
    }
    return f;
}
}  // namespace

// Reads a query's result a chunk at a time. A plain one-table select reads
// each chunk on from the last rowid of the one before, so reading the
// whole result scans the table once; its statement, having filled a
// chunk, is kept part-way by a read pass (sqlite::ReadPass), and reading
// the next chunk steps it on while the pass lasts, which is no longer than
// the program stays busy: reading on costs neither a new run nor a new read
// transaction, and nothing stays locked between events. Any other query
// skips the rows before a chunk with OFFSET, one short run a chunk.
//
// Moving the dataset's record (MoveCurrent) takes the row out of the
// window by swap instead of copying it: that row is then lent to the
// dataset's current record, and its window slot holds only spare buffers.
// Every read of the lent row is served from the current record; the row
// goes back to its slot (by swap) at the next such move, or by copy before
// First or Last replace the current record; reading a new window ends
// the loan, the current record keeping its own values.
class QueryCursor {
public:
    // current: the dataset's current record, which holds the lent row.
    QueryCursor(const std::string& sql, const std::string& databaseName, TSession& session, std::string& label,
                const TRecord& current)
        : current_(current) {
        try {
            sql_ = TranslateSql(sql, &Alias);
        } catch (const std::invalid_argument& e) {
            const std::string files = FilesNamed(sql, databaseName);
            throw EDBEngineError(std::string("Invalid SQL: ") + e.what() + ".",
                                 files.empty() ? "(no table) SQL: " + sql : files);
        }
        std::filesystem::path dir = databaseName.empty() ? std::filesystem::path(".") : std::filesystem::path(databaseName);
        std::vector<std::string> paths;
        for (const auto& t : sql_.tables) paths.push_back(ResolveCase(dir, t).string());
        label = paths.front();
        for (size_t i = 1; i < paths.size(); ++i) label += ", " + paths[i];
        for (const auto& p : paths) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(p, ec)) throw EDBEngineError("Table does not exist.", p);
        }
        const PooledConnection pooled = session.QueryConnections().Get(paths, label);
        shared_ = pooled.connection;
        // One read transaction for the checks, the plan and the first rows.
        sqlite::ReadTransaction reading(*shared_);
        for (size_t i = 0; i < paths.size(); ++i) CheckTable(Alias(i), paths[i], session);

        if (sql_.resumable) {
            // The engine's choice of indexes goes into the statement; SQLite reads.
            read_ = ReadAsChosen(sql_, ChooseIndex(*shared_, sql_, *pooled.estimates));
            page_ = shared_->Prepared("SELECT " + sql_.rowidColumn + ", " + sql_.selectList + " FROM " + read_.from +
                                      " WHERE " + sql_.rowidColumn + " > ?" +
                                      (read_.where.empty() ? "" : " AND " + read_.where) + " ORDER BY " +
                                      sql_.rowidColumn + " LIMIT ?");
            firstColumn_ = 1;
            boundaries_.push_back(std::numeric_limits<std::int64_t>::min());  // not bound: see FetchChunk
        } else {
            std::string base = sql_.hasLimit ? "SELECT * FROM (" + sql_.text + ")" : sql_.text;
            page_ = shared_->Prepared(base + " LIMIT ? OFFSET ?");
        }
        ReadDefs();
    }

    const std::vector<TFieldDef>& Defs() const { return defs_; }

    // First and Last may be about to replace the current record, so the lent row goes back first.
    bool First(TRecord& out) {
        ReturnLent();
        pos_ = 0;
        return RowAt(0, out);
    }

    bool Last(TRecord& out) {
        ReturnLent();
        int total = Count();
        if (total == 0) return false;
        pos_ = total - 1;
        return RowAt(pos_, out);
    }

    // Move of the dataset's current record (which must be current): the
    // row moved to is lent to it, the row it held goes back to its slot.
    int MoveCurrent(int distance, TRecord& current) {
        assert(&current == &current_);
        int target = std::max(0, pos_ + distance);
        if (!Holds(target)) {
            target = Count() - 1;
            if (target <= pos_ || !Holds(target)) return 0;
        }
        // Nothing below raises: the current record is never left half moved.
        if (target != lent_) {
            assert(lent_ < 0 || InWindow(lent_));
            if (lent_ >= 0) std::swap(window_[static_cast<size_t>(lent_ - windowStart_)], current);
            std::swap(current, window_[static_cast<size_t>(target - windowStart_)]);
            lent_ = target;
        }
        int moved = target - pos_;
        pos_ = target;
        return moved;
    }

    int Move(int distance, TRecord& out) {
        int target = std::max(0, pos_ + distance);
        if (!RowAt(target, out)) {
            target = Count() - 1;
            if (target <= pos_ || !RowAt(target, out)) return 0;
        }
        int moved = target - pos_;
        pos_ = target;
        return moved;
    }

    // Each row whose text field holds text, in the result's order, to
    // `take` until it says no more; how many there are. The position stays
    // where the dataset's record is.
    int RowsContaining(int fieldIndex, const std::string& text, const std::function<bool(const TRecord&)>& take) {
        int count = 0;
        bool taking = true;
        for (int i = 0; Holds(i); ++i) {
            const TRecord& r = Row(i);
            const auto f = static_cast<size_t>(fieldIndex);
            const auto* s = f < r.size() ? std::get_if<std::string>(&r[f]) : nullptr;
            if (!s || s->find(text) == std::string::npos) continue;
            ++count;
            if (taking) taking = take(r);
        }
        return count;
    }

    int Count() {
        if (total_) return *total_;
        if (sql_.resumable) {
            sqlite::Statement& s = *shared_->Prepared("SELECT count(*) FROM " + read_.from +
                                                      (read_.where.empty() ? "" : " WHERE " + read_.where));
            sqlite::ResetGuard g(s);
            for (size_t i = 0; i < read_.values.size(); ++i) s.Bind(static_cast<int>(i) + 1, sql_.values[read_.values[i]]);
            total_ = s.Step() ? static_cast<int>(s.ColumnInt(0)) : 0;
            return *total_;
        }
        sqlite::Statement& s = *shared_->Prepared("SELECT count(*) FROM (" + sql_.text + ")");
        sqlite::ResetGuard g(s);
        for (size_t i = 0; i < sql_.values.size(); ++i) s.Bind(static_cast<int>(i) + 1, sql_.values[i]);
        total_ = s.Step() ? static_cast<int>(s.ColumnInt(0)) : 0;
        return *total_;
    }

    int RecNo() const { return pos_ + 1; }

    std::vector<TRecord> Peek(int offset, int count) {
        std::vector<TRecord> rows;
        int from = std::max(0, pos_ + offset), to = pos_ + offset + count;
        for (int i = from; i < to; ++i) {
            TRecord r;
            if (!RowAt(i, r)) break;
            rows.push_back(std::move(r));
        }
        return rows;
    }

private:
    void CheckTable(const std::string& alias, const std::string& path, TSession& session) {
        std::string format, password;
        try {
            sqlite::Statement& s = *shared_->Prepared("SELECT property, value FROM " + alias + ".vorel_table");
            sqlite::ResetGuard g(s);
            while (s.Step()) {
                std::string name = TField::Text(s.Column(0)), value = TField::Text(s.Column(1));
                if (name == "format") format = value;
                if (name == "password") password = value;
            }
        } catch (const ETableBusy&) {
            throw;  // locked, not damaged
        } catch (const EDBEngineError&) {
            throw EDBEngineError("Table is damaged or is not a table file.", path);
        }
        if (format.empty()) throw EDBEngineError("Table is damaged or is not a table file.", path);
        if (!password.empty() && !session.ObtainPassword(password)) throw EDBEngineError("Invalid password.", path);
    }

    // The lent row back into its slot, by copy: the current record keeps it too.
    void ReturnLent() {
        if (lent_ < 0) return;
        assert(InWindow(lent_));
        window_[static_cast<size_t>(lent_ - windowStart_)] = current_;
        lent_ = -1;
    }

    // Runs the page statement; rows go to the window, which starts at row start.
    void Run(int start, int count, const std::function<void(int next)>& bindPosition) {
        int next = 1;
        if (sql_.resumable) {
            for (size_t v = 0; v < sql_.valuesInSelectList; ++v) page_->Bind(next++, sql_.values[v]);
            bindPosition(next++);
            for (size_t v : read_.values) page_->Bind(next++, sql_.values[v]);
        } else {
            for (const auto& value : sql_.values) page_->Bind(next++, value);
        }
        // A resumable run reads on past its chunk while its pass lasts:
        // no limit, the rows are counted here.
        page_->Bind(next, static_cast<std::int64_t>(sql_.resumable ? -1 : count));
        if (!sql_.resumable) page_->Bind(next + 1, static_cast<std::int64_t>(start));
        ReadWindow(start, count);
    }

    // Steps the page statement for up to count rows, the window's from row
    // start on. A resumable run that filled its window stays held by the
    // pass, its next row the one after the window; any other ends here.
    void ReadWindow(int start, int count) {
        lent_ = -1;  // the slots are read over; the current record keeps its values
        windowStart_ = start;
        size_t used = 0;
        try {
            while (static_cast<int>(used) < count && page_->Step()) ReadWindowRow(used);
        } catch (...) {
            page_->Reset();
            throw;
        }
        window_.resize(used);
        int got = static_cast<int>(window_.size());
        if (got < count && (got > 0 || start == 0)) total_ = start + got;
        if (sql_.resumable && got == count) {
            // The statement still stands on the window's last row.
            size_t k = ChunkOf(start) + 1;
            if (boundaries_.size() == k) boundaries_.push_back(page_->ColumnInt(0));
            pass_.Hold(*page_);
            passNext_ = start + count;
        } else {
            page_->Reset();
        }
    }

    // Chunk k of a resumable query; the chunks before it are read first when
    // where it starts is not known yet. The chunk right after the last one
    // read comes from the pass, when it lasted.
    void FetchChunk(size_t k) {
        while (boundaries_.size() <= k) {
            size_t last = boundaries_.size() - 1;
            FetchChunk(last);
            if (boundaries_.size() == last + 1) return;  // the result ended before chunk k
        }
        if (pass_.Holds(*page_) && passNext_ == StartOf(k)) return ReadWindow(StartOf(k), SizeOf(k));
        // The first chunk starts below every rowid, the least integer one too.
        const std::int64_t after = boundaries_[k];
        Run(StartOf(k), SizeOf(k), [&](int n) {
            if (k == 0) page_->Bind(n, TValue(kBelowEveryRowid));
            else page_->Bind(n, after);
        });
    }

    void ReadDefs() {
        for (int c = firstColumn_; c < page_->ColumnCount(); ++c)
            defs_.push_back(DefFromDecl(page_->ColumnName(c), page_->ColumnDeclType(c)));
    }

    // The page statement's row into the window's next record, read over in
    // place so that its buffers serve again.
    void ReadWindowRow(size_t& used) {
        if (used == window_.size()) window_.emplace_back();
        TRecord& r = window_[used++];
        r.resize(defs_.size());
        page_->ColumnsInto(firstColumn_, r);
    }

    void FetchAt(int i) {
        if (sql_.resumable) return FetchChunk(ChunkOf(i));
        int end = windowStart_ + static_cast<int>(window_.size());
        int start = i, count = kFirstChunk;
        if (i == end && !window_.empty()) {
            chunk_ = std::min(chunk_ * 2, kMaxChunk);  // reading on: bigger steps
            count = chunk_;
        } else if (i < windowStart_) {
            chunk_ = kFirstChunk;
            start = std::max(0, i - kFirstChunk + 1);
            count = i - start + 1;
        } else {
            chunk_ = kFirstChunk;
        }
        Run(start, count, [](int) {});
    }

    bool InWindow(int i) const { return i >= windowStart_ && i < windowStart_ + static_cast<int>(window_.size()); }

    // Whether row i exists; it is then in the window.
    bool Holds(int i) {
        if (i < 0 || (total_ && i >= *total_)) return false;
        if (!InWindow(i)) {
            FetchAt(i);
            if (!InWindow(i)) return false;
        }
        return true;
    }

    // Row i, which Holds: the lent row is read from the current record.
    const TRecord& Row(int i) const { return i == lent_ ? current_ : window_[static_cast<size_t>(i - windowStart_)]; }

    bool RowAt(int i, TRecord& out) {
        if (!Holds(i)) return false;
        out = Row(i);
        return true;
    }

    // Resumable results are read in chunks: a short first one, since a window shows its first rows at
    // once and a search that keeps few records may read far to fill a
    // chunk, then kChunk rows each.
    static size_t ChunkOf(int row) {
        return row < kFirstChunk ? 0 : 1 + static_cast<size_t>((row - kFirstChunk) / kChunk);
    }
    static int StartOf(size_t chunk) { return chunk == 0 ? 0 : kFirstChunk + static_cast<int>(chunk - 1) * kChunk; }
    static int SizeOf(size_t chunk) { return chunk == 0 ? kFirstChunk : kChunk; }

    static constexpr int kChunk = 256;
    // The double just below the least 64-bit integer: SQLite compares a
    // rowid with it exactly.
    static constexpr double kBelowEveryRowid = -9223372036854777856.0;

    const TRecord& current_;
    int lent_ = -1;  // the window row lent to the current record; -1: none
    TranslatedSql sql_;
    std::shared_ptr<sqlite::Connection> shared_;  // kept by the session between queries, with its estimates
    std::shared_ptr<sqlite::Statement> page_;  // kept by the connection for the next query of the same SQL
    ChosenRead read_;      // a resumable query's FROM and condition, as the engine's choice reads them
    int firstColumn_ = 0;  // 1 when the page statement reads the rowid first
    std::vector<TFieldDef> defs_;
    std::vector<TRecord> window_;
    std::vector<std::int64_t> boundaries_;  // rowid after which each chunk starts
    int windowStart_ = 0;
    int chunk_ = kFirstChunk;
    int pos_ = 0;
    std::optional<int> total_;
    int passNext_ = 0;  // the row the held page statement gives next
    // Last: it ends (resetting page_) before the statement may go.
    sqlite::ReadPass pass_;
};

TQuery::TQuery(TSession* session) : TDataSet(session) {}

TQuery::~TQuery() = default;

std::string TQuery::FileDescription() const {
    if (!label_.empty()) return label_;
    std::string text;
    for (const auto& l : SQL) text += (text.empty() ? "" : " ") + l;
    const std::string files = FilesNamed(text, DatabaseName);
    return files.empty() ? "(no table) SQL: " + text : files;
}

std::vector<TFieldDef> TQuery::DoOpen() {
    std::string text;
    for (const auto& l : SQL) text += (text.empty() ? "" : " ") + l;
    label_.clear();  // the cursor names the files it opens
    TSession& session = Session ? *Session : TSession::Default();
    try {
        cursor_ = std::make_unique<QueryCursor>(text, DatabaseName, session, label_, Current());
    } catch (...) {
        label_.clear();
        throw;
    }
    return cursor_->Defs();
}

void TQuery::DoClose() {
    cursor_.reset();
    label_.clear();
}
bool TQuery::DoFirst(TRecord& out) { return cursor_->First(out); }
bool TQuery::DoLast(TRecord& out) { return cursor_->Last(out); }
int TQuery::DoMove(int distance, TRecord& out) { return cursor_->Move(distance, out); }
int TQuery::DoMoveCurrent(int distance, TRecord& current, TRecord&) { return cursor_->MoveCurrent(distance, current); }
int TQuery::DoRecordCount() { return cursor_->Count(); }
int TQuery::DoRecNo() { return cursor_->RecNo(); }
std::vector<TRecord> TQuery::DoPeek(int offset, int count) { return cursor_->Peek(offset, count); }
int TQuery::DoRecordsContaining(int fieldIndex, const std::string& text,
                                const std::function<bool(const TRecord&)>& take) {
    return cursor_->RowsContaining(fieldIndex, text, take);
}

}  // namespace platform
