#pragma once
// The files a stopped merge of the engine's configuration leaves: the copy
// of the configuration template the install writes beside the configuration
// (noted below the product's uninstall key before it is written, so only
// that file is ever taken for it) and the install library's unfinished
// copies ("<file name>.XXXXXX") of the files it rewrites. An install
// removes them before it merges again; an uninstall before it goes.
#include <string>
#include <vector>

namespace installer {

// Notes, in one save, that the product's install writes the template at
// templatePath (a free name). uninstallKey is below HKEY_LOCAL_MACHINE,
// with or without a leading '\'. False when the note could not be saved.
bool NoteMergeTemplate(const std::string& uninstallKey, const std::string& templatePath);
// Drops the note, for the caller's save (a batch of the install's end).
bool ForgetMergeTemplate(const std::string& uninstallKey);

// The leftovers there are, in order: the noted template copy unless it is
// the engine's registered configuration ("CONFIGFILE01"), and in its folder
// and the configuration's every "<name>.XXXXXX" (six letters and digits of
// more than one kind) of the template, the registered configuration,
// "idapi32.cfg" or "idapi32.cnf".
std::vector<std::string> MergeLeftovers(const std::string& uninstallKey);
// Removes them (the install, before it merges); the removed files, in order.
std::vector<std::string> RemoveMergeLeftovers(const std::string& uninstallKey);

}  // namespace installer
