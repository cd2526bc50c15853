// How far a benchmark raises the program's memory: the resident size now (VmRSS), the
// peak since the last reset (VmHWM), and the reset of that peak to the present size.
#pragma once

#include <fstream>
#include <string>

// A size in kB from /proc/self/status ("VmRSS", "VmHWM"); 0 when not found.
inline double StatusKilobytes(const std::string &field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1));
    }
    return 0;
}

// Starts the peak resident size again from the present one.
inline void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
