#pragma once
// Below a product's uninstall key (HKEY_LOCAL_MACHINE), "Writing": every
// file an install run is about to write, noted in one save before the first
// of them, each with the stamp it will have once written (its size and the
// date it carries in the archive, FileStamp's form; several, '|' between,
// when runs of different distributions noted it), or "found" for a file
// there before the run that no earlier install logged. A run stopped after it
// replaced a file but before it saved the file's log entry leaves the file
// with a noted stamp: the next install and the uninstall know it for the
// setup's. A run that ends well drops the notes.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace installer {

inline constexpr const char* kWritingSubkey = "Writing";

// One noted file: its path as noted and its stamps.
struct WritingNote {
    std::string path;
    std::vector<std::string> stamps;
};

// Adds the (path, stamp) pairs to the notes, keeping the stamps noted
// before; one save. uninstallKey with or without a leading '\'. False when
// the notes could not be saved.
bool NoteFilesToWrite(const std::string& uninstallKey, const std::vector<std::pair<std::string, std::string>>& files);

// Notes one file with the one stamp it has, for the caller's save; false
// when the registry could not be written.
bool NoteWrittenFile(const std::string& uninstallKey, const std::string& path, const std::string& stamp);

// The notes, by upper-case path.
std::map<std::string, WritingNote> ReadWritingNotes(const std::string& uninstallKey);

// Drops every note, for the caller's save; false when the registry could not be written.
bool DropWritingNotes(const std::string& uninstallKey);

}  // namespace installer
