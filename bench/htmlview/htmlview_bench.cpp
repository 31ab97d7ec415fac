// How fast the viewer tokenises a page and breaks a long paragraph into
// lines with the Qt measurer (the per-font width table) and the fake one,
// parses and lays out the IC result page of 100, 1,000 and 10,000 rows,
// lays out pages of many lists and paragraphs of many controls or images,
// submits a form with a long TEXTAREA, lays out a table whose cell spans
// every row, and loads, resets and submits a list with every option chosen.
#include "bench/common/PeakMemory.h"
#include "htmlview/blocks/TextArea.h"
#include "htmlview/images/ImageCache.h"
#include "htmlview/layout/Canvas.h"
#include "htmlview/layout/Section.h"
#include "htmlview/layout/SectionList.h"
#include "htmlview/parser/IcPage.h"
#include "htmlview/parser/Parser.h"
#include "htmlview/tokenizer/Tokenizer.h"
#include "testkit/generators/jpeg/JpegTestFiles.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <memory>
#include <benchmark/benchmark.h>

using namespace htmlview;

namespace {
std::string page() {
    std::string s;
    for (int i = 0; i < 2000; ++i)
        s += "<TR><TD ALIGN=center WIDTH=\"20%\"><A HREF=\"ic/7400.htm\">74LS00</A> quad NAND &amp; gate</TD>\r\n";
    return s;
}

std::string words() {
    std::string s;
    for (int i = 0; s.size() < 19000; ++i) s += (i % 7 ? "gate " : "transistor ");
    return s;
}

// The document laid out once per benchmark iteration at the given width.
void arrangeEachIteration(benchmark::State& state, TSectionList& doc, TCanvas& canvas, int width) {
    for (auto _ : state) {
        int ci = 0, mw = 0;
        benchmark::DoNotOptimize(doc.Arrange(canvas, 0, width, ci, mw));
    }
}

void BM_Tokenize(benchmark::State& state) {
    const std::string html = page();
    for (auto _ : state) {
        THtmlTokenizer t;
        t.SetBuffer(html.data(), html.size());
        t.ReadCharSkipComments();
        int n = 0;
        for (t.ReadNextToken(); t.Sym != symEndOfInput; t.ReadNextToken()) ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_Tokenize);

void layout(benchmark::State& state, TextMetrics& metrics) {
    SetScreenMetrics(&metrics);
    TSectionList doc(nullptr, nullptr);
    TInlineState inl;
    TMyFont font;
    font.SetNominalSize(doc, 12);
    auto* s = new TSection(0, 1, nullptr, font, inl);
    s->AppendText(words());
    doc.AddBlock(s);
    TCanvas canvas(metrics);
    arrangeEachIteration(state, doc, canvas, static_cast<int>(state.range(0)));
    SetScreenMetrics(nullptr);
}

void BM_LayoutQt(benchmark::State& state) {
    QtTextMetrics qt;
    layout(state, qt);
}
BENCHMARK(BM_LayoutQt)->Arg(300)->Arg(1000);

void BM_LayoutFake(benchmark::State& state) {
    FakeTextMetrics fake;
    layout(state, fake);
}
BENCHMARK(BM_LayoutFake)->Arg(300)->Arg(1000);
std::vector<std::string> icPage(int rows) {
    std::vector<htmlview::testing::IcRow> r;
    for (int i = 0; i < rows; ++i)
        r.push_back({"LM" + std::to_string(741 + i), "Operational amplifier, internally compensated", "National",
                     "http://www.national.com/pf/LM/LM" + std::to_string(741 + i) + ".html"});
    return htmlview::testing::IcResultPage(r);
}

void BM_ParseIcPage(benchmark::State& state) {
    const auto lines = icPage(static_cast<int>(state.range(0)));
    TSectionList doc(nullptr, nullptr);
    for (auto _ : state) {
        doc.Clear();
        THtmlParser parser;
        parser.ParseHtmlStrings(doc, nullptr, lines);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseIcPage)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LayoutIcPage(benchmark::State& state) {
    QtTextMetrics qt;
    SetScreenMetrics(&qt);
    {
        const auto lines = icPage(static_cast<int>(state.range(0)));
        TSectionList doc(nullptr, nullptr);
        THtmlParser parser;
        parser.ParseHtmlStrings(doc, nullptr, lines);
        TCanvas canvas(qt);
        arrangeEachIteration(state, doc, canvas, 1000);
    }
    SetScreenMetrics(nullptr);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayoutIcPage)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A page of N short lists, against the same items as plain paragraphs
// (the baseline): closed list levels must not make every later line
// slower, so both grow linearly and their ratio stays flat as N doubles.
std::string manyBlocks(int n, bool lists) {
    std::string s;
    for (int i = 0; i < n; ++i) s += lists ? "<UL><LI>item one<LI>item two</UL>\r\n" : "<P>item one<BR>item two\r\n";
    return s;
}

void layoutMany(benchmark::State& state, bool lists) {
    FakeTextMetrics fake;
    SetScreenMetrics(&fake);
    {
        const std::string html = manyBlocks(static_cast<int>(state.range(0)), lists);
        TSectionList doc(nullptr, nullptr);
        THtmlParser parser;
        parser.ParseHtmlBuffer(doc, nullptr, html.data(), html.size());
        TCanvas canvas(fake);
        arrangeEachIteration(state, doc, canvas, 600);
    }
    SetScreenMetrics(nullptr);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LayoutManyLists(benchmark::State& state) { layoutMany(state, true); }
BENCHMARK(BM_LayoutManyLists)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_LayoutManyParagraphs(benchmark::State& state) { layoutMany(state, false); }
BENCHMARK(BM_LayoutManyParagraphs)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Ten pages of 1,000 rows laid out in turn: the rows of one 10,000-row page,
// in documents that each fit the processor's cache. Its time per row against
// BM_LayoutIcPage/1000 and /10000 tells what a long page costs for its size
// in memory rather than for its length.
void BM_LayoutIcPagesInTurn(benchmark::State& state) {
    QtTextMetrics qt;
    SetScreenMetrics(&qt);
    {
        const auto lines = icPage(1000);
        std::vector<std::unique_ptr<TSectionList>> docs;
        for (int i = 0; i < state.range(0); ++i) {
            docs.push_back(std::make_unique<TSectionList>(nullptr, nullptr));
            THtmlParser parser;
            parser.ParseHtmlStrings(*docs.back(), nullptr, lines);
        }
        TCanvas canvas(qt);
        for (auto _ : state)
            for (auto& doc : docs) {
                int ci = 0, mw = 0;
                benchmark::DoNotOptimize(doc->Arrange(canvas, 0, 1000, ci, mw));
            }
    }
    SetScreenMetrics(nullptr);
    state.SetItemsProcessed(state.iterations() * state.range(0) * 1000);
}
BENCHMARK(BM_LayoutIcPagesInTurn)->Arg(10)->Unit(benchmark::kMillisecond);

// N text inputs and radio buttons in one paragraph, each followed by a bold
// word, against the same one per paragraph (the baseline, with as many
// windows to touch): finding a control or a font run by its position must
// not walk the paragraph's others, so the first must not fall behind the
// second as N doubles. (Both slow down per control as their windows
// outgrow the processor's cache.)
std::string manyControls(int n, bool oneParagraph) {
    std::string s = "<FORM>";
    for (int i = 0; i < n; ++i) {
        const std::string control = i % 2 ? "<INPUT TYPE=radio NAME=r" + std::to_string(i % 7) + ">"
                                          : "<INPUT NAME=t SIZE=4>";
        s += (oneParagraph ? "" : "<P>") + control + " <B>x</B>\r\n";
    }
    return s + "</FORM>";
}

void layoutControls(benchmark::State& state, bool oneParagraph) {
    FakeTextMetrics fake;
    SetScreenMetrics(&fake);
    {
        QWidget panel;
        const std::string html = manyControls(static_cast<int>(state.range(0)), oneParagraph);
        TSectionList doc(nullptr, &panel);
        THtmlParser parser;
        parser.ParseHtmlBuffer(doc, nullptr, html.data(), html.size());
        if (doc.Controls.size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("controls missing");
        QCoreApplication::sendPostedEvents();  // as the program's event loop would
        TCanvas canvas(fake);
        arrangeEachIteration(state, doc, canvas, 600);
        doc.Clear();
    }
    SetScreenMetrics(nullptr);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Up to the most controls a page makes, doubling.
void BM_LayoutControlsInOneParagraph(benchmark::State& state) { layoutControls(state, true); }
BENCHMARK(BM_LayoutControlsInOneParagraph)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_LayoutControlsOnePerParagraph(benchmark::State& state) { layoutControls(state, false); }
BENCHMARK(BM_LayoutControlsOnePerParagraph)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);

// N small pictures (WIDTH and HEIGHT given, one picture shared, aligned
// top, middle and bottom in turn) in one paragraph, each followed by a
// word, against the same one per paragraph (the baseline): finding an
// image by its position and the images on a line must not walk the
// paragraph's others, so the first must not fall behind the second as N
// doubles.
std::string manyImages(int n, bool oneParagraph) {
    static const char* const aligns[] = {"TOP", "MIDDLE", "BOTTOM"};
    std::string s;
    for (int i = 0; i < n; ++i)
        s += std::string(oneParagraph ? "" : "<P>") + "<IMG SRC=dot.bmp WIDTH=12 HEIGHT=" +
             std::to_string(10 + i % 9) + " ALIGN=" + aligns[i % 3] + "> x\r\n";
    return s;
}

void layoutImages(benchmark::State& state, bool oneParagraph) {
    FakeTextMetrics fake;
    SetScreenMetrics(&fake);
    {
        QImage dot(4, 4, QImage::Format_RGB32);
        dot.fill(Qt::darkGreen);
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        dot.save(&buffer, "BMP");
        TMemoryStream stream;
        stream.Data.assign(bmp.constData(), static_cast<std::size_t>(bmp.size()));
        const std::string html = manyImages(static_cast<int>(state.range(0)), oneParagraph);
        TSectionList doc(nullptr, nullptr);
        doc.ImagesOn = true;
        doc.OnImageRequest = [&stream](QWidget*, const std::string&, TMemoryStream*& s) { s = &stream; };
        THtmlParser parser;
        parser.ParseHtmlBuffer(doc, nullptr, html.data(), html.size());
        int images = 0;
        for (int i = 0; i < doc.Count(); ++i)
            if (const auto* section = dynamic_cast<const TSection*>(doc.Items(i))) images += section->Images.Count();
        if (images != state.range(0)) state.SkipWithError("images missing");
        TCanvas canvas(fake);
        arrangeEachIteration(state, doc, canvas, 600);
        doc.Clear();
    }
    SetScreenMetrics(nullptr);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LayoutImagesInOneParagraph(benchmark::State& state) { layoutImages(state, true); }
BENCHMARK(BM_LayoutImagesInOneParagraph)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_LayoutImagesOnePerParagraph(benchmark::State& state) { layoutImages(state, false); }
BENCHMARK(BM_LayoutImagesOnePerParagraph)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

// One submit of a form whose TEXTAREA holds N lines. Taken once per submit,
// the lines keep items per second of one order at 2,000 and 20,000 lines;
// rebuilt per line, the rate fell tenfold with each tenfold of lines.
void BM_SubmitTextArea(benchmark::State& state) {
    TSectionList doc(nullptr, nullptr);
    std::size_t entries = 0;
    doc.SubmitHook = [&entries](QWidget*, const std::string&, const std::string&, const std::string&,
                                const std::string&, std::vector<std::string> results) { entries = results.size(); };
    THtmlParser parser;
    const std::string html = "<FORM><TEXTAREA NAME=t></TEXTAREA></FORM>";
    parser.ParseHtmlBuffer(doc, nullptr, html.data(), html.size());
    auto* area = dynamic_cast<TTextAreaFormControlObj*>(doc.Controls.at(0));
    QString text;
    for (int i = 0; i < state.range(0); ++i) text += QStringLiteral("line %1 of the repair notes\n").arg(i);
    area->Memo()->setPlainText(text);
    for (auto _ : state) doc.Forms[0]->Submit(nullptr);
    if (entries != static_cast<std::size_t>(state.range(0)) + 1) state.SkipWithError("wrong entry count");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SubmitTextArea)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
// A table of N rows whose first cell spans them all, beside the same rows
// with that cell spanning its own row (the baseline). Measured by span,
// the spanning cell adds its rows once: both keep items per second of one
// order from 1,000 to 64,000 rows. Passes over every span length for every
// row were cubic (8,000 rows: 48 s).
std::string spannedTable(int rows, bool spanAll) {
    std::string s = "<TABLE><TR><TD ROWSPAN=" + std::to_string(spanAll ? rows : 1) + ">x<TD>y\r\n";
    for (int i = 1; i < rows; ++i) s += "<TR><TD>y\r\n";
    return s + "</TABLE>";
}

void layoutSpannedTable(benchmark::State& state, bool spanAll) {
    FakeTextMetrics fake;
    SetScreenMetrics(&fake);
    {
        const std::string html = spannedTable(static_cast<int>(state.range(0)), spanAll);
        TSectionList doc(nullptr, nullptr);
        THtmlParser parser;
        parser.ParseHtmlBuffer(doc, nullptr, html.data(), html.size());
        TCanvas canvas(fake);
        arrangeEachIteration(state, doc, canvas, 600);
        doc.Clear();
    }
    SetScreenMetrics(nullptr);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LayoutRowSpanOverAllRows(benchmark::State& state) { layoutSpannedTable(state, true); }
BENCHMARK(BM_LayoutRowSpanOverAllRows)->Arg(1000)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond);

void BM_LayoutRowSpanOverOneRow(benchmark::State& state) { layoutSpannedTable(state, false); }
BENCHMARK(BM_LayoutRowSpanOverOneRow)->Arg(1000)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond);

// Pages of one shape at the page bounds, parsed and laid out once per
// iteration with the fake measurer: a grid of 30 cells spanning every one of
// N rows (`<TD ROWSPAN=999999>` x 30, then `<TR>` x N; 520,000 rows fill
// 2 MB, of which kMaxPageParts are read), beside the same rows and cells
// without spans (the baseline); and 4 MB of line breaks, beside 2 MB of
// paragraphs of one word (the baseline), both ending at kMaxPageParts. Time
// follows N, and peak_rss_MB (run one case alone to read it) stays far under
// 400 MB whatever the shape: every grid place held a filler cell of its own
// (1.6 GB), and 2 MB of breaks, rows or paragraphs each took 350 to 600 MB
// before pages ended at their parts.
std::string spanGrid(int rows, bool spans) {
    std::string s = "<TABLE><TR>";
    for (int i = 0; i < 30; ++i) s += spans ? "<TD ROWSPAN=999999>x" : "<TD>x";
    s.reserve(s.size() + 4 * static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) s += "<TR>";
    return s;
}

void layoutPage(benchmark::State& state, const std::string& html) {
    FakeTextMetrics fake;
    SetScreenMetrics(&fake);
    bench::ResetPeakMemory();
    {
        TCanvas canvas(fake);
        for (auto _ : state) {
            TSectionList doc(nullptr, nullptr);
            doc.ErrorReporter = [&state](const std::string& m) { state.SkipWithError(m.c_str()); };
            THtmlParser parser;
            parser.ParseHtmlBuffer(doc, nullptr, html.data(), html.size());
            int ci = 0, mw = 0;
            benchmark::DoNotOptimize(doc.Arrange(canvas, 0, 600, ci, mw));
        }
    }
    state.counters["peak_rss_MB"] = bench::PeakMemoryMB();
    SetScreenMetrics(nullptr);
}

void BM_LayoutRowSpanGrid(benchmark::State& state) {
    layoutPage(state, spanGrid(static_cast<int>(state.range(0)), true));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayoutRowSpanGrid)->Arg(130000)->Arg(520000)->Unit(benchmark::kMillisecond);

void BM_LayoutGridWithoutSpans(benchmark::State& state) {
    layoutPage(state, spanGrid(static_cast<int>(state.range(0)), false));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayoutGridWithoutSpans)->Arg(130000)->Arg(520000)->Unit(benchmark::kMillisecond);

void BM_LayoutLineBreaks(benchmark::State& state) {
    std::string html;
    for (std::size_t i = 0; i < 2 * kMaxPageBytes / 4; ++i) html += "<BR>";
    layoutPage(state, html);
}
BENCHMARK(BM_LayoutLineBreaks)->Unit(benchmark::kMillisecond);

void BM_LayoutOneWordParagraphs(benchmark::State& state) {
    std::string html;
    for (std::size_t i = 0; i < kMaxPageBytes / 8; ++i) html += "<P>word\r\n";
    layoutPage(state, html);
}
BENCHMARK(BM_LayoutOneWordParagraphs)->Unit(benchmark::kMillisecond);

// A page of N pictures, each a different JPEG of a few hundred bytes that
// passes over 96 MB of coefficients a scan for 99 scans (each runs into its
// own cap after 17 scans, 0.4 s), parsed and laid out with its pictures,
// beside a page of N different small JPEGs (the baseline). Every decode is
// charged to the page's decoding work, refused ones included, so the first
// stays flat as N grows (40 such pictures took 16.6 s when each was
// bounded alone).
void jpegPage(benchmark::State& state, bool slow) {
    FakeTextMetrics fake;
    SetScreenMetrics(&fake);
    {
        std::vector<TMemoryStream> pictures(static_cast<std::size_t>(state.range(0)));
        std::string html;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const int n = static_cast<int>(i);
            pictures[i].Data = slow ? platform::testing::ArithmeticEmptyScans(4096, 4096, 99 - n % 64)
                                    : platform::testing::JpegOfColour(QColor(n % 256, 0, 0), 64 + n, 48);
            html += "<IMG SRC=" + std::to_string(i) + ".jpg>";
        }
        int broken = 0;
        for (auto _ : state) {
            TSectionList doc(nullptr, nullptr);
            doc.ImagesOn = true;
            doc.OnImageRequest = [&pictures](QWidget*, const std::string& src, TMemoryStream*& stream) {
                stream = &pictures[static_cast<std::size_t>(std::atoi(src.c_str()))];
            };
            THtmlParser parser;
            parser.ParseHtmlBuffer(doc, nullptr, html.data(), html.size());
            TCanvas canvas(fake);
            int ci = 0, mw = 0;
            benchmark::DoNotOptimize(doc.Arrange(canvas, 0, 600, ci, mw));
            broken = 0;
            for (int i = 0; i < doc.Count(); ++i)
                if (const auto* section = dynamic_cast<const TSection*>(doc.Items(i)))
                    for (int k = 0; k < section->Images.Count(); ++k) broken += section->Images[k]->Image == BrokenImage();
            doc.Clear();
            ImageCache().Clear();
        }
        state.counters["broken"] = broken;
    }
    SetScreenMetrics(nullptr);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PageOfRefusedJpegs(benchmark::State& state) { jpegPage(state, true); }
BENCHMARK(BM_PageOfRefusedJpegs)->Arg(2)->Arg(8)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_PageOfSmallJpegs(benchmark::State& state) { jpegPage(state, false); }
BENCHMARK(BM_PageOfSmallJpegs)->Arg(2)->Arg(8)->Arg(40)->Unit(benchmark::kMillisecond);

// A MULTIPLE list of N options parsed (which resets it), reset and
// submitted, every option or every other one chosen, beside the same list
// with one chosen (the baseline). Chosen in one selection change and read
// once a submit, all keep items per second of one order from 1,000 to
// 64,000 options; chosen item by item it was quadratic (20,000: 24 s).
enum class Chosen { Every, EveryOther, One };

void selectOptions(benchmark::State& state, Chosen chosen) {
    const int n = static_cast<int>(state.range(0));
    std::string html = "<FORM><SELECT NAME=s MULTIPLE>";
    std::size_t expected = 0;
    for (int i = 0; i < n; ++i) {
        const bool on = chosen == Chosen::Every || (chosen == Chosen::EveryOther && i % 2 == 0) ||
                        (chosen == Chosen::One && i == n / 2);
        expected += on ? 1 : 0;
        html += on ? "<OPTION SELECTED>x\r\n" : "<OPTION>x\r\n";
    }
    html += "</SELECT></FORM>";
    QWidget panel;
    std::size_t entries = 0;
    for (auto _ : state) {
        TSectionList doc(nullptr, &panel);
        doc.SubmitHook = [&entries](QWidget*, const std::string&, const std::string&, const std::string&,
                                    const std::string&, std::vector<std::string> results) { entries = results.size(); };
        THtmlParser parser;
        parser.ParseHtmlBuffer(doc, nullptr, html.data(), html.size());
        doc.Forms[0]->ResetControls();
        doc.Forms[0]->Submit(nullptr);
    }
    if (entries != expected) state.SkipWithError("wrong entry count");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SelectEveryOptionChosen(benchmark::State& state) { selectOptions(state, Chosen::Every); }
BENCHMARK(BM_SelectEveryOptionChosen)->Arg(1000)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond);

void BM_SelectEveryOtherOptionChosen(benchmark::State& state) { selectOptions(state, Chosen::EveryOther); }
BENCHMARK(BM_SelectEveryOtherOptionChosen)->Arg(1000)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond);

void BM_SelectOneOptionChosen(benchmark::State& state) { selectOptions(state, Chosen::One); }
BENCHMARK(BM_SelectOneOptionChosen)->Arg(1000)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond);
// N form controls of one kind (drop-down SELECT, list-box SELECT,
// TEXTAREA, text INPUT) parsed into a page whose panel holds their windows,
// and Qt's queue for them delivered as the program's event loop would,
// against the same number of bare Qt windows of that kind made on one panel
// and delivered the same way (the baseline; the bare drop-down lists get no
// font of their own, which would make Qt build each one's popup). Making a
// control must cost what its window costs Qt, whatever the page made before
// it: each keeps to its baseline as N grows (drop-down lists made and
// filled item by item, each with its font, took 15 s for 18,000, their
// baseline 0.4 s). A page makes at most kMaxPageControls: 50,000 tags cost
// what that many do. peak_rss_MB: the process's peak resident memory (run
// one case alone to read it for that case).
enum class Control { Select, ListBox, TextArea, Input };

std::string controlTag(Control kind) {
    switch (kind) {
        case Control::Select: return "<SELECT NAME=s><OPTION>a<OPTION SELECTED>b</SELECT>";
        case Control::ListBox: return "<SELECT NAME=l SIZE=3><OPTION>a<OPTION SELECTED>b</SELECT>";
        case Control::TextArea: return "<TEXTAREA NAME=t>x</TEXTAREA>";
        case Control::Input: break;
    }
    return "<INPUT NAME=i VALUE=x>";
}

void parseControls(benchmark::State& state, Control kind) {
    std::string html = "<FORM>";
    for (int i = 0; i < state.range(0); ++i) html += controlTag(kind);
    html += "</FORM>";
    bench::ResetPeakMemory();
    for (auto _ : state) {
        QWidget panel;
        TSectionList doc(nullptr, &panel);
        THtmlParser parser;
        parser.ParseHtmlBuffer(doc, nullptr, html.data(), html.size());
        QCoreApplication::sendPostedEvents();
        if (doc.Controls.size() != std::min(static_cast<std::size_t>(state.range(0)), kMaxPageControls))
            state.SkipWithError("controls missing");
        doc.Clear();
    }
    state.counters["peak_rss_MB"] = bench::PeakMemoryMB();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void bareWidgets(benchmark::State& state, Control kind) {
    for (auto _ : state) {
        QWidget panel;
        for (int i = 0; i < state.range(0); ++i) {
            switch (kind) {
                case Control::Select: {
                    auto* combo = new QComboBox(&panel);
                    combo->addItems({"a", "b"});
                    combo->setCurrentIndex(1);
                    break;
                }
                case Control::ListBox: {
                    auto* list = new QListWidget(&panel);
                    list->addItems({"a", "b"});
                    list->setCurrentRow(1);
                    break;
                }
                case Control::TextArea: (new QPlainTextEdit(&panel))->setPlainText("x"); break;
                case Control::Input: (new QLineEdit(&panel))->setText("x"); break;
            }
        }
        QCoreApplication::sendPostedEvents();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ParseSelects(benchmark::State& state) { parseControls(state, Control::Select); }
BENCHMARK(BM_ParseSelects)->Arg(1000)->Arg(2500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
void BM_BareComboBoxes(benchmark::State& state) { bareWidgets(state, Control::Select); }
BENCHMARK(BM_BareComboBoxes)->Arg(1000)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);
void BM_ParseListBoxes(benchmark::State& state) { parseControls(state, Control::ListBox); }
BENCHMARK(BM_ParseListBoxes)->Arg(1000)->Arg(2500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
void BM_BareListWidgets(benchmark::State& state) { bareWidgets(state, Control::ListBox); }
BENCHMARK(BM_BareListWidgets)->Arg(1000)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);
void BM_ParseTextAreas(benchmark::State& state) { parseControls(state, Control::TextArea); }
BENCHMARK(BM_ParseTextAreas)->Arg(1000)->Arg(2500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
void BM_BarePlainTextEdits(benchmark::State& state) { bareWidgets(state, Control::TextArea); }
BENCHMARK(BM_BarePlainTextEdits)->Arg(1000)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);
void BM_ParseInputs(benchmark::State& state) { parseControls(state, Control::Input); }
BENCHMARK(BM_ParseInputs)->Arg(1000)->Arg(2500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
void BM_BareLineEdits(benchmark::State& state) { bareWidgets(state, Control::Input); }
BENCHMARK(BM_BareLineEdits)->Arg(1000)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);  // the form controls are widgets
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
