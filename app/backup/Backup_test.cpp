/*
 * Tests for backup and restore. Each test drives BackupGeral, CopyFile, RecuperaBackupGeral or
 * IsDataDirectory against a fixture data folder, then checks three things: the box texts collected
 * by the fixture's ScriptedMessenger, the bytes of the live and backup files, and whether the
 * module's datasets are open. Some tests start a child process to hold a lock, to post rows while
 * a backup runs, or to be ended part-way; the parent waits on the child's signals so that each
 * step happens in a known order.
 */
#include "app/backup/Backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/data/TableSchemas.h"
#include "platform/core/hostio/HostFault.h"
#include "platform/qt/qtglue/Guard.h"
#include "platform/qt/qtglue/Messenger.h"
#include "platform/tables/Table.h"
#include "platform/tables/TableCopy.h"
#include "testkit/app/TestData.h"
#include "testkit/files/FileSizeLimit.h"
#include "testkit/files/HeldWriteLock.h"
#include "testkit/support/ChildProcess.h"

#include <sys/resource.h>
#include <unistd.h>

using namespace vorel;
using vorel::testing::TestData;

namespace {

namespace fs = std::filesystem;

// The only box a backup shows when every table was copied and opened again; tests compare the
// whole list of texts against it.
const char* const kDone = "Backup successfully done!";
// The head of the failure summary; Summary adds one line per table after it.
const char* const kBackupError =
    "Error when creating the Backup files. Close all programs, re-boot the computer and try again.";

// The error summary naming the tables not copied.
std::string Summary(const std::vector<std::string>& tables) {
    // Builds the text BackupGeral builds, with the tables in copy order: Summary({"DS.db"}) is
    // this head, then "\nDS.db: not copied; its earlier backup is kept."
    std::string s = kBackupError;
    for (const auto& t : tables) s += "\n" + t + ": not copied; its earlier backup is kept.";
    return s;
}

// The whole file as raw bytes, so a copy can be compared byte for byte with its source.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The box texts in the order they were shown.
std::vector<std::string> Texts(const platform::ScriptedMessenger& m) {
    std::vector<std::string> out;
    for (const auto& b : m.shown) out.push_back(b.text);
    return out;
}

// Only the company varies, so two repairs from the same company share the whole key (company,
// equipment, model, problem).
void AddRepair(const fs::path& dir, const std::string& company, const std::string& description) {
    TestData::AddTo(dir, "Reparos.db",
                        {{"Fabricante", company}, {"Equipamento", "TV"}, {"Modelo", "M1"}, {"Defeito", "Dead"},
                         {"Descricao", description}});
}

// The company is fixed at "ST", so cross-reference keys differ only by their original.
void AddCrossReference(const fs::path& dir, const std::string& original, const std::string& similar) {
    TestData::AddTo(dir, "DS.db", {{"Original", original}, {"Fabricante", "ST"}, {"Similar", similar}});
}

// Every row of a table as "key fields|text", in key order.
std::vector<std::string> Rows(const fs::path& dir, const std::string& tableFile) {
    // Opens its own read-only table, so the module's datasets and their positions are left as they
    // are.
    platform::TTable t;
    t.DatabaseName = dir.string();
    t.TableName = tableFile;
    t.ReadOnly = true;
    t.Open();
    // The second column is the repair's description or the cross reference's similar part.
    const bool reparos = tableFile == "Reparos.db";
    std::vector<std::string> out;
    for (t.First(); !t.Eof(); t.Next())
        out.push_back(t.Fields(0).AsString() + "|" + (reparos ? t.FieldByName("Descricao") : t.FieldByName("Similar")).AsString());
    return out;
}

// Members are built in declaration order, so the messenger exists before SetUp makes the module
// and outlives it.
struct Backup : ::testing::Test {
    platform::ScriptedMessenger boxes;
    TestData testData;
    std::unique_ptr<TModuloDeDados> module;
    fs::path BackupFolder() const { return testData.Data() / "backup"; }
    // The live tables start with two repairs (Philips, Sony) and one cross reference; later counts
    // build on these: 2 + 2 added gives 4.
    void SetUp() override {
        AddRepair(testData.Data(), "Philips", "Replace C12");
        AddRepair(testData.Data(), "Sony", "Resolder the flyback");
        AddCrossReference(testData.Data(), "BC547", "BC548");
        module = testData.Module();
    }
};

TEST_F(Backup, CopiesAreIdenticalToTheLiveFilesAndTheTablesReopen) {
    // Moves the repair table off its first record and narrows the cross-reference query, so the
    // checks after the backup show that reopening resets both.
    module->TabelaBDR.Last();
    module->PesquisarDS.SQL = {"select * from ds.db where original = \"x\""};
    BackupGeral(*module);
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{kDone}));
    for (const char* f : {"Reparos.db", "DS.db"}) {
        ASSERT_TRUE(fs::exists(BackupFolder() / f)) << f;
        EXPECT_EQ(Bytes(BackupFolder() / f), Bytes(testData.Data() / f)) << f;
    }
    // Nothing else lands in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(BackupFolder()), fs::directory_iterator()), 2);
    EXPECT_TRUE(module->TabelaBDR.Active());
    // Philips is first in key order, ahead of Sony.
    EXPECT_EQ(module->TabelaBDR.FieldByName("Fabricante").AsString(), "Philips");  // the first record
    EXPECT_TRUE(module->PesquisarDS.Active());
    EXPECT_EQ(module->PesquisarDS.SQL, (std::vector<std::string>{"select * from ds.db"}));
    EXPECT_FALSE(module->TabelaAtualiza.Active());

    // A second backup replaces the first, also a copy named in another case.
    fs::rename(BackupFolder() / "DS.db", BackupFolder() / "ds.DB");
    // Changes the live repair file, so matching it afterwards proves the first backup was
    // replaced.
    AddRepair(testData.Data(), "Akai", "Belt");
    BackupGeral(*module);
    EXPECT_EQ(Bytes(BackupFolder() / "Reparos.db"), Bytes(testData.Data() / "Reparos.db"));
    // The copy goes to the existing name whatever its case, and the count of two shows no second
    // file was made.
    EXPECT_EQ(Bytes(BackupFolder() / "ds.DB"), Bytes(testData.Data() / "DS.db"));
    EXPECT_EQ(std::distance(fs::directory_iterator(BackupFolder()), fs::directory_iterator()), 2);
}

TEST_F(Backup, AFailedCopyReportsItAndKeepsTheEarlierBackup) {
    BackupGeral(*module);
    const std::string before = Bytes(BackupFolder() / "Reparos.db");
    // Forty rows of 500 bytes push the repair file past 8 KiB, so a 4 KiB limit cuts every copy
    // short.
    for (int i = 0; i < 40; ++i) AddRepair(testData.Data(), "Maker" + std::to_string(i), std::string(500, 'x'));
    ASSERT_GT(fs::file_size(testData.Data() / "Reparos.db"), 8192u);

    // A disk that takes only 4 KiB more: every copy comes out short.
    boxes.shown.clear();
    {
        platform::testing::FileSizeLimit disk(4096);
        BackupGeral(*module);
    }
    auto t = Texts(boxes);
    // Three boxes: one write error for each table and the summary. The first is checked by prefix
    // only because it ends with the system's error text.
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].rfind("Could not write destination file: " + (BackupFolder() / "Reparos.db").string() + ".\n", 0), 0u);
    EXPECT_EQ(t[2], Summary({"Reparos.db", "DS.db"}));
    // The short copy was discarded under its temporary name, so the earlier backup is untouched.
    EXPECT_EQ(Bytes(BackupFolder() / "Reparos.db"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(BackupFolder()), fs::directory_iterator()), 2);
    EXPECT_TRUE(module->TabelaBDR.Active());
    EXPECT_TRUE(module->PesquisarDS.Active());

    // Only the last piece of the repair table comes out short, and the
    // cross-reference table copies well after it: still a failed backup.
    const auto limit = fs::file_size(testData.Data() / "Reparos.db") - 100;
    ASSERT_LT(fs::file_size(testData.Data() / "DS.db"), limit);
    boxes.shown.clear();
    {
        platform::testing::FileSizeLimit disk(limit);
        BackupGeral(*module);
    }
    t = Texts(boxes);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].rfind("Could not write destination file: " + (BackupFolder() / "Reparos.db").string() + ".\n", 0), 0u);
    EXPECT_EQ(t[1], Summary({"Reparos.db"}));
    EXPECT_EQ(Bytes(BackupFolder() / "Reparos.db"), before);
    EXPECT_EQ(Bytes(BackupFolder() / "DS.db"), Bytes(testData.Data() / "DS.db"));

    // A folder where a file must go: the failed-backup texts; the other table still copies.
    fs::remove(BackupFolder() / "DS.db");
    // A folder at the destination name fails CopyFile's directory check before anything is
    // written.
    fs::create_directory(BackupFolder() / "DS.db");
    boxes.shown.clear();
    BackupGeral(*module);
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{
                                 "Could not open destinationfile: " + (BackupFolder() / "DS.db").string() + ".", Summary({"DS.db"})}));
    EXPECT_EQ(Bytes(BackupFolder() / "Reparos.db"), Bytes(testData.Data() / "Reparos.db"));
    // Every box comes through Inform, which uses the information icon.
    for (const auto& b : boxes.shown) EXPECT_EQ(b.icon, platform::MsgIcon::Information);
}

TEST_F(Backup, ADamagedLiveTableOrAnUnsyncedCopyNeverReplacesTheGoodBackup) {
    // Makes the repair file large enough that its last 4096 bytes can be overwritten below.
    for (int i = 0; i < 40; ++i) AddRepair(testData.Data(), "Maker" + std::to_string(i), std::string(500, 'x'));
    BackupGeral(*module);
    const std::string good = Bytes(BackupFolder() / "Reparos.db");
    const std::string live = Bytes(testData.Data() / "Reparos.db");
    // Changes the live cross-reference file, so matching it afterwards shows that table was still
    // copied.
    AddCrossReference(testData.Data(), "2N3055", "MJ15003");

    // A copy whose flush to the disk fails is not published.
    boxes.shown.clear();
    {
        // A sync failure with EIO; the expected boxes show that only the repair copy, which is
        // copied first, meets it.
        platform::ScopedHostFault fault(platform::HostCall::Sync, 1, EIO);
        BackupGeral(*module);
    }
    auto t = Texts(boxes);
    ASSERT_EQ(t.size(), 2u);
    // The text ends with strerror(EIO) because writeFailed takes the error of the failed sync.
    EXPECT_EQ(t[0], "Could not write destination file: " + (BackupFolder() / "Reparos.db").string() + ".\n" +
                        std::strerror(EIO));
    EXPECT_EQ(t[1], Summary({"Reparos.db"}));
    EXPECT_EQ(Bytes(BackupFolder() / "Reparos.db"), good);
    EXPECT_EQ(Bytes(BackupFolder() / "DS.db"), Bytes(testData.Data() / "DS.db"));

    // The live table's last page is spoilt: the source is blamed and the backup kept.
    module->TabelaBDR.Close();
    {
        // Overwrites the end of the saved live bytes and writes them back while the repair table
        // is closed. The copy then reads back equal to what was read from the source, so the
        // source is blamed.
        std::string damaged = live;
        std::fill(damaged.end() - 4096, damaged.end(), 'x');
        std::ofstream(testData.Data() / "Reparos.db", std::ios::binary | std::ios::trunc) << damaged;
    }
    boxes.shown.clear();
    BackupGeral(*module);
    t = Texts(boxes);
    // The summary is checked by prefix, since a failure to open the damaged live table again adds
    // its own line after it.
    ASSERT_GE(t.size(), 2u);
    const std::string source = (testData.Data() / "Reparos.db").string();
    EXPECT_EQ(t[0].rfind(source + " is damaged; its earlier backup is kept.\nTable is damaged", 0), 0u) << t[0];
    EXPECT_EQ(t.back().rfind(Summary({"Reparos.db"}), 0), 0u) << t.back();
    EXPECT_EQ(Bytes(BackupFolder() / "Reparos.db"), good);
    EXPECT_TRUE(module->PesquisarDS.Active());
}

// Holds another program's lock on a table file (one that keeps readers
// out too) for the given time after telling the parent.
void HoldLock(const fs::path& tableFile, std::chrono::milliseconds time, platform::testing::ChildProcess& child) {
    // The lock lasts while this function runs. If the parent cannot be told, the function returns
    // at once and releases it.
    platform::testing::HeldWriteLock lock(tableFile);
    if (!child.Signal()) return;
    std::this_thread::sleep_for(time);
}

TEST_F(Backup, ATableLockedAWhileIsWaitedOutAndOneLockedLongerIsNamed) {
    BackupGeral(*module);
    AddRepair(testData.Data(), "Akai", "Belt");
    AddCrossReference(testData.Data(), "2N3055", "MJ15003");

    // Locked longer than one wait but shorter than three: the backup waits, then copies every table.
    module->LockWait = std::chrono::milliseconds(1500);
    {
        // The lock is held for 2500 ms against a 1500 ms wait: the first attempt finds the table
        // busy, and a later one (up to three, 4500 ms in all) gets through.
        platform::testing::ChildProcess other([&](platform::testing::ChildProcess& child) {
            HoldLock(testData.Data() / "Reparos.db", std::chrono::milliseconds(2500), child);
        });
        // The backup starts only once the child holds the lock.
        ASSERT_TRUE(other.WaitSignal());
        boxes.shown.clear();
        BackupGeral(*module);
        EXPECT_EQ(Texts(boxes), (std::vector<std::string>{kDone}));
        for (const char* f : {"Reparos.db", "DS.db"}) EXPECT_EQ(Bytes(BackupFolder() / f), Bytes(testData.Data() / f)) << f;
    }

    // Locked for longer than the whole wait: the summary names the table,
    // its earlier backup stays, the other table is copied and shown; the
    // locked one is opened again once it is free.
    module->LockWait = std::chrono::milliseconds(100);
    // Both live tables change, so an untouched cross-reference backup shows its copy failed.
    AddRepair(testData.Data(), "Gradiente", "Tuner");
    AddCrossReference(testData.Data(), "TIP31", "TIP41");
    const std::string earlier = Bytes(BackupFolder() / "DS.db");
    boxes.shown.clear();
    // Held in this process until it is released. With a 100 ms wait, three attempts give up long
    // before that.
    platform::testing::HeldWriteLock otherProgram(testData.Data() / "DS.db");
    BackupGeral(*module);
    const auto t = Texts(boxes);
    ASSERT_EQ(t.size(), 2u);
    const std::string source = (testData.Data() / "DS.db").string();
    // "Table is busy." is the text of the ETableBusy caught on the last attempt.
    EXPECT_EQ(t[0].rfind("Could not read file [" + source + "].\nTable is busy.", 0), 0u) << t[0];
    // The extra "Table is busy." line after the summary comes from the failed attempt to open the
    // still-locked table again.
    EXPECT_EQ(t[1].rfind(Summary({"DS.db"}) + "\nTable is busy.", 0), 0u) << "[" << t[1] << "]";
    EXPECT_EQ(Bytes(BackupFolder() / "DS.db"), earlier);
    EXPECT_EQ(Bytes(BackupFolder() / "Reparos.db"), Bytes(testData.Data() / "Reparos.db"));
    ASSERT_TRUE(module->TabelaBDR.Active());
    // Two rows from SetUp plus Akai and Gradiente. Akai sorts first, so the table is on it.
    EXPECT_EQ(module->TabelaBDR.RecordCount(), 4);
    EXPECT_EQ(module->TabelaBDR.FieldByName("Fabricante").AsString(), "Akai");
    using UserTable = TModuloDeDados::UserTable;
    EXPECT_FALSE(module->PesquisarDS.Active());
    EXPECT_TRUE(module->AwaitsReopen(UserTable::DS));
    // Opening again with no wait throws while the lock is held; after the release the same call
    // succeeds.
    EXPECT_THROW(module->ReopenUserTables(std::chrono::milliseconds(0)), platform::ETableBusy);
    otherProgram.Release();
    module->ReopenUserTables(std::chrono::milliseconds(0));
    EXPECT_FALSE(module->AwaitsReopen(UserTable::DS));
    ASSERT_TRUE(module->PesquisarDS.Active());
    // One row from SetUp plus 2N3055 and TIP31.
    EXPECT_EQ(module->PesquisarDS.RecordCount(), 3);
}

TEST_F(Backup, MissingSourcesAndABackupFolderThatCannotBeMade) {
    const std::string missing = (testData.Data() / "Missing.db").string();
    // A missing source and a folder used as a source both fail the regular-file check.
    EXPECT_EQ(CopyFile(missing, (BackupFolder() / "x").string()), 1);
    EXPECT_EQ(CopyFile(testData.Data().string(), (testData.Base() / "x").string()), 1);  // a folder is no file
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"Could not open file [" + missing + "].",
                                                       "Could not open file [" + testData.Data().string() + "]."}));
    // A source that cannot be opened leaves nothing at the destination.
    EXPECT_FALSE(fs::exists(testData.Base() / "x"));
    // The destination's parent folder does not exist, so the destination cannot be opened.
    EXPECT_EQ(CopyFile((testData.Data() / "DS.db").string(), (testData.Base() / "no" / "x").string()), 1);
    EXPECT_EQ(boxes.shown.back().text, "Could not open destinationfile: " + (testData.Base() / "no" / "x").string() + ".");

    TestData otherCopy;
    // A plain file named "backup" takes the folder's name: it is not a directory, and creating the
    // folder fails.
    std::ofstream(otherCopy.Data() / "backup") << "a file";
    auto m2 = otherCopy.Module();
    boxes.shown.clear();
    const std::string ds = Bytes(otherCopy.Data() / "DS.db");
    BackupGeral(*m2);
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"It was not possible to create the Backup directory. Close all "
                                                       "programs, re-boot the computer and try again."}));
    EXPECT_EQ(Bytes(otherCopy.Data() / "backup"), "a file");
    // The backup stops before any table is closed or copied, and the live file is unchanged.
    EXPECT_EQ(Bytes(otherCopy.Data() / "DS.db"), ds);
}

TEST_F(Backup, RestoreAddsOnlyMissingKeysAndKeepsLiveRows) {
    platform::testing::TempDir backupDir;
    {
        TestData source;
        // Philips's key is already live, so the live text "Replace C12" stays and "Other text" is
        // not added.
        AddRepair(source.Data(), "Philips", "Other text");     // key present: live text stays
        AddRepair(source.Data(), "Grundig", "Check the fuse");  // missing: added
        AddCrossReference(source.Data(), "BC547", "Other");
        AddCrossReference(source.Data(), "2N3055", "MJ15003");
        for (const char* f : {"Reparos.db", "DS.db"}) fs::copy_file(source.Data() / f, backupDir.Path() / f);
    }
    RecuperaBackupGeral(*module, backupDir.Path().string());
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"Restore of the Backup done.\n"}));
    EXPECT_EQ(Rows(testData.Data(), "Reparos.db"),
              (std::vector<std::string>{"Grundig|Check the fuse", "Philips|Replace C12", "Sony|Resolder the flyback"}));
    EXPECT_EQ(Rows(testData.Data(), "DS.db"), (std::vector<std::string>{"2N3055|MJ15003", "BC547|BC548"}));
    // MergeRepairs leaves the repair table on its first record, which is now Grundig.
    EXPECT_EQ(module->TabelaBDR.FieldByName("Fabricante").AsString(), "Grundig");
    EXPECT_TRUE(module->PesquisarDS.Active());
    EXPECT_EQ(module->PesquisarDS.RecordCount(), 2);

    // A second restore adds nothing and writes nothing.
    const std::string r = Bytes(testData.Data() / "Reparos.db"), d = Bytes(testData.Data() / "DS.db");
    // Taken before the second restore to show the backup set is opened read-only.
    const std::string b = Bytes(backupDir.Path() / "Reparos.db");
    RecuperaBackupGeral(*module, backupDir.Path().string());
    EXPECT_EQ(Bytes(testData.Data() / "Reparos.db"), r);
    EXPECT_EQ(Bytes(testData.Data() / "DS.db"), d);
    EXPECT_EQ(Bytes(backupDir.Path() / "Reparos.db"), b);  // the backup is never changed
    EXPECT_EQ(boxes.shown.back().text, "Restore of the Backup done.\n");

    // Only one table's file: that table is restored, the other named.
    fs::remove(backupDir.Path() / "Reparos.db");
    // Gives the remaining cross-reference file a new row, so its merge shows in the count of
    // three.
    AddCrossReference(backupDir.Path(), "TIP31", "TIP41");
    boxes.shown.clear();
    RecuperaBackupGeral(*module, backupDir.Path().string());
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"Error when restoring the backup of the Repair Database.\n"
                                                       "Reparos.db: not merged; it is not in the backup set."}));
    EXPECT_EQ(Rows(testData.Data(), "DS.db").size(), 3u);

    // A set whose repair table is no table file: the live repair table
    // stays as it was, the sound cross-reference table of the same set is
    // merged still, and the box names the table not merged and why.
    std::ofstream(backupDir.Path() / "Reparos.db", std::ios::binary) << std::string(4096, 'x');
    // A new row in the sound cross-reference file of the same set, so its merge shows despite the
    // damaged repair file.
    AddCrossReference(backupDir.Path(), "TIP32", "TIP42");
    const std::string liveRepairs = Bytes(testData.Data() / "Reparos.db");
    boxes.shown.clear();
    // The EDBEngineError from the restore reaches Guarded, which shows it as one error box.
    EXPECT_FALSE(platform::Guarded([&] { RecuperaBackupGeral(*module, backupDir.Path().string()); }));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, platform::MsgIcon::Error);
    // The engine's text for the damaged backup file, followed by the line RecuperaBackupGeral adds
    // for that table.
    const std::string repairsDamaged = "Table is damaged or is not a table file.\nTable: " +
                                       (backupDir.Path() / "Reparos.db").string() +
                                       "\nReparos.db: stopped at this error; rows added before it stay.";
    EXPECT_EQ(boxes.shown[0].text, repairsDamaged);
    // Opening the damaged backup table failed before any repair row was merged.
    EXPECT_EQ(Bytes(testData.Data() / "Reparos.db"), liveRepairs);
    EXPECT_EQ(Rows(testData.Data(), "DS.db"),
              (std::vector<std::string>{"2N3055|MJ15003", "BC547|BC548", "TIP31|TIP41", "TIP32|TIP42"}));
    EXPECT_TRUE(module->TabelaBDR.Active());
    EXPECT_TRUE(module->PesquisarDS.Active());
    EXPECT_EQ(module->PesquisarDS.RecordCount(), 4);

    // Both tables damaged: each is named with its error.
    std::ofstream(backupDir.Path() / "DS.db", std::ios::binary | std::ios::trunc) << std::string(4096, 'y');
    const std::string liveDS = Bytes(testData.Data() / "DS.db");
    boxes.shown.clear();
    EXPECT_FALSE(platform::Guarded([&] { RecuperaBackupGeral(*module, backupDir.Path().string()); }));
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The two errors are joined in the order the tables are tried: repairs, then cross references.
    EXPECT_EQ(boxes.shown[0].text, repairsDamaged + "\nTable is damaged or is not a table file.\nTable: " +
                                        (backupDir.Path() / "DS.db").string() +
                                        "\nDS.db: stopped at this error; rows added before it stay.");
    EXPECT_EQ(Bytes(testData.Data() / "Reparos.db"), liveRepairs);
    EXPECT_EQ(Bytes(testData.Data() / "DS.db"), liveDS);
    EXPECT_TRUE(module->PesquisarDS.Active());
    fs::remove(backupDir.Path() / "Reparos.db");

    // Keys are compared as the tabs store and find them: blanks and case
    // variants of a live key add nothing; a repair that differs only in its
    // problem is a new one; what is added has its key trimmed.
    platform::testing::TempDir variants;
    {
        TestData source;
        // A trailing blank, a leading blank and lower case: each trims and folds to the live
        // "BC547", so none is added.
        for (const char* o : {"BC547 ", " BC547", "bc547"}) AddCrossReference(source.Data(), o, std::string("variant ") + o);
        AddCrossReference(source.Data(), " TIP32 ", "TIP42");
        auto addRepair = [&](const char* f, const char* e, const char* d, const char* s) {
            TestData::AddTo(source.Data(), "Reparos.db",
                                {{"Fabricante", f}, {"Equipamento", e}, {"Modelo", "M1"}, {"Defeito", d}, {"Descricao", s}});
        };
        // Trims and folds to the live Philips/TV/M1/Dead key, so nothing is added.
        addRepair(" philips", "TV ", "Dead", "variant");
        // Differs only in its problem, so it is a new key and is added.
        addRepair("Philips", "TV", "No sound", "Check the audio IC");
        for (const char* f : {"Reparos.db", "DS.db"}) fs::copy_file(source.Data() / f, variants / f);
    }
    boxes.shown.clear();
    RecuperaBackupGeral(*module, variants.Path().string());
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"Restore of the Backup done.\n"}));
    EXPECT_EQ(Rows(testData.Data(), "DS.db"),
              (std::vector<std::string>{"2N3055|MJ15003", "BC547|BC548", "TIP31|TIP41", "TIP32|TIP42"}));
    // "Dead" sorts before "No sound", so the new Philips row follows the live one.
    EXPECT_EQ(Rows(testData.Data(), "Reparos.db"),
              (std::vector<std::string>{"Grundig|Check the fuse", "Philips|Replace C12", "Philips|Check the audio IC",
                                        "Sony|Resolder the flyback"}));
}

TEST_F(Backup, ARestoreStoppedByABadRowKeepsTheRowsMergedBeforeIt) {
    // A backup table whose company field is wider than the live one's.
    platform::testing::TempDir backupDir;
    {
        platform::TTable wide;
        wide.DatabaseName = backupDir.Path().string();
        wide.TableName = "Reparos.db";
        // The live schema with a 40-wide company field, so a long name fits the backup but not the
        // live table.
        platform::TTableSchema schema = SchemaOf("Reparos.db");
        for (auto& f : schema.Fields)
            if (f.Name == "Fabricante") f.Size = 40;
        wide.CreateTable(schema);
    }
    AddRepair(backupDir.Path(), "Aiwa", "Head");
    AddRepair(backupDir.Path(), "Gradiente", "Tuner");
    // Sorts last, so Aiwa and Gradiente are already converted in the same batch when this row
    // fails. The catch inserts those two, commits, and rethrows.
    AddRepair(backupDir.Path(), "Zenith, a name far too long", "Tube");
    // An engine error makes RecuperaBackupGeral throw rather than show a box.
    EXPECT_THROW(RecuperaBackupGeral(*module, backupDir.Path().string()), platform::EDBEngineError);
    EXPECT_EQ(Rows(testData.Data(), "Reparos.db"),
              (std::vector<std::string>{"Aiwa|Head", "Gradiente|Tuner", "Philips|Replace C12", "Sony|Resolder the flyback"}));
}

TEST_F(Backup, TheDataDirectoryIsRecognisedHoweverItIsWritten) {
    const std::string data = testData.Data().string();
    // The backup folder must exist for "data/backup/.." to resolve.
    fs::create_directory(testData.Data() / "backup");
    // The upper-case spelling matches by the case-folded comparison; the others match because they
    // name the same folder.
    for (const std::string& d : {data, data + "/", data + "/../data", data + "/./", data + "/backup/..",
                                 testData.Base().string() + "/DATA"})
        EXPECT_TRUE(IsDataDirectory(*module, d)) << d;
    // A link to the data folder names the same folder.
    fs::create_directory_symlink(testData.Data(), testData.Base() / "link");
    EXPECT_TRUE(IsDataDirectory(*module, (testData.Base() / "link").string()));
    EXPECT_FALSE(IsDataDirectory(*module, data + "/backup"));
    EXPECT_FALSE(IsDataDirectory(*module, testData.Base().string()));
}

// Restores a large backup set until it is killed, telling the parent of
// each batch of backup rows it starts reading.
void RestoreUntilKilled(const fs::path& base, const std::string& backupDir, platform::testing::ChildProcess& child) {
    // Gives the child its own messenger, so a restore box never waits in it.
    platform::ScriptedMessenger quiet;
    TModuloDeDados m(base.string());
    m.AbreBancosDeDados();
    // Fires on the backup dataset's events. If the parent is gone, the child exits at once.
    m.TabelaBackup.AddDataLink([&child](platform::TDataSet&) {
        if (!child.Signal()) platform::testing::ChildProcess::Exit(1);
    });
    RecuperaBackupGeral(m, backupDir);
}

int RowCount(const fs::path& dir, const char* tableFile) {
    platform::TTable t;
    t.DatabaseName = dir.string();
    t.TableName = tableFile;
    t.ReadOnly = true;
    t.Open();
    return t.RecordCount();
}

TEST_F(Backup, AKilledRestoreLosesNoRecordAndLeavesBothTablesReadable) {
    platform::testing::TempDir backupDir;
    {
        TestData source;
        // Unsynced writes only speed up building the large source set.
        platform::TSession fastSession;
        fastSession.SyncWrites = false;
        platform::TTable r(&fastSession), d(&fastSession);
        for (auto* t : {&r, &d}) t->DatabaseName = source.Data().string();
        r.TableName = "Reparos.db";
        d.TableName = "DS.db";
        r.Open();
        d.Open();
        // The 20000 repair rows go in one transaction.
        platform::TTableTransaction writing(r);
        for (int i = 0; i < 20000; ++i) {
            r.Append();
            // Names run F100000 to F119999, all distinct from the live keys.
            r.FieldByName("Fabricante").SetAsString("F" + std::to_string(100000 + i));
            r.FieldByName("Descricao").SetAsBytes(std::string(300, 'r'));
            r.Post();
        }
        writing.Commit();
        for (int i = 0; i < 600; ++i) {
            d.Append();
            d.FieldByName("Original").SetAsString("O" + std::to_string(100000 + i));
            d.FieldByName("Fabricante").SetAsString("X");
            d.Post();
        }
        r.Close();
        d.Close();
        for (const char* f : {"Reparos.db", "DS.db"}) fs::copy_file(source.Data() / f, backupDir.Path() / f);
    }
    // The parent's module and its open tables are dropped before the child opens the same files.
    module.reset();
    // The live rows before the restore, each of which must survive the kill.
    const auto liveRows = Rows(testData.Data(), "Reparos.db");
    platform::testing::ChildProcess restore([&](platform::testing::ChildProcess& child) {
        RestoreUntilKilled(testData.Base(), backupDir.Path().string(), child);
    });
    // Kill it once part of the repair rows are in (the backup's first
    // record, then one signal per batch of 5,000 rows read).
    for (int n = 0; n < 2; ++n)
        if (!restore.WaitSignal()) break;
    // Returns false when the child had already ended, which would mean nothing was interrupted.
    ASSERT_TRUE(restore.Kill()) << "the restore ended before it was killed";

    // Rows merge in large transactions: each is in whole or not at all.
    const int after = RowCount(testData.Data(), "Reparos.db");
    // At least the two live rows, and fewer than 2 live + 20000 backup rows, so the kill came
    // mid-merge.
    EXPECT_GE(after, 2);
    EXPECT_LT(after, 20002);
    EXPECT_NO_THROW(RowCount(testData.Data(), "DS.db"));
    auto rows = Rows(testData.Data(), "Reparos.db");
    for (const auto& v : liveRows) EXPECT_NE(std::find(rows.begin(), rows.end(), v), rows.end()) << v;

    // Restoring again completes the merge.
    module = testData.Module();
    RecuperaBackupGeral(*module, backupDir.Path().string());
    // 2 live + 20000 rows; cross references are 1 live + 600.
    EXPECT_EQ(RowCount(testData.Data(), "Reparos.db"), 20002);
    EXPECT_EQ(RowCount(testData.Data(), "DS.db"), 601);
}

// Each time the parent writes a byte to `signalPipe`, posts a burst of repairs,
// deleting every third an older one so that pages of the file keep
// moving; tells the parent when the burst is done.
void WriteOnSignal(const fs::path& dataDir, int signalPipe, platform::testing::ChildProcess& child) {
    platform::TTable t;
    t.DatabaseName = dataDir.string();
    t.TableName = "Reparos.db";
    t.Open();
    char c = 0;
    // Each byte read starts a burst. The read returns 0 once the parent closes its end, which ends
    // the loop.
    for (int i = 0; ::read(signalPipe, &c, 1) == 1;) {
        // Fifteen rows per burst, with i running on across bursts.
        for (int burstEnd = i + 15; i < burstEnd; ++i) {
            t.Append();
            t.FieldByName("Fabricante").SetAsString("W" + std::to_string(100000 + i));
            // The text follows from i, so the reader can check each row: i = 30 gives 1030 bytes
            // of 'e'.
            t.FieldByName("Descricao").SetAsBytes(std::string(1000 + i % 3000, static_cast<char>('a' + i % 26)));
            t.Post();
            // Each third row deletes an older one: i = 2 removes W100001, and i = 5 removes
            // W100002.
            if (i % 3 == 2 && t.FindKey({"W" + std::to_string(100000 + i / 2)})) t.Delete();
        }
        if (!child.Signal()) return;
    }
}

// A published backup of the repair table: a sound file whose every row
// holds the text its writer gave it.
void ExpectSoundBackup(const fs::path& tableFile) {
    // An empty result from the integrity check means the image is sound.
    ASSERT_EQ(platform::CheckTableImage(Bytes(tableFile)), "");
    platform::testing::TempDir copyDir;
    // Opened from a private copy, so the published backup is not touched.
    fs::copy_file(tableFile, copyDir / "Reparos.db");
    platform::TTable t;
    t.DatabaseName = copyDir.Path().string();
    t.TableName = "Reparos.db";
    t.ReadOnly = true;
    t.Open();
    for (t.First(); !t.Eof(); t.Next()) {
        const std::string f = t.FieldByName("Fabricante").AsString();
        // Skips the fixture's rows, which the writer did not post.
        if (f.empty() || f[0] != 'W') continue;
        // Recovers i from the name: "W100030" gives 30.
        const int i = std::stoi(f.substr(1)) - 100000;
        ASSERT_EQ(t.FieldByName("Descricao").AsBytes(), std::string(1000 + i % 3000, static_cast<char>('a' + i % 26)))
            << f;
    }
}

TEST_F(Backup, EveryPublishedBackupTakenWhileAnotherProgramWritesIsSound) {
    int signalPipe[2];
    ASSERT_EQ(::pipe(signalPipe), 0);
    platform::testing::ChildProcess writer(
        [&](platform::testing::ChildProcess& child) { WriteOnSignal(testData.Data(), signalPipe[0], child); });
    auto burst = [&] { return ::write(signalPipe[1], "w", 1) == 1; };
    // Twenty bursts first give the table 300 writer rows before any backup runs.
    for (int n = 0; n < 20; ++n) ASSERT_TRUE(burst() && writer.WaitSignal());
    int published = 0;
    for (int pass = 0; pass < 20; ++pass) {
        // The other program posts while the backup runs.
        ASSERT_TRUE(burst());
        boxes.shown.clear();
        BackupGeral(*module);
        // Waits for the burst to finish, so each pass starts with the writer idle.
        ASSERT_TRUE(writer.WaitSignal()) << "the writer stopped";
        ASSERT_FALSE(boxes.shown.empty());
        if (boxes.shown.back().text != kDone) continue;
        ++published;
        ExpectSoundBackup(BackupFolder() / "Reparos.db");
    }
    ::close(signalPipe[1]);
    ::close(signalPipe[0]);
    // Every pass is expected to publish, so the lock waits must always outlast a burst.
    EXPECT_EQ(published, 20);
}

TEST_F(Backup, AKilledBackupLeavesNoPartFileAfterTheNextBackup) {
    // Sixty rows of 900 bytes make the repair file much larger than the child's 20000-byte file
    // limit.
    for (int i = 0; i < 60; ++i) AddRepair(testData.Data(), "Maker" + std::to_string(i), std::string(900, 'k'));
    BackupGeral(*module);
    const std::string bom = Bytes(BackupFolder() / "Reparos.db");
    AddRepair(testData.Data(), "Zenith", "New tube");
    // Counts the temporary copies, whose names end in ".part".
    auto parts = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(BackupFolder())) n += e.path().extension() == ".part";
        return n;
    };
    for (int death = 0; death < 2; ++death) {
        // A disk limit that ends the process, as a kill would, half-way through the copy.
        platform::testing::ChildProcess backup([&](platform::testing::ChildProcess&) {
            platform::ScriptedMessenger quiet;
            TModuloDeDados m(testData.Base().string());
            m.AbreBancosDeDados();
            // No core dump when the process is ended.
            struct rlimit noCore {0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            struct rlimit limit {};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            // Writing past this size raises SIGXFSZ, which ends the process part-way through the
            // copy.
            limit.rlim_cur = 20000;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            BackupGeral(m);
        });
        // The child never signals, so the wait ends when the process does.
        EXPECT_FALSE(backup.WaitSignal());
        EXPECT_TRUE(backup.Kill()) << "the backup was not stopped half-way";
        // The second backup removed what the first left; each leaves its own.
        ASSERT_EQ(parts(), 1);
    }
    // The killed backups published nothing.
    EXPECT_EQ(Bytes(BackupFolder() / "Reparos.db"), bom);  // the killed ones published nothing

    boxes.shown.clear();
    BackupGeral(*module);
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{kDone}));
    // The normal backup removes the ".part" file left behind and publishes both tables.
    EXPECT_EQ(parts(), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(BackupFolder()), fs::directory_iterator()), 2);
    ExpectSoundBackup(BackupFolder() / "Reparos.db");
}

}  // namespace
