#pragma once
// What can be learnt of a table file without opening it as a table: whether
// another program keeps it locked, and how far its writes have come.
#include "platform/tables/EDBEngineError.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Returns once no other program keeps the table file at path locked
// against readers; raises ETableBusy when one still does after `wait`.
// Any other fault is left for opening the table to report.
void WaitWhileLocked(const std::string& path, std::chrono::milliseconds wait);

// The file's change counter, which every committed write advances, whoever
// writes; nothing when the file cannot be read (missing, locked, damaged).
std::optional<std::uint32_t> ChangeCounter(const std::string& path);

}  // namespace platform
