/*
 * Tests what file components take from their containers and from the install: archive path
 * specifiers, net locations, downloads recorded in the registry, path-specifier name clashes, and
 * the copy pass with its events and status. Components are made on a TComponentOwner, directly or
 * through TreeBuilder, under a temporary system root.
 */
#include <gtest/gtest.h>

#include "installer/base/services/AppServices.h"
#include "installer/components/EngineContext.h"
#include "installer/components/StandardPathSpecifiers.h"
#include "installer/components/TreeBuilder.h"
#include "installer/files/InstallFile.h"
#include "installer/files/InstallGroup.h"
#include "installer/files/PsFileContainer.h"
#include "installer/netlocation/FolderNetLocation.h"
#include "installer/registry/RegistryRoutines.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "platform/windows/sysroot/WinPath.h"
#include "testkit/files/SysrootFiles.h"
#include "testkit/files/TempDir.h"
#include "testkit/installer/TestTree.h"
#include "testkit/installer/services/RecordingAppServices.h"
#include "testkit/support/ErrorOf.h"

namespace installer {
namespace {

using platform::testing::ErrorOf;

const auto Write = platform::testing::WriteTestFile;

class FileRelated : public ::testing::Test {
protected:
    // Finds the standard path specifier of class T in the form's context; a class not listed would
    // dereference null.
    template <typename T>
    T& Spec() {
        return *StandardPathSpecList(form.Context()).FindByClass<T>();
    }
    platform::TempRootDir dir;
    platform::ScopedSystemRoot root{dir.Path()};
    RecordingAppServices services;
    TComponentOwner form;
};

TEST_F(FileRelated, AWholeArchiveSpecifierLeavesNoRoomForAFileName) {
    auto& install = form.Create<installer::testing::TTestInstall>();
    install.SetName("Install1");
    install.Source = "D:\\SETUP";
    auto& directory = form.Create<TInstallDirectory>();
    directory.SetName("Dir");
    directory.SetArchiveFile("C:\\Build\\dir.1");
    EXPECT_EQ(directory.GetArchiveFilePath(), "C:\\Build\\dir.1");
    // With the main-archive specifier the archive is files.1 in the install's Source, so
    // ArchiveFile is cleared and later names are ignored.
    directory.SetArchiveFileType(&Spec<TpsMainArchiveFile>());
    EXPECT_EQ(directory.ArchiveFile(), "");
    directory.SetArchiveFile("ignored.1");
    EXPECT_EQ(directory.ArchiveFile(), "");
    EXPECT_EQ(directory.GetArchiveFilePath(), "D:\\SETUP\\files.1");
    directory.SetArchiveFileType(&Spec<TpsInstallSource>());
    // Under TpsInstallSource the name is joined to Source without doubling the backslash.
    directory.SetArchiveFile("\\sub\\dir.1");
    EXPECT_EQ(directory.GetArchiveFilePath(), "D:\\SETUP\\sub\\dir.1");

    // Set into a container, a file takes the container's archive; taken out, it has none.
    auto& file = form.Create<TInstallFile>(std::string("C:\\Src\\A.TXT"));
    file.SetContainer(&directory);
    // Placing the file in a container switches it to the container-archive specifier, so it
    // resolves to the directory's archive path.
    EXPECT_NE(dynamic_cast<TpsContainerArchiveFile*>(file.ArchiveFileType()), nullptr);
    EXPECT_EQ(file.GetArchiveFilePath(), "D:\\SETUP\\sub\\dir.1");
    file.SetContainer(nullptr);
    EXPECT_EQ(file.ArchiveFileType(), nullptr);
    // Without a container, choosing the container-archive specifier is refused.
    EXPECT_EQ(ErrorOf([&] { file.SetArchiveFileType(&Spec<TpsContainerArchiveFile>()); }),
              "Cannot use ddContainerArchiveFile for  unless you assign a Container");
    file.SetInstallTypes({});
    // An empty set of install types is replaced by itFull.
    EXPECT_EQ(file.InstallTypes, (TInstallTypes{itFull}));
}

TEST_F(FileRelated, TheNetLocationComesFromTheFileItsContainerOrTheInstall) {
    auto& directory = form.Create<TInstallDirectory>();
    directory.SetName("Dir");
    auto& file = form.Create<TInstallFile>(&directory, std::string("C:\\Src\\A.TXT"));
    file.SetName("FileA");
    // With no location on the file, its container or the install default, none is found and
    // NetSubdirectory raises.
    EXPECT_EQ(file.FindNetLocation(), nullptr);
    EXPECT_EQ(ErrorOf([&] { file.NetSubdirectory(); }), "Could not find a net install location for FileA");
    auto& installDefault = form.Create<TFolderNetInstallLocation>();
    installDefault.LoginInformation().Hostname = "www.vorel.example";
    NetLocations(form.Context()).InstallDefault = &installDefault;
    EXPECT_EQ(file.FindNetLocation(), &installDefault);
    // The subdirectory is the host name, then, without a Directory, a root folder name that
    // depends on the protocol.
    EXPECT_EQ(file.NetSubdirectory(), "www.vorel.example\\HTTP Root directory");
    auto& own = form.Create<TFolderNetInstallLocation>();
    own.LoginInformation().Hostname = "ftp:vorel|example";
    own.LoginInformation().Protocol = ipFTP;
    directory.SetNetLocation(&own);
    EXPECT_EQ(file.FindNetLocation(), &own);
    // Characters unusable in a folder name, ':' and '|' here, are dropped from the host.
    EXPECT_EQ(file.NetSubdirectory(), "ftpvorelexample\\FTP Root directory");
    own.LoginInformation().Directory = "pub/setup\\v2";
    // In the directory, '/' becomes '-' and '\' is dropped: "pub/setup\v2" gives "pub-setupv2".
    EXPECT_EQ(file.NetSubdirectory(), "ftpvorelexample\\pub-setupv2");
    own.Free();
    // Freeing a location clears the container's reference to it, so the lookup falls back to the
    // install default.
    EXPECT_EQ(directory.NetLocation(), nullptr);
    EXPECT_EQ(file.FindNetLocation(), &installDefault);
}

TEST_F(FileRelated, ALoadedComponentTakesItsRecordedDownload) {
    form.Context().InstallRecordKey = "\\SOFTWARE\\Tamsel\\Install\\Install0";
    Write("C:\\WINDOWS\\TEMP\\bat0042.1", "archive");
    // Each recorded download sits under InstallRecordKey, in a key named after the component, as
    // its LocalFile value.
    RegWriteString(4, "\\SOFTWARE\\Tamsel\\Install\\Install0\\Dir", "LocalFile", "C:\\WINDOWS\\TEMP\\bat0042.1");
    RegWriteString(4, "\\SOFTWARE\\Tamsel\\Install\\Install0\\Gone", "LocalFile", "C:\\WINDOWS\\TEMP\\gone.1");
    TreeBuilder b(form);
    auto& directory = b.add<TInstallDirectory>("Dir").get();
    auto& gone = b.add<TInstallDirectory>("Gone").get();
    b.Finish();
    // On Finish a component whose recorded file exists takes that file as LocalArchivePath; Gone's
    // file was never written, so it gets none.
    EXPECT_EQ(directory.LocalArchivePath, "C:\\WINDOWS\\TEMP\\bat0042.1");
    EXPECT_EQ(gone.LocalArchivePath, "");
    EXPECT_FALSE(gone.IsArchiveAvailable());
    EXPECT_EQ(ErrorOf([&] { gone.GetLocalArchivePath(); }),
              "Gone has not yet downloaded the archive file and therefore cannot retrieve the path of the archive "
              "file");
    // Without a record nothing is recorded at the top of the machine hive.
    form.Context().InstallRecordKey.clear();
    gone.RecordLocalFile("C:\\WINDOWS\\TEMP\\x.1");
    EXPECT_EQ(RegReadString(4, "\\Gone", "LocalFile", "<none>"), "<none>");
}

TEST_F(FileRelated, APathSpecifierNameClashRenamesTheOtherComponent) {
    auto& directory = form.Create<TInstallDirectory>();
    ASSERT_NE(directory.PathSpecifier, nullptr);
    auto& other = form.Create<TInstallDirectory>();
    other.SetName("Target");
    // Naming a specifier after an existing component renames that other component to nameClash,
    // and the specifier keeps the name.
    directory.PathSpecifier->SetName("Target");
    EXPECT_EQ(directory.PathSpecifier->Name(), "Target");
    EXPECT_EQ(other.Name(), "nameClash");
}

TEST_F(FileRelated, TheCopyPassCopiesIncludedFilesOnlyAndReportsEachStep) {
    Write("C:\\Src\\A.TXT", "alpha");
    Write("C:\\Src\\B.TXT", "beta");
    auto& directory = form.Create<TInstallDirectory>();
    directory.SetName("Dir");
    directory.SetDestDir("C:\\Out");
    auto& a = form.Create<TInstallFile>(&directory, std::string("C:\\Src\\A.TXT"));
    // TpsContainerDestDir sends the file to the directory's DestDir, C:\Out.
    a.SetDestDirType(&Spec<TpsContainerDestDir>());
    auto& b = form.Create<TInstallFile>(&directory, std::string("C:\\Src\\B.TXT"));
    b.SetDestDirType(&Spec<TpsContainerDestDir>());
    b.Include = false;
    std::vector<std::string> events;
    a.OnBeforeCopy = [&](TInstallContainer&) { events.push_back("before A"); };
    a.OnAfterCopy = [&](TInstallContainer&) { events.push_back("after A"); };
    b.OnBeforeCopy = [&](TInstallContainer&) { events.push_back("before B"); };
    b.OnAfterCopy = [&](TInstallContainer&) { events.push_back("after B"); };
    int lastTotal = -1;
    directory.OnStatus = [&](TInstallContainer&, int, int total) { lastTotal = total; };
    // The copy pass runs each file's before and after events around its copy and sends status to
    // the directory.
    directory.Copy();
    // Of two files the one added last comes first; an excluded one only says it starts.
    EXPECT_EQ(events, (std::vector<std::string>{"before B", "before A", "after A"}));
    EXPECT_TRUE(platform::Files().FileExists("C:\\Out\\A.TXT"));
    EXPECT_FALSE(platform::Files().FileExists("C:\\Out\\B.TXT"));
    // The last status reports the directory at 100 percent.
    EXPECT_EQ(lastTotal, 100);
    EXPECT_EQ(directory.State, ifsNone);
    // After the pass both the directory's and the file's State are back to ifsNone.
    EXPECT_EQ(a.State(), ifsNone);
}

}  // namespace
}  // namespace installer
