#pragma once
// The install file of the uninstaller program. It installs like any file
// and adds the two values by which the system's list of installed programs
// shows and starts the uninstaller: DisplayName and UninstallString (the
// program's full path, a blank and the product name).
#include "installer/files/InstallFile.h"

namespace installer {

class TUninstallEXE : public TCustomInstallFile {
public:
    // Net is on; at design time the source is "uninstall.exe" of the
    // installer library's directory when that holds one.
    explicit TUninstallEXE(TComponentOwner& owner);

    static constexpr const char* StaticClassName = "TUninstallEXE";
    std::string ClassName() const override { return StaticClassName; }

    // The file's own entry with DisplayName and UninstallString, in one
    // save: the product is listed only with an uninstaller logged. Raises
    // IEUninstallEXE without an install component.
    void WriteUninstallEntries(const std::string& registryKey) override;
    // First of all files: every count the install makes after it is under a
    // listed product whose uninstaller is there to release it.
    bool PlacedFirst() const override { return true; }

protected:
    void WriteWithLogEntry(const std::string& registryKey) override;
};

}  // namespace installer
