#pragma once
// What a stopped merge of the database engine's configuration leaves, known
// only by the notes made before each file is: the copies of the
// configuration template the product's install writes beside the
// configuration (noted below the product's uninstall key, "MergeTemplates";
// an older install noted one as "BDE\MergeTemplate") and the install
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

// Notes, in one save, that the product's install writes the template at
// templatePath (a free name). uninstallKey is below HKEY_LOCAL_MACHINE,
// with or without a leading '\'. False when the note could not be saved.
bool NoteMergeTemplate(const std::string& uninstallKey, const std::string& templatePath);
// Drops the note once the template has gone, for the caller's save (a batch
// of the install's end); false when the registry could not be written.
bool ForgetMergeTemplate(const std::string& uninstallKey, const std::string& templatePath);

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

// The product's template copies a stopped install left.
LeftoversRemoved RemoveTemplateLeftovers(const std::string& uninstallKey, const platform::HeldFiles& running);
// The install library's unfinished copies a stopped merge left.
LeftoversRemoved RemoveEngineLeftovers(const platform::HeldFiles& running);

}  // namespace installer
