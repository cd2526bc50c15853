/*
 * Writes a scenario as JSON and reads it back, refusing anything that would not give back the same
 * request. Writing fills an insertion-ordered object: format and version, name and note, then each
 * term of kFields, each sent by std::visit to the TermWriter overload for its member pointer's
 * type. Reading parses with a callback that records the first repeated key, checks the format and
 * version, then hands each key through kFields to the matching TermReader overload, and finally
 * requires every plain-text term. Every step reports by returning a text, empty for success, and
 * the first mistake ends the read. File reading caps the size before parsing; writing goes through
 * CarefulFile.
 */
#include "scenario/scenario_file.h"

#include "calc/plan_words.h"
#include "filewrite/careful_file.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <set>
#include <type_traits>
#include <variant>
#include <vector>

namespace scenario {

namespace {

using Json = nlohmann::ordered_json;
using Texts = loan::RequestTexts;

// The fields around the request's terms.
constexpr std::string_view kFormatKey = "formato";
constexpr std::string_view kVersionKey = "versione";
constexpr std::string_view kNameKey = "nome";
constexpr std::string_view kNoteKey = "nota";

// Where a field's value goes in the request: a text, a text that may be missing, a list
// of prepayments or of rate changes, or a choice.
using Term = std::variant<std::string Texts::*, std::optional<std::string> Texts::*,
                          std::vector<loan::PrepaymentTexts> Texts::*,
                          std::vector<loan::RateChangeTexts> Texts::*, loan::Frequency Texts::*,
                          loan::PaymentTiming Texts::*, loan::PlanType Texts::*,
                          loan::PrepaymentEffect Texts::*, loan::DayCount Texts::*>;

// The key is both the JSON key in the file and what ReadFields looks a key up by; the alternative
// held in term picks the TermWriter and TermReader overload.
struct Field {
    std::string_view key; // the command line's word for the term
    Term term;
};

// Every term, in the order a file lists them. The texts (amount, rate, years) must be
// there; any other term left out is not given (a choice: its default).
const std::array<Field, 15> kFields = {{
    {"importo", &Texts::amount},
    {"tasso", &Texts::rate},
    {"anni", &Texts::years},
    {"frequenza", &Texts::frequency},
    {"pagamento", &Texts::timing},
    {"ammortamento", &Texts::type},
    {"prima-scadenza", &Texts::firstDueDate},
    {"erogazione", &Texts::disbursement},
    {"giorni", &Texts::dayCount},
    {"spese-iniziali", &Texts::upfrontCosts},
    {"spese-rata", &Texts::costsPerInstalment},
    {"tetto", &Texts::rateCap},
    {"tassi-da", &Texts::rateChanges},
    {"anticipi", &Texts::prepayments},
    {"riduci", &Texts::prepaymentEffect},
}};

// The two texts of a prepayment and of a rate change, each under its word.
template <typename Pair>
using PairKeys = std::array<std::pair<std::string_view, std::string Pair::*>, 2>;
// The pair's order is the order its keys are written, and the order in which they are looked for
// when read, so a missing one is reported in this order.
constexpr PairKeys<loan::PrepaymentTexts> kPrepaymentKeys = {
    {{"importo", &loan::PrepaymentTexts::amount}, {"rata", &loan::PrepaymentTexts::instalment}}};
constexpr PairKeys<loan::RateChangeTexts> kRateChangeKeys = {
    {{"rata", &loan::RateChangeTexts::instalment}, {"tasso", &loan::RateChangeTexts::rate}}};

// The KeysOf and AllOf overloads take a null pointer only so overload resolution picks by type;
// the pointer is never read.
constexpr const PairKeys<loan::PrepaymentTexts> &KeysOf(const loan::PrepaymentTexts *) {
    return kPrepaymentKeys;
}
constexpr const PairKeys<loan::RateChangeTexts> &KeysOf(const loan::RateChangeTexts *) {
    return kRateChangeKeys;
}

// Every value of a choice.
constexpr const auto &AllOf(const loan::Frequency *) {
    return loan::kAllFrequencies;
}
constexpr const auto &AllOf(const loan::PaymentTiming *) {
    return loan::kAllTimings;
}
constexpr const auto &AllOf(const loan::PlanType *) {
    return loan::kAllPlanTypes;
}
constexpr const auto &AllOf(const loan::PrepaymentEffect *) {
    return loan::kAllEffects;
}
constexpr const auto &AllOf(const loan::DayCount *) {
    return loan::kAllDayCounts;
}

// A text as JSON writes it, in quotes, for a message: control characters escaped, so
// that nothing from the file acts on a terminal.
std::string Shown(std::string_view text) {
    // Indent -1 writes one line, and the replace handler turns bytes that are not UTF-8 into
    // replacement characters instead of throwing; the result includes the surrounding quotes.
    return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// ---------------------------------------------------------------------------------------
// Writing.

struct TermWriter {
    Json &out;
    std::string_view key;
    const Texts &request;

    // A required text is written even when empty.
    void operator()(std::string Texts::*term) const { out[std::string(key)] = request.*term; }
    void operator()(std::optional<std::string> Texts::*term) const {
        // A missing optional text writes no key, which reading takes as the term not given.
        if (request.*term) {
            out[std::string(key)] = *(request.*term);
        }
    }
    // The list is always written, as an empty array when there is nothing in it.
    template <typename Pair> void operator()(std::vector<Pair> Texts::*term) const {
        Json list = Json::array();
        for (const Pair &pair : request.*term) {
            Json item = Json::object();
            for (const auto &[word, text] : KeysOf(static_cast<const Pair *>(nullptr))) {
                item[std::string(word)] = pair.*text;
            }
            list.push_back(std::move(item));
        }
        out[std::string(key)] = std::move(list);
    }
    template <typename Choice>
    requires std::is_enum_v<Choice>
    void operator()(Choice Texts::*term) const {
        // A choice is written as its word, the same word TermReader matches when reading it back.
        out[std::string(key)] = std::string(loan::TermWord(request.*term));
    }
};

// ---------------------------------------------------------------------------------------
// Reading. Each reader gives the empty text, or why the value is refused.

std::string WrongKind(std::string_view key, std::string_view kind) {
    // For example WrongKind("anni", "un testo") gives: il campo "anni" non è un testo.
    return "il campo " + Shown(key) + " non è " + std::string(kind);
}

std::string ReadText(const Json &value, std::string_view key, std::string &into) {
    if (!value.is_string()) {
        return WrongKind(key, "un testo");
    }
    // `into` changes only once the value is known to be a string.
    into = value.get<std::string>();
    return {};
}

struct TermReader {
    const Json &value;
    std::string_view key;
    Texts &request;

    std::string operator()(std::string Texts::*term) const {
        return ReadText(value, key, request.*term);
    }
    std::string operator()(std::optional<std::string> Texts::*term) const {
        std::string text;
        std::string mistake = ReadText(value, key, text);
        // The optional is set even when a mistake is returned; that mistake ends the read and the
        // scenario is thrown away, so the value is never kept.
        request.*term = std::move(text);
        return mistake;
    }
    template <typename Pair> std::string operator()(std::vector<Pair> Texts::*term) const {
        if (!value.is_array()) {
            return WrongKind(key, "una lista");
        }
        const auto &keys = KeysOf(static_cast<const Pair *>(nullptr));
        for (const Json &item : value) {
            // Each item is named by its position from 1: the second item of "anticipi" is
            // anticipi[2], and its field is anticipi[2].rata.
            const std::string place =
                std::string(key) + "[" + std::to_string((request.*term).size() + 1) + "]";
            if (!item.is_object()) {
                return "un elemento di " + Shown(key) + " non è un oggetto";
            }
            Pair pair;
            // Both words must be present and be strings before any other key of the item is looked
            // at.
            for (const auto &[word, text] : keys) {
                const auto found = item.find(std::string(word));
                const std::string name = place + "." + std::string(word);
                if (found == item.end()) {
                    return "manca il campo " + Shown(name);
                }
                std::string mistake = ReadText(*found, name, pair.*text);
                if (!mistake.empty()) {
                    return mistake;
                }
            }
            // Any key outside the pair's two words is refused, so nothing in the file is silently
            // dropped.
            for (const auto &entry : item.items()) {
                if (std::none_of(keys.begin(), keys.end(),
                                 [&](const auto &known) { return known.first == entry.key(); })) {
                    return "campo sconosciuto " + Shown(place + "." + entry.key());
                }
            }
            (request.*term).push_back(std::move(pair));
        }
        return {};
    }
    template <typename Choice>
    requires std::is_enum_v<Choice> std::string operator()(Choice Texts::*term) const {
        std::string word;
        if (std::string mistake = ReadText(value, key, word); !mistake.empty()) {
            return mistake;
        }
        const auto &choices = AllOf(static_cast<const Choice *>(nullptr));
        for (const Choice choice : choices) {
            // Words are compared exactly, so a different case or added spaces match no choice.
            if (loan::TermWord(choice) == word) {
                request.*term = choice;
                return {};
            }
        }
        std::string among;
        // The refusal lists every word accepted, separated by commas.
        for (const Choice choice : choices) {
            among += (among.empty() ? "" : ", ") + std::string(loan::TermWord(choice));
        }
        return "il campo " + Shown(key) + " vale " + Shown(word) + ", non uno tra " + among;
    }
};

// The line and the column (in characters, from 1) of the byte at `offset`.
std::string Place(std::string_view text, std::size_t offset) {
    // Columns count characters, not bytes: bytes of the form 10xxxxxx continue a UTF-8 character
    // and are skipped, so "è" counts once though it takes two bytes.
    offset = std::min(offset, text.size());
    const std::string_view before = text.substr(0, offset);
    const std::size_t lineStart =
        before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    // The line is one more than the line breaks before the offset.
    const auto line = std::count(before.begin(), before.end(), '\n') + 1;
    const auto column =
        std::count_if(before.begin() + static_cast<std::ptrdiff_t>(lineStart), before.end(),
                      [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }) +
        1;
    return "alla riga " + std::to_string(line) + ", colonna " + std::to_string(column);
}

// The JSON of a file's text, or why it is not JSON: where it breaks, or the first key
// repeated within one object.
// The JSON library's value does not mark its moves noexcept, though they do not throw.
struct ParsedText { // NOLINT(bugprone-exception-escape)
    Json json;
    std::string mistake;
};

ParsedText Parse(std::string_view text) {
    // One key set per open object, dropped at its end, so the same key in nested or sibling
    // objects is not a repeat; only a repeat within one object is.
    std::vector<std::set<std::string>> keysOfOpenObjects;
    std::string repeated;
    // Returning true keeps every value; only the first repeated key is remembered.
    const Json::parser_callback_t watchKeys = [&](int, Json::parse_event_t event, Json &parsed) {
        if (event == Json::parse_event_t::object_start) {
            keysOfOpenObjects.emplace_back();
        } else if (event == Json::parse_event_t::object_end && !keysOfOpenObjects.empty()) {
            keysOfOpenObjects.pop_back();
        } else if (event == Json::parse_event_t::key && !keysOfOpenObjects.empty() &&
                   !keysOfOpenObjects.back().insert(parsed.get<std::string>()).second &&
                   repeated.empty()) {
            repeated = parsed.get<std::string>();
        }
        return true;
    };
    ParsedText parsed;
    try {
        parsed.json = Json::parse(text.begin(), text.end(), watchKeys);
    } catch (const Json::parse_error &error) {
        // The byte the reader stopped at, counted from 1.
        const std::size_t at = error.byte == 0 ? 0 : error.byte - 1;
        // When the stop falls at or past the last byte, the text ended early; otherwise it is
        // damaged at that place.
        parsed.mistake =
            (at >= text.size() ? "il testo finisce prima del tempo, " : "il testo è danneggiato ") +
            Place(text, at);
        return parsed;
    } catch (const Json::exception &error) {
        // A number beyond the doubles ("1e999"): the reader names it in its message, which
        // is how the place is found.
        const std::string_view what = error.what();
        // The number is taken from between "parsing '" (9 characters) and the message's last quote
        // and looked for in the text; the place given is its first occurrence, and without a match
        // no place is named.
        const std::size_t start = what.find("parsing '");
        const std::size_t at =
            start == std::string_view::npos
                ? std::string_view::npos
                : text.find(what.substr(start + 9, what.rfind('\'') - start - 9));
        parsed.mistake = "il testo ha un numero fuori misura" +
                         (at == std::string_view::npos ? std::string() : " " + Place(text, at));
        return parsed;
    }
    // A repeat is reported only after the text parsed as a whole, so syntax faults come first.
    if (!repeated.empty()) {
        parsed.mistake = "il campo " + Shown(repeated) + " è ripetuto";
    }
    return parsed;
}

// The format must be exactly kFormatName as a string; the version must be an integer of at least 1
// and not above kFormatVersion, so a file of version 2 is refused with "2" named in the message.
std::string ReadFormatAndVersion(const Json &json) {
    const auto format = json.find(std::string(kFormatKey));
    if (format == json.end() || !format->is_string() || format->get<std::string>() != kFormatName) {
        return "non è un file di scenario (manca \"" + std::string(kFormatKey) + "\": \"" +
               std::string(kFormatName) + "\")";
    }
    const auto version = json.find(std::string(kVersionKey));
    if (version == json.end()) {
        return "manca il campo " + Shown(kVersionKey);
    }
    if (!version->is_number_integer() || *version < 1) {
        return WrongKind(kVersionKey, "un numero di versione");
    }
    if (*version > kFormatVersion) {
        const std::string number = version->dump();
        return "è della versione " + number + " del formato degli scenari, più recente della " +
               std::to_string(kFormatVersion) + " che questo programma legge";
    }
    return {};
}

// Keys are read in the file's order and the first mistake stops; format and version were checked
// before.
std::string ReadFields(const Json &json, Scenario &into) {
    for (const auto &[key, value] : json.items()) {
        if (key == kFormatKey || key == kVersionKey) {
            continue;
        }
        std::string mistake;
        if (key == kNameKey) {
            mistake = ReadText(value, key, into.name);
        } else if (key == kNoteKey) {
            mistake = ReadText(value, key, into.note);
        } else if (const auto *field =
                       std::find_if(kFields.begin(), kFields.end(),
                                    [&key = key](const Field &known) { return known.key == key; });
                   field != kFields.end()) {
            mistake = std::visit(TermReader{value, key, into.request}, field->term);
        } else {
            mistake = "campo sconosciuto " + Shown(key);
        }
        if (!mistake.empty()) {
            return mistake;
        }
    }
    // Checked after the loop, so an unknown or wrong field is reported before a missing one.
    for (const Field &field : kFields) {
        if (std::holds_alternative<std::string Texts::*>(field.term) &&
            !json.contains(std::string(field.key))) {
            return "manca il campo " + Shown(field.key);
        }
    }
    return {};
}

} // namespace

// Name and note are always written, even when empty; the ordered JSON keeps this insertion order
// in the file.
std::string ScenarioText(const Scenario &scenario) {
    Json json = Json::object();
    json[std::string(kFormatKey)] = std::string(kFormatName);
    json[std::string(kVersionKey)] = kFormatVersion;
    json[std::string(kNameKey)] = scenario.name;
    json[std::string(kNoteKey)] = scenario.note;
    for (const Field &field : kFields) {
        std::visit(TermWriter{json, field.key, scenario.request}, field.term);
    }
    // Texts from the program are UTF-8; anything else is written replaced, not refused.
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
}

// The checks run in order (syntax and repeats, an object, format and version, the fields), and the
// scenario is set only when all of them pass.
ReadScenarioResult ReadScenarioText(std::string_view text) {
    ReadScenarioResult result;
    ParsedText parsed = Parse(text);
    if (!parsed.mistake.empty()) {
        result.mistake = std::move(parsed.mistake);
        return result;
    }
    if (!parsed.json.is_object()) {
        result.mistake = "non è un file di scenario (non è un oggetto JSON)";
        return result;
    }
    Scenario scenario;
    result.mistake = ReadFormatAndVersion(parsed.json);
    if (result.mistake.empty()) {
        result.mistake = ReadFields(parsed.json, scenario);
    }
    if (result.mistake.empty()) {
        result.scenario = std::move(scenario);
    }
    return result;
}

ReadScenarioResult ReadScenarioFile(const std::string &path) {
    ReadScenarioResult result;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        result.mistake = filewrite::SystemMessage(errno);
        return result;
    }
    std::string text;
    std::array<char, 65536> buffer{};
    int error = 0;
    // Reading stops once the text passes kLongestFile, at most one buffer beyond it; a file of
    // exactly kLongestFile bytes reaches end of file and is accepted.
    while (text.size() <= kLongestFile) {
        const ssize_t got = ::read(descriptor, buffer.data(), buffer.size());
        // A read interrupted by a signal is tried again, not taken as failure.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = errno;
        }
        if (got <= 0) {
            break;
        }
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    if (error != 0) {
        result.mistake = filewrite::SystemMessage(error);
    } else if (text.size() > kLongestFile) {
        // The limit is named in MiB: 4 * 1024 * 1024 / (1024 * 1024) gives 4.
        result.mistake = "il file supera i " +
                         std::to_string(kLongestFile / (std::size_t{1024} * 1024)) +
                         " MiB di uno scenario";
    } else {
        result = ReadScenarioText(text);
    }
    return result;
}

std::string OpeningMistake(std::string_view shownName, std::string_view mistake) {
    return "impossibile aprire lo scenario " + std::string(shownName) + ": " + std::string(mistake);
}

std::string WriteScenarioFile(const std::string &path, const Scenario &scenario) {
    filewrite::CarefulFile file(path);
    file.Write(ScenarioText(scenario));
    // Commit is tried only when writing left no error; on either failure the message is the one
    // for file.Error().
    return file.Error() == 0 && file.Commit() ? std::string()
                                              : filewrite::SystemMessage(file.Error());
}

} // namespace scenario
