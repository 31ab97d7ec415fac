/*
 * Tests shortcut installation end to end and the designer-time rules of link components. The
 * ShellLinks fixture points the platform at a temporary root, runs a ShippedLinksSetup install,
 * and checks several outputs: the .LNK bytes (also read back by the external lnkinfo tool), the
 * .URL text, the Program Manager command log and the uninstall registry log. The LinkProperties
 * fixture creates components directly on a TComponentOwner. It checks naming, extensions, object
 * links, containers and list membership, and reads thrown messages through ErrorOf. In both
 * fixtures dir is declared before root, so the root directory exists before ScopedSystemRoot uses
 * it and is destroyed after it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "installer/components/StandardPathSpecifiers.h"
#include "installer/links/LinkLists.h"
#include "installer/links/ObjectLinkSpecifier.h"
#include "installer/progman/ProgramManager.h"
#include "installer/registry/RegistryRoutines.h"
#include "installer/uninstallentry/UninstallExe.h"
#include "platform/core/hostio/HostFault.h"
#include "platform/core/hostio/HostIo.h"
#include "platform/core/inifile/IniFile.h"
#include "platform/windows/registry/RegistryStore.h"
#include "platform/windows/shelllink/ShellLink.h"
#include "testkit/files/TempDir.h"
#include "testkit/installer/ShippedLinksSetup.h"
#include "testkit/installer/services/RecordingAppServices.h"
#include "testkit/support/ErrorOf.h"

namespace installer {
namespace {

using namespace installer::testing;
using platform::testing::ErrorOf;

// Runs lnkinfo on the host file behind a Windows path and returns its stdout and stderr together,
// so a test can search for field lines in it. If the pipe cannot start, it returns a fixed text
// that matches no expected field.
std::string LnkInfo(const std::string& winPath) {
    const std::string command = "lnkinfo '" + platform::Files().HostPath(winPath).string() + "' 2>&1";
    // pclose is the deleter, so the pipe is closed on every return path.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return "(lnkinfo did not start)";
    std::string out;
    // The output is read in chunks of this size until fread returns 0 at the end of the stream.
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) out.append(buffer.data(), n);
    return out;
}

class ShellLinks : public ::testing::Test {
protected:
    static bool Exists(const std::string& path) { return platform::Files().FileExists(path); }
    // Builds a path inside the start-menu folder; for example, Link("A.LNK") is kStartMenuFolder
    // followed by "\\A.LNK".
    static std::string Link(const std::string& name) { return std::string(kStartMenuFolder) + "\\" + name; }
    // Makes the simulated Windows an NT 3.51, whose shell has Program Manager.
    void UseProgramManagerShell() {
        platform::IniFile facts(dir.Path() / "platform.ini");
        facts.WriteString("Windows", "MajorVersion", "3");
        facts.WriteString("Windows", "MinorVersion", "51");
    }
    // Program Manager commands are appended to progman.log in the root. A missing log reads as
    // empty, so an empty result also means no command was sent.
    std::string ProgmanLog() { return platform::ReadWholeFile(dir.Path() / "progman.log").value_or(""); }

    platform::TempRootDir dir;
    platform::ScopedSystemRoot root{dir.Path()};
    // Records the message boxes shown during a run; the failure tests read their text from Boxes.
    RecordingAppServices services;
};

TEST_F(ShellLinks, TheShippedShortcutsReadBackByLnkinfo) {
    // command -v exits nonzero when lnkinfo is not on PATH. The test fails rather than skips, so
    // the missing tool shows up in results.
    if (std::system("command -v lnkinfo >/dev/null 2>&1") != 0)
        FAIL() << "lnkinfo is missing: scripts/install-deps.sh installs liblnk-utils";
    ShippedLinksSetup setup;
    setup.BuildAndRun();
    // An aborted install leaves no shortcuts to inspect, so the test stops here.
    ASSERT_FALSE(setup.Install().Aborted());

    // One shortcut's file name in the start menu, with the target and working directory lnkinfo
    // must report for it.
    struct Expected {
        const char* link;
        std::string target, directory;
    };
    const std::string product = kProductDir;
    for (const Expected& e : {Expected{"Vorel Electronics.LNK", product + "\\voreled.exe", product},
                              Expected{"Vorel Electronics Help.LNK", product + "\\Help\\visao_geral.html", product + "\\Help"},
                              Expected{"Uninstall Vorel Electronics.LNK", product + "\\Uninstall.exe", product}}) {
        SCOPED_TRACE(e.link);
        const std::string info = LnkInfo(Link(e.link));
        // The tabs and the trailing newline match lnkinfo's whole field line, so a longer path
        // with the same prefix would not pass.
        EXPECT_NE(info.find("Local path\t\t\t: " + e.target + "\n"), std::string::npos) << info;
        EXPECT_NE(info.find("Working directory\t\t: " + e.directory + "\n"), std::string::npos) << info;
        // The uninstaller is a plain install file here: no product name follows it.
        EXPECT_EQ(info.find("Command line arguments"), std::string::npos) << info;
        // The size is narrowed to 32 bits before the expected bytes are built from it.
        const auto size = static_cast<std::uint32_t>(platform::Files().FileSize(e.target));
        // ShellLinkBytes rebuilds the exact expected file from target, working directory, empty
        // arguments and the target's size, so any byte difference fails.
        EXPECT_EQ(ReadRootFile(Link(e.link)), platform::ShellLinkBytes({e.target, e.directory, "", 0, 0x20, size}));
    }
    // Each shortcut is in the uninstall log after the files.
    const std::string files = std::string(kProductKey) + "\\Files";
    // Entries counts all six logged names: three files come first, then the three shortcuts take
    // File4 to File6 in creation order.
    EXPECT_EQ(RegReadString(4, files, "Entries", ""), "6");
    EXPECT_EQ(RegReadString(4, files, "File4", ""), Link("Vorel Electronics.LNK"));
    EXPECT_EQ(RegReadString(4, files, "File5", ""), Link("Vorel Electronics Help.LNK"));
    EXPECT_EQ(RegReadString(4, files, "File6", ""), Link("Uninstall Vorel Electronics.LNK"));
    // On this default shell no Program Manager command is sent.
    EXPECT_EQ(ProgmanLog(), "");
}

TEST_F(ShellLinks, ALinkToTheUninstallerCarriesTheProductName) {
    // Adds a second uninstaller, copied as Uninstall2.exe, and a Remove.LNK link whose object is
    // that uninstaller.
    ShippedLinksSetup setup("MZ uninstaller", [](TreeBuilder& b) {
        b.add<TUninstallEXE>("Uninstaller")
            .set([](TUninstallEXE& f) {
                f.SetIncludeFromDir(kSourceDir);
                f.SetFileName("Uninstall.exe");
                f.SetDestName("Uninstall2.exe");
            })
            .ref("Container", "idMiscellaneous")
            .ref("DestDirType", "psContainerDestDir")
            .ref("ArchiveFileType", "psContainerArchiveFile");
        ShippedLinksSetup::Link(b, "SecondUninstallLink", "Remove.LNK", "Uninstaller");
    });
    // The padded product name is trimmed before it becomes the link's arguments, as the expected
    // bytes and Parameters show.
    setup.Install().Information.ProductName = "  Vorel Electronics ";
    setup.BuildAndRun();
    ASSERT_FALSE(setup.Install().Aborted());
    const std::string target = std::string(kProductDir) + "\\Uninstall2.exe";
    EXPECT_EQ(ReadRootFile(Link("Remove.LNK")),
              platform::ShellLinkBytes({target, kProductDir, "Vorel Electronics", 0, 0x20, 14}));
    // The install also writes the trimmed name back into the link component's Parameters.
    EXPECT_EQ(setup.Get<TCustomInstallShellLink>("SecondUninstallLink").Parameters, "Vorel Electronics");
}

TEST_F(ShellLinks, UrlShortcutsAreTwoLinesAndTheirNamesStayInTheFolder) {
    ShippedLinksSetup setup("MZ uninstaller", [](TreeBuilder& b) {
        b.add<TCustomInstallShellLink>("Site").ref("Container", "MainFolder").ref("DestDirType", "psContainerDestDir");
    });
    auto& site = setup.Get<TCustomInstallShellLink>("Site");
    // The scheme is recognized in any letter case. The link name is the host plus the path, with
    // each '/' turned into '-' and '?' dropped: the path "/../a?b=1" gives "-..-ab=1", then .URL
    // is appended.
    site.SetObjectLocation("hTTpS://www.vorel.com.br/../a?b=1");
    EXPECT_EQ(site.LinkName(), "www.vorel.com.br-..-ab=1.URL");
    setup.BuildAndRun();
    ASSERT_FALSE(setup.Install().Aborted());
    // The file is two CRLF-terminated lines and keeps the location exactly as given, scheme case
    // included. The '..' stays inside the file name, so the file lands in the start-menu folder.
    EXPECT_EQ(ReadRootFile(Link("www.vorel.com.br-..-ab=1.URL")),
              "[InternetShortcut]\r\nURL=hTTpS://www.vorel.com.br/../a?b=1\r\n");
}

TEST_F(ShellLinks, ProgramManagerItemsOnTheOldShell) {
    UseProgramManagerShell();
    ShippedLinksSetup setup("MZ uninstaller", [](TreeBuilder& b) {
        // The link sits in a subfolder of the program menu and points at the voreled file
        // component through psObjectLink. Its arguments carry %i, which the expected AddItem shows
        // expanded to C:\\Program Files\\VorelSoft.
        b.add<TCustomInstallShellLink>("Tool")
            .set([](TCustomInstallShellLink& l) {
                l.SetDestDir("\\Vorel Tools");
                l.SetLinkName("Vorel, the program.LNK");
                l.Parameters = "-x %i";
            })
            .ref("Container", "Install1")
            .ref("DestDirType", "psProgramMenu")
            .ref("ObjectLink", "voreled")
            .ref("ObjectLocationType", "psObjectLink");
    });
    setup.BuildAndRun();
    ASSERT_FALSE(setup.Install().Aborted());
    // The main shortcuts live in a folder: on this shell they make nothing.
    EXPECT_TRUE(platform::Files().FindFiles(kStartMenuFolder).empty());
    const std::string product = kProductDir;
    // AddItem gets the quoted target followed by the expanded arguments, the display name without
    // .LNK (quoted because it holds a comma), and the product folder as working directory.
    const std::string item = "[AddItem(\"" + product + "\\voreled.exe\" -x C:\\Program Files\\VorelSoft,\"Vorel, the "
                             "program\",,0,,,\"" + product + "\",0)]\n";
    // The group is created and shown before the item is added.
    EXPECT_EQ(ProgmanLog(), "[CreateGroup(\"Vorel Tools\")]\n[ShowGroup(Vorel Tools,8)]\n" + item);

    // Made again, the item replaces the old one.
    setup.Get<TCustomInstallShellLink>("Tool").CreateProgramManagerItem();
    // Creating the item a second time repeats the group commands and sends ReplaceItem for the
    // display name before AddItem, so the group still holds one item.
    EXPECT_EQ(ProgmanLog(), "[CreateGroup(\"Vorel Tools\")]\n[ShowGroup(Vorel Tools,8)]\n" + item +
                                "[CreateGroup(\"Vorel Tools\")]\n[ShowGroup(Vorel Tools,8)]\n"
                                "[ReplaceItem(\"Vorel, the program\")]\n[ShowGroup(Vorel Tools,8)]\n" + item);
    // The in-memory Program Manager, reached through the form's context, confirms the single item.
    // Items are numbered from 1.
    TProgramManager& pm = GlobalProgramManager(setup.form.Context());
    pm.SelectGroup("Vorel Tools");
    ASSERT_EQ(pm.ItemCount(), 1);
    EXPECT_EQ(pm.ItemName(1), "Vorel, the program");
}

TEST_F(ShellLinks, ALinkToAnExcludedComponentMakesNothingButIsLogged) {
    // On Windows 95, whose shell has a start menu, the links are files too.
    platform::IniFile(dir.Path() / "platform.ini").WriteString("Windows", "PlatformId", "1");
    ShippedLinksSetup setup;
    // Excluding the help page's file leaves the help link with no target to point at.
    setup.Get<TInstallFile>("HelpPage").Include = false;
    setup.BuildAndRun();
    ASSERT_FALSE(setup.Install().Aborted());
    EXPECT_TRUE(Exists(Link("Vorel Electronics.LNK")));
    EXPECT_FALSE(Exists(Link("Vorel Electronics Help.LNK")));
    // The help link is not created but is still logged. With one file fewer installed, it moves up
    // to File4.
    EXPECT_EQ(RegReadString(4, std::string(kProductKey) + "\\Files", "File4", ""), Link("Vorel Electronics Help.LNK"));
    EXPECT_EQ(ProgmanLog(), "");
}

TEST_F(ShellLinks, ABlankOrClimbingNameOrFolderFailsTheRunAndWritesNothing) {
    // configure puts one bad property on a fresh setup; message is the exact box text the run must
    // show.
    struct Case {
        std::function<void(ShippedLinksSetup&)> configure;
        std::string message;
    };
    const std::vector<Case> cases = {
        {[](ShippedLinksSetup& s) { s.Get<TInstallMainLink>("HelpLink").SetLinkName("  "); },
         "The LinkName is blank for HelpLink and therefore could not be installed"},
        {[](ShippedLinksSetup& s) { s.Get<TInstallMainLink>("HelpLink").SetLinkName("..\\..\\..\\Escaped.LNK"); },
         "The LinkName ..\\..\\..\\Escaped.LNK of HelpLink is no file name and therefore could not be installed"},
        {[](ShippedLinksSetup& s) { s.Get<TMainLinkGroup>("MainFolder").SetDestDir("\\..\\..\\Escaped"); },
         "The folder \\..\\..\\Escaped of MainFolder is no folder name and therefore could not be installed"},
    };
    // Each case builds its own setup, so one bad property does not carry into the next. Boxes
    // accumulate in the fixture's services, so back() holds this case's message.
    for (const Case& c : cases) {
        ShippedLinksSetup setup;
        c.configure(setup);
        setup.BuildAndRun();
        EXPECT_TRUE(setup.Install().Aborted()) << c.message;
        ASSERT_FALSE(services.Boxes.empty());
        EXPECT_EQ(services.Boxes.back().text, c.message);
    }
    // None of the climbing names may have created a file or folder above the start-menu folder,
    // whichever case would have produced it.
    for (const char* escaped : {"C:\\WINDOWS\\Escaped.LNK", "C:\\Escaped.LNK", "C:\\WINDOWS\\Escaped", "C:\\Escaped"})
        EXPECT_FALSE(Exists(escaped) || platform::Files().DirectoryExists(escaped)) << escaped;
}

// ---------------------------------------------------------------- the designer's rules

class LinkProperties : public ::testing::Test {
protected:
    void SetUp() override {
        // The group is created first because a TInstallMainLink cannot be created without a
        // TMainLinkGroup, as the last list test shows.
        group = &form.Create<TMainLinkGroup>();
        link = &form.Create<TInstallMainLink>();
        link->SetName("Link1");
    }
    // The destructor body runs before member destructors, so components are destroyed while dir
    // and root still exist.
    ~LinkProperties() override { form.DestroyComponents(); }
    platform::TempRootDir dir;
    platform::ScopedSystemRoot root{dir.Path()};
    TComponentOwner form;
    TMainLinkGroup* group = nullptr;
    TInstallMainLink* link = nullptr;
};

TEST_F(LinkProperties, LinkNameKeepsOrGivesItsExtension) {
    // An extensionless name gets the current kind's extension: .LNK at first, and .URL once a .url
    // name has been set. An unknown extension such as .txt ends up as .LNK, and the link is not a
    // URL link.
    link->SetLinkName("Readme");
    EXPECT_EQ(link->LinkName(), "Readme.LNK");
    link->SetLinkName("Site.url");
    link->SetLinkName("Readme");
    EXPECT_EQ(link->LinkName(), "Readme.URL");
    link->SetLinkName("  ");
    link->SetLinkName("Notes.txt");
    EXPECT_EQ(link->LinkName(), "Notes.LNK");
    EXPECT_FALSE(link->IsURLLink());
}

TEST_F(LinkProperties, LocationsNameTheLink) {
    // An empty link name is filled from the location's file name without its extension. A later
    // location leaves an existing name alone.
    link->SetObjectLocation("C:\\Tools\\calc.exe");
    EXPECT_EQ(link->LinkName(), "calc.LNK");
    EXPECT_EQ(link->GetObjectPath(), "C:\\Tools\\calc.exe");
    link->SetObjectLocation("C:\\Other\\x.exe");  // a name is kept once given
    EXPECT_EQ(link->LinkName(), "calc.LNK");
    // Worked names: ':' and '?' are dropped, text before the scheme is ignored, a trailing '/'
    // becomes '-', and a location with nothing usable gives "_".
    for (const auto& [location, name] : {std::pair{"http://www.a.com/b:c", "www.a.com-bc.URL"},
                                         std::pair{"FTP://ftp.a.com/pub/", "ftp.a.com-pub-.URL"},
                                         std::pair{"see https://x.org/?", "x.org-.URL"},
                                         std::pair{"http://..", "_.URL"}}) {
        // A name that is only an extension counts as unnamed, so each location below names the
        // link again.
        link->SetLinkName(".lnk");
        link->SetObjectLocation(location);
        EXPECT_EQ(link->LinkName(), name) << location;
        EXPECT_TRUE(link->IsURLLink());
    }
}

TEST_F(LinkProperties, LinkingAFileTakesItsNameAndPath) {
    auto& file = form.Create<TInstallFile>();
    file.SetName("Prog");
    file.SetDestName("prog.exe");
    // Linking a component clears any typed location, switches the location type to psObjectLink,
    // and names the link from the file's DestName with a lowercase .lnk.
    link->SetObjectLocation("C:\\x.exe");
    link->SetObjectLink(&file);
    EXPECT_EQ(link->LinkName(), "prog.lnk");
    EXPECT_EQ(link->ObjectLocation(), "");
    EXPECT_NE(dynamic_cast<TpsObjectLink*>(link->ObjectLocationType()), nullptr);
    link->SetObjectLocation("C:\\ignored");  // psObjectLink takes no location
    EXPECT_EQ(link->ObjectLocation(), "");
    // Unlinking clears the location type as well.
    link->SetObjectLink(nullptr);
    EXPECT_EQ(link->ObjectLocationType(), nullptr);

    auto& directory = form.Create<TInstallDirectory>();
    directory.Description = "Help_1";
    // A directory names the link by its Description.
    link->SetObjectLink(&directory);
    EXPECT_EQ(link->LinkName(), "Help_1.lnk");
    link->SetLinkName("Site.URL");  // an internet shortcut links no component
    EXPECT_EQ(link->ObjectLink(), nullptr);
}

TEST_F(LinkProperties, TheObjectLinkSpecifierChecksItsUser) {
    // The specifier is looked up by its class in the context's standard list.
    auto& specifier = *StandardPathSpecList(form.Context()).FindByClass<TpsObjectLink>();
    EXPECT_EQ(specifier.SpecifierName(), "psObjectLink");
    EXPECT_EQ(specifier.Description(), "Path of the file or file group in the ObjectLink property");
    group->SetName("MainFolder");
    // Validate refuses any user that is not a shell link. Setting the type on a link with no
    // ObjectLink is refused too, with a message naming ddObjectLink.
    EXPECT_EQ(ErrorOf([&] { specifier.Validate(group); }),
              "MainFolder must be a TCustomInstallShellLink to use the psObjectLink path specifier");
    EXPECT_EQ(ErrorOf([&] { link->SetObjectLocationType(&specifier); }),
              "Cannot use ddObjectLink for Link1 unless you assign a value to ObjectLink");
}

TEST_F(LinkProperties, OneMainGroupAndItsLinksOnly) {
    // A second group is refused, and the first stays the global group.
    EXPECT_EQ(ErrorOf([&] { form.Create<TMainLinkGroup>(); }),
              "You can only have one TMainLinkGroup component in your project");
    EXPECT_EQ(GlobalMainLinkGroup(form.Context()), group);
    EXPECT_EQ(group->DestDir(), "\\MainFolderName");
    EXPECT_NE(dynamic_cast<TpsProgramMenu*>(group->DestDirType()), nullptr);
    group->SetDestDirType(nullptr);  // the folder stays in the start menu
    EXPECT_NE(dynamic_cast<TpsProgramMenu*>(group->DestDirType()), nullptr);

    EXPECT_EQ(link->Container(), group);
    EXPECT_NE(dynamic_cast<TpsContainerDestDir*>(link->DestDirType()), nullptr);
    auto& other = form.Create<TInstallDirectory>();
    // Only the main group may contain a main link; the refused SetContainer leaves the container
    // unchanged.
    EXPECT_EQ(ErrorOf([&] { link->SetContainer(&other); }),
              "The TMainLinkGroup component must be the Container for TInstallMainLink and TSubLinkGroup components");
    EXPECT_EQ(link->Container(), group);
}

TEST_F(LinkProperties, LinksLeaveEveryListWhenTheyFreeThemselves) {
    auto& file = form.Create<TInstallFile>();
    link->SetObjectLink(&file);
    auto& second = form.Create<TInstallMainLink>();
    ShellLinkLists& lists = LinkLists(form.Context());
    // Both links are in AllLinks and in MainLinks.
    ASSERT_EQ(lists.AllLinks.Count(), 2);
    ASSERT_EQ(lists.MainLinks.Count(), 2);

    file.Free();  // its link goes with it
    ASSERT_EQ(lists.AllLinks.Count(), 1);
    EXPECT_EQ(lists.AllLinks[0], &second);
    EXPECT_EQ(lists.MainLinks.Count(), 1);
    // The group's HelperCount drops to 1 along with the lists.
    EXPECT_EQ(group->HelperCount(), 1);

    group->Free();  // and the group takes the rest
    EXPECT_EQ(lists.AllLinks.Count(), 0);
    EXPECT_EQ(lists.MainLinks.Count(), 0);
    EXPECT_EQ(GlobalMainLinkGroup(form.Context()), nullptr);
    // With no group left, creating a main link fails.
    EXPECT_EQ(ErrorOf([&] { form.Create<TInstallMainLink>(); }),
              "To create a TInstallMainLink you must first have a TMainLinkGroup component in your project");
}

TEST_F(LinkProperties, TheUninstallLogStopsLookingAfterItsLastSubkey) {
    const std::string key = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vorel";
    link->SetLinkName("App.LNK");
    // The logged entry is the link's full path under the start menu, in the group's default folder
    // MainFolderName.
    link->WriteUninstallEntries(key);
    EXPECT_EQ(RegReadString(4, key + "\\Files", "File1", ""), "C:\\WINDOWS\\Startmen\\Programs\\MainFolderName\\App.LNK");
    // While this object lives, registry writes to that key fail, so the second write raises an
    // error naming the link.
    platform::ScopedHostFault locked(platform::HostCall::RegistryWrite, "HKEY_LOCAL_MACHINE" + key);
    EXPECT_EQ(ErrorOf([&] { link->WriteUninstallEntries(key); }),
              "Could not write the uninstall entry of the following shortcut :Link1:");
    // Adding nullptr to a link list throws instead of storing an empty entry.
    EXPECT_EQ(ErrorOf([] { TInstallShellLinkList().Add(nullptr); }), "Cannot add a blank entry to the shell link list");
}

}  // namespace
}  // namespace installer
