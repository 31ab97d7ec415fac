#pragma once
// The process's peak resident memory (Linux): reset to what is resident now
// (clear_refs), so each case of a run is measured on its own, and read in MB.
#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

inline void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

inline double PeakMemoryMB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

}  // namespace bench
