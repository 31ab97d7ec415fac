/*
 * Tests the file containers, directories and groups, on components made on a TComponentOwner under
 * a temporary system root with recording app services. They cover how progress and other events
 * from a file are relayed up through nested containers and how parameters of the wrong kind are
 * refused. They also cover where groups may sit, each container's own path specifier, size totals,
 * and how compress and copy passes restore every setting and report failures, including one raised
 * at pass end.
 */
#include <gtest/gtest.h>

#include "installer/base/services/AppServices.h"
#include "installer/components/EngineContext.h"
#include "installer/components/Messages.h"
#include "installer/components/StandardPathSpecifiers.h"
#include "installer/files/InstallFile.h"
#include "installer/files/InstallGroup.h"
#include "installer/files/PsFileContainer.h"
#include "installer/translator/IException.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "testkit/files/TempDir.h"
#include "testkit/installer/TestTree.h"
#include "testkit/installer/services/RecordingAppServices.h"
#include "testkit/support/ErrorOf.h"

namespace installer {
namespace {

using platform::testing::ErrorOf;

// services records app-service calls, so a test can check the busy depth after a pass; form owns
// every component made with Create.
class FileContainers : public ::testing::Test {
protected:
    platform::TempRootDir dir;
    platform::ScopedSystemRoot root{dir.Path()};
    RecordingAppServices services;
    TComponentOwner form;
};

// A file whose size is known without an archive.
TInstallFile& SizedFile(TComponentOwner& form, const std::string& name, std::int64_t size) {
    auto& file = form.Create<TInstallFile>();
    file.SetName(name);
    file.SetFileName(name + ".dat");
    // SetNetInfo gives the file its size directly, so FilesSize and the progress figures work
    // without an archive file.
    file.SetNetInfo(size, 0, "");
    return file;
}

TEST_F(FileContainers, TheRelayWorksOutPassTotalsWithHalvesToEvenAndOnlyInsideAPass) {
    auto& outer = form.Create<TInstallDirectory>();
    outer.SetName("Outer");
    auto& inner = form.Create<TInstallDirectory>();
    inner.SetName("Inner");
    inner.SetContainer(&outer);
    TInstallFile& file = SizedFile(form, "File1", 8);
    file.SetContainer(&inner);
    std::vector<std::pair<int, int>> innerStatus, outerStatus;
    inner.OnStatus = [&](TInstallContainer&, int f, int t) { innerStatus.emplace_back(f, t); };
    outer.OnStatus = [&](TInstallContainer&, int f, int t) { outerStatus.emplace_back(f, t); };

    TFileStatusParameter status;
    // A status event's parameter is a TList of the file, then its TFileStatusParameter; the relay
    // checks both kinds, as the next test shows.
    TList list{&file, &status};
    // Outside a pass nothing is handled or relayed.
    inner.DoInformationEventControl(&file, scInstallProgress, &list);
    EXPECT_TRUE(innerStatus.empty());

    // Setting both to ifsInstall puts them inside a pass; the outer one already counts 2 of its 16
    // bytes done.
    inner.State = ifsInstall;
    outer.State = ifsInstall;
    inner.Size = 8;
    outer.Size = 16;
    outer.Done = 2;
    status.FileBytesDone = 1;  // 1/8 = 12.5 % -> 12; (2+1)/16 = 18.75 % -> 19
    status.FilePercent = 13;
    inner.DoInformationEventControl(&file, scInstallProgress, &list);
    // The first figure is the file's own FilePercent passed through unchanged. The second is each
    // container's, worked from its Size and Done plus the file's bytes, rounding halves to even:
    // inner 12.5 gives 12, outer 18.75 gives 19.
    EXPECT_EQ(innerStatus.back(), std::make_pair(13, 12));
    EXPECT_EQ(outerStatus.back(), std::make_pair(13, 19));
    EXPECT_EQ(status.TotalBytesDone, 3);  // the outermost level's figures stay
    status.FileBytesDone = 3;             // 3/8 = 37.5 % -> 38
    inner.DoInformationEventControl(&file, scInstallProgress, &list);
    // 37.5 rounds up to 38 because 38 is even, the same rule that took 12.5 down to 12.
    EXPECT_EQ(innerStatus.back().second, 38);
    status.FileBytesDone = 8;
    status.FileStats.Finished = true;
    status.FileStats.UnpackedSize = 8;
    inner.DoInformationEventControl(&file, scInstallProgress, &list);
    // A finished file adds its UnpackedSize to Done at each level: inner 0 + 8 = 8, and outer 2 +
    // 8 = 10.
    EXPECT_EQ(inner.Done, 8);
    EXPECT_EQ(outer.Done, 10);

    // A skipped file counts as done; with Size 0 every percentage is 0.
    inner.Size = 0;
    inner.Done = 0;
    // For scSkipped the parameter is the file itself, not a TList; its 8 bytes are added to Done,
    // while Size 0 keeps the container's percentage at 0.
    inner.DoInformationEventControl(&file, scSkipped, &file);
    EXPECT_EQ(innerStatus.back(), std::make_pair(100, 0));
    EXPECT_EQ(inner.Done, 8);
}

TEST_F(FileContainers, TheRelayRefusesParametersOfTheWrongKind) {
    auto& directory = form.Create<TInstallDirectory>();
    directory.SetName("Dir");
    directory.State = ifsCopying;
    TInstallFile& file = SizedFile(form, "File1", 1);
    TFileStatusParameter status;
    TDiskParameter disk;
    TList one{&file};
    TList swapped{&status, &file};
    TList badSecond{&file, &file};
    TList badDisk{&file, &status};
    // Gives the relay's error text, or "(no error)" when it raises nothing.
    auto relay = [&](int code, TObject* p) { return ErrorOf([&] { directory.DoInformationEventControl(&file, code, p); }); };
    EXPECT_EQ(relay(scCopyProgress, nullptr), "Dir got a nil PO parameter");
    EXPECT_EQ(relay(scCopyProgress, &file), "DoInformationEventControl--PO is not a TList object");
    // A one-entry TList is too short for a status event, so it is refused before either entry is
    // checked.
    EXPECT_EQ(relay(scCopyProgress, &one), "DoInformationEventControl--Not engouh parameters for status event");
    EXPECT_EQ(relay(scCopyProgress, &swapped), "DoInformationEventControl says bad first parameter");
    EXPECT_EQ(relay(scCopyProgress, &badSecond), "DoInformationEventControl says bad second parameter");
    // For scNewDisk the checks name the position by number; badDisk holds a status where a
    // TDiskParameter belongs.
    EXPECT_EQ(relay(scNewDisk, &swapped), "DoInformationEventControl says bad 1 parameter");
    EXPECT_EQ(relay(scNewDisk, &badDisk), "DoInformationEventControl says bad 2 parameter");
    // scReplacing takes the file directly rather than in a list, so a bare status is refused.
    EXPECT_EQ(relay(scReplacing, &status), "DoInformationEventControl parameter is not TInstallFile");
    EXPECT_EQ(relay(scDownloadStatus, &status),
              "The PO object passed to Dir is not a TDownloadStatusParameter object");
    // Handed a status directly, scKept reports it as a bad first parameter.
    EXPECT_EQ(relay(scKept, &status), "DoInformationEventControl says bad first parameter");
    // scAfterInstall needs no parameter, so nullptr passes.
    EXPECT_EQ(relay(scAfterInstall, nullptr), "(no error)");
}

TEST_F(FileContainers, ANewDiskAnsweredByTheContainerGoesBackInTheParameter) {
    auto& directory = form.Create<TInstallDirectory>();
    directory.SetName("Dir");
    directory.State = ifsInstall;
    TInstallFile& file = SizedFile(form, "File1", 1);
    // The handler rewrites the path it receives by reference, and the relay copies the result back
    // into the TDiskParameter.
    directory.OnNewDisk = [](TInstallContainer&, int disk, std::string& path) { path = "A:\\DISK" + std::to_string(disk); };
    TDiskParameter disk;
    disk.DiskNumber = 2;
    disk.Path = "A:";
    TList list{&file, &disk};
    directory.DoInformationEventControl(&file, scNewDisk, &list);
    EXPECT_EQ(disk.Path, "A:\\DISK2");
    // Answering the new disk also leaves the file's Tag at 1.
    EXPECT_EQ(file.Tag, 1);
}

TEST_F(FileContainers, GroupsSitInTheInstallOrInAnotherGroup) {
    auto& install = form.Create<installer::testing::TTestInstall>();
    install.SetName("Install1");
    auto& group = form.Create<TInstallGroup>();
    group.SetName("Group1");
    group.SetContainer(nullptr);
    EXPECT_EQ(group.Container(), &install);  // no container means the install
    auto& inner = form.Create<TInstallGroup>();
    inner.SetName("Group2");
    inner.SetContainer(&group);
    EXPECT_EQ(inner.Container(), &group);
    auto& directory = form.Create<TInstallDirectory>();
    directory.SetName("Dir");
    directory.SetContainer(&install);
    EXPECT_EQ(ErrorOf([&] { inner.SetContainer(&directory); }),
              "A TInstallGroup component can only be contained by a TInstall, or another TInstallGroup component");
    // Refused before anything changed.
    EXPECT_EQ(inner.Container(), &group);
    // The group stays registered as a helper of its old container and was never added to the
    // directory's helpers.
    EXPECT_TRUE(group.HasHelper(&inner));
    EXPECT_FALSE(directory.HasHelper(&inner));
}

TEST_F(FileContainers, EachContainerGetsItsOwnPathSpecifier) {
    auto& first = form.Create<TInstallDirectory>();
    first.SetName("Dir1");
    first.Description = "Programs";
    first.SetDestDir("C:\\Vorel");
    auto& second = form.Create<TInstallGroup>();
    ASSERT_NE(first.PathSpecifier, nullptr);
    // Specifier names are kept unique on the form by a number suffix, so the second container's
    // specifier is psFileContainer1.
    EXPECT_EQ(first.PathSpecifier->Name(), "psFileContainer");
    EXPECT_EQ(second.PathSpecifier->Name(), "psFileContainer1");
    TpsFileContainer& specifier = *first.PathSpecifier;
    // The description and the short caption are built from the container's Description, and Expand
    // gives its DestDir.
    EXPECT_EQ(specifier.DescriptionFor(nullptr), "Path into which Programs will be installed");
    EXPECT_EQ(specifier.ShortCaptionFor(nullptr), "<Programs>");
    EXPECT_EQ(specifier.Expand(nullptr), "C:\\Vorel");
    // Expanding against another container is refused, even when that one is a group.
    EXPECT_EQ(ErrorOf([&] { specifier.Expand(&second); }),
              "A file container cannot reference another file container or group");
    first.Free();
    EXPECT_EQ(form.FindComponent("psFileContainer"), nullptr);  // freed with its container
}

TEST_F(FileContainers, SizesCountIncludedFilesAndOptionallyTheSubcontainers) {
    auto& directory = form.Create<TInstallDirectory>();
    directory.SetName("Dir");
    auto& sub = form.Create<TInstallDirectory>();
    sub.SetName("Sub");
    sub.SetContainer(&directory);
    SizedFile(form, "A", 10).SetContainer(&directory);
    TInstallFile& excluded = SizedFile(form, "B", 100);
    excluded.SetContainer(&directory);
    excluded.Include = false;
    SizedFile(form, "C", 1000).SetContainer(&sub);
    // FilesSize counts only the container's own files, A's 10 plus, when asked, excluded B's 100.
    // TotalSize adds the subcontainer's C, giving 1010 or 1110.
    EXPECT_EQ(directory.FilesSize(false), 10);
    EXPECT_EQ(directory.FilesSize(true), 110);
    EXPECT_EQ(directory.TotalSize(false), 1010);
    EXPECT_EQ(directory.TotalSize(true), 1110);
    sub.Include = false;
    // Excluding the subcontainer drops its 1000 bytes although C itself is still included.
    EXPECT_EQ(directory.TotalSize(false), 10);
    // InstallFileCount counts both direct files, the excluded one too, but not C in the
    // subcontainer.
    EXPECT_EQ(directory.InstallFileCount(), 2);
    // Names are matched without regard to case, but a leading backslash makes the match fail.
    EXPECT_EQ(directory.FindFileByPath("b.DAT"), &excluded);
    EXPECT_EQ(directory.FindFileByPath("\\B.dat"), nullptr);
}

TEST_F(FileContainers, CompressWithBothForceOptionsOrWithoutANetLocationChangesNothing) {
    auto& directory = form.Create<TInstallDirectory>();
    directory.SetName("Dir");
    directory.SetArchiveFile("C:\\Build\\dir.1");
    platform::Files().ForceDirectories("C:\\Src");
    { auto out = platform::Files().Open("C:\\Src\\A.dat", platform::FileMode::Create); }
    TInstallFile& file = form.Create<TInstallFile>(&directory, std::string("C:\\Src\\A.dat"));
    file.SetArchiveFileType(nullptr);  // its own archive
    file.SetArchiveFile("C:\\Elsewhere\\a.1");
    // The two force options together are refused before the pass starts, so State is still ifsNone
    // afterwards.
    EXPECT_EQ(ErrorOf([&] { directory.Compress({coForceNetFilesLocal, coForceFilesNet}); }),
              "Cannot pass both coForceNetFilesLocal and coForceFilesNet to Compress");
    EXPECT_EQ(directory.State, ifsNone);
    // With no net location on the file, the directory or the install, the pass fails, and the file
    // keeps the archive it was given.
    EXPECT_EQ(ErrorOf([&] { directory.Compress({}); }), "Could not find a net install location for Dir");
    EXPECT_EQ(directory.State, ifsNone);
    EXPECT_EQ(file.ArchiveFile(), "C:\\Elsewhere\\a.1");
}

TEST_F(FileContainers, AFailingPassEndMessageNeverHidesThePassErrorAndFailsAPassThatWorked) {
    auto& directory = form.Create<TInstallDirectory>();
    directory.SetName("Dir");
    directory.SetArchiveFile("C:\\Build\\dir.1");
    auto& listener = form.Create<testing::TTestDialog>();
    listener.SetName("Listener");
    listener.SetContainer(&directory);
    int ends = 0;
    // The listener throws on every pass-finished message, to show which error a caller sees.
    listener.OnMessage = [&](int id, TObject*) {
        if (id != imPassFinished) return;
        ++ends;
        throw IEFileContainer("the listener failed");
    };
    platform::Files().ForceDirectories("C:\\Src");
    { auto out = platform::Files().Open("C:\\Src\\A.dat", platform::FileMode::Create); }
    TInstallFile& file = form.Create<TInstallFile>(&directory, std::string("C:\\Src\\A.dat"));
    file.SetArchiveFileType(nullptr);
    file.SetArchiveFile("C:\\Elsewhere\\a.1");

    // The pass's own error is reported, not the listener's, and the end message was still sent
    // once.
    EXPECT_EQ(ErrorOf([&] { directory.Compress({}); }), "Could not find a net install location for Dir");
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(directory.State, ifsNone);

    // A copy with nothing to copy works; then the message's failure is the pass's.
    file.Free();
    // With the file freed, the copy itself succeeds, so the listener's failure at pass end becomes
    // the pass's error.
    EXPECT_EQ(ErrorOf([&] { directory.Copy(); }), "the listener failed");
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(directory.State, ifsNone);
}

TEST_F(FileContainers, AfterACompressEveryChildHasItsSettingsBackAlsoWhenOneFailed) {
    platform::Files().ForceDirectories("C:\\Src");
    {
        auto out = platform::Files().Open("C:\\Src\\A.TXT", platform::FileMode::Create);
        out.WriteBuffer("alpha", 5);
    }
    auto& directory = form.Create<TInstallDirectory>();
    directory.SetName("Dir");
    directory.SetArchiveFile("C:\\Build\\dir.1");
    TInstallFile& good = form.Create<TInstallFile>(&directory, std::string("C:\\Src\\A.TXT"));
    good.SetName("Good");
    good.SetArchiveFileType(nullptr);
    good.SetArchiveFile("C:\\Other\\good.1");
    good.Include = false;
    std::vector<std::string> seen;
    good.OnBeforeCompress = [&](TInstallContainer&) {
        seen.push_back(good.ArchiveFile() + (good.Include ? " included" : " excluded") +
                       (good.AddToArchive == lzcOnlyAdd ? " add" : " new"));
    };
    // For the pass, the three options put the file in the container archive (ArchiveFile empty),
    // include it and set it to add only. OnBeforeCompress sees exactly those settings, once.
    directory.Compress({coForceNetFilesLocal, coAllInContainerArchive, coIncludeExcluded});
    EXPECT_EQ(seen, (std::vector<std::string>{" included add"}));
    EXPECT_EQ(good.ArchiveFile(), "C:\\Other\\good.1");
    EXPECT_FALSE(good.Include);
    // After the pass ArchiveFile and Include read as before and AddToArchive reads lzcOverwrite;
    // CompressedInto names the container archive the file went into.
    EXPECT_EQ(good.AddToArchive, lzcOverwrite);
    EXPECT_EQ(good.CompressedInto(), "C:\\Build\\dir.1");

    // The same when the child's compress raises: its source file is missing.
    platform::Files().DeleteFile("C:\\Src\\A.TXT");
    // Any error will do here; the checks below are that settings, State and busy depth come back
    // even so.
    EXPECT_NE(ErrorOf([&] { directory.Compress({coForceNetFilesLocal, coAllInContainerArchive, coIncludeExcluded}); }),
              "(no error)");
    EXPECT_EQ(good.ArchiveFile(), "C:\\Other\\good.1");
    EXPECT_FALSE(good.Include);
    EXPECT_EQ(good.AddToArchive, lzcOverwrite);
    EXPECT_EQ(directory.State, ifsNone);
    // A BusyDepth of 0 shows each busy mark the pass set was undone on the failing path as well.
    EXPECT_EQ(services.BusyDepth, 0);
}

TEST_F(FileContainers, RemoveMissingFilesDropsFilesWithoutASource) {
    platform::Files().ForceDirectories("C:\\Src");
    { auto out = platform::Files().Open("C:\\Src\\THERE.TXT", platform::FileMode::Create); }
    auto& directory = form.Create<TInstallDirectory>();
    directory.SetName("Dir");
    form.Create<TInstallFile>(&directory, std::string("C:\\Src\\THERE.TXT")).SetName("There");
    form.Create<TInstallFile>(&directory, std::string("C:\\Src\\GONE.TXT")).SetName("Gone");
    // Files whose source path does not exist are freed and leave the form, while the others stay.
    directory.RemoveMissingFiles();
    EXPECT_EQ(directory.InstallFileCount(), 1);
    EXPECT_NE(form.FindComponent("There"), nullptr);
    EXPECT_EQ(form.FindComponent("Gone"), nullptr);
}

}  // namespace
}  // namespace installer
