/*
 * Owns the session, the tables and the queries. The constructor names them and hooks the
 * after-scroll handlers; AbreBancosDeDados must run next to make the temp directory, open the
 * session and point every table and query at the data directory. Scrolling a device table or query
 * looks up its package picture in Graficos and decodes it through a cache that shares one decoding
 * budget per event-loop turn. Backup and restore close the user tables and reopen them, with
 * awaitsReopen_ recording which ones are still closed. The cross-reference list keeps the DS.db
 * change counter it was loaded at, so that DSListCurrent can detect later writes.
 */
#include "app/data/TModuloDeDados.h"

#include "app/data/TableSchemas.h"
#include "app/data/Jpeg.h"
#include "platform/qt/dbcontrols/Image.h"
#include "platform/qt/qtglue/Messenger.h"
#include "platform/core/runtime/PathCase.h"
#include "platform/core/runtime/Text.h"
#include "platform/tables/TableFileState.h"

#include <QTimer>

#include <exception>
#include <filesystem>

namespace vorel {

namespace {
// The whole cross-reference table: both start-up and a reopen load the list with this query.
const char* const kAllDS = "select * from ds.db";
}

TModuloDeDados::TModuloDeDados(std::string baseDirectory) : base_(std::move(baseDirectory)) {
    Session1.SessionName = "SessionCorrente";
    // Answers each password request of the session with the table password and lets the open go
    // on.
    Session1.OnPassword = [this](platform::TSession& sender, bool& Continue) { Session1Password(sender, Continue); };
    TabelaGraficos.ReadOnly = true;
    TabelaGraficos.TableName = "Graficos";
    TabelaBDR.TableName = "Reparos";
    TabelaTransistores.TableName = "Transistores";
    TabelaDiodosR.TableName = "DiodosR";
    TabelaDiodosZ.TableName = "DiodosZ";
    TabelaIntegrados.TableName = "Integrados";
    PesquisarTransistores.SQL = {"select * from transistores.db"};
    PesquisarDiodosR.SQL = {"select * from diodosr.db"};
    PesquisarDiodosZ.SQL = {"select * from diodosz.db"};
    PesquisarDS.SQL = {kAllDS};

    // The three device tables and the three device queries each forward to one shared handler,
    // keyed by Device.
    TabelaBDR.AfterScroll = [this](platform::TDataSet&) { TabelaBDRAfterScroll(); };
    TabelaTransistores.AfterScroll = [this](platform::TDataSet&) { TabelaTransistoresAfterScroll(); };
    TabelaDiodosR.AfterScroll = [this](platform::TDataSet&) { TabelaDiodosRAfterScroll(); };
    TabelaDiodosZ.AfterScroll = [this](platform::TDataSet&) { TabelaDiodosZAfterScroll(); };
    PesquisarTransistores.AfterScroll = [this](platform::TDataSet&) { PesquisarTransistoresAfterScroll(); };
    PesquisarDiodosR.AfterScroll = [this](platform::TDataSet&) { PesquisarDiodosRAfterScroll(); };
    PesquisarDiodosZ.AfterScroll = [this](platform::TDataSet&) { PesquisarDiodosZAfterScroll(); };
}

std::string TModuloDeDados::DataDirectory() const {
    return platform::ResolveCase(base_, "data").string() + "/";
}

void TModuloDeDados::AbreBancosDeDados() {
    namespace fs = std::filesystem;
    fs::path temp = platform::ResolveCase(base_, "data\\temp");
    std::error_code ec;
    if (!fs::is_directory(temp, ec)) {
        // One level only: the data directory must be there already.
        if (!fs::create_directory(temp, ec) || ec) {
            // Which folder and why, so the user can mend it.
            std::string why = ec ? ec.message() : std::string("a file of that name is in the way");
            platform::ShowMessage("Error when creating the temporary directory.\n" + temp.string() + ": " + why,
                                  platform::MsgIcon::Error);
            // The flag is set even without a window, so the caller can check TerminationRequested.
            terminationRequested_ = true;
            if (window_) window_->Terminate();
            return;
        }
    }
    // The session gets its private directory before Open.
    Session1.PrivateDir = temp.string();
    Session1.SessionName = "SessionCorrente";
    Session1.Open();

    const std::string dataDir = DataDirectory();
    struct TableOpening {
        platform::TTable* table;
        const char* file;
        bool goFirst;
    };
    // Graficos is only searched by key in ExibeImagem, so it is not moved to its first record.
    const TableOpening tables[] = {
        {&TabelaGraficos, "Graficos.db", false},     {&TabelaBDR, "Reparos.db", true},
        {&TabelaTransistores, "Transistores.db", true}, {&TabelaDiodosR, "DiodosR.db", true},
        {&TabelaDiodosZ, "DiodosZ.db", true},         {&TabelaIntegrados, "Integrados.db", true},
    };
    for (const auto& t : tables) {
        t.table->Close();
        t.table->DatabaseName = dataDir;
        t.table->TableName = t.file;
        t.table->Indexes = SchemaOf(t.file).Indexes;
        t.table->Open();
        if (t.goFirst) t.table->First();
    }
    // The four queries are closed and pointed at the data directory; only the cross-reference list
    // is opened here.
    for (platform::TQuery* q : {&PesquisarTransistores, &PesquisarDiodosR, &PesquisarDiodosZ, &PesquisarDS}) {
        q->Close();
        q->DatabaseName = dataDir;
    }
    ReloadDSList(kAllDS);
    TabelaAtualiza.Close();
    TabelaAtualiza.DatabaseName = dataDir;
    // Everything has just been opened, so nothing awaits reopening.
    awaitsReopen_[0] = awaitsReopen_[1] = false;
}

void TModuloDeDados::ReloadDSList(const std::string& sql) { LoadDSList(sql, LockWait); }

void TModuloDeDados::LoadDSList(const std::string& sql, std::chrono::milliseconds wait) {
    const std::string file = platform::ResolveCase(DataDirectory(), "DS.db").string();
    PesquisarDS.Close();
    PesquisarDS.SQL = {sql};
    // The counter is read after the lock wait and before Open, so a write in between marks the
    // list stale rather than current.
    platform::WaitWhileLocked(file, wait);
    // Taken before the list reads: a write in between only makes the list look older.
    dsListed_ = platform::ChangeCounter(file);
    PesquisarDS.Open();
    // Reached only when the wait and the open did not raise, so a busy table keeps its flag for
    // the next try.
    awaitsReopen_[static_cast<int>(UserTable::DS)] = false;
}

bool TModuloDeDados::DSListCurrent() const {
    // A closed list, or one that was never listed, is not current; a counter that differs from the
    // one taken at loading means DS.db was written since.
    return PesquisarDS.Active() && dsListed_ &&
           platform::ChangeCounter(platform::ResolveCase(DataDirectory(), "DS.db").string()) == dsListed_;
}

void TModuloDeDados::CloseUserTable(UserTable table) {
    awaitsReopen_[static_cast<int>(table)] = true;
    if (table == UserTable::Reparos) return TabelaBDR.Close();
    // The DS case closes both the list and TabelaAtualiza.
    PesquisarDS.Close();
    TabelaAtualiza.Close();
}

void TModuloDeDados::ReopenUserTable(UserTable table, std::chrono::milliseconds wait) {
    if (table == UserTable::Reparos && !TabelaBDR.Active()) {
        TabelaBDR.DatabaseName = DataDirectory();
        TabelaBDR.TableName = "Reparos.db";
        TabelaBDR.Indexes = SchemaOf("Reparos.db").Indexes;
        TabelaBDR.Open(wait);  // opening stands it on its first record
    }
    if (table == UserTable::DS && !PesquisarDS.Active()) LoadDSList(kAllDS, wait);
    // A table already open is left as it is; the flag is cleared only when nothing above raised.
    awaitsReopen_[static_cast<int>(table)] = false;
}

bool TModuloDeDados::AwaitsReopen(UserTable table) const { return awaitsReopen_[static_cast<int>(table)]; }

void TModuloDeDados::ReopenUserTables(std::chrono::milliseconds wait) {
    // Every awaiting table is tried even after one fails, and only the first exception is
    // rethrown: Reparos busy and DS reopening leaves only Reparos flagged and raises Reparos's
    // error.
    std::exception_ptr failure;
    for (UserTable t : {UserTable::Reparos, UserTable::DS}) {
        if (!AwaitsReopen(t)) continue;
        try {
            ReopenUserTable(t, wait);
        } catch (const std::exception&) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

void TModuloDeDados::Session1Password(platform::TSession& sender, bool& Continue) {
    sender.AddPassword(kTablePassword);
    Continue = true;
}

void TModuloDeDados::ExibeImagem(const std::string& Name, platform::TImage& Image) {
    TabelaGraficos.SetKey();
    if (!TabelaGraficos.FindKey({Name})) return;
    std::string bytes = TabelaGraficos.FieldByName("Figura").AsBytes();
    // A zero-delay single shot runs only once control is back in the event loop, so every picture
    // shown before then shares one work budget; the flag keeps a second timer from being queued,
    // and with pictureRound_ as its context the timer is dropped if the module is destroyed.
    if (!pictureRoundOpen_) {
        pictureRoundOpen_ = true;
        QTimer::singleShot(0, &pictureRound_, [this] {
            pictures_.NewRound();
            pictureRoundOpen_ = false;
        });
    }
    QImage picture;
    try {
        picture = pictures_.Decode(bytes);
    } catch (const EJPEG& e) {
        // The decoder's reason is raised again with the picture's name in front.
        throw EJPEG("Picture \"" + Name + "\": " + e.Message());
    }
    Image.SetPicture(picture);
}

platform::TTable& TModuloDeDados::Table(Device device) {
    // DiodosZ, and any value outside the three cases, falls through to TabelaDiodosZ, so every
    // path returns a table.
    switch (device) {
    case Device::Transistores: return TabelaTransistores;
    case Device::DiodosR: return TabelaDiodosR;
    case Device::DiodosZ: break;
    }
    return TabelaDiodosZ;
}

platform::TQuery& TModuloDeDados::Query(Device device) {
    switch (device) {
    case Device::Transistores: return PesquisarTransistores;
    case Device::DiodosR: return PesquisarDiodosR;
    case Device::DiodosZ: break;
    }
    return PesquisarDiodosZ;
}

std::string TModuloDeDados::PackageName(Device device, platform::TDataSet& dataSet) {
    std::string name = dataSet.FieldByName("Encapsulamento").AsString();
    // A rectifier diode's name keeps its spaces, so it must match the Graficos key as stored.
    return device == Device::DiodosR ? name : platform::TrimSpaces(name);
}

void TModuloDeDados::DeviceTableAfterScroll(Device device) {
    platform::TQuery& query = Query(device);
    // A new device record makes the equivalents query stale, so the query is closed and the
    // equivalent picture cleared, even during start-up.
    if (query.Active()) query.Close();
    if (!window_) return;
    window_->EquivalentPicture(device).Clear();
    if (window_->Starting()) return;
    platform::TTable& table = Table(device);
    // The quick-search box is disabled while it is rewritten and enabled again on every path; a
    // picture that raises skips the box's text and still re-enables it before the exception goes
    // on.
    window_->EnableQuickSearch(device, false);
    try {
        ExibeImagem(PackageName(device, table), window_->OriginalPicture(device));
        window_->WriteQuickSearch(device, table.FieldByName("Identificacao").AsString());
    } catch (...) {
        window_->EnableQuickSearch(device, true);
        throw;
    }
    window_->EnableQuickSearch(device, true);
}

void TModuloDeDados::DeviceQueryAfterScroll(Device device) {
    // During start-up, or with no window, a query scroll shows no picture.
    if (!window_ || window_->Starting()) return;
    ExibeImagem(PackageName(device, Query(device)), window_->EquivalentPicture(device));
}

void TModuloDeDados::TabelaBDRAfterScroll() {
    if (window_) window_->ExibeRegistroBDR();
}

}  // namespace vorel
