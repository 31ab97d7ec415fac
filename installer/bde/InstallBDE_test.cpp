// Install runs with the engine installer, from a fresh root and over an
// installed engine, through the real install library.
#include "installer/bde/InstallBDE.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "installer/bde/GrabCall.h"
#include "installer/registry/UninstallFiles.h"
#include "installer/translator/IException.h"
#include "installer/uninstaller/Uninstaller.h"
#include "platform/core/hostio/HostFault.h"
#include "platform/core/hostio/HostIo.h"
#include "platform/core/runtime/Text.h"
#include "platform/windows/registry/RegistryStore.h"
#include "testkit/files/SysrootFiles.h"
#include "testkit/support/EndedAtSave.h"
#include "testkit/files/TempDir.h"
#include "testkit/installer/BdeTestSetup.h"
#include "testkit/installer/services/RecordingAppServices.h"

namespace installer {

void PrintTo(const UninstallItem& item, std::ostream* out) { *out << item.path << " (" << static_cast<int>(item.reason) << ")"; }

namespace {

using namespace installer::testing;

const std::string kEngineKey = "\\Software\\Borland\\Database Engine";
const std::string kBlw32 = "\\Software\\Borland\\BLW32";
const std::string kDefaultEngineDir = "C:\\Program Files\\Borland\\Common Files\\BDE";
// CONFIGFILE01 as the hive file holds it; "" when it holds none.
std::string RegisteredConfig(const std::filesystem::path& hive) {
    const std::string text = platform::ReadWholeFile(hive).value_or("");
    const std::string name = "\"CONFIGFILE01\"=\"";
    const auto at = text.find(name);
    if (at == std::string::npos) return {};
    std::string value = text.substr(at + name.size(), text.find('"', at + name.size()) - at - name.size());
    for (std::size_t i = value.find("\\\\"); i != std::string::npos; i = value.find("\\\\", i + 1)) value.erase(i, 1);
    return value;
}

const std::string kUninstallBde = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vorel\\BDE";

class EngineInstall : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareSources();
        PlaceInstallLibrary();
    }
    static std::unique_ptr<TestSetup> MakeSetup(const std::function<void(TInstallBDE&)>& adjust = {}) {
        auto setup = std::make_unique<TestSetup>(std::vector<std::string>{"-sD:\\SETUP"},
                                                 [](TreeBuilder& b, TestSetup&) { AddEngineInstaller(b); });
        if (adjust) adjust(setup->Get<TInstallBDE>("InstallBDE"));
        setup->Build();
        return setup;
    }
    static TInstallBDE& Bde(TestSetup& setup) { return setup.Get<TInstallBDE>("InstallBDE"); }
    static std::string Reg(const std::string& key, const std::string& name) {
        return RegReadString(4, key, name, "<none>");
    }
    static bool Exists(const std::string& path) { return platform::Files().FileExists(path); }
    // The text of the single message box shown, or "" when none was.
    std::string ShownError() const { return services.Boxes.size() == 1 ? services.Boxes[0].text : std::string(); }

    platform::TempRootDir dir;
    platform::ScopedSystemRoot root{dir.Path()};
    RecordingAppServices services;
};

TEST_F(EngineInstall, AFreshMachineGetsTheEngineInItsStandardFolderAndAConfigurationFromTheTemplate) {
    auto setup = MakeSetup();
    EXPECT_EQ(setup->Install().Helper(0), &Bde(*setup));
    // What a kill at any registry save would leave as the engine's
    // configuration, and the copies the install library noted, each noted
    // before it was made.
    std::set<std::string> registered;
    std::vector<std::string> noted;
    {
        platform::ScopedHostCallHook beforeSave(platform::HostCall::RegistrySave, [&](const std::string& hive) {
            registered.insert(RegisteredConfig(hive));
            for (const std::string& copy :
                 platform::Registry().ValueNames(platform::RegRoot::LocalMachine, kEngineKey.substr(1) + "\\Rewriting")) {
                noted.push_back(copy);
                EXPECT_FALSE(Exists(copy)) << copy;
            }
        });
        setup->Install().OwnerFormActivate();
    }
    EXPECT_GE(noted.size(), 2u);  // the template's language, then the merge
    ASSERT_TRUE(services.Boxes.empty()) << services.Boxes[0].text;
    TInstallBDE& bde = Bde(*setup);

    // Prepared before the wizard: nothing found, the engine's standard folder.
    EXPECT_EQ(bde.ExistingConfigFile(), "***");
    EXPECT_EQ(bde.ConfigFileName(), "idapi32.cfg");
    for (const std::string& name : kEngineFiles)
        EXPECT_EQ(ReadRootFile(kDefaultEngineDir + "\\" + name), EngineFileText(name)) << name;
    const std::string config = kDefaultEngineDir + "\\idapi32.cfg";
    const std::string configText = ReadRootFile(config);
    EXPECT_NE(configText.find("[System\\Init]\r\nVERSION=4.0\r\n"), std::string::npos);
    EXPECT_NE(configText.find("LANGUAGE=0009\r\n"), std::string::npos);
    EXPECT_FALSE(Exists(kDefaultEngineDir + "\\idapi32.cnf"));  // the template is gone

    EXPECT_EQ(Reg(kEngineKey, "DLLPATH"), "C:\\PROGRAM FILES\\BORLAND\\COMMON FILES\\BDE");
    EXPECT_EQ(Reg(kEngineKey, "CONFIGFILE01"), config);
    EXPECT_EQ(registered, (std::set<std::string>{"", config})) << "never the bare template";
    EXPECT_EQ(Reg(kEngineKey, "ConfigStamp"), FileStamp(config));
    EXPECT_EQ(Reg(kEngineKey, "RESOURCE"), "0009");
    EXPECT_EQ(Reg(kEngineKey, "SAVECONFIG"), "WIN32");
    EXPECT_EQ(Reg(kEngineKey, "UseCount"), "1");
    EXPECT_EQ(Reg(kBlw32, "BLAPIPATH"), "C:\\PROGRAM FILES\\BORLAND\\COMMON FILES\\BDE");
    // One locale value per .BLL child, numbered in child order (among files
    // the last added stands first), in the engine folder as DLLPATH now says.
    const std::string engineDir = "C:\\PROGRAM FILES\\BORLAND\\COMMON FILES\\BDE";
    EXPECT_EQ(Reg(kBlw32, "LOCALE_LIB1"), engineDir + "\\OTHER.BLL");
    EXPECT_EQ(Reg(kBlw32, "LOCALE_LIB2"), engineDir + "\\EUROPE.BLL");
    EXPECT_EQ(Reg(kBlw32, "LOCALE_LIB3"), engineDir + "\\USA.BLL");
    EXPECT_EQ(Reg(kBlw32, "LOCALE_LIB4"), "<none>");
    EXPECT_EQ(Reg(kUninstallBde, "Entries"), "1");
    // The files made for the merge are gone or registered, and so are their notes.
    EXPECT_FALSE(platform::Registry().KeyExists(platform::RegRoot::LocalMachine,
                                                "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vorel\\Merging"));
    EXPECT_FALSE(platform::Registry().KeyExists(platform::RegRoot::LocalMachine, kEngineKey.substr(1) + "\\Rewriting"));
    // The program's own files follow the engine.
    EXPECT_TRUE(Exists("C:\\Program Files\\Vorel\\VOREL.EXE"));
}

TEST_F(EngineInstall, AnInstalledEngineIsUpdatedWhereItLivesAndItsAliasesSurviveTwoRuns) {
    InstallExistingEngine();
    // A use count no number holds is another product's use.
    RegWriteString(4, kEngineKey, "UseCount", "99999999999999999999");
    std::string afterFirst;
    for (int run = 1; run <= 2; ++run) {
        // What a merge stopped in the middle left, noted as the install
        // library notes its copies, beside the user's own copies named alike.
        if (run == 2) {
            for (const char* name : {"IDAPI32.CFG.Ab12Cd", "idapi32.cnf.x9Y8z7"}) {
                WriteRootFile(std::string("C:\\BDE\\") + name, "partial\n");
                RegWriteString(4, kEngineKey + "\\Rewriting", std::string("C:\\BDE\\") + name, "C:\\BDE\\IDAPI32.CFG");
            }
            for (const char* name : {"IDAPI32.CFG.bak", "IDAPI32.CFG.MyCopy", "idapi32.cfg.bak123", "IDAPI32.CFG.old001"})
                WriteRootFile(std::string("C:\\BDE\\") + name, "the user's copy\n");
        }
        auto setup = MakeSetup();
        setup->Install().OwnerFormActivate();
        ASSERT_TRUE(services.Boxes.empty()) << services.Boxes[0].text;
        EXPECT_EQ(Bde(*setup).ExistingConfigFile(), "C:\\BDE\\IDAPI32.CFG");
        EXPECT_EQ(ReadRootFile("C:\\BDE\\IDAPI32.DLL"), EngineFileText("IDAPI32.DLL"));
        EXPECT_FALSE(Exists(kDefaultEngineDir + "\\IDAPI32.DLL"));
        const std::string config = ReadRootFile("C:\\BDE\\IDAPI32.CFG");
        EXPECT_EQ(config.rfind(kUserConfig, 0), 0u) << "the user's settings come first, unchanged";
        EXPECT_NE(config.find("[Drivers\\Paradox\\Init]"), std::string::npos);
        if (run == 1) afterFirst = config;
        else EXPECT_EQ(config, afterFirst);
        EXPECT_EQ(Reg(kEngineKey, "DLLPATH"), "C:\\BDE;D:\\OTHER");
        EXPECT_EQ(Reg(kEngineKey, "CONFIGFILE01"), "C:\\BDE\\IDAPI32.CFG");
        EXPECT_FALSE(Exists("C:\\BDE\\idapi32.cnf"));
        EXPECT_EQ(Reg(kUninstallBde, "Entries"), std::to_string(run));
        EXPECT_EQ(Reg(kEngineKey, "UseCount"), std::to_string(run + 1));
    }
    EXPECT_FALSE(Exists("C:\\BDE\\IDAPI32.CFG.Ab12Cd"));
    EXPECT_FALSE(Exists("C:\\BDE\\idapi32.cnf.x9Y8z7"));
    EXPECT_FALSE(platform::Registry().KeyExists(platform::RegRoot::LocalMachine, kEngineKey.substr(1) + "\\Rewriting"));
    for (const char* name : {"IDAPI32.CFG.bak", "IDAPI32.CFG.MyCopy", "idapi32.cfg.bak123", "IDAPI32.CFG.old001"})
        EXPECT_EQ(ReadRootFile(std::string("C:\\BDE\\") + name), "the user's copy\n") << name;
}

TEST_F(EngineInstall, ABlankDllPathNamesNoFolder) {
    RegWriteString(4, kEngineKey, "DLLPATH", "   ");
    auto setup = MakeSetup();
    setup->Install().OwnerFormActivate();
    ASSERT_TRUE(services.Boxes.empty()) << services.Boxes[0].text;
    EXPECT_EQ(ReadRootFile(kDefaultEngineDir + "\\IDAPI32.DLL"), EngineFileText("IDAPI32.DLL"));
    EXPECT_EQ(Reg(kEngineKey, "DLLPATH"), "C:\\PROGRAM FILES\\BORLAND\\COMMON FILES\\BDE");
}

TEST_F(EngineInstall, ALanguageMismatchGoesOnUnlessTheHandlerSaysNo) {
    InstallExistingEngine();
    RegWriteString(4, kEngineKey, "RESOURCE", "0007");
    {
        auto setup = MakeSetup();
        setup->Install().OwnerFormActivate();
        EXPECT_TRUE(services.Boxes.empty());
        EXPECT_EQ(Reg(kEngineKey, "RESOURCE"), "0009");
    }
    RegWriteString(4, kEngineKey, "RESOURCE", "0007");
    WriteRootFile("C:\\BDE\\IDAPI32.DLL", "old engine\n");
    std::vector<std::string> heard;
    auto setup = MakeSetup([&](TInstallBDE& bde) {
        bde.OnLanguageDifferent = [&](TObject&, const std::string& installed, const std::string& installing,
                                      bool& overwrite) {
            heard = {installed, installing};
            overwrite = false;
        };
    });
    setup->Install().OwnerFormActivate();
    EXPECT_EQ(heard, (std::vector<std::string>{"0007", "0009"}));
    EXPECT_EQ(ShownError(),
              "The Borland Database Engine installed on this machine is a different language from the Borland "
              "Database Engine being installed");
    EXPECT_EQ(ReadRootFile("C:\\BDE\\IDAPI32.DLL"), "old engine\n");
    EXPECT_EQ(Reg(kEngineKey, "RESOURCE"), "0007");
}

TEST_F(EngineInstall, WithoutTheInstallLibraryOrWithOneLackingAnEntryPointNothingIsInstalled) {
    platform::Files().DeleteFile("D:\\SETUP\\IDAPINST.DLL");
    {
        auto setup = MakeSetup();
        setup->Install().OwnerFormActivate();
        EXPECT_EQ(ShownError().rfind("Could not load IDAPINST.DLL in cmp_TInstallBDE.", 0), 0u) << ShownError();
    }
    // A module of that name with none of the entry points: refused before any copy.
    services.Boxes.clear();
    PlaceBuilt("FIXTURE.DLL", "D:\\SETUP\\IDAPINST.DLL");
    auto setup = MakeSetup();
    setup->Install().OwnerFormActivate();
    EXPECT_EQ(ShownError(), "The entry point MergeCfg could not be found in D:\\SETUP\\IDAPINST.DLL");
    EXPECT_FALSE(Exists(kDefaultEngineDir + "\\IDAPI32.DLL"));
    EXPECT_EQ(Reg(kEngineKey, "DLLPATH"), "<none>");
}

TEST_F(EngineInstall, AFailedMergeLeavesTheTemplateAsIdapinewCfgReplacingAStaleOne) {
    InstallExistingEngine();
    // A configuration the library cannot read.
    const std::string binary("IDAPI\0\x01 binary", 14);
    WriteRootFile("C:\\BDE\\IDAPI32.CFG", binary);
    WriteRootFile("C:\\BDE\\IDAPINEW.CFG", "left over from an earlier run\n");
    int failures = 0;
    auto setup = MakeSetup([&](TInstallBDE& bde) { bde.OnMergeFailed = [&](TInstallBDE&) { ++failures; }; });
    setup->Install().OwnerFormActivate();
    ASSERT_TRUE(services.Boxes.empty()) << services.Boxes[0].text;
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(ReadRootFile("C:\\BDE\\IDAPI32.CFG"), binary);
    const std::string renamed = ReadRootFile("C:\\BDE\\IDAPINEW.CFG");
    EXPECT_NE(renamed.find("VERSION=4.0"), std::string::npos);
    EXPECT_FALSE(Exists("C:\\BDE\\idapi32.cnf"));
    EXPECT_EQ(Reg(kEngineKey, "CONFIGFILE01"), "C:\\BDE\\IDAPINEW.CFG");
    EXPECT_EQ(Bde(*setup).TargetConfigFile(), "C:\\BDE\\IDAPINEW.CFG");
}

TEST_F(EngineInstall, ARenameThatFailsEndsTheInstallWithTheReason) {
    InstallExistingEngine();
    WriteRootFile("C:\\BDE\\IDAPI32.CFG", std::string("IDAPI\0 binary", 13));
    WriteRootFile("C:\\BDE\\IDAPINEW.CFG", "held by another program\n");
    platform::Files().Facts().SetInUse("C:\\BDE\\IDAPINEW.CFG", true);
    auto setup = MakeSetup();
    setup->Install().OwnerFormActivate();
    EXPECT_EQ(ShownError(), "Could not rename the file C:\\BDE\\idapi32.cnf to C:\\BDE\\IDAPINEW.CFG");
    EXPECT_EQ(ReadRootFile("C:\\BDE\\IDAPINEW.CFG"), "held by another program\n");
    EXPECT_NE(Reg(kEngineKey, "CONFIGFILE01"), "C:\\BDE\\IDAPINEW.CFG");
}

TEST_F(EngineInstall, SavingFor16BitProgramsFixesTheMergedFile) {
    InstallExistingEngine();
    RegWriteString(4, "\\Software\\Borland\\Database Engine\\Settings\\System\\Init", "NET DIR", "N:\\NET");
    RegWriteString(4, "\\Software\\Borland\\Database Engine\\Settings\\Drivers\\Paradox\\Init", "NET DIR", "C:\\");
    auto setup = MakeSetup([](TInstallBDE& bde) { bde.SaveFor16Bit = true; });
    setup->Install().OwnerFormActivate();
    ASSERT_TRUE(services.Boxes.empty()) << services.Boxes[0].text;
    EXPECT_NE(ReadRootFile("C:\\BDE\\IDAPI32.CFG").find("SAVE16=TRUE"), std::string::npos);
    EXPECT_EQ(Reg(kEngineKey, "SAVECONFIG"), "WIN31");
    EXPECT_EQ(Reg(kEngineKey, "CONFIGFILE01"), "C:\\BDE\\IDAPI32.CFG");
    EXPECT_EQ(Reg("\\Software\\Borland\\Database Engine\\Settings\\Drivers\\Paradox\\Init", "NET DIR"), "N:\\NET");
    EXPECT_FALSE(Exists("C:\\BDE\\idapi32.cnf"));
}

TEST_F(EngineInstall, AConfigurationNamedOnlyByItsOldNameInTheWindowsFolderIsMergedIntoANewFile) {
    RegWriteString(4, kEngineKey, "DLLPATH", "C:\\BDE");
    WriteRootFile("C:\\BDE\\IDAPI32.DLL", "old engine\n");
    WriteRootFile("C:\\WINDOWS\\idapi.cfg", kUserConfig);
    auto setup = MakeSetup();
    setup->Install().OwnerFormActivate();
    ASSERT_TRUE(services.Boxes.empty()) << services.Boxes[0].text;
    EXPECT_EQ(Bde(*setup).ExistingConfigFile(), "C:\\WINDOWS\\idapi.cfg");
    EXPECT_EQ(ReadRootFile("C:\\BDE\\idapi32.cfg").rfind(kUserConfig, 0), 0u);
    EXPECT_EQ(Reg(kEngineKey, "CONFIGFILE01"), "C:\\BDE\\idapi32.cfg");
    EXPECT_EQ(ReadRootFile("C:\\WINDOWS\\idapi.cfg"), kUserConfig);
}

// The template goes beside a configuration of its name, never over it: the
// user's aliases are merged, not replaced. An engine registered without a
// count it can read stays in use by another product.
TEST_F(EngineInstall, AConfigurationNamedLikeTheTemplateIsTheMergedFileAndStays) {
    InstallExistingEngine();
    RegWriteString(4, kEngineKey, "CONFIGFILE01", "C:\\BDE\\IDAPI32.CNF");
    RegWriteString(4, kEngineKey, "UseCount", "two");
    WriteRootFile("C:\\BDE\\IDAPI32.CNF", kUserConfig);
    WriteRootFile("C:\\BDE\\IDAPINEW.CNF", "a file of the user's");
    // A stopped run of this product noted its template copy there, under a
    // name the engine's configuration has taken since: no leftover of ours.
    const std::string templates = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vorel\\Merging";
    RegWriteString(4, templates, "c:\\bde\\idapi32.cnf", "");
    // And the template copy it made under a free name, which goes.
    WriteRootFile("C:\\BDE\\IDAPINEW7.CNF", "[a template copy]\r\n");
    RegWriteString(4, templates, "C:\\BDE\\IDAPINEW7.CNF", "");
    auto setup = MakeSetup();
    setup->Install().OwnerFormActivate();
    ASSERT_TRUE(services.Boxes.empty()) << services.Boxes[0].text;
    EXPECT_FALSE(platform::Registry().KeyExists(platform::RegRoot::LocalMachine, templates.substr(1)));
    EXPECT_FALSE(Exists("C:\\BDE\\IDAPINEW7.CNF"));
    EXPECT_EQ(Reg(kEngineKey, "CONFIGFILE01"), "C:\\BDE\\IDAPI32.CNF");
    const std::string config = ReadRootFile("C:\\BDE\\IDAPI32.CNF");
    EXPECT_EQ(config.rfind(kUserConfig, 0), 0u) << config;
    EXPECT_NE(config.find("[Drivers\\Paradox\\Init]"), std::string::npos);
    EXPECT_EQ(ReadRootFile("C:\\BDE\\IDAPINEW.CNF"), "a file of the user's");
    EXPECT_FALSE(Exists("C:\\BDE\\IDAPINEW1.CNF"));  // the template, gone after the merge
    EXPECT_EQ(Bde(*setup).ConfigFileComponent().DestName(), "idapi32.cnf");
    EXPECT_EQ(Reg(kEngineKey, "UseCount"), "2");
}

TEST_F(EngineInstall, TheRelayIsAttachedWhenTheInstallIsMadeAfterTheEngineInstaller) {
    TComponentOwner form;
    {
        TreeBuilder b(form);
        b.add<TInstallBDE>("InstallBDE");
        b.add<TInstall>("Install1");
        b.Finish();
    }
    auto& bde = dynamic_cast<TInstallBDE&>(*form.FindComponent("InstallBDE"));
    ASSERT_NE(bde.GrabCall(), nullptr);
    EXPECT_EQ(bde.GrabCall()->Container(), form.FindComponent("Install1"));
    EXPECT_EQ(bde.GrabCall()->RegisteredType(), 9000);
    EXPECT_FALSE(bde.GrabCall()->ProcessWithContainer);
    form.DestroyComponents();
}

TEST_F(EngineInstall, SqlLinkEntriesAreWrittenUnderTheirDriverAndSection) {
    TComponentOwner form;
    auto& bde = form.Create<TInstallBDE>();
    bde.SetSQLLinkEntries({"SERVER NAME=ignored before any header", "  [DB OPEN-ORACLE]  ", "SERVER NAME=ORA1",
                           "NET PROTOCOL=TNS=extra", "  ",
                           "[INIT-ORACLE]", "VERSION=8.0", "no equals sign", "[INIT-]", "LOST=1"});
    bde.WriteSQLLinkEntries();
    const std::string drivers = "\\Software\\Borland\\Database Engine\\Settings\\Drivers\\ORACLE";
    EXPECT_EQ(Reg(drivers + "\\DB OPEN", "SERVER NAME"), "ORA1");
    EXPECT_EQ(Reg(drivers + "\\DB OPEN", "NET PROTOCOL"), "TNS");
    EXPECT_EQ(Reg(drivers + "\\INIT", "VERSION"), "8.0");
    EXPECT_EQ(platform::Registry().ValueNames(platform::RegRoot::LocalMachine, drivers + "\\DB OPEN").size(), 2u);
    EXPECT_FALSE(platform::Registry().KeyExists(platform::RegRoot::LocalMachine,
                                                "Software\\Borland\\Database Engine\\Settings\\Drivers\\\\DB OPEN"));
    form.DestroyComponents();
}

TEST_F(EngineInstall, TheConfigurationFileMustBeOneChild) {
    TComponentOwner form;
    TreeBuilder b(form);
    b.add<TInstall>("Install1");
    b.add<TInstallBDE>("InstallBDE").ref("Container", "Install1");
    b.Finish();
    auto& bde = dynamic_cast<TInstallBDE&>(*form.FindComponent("InstallBDE"));
    try {
        bde.ConfigFileComponent();
        ADD_FAILURE();
    } catch (const IEInstallBDE& e) {
        EXPECT_STREQ(e.what(), "Could not find a IDAPI.CNF file in the TInstallBDE");
    }
    for (const char* name : {"a.cnf", "b.cnf"}) {
        auto& file = form.Create<TInstallFile>();
        file.SetFileName(name);
        file.SetDestName(" idapi32.CNF ");
        file.SetContainer(&bde);
    }
    EXPECT_THROW(bde.ConfigFileComponent(), IEInstallBDE);
    EXPECT_TRUE(bde.HasFileNamed("C:\\Anywhere\\A.CNF "));
    EXPECT_FALSE(bde.HasFileNamed("idapi32.cnf"));
    form.DestroyComponents();
}

}  // namespace
}  // namespace installer

namespace installer {
namespace {

using namespace installer::testing;

const std::string kSharedDlls = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const std::string kUninstallRoot = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr auto kMachine = platform::RegRoot::LocalMachine;

// Runs step in a child process ended at its n-th call of that kind (a
// registry save, a rename); false when the step finished before (no call
// left to end at).
bool EndedAt(platform::HostCall call, int n, const std::function<void()>& step) {
    // A rename of a registry hive is its save, ended at as that.
    const std::function<bool(const std::string&)> published = [](const std::string& name) {
        return platform::AsciiUpper(platform::ExtractFileExt(name)) != ".REG";
    };
    const platform::testing::StepEnd end =
        platform::testing::RunEndedAt(call, n, step, call == platform::HostCall::Rename ? published : nullptr);
    EXPECT_NE(end, platform::testing::StepEnd::Failed);
    return end == platform::testing::StepEnd::Ended;
}
bool EndedAtSave(int n, const std::function<void()>& step) { return EndedAt(platform::HostCall::RegistrySave, n, step); }

// The product with the engine, from the archive built before unless build.
void InstallVorel(bool build = false) {
    RecordingAppServices services;
    TestSetup setup(std::vector<std::string>{"-sD:\\SETUP"}, [](TreeBuilder& b, TestSetup&) { AddEngineInstaller(b); });
    if (build) {
        setup.Build();
        return;
    }
    setup.Install().OwnerFormActivate();
    ASSERT_TRUE(services.Boxes.empty()) << services.Boxes[0].text;
    // Nothing here is the user's: no file the setup wrote is ever kept as changed.
    EXPECT_EQ(setup.form.Context().KeptChangedFiles, std::vector<std::string>{});
}

// A new build of the same files: the sources carry a later date, and the
// archive is packed again from them.
void BuildAgain() {
    const double later = platform::EncodeDateTime(2004, 2, 3, 4, 5, 6);
    WriteRootFile(std::string(kSourceDir) + "\\VOREL.EXE", kProgramText, later);
    WriteRootFile(std::string(kSourceDir) + "\\Dados.db", kDataText, later);
    InstallVorel(true);  // the engine's sources are written anew, with the time of this build
}

// Every product's log entries of each counted file, and of the engine.
std::map<std::string, int> LoggedUses() {
    platform::RegistryStore& registry = platform::Registry();
    std::map<std::string, int> uses;
    for (const std::string& product : registry.SubKeyNames(kMachine, kUninstallRoot)) {
        const std::string key = kUninstallRoot + "\\" + product;
        for (const auto& [path, stamp] : ReadUninstallFiles(key)) ++uses[platform::AsciiUpper(path)];
        uses["the engine"] += std::stoi(registry.ReadString(kMachine, key + "\\BDE", "Entries").value_or("0"));
    }
    return uses;
}

// Each count says how many log entries use its file (one per install), the
// engine's how many installs use the engine.
void ExpectCountsAsLogged(const std::string& when) {
    platform::RegistryStore& registry = platform::Registry();
    std::map<std::string, int> uses = LoggedUses();
    for (const std::string& file : registry.ValueNames(kMachine, kSharedDlls))
        EXPECT_EQ(registry.ReadInteger(kMachine, kSharedDlls, file).value_or(-1), uses[platform::AsciiUpper(file)])
            << file << " " << when;
    for (const std::string& name : kEngineFiles) {
        const std::string path = kDefaultEngineDir + "\\" + name;
        if (platform::Files().FileExists(path)) {
            EXPECT_TRUE(registry.GetValue(kMachine, kSharedDlls, path)) << path << " " << when;
        }
    }
    EXPECT_EQ(RegReadString(4, kEngineKey, "UseCount", "0"), std::to_string(uses["the engine"])) << when;
}

// Another product that installed the same engine, as its setup leaves the
// registry: one more use of the engine and of each engine file, its own log
// of them, and a file of its own.
void AnotherProductUsesTheEngine() {
    platform::RegistryStore& registry = platform::Registry();
    const std::string log = kUninstallRoot + "\\Other";
    registry.CreateKey(kMachine, log + "\\Files");
    registry.CreateKey(kMachine, log + "\\BDE");
    registry.CreateKey(kMachine, kSharedDlls);
    int n = 0;
    for (const std::string& name : kEngineFiles) {
        const std::string file = kDefaultEngineDir + "\\" + name;
        registry.WriteInteger(kMachine, kSharedDlls, file, registry.ReadInteger(kMachine, kSharedDlls, file).value_or(0) + 1);
        registry.WriteString(kMachine, log + "\\Files", "File" + std::to_string(++n), file);
    }
    WriteRootFile("C:\\Other\\other.exe", "the other product");
    registry.WriteString(kMachine, log + "\\Files", "File" + std::to_string(++n), "C:\\Other\\other.exe");
    registry.WriteString(kMachine, log + "\\Files", "Entries", std::to_string(n));
    registry.WriteString(kMachine, log + "\\BDE", "Entries", "1");
    RegWriteString(4, kEngineKey, "UseCount", std::to_string(std::stoi(RegReadString(4, kEngineKey, "UseCount", "0")) + 1));
}

// A file's bytes, or "<missing>".
std::string BytesOf(const std::string& path) {
    return platform::Files().FileExists(path) ? ReadRootFile(path) : std::string("<missing>");
}

// After the sequence: the other product on the engine (unless it came
// already), then this product uninstalled (the other's files stay byte for
// byte, counted once), then the other one (nothing of either is left).
void ExpectBothProductsLeaveCleanly(const std::string& when, bool otherThere) {
    if (!otherThere) AnotherProductUsesTheEngine();
    UninstallProduct("Vorel");
    for (const std::string& name : kEngineFiles)
        EXPECT_EQ(BytesOf(kDefaultEngineDir + "\\" + name), EngineFileText(name)) << name << " " << when;
    EXPECT_EQ(BytesOf("C:\\Other\\other.exe"), "the other product") << when;
    EXPECT_FALSE(platform::Registry().KeyExists(kMachine, kUninstallRoot + "\\Vorel")) << when;
    ExpectCountsAsLogged(when + ", the product uninstalled");

    UninstallProduct("Other");
    EXPECT_FALSE(platform::Files().DirectoryExists(kDefaultEngineDir)) << when; 
    EXPECT_FALSE(platform::Files().DirectoryExists("C:\\Program Files\\Vorel")) << when;
    EXPECT_FALSE(platform::Registry().KeyExists(kMachine, kEngineKey.substr(1))) << when;
    EXPECT_FALSE(platform::Registry().KeyExists(kMachine, kSharedDlls)) << when;
    EXPECT_FALSE(platform::Registry().KeyExists(kMachine, kUninstallRoot + "\\Other")) << when;
}

// An install, a reinstall or an uninstall ended at any of its registry saves,
// then the product installed again (after another product came to the
// engine, or before): every count says how many installs use its file, and
// both products on the engine leave nothing when they go. A stopped
// uninstall's notes of what it counted off do not outlive the install that
// counts the files again. Or the stopped install is followed by another
// product's install of the engine and the product's uninstall: the files the
// other product counts stay, whatever the stopped run noted of them.
enum Stopped { kInstall, kInstallThenOther, kReinstall, kUninstall, kInstallThenOtherThenUninstall };
void StopAtEverySave(Stopped stopped) {
    {
        // The root every stop starts from: the distribution built and, unless
        // the install itself stops, the product installed.
        platform::TempRootDir start;
        {
            platform::ScopedSystemRoot root{start.Path()};
            PrepareSources();
            PlaceInstallLibrary();
            ASSERT_NO_FATAL_FAILURE(InstallVorel(true));
            if (stopped == kReinstall || stopped == kUninstall) {
                ASSERT_NO_FATAL_FAILURE(InstallVorel());
            }
        }
        int ends = 0;
        for (int n = 1;; ++n) {
            platform::TempRootDir dir;
            dir.CopyFrom(start.Path());
            platform::ScopedSystemRoot root{dir.Path()};
            const bool ended = EndedAtSave(n, [&] {
                if (stopped == kUninstall)
                    UninstallProduct("Vorel");
                else
                    InstallVorel();
            });
            if (!ended) break;
            ++ends;
            const char* names[] = {"install", "install (another product next)", "reinstall", "uninstall",
                                   "install (another product and the uninstall next)"};
            const std::string when = std::string(names[stopped]) + " ended at save " + std::to_string(n);
            if (stopped == kInstallThenOtherThenUninstall) {
                // Stopped before it noted anything: nothing of the product to uninstall.
                if (!platform::Registry().KeyExists(kMachine, kUninstallRoot + "\\Vorel")) continue;
                // The other product's setup lays the engine's files where the stopped run did not.
                for (const std::string& name : kEngineFiles)
                    if (BytesOf(kDefaultEngineDir + "\\" + name) == "<missing>")
                        WriteRootFile(kDefaultEngineDir + "\\" + name, EngineFileText(name));
                AnotherProductUsesTheEngine();
                ExpectBothProductsLeaveCleanly(when, true);
                if (::testing::Test::HasFailure()) return;
                continue;
            }
            if (stopped == kInstallThenOther) AnotherProductUsesTheEngine();
            ASSERT_NO_FATAL_FAILURE(InstallVorel()) << when;
            ExpectCountsAsLogged(when);
            for (const std::string& name : kEngineFiles)
                EXPECT_EQ(BytesOf(kDefaultEngineDir + "\\" + name), EngineFileText(name)) << name << " " << when;
            EXPECT_FALSE(platform::Registry().KeyExists(kMachine, kUninstallRoot + "\\Vorel\\Released")) << when;
            ExpectBothProductsLeaveCleanly(when, stopped == kInstallThenOther);
            if (::testing::Test::HasFailure()) return;
        }
        EXPECT_GE(ends, 5);
    }
}

TEST(EngineLifecycle, AnyStoppedRunThenAnInstallCountsEachUseOnceAndBothProductsLeaveNothing) {
    for (const Stopped stopped : {kInstall, kInstallThenOther, kReinstall, kUninstall}) {
        ASSERT_NO_FATAL_FAILURE(StopAtEverySave(stopped));
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(EngineLifecycle, AStoppedInstallThenAnotherProductOnTheEngineThenTheUninstallLeaveTheOthersFiles) {
    StopAtEverySave(kInstallThenOtherThenUninstall);
}

// The product installed, then a new build of it installed over it, stopped
// at any registry save or any rename (a file replaced but not yet logged, or
// a temporary file beside it not yet renamed): the next install finishes
// without taking any file for the user's and leaves no temporary file, or
// the uninstall takes everything the setups put there, counted off once.
TEST(EngineLifecycle, AReinstallOfANewBuildStoppedAnywhereIsFinishedByTheNextRunOrGoesWithTheUninstall) {
    platform::TempRootDir start;
    {
        platform::ScopedSystemRoot root{start.Path()};
        PrepareSources();
        PlaceInstallLibrary();
        ASSERT_NO_FATAL_FAILURE(InstallVorel(true));
        ASSERT_NO_FATAL_FAILURE(InstallVorel());
        ASSERT_NO_FATAL_FAILURE(BuildAgain());
    }
    for (const platform::HostCall call : {platform::HostCall::RegistrySave, platform::HostCall::Rename}) {
        for (const bool thenUninstall : {false, true}) {
            int ends = 0;
            for (int n = 1;; ++n) {
                platform::TempRootDir dir;
                dir.CopyFrom(start.Path());
                platform::ScopedSystemRoot root{dir.Path()};
                if (!EndedAt(call, n, [] { InstallVorel(); })) break;
                ++ends;
                const std::string when = std::string(call == platform::HostCall::Rename ? "rename " : "save ") +
                                         std::to_string(n) + (thenUninstall ? ", then the uninstall" : "");
                if (thenUninstall) {
                    const UninstallResult result = UninstallProduct("Vorel");
                    EXPECT_TRUE(result.keyRemoved) << when;
                    EXPECT_FALSE(platform::Files().DirectoryExists("C:\\Program Files\\Vorel")) << when;
                    // A merge stopped before the install recorded what it made leaves the
                    // configuration changed since the stamp the engine holds: it stays, as
                    // it may hold the user's aliases. Nothing else does.
                    const std::string config = kDefaultEngineDir + "\\idapi32.cfg";
                    for (const UninstallItem& kept : result.kept)
                        EXPECT_EQ(kept, (UninstallItem{config, UninstallReason::ChangedSinceInstall})) << when;
                    if (result.kept.empty())
                        EXPECT_FALSE(platform::Files().DirectoryExists("C:\\Program Files\\Borland")) << when;
                    else
                        EXPECT_EQ(platform::Files().FindFiles(kDefaultEngineDir).size(), 1u) << when;
                    EXPECT_FALSE(platform::Registry().KeyExists(kMachine, kEngineKey.substr(1))) << when;
                    EXPECT_FALSE(platform::Registry().KeyExists(kMachine, kSharedDlls)) << when;
                    EXPECT_FALSE(platform::Registry().KeyExists(kMachine, kUninstallRoot)) << when;
                } else {
                    ASSERT_NO_FATAL_FAILURE(InstallVorel()) << when;
                    ExpectCountsAsLogged(when);
                    for (const std::string& name : kEngineFiles)
                        EXPECT_EQ(BytesOf(kDefaultEngineDir + "\\" + name), EngineFileText(name)) << name << " " << when;
                    EXPECT_FALSE(platform::Registry().KeyExists(kMachine, kUninstallRoot + "\\Vorel\\Writing")) << when;
                    ExpectBothProductsLeaveCleanly(when, false);
                }
                if (::testing::Test::HasFailure()) return;
            }
            EXPECT_GE(ends, 10);
        }
    }
}

}  // namespace
}  // namespace installer
