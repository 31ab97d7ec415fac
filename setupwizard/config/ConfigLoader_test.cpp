// The stored configuration: its text form, the loaded tree of the shipped
// setup (child order, destinations, texts), and what the loader refuses.
#include <gtest/gtest.h>

#include <fstream>

#include "installer/base/services/AppServices.h"
#include "installer/bde/InstallBDE.h"
#include "installer/files/InstallFile.h"
#include "installer/files/InstallGroup.h"
#include "installer/files/PsFileContainer.h"
#include "installer/links/InstallShellLink.h"
#include "installer/links/ShellLinkGroup.h"
#include "installer/translator/EnglishStrings.h"
#include "installer/translator/Translator.h"
#include "installer/uninstallentry/UninstallExe.h"
#include "platform/core/runtime/Exception.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "setupwizard/backdrop/Backdrop.h"
#include "setupwizard/backdrop/Rotate3DLabel.h"
#include "setupwizard/config/ConfigLoader.h"
#include "setupwizard/config/SetupForm.h"
#include "setupwizard/framework/DialogManager.h"
#include "setupwizard/pages/CopyPages.h"
#include "setupwizard/pages/EndPages.h"
#include "setupwizard/pages/TextPages.h"
#include "testkit/files/TempDir.h"
#include "testkit/installer/services/RecordingAppServices.h"
#include "testkit/servers/LocalServers.h"

using namespace setupwizard;

namespace {

// Runs f and returns the message of a platform::Exception it throws, or "" when it returns
// normally. Any other exception type is not caught here and fails the test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::Exception& e) {
        return e.what();
    }
    return "";
}

// Fixture that loads the shipped configuration with the compiled resources into a fresh form
// before each test.
class ShippedSetup : public ::testing::Test {
protected:
    // Members are constructed before this body runs, so the temporary root and ScopedSystemRoot
    // are already in place when LoadSetupForm resolves destinations. Each test therefore sees
    // destinations under a throwaway system root.
    ShippedSetup() { LoadSetupForm(form, ShippedConfiguration(), CompiledResources()); }

    // Looks a component up by name in the loaded form. dynamic_cast to a reference throws
    // std::bad_cast when the component has another type, which fails the test.
    template <typename T>
    T& Get(const std::string& name) {
        auto* c = form.Components().FindComponent(name);
        EXPECT_NE(c, nullptr) << name;
        return dynamic_cast<T&>(*c);
    }
    // Lists the names of a container's helpers in the order the container keeps them, so tests can
    // check both order and count.
    static std::vector<std::string> ChildNames(const installer::TInstallContainer& c) {
        std::vector<std::string> names;
        for (const installer::TInstallContainer* child : c.Helpers()) names.push_back(child->Name());
        return names;
    }

    // Declaration order matters: the directory must exist before ScopedSystemRoot points the
    // system root at it, and both must exist before the form is built.
    platform::TempRootDir dir;
    platform::ScopedSystemRoot root{dir.Path()};
    // The "-sD:\SETUP" argument gives the form its source directory beside the setup program.
    TSetupForm form{"D:\\SETUP\\SETUP.EXE", {"-sD:\\SETUP"}};
};

}  // namespace

TEST(ConfigText, ReadsEveryKindOfValue) {
    // The text exercises each value form: strings joined with +, a doubled quote, a negative
    // number, a dotted name, an identifier, sets, a string list spanning two lines, a resource
    // reference, a trailing comment and one child object.
    const ConfigObject o = ParseConfig(
        "object Form1: TForm1 // the form\n"
        "  Caption = 'It''s ' + 'joined'\n"
        "  Tag = -12\n"
        "  Information.ProductName = 'x'\n"
        "  Kind = dmReboot\n"
        "  Types = [itFull, itCompact]\n"
        "  Empty = []\n"
        "  Lines = ('one' 'it''s two'\n    '')\n"
        "  Picture = @wizard.png\n"
        "  object Child: TThing\n  end\n"
        "end\n");
    EXPECT_EQ(o.name, "Form1");
    EXPECT_EQ(o.className, "TForm1");
    // Eight properties, from Caption to Picture; the child object is kept in children, not in
    // properties.
    ASSERT_EQ(o.properties.size(), 8u);
    // The doubled quote reads as one quote, and + joins 'It''s ' and 'joined' into one value.
    EXPECT_EQ(o.properties[0].value.text, "It's joined");
    EXPECT_EQ(o.properties[1].value.number, -12);
    EXPECT_EQ(o.properties[2].name, "Information.ProductName");
    EXPECT_EQ(o.properties[3].value.kind, ConfigValue::Identifier);
    EXPECT_EQ(o.properties[4].value.items, (std::vector<std::string>{"itFull", "itCompact"}));
    EXPECT_TRUE(o.properties[5].value.items.empty());
    EXPECT_EQ(o.properties[6].value.items, (std::vector<std::string>{"one", "it's two", ""}));
    EXPECT_EQ(o.properties[7].value.kind, ConfigValue::Resource);
    EXPECT_EQ(o.properties[7].value.text, "wizard.png");
    EXPECT_EQ(o.properties[7].line, 10);
    ASSERT_EQ(o.children.size(), 1u);
    EXPECT_EQ(o.children[0].line, 11);

    EXPECT_EQ(ErrorOf([] { ParseConfig("object A: TA\n  X = 'open\nend\n"); }),
              "Setup configuration, line 2: unterminated string");
    EXPECT_EQ(ErrorOf([] { ParseConfig("object A: TA\n  X = 1\n"); }), "Setup configuration, line 3: 'end' expected for A");
    EXPECT_EQ(ErrorOf([] { ParseConfig("object A: TA\nX 1\nend\n"); }), "Setup configuration, line 2: '=' expected");
    EXPECT_EQ(ErrorOf([] { ParseConfig("object A: TA\nend\nend\n"); }),
              "Setup configuration, line 3: text after the last end");
    // A string ends on its own line, even when a later line closes a quote.
    EXPECT_EQ(ErrorOf([] { ParseConfig("object A: TA\n  X = 'open\nclose'\nend\n"); }),
              "Setup configuration, line 2: unterminated string");
    // The words object and end only count whole: names may begin with them.
    const ConfigObject prefixed = ParseConfig("object A: TA\n  ending = 1\n  objects = 2\nend\n");
    ASSERT_EQ(prefixed.properties.size(), 2u);
    EXPECT_EQ(prefixed.properties[0].name, "ending");
    EXPECT_EQ(prefixed.properties[1].name, "objects");
    // Nesting far past any form is refused where it passes the bound, not by the stack.
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "object A: TA\n";
    for (int i = 0; i < 5000; ++i) deep += "end\n";
    EXPECT_EQ(ErrorOf([&] { ParseConfig(deep); }), "Setup configuration, line 257: objects nested deeper than 256");
}

// Cuts the shipped configuration at many points and damages each cut, checking that the parser
// either accepts the text or throws a platform::Exception whose message starts with the line
// prefix. Nothing else may happen.
TEST(ConfigText, AnyCutOrDamagedTextIsASyntaxErrorNeverACrash) {
    const QByteArray shipped = *CompiledResources()("setup.cfg");
    // Only the first 6000 bytes are used, keeping the loop to about 860 cuts of three variants
    // each.
    const std::string text = shipped.left(6000).toStdString();
    int refused = 0;
    for (std::size_t cut = 0; cut < text.size(); cut += 7) {
        for (const std::string& damaged :
             {text.substr(0, cut), text.substr(0, cut) + "'", text.substr(0, cut) + "= 99999999999999999999\nend"}) {
            try {
                ParseConfig(damaged);
            } catch (const platform::Exception& e) {
                ++refused;
                // rfind with position 0 tests only whether the message starts with the prefix.
                ASSERT_EQ(std::string(e.what()).rfind("Setup configuration, line ", 0), 0u) << e.what();
            }
        }
    }
    // Guards that the loop really hits errors; a parser accepting nearly everything would pass the
    // inner check vacuously.
    EXPECT_GT(refused, 100);
}

// Checks the order and count of the helpers that loading builds under Install1, regardless of the
// order in which the form stores them.
TEST_F(ShippedSetup, TheInstallTreeComesOutInTheEngineOrder) {
    auto& install = Get<installer::TInstall>("Install1");
    EXPECT_EQ(form.Install(), &install);
    const auto top = ChildNames(install);
    // The engine installer first whatever the form order, then the product
    // group, the link group, and the managers and dialogs.
    ASSERT_GE(top.size(), 3u);
    EXPECT_EQ(top[0], "InstallBDE");
    EXPECT_EQ(top[1], "Group");
    EXPECT_EQ(top[2], "MainFolder");
    for (const char* name : {"DialogManager", "DialogManager5", "WelcomeDlg", "CopyFileDlg", "InstallStatusDlg"})
        EXPECT_NE(std::find(top.begin(), top.end(), name), top.end()) << name;
    // Three groups and links, six managers, eight dialogs, and the engine installer's call helper.
    ASSERT_EQ(top.size(), 3u + 6u + 8u + 1u) << ::testing::PrintToString(top);
    // The call helper is appended after everything read from the form, so it always ends the list.
    EXPECT_EQ(install.Helpers().back()->ClassName(), "TGrabCall");

    // Files stand in reverse form order: equal types insert before each other.
    EXPECT_EQ(ChildNames(Get<installer::TInstallDirectory>("Directory")),
              (std::vector<std::string>{"ReadmeText", "LicenseText", "Legend", "VorelIni", "voreled"}));
    // Group's children also come out in reverse of the stored order, with Directory last.
    EXPECT_EQ(ChildNames(Get<installer::TInstallGroup>("Group")),
              (std::vector<std::string>{"Group3", "Group2", "Group1", "idMiscellaneous", "Directory"}));
    // Seven table files plus their version file give eight.
    EXPECT_EQ(ChildNames(Get<installer::TInstallDirectory>("Directory1")).size(), 8u);  // seven tables, their version
    EXPECT_EQ(ChildNames(Get<installer::TInstallDirectory>("Directory1")).front(), "TableReparos");
    const auto engine = ChildNames(Get<installer::TInstallBDE>("InstallBDE"));
    EXPECT_EQ(engine.size(), 16u);
    // The stored container specifiers replace the ones the containers made.
    EXPECT_EQ(Get<installer::TInstallGroup>("Group").PathSpecifier, &Get<installer::TpsFileContainer>("psFileContainer"));
    EXPECT_EQ(Get<installer::TInstallBDE>("InstallBDE").PathSpecifier,
              &Get<installer::TpsFileContainer>("psFileContainer9"));
}

// Checks the destinations, names and flags of the files and links, as resolved from the shipped
// setup under the temporary system root.
TEST_F(ShippedSetup, EveryFileGoesWhereTheProgramExpectsIt) {
    // The expected product folder under Program Files. Every destination below is that folder plus
    // a relative part.
    const std::string product = "C:\\Program Files\\VorelSoft\\VorelE 300";
    EXPECT_EQ(Get<installer::TInstallFile>("voreled").GetDestPath(), product + "\\voreled.exe");
    EXPECT_EQ(Get<installer::TInstallFile>("VorelIni").GetDestPath(), product + "\\vorel.ini");
    EXPECT_EQ(Get<installer::TInstallFile>("TableTransistores").GetDestPath(), product + "\\Data\\Transistores.db");
    EXPECT_EQ(Get<installer::TInstallFile>("TableVersao").GetDestPath(), product + "\\Data\\VersaoBD.txt");
    EXPECT_EQ(Get<installer::TInstallFile>("TechnicalText").GetDestPath(), product + "\\Library\\testing_transistors.rtf");
    EXPECT_EQ(Get<installer::TInstallFile>("HelpPage").GetDestPath(), product + "\\Help\\visao_geral.html");
    // The uninstaller is fetched as its base file type and then checked to be the uninstall
    // subclass.
    auto& uninstaller = Get<installer::TCustomInstallFile>("UninstallProgram");
    EXPECT_NE(dynamic_cast<installer::TUninstallEXE*>(&uninstaller), nullptr);
    EXPECT_EQ(uninstaller.GetDestPath(), product + "\\Uninstall.exe");
    auto& config = Get<installer::TInstallFile>("BDE_Config");
    // The stored file name and the destination name differ, so the file is renamed as it is
    // copied.
    EXPECT_EQ(config.FileName(), "idapi32_40.cnf");
    EXPECT_EQ(config.DestName(), "idapi32.cnf");
    // The engine DLL keeps its stored file type, version-and-date overwrite mode, net flag, DLL
    // counter update and unique id.
    auto& engineDll = Get<installer::TInstallFile>("BDE_IDAPI32_DLL");
    EXPECT_EQ(engineDll.FileType(), installer::iftJustADLL);
    EXPECT_EQ(engineDll.OverwriteMode, installer::TOverwriteType::owVersionDate);
    EXPECT_TRUE(engineDll.Net());
    EXPECT_TRUE(engineDll.UpdateDLLCounter);
    EXPECT_EQ(engineDll.UniqueID(), 22);
    auto& bde = Get<installer::TInstallBDE>("InstallBDE");
    EXPECT_EQ(bde.LanguageDLL, "0009");
    EXPECT_EQ(bde.Description, "Borland Database Engine");

    auto& install = Get<installer::TInstall>("Install1");
    EXPECT_EQ(install.Information.ProductName, "Vorel Electronics");
    EXPECT_EQ(install.Information.CompanyName, "VorelSoft");
    EXPECT_EQ(install.Information.Version, "3.0");
    // The dialog theme bitmap comes from the compiled resources, so its 117 by 290 size checks
    // that the resource was decoded.
    EXPECT_EQ(install.DialogThemeBitmap().size(), QSize(117, 290));
    EXPECT_EQ(install.PresetupFiles(),
              std::vector<std::string>{"C:\\Arquivos de Programas\\Tamsel32\\Version40\\IDAPINST.DLL"});
    EXPECT_TRUE(install.UseLoadingProgram());
    // BuildInfo is read onto the form itself, not onto Install1.
    EXPECT_EQ(form.BuildInfo.BuildDirectory, "c:\\build");
    EXPECT_EQ(form.BuildInfo.OCXName, "tmsetup");

    auto& links = Get<installer::TMainLinkGroup>("MainFolder");
    // The link folder is stored relative, with a leading backslash and no drive.
    EXPECT_EQ(links.DestDir(), "\\Vorel Electronics");
    // Link names carry the upper-case .LNK extension as stored.
    EXPECT_EQ(Get<installer::TInstallMainLink>("ProgramLink").LinkName(), "Vorel Electronics.LNK");
    EXPECT_EQ(Get<installer::TInstallMainLink>("UninstallLink").LinkName(), "Uninstall Vorel Electronics.LNK");
}

// Checks dialog managers, dialog order and texts, and the translator's English table after
// loading.
TEST_F(ShippedSetup, TheWizardAndTheTranslatorHoldWhatTheFormStores) {
    EXPECT_EQ(Get<TDialogManager>("DialogManager").ManagerType, dmBeforeInstall);
    EXPECT_EQ(Get<TDialogManager>("DialogManager3").ManagerType, dmDuringCopyFiles);
    EXPECT_EQ(Get<TDialogManager>("DialogManager4").ManagerType, dmChangeDisk);
    EXPECT_EQ(Get<TDialogManager>("DialogManager5").ManagerType, dmReboot);
    EXPECT_EQ(Get<TLicenseDlg>("LicenseDlg").Order, 20);
    EXPECT_EQ(Get<TReadmeDlg>("ReadmeDlg").Order, 30);
    EXPECT_EQ(Get<TLicenseDlg>("LicenseDlg").LicenseAgreement().front(),
              "VOREL ELECTRONICS 3.0 - END-USER LICENCE AGREEMENT");
    EXPECT_EQ(Get<TReadmeDlg>("ReadmeDlg").ReadmeText().at(2), "Contents");
    // A dialog whose stored manager is empty holds nullptr. RebootDlg holds the very manager
    // component of the reboot type.
    EXPECT_EQ(Get<TInstallStatusDlg>("InstallStatusDlg").DialogManager(), nullptr);
    EXPECT_EQ(Get<TRebootDlg>("RebootDlg").DialogManager(), &Get<TDialogManager>("DialogManager5"));

    ASSERT_NE(form.MainTranslator, nullptr);
    // Loading registers the form's translator as the global one, so code that asks
    // GlobalTranslator reads these strings.
    EXPECT_EQ(installer::GlobalTranslator(), form.MainTranslator.get());
    const installer::TLanguage& english = form.MainTranslator->lgEnglish();
    EXPECT_EQ(english.Strings().Lines(), installer::MainTranslatorEnglishLines());
    // String and memo entries together make 81. FindStringByGLID looks entries up by their numeric
    // id.
    EXPECT_EQ(english.StringEntries().size() + english.MemoEntries().size(), 81u);
    ASSERT_NE(english.FindStringByGLID(52), nullptr);
    EXPECT_EQ(english.FindStringByGLID(45)->Text, "Please insert disk number %d");
    EXPECT_EQ(english.FindStringByGLID(87)->Text,
              "To install to a different directory, click Browse and select another directory.");
    // Only English carries strings; every other language's string list is empty, so each text must
    // come from the English table.
    for (installer::TLanguage* language : form.MainTranslator->Languages()) {
        if (language != &english) {
            EXPECT_EQ(language->Strings().Count(), 0);
        }
    }
}

// Checks the form's caption, size and icon, and the backdrop and product label built from it.
TEST_F(ShippedSetup, TheFormCarriesTheBackdropAndTheProductCaption) {
    EXPECT_EQ(form.windowTitle(), "VorelSoft - Software Installation");
    EXPECT_EQ(form.size(), QSize(544, 375));
    EXPECT_FALSE(form.windowIcon().isNull());
    ASSERT_NE(form.BackDrop, nullptr);
    ASSERT_NE(form.ProductLabel, nullptr);
    EXPECT_EQ(form.BackDrop->Tag(), -1);
    // The backdrop's rectangle equals the form's 544 by 375 size, starting at the origin.
    EXPECT_EQ(form.BackDrop->geometry(), QRect(0, 0, 544, 375));  // fills the form
    // The label is a child of the backdrop, so it paints over the gradient and moves with it.
    EXPECT_EQ(form.ProductLabel->parentWidget(), form.BackDrop);
    EXPECT_EQ(form.ProductLabel->Caption(), "Vorel Electronics");
    EXPECT_EQ(form.ProductLabel->Tag(), -1);
    EXPECT_EQ(form.ProductLabel->height(), 65);
    EXPECT_EQ(form.ProductLabel->font().pixelSize(), 32);
    EXPECT_TRUE(form.ProductLabel->font().bold());
    // The label's shade flag must not be set, since the stored style sets none.
    EXPECT_FALSE(form.ProductLabel->LabelStyle().AShadeLTSet());
}

TEST(ConfigLoader, RefusesWhatItDoesNotKnowNamingTheComponent) {
    platform::TempRootDir dir;
    platform::ScopedSystemRoot root(dir.Path());
    // Each call builds a fresh form in its own scope, so one refused body never leaves state for
    // the next. It returns "" when loading succeeds.
    const auto load = [](const std::string& body) {
        return ErrorOf([&] {
            TSetupForm form("D:\\SETUP\\SETUP.EXE", {});
            // The only resource has mixed CRLF and LF line ends. The last case below checks that
            // it loads.
            const std::map<std::string, QByteArray> resources = {{"text.txt", "a\r\nb\n"}};
            LoadSetupForm(form, ParseConfig("object Form1: TForm1\n" + body + "end\n"),
                          [&](const std::string& n) -> std::optional<QByteArray> {
                              auto it = resources.find(n);
                              if (it == resources.end()) return std::nullopt;
                              return it->second;
                          });
        });
    };
    // An unknown class is refused, naming the component and the line of its object header.
    EXPECT_EQ(load("  object Foo: TFooBar\n  end\n"), "Class TFooBar not found (component Foo, line 2)");
    EXPECT_EQ(load("  object Directory1: TInstallDirectory\n    Colour = 3\n  end\n"),
              "Error reading Directory1.Colour (line 3): the property does not exist");
    EXPECT_EQ(load("  object F: TInstallFile\n    UniqueID = 'six'\n  end\n"),
              "Error reading F.UniqueID (line 3): an integer expected");
    EXPECT_EQ(load("  object F: TInstallFile\n    OverwriteMode = owSometimes\n  end\n"),
              "Error reading F.OverwriteMode (line 3): unknown value owSometimes");
    EXPECT_EQ(load("  object F: TInstallFile\n    Container = Missing\n  end\n"),
              "Error reading F.Container (line 3): no component is named Missing");
    EXPECT_EQ(load("  object L: TLicenseDlg\n    LicenseAgreement = @gone.txt\n  end\n"),
              "Error reading L.LicenseAgreement (line 3): no resource gone.txt");
    EXPECT_EQ(load("  object BackDrop: TBackdrop\n    Shade = 1\n  end\n"),
              "Error reading BackDrop.Shade (line 3): the property does not exist");
    EXPECT_EQ(load("  object T: TTranslator\n    lgKlingon.Strings = ('1;x')\n  end\n"),
              "Error reading T.lgKlingon.Strings (line 3): the property does not exist");
    // A property of the root object itself is reported under Form1, on the line where it stands.
    EXPECT_EQ(load("  Colour = 1\n"), "Error reading Form1.Colour (line 2): the property does not exist");
    // The engine's own refusals name where they were read too.
    EXPECT_EQ(load("  object Group: TInstallGroup\n  end\n  object Group: TInstallGroup\n  end\n").rfind(
                  "Error reading Group (line 4): ", 0),
              0u);
    // DestDirType must name a path specifier. A directory component is refused with the line of
    // the offending property.
    EXPECT_EQ(load("  object Dir: TInstallDirectory\n  end\n  object Group: TInstallGroup\n    DestDirType = Dir\n  end\n"),
              "Error reading Group.DestDirType (line 5): DestDirType of Group must be a path specifier");
    // -2147483649 is one below the smallest 32-bit int, so it is refused with the same message as
    // a non-number.
    EXPECT_EQ(load("  object F: TInstallFile\n    UniqueID = -2147483649\n  end\n"),
              "Error reading F.UniqueID (line 3): an integer expected");
    // A second translator is refused, named by its own object line.
    EXPECT_EQ(load("  object T: TTranslator\n  end\n  object U: TTranslator\n  end\n"),
              "U (line 4): the form holds one translator");
    // Objects inside objects that hold none are refused, never dropped.
    for (const char* outer : {"TInstallFile", "TTranslator", "TRotate3DLabel"})
        EXPECT_EQ(load(std::string("  object A: ") + outer + "\n    object B: TInstallFile\n    end\n  end\n"),
                  "A (line 2) cannot hold other objects")
            << outer;
    // A text resource becomes lines, whatever its line ends.
    EXPECT_EQ(load("  object L: TLicenseDlg\n    LicenseAgreement = @text.txt\n  end\n"), "");
}

TEST(ConfigLoader, StoredValuesArriveAsTheFormDesignerMeantThem) {
    platform::TempRootDir dir;
    platform::ScopedSystemRoot root(dir.Path());
    TSetupForm form("D:\\SETUP\\SETUP.EXE", {});
    LoadSetupForm(form,
                  ParseConfig("object Form1: TForm1\n"
                              "  object BackDrop: TBackdrop\n    StartColor = 255\n    EndColor = 16711680\n  end\n"
                              "  object L: TLicenseDlg\n    LicenseAgreement = @text.txt\n  end\n"
                              "end\n"),
                  [](const std::string&) -> std::optional<QByteArray> { return QByteArray("a\r\n\r\nb\n"); });
    // Stored colours hold red in the low byte.
    ASSERT_NE(form.BackDrop, nullptr);
    // 255 has only the low byte set, so it is pure red.
    EXPECT_EQ(form.BackDrop->StartColor(), QColor(255, 0, 0));
    // 16711680 is 0xFF0000; its top byte of the three goes to blue.
    EXPECT_EQ(form.BackDrop->EndColor(), QColor(0, 0, 255));
    // The line end after the last line opens no empty line; an empty line inside stays.
    auto& licence = dynamic_cast<TLicenseDlg&>(*form.Components().FindComponent("L"));
    // "a\r\n\r\nb\n" splits at each line end into a, an empty line, and b.
    EXPECT_EQ(licence.LicenseAgreement(), (std::vector<std::string>{"a", "", "b"}));
}

// A stored configuration of a web distribution: its net location names the
// server, the build publishes the archives there, and the install fetches
// them over HTTP and over FTP.
TEST(ConfigLoader, AStoredNetInstallFetchesItsArchivesOverHttpAndFtp) {
    // A throwaway system root keeps the build output, the published archives and the installed
    // file off the real disk.
    platform::TempRootDir dir;
    platform::ScopedSystemRoot root(dir.Path());
    // The recorder replaces the global services, so message boxes land in services.Boxes instead
    // of being shown.
    installer::RecordingAppServices services;
    installer::AppServices::Install(&services);
    // Builds the same web configuration for a given protocol and port. The build below passes port
    // 0, and each install passes the port of a running server.
    auto text = [](const char* protocol, int port) {
        return "object Form1: TForm1\n"
               "  object psContainerArchiveFile: TpsContainerArchiveFile\n  end\n"
               "  object psContainerDestDir: TpsContainerDestDir\n  end\n"
               "  object psProgramFiles: TpsProgramFiles\n  end\n"
               "  object psMainArchiveFile: TpsMainArchiveFile\n  end\n"
               "  object Install1: TInstall\n    DestDir = '\\Vorel'\n    DestDirType = psProgramFiles\n"
               "    UseLoadingProgram = False\n    DistributeType = dtWeb\n    NetLocation = NetLoc1\n  end\n"
               "  object NetLoc1: TNetLocation\n    LoginInformation.Hostname = '127.0.0.1'\n"
               "    LoginInformation.Directory = 'dist'\n    LoginInformation.Protocol = " +
               std::string(protocol) + "\n    Port = " + std::to_string(port) +
               "\n  end\n"
               "  object Directory: TInstallDirectory\n    Tag = 1\n    Container = Install1\n"
               "    InstallTypes = [itFull, itDefault, itCompact]\n    ArchiveFileType = psContainerArchiveFile\n"
               "    DestDirType = psContainerDestDir\n  end\n"
               "  object psFileContainer: TpsFileContainer\n    FileContainer = Directory\n  end\n"
               "  object Notes: TInstallFile\n    Container = Directory\n    FileName = 'notes.txt'\n"
               "    IncludeFromDir = 'C:\\src'\n    InstallTypes = [itFull, itDefault, itCompact]\n"
               "    ArchiveFileType = psContainerArchiveFile\n    DestDirType = psContainerDestDir\n  end\n"
               "end\n";
    };
    // Neither form needs resources, so every lookup answers nullopt.
    const ResourceSource none = [](const std::string&) -> std::optional<QByteArray> { return std::nullopt; };
    auto& files = platform::Files();
    files.ForceDirectories("C:\\src");
    files.ForceDirectories("D:\\SETUP");
    // The source file and a setup program must exist before the build can pack and copy them.
    std::ofstream(files.HostPath("C:\\src\\notes.txt")) << "notes from the server\n";
    std::ofstream(files.HostPath("D:\\SETUP\\SETUP.EXE")) << "the setup program";
    {
        // The build form lives in its own block, so it is destroyed before the install forms are
        // created.
        TSetupForm build("D:\\SETUP\\SETUP.EXE", {"-sD:\\SETUP"});
        LoadSetupForm(build, ParseConfig(text("ipHTTP", 0)), none);
        build.Install()->BuildDistributables("D:\\SETUP\\SETUP.EXE", "C:\\Dist", false);
    }
    // The build publishes web archives in a folder named after the host name, which both servers
    // then serve.
    const std::string published = files.HostPath("C:\\Dist\\127.0.0.1").string();
    platform::TempRootDir logs;
    // Both servers serve the same published folder and write their logs to a separate temporary
    // directory.
    platform::testing::LocalServer http = platform::testing::HttpFileServer(published, logs.Path() / "http.log");
    platform::testing::LocalServer ftp = platform::testing::FtpFileServer(published, logs.Path() / "ftp.log");
    ASSERT_TRUE(http.Running() && ftp.Running());
    // Each pass loads a fresh form whose protocol and port point at one of the two servers.
    for (auto [protocol, port] : {std::pair{"ipHTTP", http.Port()}, std::pair{"ipFTP", ftp.Port()}}) {
        TSetupForm run("C:\\Dist\\SETUP.EXE", {"-sC:\\Dist"});
        LoadSetupForm(run, ParseConfig(text(protocol, port)), none);
        // Activation runs the whole install: download, unpacking and copying to the destination.
        run.Install()->OwnerFormActivate();
        EXPECT_FALSE(run.Install()->Aborted()) << protocol;
        // Any message box shown during the install counts as a failure. Clearing the recorder
        // keeps one protocol's boxes out of the other's report.
        for (const auto& box : services.Boxes) ADD_FAILURE() << protocol << ": " << box.text;
        services.Boxes.clear();
        std::ifstream installed(files.HostPath("C:\\Program Files\\Vorel\\notes.txt"));
        std::string line;
        std::getline(installed, line);
        EXPECT_EQ(line, "notes from the server") << protocol;
        // Deleting the installed file means the second protocol must fetch the archive again
        // instead of finding the first pass's copy.
        files.DeleteFile("C:\\Program Files\\Vorel\\notes.txt");
    }
    EXPECT_EQ(http.Logged("request from port").size(), 2u);  // filelist.lst and the directory's archive
    // Resets the global services to null so later tests do not call into the recorder after it is
    // destroyed.
    installer::AppServices::Install(nullptr);
}
