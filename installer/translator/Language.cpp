/*
 * Holds one translator language. TLangFormatStrings owns the raw text lines and, after each
 * change, asks its TLanguage to re-parse them into string and memo entries. A string line is
 * "GLID;Text"; a memo opens with "#GLID", takes the lines that follow and closes with a lone "#".
 * Blank lines and lines starting with '*' are skipped. ParseEnabled lets a bulk replacement hold
 * parsing off until the new lines are in place, and LineDeleted keeps the entries usable when a
 * deletion leaves text that no longer parses.
 */
#include "installer/translator/Language.h"

#include <iterator>
#include <sstream>
#include <type_traits>

#include "installer/translator/TextCompare.h"
#include "platform/core/hostio/HostIo.h"
#include "platform/core/runtime/Exception.h"
#include "platform/core/runtime/Format.h"
#include "platform/core/codepage/WindowsCodePage.h"
#include "platform/core/runtime/LegacyText.h"
#include "platform/core/runtime/Text.h"

namespace installer {

namespace {

// Puts the line index and the line's text into the message, then always throws.
[[noreturn]] void FormatError(const char* format, int lineIndex, const std::string& line) {
    throw platform::Exception(platform::Format(format, {lineIndex, line}));
}

constexpr const char* kMemoFormat = "The %d'th string (%s) does not have the proper format of .GLID;";
constexpr const char* kStringFormat = "The %d'th string (%s) does not have the proper format of GLID;Text";
constexpr const char* kNumberFormat = "The %d'th string (%s) does not have the proper format of GLID;Text or .GLID;";
constexpr const char* kMemoEnd = "Found the end of memo marker # at line %d. Was not in a memo however";

// Empty digits, as in ";Text" or "#;", report the string format; digits that do not parse report
// the number format.
int ParseGLID(const std::string& digits, int lineIndex, const std::string& line) {
    if (digits.empty()) FormatError(kStringFormat, lineIndex, line);
    const std::optional<std::int32_t> glid = platform::ParseDecimalOrHexBits(digits);
    if (!glid) FormatError(kNumberFormat, lineIndex, line);
    return *glid;
}

// Every line, the last one included, gets CR LF, so {"a","b"} gives "a\r\nb\r\n" and an empty list
// gives "".
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    return text;
}

}  // namespace

TLanguageString::TLanguageString(TLanguage* owner, int glid, int lineIndex, std::string text)
    : TLanguageElement(owner, glid, lineIndex), Text(std::move(text)), FoldedText(FoldCase(Text)) {}

// ---- TLangFormatStrings ----

const std::string& TLangFormatStrings::operator[](int index) const {
    // Valid indices run from 0 to Count() - 1.
    CheckIndex(index, Count() - 1);
    return lines_[static_cast<size_t>(index)];
}

std::string TLangFormatStrings::Text() const { return JoinLines(lines_); }

// limit is inclusive; Insert passes Count() so that a line can go right after the last one.
void TLangFormatStrings::CheckIndex(int index, int limit) const {
    if (index < 0 || index > limit) throw platform::Exception(platform::Format("List index out of bounds (%d)", {index}));
}

void TLangFormatStrings::Changed() {
    // Does nothing while ParseEnabled is false; when ParseStrings throws, the line change has
    // already been made.
    if (owner_.ParseEnabled) owner_.ParseStrings();
}

// Replaces the lines with parsing held off, then parses once.
void TLangFormatStrings::ReplaceAll(std::vector<std::string> lines) {
    // Parsing stays off during the swap so the owner never parses a half-assigned list; it is
    // switched back on just before the single ParseStrings call.
    owner_.ParseEnabled = false;
    lines_ = std::move(lines);
    owner_.ParseEnabled = true;
    owner_.ParseStrings();
}

void TLangFormatStrings::Assign(const std::vector<std::string>& lines) { ReplaceAll(lines); }

void TLangFormatStrings::Assign(const TLangFormatStrings& other) { ReplaceAll(other.lines_); }

int TLangFormatStrings::Add(const std::string& line) {
    lines_.push_back(line);
    Changed();
    // The new line is the last one, so its index is Count() - 1.
    return Count() - 1;
}

void TLangFormatStrings::AddStrings(const std::vector<std::string>& lines) {
    lines_.insert(lines_.end(), lines.begin(), lines.end());
    Changed();
}

void TLangFormatStrings::Clear() {
    lines_.clear();
    Changed();
}

void TLangFormatStrings::Delete(int index) {
    CheckIndex(index, Count() - 1);
    lines_.erase(lines_.begin() + index);
    // Deletion goes to LineDeleted, not Changed, so text that stops parsing keeps the shifted
    // entries and does not raise.
    owner_.LineDeleted(index);
}

void TLangFormatStrings::Insert(int index, const std::string& line) {
    CheckIndex(index, Count());
    lines_.insert(lines_.begin() + index, line);
    Changed();
}

std::vector<std::string> TLangFormatStrings::DecodeBytes(const std::string& bytes) const {
    // The owner's language code page is the fallback decoding, so LanguageIdent decides how bytes
    // in a legacy code page are read.
    return platform::SplitTextLines(platform::DecodeLegacyText(bytes, LegacyCodePageOf(owner_.LanguageIdent)));
}

void TLangFormatStrings::LoadFromFile(const std::filesystem::path& fileName) {
    // Reading is capped at kMaxTranslationFileBytes; when no bytes come back, the error names the
    // file and the lines stay as they were.
    const std::optional<std::string> bytes = platform::ReadWholeFile(fileName, kMaxTranslationFileBytes);
    if (!bytes) throw platform::Exception(platform::Format("Cannot open file \"%s\"", {fileName.string()}));
    ReplaceAll(DecodeBytes(*bytes));
}

void TLangFormatStrings::LoadFromStream(std::istream& stream) {
    std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // Assigns the lines and then calls Changed, so while parsing is disabled the new lines are
    // kept unparsed.
    lines_ = DecodeBytes(bytes);
    Changed();
}

void TLangFormatStrings::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    CheckIndex(curIndex, Count() - 1);
    CheckIndex(newIndex, Count() - 1);
    std::string line = std::move(lines_[static_cast<size_t>(curIndex)]);
    lines_.erase(lines_.begin() + curIndex);
    // newIndex counts in the list after the removal: moving index 0 to 2 in {a,b,c} gives {b,c,a}.
    lines_.insert(lines_.begin() + newIndex, std::move(line));
    Changed();
}

// ---- TLanguage ----

TLanguage::TLanguage(TTranslator* owner, TTmslLanguage ident)
    : LanguageIdent(ident),
      owner_(owner),
      languageKey_(LanguageKeyOf(ident)),
      languageFileName_(LanguageFileNameOf(ident)),
      strings_(*this) {}

// Each entry's folded text was computed when it was built, so a lookup folds only the query.
const TLanguageString* TLanguage::FindStringByText(const std::string& text) const {
    const std::string folded = FoldCase(text);
    for (const auto& s : stringEntries_)
        if (s->FoldedText == folded) return s.get();
    return nullptr;
}

const TLanguageString* TLanguage::FindStringByGLID(int glid) const {
    for (const auto& s : stringEntries_)
        if (s->GLID == glid) return s.get();
    return nullptr;
}

const TLanguageMemo* TLanguage::FindMemoByGLID(int glid) const {
    for (const auto& m : memoEntries_)
        if (m->GLID == glid) return m.get();
    return nullptr;
}

// Both sides are joined with CR LF before comparing, and each memo's joined form is rebuilt on
// every call.
const TLanguageMemo* TLanguage::FindMemoByText(const std::vector<std::string>& lines) const {
    const std::string text = JoinLines(lines);
    for (const auto& m : memoEntries_)
        if (JoinLines(m->Lines) == text) return m.get();
    return nullptr;
}

void TLanguage::ClearElements() {
    stringEntries_.clear();
    memoEntries_.clear();
}

void TLanguage::LineDeleted(int index) {
    if (!ParseEnabled) return;
    // The current entries are moved aside first because ParseStrings clears both lists and leaves
    // them empty when it fails.
    auto strings = std::move(stringEntries_);
    auto memos = std::move(memoEntries_);
    try {
        ParseStrings();
        return;
    } catch (const platform::Exception&) {
        // The text no longer parses (the line opened a memo whose lines now
        // read as strings): keep what was there, as a list line shift would.
    }
    auto shifted = [index](auto& entries) {
        std::erase_if(entries, [index](const auto& e) { return e->LineIndex == index; });
        for (auto& e : entries) {
            if (e->LineIndex < index) continue;
            auto moved = std::make_unique<std::remove_const_t<std::remove_reference_t<decltype(*e)>>>(*e);
            --moved->LineIndex;
            e = std::move(moved);
        }
        return std::move(entries);
    };
    stringEntries_ = shifted(strings);
    memoEntries_ = shifted(memos);
}

void TLanguage::ParseStrings() {
    if (!ParseEnabled) return;
    // The entries are rebuilt from scratch, so no entry from an earlier parse survives.
    ClearElements();
    try {
        bool inMemo = false;
        int memoGLID = 0;
        int memoLine = 0;
        std::vector<std::string> collected;
        const auto& lines = strings_.Lines();
        for (size_t i = 0; i < lines.size(); ++i) {
            const int n = static_cast<int>(i);
            // LineIndex counts positions in the untrimmed list, blank and comment lines included.
            const std::string line = platform::TrimControls(lines[i]);
            if (line.empty()) continue;
            if (line == "#") {
                if (!inMemo) FormatError(kMemoEnd, n, line);
                memoEntries_.push_back(std::make_unique<TLanguageMemo>(this, memoGLID, memoLine, std::move(collected)));
                collected.clear();
                inMemo = false;
                continue;
            }
            // Lines starting with '*' are skipped even inside a memo, so a memo can never hold
            // such a line.
            if (line[0] == '*') continue;
            if (inMemo) {
                collected.push_back(line);
                continue;
            }
            const size_t semi = line.find(';');
            const std::string head = line.substr(0, semi);
            // A "#GLID" line opens a memo; anything after a ';' on it is ignored.
            if (line[0] == '#') {
                if (line.size() < 2) FormatError(kMemoFormat, n, line);
                memoGLID = ParseGLID(head.substr(1), n, line);
                memoLine = n;
                collected.clear();
                inMemo = true;
                continue;
            }
            // The text is what lies between the first and second ';', so "7;Yes;note" gives GLID 7
            // and text "Yes".
            const int glid = ParseGLID(head, n, line);
            std::string text;
            if (semi != std::string::npos) {
                const size_t second = line.find(';', semi + 1);
                text = line.substr(semi + 1, second == std::string::npos ? std::string::npos : second - semi - 1);
            }
            // A line with no ';', or whose text is empty after trimming, is rejected.
            if (platform::TrimControls(text).empty()) FormatError(kStringFormat, n, line);
            stringEntries_.push_back(std::make_unique<TLanguageString>(this, glid, n, std::move(text)));
        }
        // A memo still open at the end is dropped.
    } catch (...) {
        // Any failure clears the entries parsed so far before rethrowing, so a failed parse leaves
        // no partial list.
        ClearElements();
        throw;
    }
}

}  // namespace installer
