/*
 * Keeps the state every dataset shares (the current record, an edit buffer, the Eof and Bof flags,
 * the field objects and the data links) and drives the Do hooks that a table or query supplies. A
 * public call checks that the dataset is open, calls the hooks and updates the flags. It then
 * tells the data links, and after a move also the after-scroll handler. Calls that move first
 * leave set-key state or post a pending edit. Failures throw EDBEngineError naming
 * FileDescription(); an edit that meets another session's change resyncs to the stored record
 * before the error propagates.
 */
#include "platform/tables/DataSet.h"

#include "platform/tables/EDBEngineError.h"
#include "platform/core/runtime/Text.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace platform {

namespace {
bool Editing(TDataSetState s) { return s == TDataSetState::dsEdit || s == TDataSetState::dsInsert; }

// Fields are kept only when there are as many as the defs and each has the same name, type and
// size at the same position; any difference rebuilds them all.
bool SameDefs(const std::vector<TField>& fields, const std::vector<TFieldDef>& defs) {
    if (fields.size() != defs.size()) return false;
    for (size_t i = 0; i < defs.size(); ++i) {
        const auto& a = fields[i].Def();
        if (a.Name != defs[i].Name || a.DataType != defs[i].DataType || a.Size != defs[i].Size) return false;
    }
    return true;
}
}  // namespace

void TDataSet::Fail(const std::string& what) const { throw EDBEngineError(what, FileDescription()); }

void TDataSet::CheckActive() const {
    if (!Active()) Fail("Cannot perform this operation on a closed dataset.");
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    // A pending edit or insert is posted before the caller moves on; a failing post propagates and
    // the move never happens.
    if (Editing(state_)) Post();
    else if (state_ == TDataSetState::dsSetKey) state_ = TDataSetState::dsBrowse;
}

void TDataSet::Open() {
    // Only a failure after DoOpen calls DoClose; an exception from DoOpen itself propagates with
    // the state still inactive.
    if (Active()) return;
    std::vector<TFieldDef> defs = DoOpen();
    try {
        // Fields survive a reopen with the same layout, so references stay good.
        if (!SameDefs(fields_, defs)) {
            fields_.clear();
            byName_.clear();
            fields_.reserve(defs.size());  // no field moves while the others are made
            for (size_t i = 0; i < defs.size(); ++i) {
                fields_.emplace_back(*this, static_cast<int>(i), defs[i]);
                byName_.emplace(AsciiLower(defs[i].Name), static_cast<int>(i));
            }
        }
        hasRecord_ = DoFirst(current_);
    } catch (...) {
        DoClose();
        throw;
    }
    if (!hasRecord_) current_.assign(fields_.size(), TValue{});
    bof_ = true;
    eof_ = !hasRecord_;
    state_ = TDataSetState::dsBrowse;
    // Links hear of the open first; after-scroll follows only when a record is current.
    FireDataChange();
    if (hasRecord_) FireScroll();
}

void TDataSet::Close() {
    if (!Active()) return;
    // The state is set inactive before DoClose, and an edit buffer is dropped unposted.
    state_ = TDataSetState::dsInactive;
    buffer_.clear();
    current_.clear();
    hasRecord_ = false;
    eof_ = bof_ = true;
    DoClose();
    FireDataChange();
}

void TDataSet::First() {
    CheckBrowseMode();
    if (!MayScroll()) return;
    TRecord rec;
    // Reads into a separate record, so current_ is overwritten only when DoFirst finds one;
    // otherwise hasRecord_ alone marks the dataset empty.
    hasRecord_ = DoFirst(rec);
    if (hasRecord_) current_ = std::move(rec);
    bof_ = true;
    eof_ = !hasRecord_;
    FireDataChange();
    FireScroll();
}

void TDataSet::Last() {
    CheckBrowseMode();
    if (!MayScroll()) return;
    TRecord rec;
    hasRecord_ = DoLast(rec);
    if (hasRecord_) current_ = std::move(rec);
    // Eof stays set even with a record, so a following Next moves nothing; Bof is set only when
    // the dataset is empty.
    eof_ = true;
    bof_ = !hasRecord_;
    FireDataChange();
    FireScroll();
}

int TDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    if (distance == 0 || !hasRecord_) return 0;
    if ((distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
    if (!MayScroll()) return 0;
    // Checked again because the BeforeScroll handler may write to the dataset, even delete its
    // last record, and the move starts from where it left it.
    if (!hasRecord_) return 0;
    int moved = DoMoveCurrent(distance, current_, previous_);
    // Example: MoveBy(5) that moves 3 sets Eof and clears Bof; MoveBy(-2) that moves -2 clears
    // both. Links hear only of a real move, while after-scroll fires for every call that gets this
    // far.
    eof_ = distance > 0 && moved < distance;
    bof_ = distance < 0 && moved > distance;
    if (moved != 0) FireDataChange();
    FireScroll();
    return moved;
}

int TDataSet::DoMoveCurrent(int distance, TRecord& current, TRecord& spare) {
    // The record left behind lends its buffers to the one read next.
    int moved = DoMove(distance, spare);
    // When nothing moved, spare is not swapped, so current keeps its record.
    if (moved != 0) std::swap(current, spare);
    return moved;
}

bool TDataSet::Eof() const {
    CheckActive();
    return eof_;
}

bool TDataSet::Bof() const {
    CheckActive();
    return bof_;
}

bool TDataSet::IsEmpty() const {
    CheckActive();
    // An insert in progress counts as a record, so a dataset being inserted into is not empty.
    return !hasRecord_ && state_ != TDataSetState::dsInsert;
}

int TDataSet::RecordCount() {
    CheckActive();
    return DoRecordCount();
}

int TDataSet::RecNo() {
    CheckActive();
    if (state_ == TDataSetState::dsInsert || !hasRecord_) return 0;
    return DoRecNo();
}

int TDataSet::RecordsContaining(const std::string& fieldName, const std::string& text,
                                const std::function<bool(const TRecord&)>& take) {
    CheckBrowseMode();
    // The field is looked up before the empty-text test, so an unknown name raises even when
    // nothing could match.
    const int index = FieldByName(fieldName).Index();
    if (text.empty() || !hasRecord_) return 0;
    return DoRecordsContaining(index, text, take);
}

std::vector<TRecord> TDataSet::RecordsContaining(const std::string& fieldName, const std::string& text) {
    std::vector<TRecord> found;
    RecordsContaining(fieldName, text, [&found](const TRecord& r) {
        found.push_back(r);
        return true;
    });
    return found;
}

int TDataSet::DoRecordsContaining(int fieldIndex, const std::string& text,
                                  const std::function<bool(const TRecord&)>& take) {
    constexpr int kBatch = 512;
    int count = 0;
    bool taking = true;
    TRecord rec;
    // An empty dataset matches nothing. Otherwise the loop reads 512 records from the hook's
    // position, then moves it 512 ahead.
    if (!DoFirst(rec)) return count;
    // The scan moves below the dataset; the dataset's own record stays current.
    for (;;) {
        const std::vector<TRecord> batch = DoPeek(0, kBatch);
        for (const TRecord& r : batch) {
            // Values that are not strings, and rows too short for the field index, never match.
            const auto* s = fieldIndex < static_cast<int>(r.size()) ? std::get_if<std::string>(&r[static_cast<size_t>(fieldIndex)]) : nullptr;
            if (!s || s->find(text) == std::string::npos) continue;
            ++count;
            // Once take returns false, matches are only counted.
            if (taking) taking = take(r);
        }
        // Example with 1024 records: the first batch is full and the move goes 512. The second
        // batch is full, but the move from record 513 goes only 511, so the scan stops without an
        // empty third read. With 1200 records it stops on a third batch of 176.
        if (static_cast<int>(batch.size()) < kBatch || DoMove(kBatch, rec) < kBatch) break;
    }
    return count;
}

TGridPosition TDataSet::GridPosition(int window) {
    CheckActive();
    // While inserting, or when the dataset is empty, only the record count is asked of the hooks.
    if (state_ == TDataSetState::dsInsert || !hasRecord_) return {DoRecordCount(), 0, 0, 0};
    return DoGridPosition(std::max(1, window));
}

TGridPosition TDataSet::DoGridPosition(int window) {
    TGridPosition p;
    p.Count = DoRecordCount();
    p.RecNo = DoRecNo();
    // Example: 100 records, RecNo 3, window 10 give Before = min(10, 2) = 2 and After = min(10,
    // 97) = 10.
    p.Before = std::min(window, p.RecNo - 1);
    p.After = std::min(window, p.Count - p.RecNo);
    return p;
}

void TDataSet::FailFieldIndex() const { Fail("Field index out of range."); }

TField* TDataSet::FindField(const std::string& name) {
    // Names match case-insensitively in ASCII. byName_ survives Close, so the fields of a dataset
    // that was once open are still found.
    auto it = byName_.find(AsciiLower(name));
    return it == byName_.end() ? nullptr : &fields_[static_cast<size_t>(it->second)];
}

TField& TDataSet::FieldByName(const std::string& name) {
    if (TField* f = FindField(name)) return *f;
    // A closed dataset that never had fields reports that it is closed, not that the field is
    // unknown.
    if (!Active() && fields_.empty()) Fail("Cannot perform this operation on a closed dataset.");
    Fail("Field '" + name + "' not found.");
}

const TValue& TDataSet::FieldValueElsewhere(int index) const {
    CheckActive();
    static const TValue kNull;
    // While editing or inserting, fields read the edit buffer; otherwise they read the current
    // record, or nothing when there is none. The static null gives a reference that stays valid.
    const TRecord& rec = Editing(state_) ? buffer_ : current_;
    if (index < 0 || static_cast<size_t>(index) >= rec.size()) return kNull;
    if (!Editing(state_) && !hasRecord_) return kNull;
    return rec[static_cast<size_t>(index)];
}

void TDataSet::SetFieldValue(int index, TValue value) {
    CheckActive();
    if (!Editing(state_)) Fail("Dataset not in edit or insert mode.");
    if (index < 0 || static_cast<size_t>(index) >= buffer_.size()) Fail("Field index out of range.");
    // Each assignment tells the links, so they see every changed value at once.
    buffer_[static_cast<size_t>(index)] = std::move(value);
    FireDataChange();
}

void TDataSet::BlankBuffer() { buffer_.assign(fields_.size(), TValue{}); }

void TDataSet::Append() { Insert(); }

void TDataSet::Insert() {
    CheckBrowseMode();
    if (!CanModify()) Fail("Cannot modify a read-only dataset.");
    // The new record starts with one null per field; CheckBrowseMode has already posted any
    // earlier edit.
    BlankBuffer();
    state_ = TDataSetState::dsInsert;
    FireDataChange();
}

void TDataSet::Edit() {
    CheckActive();
    // Returns before CheckBrowseMode, which would post the edit that is already open.
    if (Editing(state_)) return;
    CheckBrowseMode();
    if (!CanModify()) Fail("Cannot modify a read-only dataset.");
    // Editing an empty dataset inserts, as the class library does.
    if (!hasRecord_) return Insert();
    // The edit works on a copy, and current_ stays the record as read; DoUpdateRecord receives it
    // as the original.
    buffer_ = current_;
    state_ = TDataSetState::dsEdit;
    FireDataChange();
}

void TDataSet::Post() {
    CheckActive();
    if (!Editing(state_)) return;
    TRecord stored;
    if (state_ == TDataSetState::dsInsert) {
        // An insert is not guarded against ERecordChanged; if it fails, the dsInsert state and the
        // buffer are left as they were.
        DoInsertRecord(buffer_, stored);
    } else {
        try {
            DoUpdateRecord(current_, buffer_, stored);
        } catch (const ERecordChanged&) {
            // Resync drops the edit and makes the stored record current before the error reaches
            // the caller.
            Resync();
            throw;
        }
    }
    current_ = std::move(stored);
    hasRecord_ = true;
    buffer_.clear();
    state_ = TDataSetState::dsBrowse;
    eof_ = bof_ = false;
    FireDataChange();
}

void TDataSet::Cancel() {
    CheckActive();
    // Also leaves set-key state; in browse state it does nothing and tells no link.
    if (!Editing(state_) && state_ != TDataSetState::dsSetKey) return;
    buffer_.clear();
    state_ = TDataSetState::dsBrowse;
    FireDataChange();
}

void TDataSet::Delete() {
    CheckActive();
    // Deleting a record that is still being inserted only cancels the insert.
    if (state_ == TDataSetState::dsInsert) return Cancel();
    if (state_ == TDataSetState::dsSetKey) state_ = TDataSetState::dsBrowse;
    if (!CanModify()) Fail("Cannot modify a read-only dataset.");
    if (!hasRecord_) Fail("Cannot perform this operation on an empty dataset.");
    // An edit in progress is dropped, not posted, before the delete.
    buffer_.clear();
    state_ = TDataSetState::dsBrowse;
    TRecord rec;
    try {
        hasRecord_ = DoDeleteRecord(current_, rec);
    } catch (const ERecordChanged&) {
        Resync();
        throw;
    }
    // When the last record goes, current_ becomes one null per field and both Eof and Bof are set.
    if (hasRecord_) current_ = std::move(rec);
    else current_.assign(fields_.size(), TValue{});
    eof_ = bof_ = !hasRecord_;
    FireDataChange();
    FireScroll();
}

std::unique_ptr<std::istream> TDataSet::CreateBlobStream(TField& field) {
    CheckActive();
    return std::make_unique<std::istringstream>(field.AsBytes());
}

std::vector<TRecord> TDataSet::PeekRows(int offset, int count) {
    CheckActive();
    // No record, or a count of zero or less, gives no rows without asking the hook.
    if (!hasRecord_ || count <= 0) return {};
    return DoPeek(offset, count);
}

int TDataSet::AddDataLink(std::function<void(TDataSet&)> changed) {
    // Ids count up from 1 and are never reused, so removing one link never removes another.
    int id = nextLink_++;
    links_.emplace(id, std::move(changed));
    return id;
}

void TDataSet::RemoveDataLink(int id) { links_.erase(id); }

// Positioning by key: links hear of the new record, while BeforeScroll is not asked and
// after-scroll does not fire.
void TDataSet::Reposition(TRecord rec) {
    current_ = std::move(rec);
    hasRecord_ = true;
    eof_ = bof_ = false;
    FireDataChange();
}

bool TDataSet::MayScroll() { return !BeforeScroll || BeforeScroll(*this); }

void TDataSet::FireScroll() {
    if (AfterScroll) AfterScroll(*this);
}

void TDataSet::FireDataChange() {
    // A link may remove itself (or others) while it runs.
    std::vector<int> ids;
    for (const auto& [id, fn] : links_) ids.push_back(id);
    for (int id : ids) {
        auto it = links_.find(id);
        if (it != links_.end() && it->second) {
            // The callable is copied before the call, so a link that removes itself is not
            // destroyed while it runs; ids removed earlier in the loop are skipped.
            auto fn = it->second;
            fn(*this);
        }
    }
}

void TDataSet::Resync() {
    buffer_.clear();
    state_ = TDataSetState::dsBrowse;
    TRecord rec;
    hasRecord_ = DoResync(rec);
    if (hasRecord_) current_ = std::move(rec);
    else current_.assign(fields_.size(), TValue{});
    // No after-scroll event fires here.
    eof_ = bof_ = !hasRecord_;
    FireDataChange();
}

// These defaults describe a dataset that cannot be written: each one fails as read-only.
void TDataSet::DoInsertRecord(const TRecord&, TRecord&) { Fail("Cannot modify a read-only dataset."); }
void TDataSet::DoUpdateRecord(const TRecord&, const TRecord&, TRecord&) { Fail("Cannot modify a read-only dataset."); }
bool TDataSet::DoDeleteRecord(const TRecord&, TRecord&) { Fail("Cannot modify a read-only dataset."); }
// Default: the record already current stands as the stored one.
bool TDataSet::DoResync(TRecord& out) {
    out = current_;
    return hasRecord_;
}

}  // namespace platform
