#include "installer/uninstallentry/UninstallExe.h"

#include <gtest/gtest.h>

#include <functional>

#include "installer/registry/RegistryRoutines.h"
#include "platform/core/hostio/HostFault.h"
#include "platform/core/hostio/HostIo.h"
#include "platform/windows/registry/RegistryStore.h"
#include "testkit/files/TempDir.h"
#include "testkit/installer/RunTestSetup.h"
#include "testkit/installer/services/RecordingAppServices.h"
#include "testkit/support/ErrorOf.h"

namespace installer {
namespace {

using namespace installer::testing;

// Hands each machine hive as a kill before the next save would leave it.
void WatchSaves(const std::function<void(const std::string& hive)>& watch) {
    platform::SetHostCallHook(
        platform::HostCall::RegistrySave,
        watch ? [watch](const std::string& file) { watch(platform::ReadWholeFile(file).value_or("")); }
              : std::function<void(const std::string&)>());
}

class UninstallExe : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareSources();
        WriteRootFile(std::string(kSourceDir) + "\\uninstall.exe", "MZ uninstaller");
    }
    static void AddUninstaller(TreeBuilder& b, TestSetup&) { AddUninstallerTo(b, "Install1"); }
    static void AddUninstallerTo(TreeBuilder& b, const std::string& container) {
        b.add<TUninstallEXE>("Uninstaller")
            .set([](TUninstallEXE& f) {
                f.SetIncludeFromDir(kSourceDir);
                f.SetFileName("uninstall.exe");
                f.SetDestName("uninstall.exe");
            })
            .ref("Container", container)
            .ref("DestDirType", "psContainerDestDir")
            .ref("ArchiveFileType", "psContainerArchiveFile");
    }
    platform::TempRootDir dir;
    platform::ScopedSystemRoot root{dir.Path()};
    RecordingAppServices services;
};

TEST_F(UninstallExe, RegistersTheTrimmedProductUnderItsTrimmedKey) {
    TestSetup setup({"-sD:\\SETUP"}, AddUninstaller);
    setup.Install().Information.ProductName = "  Vorel ";
    setup.Build();
    // Wherever the install stops, the product is listed only with its
    // uninstaller logged and named.
    int listed = 0;
    WatchSaves([&](const std::string& hive) {
        if (hive.find("\"DisplayName\"=") == std::string::npos) return;
        ++listed;
        EXPECT_NE(hive.find("\"UninstallString\"=\"C:\\\\Program Files\\\\Vorel\\\\uninstall.exe Vorel\""), std::string::npos);
        EXPECT_NE(hive.find("=\"C:\\\\Program Files\\\\Vorel\\\\uninstall.exe\""), std::string::npos);
    });
    setup.Install().OwnerFormActivate();
    WatchSaves(nullptr);
    EXPECT_GT(listed, 0);
    ASSERT_FALSE(setup.Install().Aborted());
    const std::string key = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vorel";
    EXPECT_EQ(RegReadString(4, key, "DisplayName", ""), "Vorel");
    EXPECT_EQ(RegReadString(4, key, "UninstallString", ""), "C:\\Program Files\\Vorel\\uninstall.exe Vorel");
    EXPECT_EQ(RegReadString(4, key + "\\Files", "Entries", ""), "3");  // it is logged like any file, once
    // Placed before every other file: whatever the run counts after it
    // belongs to a listed product whose uninstaller can release it.
    EXPECT_EQ(RegReadString(4, key + "\\Files", "File1", ""), "C:\\Program Files\\Vorel\\uninstall.exe");
    EXPECT_EQ(ReadRootFile("C:\\Program Files\\Vorel\\uninstall.exe"), "MZ uninstaller");
    EXPECT_TRUE(setup.Get<TUninstallEXE>("Uninstaller").Net());
}

// Placed ahead of the rest or not, an uninstaller whose folder the install
// leaves out is not installed, and the product is not listed.
TEST_F(UninstallExe, OneItsContainerLeavesOutIsNotInstalled) {
    TestSetup setup({"-sD:\\SETUP"}, [](TreeBuilder& b, TestSetup&) { AddUninstallerTo(b, "Directory1"); });
    setup.Build();
    setup.Directory().Include = false;
    setup.Install().OwnerFormActivate();
    ASSERT_FALSE(setup.Install().Aborted());
    EXPECT_FALSE(platform::Files().FileExists("C:\\Program Files\\Vorel\\Data\\uninstall.exe"));
    EXPECT_TRUE(platform::Files().FileExists("C:\\Program Files\\Vorel\\VOREL.EXE"));
    EXPECT_EQ(RegReadString(4, "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vorel", "DisplayName", "<none>"),
              "<none>");
}

TEST_F(UninstallExe, NeedsAnInstallComponent) {
    TComponentOwner form;
    auto& file = form.Create<TUninstallEXE>();
    file.SetName("Uninstaller");
    EXPECT_EQ(platform::testing::ErrorOf([&] { file.WriteUninstallEntries("\\Software\\X"); }),
              "Uninstaller could not write information about the uninstall to the registry because there was no "
              "TInstall component");
    form.DestroyComponents();
}

}  // namespace
}  // namespace installer
