#pragma once
// Removing an installed product: everything its uninstall key lists (the
// "Files", "Files1", ... and "ActiveX" subkeys below HKEY_LOCAL_MACHINE
// "\Software\Microsoft\Windows\CurrentVersion\Uninstall\<product>"), what its
// notes say a stopped setup wrote, the folders that this leaves empty, and
// the key itself.
//
// Nothing else goes: a listed path that is a folder or no full path stays;
// one with "." or ".." elements is refused; a shared library whose
// SharedDLLs count stays above zero stays (its count goes down once per log
// entry); the database engine's registered configuration stays; a file that
// changed since it was installed stays as the user's, as does every file no
// log or note lists (installer/verdict/SinceInstalled.h judges, for the
// install and the uninstall alike); folders are removed only when empty and
// never the system's own ones (drive roots, Windows, system, temporary,
// Program Files, Common Files and the shell folders); only the program's
// own work folder ("Data\temp" beside the registered uninstaller) loses files
// no log lists. A file that cannot be removed stays and is reported: in use
// (listed so, or run, open or locked by a running program), or refused by
// the host.
//
// A setup notes what it is about to write before it writes it, below the
// product's key: "Writing" (every file of the run, with the stamp it will
// have: a file the run replaced but had not yet logged is the setup's when
// it has that stamp) and "Merging" (the files it makes for the engine's
// configuration, leftovers/MergeLeftovers.h). The temporary ".part" files
// a stopped extraction left beside a listed file go with it.
//
// Every step is one registry save, so a run stopped anywhere (a kill, a full
// disk, a file in use) is finished by starting it again: a shared count is
// lowered together with the removal of the file's log entries and, when no
// other user is left, a note below the key ("Released": the file, with its
// stamps, still to be removed). A note is trusted only while no count holds
// the file again (a later install or another product).
//
// The uninstaller (the program "UninstallString" names, the one running,
// and any logged "Uninstall.exe") and the product's shortcuts (".LNK" and
// ".URL" files of the log) go last, after the key is removed and only when
// everything else went: until then the key names an uninstaller that is
// there to finish the work. When something stays, the key stays with a log
// of only the files left, each with the stamps the install recorded. The
// key's removal saves, in the same save, a note of those last files
// (HKEY_LOCAL_MACHINE "Software\Tamsel\Uninstall\<product>"); the shortcuts
// go, then the uninstaller, then the note: a run stopped after the key is
// finished by starting the installed uninstaller with the product's name.
//
// The database engine: each install of it by the product (the "BDE"
// subkey's "Entries") lowered the engine's "UseCount" once; when that
// reaches 0, its registration (the values the install writes below
// "Software\Borland\Database Engine" and "Software\Borland\BLW32") and
// its merged configuration file, when unchanged, go too (EngineRelease.h).
#include <string>
#include <vector>

#include "platform/core/runtime/Exception.h"

namespace installer {

// The product cannot be uninstalled: no such key, or a name that is no key name.
class EUninstall : public platform::Exception {
public:
    using platform::Exception::Exception;
};

// Why a path was kept, could not be removed or was refused.
enum class UninstallReason {
    // kept on purpose
    NotFullPath,            // a log entry that names no full path
    Folder,                 // a log entry that names a folder
    Shared,                 // other programs still count the file
    ChangedSinceInstall,    // its stamp matches none the install recorded
    ThereBeforeInstall,     // the setup found it and left it alone
    MadeSinceInstall,       // in a product folder, listed by no log
    EngineCountUnreadable,  // the database engine stays: its use count cannot be read
    EngineConfiguration,    // the database engine's registered configuration
    // could not be done
    InUse,                  // a running program holds the file
    NotRemoved,             // the host refused to remove it
    CountNotLowered,        // its shared count could not be written
    EngineCountNotLowered,  // the product's use of the database engine could not be counted off
    LogNotWritten,          // the log of what is left could not be written
    KeyNotRemoved,          // the uninstall key could not be removed
    // not followed
    DotElements,            // a log entry with "." or ".." elements
};

// A path (empty for the engine, the log or the key) and why.
struct UninstallItem {
    std::string path;
    UninstallReason reason;
    bool operator==(const UninstallItem&) const = default;
};

struct UninstallResult {
    std::vector<std::string> removed;     // files and folders, in order
    std::vector<UninstallItem> kept;      // listed paths left on purpose
    std::vector<UninstallItem> failed;    // what could not be removed or written
    std::vector<UninstallItem> refused;   // log entries not followed
    bool keyRemoved = false;
};

// The product's uninstall key ("\Software\...\Uninstall\<name>").
std::string UninstallKeyOf(const std::string& productName);

// Removes the product of that (trimmed) name, or finishes what a run
// stopped after its key left; raises EUninstall when there is neither.
// runningUninstaller is the Windows path of the uninstaller program doing
// it, when it lies in the root: it goes last, as the registered one does.
UninstallResult UninstallProduct(const std::string& productName, const std::string& runningUninstaller = {});

// The product whose uninstall log (or note of what is left after its key)
// lists the file (a full Windows path), for an uninstaller started without
// its argument; "" when none does.
std::string FindProductListing(const std::string& path);

}  // namespace installer
