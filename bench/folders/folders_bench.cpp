// Folders whose removal must take time in proportion to their entries,
// whatever their depth:
//   DeltreeFlat/N       DELTREE of a folder holding N files (the baseline)
//   DeltreeDeep/N       DELTREE of a chain of N folders, one in the other
//   UninstallFlat/N     an uninstall whose work folder (Data\temp) holds N files
//   UninstallDeep/N     the same with a chain of N folders in the work folder
// Compare items per second: DeltreeDeep stays within a small factor of
// DeltreeFlat at every N, and its rate stays flat as N grows four times (a
// walk that resolved the whole path again at each step would fall sixteen
// times per fourfold). The uninstall takes a folder in its work folder the
// same way: its Deep rate stays flat too.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "installer/registry/RegistryRoutines.h"
#include "installer/registry/UninstallFiles.h"
#include "installer/uninstaller/Uninstaller.h"
#include "platform/windows/restart/BatchFile.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "testkit/files/FolderChain.h"
#include "testkit/files/TempDir.h"

namespace {

namespace fs = std::filesystem;

// N entries below folder: a chain of folders, or files side by side.
void Plant(const fs::path& folder, int n, bool deep) {
    fs::create_directories(folder);
    if (!deep) {
        for (int i = 0; i < n; ++i) std::ofstream(folder / ("f" + std::to_string(i) + ".tmp")) << "x";
        return;
    }
    platform::testing::MakeFolderChain(folder, n, "d");
}

void Deltree(benchmark::State& state, bool deep) {
    const int n = static_cast<int>(state.range(0));
    platform::TempRootDir dir;
    platform::ScopedSystemRoot root(dir.Path());
    const fs::path folder = dir.Path() / "drive_c" / "WINDOWS" / "TEMP" / "SETUP1";
    for (auto _ : state) {
        state.PauseTiming();
        Plant(folder, n, deep);
        state.ResumeTiming();
        const platform::BatchReport report = platform::RunBatchText("DELTREE /Y C:\\WINDOWS\\TEMP\\SETUP1");
        if (!report.Clean()) state.SkipWithError("the tree stayed");
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// A product with one logged file and a registered uninstaller, whose work
// folder beside it holds the entries.
void Uninstall(benchmark::State& state, bool deep) {
    const int n = static_cast<int>(state.range(0));
    platform::TempRootDir dir;
    platform::ScopedSystemRoot root(dir.Path());
    const std::string key = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool";
    const fs::path product = dir.Path() / "drive_c" / "Tool";
    for (auto _ : state) {
        state.PauseTiming();
        fs::create_directories(product);
        std::ofstream(product / "tool.exe") << "program";
        installer::AddUninstallFile(key, "C:\\Tool\\tool.exe");
        installer::RegWriteString(4, key, "DisplayName", "Tool");
        installer::RegWriteString(4, key, "UninstallString", "C:\\Tool\\Uninstall.exe Tool");
        Plant(product / "Data" / "temp", n, deep);
        state.ResumeTiming();
        const installer::UninstallResult result = installer::UninstallProduct("Tool");
        if (!result.keyRemoved || fs::exists(product / "Data")) state.SkipWithError("the work folder stayed");
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_DeltreeFlat(benchmark::State& state) { Deltree(state, false); }
void BM_DeltreeDeep(benchmark::State& state) { Deltree(state, true); }
void BM_UninstallFlat(benchmark::State& state) { Uninstall(state, false); }
void BM_UninstallDeep(benchmark::State& state) { Uninstall(state, true); }

}  // namespace

BENCHMARK(BM_DeltreeFlat)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeltreeDeep)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UninstallFlat)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UninstallDeep)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
