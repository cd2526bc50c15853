// A scenario: everything the "Simulazioni" window holds (every term of the request as
// the user wrote it, a name and a note), kept in a file of its own and read back.
//
// The file is readable JSON: the format's name and version, then the name, the note and
// each term under the command line's word for it. Numbers and dates are kept as the
// texts the user wrote ("100000", "4.5", "2025-01-31"), never as JSON numbers, so that
// opening a file gives back exactly the request that was saved, digit for digit; a
// choice is kept as its option word ("mensile", "fine", "italiano"). A term that is
// not there is a term not given.
//
// Reading refuses, with the reason in Italian: a file of a newer version of the format
// (naming its version), a damaged text (naming the line and the column of the fault),
// a field the format does not have or one of the wrong kind, a repeated field. Plain
// C++, no Qt: the command line, the window and the fuzzer read files through here.
#pragma once

#include "calc/request.h"

#include <optional>
#include <string>
#include <string_view>

namespace scenario {

struct Scenario {
    std::string name; // how the user calls it; may be empty
    std::string note;
    loan::RequestTexts request;

    bool operator==(const Scenario &) const = default;
};

// The format's name, written in every file, and the version this program writes and
// reads; a file of a later version is refused.
inline constexpr std::string_view kFormatName = "pianorate-scenario";
inline constexpr int kFormatVersion = 1;

// The suffix of a scenario file's name, without the dot; the desktop knows the file
// type by it.
inline constexpr std::string_view kFileSuffix = "pianorate";

// The most bytes a scenario file may have: far beyond any request typed, and little
// enough to read whole.
inline constexpr std::size_t kLongestFile = 4 * 1024 * 1024;

// The file's whole content: JSON in UTF-8, indented, ending with a line break.
std::string ScenarioText(const Scenario &scenario);

struct ReadScenarioResult {
    std::optional<Scenario> scenario;
    std::string mistake; // why there is no scenario; empty when there is one
};

// Reads a file's content.
ReadScenarioResult ReadScenarioText(std::string_view text);

// Reads the file named `path`; the mistake is then also the system's reason when the
// file cannot be read.
ReadScenarioResult ReadScenarioFile(const std::string &path);

// The line that says a file could not be opened as a scenario, naming the file as the
// caller shows a name (`shownName`, quoted as it quotes names) and the reason.
std::string OpeningMistake(std::string_view shownName, std::string_view mistake);

// Writes the scenario into the file named `path`, the careful way; empty on success,
// otherwise why it failed, in the user's language.
std::string WriteScenarioFile(const std::string &path, const Scenario &scenario);

} // namespace scenario
