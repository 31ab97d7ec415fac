/*
 * Keeps the registry of the simulated Windows in two REGEDIT4 files in the system root. One file
 * holds HKEY_CURRENT_USER; the other holds HKEY_LOCAL_MACHINE, with HKEY_CLASSES_ROOT and
 * HKEY_CURRENT_CONFIG mapped to fixed paths below it. Each call turns a root and key into a Target
 * through locate, and rereads the hive when the file's stamp has changed. It then reads or changes
 * the in-memory tree, and after a change writes the whole hive back atomically. Writes hold a file
 * lock counted across WriteLock, UpdateLock and Batch, and a Batch defers its hive's save until
 * Commit. Faults armed for registry writes or saves make the matching keys refuse changes.
 */
#include "platform/windows/registry/RegistryStore.h"

#include <cassert>
#include <cstring>
#include <sys/stat.h>

#include "platform/core/hostio/HostFault.h"
#include "platform/core/hostio/HostIo.h"
#include "platform/core/hostio/ReplaceLock.h"
#include "platform/core/runtime/Codepage.h"
#include "platform/core/runtime/Format.h"
#include "platform/core/runtime/Text.h"
#include "platform/windows/sysroot/SystemRoot.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Empty parts are dropped, so "\Software\\x\" gives Software and x.
std::vector<std::string> splitKey(const std::string& key) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : key) {
        if (c == '\\') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

// Gives an upper-cased, backslash-joined path, used for case-insensitive prefix matching against
// armed fault keys.
std::string upperPath(const std::vector<std::string>& parts) {
    std::string r;
    for (const auto& p : parts) {
        if (!r.empty()) r += '\\';
        r += AsciiUpper(p);
    }
    return r;
}

// REGEDIT4 text has one line per key and per value: names with line breaks
// cannot be kept, and a key name never holds a control character. Nor can
// a key be deeper, or its name longer, than a hive file may hold.
bool storableKey(const std::vector<std::string>& parts) {
    if (parts.size() > kMaxRegKeyDepth) return false;
    for (const auto& p : parts) {
        if (WindowsTextLength(p) > kMaxRegKeyNameLength) return false;
        for (unsigned char c : p)
            if (c < 0x20) return false;
    }
    return true;
}

// Only line ends are refused, because quote escapes every other character of a value name.
bool storableValueName(const std::string& name) { return name.find_first_of("\r\n") == std::string::npos; }

}  // namespace

// stamp records the file state last read or written. loaded set to false forces a reread, and a
// non-empty loadError makes writable refuse every change to the hive.
struct RegistryStore::Hive {
    RegRoot root;
    fs::path file;
    std::unique_ptr<RegKeyNode> tree = std::make_unique<RegKeyNode>();
    FileStamp stamp;
    bool loaded = false;
    std::string loadError;
};

// Both hive files live in the root folder, which ReplaceLock locks: one lock
// of the store covers both, counted so that calls nest inside an UpdateLock.
bool RegistryStore::acquire() {
    if (lockDepth_ == 0) {
        try {
            // Failing to take the lock surfaces as a false return rather than an exception.
            lock_.emplace(root_ / "HKLM.reg");
        } catch (const Exception&) {
            return false;
        }
    }
    ++lockDepth_;
    return true;
}

void RegistryStore::release() {
    // The depth guard makes a release without a matching acquire do nothing.
    if (lockDepth_ > 0 && --lockDepth_ == 0) lock_.reset();
}

// One write's hold of the store's lock; a root with no hive needs none.
class RegistryStore::WriteLock {
public:
    // For Users and DynData, Held reports true, so the call goes on to its own refusal.
    WriteLock(RegistryStore& store, RegRoot root) : store_(store), needed_(store.hiveOf(root) != nullptr) {
        if (needed_) held_ = store_.acquire();
    }
    ~WriteLock() {
        if (needed_ && held_) store_.release();
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    // False when the lock could not be taken: the write must not go on.
    bool Held() const { return !needed_ || held_; }

private:
    RegistryStore& store_;
    bool needed_;
    bool held_ = false;
};

RegistryStore::UpdateLock::UpdateLock(RegistryStore& store, RegRoot root) : store_(store) {
    // held_ stays false when the root has no hive or the lock cannot be taken.
    held_ = store.hiveOf(root) != nullptr && store.acquire();
}

RegistryStore::UpdateLock::~UpdateLock() {
    if (held_) store_.release();
}

RegistryStore::Batch::Batch(RegistryStore& store, RegRoot root)
    : store_(store), lock_(store, root), hive_(store.hiveOf(root)) {
    assert(!store.batched_ && "batches do not nest");
    // While batched_ points at this hive, save reports success without writing.
    store_.batched_ = hive_;
}

RegistryStore::Batch::~Batch() {
    if (!open_) return;
    store_.batched_ = nullptr;
    // Without a Commit, the in-memory changes are dropped: the next access reloads the file.
    if (hive_) hive_->loaded = false;  // read back what the file still holds
}

bool RegistryStore::Batch::Commit() {
    assert(open_);
    open_ = false;
    store_.batched_ = nullptr;
    // Commit writes the hive exactly once; a root with no hive commits trivially.
    return !hive_ || store_.save(*hive_);
}

RegistryStore::Hive* RegistryStore::hiveOf(RegRoot root) {
    switch (root) {
    case RegRoot::LocalMachine:
    case RegRoot::ClassesRoot:
    case RegRoot::CurrentConfig: return machine_.get();
    case RegRoot::CurrentUser: return user_.get();
    case RegRoot::Users:
    case RegRoot::DynData: break;
    }
    return nullptr;
}

struct RegistryStore::Target {
    Hive* hive = nullptr;  // none for the empty roots
    std::vector<std::string> path;
};

std::optional<RegRoot> RegRootFromNumber(int number) {
    // Only the low seven bits count: 0x82 gives root number 2, and 6 gives nullopt.
    int n = number & 0x7F;
    if (n > 5) return std::nullopt;
    return static_cast<RegRoot>(n);
}

std::string RegRootName(RegRoot root) {
    switch (root) {
    case RegRoot::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case RegRoot::CurrentConfig: return "HKEY_CURRENT_CONFIG";
    case RegRoot::CurrentUser: return "HKEY_CURRENT_USER";
    case RegRoot::DynData: return "HKEY_DYN_DATA";
    case RegRoot::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case RegRoot::Users: return "HKEY_USERS";
    }
    return "";
}

fs::path RegistryStore::HiveFileName(const fs::path& root, RegRoot hive) {
    // Every root other than CurrentUser maps to HKLM.reg.
    return root / (hive == RegRoot::CurrentUser ? "HKCU.reg" : "HKLM.reg");
}

RegistryStore::RegistryStore(fs::path root) : root_(std::move(root)) {
    machine_ = std::make_unique<Hive>();
    machine_->root = RegRoot::LocalMachine;
    machine_->file = HiveFileName(root_, RegRoot::LocalMachine);
    user_ = std::make_unique<Hive>();
    user_->root = RegRoot::CurrentUser;
    user_->file = HiveFileName(root_, RegRoot::CurrentUser);
    RemoveKilledSaves(machine_->file);
    RemoveKilledSaves(user_->file);
}

RegistryStore::~RegistryStore() = default;

void RegistryStore::refresh(Hive& h) {
    FileStamp now = StampOf(h.file);
    // The file is reread only when the hive was never loaded, was marked stale, or its stamp
    // differs.
    if (h.loaded && now == h.stamp) return;
    h.loaded = true;
    h.stamp = now;
    h.loadError.clear();
    h.tree = std::make_unique<RegKeyNode>();
    try {
        auto bytes = ReadWholeFile(h.file, kMaxHiveFileBytes);
        // When ReadWholeFile yields nothing, the hive is an empty tree with no error.
        if (bytes) h.tree = ParseRegedit4(*bytes, RegRootName(h.root));
    } catch (const EFileTooLarge&) {
        // An unreadable file leaves an empty tree and a recorded error. Through writable, that
        // error refuses changes until the file changes, so the bad file is never overwritten by
        // the empty tree.
        h.loadError = Format("The registry file %s cannot be read: it is larger than %s bytes",
                             {h.file.string(), std::to_string(kMaxHiveFileBytes)});
        h.tree = std::make_unique<RegKeyNode>();
    } catch (const Exception& e) {
        h.loadError = Format("The registry file %s cannot be read: %s", {h.file.string(), e.Message()});
        h.tree = std::make_unique<RegKeyNode>();
    }
}

bool RegistryStore::save(Hive& h) {
    if (&h == batched_) return true;  // saved at the batch's commit
    try {
        // An armed save fault makes the save fail without touching the file.
        if (HostCallFails(HostCall::RegistrySave, h.file.string())) {
            h.loaded = false;  // nothing written: the file keeps the text before the change
            return false;
        }
        WriteFileAtomically(h.file, PrintRegedit4(*h.tree, RegRootName(h.root)));
    } catch (const Exception&) {
        h.loaded = false;  // read back what the file still holds
        return false;
    }
    // The stamp is taken after writing, so the store's own save does not trigger a reload.
    h.stamp = StampOf(h.file);
    return true;
}

std::optional<RegistryStore::Target> RegistryStore::target(RegRoot root, const std::string& key) {
    // The optional always holds a value here; a root with no hive shows as a null hive.
    Target t = locate(root, key);
    if (t.hive) refresh(*t.hive);
    return t;
}

RegistryStore::Target RegistryStore::locate(RegRoot root, const std::string& key) {
    Target t;
    t.path = splitKey(key);
    // Prepends a fixed path in the machine hive, so HKEY_CLASSES_ROOT\x becomes
    // SOFTWARE\Classes\x.
    auto below = [&](Hive* h, const char* prefix) {
        t.hive = h;
        auto p = splitKey(prefix);
        t.path.insert(t.path.begin(), p.begin(), p.end());
    };
    switch (root) {
    case RegRoot::LocalMachine: t.hive = machine_.get(); break;
    case RegRoot::CurrentUser: t.hive = user_.get(); break;
    case RegRoot::ClassesRoot: below(machine_.get(), "SOFTWARE\\Classes"); break;
    case RegRoot::CurrentConfig: below(machine_.get(), "System\\CurrentControlSet\\Hardware Profiles\\Current"); break;
    case RegRoot::Users:
    case RegRoot::DynData: break;
    }
    return t;
}

namespace {
// An empty path returns the starting node itself.
RegKeyNode* findNode(RegKeyNode* node, const std::vector<std::string>& path) {
    for (const auto& part : path) {
        auto it = node->subkeys.find(part);
        if (it == node->subkeys.end()) return nullptr;
        node = it->second.get();
    }
    return node;
}
}  // namespace

std::vector<std::pair<RegistryStore::Hive*, std::string>> RegistryStore::failingKeys() {
    std::vector<std::pair<Hive*, std::string>> keys;
    // Each armed path is a root name, a backslash, then a key. For example, hkey_classes_root\Foo
    // yields the machine hive with SOFTWARE\CLASSES\FOO.
    for (const std::string& armed : HostFaultPaths(HostCall::RegistryWrite)) {
        const std::size_t cut = armed.find('\\');
        const std::string rootName = AsciiUpper(armed.substr(0, cut));
        for (int n = 0; n <= 5; ++n) {
            const RegRoot root = static_cast<RegRoot>(n);
            if (RegRootName(root) != rootName) continue;
            Target t = locate(root, cut == std::string::npos ? std::string() : armed.substr(cut + 1));
            if (t.hive) keys.emplace_back(t.hive, upperPath(t.path));
        }
    }
    return keys;
}

bool RegistryStore::writable(const Target& t) {
    if (!t.hive || !t.hive->loadError.empty()) return false;
    const std::string path = upperPath(t.path) + "\\";
    for (const auto& [hive, key] : failingKeys()) {
        // The armed key is the target or one of its parents.
        if (hive == t.hive && (key.empty() || path.compare(0, key.size() + 1, key + "\\") == 0)) return false;
    }
    return true;
}

bool RegistryStore::KeyExists(RegRoot root, const std::string& key) {
    auto t = target(root, key);
    // A root with no hive has only its empty top key.
    if (!t->hive) return t->path.empty();
    return findNode(t->hive->tree.get(), t->path) != nullptr;
}

bool RegistryStore::CreateKey(RegRoot root, const std::string& key) {
    WriteLock lock(*this, root);
    if (!lock.Held()) return false;
    auto t = target(root, key);
    if (!t->hive) return t->path.empty();
    // An existing key is reported as success without checking writable or the storable limits.
    if (findNode(t->hive->tree.get(), t->path)) return true;
    if (!writable(*t) || !storableKey(t->path)) return false;
    RegKeyNode* node = t->hive->tree.get();
    for (const auto& part : t->path) {
        auto it = node->subkeys.find(part);
        if (it == node->subkeys.end()) {
            auto child = std::make_unique<RegKeyNode>();
            child->name = part;
            it = node->subkeys.emplace(part, std::move(child)).first;
        }
        node = it->second.get();
    }
    return save(*t->hive);
}

bool RegistryStore::DeleteKey(RegRoot root, const std::string& key) {
    WriteLock lock(*this, root);
    if (!lock.Held()) return false;
    auto t = target(root, key);
    if (!t->hive || t->path.empty() || !writable(*t)) return false;
    // A failing key anywhere in the tree keeps the whole tree.
    std::string below = upperPath(t->path) + "\\";
    // DeleteKey also refuses when an armed key lies anywhere below the target.
    for (const auto& [hive, path] : failingKeys())
        if (hive == t->hive && path.compare(0, below.size(), below) == 0) return false;
    std::vector<std::string> parentPath(t->path.begin(), t->path.end() - 1);
    RegKeyNode* parent = findNode(t->hive->tree.get(), parentPath);
    // A missing parent or a missing child both give false, with nothing saved.
    if (!parent || parent->subkeys.erase(t->path.back()) == 0) return false;
    return save(*t->hive);
}

std::vector<std::string> RegistryStore::SubKeyNames(RegRoot root, const std::string& key) {
    std::vector<std::string> out;
    auto t = target(root, key);
    RegKeyNode* node = t->hive ? findNode(t->hive->tree.get(), t->path) : nullptr;
    if (node)
        for (const auto& [name, child] : node->subkeys) out.push_back(child->name);
    return out;
}

std::vector<std::string> RegistryStore::ValueNames(RegRoot root, const std::string& key) {
    std::vector<std::string> out;
    auto t = target(root, key);
    RegKeyNode* node = t->hive ? findNode(t->hive->tree.get(), t->path) : nullptr;
    if (node)
        for (const auto& [name, v] : node->values) out.push_back(v.name);
    return out;
}

std::optional<RegValue> RegistryStore::GetValue(RegRoot root, const std::string& key, const std::string& name) {
    auto t = target(root, key);
    RegKeyNode* node = t->hive ? findNode(t->hive->tree.get(), t->path) : nullptr;
    if (!node) return std::nullopt;
    auto it = node->values.find(name);
    if (it == node->values.end()) return std::nullopt;
    return it->second;
}

bool RegistryStore::SetValue(RegRoot root, const std::string& key, const RegValue& value) {
    WriteLock lock(*this, root);
    if (!lock.Held()) return false;
    auto t = target(root, key);
    if (!t->hive || !writable(*t) || !storableValueName(value.name)) return false;
    RegKeyNode* node = findNode(t->hive->tree.get(), t->path);
    if (!node) return false;
    auto it = node->values.find(value.name);
    if (it != node->values.end()) {
        std::string keep = it->second.name;  // the name keeps the case it was created with
        it->second = value;
        it->second.name = keep;
    } else {
        node->values.emplace(value.name, value);
    }
    return save(*t->hive);
}

bool RegistryStore::DeleteValue(RegRoot root, const std::string& key, const std::string& name) {
    WriteLock lock(*this, root);
    if (!lock.Held()) return false;
    auto t = target(root, key);
    if (!t->hive || !writable(*t)) return false;
    RegKeyNode* node = findNode(t->hive->tree.get(), t->path);
    if (!node || node->values.erase(name) == 0) return false;
    return save(*t->hive);
}

std::optional<std::vector<RegValue>> RegistryStore::TakeValues(RegRoot root, const std::string& key) {
    WriteLock lock(*this, root);
    if (!lock.Held()) return std::nullopt;
    auto t = target(root, key);
    RegKeyNode* node = t->hive ? findNode(t->hive->tree.get(), t->path) : nullptr;
    // A missing key and an empty key both give an empty list, unless the hive failed to load.
    if (!node || node->values.empty()) {
        if (t->hive && !t->hive->loadError.empty()) return std::nullopt;
        return std::vector<RegValue>{};
    }
    if (!writable(*t)) return std::nullopt;
    std::vector<RegValue> taken;
    taken.reserve(node->values.size());
    for (const auto& [name, v] : node->values) taken.push_back(v);
    // The values are moved aside so they can be restored if the save fails; the clear leaves the
    // node empty whatever the move left behind.
    auto kept = std::move(node->values);
    node->values.clear();
    if (!save(*t->hive)) {
        node->values = std::move(kept);
        return std::nullopt;
    }
    return taken;
}

std::optional<std::string> RegistryStore::ReadString(RegRoot root, const std::string& key, const std::string& name) {
    auto v = GetValue(root, key, name);
    if (!v || (v->type != REG_SZ_T && v->type != REG_EXPAND_SZ_T)) return std::nullopt;
    return v->data;
}

std::optional<std::int32_t> RegistryStore::ReadInteger(RegRoot root, const std::string& key, const std::string& name) {
    auto v = GetValue(root, key, name);
    if (!v || v->type != REG_DWORD_T) return std::nullopt;
    return static_cast<std::int32_t>(v->dword);
}

std::optional<double> RegistryStore::ReadFloat(RegRoot root, const std::string& key, const std::string& name) {
    auto v = GetValue(root, key, name);
    if (!v || v->type != REG_BINARY_T || v->data.size() != sizeof(double)) return std::nullopt;
    double d;
    std::memcpy(&d, v->data.data(), sizeof d);  // little-endian, as the system stores it
    return d;
}

bool RegistryStore::WriteString(RegRoot root, const std::string& key, const std::string& name,
                                const std::string& value) {
    RegValue v;
    v.name = name;
    v.type = REG_SZ_T;
    v.data = value;
    return SetValue(root, key, v);
}

bool RegistryStore::WriteInteger(RegRoot root, const std::string& key, const std::string& name, std::int32_t value) {
    RegValue v;
    v.name = name;
    v.type = REG_DWORD_T;
    v.dword = static_cast<std::uint32_t>(value);
    return SetValue(root, key, v);
}

bool RegistryStore::WriteFloat(RegRoot root, const std::string& key, const std::string& name, double value) {
    RegValue v;
    v.name = name;
    v.type = REG_BINARY_T;
    // The double's raw eight bytes, which ReadFloat copies back.
    v.data.assign(reinterpret_cast<const char*>(&value), sizeof value);
    return SetValue(root, key, v);
}

std::string RegistryStore::ExportText(RegRoot hive) {
    // Any root other than CurrentUser exports the machine hive.
    Hive& h = hive == RegRoot::CurrentUser ? *user_ : *machine_;
    refresh(h);
    return PrintRegedit4(*h.tree, RegRootName(h.root));
}

std::string RegistryStore::LoadError(RegRoot hive) {
    Hive& h = hive == RegRoot::CurrentUser ? *user_ : *machine_;
    refresh(h);
    return h.loadError;
}

RegistryStore& Registry() {
    static std::unique_ptr<RegistryStore> store;
    const fs::path& root = CurrentSystemRoot().Path();
    // The store is built on first use and rebuilt whenever the system root's path changes.
    if (!store || store->Root() != root) store = std::make_unique<RegistryStore>(root);
    return *store;
}

}  // namespace platform
