#include "platform/tables/TableFileState.h"

#include "platform/tables/Sqlite.h"

#include <filesystem>

namespace platform {

namespace {
// A read of the file's header under the shared lock every reader takes.
void ReadHeader(sqlite::Connection& db) {
    sqlite::Statement probe(db, "SELECT count(*) FROM sqlite_master");
    sqlite::ResetGuard reset(probe);
    probe.Step();
}
}  // namespace

void WaitWhileLocked(const std::string& path, std::chrono::milliseconds wait) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    try {
        sqlite::Connection db(path, true, false, path);
        db.SetBusyTimeout(static_cast<int>(wait.count()));
        ReadHeader(db);
    } catch (const ETableBusy&) {
        throw;
    } catch (const EDBEngineError&) {
        // Damage and the like: opening the table says what is wrong.
    }
}

std::optional<std::uint32_t> ChangeCounter(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    try {
        sqlite::Connection db(path, true, false, path);
        sqlite::ReadTransaction reading(db);
        ReadHeader(db);
        return db.ChangeCounter();
    } catch (const EDBEngineError&) {
        return std::nullopt;
    }
}

}  // namespace platform
