/*
 * Reads RTF list numbering into paragraph formats and writes it back. LevelOf turns \listtable
 * levels into ListLevel records, which DefineList and DefineOverride store. Settle is then called
 * per item in document order and fills each ParaFormat's kind, style, label text and model list
 * id, from the table level or, for \pn and undescribed lists, from the shown label. Numbers are
 * counted per override and level in byLevel_, or in the single pnList_ run. On writing, Add runs
 * once per paragraph, TableGroups emits the tables, and ParagraphWords, called once per paragraph
 * in the same order, emits each paragraph's words.
 */
#include "app/rtf/ListNumbering.h"

#include <QString>
#include <algorithm>
#include <cassert>
#include <cstdio>
#include <tuple>

#include "app/rtf/FontCharset.h"
#include "app/rtf/RtfEscape.h"
#include "app/rtf/SymbolFont.h"
#include "platform/core/runtime/Codepage.h"
#include "platform/core/runtime/Text.h"

namespace rtf {

namespace {

// \levelnfc and the \pn words of each numbering style, the first word of a
// style the one written.
struct StyleWords {
    NumberStyle style;
    int nfc;
    // Unused slots stay null, which StyleOfPnWord skips.
    const char* pnWords[4];
};
constexpr StyleWords kStyles[] = {
    {NumberStyle::Decimal, 0, {"pndec", "pncard", "pnord", "pnordt"}},
    {NumberStyle::UpperRoman, 1, {"pnucrm"}},
    {NumberStyle::LowerRoman, 2, {"pnlcrm"}},
    {NumberStyle::UpperLetter, 3, {"pnucltr"}},
    {NumberStyle::LowerLetter, 4, {"pnlcltr"}},
};
// Both values read as bullet lists; only 23 is written.
constexpr int kBulletNfc = 23, kNoLabelNfc = 255;

const StyleWords& WordsOf(NumberStyle style) {
    for (const StyleWords& s : kStyles)
        if (s.style == style) return s;
    // A style without an entry falls back to the decimal row.
    return kStyles[0];
}

// Lower-case letters only, since LabelNumber lowercases first; 0 marks a letter that is no roman
// digit.
int RomanValue(char c) {
    switch (c) {
        case 'i': return 1; case 'v': return 5; case 'x': return 10; case 'l': return 50;
        case 'c': return 100; case 'd': return 500; case 'm': return 1000; default: return 0;
    }
}

// A level's \leveltext (a length, then the label with \'0N where level N's
// number stands, as \levelnumbers places them) as pieces around the level's
// own number: "(" and ")" of "(\'00)", "" \'00 "." and "." of "\'00.\'01.".
// None when the text shows no number of the level's own.
struct LevelLabel {
    std::vector<LabelPiece> before, after;
};

std::optional<LevelLabel> LevelPieces(const std::u32string& body, const std::u32string& numbers, size_t level) {
    // Positions named by \levelnumbers are 1-based and count as number places only when they hold
    // a level index 0..8; without \levelnumbers every unit up to 8 counts. Example: body
    // "\x00.\x01." with numbers {1,3} at level 1 gives before [level 0, "."] and after ["."].
    std::vector<bool> isNumber(body.size(), false);
    for (char32_t n : numbers)
        if (n >= 1 && n <= body.size() && body[n - 1] <= 8) isNumber[n - 1] = true;
    if (numbers.empty())
        for (size_t i = 0; i < body.size(); ++i) isNumber[i] = body[i] <= 8;
    // own is the first number place showing this level's number; other levels' places stay pieces
    // with their level, for Render to fill.
    size_t own = 0;
    while (own < body.size() && !(isNumber[own] && body[own] == level)) ++own;
    if (own == body.size()) return std::nullopt;
    auto pieces = [&](size_t from, size_t to) {
        std::vector<LabelPiece> out;
        for (size_t i = from; i < to;) {
            if (isNumber[i]) {
                out.push_back({"", static_cast<int>(body[i])});
                ++i;
                continue;
            }
            size_t end = i;
            while (end < to && !isNumber[end]) ++end;
            out.push_back({Utf8(body.substr(i, end - i)), -1});
            i = end;
        }
        return out;
    };
    return LevelLabel{pieces(0, own), pieces(own + 1, body.size())};
}

// A label text with a level's number place (its \levelnumbers may miss it)
// is no bullet.
bool HasNumbers(const std::u32string& body) {
    return std::any_of(body.begin(), body.end(), [](char32_t c) { return c <= 8; });
}

std::string LabelEscaped(const std::string& text) { return Escape(text, kAnsiCodePage); }

// A numbered list level's \leveltext and \levelnumbers: the label's
// length, its text with the number of level `level` as \'0N between, and
// where that number stands. The length is a byte: text beyond 100 units
// each side is not written.
std::string LevelTextGroups(const ParaFormat& f, int level) {
    // Each side is cut to 100 UTF-16 units so the length, prefix + 1 + suffix, stays below 256 and
    // fits the single \'hh byte. Example: "(" and ")" at level 0 give length \'03, (\'00) and
    // \levelnumbers \'02.
    const QString prefix = QString::fromStdString(f.numberPrefix).left(100),
                  suffix = QString::fromStdString(f.numberSuffix).left(100);
    const qsizetype before = prefix.size(), length = before + 1 + suffix.size();
    char buf[64];
    std::snprintf(buf, sizeof buf, "{\\leveltext\\'%02x", static_cast<unsigned>(length));
    std::string out = buf;
    std::snprintf(buf, sizeof buf, "\\'%02x", static_cast<unsigned>(level));
    out += Escape(prefix.toStdString(), kAnsiCodePage, false) + buf + Escape(suffix.toStdString(), kAnsiCodePage, false);
    // \levelnumbers holds the 1-based position of the number place, right after the prefix.
    std::snprintf(buf, sizeof buf, ";}{\\levelnumbers\\'%02x;}", static_cast<unsigned>(before + 1));
    return out + buf;
}

// A bullet level's: the bullet alone.
std::string BulletTextGroups(const ParaFormat& f) {
    return "{\\leveltext\\'01" + Escape(f.bullet, kAnsiCodePage, false) + ";}{\\levelnumbers;}";
}

// Compares only kind, level and look, not listStart or listId.
bool SameNumbering(const ParaFormat& a, const ParaFormat& b) {
    if (a.list != b.list || a.listLevel != b.listLevel) return false;
    if (a.list == ListKind::Bullet) return a.bullet == b.bullet;
    return a.numbering == b.numbering && a.numberPrefix == b.numberPrefix && a.numberSuffix == b.numberSuffix;
}

}  // namespace

// --- styles ---------------------------------------------------------------

std::pair<ListKind, NumberStyle> StyleOfNfc(int nfc) {
    // Unknown \levelnfc values read as decimal numbers.
    if (nfc == kBulletNfc || nfc == kNoLabelNfc) return {ListKind::Bullet, NumberStyle::Decimal};
    for (const StyleWords& s : kStyles)
        if (s.nfc == nfc) return {ListKind::Number, s.style};
    return {ListKind::Number, NumberStyle::Decimal};
}

int NfcOf(ListKind kind, NumberStyle style) { return kind == ListKind::Bullet ? kBulletNfc : WordsOf(style).nfc; }

const char* PnStyleWord(NumberStyle style) { return WordsOf(style).pnWords[0]; }

std::optional<NumberStyle> StyleOfPnWord(std::string_view word) {
    for (const StyleWords& s : kStyles)
        for (const char* w : s.pnWords)
            if (w && word == w) return s.style;
    return std::nullopt;
}

// --- labels ------------------------------------------------------------------

std::string Utf8(const std::u32string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Surrogate halves held as separate units are joined, so D83D DE00 becomes 1F600; a lone
        // half is dropped.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0xD800 || c > 0xDFFF) platform::AppendUtf8(out, c);
    }
    return out;
}

std::optional<LabelParts> SplitLabel(std::string label, NumberStyle style) {
    while (!label.empty() && (label.back() == '\t' || label.back() == ' ')) label.pop_back();
    const bool upper = style == NumberStyle::UpperLetter || style == NumberStyle::UpperRoman;
    auto counts = [&](char c) {
        // Roman styles count any letter of their case here; LabelNumber then checks the digits.
        return style == NumberStyle::Decimal ? c >= '0' && c <= '9' : upper ? c >= 'A' && c <= 'Z' : c >= 'a' && c <= 'z';
    };
    // The last number shown is the label's own: "2.1." shows its outer level's first.
    const auto last = std::find_if(label.rbegin(), label.rend(), counts);
    // from is where the run of counted characters ending at the last one begins. Example: "2.1."
    // in decimal gives before "2.", number "1", after ".".
    const auto to = last.base(), from = std::find_if_not(last, label.rend(), counts).base();
    // Runs over nine characters are refused, which also keeps std::stoi within int range for
    // decimals.
    if (from == to || to - from > 9) return std::nullopt;
    return LabelParts{std::string(label.begin(), from), std::string(from, to), std::string(to, label.end())};
}

int LabelNumber(const std::string& label, NumberStyle style) {
    const std::optional<LabelParts> parts = SplitLabel(label, style);
    if (!parts) return -1;
    std::string number = parts->number;
    if (style == NumberStyle::Decimal) return std::stoi(number);
    // The number holds only letters here, so OR with 0x20 lowercases it.
    for (char& c : number) c = static_cast<char>(c | 0x20);
    if (style == NumberStyle::LowerLetter || style == NumberStyle::UpperLetter) {
        // Word's letters: a .. z, then aa, bb ...
        if (number.find_first_not_of(number[0]) != std::string::npos) return -1;
        // Example: "c" is 3, "aa" is 27, "bb" is 28; mixed letters such as "ab" are refused.
        return static_cast<int>(number.size() - 1) * 26 + (number[0] - 'a' + 1);
    }
    int value = 0;
    for (size_t i = 0; i < number.size(); ++i) {
        const int v = RomanValue(number[i]);
        if (!v) return -1;
        // A digit smaller than the next one is subtracted: "iv" is -1 + 5 = 4.
        value += i + 1 < number.size() && v < RomanValue(number[i + 1]) ? -v : v;
    }
    // The value stands only if NumberText writes it back as the same letters.
    return value > 0 && NumberText(NumberStyle::LowerRoman, value) == number ? value : -1;
}

bool IsNumberLabel(const std::string& label) {
    std::string t = label;
    while (!t.empty() && (t.back() == '\t' || t.back() == ' ')) t.pop_back();
    // Any digit makes a number label; letters count only with at least two characters, so "a." is
    // a number label and a lone "o" is a bullet.
    if (t.find_first_of("0123456789") != std::string::npos) return true;
    const auto letters = std::find_if(t.begin(), t.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
    return letters != t.end() && t.size() >= 2;
}

NumberStyle GuessedStyle(const std::string& label) {
    // Roman is tried before letters, so a label both could read takes a roman style; a label none
    // can read falls back to decimal.
    for (NumberStyle s : {NumberStyle::Decimal, NumberStyle::LowerRoman, NumberStyle::UpperRoman,
                          NumberStyle::LowerLetter, NumberStyle::UpperLetter})
        if (LabelNumber(label, s) >= 0) return s;
    return NumberStyle::Decimal;
}

// --- the list table ---------------------------------------------------------

ListLevel LevelOf(int nfc, int start, bool noRestart, const std::u32string& text, const std::u32string& numbers,
                  size_t index, const std::string& face) {
    ListLevel level;
    std::tie(level.kind, level.style) = StyleOfNfc(nfc);
    level.start = start;
    level.noRestart = noRestart;
    // text[0] is the length unit, and the body is clamped to the units present. Example:
    // "\x03(\x00)" gives "(\x00)".
    const std::u32string body = text.empty() ? std::u32string() : text.substr(1, std::min<size_t>(text[0], text.size() - 1));
    // Number places make the level numbered whatever \levelnfc said, and non-blank text without
    // them makes it a bullet. Blank text keeps the \levelnfc kind and leaves textGiven false.
    if (HasNumbers(body)) {
        level.kind = ListKind::Number;
        level.textGiven = true;
        // When no place shows this level's own number, before and after stay empty.
        if (const std::optional<LevelLabel> label = LevelPieces(body, numbers, index)) {
            level.before = label->before;
            level.after = label->after;
        }
    } else if (!platform::IsBlank(Utf8(body))) {
        level.kind = ListKind::Bullet;
        level.textGiven = true;
    }
    if (level.kind == ListKind::Bullet) level.bullet = BulletOf(body, face);
    return level;
}

std::string BulletOf(const std::u32string& text, const std::string& face) {
    for (char32_t c : text)
        if (c > ' ' && c != 0xA0 && !(c >= 0xD800 && c <= 0xDFFF)) {
            std::string out;
            platform::AppendUtf8(out, SymbolFaceCharacter(face, c));
            return out;
        }
    return "\u2022";
}

// --- numbering -----------------------------------------------------------------

void ListNumbering::DefineList(int listId, std::vector<ListLevel> levels) {
    // Past kMaxLists ids, new lists are dropped, but an id already held can still be redefined.
    if (lists_.count(listId) || static_cast<int>(lists_.size()) < kMaxLists) lists_[listId] = std::move(levels);
}

void ListNumbering::DefineOverride(int ls, int listId, const std::vector<int>& starts) {
    const auto it = lists_.find(listId);
    // Overrides of unknown lists are ignored, and a new \ls past kMaxLists is dropped.
    if (it == lists_.end() || (!overrides_.count(ls) && static_cast<int>(overrides_.size()) >= kMaxLists)) return;
    std::vector<ListLevel> list = it->second;
    for (size_t i = 0; i < starts.size() && i < list.size(); ++i)
        if (starts[i] >= 0) list[i].start = starts[i];
    overrides_[ls] = std::move(list);
}

const ListLevel* ListNumbering::LevelOf(int ls, int ilvl) const {
    const auto it = overrides_.find(ls);
    if (it == overrides_.end() || it->second.empty()) return nullptr;
    // An ilvl beyond the override's levels uses its last level; a negative one, cast to a huge
    // size, does too.
    return &it->second[std::min<size_t>(static_cast<size_t>(ilvl), it->second.size() - 1)];
}

void ListNumbering::CountItem(Count& c, int number, bool paragraph, ParaFormat& f) {
    if (paragraph) {
        // A paragraph starts a new model list when the count has no id or its number does not
        // follow those counted. Example: with start 1 and 2 paragraphs, 3 goes on, while 5 starts
        // anew at 5.
        if (c.id == 0 || c.start + c.paragraphs != number) c = {NewListId(), number, 0, number, {}};
        ++c.paragraphs;
        f.listId = c.id;
        f.listStart = c.start;
    }
    // Items that are not paragraphs advance next without taking a list id.
    c.next = number + 1;
    previousListId_ = c.id;
}

void ListNumbering::Settle(ParaFormat& f, const ListMarks& marks, bool paragraph) {
    const ListLevel* level = marks.ls >= 0 ? LevelOf(marks.ls, marks.ilvl) : nullptr;
    const int previous = previousListId_;
    // Cleared first so that previous names only the item just before; CountItem sets it again for
    // list items, while non-list items leave it 0.
    previousListId_ = 0;
    // No table level, no \ls above 0 and no \pn kind: the paragraph is no list item.
    if (!level && marks.ls <= 0 && f.list == ListKind::None) return;
    if (level) return SettleFromTable(f, *level, marks, paragraph);
    SettleFromLabel(f, marks, paragraph, previous);
}

std::string ListNumbering::Render(const std::vector<LabelPiece>& pieces, int ls) const {
    std::string out;
    for (const LabelPiece& piece : pieces) {
        if (piece.level < 0) {
            out += piece.text;
            continue;
        }
        const ListLevel* level = LevelOf(ls, piece.level);
        // Counts are keyed by ls * 16 + level, with levels 0..8; long long keeps the product from
        // overflowing. next - 1 is the number last given at that level.
        const auto it = byLevel_.find(static_cast<long long>(ls) * 16 + piece.level);
        const int number = it != byLevel_.end() ? it->second.next - 1 : level ? level->start : 1;
        out += NumberText(level ? level->style : NumberStyle::Decimal, number);
    }
    return out;
}

void ListNumbering::SettleFromTable(ParaFormat& f, const ListLevel& level, const ListMarks& marks, bool paragraph) {
    // As the level's own text shows it; without one, as the label shows it
    // (a blank one shows nothing), else as the table's \levelnfc says.
    const bool labelled = !platform::IsBlank(marks.label);
    // A level's own text decides the kind, and so does a blank label; otherwise the label's look
    // decides.
    f.list = level.textGiven || !labelled ? level.kind
             : IsNumberLabel(marks.label)  ? ListKind::Number
                                           : ListKind::Bullet;
    f.numbering = level.style;
    f.numberPrefix = Render(level.before, marks.ls);
    f.numberSuffix = Render(level.after, marks.ls);
    f.bullet = level.bullet;
    f.listLevel = marks.ilvl;
    // An item of a level starts the deeper levels' numbering anew.
    for (int deeper = marks.ilvl + 1; deeper < 9; ++deeper) {
        const ListLevel* inner = LevelOf(marks.ls, deeper);
        if (inner && !inner->noRestart) byLevel_.erase(static_cast<long long>(marks.ls) * 16 + deeper);
    }
    const long long key = static_cast<long long>(marks.ls) * 16 + marks.ilvl;
    auto it = byLevel_.find(key);
    // Counts are made only while fewer than kMaxLists exist; past that each item uses once and
    // starts a list of its own.
    if (it == byLevel_.end() && static_cast<int>(byLevel_.size()) < kMaxLists)
        it = byLevel_.emplace(key, Count{0, level.start, 0, level.start, {}}).first;
    Count once{0, level.start, 0, level.start, {}};  // past the bound: a list of its own
    Count& count = it != byLevel_.end() ? it->second : once;
    // A level going on across its outer items shows other outer numbers: a new list of the model.
    std::string label = f.numberPrefix + '\n' + f.numberSuffix;
    if (count.label != label) count.id = 0;
    CountItem(count, count.next, paragraph, f);
    // Stored after CountItem, which replaces the whole count, label included, when it starts a new
    // list.
    count.label = std::move(label);
}

void ListNumbering::SettleFromLabel(ParaFormat& f, const ListMarks& marks, bool paragraph, int previous) {
    const std::string& label = marks.label;
    const bool labelled = !platform::IsBlank(label);
    if (marks.ls > 0) {
        // A list the table does not describe: as its label shows, else as its \pn group says.
        const ListKind pnKind = f.list;
        // The kind comes from the shown label first, then the \pn group's kind, else bullet.
        f.list = labelled ? (IsNumberLabel(label) ? ListKind::Number : ListKind::Bullet)
                 : pnKind != ListKind::None ? pnKind
                                            : ListKind::Bullet;
        if (labelled || pnKind == ListKind::None) f.numbering = GuessedStyle(label);
    }
    int shown = labelled ? LabelNumber(label, f.numbering) : -1;
    // A number label the current style cannot read is guessed again.
    if (labelled && shown < 0 && f.list == ListKind::Number) {
        f.numbering = GuessedStyle(label);
        shown = LabelNumber(label, f.numbering);
    }
    // The label's own text around its number, as shown, holds over the \pn group's.
    if (shown >= 0 && f.list == ListKind::Number) {
        const std::optional<LabelParts> parts = SplitLabel(label, f.numbering);
        // shown >= 0 means SplitLabel succeeded for this style, so parts is set.
        f.numberPrefix = parts->before;
        f.numberSuffix = parts->after;
    }
    const int id = pnList_.count.id;
    const bool sameLook = pnList_.style == f.numbering && pnList_.prefix == f.numberPrefix &&
                          pnList_.suffix == f.numberSuffix;
    // A bullet run goes on only right after its own item, with the same bullet. A number run needs
    // the same look, and then either the shown number equal to the one expected next or, with no
    // shown number, an adjacent item.
    const bool goesOn = id && pnList_.kind == f.list &&
                        (f.list == ListKind::Bullet ? previous == id && pnList_.bullet == f.bullet
                         : !sameLook                ? false
                         : shown >= 0               ? shown == pnList_.count.next
                                                    : previous == id);
    if (!goesOn) {
        // A new run starts at the shown number, else at the \pn group's start.
        const int start = shown >= 0 ? shown : f.listStart;
        pnList_ = {{0, start, 0, start, {}}, f.list, f.numbering, f.numberPrefix, f.numberSuffix, f.bullet};
    }
    CountItem(pnList_.count, pnList_.count.next, paragraph, f);
}

// --- writing ------------------------------------------------------------------

void WrittenLists::Add(const ParaFormat& f) {
    if (f.list == ListKind::None) {
        // A paragraph outside any list breaks adjacency, so the next one cannot join the list
        // before it.
        previous_ = -1;
        listOf_.push_back(0);
        return;
    }
    int n = -1;
    // Paragraphs with a model list id join that id's list. One without an id joins the list just
    // before it when kind and look match.
    if (f.listId > 0) {
        const auto it = byId_.find(f.listId);
        if (it != byId_.end()) n = it->second;
    } else if (previous_ >= 0 && lists_[static_cast<size_t>(previous_)].kind == f.list &&
               SameNumbering(lists_[static_cast<size_t>(previous_)].numbering, f)) {
        n = previous_;
    }
    if (n < 0) {
        lists_.push_back({f.list, f});
        n = static_cast<int>(lists_.size()) - 1;
        if (f.listId > 0) byId_[f.listId] = n;
    }
    // One entry per paragraph for ParagraphWords: the 1-based list number, 0 for none.
    listOf_.push_back(n + 1);
    previous_ = n;
}

// Each list of the model is a list of the table whose levels, up to its
// own, show its label: the paragraphs stand at its level (\ilvl), so every
// reader indents and labels them as the level says. The outer numbers of a
// multi-level label are its text, as it shows them.
std::string WrittenLists::TableGroups() const {
    if (lists_.empty()) return {};
    std::string out = "{\\*\\listtable";
    for (size_t i = 0; i < lists_.size(); ++i) {
        const List& l = lists_[i];
        const ParaFormat& f = l.numbering;
        const std::string id = std::to_string(i + 1), nfc = std::to_string(NfcOf(l.kind, f.numbering));
        // Ids are 1-based list indices; the matching \listoverride maps \ls i+1 to \listid i+1,
        // which ParagraphWords writes.
        out += "{\\list\\listtemplateid" + id + (f.listLevel == 0 ? "\\listsimple" : "");
        // Levels 0 up to the paragraphs' own level all get the same style, start and text, and
        // each numbered level's text places its own number.
        for (int level = 0; level <= f.listLevel; ++level)
            out += "{\\listlevel\\levelnfc" + nfc + "\\levelnfcn" + nfc + "\\leveljc0\\levelstartat" +
                   std::to_string(f.listStart) +
                   (l.kind == ListKind::Bullet ? BulletTextGroups(f) : LevelTextGroups(f, level)) + "}";
        out += "\\listid" + id + "}";
    }
    out += "}\r\n{\\*\\listoverridetable";
    for (size_t i = 0; i < lists_.size(); ++i)
        out += "{\\listoverride\\listid" + std::to_string(i + 1) + "\\listoverridecount0\\ls" + std::to_string(i + 1) +
               "}";
    return out + "}\r\n";
}

std::string WrittenLists::ParagraphWords() {
    // Must be called once per Add and in the same order; past the end it writes nothing.
    assert(written_ < listOf_.size());
    const int written = written_ < listOf_.size() ? listOf_[written_] : 0;
    ++written_;
    if (written <= 0) return {};
    // The counts grow to the number of lists on first use.
    if (counted_.size() < lists_.size()) counted_.resize(lists_.size(), 0);
    const size_t l = static_cast<size_t>(written - 1);
    const List& list = lists_[l];
    const ParaFormat& numbering = list.numbering;
    // Example: a list starting at 3 gives its third paragraph 5.
    const int number = numbering.listStart + counted_[l]++;
    std::string out;
    if (list.kind == ListKind::Bullet) {
        const std::string bullet = LabelEscaped(numbering.bullet);
        // \pntext gives the label as text and the \pn group repeats its look as paragraph
        // numbering.
        out = "{\\pntext " + bullet + "\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb " + bullet + "}}";
    } else {
        out = "{\\pntext " + LabelEscaped(NumberLabel(numbering, number)) + "\\tab}{\\*\\pn\\pnlvlbody\\pnindent0\\pnstart" +
              std::to_string(numbering.listStart) + "\\" + PnStyleWord(numbering.numbering);
        if (!numbering.numberPrefix.empty()) out += "{\\pntxtb " + LabelEscaped(numbering.numberPrefix) + "}";
        if (!numbering.numberSuffix.empty()) out += "{\\pntxta " + LabelEscaped(numbering.numberSuffix) + "}";
        out += "}";
    }
    // \ls and \ilvl name the table list and level the paragraph stands at.
    return out + "\\ls" + std::to_string(written) + "\\ilvl" + std::to_string(numbering.listLevel);
}

}  // namespace rtf
