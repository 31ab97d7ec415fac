// The RTF reader. Structure, in stages:
//  1. scanning: Step and Control yield group opens and closes, control
//     words with their parameter, control symbols and text bytes;
//  2. groups: a stack of group states carries the character and paragraph
//     formats and the destination; past kMaxDepth further groups are
//     flattened into the deepest one tracked: a destination they set is
//     undone when they close, and so are their formats, from the state kept
//     when one of them first changed it (at most kMaxDeepStates kept);
//  3. control words: one sorted table per destination (word, kind, what it
//     sets), a table of the words every destination takes, and the
//     destinations whose contents are skipped;
//  4. text: the destination decides what text means (document text, a font
//     name, a colour entry, a list label, a field's instruction, nothing);
//     document text gathers into runs of one format and paragraphs, each
//     handed on once its list is settled (ListNumbering.h).
#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "app/rtf/FontCharset.h"
#include "app/rtf/ListNumbering.h"
#include "app/rtf/Rtf.h"
#include "app/rtf/RtfInput.h"
#include "app/rtf/SymbolField.h"
#include "app/rtf/SymbolFont.h"
#include "platform/core/codepage/WindowsCodePage.h"
#include "platform/core/runtime/Codepage.h"
#include "platform/core/runtime/Text.h"

namespace rtf {

std::string Paragraph::Text() const {
    std::string t;
    for (const Run& r : runs) t += r.text;
    return t;
}

std::string Document::PlainText() const {
    std::string t;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        if (i) t += '\n';
        t += paragraphs[i].Text();
    }
    return t;
}

bool IsRtf(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
    return bytes.substr(i, 5) == "{\\rtf";
}

namespace {

enum class Dest {
    Text, FontTable, ColorTable, Skip, Pn, ListText, ListTable, ListOverrides, LabelText, FieldInstruction
};

// Which characters the text's font words are for (\loch, \hich, \dbch):
// unset, the single-byte ones (the run's own font) or the double-byte ones.
enum class CharClass { Unset, SingleByte, DoubleByte };

// The part of a list label's description a LabelText destination holds.
enum class LabelPart { PnBefore, PnAfter, LevelText, LevelNumbers };

struct State {
    CharFormat chr;
    ParaFormat para;
    int fontNumber = -1;   // the font table entry being read
    int font = -1;         // \fN of the text; -1 the document's default
    Dest dest = Dest::Text;
    int uc = 1;            // characters to skip after \uN
    int ls = -1, ilvl = 0; // the paragraph's list override (-1 none) and level
    LabelPart label = LabelPart::PnBefore;  // of a LabelText destination
    Dest udDest = Dest::Skip;               // where a \ud group of this \upr reads
    CharClass charClass = CharClass::Unset;
};

// Control words as RTF sorts them: a flag stands alone, a toggle is on
// without a parameter or with one other than 0, a value takes its
// parameter, a symbol is a character, a destination opens a group's own
// kind of text (it counts only at the group's start).
enum class WordKind { Flag, Toggle, Value, Symbol, Destination };

struct Param {
    bool given = false;
    int value = 0;  // a toggle's: 1 on, 0 off
    int arg = 0;    // the table's own argument (a symbol's character, a destination)
};

class Reader;
using Action = void (*)(Reader&, const Param&);

struct ControlWord {
    std::string_view name;
    WordKind kind;
    Action action;
    int arg = 0;
};

template <size_t N>
constexpr bool IsSorted(const std::array<ControlWord, N>& table) {
    for (size_t i = 1; i < N; ++i)
        if (!(table[i - 1].name < table[i].name)) return false;
    return true;
}

template <size_t N>
const ControlWord* Find(const std::array<ControlWord, N>& table, std::string_view word) {
    const auto it = std::lower_bound(table.begin(), table.end(), word,
                                     [](const ControlWord& w, std::string_view name) { return w.name < name; });
    return it != table.end() && it->name == word ? &*it : nullptr;
}

// Destinations whose contents are not document text, in any destination.
constexpr std::array<std::string_view, 57> kSkippedDestinations = {
    "annotation", "atnauthor", "atnid", "author", "bkmkend", "bkmkstart", "blipuid", "category",
    "colorschememapping", "comment", "company", "datastore", "do", "doccomm", "falt", "filetbl", "fontemb",
    "fontfile", "footer", "footerf", "footerl", "footerr", "footnote", "generator", "header", "headerf",
    "headerl", "headerr", "hlinkbase", "info", "keywords", "latentstyles", "manager", "mmathPr", "nonesttables",
    "nonshppict", "objdata", "object", "operator", "panose", "pgdsctbl", "pict", "result", "revtbl", "rsidtbl",
    "shp", "shpinst", "stylesheet", "subject", "tc", "template", "themedata", "title", "txe", "userprops",
    "wgrffmtfilter", "xe"};

constexpr bool NamesSorted() {
    for (size_t i = 1; i < kSkippedDestinations.size(); ++i)
        if (!(kSkippedDestinations[i - 1] < kSkippedDestinations[i])) return false;
    return true;
}
static_assert(NamesSorted());

bool IsSkippedDestination(std::string_view w) {
    return std::binary_search(kSkippedDestinations.begin(), kSkippedDestinations.end(), w);
}

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The first character of valid UTF-8 text (a byte's character in its code page).
char32_t FirstCodePoint(const std::string& utf8) {
    const auto lead = static_cast<unsigned char>(utf8[0]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length && i < utf8.size(); ++i) c = (c << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    return c;
}

// Indents beyond a large page are clamped (22 inches).
int Twips(int p) { return std::clamp(p, -31680, 31680); }

void AddTabStop(ParaFormat& para, const TabStop& tab) {
    auto& tabs = para.tabStops;
    const auto at =
        std::lower_bound(tabs.begin(), tabs.end(), tab.twips, [](const TabStop& t, int twips) { return t.twips < twips; });
    if (at != tabs.end() && at->twips == tab.twips) {
        *at = tab;  // the last word on a position holds
    } else if (static_cast<int>(tabs.size()) < kMaxTabStops) {
        tabs.insert(at, tab);
    }
}

char32_t UnicodeParameter(int p) {
    const int v = p < 0 ? p + 65536 : p;
    return static_cast<char32_t>(std::clamp(v, 0, 0xFFFF));
}

class Reader {
public:
    Reader(RtfInput in, Plain plain, const std::function<void(Paragraph&&)>* onParagraph)
        : in_(std::move(in)), plain_(plain), onParagraph_(onParagraph) {}

    Document Run() {
        if (!StartsAsRtf()) throw RtfError("The file is not in the rich text format.");
        while (in_.Has() && !ended_) Step();
        FlushText();
        if (!para_.runs.empty()) EndParagraph();
        doc_.unknownCodePages.assign(unknownCodePages_.begin(), unknownCodePages_.end());
        return std::move(doc_);
    }

private:
    // --- scanning -------------------------------------------------------
    // "{\rtf" after blanks, the blanks passed over.
    bool StartsAsRtf() {
        while (in_.Has() && (in_.At() == ' ' || in_.At() == '\t' || in_.At() == '\r' || in_.At() == '\n'))
            in_.Advance(1);
        if (!in_.Has(4)) return false;
        for (size_t i = 0; i < 5; ++i)
            if (in_.At(i) != "{\\rtf"[i]) return false;
        return true;
    }

    void Step() {
        const char c = in_.Next();
        switch (c) {
            case '{':
                OpenGroup();
                SkipBlanksBeforeDestination();
                break;
            case '}': CloseGroup(); break;
            case '\\': Control(); break;
            case '\r': case '\n': break;
            default: TextByte(static_cast<unsigned char>(c)); break;
        }
    }

    // "{ \fonttbl": blanks before a group's destination word are not text.
    void SkipBlanksBeforeDestination() {
        size_t at = 0;
        while (in_.Has(at) && in_.At(at) == ' ') ++at;
        if (at == 0 || !in_.Has(at + 1) || in_.At(at) != '\\') return;
        char word[32];
        size_t length = 0;
        while (length < sizeof word && in_.Has(at + 1 + length) && IsAlpha(in_.At(at + 1 + length)))
            word[length] = in_.At(at + 1 + length), ++length;
        const std::string_view name(word, length);
        const ControlWord* w = Find(st_.dest, name);
        if (in_.At(at + 1) == '*' || IsSkippedDestination(name) || (w && w->kind == WordKind::Destination))
            in_.Advance(at);
    }

    void Control() {
        if (!in_.Has()) return;  // a lone backslash at the end
        const char c = in_.At();
        if (IsAlpha(c)) return ControlWordToken();
        in_.Advance(1);
        if (c == '\'') {
            // \'hh: two hex digits; a truncated one at the end of input is dropped.
            int value = 0, digits = 0;
            while (digits < 2 && in_.Has() && HexValue(in_.At()) >= 0) {
                value = value * 16 + HexValue(in_.Next());
                ++digits;
            }
            if (digits == 2) TextByte(static_cast<unsigned char>(value), true);
            return;
        }
        if (skipUnicode_ > 0) {  // in a \u's fallback a control symbol counts as one character
            --skipUnicode_;
            return;
        }
        switch (c) {
            case '\\': case '{': case '}': TextByte(static_cast<unsigned char>(c), true); break;
            case '~': Unicode(0xA0); break;
            case '_': Unicode(0x2011); break;
            case '*': starred_ = true; break;
            case '\r': case '\n': Word("par", false, 0); break;
            case '\t': Word("tab", false, 0); break;
            default: break;  // \- an optional hyphen, \: an index entry's
        }
    }

    void ControlWordToken() {
        // Longer words are no word of ours: the rest of one is passed over.
        char letters[32];
        size_t length = 0;
        while (in_.Has() && IsAlpha(in_.At())) {
            const char letter = in_.Next();
            if (length < sizeof letters) letters[length++] = letter;
        }
        const std::string_view word(letters, length);
        bool hasParam = false;
        long long param = 0;
        bool negative = false;
        if (in_.Has(1) && in_.At() == '-' && IsDigit(in_.At(1))) {
            negative = true;
            in_.Advance(1);
        }
        while (in_.Has() && IsDigit(in_.At())) {
            hasParam = true;
            const char digit = in_.Next();
            if (param < INT_MAX) param = param * 10 + (digit - '0');
        }
        param = std::min<long long>(param, INT_MAX);
        if (negative) param = -param;
        if (in_.Has() && in_.At() == ' ') in_.Advance(1);  // the delimiting space belongs to the word
        // In a \u's fallback a control word counts as one character.
        if (skipUnicode_ > 0) {
            --skipUnicode_;
            if (word == "bin") SkipBinary(hasParam, static_cast<int>(param));
            return;
        }
        Word(word, hasParam, static_cast<int>(param));
    }

    static bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static int HexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // --- groups -----------------------------------------------------------
    void OpenGroup() {
        starred_ = false;
        groupStart_ = true;
        skipUnicode_ = 0;
        if (static_cast<int>(stack_.size()) >= kMaxDepth) {
            ++flattened_;
            return;
        }
        FlushText();
        stack_.push_back(st_);
    }

    void CloseGroup() {
        FlushText();
        starred_ = false;
        groupStart_ = false;
        skipUnicode_ = 0;
        if (flattened_ > 0) return CloseFlattenedGroup();
        if (stack_.empty()) return;  // an extra closing brace
        // The document's own group ends: its last paragraph keeps its format.
        if (stack_.size() == 1) {
            if (!para_.runs.empty()) EndParagraph();
            ended_ = true;  // whatever follows is not part of the document
        }
        const Dest leaving = st_.dest;
        if (leaving == Dest::FontTable && st_.fontNumber >= 0) StoreFontName();
        if (!fields_.empty() && fields_.back().depth == stack_.size()) EndField();
        st_ = stack_.back();
        stack_.pop_back();
        // Paragraph properties set inside a group hold for the paragraph
        // being written when the group closes (word processors put \pn there).
        if (leaving == Dest::Pn && st_.dest != Dest::Pn && pn_.kind != ListKind::None) {
            st_.para.list = pn_.kind;
            st_.para.numbering = pn_.style;
            st_.para.listStart = pn_.start;  // an \ls of the list table holds over it
            if (pn_.kind == ListKind::Number) {
                st_.para.numberPrefix = Utf8(pn_.before);
                st_.para.numberSuffix = Utf8(pn_.after);
            } else {
                st_.para.bullet = BulletOf(pn_.before, FontName(pn_.font));
            }
        }
    }

    // A group past the bound ends: the state it changed is the one kept
    // before its first change, and the destination it set is undone.
    void CloseFlattenedGroup() {
        assert(deepStates_.empty() || deepStates_.back().level <= flattened_);
        if (!deepStates_.empty() && deepStates_.back().level == flattened_) {
            st_ = std::move(deepStates_.back().state);
            deepStates_.pop_back();
        }
        if (flattenedDestAt_ == flattened_) {
            st_.dest = flattenedDest_;
            flattenedDestAt_ = 0;
        }
        --flattened_;
    }

    // A group past the bound is about to change the state: the state before
    // is kept for its end, once per group.
    void KeepDeepState() {
        if (flattened_ == 0 || (!deepStates_.empty() && deepStates_.back().level == flattened_)) return;
        if (deepStates_.size() < kMaxDeepStates) deepStates_.push_back({flattened_, st_});
    }

    void SetDest(Dest d) {
        FlushText();
        if (flattened_ > 0 && flattenedDestAt_ == 0) {
            flattenedDestAt_ = flattened_;
            flattenedDest_ = st_.dest;
        }
        st_.dest = d;
    }

    // --- control words ------------------------------------------------------
    static const ControlWord* Find(Dest dest, std::string_view word) {
        switch (dest) {
            case Dest::Text: return TextWord(word);
            case Dest::FontTable: return FontWord(word);
            case Dest::ColorTable: return ColorWord(word);
            case Dest::Pn: return PnWord(word);
            case Dest::ListTable: return ListWord(word);
            case Dest::ListOverrides: return OverrideWord(word);
            case Dest::Skip: case Dest::ListText: case Dest::LabelText: case Dest::FieldInstruction: break;
        }
        return nullptr;
    }

    static const ControlWord* AnyWord(std::string_view word);
    static const ControlWord* TextWord(std::string_view word);
    static const ControlWord* FontWord(std::string_view word);
    static const ControlWord* ColorWord(std::string_view word);
    static const ControlWord* PnWord(std::string_view word);
    static const ControlWord* ListWord(std::string_view word);
    static const ControlWord* OverrideWord(std::string_view word);

    void Word(std::string_view w, bool hasParam, int p) {
        const bool first = groupStart_;
        groupStart_ = false;
        starredWord_ = starred_;
        starred_ = false;
        const ControlWord* word = AnyWord(w);
        if (!word) {
            if (st_.dest == Dest::Skip) return;
            if (first && IsSkippedDestination(w)) return SetDest(Dest::Skip);
            word = Find(st_.dest, w);
            if (!word) {
                if (st_.dest == Dest::Pn) PnStyle(w);
                if (first && starredWord_) SetDest(Dest::Skip);  // a destination nobody here knows
                return;
            }
            // A format changes: the text before it keeps the format it had.
            if (st_.dest == Dest::Text && word->kind != WordKind::Symbol) FlushText();
        }
        if (word->kind == WordKind::Destination && !first) return;
        Param param{hasParam, p, word->arg};
        if (word->kind == WordKind::Toggle) param.value = !hasParam || p != 0;
        if (word->kind != WordKind::Symbol) KeepDeepState();
        word->action(*this, param);
    }

    // --- document text words ----------------------------------------------
    CharFormat& Chr() { return st_.chr; }
    ParaFormat& Para() { return st_.para; }

    void SetDocumentCodePage(int codePage) {
        if (codePage <= 0) return;
        documentCodePage_ = codePage;
        for (auto& [number, font] : fonts_) font.codePage = FontCodePage(font.name, font.charset, font.cpg, codePage);
    }

    void ResetCharFormat() {
        if (plain_ == Plain::Ignored) return;
        st_.chr = CharFormat{};
        st_.chr.font = FontName(defaultFont_);
        st_.chr.charset = FontCharset(defaultFont_);
        st_.font = -1;
        st_.charClass = CharClass::Unset;
    }

    void Pard() {
        st_.para = ParaFormat{};
        st_.ls = -1;
        st_.ilvl = 0;
        tab_ = {};
    }

    void SetFont(int n) {
        st_.chr.font = FontName(n);
        st_.chr.charset = FontCharset(n);
        st_.font = n;
    }

    // \af: the font of the double-byte characters after \dbch; of
    // right-to-left text after \rtlch or where no \loch or \hich says the
    // single-byte characters are meant (their font is \f's).
    void AssociatedFont(int n) {
        const rtf::AssociatedFont font{FontName(n), FontCharset(n)};
        if (st_.charClass == CharClass::DoubleByte) {
            st_.chr.eastAsian = font;
        } else if (st_.charClass == CharClass::Unset || st_.chr.direction == Direction::RightToLeft) {
            st_.chr.complex = font;
        }
    }

    void UnderlineWord(const Param& p) { st_.chr.underline = p.value ? static_cast<Underline>(p.arg) : Underline::None; }

    void SetColor(int n) {
        st_.chr.color = n > 0 && n < static_cast<int>(colors_.size()) ? colors_[static_cast<size_t>(n)] : std::nullopt;
    }

    void TabKindWord(TabKind kind) { tab_.kind = kind; }
    void TabLeaderWord(TabLeader leader) { tab_.leader = leader; }
    void TabPosition(int twips) {
        tab_.twips = std::clamp(twips, 0, 31680);
        AddTabStop(st_.para, tab_);
        tab_ = {};
    }

    // --- the font and colour tables -------------------------------------------
    void FontNumber(int n) {
        if (st_.fontNumber >= 0) StoreFontName();
        st_.fontNumber = n;
        fontNameBytes_.clear();
        fontNameText_.clear();
        fontCharset_ = -1;
        fontCpg_ = 0;
    }

    void ColorPart(int& part, int v) {
        part = std::clamp(v, 0, 255);
        colorEntry_.set = true;
    }

    // --- lists --------------------------------------------------------------
    // WordPad's and Word 95's lists: a \pn group for the paragraph.
    void PnStyle(std::string_view w) {
        if (const std::optional<NumberStyle> style = StyleOfPnWord(w)) pn_.style = *style;
    }

    void LabelDestination(LabelPart part) {
        SetDest(Dest::LabelText);
        st_.label = part;
        LabelTarget().clear();
        levelTextEnded_ = false;
    }

    // The level of the list table entry being read; none past the ninth.
    struct RawLevel {
        int nfc = -1, start = 1;
        std::u32string text, numbers;  // \leveltext, \levelnumbers
        bool noRestart = false;
        int font = -1;  // its label's
    };
    RawLevel* CurrentLevel() { return levelsSeen_ == levels_.size() && !levels_.empty() ? &levels_.back() : nullptr; }

    void ListEntry() {
        levels_.clear();
        levelsSeen_ = 0;
        overrideStarts_.clear();
        overrideList_ = -1;
    }

    void LevelNfc(int nfc) {
        if (RawLevel* level = CurrentLevel(); level && level->nfc < 0) level->nfc = nfc;
    }

    void ListLevelGroup() {
        ++levelsSeen_;
        if (levels_.size() < 9) levels_.push_back({});
    }

    void ListId(int id) {
        std::vector<ListLevel> list;
        for (size_t i = 0; i < levels_.size(); ++i) {
            const RawLevel& l = levels_[i];
            list.push_back(rtf::LevelOf(l.nfc, l.start, l.noRestart, l.text, l.numbers, i, FontName(l.font)));
        }
        numbering_.DefineList(id, std::move(list));
    }

    ListMarks Marks() {
        FlushListText();
        return {st_.ls, st_.ilvl, listText_};
    }

    // A table cell ends. A numbered cell is an item of its list: the row's
    // paragraph is the first, the others count.
    void CellEnd() {
        if (st_.para.list != ListKind::None || st_.ls >= 0) {
            ParaFormat cell = st_.para;
            numbering_.Settle(cell, Marks(), !rowList_);
            if (!rowList_ && cell.list != ListKind::None) rowList_ = cell;
            ClearListText();
        }
        Unicode('\t');
    }

    // --- fields ----------------------------------------------------------------
    // A field: its instruction, and whether its result showed any text.
    struct Field {
        size_t depth = 0;  // of its group
        std::string instruction, bytes;
        bool shown = false;
        std::string font;  // of the text around it; "" the document's default
        int charset = -1;
    };

    void FieldStart() {
        if (flattened_ > 0 || fields_.size() >= 16) return;
        Field field{stack_.size(), {}, {}, false, {}, -1};
        if (TextCodePage() != kSymbolCodePage) field.font = st_.chr.font, field.charset = st_.chr.charset;
        fields_.push_back(std::move(field));
    }

    // Symbol text is Unicode now: it shows in the font of the text around
    // the field whose result it is, else in the document's font.
    void SetSymbolTextFont(CharFormat& f) const {
        if (!fields_.empty() && !fields_.back().font.empty()) {
            f.font = fields_.back().font;
            f.charset = fields_.back().charset;
        } else {
            f.font = FontName(defaultFont_);
            f.charset = FontCharset(defaultFont_);
        }
    }

    std::string FieldInstruction() {
        Field& f = fields_.back();
        f.instruction += Decode(f.bytes, documentCodePage_);
        f.bytes.clear();
        return platform::TrimWhitespace(f.instruction);
    }

    // The result of a SYMBOL field is its character, whatever it shows.
    void FieldResult() {
        if (fields_.empty() || fields_.back().depth > stack_.size()) return;
        const std::string instruction = FieldInstruction();
        if (ParseSymbolInstruction(instruction)) st_.chr.symbolField = instruction;
    }

    // A field's group ends: a SYMBOL field that showed nothing shows the
    // character its instruction names, in the font it names.
    void EndField() {
        const std::string instruction = FieldInstruction();
        const bool shown = fields_.back().shown;
        const std::optional<SymbolInstruction> symbol = ParseSymbolInstruction(instruction);
        if (shown || !symbol) return fields_.pop_back();
        const std::string text = SymbolText(*symbol, documentCodePage_);
        CharFormat f = st_.chr;
        f.symbolField = instruction;
        if (symbol->points) f.halfPoints = symbol->points * 2;
        const bool symbolFont = FontCodePage(symbol->font, -1, 0, documentCodePage_) == kSymbolCodePage;
        if (symbolFont || (symbol->font.empty() && f.font.empty())) {
            SetSymbolTextFont(f);
        } else if (!symbol->font.empty()) {
            f.font = symbol->font;
            f.charset = -1;
            for (const auto& [number, font] : fonts_)
                if (font.name == symbol->font) f.charset = font.charset;
        }
        fields_.pop_back();
        if (text.empty()) return;
        MarkFieldShown();
        AddRun(text, f);
    }

    void MarkFieldShown() {
        if (!fields_.empty()) fields_.back().shown = true;
    }

    void Upr() {
        st_.udDest = st_.dest;
        SetDest(Dest::Skip);  // the ANSI text: its \ud group has it in Unicode
    }

    void Ud() {
        if (starredWord_ && st_.udDest != Dest::Skip) {
            st_.dest = st_.udDest;
            st_.udDest = Dest::Skip;
        } else {
            SetDest(Dest::Skip);
        }
    }

    void SkipBinary(bool hasParam, int p) {
        // Binary data: skipped, never longer than what is left.
        FlushText();
        const size_t n = hasParam && p > 0 ? static_cast<size_t>(p) : 0;
        in_.Skip(n);
    }

    // --- label texts ------------------------------------------------------------
    // The buffer of the label text being read.
    std::u32string& LabelTarget() {
        switch (st_.label) {
            case LabelPart::PnBefore: return pn_.before;
            case LabelPart::PnAfter: return pn_.after;
            case LabelPart::LevelText: assert(!levels_.empty()); return levels_.back().text;
            case LabelPart::LevelNumbers: break;
        }
        assert(!levels_.empty());
        return levels_.back().numbers;
    }

    // Label texts are short: a \pn text up to 32 characters, a level's text
    // up to 64 with its length and numbers.
    void LabelChar(char32_t c) {
        std::u32string& t = LabelTarget();
        const bool pn = st_.label == LabelPart::PnBefore || st_.label == LabelPart::PnAfter;
        if (t.size() < (pn ? 32u : 64u) && !(st_.label == LabelPart::LevelText && levelTextEnded_)) t += c;
    }

    // A byte of a label text: \levelnumbers' positions and \leveltext's
    // length and number places are values; the rest is text of the
    // document's code page, \leveltext ending at a ';'.
    void LabelByte(unsigned char b, bool escaped) {
        const bool levelText = st_.label == LabelPart::LevelText;
        if (levelText && b == ';' && !escaped) levelTextEnded_ = true;
        if (((levelText && levelTextEnded_) || st_.label == LabelPart::LevelNumbers) && b == ';' && !escaped) return;
        if (b < 0x80 || st_.label == LabelPart::LevelNumbers || (levelText && LabelTarget().empty()))
            return LabelChar(b);
        const std::string decoded = Decode(std::string(1, static_cast<char>(b)), documentCodePage_);
        if (!decoded.empty()) LabelChar(FirstCodePoint(decoded));
    }

    // The paragraph's label (\listtext, \pntext), in the document's code page.
    void FlushListText() {
        if (listTextBytes_.empty()) return;
        listText_ += Decode(listTextBytes_, documentCodePage_);
        listTextBytes_.clear();
    }

    void ClearListText() {
        listText_.clear();
        listTextBytes_.clear();
    }

    // --- text -----------------------------------------------------------------
    // A byte of text: in the document, a character of its font's code page; in the
    // font table part of a name; in the colour table ';' ends an entry.
    void TextByte(unsigned char b, bool escaped = false) {
        groupStart_ = false;
        if (skipUnicode_ > 0) {
            --skipUnicode_;
            return;
        }
        switch (st_.dest) {
            case Dest::Skip: case Dest::Pn: case Dest::ListTable: case Dest::ListOverrides: return;
            case Dest::ListText:
                if (listText_.size() + listTextBytes_.size() < 32) listTextBytes_ += static_cast<char>(b);
                return;
            case Dest::LabelText: return LabelByte(b, escaped);
            case Dest::FieldInstruction:
                if (!fields_.empty() && fields_.back().bytes.size() + fields_.back().instruction.size() < 256)
                    fields_.back().bytes += static_cast<char>(b);
                return;
            case Dest::FontTable:
                if (b == ';' && !escaped) {
                    StoreFontName();
                } else if (fontNameBytes_.size() < 256) {
                    fontNameBytes_ += static_cast<char>(b);
                }
                return;
            case Dest::ColorTable:
                if (b == ';' && !escaped) {
                    if (static_cast<int>(colors_.size()) < kMaxColors)
                        colors_.push_back(colorEntry_.set ? std::optional<std::uint32_t>(
                                                                (static_cast<std::uint32_t>(colorEntry_.r) << 16) |
                                                                (static_cast<std::uint32_t>(colorEntry_.g) << 8) |
                                                                static_cast<std::uint32_t>(colorEntry_.b))
                                                          : std::nullopt);
                    colorEntry_ = {};
                }
                return;
            case Dest::Text: break;
        }
        highSurrogate_ = 0;  // other text: a waiting high surrogate has no low half
        MarkFieldShown();
        pendingBytes_ += static_cast<char>(b);
    }

    // A \u character (or a symbol's) where the destination takes text.
    void Unicode(char32_t c) {
        groupStart_ = false;
        switch (st_.dest) {
            case Dest::Text: return TextChar(c);
            case Dest::FontTable:
                // A name character outside the font's code page.
                FlushFontName();
                if (fontNameText_.size() < 256) platform::AppendUtf8(fontNameText_, c);
                return;
            case Dest::LabelText: return LabelChar(c);
            case Dest::ListText:
                FlushListText();
                if (listText_.size() < 32) platform::AppendUtf8(listText_, c);
                return;
            case Dest::FieldInstruction:
                if (!fields_.empty() && fields_.back().instruction.size() < 256) {
                    FieldInstruction();
                    platform::AppendUtf8(fields_.back().instruction, c);
                }
                return;
            case Dest::Skip: case Dest::Pn: case Dest::ListTable: case Dest::ListOverrides: case Dest::ColorTable:
                return;
        }
    }

    // A \u character: in the Symbol font, the character the font draws for
    // its number (Word writes them from U+F020, others as the font's bytes).
    void UnicodeWord(char32_t c) {
        if (st_.dest == Dest::Text && TextCodePage() == kSymbolCodePage) c = SymbolFaceCharacter("Symbol", c);
        Unicode(c);
    }

    void TextChar(char32_t c) {
        FlushBytes();
        // A high surrogate waits for its low half; a half alone is no character.
        if (IsHighSurrogate(c)) {
            highSurrogate_ = c;
            return;
        }
        if (IsLowSurrogate(c)) {
            if (!highSurrogate_) return;
            c = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (c - 0xDC00);
        }
        highSurrogate_ = 0;
        MarkFieldShown();
        platform::AppendUtf8(pendingText_, c);
    }

    void FlushBytes() {
        if (pendingBytes_.empty()) return;
        pendingText_ += Decode(pendingBytes_, TextCodePage());
        pendingBytes_.clear();
    }

    std::string Decode(std::string_view bytes, int codePage) {
        if (codePage == kSymbolCodePage) return SymbolFontText(bytes);
        platform::CodePageText text = platform::DecodeCodePage(bytes, codePage);
        if (!text.pageKnown) unknownCodePages_.insert(codePage);
        return std::move(text.utf8);
    }

    // The text gathered so far becomes a run in the format it was written in.
    void FlushText() {
        FlushBytes();
        if (pendingText_.empty()) return;
        // Symbol text is Unicode now: it shows in the document's font.
        if (TextCodePage() == kSymbolCodePage) {
            CharFormat f = st_.chr;
            SetSymbolTextFont(f);
            AddRun(pendingText_, f);
        } else if (st_.chr.font.empty()) {
            CharFormat f = st_.chr;
            f.font = FontName(defaultFont_);
            f.charset = FontCharset(defaultFont_);
            AddRun(pendingText_, f);
        } else {
            AddRun(pendingText_, st_.chr);
        }
        pendingText_.clear();
    }

    void AddRun(const std::string& text, CharFormat f) {
        // A font associated where it is the run's own adds nothing.
        if (f.eastAsian.name == f.font) f.eastAsian = {};
        if (f.complex.name == f.font) f.complex = {};
        if (!para_.runs.empty() && para_.runs.back().format == f) {
            para_.runs.back().text += text;
        } else {
            para_.runs.push_back({text, std::move(f)});
        }
    }

    void EndParagraph() {
        FlushText();
        highSurrogate_ = 0;
        para_.format = st_.para;
        if (rowList_) {
            // A row of numbered cells is the first cell's item.
            ParaFormat& f = para_.format;
            f.list = rowList_->list;
            f.numbering = rowList_->numbering;
            f.listId = rowList_->listId;
            f.listStart = rowList_->listStart;
            f.numberPrefix = rowList_->numberPrefix;
            f.numberSuffix = rowList_->numberSuffix;
            rowList_.reset();
        } else {
            numbering_.Settle(para_.format, Marks());
        }
        ClearListText();
        if (onParagraph_) {
            (*onParagraph_)(std::move(para_));
        } else {
            doc_.paragraphs.push_back(std::move(para_));
        }
        para_ = Paragraph{};
    }

    // The name's bytes so far, in the font's own code page (a Cyrillic or
    // Japanese face).
    void FlushFontName() {
        if (fontNameBytes_.empty()) return;
        fontNameText_ += Decode(fontNameBytes_, FontCodePage("", fontCharset_, fontCpg_, documentCodePage_));
        fontNameBytes_.clear();
    }

    void StoreFontName() {
        FlushFontName();
        std::string name = fontNameText_;
        while (!name.empty() && (name.back() == ' ' || name.back() == ';')) name.pop_back();
        name = platform::TrimSpaces(name);
        if (st_.fontNumber >= 0 && (fonts_.count(st_.fontNumber) || static_cast<int>(fonts_.size()) < kMaxFonts))
            fonts_[st_.fontNumber] = {name, fontCharset_, fontCpg_,
                                      FontCodePage(name, fontCharset_, fontCpg_, documentCodePage_)};
        fontNameText_.clear();
        st_.fontNumber = -1;
    }

    std::string FontName(int n) const {
        const auto it = fonts_.find(n);
        return it == fonts_.end() ? std::string() : it->second.name;
    }

    int FontCharset(int n) const {
        const auto it = fonts_.find(n);
        return it == fonts_.end() ? -1 : it->second.charset;
    }

    // The code page of the text's font.
    int TextCodePage() const {
        const auto it = fonts_.find(st_.font < 0 ? defaultFont_ : st_.font);
        return it == fonts_.end() ? documentCodePage_ : it->second.codePage;
    }

    RtfInput in_;
    const Plain plain_;
    const std::function<void(Paragraph&&)>* onParagraph_;
    State st_;
    std::vector<State> stack_;
    long long flattened_ = 0;          // groups open past the bound
    struct DeepState {
        long long level;  // the flattened group (1 the first past the bound)
        State state;      // before its first change
    };
    std::vector<DeepState> deepStates_;  // levels ascending
    long long flattenedDestAt_ = 0;         // the flattened group that set the destination; 0 none
    Dest flattenedDest_ = Dest::Text;  // the destination before it
    bool starred_ = false, starredWord_ = false, groupStart_ = false, ended_ = false;
    struct {
        ListKind kind = ListKind::None;
        NumberStyle style = NumberStyle::Decimal;
        int start = 1;
        std::u32string before, after;  // \pntxtb, \pntxta
        int font = -1;                  // \pnf
    } pn_;                                  // the \pn group being read
    std::string listText_, listTextBytes_;  // the paragraph's label (\listtext, \pntext)
    std::vector<RawLevel> levels_;          // of the list table entry being read
    size_t levelsSeen_ = 0;                 // \listlevel groups of that entry
    bool levelTextEnded_ = false;           // the \leveltext's ';' read
    std::vector<int> overrideStarts_;       // of the override being read
    int overrideList_ = -1;
    ListNumbering numbering_;
    std::optional<ParaFormat> rowList_;  // the first numbered cell of the row being read
    std::vector<Field> fields_;          // the fields being read, innermost last
    TabStop tab_;                        // the kind and leader of the next \tx
    std::set<int> unknownCodePages_;
    int skipUnicode_ = 0;
    char32_t highSurrogate_ = 0;
    int defaultFont_ = 0;
    int documentCodePage_ = kAnsiCodePage;
    struct Font {
        std::string name;
        int charset = -1, cpg = 0;
        int codePage = kAnsiCodePage;  // of its text
    };
    std::map<int, Font> fonts_;
    std::string fontNameBytes_, fontNameText_;
    int fontCharset_ = -1, fontCpg_ = 0;  // of the font table entry being read
    struct {
        int r = 0, g = 0, b = 0;
        bool set = false;
    } colorEntry_;
    std::vector<std::optional<std::uint32_t>> colors_;
    std::string pendingBytes_, pendingText_;
    Paragraph para_;
    Document doc_;
};

using K = WordKind;
using P = const Param&;

const ControlWord* Reader::AnyWord(std::string_view word) {
    static constexpr auto kWords = std::to_array<ControlWord>({
        {"bin", K::Value, [](Reader& r, P p) { r.SkipBinary(p.given, p.value); }},
        {"u", K::Value,
         [](Reader& r, P p) {
             if (!p.given) return;  // not a character: an unknown word
             r.UnicodeWord(UnicodeParameter(p.value));
             r.skipUnicode_ = r.st_.uc;
         }},
        {"uc", K::Value, [](Reader& r, P p) { r.st_.uc = std::clamp(p.value, 0, 16); }},
        {"ud", K::Destination, [](Reader& r, P) { r.Ud(); }},
    });
    static_assert(IsSorted(kWords));
    return rtf::Find(kWords, word);
}

// Document text: its characters, formats, lists, fields and destinations.
const ControlWord* Reader::TextWord(std::string_view word) {
    static constexpr auto kWords = std::to_array<ControlWord>({
        {"af", K::Value, [](Reader& r, P p) { r.AssociatedFont(p.value); }},
        {"ansicpg", K::Value, [](Reader& r, P p) { r.SetDocumentCodePage(p.value); }},
        {"b", K::Toggle, [](Reader& r, P p) { r.Chr().bold = p.value; }},
        {"bullet", K::Symbol, [](Reader& r, P p) { r.Unicode(p.arg); }, 0x2022},
        {"cell", K::Flag, [](Reader& r, P) { r.CellEnd(); }},
        {"cf", K::Value, [](Reader& r, P p) { r.SetColor(p.value); }},
        {"colortbl", K::Destination,
         [](Reader& r, P) {
             r.SetDest(Dest::ColorTable);
             r.colors_.clear();
             r.colorEntry_ = {};
         }},
        {"dbch", K::Flag, [](Reader& r, P) { r.st_.charClass = CharClass::DoubleByte; }},
        {"deff", K::Value, [](Reader& r, P p) { r.defaultFont_ = p.value; }},
        {"dn", K::Value, [](Reader& r, P p) { r.Chr().script = !p.given || p.value > 0 ? Script::Sub : Script::Normal; }},
        {"emdash", K::Symbol, [](Reader& r, P p) { r.Unicode(p.arg); }, 0x2014},
        {"emspace", K::Symbol, [](Reader& r, P p) { r.Unicode(p.arg); }, 0x2003},
        {"endash", K::Symbol, [](Reader& r, P p) { r.Unicode(p.arg); }, 0x2013},
        {"enspace", K::Symbol, [](Reader& r, P p) { r.Unicode(p.arg); }, 0x2002},
        {"f", K::Value, [](Reader& r, P p) { r.SetFont(p.value); }},
        {"fi", K::Value, [](Reader& r, P p) { r.Para().firstTwips = Twips(p.value); }},
        {"field", K::Destination, [](Reader& r, P) { r.FieldStart(); }},
        {"fldinst", K::Destination,
         [](Reader& r, P) {
             r.SetDest(Dest::FieldInstruction);
             // Past the bound a field is not tracked: its instruction is not the outer field's.
             if (!r.fields_.empty() && r.flattened_ == 0)
                 r.fields_.back().instruction.clear(), r.fields_.back().bytes.clear();
         }},
        {"fldrslt", K::Destination, [](Reader& r, P) { r.FieldResult(); }},
        {"fonttbl", K::Destination, [](Reader& r, P) { r.SetDest(Dest::FontTable); }},
        {"fs", K::Value, [](Reader& r, P p) { r.Chr().halfPoints = p.given ? std::clamp(p.value, 2, 3276) : 24; }},
        {"hich", K::Flag, [](Reader& r, P) { r.st_.charClass = CharClass::SingleByte; }},
        {"i", K::Toggle, [](Reader& r, P p) { r.Chr().italic = p.value; }},
        {"ilvl", K::Value, [](Reader& r, P p) { r.st_.ilvl = std::clamp(p.value, 0, 8); }},
        {"ldblquote", K::Symbol, [](Reader& r, P p) { r.Unicode(p.arg); }, 0x201C},
        {"li", K::Value, [](Reader& r, P p) { r.Para().leftTwips = Twips(p.value); }},
        {"lin", K::Value, [](Reader& r, P p) { r.Para().leftTwips = Twips(p.value); }},
        {"line", K::Symbol, [](Reader& r, P p) { r.Unicode(p.arg); }, 0x2028},
        // A list table entry outside the list table: not text.
        {"list", K::Destination, [](Reader& r, P) { r.SetDest(Dest::Skip); }},
        {"listoverridetable", K::Destination, [](Reader& r, P) { r.SetDest(Dest::ListOverrides); }},
        {"listtable", K::Destination, [](Reader& r, P) { r.SetDest(Dest::ListTable); }},
        {"listtext", K::Destination,
         [](Reader& r, P) {
             r.SetDest(Dest::ListText);
             r.ClearListText();
         }},
        {"loch", K::Flag, [](Reader& r, P) { r.st_.charClass = CharClass::SingleByte; }},
        {"lquote", K::Symbol, [](Reader& r, P p) { r.Unicode(p.arg); }, 0x2018},
        // Which list is settled when the paragraph ends (its label may follow).
        {"ls", K::Value, [](Reader& r, P p) { r.st_.ls = std::max(p.value, 0); }},
        {"ltrch", K::Flag, [](Reader& r, P) { r.Chr().direction = Direction::LeftToRight; }},
        {"ltrmark", K::Symbol, [](Reader& r, P p) { r.Unicode(p.arg); }, 0x200E},
        {"ltrpar", K::Flag, [](Reader& r, P) { r.Para().direction = Direction::LeftToRight; }},
        {"mac", K::Flag, [](Reader& r, P p) { r.SetDocumentCodePage(p.arg); }, 10000},
        {"nestcell", K::Flag, [](Reader& r, P) { r.CellEnd(); }},
        {"nestrow", K::Flag, [](Reader& r, P) { r.EndParagraph(); }},
        // A nested table's row properties; some writers put the row's text there.
        {"nesttableprops", K::Destination, [](Reader&, P) {}},
        {"nosupersub", K::Flag, [](Reader& r, P) { r.Chr().script = Script::Normal; }},
        {"page", K::Flag, [](Reader& r, P) { r.EndParagraph(); }},
        {"par", K::Flag, [](Reader& r, P) { r.EndParagraph(); }},
        {"pard", K::Flag, [](Reader& r, P) { r.Pard(); }},
        {"pc", K::Flag, [](Reader& r, P p) { r.SetDocumentCodePage(p.arg); }, 437},
        {"pca", K::Flag, [](Reader& r, P p) { r.SetDocumentCodePage(p.arg); }, 850},
        {"plain", K::Flag, [](Reader& r, P) { r.ResetCharFormat(); }},
        {"pn", K::Destination,
         [](Reader& r, P) {
             r.SetDest(Dest::Pn);
             r.pn_ = {};
         }},
        {"pntext", K::Destination,
         [](Reader& r, P) {
             r.SetDest(Dest::ListText);
             r.ClearListText();
         }},
        {"qc", K::Flag, [](Reader& r, P) { r.Para().align = Align::Center; }},
        {"qj", K::Flag, [](Reader& r, P) { r.Para().align = Align::Justify; }},
        {"ql", K::Flag, [](Reader& r, P) { r.Para().align = Align::Left; }},
        {"qr", K::Flag, [](Reader& r, P) { r.Para().align = Align::Right; }},
        {"rdblquote", K::Symbol, [](Reader& r, P p) { r.Unicode(p.arg); }, 0x201D},
        {"ri", K::Value, [](Reader& r, P p) { r.Para().rightTwips = Twips(p.value); }},
        {"rin", K::Value, [](Reader& r, P p) { r.Para().rightTwips = Twips(p.value); }},
        {"row", K::Flag, [](Reader& r, P) { r.EndParagraph(); }},
        {"rquote", K::Symbol, [](Reader& r, P p) { r.Unicode(p.arg); }, 0x2019},
        {"rtlch", K::Flag, [](Reader& r, P) { r.Chr().direction = Direction::RightToLeft; }},
        {"rtlmark", K::Symbol, [](Reader& r, P p) { r.Unicode(p.arg); }, 0x200F},
        {"rtlpar", K::Flag, [](Reader& r, P) { r.Para().direction = Direction::RightToLeft; }},
        {"sa", K::Value, [](Reader& r, P p) { r.Para().spaceAfterTwips = std::clamp(p.value, 0, 31680); }},
        {"sb", K::Value, [](Reader& r, P p) { r.Para().spaceBeforeTwips = std::clamp(p.value, 0, 31680); }},
        {"sect", K::Flag, [](Reader& r, P) { r.EndParagraph(); }},
        {"sub", K::Flag, [](Reader& r, P) { r.Chr().script = Script::Sub; }},
        {"super", K::Flag, [](Reader& r, P) { r.Chr().script = Script::Super; }},
        {"tab", K::Symbol, [](Reader& r, P p) { r.Unicode(p.arg); }, '\t'},
        {"tb", K::Value, [](Reader& r, P) { r.tab_ = {}; }},  // a bar, not a stop
        {"tldot", K::Flag, [](Reader& r, P) { r.TabLeaderWord(TabLeader::Dots); }},
        {"tleq", K::Flag, [](Reader& r, P) { r.TabLeaderWord(TabLeader::Equals); }},
        {"tlhyph", K::Flag, [](Reader& r, P) { r.TabLeaderWord(TabLeader::Hyphens); }},
        {"tlmdot", K::Flag, [](Reader& r, P) { r.TabLeaderWord(TabLeader::Dots); }},
        {"tlth", K::Flag, [](Reader& r, P) { r.TabLeaderWord(TabLeader::ThickLine); }},
        {"tlul", K::Flag, [](Reader& r, P) { r.TabLeaderWord(TabLeader::Underline); }},
        {"tqc", K::Flag, [](Reader& r, P) { r.TabKindWord(TabKind::Center); }},
        {"tqdec", K::Flag, [](Reader& r, P) { r.TabKindWord(TabKind::Decimal); }},
        {"tqr", K::Flag, [](Reader& r, P) { r.TabKindWord(TabKind::Right); }},
        {"tx", K::Value, [](Reader& r, P p) { r.TabPosition(p.value); }},
        {"ul", K::Toggle, [](Reader& r, P p) { r.UnderlineWord(p); }, static_cast<int>(Underline::Single)},
        {"uld", K::Toggle, [](Reader& r, P p) { r.UnderlineWord(p); }, static_cast<int>(Underline::Dotted)},
        {"uldash", K::Toggle, [](Reader& r, P p) { r.UnderlineWord(p); }, static_cast<int>(Underline::Dash)},
        {"uldashd", K::Toggle, [](Reader& r, P p) { r.UnderlineWord(p); }, static_cast<int>(Underline::DashDot)},
        {"uldashdd", K::Toggle, [](Reader& r, P p) { r.UnderlineWord(p); }, static_cast<int>(Underline::DashDotDot)},
        {"uldb", K::Toggle, [](Reader& r, P p) { r.UnderlineWord(p); }, static_cast<int>(Underline::Single)},
        {"ulhwave", K::Toggle, [](Reader& r, P p) { r.UnderlineWord(p); }, static_cast<int>(Underline::Wave)},
        {"ulldash", K::Toggle, [](Reader& r, P p) { r.UnderlineWord(p); }, static_cast<int>(Underline::Dash)},
        {"ulnone", K::Flag, [](Reader& r, P) { r.Chr().underline = Underline::None; }},
        {"ulth", K::Toggle, [](Reader& r, P p) { r.UnderlineWord(p); }, static_cast<int>(Underline::Single)},
        {"ulthd", K::Toggle, [](Reader& r, P p) { r.UnderlineWord(p); }, static_cast<int>(Underline::Dotted)},
        {"ulthdash", K::Toggle, [](Reader& r, P p) { r.UnderlineWord(p); }, static_cast<int>(Underline::Dash)},
        {"ulthdashd", K::Toggle, [](Reader& r, P p) { r.UnderlineWord(p); }, static_cast<int>(Underline::DashDot)},
        {"ulthdashdd", K::Toggle, [](Reader& r, P p) { r.UnderlineWord(p); }, static_cast<int>(Underline::DashDotDot)},
        {"ulthldash", K::Toggle, [](Reader& r, P p) { r.UnderlineWord(p); }, static_cast<int>(Underline::Dash)},
        {"ululdbwave", K::Toggle, [](Reader& r, P p) { r.UnderlineWord(p); }, static_cast<int>(Underline::Wave)},
        {"ulw", K::Toggle, [](Reader& r, P p) { r.UnderlineWord(p); }, static_cast<int>(Underline::Single)},
        {"ulwave", K::Toggle, [](Reader& r, P p) { r.UnderlineWord(p); }, static_cast<int>(Underline::Wave)},
        {"up", K::Value, [](Reader& r, P p) { r.Chr().script = !p.given || p.value > 0 ? Script::Super : Script::Normal; }},
        {"upr", K::Destination, [](Reader& r, P) { r.Upr(); }},
        {"v", K::Toggle, [](Reader& r, P p) { r.Chr().hidden = p.value; }},
    });
    static_assert(IsSorted(kWords));
    return rtf::Find(kWords, word);
}

const ControlWord* Reader::FontWord(std::string_view word) {
    static constexpr auto kWords = std::to_array<ControlWord>({
        {"cpg", K::Value, [](Reader& r, P p) { r.fontCpg_ = p.value; }},
        {"f", K::Value, [](Reader& r, P p) { r.FontNumber(p.value); }},
        {"fcharset", K::Value, [](Reader& r, P p) { r.fontCharset_ = p.value; }},
    });
    static_assert(IsSorted(kWords));
    return rtf::Find(kWords, word);
}

const ControlWord* Reader::ColorWord(std::string_view word) {
    static constexpr auto kWords = std::to_array<ControlWord>({
        {"blue", K::Value, [](Reader& r, P p) { r.ColorPart(r.colorEntry_.b, p.value); }},
        {"green", K::Value, [](Reader& r, P p) { r.ColorPart(r.colorEntry_.g, p.value); }},
        {"red", K::Value, [](Reader& r, P p) { r.ColorPart(r.colorEntry_.r, p.value); }},
    });
    static_assert(IsSorted(kWords));
    return rtf::Find(kWords, word);
}

// A \pn group; its style words are the list styles' (ListNumbering.h).
const ControlWord* Reader::PnWord(std::string_view word) {
    static constexpr auto kWords = std::to_array<ControlWord>({
        {"pnf", K::Value, [](Reader& r, P p) { r.pn_.font = p.value; }},
        {"pnlvl", K::Value, [](Reader& r, P) { r.pn_.kind = ListKind::Number; }},
        {"pnlvlblt", K::Flag, [](Reader& r, P) { r.pn_.kind = ListKind::Bullet; }},
        {"pnlvlbody", K::Flag, [](Reader& r, P) { r.pn_.kind = ListKind::Number; }},
        {"pnstart", K::Value, [](Reader& r, P p) { r.pn_.start = std::clamp(p.value, 0, 32767); }},
        {"pntxta", K::Destination, [](Reader& r, P) { r.LabelDestination(LabelPart::PnAfter); }},
        {"pntxtb", K::Destination, [](Reader& r, P) { r.LabelDestination(LabelPart::PnBefore); }},
    });
    static_assert(IsSorted(kWords));
    return rtf::Find(kWords, word);
}

// The list table: each list's levels (\levelnfc, \levelstartat, the label's
// text and where its numbers stand) under its \listid.
const ControlWord* Reader::ListWord(std::string_view word) {
    static constexpr auto kWords = std::to_array<ControlWord>({
        {"f", K::Value,
         [](Reader& r, P p) {
             if (RawLevel* level = r.CurrentLevel()) level->font = p.value;
         }},
        {"levelnfc", K::Value, [](Reader& r, P p) { r.LevelNfc(p.value); }},
        {"levelnfcn", K::Value, [](Reader& r, P p) { r.LevelNfc(p.value); }},
        {"levelnorestart", K::Toggle,
         [](Reader& r, P p) {
             if (RawLevel* level = r.CurrentLevel()) level->noRestart = p.value;
         }},
        {"levelnumbers", K::Destination,
         [](Reader& r, P) {
             if (r.CurrentLevel()) r.LabelDestination(LabelPart::LevelNumbers);
         }},
        {"levelstartat", K::Value,
         [](Reader& r, P p) {
             if (RawLevel* level = r.CurrentLevel()) level->start = std::clamp(p.value, 0, 32767);
         }},
        {"leveltext", K::Destination,
         [](Reader& r, P) {
             if (r.CurrentLevel()) r.LabelDestination(LabelPart::LevelText);
         }},
        {"list", K::Flag, [](Reader& r, P) { r.ListEntry(); }},
        {"listid", K::Value, [](Reader& r, P p) { r.ListId(p.value); }},
        {"listlevel", K::Flag, [](Reader& r, P) { r.ListLevelGroup(); }},
    });
    static_assert(IsSorted(kWords));
    return rtf::Find(kWords, word);
}

// The list override table: which list each \ls names, with the start
// values its override sets.
const ControlWord* Reader::OverrideWord(std::string_view word) {
    static constexpr auto kWords = std::to_array<ControlWord>({
        {"levelstartat", K::Value,
         [](Reader& r, P p) {
             if (!r.overrideStarts_.empty()) r.overrideStarts_.back() = std::clamp(p.value, 0, 32767);
         }},
        {"lfolevel", K::Flag,
         [](Reader& r, P) {
             if (r.overrideStarts_.size() < 9) r.overrideStarts_.push_back(-1);
         }},
        {"listid", K::Value, [](Reader& r, P p) { r.overrideList_ = p.value; }},
        {"listoverride", K::Flag, [](Reader& r, P) { r.ListEntry(); }},
        {"ls", K::Value, [](Reader& r, P p) { r.numbering_.DefineOverride(p.value, r.overrideList_, r.overrideStarts_); }},
    });
    static_assert(IsSorted(kWords));
    return rtf::Find(kWords, word);
}

}  // namespace

Document Read(std::string_view bytes, Plain plain) { return Reader(RtfInput(bytes), plain, nullptr).Run(); }

Document Read(std::string_view bytes, const std::function<void(Paragraph&&)>& onParagraph, Plain plain) {
    return Reader(RtfInput(bytes), plain, &onParagraph).Run();
}

Document Read(const ByteSource& bytes, const std::function<void(Paragraph&&)>& onParagraph, Plain plain) {
    return Reader(RtfInput(bytes), plain, &onParagraph).Run();
}

}  // namespace rtf
