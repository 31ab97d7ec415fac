#pragma once
// The "Cross-reference" tab: the table of original devices with their
// company, a description and free texts of similar and equivalent devices.
// One sub-tab searches and lists, the other inserts, overwrites and
// deletes; the list below both shows the cross-reference query. Its
// messages are in Portuguese.
//
// Reads go through the data module's PesquisarDS, writes through
// TabelaAtualiza on "DS.db", which is closed again after each write.
#include <QWidget>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace platform {
class TDBGrid;
class TDBMemo;
class TPageControl;
}  // namespace platform

namespace vorel {

class TModuloDeDados;

class CrossReferenceTab : public QWidget {
    Q_OBJECT
public:
    explicit CrossReferenceTab(QWidget* parent = nullptr);

    // The data module whose tables the tab works on (not owned; nullptr
    // until the tables exist, and then every command raises).
    void Attach(TModuloDeDados* module);

    platform::TPageControl* PageControl10;
    QWidget *SearchPage, *EditPage;
    QLabel* Instructions;
    QLineEdit* PesquisarXR;
    QPushButton *PesquisarXRef, *AbriXR;
    QLineEdit *OriginalXR, *FabricanteXR, *DescricaoXR;
    QPlainTextEdit *SimilarXR, *EquivalenteXR;
    QToolButton *GravarXR, *LimparXR, *ApagarXR;
    platform::TDBGrid* DBGridXR1;
    platform::TDBMemo *EquivalentMemo, *SimilarMemo;

    void PesquisaXRef();
    void AbreXRef();
    void LimpaXRef();
    // Save: inserts the typed row, or overwrites the row of that key after
    // asking, through the record guard (RecordGuard.h). What the user saw
    // under the key is the list's current row when it has that key, else
    // the stored row while nobody wrote the table since the list was read
    // (or while no list is shown).
    // When another window or program changed, removed or made the row
    // meanwhile (or wrote the table since the list was read), nothing is
    // written and the user is told; the fields keep their texts and the
    // list shows the table as it is now, so a second Save writes on purpose.
    void GravaXRef();
    // Delete: the list's current row, after asking, only as the list shows it.
    void ApagaXRef();

private:
    TModuloDeDados& Module();
    void Build();
    void ConnectEvents();

    TModuloDeDados* module_ = nullptr;
};

}  // namespace vorel
