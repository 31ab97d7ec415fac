/*
 * Tests the legend dialog against files written into a temporary directory; a ScriptedMessenger
 * records each message instead of showing it. The cases cover a missing file, and a file found
 * whatever the case of its name, with hidden text dropped and bold kept. They also cover a deeply
 * nested RTF, files past each bound and one just within, and a named pipe in the file's place.
 * Lines reads the view back block by block, so it can be compared with BuiltInLegend.
 */
#include "app/legend/TCaixaLegenda.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/qt/qtglue/Messenger.h"
#include "testkit/files/TempDir.h"

using namespace vorel;

namespace {
std::vector<std::string> Lines(QTextEdit* e) {
    std::vector<std::string> out;
    // Each QTextBlock is one paragraph of the RTF, or one line given to setPlainText.
    for (QTextBlock b = e->document()->begin(); b.isValid(); b = b.next()) out.push_back(b.text().toStdString());
    return out;
}
void Write(const std::filesystem::path& p, const std::string& bytes) {
    // Binary mode writes the bytes exactly as given, with no line-ending translation.
    std::ofstream(p, std::ios::binary) << bytes;
}
}  // namespace

TEST(TCaixaLegenda, WithoutTheFileSaysSoAndShowsTheBuiltInLegend) {
    platform::ScriptedMessenger m;
    platform::SetApplicationTitle("Vorel - Electronics");
    platform::testing::TempDir dir;
    TCaixaLegenda dialog(dir.Path().string());
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0].text, "O arquivo Legenda.rtf não foi localizado, carregando o arquivo auxiliar.");
    EXPECT_EQ(m.shown[0].icon, platform::MsgIcon::Information);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Legend");
    EXPECT_TRUE(dialog.ExibeLegenda->isReadOnly());
    EXPECT_EQ(dialog.ExibeLegenda->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    const std::vector<std::string> lines = Lines(dialog.ExibeLegenda);
    EXPECT_EQ(lines, BuiltInLegend());
    std::vector<std::string> text;
    for (const auto& l : lines)
        if (!l.empty()) text.push_back(l);
    // All 46 rows of text are non-empty, so filtering out the empty lines leaves exactly 46.
    ASSERT_EQ(text.size(), 46u);
    EXPECT_EQ(lines.front(), "Símbols");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "@ = Links two columns. exemple:");
    EXPECT_EQ(lines[5], "\tHFE @ Ic (mA)");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "V(BR)ceo\t= Collector-emitter breakdown voltage"), lines.end());
    EXPECT_EQ(lines.back(), "Tolerance = Pd variation");  // no empty line after the last
    // That is 46 text lines, plus 39 rows followed by one empty line, plus 6 rows followed by two:
    // 97 lines in all.
    EXPECT_EQ(lines.size(), 46u + 39u + 2u * 6u);  // two empty lines after six of them, none after the last

    dialog.show();
    dialog.OKButton->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(TCaixaLegenda, LoadsTheLegendFileWhateverTheCaseOfItsName) {
    platform::ScriptedMessenger m;
    platform::testing::TempDir dir;
    // The name differs from "legenda.rtf" only in case. The \v group is hidden text, which
    // ReadLegend drops, leaving "HFE = gain". \b makes "Symbols" bold.
    Write(dir.Path() / "Legenda.RTF",
          "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\b Symbols\\b0\\par HFE = {\\v a hidden note }gain\\par}");
    TCaixaLegenda dialog(dir.Path().string());
    EXPECT_TRUE(m.shown.empty());
    EXPECT_EQ(Lines(dialog.ExibeLegenda), (std::vector<std::string>{"Symbols", "HFE = gain"}));
    // The first fragment of the first block carries the bold set by \b.
    EXPECT_TRUE(dialog.ExibeLegenda->document()->begin().begin().fragment().charFormat().font().bold());
    EXPECT_EQ(dialog.ExibeLegenda->textCursor().position(), 0);  // shown from its top
}

// A file nested deeper than the reader tracks (as mail programs save one)
// still shows its text.
TEST(TCaixaLegenda, AFileNestedPastTheReadersBoundShowsItsText) {
    platform::ScriptedMessenger m;
    platform::testing::TempDir dir;
    // 1000 groups are opened and none is closed, and the document has no final brace, yet its text
    // is expected in full.
    Write(dir.Path() / "legenda.rtf", "{\\rtf1 " + std::string(1000, '{') + "Symbols\\par HFE = gain");
    TCaixaLegenda dialog(dir.Path().string());
    EXPECT_TRUE(m.shown.empty());
    EXPECT_EQ(Lines(dialog.ExibeLegenda), (std::vector<std::string>{"Symbols", "HFE = gain"}));
}

// A legend file past its bounds (a 6.4 MB file of 1.6 million empty
// paragraphs, more paragraphs than a legend holds in a small file) is
// named in a message and not shown: the built-in legend is. A pipe where
// the file should be is no legend file, and waits for nobody.
TEST(TCaixaLegenda, AFilePastTheBoundsIsNamedAndNotShown) {
    platform::testing::TempDir dir;
    std::string empty = "{\\rtf1 ";
    // 1.6 million "\par" of 4 bytes each make 6.4 MB. That is over kMaxLegendBytes, 1,048,576, so
    // the file is refused before parsing.
    for (int i = 0; i < 1600000; ++i) empty += "\\par";
    const std::filesystem::path file = dir.Path() / "legenda.rtf";
    struct Case {
        std::string bytes, message;
    };
    std::string many = "{\\rtf1 ";
    // i runs from 0 to kMaxLegendParagraphs inclusive, giving 20,001 paragraphs of 6 bytes each:
    // about 120 KB. Only the paragraph bound can refuse this file.
    for (int i = 0; i <= kMaxLegendParagraphs; ++i) many += "x\\par ";
    const Case cases[] = {
        {empty + "}", "The legend file " + file.string() + " is not shown: a legend may be at most 1 MB."},
        {many + "}", "The legend file " + file.string() + " is not shown: a legend may hold at most 20000 paragraphs."},
    };
    for (const Case& c : cases) {
        Write(file, c.bytes);
        // A fresh messenger for each case, so each case sees only its own message.
        platform::ScriptedMessenger m;
        TCaixaLegenda dialog(dir.Path().string());
        ASSERT_EQ(m.shown.size(), 1u);
        EXPECT_EQ(m.shown[0].text, c.message);
        EXPECT_EQ(m.shown[0].icon, platform::MsgIcon::Warning);
        EXPECT_EQ(Lines(dialog.ExibeLegenda), BuiltInLegend());
    }
    // Just within the bounds it shows.
    many.resize(many.rfind("x\\par "));
    Write(file, many + "}");
    {
        platform::ScriptedMessenger m;
        TCaixaLegenda dialog(dir.Path().string());
        EXPECT_TRUE(m.shown.empty());
        EXPECT_EQ(dialog.ExibeLegenda->document()->blockCount(), kMaxLegendParagraphs);
    }

    std::filesystem::remove(file);
    // A FIFO is not a regular file, so ReadLegend reports no file. The constructor returns with
    // the missing-file message instead of blocking on the pipe.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    platform::ScriptedMessenger m;
    TCaixaLegenda dialog(dir.Path().string());
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0].text, "O arquivo Legenda.rtf não foi localizado, carregando o arquivo auxiliar.");
    EXPECT_EQ(Lines(dialog.ExibeLegenda), BuiltInLegend());
}
