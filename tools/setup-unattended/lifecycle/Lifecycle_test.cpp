// The product's life on one root: installed, worked with, installed again,
// uninstalled. Each step is checked on the whole root (its registry and
// files as sysroot-dump shows them) against the root before the first install.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>
#include <sys/wait.h>

#include "installer/registry/UninstallFiles.h"
#include "installer/uninstaller/Uninstaller.h"
#include "platform/core/hostio/HostFault.h"
#include "platform/core/hostio/HostIo.h"
#include "platform/core/runtime/PathCase.h"
#include "platform/core/runtime/Text.h"
#include "platform/tables/Table.h"
#include "platform/windows/registry/RegistryStore.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "platform/windows/sysroot/WinPath.h"
#include "testkit/files/TempDir.h"
#include "testkit/support/EndedAtSave.h"
#include "tools/setup-unattended/run/Unattended.h"
#include "tools/sysroot-dump/RootDump.h"

namespace {

namespace fs = std::filesystem;

const std::string kProduct = unattended::kProductDir;
constexpr auto kMachine = platform::RegRoot::LocalMachine;
const std::string kEngineDir = "C:\\Program Files\\Borland\\Common Files\\BDE";
const std::string kProductKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vorel Electronics";
// The folders an engine file leaves in a dump, outermost first.
const std::vector<std::string> kEngineFolders = {"C:\\Program Files\\Borland\\", "C:\\Program Files\\Borland\\Common Files\\",
                                                 kEngineDir + "\\"};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The root as sysroot-dump shows it (registry, then files), less the setup
// program's own bookkeeping: its records of builds and runs and its order logs.
std::string Dump(const fs::path& root) {
    bool damaged = false;
    const std::string dump = platform::DumpRegistry(root, damaged) + platform::DumpFiles(root);
    EXPECT_FALSE(damaged);
    std::string kept;
    bool record = false;  // within a key of the setup's records, up to the next key
    for (const std::string& line : Lines(dump)) {
        if (line.rfind("[", 0) == 0) record = line.find("\\SOFTWARE\\Tamsel") != std::string::npos;
        if (!record && line.rfind("C:\\WINDOWS\\Tmsl", 0) != 0) kept += line + "\n";
    }
    return kept;
}

// The lines of one dump that the other lacks.
std::vector<std::string> Beyond(const std::string& dump, const std::string& other) {
    const std::vector<std::string> theirs = Lines(other);
    std::vector<std::string> extra;
    for (const std::string& line : Lines(dump))
        if (std::find(theirs.begin(), theirs.end(), line) == theirs.end()) extra.push_back(line);
    return extra;
}

std::string Problems(const unattended::Outcome& o) {
    std::string text;
    for (const auto& p : o.problems) text += p + "\n";
    return text;
}

class Lifecycle : public ::testing::Test {
protected:
    // The distribution laid out and packed: the root before any install.
    void SetUp() override {
        options.startProgram = false;
        options.buildOnly = true;
        ASSERT_TRUE(unattended::RunUnattended(options).Good());
        options.buildOnly = false;
        // The start menu's folders and the machine's software key, as every
        // Windows has them.
        platform::ScopedSystemRoot here(dir.Path());
        platform::Files().ForceDirectories("C:\\WINDOWS\\Startmen\\Programs");
        platform::Registry().CreateKey(platform::RegRoot::LocalMachine, "SOFTWARE");
        before = Dump(dir.Path());
    }
    void Install() {
        // The distribution is staged anew each run: its sample tables are
        // written afresh, and the install library, still loaded from the last
        // run, is replaced by a new file instead of being written over.
        fs::remove_all(dir.Path() / "drive_c" / "build" / "voreled");
        for (const char* library : {"D:\\SETUP\\IDAPINST.DLL", "C:\\Arquivos de Programas\\Tamsel32\\Version40\\IDAPINST.DLL"}) {
            platform::ScopedSystemRoot here(dir.Path());
            fs::remove(platform::Files().HostPath(library));
        }
        last = unattended::RunUnattended(options);
        ASSERT_TRUE(last.Good()) << Problems(last);
    }
    // Runs the installed uninstaller; its exit status.
    int Uninstall(const std::string& product = "Vorel Electronics") {
        const fs::path program = platform::ScopedSystemRoot(dir.Path()).Root().Files().HostPath(kProduct + "\\Uninstall.exe");
        fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add);
        const fs::path out = dir.Path().parent_path() / (dir.Path().filename().string() + ".out");
        const std::string command = "VOREL_SYSROOT='" + dir.Path().string() + "' '" + program.string() + "' " +
                                    product + " > '" + out.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        output = platform::ReadWholeFile(out).value_or("");
        fs::remove(out);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Runs the setup-unattended program on the root, ended as a kill would
    // end it just before the file named is renamed into place, or at the
    // first registry save after it was; its exit status (9 when so ended).
    int InstallEndedAtRename(const std::string& name, bool after) {
        const std::string command = "'" + (fs::path(VOREL_BIN_DIR) / "setup-unattended").string() + "' '" +
                                    dir.Path().string() + "' " + (after ? "--end-after-rename " : "--end-at-rename ") +
                                    name + " > /dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Takes the stamps out of the product's log, as an older setup wrote it.
    void StripStamps() {
        platform::RegistryStore& registry = platform::Registry();
        for (const std::string& name : registry.ValueNames(kMachine, kProductKey + "\\Files"))
            if (platform::AsciiUpper(name).rfind("STAMP", 0) == 0) registry.DeleteValue(kMachine, kProductKey + "\\Files", name);
    }
    // The lines of the root's dump the root before the first install lacks; none the other way.
    std::vector<std::string> LeftOver() {
        const std::string after = Dump(dir.Path());
        EXPECT_EQ(Beyond(before, after), std::vector<std::string>{}) << after;
        return Beyond(after, before);
    }
    platform::SystemRoot& Root() { return scoped->Root(); }
    void Enter() { scoped.emplace(dir.Path()); }
    void Leave() { scoped.reset(); }
    // The repair table's records: "maker|equipment|model|defect".
    std::vector<std::string> Repairs() {
        platform::TTable table;
        table.DatabaseName = Root().Files().HostPath(kProduct + "\\Data").string();
        table.TableName = "Reparos.db";
        table.Open();
        std::vector<std::string> records;
        for (table.First(); !table.Eof(); table.Next())
            records.push_back(table.FieldByName("Fabricante").AsString() + "|" + table.FieldByName("Equipamento").AsString() +
                              "|" + table.FieldByName("Modelo").AsString() + "|" + table.FieldByName("Defeito").AsString());
        table.Close();
        return records;
    }
    void AddRepair() {
        platform::TTable table;
        table.DatabaseName = Root().Files().HostPath(kProduct + "\\Data").string();
        table.TableName = "Reparos.db";
        table.Open();
        table.Append();
        table.FieldByName("Fabricante").SetAsString("Semp");
        table.FieldByName("Equipamento").SetAsString("TV");
        table.FieldByName("Modelo").SetAsString("TS-2030");
        table.FieldByName("Defeito").SetAsString("No picture, sound ok");
        table.Post();
        table.Close();
    }

    platform::TempRootDir dir;
    unattended::Options options = unattended::DefaultOptions(dir.Path());
    std::optional<platform::ScopedSystemRoot> scoped;
    std::string before;
    std::string output;
    unattended::Outcome last;  // of the last Install()
};

TEST_F(Lifecycle, TheUsersWorkOutlivesAReinstallAndTheUninstallLeavesOnlyIt) {
    ASSERT_NO_FATAL_FAILURE(Install());
    Enter();
    AddRepair();
    const std::vector<std::string> repairs = Repairs();
    const std::string ini = kProduct + "\\vorel.ini";
    const fs::path iniHost = Root().Files().HostPath(ini);
    std::string settings = platform::ReadWholeFile(iniHost).value_or("");
    settings += "[Proxy]\r\nHost=proxy.shop.local\r\n";
    platform::WriteFileAtomically(iniHost, settings);
    // A shipped text edited in the program's editor, and the user's own
    // folders named like a scratch folder.
    const std::string text = kProduct + "\\Library\\testing_transistors.rtf";
    const std::string edited = "{\\rtf1\\ansi My notes on testing transistors.\\par}";
    platform::WriteFileAtomically(Root().Files().HostPath(text), edited);
    const std::vector<std::pair<std::string, std::string>> own = {
        {kProduct + "\\Library\\Temp\\trabalho.rtf", "{\\rtf1 trabalho}"},
        {kProduct + "\\Meus Temp\\temp\\orcamento.txt", "orcamento"}};
    for (const auto& [path, bytes] : own) {
        Root().Files().ForceDirectories(platform::ExtractFileDir(path));
        platform::WriteFileAtomically(Root().Files().HostPath(path), bytes);
    }
    Leave();

    // Installed again over it (the program started afterwards as a user would).
    options.startProgram = true;
    ASSERT_NO_FATAL_FAILURE(Install());
    // The end page names every file the user changed that the install kept.
    std::vector<std::string> kept = last.kept;
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{kProduct + "\\Data\\Reparos.db", text, ini}));
    Enter();
    EXPECT_EQ(Repairs(), repairs);
    EXPECT_NE(std::find(repairs.begin(), repairs.end(), "Semp|TV|TS-2030|No picture, sound ok"), repairs.end());
    EXPECT_EQ(platform::ReadWholeFile(iniHost), settings);
    EXPECT_EQ(platform::ReadWholeFile(Root().Files().HostPath(text)), edited);
    Leave();

    EXPECT_EQ(Uninstall(), 0) << output;
    for (const std::string& kept : {kProduct + "\\Data\\Reparos.db", ini})
        EXPECT_NE(output.find("kept " + kept + " (changed since it was installed)\n"), std::string::npos) << output;
    for (const auto& [path, bytes] : own)
        EXPECT_NE(output.find("kept " + path + " (made since it was installed)\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Vorel Electronics was removed\n"), std::string::npos) << output;

    // The root is as before the first install, but for the user's own work
    // and the folders that hold it; the engine went with the product.
    const std::string after = Dump(dir.Path());
    EXPECT_EQ(Beyond(before, after), std::vector<std::string>{}) << after;
    const std::vector<std::string> left = Beyond(after, before);
    ASSERT_EQ(left.size(), 12u) << ::testing::PrintToString(left);
    EXPECT_EQ(left[0], "C:\\Program Files\\VorelSoft\\");
    EXPECT_EQ(left[1], kProduct + "\\");
    EXPECT_EQ(left[2], kProduct + "\\Data\\");
    EXPECT_EQ(left[3].rfind(kProduct + "\\Data\\Reparos.db  ", 0), 0u);
    EXPECT_EQ(left[4], kProduct + "\\Library\\");
    EXPECT_EQ(left[5], kProduct + "\\Library\\Temp\\");
    EXPECT_EQ(left[7], text + "  " + std::to_string(edited.size()));
    EXPECT_EQ(left[11], kProduct + "\\vorel.ini  " + std::to_string(settings.size()));
    Enter();
    EXPECT_EQ(Repairs(), repairs);
    EXPECT_EQ(platform::ReadWholeFile(iniHost), settings);
    EXPECT_EQ(platform::ReadWholeFile(Root().Files().HostPath(text)), edited);
    for (const auto& [path, bytes] : own) EXPECT_EQ(platform::ReadWholeFile(Root().Files().HostPath(path)), bytes) << path;
}

// Another product that installed the same engine, as its setup leaves the
// registry: one more use of the engine and of each engine file, and its own
// log of them.
void AnotherProductUsesTheEngine(const std::string& name) {
    platform::RegistryStore& registry = platform::Registry();
    const std::string shared = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
    const std::string log = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name;
    registry.CreateKey(kMachine, log + "\\Files");
    registry.CreateKey(kMachine, log + "\\BDE");
    int n = 0;
    for (const std::string& file : registry.ValueNames(kMachine, shared)) {
        if (file.rfind(kEngineDir + "\\", 0) != 0) continue;
        registry.WriteInteger(kMachine, shared, file, *registry.ReadInteger(kMachine, shared, file) + 1);
        registry.WriteString(kMachine, log + "\\Files", "File" + std::to_string(++n), file);
    }
    ASSERT_GT(n, 10);
    registry.WriteString(kMachine, log + "\\Files", "Entries", std::to_string(n));
    registry.WriteString(kMachine, log + "\\BDE", "Entries", "1");
    const std::string engine = "Software\\Borland\\Database Engine";
    registry.WriteString(kMachine, engine, "UseCount",
                         std::to_string(std::stoi(*registry.ReadString(kMachine, engine, "UseCount")) + 1));
}

TEST_F(Lifecycle, TheEngineStaysWhileAnotherProductUsesItAndGoesWithTheLast) {
    ASSERT_NO_FATAL_FAILURE(Install());
    Enter();
    ASSERT_NO_FATAL_FAILURE(AnotherProductUsesTheEngine("Other Shop"));
    const std::string config = *platform::Registry().ReadString(platform::RegRoot::LocalMachine,
                                                                "Software\\Borland\\Database Engine", "CONFIGFILE01");
    Leave();

    EXPECT_EQ(Uninstall(), 0) << output;
    Enter();
    auto& files = Root().Files();
    EXPECT_FALSE(files.FileExists(kProduct + "\\voreled.exe"));
    for (const char* engineFile : {"IDAPI32.DLL", "IDPDX32.DLL", "USA.BLL"})
        EXPECT_TRUE(files.FileExists(kEngineDir + "\\" + engineFile)) << engineFile;
    EXPECT_TRUE(files.FileExists(config));
    platform::RegistryStore& registry = platform::Registry();
    const std::string engine = "Software\\Borland\\Database Engine";
    EXPECT_EQ(registry.ReadString(platform::RegRoot::LocalMachine, engine, "UseCount"), "1");
    EXPECT_TRUE(registry.ReadString(platform::RegRoot::LocalMachine, engine, "DLLPATH").has_value());
    EXPECT_TRUE(registry.ReadString(platform::RegRoot::LocalMachine, "Software\\Borland\\BLW32", "LOCALE_LIB1").has_value());
    // The program still finds its engine's library through DLLPATH.
    const std::string dllPath = *registry.ReadString(platform::RegRoot::LocalMachine, engine, "DLLPATH");
    EXPECT_TRUE(files.FileExists(dllPath.substr(0, dllPath.find(';')) + "\\IDAPI32.DLL"));
    Leave();

    // The other product's own uninstall takes the rest: the root is as before.
    const fs::path program = dir.Path() / "uninstall-copy";
    fs::copy_file(fs::path(VOREL_BIN_DIR) / "uninstall", program);
    const std::string command = "VOREL_SYSROOT='" + dir.Path().string() + "' '" + program.string() + "' Other Shop";
    EXPECT_EQ(std::system(command.c_str()), 0);
    fs::remove(program);
    const std::string after = Dump(dir.Path());
    EXPECT_EQ(Beyond(before, after), std::vector<std::string>{}) << after;
    EXPECT_EQ(Beyond(after, before), std::vector<std::string>{}) << after;
}

// An engine another product registered, whose count no number holds and
// whose configuration is named like the template: the install merges into
// that file and counts the other user; the uninstall leaves the engine, its
// file found there and the user's alias.
TEST_F(Lifecycle, AnEngineRegisteredBeforeKeepsItsConfigurationAndStaysAfterTheUninstall) {
    const std::string engine = "Software\\Borland\\Database Engine";
    const std::string config = "C:\\BDE\\IDAPI32.CNF";
    const std::string alias = "[Databases\\SHOP\\DB INFO]\r\nTYPE=STANDARD\r\nPATH=C:\\Shop\r\n";
    Enter();
    platform::RegistryStore& registry = platform::Registry();
    registry.CreateKey(kMachine, engine);
    registry.WriteString(kMachine, engine, "DLLPATH", "C:\\BDE");
    registry.WriteString(kMachine, engine, "CONFIGFILE01", config);
    registry.WriteString(kMachine, engine, "RESOURCE", "0009");
    registry.WriteString(kMachine, engine, "UseCount", "two");
    Root().Files().ForceDirectories("C:\\BDE");
    platform::WriteFileAtomically(Root().Files().HostPath(config), alias);
    platform::WriteFileAtomically(Root().Files().HostPath("C:\\BDE\\BLW32.DLL"), "the other product's engine");
    Leave();

    ASSERT_NO_FATAL_FAILURE(Install());
    Enter();
    EXPECT_EQ(platform::ReadWholeFile(Root().Files().HostPath(config)).value_or("").rfind(alias, 0), 0u);
    EXPECT_EQ(platform::Registry().ReadString(kMachine, engine, "CONFIGFILE01"), config);
    EXPECT_EQ(platform::Registry().ReadString(kMachine, engine, "UseCount"), "2");
    Leave();

    EXPECT_EQ(Uninstall(), 0) << output;
    Enter();
    EXPECT_EQ(platform::ReadWholeFile(Root().Files().HostPath(config)).value_or("").rfind(alias, 0), 0u);
    EXPECT_EQ(platform::Registry().ReadString(kMachine, engine, "UseCount"), "1");
    EXPECT_EQ(platform::Registry().ReadString(kMachine, engine, "DLLPATH"), "C:\\BDE");
    EXPECT_TRUE(Root().Files().FileExists("C:\\BDE\\BLW32.DLL"));
    EXPECT_FALSE(Root().Files().FileExists(kProduct + "\\voreled.exe"));
}


// An older setup logged the install without stamps. The user adds a repair
// and edits a shipped text: a reinstall keeps both and names them, and the
// uninstall after it keeps them too, as does an uninstall right after the
// first install. Everything else goes.
TEST_F(Lifecycle, UnderAnOlderSetupsLogTheUsersEditsOutliveAReinstallAndTheUninstall) {
    const std::string text = kProduct + "\\Library\\testing_transistors.rtf";
    const std::string edited = "{\\rtf1\\ansi My notes on testing transistors.\\par}";
    for (const bool reinstall : {true, false}) {
        ASSERT_NO_FATAL_FAILURE(Install());
        Enter();
        StripStamps();
        AddRepair();
        const std::vector<std::string> repairs = Repairs();
        platform::WriteFileAtomically(Root().Files().HostPath(text), edited);
        Leave();
        if (reinstall) {
            ASSERT_NO_FATAL_FAILURE(Install());
            std::vector<std::string> kept = last.kept;
            std::sort(kept.begin(), kept.end());
            EXPECT_EQ(kept, (std::vector<std::string>{kProduct + "\\Data\\Reparos.db", text}));
        }
        EXPECT_EQ(Uninstall(), 0) << output;
        // Right after the install, the user's edits are told by their time;
        // after the reinstall, by its entries: it found them and kept them,
        // and found the files it never overwrites (the user's other table,
        // the settings) as they are.
        std::vector<std::string> stay = {kProduct + "\\Data\\Reparos.db", text};
        if (reinstall) stay.insert(stay.end(), {kProduct + "\\Data\\DS.db", kProduct + "\\vorel.ini"});
        for (const std::string& path : stay) {
            const std::string why = reinstall ? " (it was there before the install)\n" : " (changed since it was installed)\n";
            EXPECT_NE(output.find("kept " + path + why), std::string::npos) << output;
            EXPECT_EQ(output.find("removed " + path + "\n"), std::string::npos) << output;
        }
        const std::vector<std::string> left = LeftOver();
        ASSERT_EQ(left.size(), stay.size() + 4) << ::testing::PrintToString(left) << output;  // and their four folders
        EXPECT_NE(std::find(left.begin(), left.end(), text + "  " + std::to_string(edited.size())), left.end());
        Enter();
        EXPECT_EQ(Repairs(), repairs);
        EXPECT_EQ(platform::ReadWholeFile(Root().Files().HostPath(text)), edited);
        // The next round starts from the root as it was.
        for (const std::string& path : stay) Root().Files().DeleteFile(path);
        for (const char* folder : {"\\Library", "\\Data", ""}) Root().Files().RemoveDir(kProduct + folder);
        Root().Files().RemoveDir("C:\\Program Files\\VorelSoft");
        Leave();
        EXPECT_EQ(LeftOver(), std::vector<std::string>{});
    }
}

// The user's copies of the engine's configuration, whatever they are named,
// outlive a reinstall, the product's uninstall while another product uses
// the engine, and the uninstall of the engine's last user.
TEST_F(Lifecycle, TheUsersCopiesOfTheEnginesConfigurationOutliveEveryRun) {
    const std::vector<std::string> copies = {"IDAPI32.CFG.MyCopy", "IDAPI32.CFG.Backup", "IDAPI32.CFG.old001",
                                             "idapi32.cfg.bak123", "IDAPI32.CFG.Copia1", "IDAPI32.CFG.BACKUP2"};
    ASSERT_NO_FATAL_FAILURE(Install());
    Enter();
    for (const std::string& name : copies)
        platform::WriteFileAtomically(Root().Files().HostPath(kEngineDir + "\\" + name), "[my copy " + name + "]\r\n");
    Leave();
    ASSERT_NO_FATAL_FAILURE(Install());
    Enter();
    ASSERT_NO_FATAL_FAILURE(AnotherProductUsesTheEngine("Other Shop"));
    Leave();
    EXPECT_EQ(Uninstall(), 0) << output;
    const fs::path program = dir.Path() / "uninstall-copy";
    fs::copy_file(fs::path(VOREL_BIN_DIR) / "uninstall", program);
    const std::string command = "VOREL_SYSROOT='" + dir.Path().string() + "' '" + program.string() + "' Other Shop > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    fs::remove(program);
    std::vector<std::string> expected = kEngineFolders;
    std::vector<std::string> names = copies;
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return platform::AsciiUpper(a) < platform::AsciiUpper(b);
    });
    std::vector<std::string> left = LeftOver();
    ASSERT_EQ(left.size(), kEngineFolders.size() + copies.size()) << ::testing::PrintToString(left);
    for (std::size_t i = 0; i < kEngineFolders.size(); ++i) EXPECT_EQ(left[i], kEngineFolders[i]);
    Enter();
    for (const std::string& name : copies)
        EXPECT_EQ(platform::ReadWholeFile(Root().Files().HostPath(kEngineDir + "\\" + name)), "[my copy " + name + "]\r\n")
            << name;
}

// The engine's configuration saved where the install's template copy once
// was ("IDAPI32.CNF") and registered there by another product's setup stays
// with the product's uninstall; so does a file of the user's under the name
// a later install gave its template copy: neither is what the install wrote.
TEST_F(Lifecycle, TheEnginesConfigurationWhereTheTemplateWasStaysWithTheUninstall) {
    const std::string engine = "Software\\Borland\\Database Engine";
    const std::string saved = kEngineDir + "\\IDAPI32.CNF";
    ASSERT_NO_FATAL_FAILURE(Install());
    Enter();
    ASSERT_NO_FATAL_FAILURE(AnotherProductUsesTheEngine("Other Shop"));
    const std::string merged = *platform::Registry().ReadString(kMachine, engine, "CONFIGFILE01");
    const std::string config = platform::ReadWholeFile(Root().Files().HostPath(merged)).value_or("") +
                               "[Databases\\SHOP\\DB INFO]\r\nPATH=C:\\Shop\r\n";
    platform::WriteFileAtomically(Root().Files().HostPath(saved), config);
    platform::Registry().WriteString(kMachine, engine, "CONFIGFILE01", saved);
    Leave();
    EXPECT_EQ(Uninstall(), 0) << output;
    EXPECT_NE(output.find("kept " + kEngineDir + "\\idapi32.cnf (the database engine's configuration)\n"), std::string::npos)
        << output;
    Enter();
    EXPECT_EQ(platform::ReadWholeFile(Root().Files().HostPath(saved)), config);
    EXPECT_EQ(platform::Registry().ReadString(kMachine, engine, "CONFIGFILE01"), saved);
    EXPECT_EQ(platform::Registry().ReadString(kMachine, engine, "UseCount"), "1");
    Leave();

    // Installed again, the template copy goes under a free name beside the
    // configuration, and is gone after the merge; the user puts a file there.
    ASSERT_NO_FATAL_FAILURE(Install());
    const std::string copy = kEngineDir + "\\IDAPINEW.CNF";
    Enter();
    bool logged = false;
    for (const auto& [path, stamp] : installer::ReadUninstallFiles("\\" + kProductKey)) logged |= path == copy;
    EXPECT_TRUE(logged);
    ASSERT_FALSE(Root().Files().FileExists(copy));
    platform::WriteFileAtomically(Root().Files().HostPath(copy), "[the user's notes]\r\n");
    Leave();
    EXPECT_EQ(Uninstall(), 0) << output;
    EXPECT_NE(output.find("kept " + copy + " (changed since it was installed)\n"), std::string::npos) << output;
    Enter();
    EXPECT_EQ(platform::ReadWholeFile(Root().Files().HostPath(copy)), "[the user's notes]\r\n");
    EXPECT_EQ(platform::ReadWholeFile(Root().Files().HostPath(saved)).value_or("").rfind(config, 0), 0u);
}

// A reinstall of a new build stopped just before it renamed an engine
// library into place (its temporary ".part" file left beside it), then one
// stopped after it replaced the program but before it logged it. The next
// install finishes without taking any of the setup's files for the user's
// and leaves no temporary file; the uninstall then leaves the root as it was.
// Or the uninstall comes right after the stopped runs, and does the same.
TEST_F(Lifecycle, AStoppedReinstallIsFinishedByTheNextRunOrTheUninstall) {
    for (const bool finished : {true, false}) {
        ASSERT_NO_FATAL_FAILURE(Install());
        EXPECT_EQ(InstallEndedAtRename("IDQBE32.DLL", false), 9);
        Enter();
        bool part = false;
        for (const platform::DirEntry& entry : Root().Files().FindFiles(kEngineDir))
            part |= entry.name.rfind(".IDQBE32.DLL.", 0) == 0 && platform::ExtractFileExt(entry.name) == ".part";
        EXPECT_TRUE(part);
        Leave();
        EXPECT_EQ(InstallEndedAtRename("voreled.exe", true), 9);
        if (finished) {
            ASSERT_NO_FATAL_FAILURE(Install());
            EXPECT_EQ(last.kept, std::vector<std::string>{});
            Enter();
            for (const platform::DirEntry& entry : Root().Files().FindFiles(kEngineDir))
                EXPECT_NE(platform::ExtractFileExt(entry.name), ".part") << entry.name;
            Leave();
        }
        EXPECT_EQ(Uninstall(), 0) << output;
        EXPECT_EQ(output.find("kept "), std::string::npos) << output;
        EXPECT_EQ(LeftOver(), std::vector<std::string>{});
    }
}

// An uninstall stopped after its key went, at the removal of each of the
// files that go after it (the shortcuts, then the uninstaller): the
// installed Uninstall.exe, started with the product's name (or without it,
// as its shortcut starts it), finishes, and the root is as it was.
TEST_F(Lifecycle, AnUninstallStoppedAfterItsKeyIsFinishedByTheInstalledUninstaller) {
    const std::string menu = "C:\\WINDOWS\\Startmen\\Programs\\Vorel Electronics";
    const std::vector<std::string> lastOnes = {menu + "\\Vorel Electronics.LNK", menu + "\\Vorel Electronics Help.LNK",
                                               menu + "\\Uninstall Vorel Electronics.LNK", kProduct + "\\Uninstall.exe"};
    for (const std::string& stopAt : lastOnes) {
        ASSERT_NO_FATAL_FAILURE(Install());
        Enter();
        const platform::testing::StepEnd end = platform::testing::RunEndedAt(
            platform::HostCall::Remove, 1, [] { installer::UninstallProduct("Vorel Electronics", kProduct + "\\Uninstall.exe"); },
            [&](const std::string& path) { return platform::SameNameIgnoringCase(path, stopAt); });
        EXPECT_EQ(end, platform::testing::StepEnd::Ended) << stopAt;
        EXPECT_FALSE(platform::Registry().KeyExists(kMachine, kProductKey)) << stopAt;
        EXPECT_TRUE(Root().Files().FileExists(stopAt)) << stopAt;
        EXPECT_TRUE(Root().Files().FileExists(kProduct + "\\Uninstall.exe")) << stopAt;
        Leave();
        EXPECT_EQ(Uninstall(stopAt == lastOnes.back() ? "" : "Vorel Electronics"), 0) << output;
        EXPECT_NE(output.find("removed " + stopAt + "\n"), std::string::npos) << output;
        EXPECT_NE(output.find("Vorel Electronics was removed\n"), std::string::npos) << output;
        EXPECT_EQ(LeftOver(), std::vector<std::string>{}) << stopAt;
    }
}

// A fresh install that fails on a full disk, wherever: either nothing is
// counted (no engine use, no shared library), or the product is listed with
// its uninstaller there, which then leaves the root as it was.
TEST_F(Lifecycle, AFreshInstallThatFailsLeavesNothingCountedThatNoListedProductCanRelease) {
    options.buildOnly = true;
    ASSERT_TRUE(unattended::RunUnattended(options).Good());
    options.buildOnly = false;
    const platform::testing::TempDir start;
    fs::copy(dir.Path(), start.Path(), fs::copy_options::recursive);
    // The writes of a good run, counted, so the points spread over the whole
    // run in every build type (a debug build writes its order log as well,
    // whose lost lines end nothing: next to each point goes its neighbour).
    int writes = 0;
    {
        platform::ScopedHostCallHook count(platform::HostCall::Write, [&](const std::string&) { ++writes; });
        ASSERT_TRUE(unattended::RunBuiltSetup(options).Good());
    }
    std::vector<int> points = {1, 3};
    for (const int quarter : {1, 2, 3}) points.insert(points.end(), {writes * quarter / 4, writes * quarter / 4 + 1});
    bool listed = false, unlisted = false;
    for (const int nth : points) {
        fs::remove_all(dir.Path());
        fs::copy(start.Path(), dir.Path(), fs::copy_options::recursive);
        unattended::Outcome failed;
        {
            platform::ScopedHostFault full(platform::HostCall::Write, nth, ENOSPC);
            failed = unattended::RunBuiltSetup(options);
        }
        if (failed.Good()) continue;  // a lost order-log line ends nothing
        Enter();
        platform::RegistryStore& registry = platform::Registry();
        const bool product = registry.ReadString(kMachine, kProductKey, "DisplayName").has_value();
        if (product) {
            const std::string command = registry.ReadString(kMachine, kProductKey, "UninstallString").value_or("");
            EXPECT_EQ(command, kProduct + "\\Uninstall.exe Vorel Electronics") << nth;
            EXPECT_TRUE(Root().Files().FileExists(kProduct + "\\Uninstall.exe")) << nth;
        } else {
            EXPECT_FALSE(registry.KeyExists(kMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs")) << nth;
            EXPECT_EQ(registry.ReadString(kMachine, "Software\\Borland\\Database Engine", "UseCount").value_or("0"), "0") << nth;
            EXPECT_FALSE(registry.KeyExists(kMachine, kProductKey + "\\BDE")) << nth;
        }
        Leave();
        (product ? listed : unlisted) = true;
        if (!product) continue;
        EXPECT_EQ(Uninstall(), 0) << output;
        EXPECT_EQ(LeftOver(), std::vector<std::string>{}) << nth;
    }
    EXPECT_TRUE(listed);
    EXPECT_TRUE(unlisted);
}

}  // namespace
