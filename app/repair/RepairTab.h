#pragma once
// The "Repair database" tab: the repair table in a grid, the current record
// mirrored into plain edit fields the user may change, a quick search by
// company, and the commands that save, clear and delete.
//
// The main window owns the flags the tab reads and sets (starting, the
// quick search enabled, the fields unchanged); the tab holds pointers to
// them. Unsaved changes in the fields are never dropped without a
// question: Clear, moving to another record (grid, quick search), Delete,
// closing the window and backup or restore all ask first, and a table
// opened again after a backup leaves them be.
//
// The fields show stored text as it is (StoredText.h), and a save keeps
// the stored bytes of whatever the user did not touch.
#include <QWidget>
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "app/data/RecordGuard.h"
#include "platform/qt/dbcontrols/DataLink.h"
#include "platform/tables/StoredText.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace platform {
class TCaseEdit;
class TDBGrid;
class TTable;
}  // namespace platform

namespace vorel {

class TModuloDeDados;

// The main window's flags the tab works with.
struct RepairTabState {
    const bool* Starting;  // the window's starting flag
    bool* QuickSearchEnabled;     // the repair quick-search box may search
    bool* Unchanged;       // the edit fields hold the record as stored
};

class RepairTab : public QWidget {
    Q_OBJECT
public:
    explicit RepairTab(RepairTabState state, QWidget* parent = nullptr);

    // The data module whose Reparos table the tab shows (not owned).
    void Attach(TModuloDeDados* module);

    platform::TDBGrid* DBGridBDR1;
    QLabel* BusyNote;  // while another program holds the table a backup closed
    QLineEdit *BDRFabricante, *BDREquipamento, *BDRModelo, *BDRDefeito;
    QPlainTextEdit* BDRDescricao;
    platform::TCaseEdit* BDRBuscaRapida;
    QToolButton *GravaBDR, *LimpaBDR, *ApagaBDR;

    // Handlers.
    void BDRFabricanteChange();
    void BDRBuscaRapidaChange();
    void DBGridBDR1CellClick();
    void LimpaBDRClick() { ClearFields(); }
    void GravaBDRClick() { SaveRecord(); }
    void ApagaBDRClick() { DeleteRecord(); }

    // After every scroll of Reparos: the record into the fields and its
    // company into the quick-search box (not while starting).
    void ExibeRegistroBDR();
    // Start-up: the current record into the fields; its company into the
    // quick-search box, which searches.
    void CopyCurrentRecord();
    void CopyCompany();

    // When the fields hold unsaved changes, asks "Changes were made. Do you
    // want to save them?" (Yes/No/Cancel): Yes saves, No drops them. True
    // when the fields may be replaced now (nothing unsaved, saved, or No);
    // false on Cancel or a save that did not complete.
    bool AskToSave();
    // Clear: asks to save unsaved changes before emptying.
    void ClearFields();
    // Save: inserts the fields as a record, or overwrites the record of the
    // same four key texts after asking. True when the record was written;
    // the fields are then unchanged. The write goes through the record
    // guard (RecordGuard.h), against the record the fields were filled from
    // (for another key: against what the lookup before the question found):
    // when another window or program changed, removed or created it
    // meanwhile, nothing is written, the user is told and the fields keep
    // what was typed; a second Save then writes over what is stored now.
    // A table a backup left closed is opened first; while another program
    // still holds it, ETableBusy is raised and the fields keep their text.
    bool SaveRecord();
    // Delete: the current record, after asking (unsaved changes first),
    // only as it was read.
    void DeleteRecord();

private:
    TModuloDeDados& Module();
    platform::TTable& Reparos();
    // Reparos, opened first when a backup or restore left it closed,
    // waiting at most `wait` for another program (ETableBusy).
    platform::TTable& OpenReparos(std::chrono::milliseconds wait);
    // The same for a search or a click, which do not keep the user waiting:
    // false while the table stays closed.
    bool ReparosAtHand();
    void Build();
    void ConnectEvents();
    std::array<QLineEdit*, 4> Edits() const;
    void CopyRecord();
    void WriteSearch(const std::string& text);
    // Before the table leaves its record for another.
    bool MayLeave();
    // The current record into the fields and its company into the box.
    void ShowCurrentRecord();
    // The current record's four keys and text; nothing when there is none.
    RecordTexts CurrentTexts();
    // A field's text as the user left it ("\n" line ends).
    std::string FieldText(int field) const;
    // The bytes a field is saved with: as stored when untouched.
    std::string SavedBytes(int field) const;
    // Tells the user another window or program wrote first; false.
    bool RefuseOvertakenSave(const RecordTexts& storedNow);

    RepairTabState state_;
    // The stored texts the fields were filled from, key fields first.
    std::array<platform::StoredText, 5> from_;
    // What the user saw of the record under the fields' key; nothing after
    // Clear. After an overtaken save: the record as stored then.
    RecordTexts seen_;
    TModuloDeDados* module_ = nullptr;
    platform::TDataLink tableLink_;  // declared last: its first call finds the rest made
};

}  // namespace vorel
