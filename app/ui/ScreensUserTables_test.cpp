// With VOREL_SHOTS_DIR set: PNGs of the repair and cross-reference tabs and
// of the restore dialog on the sample installation, at the small screen
// sizes and a large one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <chrono>
#include <cstdlib>

#include "app/backup/TCaixaBackup.h"
#include "app/data/TModuloDeDados.h"
#include "app/repair/RepairTab.h"
#include "app/ui/TFormulario.h"
#include "app/xref/CrossReferenceTab.h"
#include "platform/qt/qtglue/Messenger.h"
#include "platform/qt/qtglue/PageControl.h"
#include "testkit/app/TestInstallation.h"
#include "platform/core/runtime/PathCase.h"
#include "testkit/files/HeldWriteLock.h"
#include "testkit/files/Shots.h"
#include "testkit/files/TempDir.h"
#include "testkit/generators/sample/SampleWriter.h"

using namespace vorel;
using platform::testing::SaveShot;

TEST(UserTablesScreens, Screenshots) {
    const std::optional<QString> out = platform::testing::ShotsDir();
    // Runs only when a screenshot directory is configured.
    if (!out) GTEST_SKIP() << "VOREL_SHOTS_DIR not set";
    // Records each message the program shows; checked at the start and after the busy save.
    platform::ScriptedMessenger m;
    platform::testing::TempDir dir;
    sample::WriteInstallation(dir.Path(), {});
    // The window takes the current directory as its base directory, so the sample installation
    // must be the current directory before the window is built.
    vorel::testing::CurrentDir cwd(dir.Path());
    std::filesystem::create_directory(dir.Path() / "data" / "backup");
    platform::SetApplicationTitle("Vorel - Electronics");
    QPointer<TFormulario> f = new TFormulario;
    // The window is deleted explicitly at the end while the module is still alive, because the
    // window's destructor detaches itself from the module.
    TModuloDeDados module(f->BaseDirectory);
    f->SetDataModule(&module);
    f->resize(1024, 768);
    // Showing the window runs the first-show start-up; no message is expected from it.
    f->show();
    ASSERT_TRUE(m.shown.empty()) << m.shown[0].text;
    for (QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1920, 1040)}) {
        f->resize(size);
        const QString tag = QString("%1x%2").arg(size.width()).arg(size.height());
        f->PageControl1->setCurrentWidget(f->TabSheet1_5);
        // Lets the resize and tab switch lay out before the grab.
        QApplication::processEvents();
        SaveShot(f->grab(), QString("%1/%2-repair.png").arg(*out, tag));
        f->PageControl1->setCurrentWidget(f->TabSheet8);
        // Captures one shot for each cross-reference sub-tab.
        for (int s = 0; s < f->PageControl10->count(); ++s) {
            f->PageControl10->setCurrentIndex(s);
            QApplication::processEvents();
            SaveShot(f->grab(), QString("%1/%2-xref%3.png").arg(*out, tag).arg(s + 1));
        }
    }
    // The repair tab after F4 met another program's lock on its table, with text typed meanwhile.
    module.LockWait = std::chrono::milliseconds(100);
    f->resize(1024, 768);
    {
        // The lock is held only inside this scope, so the backup cannot reopen the repair table.
        platform::testing::HeldWriteLock otherProgram(platform::ResolveCase(dir.Path(), "data\\Reparos.db"));
        f->FazerBackupdosBancosdeDados1->trigger();
        f->PageControl1->setCurrentWidget(f->TabSheet1_5);
        f->RepairPage->BDRDescricao->setPlainText("Typed while another program held the table.");
        QApplication::processEvents();
        SaveShot(f->grab(), QString("%1/repair-busy.png").arg(*out));
        f->RepairPage->GravaBDR->click();
        // rfind at position 0 tests that the last message begins with "Table is busy.".
        EXPECT_EQ(m.shown.back().text.rfind("Table is busy.", 0), 0u) << m.shown.back().text;
    }
    {
        // Scoped so the dialog is destroyed before the window.
        TCaixaBackup dialog(module, f);
        dialog.show();
        QApplication::processEvents();
        SaveShot(dialog.grab(), QString("%1/backup-dialog.png").arg(*out));
    }
    delete f.data();
}
