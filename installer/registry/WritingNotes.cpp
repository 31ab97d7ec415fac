/*
 * Maintains the "Writing" subkey below an uninstall key: one value per file path, whose data is
 * that file's stamps joined by '|'. NoteFilesToWrite merges new stamps into the existing values
 * inside one registry batch. NoteWrittenFile replaces a file's value with a single stamp,
 * ReadWritingNotes loads the notes keyed by upper-case path, and DropWritingNotes removes the
 * whole subkey.
 */
#include "installer/registry/WritingNotes.h"

#include <algorithm>

#include "installer/registry/UninstallFiles.h"
#include "platform/core/runtime/Text.h"
#include "platform/windows/registry/RegistryStore.h"

namespace installer {
namespace {

constexpr platform::RegRoot kMachine = platform::RegRoot::LocalMachine;

std::string NotesKey(const std::string& uninstallKey) { return uninstallKey + "\\" + kWritingSubkey; }

}  // namespace

bool NoteFilesToWrite(const std::string& uninstallKey, const std::vector<std::pair<std::string, std::string>>& files) {
    platform::RegistryStore& registry = platform::Registry();
    const std::string key = NotesKey(uninstallKey);
    // Every write below belongs to this batch; a failure returns before Commit is reached.
    platform::RegistryStore::Batch batch(registry, kMachine);
    if (!registry.CreateKey(kMachine, key)) return false;
    for (const auto& [path, stamp] : files) {
        std::vector<std::string> stamps;
        if (const auto noted = registry.ReadString(kMachine, key, path)) stamps = SplitStamps(*noted);
        // A stamp already noted for the path is not added again: noting "5;9" twice leaves "5;9",
        // and noting "7;9" after it gives "5;9|7;9".
        if (std::find(stamps.begin(), stamps.end(), stamp) != stamps.end()) continue;
        stamps.push_back(stamp);
        if (!registry.WriteString(kMachine, key, path, JoinStamps(stamps))) return false;
    }
    return batch.Commit();
}

std::map<std::string, WritingNote> ReadWritingNotes(const std::string& uninstallKey) {
    platform::RegistryStore& registry = platform::Registry();
    const std::string key = NotesKey(uninstallKey);
    std::map<std::string, WritingNote> notes;
    for (const std::string& path : registry.ValueNames(kMachine, key)) {
        // Paths that differ only in case share one note; the note keeps the last spelling listed
        // and pools the stamps of all of them.
        WritingNote& note = notes[platform::AsciiUpper(path)];
        note.path = path;
        for (std::string& stamp : SplitStamps(registry.ReadString(kMachine, key, path).value_or("")))
            if (!stamp.empty()) note.stamps.push_back(std::move(stamp));
    }
    return notes;
}

bool NoteWrittenFile(const std::string& uninstallKey, const std::string& path, const std::string& stamp) {
    platform::RegistryStore& registry = platform::Registry();
    const std::string key = NotesKey(uninstallKey);
    // Overwrites instead of merging, so any earlier stamps for this path are lost.
    return registry.CreateKey(kMachine, key) && registry.WriteString(kMachine, key, path, stamp);
}

bool DropWritingNotes(const std::string& uninstallKey) {
    platform::RegistryStore& registry = platform::Registry();
    const std::string key = NotesKey(uninstallKey);
    // A missing subkey already counts as dropped.
    return !registry.KeyExists(kMachine, key) || registry.DeleteKey(kMachine, key);
}

}  // namespace installer
