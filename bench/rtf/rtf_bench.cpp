// Opening a long note in the editor, from the Open button to the file shown
// and the editor taking input again, against the RTF reader alone on the
// same bytes: ratio_to_reader is the open's time over the reader's, both
// measured in the same run. Notes of 50,000 and 500,000 paragraphs of two
// kinds (the second argument): plain, short paragraphs as WordPad writes
// them (a font and colour table, a format per paragraph, a bold word and a
// \u character in each); formatted, each paragraph with tab stops and
// leaders, several runs (bold, italic, colour, superscript) and a Symbol
// character. BM_Open also reports peak_rss_MB, the process's peak resident
// memory while the note opens (the mark reset when the case begins, so each
// case is measured on its own in one run), beside file_MB, the note's size.
//
// BM_Legend opens the legend dialog (F2) on a legenda.rtf of 2,000 and
// 20,000 paragraphs (its bound), empty or of a line of text each, against
// the reader alone on the same bytes (ratio_to_reader: flat as the legend
// grows tenfold when the dialog's time is linear in it). BM_LegendPastBound
// opens it on a 6.4 MB file of 1.6 million empty paragraphs, which the
// dialog refuses before reading, against the reader alone on those bytes.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "app/editor/TextEditor.h"
#include "app/legend/TCaixaLegenda.h"
#include "app/rtf/Rtf.h"
#include "bench/common/PeakMemory.h"
#include "platform/qt/qtglue/Messenger.h"
#include "testkit/files/TempDir.h"

namespace {

std::string PlainNote(int paragraphs) {
    std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
        "{\\colortbl ;\\red255\\green0\\blue0;}\\viewkind4\\uc1\r\n";
    for (int i = 0; i < paragraphs; ++i)
        rtf += "\\pard\\sa60\\f0\\fs20 Step " + std::to_string(i) + ": measure {\\b R" + std::to_string(i % 100) +
               "} at 10 k\\u937?.\\par\r\n";
    return rtf + "}\r\n";
}

// About 116 bytes a paragraph, as a formatted technical note is.
std::string FormattedNote(int paragraphs) {
    std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fcharset2 Symbol;}}"
        "{\\colortbl ;\\red255\\green0\\blue0;}\\viewkind4\\uc1\r\n";
    for (int i = 0; i < paragraphs; ++i)
        rtf += "\\pard\\tqr\\tldot\\tx5760\\f0\\fs20 " + std::to_string(i) + "\\tab {\\b R" + std::to_string(i % 100) +
               "} = 4.7 k{\\f1 W}\\tab {\\i\\cf1 P} = I{\\super 2}R, {\\ul 25} {\\f1\\'b0}C\\par\r\n";
    return rtf + "}\r\n";
}

std::string Note(const benchmark::State& state) {
    const int paragraphs = static_cast<int>(state.range(0));
    return state.range(1) ? FormattedNote(paragraphs) : PlainNote(paragraphs);
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The reader's best of three on the note, each paragraph handed over as
// the editor takes them.
double ReaderSeconds(const std::string& bytes) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        rtf::Read(bytes, [](rtf::Paragraph&& p) { benchmark::DoNotOptimize(p); });
        best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
    }
    return best;
}

void BM_Read(benchmark::State& state) {
    const std::string bytes = Note(state);
    for (auto _ : state) benchmark::DoNotOptimize(rtf::Read(bytes));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Read)
    ->ArgsProduct({{50000, 500000}, {0, 1}})
    ->ArgNames({"paragraphs", "formatted"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_Open(benchmark::State& state) {
    platform::testing::TempDir dir;
    double fileMB = 0, reader = 0;
    std::string path;
    {
        const std::string bytes = Note(state);
        fileMB = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
        path = dir.Write("long.rtf", bytes).string();
        reader = ReaderSeconds(bytes);
    }
    bool unchanged = true;
    std::string fileName = "Untitled", directory = dir.Path().string();
    double opened = 0, peakMB = 0;
    {
        vorel::TextEditor editor(unchanged, fileName, directory, [] { return false; });
        editor.resize(1000, 700);
        editor.show();
        editor.ChooseFileToOpen = [&](const std::string&) { return path; };
        QApplication::processEvents();
        editor.StartEditor();
        editor.StartParagraphs();
        malloc_trim(0);  // what earlier cases freed is not counted as resident
        bench::ResetPeakMemory();
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            editor.AbrirClick();
            QApplication::processEvents();  // shown, painted and taking input again
            opened += Seconds(std::chrono::steady_clock::now() - start);
        }
        peakMB = bench::PeakMemoryMB();
        if (!unchanged || editor.Texto->document()->blockCount() != state.range(0)) state.SkipWithError("not opened");
    }
    state.counters["ratio_to_reader"] = opened / static_cast<double>(state.iterations()) / reader;
    state.counters["peak_rss_MB"] = peakMB;
    state.counters["file_MB"] = fileMB;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Open)
    ->ArgsProduct({{50000, 500000}, {0, 1}})
    ->ArgNames({"paragraphs", "formatted"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A legend of paragraphs, each empty or a line of the legend's kind.
std::string Legend(int paragraphs, bool text) {
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 ";
    for (int i = 0; i < paragraphs; ++i) rtf += text ? "Vce" + std::to_string(i) + " = {\\b Collector}-emitter\\tab V\\par\r\n" : "\\par";
    return rtf + "}";
}

// The dialog's time over the reader's on a legend, as the user opens it.
void OpenLegend(benchmark::State& state, const std::string& bytes) {
    platform::testing::TempDir dir;
    dir.Write("legenda.rtf", bytes);
    const double reader = ReaderSeconds(bytes);
    platform::ScriptedMessenger messages;  // a refusal is said, not waited for
    double opened = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        vorel::TCaixaLegenda dialog(dir.Path().string());
        dialog.show();
        QApplication::processEvents();
        opened += Seconds(std::chrono::steady_clock::now() - start);
    }
    state.counters["ratio_to_reader"] = opened / static_cast<double>(state.iterations()) / reader;
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
}

void BM_Legend(benchmark::State& state) {
    OpenLegend(state, Legend(static_cast<int>(state.range(0)), state.range(1) != 0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Legend)
    ->ArgsProduct({{2000, 20000}, {0, 1}})
    ->ArgNames({"paragraphs", "text"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_LegendPastBound(benchmark::State& state) { OpenLegend(state, Legend(1600000, false)); }
BENCHMARK(BM_LegendPastBound)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
