// uninstall [PRODUCT NAME]: removes an installed product from the system
// root (VOREL_SYSROOT). Its arguments, joined by blanks, are the product
// name, as the setup registers it; without them the product is the one whose
// uninstall log lists this program. Prints what it removed, what it kept
// on purpose (shared, the user's) and what it refused or could not remove
// (a file in use among them); exits 0 when everything it had to remove went,
// 1 otherwise. A run that could not finish is finished by starting it again.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "installer/uninstaller/Uninstaller.h"
#include "platform/windows/sysroot/SystemRoot.h"

namespace {

using installer::UninstallItem;
using installer::UninstallReason;

// What a line says of an item: the path, then why.
std::string Described(const UninstallItem& item, const std::string& product) {
    switch (item.reason) {
        case UninstallReason::NotFullPath: return item.path + " (not a full path)";
        case UninstallReason::Folder: return item.path + " (a folder)";
        case UninstallReason::Shared: return item.path + " (shared with other programs)";
        case UninstallReason::ChangedSinceInstall: return item.path + " (changed since it was installed)";
        case UninstallReason::ThereBeforeInstall: return item.path + " (it was there before the install)";
        case UninstallReason::MadeSinceInstall: return item.path + " (made since it was installed)";
        case UninstallReason::EngineCountUnreadable: return "the database engine (its use count cannot be read)";
        case UninstallReason::EngineConfiguration: return item.path + " (the database engine's configuration)";
        case UninstallReason::InUse: return item.path + " (in use)";
        case UninstallReason::NotRemoved: return item.path;
        case UninstallReason::CountNotLowered: return item.path + " (its shared count could not be lowered)";
        case UninstallReason::EngineCountNotLowered:
            return "the product's use of the database engine (its use count could not be lowered)";
        case UninstallReason::LogNotWritten:
            return "the entries done from the uninstall log of " + product + " (the registry could not be written)";
        case UninstallReason::KeyNotRemoved: return "the uninstall information " + item.path;
        case UninstallReason::DotElements: return item.path + " (a path with . or .. elements)";
    }
    return item.path;
}

// This program's own Windows path, when it lies in the system root.
std::string OwnWindowsPath() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    try {
        return platform::Files().WinPathOf(self);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string product;
    for (int i = 1; i < argc; ++i) product += (i > 1 ? " " : "") + std::string(argv[i]);
    try {
        const std::string self = OwnWindowsPath();
        if (product.find_first_not_of(' ') == std::string::npos) {
            product = self.empty() ? std::string() : installer::FindProductListing(self);
            if (product.empty()) {
                std::fprintf(stderr, "uninstall: name the product to remove (uninstall PRODUCT NAME)\n");
                return 1;
            }
        }
        const installer::UninstallResult result = installer::UninstallProduct(product, self);
        for (const std::string& path : result.removed) std::printf("removed %s\n", path.c_str());
        for (const UninstallItem& item : result.kept) std::printf("kept %s\n", Described(item, product).c_str());
        for (const UninstallItem& item : result.failed)
            std::fprintf(stderr, "uninstall: could not remove %s\n", Described(item, product).c_str());
        for (const UninstallItem& item : result.refused)
            std::fprintf(stderr, "uninstall: refused %s\n", Described(item, product).c_str());
        if (!result.keyRemoved) {
            std::fprintf(stderr, "uninstall: %s stays registered until everything is removed\n", product.c_str());
            return 1;
        }
        if (!result.failed.empty()) {
            std::fprintf(stderr, "uninstall: %s was removed except the files above\n", product.c_str());
            return 1;
        }
        if (!result.refused.empty()) {
            std::fprintf(stderr, "uninstall: %s was removed except the refused entries\n", product.c_str());
            return 1;
        }
        std::printf("%s was removed\n", product.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "uninstall: %s\n", e.what());
        return 1;
    }
}
