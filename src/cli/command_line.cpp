#include "cli/command_line.h"

#include "calc/comparison.h"
#include "calc/plan.h"
#include "calc/plan_texts.h"
#include "calc/plan_words.h"
#include "calc/request.h"
#include "cli/chart_option.h"
#include "common/number_text.h"
#include "export/comparison_file.h"
#include "export/plan_file.h"
#include "qttext/text_style.h"
#include "qttext/utf8_text.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace cli {

namespace {

// The help's prose around the options' lines, which the table of options below writes.
constexpr std::string_view kHelpStart =
    "Uso: pianorate [opzioni]\n"
    "\n"
    "Calcola il piano di restituzione di un prestito a rate costanti e lo scrive,\n"
    "senza aprire la finestra. Senza opzioni si apre la finestra.\n"
    "\n"
    "Opzioni:\n";
constexpr std::string_view kHelpBankTerms = "\n"
                                            "Condizioni della banca, facoltative:\n";
constexpr std::string_view kHelpComparison =
    "Con una di queste opzioni il testo e la cartella di lavoro aggiungono ai\n"
    "quattro risultati TAE, TAEG, numero di rate e, secondo i casi, TAEG dello\n"
    "scenario (con anticipi o tassi che cambiano), rata dopo gli anticipi,\n"
    "interessi risparmiati e ultima scadenza. Il TAEG è quello del contratto:\n"
    "senza anticipi, al tasso iniziale fino alla fine.\n"
    "\n"
    "Confronto per tasso e durata, invece del piano:\n";
constexpr std::string_view kHelpEnd =
    "LISTA sono numeri separati da virgole, al massimo 200 (per esempio 4.5,5,5.5).\n"
    "La prima riga contiene \"Tasso %\" e le durate, ogni riga seguente un tasso e\n"
    "i suoi valori; una cella vuota vuol dire nessun piano. Il confronto usa\n"
    "importo, frequenza, pagamento, spese, ammortamento e tetto, non scadenze,\n"
    "anticipi né tassi che cambiano; la rata di un piano all'italiana è la prima.\n"
    "\n"
    "I numeri e gli importi si scrivono con il punto come separatore decimale, le\n"
    "date come AAAA-MM-GG. Gli importi del piano sono scritti con il separatore\n"
    "delle impostazioni locali, le scadenze come le loro date brevi con l'anno in\n"
    "quattro cifre (AAAA-MM-GG con le impostazioni C); in CSV i campi sono separati\n"
    "da \";\" se il separatore decimale è la virgola, altrimenti da \",\".\n"
    "\n"
    "Un file già presente è sostituito solo dal piano completo e scritto sul disco;\n"
    "un dispositivo o una pipe ricevono il piano senza essere sostituiti.\n"
    "\n"
    "Esempi:\n"
    "  pianorate --importo 100000 --tasso 5 --anni 20 --frequenza mensile\n"
    "  pianorate --importo 100000 --tasso 5 --anni 20 --frequenza mensile \\\n"
    "            --prima-scadenza 2025-01-31 --spese-iniziali 1500 \\\n"
    "            --anticipo 10000@24 --riduci durata\n"
    "  pianorate --importo 100000 --tasso 5 --anni 10 --frequenza annuale \\\n"
    "            --ammortamento italiano --per-anno\n"
    "  pianorate --importo 100000 --tasso 5 --anni 20 --frequenza mensile \\\n"
    "            --confronto-tassi 4,4.5,5,5.5,6 --confronto-anni 15,20,25\n"
    "\n"
    "Stato di uscita: 0 riuscito; 1 piano non calcolabile o file non scritto;\n"
    "2 errore nelle opzioni.\n";

// The word each choice is given by, from its table of words.
std::string_view OptionWord(loan::Frequency value) {
    return loan::WordsOf(value).choice;
}
std::string_view OptionWord(loan::PaymentTiming value) {
    return loan::WordsOf(value).option;
}
std::string_view OptionWord(loan::PrepaymentEffect value) {
    return loan::WordsOf(value).option;
}
std::string_view OptionWord(loan::PlanType value) {
    return loan::WordsOf(value).option;
}
std::string_view OptionWord(loan::DayCount value) {
    return loan::WordsOf(value).option;
}
std::string_view OptionWord(loan::ComparedValue value) {
    return loan::WordsOf(value).option;
}
std::string_view OptionWord(exports::FileFormat value) {
    return exports::WordsOf(value).option;
}

template <typename Value, std::size_t N>
std::optional<Value> Chosen(const std::array<Value, N> &choices, const QString &text) {
    for (const Value choice : choices) {
        if (text == qttext::FromUtf8(OptionWord(choice))) {
            return choice;
        }
    }
    return std::nullopt;
}

template <typename Value, std::size_t N>
QString ChoiceNames(const std::array<Value, N> &choices, const QString &between) {
    QStringList names;
    for (const Value choice : choices) {
        names << qttext::FromUtf8(OptionWord(choice));
    }
    return names.join(between);
}

// The name that stands for standard output in --output.
const QString kStandardOutputName = QStringLiteral("-");

// One line on standard error; the line is what the user reads, so it names the option
// and the text at fault.
int Fail(int status, const QString &message) {
    std::fputs(("pianorate: " + message + u'\n').toUtf8().constData(), stderr);
    return status;
}

// A text from the command line as a message shows it: in quotes, with its control
// characters (an escape sequence would act on the terminal) and its direction marks
// written out as escapes.
QString Quoted(const QString &text) {
    QString shown = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        } else if (c.category() == QChar::Other_Format) {
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        } else {
            shown += c;
        }
    }
    return shown + u'"';
}

// Writes a text on standard output; 0 or the system's error.
int WriteStandardOutput(std::string_view text) {
    filewrite::CarefulFile out(filewrite::CarefulFile::OpenDescriptor{STDOUT_FILENO});
    out.Write(text);
    return out.Error();
}

int FailToWriteStandardOutput(int error) {
    return Fail(kNoPlan, QStringLiteral("impossibile scrivere sullo standard output: ") +
                             QString::fromStdString(filewrite::SystemMessage(error)));
}

// The line for a value of `option` that is not among its choices.
template <typename Value, std::size_t N>
QString NotAmongText(const QString &option, const QString &text,
                     const std::array<Value, N> &choices) {
    return QStringLiteral("il valore di --") + option + u' ' + Quoted(text) +
           QStringLiteral(" non è tra ") + ChoiceNames(choices, QStringLiteral(", "));
}

// ---------------------------------------------------------------------------------------
// The options.

// What the options gave, as they gave it: the request's texts for loan::ReadRequest,
// and what to write and where.
struct Given {
    loan::RequestTexts request;
    QStringList prepayments; // --anticipo as written, to name one in a message
    QStringList rateChanges; // --tasso-da as written
    loan::PlanView view = loan::PlanView::Schedule;
    exports::FileFormat format = exports::FileFormat::Text;
    QString output;
    QString chartFile;
    std::vector<double> rates; // empty: the default list
    std::vector<double> years; // empty: the default list
    loan::ComparedValue value = loan::ComparedValue::Instalment;
};

// Reads one value of an option into `given`; empty, or the line that says what is wrong.
using OptionReader = QString (*)(Given &given, const QString &option, const QString &value);

// Where --help lists an option.
enum class HelpSection : std::uint8_t { Plan, BankTerms, Comparison };

// What an option does with the words after it.
enum class ValueKind : std::uint8_t {
    None,     // a flag
    Once,     // a value, given at most once
    Repeated, // a value, as many times as wanted
};

// One option: its name, the value it takes, its lines in --help, and its reader.
struct OptionSpec {
    QString name;
    ValueKind kind = ValueKind::Once;
    QString valueName; // as --help writes it: "NUMERO", "fine|inizio"
    HelpSection section = HelpSection::Plan;
    QString help; // its lines in --help, '\n' between them
    OptionReader read = nullptr;
    QString shortName = {}; // "h"
    // Given this option, the plan's text and workbook show the results of the bank's
    // terms besides the four.
    bool bankTerm = false;
    // Given this option, the program writes the comparison table instead of the plan.
    bool comparison = false;
    // A term or an output of one plan (of one duration), which the comparison cannot take.
    bool oneDuration = false;
};

QString KeepText(std::string &into, const QString &value) {
    into = value.toStdString();
    return {};
}

QString KeepOptionalText(std::optional<std::string> &into, const QString &value) {
    into = value.toStdString();
    return {};
}

template <typename Value, std::size_t N>
QString KeepChoice(Value &into, const std::array<Value, N> &choices, const QString &option,
                   const QString &value) {
    const std::optional<Value> chosen = Chosen(choices, value);
    if (!chosen) {
        return NotAmongText(option, value, choices);
    }
    into = *chosen;
    return {};
}

// The readers of the request's terms, one instance a term, for the table below.
template <std::optional<std::string> loan::RequestTexts::*Term>
QString KeepTermText(Given &given, const QString &, const QString &value) {
    return KeepOptionalText(given.request.*Term, value);
}
template <auto Term, const auto &Choices>
QString KeepTermChoice(Given &given, const QString &option, const QString &value) {
    return KeepChoice(given.request.*Term, Choices, option, value);
}

// "A@B" as its two texts into a list of the request's, which the calculation reads, and
// as written into `written`, to name it in a message; or the line that says the value is
// not in that form.
template <typename Texts>
QString KeepPair(std::vector<Texts> &into, QStringList &written, const QString &option,
                 const QString &text, const char *form) {
    const std::string value = text.toStdString();
    const auto pair = loan::SplitAtSign(value);
    if (!pair) {
        return QStringLiteral("il valore di --") + option + u' ' + Quoted(text) +
               QStringLiteral(" non è nella forma ") + QLatin1String(form);
    }
    into.push_back({std::string(pair->first), std::string(pair->second)});
    written << text;
    return {};
}

QString KeepPrepayment(Given &given, const QString &option, const QString &text) {
    return KeepPair(given.request.prepayments, given.prepayments, option, text,
                    "IMPORTO@RATA (per esempio 10000@24)");
}

QString KeepRateChange(Given &given, const QString &option, const QString &text) {
    return KeepPair(given.request.rateChanges, given.rateChanges, option, text,
                    "RATA@TASSO (per esempio 25@3.5)");
}

QString KeepList(std::vector<double> &into, const QString &option, const QString &text) {
    const loan::NumberList read = loan::ParseNumberList(text.toStdString());
    if (!read.mistake.empty()) {
        return QStringLiteral("il valore di --") + option + u' ' + Quoted(text) +
               QStringLiteral(" non è una lista di numeri separati da virgole: ") +
               QString::fromStdString(read.mistake);
    }
    into = read.numbers;
    return {};
}

// Every option, in the order --help lists them.
const std::vector<OptionSpec> &Options() {
    static const std::vector<OptionSpec> options = {
        {QStringLiteral("importo"), ValueKind::Once, QStringLiteral("NUMERO"), HelpSection::Plan,
         QStringLiteral("importo prestato"),
         [](Given &g, const QString &, const QString &v) { return KeepText(g.request.amount, v); }},
        {QStringLiteral("tasso"), ValueKind::Once, QStringLiteral("NUMERO"), HelpSection::Plan,
         QStringLiteral("tasso nominale annuo, in percento"),
         [](Given &g, const QString &, const QString &v) { return KeepText(g.request.rate, v); }},
        {QStringLiteral("anni"), ValueKind::Once, QStringLiteral("NUMERO"), HelpSection::Plan,
         QStringLiteral("durata in anni"),
         [](Given &g, const QString &, const QString &v) { return KeepText(g.request.years, v); }},
        {QStringLiteral("frequenza"), ValueKind::Once,
         ChoiceNames(loan::kAllFrequencies, QStringLiteral("|")), HelpSection::Plan,
         QStringLiteral("frequenza delle rate"),
         KeepTermChoice<&loan::RequestTexts::frequency, loan::kAllFrequencies>},
        {QStringLiteral("pagamento"), ValueKind::Once,
         ChoiceNames(loan::kAllTimings, QStringLiteral("|")), HelpSection::Plan,
         QStringLiteral("rate a fine o a inizio periodo (predefinito: fine)"),
         KeepTermChoice<&loan::RequestTexts::timing, loan::kAllTimings>},
        {QStringLiteral("ammortamento"), ValueKind::Once,
         ChoiceNames(loan::kAllPlanTypes, QStringLiteral("|")), HelpSection::Plan,
         QStringLiteral("rata costante (francese, predefinito) o quota\n"
                        "capitale costante (italiano, solo a fine periodo)"),
         KeepTermChoice<&loan::RequestTexts::type, loan::kAllPlanTypes>},
        {QStringLiteral("formato"), ValueKind::Once,
         ChoiceNames(exports::kAllFileFormats, QStringLiteral("|")), HelpSection::Plan,
         QStringLiteral("testo per il terminale (predefinito), tabella CSV o\n"
                        "separata da tabulazioni, cartella di lavoro Excel"),
         [](Given &g, const QString &o, const QString &v) {
             return KeepChoice(g.format, exports::kAllFileFormats, o, v);
         }},
        {QStringLiteral("output"), ValueKind::Once, QStringLiteral("FILE"), HelpSection::Plan,
         QStringLiteral("scrive nel file invece che sullo standard output\n"
                        "(\"-\"); necessario per xlsx"),
         [](Given &g, const QString &, const QString &v) {
             if (v.isEmpty()) {
                 return QStringLiteral("manca il nome del file di --output");
             }
             g.output = v;
             return QString();
         }},
        {kChartOption, ValueKind::Once, QStringLiteral("FILE.png|FILE.svg"), HelpSection::Plan,
         QStringLiteral("scrive il grafico del piano (interessi e capitale\n"
                        "per rata, capitale da restituire) in PNG o SVG;\n"
                        "il piano si scrive solo se si danno anche --output\n"
                        "o --formato"),
         [](Given &g, const QString &o, const QString &v) {
             if (!IsChartFileName(v)) {
                 return QStringLiteral("il valore di --") + o + u' ' + Quoted(v) +
                        QStringLiteral(" non è un file .png o .svg");
             }
             g.chartFile = v;
             return QString();
         }},
        {QStringLiteral("per-anno"),
         ValueKind::None,
         {},
         HelpSection::Plan,
         QStringLiteral("il piano anno per anno: le righe del primo anno,\n"
                        "poi una riga per anno e il totale"),
         [](Given &g, const QString &, const QString &) {
             g.view = loan::PlanView::ByYear;
             return QString();
         },
         {},
         false,
         false,
         true},
        {QStringLiteral("help"),
         ValueKind::None,
         {},
         HelpSection::Plan,
         QStringLiteral("mostra questo aiuto ed esce"),
         nullptr,
         QStringLiteral("h")},
        {QStringLiteral("version"),
         ValueKind::None,
         {},
         HelpSection::Plan,
         QStringLiteral("mostra la versione ed esce")},

        {QStringLiteral("prima-scadenza"),
         ValueKind::Once,
         QStringLiteral("AAAA-MM-GG"),
         HelpSection::BankTerms,
         QStringLiteral("scadenza della prima rata: aggiunge la colonna\n"
                        "Scadenza dopo Rata n°"),
         KeepTermText<&loan::RequestTexts::firstDueDate>,
         {},
         true,
         false,
         true},
        {QStringLiteral("spese-iniziali"),
         ValueKind::Once,
         QStringLiteral("IMPORTO"),
         HelpSection::BankTerms,
         QStringLiteral("spese all'erogazione (istruttoria, perizia, imposta\n"
                        "sostitutiva), per il TAEG"),
         KeepTermText<&loan::RequestTexts::upfrontCosts>,
         {},
         true},
        {QStringLiteral("spese-rata"),
         ValueKind::Once,
         QStringLiteral("IMPORTO"),
         HelpSection::BankTerms,
         QStringLiteral("spese a ogni rata (incasso, assicurazione), per il\n"
                        "TAEG"),
         KeepTermText<&loan::RequestTexts::costsPerInstalment>,
         {},
         true},
        {QStringLiteral("anticipo"),
         ValueKind::Repeated,
         QStringLiteral("IMPORTO@RATA"),
         HelpSection::BankTerms,
         QStringLiteral("rimborso anticipato pagato con la rata numero RATA;\n"
                        "si può ripetere"),
         KeepPrepayment,
         {},
         true,
         false,
         true},
        {QStringLiteral("riduci"),
         ValueKind::Once,
         ChoiceNames(loan::kAllEffects, QStringLiteral("|")),
         HelpSection::BankTerms,
         QStringLiteral("dopo un anticipo riduce la rata (predefinito) o la\n"
                        "durata"),
         KeepTermChoice<&loan::RequestTexts::prepaymentEffect, loan::kAllEffects>,
         {},
         true,
         false,
         true},
        {QStringLiteral("tasso-da"),
         ValueKind::Repeated,
         QStringLiteral("RATA@TASSO"),
         HelpSection::BankTerms,
         QStringLiteral("dalla rata numero RATA il tasso nominale annuo è\n"
                        "TASSO (in percento): le rate restanti sono\n"
                        "ricalcolate; si può ripetere"),
         KeepRateChange,
         {},
         true,
         false,
         true},
        {QStringLiteral("tetto"),
         ValueKind::Once,
         QStringLiteral("TASSO"),
         HelpSection::BankTerms,
         QStringLiteral("tasso massimo: ogni tasso del piano al più TASSO\n"
                        "(in percento)"),
         KeepTermText<&loan::RequestTexts::rateCap>,
         {},
         true},
        {QStringLiteral("erogazione"),
         ValueKind::Once,
         QStringLiteral("AAAA-MM-GG"),
         HelpSection::BankTerms,
         QStringLiteral("data di erogazione, prima del primo periodo: gli\n"
                        "interessi fino al suo inizio sono la riga\n"
                        "preammortamento (con --prima-scadenza)"),
         KeepTermText<&loan::RequestTexts::disbursement>,
         {},
         true,
         false,
         true},
        {QStringLiteral("giorni"),
         ValueKind::Once,
         ChoiceNames(loan::kAllDayCounts, QStringLiteral("|")),
         HelpSection::BankTerms,
         QStringLiteral("interessi di preammortamento su anno civile\n"
                        "(predefinito) o commerciale"),
         KeepTermChoice<&loan::RequestTexts::dayCount, loan::kAllDayCounts>,
         {},
         true},

        {QStringLiteral("confronto-tassi"),
         ValueKind::Once,
         QStringLiteral("LISTA"),
         HelpSection::Comparison,
         QStringLiteral("tassi delle righe, in percento (predefinito: dal\n"
                        "tasso meno 1 al tasso più 1, a passi di 0.25)"),
         [](Given &g, const QString &o, const QString &v) { return KeepList(g.rates, o, v); },
         {},
         false,
         true},
        {QStringLiteral("confronto-anni"),
         ValueKind::Once,
         QStringLiteral("LISTA"),
         HelpSection::Comparison,
         QStringLiteral("durate delle colonne, in anni (predefinito: 10, 15,\n"
                        "20, 25, 30 e gli anni del piano)"),
         [](Given &g, const QString &o, const QString &v) { return KeepList(g.years, o, v); },
         {},
         false,
         true},
        {QStringLiteral("confronto-valore"),
         ValueKind::Once,
         ChoiceNames(loan::kAllComparedValues, QStringLiteral("|")),
         HelpSection::Comparison,
         QStringLiteral("cosa mostrano le celle (predefinito: rata; taeg solo\n"
                        "con --spese-iniziali o --spese-rata)"),
         [](Given &g, const QString &o, const QString &v) {
             return KeepChoice(g.value, loan::kAllComparedValues, o, v);
         },
         {},
         false,
         true},
    };
    return options;
}

// The options' lines of one section of --help: the option and its value, then its help
// from the 28th column, on the same line when there is room.
std::string HelpLines(HelpSection section) {
    constexpr qsizetype kHelpColumn = 27;
    QString lines;
    for (const OptionSpec &option : Options()) {
        if (option.section != section) {
            continue;
        }
        QString left = QStringLiteral("  ");
        if (!option.shortName.isEmpty()) {
            left += u'-' + option.shortName + QStringLiteral(", ");
        }
        left += QStringLiteral("--") + option.name;
        if (option.kind != ValueKind::None) {
            left += u' ' + option.valueName;
        }
        const QString indent(kHelpColumn, u' ');
        lines +=
            left.size() < kHelpColumn ? left.leftJustified(kHelpColumn) : left + u'\n' + indent;
        lines += QString(option.help).replace(u'\n', u'\n' + indent) + u'\n';
    }
    return lines.toStdString();
}

std::string HelpText() {
    std::string text(kHelpStart);
    text += HelpLines(HelpSection::Plan);
    text += kHelpBankTerms;
    text += HelpLines(HelpSection::BankTerms);
    text += kHelpComparison;
    text += HelpLines(HelpSection::Comparison);
    text += kHelpEnd;
    return text;
}

// Why the parser refused the arguments, in the program's words.
QString ParseErrorText(const QCommandLineParser &parser, const QStringList &arguments) {
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().constFirst();
        return QStringLiteral("opzione sconosciuta ") +
               Quoted((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name) +
               QStringLiteral(" (pianorate --help elenca le opzioni)");
    }
    // The only other refusal of these options: a value option given last, with no value.
    const QString last = arguments.size() > 1 ? arguments.constLast() : QString();
    for (const OptionSpec &option : Options()) {
        if (option.kind != ValueKind::None &&
            (last == QStringLiteral("--") + option.name || last == u'-' + option.name)) {
            return QStringLiteral("manca il valore dell'opzione --") + option.name;
        }
    }
    return parser.errorText();
}

// How a mistake of the request names its term, by loan::RequestTerm: the words before the
// option, and the option: "il valore di --spese-iniziali", "la rata di --anticipo".
struct TermWords {
    const char *before;
    const char *option;
};
constexpr std::array<TermWords, loan::kRequestTermCount> kTermWords = {{
    /* Amount               */ {"il valore di", "importo"},
    /* Rate                 */ {"il valore di", "tasso"},
    /* Years                */ {"il valore di", "anni"},
    /* FirstDueDate         */ {"il valore di", "prima-scadenza"},
    /* UpfrontCosts         */ {"il valore di", "spese-iniziali"},
    /* CostsPerInstalment   */ {"il valore di", "spese-rata"},
    /* PrepaymentAmount     */ {"l'importo di", "anticipo"},
    /* PrepaymentInstalment */ {"la rata di", "anticipo"},
    /* RateChangeInstalment */ {"la rata di", "tasso-da"},
    /* RateChangeRate       */ {"il tasso di", "tasso-da"},
    /* RateCap              */ {"il valore di", "tetto"},
    /* Disbursement         */ {"il valore di", "erogazione"},
}};
static_assert(std::all_of(kTermWords.begin(), kTermWords.end(),
                          [](const TermWords &words) { return words.option != nullptr; }));

// The mistake's line: its term as the options name it, then the text at fault as given
// (a prepayment or a rate change whole, "10000@24"), then the reason.
QString MistakeText(const loan::RequestMistake &mistake, const Given &given) {
    using T = loan::RequestTerm;
    const TermWords &words = kTermWords[static_cast<std::size_t>(mistake.term)];
    QString text = qttext::FromUtf8(loan::TypedText(given.request, mistake));
    if (mistake.term == T::PrepaymentAmount || mistake.term == T::PrepaymentInstalment) {
        text = given.prepayments.value(static_cast<qsizetype>(mistake.prepayment));
    } else if (mistake.term == T::RateChangeInstalment || mistake.term == T::RateChangeRate) {
        text = given.rateChanges.value(static_cast<qsizetype>(mistake.rateChange));
    }
    return QString::fromUtf8(words.before) + QStringLiteral(" --") + QLatin1String(words.option) +
           u' ' + Quoted(text) + u' ' + qttext::FromUtf8(loan::MistakeReason(mistake.mistake));
}

// Whether any option of a kind was given.
bool AnyGiven(const QCommandLineParser &parser, bool OptionSpec::*kind) {
    const std::vector<OptionSpec> &options = Options();
    return std::any_of(options.begin(), options.end(), [&](const OptionSpec &option) {
        return option.*kind && parser.isSet(option.name);
    });
}

// The comparison's own refusals, once the request is read.
QString ComparisonMistake(const QCommandLineParser &parser, const Given &given,
                          const loan::PlanRequest &request) {
    const QString valueOption = QStringLiteral("confronto-valore");
    if (given.value == loan::ComparedValue::Taeg && !loan::HasCosts(request)) {
        return QStringLiteral("--") + valueOption +
               QStringLiteral(" taeg richiede le spese: aggiungere --spese-iniziali o "
                              "--spese-rata");
    }
    for (const OptionSpec &option : Options()) {
        if (option.oneDuration && parser.isSet(option.name)) {
            return QStringLiteral("--") + option.name +
                   QStringLiteral(" non si usa con il confronto per tasso e durata "
                                  "(--confronto-tassi, --confronto-anni, "
                                  "--confronto-valore)");
        }
    }
    return {};
}

// Writes the table where --output says; the program's exit status.
int WriteComparisonTable(const loan::Comparison &comparison, exports::FileFormat format,
                         const QString &output, bool toStandardOutput,
                         std::string_view decimalSeparator) {
    if (toStandardOutput) {
        filewrite::CarefulFile out(filewrite::CarefulFile::OpenDescriptor{STDOUT_FILENO});
        exports::WriteComparison(out, format, comparison, decimalSeparator);
        return out.Error() == 0 ? kDone : FailToWriteStandardOutput(out.Error());
    }
    const std::string error = exports::WriteComparisonFile(QFile::encodeName(output).toStdString(),
                                                           format, comparison, decimalSeparator);
    if (!error.empty()) {
        return Fail(kNoPlan, QStringLiteral("impossibile scrivere ") + Quoted(output) +
                                 QStringLiteral(": ") + QString::fromStdString(error));
    }
    return kDone;
}

} // namespace

int RunCommandLine(int argc, char *argv[]) {
    const CommandLineApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pianorate"));

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionSpec &option : Options()) {
        QStringList names = {option.name};
        if (!option.shortName.isEmpty()) {
            names.prepend(option.shortName);
        }
        parser.addOption(option.kind == ValueKind::None
                             ? QCommandLineOption(names)
                             : QCommandLineOption(names, QString(), QStringLiteral("valore")));
    }

    const QStringList arguments = app.Arguments();
    if (!parser.parse(arguments)) {
        return Fail(kUsageError, ParseErrorText(parser, arguments));
    }
    for (const auto &[option, text] :
         {std::pair{QStringLiteral("help"), HelpText()},
          std::pair{QStringLiteral("version"), std::string("pianorate " PIANORATE_VERSION "\n")}}) {
        if (parser.isSet(option)) {
            const int error = WriteStandardOutput(text);
            return error == 0 ? kDone : FailToWriteStandardOutput(error);
        }
    }
    if (!parser.positionalArguments().isEmpty()) {
        return Fail(kUsageError, QStringLiteral("argomento inatteso ") +
                                     Quoted(parser.positionalArguments().constFirst()) +
                                     QStringLiteral(" (le opzioni si scrivono --nome valore)"));
    }
    for (const char *name : {"importo", "tasso", "anni", "frequenza"}) {
        if (!parser.isSet(QLatin1String(name))) {
            return Fail(kUsageError, QStringLiteral("manca l'opzione --") + QLatin1String(name));
        }
    }

    // Each option's values through its reader, in the table's order.
    Given given;
    for (const OptionSpec &option : Options()) {
        if (option.read == nullptr || !parser.isSet(option.name)) {
            continue;
        }
        // A flag's reader is called once, with no value.
        const QStringList values =
            option.kind == ValueKind::None ? QStringList{QString()} : parser.values(option.name);
        if (option.kind == ValueKind::Once && values.size() > 1) {
            return Fail(kUsageError, QStringLiteral("l'opzione --") + option.name +
                                         QStringLiteral(" si può dare una volta sola"));
        }
        for (const QString &value : values) {
            const QString mistake = option.read(given, option.name, value);
            if (!mistake.isEmpty()) {
                return Fail(kUsageError, mistake);
            }
        }
    }
    const loan::ReadRequestResult read = loan::ReadRequest(given.request, loan::NumberRule::Whole);
    if (read.mistake) {
        return Fail(kUsageError, MistakeText(*read.mistake, given));
    }
    loan::PlanRequest request = read.request;

    const bool toStandardOutput = given.output.isEmpty() || given.output == kStandardOutputName;
    if (given.format == exports::FileFormat::ExcelWorkbook &&
        (given.output.isEmpty() || (toStandardOutput && ::isatty(STDOUT_FILENO) == 1))) {
        return Fail(kUsageError, QStringLiteral("il formato xlsx va scritto in un file: "
                                                "aggiungere --output FILE"));
    }
    const bool chart = parser.isSet(kChartOption);
    if (chart && !app.CanDraw()) {
        return Fail(kNoPlan, QStringLiteral("il grafico non si disegna: ") + app.WhyNotDrawn());
    }

    // Amounts and dates are written as the regional settings write them.
    const loan::TextStyle style = qttext::TextStyleOf(QLocale());
    const loan::ResultSet results = AnyGiven(parser, &OptionSpec::bankTerm)
                                        ? loan::ResultSet::WithBankTerms
                                        : loan::ResultSet::Four;
    if (AnyGiven(parser, &OptionSpec::comparison)) {
        const QString mistake = ComparisonMistake(parser, given, request);
        if (!mistake.isEmpty()) {
            return Fail(kUsageError, mistake);
        }
        const loan::Comparison comparison = loan::Compare(
            request, given.rates.empty() ? loan::DefaultRates(request) : given.rates,
            given.years.empty() ? loan::DefaultYears(request) : given.years, given.value);
        return WriteComparisonTable(comparison, given.format, given.output, toStandardOutput,
                                    style.decimalSeparator);
    }
    const loan::Plan plan = loan::ComputePlan(std::move(request));
    // A plan with no instalment cannot be shown either, as the window says.
    const loan::PlanProblem problem =
        plan.problem == loan::PlanProblem::None && plan.instalments.empty()
            ? loan::PlanProblem::NoInstalments
            : plan.problem;
    if (problem != loan::PlanProblem::None) {
        QString why = qttext::FromUtf8(loan::ProblemText(problem));
        // Which prepayment or rate change, as the user wrote it.
        for (const auto &[refused, written, option] :
             {std::tuple{plan.refusedPrepayment, &given.prepayments, "anticipo"},
              std::tuple{plan.refusedRateChange, &given.rateChanges, "tasso-da"}}) {
            if (refused && *refused < std::size_t(written->size())) {
                why += QStringLiteral(" (--") + QLatin1String(option) + u' ' +
                       Quoted((*written)[static_cast<qsizetype>(*refused)]) + u')';
            }
        }
        return Fail(kNoPlan, QStringLiteral("nessun piano per questi valori: ") + why);
    }

    // Asked for the chart alone, the plan is not written.
    const bool chartAlone = chart && !parser.isSet(QStringLiteral("output")) &&
                            !parser.isSet(QStringLiteral("formato"));
    if (!chartAlone && toStandardOutput) {
        filewrite::CarefulFile out(filewrite::CarefulFile::OpenDescriptor{STDOUT_FILENO});
        exports::WritePlan(out, given.format, plan, style, results, given.view);
        if (out.Error() != 0) {
            return FailToWriteStandardOutput(out.Error());
        }
    } else if (!chartAlone) {
        const std::string error =
            exports::WritePlanFile(QFile::encodeName(given.output).toStdString(), given.format,
                                   plan, style, results, given.view);
        if (!error.empty()) {
            return Fail(kNoPlan, QStringLiteral("impossibile scrivere ") + Quoted(given.output) +
                                     QStringLiteral(": ") + QString::fromStdString(error));
        }
    }
    if (chart) {
        const QString why = app.WriteChart(plan, given.chartFile);
        if (!why.isEmpty()) {
            return Fail(kNoPlan, QStringLiteral("impossibile scrivere ") + Quoted(given.chartFile) +
                                     QStringLiteral(": ") + why);
        }
    }
    return kDone;
}

} // namespace cli
