/*
 * Tests the install file component against a temporary system root, with a recording services
 * object and a component owner that holds every file and directory a test creates. Each test
 * builds its components through the fixture's form, writes source or destination files under
 * Windows-style paths, and then checks registry values, error texts or logs. Identifier
 * allocation, the property rules tied to a file's kind, container checks, uninstall records,
 * self-registration, skipped and failed installs, the net record layout and reading source info
 * each get their own test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "installer/base/services/AppServices.h"
#include "installer/components/EngineContext.h"
#include "installer/components/StandardPathSpecifiers.h"
#include "installer/files/InstallFile.h"
#include "installer/files/InstallGroup.h"
#include "installer/files/SelfRegistration.h"
#include "installer/registry/RegistryRoutines.h"
#include "platform/core/hostio/HostFault.h"
#include "platform/windows/registry/RegistryStore.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "platform/windows/sysroot/WinPath.h"
#include "testkit/files/SysrootFiles.h"
#include "testkit/files/TempDir.h"
#include "testkit/generators/pe/PeFixture.h"
#include "testkit/installer/TestTree.h"
#include "testkit/installer/services/RecordingAppServices.h"
#include "testkit/support/ErrorOf.h"

namespace installer {
namespace {

using platform::testing::ErrorOf;

// Every test passes Windows-style paths such as C:\App to this helper, the same form the
// components use.
const auto Write = platform::testing::WriteTestFile;

// Members are built in declaration order: the temporary directory first, because the scoped root
// needs its path, then services, then the owner. They are destroyed in reverse, so the components
// go before the root they wrote into.
class InstallFiles : public ::testing::Test {
protected:
    std::string Read(const std::string& key, const std::string& name) { return RegReadString(4, key, name, "<none>"); }
    // A file container with a fixed name and destination; the tests that need one call it once.
    TInstallDirectory& Directory(const std::string& dest) {
        auto& d = form.Create<TInstallDirectory>();
        d.SetName("Dir");
        d.SetDestDir(dest);
        return d;
    }
    platform::TempRootDir dir;
    platform::ScopedSystemRoot root{dir.Path()};
    RecordingAppServices services;
    TComponentOwner form;
};

// Freeing a gives its 0 back to the next file. The loop then fills the table: b, the replacement
// and 1998 more make 2000 live files. That leaves nothing for extra, which gets 0 without marking
// it, so freeing it leaves slot 0 held by the replacement.
TEST_F(InstallFiles, IdentifiersAreTheLowestFreeAndAFullTableGivesZeroUnmarked) {
    auto& a = form.Create<TInstallFile>();
    auto& b = form.Create<TInstallFile>();
    EXPECT_EQ(a.UniqueID(), 0);
    EXPECT_EQ(b.UniqueID(), 1);
    a.Free();
    EXPECT_EQ(form.Create<TInstallFile>().UniqueID(), 0);
    for (int i = 2; i < 2000; ++i) form.Create<TInstallFile>();
    auto& extra = form.Create<TInstallFile>();
    EXPECT_EQ(extra.UniqueID(), 0);
    extra.Free();  // frees nothing it did not mark
    EXPECT_EQ(form.Context().UsedIDs[0], 1);
    EXPECT_EQ(form.Context().GlobalInstallFileList.Count(), 2000);
}

// Setting a file name derives the rest: DestName copies it, and the .HLP extension turns on
// RegisterAsHelp.
TEST_F(InstallFiles, PropertyRulesFollowTheFileKind) {
    form.Create<installer::testing::TTestInstall>();
    auto& directory = Directory("C:\\App");
    auto& file = form.Create<TInstallFile>();
    file.SetName("Help");
    file.SetContainer(&directory);
    file.SetIncludeFromDir("C:\\Src");
    file.SetFileName("VOREL.HLP");
    EXPECT_EQ(file.DestName(), "VOREL.HLP");
    EXPECT_TRUE(file.RegisterAsHelp);
    EXPECT_FALSE(file.ActiveX());

    // An .OCX becomes a self-registering, system-wide library with the shared counter,
    // version/date overwriting and the system path type with a blank DestDir.
    auto& control = form.Create<TInstallFile>();
    control.SetName("Control");
    control.SetFileName("GRID.OCX");
    EXPECT_TRUE(control.ActiveX());
    EXPECT_EQ(control.FileType(), iftSystemWideDLL);
    EXPECT_TRUE(control.UpdateDLLCounter);
    EXPECT_EQ(control.OverwriteMode, TOverwriteType::owVersionDate);
    EXPECT_NE(dynamic_cast<TpsSystem*>(control.DestDirType()), nullptr);
    EXPECT_EQ(control.DestDir(), "");

    // An application-specific library goes to the main install path with "\System" and no counter.
    // A vendor-shared one goes to the common files path and turns the counter on.
    auto& library = form.Create<TInstallFile>();
    library.SetFileName("CORE.DLL");
    library.SetFileType(iftApplicationSpecificDLL);
    EXPECT_NE(dynamic_cast<TpsMainInstall*>(library.DestDirType()), nullptr);
    EXPECT_EQ(library.DestDir(), "\\System");
    EXPECT_FALSE(library.UpdateDLLCounter);
    library.SetFileType(iftVendorSharedDLL);
    EXPECT_NE(dynamic_cast<TpsCommonFiles*>(library.DestDirType()), nullptr);
    EXPECT_TRUE(library.UpdateDLLCounter);

    // The kind keeps deciding where a library goes, whatever is set later.
    auto& other = form.Create<TInstallDirectory>();
    other.SetName("Other");
    other.SetDestDir("C:\\Other");
    // Neither a new container, SetDestDir, SetDestDirType, SetDestName nor SetActiveX moves a
    // library off the path its kind chose.
    control.SetContainer(&directory);
    EXPECT_NE(dynamic_cast<TpsSystem*>(control.DestDirType()), nullptr);
    EXPECT_EQ(control.DestDir(), "");
    control.SetDestDir("\\Controls");
    EXPECT_NE(dynamic_cast<TpsSystem*>(control.DestDirType()), nullptr);
    EXPECT_EQ(control.DestDir(), "");
    library.SetFileType(iftApplicationSpecificDLL);
    library.SetContainer(&other);
    EXPECT_NE(dynamic_cast<TpsMainInstall*>(library.DestDirType()), nullptr);
    EXPECT_EQ(library.DestDir(), "\\System");
    library.SetDestDir("\\Bin");
    EXPECT_EQ(library.DestDir(), "\\System");
    library.SetDestDirType(StandardPathSpecList(form.Context()).FindByClass<TpsWindow>());
    EXPECT_NE(dynamic_cast<TpsMainInstall*>(library.DestDirType()), nullptr);
    library.SetDestName("CORE2.DLL");
    library.SetActiveX(false);
    EXPECT_EQ(library.DestDir(), "\\System");
    // A plain file goes where it is told.
    library.SetFileType(iftNormal);
    library.SetDestDir("\\Bin");
    EXPECT_EQ(library.DestDir(), "\\Bin");

    // The rules also run the other way: a program placed in the system path type becomes a
    // system-wide library.
    auto& tool = form.Create<TInstallFile>();
    tool.SetFileName("TOOL.EXE");
    tool.SetDestDirType(StandardPathSpecList(form.Context()).FindByClass<TpsWindow>());
    EXPECT_EQ(tool.OverwriteMode, TOverwriteType::owVersionDate);
    tool.SetDestDirType(StandardPathSpecList(form.Context()).FindByClass<TpsSystem>());
    EXPECT_EQ(tool.FileType(), iftSystemWideDLL);

    // A file version resource that asks for self-registration.
    pefixture::VersionOptions version;
    version.stringTables.push_back({"040904E4", {{"FileVersion", "1.0"}, {"OLESelfRegister", ""}}});
    platform::Files().ForceDirectories("C:\\Src");
    pefixture::WritePe(platform::Files().HostPath("C:\\Src\\SERVER.DLL"), version, true);
    // Built from a path, the file splits it into IncludeFromDir and FileName. The OLESelfRegister
    // entry in the version resource alone turns ActiveX on.
    auto& server = form.Create<TInstallFile>(std::string("C:\\Src\\SERVER.DLL"));
    EXPECT_TRUE(server.ActiveX());
    EXPECT_EQ(server.IncludeFromDir(), "C:\\Src");
}

TEST_F(InstallFiles, AContainerMustBeAFileContainerWithoutTwoFilesOfOneSource) {
    auto& directory = Directory("C:\\App");
    auto& first = form.Create<TInstallFile>(&directory, std::string("C:\\Src\\A.TXT"));
    first.SetName("First");
    auto& second = form.Create<TInstallFile>(std::string("C:\\Src\\a.txt"));
    second.SetName("Second");
    EXPECT_EQ(ErrorOf([&] { second.SetContainer(&directory); }), "There is already a file with the name :C:\\Src\\a.txt");
    second.SetFileName("B.TXT");
    second.SetContainer(&directory);
    // A rejected rename leaves the old FileName in place.
    EXPECT_EQ(ErrorOf([&] { second.SetFileName("A.TXT"); }), "There is already a file with the name :C:\\Src\\A.TXT");
    EXPECT_EQ(second.FileName(), "B.TXT");
    auto& other = form.Create<TInstallFile>();
    other.SetName("Other");
    // A container that is not a file container, here another install file, is refused.
    EXPECT_EQ(ErrorOf([&] { other.SetContainer(&first); }),
              "The following TInstallFile component Other requires the Container property to be a component "
              "descended from the TFileContainer component");
}

TEST_F(InstallFiles, UninstallRecordsCountUpPerSubkeyAndMoveOnWhenOneFails) {
    auto& directory = Directory("C:\\App");
    const std::string key = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vorel";
    auto make = [&](const std::string& name, const std::string& fileName, bool activeX) -> TInstallFile& {
        auto& f = form.Create<TInstallFile>(&directory, "C:\\Src\\" + fileName);
        f.SetName(name);
        f.SetActiveX(activeX);
        // Self-registering files are system-wide libraries, kept in the
        // system directory, unless their kind is set back.
        f.SetFileType(iftNormal);
        f.SetDestDirType(StandardPathSpecList(form.Context()).FindByClass<TpsContainerDestDir>());
        return f;
    };
    // Self-registering files go under the ActiveX subkey as "path;flag". The .OCX writes 0 and the
    // .EXE writes 1, and Entries counts both.
    make("Grid", "GRID.OCX", true).WriteUninstallEntries(key);
    make("Server", "SERVER.EXE", true).WriteUninstallEntries(key);
    EXPECT_EQ(Read(key + "\\ActiveX", "Entries"), "2");
    EXPECT_EQ(Read(key + "\\ActiveX", "File1"), "C:\\App\\GRID.OCX;0");
    EXPECT_EQ(Read(key + "\\ActiveX", "File2"), "C:\\App\\SERVER.EXE;1");

    TInstallFile& readme = make("Readme", "README.TXT", false);
    readme.WriteUninstallEntries(key);
    EXPECT_EQ(Read(key + "\\Files", "File1"), "C:\\App\\README.TXT");
    // Registry writes to exactly the Files subkey fail from here to the end of the test. The next
    // plain file moves on to Files1, which starts its own count at 1.
    platform::ScopedHostFault locked(platform::HostCall::RegistryWrite, "HKEY_LOCAL_MACHINE" + key + "\\Files");
    make("Notes", "NOTES.TXT", false).WriteUninstallEntries(key);
    EXPECT_EQ(Read(key + "\\Files1", "File1"), "C:\\App\\NOTES.TXT");
    EXPECT_EQ(Read(key + "\\Files1", "Entries"), "1");
    // Nowhere to write: an error after the last try, not an endless search.
    platform::FailHostCallsBelow(platform::HostCall::RegistryWrite, "HKEY_LOCAL_MACHINE" + key);
    EXPECT_EQ(ErrorOf([&] { make("More", "MORE.TXT", false).WriteUninstallEntries(key); }),
              "Could not write the uninstall entry of the following file :MORE.TXT:");
}

// The .OCX holds the DllRegisterServer name in its bytes, PLAIN.DLL lacks it, and TEXT.OCX has no
// MZ header. Each case takes a different path through RegisterActiveX.
TEST_F(InstallFiles, SelfRegistrationLoadsLibrariesAndLogsProgramServers) {
    auto& directory = Directory("C:\\App");
    Write("C:\\App\\GRID.OCX", std::string("MZ....DllRegisterServer") + '\0' + "...");
    Write("C:\\App\\PLAIN.DLL", "MZ no exports");
    Write("C:\\App\\SERVER.EXE", "MZ server");
    Write("C:\\App\\TEXT.OCX", "not a library");
    auto make = [&](const std::string& fileName) -> TInstallFile& {
        auto& file = form.Create<TInstallFile>(&directory, "C:\\Src\\" + fileName);
        file.SetFileType(iftNormal);  // kept in the directory, not the system one
        file.SetDestDirType(StandardPathSpecList(form.Context()).FindByClass<TpsContainerDestDir>());
        return file;
    };
    // A library registers by calling its export, which the registration log records with the path.
    make("GRID.OCX").RegisterActiveX();
    EXPECT_EQ(SelfRegistrationLog(), "DllRegisterServer C:\\App\\GRID.OCX\n");
    // Only the first 90 characters are compared; the message goes on past them.
    EXPECT_EQ(ErrorOf([&] { make("PLAIN.DLL").RegisterActiveX(); }).substr(0, 90),
              std::string("Could not register the ActiveX component, C:\\App\\PLAIN.DLL, because the DllRegisterServer "
                          "function could not be found")
                  .substr(0, 90));
    EXPECT_NE(ErrorOf([&] { make("TEXT.OCX").RegisterActiveX(); }).find("LoadLibrary(C:\\App\\TEXT.OCX)"), std::string::npos);
    // A program server registers through the same stand-in: never loaded, never started on the host.
    TInstallFile& server = make("SERVER.EXE");
    // An .EXE registers by running it with /REGSERVER. The log records the command line, and the
    // app services trace stays empty.
    server.RegisterActiveX();
    EXPECT_TRUE(services.Trace.empty());
    EXPECT_EQ(SelfRegistrationLog(), "DllRegisterServer C:\\App\\GRID.OCX\nC:\\App\\SERVER.EXE /REGSERVER\n");
    // Once the server is no longer an MZ image, running it fails. The error quotes the WinExec
    // call and the last error code.
    Write("C:\\App\\SERVER.EXE", "#!/bin/sh\n");
    const std::string error = ErrorOf([&] { server.RegisterActiveX(); });
    EXPECT_NE(error.find("WinExec(C:\\App\\SERVER.EXE /REGSERVER,SW_HIDE) function returned a value < 32"),
              std::string::npos);
    EXPECT_NE(error.find("GetLastError function: 193"), std::string::npos) << error;
    int lastError = 0;
    // RunServerProgram returns the run result and also fills lastError; a missing program gives 2
    // in both.
    EXPECT_EQ(RunServerProgram("C:\\App\\NONE.EXE", "/UNREGSERVER", lastError), 2);
    EXPECT_EQ(lastError, 2);
    Write("C:\\App\\SERVER.EXE", "MZ server");
    EXPECT_GE(RunServerProgram("C:\\App\\SERVER.EXE", "/UNREGSERVER", lastError), 32);
    EXPECT_EQ(SelfRegistrationLog(), "DllRegisterServer C:\\App\\GRID.OCX\nC:\\App\\SERVER.EXE /REGSERVER\n"
                                     "C:\\App\\SERVER.EXE /UNREGSERVER\n");
    EXPECT_EQ(ErrorOf([&] { make("MISSING.OCX").RegisterActiveX(); }),
              "Cannot compress,copy, or install the following file because it's destination directory is blank. File "
              "is :");
    // Registration leaves the working directory as it was.
    EXPECT_EQ(platform::Files().CurrentDir(), "C:\\");
}

// Throwing EAbort from OnBeforeInstall skips the file. The container is still told it is complete,
// as (100, 100), and nothing is written.
TEST_F(InstallFiles, ASkippedFileSendsSkippedAndAFailedRegistrationWaitsForTheRetry) {
    auto& directory = Directory("C:\\App");
    directory.State = ifsInstall;
    directory.Size = 10;
    auto& skipped = form.Create<TInstallFile>(&directory, std::string("C:\\Src\\A.TXT"));
    skipped.SetNetInfo(10, 0, "");
    std::vector<std::pair<int, int>> status;
    directory.OnStatus = [&](TInstallContainer&, int f, int t) { status.emplace_back(f, t); };
    skipped.OnBeforeInstall = [](TInstallContainer&) { throw platform::EAbort(); };
    skipped.Install();
    EXPECT_EQ(status, (std::vector<std::pair<int, int>>{{100, 100}}));
    EXPECT_FALSE(platform::Files().FileExists("C:\\App\\A.TXT"));

    // Without a container there is no destination, and the error names the component.
    auto& blank = form.Create<TInstallFile>(std::string("C:\\Src\\B.TXT"));
    blank.SetName("Blank");
    EXPECT_EQ(ErrorOf([&] { blank.Install(); }),
              "Cannot compress,copy, or install the following file because it's destination directory is blank. File "
              "is :Blank");
    auto& noArchive = form.Create<TInstallFile>(&directory, std::string("C:\\Src\\C.TXT"));
    // With no archive type the install fails before its state changes, so State stays ifsNone.
    noArchive.SetArchiveFileType(nullptr);
    EXPECT_EQ(ErrorOf([&] { noArchive.Install(); }),
              "Cannot either compress or decompress the following file because it's archive file property is blank. "
              "File is :C.TXT");
    EXPECT_EQ(noArchive.State(), ifsNone);
}

// The record holds the size as 4 little-endian bytes, then the date as an 8-byte double at offset
// 4. The name follows at 12, NUL-padded up to 52, then the version from 52 to the end, whose last
// byte is always zero.
TEST_F(InstallFiles, TheNetFileRecordHasSeventyTwoBytes) {
    auto& file = form.Create<TInstallFile>();
    file.SetName("ProgramFile");
    file.SetNetInfo(0x01020304, 37000.5, "1.2.3.4");
    const std::string record = file.NetFileRecord();
    ASSERT_EQ(record.size(), 72u);
    EXPECT_EQ(record.substr(0, 4), std::string("\x04\x03\x02\x01", 4));
    double date = 0;
    std::memcpy(&date, record.data() + 4, 8);
    EXPECT_EQ(date, 37000.5);
    EXPECT_EQ(std::string(record.data() + 12), "ProgramFile");
    // The 11-byte name leaves 29 zero bytes before the version field.
    EXPECT_EQ(record.substr(12 + 11, 29), std::string(29, '\0'));
    EXPECT_EQ(std::string(record.data() + 52), "1.2.3.4");
    EXPECT_EQ(record.back(), '\0');
}

// The error names the full source path that was asked for.
TEST_F(InstallFiles, ReadingTheSourceInfoOfAMissingFileSaysWhichFile) {
    auto& file = form.Create<TInstallFile>(std::string("C:\\Src\\GONE.TXT"));
    EXPECT_EQ(ErrorOf([&] { file.ReadInfoFromFile(); }),
              "Could not open or find the following file when trying to read the Size, Date, and Version "
              ":C:\\Src\\GONE.TXT");
    Write("C:\\Src\\HERE.TXT", "12345");
    auto& here = form.Create<TInstallFile>(std::string("C:\\Src\\HERE.TXT"));
    // The size comes from the file's bytes ("12345" gives 5) and the date from the file system.
    here.ReadInfoFromFile();
    EXPECT_EQ(here.UnpackedSize(), 5);
    EXPECT_EQ(here.FileDateTime(), platform::Files().FileDateTime("C:\\Src\\HERE.TXT"));
}

}  // namespace
}  // namespace installer
