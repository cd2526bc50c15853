// The words each choice of a request goes by: one table per choice, one row per value,
// read by every place that names the choice (the description, the file names, the
// printed pages, the comparison's title, the windows' lists and buttons, the command
// line's option values).
//
// A table is as long as its enum has values (kFrequencyCount and the like, next to each
// enum), and is checked below to have words in every row: a value added to an enum
// without its words does not compile.
#pragma once

#include "calc/annuity.h"
#include "calc/comparison.h"
#include "calc/plan.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace loan {

struct FrequencyWords {
    std::string_view choice; // "mensile": the window's list, --frequenza
    std::string_view plural; // "mensili": "rate mensili" in names and titles
};

inline constexpr std::array<FrequencyWords, kFrequencyCount> kFrequencyWords = {{
    /* Semiannual */ {"semestrale", "semestrali"},
    /* Annual     */ {"annuale", "annuali"},
    /* Monthly    */ {"mensile", "mensili"},
    /* Quarterly  */ {"trimestrale", "trimestrali"},
}};

struct TimingWords {
    std::string_view option;      // "fine": --pagamento
    std::string_view choice;      // "ad inizio periodo": the window's list, a screen reader
    std::string_view name;        // "a inizio periodo": file names, titles, buttons' tips
    std::string_view description; // the description sentence's end, from "pagamento"
};

inline constexpr std::array<TimingWords, kTimingCount> kTimingWords = {{
    /* EndOfPeriod   */ {"fine", "a fine periodo", "a fine periodo", "pagamento a fine periodo."},
    // The description's two blanks before "periodo" are the printed plan's own.
    /* StartOfPeriod */
    {"inizio", "ad inizio periodo", "a inizio periodo", "pagamento ad inizio  periodo."},
}};

struct EffectWords {
    std::string_view option; // "rata": --riduci
    std::string_view phrase; // "riduci la rata": the printed terms
    std::string_view button; // "rid&uci la rata": the window's choice, with its Alt letter
};

inline constexpr std::array<EffectWords, kEffectCount> kEffectWords = {{
    /* LowerInstalment */ {"rata", "riduci la rata", "rid&uci la rata"},
    /* ShorterDuration */ {"durata", "riduci la durata", "riduci la &durata"},
}};

struct PlanTypeWords {
    std::string_view option;      // "italiano": --ammortamento
    std::string_view choice;      // "all'italiana (quota capitale costante)": the window's list
    std::string_view description; // how the description sentence and the printed plan begin
    std::string_view fileName;    // how a file name begins
    // The titles of the first two of the four results: the French plan's one instalment
    // and its monthly equivalent, the Italian plan's first and last instalments.
    std::string_view firstResult;
    std::string_view secondResult;
};

inline constexpr std::array<PlanTypeWords, kPlanTypeCount> kPlanTypeWords = {{
    /* French  */ {"francese", "alla francese (rata costante)", "Piano di restituzione", "Piano",
                   "Rata", "Al mese"},
    /* Italian */
    {"italiano", "all'italiana (quota capitale costante)", "Piano di restituzione all'italiana",
     "Piano all'italiana", "Prima rata", "Ultima rata"},
}};

struct DayCountWords {
    std::string_view option; // "360": --giorni
    std::string_view choice; // "anno commerciale (360 giorni)": the window's list
};

inline constexpr std::array<DayCountWords, kDayCountCount> kDayCountWords = {{
    /* Civil      */ {"365", "anno civile (365 giorni)"},
    /* Commercial */ {"360", "anno commerciale (360 giorni)"},
}};

struct ComparedValueWords {
    std::string_view title;  // "Rata": the window's list, the tables' titles
    std::string_view option; // "rata": --confronto-valore
};

inline constexpr std::array<ComparedValueWords, kComparedValueCount> kComparedValueWords = {{
    /* Instalment */ {"Rata", "rata"},
    /* Interest   */ {"Interessi", "interessi"},
    /* Total      */ {"Totale", "totale"},
    /* Taeg       */ {"TAEG", "taeg"},
}};

constexpr const FrequencyWords &WordsOf(Frequency frequency) {
    return kFrequencyWords[static_cast<std::size_t>(frequency)];
}
constexpr const TimingWords &WordsOf(PaymentTiming timing) {
    return kTimingWords[static_cast<std::size_t>(timing)];
}
constexpr const EffectWords &WordsOf(PrepaymentEffect effect) {
    return kEffectWords[static_cast<std::size_t>(effect)];
}
constexpr const PlanTypeWords &WordsOf(PlanType type) {
    return kPlanTypeWords[static_cast<std::size_t>(type)];
}
constexpr const DayCountWords &WordsOf(DayCount count) {
    return kDayCountWords[static_cast<std::size_t>(count)];
}
constexpr const ComparedValueWords &WordsOf(ComparedValue value) {
    return kComparedValueWords[static_cast<std::size_t>(value)];
}

// The one word a choice of a request is written with where a word alone stands for it:
// the command line's option values, the fields of a scenario file.
constexpr std::string_view TermWord(Frequency frequency) {
    return WordsOf(frequency).choice;
}
constexpr std::string_view TermWord(PaymentTiming timing) {
    return WordsOf(timing).option;
}
constexpr std::string_view TermWord(PrepaymentEffect effect) {
    return WordsOf(effect).option;
}
constexpr std::string_view TermWord(PlanType type) {
    return WordsOf(type).option;
}
constexpr std::string_view TermWord(DayCount count) {
    return WordsOf(count).option;
}
constexpr std::string_view TermWord(ComparedValue value) {
    return WordsOf(value).option;
}

// Every value of an enum whose values run from 0 to Count - 1, in order: for a reader
// that lists the choices.
template <typename Enum, std::size_t Count> constexpr std::array<Enum, Count> AllValues() {
    std::array<Enum, Count> values{};
    for (std::size_t i = 0; i < Count; ++i) {
        values[i] = static_cast<Enum>(i);
    }
    return values;
}

inline constexpr auto kAllFrequencies = AllValues<Frequency, kFrequencyCount>();
inline constexpr auto kAllTimings = AllValues<PaymentTiming, kTimingCount>();
inline constexpr auto kAllEffects = AllValues<PrepaymentEffect, kEffectCount>();
inline constexpr auto kAllPlanTypes = AllValues<PlanType, kPlanTypeCount>();
inline constexpr auto kAllDayCounts = AllValues<DayCount, kDayCountCount>();
inline constexpr auto kAllComparedValues = AllValues<ComparedValue, kComparedValueCount>();

// Whether every row of a table has all its words: a row left out of a table's
// initialiser is all empty.
template <typename Row, std::size_t Count, typename... Field>
constexpr bool EveryRowHasWords(const std::array<Row, Count> &table, Field Row::*...fields) {
    return std::all_of(table.begin(), table.end(),
                       [&](const Row &row) { return (!(row.*fields).empty() && ...); });
}

static_assert(EveryRowHasWords(kFrequencyWords, &FrequencyWords::choice, &FrequencyWords::plural));
static_assert(EveryRowHasWords(kTimingWords, &TimingWords::option, &TimingWords::choice,
                               &TimingWords::name, &TimingWords::description));
static_assert(EveryRowHasWords(kEffectWords, &EffectWords::option, &EffectWords::phrase,
                               &EffectWords::button));
static_assert(EveryRowHasWords(kPlanTypeWords, &PlanTypeWords::option, &PlanTypeWords::choice,
                               &PlanTypeWords::description, &PlanTypeWords::fileName,
                               &PlanTypeWords::firstResult, &PlanTypeWords::secondResult));
static_assert(EveryRowHasWords(kDayCountWords, &DayCountWords::option, &DayCountWords::choice));
static_assert(EveryRowHasWords(kComparedValueWords, &ComparedValueWords::title,
                               &ComparedValueWords::option));

} // namespace loan
