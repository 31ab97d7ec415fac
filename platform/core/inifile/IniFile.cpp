#include "platform/core/inifile/IniFile.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/core/hostio/HostIo.h"
#include "platform/core/hostio/ReplaceLock.h"
#include "platform/core/runtime/Codepage.h"
#include "platform/core/runtime/Format.h"
#include "platform/core/runtime/LegacyText.h"
#include "platform/core/runtime/PathCase.h"
#include "platform/core/runtime/Text.h"

namespace platform {

namespace {

enum class Encoding { Utf8, Utf8Bom, Cp1252 };

// The file as lines: for each, the bytes it had (without its end) and the
// same line as text. A write changes only the lines it touches, so every
// other line is saved as the bytes it was, whatever its encoding really is.
// Both are spans of one store (the file's bytes, then the text of a legacy
// file's lines, then whatever a write adds), so a line costs a fixed few
// bytes however short it is: a file of bare line ends takes a small
// multiple of its size, not one string per line.
class Document {
public:
    Encoding encoding = Encoding::Utf8;

    std::size_t size() const { return lines_.size(); }
    std::string_view raw(std::size_t i) const { return view(lines_[i].raw); }
    std::string_view text(std::size_t i) const { return view(lines_[i].text); }

    // Takes a file's bytes: its encoding, then its lines.
    void read(std::string bytes);
    // A line of new text (UTF-8) and the bytes it is saved as.
    void insert(std::size_t i, std::string_view text, std::string_view raw);
    void replace(std::size_t i, std::string_view text, std::string_view raw) { lines_[i] = line(text, raw); }
    void erase(std::size_t from, std::size_t to) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(from), lines_.begin() + static_cast<std::ptrdiff_t>(to));
    }

private:
    struct Span {
        std::uint32_t at = 0, length = 0;
    };
    struct Line {
        Span raw, text;
    };
    std::string_view view(Span s) const { return std::string_view(store_).substr(s.at, s.length); }
    Span add(std::string_view bytes) {
        assert(store_.size() + bytes.size() <= UINT32_MAX);
        Span s{static_cast<std::uint32_t>(store_.size()), static_cast<std::uint32_t>(bytes.size())};
        store_.append(bytes);
        return s;
    }
    Line line(std::string_view text, std::string_view raw) {
        const Span r = add(raw);
        return {r, text == raw ? r : add(text)};
    }

    std::string store_;
    std::vector<Line> lines_;
};

// Calls each(from, length) for every line of bytes[begin, end): CR LF, LF and
// CR end a line, and no empty line follows a final line end. The bytes are
// read by index, so each may append to the string after end.
template <typename Each>
void forEachLine(const std::string& bytes, std::size_t begin, std::size_t end, Each each) {
    std::size_t start = begin;
    for (std::size_t i = begin; i < end; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') continue;
        each(start, i - start);
        if (c == '\r' && i + 1 < end && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < end) each(start, end - start);
}

void Document::read(std::string bytes) {
    // Lines are split on the raw bytes, so only a file whose line ends are
    // single bytes can be kept line by line: UTF-16 is read as the legacy
    // code page like any other bytes that are not UTF-8.
    switch (DetectTextEncoding(bytes)) {
        case TextEncoding::Utf8Bom: encoding = Encoding::Utf8Bom; break;
        case TextEncoding::Utf8: encoding = Encoding::Utf8; break;
        default: encoding = Encoding::Cp1252; break;
    }
    assert(bytes.size() <= UINT32_MAX);
    store_ = std::move(bytes);
    const std::size_t bom = encoding == Encoding::Utf8Bom ? 3 : 0;
    const std::size_t fileEnd = store_.size();
    std::size_t count = 0;
    forEachLine(store_, bom, fileEnd, [&](std::size_t, std::size_t) { ++count; });
    lines_.clear();
    lines_.reserve(count);
    forEachLine(store_, bom, fileEnd, [&](std::size_t from, std::size_t length) {
        const Span r{static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(length)};
        Line l{r, r};
        if (encoding == Encoding::Cp1252) {
            const std::string decoded = DecodeText(std::string_view(store_).substr(r.at, r.length), TextEncoding::LegacyCodePage);
            if (decoded != view(r)) l.text = add(decoded);
        }
        lines_.push_back(l);
    });
}

void Document::insert(std::size_t i, std::string_view text, std::string_view raw) {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(i), line(text, raw));
}

// A new text in the file's own encoding; one the file's code page cannot
// hold is refused rather than written as '?' or in another encoding.
std::string encode(const Document& doc, const std::string& text, const std::filesystem::path& path) {
    if (doc.encoding != Encoding::Cp1252) return text;
    std::string bytes = Utf8ToCp1252(text);
    if (Cp1252ToUtf8(bytes) != text)
        throw EIniFileError(Format("Cannot write \"%s\" in %s: the file's code page has no such characters",
                                   {text, path.string()}));
    return bytes;
}

Document load(const std::filesystem::path& path) {
    Document doc;
    std::optional<std::string> bytes;
    try {
        bytes = ReadWholeFile(path, kMaxIniFileBytes);
    } catch (const EHostIoError& e) {
        throw EIniFileError(e.Message());
    }
    if (bytes) doc.read(std::move(*bytes));
    return doc;
}

void insertLine(Document& doc, size_t i, const std::string& text, const std::filesystem::path& path) {
    doc.insert(i, text, encode(doc, text, path));
}

void save(const std::filesystem::path& path, const Document& doc) {
    std::string bytes = doc.encoding == Encoding::Utf8Bom ? "\xEF\xBB\xBF" : "";
    for (std::size_t i = 0; i < doc.size(); ++i) bytes.append(doc.raw(i)).append("\r\n");
    try {
        WriteFileAtomically(path, bytes);
    } catch (const Exception& e) {
        throw EIniFileError(e.Message());
    }
}

// Runs a read-modify-write of the file under the lock that keeps writers of
// other processes out between the read and the rename.
template <typename Change>
void update(const std::filesystem::path& path, Change change) {
    RemoveKilledSaves(path);
    std::optional<ReplaceLock> lock;
    try {
        lock.emplace(path);
    } catch (const EIniFileError&) {
        throw;
    } catch (const Exception& e) {
        throw EIniFileError(e.Message());
    }
    Document doc = load(path);
    if (change(doc)) save(path, doc);
}

bool sectionHeader(std::string_view line, std::string& name) {
    std::string t = TrimBlanks(line);
    if (t.empty() || t[0] != '[') return false;
    size_t close = t.find(']');
    name = TrimBlanks(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return true;
}

// A key line "key=value" that is not a comment; gives the trimmed key and value.
bool keyLine(std::string_view line, std::string& key, std::string& value) {
    std::string t = TrimBlanks(line);
    if (t.empty() || t[0] == ';') return false;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = TrimBlanks(t.substr(0, eq));
    value = TrimBlanks(t.substr(eq + 1));
    return !key.empty();
}

// Line range [begin, end) of the body of the first section with this name.
struct SectionRange {
    bool found = false;
    size_t header = 0, begin = 0, end = 0;
};

SectionRange findSection(const Document& doc, const std::string& section) {
    SectionRange r;
    std::string want = TrimBlanks(section), name;
    for (size_t i = 0; i < doc.size(); ++i) {
        if (!sectionHeader(doc.text(i), name)) continue;
        if (r.found) {
            r.end = i;
            return r;
        }
        if (SameNameIgnoringCase(name, want)) {
            r.found = true;
            r.header = i;
            r.begin = i + 1;
        }
    }
    r.end = doc.size();
    return r;
}

// Index of the first line of the section with this key, or npos.
size_t findKey(const Document& doc, const SectionRange& r, const std::string& key) {
    std::string want = TrimBlanks(key), k, v;
    for (size_t i = r.begin; i < r.end; ++i)
        if (keyLine(doc.text(i), k, v) && SameNameIgnoringCase(k, want)) return i;
    return std::string::npos;
}

}  // namespace

struct IniFile::Text {
    FileStamp stamp;
    Document doc;
};

// Readers on several threads may share one object.
struct IniFile::Cache {
    std::mutex mutex;
    std::shared_ptr<const Text> text;
};

IniFile::IniFile(std::filesystem::path hostPath) : path_(std::move(hostPath)), cache_(std::make_shared<Cache>()) {
    RemoveKilledSaves(path_);
}

// The stamp is taken before the read: a change in between only makes the
// next call read the file again.
std::shared_ptr<const IniFile::Text> IniFile::current() const {
    const FileStamp now = StampOf(path_);
    std::lock_guard lock(cache_->mutex);
    if (!cache_->text || !(cache_->text->stamp == now))
        cache_->text = std::make_shared<const Text>(Text{now, load(path_)});
    return cache_->text;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    const auto text = current();
    const Document& doc = text->doc;
    SectionRange r = findSection(doc, section);
    if (!r.found) return defaultValue;
    size_t i = findKey(doc, r, key);
    if (i == std::string::npos) return defaultValue;
    std::string k, v;
    keyLine(doc.text(i), k, v);
    return v;
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int defaultValue) const {
    return ParseInteger(ReadString(section, key, "")).value_or(defaultValue);
}

bool IniFile::ValueExists(const std::string& section, const std::string& key) const {
    const auto text = current();
    const Document& doc = text->doc;
    SectionRange r = findSection(doc, section);
    return r.found && findKey(doc, r, key) != std::string::npos;
}

bool IniFile::SectionExists(const std::string& section) const {
    return findSection(current()->doc, section).found;
}

std::vector<std::string> IniFile::ReadSections() const {
    const auto text = current();
    const Document& doc = text->doc;
    std::vector<std::string> out;
    std::string name;
    for (std::size_t i = 0; i < doc.size(); ++i)
        if (sectionHeader(doc.text(i), name)) out.push_back(name);
    return out;
}

std::vector<std::string> IniFile::ReadSection(const std::string& section) const {
    std::vector<std::string> out;
    for (const auto& kv : ReadSectionValues(section)) out.push_back(kv.substr(0, kv.find('=')));
    return out;
}

std::vector<std::string> IniFile::ReadSectionValues(const std::string& section) const {
    const auto text = current();
    const Document& doc = text->doc;
    SectionRange r = findSection(doc, section);
    std::vector<std::string> out;
    if (!r.found) return out;
    std::string k, v;
    for (size_t i = r.begin; i < r.end; ++i)
        if (keyLine(doc.text(i), k, v)) out.push_back(k + "=" + v);
    return out;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    std::string s = TrimBlanks(section), k = TrimBlanks(key);
    if (s.empty() || k.empty() || k.find('=') != std::string::npos || k[0] == ';' || k[0] == '[')
        throw EIniFileError(Format("Cannot write the key \"%s\" of section \"%s\" in %s",
                                   {key, section, path_.string()}));
    if (value.find_first_of("\r\n") != std::string::npos || section.find_first_of("]\r\n") != std::string::npos)
        throw EIniFileError(Format("Cannot write the key \"%s\" of section \"%s\" in %s",
                                   {key, section, path_.string()}));
    update(path_, [&](Document& doc) {
        SectionRange r = findSection(doc, s);
        if (!r.found) {
            insertLine(doc, doc.size(), "[" + s + "]", path_);
            insertLine(doc, doc.size(), k + "=" + value, path_);
            return true;
        }
        size_t i = findKey(doc, r, k);
        if (i != std::string::npos) {
            // The key keeps its spelling and its bytes; only the value is new.
            const std::string_view raw = doc.raw(i);
            const std::string rawKey = TrimBlanks(raw.substr(0, raw.find('=')));
            std::string oldKey, oldValue;
            keyLine(doc.text(i), oldKey, oldValue);
            doc.replace(i, oldKey + "=" + value, rawKey + "=" + encode(doc, value, path_));
        } else {
            // After the section's last non-blank line, so blank separators stay below it.
            size_t at = r.end;
            while (at > r.begin && TrimBlanks(doc.text(at - 1)).empty()) --at;
            insertLine(doc, at, k + "=" + value, path_);
        }
        return true;
    });
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::DeleteKey(const std::string& section, const std::string& key) {
    update(path_, [&](Document& doc) {
        SectionRange r = findSection(doc, section);
        if (!r.found) return false;
        size_t i = findKey(doc, r, key);
        if (i == std::string::npos) return false;
        doc.erase(i, i + 1);
        return true;
    });
}

void IniFile::EraseSection(const std::string& section) {
    update(path_, [&](Document& doc) {
        SectionRange r = findSection(doc, section);
        if (!r.found) return false;
        doc.erase(r.header, r.end);
        return true;
    });
}

}  // namespace platform
