// The repair and cross-reference tabs and the backup items as the main
// window wires them: start-up copies, scrolling, the grids, F4 and F5.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <functional>

#include "app/backup/TCaixaBackup.h"
#include "app/data/TModuloDeDados.h"
#include "app/repair/RepairTab.h"
#include "app/ui/TFormulario.h"
#include "app/xref/CrossReferenceTab.h"
#include "platform/qt/dbcontrols/DBGrid.h"
#include "platform/qt/qtglue/CaseEdit.h"
#include "platform/qt/qtglue/Messenger.h"
#include "platform/qt/qtglue/PageControl.h"
#include "platform/tables/Table.h"
#include "testkit/app/TestInstallation.h"
#include "testkit/files/HeldWriteLock.h"

using namespace vorel;

TEST(UserTablesInTheWindow, StartUpScrollGridsAndTheBackupItems) {
    platform::ScriptedMessenger m;
    vorel::testing::TestInstallation inst;
    inst.Add("Reparos.db", {{"Fabricante", "Akai"}, {"Equipamento", "Deck"}, {"Modelo", "GX"}, {"Defeito", "Hum"}});
    inst.Add("DS.db", {{"Original", "BC547"}, {"Fabricante", "Philips"}});
    vorel::testing::CurrentDir cwd(inst.Base());
    platform::SetApplicationTitle("Vorel - Electronics");
    QPointer<TFormulario> f = new TFormulario;
    TModuloDeDados module(f->BaseDirectory);
    f->SetDataModule(&module);
    f->resize(1366, 768);
    f->show();
    ASSERT_TRUE(m.shown.empty()) << m.shown[0].text;
    RepairTab& r = *f->RepairPage;
    // Start-up: the first repair record in the fields and its company in the box; nothing changed.
    EXPECT_EQ(r.BDRFabricante->text().toStdString(), "Akai");
    EXPECT_EQ(r.BDRBuscaRapida->text().toStdString(), "Akai");
    EXPECT_TRUE(f->RepairFieldsUnchanged);
    EXPECT_EQ(r.DBGridBDR1->VisibleRows().size(), 2u);
    // Scrolling the table reaches the tab through the data module.
    module.TabelaBDR.Last();
    EXPECT_EQ(r.BDRFabricante->text().toStdString(), "Sony");
    EXPECT_EQ(r.BDRBuscaRapida->text().toStdString(), "Sony");
    EXPECT_EQ(f->CrossReferencePage->DBGridXR1->VisibleRows().size(), 1u);
    EXPECT_EQ(f->PageControl10, f->CrossReferencePage->PageControl10);

    // F4 with unsaved repair fields asks first: Cancel keeps them and makes no backup.
    r.BDRDefeito->setText("Hum and buzz");
    m.answers = {platform::mrCancel};
    f->FazerBackupdosBancosdeDados1->trigger();
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0].text, "Changes were made. Do you want to save them?");
    EXPECT_EQ(m.shown[0].buttons, platform::mbYesNoCancel);
    EXPECT_FALSE(std::filesystem::exists(inst.Data() / "backup" / "Reparos.db"));
    EXPECT_EQ(r.BDRDefeito->text().toStdString(), "Hum and buzz");
    EXPECT_EQ(r.BDRFabricante->text().toStdString(), "Sony");
    m.answers = {platform::mrNo};
    m.shown.clear();

    // F4: the backup, its message, the tables open again.
    f->FazerBackupdosBancosdeDados1->trigger();
    ASSERT_EQ(m.shown.size(), 2u);
    EXPECT_EQ(m.shown[1].text, "Backup successfully done!");
    EXPECT_TRUE(std::filesystem::exists(inst.Data() / "backup" / "Reparos.db"));
    EXPECT_TRUE(std::filesystem::exists(inst.Data() / "backup" / "DS.db"));
    EXPECT_EQ(r.BDRFabricante->text().toStdString(), "Akai");
    EXPECT_EQ(f->CrossReferencePage->DBGridXR1->VisibleRows().size(), 1u);

    // F5: the dialog on the backup folder; Cancel closes it.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<TCaixaBackup*>(w); dialog && dialog->isVisible()) {
                EXPECT_EQ(dialog->DirectoryListBox1 != nullptr, true);
                dialog->CancelarClick();
            }
    });
    f->RecuperarBackupdosBancosdeDados1->trigger();
    EXPECT_EQ(m.shown.size(), 2u);

    // Closing with unsaved repair fields asks: Cancel keeps the window and the fields, Yes saves them.
    r.BDRModelo->setText("GX-2");
    m.answers = {platform::mrCancel};
    EXPECT_FALSE(f->close());
    ASSERT_EQ(m.shown.size(), 3u);
    EXPECT_EQ(m.shown[2].text, "Changes were made. Do you want to save them?");
    EXPECT_EQ(r.BDRModelo->text().toStdString(), "GX-2");
    EXPECT_TRUE(module.TabelaBDR.Active());
    m.answers = {platform::mrYes};
    EXPECT_TRUE(f->close());
    EXPECT_FALSE(module.TabelaBDR.Active());
    platform::TTable reparos;
    reparos.DatabaseName = inst.Data().string();
    reparos.TableName = "Reparos.db";
    reparos.Open();
    EXPECT_TRUE(reparos.FindKey({"Akai", "Deck", "GX-2", "Hum"}));
    delete f.data();
}

// F4 while another program holds the repair table past the backup's wait:
// the table stays closed; what is typed meanwhile is neither lost nor
// written until the table is free, then one Save stores it.
TEST(UserTablesInTheWindow, TextTypedWhileABackupLeftTheRepairTableClosedIsSavedOnceItIsFree) {
    platform::ScriptedMessenger m;
    vorel::testing::TestInstallation inst;
    inst.Add("Reparos.db", {{"Fabricante", "Akai"}, {"Equipamento", "Deck"}, {"Modelo", "GX"}, {"Defeito", "Hum"}});
    vorel::testing::CurrentDir cwd(inst.Base());
    platform::SetApplicationTitle("Vorel - Electronics");
    QPointer<TFormulario> f = new TFormulario;
    TModuloDeDados module(f->BaseDirectory);
    module.LockWait = std::chrono::milliseconds(100);
    f->SetDataModule(&module);
    f->resize(1024, 768);
    f->show();
    f->PageControl1->setCurrentWidget(f->TabSheet1_5);
    RepairTab& r = *f->RepairPage;
    ASSERT_EQ(r.BDRFabricante->text().toStdString(), "Akai");
    const std::string table = module.TabelaBDR.TablePath();
    const std::string busy = "Table is busy.\nTable: " + table;
    auto memo = [&] { return r.BDRDescricao->toPlainText().toStdString(); };
    {
        platform::testing::HeldWriteLock otherProgram(inst.Data() / "Reparos.db");
        f->FazerBackupdosBancosdeDados1->trigger();
        ASSERT_EQ(m.shown.size(), 2u);
        EXPECT_EQ(m.shown[1].text, "Error when creating the Backup files. Close all programs, re-boot the computer and "
                                   "try again.\nReparos.db: not copied; its earlier backup is kept.\n" + busy);
        EXPECT_FALSE(module.TabelaBDR.Active());
        EXPECT_TRUE(r.DBGridBDR1->VisibleRows().empty());
        EXPECT_TRUE(r.BusyNote->isVisible());

        // Save says the table is busy and keeps the text; so do Clear,
        // closing, F4 and F5 when their question is answered Yes.
        r.BDRDescricao->setPlainText("my new note");
        m.shown.clear();
        r.GravaBDR->click();
        ASSERT_EQ(m.shown.size(), 1u);
        EXPECT_EQ(m.shown[0].text, busy);
        EXPECT_EQ(m.shown[0].icon, platform::MsgIcon::Error);
        QApplication::processEvents();
        const std::vector<std::function<void()>> askFirst = {
            [&] { r.LimpaBDR->click(); }, [&] { EXPECT_FALSE(f->close()); },
            [&] { f->FazerBackupdosBancosdeDados1->trigger(); }, [&] { f->RecuperarBackupdosBancosdeDados1->trigger(); }};
        for (const auto& command : askFirst) {
            m.shown.clear();
            m.answers = {platform::mrYes};
            command();
            ASSERT_EQ(m.shown.size(), 2u);
            EXPECT_EQ(m.shown[0].text, "Changes were made. Do you want to save them?");
            EXPECT_EQ(m.shown[1].text, busy);
            EXPECT_EQ(memo(), "my new note");
            EXPECT_FALSE(f->RepairFieldsUnchanged);
        }
        EXPECT_FALSE(std::filesystem::exists(inst.Data() / "backup" / "Reparos.db"));
    }
    // Free again: the idle window opens the table, leaving the typed text in the fields.
    ASSERT_TRUE(QTest::qWaitFor([&] { return module.TabelaBDR.Active(); }, 5000));
    EXPECT_EQ(memo(), "my new note");
    EXPECT_EQ(r.BDRFabricante->text().toStdString(), "Akai");
    EXPECT_EQ(r.DBGridBDR1->VisibleRows().size(), 2u);
    EXPECT_FALSE(r.BusyNote->isVisible());
    m.shown.clear();
    m.answers = {platform::mrYes};
    r.GravaBDR->click();
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0].text, "This record already exists. Overwrite it?");
    EXPECT_TRUE(f->RepairFieldsUnchanged);
    platform::TTable reparos;
    reparos.DatabaseName = inst.Data().string();
    reparos.TableName = "Reparos.db";
    reparos.Open();
    ASSERT_TRUE(reparos.FindKey({"Akai", "Deck", "GX", "Hum"}));
    EXPECT_EQ(reparos.FieldByName("Descricao").AsBytes(), "my new note");
    delete f.data();
}
