// The RTF writer, in two passes over the paragraphs: the first gathers the
// font, colour and list tables from the runs and paragraphs, the second
// writes one \pard per paragraph and each run as a group of its own that
// sets the run's whole character format, so that no reader has to end a
// property (superscript, hidden text) with \plain. Lists are written as
// ListNumbering.h says.
#include <algorithm>
#include <map>
#include <optional>

#include "app/rtf/FontCharset.h"
#include "app/rtf/ListNumbering.h"
#include "app/rtf/Rtf.h"
#include "app/rtf/RtfEscape.h"
#include "app/rtf/SymbolField.h"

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

// A run's font as written: the symbol faces in set 2, a name in the code
// page of its set.
Font WrittenFont(const CharFormat& c, WrittenCharsets& known) {
    const auto key = std::pair(c.font, c.charset);
    auto it = known.find(key);
    if (it == known.end()) it = known.emplace(key, WrittenCharset(c.font, c.charset)).first;
    // A Western name read without a set stays without one.
    return {c.font, c.charset < 0 && it->second == 0 ? -1 : it->second};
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
        if (fonts_.empty()) fonts_.push_back({});
        Header();
        paragraphs_([this](const Paragraph& p) { WriteParagraph(p); });
        out_ += "}\r\n";
        return std::move(out_);
    }

private:
    void Gather(const Paragraph& p) {
        for (const rtf::Run& r : p.runs) {
            IndexOf(fonts_, WrittenFont(r.format, charsets_));
            if (r.format.color) IndexOf(colors_, *r.format.color);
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
        out_ += "{\\f" + std::to_string(IndexOf(fonts_, font)) + "\\fs" + std::to_string(c.halfPoints);
        if (c.color) out_ += "\\cf" + std::to_string(IndexOf(colors_, *c.color) + 1);
        if (c.bold) out_ += "\\b";
        if (c.italic) out_ += "\\i";
        if (c.underline) out_ += "\\ul";
        if (c.script == Script::Super) out_ += "\\super";
        if (c.script == Script::Sub) out_ += "\\sub";
        if (c.hidden) out_ += "\\v";
        out_ += DirectionWord(c.direction, false);
        out_ += ' ';
        out_ += Escape(text, FontCodePage(font.name, font.charset, 0, kAnsiCodePage));
        out_ += '}';
    }

    // The characters of a SYMBOL field's result: each character its
    // instruction names is the field again, its result the character; text
    // typed beside it is text.
    void WriteSymbolRun(const rtf::Run& r) {
        const std::optional<SymbolInstruction> symbol = ParseSymbolInstruction(r.format.symbolField);
        const std::string shown = symbol ? SymbolText(*symbol, kAnsiCodePage) : std::string();
        CharFormat text = r.format;
        text.symbolField.clear();
        std::string plain;
        for (size_t at = 0; at < r.text.size();) {
            if (!shown.empty() && r.text.compare(at, shown.size(), shown) == 0) {
                if (!plain.empty()) WriteRun(plain, text);
                plain.clear();
                out_ += "{\\field{\\*\\fldinst " + Escape(r.format.symbolField, kAnsiCodePage) + "}{\\fldrslt ";
                WriteRun(shown, text);
                out_ += "}}";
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
