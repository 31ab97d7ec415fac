// The IC result page line by line, and the tab that shows it.
#include "app/icsearch/ICTab.h"
#include "app/icsearch/PaginaResultadoCI.h"
#include "htmlview/control/HtmlDisplay.h"
#include "platform/qt/qtglue/CaseEdit.h"
#include "platform/qt/qtglue/Messenger.h"
#include "platform/tables/Table.h"
#include "testkit/files/Shots.h"
#include "testkit/files/SparseFile.h"
#include "testkit/files/TempDir.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace vorel;

namespace {

// Mirrors kCell in the page code, the opening of every data cell. The tests compare whole lines,
// so a change to kCell must be made here as well.
const std::string F = R"(<td><font face="Verdana, Arial, Helvetica, sans-serif" size="-2">)";

// The eight lines every page starts with, whether or not anything matched; the empty string is the
// blank line inside the head.
const std::vector<std::string> kHead = {
    "<html>",
    "<head>",
    R"(<meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1">)",
    "",
    "</head>",
    R"(<body bgcolor="#FFFFFF">)",
    "Your search returned this result:",
    "<p>",
};

// The header rows of the result table. They follow kHead only when at least one match is listed; a
// page with no matches goes straight to the zero-items line.
const std::vector<std::string> kTableHead = {
    R"(<div align="center">)",
    R"(<table width="95%" border="1">)",
    R"(<tr bgcolor="#000000">)",
    R"(<td width="7%">)",
    R"(<div align="center"><font size="-1" color="#FFFFFF" face="Verdana, Arial, Helvetica, sans-serif">Item</font></div>)",
    "</td>",
    R"(<td width="20%">)",
    R"(<div align="center"><font color="#FFFFFF" face="Verdana, Arial, Helvetica, sans-serif" size="-1">Identification</font></div>)",
    "</td>",
    R"(<td width="60%">)",
    R"(<div align="center"><font face="Verdana, Arial, Helvetica, sans-serif" size="-1" color="#FFFFFF">Description</font></div>)",
    "</td>",
    R"(<td width="13%">)",
    R"(<div align="center"><font face="Verdana, Arial, Helvetica, sans-serif" size="-1" color="#FFFFFF">Company</font></div>)",
    "</td>",
    "</tr>",
};

// The six lines of one listed match, numbered from 1. Callers pass link, code, description and
// company already as page text, with entities where the record holds & < > or a quote.
std::vector<std::string> row(int n, const std::string& link, const std::string& code, const std::string& desc,
                             const std::string& company) {
    return {"<tr>",
            F + std::to_string(n) + "</font></td>",
            F + "<a href=\"" + link + "\">" + code + "</a></font></td>",
            F + desc + "</font></td>",
            F + company + "</font></td>",
            "</tr>"};
}

// Every character the viewer's page holds, in order.
std::string shownText(htmlview::THtmlDisplay& v) {
    std::string shown;
    // Walks the viewer's document by character index; an index for which CharAtIndex reports no
    // character adds nothing, so the result is the visible text without markup.
    for (int i = 0; i < v.Document->CharCount; ++i) {
        char c = 0;
        htmlview::TSectionBase* block = nullptr;
        if (v.Document->CharAtIndex(i, c, block)) shown += c;
    }
    return shown;
}

// Each test gets a fresh temporary directory holding the Integrados.db table, five records and a
// vorel.ini, so tests never see each other's rows or ini text.
class ICPage : public ::testing::Test {
protected:
    platform::testing::TempDir dir;
    platform::TSession session;
    platform::TTable table{&session};

    void SetUp() override {
        table.DatabaseName = dir.Path().string();
        table.TableName = "Integrados.db";
        // The primary index is Identificacao then Fabricante; the page lists matches in this key
        // order, which is why the expected rows are not in insertion order.
        table.CreateTable({{{"Identificacao", platform::TFieldType::ftString, 20},
                            {"Fabricante", platform::TFieldType::ftString, 30},
                            {"Descricao", platform::TFieldType::ftString, 120}},
                           {"Identificacao", "Fabricante"},
                           ""});
        table.Open();
        add("LM741", "Texas Instruments", "General-purpose operational amplifier");
        add("741", "Acme", "Op amp <classic> & cheap");
        add("NE555", "Texas Instruments", "Timer");
        add("lm741x", "Texas Instruments", "lower case code");
        add("UA741", "STMicroelectronics", "Single op amp");
        // The ini checks the key matching. Acme1 sits in another section, so Acme gets empty link
        // parts. The section and the first Texas key are lower case, yet both match.
        // STMicroelectronics has only its "1" key, so its link ends with the code.
        writeIni("[Other]\r\nAcme1=wrong\r\n[links]\r\ntexas instruments1=https://ti.com/p/\r\n"
                 "Texas Instruments2= .html \r\nSTMicroelectronics1=st:\r\n");
    }
    void add(const std::string& code, const std::string& company, const std::string& desc) {
        table.Append();
        table.FieldByName("Identificacao").SetAsString(code);
        table.FieldByName("Fabricante").SetAsString(company);
        table.FieldByName("Descricao").SetAsString(desc);
        table.Post();
    }
    // Written in binary mode so the \r\n line ends reach the ini reader exactly as given.
    void writeIni(const std::string& text) { std::ofstream(dir.Path() / "vorel.ini", std::ios::binary) << text; }
    std::vector<std::string> page(const std::string& search) {
        return PaginaResultadoCI(table, search, dir.Path() / "vorel.ini");
    }
    static std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> r;
        for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
        return r;
    }
};

// The search " 741\t" trims to 741, which four codes contain; NE555 does not. Acme's link is the
// bare code because its key lives outside the Links section.
TEST_F(ICPage, MatchesInKeyOrderWithLinksFromTheIni) {
    // Keys order case-insensitively: 741, LM741, lm741x, NE555, UA741.
    const auto expected = concat({kHead, kTableHead,
                                  row(1, "741", "741", "Op amp &lt;classic&gt; &amp; cheap", "Acme"),
                                  row(2, "https://ti.com/p/LM741.html", "LM741",
                                      "General-purpose operational amplifier", "Texas Instruments"),
                                  row(3, "https://ti.com/p/lm741x.html", "lm741x", "lower case code",
                                      "Texas Instruments"),
                                  row(4, "st:UA741", "UA741", "Single op amp", "STMicroelectronics"),
                                  {"</table>", "</div>", "</body>", "</html>"}});
    const auto got = page(" 741\t");
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
    // The page function moves to the last record and one step further, so Eof holds whatever the
    // search matched.
    EXPECT_TRUE(table.Eof());  // the scan leaves the table after its last record
}

TEST_F(ICPage, EmptyBlankOrUnmatchedSearchSaysZeroItems) {
    const auto none = concat({kHead, {"0 items returned.", "</body>", "</html>"}});
    // Empty and all-blank searches trim to empty text, which matches nothing.
    EXPECT_EQ(page(""), none);
    EXPECT_EQ(page("   "), none);
    EXPECT_EQ(page("XYZ"), none);
    // Case-sensitive: the lower-case code is found only as typed.
    EXPECT_EQ(page("LM741X"), none);
    const auto lower = page("lm741");
    // 8 head lines, 16 table-head lines, one row of 6, and the 4 closing lines (table, div, body,
    // html).
    ASSERT_EQ(lower.size(), kHead.size() + kTableHead.size() + 6 + 4);
    // Offset 2 inside the single row is its link line, after the row tag and the item number.
    EXPECT_EQ(lower[kHead.size() + kTableHead.size() + 2],
              F + "<a href=\"https://ti.com/p/lm741x.html\">lm741x</a></font></td>");
}

TEST_F(ICPage, MissingIniGivesBareCodes) {
    // Without the file every key reads as empty, so each href is just the code.
    std::filesystem::remove(dir.Path() / "vorel.ini");
    const auto p = page("NE555");
    EXPECT_EQ(p, concat({kHead, kTableHead, row(1, "NE555", "NE555", "Timer", "Texas Instruments"),
                         {"</table>", "</div>", "</body>", "</html>"}}));
}

// A search matching more than a person reads lists the first matches and
// says how many more there are; a field past its bound shows its start and
// says how much it leaves out; a page of long fields lists fewer.
TEST_F(ICPage, LongResultsAndLongFieldsAreCutAndSaySo) {
    // 2 bytes for é plus 2099 'd' make 2100 characters. The cut keeps é and 1999 'd' (2000
    // characters) and reports 2100 - 2000 = 100 more.
    const std::string longText = "\xC3\xA9" + std::string(kMaxFieldCharacters + 99, 'd');  // "é": one character
    {
        std::vector<platform::TRecord> records;
        for (int i = 0; i < 1200; ++i) {
            char code[16];
            std::snprintf(code, sizeof code, "MANY%04d", i);
            // 1200 MANY codes, of which only MANY0000 has the long description; it sorts first, so
            // it lands in row 1.
            records.push_back({std::string(code), std::string("Acme"), i == 0 ? longText : std::string("d")});
        }
        for (int i = 0; i < 300; ++i)
            records.push_back({"WIDE" + std::to_string(1000 + i), std::string("Acme"),
                               std::string(kMaxFieldCharacters, '&')});
        platform::TTableTransaction t(table);
        EXPECT_EQ(table.InsertMissing(records), 1500);
        t.Commit();
    }
    const auto many = page("MANY");
    // 8 + 16 + 6 × 500 = 3024 lines up to the last row; five more follow: table end, div end, the
    // note, body end and html end.
    const size_t listed = kHead.size() + kTableHead.size() + 6 * kMaxListedItems;
    ASSERT_EQ(many.size(), listed + 5);
    // Offset 3 in the first row is its description cell.
    EXPECT_EQ(many[kHead.size() + kTableHead.size() + 3],
              F + "\xC3\xA9" + std::string(kMaxFieldCharacters - 1, 'd') +
                  " ... (100 more characters not shown)</font></td>");
    // The last row starts 6 lines before the closing lines, so its item number sits 5 lines before
    // them.
    EXPECT_EQ(many[listed - 5], F + "500</font></td>");
    EXPECT_EQ(std::vector<std::string>(many.begin() + static_cast<long>(listed), many.end()),
              (std::vector<std::string>{"</table>", "</div>",
                                        "<p>The first 500 of 1200 items are shown. Type more of the code to "
                                        "narrow the search (i. e. LM741 instead of 741).",
                                        "</body>", "</html>"}));
    EXPECT_TRUE(table.Eof());
    // The maker's name is cut alike.
    {
        platform::TTableTransaction t(table);
        // A company field of 2100 characters is cut the same way; offset 4 in the row is the
        // company cell.
        EXPECT_EQ(table.InsertMissing({{std::string("MAKER1"), longText, std::string("d")}}), 1);
        t.Commit();
    }
    const auto maker = page("MAKER");
    ASSERT_GT(maker.size(), kHead.size() + kTableHead.size() + 4);
    EXPECT_EQ(maker[kHead.size() + kTableHead.size() + 4],
              F + "\xC3\xA9" + std::string(kMaxFieldCharacters - 1, 'd') +
                  " ... (100 more characters not shown)</font></td>");
    // Each row of these takes about 10 KB of page text: the page stops before 1 MB.
    const auto wide = page("WIDE");
    size_t bytes = 0;
    for (const std::string& line : wide) bytes += line.size() + 1;
    // The byte bound counts only row lines, so the head, table head and closing lines may push the
    // page past 1 MB; 4096 bytes is the slack allowed for them.
    EXPECT_LE(bytes, kMaxListedBytes + 4096);
    // Lines left after the head, table head and the five closing lines, divided by six lines per
    // row.
    const size_t rows = (wide.size() - kHead.size() - kTableHead.size() - 5) / 6;
    // About 1 MB at about 10 KB per row allows roughly a hundred rows; 90 leaves margin for the
    // exact cell overhead.
    EXPECT_GT(rows, 90u);
    EXPECT_EQ(wide[wide.size() - 3], "<p>The first " + std::to_string(rows) +
                                         " of 300 items are shown. Type more of the code to narrow the search "
                                         "(i. e. LM741 instead of 741).");
    // Up to the bound, nothing is cut and nothing is said.
    const auto all = page("WIDE11");
    EXPECT_EQ(all.size(), kHead.size() + kTableHead.size() + 6 * 100 + 4);
    EXPECT_EQ(all[all.size() - 4], "</table>");
    // The tab shows the listed rows and the last line.
    htmlview::SetScreenMetrics(nullptr);
    ICTab tab([this]() -> platform::TDataSet& { return table; }, dir.Path().string());
    tab.resize(900, 400);
    tab.CIPesquisa->setText("MANY");
    tab.BuscaIntegrados();
    const std::string shown = shownText(*tab.VisualizadorHTML);
    // MANY0499 is the 500th code from MANY0000 and so the last one listed; MANY0500 would be the
    // 501st.
    EXPECT_NE(shown.find("MANY0499"), std::string::npos);
    EXPECT_EQ(shown.find("MANY0500"), std::string::npos);
    EXPECT_NE(shown.find("The first 500 of 1200 items are shown."), std::string::npos);
}

TEST_F(ICPage, TabShowsThePageAndHandsLinksToTheShell) {
    htmlview::SetScreenMetrics(nullptr);
    platform::ScriptedMessenger messages;
    const std::filesystem::path log = dir.Path() / "shell.log";
    struct ShellLog {
        explicit ShellLog(const std::filesystem::path& p) { setenv("VOREL_SHELL_LOG", p.c_str(), 1); }
        ~ShellLog() { unsetenv("VOREL_SHELL_LOG"); }
    } shellLog(log);
    ICTab tab([this]() -> platform::TDataSet& { return table; }, dir.Path().string());
    tab.resize(900, 500);
    tab.show();
    // The source memo stays hidden while the viewer shows the page; the test still reads the memo
    // below to see the raw lines.
    EXPECT_FALSE(tab.CodigoFonte->isVisible());
    EXPECT_EQ(tab.VisualizadorHTML->ScrollBars(), htmlview::TScrollStyle::ssVertical);
    EXPECT_EQ(tab.VisualizadorHTML->MarginWidth(), 5);
    EXPECT_EQ(tab.VisualizadorHTML->BorderStyle(), htmlview::THTMLBorderStyle::htSingle);
    QTest::keyClicks(tab.CIPesquisa, "ne5");
    // Typed letters come out upper case in the search box, so a typed search reaches the
    // case-sensitive match in upper case.
    EXPECT_EQ(tab.CIPesquisa->text(), "NE5");  // typed letters become upper case
    QTest::mouseClick(tab.Buscar, Qt::LeftButton);
    const std::string memo = tab.CodigoFonte->toPlainText().toStdString();
    EXPECT_NE(memo.find(F + "<a href=\"https://ti.com/p/NE555.html\">NE555</a></font></td>"), std::string::npos);
    // The message text is read only when the assertion fails, so an empty list is never indexed.
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0].text;
    EXPECT_GT(tab.VisualizadorHTML->Document->Count(), 0);

    // Find the link on the painted page and click it.
    htmlview::THtmlDisplay& v = *tab.VisualizadorHTML;
    // Paints once first, since hit tests use the positions of the last paint.
    v.grab();  // hit tests use where the last paint put the text
    QPoint link(-1, -1);
    // Scans the panel every 2 pixels down and every 4 across, stopping at the first point where
    // the mouse reports a hot spot.
    for (int y = 0; y < v.PaintPanel->height() && link.x() < 0; y += 2)
        for (int x = 0; x < v.PaintPanel->width() && link.x() < 0; x += 4) {
            v.PanelMouseMove(Qt::NoButton, {}, x, y);
            if (!v.HotSpotUrl.empty()) link = QPoint(x, y);
        }
    ASSERT_GE(link.x(), 0);
    EXPECT_EQ(v.HotSpotUrl, "https://ti.com/p/NE555.html");
    QTest::mouseClick(v.PaintPanel, Qt::LeftButton, {}, link);
    // The viewer opened nothing itself; the tab passed the address to the shell, which the log set
    // up above records.
    EXPECT_TRUE(v.CurrentFile.empty());  // handled: the viewer follows nothing itself
    std::ifstream in(log);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "open\thttps://ti.com/p/NE555.html\t\tnormal") << line;
    bool handled = false;
    // Any address, not only a page link, is reported as handled.
    tab.VisualizadorHTMLHotSpotClick(tab.VisualizadorHTML, "x", handled);
    EXPECT_TRUE(handled);

    // Field values reach the viewer as text: the tag-like words and the ampersand show as stored.
    tab.CIPesquisa->setText("741");
    tab.BuscaIntegrados();
    EXPECT_NE(shownText(v).find("Op amp <classic> & cheap"), std::string::npos) << shownText(v);

    // A vorel.ini past its bound is named in a message and not read; the page shown stays.
    platform::testing::WriteSparseFile(dir.Path() / "vorel.ini", "[Links]\r\nAcme1=http://acme/\r\n",
                                       std::uintmax_t{1} << 30);
    QTest::mouseClick(tab.Buscar, Qt::LeftButton);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "The file " + (dir.Path() / "vorel.ini").string() +
                                          " was not read: it is larger than 4194304 bytes");
    EXPECT_NE(shownText(v).find("Op amp <classic> & cheap"), std::string::npos) << shownText(v);
}

TEST_F(ICPage, MarkupInRecordsShowsAsTextAndLinksKeepTheirAddress) {
    htmlview::SetScreenMetrics(nullptr);
    platform::ScriptedMessenger messages;
    // Markup that, taken as tags, spans the page's table over 99,999 rows,
    // opens a list box, or ends the link's attribute.
    add("HX1", "Acme", "a</font></td><td rowspan=99999>b");
    add("HX2", "Acme", "<select multiple><option selected>x</select>");
    add("HX3\"&<b>", "Texas <I>", "quote \" and &amp; stay");
    // The ini key uses the company name as stored, tag and all, since the lookup uses the raw
    // name; the value's & is kept in the address as written.
    writeIni("[Links]\r\nTexas <I>1=https://x.test/?a=1&b=\r\n");
    const std::filesystem::path log = dir.Path() / "shell.log";
    struct ShellLog {
        explicit ShellLog(const std::filesystem::path& p) { setenv("VOREL_SHELL_LOG", p.c_str(), 1); }
        ~ShellLog() { unsetenv("VOREL_SHELL_LOG"); }
    } shellLog(log);
    ICTab tab([this]() -> platform::TDataSet& { return table; }, dir.Path().string());
    tab.resize(900, 400);
    tab.show();
    tab.CIPesquisa->setText("HX");
    tab.BuscaIntegrados();
    htmlview::THtmlDisplay& v = *tab.VisualizadorHTML;
    const std::string shown = shownText(v);
    for (const char* text : {"a</font></td><td rowspan=99999>b", "<select multiple><option selected>x</select>",
                             "HX3\"&<b>", "quote \" and &amp; stay", "Texas <I>"})
        EXPECT_NE(shown.find(text), std::string::npos) << text << " in " << shown;
    // No form control was built, so the select tag stayed text.
    EXPECT_TRUE(v.Document->Controls.empty());  // no list box was made
    EXPECT_TRUE(messages.shown.empty());
    // The screenshot is saved only when a shots directory is configured.
    if (const std::optional<QString> out = platform::testing::ShotsDir())
        platform::testing::SaveShot(tab.grab(), *out + "/ic-page-markup-in-records.png");

    // The third code's link: the ini's address as written, the code as stored.
    QPoint link(-1, -1);
    for (int y = v.PaintPanel->height() - 1; y >= 0 && link.x() < 0; y -= 2)
        for (int x = 0; x < v.PaintPanel->width() && link.x() < 0; x += 4) {
            v.PanelMouseMove(Qt::NoButton, {}, x, y);
            if (v.HotSpotUrl.rfind("https://", 0) == 0) link = QPoint(x, y);
        }
    ASSERT_GE(link.x(), 0);
    QTest::mouseClick(v.PaintPanel, Qt::LeftButton, {}, link);
    std::ifstream in(log);
    std::string line;
    std::getline(in, line);
    // The viewer turns the entities in the href back into the stored code, so the shell receives
    // the ini's text followed by the code exactly as the record holds it.
    EXPECT_EQ(line, "open\thttps://x.test/?a=1&b=HX3\"&<b>\t\tnormal");
}

}  // namespace
