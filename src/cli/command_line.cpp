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
#include "scenario/scenario_file.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <sys/stat.h>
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
    "Uso: pianorate [FILE]\n"
    "     pianorate [opzioni]\n"
    "\n"
    "Calcola il piano di restituzione di un prestito a rate costanti e lo scrive,\n"
    "senza aprire la finestra. Senza opzioni si apre la finestra; con il solo nome\n"
    "di un file di scenario (FILE) la finestra lo apre in Simulazioni.\n"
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

// The word each choice is given by: a request's choices go by their one word, the
// file format by its option.
using loan::TermWord;
std::string_view TermWord(exports::FileFormat value) {
    return exports::WordsOf(value).option;
}

template <typename Value, std::size_t N>
std::optional<Value> Chosen(const std::array<Value, N> &choices, const QString &text) {
    for (const Value choice : choices) {
        if (text == qttext::FromUtf8(TermWord(choice))) {
            return choice;
        }
    }
    return std::nullopt;
}

template <typename Value, std::size_t N>
QString ChoiceNames(const std::array<Value, N> &choices, const QString &between) {
    QStringList names;
    for (const Value choice : choices) {
        names << qttext::FromUtf8(TermWord(choice));
    }
    return names.join(between);
}

const QString kScenarioOption = QStringLiteral("scenario");
const QString kSaveScenarioOption = QStringLiteral("salva-scenario");

const QString kWorkbookNeedsFile =
    QStringLiteral("il formato xlsx va scritto in un file: aggiungere --output FILE");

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

// The scenario in the file named `file`, as the user wrote its name.
scenario::ReadScenarioResult ReadScenarioNamed(const QString &file) {
    return scenario::ReadScenarioFile(QFile::encodeName(file).toStdString());
}

// Why the scenario in `file` did not open, naming the file.
QString ScenarioMistake(const QString &file, const scenario::ReadScenarioResult &read) {
    return QString::fromStdString(
        scenario::OpeningMistake(Quoted(file).toStdString(), read.mistake));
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
    // A scenario file's: its name and note, and whether its terms were given.
    scenario::Scenario scenario;
    bool fromScenario = false;
    bool prepaymentsTyped = false; // --anticipo replaces the file's prepayments
    bool rateChangesTyped = false; // --tasso-da its rate changes
    QString saveScenario;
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

// What giving an option changes besides its value.
enum class OptionRole : std::uint8_t {
    Plan,
    // One of the bank's terms: the plan's text and workbook show the results of the
    // bank's terms besides the four.
    BankTerm,
    // One of the bank's terms that belongs to one duration, which the comparison cannot
    // take.
    OneDurationTerm,
    // A view of one plan, which the comparison cannot take either.
    OneDurationView,
    // The program writes the comparison table instead of the plan.
    Comparison,
};

// One option: its name, the value it takes, its lines in --help, and its reader.
struct OptionSpec {
    QString name;
    ValueKind kind = ValueKind::Once;
    QString valueName; // as --help writes it: "NUMERO", "fine|inizio"
    HelpSection section = HelpSection::Plan;
    OptionRole role = OptionRole::Plan;
    OptionReader read = nullptr;
    const char *help = "";  // its lines in --help, '\n' between them
    QString shortName = {}; // "h"
};

// The readers: a text kept as given for the calculation to read, a choice among its
// words, a list of numbers.
loan::RequestTexts &Place(Given &given, loan::RequestTexts *) {
    return given.request;
}
Given &Place(Given &given, Given *) {
    return given;
}

template <typename Owner, typename Term, Term Owner::*Field>
QString ReadText(Given &given, const QString &, const QString &value) {
    Place(given, static_cast<Owner *>(nullptr)).*Field = value.toStdString();
    return {};
}

template <typename Owner, typename Value, Value Owner::*Field, const auto &Choices>
QString ReadChoice(Given &given, const QString &option, const QString &value) {
    const std::optional<Value> chosen = Chosen(Choices, value);
    if (!chosen) {
        return NotAmongText(option, value, Choices);
    }
    Place(given, static_cast<Owner *>(nullptr)).*Field = *chosen;
    return {};
}

template <std::vector<double> Given::*List>
QString ReadList(Given &given, const QString &option, const QString &text) {
    const loan::NumberList read = loan::ParseNumberList(text.toStdString());
    if (!read.mistake.empty()) {
        return QStringLiteral("il valore di --") + option + u' ' + Quoted(text) +
               QStringLiteral(" non è una lista di numeri separati da virgole: ") +
               (read.entry.empty() ? QString::fromStdString(read.mistake)
                                   : Quoted(QString::fromStdString(read.entry)) + u' ' +
                                         QString::fromStdString(read.entryReason));
    }
    given.*List = read.numbers;
    return {};
}

// "A@B": its two texts into a list of the request's, which the calculation reads, and
// the whole as written into `written`, to name it in a message; or the line that says
// the value is not in that form.
template <typename Texts>
QString ReadPair(std::vector<Texts> &into, QStringList &written, bool &typed, const QString &option,
                 const QString &text, const char *form) {
    const std::string value = text.toStdString();
    const auto pair = loan::SplitAtSign(value);
    if (!pair) {
        return QStringLiteral("il valore di --") + option + u' ' + Quoted(text) +
               QStringLiteral(" non è nella forma ") + QLatin1String(form);
    }
    if (!std::exchange(typed, true)) {
        into.clear(); // what a scenario file gave
        written.clear();
    }
    into.push_back({std::string(pair->first), std::string(pair->second)});
    written << text;
    return {};
}

QString ReadPrepayment(Given &given, const QString &option, const QString &text) {
    return ReadPair(given.request.prepayments, given.prepayments, given.prepaymentsTyped, option,
                    text, "IMPORTO@RATA (per esempio 10000@24)");
}

QString ReadRateChange(Given &given, const QString &option, const QString &text) {
    return ReadPair(given.request.rateChanges, given.rateChanges, given.rateChangesTyped, option,
                    text, "RATA@TASSO (per esempio 25@3.5)");
}

// Every term from a scenario file, for the options after it to override; the
// prepayments and rate changes also as the command line writes them, to name one.
QString ReadScenario(Given &given, const QString &, const QString &file) {
    scenario::ReadScenarioResult read = ReadScenarioNamed(file);
    if (!read.scenario) {
        return ScenarioMistake(file, read);
    }
    given.scenario = std::move(*read.scenario);
    given.request = given.scenario.request;
    given.fromScenario = true;
    for (const auto &[amount, instalment] : given.request.prepayments) {
        given.prepayments << QString::fromStdString(amount) + u'@' +
                                 QString::fromStdString(instalment);
    }
    for (const auto &[instalment, rate] : given.request.rateChanges) {
        given.rateChanges << QString::fromStdString(instalment) + u'@' +
                                 QString::fromStdString(rate);
    }
    return {};
}

QString ReadByYear(Given &given, const QString &, const QString &) {
    given.view = loan::PlanView::ByYear;
    return {};
}

// The name of a file to write (--output, --salva-scenario).
template <QString Given::*File>
QString ReadFileName(Given &given, const QString &option, const QString &value) {
    if (value.isEmpty()) {
        return QStringLiteral("manca il nome del file di --") + option;
    }
    given.*File = value;
    return {};
}

QString ReadChartFile(Given &given, const QString &option, const QString &value) {
    if (!IsChartFileName(value)) {
        return QStringLiteral("il valore di --") + option + u' ' + Quoted(value) +
               QStringLiteral(" non è un file .png o .svg");
    }
    given.chartFile = value;
    return {};
}

using Request = loan::RequestTexts;
template <std::string Request::*Term>
constexpr OptionReader kText = ReadText<Request, std::string, Term>;
template <std::optional<std::string> Request::*Term>
constexpr OptionReader kOptionalText = ReadText<Request, std::optional<std::string>, Term>;

// The words a choice's values are given by, for --help.
template <typename Value, std::size_t N> QString Choices(const std::array<Value, N> &values) {
    return ChoiceNames(values, QStringLiteral("|"));
}

// Every option, in the order --help lists them.
const std::vector<OptionSpec> &Options() {
    using S = HelpSection;
    using V = ValueKind;
    using R = OptionRole;
    static const std::vector<OptionSpec> options = {
        // First, so that the options after it override the file's terms.
        {kScenarioOption, V::Repeated, QStringLiteral("FILE"), S::Plan, R::Plan, ReadScenario,
         "prende ogni termine dal file di scenario; le altre\nopzioni lo sostituiscono; con "
         "due o più scenari\nscrive il loro confronto invece del piano"},
        {kSaveScenarioOption, V::Once, QStringLiteral("FILE"), S::Plan, R::Plan,
         ReadFileName<&Given::saveScenario>,
         "scrive la richiesta in un file di scenario; il\npiano si scrive solo se si danno "
         "anche --output\no --formato"},
        {QStringLiteral("importo"), V::Once, QStringLiteral("NUMERO"), S::Plan, R::Plan,
         kText<&Request::amount>, "importo prestato"},
        {QStringLiteral("tasso"), V::Once, QStringLiteral("NUMERO"), S::Plan, R::Plan,
         kText<&Request::rate>, "tasso nominale annuo, in percento"},
        {QStringLiteral("anni"), V::Once, QStringLiteral("NUMERO"), S::Plan, R::Plan,
         kText<&Request::years>, "durata in anni"},
        {QStringLiteral("frequenza"), V::Once, Choices(loan::kAllFrequencies), S::Plan, R::Plan,
         ReadChoice<Request, loan::Frequency, &Request::frequency, loan::kAllFrequencies>,
         "frequenza delle rate"},
        {QStringLiteral("pagamento"), V::Once, Choices(loan::kAllTimings), S::Plan, R::Plan,
         ReadChoice<Request, loan::PaymentTiming, &Request::timing, loan::kAllTimings>,
         "rate a fine o a inizio periodo (predefinito: fine)"},
        {QStringLiteral("ammortamento"), V::Once, Choices(loan::kAllPlanTypes), S::Plan, R::Plan,
         ReadChoice<Request, loan::PlanType, &Request::type, loan::kAllPlanTypes>,
         "rata costante (francese, predefinito) o quota\ncapitale costante (italiano, solo a "
         "fine periodo)"},
        {QStringLiteral("formato"), V::Once, Choices(exports::kAllFileFormats), S::Plan, R::Plan,
         ReadChoice<Given, exports::FileFormat, &Given::format, exports::kAllFileFormats>,
         "testo per il terminale (predefinito), tabella CSV o\nseparata da tabulazioni, "
         "cartella di lavoro Excel"},
        {QStringLiteral("output"), V::Once, QStringLiteral("FILE"), S::Plan, R::Plan,
         ReadFileName<&Given::output>,
         "scrive nel file invece che sullo standard output\n(\"-\"); necessario per xlsx"},
        {kChartOption, V::Once, QStringLiteral("FILE.png|FILE.svg"), S::Plan, R::OneDurationView,
         ReadChartFile,
         "scrive il grafico del piano (interessi e capitale\nper rata, capitale da restituire) "
         "in PNG o SVG;\nil piano si scrive solo se si danno anche --output\no --formato"},
        {QStringLiteral("per-anno"), V::None, QString(), S::Plan, R::OneDurationView, ReadByYear,
         "il piano anno per anno: le righe del primo anno,\npoi una riga per anno e il totale"},
        {QStringLiteral("help"), V::None, QString(), S::Plan, R::Plan, nullptr,
         "mostra questo aiuto ed esce", QStringLiteral("h")},
        {QStringLiteral("version"), V::None, QString(), S::Plan, R::Plan, nullptr,
         "mostra la versione ed esce"},
        // The bank's terms.
        {QStringLiteral("prima-scadenza"), V::Once, QStringLiteral("AAAA-MM-GG"), S::BankTerms,
         R::OneDurationTerm, kOptionalText<&Request::firstDueDate>,
         "scadenza della prima rata: aggiunge la colonna\nScadenza dopo Rata n°"},
        {QStringLiteral("spese-iniziali"), V::Once, QStringLiteral("IMPORTO"), S::BankTerms,
         R::BankTerm, kOptionalText<&Request::upfrontCosts>,
         "spese all'erogazione (istruttoria, perizia, imposta\nsostitutiva), per il TAEG"},
        {QStringLiteral("spese-rata"), V::Once, QStringLiteral("IMPORTO"), S::BankTerms,
         R::BankTerm, kOptionalText<&Request::costsPerInstalment>,
         "spese a ogni rata (incasso, assicurazione), per il\nTAEG"},
        {QStringLiteral("anticipo"), V::Repeated, QStringLiteral("IMPORTO@RATA"), S::BankTerms,
         R::OneDurationTerm, ReadPrepayment,
         "rimborso anticipato pagato con la rata numero RATA;\nsi può ripetere"},
        {QStringLiteral("riduci"), V::Once, Choices(loan::kAllEffects), S::BankTerms,
         R::OneDurationTerm,
         ReadChoice<Request, loan::PrepaymentEffect, &Request::prepaymentEffect, loan::kAllEffects>,
         "dopo un anticipo riduce la rata (predefinito) o la\ndurata"},
        {QStringLiteral("tasso-da"), V::Repeated, QStringLiteral("RATA@TASSO"), S::BankTerms,
         R::OneDurationTerm, ReadRateChange,
         "dalla rata numero RATA il tasso nominale annuo è\nTASSO (in percento): le rate "
         "restanti sono\nricalcolate; si può ripetere"},
        {QStringLiteral("tetto"), V::Once, QStringLiteral("TASSO"), S::BankTerms, R::BankTerm,
         kOptionalText<&Request::rateCap>,
         "tasso massimo: ogni tasso del piano al più TASSO\n(in percento)"},
        {QStringLiteral("erogazione"), V::Once, QStringLiteral("AAAA-MM-GG"), S::BankTerms,
         R::OneDurationTerm, kOptionalText<&Request::disbursement>,
         "data di erogazione, prima del primo periodo: gli\ninteressi fino al suo inizio sono "
         "la riga\npreammortamento (con --prima-scadenza)"},
        {QStringLiteral("giorni"), V::Once, Choices(loan::kAllDayCounts), S::BankTerms, R::BankTerm,
         ReadChoice<Request, loan::DayCount, &Request::dayCount, loan::kAllDayCounts>,
         "interessi di preammortamento su anno civile\n(predefinito) o commerciale"},
        // The comparison.
        {QStringLiteral("confronto-tassi"), V::Once, QStringLiteral("LISTA"), S::Comparison,
         R::Comparison, ReadList<&Given::rates>,
         "tassi delle righe, in percento (predefinito: dal\ntasso meno 1 al tasso più 1, a "
         "passi di 0.25)"},
        {QStringLiteral("confronto-anni"), V::Once, QStringLiteral("LISTA"), S::Comparison,
         R::Comparison, ReadList<&Given::years>,
         "durate delle colonne, in anni (predefinito: 10, 15,\n20, 25, 30 e gli anni del piano)"},
        {QStringLiteral("confronto-valore"), V::Once, Choices(loan::kAllComparedValues),
         S::Comparison, R::Comparison,
         ReadChoice<Given, loan::ComparedValue, &Given::value, loan::kAllComparedValues>,
         "cosa mostrano le celle (predefinito: rata; taeg solo\ncon --spese-iniziali o "
         "--spese-rata)"},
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
        lines += QString::fromUtf8(option.help).replace(u'\n', u'\n' + indent) + u'\n';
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
    // A flag given a value, as "--help=x": the parser's own words would be English.
    for (const QString &argument : arguments.mid(1)) {
        if (argument == QStringLiteral("--")) {
            break;
        }
        const qsizetype equals = argument.indexOf(u'=');
        const QString name =
            argument.left(equals).remove(QRegularExpression(QStringLiteral("^--?")));
        for (const OptionSpec &option : Options()) {
            if (equals > 0 && option.kind == ValueKind::None &&
                (name == option.name ||
                 (!option.shortName.isEmpty() && name == option.shortName))) {
                return QStringLiteral("l'opzione --") + option.name +
                       QStringLiteral(" non prende valori");
            }
        }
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

// How a mistake of the request names its term, by loan::RequestTerm: the option, as
// in "il valore di --spese-iniziali".
const std::array<QString, loan::kRequestTermCount> kTermNames = {
    QStringLiteral("il valore di --importo"),
    QStringLiteral("il valore di --tasso"),
    QStringLiteral("il valore di --anni"),
    QStringLiteral("il valore di --prima-scadenza"),
    QStringLiteral("il valore di --spese-iniziali"),
    QStringLiteral("il valore di --spese-rata"),
    QStringLiteral("l'importo di --anticipo"),
    QStringLiteral("la rata di --anticipo"),
    QStringLiteral("la rata di --tasso-da"),
    QStringLiteral("il tasso di --tasso-da"),
    QStringLiteral("il valore di --tetto"),
    QStringLiteral("il valore di --erogazione")};

// The line for a mistake of the request: its term, the text at fault as given (a
// prepayment's whole IMPORTO@RATA, a rate change's whole RATA@TASSO), and the reason.
QString MistakeText(const loan::RequestMistake &mistake, const Given &given) {
    using T = loan::RequestTerm;
    QString text = qttext::FromUtf8(loan::MistakenText(given.request, mistake));
    if (mistake.term == T::PrepaymentAmount || mistake.term == T::PrepaymentInstalment) {
        text = given.prepayments.value(static_cast<qsizetype>(mistake.prepayment));
    } else if (mistake.term == T::RateChangeInstalment || mistake.term == T::RateChangeRate) {
        text = given.rateChanges.value(static_cast<qsizetype>(mistake.rateChange));
    }
    return kTermNames[static_cast<std::size_t>(mistake.term)] + u' ' + Quoted(text) + u' ' +
           qttext::FromUtf8(loan::MistakeReason(mistake.mistake));
}

// Whether any option of the roles given was given.
bool AnyGiven(const QCommandLineParser &parser, std::initializer_list<OptionRole> roles) {
    const std::vector<OptionSpec> &options = Options();
    return std::any_of(options.begin(), options.end(), [&](const OptionSpec &option) {
        return std::find(roles.begin(), roles.end(), option.role) != roles.end() &&
               parser.isSet(option.name);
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
        const bool oneDuration = option.role == OptionRole::OneDurationTerm ||
                                 option.role == OptionRole::OneDurationView;
        if (oneDuration && parser.isSet(option.name)) {
            return QStringLiteral("--") + option.name +
                   QStringLiteral(" non si usa con il confronto per tasso e durata "
                                  "(--confronto-tassi, --confronto-anni, "
                                  "--confronto-valore)");
        }
    }
    return {};
}

// A file name with its symbolic links followed, even to a file not there yet, and its
// folder's own links resolved: the file a write to the name would replace.
QString FileBehind(const QString &name) {
    QFileInfo file(name);
    for (int links = 0; file.isSymLink() && links < 40; ++links) {
        file.setFile(file.symLinkTarget());
    }
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? file.absolutePath() : folder) + u'/' + file.fileName();
}

// Whether the chart would land on the plan: the same file by name, by another name
// (a link, another path), or the file standard output is, when the plan goes there.
QString SameFileMistake(const Given &given, bool planToStandardOutput) {
    const QByteArray chart = QFile::encodeName(given.chartFile);
    struct stat chartFile {};
    const bool chartThere = ::stat(chart.constData(), &chartFile) == 0;
    struct stat planFile {};
    const bool planThere =
        planToStandardOutput ? ::fstat(STDOUT_FILENO, &planFile) == 0
                             : ::stat(QFile::encodeName(given.output).constData(), &planFile) == 0;
    const bool sameFile = chartThere && planThere && chartFile.st_dev == planFile.st_dev &&
                          chartFile.st_ino == planFile.st_ino;
    if (planToStandardOutput) {
        return sameFile && S_ISREG(planFile.st_mode)
                   ? QStringLiteral("--") + kChartOption + u' ' + Quoted(given.chartFile) +
                         QStringLiteral(" è il file dello standard output, dove va il piano")
                   : QString();
    }
    if (sameFile || FileBehind(given.chartFile) == FileBehind(given.output)) {
        return QStringLiteral("--") + kChartOption + u' ' + Quoted(given.chartFile) +
               QStringLiteral(" è lo stesso file di --output ") + Quoted(given.output);
    }
    return {};
}

// Why a comparison has nothing to show, when no cell has a figure: the reason of its
// first cell, as every cell gives one. Empty when some cell has a figure.
QString EmptyComparisonText(const loan::Comparison &table) {
    const bool anyFigure = std::any_of(table.cells.begin(), table.cells.end(),
                                       [](const loan::ComparisonCell &cell) { return cell.value; });
    if (anyFigure || table.cells.empty()) {
        return {};
    }
    return QStringLiteral("nessun piano nel confronto per questi valori: ") +
           qttext::FromUtf8(loan::CellReason(table.cells.front()));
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

int FailToWrite(const QString &file, const std::string &error) {
    return Fail(kNoPlan, QStringLiteral("impossibile scrivere ") + Quoted(file) +
                             QStringLiteral(": ") + QString::fromStdString(error));
}

// Each option's values through its reader, in the table's order, --scenario's being
// `scenarios` (one file of those compared); empty, or the line that says what is wrong.
QString ReadGiven(const QCommandLineParser &parser, Given &given, const QStringList &scenarios) {
    for (const OptionSpec &option : Options()) {
        if (option.read == nullptr || !parser.isSet(option.name)) {
            continue;
        }
        // A flag's reader is called once, with no value.
        const QStringList values = option.kind == ValueKind::None   ? QStringList{QString()}
                                   : option.name == kScenarioOption ? scenarios
                                                                    : parser.values(option.name);
        if (option.kind == ValueKind::Once && values.size() > 1) {
            return QStringLiteral("l'opzione --") + option.name +
                   QStringLiteral(" si può dare una volta sola");
        }
        for (const QString &value : values) {
            if (QString mistake = option.read(given, option.name, value); !mistake.isEmpty()) {
                return mistake;
            }
        }
    }
    return {};
}

// Whether a scenario's request has any of the bank's terms, as options given would:
// then the plan shows their results besides the four.
bool HasBankTerms(const loan::RequestTexts &r) {
    const loan::RequestTexts plain;
    return r.firstDueDate || r.upfrontCosts || r.costsPerInstalment || !r.prepayments.empty() ||
           r.prepaymentEffect != plain.prepaymentEffect || !r.rateChanges.empty() || r.rateCap ||
           r.disbursement || r.dayCount != plain.dayCount;
}

// Two or more scenarios side by side, each with the options beside them applied, written
// as the plan would be; the program's exit status.
int CompareScenarios(const QCommandLineParser &parser, const QStringList &files) {
    // What makes one plan's files or a table of one plan's neighbours has no place here.
    for (const OptionSpec &spec : Options()) {
        const bool refused = spec.name == kSaveScenarioOption ||
                             spec.role == OptionRole::OneDurationView ||
                             spec.role == OptionRole::Comparison;
        if (refused && parser.isSet(spec.name)) {
            return Fail(kUsageError, QStringLiteral("--") + spec.name +
                                         QStringLiteral(" non si usa con il confronto di "
                                                        "più scenari"));
        }
    }
    loan::ComparedScenarios compared;
    Given given;
    for (const QString &file : files) {
        given = Given();
        if (const QString mistake = ReadGiven(parser, given, {file}); !mistake.isEmpty()) {
            return Fail(kUsageError, mistake);
        }
        const loan::ReadRequestResult read =
            loan::ReadRequest(given.request, loan::NumberRule::Whole);
        if (read.mistake) {
            return Fail(kUsageError,
                        Quoted(file) + QStringLiteral(": ") + MistakeText(*read.mistake, given));
        }
        compared.plans.push_back(loan::ComputePlan(read.request));
        if (const loan::Plan &plan = compared.plans.back();
            !plan.HasFigures() || plan.instalments.empty()) {
            return Fail(kNoPlan, QStringLiteral("nessun piano per lo scenario ") + Quoted(file) +
                                     QStringLiteral(": ") +
                                     qttext::FromUtf8(loan::ProblemText(
                                         plan.HasFigures() ? loan::PlanProblem::NoInstalments
                                                           : plan.problem)));
        }
        compared.names.push_back(given.scenario.name.empty()
                                     ? QFileInfo(file).completeBaseName().toStdString()
                                     : given.scenario.name);
    }
    const bool toStandardOutput = given.output.isEmpty() || given.output == kStandardOutputName;
    if (given.format == exports::FileFormat::ExcelWorkbook &&
        (given.output.isEmpty() || (toStandardOutput && ::isatty(STDOUT_FILENO) == 1))) {
        return Fail(kUsageError, kWorkbookNeedsFile);
    }
    const loan::TextStyle style = qttext::TextStyleOf(QLocale());
    if (toStandardOutput) {
        filewrite::CarefulFile out(filewrite::CarefulFile::OpenDescriptor{STDOUT_FILENO});
        exports::WriteScenarioComparison(out, given.format, compared, style);
        return out.Error() == 0 ? kDone : FailToWriteStandardOutput(out.Error());
    }
    filewrite::CarefulFile out(QFile::encodeName(given.output).toStdString());
    const std::string error = exports::WriteScenarioComparison(out, given.format, compared, style);
    return error.empty() ? kDone : FailToWrite(given.output, error);
}

} // namespace

int CheckScenarioToOpen(int argc, char *argv[]) {
    const CommandLineApplication app(argc, argv);
    const QString file = app.Arguments().value(1);
    const scenario::ReadScenarioResult read = ReadScenarioNamed(file);
    return read.scenario ? kDone : Fail(kUsageError, ScenarioMistake(file, read));
}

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
        if (!parser.isSet(QLatin1String(name)) && !parser.isSet(kScenarioOption)) {
            return Fail(kUsageError, QStringLiteral("manca l'opzione --") + QLatin1String(name));
        }
    }

    const QStringList scenarios = parser.values(kScenarioOption);
    if (scenarios.size() > 1) {
        return CompareScenarios(parser, scenarios);
    }
    Given given;
    if (const QString mistake = ReadGiven(parser, given, scenarios); !mistake.isEmpty()) {
        return Fail(kUsageError, mistake);
    }
    const loan::ReadRequestResult read = loan::ReadRequest(given.request, loan::NumberRule::Whole);
    if (read.mistake) {
        return Fail(kUsageError, MistakeText(*read.mistake, given));
    }
    loan::PlanRequest request = read.request;
    if (!given.saveScenario.isEmpty()) {
        given.scenario.request = given.request;
        const std::string error = scenario::WriteScenarioFile(
            QFile::encodeName(given.saveScenario).toStdString(), given.scenario);
        if (!error.empty()) {
            return FailToWrite(given.saveScenario, error);
        }
        if (!parser.isSet(QStringLiteral("output")) && !parser.isSet(QStringLiteral("formato")) &&
            !parser.isSet(kChartOption)) {
            return kDone;
        }
    }

    const bool toStandardOutput = given.output.isEmpty() || given.output == kStandardOutputName;
    if (given.format == exports::FileFormat::ExcelWorkbook &&
        (given.output.isEmpty() || (toStandardOutput && ::isatty(STDOUT_FILENO) == 1))) {
        return Fail(kUsageError, kWorkbookNeedsFile);
    }
    const bool comparison = AnyGiven(parser, {OptionRole::Comparison});
    if (comparison) {
        const QString mistake = ComparisonMistake(parser, given, request);
        if (!mistake.isEmpty()) {
            return Fail(kUsageError, mistake);
        }
    }
    const bool chart = parser.isSet(kChartOption);
    // Asked for the chart alone, the plan is not written.
    const bool chartAlone = chart && !parser.isSet(QStringLiteral("output")) &&
                            !parser.isSet(QStringLiteral("formato"));
    if (chart && !chartAlone) {
        const QString clash = SameFileMistake(given, toStandardOutput);
        if (!clash.isEmpty()) {
            return Fail(kUsageError, clash);
        }
    }
    if (chart && !app.CanDraw()) {
        return Fail(kNoPlan, QStringLiteral("il grafico non si disegna: ") + app.WhyNotDrawn());
    }

    // Amounts and dates are written as the regional settings write them.
    const loan::TextStyle style = qttext::TextStyleOf(QLocale());
    const loan::ResultSet results =
        AnyGiven(parser, {OptionRole::BankTerm, OptionRole::OneDurationTerm}) ||
                (given.fromScenario && HasBankTerms(given.request))
            ? loan::ResultSet::WithBankTerms
            : loan::ResultSet::Four;
    if (comparison) {
        const loan::Comparison table = loan::Compare(
            request, given.rates.empty() ? loan::DefaultRates(request) : given.rates,
            given.years.empty() ? loan::DefaultYears(request) : given.years, given.value);
        const QString empty = EmptyComparisonText(table);
        if (!empty.isEmpty()) {
            return Fail(kNoPlan, empty);
        }
        return WriteComparisonTable(table, given.format, given.output, toStandardOutput,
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
