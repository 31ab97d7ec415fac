/*
 * Implements the table dataset by passing each TDataSet hook to a TableFile. DoOpen creates that
 * file after checking the path, the password and the indexes, and DoClose drops it. Key searches
 * turn the caller's strings into typed values by the schema before asking the file. Transactions
 * and bulk inserts pass through to the file once browse mode is checked.
 */
#include "platform/tables/Table.h"

#include "platform/core/runtime/PathCase.h"
#include "platform/core/runtime/Text.h"
#include "platform/tables/EDBEngineError.h"
#include "platform/tables/TableFile.h"
#include "platform/tables/TableFileState.h"

#include <filesystem>

namespace platform {

TTable::TTable(TSession* session) : TDataSet(session) {}

TTable::~TTable() = default;

std::string TTable::TablePath() const {
    // With no table name there is no file to resolve, so the result only serves messages: the
    // directory, or a placeholder when that is empty too.
    if (TableName.empty()) return DatabaseName.empty() ? std::string("(no table name)") : DatabaseName;
    std::filesystem::path dir = DatabaseName.empty() ? std::filesystem::path(".") : std::filesystem::path(DatabaseName);
    // An empty directory means the current one; ResolveCase then matches TableName to a file whose
    // name differs only in case.
    return ResolveCase(dir, TableName).string();
}

std::vector<TFieldDef> TTable::DoOpen() {
    if (TableName.empty()) Fail("Table name is missing.");
    std::string path = TablePath();
    std::error_code ec;
    // The error_code overload turns a path that cannot be checked into a missing table instead of
    // a filesystem exception.
    if (!std::filesystem::is_regular_file(path, ec)) Fail("Table does not exist.");
    TSession& session = Session ? *Session : TSession::Default();
    auto file = std::make_unique<TableFile>(path, ReadOnly, session.SyncWrites, &session.KeyChecks());
    const std::string& password = file->Schema().Password;
    if (!password.empty()) {
        // Fail throws while `file` is still local, so the opened file is closed as it unwinds and
        // the table stays inactive.
        if (!session.ObtainPassword(password)) Fail("Invalid password.");
    }
    // Missing indexes are made only on a writable table; a read-only file is used with whatever
    // indexes it has.
    if (!ReadOnly && !Indexes.empty()) file->EnsureIndexes(Indexes);
    // file_ is set only after every check has passed, so any failure leaves file_ empty.
    file_ = std::move(file);
    return file_->Schema().Fields;
}

void TTable::Open(std::chrono::milliseconds lockWait) {
    if (Active()) return;
    // This waits at most lockWait for another program's lock and then opens; if the lock remains,
    // it raises before anything is opened.
    WaitWhileLocked(TablePath(), lockWait);
    TDataSet::Open();
}

void TTable::DoClose() { file_.reset(); }

bool TTable::DoFirst(TRecord& out) { return file_->First(out); }
bool TTable::DoLast(TRecord& out) { return file_->Last(out); }
int TTable::DoMove(int distance, TRecord& out) { return file_->Move(distance, out); }
int TTable::DoRecordCount() { return file_->Count(); }
int TTable::DoRecNo() { return file_->RecNo(); }
TGridPosition TTable::DoGridPosition(int window) { return file_->GridPosition(window); }
std::vector<TRecord> TTable::DoPeek(int offset, int count) { return file_->Peek(offset, count); }
int TTable::DoRecordsContaining(int fieldIndex, const std::string& text,
                                const std::function<bool(const TRecord&)>& take) {
    return file_->RowsContaining(fieldIndex, text, take);
}
void TTable::DoInsertRecord(const TRecord& record, TRecord& out) { file_->Insert(record, out); }
void TTable::DoUpdateRecord(const TRecord& original, const TRecord& record, TRecord& out) {
    file_->Update(original, record, out);
}
bool TTable::DoDeleteRecord(const TRecord& original, TRecord& out) { return file_->Delete(original, out); }
bool TTable::DoResync(TRecord& out) { return file_->Resync(out); }

int TTable::InsertMissing(const std::vector<TRecord>& records) {
    CheckBrowseMode();
    if (ReadOnly) Fail("Cannot modify a read-only dataset.");
    for (const TRecord& r : records)
        if (r.size() != file_->Schema().Fields.size()) Fail("Field index out of range.");
    return file_->InsertMissing(records);
}

const TTableSchema& TTable::Schema() const {
    CheckActive();
    return file_->Schema();
}

void TTable::SetKey() {
    CheckBrowseMode();
    EnterState(TDataSetState::dsSetKey);
}

std::vector<std::string> TTable::KeyValuesFor(const std::vector<std::string>& values) const {
    const auto& schema = file_->Schema();
    if (schema.Key.empty()) Fail("Table has no primary index.");
    // One value is allowed per leading key field: a key of three fields takes one to three values.
    if (values.empty() || values.size() > schema.Key.size()) Fail("Wrong number of key values.");
    return values;
}

namespace {
// Value i takes the type of key field i (KeyValuesFor keeps i within the key). Float fields are
// parsed as decimals and kept as text when parsing fails; every other type, or a key name not
// among the fields, stays text.
std::vector<TValue> Typed(const TTableSchema& schema, const std::vector<std::string>& values) {
    std::vector<TValue> out;
    for (size_t i = 0; i < values.size(); ++i) {
        const auto& name = schema.Key[i];
        TFieldType type = TFieldType::ftString;
        for (const auto& f : schema.Fields)
            if (f.Name == name) type = f.DataType;
        if (type == TFieldType::ftFloat) {
            const std::optional<double> d = ParseDecimal(values[i]);
            out.emplace_back(d ? TValue(*d) : TValue(values[i]));
        } else {
            out.emplace_back(values[i]);
        }
    }
    return out;
}
}  // namespace

bool TTable::FindKey(const std::vector<std::string>& values) {
    CheckBrowseMode();
    auto typed = Typed(file_->Schema(), KeyValuesFor(values));
    TRecord rec;
    // A failed search leaves the file's position where it was.
    if (!file_->FindKey(typed, rec)) return false;
    Reposition(std::move(rec));
    return true;
}

void TTable::FindNearest(const std::vector<std::string>& values) {
    CheckBrowseMode();
    auto typed = Typed(file_->Schema(), KeyValuesFor(values));
    TRecord rec;
    // When nothing is found, the current record stays as it was.
    if (file_->FindNearest(typed, rec)) Reposition(std::move(rec));
}

void TTable::StartTransaction() {
    CheckBrowseMode();
    file_->StartTransaction();
}

void TTable::Commit() {
    CheckBrowseMode();
    file_->Commit();
}

void TTable::Rollback() {
    if (!Active()) return;  // closing already rolled it back
    // The pending edit is discarded before the file's transaction is rolled back.
    Cancel();
    file_->Rollback();
}

void TTable::CreateTable(const TTableSchema& schema) {
    if (Active()) Fail("Cannot create a table that is open.");
    if (TableName.empty()) Fail("Table name is missing.");
    TableFile::Create(TablePath(), schema);
}

}  // namespace platform
