/*
 * Tests the registry routines over a simulated registry kept in a temporary system root. It covers
 * key navigation in TtmslRegistry, the one-call RegRead and RegWrite helpers with their numeric
 * roots, deleting key trees, RunOnce entries, INI reads, the uninstall log and unique component
 * names. Write failures are produced through HostFault, either for all keys below a path or for a
 * single key, and are checked by the message of EIRCannotWriteValue. Each fixture test builds its
 * own temporary system root.
 */
#include <gtest/gtest.h>

#include <set>

#include "installer/registry/ComponentNames.h"
#include "installer/registry/InstallInformation.h"
#include "installer/registry/RegistryRoutines.h"
#include "installer/registry/TmslRegistry.h"
#include "platform/core/hostio/HostFault.h"
#include "installer/registry/UninstallFiles.h"
#include "platform/core/inifile/IniFile.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "testkit/files/TempDir.h"

using namespace installer;
using platform::RegRoot;

namespace {

// dir comes before root, which makes it the system root. store is taken once root is in place.
struct RoutinesFixture : ::testing::Test {
    platform::TempRootDir dir;
    platform::ScopedSystemRoot root{dir.Path()};
    platform::RegistryStore& store = platform::Registry();

    // Returns the message of an EIRCannotWriteValue that the call raises, or "<no error>" if the
    // call returns normally. Any other exception passes through.
    template <typename F>
    std::string writeError(F f) {
        try {
            f();
        } catch (const EIRCannotWriteValue& e) {
            return e.Message();
        }
        return "<no error>";
    }
};

// Root numbers as the Reg* routines take them; RootKeyFromHKEY below maps HKEY_LOCAL_MACHINE to 4.
constexpr int kHKLM = 4;
constexpr int kHKCU = 2;

}  // namespace

TEST_F(RoutinesFixture, AbsoluteKeysGoBelowTheRootRelativeOnesBelowTheOpenKey) {
    TtmslRegistry reg;
    reg.SetRootKey(RegRoot::LocalMachine);
    // A leading backslash makes the path absolute. It is kept without the backslash, directly
    // below the root.
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Tamsel", true));
    EXPECT_EQ(reg.CurrentPath(), "SOFTWARE\\Tamsel");
    ASSERT_TRUE(reg.OpenKey("Install", true));
    EXPECT_EQ(reg.CurrentKey(), "SOFTWARE\\Tamsel\\Install");
    EXPECT_EQ(reg.CurrentPath(), "SOFTWARE\\Tamsel\\Install");
    // An absolute path replaces the open key rather than being added to it, so no Install\Software
    // key appears.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Microsoft", true));  // not below the open key
    EXPECT_EQ(reg.CurrentKey(), "Software\\Microsoft");
    EXPECT_FALSE(store.KeyExists(RegRoot::LocalMachine, "SOFTWARE\\Tamsel\\Install\\Software"));
    // Key names compare without regard to case.
    EXPECT_TRUE(reg.KeyExists("\\software\\tamsel\\install"));
    EXPECT_FALSE(reg.KeyExists("Install"));  // relative to Software\Microsoft
    EXPECT_FALSE(reg.OpenKey("\\Missing", false));
    EXPECT_EQ(reg.CurrentKey(), "Software\\Microsoft");  // a failed open keeps the key
    EXPECT_TRUE(reg.OpenKey("", true));                   // empty text: the open key itself
    EXPECT_EQ(reg.CurrentKey(), "Software\\Microsoft");
    // A key opened read-only refuses writes with an ERegistryException.
    EXPECT_TRUE(reg.OpenKeyReadOnly("\\SOFTWARE"));
    EXPECT_THROW(reg.WriteString("x", "y"), platform::ERegistryException);
}

TEST_F(RoutinesFixture, OneCallReadsAndWrites) {
    RegWriteString(kHKLM, "\\SOFTWARE\\Tamsel\\Install\\Rec", "Path", "C:\\Program Files\\VorelSoft");
    RegWriteInteger(kHKLM, "\\SOFTWARE\\Tamsel\\Install\\Rec", "Size", 4096);
    // Key and value names both match regardless of case.
    EXPECT_EQ(RegReadString(kHKLM, "\\software\\tamsel\\install\\rec", "PATH", "d"), "C:\\Program Files\\VorelSoft");
    EXPECT_EQ(RegReadInteger(kHKLM, "\\SOFTWARE\\Tamsel\\Install\\Rec", "size", -1), 4096);
    // Missing key, missing value and a value of the other type give the default.
    EXPECT_EQ(RegReadString(kHKLM, "\\SOFTWARE\\Nothing", "Path", "d"), "d");
    EXPECT_EQ(RegReadString(kHKLM, "\\SOFTWARE\\Tamsel\\Install\\Rec", "Nope", "d"), "d");
    EXPECT_EQ(RegReadString(kHKLM, "\\SOFTWARE\\Tamsel\\Install\\Rec", "Size", "d"), "d");
    EXPECT_EQ(RegReadInteger(kHKLM, "\\SOFTWARE\\Tamsel\\Install\\Rec", "Path", -1), -1);
    EXPECT_EQ(RegReadInteger(kHKLM, "\\SOFTWARE\\Nothing", "Size", -2), -2);
    // Root numbers: only the low 7 bits count; unknown numbers leave the root as it was (HKCU).
    RegWriteString(0x80 | kHKCU, "\\Software\\Vorel", "Lang", "de");
    EXPECT_TRUE(store.KeyExists(RegRoot::CurrentUser, "Software\\Vorel"));
    RegWriteString(9, "\\Software\\Nine", "v", "1");
    EXPECT_TRUE(store.KeyExists(RegRoot::CurrentUser, "Software\\Nine"));
    EXPECT_EQ(RegReadString(9, "\\Software\\Nine", "v", "d"), "1");
    // Returns the root number of a known predefined handle; for any other handle, such as
    // 0x80000004 or 0, it returns the second argument.
    EXPECT_EQ(RootKeyFromHKEY(HKEY_LOCAL_MACHINE, -1), 4);
    EXPECT_EQ(RootKeyFromHKEY(HKEY_CURRENT_CONFIG, -1), 1);
    EXPECT_EQ(RootKeyFromHKEY(HKEY_DYN_DATA, -1), 3);
    EXPECT_EQ(RootKeyFromHKEY(0x80000004u, -1), -1);
    EXPECT_EQ(RootKeyFromHKEY(0, 7), 7);
}

TEST_F(RoutinesFixture, FailedWritesRaiseWithTheirTexts) {
    // All registry writes at or below SOFTWARE\Locked fail, so the key itself cannot even be
    // created.
    platform::FailHostCallsBelow(platform::HostCall::RegistryWrite, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Locked");
    // The key cannot be created...
    EXPECT_EQ(writeError([] { RegWriteString(kHKLM, "\\SOFTWARE\\Locked\\Sub", "Ident", "Value"); }),
              "Cannot install into registry. Key: \\SOFTWARE\\Locked\\Sub Ident: Ident Value Value");
    // The integer write's message is only the key, unlike the string write's full text.
    EXPECT_EQ(writeError([] { RegWriteInteger(kHKLM, "\\SOFTWARE\\Locked", "n", 1); }), "\\SOFTWARE\\Locked");
    // ...or it exists and the value cannot be written.
    platform::ClearHostFault(platform::HostCall::RegistryWrite);
    RegWriteString(kHKLM, "\\SOFTWARE\\Locked", "v", "old");
    // This fault covers just the one key, which now exists. Opening it passes, and writing a value
    // fails.
    platform::ScopedHostFault locked(platform::HostCall::RegistryWrite, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Locked");
    // The percent signs come through unchanged in the message.
    EXPECT_EQ(writeError([] { RegWriteString(kHKLM, "\\SOFTWARE\\Locked", "v", "100% %s %d"); }),
              "Cannot install into registry. Key: \\SOFTWARE\\Locked Ident: v Value 100% %s %d");
    EXPECT_EQ(writeError([] { RegWriteInteger(kHKLM, "\\SOFTWARE\\Locked", "n", 2); }), "\\SOFTWARE\\Locked");
    // The failed write left the earlier value in place.
    EXPECT_EQ(RegReadString(kHKLM, "\\SOFTWARE\\Locked", "v", "d"), "old");
    // The empty roots refuse every write.
    EXPECT_EQ(writeError([] { RegWriteInteger(5, "\\.DEFAULT", "n", 2); }), "\\.DEFAULT");
}

TEST_F(RoutinesFixture, KeyTreesAreDeletedWhole) {
    for (const char* a : {"One", "Two", "Three"})
        for (const char* b : {"x", "y"}) {
            std::string key = std::string("\\SOFTWARE\\Tree\\") + a + "\\" + b;
            // Each leaf key gets a value v, so One, Two and Three each hold the subkeys x and y.
            RegWriteString(kHKLM, key, "v", key);
        }
    RegWriteString(kHKLM, "\\SOFTWARE\\Keep", "v", "1");
    // The path differs in case from the stored keys and still deletes the whole tree.
    RegDeleteKeyTree(kHKLM, "\\software\\TREE");
    EXPECT_FALSE(store.KeyExists(RegRoot::LocalMachine, "SOFTWARE\\Tree"));
    // The sibling Keep is left standing.
    EXPECT_EQ(store.SubKeyNames(RegRoot::LocalMachine, "SOFTWARE"), std::vector<std::string>{"Keep"});
    RegDeleteKeyTree(kHKLM, "\\SOFTWARE\\Missing");  // nothing happens, nothing raises

    // TtmslRegistry.DeleteKey relative to the open key, keeping that key open.
    RegWriteString(kHKLM, "\\SOFTWARE\\Keep\\A\\B\\C", "v", "1");
    TtmslRegistry reg;
    reg.SetRootKey(RegRoot::LocalMachine);
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Keep", false));
    // A relative name deletes below the open key, which stays open and now has no subkeys.
    EXPECT_TRUE(reg.DeleteKey("A"));
    EXPECT_EQ(reg.CurrentKey(), "SOFTWARE\\Keep");
    EXPECT_FALSE(reg.HasSubKeys());
    // Deleting a key that is already gone returns false.
    EXPECT_FALSE(reg.DeleteKey("A"));

    // A failing delete is swallowed; what could not go stays.
    RegWriteString(kHKLM, "\\SOFTWARE\\Half\\Free", "v", "1");
    RegWriteString(kHKLM, "\\SOFTWARE\\Half\\Stuck", "v", "1");
    platform::ScopedHostFault stuck(platform::HostCall::RegistryWrite, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Half\\Stuck");
    // Free goes and Stuck fails, with no exception reaching the caller.
    RegDeleteKeyTree(kHKLM, "\\SOFTWARE\\Half");
    EXPECT_EQ(store.SubKeyNames(RegRoot::LocalMachine, "SOFTWARE\\Half"), std::vector<std::string>{"Stuck"});
}

TEST_F(RoutinesFixture, RunOnceEntriesGetUniqueNames) {
    // With unique set, a taken name gets the first free number appended. Names compare without
    // regard to case, so the third entry keeps its own spelling and takes the number 2.
    EXPECT_TRUE(AddRunOnceEntry("TamselUnfinished", "\"C:\\setup.exe\" -r", true));
    EXPECT_TRUE(AddRunOnceEntry("TamselUnfinished", "second", true));
    EXPECT_TRUE(AddRunOnceEntry("tamselunfinished", "third", true));
    const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
    EXPECT_EQ(store.ValueNames(RegRoot::LocalMachine, key),
              (std::vector<std::string>{"TamselUnfinished", "TamselUnfinished1", "tamselunfinished2"}));
    // Reading with a different case still finds tamselunfinished2.
    EXPECT_EQ(store.ReadString(RegRoot::LocalMachine, key, "TamselUnfinished2").value(), "third");
    // Not unique: the value is overwritten. The write is already in the hive file.
    EXPECT_TRUE(AddRunOnceEntry("TamselBatFile", "a.bat", false));
    EXPECT_TRUE(AddRunOnceEntry("TamselBatFile", "b.bat", false));
    // A second store over the same directory sees the value, which shows the write reached the
    // hive file at once.
    platform::RegistryStore fresh(dir.Path());
    EXPECT_EQ(fresh.ReadString(RegRoot::LocalMachine, key, "tamselbatfile").value(), "b.bat");
    platform::FailHostCallsBelow(platform::HostCall::RegistryWrite, "HKEY_LOCAL_MACHINE\\" + key);
    // A failing registry write becomes false rather than an exception.
    EXPECT_FALSE(AddRunOnceEntry("TamselUnfinished", "x", true));
    platform::ClearHostFault(platform::HostCall::RegistryWrite);
    platform::ScopedHostFault locked(platform::HostCall::RegistryWrite, "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows");
    // Deleting Software would also have to remove keys below the locked one, so it fails and the
    // RunOnce key remains.
    store.DeleteKey(RegRoot::LocalMachine, "Software");  // fails too: below the failing key
    ASSERT_TRUE(store.KeyExists(RegRoot::LocalMachine, key));
}

TEST_F(RoutinesFixture, IniReadsFromTheSimulatedWindows) {
    auto& files = platform::Files();
    // WIN.INI goes into C:\WINDOWS, where the bare name win.ini is looked up below.
    platform::IniFile(files.HostPath("C:\\WINDOWS\\WIN.INI")).WriteString("IDAPI", "CONFIGFILE01", "C:\\IDAPI\\IDAPI.CFG");
    ASSERT_TRUE(files.ForceDirectories("C:\\Prog"));
    platform::IniFile(files.HostPath("C:\\Prog\\vorel.ini")).WriteString("Links", "Philips", "http://p/");
    EXPECT_EQ(ReadIniString("win.ini", "idapi", "configfile01"), "C:\\IDAPI\\IDAPI.CFG");
    // File name, section and key all match regardless of case.
    EXPECT_EQ(ReadIniString("C:\\prog\\VOREL.INI", "LINKS", "philips"), "http://p/");
    // A missing key, a missing file and a name containing | all read as empty text.
    EXPECT_EQ(ReadIniString("C:\\prog\\VOREL.INI", "LINKS", "missing"), "");
    EXPECT_EQ(ReadIniString("C:\\nothing.ini", "a", "b"), "");
    EXPECT_EQ(ReadIniString("C:\\bad|name.ini", "a", "b"), "");
}

namespace {
// A component whose name must be an identifier and unique among its siblings.
struct FakeComponent {
    std::set<std::string>* taken;
    std::string name;
    // Refuses a name that is not an identifier or that a sibling already holds. Each accepted name
    // is recorded in taken.
    void SetName(const std::string& n) {
        if (!IsIdentifier(n) || taken->count(n)) throw platform::Exception("refused " + n);
        name = n;
        taken->insert(n);
    }
};
}  // namespace

// An uninstall stopped midway took out the entries it counted off; the
// entries after them, up to the count, are still read (a reinstall judges
// the files they list by their stamps), and new ones go after the count.
TEST_F(RoutinesFixture, AnUninstallLogReadsEveryEntryLeftAfterSomeWereTakenOut) {
    // Ten entries, with stamps 1;1 through 1;10.
    const std::string key = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool";
    for (int i = 1; i <= 10; ++i)
        ASSERT_TRUE(AddUninstallFile(key, "C:\\Tool\\f" + std::to_string(i) + ".dll", "1;" + std::to_string(i)));
    // Removes entries 1 to 7 only, as an uninstall stopped after the seventh would.
    for (const UninstallLogEntry& entry : ReadUninstallLog(key.substr(1) + "\\Files"))
        if (entry.number <= 7) {
            ASSERT_TRUE(RemoveUninstallLogEntry(entry));
        }
    // f1 comes back with a new stamp and goes after the count, behind f10.
    ASSERT_TRUE(AddUninstallFile(key, "C:\\Tool\\f1.dll", "1;11"));
    EXPECT_EQ(ReadUninstallFiles(key), (std::vector<std::pair<std::string, std::string>>{{"C:\\Tool\\f8.dll", "1;8"},
                                                                                     {"C:\\Tool\\f9.dll", "1;9"},
                                                                                     {"C:\\Tool\\f10.dll", "1;10"},
                                                                                     {"C:\\Tool\\f1.dll", "1;11"}}));
}

TEST(ComponentNames, FirstFreeNumberedNameAndInvalidBases) {
    std::set<std::string> taken{"MainTranslator", "Other"};
    FakeComponent c{&taken, ""};
    // The base is taken, so the first free number, 1, is appended. The next component gets 2,
    // because MainTranslator1 is now taken too.
    MakeUniqueComponentName(c, "MainTranslator");
    EXPECT_EQ(c.name, "MainTranslator1");
    FakeComponent d{&taken, ""};
    MakeUniqueComponentName(d, "MainTranslator");
    EXPECT_EQ(d.name, "MainTranslator2");
    FakeComponent e{&taken, ""};
    MakeUniqueComponentName(e, "Fresh");
    EXPECT_EQ(e.name, "Fresh");
    // An empty name, a leading digit, a space and a dash are not identifiers, so each raises.
    for (const char* bad : {"", "1abc", "has space", "dash-ed"}) {
        FakeComponent f{&taken, ""};
        EXPECT_THROW(MakeUniqueComponentName(f, bad), platform::Exception) << bad;
    }
    // A fresh TInstallInformation starts with these default texts.
    TInstallInformation info;
    EXPECT_EQ(info.CompanyName, "My Company");
    EXPECT_EQ(info.ProductName, "My product");
    EXPECT_EQ(info.Version, "1.0");
}
