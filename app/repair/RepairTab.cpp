#include "app/repair/RepairTab.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/data/RecordGuard.h"
#include "app/data/TModuloDeDados.h"
#include "platform/qt/qtglue/Controls.h"
#include "platform/core/runtime/Text.h"
#include "platform/qt/dbcontrols/DBGrid.h"
#include "platform/qt/qtglue/CaseEdit.h"
#include "platform/qt/qtglue/Guard.h"
#include "platform/qt/qtglue/Messenger.h"
#include "platform/core/runtime/Exception.h"
#include "platform/tables/EDBEngineError.h"
#include "platform/tables/StoredText.h"

namespace vorel {

namespace {
using platform::Named;

const char* const kChangedByAnother = "The record was changed by another user.";
const char* const kFields[] = {"Fabricante", "Equipamento", "Modelo", "Defeito", "Descricao"};
constexpr int kDescription = 4;
constexpr auto kReparos = TModuloDeDados::UserTable::Reparos;
// How long a search or a click waits for another program's lock on the table.
constexpr std::chrono::milliseconds kGlance{50};

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
}  // namespace

RepairTab::RepairTab(RepairTabState state, QWidget* parent)
    : QWidget(parent), state_(state), tableLink_([this] {
          // Shown while a backup or restore left the table closed: the empty list is no loss.
          BusyNote->setVisible(module_ && !module_->TabelaBDR.Active() && module_->AwaitsReopen(kReparos));
      }) {
    Build();
    ConnectEvents();
}

void RepairTab::Build() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 8, 8, 8);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel("Quick search:"));
    BDRBuscaRapida = Named(new platform::TCaseEdit(platform::CharCase::Lower), "BDRBuscaRapida");
    BDRBuscaRapida->setMaxLength(15);
    BDRBuscaRapida->setMinimumWidth(140);
    bar->addWidget(BDRBuscaRapida);
    bar->addStretch(1);
    GravaBDR = platform::ToolButton(this, "GravaBDR", "Save changes", QStyle::SP_DialogSaveButton);
    LimpaBDR = platform::ToolButton(this, "LimpaBDR", "Clear edition fields", QStyle::SP_LineEditClearButton);
    ApagaBDR = platform::ToolButton(this, "ApagaBDR", "Delete", QStyle::SP_TrashIcon);
    bar->addWidget(GravaBDR);
    bar->addWidget(LimpaBDR);
    bar->addWidget(ApagaBDR);
    v->addLayout(bar);

    BusyNote = Named(new QLabel("Table is busy: another program holds it. The list comes back as soon as it is "
                                "free; what is typed here is kept until it can be saved."),
                     "BusyNote");
    BusyNote->setWordWrap(true);
    BusyNote->setVisible(false);
    v->addWidget(BusyNote);
    DBGridBDR1 = Named(new platform::TDBGrid, "DBGridBDR1");
    DBGridBDR1->SetColumns({{"Fabricante", "Company"}, {"Equipamento", "Equipment"}, {"Modelo", "Model"},
                            {"Defeito", "Problem"}});
    v->addWidget(DBGridBDR1, 3);

    auto* g = new QGridLayout;
    auto edit = [](const char* name, int width) {
        auto* e = Named(new QLineEdit, name);
        e->setMaxLength(width);
        return e;
    };
    BDRFabricante = edit("BDRFabricante", 15);
    BDREquipamento = edit("BDREquipamento", 15);
    BDRModelo = edit("BDRModelo", 15);
    BDRDefeito = edit("BDRDefeito", 60);
    BDRDescricao = Named(new QPlainTextEdit, "BDRDescricao");
    BDRDescricao->setTabChangesFocus(true);
    g->addWidget(new QLabel("Company:"), 0, 0);
    g->addWidget(BDRFabricante, 0, 1);
    g->addWidget(new QLabel("Equipment:"), 0, 2);
    g->addWidget(BDREquipamento, 0, 3);
    g->addWidget(new QLabel("Model:"), 0, 4);
    g->addWidget(BDRModelo, 0, 5);
    g->addWidget(new QLabel("Problem:"), 1, 0);
    g->addWidget(BDRDefeito, 1, 1, 1, 5);
    g->addWidget(new QLabel("Solução:"), 2, 0, Qt::AlignTop);
    g->addWidget(BDRDescricao, 2, 1, 1, 5);
    for (int c : {1, 3, 5}) g->setColumnStretch(c, 1);
    g->setRowStretch(2, 1);
    v->addLayout(g, 2);
}

void RepairTab::ConnectEvents() {
    auto guard = [](auto handler) { return [handler] { platform::Guarded(handler); }; };
    for (QLineEdit* e : {BDRFabricante, BDREquipamento, BDRModelo, BDRDefeito})
        connect(e, &QLineEdit::textChanged, this, guard([this] { BDRFabricanteChange(); }));
    connect(BDRDescricao, &QPlainTextEdit::textChanged, this, guard([this] { BDRFabricanteChange(); }));
    connect(BDRBuscaRapida, &QLineEdit::textChanged, this, guard([this] { BDRBuscaRapidaChange(); }));
    connect(GravaBDR, &QToolButton::clicked, this, guard([this] { GravaBDRClick(); }));
    connect(LimpaBDR, &QToolButton::clicked, this, guard([this] { LimpaBDRClick(); }));
    connect(ApagaBDR, &QToolButton::clicked, this, guard([this] { ApagaBDRClick(); }));
    DBGridBDR1->OnCellClick = [this] { platform::Guarded([this] { DBGridBDR1CellClick(); }); };
}

void RepairTab::Attach(TModuloDeDados* module) {
    if (module_) module_->TabelaBDR.BeforeScroll = nullptr;
    module_ = module;
    DBGridBDR1->SetDataSet(module ? &module->TabelaBDR : nullptr);
    tableLink_.SetDataSet(module ? &module->TabelaBDR : nullptr);
    if (module) module->TabelaBDR.BeforeScroll = [this](platform::TDataSet&) { return MayLeave(); };
}

TModuloDeDados& RepairTab::Module() {
    if (!module_) throw platform::Exception("The tables are not open");
    return *module_;
}

platform::TTable& RepairTab::Reparos() { return Module().TabelaBDR; }

platform::TTable& RepairTab::OpenReparos(std::chrono::milliseconds wait) {
    TModuloDeDados& m = Module();
    if (m.AwaitsReopen(kReparos)) m.ReopenUserTable(kReparos, wait);
    return m.TabelaBDR;
}

bool RepairTab::ReparosAtHand() {
    try {
        return OpenReparos(kGlance).Active();
    } catch (const platform::ETableBusy&) {
        return false;  // still held: the next try, or the window's idle retry, opens it
    }
}

RecordTexts RepairTab::CurrentTexts() {
    platform::TTable& t = Reparos();
    if (!t.Active() || t.IsEmpty()) return std::nullopt;
    std::vector<std::string> texts;
    for (const char* f : kFields) texts.push_back(t.FieldByName(f).AsBytes());
    return texts;
}

std::string RepairTab::FieldText(int field) const {
    if (field == kDescription) {
        // Raw, so that a no-break space stays one; lines end in "\n".
        QString text = BDRDescricao->document()->toRawText();
        text.replace(QChar::ParagraphSeparator, QChar('\n'));
        text.replace(QChar::LineSeparator, QChar('\n'));
        return S(text);
    }
    return S(Edits()[static_cast<size_t>(field)]->text());
}

std::string RepairTab::SavedBytes(int field) const {
    const std::string typed = FieldText(field);
    const platform::StoredText& from = from_[static_cast<size_t>(field)];
    if (typed == from.Shown()) return from.Bytes();
    // Key fields are stored trimmed, as they are looked up.
    return from.Stored(field == kDescription ? typed : platform::TrimControls(typed));
}

std::array<QLineEdit*, 4> RepairTab::Edits() const { return {BDRFabricante, BDREquipamento, BDRModelo, BDRDefeito}; }

// The current record into the fields (all empty when there is none).
void RepairTab::CopyRecord() {
    seen_ = CurrentTexts();
    for (size_t i = 0; i < from_.size(); ++i) from_[i] = platform::StoredText(seen_ ? (*seen_)[i] : std::string());
    for (size_t i = 0; i < Edits().size(); ++i) Edits()[i]->setText(Q(from_[i].Shown()));
    BDRDescricao->setPlainText(Q(from_[kDescription].Shown()));
}

// Writes into the quick-search box without starting a search.
void RepairTab::WriteSearch(const std::string& text) {
    *state_.QuickSearchEnabled = false;
    BDRBuscaRapida->setText(Q(text));
    *state_.QuickSearchEnabled = true;
}

void RepairTab::BDRFabricanteChange() {
    if (!*state_.Starting) *state_.Unchanged = false;
}

// Unsaved text stays: a table opened again after a backup does not replace it.
void RepairTab::ExibeRegistroBDR() {
    if (*state_.Starting || !*state_.Unchanged || !module_ || !Reparos().Active()) return;
    ShowCurrentRecord();
}

void RepairTab::CopyCurrentRecord() {
    CopyRecord();
    CopyCompany();
}

void RepairTab::CopyCompany() {
    platform::TTable& t = Reparos();
    BDRBuscaRapida->setText(t.IsEmpty() ? QString() : Q(platform::ShownText(t.FieldByName("Fabricante").AsString())));
}

void RepairTab::BDRBuscaRapidaChange() {
    if (!*state_.QuickSearchEnabled) return;
    const std::string typed = S(BDRBuscaRapida->text());
    if (!AskToSave()) return;
    WriteSearch(typed);  // a save showed its company there
    if (!ReparosAtHand()) return;
    platform::TTable& t = Reparos();
    t.SetKey();
    t.FindNearest({platform::TrimControls(typed)});
    CopyRecord();
    *state_.Unchanged = true;
}

void RepairTab::DBGridBDR1CellClick() {
    if (!ReparosAtHand()) return;
    platform::TTable& t = Reparos();
    if (t.RecordCount() != 1) return;
    t.First();
    CopyRecord();
}

bool RepairTab::AskToSave() {
    if (*state_.Unchanged) return true;
    const int r = platform::ShowMessage("Changes were made. Do you want to save them?", platform::MsgIcon::Question,
                                        platform::mbYesNoCancel);
    if (r == platform::mrYes) return SaveRecord();
    if (r == platform::mrNo) *state_.Unchanged = true;
    return *state_.Unchanged;
}

bool RepairTab::MayLeave() {
    if (*state_.Unchanged) return true;
    platform::TTable& t = Reparos();
    std::vector<std::string> leftKey;  // the key of the record being left
    if (!t.IsEmpty())
        for (const char* f : {"Fabricante", "Equipamento", "Modelo", "Defeito"}) leftKey.push_back(t.FieldByName(f).AsString());
    if (!AskToSave()) return false;
    // A save stands the table on the saved record: the move goes on from the one it left.
    if (!leftKey.empty()) t.FindKey(leftKey);
    return true;
}

void RepairTab::ShowCurrentRecord() {
    CopyRecord();
    WriteSearch(seen_ ? platform::ShownText((*seen_)[0]) : std::string());
    *state_.Unchanged = true;
}

void RepairTab::ClearFields() {
    if (!AskToSave()) return;
    for (QLineEdit* e : Edits()) e->clear();
    BDRDescricao->clear();
    from_ = {};
    seen_.reset();
    *state_.Unchanged = true;
}

bool RepairTab::RefuseOvertakenSave(const RecordTexts& storedNow) {
    platform::ShowMessage(kChangedByAnother, platform::MsgIcon::Information);
    // The user now knows: the next Save writes over what is stored now.
    seen_ = storedNow;
    return false;
}

bool RepairTab::SaveRecord() {
    std::vector<std::string> key;
    for (int f = 0; f < kDescription; ++f) {
        if (platform::TrimControls(FieldText(f)).empty()) {
            platform::ShowMessage("The fields Company, Equipment, Model and Problem must be filled.",
                                  platform::MsgIcon::Information);
            return false;
        }
        key.push_back(SavedBytes(f));
    }
    const std::string description = SavedBytes(kDescription);
    platform::TTable& t = OpenReparos(Module().LockWait);
    RecordGuard guard(t, {std::begin(kFields), std::end(kFields)});
    const RecordTexts seen = guard.SeenUnder(key, seen_);
    if (!guard.StillAsSeen(key, seen)) return RefuseOvertakenSave(guard.StoredNow());
    if (seen && platform::ShowMessage("This record already exists. Overwrite it?", platform::MsgIcon::Question,
                                      platform::mbYesNo) != platform::mrYes)
        return false;
    const auto written =
        guard.Write(key, seen, [&](platform::TTable& r) { r.FieldByName("Descricao").SetAsBytes(description); });
    if (written == GuardedWrite::Overtaken) return RefuseOvertakenSave(guard.StoredNow());
    // The saved record is current: the fields and the box show it as stored.
    ShowCurrentRecord();
    return true;
}

void RepairTab::DeleteRecord() {
    if (!AskToSave()) return;
    platform::TTable& t = OpenReparos(Module().LockWait);
    const RecordTexts current = CurrentTexts();
    if (!current) {
        platform::ShowMessage("Select the record to be deleted.", platform::MsgIcon::Information);
        return;
    }
    const std::vector<std::string> key(current->begin(), current->begin() + kDescription);
    std::string record;
    for (const auto& k : key) record += (record.empty() ? "" : ", ") + platform::ShownText(k);
    if (platform::ShowMessage("Do you want to delete the record [" + record + "]?", platform::MsgIcon::Question,
                              platform::mbYesNo) != platform::mrYes)
        return;
    RecordGuard guard(t, {std::begin(kFields), std::end(kFields)});
    if (guard.Delete(key, current) == GuardedWrite::Written) {
        // The after-scroll showed the record now current, unless none is left.
        if (t.IsEmpty()) ShowCurrentRecord();
        return;
    }
    platform::ShowMessage(kChangedByAnother, platform::MsgIcon::Information);
    // The record as stored now, else the one after it.
    if (!guard.StoredNow() && !t.IsEmpty()) t.FindNearest(key);
    ShowCurrentRecord();
}

}  // namespace vorel
