/*
 * Runs the cross-reference tab: a search sub-tab and an edit sub-tab above a grid and two memos,
 * all bound to the data module's PesquisarDS list. Search and "show all" only reload that list
 * through the module's ReloadDSList. Save and delete work differently: they open the module's
 * TabelaAtualiza on DS.db and pass it to a RecordGuard, which confirms that the row is still as
 * the user saw it. They close the table on scope exit and then reload the whole list. Attach must
 * come before any command, because Module() throws while no module is set.
 */
#include "app/xref/CrossReferenceTab.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>
#include <utility>
#include <vector>

#include "app/data/RecordGuard.h"
#include "app/data/TModuloDeDados.h"
#include "platform/qt/qtglue/Controls.h"
#include "platform/core/runtime/Text.h"
#include "platform/qt/dbcontrols/DBGrid.h"
#include "platform/qt/dbcontrols/DBText.h"
#include "platform/qt/qtglue/Guard.h"
#include "platform/qt/qtglue/Messenger.h"
#include "platform/qt/qtglue/PageControl.h"
#include "platform/core/runtime/Exception.h"
#include "platform/core/runtime/ScopeExit.h"
#include "platform/tables/SqlDialect.h"

namespace vorel {

namespace {
// The base query. The search appends a where clause to it, and every save or delete reloads the
// list with it as it stands.
const char* const kAll = "select * from ds.db";
const char* const kFile = "DS.db";
const char* const kChangedByAnother = "O registro foi alterado por outro usuário.";

using platform::Named;

// Plain std::string copies of the control text, so the trimming and key code below need not handle
// QString.
std::string Text(const QLineEdit* e) { return e->text().toStdString(); }
std::string Text(const QPlainTextEdit* e) { return e->toPlainText().toStdString(); }

// The three texts of a row from the edit fields.
void WriteTexts(platform::TDataSet& ds, const CrossReferenceTab& tab) {
    // Stored texts go through TrimControls, so leading or trailing control characters and blanks
    // are never written into the table.
    ds.FieldByName("Descricao").SetAsString(platform::TrimControls(Text(tab.DescricaoXR)));
    ds.FieldByName("Similar").SetAsString(platform::TrimControls(Text(tab.SimilarXR)));
    ds.FieldByName("Equivalente").SetAsString(platform::TrimControls(Text(tab.EquivalenteXR)));
}

// This order is relied on elsewhere: ApagaXRef reads index 0 as Original and index 1 as
// Fabricante, and RecordGuard compares rows field by field in this order.
const std::vector<std::string> kFields = {"Original", "Fabricante", "Descricao", "Similar", "Equivalente"};

// The list's current row as stored; nothing when there is none.
RecordTexts CurrentRow(platform::TDataSet& list) {
    // Returns nullopt for a closed or empty list. The callers treat that as "nothing shown", so
    // they never read fields from a missing row.
    if (!list.Active() || list.IsEmpty()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& f : kFields) out.push_back(list.FieldByName(f).AsBytes());
    return out;
}

// TabelaAtualiza on the cross-reference table; the caller closes it again.
void OpenXrefTable(TModuloDeDados& m) {
    platform::TTable& t = m.TabelaAtualiza;
    // The table is closed first so that TableName can change. Open gets the module's LockWait, so
    // a table held by another program is waited on for at most that long.
    t.Close();
    t.TableName = kFile;
    t.Open(m.LockWait);
}
}  // namespace

// Build must run first, because ConnectEvents connects to the widgets that Build creates.
CrossReferenceTab::CrossReferenceTab(QWidget* parent) : QWidget(parent) {
    Build();
    ConnectEvents();
}

void CrossReferenceTab::Build() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    PageControl10 = Named(new platform::TPageControl, "PageControl10");
    PageControl10->setTabPosition(QTabWidget::South);

    SearchPage = new QWidget;
    {
        auto* g = new QGridLayout(SearchPage);
        Instructions = new QLabel(
            "Type below your search. Use only one word (i. e. 2SB2020); do not use masks (i. e. * and ?).");
        Instructions->setWordWrap(true);
        g->addWidget(Instructions, 0, 0, 1, 3);
        PesquisarXR = Named(new QLineEdit, "PesquisarXR");
        // The caps limit what can be typed: 25 characters for the search and for Original, 20 for
        // Fabricante, 50 for Descricao.
        PesquisarXR->setMaxLength(25);
        PesquisarXR->setMinimumWidth(160);
        PesquisarXRef = Named(new QPushButton("Cross-reference search"), "PesquisarXRef");
        AbriXR = Named(new QPushButton("Show all devices"), "AbriXR");
        g->addWidget(PesquisarXR, 1, 0);
        g->addWidget(PesquisarXRef, 1, 1);
        g->addWidget(AbriXR, 1, 2);
        g->setColumnStretch(3, 1);
    }
    PageControl10->addTab(SearchPage, "Search Equivalents/Similars");

    EditPage = new QWidget;
    {
        auto* g = new QGridLayout(EditPage);
        auto* title = new QLabel("Equivalences/Similarities Insertion");
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        g->addWidget(title, 0, 0, 1, 4);
        GravarXR = platform::ToolButton(this, "GravarXR", "Grava alterações", QStyle::SP_DialogSaveButton);
        LimparXR = platform::ToolButton(this, "LimparXR", "Limpa campo de edição", QStyle::SP_LineEditClearButton);
        ApagarXR = platform::ToolButton(this, "ApagarXR", "Apagar", QStyle::SP_TrashIcon);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(GravarXR);
        buttons->addWidget(LimparXR);
        buttons->addWidget(ApagarXR);
        g->addLayout(buttons, 0, 4, 1, 2);

        OriginalXR = Named(new QLineEdit, "OriginalXR");
        OriginalXR->setMaxLength(25);
        FabricanteXR = Named(new QLineEdit, "FabricanteXR");
        FabricanteXR->setMaxLength(20);
        DescricaoXR = Named(new QLineEdit, "DescricaoXR");
        DescricaoXR->setMaxLength(50);
        g->addWidget(new QLabel("Original:"), 1, 0);
        g->addWidget(OriginalXR, 1, 1);
        g->addWidget(new QLabel("Company:"), 1, 2);
        g->addWidget(FabricanteXR, 1, 3);
        g->addWidget(new QLabel("Description:"), 1, 4);
        g->addWidget(DescricaoXR, 1, 5);
        SimilarXR = Named(new QPlainTextEdit, "SimilarXR");
        EquivalenteXR = Named(new QPlainTextEdit, "EquivalenteXR");
        auto* texts = new QHBoxLayout;
        // Both memos get the same setup. setTabChangesFocus makes Tab move to the next control
        // instead of inserting a tab character into the text.
        for (auto [memo, label] : {std::pair{SimilarXR, "Similars:"}, std::pair{EquivalenteXR, "Equivalents:"}}) {
            memo->setTabChangesFocus(true);
            memo->setFixedHeight(72);
            auto* column = new QVBoxLayout;
            column->addWidget(new QLabel(label));
            column->addWidget(memo);
            texts->addLayout(column, 1);
        }
        g->addLayout(texts, 2, 0, 1, 6);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
        g->setColumnStretch(5, 2);
    }
    PageControl10->addTab(EditPage, "Edit Database");
    // The sub-tabs take what they need; the list below takes the rest.
    PageControl10->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    v->addWidget(PageControl10, 0);

    auto* bottom = new QHBoxLayout;
    DBGridXR1 = Named(new platform::TDBGrid, "DBGridXR1");
    DBGridXR1->SetColumns({{"Original", ""}, {"Fabricante", "Company"}, {"Descricao", "Description"}});
    bottom->addWidget(DBGridXR1, 3);
    auto* memos = new QVBoxLayout;
    EquivalentMemo = Named(new platform::TDBMemo, "DBMemoEquivalente");
    EquivalentMemo->SetDataField("Equivalente");
    SimilarMemo = Named(new platform::TDBMemo, "DBMemoSimilar");
    SimilarMemo->SetDataField("Similar");
    memos->addWidget(new QLabel("Equivalents:"));
    memos->addWidget(EquivalentMemo, 1);
    memos->addWidget(new QLabel("Similars:"));
    memos->addWidget(SimilarMemo, 1);
    bottom->addLayout(memos, 2);
    v->addLayout(bottom, 1);
}

void CrossReferenceTab::ConnectEvents() {
    // Each handler is wrapped so that it runs inside platform::Guarded rather than being called
    // directly from the signal.
    auto guard = [](auto handler) { return [handler] { platform::Guarded(handler); }; };
    connect(PesquisarXRef, &QPushButton::clicked, this, guard([this] { PesquisaXRef(); }));
    connect(PesquisarXR, &QLineEdit::returnPressed, this, guard([this] { PesquisaXRef(); }));
    connect(AbriXR, &QPushButton::clicked, this, guard([this] { AbreXRef(); }));
    connect(LimparXR, &QToolButton::clicked, this, guard([this] { LimpaXRef(); }));
    connect(GravarXR, &QToolButton::clicked, this, guard([this] { GravaXRef(); }));
    connect(ApagarXR, &QToolButton::clicked, this, guard([this] { ApagaXRef(); }));
    // Every change of sub-tab shows the whole table again; the change is allowed.
    PageControl10->OnChanging = [this] {
        AbreXRef();
        return true;
    };
}

// Passing nullptr unbinds the grid and both memos from any dataset. After that, every command
// throws from Module() until a module is attached again.
void CrossReferenceTab::Attach(TModuloDeDados* module) {
    module_ = module;
    platform::TDataSet* ds = module ? &module->PesquisarDS : nullptr;
    DBGridXR1->SetDataSet(ds);
    EquivalentMemo->SetDataSet(ds);
    SimilarMemo->SetDataSet(ds);
}

TModuloDeDados& CrossReferenceTab::Module() {
    if (!module_) throw platform::Exception("The tables are not open");
    return *module_;
}

void CrossReferenceTab::PesquisaXRef() {
    // The search text is trimmed first, so "  2SB2020 " searches for "2SB2020". Text that is blank
    // after trimming gets the prompt and runs no query.
    const std::string t = platform::TrimControls(Text(PesquisarXR));
    if (t.empty()) {
        platform::ShowMessage("Indique o item a ser pesquisado.", platform::MsgIcon::Information);
        return;
    }
    // The text is a value of the SQL, quoted as the dialect wants, never SQL itself.
    Module().ReloadDSList(std::string(kAll) + " where original = " + platform::QuotedSqlString(t));
}

void CrossReferenceTab::AbreXRef() { Module().ReloadDSList(kAll); }

void CrossReferenceTab::LimpaXRef() {
    // Only the edit fields are cleared. The list and the table are not touched.
    for (QLineEdit* e : {OriginalXR, FabricanteXR, DescricaoXR}) e->clear();
    SimilarXR->clear();
    EquivalenteXR->clear();
}

// The key is looked up with the trimmed texts it is stored with, so a
// blank typed before a code finds the row instead of clashing with it.
void CrossReferenceTab::GravaXRef() {
    // Both key parts are trimmed before the check and the lookup. A key that is blank after
    // trimming stops the save with a message and writes nothing.
    const std::string original = platform::TrimControls(Text(OriginalXR)), company = platform::TrimControls(Text(FabricanteXR));
    if (original.empty() || company.empty()) {
        platform::ShowMessage("Os campos Componente Original e Fabricante tem que ser preenchidos.",
                              platform::MsgIcon::Information);
        return;
    }
    TModuloDeDados& m = Module();
    const std::vector<std::string> key{original, company};
    // The list's row is taken before TabelaAtualiza is opened, so it reflects what the grid showed
    // when Save was pressed.
    const RecordTexts current = CurrentRow(m.PesquisarDS);
    bool overtaken = false;
    {
        OpenXrefTable(m);
        // The ScopeExit is declared before the guard, so the guard is destroyed first. The table
        // is then closed on every exit from this block, including an exception.
        platform::ScopeExit close([&] { m.TabelaAtualiza.Close(); });
        RecordGuard guard(m.TabelaAtualiza, kFields);
        // What the user saw under the key: the list's current row when it is
        // that row; else what is stored, while nobody wrote the table since
        // the list was read (after such a write the list is shown again
        // first) or when no list showed anything.
        RecordTexts seen;
        if (RecordGuard::Addresses(current, key))
            seen = current;
        else if (!m.PesquisarDS.Active() || m.DSListCurrent())
            seen = guard.Stored(key);
        else
            overtaken = true;
        overtaken = overtaken || !guard.StillAsSeen(key, seen);
        // A row that was not seen is a new key and is written without a question. A row that was
        // seen needs the user's Yes to overwrite. Answering No writes nothing, but the list is
        // still reloaded below.
        const bool write = !overtaken && (!seen || platform::ShowMessage("Esse registro já existe, sobrescrever?",
                                                                        platform::MsgIcon::Question,
                                                                        platform::mbYesNo) == platform::mrYes);
        // Write can still report Overtaken if the stored row changed between the check above and
        // the write. That case ends in the same message as a failed check.
        if (write)
            overtaken = guard.Write(key, seen, [this](platform::TTable& t) { WriteTexts(t, *this); }) ==
                        GuardedWrite::Overtaken;
    }
    // Told, the user may save again on purpose: the list then shows what is stored now.
    if (overtaken) platform::ShowMessage(kChangedByAnother, platform::MsgIcon::Information);
    // The list is reloaded after every outcome of the save, so the grid shows what is stored now.
    m.ReloadDSList(kAll);
}

void CrossReferenceTab::ApagaXRef() {
    TModuloDeDados& m = Module();
    // Delete acts on the list's current row, not on the edit fields. The trimmed key parts are
    // used only for the emptiness check and the question text.
    const RecordTexts listed = CurrentRow(m.PesquisarDS);
    const std::string o = listed ? platform::TrimControls((*listed)[0]) : std::string(),
                      f = listed ? platform::TrimControls((*listed)[1]) : std::string();
    // An empty list, or a row with a blank Original or Fabricante, gets the selection prompt and
    // asks nothing.
    if (o.empty() || f.empty()) {
        platform::ShowMessage("Selecione o registro a ser apagado.", platform::MsgIcon::Information);
        return;
    }
    // Any answer other than Yes leaves the table untouched and skips the reload.
    if (platform::ShowMessage("Deseja apagar o registro [" + o + ", " + f + "]?", platform::MsgIcon::Question,
                              platform::mbYesNo) != platform::mrYes)
        return;
    {
        OpenXrefTable(m);
        platform::ScopeExit close([&] { m.TabelaAtualiza.Close(); });
        RecordGuard guard(m.TabelaAtualiza, kFields);
        // The row as stored: a key kept with a blank must not find its trimmed twin.
        if (guard.Delete({(*listed)[0], (*listed)[1]}, listed) == GuardedWrite::Written)
            m.TabelaAtualiza.First();
        else if (!guard.StoredNow())
            platform::ShowMessage("Não foi possível apagar o registro.", platform::MsgIcon::Information);
        else  // another window's edit since the list showed the row is not deleted unseen
            platform::ShowMessage(kChangedByAnother, platform::MsgIcon::Information);
    }
    // The list is reloaded whether the delete succeeded, failed or was refused as overtaken.
    m.ReloadDSList(kAll);
}

}  // namespace vorel
