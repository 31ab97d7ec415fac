/*
 * Guards the writes to one user table by comparing a keyed record's stored field texts with the
 * texts the user saw. Stored looks the record up and records the result in storedNow_. Write and
 * Delete repeat that comparison inside a table transaction and commit only when nothing changed.
 */
#include "app/data/RecordGuard.h"

#include <cassert>

#include "platform/core/runtime/Text.h"
#include "platform/tables/Table.h"

namespace vorel {

RecordGuard::RecordGuard(platform::TTable& table, std::vector<std::string> fields)
    : table_(table), fields_(std::move(fields)) {}

RecordTexts RecordGuard::Stored(const std::vector<std::string>& key) {
    table_.SetKey();
    // Every look overwrites storedNow_, a miss included, so StoredNow tells what the latest look
    // found.
    if (!table_.FindKey(key)) return storedNow_ = std::nullopt;
    std::vector<std::string> texts;
    for (const auto& f : fields_) texts.push_back(table_.FieldByName(f).AsBytes());
    return storedNow_ = std::move(texts);
}

bool RecordGuard::Addresses(const RecordTexts& record, const std::vector<std::string>& key) {
    // The first key.size() texts are the key fields, because the guard's fields begin with them;
    // no record or a shorter one never matches.
    if (!record || record->size() < key.size()) return false;
    for (size_t i = 0; i < key.size(); ++i)
        if (platform::AsciiLower((*record)[i]) != platform::AsciiLower(key[i])) return false;
    return true;
}

RecordTexts RecordGuard::SeenUnder(const std::vector<std::string>& key, const RecordTexts& shown) {
    // When the shown record belongs to another key, the baseline is what is stored there now; for
    // a new key that is nothing.
    return Addresses(shown, key) ? shown : Stored(key);
}

bool RecordGuard::StillAsSeen(const std::vector<std::string>& key, const RecordTexts& seen) {
    return Stored(key) == seen;
}

GuardedWrite RecordGuard::Write(const std::vector<std::string>& key, const RecordTexts& seen,
                                const std::function<void(platform::TTable&)>& fill) {
    // The look and the write under one write lock: nobody writes in between.
    platform::TTableTransaction writing(table_);
    // Returning here, before Commit, writes nothing.
    if (!StillAsSeen(key, seen)) return GuardedWrite::Overtaken;
    // The look in StillAsSeen left the table on the seen record, so it is edited in place; with
    // nothing seen, a new record gets its key fields from key, in the schema's key order.
    if (seen) {
        table_.Edit();
    } else {
        table_.Append();
        const auto& keyFields = table_.Schema().Key;
        assert(key.size() == keyFields.size());
        for (size_t i = 0; i < key.size(); ++i) table_.FieldByName(keyFields[i]).SetAsBytes(key[i]);
    }
    fill(table_);
    table_.Post();
    writing.Commit();
    return GuardedWrite::Written;
}

GuardedWrite RecordGuard::Delete(const std::vector<std::string>& key, const RecordTexts& seen) {
    // Only a seen record can be deleted; StillAsSeen leaves the table on it, so Delete removes
    // that record.
    assert(seen.has_value());
    platform::TTableTransaction writing(table_);
    if (!StillAsSeen(key, seen)) return GuardedWrite::Overtaken;
    table_.Delete();
    writing.Commit();
    return GuardedWrite::Written;
}

}  // namespace vorel
