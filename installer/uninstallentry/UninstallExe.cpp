/*
 * Installs the uninstaller program as an ordinary file and records under the product's uninstall
 * key its display name and the command line that starts it. WriteUninstallEntries requires an
 * install component. At design time the constructor fills the source from the installer library's
 * directory.
 */
#include "installer/uninstallentry/UninstallExe.h"

#include "installer/base/Strings.h"
#include "installer/components/EngineContext.h"
#include "installer/components/InstallRoot.h"
#include "installer/components/TamselPath.h"
#include "installer/registry/RegistryRoutines.h"
#include "installer/translator/IException.h"
#include "platform/core/runtime/Text.h"
#include "platform/windows/sysroot/SystemRoot.h"

namespace installer {

TUninstallEXE::TUninstallEXE(TComponentOwner& owner) : TCustomInstallFile(owner) {
    SetNet(true);
    // Only at design time is the library directory searched; otherwise the source properties are
    // left as they are.
    if (!owner.Designing) return;
    try {
        const std::string dir = GetTamselPath(false);
        if (!dir.empty() && platform::Files().FileExists(AddBackslash(dir) + "uninstall.exe")) {
            SetIncludeFromDir(RemoveBackslash(dir));
            SetFileName("uninstall.exe");
            SetDestName("uninstall.exe");
        }
    } catch (const std::exception&) {
        // Without the library the properties stay empty.
    }
}

void TUninstallEXE::WriteUninstallEntries(const std::string& registryKey) {
    TInstallRoot* install = Context().GlobalInstall;
    if (!install)
        throw IEUninstallEXE(
            "%s could not write information about the uninstall to the registry because there was no TInstall "
            "component",
            {Name()});
    TCustomInstallFile::WriteUninstallEntries(registryKey);
}

void TUninstallEXE::WriteWithLogEntry(const std::string& registryKey) {
    // Control characters are trimmed, so a product name of "  Vorel " gives "Vorel" in both
    // values.
    const std::string product = platform::TrimControls(Context().GlobalInstall->ProductName());
    RegWriteString(4, registryKey, "DisplayName", product);
    RegWriteString(4, registryKey, "UninstallString", GetDestPath() + " " + product);
}

}  // namespace installer
