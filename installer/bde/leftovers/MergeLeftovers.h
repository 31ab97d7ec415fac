#pragma once
// What a stopped merge of the database engine's configuration leaves, known
// only by the notes made before each file is: the files the product's
// install makes for its merge, the copy of the configuration template it
// writes beside the configuration and a configuration it makes where there
// was none (noted below the product's uninstall key, "Merging", until the
// template is gone and the configuration registered; an older install
// noted its template copy as "BDE\MergeTemplate"), and the install
// library's unfinished copies of the files it rewrites (noted by the
// library below the engine's key, "Rewriting", and dropped once renamed over
// their file). A file is a leftover by its note alone, never by the shape of
// its name; the engine's registered configuration ("CONFIGFILE01", any case)
// is never one, and a file a running program holds (another setup merging
// now) stays. A note goes once its file has gone.
#include <string>
#include <vector>

#include "installer/verdict/FileRemoval.h"

namespace installer {

// The key below which the install library notes the copies it is writing
// (HKEY_LOCAL_MACHINE): value name the copy's Windows path, data the file
// it is to replace.
inline constexpr const char* kEngineRewritingKey = "Software\\Borland\\Database Engine\\Rewriting";

// Notes, in one save, that the product's install makes the file at path (a
// free name) for its merge. uninstallKey is below HKEY_LOCAL_MACHINE, with
// or without a leading '\'. False when the note could not be saved.
bool NoteMergeFile(const std::string& uninstallKey, const std::string& path);
// Drops the note once the file is gone or registered, for the caller's
// save; false when the registry could not be written.
bool ForgetMergeFile(const std::string& uninstallKey, const std::string& path);

// Whether path names the engine's registered configuration ("CONFIGFILE01"),
// by any case or alias of its name.
bool IsRegisteredConfiguration(const std::string& path);

// A leftover that stays, and why.
struct LeftoverKept {
    std::string path;
    NotRemoved why;
};
struct LeftoversRemoved {
    std::size_t notes = 0;             // the notes found
    std::vector<std::string> removed;  // in note order
    std::vector<LeftoverKept> kept;
    bool notesSaved = true;  // false: the notes of the files gone could not be dropped
};

// Whether a note of the product's install or of the library is there (an
// older install's note is left to the uninstall).
bool HasMergeNotes(const std::string& uninstallKey);

// The files a stopped install of the product made for its merge.
LeftoversRemoved RemoveMergeFileLeftovers(const std::string& uninstallKey, const platform::HeldFiles& running);
// The install library's unfinished copies a stopped merge left.
LeftoversRemoved RemoveEngineLeftovers(const platform::HeldFiles& running);

}  // namespace installer
