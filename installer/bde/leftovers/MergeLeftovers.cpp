/*
 * Tracks files that merges wrote, in the machine registry, so they can be deleted later. Each
 * merge file is noted as a value named by its path under the uninstall key's Merging subkey. An
 * older install may instead hold one path as the data of MergeTemplate under its BDE subkey, and
 * the engine keeps its own list under a rewriting key. The removal entry points gather these notes
 * and pass them to RemoveNoted. RemoveNoted deletes each file, then drops the notes it settled and
 * any note key left empty, in one registry batch.
 */
#include "installer/bde/leftovers/MergeLeftovers.h"

#include <algorithm>

#include "platform/core/hostio/HostFile.h"
#include "platform/core/runtime/PathCase.h"
#include "platform/core/runtime/Text.h"
#include "platform/windows/registry/RegistryStore.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "platform/windows/sysroot/WinPath.h"

namespace installer {
namespace {

constexpr platform::RegRoot kMachine = platform::RegRoot::LocalMachine;
constexpr const char* kEngineKey = "Software\\Borland\\Database Engine";
constexpr const char* kMerging = "\\Merging";
// Where an older install noted its one template copy.
constexpr const char* kOldNoteKey = "\\BDE";
constexpr const char* kOldNote = "MergeTemplate";

// A full drive path without "." or ".." elements, or "".
std::string Usable(const std::string& path) {
    const std::string trimmed = platform::TrimControls(path);
    // Needs a drive letter, a colon, a backslash and at least one more character: "C:\a" passes,
    // while "C:", a UNC path or "C:\a\..\b" all give "".
    if (trimmed.size() < 4 || trimmed[1] != ':' || trimmed[2] != '\\' || platform::HasDotElements(trimmed)) return {};
    return trimmed;
}

// One note: the value that holds it and the file it names.
struct Note {
    std::string key, value, path;
};

// noteKeys: the keys that hold the notes, removed once they hold nothing.
LeftoversRemoved RemoveNoted(const std::vector<Note>& notes, const std::vector<std::string>& noteKeys,
                             const platform::HeldFiles& running) {
    platform::RegistryStore& registry = platform::Registry();
    LeftoversRemoved result;
    result.notes = notes.size();
    // Notes whose value will be deleted: files removed or already absent, unusable paths and the
    // registered configuration. A file that could not be removed keeps its note for a later run.
    std::vector<const Note*> done;
    for (const Note& note : notes) {
        const std::string path = Usable(note.path);
        // The configuration the engine runs on is no leftover, whoever wrote it first.
        if (!path.empty() && !IsRegisteredConfiguration(path)) {
            const bool there = platform::Files().FileExists(path);
            if (const auto why = RemoveFile(path, running)) {
                result.kept.push_back({path, *why});
                continue;
            }
            // Only files that existed beforehand count as removed, but the note of an absent file
            // is still dropped.
            if (there) result.removed.push_back(path);
        }
        done.push_back(&note);
    }
    auto empty = [&](const std::string& key) {
        return registry.KeyExists(kMachine, key) && registry.ValueNames(kMachine, key).empty() &&
               registry.SubKeyNames(kMachine, key).empty();
    };
    // With no note settled and no empty note key, the registry is not written at all.
    if (done.empty() && std::none_of(noteKeys.begin(), noteKeys.end(), empty)) return result;
    // The files are gone before their notes: a run stopped between finds notes of nothing.
    platform::RegistryStore::Batch batch(registry, kMachine);
    bool written = true;
    // After the first failed step, && skips the remaining deletions and the commit, so notesSaved
    // reports false.
    for (const Note* note : done) written = written && registry.DeleteValue(kMachine, note->key, note->value);
    for (const std::string& key : noteKeys)
        if (empty(key)) written = written && registry.DeleteKey(kMachine, key);
    result.notesSaved = written && batch.Commit();
    return result;
}

}  // namespace

bool NoteMergeFile(const std::string& uninstallKey, const std::string& path) {
    platform::RegistryStore& registry = platform::Registry();
    const std::string key = uninstallKey + kMerging;
    platform::RegistryStore::Batch batch(registry, kMachine);
    // The path is the value's name and its data is empty, so one key holds any number of notes,
    // and noting the same path twice leaves a single value.
    return registry.CreateKey(kMachine, key) && registry.WriteString(kMachine, key, path, "") && batch.Commit();
}

bool ForgetMergeFile(const std::string& uninstallKey, const std::string& path) {
    platform::RegistryStore& registry = platform::Registry();
    const std::string key = uninstallKey + kMerging;
    // A path that was never noted counts as already forgotten.
    if (!registry.GetValue(kMachine, key, path)) return true;
    if (!registry.DeleteValue(kMachine, key, path)) return false;
    // The key is deleted only when its last value is gone. These steps run outside a batch.
    return !registry.ValueNames(kMachine, key).empty() || registry.DeleteKey(kMachine, key);
}

bool IsRegisteredConfiguration(const std::string& path) {
    const std::string config =
        Usable(platform::Registry().ReadString(kMachine, kEngineKey, "CONFIGFILE01").value_or(""));
    if (config.empty()) return false;
    if (platform::SameNameIgnoringCase(config, path)) return true;
    try {
        // An 8.3 alias or another spelling reaches the same file.
        auto& files = platform::Files();
        const auto ours = platform::HostFileFactsOf(files.HostPath(path));
        const auto theirs = platform::HostFileFactsOf(files.HostPath(config));
        // If either path does not resolve, or any exception is thrown while resolving, the file is
        // treated as not the configuration.
        return ours && theirs && ours->SameFile(*theirs);
    } catch (const std::exception&) {
        return false;
    }
}

bool HasMergeNotes(const std::string& uninstallKey) {
    platform::RegistryStore& registry = platform::Registry();
    // Either the engine's list or this install's Merging key means there are leftovers to clear.
    return registry.KeyExists(kMachine, kEngineRewritingKey) || registry.KeyExists(kMachine, uninstallKey + kMerging);
}

LeftoversRemoved RemoveMergeFileLeftovers(const std::string& uninstallKey, const platform::HeldFiles& running) {
    platform::RegistryStore& registry = platform::Registry();
    std::vector<Note> notes;
    const std::string key = uninstallKey + kMerging;
    for (const std::string& value : registry.ValueNames(kMachine, key)) notes.push_back({key, value, value});
    const std::string oldKey = uninstallKey + kOldNoteKey;
    // The old note keeps the file path as its data, not its name. Its BDE key is not passed as a
    // note key, so it stays even once empty.
    if (const auto old = registry.ReadString(kMachine, oldKey, kOldNote)) notes.push_back({oldKey, kOldNote, *old});
    return RemoveNoted(notes, {key}, running);
}

LeftoversRemoved RemoveEngineLeftovers(const platform::HeldFiles& running) {
    std::vector<Note> notes;
    // The engine's list also uses each value name as the file path.
    for (const std::string& value : platform::Registry().ValueNames(kMachine, kEngineRewritingKey))
        notes.push_back({kEngineRewritingKey, value, value});
    return RemoveNoted(notes, {kEngineRewritingKey}, running);
}

}  // namespace installer
