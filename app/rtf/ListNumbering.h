#pragma once
// Lists as RTF writes them, read and written in one place: the numbering
// styles' words (\levelnfc numbers, \pn style words), the list table's
// levels and label texts (\leveltext, \levelnumbers), the labels a file
// shows before list paragraphs (\listtext, \pntext), and the numbering that
// settles which list each paragraph belongs to and where it starts.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/rtf/Rtf.h"

namespace rtf {

// --- styles ---------------------------------------------------------------

// A level's \levelnfc as a kind and style (23 a bullet, 255 no label); the
// \levelnfc a list is written with.
std::pair<ListKind, NumberStyle> StyleOfNfc(int nfc);
int NfcOf(ListKind kind, NumberStyle style);

// The \pn word of a numbering style ("pndec", "pnlcrm"...) and back; none
// for a word that names no style.
const char* PnStyleWord(NumberStyle style);
std::optional<NumberStyle> StyleOfPnWord(std::string_view word);

// --- labels ------------------------------------------------------------------

// A list label's number in a style and the text around it: "(", "e", ")"
// of "(e)\t". None when it shows no number in that style.
struct LabelParts {
    std::string before, number, after;
};
std::optional<LabelParts> SplitLabel(std::string label, NumberStyle style);

// The number a list label ("5.", "(e)", "iv.") shows in a style; -1 when it
// shows none in that style.
int LabelNumber(const std::string& label, NumberStyle style);

// A list label that counts ("1.", "a)", "(iv)", "iii") rather than a bullet
// (a lone character: "o", "-").
bool IsNumberLabel(const std::string& label);

// The style a label shows when nothing else says: decimal first.
NumberStyle GuessedStyle(const std::string& label);

// Label text as UTF-8: a \u surrogate pair one character, a lone half none.
std::string Utf8(const std::u32string& text);

// --- the list table ---------------------------------------------------------

// A piece of a level's label text: text, or the number a level (0-8) has
// at the item (an outer level's number in "2.1.").
struct LabelPiece {
    std::string text;
    int level = -1;  // >= 0: that level's number, not text
    bool operator==(const LabelPiece&) const = default;
};

// A level of a list table entry.
struct ListLevel {
    ListKind kind = ListKind::Number;
    NumberStyle style = NumberStyle::Decimal;
    int start = 1;
    // The label's text around the level's own number.
    std::vector<LabelPiece> before, after{{"."}};
    std::string bullet = "\u2022";  // a bullet level's label
    bool noRestart = false;         // goes on across the outer level's items
    bool textGiven = false;         // its \leveltext said what it shows
};

// A level as its words gave it: \levelnfc, \levelstartat, \levelnorestart,
// and the \leveltext and \levelnumbers read as characters, in the level's
// font (face, "" none). index is the level's place in its list (0 the
// outermost). The text decides: a text without numbers is a bullet (its
// first character), one with numbers a numbered level; without a text the
// \levelnfc does.
ListLevel LevelOf(int nfc, int start, bool noRestart, const std::u32string& text, const std::u32string& numbers,
                  size_t index, const std::string& face);

// The bullet a label text in a face shows: its first character that is not
// blank, a symbol face's as the character it draws; "\u2022" when it has none.
std::string BulletOf(const std::u32string& text, const std::string& face);

// --- numbering -----------------------------------------------------------------

// What a file says of a paragraph's list beside its \pn group: its \ls (-1
// none) and \ilvl, and the label shown before it (UTF-8, "" none).
struct ListMarks {
    int ls = -1, ilvl = 0;
    std::string label;
};

class ListNumbering {
public:
    // The list table as read: each list's levels by \listid, each \ls by
    // the list it names and the start values its override sets.
    void DefineList(int listId, std::vector<ListLevel> levels);
    void DefineOverride(int ls, int listId, const std::vector<int>& starts);

    // Settles f (its list kind, style, label text, list and start) for an
    // item with these marks, f's list as its \pn group left it. paragraph
    // false counts an item that is not a paragraph of the model (a second
    // numbered cell of a table row). An item of no list interrupts the list
    // before it.
    void Settle(ParaFormat& f, const ListMarks& marks, bool paragraph = true);

private:
    // The level an \ls and \ilvl name; none when the table has no such level.
    const ListLevel* LevelOf(int ls, int ilvl) const;
    // Label pieces as they read at the next item of ls: an outer level's
    // number is the one it last gave, else its start.
    std::string Render(const std::vector<LabelPiece>& pieces, int ls) const;
    void SettleFromTable(ParaFormat& f, const ListLevel& level, const ListMarks& marks, bool paragraph);
    void SettleFromLabel(ParaFormat& f, const ListMarks& marks, bool paragraph, int previous);
    int NewListId() { return ++listCount_; }

    std::map<int, std::vector<ListLevel>> lists_;      // by \listid
    std::map<int, std::vector<ListLevel>> overrides_;  // by \ls
    // A list of the model as counted so far: its id, its first number, the
    // paragraphs it holds, and the number of the next item.
    struct Count {
        int id = 0, start = 1, paragraphs = 0, next = 1;
        std::string label;  // the label's text around the number, outer numbers in it
    };
    // Counts an item numbered `number` in c (a new list of the model when
    // the numbers skipped), the paragraph's list and start in f.
    void CountItem(Count& c, int number, bool paragraph, ParaFormat& f);
    std::map<long long, Count> byLevel_;  // by \ls and level
    struct {
        Count count;
        ListKind kind = ListKind::None;
        NumberStyle style = NumberStyle::Decimal;
        std::string prefix, suffix, bullet;
    } pnList_;                // the last list of \pn paragraphs and labels
    int previousListId_ = 0;  // the list of the item before; 0 none
    int listCount_ = 0;
};

// --- writing ------------------------------------------------------------------

// The lists of a document as written, twice over as Word and WordPad write
// them: the list table with an \ls per paragraph, and a \pn group with the
// label for readers without list tables. Lists are numbered 1, 2 ... in order
// of first appearance; a paragraph without a list id takes the run of list
// paragraphs of its kind and numbering.
class WrittenLists {
public:
    // First pass: every paragraph in order.
    void Add(const ParaFormat& f);
    // The list table and override table groups ("" when there is no list).
    std::string TableGroups() const;
    // Second pass: the words that put the next paragraph in its list (""
    // for a paragraph of none), called once for every paragraph in order.
    std::string ParagraphWords();

private:
    struct List {
        ListKind kind;
        ParaFormat numbering;  // its style, start and label text
    };
    std::vector<List> lists_;
    std::vector<int> listOf_;      // each paragraph's list, 1-based; 0 none
    std::map<int, int> byId_;      // the model's list id -> list index
    int previous_ = -1;            // the list of the paragraph before
    size_t written_ = 0;           // paragraphs of the second pass so far
    std::vector<int> counted_;     // items of each list written so far
};

}  // namespace rtf
