#include "installer/uninstaller/Uninstaller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "installer/registry/RegistryRoutines.h"
#include "installer/registry/UninstallFiles.h"
#include "platform/core/hostio/HostFault.h"
#include "platform/core/hostio/HostIo.h"
#include "platform/core/runtime/Text.h"
#include "platform/windows/registry/RegistryStore.h"
#include "testkit/files/FolderChain.h"
#include "testkit/files/TempDir.h"
#include "testkit/installer/ShippedLinksSetup.h"
#include "testkit/installer/services/RecordingAppServices.h"
#include "testkit/support/ChildProcess.h"
#include "testkit/support/EndedAtSave.h"
#include "testkit/support/ErrorOf.h"

namespace installer {

void PrintTo(const UninstallItem& item, std::ostream* out) { *out << item.path << " (" << static_cast<int>(item.reason) << ")"; }

namespace {

using namespace installer::testing;
using platform::testing::ErrorOf;
using Items = std::vector<UninstallItem>;
using Why = UninstallReason;

const std::string kKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool";
const std::string kShared = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const std::string kEngine = "\\Software\\Borland\\Database Engine";
const std::string kOther = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other";
const std::vector<std::string> kEngineFiles = {"C:\\BDE\\IDAPI32.DLL", "C:\\BDE\\IDPDX32.DLL", "C:\\BDE\\USA.BLL"};

std::string ExportRegistry() { return platform::Registry().ExportText(platform::RegRoot::LocalMachine); }

// The whole root: the machine's registry, then every file with its bytes.
std::string RootText(const std::filesystem::path& root) {
    std::string text = ExportRegistry();
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = entry.path().lexically_relative(root).string();
        if (name == "HKLM.reg" || name == "out.txt") continue;
        files.push_back(name + (entry.is_directory() ? "/" : " = " + platform::ReadWholeFile(entry.path()).value_or("")));
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) text += file + "\n";
    return text;
}

// The date the product's files carry in its archive.
const platform::TDateTime kShipped = platform::EncodeDateTime(2020, 5, 1, 12, 0, 0);

class Uninstaller : public ::testing::Test {
protected:
    static bool Exists(const std::string& path) { return platform::Files().FileExists(path); }
    static bool Folder(const std::string& path) { return platform::Files().DirectoryExists(path); }
    // Installs files as a setup would have (with the date they carry in the
    // archive) and logs them under the key, without stamps as older setups did.
    static void Installed(const std::vector<std::string>& paths, const std::string& subkey = "\\Files") {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (paths[i].size() > 3 && paths[i][1] == ':' && !Folder(paths[i])) WriteRootFile(paths[i], "bytes", kShipped);
            RegWriteString(4, kKey + subkey, "File" + std::to_string(i + 1), paths[i]);
        }
        RegWriteString(4, kKey + subkey, "Entries", std::to_string(paths.size()));
        RegWriteString(4, kKey, "DisplayName", "Tool");
    }
    // Runs a program with this test's root; its exit status.
    int Run(const std::filesystem::path& program, const std::string& arguments) {
        const std::string command = "VOREL_SYSROOT='" + dir.Path().string() + "' '" + program.string() + "' " +
                                    arguments + " > '" + (dir.Path() / "out.txt").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        output = platform::ReadWholeFile(dir.Path() / "out.txt").value_or("");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    platform::TempRootDir dir;
    platform::ScopedSystemRoot root{dir.Path()};
    RecordingAppServices services;
    std::string output;
};

// The test hooks of the registry and the host, called only here.
using platform::testing::RunEndedAtSave;
using platform::testing::StepEnd;

void FailRegistryWritesAt(const std::string& key) {
    platform::FailHostCallsBelow(platform::HostCall::RegistryWrite,
                                 key.empty() ? "HKEY_LOCAL_MACHINE" : "HKEY_LOCAL_MACHINE\\" + key);
}
void ClearRegistryFailures() { platform::ClearHostFault(platform::HostCall::RegistryWrite); }

const std::string kConfigText = "[Databases\\SHOP\\DB INFO]\r\nPATH=C:\\Shop\r\n";

std::string KeyOf(const std::string& product) { return "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + product; }
std::string LinkOf(const std::string& product) {
    return "C:\\WINDOWS\\Startmen\\Programs\\" + product + "\\" + product + ".LNK";
}
std::string UninstallerOf(const std::string& product) { return "C:\\" + product + "\\Uninstall.exe"; }

// One install of a product as its setup leaves the root: the engine's files
// and its own (the program, a table, the uninstaller) written as shipped and
// logged with their stamps, the engine's files and the engine counted once
// more, its shortcut logged, its uninstaller registered.
void InstallProduct(const std::string& product) {
    const std::string key = KeyOf(product);
    for (const std::string& file : kEngineFiles) {
        WriteRootFile(file, "bytes of " + file, kShipped);
        ASSERT_TRUE(AddUninstallFile(key, file, FileStamp(file)));
        RegWriteInteger(4, kShared, file, RegReadInteger(4, kShared, file, 0) + 1);
    }
    const std::string folder = "C:\\" + product;
    for (const std::string& file : {folder + "\\" + platform::AsciiLower(product) + ".exe", folder + "\\Data\\t.db",
                                    UninstallerOf(product)}) {
        WriteRootFile(file, "bytes of " + file, kShipped);
        ASSERT_TRUE(AddUninstallFile(key, file, FileStamp(file)));
    }
    WriteRootFile(LinkOf(product), "shortcut to " + product, kShipped);
    ASSERT_TRUE(AddUninstallFile(key, LinkOf(product)));
    WriteRootFile("C:\\BDE\\IDAPI32.CFG", kConfigText, kShipped);
    RegWriteString(4, kEngine, "DLLPATH", "C:\\BDE");
    RegWriteString(4, kEngine, "CONFIGFILE01", "C:\\BDE\\IDAPI32.CFG");
    RegWriteString(4, kEngine, "ConfigStamp", FileStamp("C:\\BDE\\IDAPI32.CFG"));
    RegWriteString(4, kEngine, "UseCount", std::to_string(std::stoi(RegReadString(4, kEngine, "UseCount", "0")) + 1));
    RegWriteString(4, key + "\\BDE", "Entries", std::to_string(std::stoi(RegReadString(4, key + "\\BDE", "Entries", "0")) + 1));
    RegWriteString(4, key, "DisplayName", product);
    RegWriteString(4, key, "UninstallString", UninstallerOf(product) + " " + product);
}

// This product and another one both installed the database engine and its
// files; the engine's merged configuration is as the last install left it.
void TwoProductsShareTheEngine() {
    InstallProduct("Tool");
    InstallProduct("Other");
}

// The note of what is left once the product's key went.
bool LeftAfterKey(const std::string& product) {
    return platform::Registry().KeyExists(platform::RegRoot::LocalMachine, "Software\\Tamsel\\Uninstall\\" + product);
}

// Whenever a product is registered, the uninstaller its key names and its
// shortcut are there to finish the work; once its key went, the uninstaller
// is there while anything is left, the shortcuts going before it.
void ExpectFinishableFromTheInstallation(const std::string& product, const std::string& when) {
    if (!platform::Registry().KeyExists(platform::RegRoot::LocalMachine, KeyOf(product).substr(1))) {
        if (LeftAfterKey(product)) {
            EXPECT_TRUE(platform::Files().FileExists(UninstallerOf(product)) || !platform::Files().FileExists(LinkOf(product)))
                << when;
        }
        return;
    }
    EXPECT_EQ(RegReadString(4, KeyOf(product), "UninstallString", ""), UninstallerOf(product) + " " + product) << when;
    EXPECT_TRUE(platform::Files().FileExists(UninstallerOf(product))) << when;
    EXPECT_TRUE(platform::Files().FileExists(LinkOf(product))) << when;
}

// A process that holds a file open (a setup in the middle of its merge)
// until the object ends it.
class HeldOpen {
public:
    explicit HeldOpen(const std::string& path)
        : child_([host = platform::Files().HostPath(path).string()](platform::testing::ChildProcess& self) {
              if (::open(host.c_str(), O_RDONLY) < 0 || !self.Signal()) return;
              ::pause();
          }),
          held_(child_.WaitSignal()) {}
    bool Held() const { return held_; }

private:
    platform::testing::ChildProcess child_;
    const bool held_;
};

TEST_F(Uninstaller, TheInstalledUninstallerRemovesTheShippedProduct) {
    const auto program = platform::ReadWholeFile(std::filesystem::path(VOREL_BIN_DIR) / "uninstall");
    ASSERT_TRUE(program);
    WriteRootFile("C:\\Program Files\\Other\\other.exe", "another product");
    {
        ShippedLinksSetup setup(*program);
        setup.BuildAndRun();
        ASSERT_FALSE(setup.Install().Aborted());
    }
    const std::string product = kProductDir;
    ASSERT_TRUE(Exists(product + "\\Help\\visao_geral.html"));
    ASSERT_TRUE(Exists(std::string(kStartMenuFolder) + "\\Uninstall Vorel Electronics.LNK"));

    // Started by its shortcut, which names no product: it finds its own.
    const std::filesystem::path installed = platform::Files().HostPath(product + "\\Uninstall.exe");
    std::filesystem::permissions(installed, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    // The program in use: a run (here of another copy of the uninstaller)
    // stops short of the key and keeps the installed uninstaller and the
    // shortcuts to be started again.
    root.Root().Facts().SetInUse(product + "\\voreled.exe", true);
    EXPECT_EQ(Run(VOREL_BIN_DIR "/uninstall", "Vorel Electronics"), 1) << output;
    EXPECT_NE(output.find("uninstall: could not remove " + product + "\\voreled.exe (in use)\n"), std::string::npos)
        << output;
    EXPECT_TRUE(Exists(product + "\\Uninstall.exe"));
    for (const char* link : {"Uninstall Vorel Electronics.LNK", "Vorel Electronics.LNK"})
        EXPECT_TRUE(Exists(std::string(kStartMenuFolder) + "\\" + link)) << link;
    EXPECT_TRUE(platform::Registry().KeyExists(platform::RegRoot::LocalMachine, kProductKey + 1));
    root.Root().Facts().SetInUse(product + "\\voreled.exe", false);
    EXPECT_EQ(Run(installed, ""), 0) << output;
    EXPECT_NE(output.find("removed " + product + "\\voreled.exe\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Vorel Electronics was removed\n"), std::string::npos) << output;

    EXPECT_FALSE(Folder("C:\\Program Files\\VorelSoft"));
    EXPECT_FALSE(Folder(kStartMenuFolder));
    EXPECT_TRUE(Folder("C:\\WINDOWS\\Startmen\\Programs"));
    EXPECT_TRUE(Exists("C:\\Program Files\\Other\\other.exe"));
    EXPECT_FALSE(platform::Registry().KeyExists(platform::RegRoot::LocalMachine, kProductKey + 1));

    EXPECT_EQ(Run(VOREL_BIN_DIR "/uninstall", "Vorel Electronics"), 1);
    EXPECT_EQ(output, "uninstall: No uninstall information was found for Vorel Electronics\n");
}

TEST_F(Uninstaller, TheProductNameComesFromTheArgumentsJoined) {
    Installed({"C:\\Tools\\Two Words\\a.exe"});
    RegWriteString(4, "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Two Words\\Files", "File1",
                   "C:\\Tools\\Two Words\\a.exe");
    RegWriteString(4, "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Two Words\\Files", "Entries", "1");
    EXPECT_EQ(Run(VOREL_BIN_DIR "/uninstall", "Two Words"), 0) << output;
    EXPECT_FALSE(Folder("C:\\Tools"));
    EXPECT_TRUE(platform::Registry().KeyExists(platform::RegRoot::LocalMachine, kKey.substr(1)));
    EXPECT_EQ(Run(VOREL_BIN_DIR "/uninstall", ""), 1);
    EXPECT_EQ(output, "uninstall: name the product to remove (uninstall PRODUCT NAME)\n");

    // A refused entry is named, and the run does not end as a good one.
    WriteRootFile("C:\\victim.txt", "not the product's");
    Installed({"C:\\Tools\\b.exe", "C:\\Tools\\..\\victim.txt"});
    EXPECT_EQ(Run(VOREL_BIN_DIR "/uninstall", "Tool"), 1);
    for (const char* line : {"removed C:\\Tools\\b.exe\n", "uninstall: refused C:\\Tools\\..\\victim.txt (a path with . or .. elements)\n",
                             "uninstall: Tool was removed except the refused entries\n"})
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    EXPECT_EQ(output.find("Tool was removed\n"), std::string::npos) << output;
    EXPECT_TRUE(Exists("C:\\victim.txt"));
}

TEST_F(Uninstaller, OnlyWhatTheLogListsGoes) {
    WriteRootFile("C:\\victim.txt", "not the product's");
    const std::string edited = "C:\\Program Files\\Tool\\Data\\temp\\kept\\notes.rtf";
    Installed({"C:\\Program Files\\Tool\\tool.exe", "C:\\Program Files\\Tool\\Data\\t.db", "C:\\Program Files\\Tool",
               "tool.ini", "C:\\Program Files\\Tool\\gone.txt", "C:\\Program Files\\Tool\\..\\..\\..\\victim.txt",
               "C:\\Program Files\\Tool\\.\\tool.exe", "C:\\Program Files\\Tool\\.. \\...\\victim.txt", edited});
    WriteRootFile(edited, "the user's edit");  // after the install: a file the log lists is judged on its own
    platform::Files().DeleteFile("C:\\Program Files\\Tool\\gone.txt");  // removed meanwhile: no error
    WriteRootFile("C:\\Program Files\\Tool\\Data\\mine.db", "the user's own");
    // The program's work folder, by its exact path beside the registered
    // uninstaller, with what its session keeps there; folders the user named
    // Temp keep what they hold.
    RegWriteString(4, kKey, "UninstallString", "C:\\Program Files\\Tool\\uninstall.exe Tool");
    WriteRootFile("C:\\Program Files\\Tool\\Data\\temp\\keys.checked", "made again at the next start");
    WriteRootFile("C:\\Program Files\\Tool\\Library\\Temp\\trabalho.rtf", "the user's text");
    WriteRootFile("C:\\Program Files\\Tool\\Meus Temp\\temp\\orcamento.txt", "the user's budget");
    WriteRootFile("C:\\Program Files\\Tool\\Data\\Old\\temp\\notes.txt", "the user's notes");
    // Below the work folder a tree goes whole, and a link there goes as
    // itself: the folder it leads to keeps what the user put there.
    platform::testing::MakeFolderChain(platform::Files().HostPath("C:\\Program Files\\Tool\\Data\\temp\\cache"), 300, "d",
                                       {{"page.tmp", "made again"}});
    WriteRootFile("C:\\Users\\docs\\mine.txt", "the user's own");
    std::filesystem::create_directory_symlink(platform::Files().HostPath("C:\\Users\\docs"),
                                              platform::Files().HostPath("C:\\Program Files\\Tool\\Data\\temp\\docs"));
    const UninstallResult result = UninstallProduct("  Tool ");
    EXPECT_EQ(result.removed, (std::vector<std::string>{"C:\\Program Files\\Tool\\tool.exe",
                                                         "C:\\Program Files\\Tool\\Data\\t.db",
                                                         "C:\\Program Files\\Tool\\Data\\temp\\cache",
                                                         "C:\\Program Files\\Tool\\Data\\temp\\docs",
                                                         "C:\\Program Files\\Tool\\Data\\temp\\keys.checked"}));
    EXPECT_EQ(ReadRootFile(edited), "the user's edit");
    EXPECT_EQ(ReadRootFile("C:\\Users\\docs\\mine.txt"), "the user's own");
    EXPECT_FALSE(Exists("C:\\Program Files\\Tool\\Data\\temp\\cache"));
    EXPECT_EQ(result.kept,
              (Items{{"C:\\Program Files\\Tool", Why::Folder},
                     {"tool.ini", Why::NotFullPath},
                     {edited, Why::ChangedSinceInstall},
                     {"C:\\Program Files\\Tool\\Data\\mine.db", Why::MadeSinceInstall},
                     {"C:\\Program Files\\Tool\\Data\\Old\\temp\\notes.txt", Why::MadeSinceInstall},
                     {"C:\\Program Files\\Tool\\Library\\Temp\\trabalho.rtf", Why::MadeSinceInstall},
                     {"C:\\Program Files\\Tool\\Meus Temp\\temp\\orcamento.txt", Why::MadeSinceInstall}}));
    EXPECT_EQ(ReadRootFile("C:\\Program Files\\Tool\\Library\\Temp\\trabalho.rtf"), "the user's text");
    EXPECT_EQ(ReadRootFile("C:\\Program Files\\Tool\\Meus Temp\\temp\\orcamento.txt"), "the user's budget");
    EXPECT_EQ(ReadRootFile("C:\\Program Files\\Tool\\Data\\Old\\temp\\notes.txt"), "the user's notes");
    EXPECT_EQ(result.refused, (Items{{"C:\\Program Files\\Tool\\..\\..\\..\\victim.txt", Why::DotElements},
                                     {"C:\\Program Files\\Tool\\.\\tool.exe", Why::DotElements},
                                     {"C:\\Program Files\\Tool\\.. \\...\\victim.txt", Why::DotElements}}));
    EXPECT_TRUE(Exists("C:\\victim.txt"));
    EXPECT_TRUE(Exists("C:\\Program Files\\Tool\\Data\\mine.db"));
    EXPECT_TRUE(result.keyRemoved);
    EXPECT_TRUE(Folder("C:\\Program Files"));
}

// A count far beyond the values present reads only those. Run in a child
// with a deadline of its own: a reader that believed the count would go on
// for hours instead of failing.
TEST_F(Uninstaller, ALogCountBeyondTheValuesPresentReadsOnlyThem) {
    Installed({"C:\\Tool\\tool.exe", "C:\\Tool\\help.txt"});
    RegWriteString(4, kKey + "\\Files", "Entries", "2147483646");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);
        try {
            const UninstallResult result = UninstallProduct("Tool");
            ::_exit(result.keyRemoved && result.removed.size() == 3 ? 0 : 1);
        } catch (...) {
            ::_exit(2);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "the uninstall did not end within its deadline";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(Folder("C:\\Tool"));
    EXPECT_FALSE(platform::Registry().KeyExists(platform::RegRoot::LocalMachine, kKey.substr(1)));
}

TEST_F(Uninstaller, AFileChangedSinceItWasInstalledStaysWithItsFolder) {
    Installed({"C:\\Tool\\tool.exe", "C:\\Tool\\Data\\Reparos.db", "C:\\Tool\\Data\\DS.db", "C:\\Tool\\Data\\Old.db"});
    for (int i = 1; i <= 3; ++i) {
        const std::string path = RegReadString(4, kKey + "\\Files", "File" + std::to_string(i), "");
        RegWriteString(4, kKey + "\\Files", "Stamp" + std::to_string(i), FileStamp(path));
    }
    RegWriteString(4, kKey + "\\Files", "Stamp4", kFoundStamp);  // there before the install, left alone by it
    WriteRootFile("C:\\Tool\\Data\\Reparos.db", "bytes and a new record");  // another size
    auto& files = platform::Files();
    files.SetFileDateTime("C:\\Tool\\Data\\DS.db", *files.FileDateTime("C:\\Tool\\Data\\DS.db") + 1);  // another time
    const UninstallResult result = UninstallProduct("Tool");
    EXPECT_EQ(result.removed, std::vector<std::string>{"C:\\Tool\\tool.exe"});
    EXPECT_EQ(result.kept, (Items{{"C:\\Tool\\Data\\Reparos.db", Why::ChangedSinceInstall},
                                  {"C:\\Tool\\Data\\DS.db", Why::ChangedSinceInstall},
                                  {"C:\\Tool\\Data\\Old.db", Why::ThereBeforeInstall}}));
    EXPECT_EQ(ReadRootFile("C:\\Tool\\Data\\Reparos.db"), "bytes and a new record");
    EXPECT_TRUE(Exists("C:\\Tool\\Data\\DS.db"));
    EXPECT_TRUE(result.keyRemoved);

    // An older setup's log, without stamps: a file of the user's edited
    // since the installation's programs were written stays, as does one a
    // later setup found there and left alone ("found" beside the older
    // entry); one as the setup left it, a program and a shortcut go.
    Installed({"C:\\Old\\old.exe", "C:\\Old\\Data\\Reparos.db", "C:\\Old\\Data\\DS.db", "C:\\Old\\Notes.rtf",
               "C:\\Old\\Data\\Versao.txt", "C:\\Old\\Old.LNK", "C:\\Old\\Data\\DS.db"});
    RegWriteString(4, kKey + "\\Files", "Stamp7", kFoundStamp);
    WriteRootFile("C:\\Old\\Data\\Reparos.db", "bytes and a new record");
    WriteRootFile("C:\\Old\\Notes.rtf", "{\\rtf1 my notes}");
    WriteRootFile("C:\\Old\\Old.LNK", "a shortcut written after the programs");
    const UninstallResult older = UninstallProduct("Tool");
    EXPECT_TRUE(older.keyRemoved);
    EXPECT_EQ(older.kept, (Items{{"C:\\Old\\Data\\Reparos.db", Why::ChangedSinceInstall},
                                 {"C:\\Old\\Data\\DS.db", Why::ThereBeforeInstall},
                                 {"C:\\Old\\Notes.rtf", Why::ChangedSinceInstall}}));
    EXPECT_EQ(older.removed, (std::vector<std::string>{"C:\\Old\\old.exe", "C:\\Old\\Data\\Versao.txt", "C:\\Old\\Old.LNK"}));
    EXPECT_EQ(ReadRootFile("C:\\Old\\Notes.rtf"), "{\\rtf1 my notes}");
}

TEST_F(Uninstaller, EmptyFoldersGoUpToTheSystemsOwn) {
    // The last log subkey the installer may write counts too.
    Installed({"C:\\Program Files\\Vendor\\Tool\\bin\\tool.exe", "C:\\WINDOWS\\Startmen\\Programs\\Tool\\Tool.LNK",
               "C:\\WINDOWS\\SYSTEM32\\TOOL.DLL"},
              "\\Files" + std::to_string(kUninstallFilesSubkeys - 1));
    const UninstallResult result = UninstallProduct("Tool");
    EXPECT_FALSE(Folder("C:\\Program Files\\Vendor"));
    EXPECT_FALSE(Folder("C:\\WINDOWS\\Startmen\\Programs\\Tool"));
    for (const char* kept : {"C:\\Program Files", "C:\\WINDOWS\\Startmen\\Programs", "C:\\WINDOWS\\SYSTEM32"})
        EXPECT_TRUE(Folder(kept)) << kept;
    EXPECT_EQ(result.removed.size(), 3u + 3u + 1u);  // files, Vendor's three folders, the menu folder
    {
        // A run stopped once it removed the innermost folder: started again, it takes the parents.
        platform::TempRootDir other;
        platform::ScopedSystemRoot here(other.Path());
        Installed({"C:\\Program Files\\Vendor\\Tool\\bin\\tool.exe"});
        const auto atTool = [](const std::string& path) { return path == "C:\\Program Files\\Vendor\\Tool"; };
        ASSERT_EQ(platform::testing::RunEndedAt(platform::HostCall::Remove, 1, [] { UninstallProduct("Tool"); }, atTool),
                  StepEnd::Ended);
        EXPECT_FALSE(Folder("C:\\Program Files\\Vendor\\Tool\\bin"));
        EXPECT_TRUE(UninstallProduct("Tool").failed.empty());
        EXPECT_FALSE(Folder("C:\\Program Files\\Vendor"));
        EXPECT_TRUE(Folder("C:\\Program Files"));
    }
}

TEST_F(Uninstaller, SharedLibrariesGoWithTheirLastUser) {
    Installed({"C:\\Common\\SHARED.DLL", "C:\\Common\\ALONE.DLL"}, "\\ActiveX");
    RegWriteString(4, kKey + "\\ActiveX", "File1", "C:\\Common\\SHARED.DLL;0");
    // Installed twice by this product, logged in two spellings: each entry counts once.
    Installed({"C:\\Common\\Twice.dll", "C:\\COMMON\\TWICE.DLL"});
    RegWriteInteger(4, kShared, "C:\\Common\\SHARED.DLL", 2);
    RegWriteInteger(4, kShared, "C:\\Common\\ALONE.DLL", 1);
    RegWriteInteger(4, kShared, "C:\\Common\\Twice.dll", 2);
    UninstallResult result = UninstallProduct("Tool");
    EXPECT_TRUE(Exists("C:\\Common\\SHARED.DLL"));
    EXPECT_FALSE(Exists("C:\\Common\\ALONE.DLL"));
    EXPECT_FALSE(Exists("C:\\Common\\Twice.dll"));
    EXPECT_EQ(RegReadInteger(4, kShared, "C:\\Common\\SHARED.DLL", -1), 1);
    EXPECT_EQ(RegReadInteger(4, kShared, "C:\\Common\\ALONE.DLL", -1), -1);
    EXPECT_EQ(RegReadInteger(4, kShared, "C:\\Common\\Twice.dll", -1), -1);
    EXPECT_EQ(result.kept, (Items{{"C:\\Common\\SHARED.DLL", Why::Shared}}));
}

TEST_F(Uninstaller, AFileInUseKeepsTheKeyForTheNextRun) {
    Installed({"C:\\Tool\\a.exe", "C:\\Tool\\b.dll", "C:\\Tool\\c.txt", "C:\\Common\\SHARED.DLL"});
    RegWriteInteger(4, kShared, "C:\\Common\\SHARED.DLL", 3);
    root.Root().Facts().SetInUse("C:\\Tool\\b.dll", true);
    UninstallResult result = UninstallProduct("Tool");
    EXPECT_EQ(result.failed, (Items{{"C:\\Tool\\b.dll", Why::InUse}}));
    EXPECT_FALSE(result.keyRemoved);
    EXPECT_FALSE(Exists("C:\\Tool\\a.exe"));
    EXPECT_EQ(RegReadInteger(4, kShared, "C:\\Common\\SHARED.DLL", -1), 2);
    root.Root().Facts().SetInUse("C:\\Tool\\b.dll", false);
    result = UninstallProduct("Tool");
    EXPECT_EQ(result.removed, (std::vector<std::string>{"C:\\Tool\\b.dll", "C:\\Tool"}));
    EXPECT_TRUE(result.keyRemoved);
    // The second run counted the shared library down no further.
    EXPECT_EQ(RegReadInteger(4, kShared, "C:\\Common\\SHARED.DLL", -1), 2);

    // What a stopped extraction left beside a file goes with it; one a
    // running program holds stays, and so does its file, both looked for
    // again by the next run.
    Installed({"C:\\Tool\\a.exe"});
    const std::string part = "C:\\Tool\\.a.exe.99999999-0.part";  // a writer long gone
    WriteRootFile(part, "half a program");
    {
        HeldOpen reader(part);
        ASSERT_TRUE(reader.Held());
        result = UninstallProduct("Tool");
        EXPECT_EQ(result.failed, (Items{{part, Why::InUse}}));
        EXPECT_TRUE(Exists("C:\\Tool\\a.exe"));
    }
    result = UninstallProduct("Tool");
    EXPECT_TRUE(result.keyRemoved);
    EXPECT_EQ(result.removed, (std::vector<std::string>{part, "C:\\Tool\\a.exe", "C:\\Tool"}));

    // A library counted off as its last user's but in use keeps its note: the
    // next run removes it. The running uninstaller, whatever its name, stays
    // while the key does.
    Installed({"C:\\Common\\LAST.DLL", "C:\\Tool\\Remover.exe"});
    RegWriteInteger(4, kShared, "C:\\Common\\LAST.DLL", 1);
    root.Root().Facts().SetInUse("C:\\Common\\LAST.DLL", true);
    result = UninstallProduct("Tool", "C:\\Tool\\Remover.exe");
    EXPECT_EQ(result.failed, (Items{{"C:\\Common\\LAST.DLL", Why::InUse}}));
    EXPECT_EQ(RegReadInteger(4, kShared, "C:\\Common\\LAST.DLL", -1), -1);
    EXPECT_TRUE(Exists("C:\\Tool\\Remover.exe"));
    root.Root().Facts().SetInUse("C:\\Common\\LAST.DLL", false);
    result = UninstallProduct("Tool", "C:\\Tool\\Remover.exe");
    EXPECT_TRUE(result.keyRemoved);
    EXPECT_EQ(result.removed, (std::vector<std::string>{"C:\\Common\\LAST.DLL", "C:\\Tool\\Remover.exe", "C:\\Tool"}));

    // An older uninstaller noted the counts it lowered and kept their
    // entries: they are not counted off again.
    Installed({"C:\\Common\\SHARED.DLL", "C:\\Common\\LAST.DLL"});
    RegWriteString(4, kKey + "\\Released", "C:\\COMMON\\SHARED.DLL", "shared");
    RegWriteString(4, kKey + "\\Released", "C:\\COMMON\\LAST.DLL", "last");
    result = UninstallProduct("Tool");
    EXPECT_TRUE(result.keyRemoved);
    EXPECT_EQ(result.kept, (Items{{"C:\\Common\\SHARED.DLL", Why::Shared}}));
    EXPECT_EQ(RegReadInteger(4, kShared, "C:\\Common\\SHARED.DLL", -1), 2);
    EXPECT_FALSE(Exists("C:\\Common\\LAST.DLL"));
}

// An uninstall killed at any of its registry saves and started again leaves
// the root exactly as one run would: the other product's files, their counts
// and the engine's use count lowered once. The other product's uninstall
// then takes the engine, its registration and its unchanged configuration.
TEST_F(Uninstaller, AKilledUninstallStartedAgainCountsEverythingOffOnce) {
    std::string once, none;
    {
        platform::TempRootDir other;
        platform::ScopedSystemRoot here(other.Path());
        TwoProductsShareTheEngine();
        const UninstallResult result = UninstallProduct("Tool");
        EXPECT_TRUE(result.keyRemoved);
        EXPECT_TRUE(result.failed.empty()) << ::testing::PrintToString(result.failed);
        once = RootText(other.Path());
        for (const std::string& file : kEngineFiles) {
            EXPECT_EQ(ReadRootFile(file), "bytes of " + file);
            EXPECT_EQ(RegReadInteger(4, kShared, file, -1), 1) << file;
        }
        EXPECT_EQ(RegReadString(4, kEngine, "UseCount", ""), "1");
        EXPECT_FALSE(Exists("C:\\Tool\\tool.exe"));

        const UninstallResult last = UninstallProduct("Other");
        for (const std::string& file : kEngineFiles) EXPECT_FALSE(Exists(file)) << file;
        EXPECT_FALSE(Exists("C:\\BDE\\IDAPI32.CFG"));
        EXPECT_FALSE(platform::Registry().KeyExists(platform::RegRoot::LocalMachine, kEngine.substr(1)));
        EXPECT_FALSE(platform::Registry().KeyExists(platform::RegRoot::LocalMachine, kShared.substr(1)));
        none = RootText(other.Path());
    }
    {
        // The last user's run killed once the engine's registration went,
        // before its configuration: started again, it takes the configuration.
        platform::TempRootDir other;
        platform::ScopedSystemRoot here(other.Path());
        TwoProductsShareTheEngine();
        UninstallProduct("Tool");
        const auto atConfig = [](const std::string& path) { return path == "C:\\BDE\\IDAPI32.CFG"; };
        ASSERT_EQ(platform::testing::RunEndedAt(platform::HostCall::Remove, 1, [] { UninstallProduct("Other"); }, atConfig),
                  StepEnd::Ended);
        EXPECT_FALSE(platform::Registry().KeyExists(platform::RegRoot::LocalMachine, kEngine.substr(1)));
        EXPECT_TRUE(UninstallProduct("Other").failed.empty());
        EXPECT_EQ(RootText(other.Path()), none);
    }
    int kills = 0;
    for (int n = 1;; ++n) {
        platform::TempRootDir other;
        platform::ScopedSystemRoot here(other.Path());
        TwoProductsShareTheEngine();
        const StepEnd end = RunEndedAtSave(n, [] { UninstallProduct("Tool"); });
        if (end == StepEnd::Finished) break;  // no save left to be killed at
        ASSERT_EQ(end, StepEnd::Ended);
        ++kills;
        ExpectFinishableFromTheInstallation("Tool", "killed at save " + std::to_string(n));
        const UninstallResult rerun = UninstallProduct("Tool");
        EXPECT_TRUE(rerun.keyRemoved) << "killed at save " << n;
        EXPECT_EQ(RootText(other.Path()), once) << "killed at save " << n;
    }
    EXPECT_GE(kills, 5);
}

// The product alone, its uninstall killed at any save. Then either the user
// installs it again and another product installs the engine too, or only
// the other product installs the engine; then the product's uninstall runs
// again: the other product's engine files stay, each counted once, as if
// the first uninstall had never run; its own uninstall then takes
// everything. Notes of the killed run say "last user" of files that counts
// hold again: they are not trusted.
TEST_F(Uninstaller, AKilledUninstallThenAReinstallOrAnotherProductLeaveTheOthersFilesCounted) {
    struct Sequence {
        bool reinstall;
        std::string afterTool, afterOther;
        bool afterKey = false;  // stopped once the key went: nothing left to reinstall over
    };
    auto run = [](Sequence& sequence, const std::function<void()>& killedRun, const std::filesystem::path& root) {
        InstallProduct("Tool");
        killedRun();
        if (!platform::Registry().KeyExists(platform::RegRoot::LocalMachine, kKey.substr(1))) {
            // Stopped after the key: the installed uninstaller, named, finishes.
            if (LeftAfterKey("Tool")) {
                const UninstallResult rest = UninstallProduct("Tool");
                EXPECT_TRUE(rest.failed.empty()) << ::testing::PrintToString(rest.failed);
            }
            EXPECT_FALSE(LeftAfterKey("Tool"));
            EXPECT_FALSE(platform::Files().DirectoryExists("C:\\Tool"));
            sequence.afterKey = true;
            return;
        }
        if (sequence.reinstall) InstallProduct("Tool");
        InstallProduct("Other");
        const UninstallResult tool = UninstallProduct("Tool");
        EXPECT_TRUE(tool.keyRemoved);
        EXPECT_TRUE(tool.failed.empty()) << ::testing::PrintToString(tool.failed);
        sequence.afterTool = RootText(root);
        const UninstallResult other = UninstallProduct("Other");
        EXPECT_TRUE(other.keyRemoved);
        sequence.afterOther = RootText(root);
    };
    for (const bool reinstall : {true, false}) {
        Sequence expected{reinstall, {}, {}};
        {
            platform::TempRootDir clean;
            platform::ScopedSystemRoot here(clean.Path());
            run(expected, [] {}, clean.Path());
        }
        ASSERT_NE(expected.afterTool.find("\"C:\\\\BDE\\\\IDPDX32.DLL\"=dword:00000001"), std::string::npos)
            << expected.afterTool;
        ASSERT_NE(expected.afterTool.find("drive_c/BDE/IDPDX32.DLL = bytes of C:\\BDE\\IDPDX32.DLL"), std::string::npos);
        ASSERT_NE(expected.afterTool.find("drive_c/Other/Uninstall.exe = "), std::string::npos);
        ASSERT_EQ(expected.afterOther.find("drive_c/BDE/"), std::string::npos) << expected.afterOther;
        ASSERT_EQ(expected.afterOther.find("Uninstall\\Other"), std::string::npos) << expected.afterOther;

        int kills = 0;
        for (int n = 1;; ++n) {
            const std::string when = (reinstall ? "reinstalled, " : "") + std::string("killed at save ") + std::to_string(n);
            platform::TempRootDir other;
            platform::ScopedSystemRoot here(other.Path());
            bool finished = false;
            Sequence sequence{reinstall, {}, {}};
            run(sequence,
                [&] {
                    const StepEnd end = RunEndedAtSave(n, [] { UninstallProduct("Tool"); });
                    finished = end == StepEnd::Finished;
                    if (!finished) {
                        ASSERT_EQ(end, StepEnd::Ended);
                        ExpectFinishableFromTheInstallation("Tool", when);
                    }
                },
                other.Path());
            if (finished) break;
            ++kills;
            if (sequence.afterKey) continue;
            EXPECT_EQ(sequence.afterTool, expected.afterTool) << when;
            EXPECT_EQ(sequence.afterOther, expected.afterOther) << when;
        }
        EXPECT_GE(kills, 5);
    }
}

// A full disk: nothing the registry had to record is recorded, so no shared
// file goes, every entry stays for a later run, and the run is no good one.
// The engine configuration the user changed stays when the engine goes.
TEST_F(Uninstaller, WritesThatFailLeaveTheSharedFilesAndTheLogForTheNextRun) {
    TwoProductsShareTheEngine();
    // The other product gone already.
    RegDeleteKeyTree(4, kOther);
    RegWriteString(4, kEngine, "UseCount", "1");
    for (const std::string& file : kEngineFiles) RegWriteInteger(4, kShared, file, 1);
    const std::string before = ExportRegistry();
    FailRegistryWritesAt("");
    UninstallResult result = UninstallProduct("Tool");
    EXPECT_FALSE(result.keyRemoved);
    Items failed;
    for (const std::string& file : kEngineFiles) failed.push_back({file, Why::CountNotLowered});
    failed.push_back({"", Why::EngineCountNotLowered});
    failed.push_back({kKey, Why::LogNotWritten});
    EXPECT_EQ(result.failed, failed);
    for (const std::string& file : kEngineFiles) EXPECT_EQ(ReadRootFile(file), "bytes of " + file);
    EXPECT_TRUE(Exists("C:\\BDE\\IDAPI32.CFG"));
    EXPECT_FALSE(Exists("C:\\Tool\\tool.exe"));  // no count: nothing to record
    EXPECT_EQ(ExportRegistry(), before);
    ExpectFinishableFromTheInstallation("Tool", "on a full disk");
    EXPECT_TRUE(Exists(UninstallerOf("Tool")));

    ClearRegistryFailures();
    WriteRootFile("C:\\BDE\\IDAPI32.CFG", "[Databases\\MINE\\DB INFO]\r\nPATH=C:\\Mine\r\n");
    result = UninstallProduct("Tool");
    EXPECT_TRUE(result.keyRemoved);
    for (const std::string& file : kEngineFiles) EXPECT_FALSE(Exists(file)) << file;
    EXPECT_EQ(ReadRootFile("C:\\BDE\\IDAPI32.CFG"), "[Databases\\MINE\\DB INFO]\r\nPATH=C:\\Mine\r\n");
    EXPECT_NE(std::find(result.kept.begin(), result.kept.end(), UninstallItem{"C:\\BDE\\IDAPI32.CFG", Why::ChangedSinceInstall}),
              result.kept.end());
    EXPECT_EQ(RegReadString(4, kEngine, "DLLPATH", "gone"), "gone");

    // Only the shared count cannot be written, for a library the user has
    // changed since: the log left for the next run keeps the stamp the
    // install recorded, so that run keeps the user's file.
    const std::string library = "C:\\Common\\SHARED.DLL";
    Installed({library});
    RegWriteString(4, kKey + "\\Files", "Stamp1", FileStamp(library));
    RegWriteInteger(4, kShared, library, 1);
    WriteRootFile(library, "the user's own build");
    FailRegistryWritesAt(kShared.substr(1));
    result = UninstallProduct("Tool");
    EXPECT_EQ(result.failed, (Items{{library, Why::CountNotLowered}}));
    EXPECT_FALSE(result.keyRemoved);
    ClearRegistryFailures();
    result = UninstallProduct("Tool");
    EXPECT_TRUE(result.keyRemoved);
    EXPECT_EQ(result.kept, (Items{{library, Why::ChangedSinceInstall}}));
    EXPECT_EQ(ReadRootFile(library), "the user's own build");
    EXPECT_EQ(RegReadInteger(4, kShared, library, -1), -1);
}

// A file the host will not let go, at any removal of a run: whenever the key
// stays, the uninstaller it names and the shortcut are there, and starting
// it again finishes the work as one run would have.
TEST_F(Uninstaller, AFailedRemovalKeepsTheUninstallerAndShortcutsForTheNextRun) {
    std::string once;
    std::size_t removals = 0;
    {
        platform::TempRootDir clean;
        platform::ScopedSystemRoot here(clean.Path());
        TwoProductsShareTheEngine();
        const UninstallResult result = UninstallProduct("Tool");
        ASSERT_TRUE(result.keyRemoved);
        once = RootText(clean.Path());
        removals = result.removed.size();
        // The shortcut and the uninstaller went last, after everything else.
        ASSERT_GE(removals, 4u);
        EXPECT_EQ(result.removed[removals - 4], LinkOf("Tool"));
        EXPECT_EQ(result.removed[removals - 3], UninstallerOf("Tool"));
    }
    int stopped = 0;
    for (std::size_t n = 1; n <= removals; ++n) {
        platform::TempRootDir other;
        platform::ScopedSystemRoot here(other.Path());
        TwoProductsShareTheEngine();
        UninstallResult result;
        {
            platform::ScopedHostFault busy(platform::HostCall::Remove, static_cast<int>(n), EBUSY);
            result = UninstallProduct("Tool");
        }
        for (const UninstallItem& item : result.failed) EXPECT_EQ(item.reason, Why::NotRemoved) << item.path;
        if (result.keyRemoved) {
            // A folder, or a file after the key: the note of what is left lets the next run finish.
            if (result.failed.empty()) continue;
            ++stopped;
            EXPECT_TRUE(LeftAfterKey("Tool")) << "removal " << n;
            const UninstallResult rest = UninstallProduct("Tool");
            EXPECT_TRUE(rest.failed.empty()) << "removal " << n;
            EXPECT_EQ(RootText(other.Path()), once) << "removal " << n;
            continue;
        }
        ++stopped;
        EXPECT_EQ(result.failed.size(), 1u) << "removal " << n;
        ExpectFinishableFromTheInstallation("Tool", "removal " + std::to_string(n) + " failed");
        const UninstallResult rerun = UninstallProduct("Tool");
        EXPECT_TRUE(rerun.keyRemoved) << "removal " << n;
        EXPECT_EQ(RootText(other.Path()), once) << "removal " << n;
    }
    EXPECT_GE(stopped, 2);
}

// An uninstall stopped after its key, at the removal of its uninstaller:
// the next run takes what its note lists as the first run left it, but not
// an uninstaller that changed since (another program put there).
TEST_F(Uninstaller, WhatIsLeftAfterTheKeyGoesUnlessItChangedSince) {
    InstallProduct("Tool");
    const auto stoppedAt = [](const std::string& path) { return path == UninstallerOf("Tool"); };
    EXPECT_EQ(platform::testing::RunEndedAt(platform::HostCall::Remove, 1, [] { UninstallProduct("Tool"); }, stoppedAt),
              StepEnd::Ended);
    EXPECT_TRUE(LeftAfterKey("Tool"));
    EXPECT_FALSE(Exists(LinkOf("Tool")));
    WriteRootFile(UninstallerOf("Tool"), "another program now");
    const UninstallResult rest = UninstallProduct("Tool");
    EXPECT_TRUE(rest.failed.empty()) << ::testing::PrintToString(rest.failed);
    EXPECT_EQ(rest.kept, (Items{{UninstallerOf("Tool"), Why::ChangedSinceInstall}}));
    EXPECT_EQ(ReadRootFile(UninstallerOf("Tool")), "another program now");
    EXPECT_FALSE(LeftAfterKey("Tool"));
    EXPECT_FALSE(Folder("C:\\WINDOWS\\Startmen\\Programs\\Tool"));
}

// A running program of the root holds files: its executable runs, and its
// table is open in a read transaction. Windows would not let them go: the
// uninstall keeps them, names them and does not end as a good run; the
// record the program posts afterwards is in its table; once the program has
// ended, the installed uninstaller finishes.
TEST_F(Uninstaller, FilesARunningProgramHoldsStayInUseAndItsRecordIsKept) {
    const auto uninstaller = platform::ReadWholeFile(std::filesystem::path(VOREL_BIN_DIR) / "uninstall");
    const auto program = platform::ReadWholeFile("/bin/cat");
    ASSERT_TRUE(uninstaller && program);
    auto& files = platform::Files();
    const std::string table = "C:\\Tool\\Data\\Reparos.db";
    WriteRootFile("C:\\Tool\\voreled.exe", *program);
    WriteRootFile("C:\\Tool\\Uninstall.exe", *uninstaller);
    files.ForceDirectories("C:\\Tool\\Data");
    const std::string tablePath = files.HostPath(table).string();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(tablePath.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE Reparos(Cliente TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    for (const std::string& file : {std::string("C:\\Tool\\voreled.exe"), table, std::string("C:\\Tool\\Uninstall.exe")}) {
        ASSERT_TRUE(file == table || files.MarkExecutable(file));
        ASSERT_TRUE(AddUninstallFile(kKey, file, FileStamp(file)));
    }
    RegWriteString(4, kKey, "UninstallString", "C:\\Tool\\Uninstall.exe Tool");

    // The program, started from the root: a line it echoes says it runs.
    int toProgram[2], fromProgram[2];
    ASSERT_EQ(::pipe(toProgram), 0);
    ASSERT_EQ(::pipe(fromProgram), 0);
    const std::string programPath = files.HostPath("C:\\Tool\\voreled.exe").string();
    const pid_t running = ::fork();
    ASSERT_GE(running, 0);
    if (running == 0) {
        ::dup2(toProgram[0], 0);
        ::dup2(fromProgram[1], 1);
        for (int fd : {toProgram[0], toProgram[1], fromProgram[0], fromProgram[1]}) ::close(fd);
        ::execl(programPath.c_str(), "voreled.exe", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(toProgram[0]);
    ::close(fromProgram[1]);
    ASSERT_EQ(::write(toProgram[1], "x", 1), 1);
    char echoed = 0;
    ASSERT_EQ(::read(fromProgram[0], &echoed, 1), 1);

    // The table, read in a transaction by another process until told to
    // post; the same process keeps a file of its session open deep in the
    // work folder.
    const std::string session = "C:\\Tool\\Data\\temp\\session\\deep\\lock.tmp";
    WriteRootFile(session, "the running program's");
    WriteRootFile("C:\\Tool\\Data\\temp\\session\\old.tmp", "left by an earlier run");
    const std::string sessionPath = files.HostPath(session).string();
    int ready[2], post[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(post), 0);
    const pid_t editor = ::fork();
    ASSERT_GE(editor, 0);
    if (editor == 0) {
        sqlite3* db = nullptr;
        const int held = ::open(sessionPath.c_str(), O_RDONLY);
        if (held < 0 || sqlite3_open(tablePath.c_str(), &db) != SQLITE_OK ||
            sqlite3_exec(db, "BEGIN; SELECT count(*) FROM Reparos", nullptr, nullptr, nullptr) != SQLITE_OK)
            ::_exit(3);
        char go = 0;
        if (::write(ready[1], "r", 1) != 1 || ::read(post[0], &go, 1) != 1) ::_exit(4);
        const bool posted = sqlite3_exec(db, "COMMIT; INSERT INTO Reparos VALUES('Ana Souza')", nullptr, nullptr,
                                         nullptr) == SQLITE_OK;
        sqlite3_close(db);
        ::_exit(posted ? 0 : 5);
    }
    char mark = 0;
    ASSERT_EQ(::read(ready[0], &mark, 1), 1);

    const std::filesystem::path installed = files.HostPath("C:\\Tool\\Uninstall.exe");
    EXPECT_EQ(Run(installed, ""), 1) << output;
    for (const std::string& line : {std::string("uninstall: could not remove C:\\Tool\\voreled.exe (in use)\n"),
                                   "uninstall: could not remove " + table + " (in use)\n",
                                   "uninstall: could not remove " + session + " (in use)\n",
                                   std::string("uninstall: Tool stays registered until everything is removed\n")})
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    EXPECT_TRUE(Exists("C:\\Tool\\voreled.exe"));
    EXPECT_TRUE(Exists("C:\\Tool\\Uninstall.exe"));
    EXPECT_TRUE(Exists(session));  // asked without throwing: the children must still be ended
    EXPECT_FALSE(Exists("C:\\Tool\\Data\\temp\\session\\old.tmp"));
    EXPECT_EQ(RegReadString(4, kKey, "UninstallString", ""), "C:\\Tool\\Uninstall.exe Tool");

    ASSERT_EQ(::write(post[1], "p", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(editor, &status, 0), editor);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::close(toProgram[1]);
    ASSERT_EQ(::waitpid(running, &status, 0), running);
    for (int fd : {fromProgram[0], ready[0], ready[1], post[0], post[1]}) ::close(fd);

    EXPECT_EQ(Run(installed, ""), 0) << output;
    EXPECT_NE(output.find("kept " + table + " (changed since it was installed)\n"), std::string::npos) << output;
    EXPECT_FALSE(Exists("C:\\Tool\\voreled.exe"));
    EXPECT_FALSE(Exists("C:\\Tool\\Uninstall.exe"));
    EXPECT_FALSE(Exists("C:\\Tool\\Data\\temp"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(tablePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT Cliente FROM Reparos", -1, &query, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, 0))), "Ana Souza");
    sqlite3_finalize(query);
    sqlite3_close(db);
}

// A merge of the engine's configuration stopped midway left the template
// copy the install wrote (and the merge changed) and the install library's
// unfinished copy beside the configuration, each noted before it was made:
// both go with the product's use of the engine, by their notes, and the
// notes with them. The user's own copies, whatever they are named, stay, as
// does a configuration file of the template's name that was there before
// the install. A noted copy another setup holds open as it merges stays,
// named as in use, and the product's use of the engine with it: the next
// run takes both.
TEST_F(Uninstaller, WhatAKilledConfigurationMergeLeftGoesByItsNotesWithTheProduct) {
    InstallProduct("Tool");
    const std::string found = "C:\\BDE\\IDAPI32.CNF", copy = "C:\\BDE\\IDAPINEW.CNF";
    WriteRootFile(found, "[the user's aliases]\r\n", kShipped);
    ASSERT_TRUE(AddUninstallFile(kKey, found, kFoundStamp));
    WriteRootFile(copy, "[template]\r\n", kShipped);
    RegWriteString(4, kKey + "\\Merging", copy, "");
    ASSERT_TRUE(AddUninstallFile(kKey, copy, FileStamp(copy)));
    WriteRootFile(copy, "[template]\r\nLANGUAGE=0009\r\n");
    // An older install noted its template copy in another place.
    const std::string older = "C:\\BDE\\IDAPINEW1.CNF";
    WriteRootFile(older, "[template]\r\n");
    RegWriteString(4, kKey + "\\BDE", "MergeTemplate", older);
    const std::string unfinished = "C:\\BDE\\IDAPI32.CFG.k3xq9z", merging = "C:\\BDE\\IDAPI32.CFG.m0v1n2";
    for (const std::string& path : {unfinished, merging}) {
        WriteRootFile(path, "half a merge");
        RegWriteString(4, kEngine + "\\Rewriting", path, "C:\\BDE\\IDAPI32.CFG");
    }
    // A noted file the engine runs on since, registered by its short name, is no leftover.
    const std::string adopted = "C:\\Engine Settings\\Configuration.cfg";
    WriteRootFile(adopted, kConfigText, kShipped);
    RegWriteString(4, kKey + "\\Merging", adopted, "");
    RegWriteString(4, kEngine, "CONFIGFILE01", *platform::Files().ShortPathName(adopted));
    RegWriteString(4, kEngine, "ConfigStamp", FileStamp(adopted));
    ASSERT_NE(RegReadString(4, kEngine, "CONFIGFILE01", ""), adopted);
    const std::vector<std::string> users = {"IDAPI32.CFG.MyCopy", "IDAPI32.CFG.Backup", "IDAPI32.CFG.old001",
                                            "idapi32.cfg.bak123", "IDAPI32.CFG.Copia1", "IDAPI32.CFG.a1B2c3"};
    for (const std::string& name : users) WriteRootFile("C:\\BDE\\" + name, "the user's copy " + name);
    {
        HeldOpen setup(merging);
        ASSERT_TRUE(setup.Held());
        const UninstallResult result = UninstallProduct("Tool");
        EXPECT_FALSE(result.keyRemoved);
        EXPECT_EQ(result.failed, (Items{{merging, Why::InUse}}));
        EXPECT_TRUE(Exists(merging));
        EXPECT_TRUE(Exists(adopted));
        EXPECT_FALSE(Exists(copy));
        EXPECT_FALSE(Exists(older));
        EXPECT_FALSE(Exists(unfinished));
        EXPECT_EQ(RegReadString(4, kEngine, "UseCount", ""), "1");
        EXPECT_EQ(RegReadString(4, kEngine + "\\Rewriting", merging, "<none>"), "C:\\BDE\\IDAPI32.CFG");
        EXPECT_EQ(RegReadString(4, kEngine + "\\Rewriting", unfinished, "<none>"), "<none>");
        ExpectFinishableFromTheInstallation("Tool", "a noted copy held");
    }
    const UninstallResult result = UninstallProduct("Tool");
    EXPECT_TRUE(result.keyRemoved);
    EXPECT_TRUE(result.failed.empty()) << ::testing::PrintToString(result.failed);
    EXPECT_FALSE(Exists(merging));
    EXPECT_TRUE(Exists("C:\\BDE\\IDAPI32.CFG"));  // the engine ran on another configuration
    EXPECT_FALSE(Exists(adopted));  // the last user's configuration went with the engine
    EXPECT_FALSE(platform::Registry().KeyExists(platform::RegRoot::LocalMachine, kEngine.substr(1)));
    EXPECT_EQ(ReadRootFile(found), "[the user's aliases]\r\n");
    for (const std::string& name : users) EXPECT_EQ(ReadRootFile("C:\\BDE\\" + name), "the user's copy " + name);
    EXPECT_EQ(platform::Files().FindFiles("C:\\BDE").size(), users.size() + 2);
}

// The engine's count is taken off once even when a file in use keeps the
// product's key for another run; an unreadable count keeps the engine.
TEST_F(Uninstaller, TheEngineIsCountedOffOnceAndStaysWhenItsCountCannotBeRead) {
    TwoProductsShareTheEngine();
    RegWriteString(4, kEngine, "UseCount", "3");
    root.Root().Facts().SetInUse("C:\\Tool\\tool.exe", true);
    EXPECT_FALSE(UninstallProduct("Tool").keyRemoved);
    EXPECT_EQ(RegReadString(4, kEngine, "UseCount", ""), "2");
    root.Root().Facts().SetInUse("C:\\Tool\\tool.exe", false);
    EXPECT_TRUE(UninstallProduct("Tool").keyRemoved);
    EXPECT_EQ(RegReadString(4, kEngine, "UseCount", ""), "2");

    RegWriteString(4, kEngine, "UseCount", "two");
    const UninstallResult result = UninstallProduct("Other");
    EXPECT_EQ(RegReadString(4, kEngine, "DLLPATH", ""), "C:\\BDE");
    EXPECT_EQ(RegReadString(4, kEngine, "UseCount", ""), "two");
    EXPECT_TRUE(Exists("C:\\BDE\\IDAPI32.CFG"));
    EXPECT_NE(std::find(result.kept.begin(), result.kept.end(), UninstallItem{"", Why::EngineCountUnreadable}),
              result.kept.end());
}

TEST_F(Uninstaller, NamesThatAreNoProduct) {
    Installed({"C:\\Tool\\a.exe"});
    EXPECT_EQ(ErrorOf([] { UninstallProduct("Other"); }), "No uninstall information was found for Other");
    EXPECT_EQ(ErrorOf([] { UninstallProduct("   "); }), "\"   \" is not the name of an installed product");
    EXPECT_EQ(ErrorOf([] { UninstallProduct("Tool\\..\\Tool"); }),
              "\"Tool\\..\\Tool\" is not the name of an installed product");
    EXPECT_TRUE(Exists("C:\\Tool\\a.exe"));
    EXPECT_EQ(FindProductListing("c:\\tool\\A.EXE"), "Tool");
    EXPECT_EQ(FindProductListing("C:\\Tool\\b.exe"), "");

    // A hive damaged at its tail is named with its line; nothing is removed.
    const std::filesystem::path hive = dir.Path() / "HKLM.reg";
    const std::string damaged = platform::ReadWholeFile(hive).value() + "\"Tail\"=\"no closing quote\r\n";
    platform::WriteFileAtomically(hive, damaged);
    const int line = static_cast<int>(std::count(damaged.begin(), damaged.end(), '\n'));
    const std::string why = "The registry file " + hive.string() + " cannot be read: line " + std::to_string(line) +
                            ": a quoted text is not closed";
    EXPECT_EQ(ErrorOf([] { UninstallProduct("Tool"); }), why);
    EXPECT_EQ(Run(VOREL_BIN_DIR "/uninstall", "Tool"), 1);
    EXPECT_EQ(output, "uninstall: " + why + "\n");
    EXPECT_TRUE(Exists("C:\\Tool\\a.exe"));
    EXPECT_EQ(platform::ReadWholeFile(hive).value(), damaged);
}

}  // namespace
}  // namespace installer
