#pragma once
// The one guard for every save and delete of a user's record (the repair
// and cross-reference tabs): the record is found by its key and compared
// with what the user saw, and written or deleted inside one write
// transaction, so that another window's or program's edit is never
// overwritten or deleted unseen.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class TTable;
}

namespace vorel {

// A record's field texts as stored (bytes), in the order of the guard's
// fields; nothing when there is no record.
using RecordTexts = std::optional<std::vector<std::string>>;

enum class GuardedWrite { Written, Overtaken };

class RecordGuard {
public:
    // table: an open user table; fields: the fields compared, beginning with
    // the table's key fields in key order.
    RecordGuard(platform::TTable& table, std::vector<std::string> fields);

    // The record stored under key now (keys match as the table matches
    // them: ignoring ASCII case); the table then stands on it.
    RecordTexts Stored(const std::vector<std::string>& key);

    // Whether record's key is key, as the table matches keys (ignoring ASCII case).
    static bool Addresses(const RecordTexts& record, const std::vector<std::string>& key);

    // What the user saw under key: `shown` (the record the user's fields
    // came from) when key is its key; else what is stored there now, which
    // the user is asked about before it is overwritten.
    RecordTexts SeenUnder(const std::vector<std::string>& key, const RecordTexts& shown);

    // Whether the record under key is still what the user saw (read now,
    // nothing written; StoredNow() tells what is there).
    bool StillAsSeen(const std::vector<std::string>& key, const RecordTexts& seen);

    // Inside one write transaction: when the record under key is still
    // `seen`, fill sets its fields (those of the record, or of a new one
    // whose key fields hold key) and it is posted: Written. Else nothing is
    // written: Overtaken. The table then stands on the record under key.
    GuardedWrite Write(const std::vector<std::string>& key, const RecordTexts& seen,
                       const std::function<void(platform::TTable&)>& fill);
    // The same for deleting the record the user saw.
    GuardedWrite Delete(const std::vector<std::string>& key, const RecordTexts& seen);

    // What the last look found under the key.
    const RecordTexts& StoredNow() const { return storedNow_; }

private:
    platform::TTable& table_;
    std::vector<std::string> fields_;
    RecordTexts storedNow_;
};

}  // namespace vorel
