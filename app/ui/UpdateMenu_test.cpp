// "Verify updates" (F3) opens the update dialog modally with the window's
// versions: the program's own and the installed tables'.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <fstream>

#include "VersaoPrograma.h"
#include "app/data/TModuloDeDados.h"
#include "app/data/TablesVersion.h"
#include "app/ui/TFormulario.h"
#include "app/update/TCaixaAtualiza.h"
#include "platform/qt/qtglue/Messenger.h"
#include "testkit/app/TestInstallation.h"
#include "testkit/files/SparseFile.h"
#include "testkit/files/TempDir.h"
#include "testkit/generators/sample/SampleWriter.h"
#include "testkit/generators/sample/content/SampleContent.h"
#include "testkit/servers/LoopbackServer.h"

using namespace vorel;
using platform::testing::LoopbackServer;

// trigger() runs the dialog modally and does not return until the dialog closes. For that reason
// the checks sit in a zero-delay single-shot timer, which fires inside the dialog's own event
// loop, records what it sees and clicks Fechar to let trigger() return.
TEST(UpdateMenu, OpensTheUpdateDialogModallyAndKeepsIt) {
    platform::ScriptedMessenger m;
    TFormulario f;
    EXPECT_EQ(f.Verificaratualizacoes1->shortcut(), QKeySequence(Qt::Key_F3));
    std::string current, currentBD;
    bool modal = false;
    // The lambda captures by reference because it runs while the test's locals are still alive,
    // inside trigger(). Its results are read only after trigger() returns.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(UpdateDialog);
        modal = UpdateDialog->isModal() && UpdateDialog->isVisible();
        current = UpdateDialog->VersaoCorrente->text().toStdString();
        currentBD = UpdateDialog->VersaoCorrenteBD->text().toStdString();
        UpdateDialog->Fechar->click();
    });
    f.Verificaratualizacoes1->trigger();
    EXPECT_TRUE(modal);
    EXPECT_EQ(current, kVersaoPrograma);
    EXPECT_EQ(currentBD, "n/a");  // no tables opened yet
    ASSERT_TRUE(UpdateDialog);  // kept after use
    EXPECT_FALSE(UpdateDialog->isVisible());
    // Opening and closing the dialog shows no message box.
    EXPECT_TRUE(m.shown.empty());
}

// On an installation whose server offers the very versions installed, the
// check says both copies are up to date; a newer table version is reported.
TEST(UpdateMenu, InstalledVersionsReachTheAboutTabAndTheCheck) {
    // A bare 200 header with a blank line. Alone it answers a HEAD; with a body appended it
    // answers a GET.
    const std::string ok = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";
    const std::string same = std::string(kVersaoPrograma) + "\r\n" + sample::kVersaoTabelas + "\r\n";
    // The replies come in HEAD, GET order, two per check. The first GET repeats the installed
    // program and table versions. The second reports table version 999, which produces the second
    // expected message.
    LoopbackServer server({{ok}, {ok + same}, {ok}, {ok + std::string(kVersaoPrograma) + "\r\n999\r\n"}});
    platform::testing::TempDir dir;
    sample::WriteInstallation(dir.Path(), {});
    std::ofstream(dir.Path() / "vorel.ini", std::ios::app)
        << "[Atualizacao]\r\nServidor=" << server.Address() << "\r\nTempoLimite=5\r\n";
    // Only the version file's first line is read, however much follows it.
    platform::testing::WriteSparseFile(dir.Path() / "data" / kTablesVersionFile,
                                       std::string(sample::kVersaoTabelas) + "\r\n", std::uintmax_t{8} << 30);
    // The window reads relative paths, so the working directory is switched to the installation
    // for the rest of the test.
    vorel::testing::CurrentDir cwd(dir.Path());
    platform::ScriptedMessenger m;
    platform::SetApplicationTitle("Vorel - Electronics");
    TModuloDeDados module(dir.Path().string());
    TFormulario f;  // goes before the data module it uses
    f.SetDataModule(&module);
    f.show();
    // On failure, the first unexpected message is printed to explain why start-up was not silent.
    ASSERT_TRUE(m.shown.empty()) << m.shown[0].text;
    EXPECT_EQ(f.VersaoS->text().toStdString(), kVersaoPrograma);
    EXPECT_EQ(f.VersaoBD->text().toStdString(), sample::kVersaoTabelas);

    std::string current, currentBD;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(UpdateDialog);
        current = UpdateDialog->VersaoCorrente->text().toStdString();
        currentBD = UpdateDialog->VersaoCorrenteBD->text().toStdString();
        // Two clicks run two complete checks in turn, each taking a HEAD and a GET reply from the
        // server script. Fechar then ends the modal loop.
        UpdateDialog->VerificarAtualizacoes->click();
        UpdateDialog->VerificarAtualizacoes->click();
        UpdateDialog->Fechar->click();
    });
    f.Verificaratualizacoes1->trigger();
    EXPECT_EQ(current, kVersaoPrograma);
    EXPECT_EQ(currentBD, sample::kVersaoTabelas);
    std::vector<std::string> texts;
    for (const auto& box : m.shown) texts.push_back(box.text);
    // The first check compares equal versions. The second finds 999 against the installed table
    // version and reports the web copy as newer.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Existem atualizações no Servidor:\n\n"
                         "Sua cópia do software já está atualizada.\n"
                         "Sua cópia do Banco de Dados já está atualizada.",
                         "Existem atualizações no Servidor:\n\n"
                         "Sua cópia do software já está atualizada.\n"
                         "A versão do Banco de Dados no site da Web é mais recente.",
                     }));
}
