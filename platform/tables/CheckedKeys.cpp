#include "platform/tables/CheckedKeys.h"

#include <optional>
#include <string_view>

#include "platform/core/hostio/HostIo.h"

namespace platform {

namespace {
// A line per table file the program opens: far below this.
constexpr std::int64_t kMaxNotesBytes = 1 << 20;
}  // namespace

// One line per file: its state, a tab, its path. Notes that cannot be read
// (too large, a pipe, a device) are none: the files are counted again.
void CheckedKeys::Load() {
    if (loaded_) return;
    loaded_ = true;
    if (file_.empty()) return;
    std::optional<std::string> bytes;
    try {
        bytes = ReadWholeFile(file_, kMaxNotesBytes);
    } catch (const EHostIoError&) {
        return;
    }
    if (!bytes) return;
    std::string_view rest = *bytes;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const auto tab = line.find('\t');
        if (tab != std::string_view::npos) states_[std::string(line.substr(tab + 1))] = std::string(line.substr(0, tab));
    }
}

bool CheckedKeys::FoundClean(const std::string& path, const std::string& state) {
    Load();
    auto it = states_.find(path);
    return it != states_.end() && it->second == state;
}

void CheckedKeys::NoteClean(const std::string& path, const std::string& state) {
    Load();
    states_[path] = state;
    if (file_.empty()) return;
    std::string bytes;
    for (const auto& [p, s] : states_) bytes += s + '\t' + p + '\n';
    try {
        WriteFileAtomically(file_, bytes);  // by rename: whatever stood there is never opened
    } catch (const EHostIoError&) {
        // Only lost: the file is counted again at the next start.
    }
}

}  // namespace platform
