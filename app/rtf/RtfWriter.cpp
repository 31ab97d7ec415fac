// The RTF writer, in two passes over the paragraphs: the first gathers the
// font, colour and list tables from the runs and paragraphs, the second
// writes one \pard per paragraph and each run as a group of its own that
// sets the run's whole character format, so that no reader has to end a
// property (superscript, hidden text) with \plain. Lists are written as
// ListNumbering.h says. Every font has a name: a run without one takes the
// editor's default font.
#include <algorithm>
#include <map>
#include <optional>

#include "app/rtf/FontCharset.h"
#include "app/rtf/ListNumbering.h"
#include "app/rtf/Rtf.h"
#include "app/rtf/RtfEscape.h"
#include "app/rtf/SymbolField.h"
#include "platform/core/runtime/Codepage.h"

namespace rtf {

namespace {

template <typename T>
int IndexOf(std::vector<T>& list, const T& value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) return static_cast<int>(it - list.begin());
    list.push_back(value);
    return static_cast<int>(list.size()) - 1;
}

struct Font {
    std::string name;
    int charset = -1;  // as written; -1 for a Western name read without one
    bool operator==(const Font&) const = default;
};

// The set each font is written with, by name and set read.
using WrittenCharsets = std::map<std::pair<std::string, int>, int>;

// A font as written: the symbol faces in set 2, a name in the code page of
// its set.
Font WrittenFont(const std::string& name, int charset, WrittenCharsets& known) {
    const std::string written = name.empty() ? kDefaultFontName : name;
    const auto key = std::pair(written, charset);
    auto it = known.find(key);
    if (it == known.end()) it = known.emplace(key, WrittenCharset(written, charset)).first;
    // A Western name read without a set stays without one.
    return {written, charset < 0 && it->second == 0 ? -1 : it->second};
}

Font WrittenFont(const CharFormat& c, WrittenCharsets& known) { return WrittenFont(c.font, c.charset, known); }

// The scripts of a text that readers draw in a font of their own, named
// by \af: East Asian (Han, kana, Hangul, full-width forms) and complex
// (Hebrew, Arabic, the Indic scripts, Thai and their neighbours).
struct Scripts {
    bool eastAsian = false, complex = false;
};

Scripts ScriptsOf(const std::string& utf8) {
    Scripts s;
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        if (!platform::DecodeUtf8(utf8, i, c)) {
            ++i;
            continue;
        }
        s.eastAsian = s.eastAsian || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                      (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
        s.complex = s.complex || (c >= 0x0590 && c <= 0x08FF) || (c >= 0x0900 && c <= 0x109F) ||
                    (c >= 0x1780 && c <= 0x18AF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC);
    }
    return s;
}

const char* UnderlineWord(Underline u) {
    switch (u) {
        case Underline::Single: return "\\ul";
        case Underline::Dotted: return "\\uld";
        case Underline::Dash: return "\\uldash";
        case Underline::DashDot: return "\\uldashd";
        case Underline::DashDotDot: return "\\uldashdd";
        case Underline::Wave: return "\\ulwave";
        case Underline::None: break;
    }
    return "";
}

const char* TabWords(const TabStop& t) {
    switch (t.kind) {
        case TabKind::Center: return "\\tqc";
        case TabKind::Right: return "\\tqr";
        case TabKind::Decimal: return "\\tqdec";
        case TabKind::Left: break;
    }
    return "";
}

const char* LeaderWord(TabLeader l) {
    switch (l) {
        case TabLeader::Dots: return "\\tldot";
        case TabLeader::Hyphens: return "\\tlhyph";
        case TabLeader::Underline: return "\\tlul";
        case TabLeader::ThickLine: return "\\tlth";
        case TabLeader::Equals: return "\\tleq";
        case TabLeader::None: break;
    }
    return "";
}

const char* AlignWord(Align a) {
    switch (a) {
        case Align::Right: return "\\qr";
        case Align::Center: return "\\qc";
        case Align::Justify: return "\\qj";
        case Align::Left: break;
    }
    return "\\ql";
}

const char* DirectionWord(Direction d, bool paragraph) {
    switch (d) {
        case Direction::LeftToRight: return paragraph ? "\\ltrpar" : "\\ltrch";
        case Direction::RightToLeft: return paragraph ? "\\rtlpar" : "\\rtlch";
        case Direction::Unset: break;
    }
    return "";
}

class Writer {
public:
    explicit Writer(const ParagraphSource& paragraphs) : paragraphs_(paragraphs) {}

    std::string Run() {
        paragraphs_([this](const Paragraph& p) { Gather(p); });
        if (fonts_.empty()) fonts_.push_back(WrittenFont(CharFormat{}, charsets_));
        Header();
        paragraphs_([this](const Paragraph& p) { WriteParagraph(p); });
        out_ += "}\r\n";
        return std::move(out_);
    }

private:
    void Gather(const Paragraph& p) {
        for (const rtf::Run& r : p.runs) {
            const CharFormat& c = r.format;
            IndexOf(fonts_, WrittenFont(c, charsets_));
            for (const AssociatedFont* a : {&c.eastAsian, &c.complex})
                if (!a->name.empty()) IndexOf(fonts_, WrittenFont(a->name, a->charset, charsets_));
            if (c.color) IndexOf(colors_, *c.color);
        }
        lists_.Add(p.format);
    }

    void Header() {
        out_ = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
        for (size_t i = 0; i < fonts_.size(); ++i) {
            const Font& f = fonts_[i];
            out_ += "{\\f" + std::to_string(i) + "\\fnil";
            if (f.charset >= 0) out_ += "\\fcharset" + std::to_string(f.charset);
            const int codePage =
                f.charset >= 0 && CharsetCodePage(f.charset) ? CharsetCodePage(f.charset) : kAnsiCodePage;
            out_ += " " + Escape(f.name, codePage, false) + ";}";
        }
        out_ += "}\r\n{\\colortbl ;";
        for (std::uint32_t c : colors_)
            out_ += "\\red" + std::to_string((c >> 16) & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) +
                    "\\blue" + std::to_string(c & 0xFF) + ";";
        out_ += "}\r\n" + lists_.TableGroups() + "\\viewkind4\\uc1";
    }

    void WriteParagraph(const Paragraph& p) {
        const ParaFormat& f = p.format;
        out_ += "\\pard";
        out_ += lists_.ParagraphWords();
        out_ += DirectionWord(f.direction, true);
        out_ += AlignWord(f.align);
        out_ += "\\fi" + std::to_string(f.firstTwips) + "\\li" + std::to_string(f.leftTwips) + "\\ri" +
                std::to_string(f.rightTwips);
        if (f.spaceBeforeTwips) out_ += "\\sb" + std::to_string(f.spaceBeforeTwips);
        if (f.spaceAfterTwips) out_ += "\\sa" + std::to_string(f.spaceAfterTwips);
        for (const TabStop& tab : f.tabStops)
            out_ += std::string(LeaderWord(tab.leader)) + TabWords(tab) + "\\tx" + std::to_string(tab.twips);
        for (const rtf::Run& r : p.runs) {
            if (r.format.symbolField.empty()) {
                WriteRun(r.text, r.format);
            } else {
                WriteSymbolRun(r);
            }
        }
        out_ += "\\par\r\n";
    }

    // A run as a group that sets its whole format.
    void WriteRun(const std::string& text, const CharFormat& c) {
        const Font font = WrittenFont(c, charsets_);
        out_ += '{';
        WriteFormat(c, text);
        out_ += ' ';
        out_ += Escape(text, FontCodePage(font.name, font.charset, 0, kAnsiCodePage));
        out_ += '}';
    }

    // The words of a whole character format for its text. The font of
    // right-to-left text is \af after \rtlch, of East Asian text \af after
    // \dbch, as readers take them, each reader's run then in the direction
    // it has (left to right where it has none) and of single-byte text.
    // Readers take the font of those scripts from \af alone, so text of
    // theirs in the run's own font names that font there too.
    void WriteFormat(const CharFormat& c, const std::string& text) {
        const int own = IndexOf(fonts_, WrittenFont(c, charsets_));
        out_ += "\\f" + std::to_string(own) + "\\fs" + std::to_string(c.halfPoints);
        if (c.color) out_ += "\\cf" + std::to_string(IndexOf(colors_, *c.color) + 1);
        if (c.bold) out_ += "\\b";
        if (c.italic) out_ += "\\i";
        out_ += UnderlineWord(c.underline);
        if (c.script == Script::Super) out_ += "\\super";
        if (c.script == Script::Sub) out_ += "\\sub";
        if (c.hidden) out_ += "\\v";
        const Scripts scripts = ScriptsOf(text);
        const int complex = !c.complex.name.empty() ? FontIndex(c.complex) : scripts.complex ? own : -1;
        const int eastAsian = !c.eastAsian.name.empty() ? FontIndex(c.eastAsian) : scripts.eastAsian ? own : -1;
        if (complex >= 0) {
            out_ += "\\rtlch\\af" + std::to_string(complex);
            if (c.direction != Direction::RightToLeft) out_ += "\\ltrch";
        } else {
            out_ += DirectionWord(c.direction, false);
        }
        if (eastAsian >= 0) out_ += "\\dbch\\af" + std::to_string(eastAsian) + "\\loch";
    }

    int FontIndex(const AssociatedFont& a) { return IndexOf(fonts_, WrittenFont(a.name, a.charset, charsets_)); }

    // The characters of a SYMBOL field's result: each character its
    // instruction names is the field again; text typed beside it is text.
    // Readers differ: some show the field's result, some the character its
    // instruction names and then its result. So the field is written twice
    // in a \upr group: for readers without \upr, with its result; in its
    // \ud part, which the others read instead, with none.
    void WriteSymbolRun(const rtf::Run& r) {
        const std::optional<SymbolInstruction> symbol = ParseSymbolInstruction(r.format.symbolField);
        const std::string shown = symbol ? SymbolText(*symbol, kAnsiCodePage) : std::string();
        CharFormat text = r.format;
        text.symbolField.clear();
        const Font font = WrittenFont(text, charsets_);
        const std::string instruction = "{\\*\\fldinst " + Escape(r.format.symbolField, kAnsiCodePage) + "}";
        std::string plain;
        for (size_t at = 0; at < r.text.size();) {
            if (!shown.empty() && r.text.compare(at, shown.size(), shown) == 0) {
                if (!plain.empty()) WriteRun(plain, text);
                plain.clear();
                out_ += '{';
                WriteFormat(text, shown);
                out_ += "{\\upr{\\field" + instruction + "{\\fldrslt " +
                        Escape(shown, FontCodePage(font.name, font.charset, 0, kAnsiCodePage)) + "}}{\\*\\ud{\\field" +
                        instruction + "{\\fldrslt }}}}}";
                at += shown.size();
            } else {
                plain += r.text[at++];
            }
        }
        if (!plain.empty()) WriteRun(plain, text);
    }

    const ParagraphSource& paragraphs_;
    WrittenCharsets charsets_;
    std::vector<Font> fonts_;
    std::vector<std::uint32_t> colors_;
    WrittenLists lists_;
    std::string out_;
};

}  // namespace

std::string Write(const ParagraphSource& paragraphs) { return Writer(paragraphs).Run(); }

std::string Write(const Document& doc) {
    return Write([&doc](const std::function<void(const Paragraph&)>& visit) {
        for (const Paragraph& p : doc.paragraphs) visit(p);
    });
}

}  // namespace rtf
