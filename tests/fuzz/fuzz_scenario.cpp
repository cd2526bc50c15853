// Arbitrary bytes as a scenario file: reading must always return, with a scenario or a
// reason; a scenario read must write out and read back the same, and a reason must
// never be empty.
#include "scenario/scenario_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const scenario::ReadScenarioResult read = scenario::ReadScenarioText(text);
    if (!read.scenario) {
        if (read.mistake.empty()) {
            std::fputs("refused without a reason\n", stderr);
            std::abort();
        }
        return 0;
    }
    const scenario::ReadScenarioResult again =
        scenario::ReadScenarioText(scenario::ScenarioText(*read.scenario));
    if (!again.scenario || !(*again.scenario == *read.scenario)) {
        std::fprintf(stderr, "written and read back otherwise: %s\n", again.mistake.c_str());
        std::abort();
    }
    return 0;
}
