// Hive files whose cost must grow with their size alone:
//   HexOneLine/N     a binary value of N bytes on one line (the baseline)
//   HexContinued/N   the same bytes, one per line, each line continued
//   RunOnce/N        a played restart taking N RunOnce commands
// Compare bytes or items per second: HexContinued stays within a small
// factor of HexOneLine at every N, and each rate stays flat as N grows ten
// times (a pass over all lines or values per line or value would fall ten times).
//
// Files of N bytes of bare line ends (one empty line a byte), read as the
// programs read them, against a plain read of the same file:
//   PlainRead/N      the file's bytes read whole (the baseline)
//   HiveLineEnds/N   a hive of them, opened by the registry
//   IniLineEnds/N    an INI file of them, a section read from it
// Each reports peak_rss_MB beside file_MB: the peak stays a small multiple
// of the file (one string per line would take some 40 bytes a byte).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/common/PeakMemory.h"
#include "platform/core/hostio/HostIo.h"
#include "platform/core/inifile/IniFile.h"
#include "platform/windows/registry/RegistryStore.h"
#include "platform/windows/restart/Restart.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "testkit/files/TempDir.h"

namespace {

std::string hexValue(int bytes, bool continued) {
    std::string s = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Bench]\r\n\"Bin\"=hex:";
    char byte[4];
    for (int i = 0; i < bytes; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", i % 256);
        if (i) s += continued ? ",\\\r\n  " : ",";
        s += byte;
    }
    return s + "\r\n";
}

void parse(benchmark::State& state, bool continued) {
    const std::string text = hexValue(static_cast<int>(state.range(0)), continued);
    for (auto _ : state) benchmark::DoNotOptimize(platform::ParseRegedit4(text, "HKEY_LOCAL_MACHINE"));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_HexOneLine(benchmark::State& state) { parse(state, false); }
void BM_HexContinued(benchmark::State& state) { parse(state, true); }

void BM_RunOnce(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::string hive = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce]\r\n";
    char line[64];
    for (int i = 0; i < n; ++i) {
        std::snprintf(line, sizeof line, "\"cmd%07d\"=\"C:\\\\p.exe %d\"\r\n", i, i);
        hive += line;
    }
    platform::TempRootDir dir;
    platform::ScopedSystemRoot root(dir.Path());
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(dir.Path() / "HKLM.reg", std::ios::binary) << hive;
        state.ResumeTiming();
        auto report = platform::SimulateRestart([](const platform::RunOnceCommand&) { return true; });
        benchmark::DoNotOptimize(report);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// A file of bare CRs, LFs and CR LFs, then a key or section to find.
std::filesystem::path lineEnds(const std::filesystem::path& folder, const std::string& name, std::size_t bytes,
                               const std::string& head, const std::string& tail) {
    std::string text = head;
    static const char kEnds[] = {'\r', '\n', '\r', '\r', '\n'};
    for (std::size_t i = 0; text.size() + tail.size() < bytes; ++i) text += kEnds[i % sizeof kEnds];
    std::ofstream(folder / name, std::ios::binary) << text << tail;
    return folder / name;
}

// What earlier cases freed goes back to the system first, so that the peak
// of this case is its own.
void resetPeak() {
    ::malloc_trim(0);
    bench::ResetPeakMemory();
}

void memory(benchmark::State& state, std::size_t bytes, double peakMB) {
    state.counters["file_MB"] = static_cast<double>(bytes) / (1 << 20);
    state.counters["peak_rss_MB"] = peakMB;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

void BM_PlainRead(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    platform::TempRootDir dir;
    const auto file = lineEnds(dir.Path(), "plain.txt", bytes, "", "");
    resetPeak();
    for (auto _ : state) benchmark::DoNotOptimize(platform::ReadWholeFile(file));
    memory(state, bytes, bench::PeakMemoryMB());
}

void BM_HiveLineEnds(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    platform::TempRootDir dir;
    lineEnds(dir.Path(), "HKLM.reg", bytes, "REGEDIT4\r\n", "[HKEY_LOCAL_MACHINE\\Software\\Bench]\r\n");
    resetPeak();
    for (auto _ : state) {
        platform::RegistryStore store(dir.Path());
        if (!store.KeyExists(platform::RegRoot::LocalMachine, "Software\\Bench")) state.SkipWithError("not read");
    }
    memory(state, bytes, bench::PeakMemoryMB());
}

void BM_IniLineEnds(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    platform::TempRootDir dir;
    const auto file = lineEnds(dir.Path(), "vorel.ini", bytes, "", "[Links]\r\nAcme1=http://acme/\r\n");
    resetPeak();
    for (auto _ : state)
        if (platform::IniFile(file).ReadSectionValues("Links").size() != 1) state.SkipWithError("not read");
    memory(state, bytes, bench::PeakMemoryMB());
}

}  // namespace

BENCHMARK(BM_PlainRead)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HiveLineEnds)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IniLineEnds)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HexOneLine)->Arg(20000)->Arg(200000);
BENCHMARK(BM_HexContinued)->Arg(20000)->Arg(200000);
BENCHMARK(BM_RunOnce)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
