#include "app/rtf/Rtf.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "app/rtf/RichFile.h"
#include "app/rtf/RtfDump.h"
#include "app/rtf/RtfQt.h"
#include "app/rtf/SymbolFont.h"
#include "platform/core/runtime/Codepage.h"
#include "testkit/files/TempDir.h"
#include "testkit/support/LibreOffice.h"

using namespace rtf;

namespace {

// What a common word processor (WordPad's writer) saves for a short note:
// font and colour tables, a centred bold heading in Arial 16, a red word, an
// indented paragraph, two bullets, accented characters as \'hh and \u.
const char* const kWordPad =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1046{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}"
    "{\\f1\\fswiss\\fprq2\\fcharset0 Arial;}{\\f2\\fnil\\fcharset2 Symbol;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green77\\blue187;}\r\n"
    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
    "\\pard\\sa200\\sl276\\slmult1\\qc\\b\\f1\\fs32 Testing a transistor\\par\r\n"
    "\\pard\\sa200\\sl276\\slmult1\\b0\\f0\\fs22 Measure the \\cf1 base\\cf0  first: "
    "tens\\'e3o, \\u8364? 10.\\par\r\n"
    "\\pard\\li720\\ri360\\fi-360\\i Indented\\i0  and \\ul underlined\\ulnone .\\par\r\n"
    "\\pard{\\pntext\\f2\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li720 "
    "One\\par\r\n"
    "{\\pntext\\f2\\'B7\\tab}Two\\par\r\n"
    "\\pard\\cf2 Blue\\tab end\\line next\\par\r\n"
    "}\r\n";

// WordPad in Russian: Cyrillic in code page 1251 (the font's \fcharset204),
// Greek and signs in the Symbol font, a numbered list as WordPad writes one,
// tab stops, super- and subscript.
const char* const kWordPad1251 =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0\\nouicompat\\deflang1049{\\fonttbl{\\f0\\fnil\\fcharset204 Calibri;}"
    "{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
    "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang1049 \\'cf\\'f0\\'ee\\'e2\\'e5\\'f0\\'ea\\'e0: R = 10 k{\\f1\\'57}, "
    "C = 47 {\\f1\\'6d}F \\'b1 5%, 25{\\f1\\'b0}C\\par\r\n"
    "\\pard{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}"
    "\\fi-360\\li720\\sa200\\sl276\\slmult1 \\'cf\\'e5\\'f0\\'e2\\'fb\\'e9\\par\r\n"
    "{\\pntext\\f0 2.\\tab}\\'c2\\'f2\\'ee\\'f0\\'ee\\'e9\\par\r\n"
    "\\pard\\sa200\\sl276\\slmult1\\tx1440\\tx2880 U\\tab I\\tab P = I{\\super 2}R, H{\\sub 2}O\\par\r\n"
    "}\r\n";

// Word in Czech: code page 1250, lists through the list table with their
// labels in \listtext, Symbol characters as \u in the font's private area,
// spacing, a right indent and tab stops.
const char* const kWord1250 =
    "{\\rtf1\\ansi\\ansicpg1250\\uc1\\deff0\\deflang1029{\\fonttbl{\\f0\\froman\\fcharset238\\fprq2 Times New Roman CE;}"
    "{\\f1\\froman\\fcharset2\\fprq2 Symbol;}{\\f2\\fswiss\\fcharset0\\fprq2 Arial;}}\r\n"
    "{\\colortbl;\\red0\\green0\\blue0;}\r\n"
    "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
    "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid100}\r\n"
    "{\\list\\listtemplateid2{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}\\f1\\fi-360\\li720}"
    "\\listid200}}\r\n"
    "{\\*\\listoverridetable{\\listoverride\\listid100\\listoverridecount0\\ls1}"
    "{\\listoverride\\listid200\\listoverridecount0\\ls2}}\r\n"
    "\\pard\\plain \\ql\\li0\\ri0\\sb240\\sa120\\f0\\fs24 Zkou\\'9a\\'edme odpor: \\'9e\\'e1rovka, \\'e8\\'e1st "
    "\\'f8\\'edzen\\'ed\\par\r\n"
    "\\pard\\plain \\ql\\fi-360\\li720\\ri0\\ls1\\ilvl0\\f0\\fs24 {\\listtext\\pard\\plain\\f0\\fs24 1.\\tab}"
    "M\\'ec\\'f8en\\'ed nap\\'ect\\'ed\\par\r\n"
    "\\pard\\plain \\ql\\fi-360\\li720\\ri0\\ls1\\ilvl0\\f0\\fs24 {\\listtext\\pard\\plain\\f0\\fs24 2.\\tab}"
    "P\\'f8\\'edkon {\\f1\\'a3} 5 W\\par\r\n"
    "\\pard\\plain \\ql\\fi-360\\li720\\ri0\\ls2\\ilvl0\\f2\\fs24 {\\listtext\\pard\\plain\\f1\\fs24\\'b7\\tab}"
    "Cr\\'e8me {\\f1\\u61527\\'57}\\par\r\n"
    "\\pard\\plain \\ql\\li0\\ri1440\\tx720\\tqr\\tx5760\\f2\\fs20 Cena\\tab x{\\super 2}\\tab end\\par\r\n"
    "}\r\n";

// Word's outline: numbers of three levels, the third showing the outer
// levels' numbers, two levels of bullets of their own (one in Wingdings),
// a list whose level is a bullet labelled "1." by its writer, and a level
// that goes on across its outer items, showing their numbers.
const char* const kOutline =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}{\\f2\\fcharset2 Wingdings;}}"
    "{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
    "{\\listlevel\\levelnfc4{\\leveltext\\'04\\'00.\\'01);}{\\levelnumbers\\'01\\'03;}}"
    "{\\listlevel\\levelnfc2\\levelstartat3{\\leveltext\\'06\\'00.\\'01.\\'02;}{\\levelnumbers\\'01\\'03\\'05;}}"
    "{\\listlevel\\levelnfc23{\\leveltext\\'01\\u9702 ?;}{\\levelnumbers;}}"
    "{\\listlevel\\levelnfc23\\f2{\\leveltext\\'01\\u-3929 ?;}{\\levelnumbers;}}\\listid1}"
    "{\\list{\\listlevel\\levelnfc23\\f1{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}}\\listid2}"
    "{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}{\\listlevel\\levelnfc4"
    "\\levelnorestart1{\\leveltext\\'04\\'00.\\'01);}{\\levelnumbers\\'01\\'03;}}\\listid3}}"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}"
    "{\\listoverride\\listid3\\ls3}}"
    "\\pard\\ls1\\ilvl0\\f0 One\\par\\pard\\ls1\\ilvl1 OneA\\par\\pard\\ls1\\ilvl1 OneB\\par"
    "\\pard\\ls1\\ilvl2 Deep\\par\\pard\\ls1\\ilvl2 Deeper\\par\\pard\\ls1\\ilvl3 Circle\\par"
    "\\pard\\ls1\\ilvl4 Square\\par\\pard\\ls1\\ilvl0 Two\\par\\pard\\ls1\\ilvl1 TwoA\\par"
    "\\pard\\ls2{\\listtext 1.\\tab}Dot\\par\\pard\\ls2{\\listtext 2.\\tab}Dot\\par"
    "\\pard\\ls3\\ilvl0 Part\\par\\pard\\ls3\\ilvl1 PartA\\par\\pard\\ls3\\ilvl0 Part\\par\\pard\\ls3\\ilvl1 PartB\\par}";

// What a reader sees of a text document, to compare two readers: the
// characters without white space, compatibility forms folded (µ and μ),
// list labels before their paragraphs, ^ before superscript and _ before
// subscript characters.
std::string Shown(const QTextDocument& doc) {
    QString out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.textList())
            out += ListLabel(block).isEmpty() ? QString(QChar(0x2022)) : ListLabel(block);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const auto v = f.charFormat().verticalAlignment();
            for (QChar c : f.text()) {
                if (c.isSpace()) continue;
                if (v == QTextCharFormat::AlignSuperScript) out += '^';
                if (v == QTextCharFormat::AlignSubScript) out += '_';
                out += c;
            }
        }
    }
    return out.normalized(QString::NormalizationForm_KC).toStdString();
}

// The HTML that unrtf (Debian's unrtf) makes of an RTF file.
std::string Unrtf(const std::filesystem::path& file) {
    const std::string command = "unrtf --html '" + file.string() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "(unrtf did not start)";
    std::string html;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) html.append(buf, n);
    ::pclose(pipe);
    return html;
}

const Paragraph& P(const Document& d, size_t i) { return d.paragraphs.at(i); }

}  // namespace

TEST(RtfRead, WordProcessorDocument) {
    const Document d = Read(kWordPad);
    ASSERT_EQ(d.paragraphs.size(), 6u);
    EXPECT_EQ(P(d, 0).Text(), "Testing a transistor");
    EXPECT_EQ(P(d, 0).format.align, Align::Center);
    EXPECT_TRUE(P(d, 0).runs[0].format.bold);
    EXPECT_EQ(P(d, 0).runs[0].format.font, "Arial");
    EXPECT_EQ(P(d, 0).runs[0].format.halfPoints, 32);

    EXPECT_EQ(P(d, 1).Text(), "Measure the base first: tensão, € 10.");
    EXPECT_EQ(P(d, 1).format.align, Align::Left);
    ASSERT_EQ(P(d, 1).runs.size(), 3u);
    EXPECT_EQ(P(d, 1).runs[0].format.font, "Calibri");
    EXPECT_FALSE(P(d, 1).runs[0].format.color);
    EXPECT_EQ(P(d, 1).runs[1].text, "base");
    EXPECT_EQ(P(d, 1).runs[1].format.color, 0xFF0000u);
    EXPECT_FALSE(P(d, 1).runs[1].format.bold);

    EXPECT_EQ(P(d, 2).format.leftTwips, 720);
    EXPECT_EQ(P(d, 2).format.rightTwips, 360);
    EXPECT_EQ(P(d, 2).format.firstTwips, -360);
    EXPECT_TRUE(P(d, 2).runs[0].format.italic);
    EXPECT_FALSE(P(d, 2).runs[1].format.italic);
    EXPECT_EQ(P(d, 2).runs[2].text, "underlined");
    EXPECT_EQ(P(d, 2).runs[2].format.underline, Underline::Single);
    EXPECT_EQ(P(d, 2).format.list, ListKind::None);

    EXPECT_EQ(P(d, 3).Text(), "One");  // the bullet's own text is not content
    EXPECT_EQ(P(d, 3).format.list, ListKind::Bullet);
    EXPECT_EQ(P(d, 4).Text(), "Two");
    EXPECT_EQ(P(d, 4).format.list, ListKind::Bullet);
    EXPECT_EQ(P(d, 5).Text(), "Blue\tend\u2028next");
    EXPECT_EQ(P(d, 5).format.list, ListKind::None);
    EXPECT_EQ(P(d, 5).runs[0].format.color, 0x004DBBu);
}

// Word and LibreOffice write lists through the list table, \u with \uc, and
// pictures, fields and their own destinations that are no text.
TEST(RtfRead, ListsUnicodeAndSkippedDestinations) {
    const std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman{\\*\\falt Times};}}"
        "{\\*\\listtable{\\list{\\listlevel{\\leveltext \\'01\\u-3913 ?;}}}"
        "{\\list{\\listlevel\\levelnfc0{\\leveltext \\'02\\'00.;}{\\levelnumbers\\'01;}}"
        "{\\listlevel\\levelnfc23{\\leveltext \\'01\\u-3913 ?;}}\\listid7}}"
        "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls2}}"
        "{\\info{\\title Secret title}{\\author Someone}}"
        "{\\header header text\\par}"
        "{\\*\\unknowndest hidden words}"
        "\\pard\\plain {\\listtext\\'b7\\tab}\\ls1\\ilvl0 Item\\par"
        "\\pard\\plain\\uc2 A\\u8364\\'80\\'80B{\\uc0\\u233}C\\uc1\\u-10179?\\u-8704?D\\par"
        "\\pard{\\pict\\pngblip\\picw10 89504e47}{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt shown}}"
        "\\pard\\plain x\\bin4 {}\\\\y\\par"
        "\\pard\\plain\\ls2 Step\\par"  // no label: the list table says it counts
        "}";
    const Document d = Read(rtf);
    ASSERT_EQ(d.paragraphs.size(), 4u) << d.PlainText();
    EXPECT_EQ(P(d, 0).Text(), "Item");
    EXPECT_EQ(P(d, 0).format.list, ListKind::Bullet);
    EXPECT_EQ(P(d, 0).runs[0].format.font, "Times New Roman");
    EXPECT_EQ(P(d, 1).Text(), "A€BéC\U0001F600D");
    EXPECT_EQ(P(d, 2).Text(), "shownxy");  // \bin4 swallows "{}\\" whatever they look like
    EXPECT_EQ(P(d, 2).format.list, ListKind::None);
    EXPECT_EQ(P(d, 3).Text(), "Step");
    EXPECT_EQ(P(d, 3).format.list, ListKind::Number);

    // Read piece by piece, a few bytes at a time, the same.
    size_t at = 0, piece = 0;
    const ByteSource pieces = [&](char* buffer, size_t size) {
        const size_t n = std::min({size, rtf.size() - at, 1 + ++piece % 7});
        std::copy_n(rtf.data() + at, n, buffer);
        at += n;
        return n;
    };
    Document streamed;
    const Document rest = Read(pieces, [&](Paragraph&& p) { streamed.paragraphs.push_back(std::move(p)); });
    EXPECT_TRUE(rest.paragraphs.empty());
    EXPECT_EQ(Dump(streamed), Dump(d));
}

// Each font's text in its own code page, the Symbol font as the characters
// it shows, lists, spacing, tab stops and super- and subscript as WordPad
// and Word write them; all of it survives our writer.
TEST(RtfRead, CodePagesSymbolsListsSpacingAndTabStops) {
    const Document ru = Read(kWordPad1251);
    ASSERT_EQ(ru.paragraphs.size(), 4u) << ru.PlainText();
    EXPECT_EQ(P(ru, 0).Text(), "Проверка: R = 10 kΩ, C = 47 µF ± 5%, 25°C");
    ASSERT_EQ(P(ru, 0).runs.size(), 1u);  // Symbol text shows in the document's font
    EXPECT_EQ(P(ru, 0).runs[0].format.font, "Calibri");
    EXPECT_EQ(P(ru, 0).format.spaceAfterTwips, 200);
    EXPECT_EQ(P(ru, 1).Text(), "Первый");
    EXPECT_EQ(P(ru, 1).format.list, ListKind::Number);
    EXPECT_EQ(P(ru, 1).format.leftTwips, 720);
    EXPECT_EQ(P(ru, 2).Text(), "Второй");
    EXPECT_EQ(P(ru, 2).format.list, ListKind::Number);
    EXPECT_EQ(P(ru, 3).format.list, ListKind::None);
    EXPECT_EQ(P(ru, 3).format.tabStops, (std::vector<TabStop>{{1440}, {2880}}));
    EXPECT_EQ(P(ru, 3).Text(), "U\tI\tP = I2R, H2O");
    ASSERT_EQ(P(ru, 3).runs.size(), 5u);
    EXPECT_EQ(P(ru, 3).runs[1].text, "2");
    EXPECT_EQ(P(ru, 3).runs[1].format.script, Script::Super);
    EXPECT_EQ(P(ru, 3).runs[2].format.script, Script::Normal);
    EXPECT_EQ(P(ru, 3).runs[3].format.script, Script::Sub);

    const Document cz = Read(kWord1250);
    ASSERT_EQ(cz.paragraphs.size(), 5u) << cz.PlainText();
    EXPECT_EQ(P(cz, 0).Text(), "Zkoušíme odpor: žárovka, část řízení");
    EXPECT_EQ(P(cz, 0).runs[0].format.font, "Times New Roman CE");
    EXPECT_EQ(P(cz, 0).format.spaceBeforeTwips, 240);
    EXPECT_EQ(P(cz, 0).format.spaceAfterTwips, 120);
    EXPECT_EQ(P(cz, 0).format.list, ListKind::None);
    EXPECT_EQ(P(cz, 1).Text(), "Měření napětí");
    EXPECT_EQ(P(cz, 1).format.list, ListKind::Number);
    EXPECT_EQ(P(cz, 2).Text(), "Příkon ≤ 5 W");
    EXPECT_EQ(P(cz, 2).format.list, ListKind::Number);
    EXPECT_EQ(P(cz, 3).Text(), "Crème Ω");  // the font's \fcharset0 is Western whatever \ansicpg says
    EXPECT_EQ(P(cz, 3).format.list, ListKind::Bullet);
    EXPECT_EQ(P(cz, 4).format.rightTwips, 1440);
    EXPECT_EQ(P(cz, 4).format.tabStops, (std::vector<TabStop>{{720}, {5760, TabKind::Right}}));
    EXPECT_EQ(P(cz, 4).runs[0].format.halfPoints, 20);

    // Written back: 7-bit RTF that declares what it writes; read again, the same.
    for (const Document* d : {&ru, &cz}) {
        const std::string text = Write(*d);
        for (unsigned char ch : text) ASSERT_LT(ch, 0x80);
        EXPECT_NE(text.find("\\ansicpg1252"), std::string::npos);
        EXPECT_EQ(Dump(Read(text)), Dump(*d));
    }
}

// An independent reader shows the same characters, lists, super- and
// subscript as we do, for the files word processors write and for ours.
TEST(RtfRead, AnIndependentReaderAgrees) {
    if (std::system("command -v unrtf >/dev/null 2>&1") != 0)
        FAIL() << "unrtf is missing: scripts/install-deps.sh installs it";
    platform::testing::TempDir dir;
    const std::pair<const char*, const char*> corpus[] = {
        {"wordpad1252.rtf", kWordPad}, {"wordpad1251.rtf", kWordPad1251}, {"word1250.rtf", kWord1250}};
    for (const auto& [name, bytes] : corpus) {
        const Document d = Read(bytes);
        for (const std::string& file : {std::string(bytes), Write(d)}) {
            QTextDocument theirs, ours;
            theirs.setHtml(QString::fromStdString(Unrtf(dir.Write(name, file))));
            ToTextDocument(d, ours);
            EXPECT_EQ(Shown(ours), Shown(theirs)) << name << (file == bytes ? "" : " as we write it");
        }
    }
}

// LibreOffice reads what we save as our editor shows it: the same words
// (the Symbol face's as that face draws them), list labels, levels and
// bullets, each character's font and the fonts of its East Asian and
// right-to-left text, and the kind of its underline. The files are what
// word processors write, and the cases where other readers used to differ.
TEST(RtfWrite, LibreOfficeReadsWhatWeSaveAsWeShowIt) {
    if (!platform::testing::HasLibreOffice())
        FAIL() << "LibreOffice is missing: scripts/install-deps.sh installs libreoffice-writer-nogui";
    std::string underlines = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 ";
    for (const char* word : {"ul", "uld", "uldash", "uldashd", "uldashdd", "ulwave", "ulthd", "ulldash", "ululdbwave"})
        underlines += std::string("{\\") + word + " " + word + "} ";
    const std::pair<const char*, std::string> corpus[] = {
        {"wordpad1252", kWordPad},
        {"wordpad1251", kWordPad1251},
        {"word1250", kWord1250},
        {"outline", kOutline},
        {"underlines", underlines + "\\par}"},
        {"symbols",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f3\\fcharset2 Symbol;}}\\f0 Angle "
         "{\\field{\\*\\fldinst SYMBOL 97 \\\\f \"Symbol\" \\\\s 12}{\\fldrslt\\f3\\fs24}} and "
         "{\\field{\\*\\fldinst SYMBOL 177 \\\\f \"Symbol\"}{\\fldrslt {\\f3 \\'b1}}}5, Lab"
         "{\\field{\\*\\fldinst SYMBOL 71 \\\\f \"Symbol\"}{\\fldrslt }}Value "
         "{\\field{\\*\\fldinst SYMBOL 8364 \\\\u}{\\fldrslt }} {\\field{\\*\\fldinst SYMBOL 210 \\\\f \"Symbol\"}"
         "{\\fldrslt {\\f3 \\u210\\'d2}}}\\par}"},
        {"scripts",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fnil\\fcharset134 SimSun;}"
         "{\\f2\\fnil\\fcharset177 Narkisim;}{\\f3\\fnil\\fcharset128 MS Mincho;}}\\f0 A {\\dbch\\af1\\f1 \\u26085?\\u26412?} "
         "B {\\rtlch\\af2 \\u1513?\\u1500?} {\\rtlch\\af2\\ltrch\\dbch\\af3\\loch Mixed \\u26085?} {\\rtlch\\f2 \\u1488?} "
         "{\\f2 \\u1489?} {\\f3 \\u12354?}\\par}"},
        {"nameless", "{\\rtf1\\mac\\ansicpg10000 hello world}"},
    };
    platform::testing::TempDir dir;
    std::vector<std::filesystem::path> files;
    std::map<std::string, Document> ours;
    for (const auto& [name, source] : corpus) {
        ours[name] = Read(source);
        files.push_back(dir.Write(std::string(name) + ".rtf", Write(ours[name])));
    }
    const auto theirs = platform::testing::ReadWithLibreOffice(dir.Path(), files);
    // Text without white space; its text export writes each level's own
    // bullet where the list has another (its flat document has the right one).
    auto noSpace = [](const std::string& s) {
        QString out;
        for (QChar c : QString::fromStdString(s))
            if (!c.isSpace()) out += c == QChar(0x25E6) || c == QChar(0x25AA) ? QChar(0x2022) : c;
        return out.normalized(QString::NormalizationForm_KC).toStdString();
    };
    // It takes the names Windows 3.1 gave a font's other character sets
    // ("Times New Roman CE") as the font's own.
    auto officeName = [](std::string font) {
        for (const char* set : {" CE", " Cyr", " Greek", " Tur", " Baltic"})
            if (font.size() > std::strlen(set) && font.compare(font.size() - std::strlen(set), std::string::npos, set) == 0)
                font.erase(font.size() - std::strlen(set));
        return font;
    };
    auto characters = [](const std::string& s) { return QString::fromStdString(s).toUcs4(); };
    static const std::map<Underline, std::string> kUnderlineStyles = {
        {Underline::None, ""},           {Underline::Single, "solid"},     {Underline::Dotted, "dotted"},
        {Underline::Dash, "dash"},       {Underline::DashDot, "dot-dash"}, {Underline::DashDotDot, "dot-dot-dash"},
        {Underline::Wave, "wave"}};
    for (const auto& [name, source] : corpus) {
        const std::string file = std::string(name) + ".rtf";
        ASSERT_TRUE(theirs.count(file)) << file << " not converted";
        const platform::testing::OfficeDocument& office = theirs.at(file);
        const Document& d = ours[name];
        ASSERT_EQ(office.paragraphs.size(), d.paragraphs.size()) << file;
        QTextDocument shown;
        ToTextDocument(d, shown);
        std::string labelled, problems;
        QTextBlock block = shown.begin();
        for (size_t i = 0; i < d.paragraphs.size(); ++i, block = block.next()) {
            const Paragraph& p = d.paragraphs[i];
            const platform::testing::OfficeParagraph& o = office.paragraphs[i];
            // The words, a symbol face's as it draws them.
            std::string text;
            for (const platform::testing::OfficeSpan& span : o.spans)
                for (char32_t c : characters(span.text)) platform::AppendUtf8(text, SymbolFaceCharacter(span.properties.font, c));
            if (text != p.Text()) problems += "paragraph " + std::to_string(i) + ": [" + text + "] for [" + p.Text() + "]\n";
            // The labels, every bullet "•" in the text export.
            const std::string label = p.format.list == ListKind::Bullet ? "•" : ListLabel(block).toStdString();
            labelled += label + noSpace(o.Text());
            if (p.format.list == ListKind::Bullet && o.bullet != p.format.bullet)
                problems += "paragraph " + std::to_string(i) + ": bullet " + o.bullet + " for " + p.format.bullet + "\n";
            // (It reads the last paragraph of a document at the outermost level.)
            if (p.format.list != ListKind::None && o.level != p.format.listLevel && i + 1 < d.paragraphs.size())
                problems += "paragraph " + std::to_string(i) + ": level " + std::to_string(o.level) + "\n";
            // Each character's fonts and underline.
            std::vector<const CharFormat*> formats;
            for (const rtf::Run& r : p.runs)
                for (size_t n = characters(r.text).size(); n > 0; --n) formats.push_back(&r.format);
            size_t at = 0;
            for (const platform::testing::OfficeSpan& span : o.spans) {
                bool differs = false;
                for (char32_t ch : characters(span.text)) {
                    if (at == formats.size()) break;
                    const CharFormat& c = *formats[at++];
                    const platform::testing::OfficeTextProperties& props = span.properties;
                    const std::string font = officeName(c.font.empty() ? kDefaultFontName : c.font);
                    const std::string underline = props.underline == "none" ? "" : props.underline;
                    // Kana, Han and Hebrew show in the font it keeps for their
                    // script: the one the run names for it, else the run's own.
                    const bool eastAsian = ch >= 0x3040 && ch <= 0x9FFF, hebrew = ch >= 0x0590 && ch <= 0x05FF;
                    differs = differs || (c.symbolField.empty() && props.font != font) ||
                              (!c.eastAsian.name.empty() && props.asian != c.eastAsian.name) ||
                              (!c.complex.name.empty() && props.complex != c.complex.name) ||
                              (eastAsian && c.eastAsian.name.empty() && props.asian != font) ||
                              (hebrew && c.complex.name.empty() && props.complex != font) ||
                              underline != kUnderlineStyles.at(c.underline);
                }
                if (differs)
                    problems += "paragraph " + std::to_string(i) + " [" + span.text + "]: " + span.properties.font + "/" +
                                span.properties.asian + "/" + span.properties.complex + "/" + span.properties.underline + "\n";
            }
        }
        EXPECT_EQ(problems, "") << file;
        EXPECT_EQ(noSpace(office.plainText), labelled) << file;
    }
}

TEST(RtfRead, TablesBecomeTabSeparatedLines) {
    const Document d = Read(
        "{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl BC547\\cell NPN\\cell\\row"
        "\\intbl BC557\\cell PNP\\cell\\row\\pard After\\par}");
    EXPECT_EQ(d.PlainText(), "BC547\tNPN\t\nBC557\tPNP\t\nAfter");
}

// Word's formats beyond the common ones: every underline kind reads as
// underline (the nearest kind the editor draws; \ulc is a colour, not an
// underline), the fonts it names for East Asian and right-to-left text are
// the runs' own beside their font, hidden text ends where \v0 says, and a
// destination word in the middle of a group is no destination.
TEST(RtfRead, UnderlineKindsAssociatedFontsHiddenTextAndStrayDestinations) {
    const std::pair<const char*, Underline> kinds[] = {
        {"ul", Underline::Single},           {"uld", Underline::Dotted},       {"uldash", Underline::Dash},
        {"uldashd", Underline::DashDot},     {"uldashdd", Underline::DashDotDot}, {"uldb", Underline::Single},
        {"ulhwave", Underline::Wave},        {"ulldash", Underline::Dash},     {"ulth", Underline::Single},
        {"ulthd", Underline::Dotted},        {"ulthdash", Underline::Dash},    {"ulthdashd", Underline::DashDot},
        {"ulthdashdd", Underline::DashDotDot}, {"ulthldash", Underline::Dash}, {"ululdbwave", Underline::Wave},
        {"ulw", Underline::Single},          {"ulwave", Underline::Wave}};
    std::string rtf = "{\\rtf1 ";
    for (const auto& [word, kind] : kinds) rtf += std::string("{\\") + word + " " + word + "}";
    const Document d = Read(rtf + "{\\ulc2 plain}{\\ul a\\ulnone b}{\\ulwave c\\ulwave0 d}\\par}");
    ASSERT_EQ(d.paragraphs.size(), 1u);
    std::map<std::string, Underline> read;
    for (const rtf::Run& r : d.paragraphs[0].runs) read[r.text] = r.format.underline;
    for (const auto& [word, kind] : kinds) EXPECT_EQ(read[word], kind) << word;
    const std::map<std::string, Underline> ended = {
        {"plain", Underline::None}, {"a", Underline::Single}, {"b", Underline::None}, {"c", Underline::Wave},
        {"d", Underline::None}};
    for (const auto& [text, kind] : ended) EXPECT_EQ(read.at(text), kind) << text;

    // As Word writes Chinese and Hebrew: a font for each beside the run's.
    const Document fonts = Read(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fnil\\fcharset134 SimSun;}"
        "{\\f2\\fnil\\fcharset177 Narkisim;}}\\f0 A {\\dbch\\af1 \\u26085?\\u26412?} B "
        "{\\rtlch\\fcs1 \\af2 \\ltrch\\fcs0 \\f0\\loch\\af0\\hich\\af0\\dbch\\af1 C}{\\rtlch\\af2 \\u1513?}"
        "{\\rtlch\\af0\\ltrch\\dbch\\af0 same}\\par}");
    ASSERT_EQ(fonts.paragraphs.size(), 1u);
    const std::vector<rtf::Run>& runs = fonts.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 6u) << Dump(fonts);
    EXPECT_EQ(runs[1].text, "日本");
    EXPECT_EQ(runs[1].format.font, "Times New Roman");
    EXPECT_EQ(runs[1].format.eastAsian, (AssociatedFont{"SimSun", 134}));
    EXPECT_EQ(runs[2].format.eastAsian, AssociatedFont{});
    EXPECT_EQ(runs[3].format.eastAsian, (AssociatedFont{"SimSun", 134}));
    EXPECT_EQ(runs[3].format.complex, (AssociatedFont{"Narkisim", 177}));
    EXPECT_EQ(runs[3].format.direction, Direction::LeftToRight);
    EXPECT_EQ(runs[4].text, "ש");
    EXPECT_EQ(runs[4].format.complex, (AssociatedFont{"Narkisim", 177}));
    EXPECT_EQ(runs[4].format.direction, Direction::RightToLeft);
    EXPECT_EQ(runs[5].format.complex, AssociatedFont{});  // the run's own font
    EXPECT_EQ(runs[5].format.eastAsian, AssociatedFont{});
    // Written, each is read back the same.
    EXPECT_EQ(Dump(Read(Write(fonts))), Dump(fonts));

    const Document hidden = Read("{\\rtf1 a\\v b\\v0 c{\\v d}e\\par}");
    ASSERT_EQ(hidden.paragraphs.at(0).runs.size(), 5u);
    EXPECT_TRUE(hidden.paragraphs[0].runs[1].format.hidden);
    EXPECT_FALSE(hidden.paragraphs[0].runs[2].format.hidden);
    EXPECT_TRUE(hidden.paragraphs[0].runs[3].format.hidden);
    EXPECT_FALSE(hidden.paragraphs[0].runs[4].format.hidden);

    EXPECT_EQ(Read("{\\rtf1 {Hello \\fonttbl world}\\par After\\par}").PlainText(), "Hello world\nAfter");
}

// Untrusted input: every limit gives a document or a clean error.
TEST(RtfRead, MalformedInputIsBoundedAndNeverReadsPastTheEnd) {
    EXPECT_THROW(Read("plain text"), RtfError);
    EXPECT_THROW(Read(""), RtfError);
    EXPECT_TRUE(IsRtf("  \r\n{\\rtf1}"));
    EXPECT_EQ(Read("  \r\n{\\rtf1 x}").PlainText(), "x");  // the blanks before it are no text

    std::string deep = "{\\rtf1 ";
    for (int i = 0; i < kMaxDepth - 1; ++i) deep += "{";
    deep += "x";
    EXPECT_EQ(Read(deep).PlainText(), "x");  // unclosed groups end with the input
    // Past the bound the groups are read as one: their text goes on, and a
    // destination they open or a format they set ends with them, however
    // many of them set one.
    const std::string open(3000, '{'), close(3000, '}');
    const Document flat = Read("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 " + open + "a{\\*\\x hidden}b{\\fonttbl{\\f1 X;}}c" +
                               "{\\b d}e" + close + "f\\par}");
    EXPECT_EQ(flat.PlainText(), "abcdef");
    ASSERT_EQ(flat.paragraphs.at(0).runs.size(), 3u);
    EXPECT_EQ(flat.paragraphs[0].runs[1].text, "d");
    EXPECT_TRUE(flat.paragraphs[0].runs[1].format.bold);
    EXPECT_EQ(flat.paragraphs[0].runs[2].text, "ef");
    EXPECT_FALSE(flat.paragraphs[0].runs[2].format.bold);
    std::string italics;
    for (size_t i = 0; i < kMaxDeepStates + 10; ++i) italics += "{\\i\\fs" + std::to_string(i % 50 + 10) + " ";
    // Past the states kept (memory stays bounded), a format set holds until
    // the nearest group whose state was kept ends.
    const Document many = Read("{\\rtf1 " + std::string(290, '{') + "{\\b bold} after" + italics + "x{\\b z}w" +
                               std::string(kMaxDeepStates + 10, '}') + "y\\par}");
    EXPECT_EQ(many.PlainText(), "bold afterxzwy");
    ASSERT_EQ(many.paragraphs.at(0).runs.size(), 5u);
    EXPECT_EQ(many.paragraphs[0].runs[3].text, "zw");
    EXPECT_TRUE(many.paragraphs[0].runs[3].format.bold);
    EXPECT_FALSE(many.paragraphs[0].runs[1].format.bold);  // " after"
    EXPECT_TRUE(many.paragraphs[0].runs[2].format.italic);
    EXPECT_EQ(many.paragraphs[0].runs[4].format, many.paragraphs[0].runs[1].format);  // "y" as " after"

    // \bin longer than the rest of the input, negative or missing.
    EXPECT_EQ(Read("{\\rtf1 a\\bin999999999 bcd").PlainText(), "a");
    EXPECT_EQ(Read("{\\rtf1 a\\bin-5 b\\bin c}").PlainText(), "abc");
    // \'h cut at the end, a lone backslash, extra closing braces.
    EXPECT_EQ(Read("{\\rtf1 a\\'4").PlainText(), "a");
    EXPECT_EQ(Read("{\\rtf1 a\\'").PlainText(), "a");
    EXPECT_EQ(Read("{\\rtf1 a\\").PlainText(), "a");
    EXPECT_EQ(Read("{\\rtf1 a}}}b").PlainText(), "a");  // nothing after the document's end
    // Huge parameters are clamped, never overflow.
    const Document big = Read("{\\rtf1\\fs99999999999999999999\\li-99999999999999 x\\u99999999999 y\\uc99999999 z}");
    EXPECT_EQ(big.paragraphs[0].runs[0].format.halfPoints, 3276);
    EXPECT_EQ(big.paragraphs[0].format.leftTwips, -31680);
    // A bare \fs is the default 12 points.
    const Document bare = Read("{\\rtf1\\fs40 big\\fs plain}");
    EXPECT_EQ(bare.paragraphs[0].runs.at(1).format.halfPoints, 24);

    // Font and colour tables stop growing at their limits.
    std::string fonts = "{\\rtf1{\\fonttbl";
    for (int i = 0; i < kMaxFonts + 10; ++i) fonts += "{\\f" + std::to_string(i) + " F" + std::to_string(i) + ";}";
    fonts += "}\\f5 a\\f" + std::to_string(kMaxFonts + 5) + " b}";
    const Document f = Read(fonts);
    EXPECT_EQ(f.paragraphs[0].runs[0].format.font, "F5");
    EXPECT_EQ(f.paragraphs[0].runs[1].format.font, "F0");  // unknown: the default font
    std::string colors = "{\\rtf1{\\colortbl;";
    for (int i = 0; i < kMaxColors + 10; ++i) colors += "\\red1\\green2\\blue3;";
    colors += "}\\cf2 a\\cf" + std::to_string(kMaxColors + 5) + " b}";
    const Document c = Read(colors);
    EXPECT_EQ(c.paragraphs[0].runs[0].format.color, 0x010203u);
    EXPECT_FALSE(c.paragraphs[0].runs[1].format.color);

    // List label texts: a level text longer or shorter than its length
    // byte says, numbers placed outside it or on text, a \pn text past its
    // bound, a lone surrogate half.
    auto label = [](const std::string& levelText) {
        const Document d = Read("{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0" + levelText +
                                "}\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\pard\\ls1 x\\par}");
        return NumberLabel(d.paragraphs.at(0).format, d.paragraphs[0].format.listStart);
    };
    EXPECT_EQ(label("{\\leveltext\\'c8(\\'00);}{\\levelnumbers\\'02;}"), "(1)");
    EXPECT_EQ(label("{\\leveltext\\'01\\'00.;}{\\levelnumbers\\'01;}"), "1");
    EXPECT_EQ(label("{\\leveltext\\'03(\\'00);}{\\levelnumbers\\'63\\'01;}"), "1.");
    const Document pn = Read("{\\rtf1\\pard{\\*\\pn\\pnlvlbody\\pndec{\\pntxtb\\u-10240?}{\\pntxta " +
                             std::string(100, ')') + "}}x\\par}");
    EXPECT_EQ(NumberLabel(pn.paragraphs.at(0).format, 1), "1" + std::string(32, ')'));
    // A label's number past nine digits is no number of a list.
    const Document huge = Read("{\\rtf1{\\pntext 9999999999.\\tab}{\\*\\pn\\pnlvlbody\\pndec}x\\par"
                               "{\\pntext 99999999999999999999999.\\tab}y\\par}");
    EXPECT_EQ(huge.PlainText(), "x\ny");
    EXPECT_EQ(huge.paragraphs[0].format.listStart, 1);
}

TEST(RtfWrite, WrittenDocumentsReadBackTheSame) {
    Document d;
    CharFormat plain;
    plain.font = "Arial";
    plain.halfPoints = 20;
    CharFormat red = plain;
    red.color = 0xC00000;
    red.bold = true;
    CharFormat odd = plain;
    odd.font = "Times New Roman";
    odd.italic = true;
    odd.underline = Underline::Single;
    odd.halfPoints = 31;
    CharFormat power = plain;
    power.script = Script::Super;
    CharFormat index = plain;
    index.script = Script::Sub;
    CharFormat hidden = odd;
    hidden.hidden = true;
    hidden.underline = Underline::DashDotDot;
    CharFormat rightToLeft = plain;
    rightToLeft.direction = Direction::RightToLeft;
    CharFormat symbol = plain;
    symbol.symbolField = "SYMBOL 177 \\f \"Symbol\" \\s 10";
    auto para = [](Align a, int first, int left, int right, ListKind list, int before, int after,
                   std::vector<TabStop> tabs, int listId = 0) {
        ParaFormat f;
        f.align = a;
        f.firstTwips = first;
        f.leftTwips = left;
        f.rightTwips = right;
        f.list = list;
        f.spaceBeforeTwips = before;
        f.spaceAfterTwips = after;
        f.tabStops = std::move(tabs);
        f.listId = listId;
        return f;
    };
    // Lists labelled "(c);", "§ 7" and "iii": text around the number that the
    // list table's label text must escape or count.
    auto labelled = [&](NumberStyle style, int start, const char* before, const char* after, int listId) {
        ParaFormat f = para(Align::Left, -360, 720, 0, ListKind::Number, 0, 0, {}, listId);
        f.numbering = style;
        f.listStart = start;
        f.numberPrefix = before;
        f.numberSuffix = after;
        return f;
    };
    d.paragraphs.push_back({para(Align::Center, 0, 0, 0, ListKind::None, 0, 0, {}), {{"Title {with} \\braces\\", red}}});
    d.paragraphs.push_back({para(Align::Left, -240, 1200, 600, ListKind::None, 120, 60,
                                 {{720}, {2880, TabKind::Decimal, TabLeader::Dots}}),
                            {{"tensão € 5\t10\u2028next ", plain}, {"日本 \U0001F600", odd}}});
    d.paragraphs.push_back({para(Align::Right, 0, 0, 0, ListKind::Bullet, 0, 0, {}, 1), {{"bullet", plain}}});
    d.paragraphs.push_back({para(Align::Left, -360, 720, 0, ListKind::Number, 0, 0, {}, 2), {{"first", plain}}});
    d.paragraphs.push_back({para(Align::Left, -360, 720, 0, ListKind::Number, 0, 0, {}, 2),
                            {{"P = I", plain}, {"2", power}, {"R", plain}, {"1", index}}});
    d.paragraphs.push_back({labelled(NumberStyle::LowerLetter, 3, "(", ");", 3), {{"c", plain}}});
    d.paragraphs.push_back({labelled(NumberStyle::Decimal, 7, "\u00a7 ", "", 4), {{"seven", plain}}});
    d.paragraphs.push_back({labelled(NumberStyle::LowerRoman, 3, "", "", 5), {{"three", plain}}});
    ParaFormat hebrew = para(Align::Right, 0, 0, 0, ListKind::None, 0, 0, {});
    hebrew.direction = Direction::RightToLeft;
    d.paragraphs.push_back({hebrew, {{"שלום ", rightToLeft}, {"note", hidden}, {" 5", plain}, {"±", symbol}}});
    ParaFormat leftToRight = para(Align::Left, 0, 0, 0, ListKind::None, 0, 0, {});
    leftToRight.direction = Direction::LeftToRight;
    d.paragraphs.push_back({leftToRight, {{"\uFEFFBOM", plain}}});
    d.paragraphs.push_back({para(Align::Justify, 0, 0, 0, ListKind::None, 0, 0, {}), {}});
    // Lists the model does not tell apart (no list ids): a numbered one
    // and a lettered one right after it are two lists.
    d.paragraphs.push_back({labelled(NumberStyle::Decimal, 1, "", ".", 0), {{"one", plain}}});
    d.paragraphs.push_back({labelled(NumberStyle::LowerLetter, 1, "", ")", 0), {{"a", plain}}});
    Document expected = d;
    expected.paragraphs[d.paragraphs.size() - 2].format.listId = 6;
    expected.paragraphs[d.paragraphs.size() - 1].format.listId = 7;
    const std::string text = Write(d);
    for (unsigned char ch : text) ASSERT_LT(ch, 0x80) << "RTF is 7-bit text";
    const Document back = Read(text);
    ASSERT_EQ(back.paragraphs.size(), d.paragraphs.size()) << text;
    for (size_t i = 0; i < d.paragraphs.size(); ++i) {
        EXPECT_EQ(back.paragraphs[i].format, expected.paragraphs[i].format) << i;
        ASSERT_EQ(back.paragraphs[i].runs.size(), d.paragraphs[i].runs.size()) << i;
        for (size_t r = 0; r < d.paragraphs[i].runs.size(); ++r) {
            EXPECT_EQ(back.paragraphs[i].runs[r].text, d.paragraphs[i].runs[r].text);
            EXPECT_EQ(back.paragraphs[i].runs[r].format, d.paragraphs[i].runs[r].format) << i << " " << r;
        }
    }
    // So does a reader that takes \plain for nothing: each run sets its
    // formats in a group of its own.
    EXPECT_EQ(Dump(Read(text, Plain::Ignored)), Dump(back));
    EXPECT_EQ(text.find("\\plain"), std::string::npos);
    // A reader without list tables reads the same lists from the \pn groups.
    std::string older = text;
    older.erase(older.find("{\\*\\listtable"), older.find("\\viewkind") - older.find("{\\*\\listtable"));
    for (size_t at = older.find("\\ls"); at != std::string::npos; at = older.find("\\ls", at))
        older.erase(at, older.find("\\ilvl0", at) + 6 - at);
    const Document fromPn = Read(older);
    ASSERT_EQ(fromPn.paragraphs.size(), d.paragraphs.size()) << older;
    for (size_t i = 0; i < d.paragraphs.size(); ++i)
        EXPECT_EQ(fromPn.paragraphs[i].format, expected.paragraphs[i].format) << i;
}

// A SYMBOL field is written so that readers that show its result, and
// readers that show the character its instruction names and then its
// result, each show it once; its result is read as its font draws it,
// whether a byte or a \u. Every font of the table has a name.
TEST(RtfWrite, SymbolFieldsAndFontsAsOtherReadersShowThem) {
    const Document word = Read(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f3\\fnil\\fcharset2 Symbol;}}\\f0 R{\\field{\\*\\fldinst SYMBOL 210 "
        "\\\\f \"Symbol\"}{\\fldrslt {\\f3 \\u210\\'d2}}} {\\field{\\*\\fldinst SYMBOL 233 \\\\f \"Arial\"}{\\fldrslt }}\\par}");
    ASSERT_EQ(word.paragraphs.size(), 1u);
    EXPECT_EQ(word.PlainText(), "R® é");
    ASSERT_EQ(word.paragraphs[0].runs.size(), 4u) << Dump(word);
    EXPECT_EQ(word.paragraphs[0].runs[1].format.symbolField, "SYMBOL 210 \\f \"Symbol\"");
    EXPECT_EQ(word.paragraphs[0].runs[1].format.font, "Arial");  // the text's around it
    const std::string saved = Write(word);
    const std::string instruction = "{\\field{\\*\\fldinst SYMBOL 210 \\\\f \"Symbol\"}";
    EXPECT_NE(saved.find("{\\upr" + instruction + "{\\fldrslt \\'ae}}{\\*\\ud" + instruction + "{\\fldrslt }}}}"), std::string::npos)
        << saved;
    const Document again = Read(saved);
    EXPECT_EQ(Dump(again), Dump(word));
    // A reader without \upr reads its first part: the field with its result.
    std::string first = saved;
    for (size_t at = first.find("{\\*\\ud"); at != std::string::npos; at = first.find("{\\*\\ud"))
        first.erase(at, first.find("}}}", at) + 3 - at);
    for (size_t at = first.find("\\upr"); at != std::string::npos; at = first.find("\\upr")) first.erase(at, 4);
    EXPECT_EQ(Read(first).PlainText(), "R® é") << first;

    // Text typed before and after a field's character in the same run.
    Document typed;
    CharFormat field;
    field.font = "Times New Roman";
    field.bold = true;
    field.symbolField = "SYMBOL 97 \\f \"Symbol\" \\s 12";
    CharFormat arial;
    arial.font = "Arial";  // the document's first font, not the field's
    typed.paragraphs.push_back({ParaFormat{}, {{"x ", arial}, {"5α+α=", field}}});
    const Document typedBack = Read(Write(typed));
    EXPECT_EQ(typedBack.PlainText(), "x 5α+α=");
    ASSERT_EQ(typedBack.paragraphs.at(0).runs.size(), 6u) << Write(typed);
    EXPECT_EQ(typedBack.paragraphs[0].runs[2].format, field);
    EXPECT_EQ(typedBack.paragraphs[0].runs[1].format.symbolField, "");
    EXPECT_EQ(typedBack.paragraphs[0].runs[1].format.font, "Times New Roman");
    EXPECT_TRUE(typedBack.paragraphs[0].runs[3].format.bold);

    // A note without fonts (a Mac file) and an empty one: every font named.
    for (const Document& d : {Read("{\\rtf1\\mac\\ansicpg10000 hello world}"), Document{}}) {
        const std::string text = Write(d);
        EXPECT_NE(text.find("{\\fonttbl{\\f0\\fnil MS Sans Serif;}}"), std::string::npos) << text;
        EXPECT_EQ(Read(text).paragraphs.size(), d.paragraphs.size());
    }
}

// Lists come back with their levels: a label showing outer levels'
// numbers, a level's own bullet, and a level whose text is a bullet
// labelled as a number by its writer, which shows the bullet. So does a
// reader that takes lists from the \pn groups and their label texts only.
TEST(RtfWrite, ListsKeepTheirLevelsLabelsAndBullets) {
    const std::string shown =
        "1.One 1.a)OneA 1.b)OneB 1.b.iiiDeep 1.b.ivDeeper ◦Circle ▪Square 2.Two 2.a)TwoA •Dot •Dot 1.Part 1.a)PartA 2.Part "
        "2.b)PartB";
    auto labels = [](const Document& d) {
        QTextDocument doc;
        ToTextDocument(d, doc);
        std::string out;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            out += (out.empty() ? "" : " ") + ListLabel(b).toStdString() + b.text().toStdString();
        return out;
    };
    const Document d = Read(kOutline);
    EXPECT_EQ(labels(d), shown);
    EXPECT_EQ(P(d, 3).format.listLevel, 2);
    const std::string saved = Write(d);
    EXPECT_NE(saved.find("\\ls3\\ilvl2"), std::string::npos) << saved;
    const Document back = Read(saved);
    EXPECT_EQ(labels(back), shown) << saved;
    for (size_t i = 0; i < d.paragraphs.size(); ++i) EXPECT_EQ(P(back, i).format, P(d, i).format) << i;
    // Without the list table, from the labels of each paragraph.
    std::string labelsOnly = saved;
    labelsOnly.erase(labelsOnly.find("{\\*\\listtable"), labelsOnly.find("\\viewkind") - labelsOnly.find("{\\*\\listtable"));
    EXPECT_EQ(labels(Read(labelsOnly)), shown) << labelsOnly;

    // Without the list table and the labels the \pn groups still say all
    // but where a list goes on after another.
    Document outline = d;
    outline.paragraphs.resize(11);
    outline.paragraphs.erase(outline.paragraphs.begin() + 7, outline.paragraphs.begin() + 9);
    std::string older = Write(outline);
    older.erase(older.find("{\\*\\listtable"), older.find("\\viewkind") - older.find("{\\*\\listtable"));
    for (size_t at = older.find("{\\pntext"); at != std::string::npos; at = older.find("{\\pntext", at))
        older.erase(at, older.find('}', at) + 1 - at);
    EXPECT_EQ(labels(Read(older)), "1.One 1.a)OneA 1.b)OneB 1.b.iiiDeep 1.b.ivDeeper ◦Circle ▪Square •Dot •Dot") << older;
    // A label's own number is its last: the paragraphs after it count on from it.
    EXPECT_EQ(labels(Read("{\\rtf1\\pard{\\pntext 2.1.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxtb 2.}{\\pntxta .}}One\\par Two\\par}")),
              "2.1.One 2.2.Two");
}

TEST(RtfQt, FormatsSurviveTheTextDocument) {
    const Document d = Read(kWordPad);
    QTextDocument doc;
    ToTextDocument(d, doc);
    EXPECT_EQ(doc.blockCount(), 6);
    EXPECT_EQ(doc.toPlainText().toStdString().substr(0, 20), "Testing a transistor");
    // Lists with levels and bullets, underline kinds and associated fonts too.
    for (const std::string& other :
         {std::string(kOutline),
          std::string("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset134 SimSun;}{\\f2\\fcharset177 Narkisim;}}\\f0 "
                      "{\\uld a}{\\uldash b}{\\uldashd c}{\\uldashdd d}{\\ulwave e}{\\ul f}"
                      "{\\rtlch\\af2\\ltrch\\dbch\\af1 g}\\par}")}) {
        const Document formats = Read(other);
        QTextDocument shown;
        ToTextDocument(formats, shown);
        EXPECT_EQ(Dump(FromTextDocument(shown)), Dump(formats));
    }
    const Document back = FromTextDocument(doc);
    ASSERT_EQ(back.paragraphs.size(), d.paragraphs.size());
    for (size_t i = 0; i < d.paragraphs.size(); ++i) {
        EXPECT_EQ(back.paragraphs[i].format, d.paragraphs[i].format) << i;
        EXPECT_EQ(back.paragraphs[i].Text(), d.paragraphs[i].Text()) << i;
        ASSERT_EQ(back.paragraphs[i].runs.size(), d.paragraphs[i].runs.size()) << i;
        for (size_t r = 0; r < d.paragraphs[i].runs.size(); ++r)
            EXPECT_EQ(back.paragraphs[i].runs[r].format, d.paragraphs[i].runs[r].format) << i << " " << r;
    }
    // And once more through RTF text.
    QTextDocument again;
    ToTextDocument(Read(Write(back)), again);
    EXPECT_EQ(again.toPlainText(), doc.toPlainText());

    // Lists the toolkit made (pasted) are bullet lists of its bullets.
    QTextDocument pasted;
    QTextCursor cursor(&pasted);
    for (const QTextListFormat::Style style :
         {QTextListFormat::ListDisc, QTextListFormat::ListCircle, QTextListFormat::ListSquare}) {
        cursor.createList(style);
        cursor.insertText("item");
        cursor.insertBlock(QTextBlockFormat());
    }
    const Document fromPasted = FromTextDocument(pasted);
    ASSERT_GE(fromPasted.paragraphs.size(), 3u);
    QTextBlock block = pasted.begin();
    for (const char* bullet : {"\u2022", "\u25E6", "\u25AA"}) {
        const ParaFormat& f = fromPasted.paragraphs[static_cast<size_t>(block.blockNumber())].format;
        EXPECT_EQ(f.list, ListKind::Bullet) << bullet;
        EXPECT_EQ(f.bullet, bullet);
        EXPECT_EQ(ListLabel(block).toStdString(), bullet);
        block = block.next();
    }
}

TEST(RichFile, PlainTextByItsEncodingAndLineEnds) {
    EXPECT_EQ(ReadRichOrPlain("one\r\ntwo\rthree\nfour").PlainText(), "one\ntwo\nthree\nfour");
    EXPECT_EQ(ReadRichOrPlain("a\n").paragraphs.size(), 1u);
    EXPECT_EQ(ReadRichOrPlain("").paragraphs.size(), 1u);
    EXPECT_EQ(ReadRichOrPlain("\xEF\xBB\xBFtens\xC3\xA3o").PlainText(), "tensão");
    EXPECT_EQ(ReadRichOrPlain("tens\xE3o \x80").PlainText(), "tensão €");
    EXPECT_EQ(ReadRichOrPlain(std::string("\xFF\xFEt\0\xE3\0o\0", 8)).PlainText(), "tão");
    EXPECT_EQ(ReadRichOrPlain(std::string("\xFE\xFF\0t\0\xE3\0o", 8)).PlainText(), "tão");
    EXPECT_EQ(ReadRichOrPlain("{\\rtf1 rich\\par}").PlainText(), "rich");
    EXPECT_EQ(ReadRichOrPlain(std::string("{\\rtf1 ") + std::string(300, '{') + "deep").PlainText(), "deep");
}

// Each font is written with its character set and its name in that set's
// code page, as Word reads font tables; the symbol faces with set 2
// whatever the file they came from said.
TEST(RtfWrite, FontsKeepTheirCharacterSetsAndNamesInTheirCodePages) {
    auto run = [](const char* text, const char* font, int charset) {
        CharFormat f;
        f.font = font;
        f.charset = charset;
        return rtf::Run{text, f};
    };
    Document d;
    const char* const gothic = "ＭＳ Ｐゴシック";
    d.paragraphs.push_back({ParaFormat{},
                            {run("x", gothic, 128), run("お", gothic, 128), run("W", "Symbol", 0),
                             run("J", "Wingdings", -1), run("y", "МС", -1), run("Пé", "Calibri", 204),
                             run("a;b", "Odd;Name", 0)}});
    const std::string text = Write(d);
    for (const char* written : {"\\fcharset128 \\'82\\'6c\\'82\\'72 \\'82\\'6f\\'83\\'53\\'83\\'56\\'83\\'62"
                                "\\'83\\'4e;}",
                                "\\fcharset2 Symbol;}", "\\fcharset2 Wingdings;}", "\\fcharset204 \\'cc\\'d1;}",
                                "\\fcharset204 Calibri;}", "\\fcharset0 Odd\\'3bName;}",
                                // Text outside 1252 as \u, its fallback the byte of the font's code page.
                                "\\u12362\\'3f", "\\u1055\\'cf\\u233\\'3f"})
        EXPECT_NE(text.find(written), std::string::npos) << written << "\n" << text;
    const Document back = Read(text);
    ASSERT_EQ(back.paragraphs.size(), 1u);
    EXPECT_EQ(back.PlainText(), "xおΩJyПéa;b");
    EXPECT_EQ(back.paragraphs[0].runs[0].format.font, "ＭＳ Ｐゴシック");
    EXPECT_EQ(back.paragraphs[0].runs[0].format.charset, 128);
    EXPECT_EQ(back.paragraphs[0].runs.back().format.font, "Odd;Name");
}
