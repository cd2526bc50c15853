#include "cli/command_line.h"

#include "calc/comparison.h"
#include "calc/plan.h"
#include "calc/plan_texts.h"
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
#include <utility>
#include <vector>

namespace cli {

namespace {

const char *const kHelpText =
    "Uso: pianorate [opzioni]\n"
    "\n"
    "Calcola il piano di restituzione di un prestito a rate costanti e lo scrive,\n"
    "senza aprire la finestra. Senza opzioni si apre la finestra.\n"
    "\n"
    "Opzioni:\n"
    "  --importo NUMERO         importo prestato\n"
    "  --tasso NUMERO           tasso nominale annuo, in percento\n"
    "  --anni NUMERO            durata in anni\n"
    "  --frequenza semestrale|annuale|mensile|trimestrale\n"
    "                           frequenza delle rate\n"
    "  --pagamento fine|inizio  rate a fine o a inizio periodo (predefinito: fine)\n"
    "  --formato testo|csv|tsv|xlsx\n"
    "                           testo per il terminale (predefinito), tabella CSV o\n"
    "                           separata da tabulazioni, cartella di lavoro Excel\n"
    "  --output FILE            scrive nel file invece che sullo standard output\n"
    "                           (\"-\"); necessario per xlsx\n"
    "  --grafico FILE.png|FILE.svg\n"
    "                           scrive il grafico del piano (interessi e capitale\n"
    "                           per rata, capitale da restituire) in PNG o SVG;\n"
    "                           il piano si scrive solo se si danno anche --output\n"
    "                           o --formato\n"
    "  -h, --help               mostra questo aiuto ed esce\n"
    "  --version                mostra la versione ed esce\n"
    "\n"
    "Condizioni della banca, facoltative:\n"
    "  --prima-scadenza AAAA-MM-GG\n"
    "                           scadenza della prima rata: aggiunge la colonna\n"
    "                           Scadenza dopo Rata n°\n"
    "  --spese-iniziali IMPORTO spese all'erogazione (istruttoria, perizia, imposta\n"
    "                           sostitutiva), per il TAEG\n"
    "  --spese-rata IMPORTO     spese a ogni rata (incasso, assicurazione), per il\n"
    "                           TAEG\n"
    "  --anticipo IMPORTO@RATA  rimborso anticipato pagato con la rata numero RATA;\n"
    "                           si può ripetere\n"
    "  --riduci rata|durata     dopo un anticipo riduce la rata (predefinito) o la\n"
    "                           durata\n"
    "Con una di queste opzioni il testo e la cartella di lavoro aggiungono ai\n"
    "quattro risultati TAE, TAEG, numero di rate e, secondo i casi, rata dopo gli\n"
    "anticipi, interessi risparmiati e ultima scadenza.\n"
    "\n"
    "Confronto per tasso e durata, invece del piano:\n"
    "  --confronto-tassi LISTA  tassi delle righe, in percento (predefinito: dal\n"
    "                           tasso meno 1 al tasso più 1, a passi di 0.25)\n"
    "  --confronto-anni LISTA   durate delle colonne, in anni (predefinito: 10, 15,\n"
    "                           20, 25, 30 e gli anni del piano)\n"
    "  --confronto-valore rata|interessi|totale|taeg\n"
    "                           cosa mostrano le celle (predefinito: rata; taeg solo\n"
    "                           con --spese-iniziali o --spese-rata)\n"
    "LISTA sono numeri separati da virgole, al massimo 200 (per esempio 4.5,5,5.5).\n"
    "La prima riga contiene \"Tasso %\" e le durate, ogni riga seguente un tasso e\n"
    "i suoi valori; una cella vuota vuol dire nessun piano. Il confronto usa\n"
    "importo, frequenza, pagamento e spese, non scadenze né anticipi.\n"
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
    "  pianorate --importo 100000 --tasso 5 --anni 20 --frequenza mensile \\\n"
    "            --confronto-tassi 4,4.5,5,5.5,6 --confronto-anni 15,20,25\n"
    "\n"
    "Stato di uscita: 0 riuscito; 1 piano non calcolabile o file non scritto;\n"
    "2 errore nelle opzioni.\n";

template <typename Value> struct Choice {
    const char *name;
    Value value;
};

constexpr std::array<Choice<loan::Frequency>, 4> kFrequencies = {{
    {"semestrale", loan::Frequency::Semiannual},
    {"annuale", loan::Frequency::Annual},
    {"mensile", loan::Frequency::Monthly},
    {"trimestrale", loan::Frequency::Quarterly},
}};
constexpr std::array<Choice<loan::PaymentTiming>, 2> kTimings = {{
    {"fine", loan::PaymentTiming::EndOfPeriod},
    {"inizio", loan::PaymentTiming::StartOfPeriod},
}};
constexpr std::array<Choice<loan::PrepaymentEffect>, 2> kEffects = {{
    {"rata", loan::PrepaymentEffect::LowerInstalment},
    {"durata", loan::PrepaymentEffect::ShorterDuration},
}};
constexpr std::array<Choice<loan::ComparedValue>, 4> kComparedValues = {{
    {"rata", loan::ComparedValue::Instalment},
    {"interessi", loan::ComparedValue::Interest},
    {"totale", loan::ComparedValue::Total},
    {"taeg", loan::ComparedValue::Taeg},
}};
constexpr std::array<Choice<exports::FileFormat>, 4> kFormats = {{
    {"testo", exports::FileFormat::Text},
    {"csv", exports::FileFormat::Csv},
    {"tsv", exports::FileFormat::TabSeparated},
    {"xlsx", exports::FileFormat::ExcelWorkbook},
}};

// The options that take a value, by name.
const QString kAmount = QStringLiteral("importo");
const QString kRate = QStringLiteral("tasso");
const QString kYears = QStringLiteral("anni");
const QString kFrequency = QStringLiteral("frequenza");
const QString kTiming = QStringLiteral("pagamento");
const QString kFormat = QStringLiteral("formato");
const QString kOutput = QStringLiteral("output");
const QString kFirstDueDate = QStringLiteral("prima-scadenza");
const QString kUpfrontCosts = QStringLiteral("spese-iniziali");
const QString kCostsPerInstalment = QStringLiteral("spese-rata");
const QString kPrepayment = QStringLiteral("anticipo");
const QString kEffect = QStringLiteral("riduci");
const QString kCompareRates = QStringLiteral("confronto-tassi");
const QString kCompareYears = QStringLiteral("confronto-anni");
const QString kCompareValue = QStringLiteral("confronto-valore");
const std::array<QString, 15> kValueOptions = {
    kAmount,     kRate,   kYears,        kFrequency,    kTiming,
    kFormat,     kOutput, kFirstDueDate, kUpfrontCosts, kCostsPerInstalment,
    kPrepayment, kEffect, kCompareRates, kCompareYears, kCompareValue};
// Given any of them, the program writes the comparison table instead of the plan.
const std::array<QString, 3> kComparison = {kCompareRates, kCompareYears, kCompareValue};
// The bank's terms that belong to one duration, which the comparison cannot take.
const std::array<QString, 3> kOneDurationTerms = {kFirstDueDate, kPrepayment, kEffect};
const std::array<QString, 4> kRequired = {kAmount, kRate, kYears, kFrequency};
// The bank's terms: given any of them, the plan's text and workbook show the results of
// the bank's terms besides the four.
const std::array<QString, 5> kBankTerms = {kFirstDueDate, kUpfrontCosts, kCostsPerInstalment,
                                           kPrepayment, kEffect};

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

template <typename Value, std::size_t N>
std::optional<Value> Chosen(const std::array<Choice<Value>, N> &choices, const QString &text) {
    for (const Choice<Value> &choice : choices) {
        if (text == QLatin1String(choice.name)) {
            return choice.value;
        }
    }
    return std::nullopt;
}

template <typename Value, std::size_t N>
QString ChoiceNames(const std::array<Choice<Value>, N> &choices) {
    QStringList names;
    for (const Choice<Value> &choice : choices) {
        names << QLatin1String(choice.name);
    }
    return names.join(QStringLiteral(", "));
}

// The line for a value of `option` that is not among its choices.
template <typename Value, std::size_t N>
QString NotAmongText(const QString &option, const QString &text,
                     const std::array<Choice<Value>, N> &choices) {
    return QStringLiteral("il valore di --") + option + u' ' + Quoted(text) +
           QStringLiteral(" non è tra ") + ChoiceNames(choices);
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
    if (last == QStringLiteral("--") + kChartOption || last == QStringLiteral("-") + kChartOption) {
        return QStringLiteral("manca il valore dell'opzione --") + kChartOption;
    }
    for (const QString &name : kValueOptions) {
        if (last == QStringLiteral("--") + name || last == QStringLiteral("-") + name) {
            return QStringLiteral("manca il valore dell'opzione --") + name;
        }
    }
    return parser.errorText();
}

QString NotANumberText(const QString &what, const QString &text) {
    return what + u' ' + Quoted(text) +
           QStringLiteral(" non è un numero (cifre, con il punto come separatore decimale)");
}

// The bank's terms as the options give them, or the line that says which is wrong.
struct BankTerms {
    std::optional<loan::Date> firstDueDate;
    double upfrontCosts = 0;
    double costsPerInstalment = 0;
    std::vector<loan::Prepayment> prepayments;
    loan::PrepaymentEffect effect = loan::PrepaymentEffect::LowerInstalment;
    QString mistake; // empty when all is well
};

// "IMPORTO@RATA": the amount as a number is read as the other numbers, the instalment
// as digits alone (one too large for any plan reads as the largest int32, which the
// calculation refuses as outside the plan). Whether the amount is positive and the
// instalment in the plan is the calculation's to say.
std::optional<loan::Prepayment> ParsePrepayment(const QString &text, QString &mistake) {
    const QString option = QStringLiteral("--") + kPrepayment;
    const qsizetype at = text.indexOf(u'@');
    if (at < 0 || text.indexOf(u'@', at + 1) >= 0) {
        mistake = QStringLiteral("il valore di ") + option + u' ' + Quoted(text) +
                  QStringLiteral(" non è nella forma IMPORTO@RATA (per esempio 10000@24)");
        return std::nullopt;
    }
    const std::string amount = text.left(at).toStdString();
    if (!loan::IsNumberText(amount)) {
        mistake = NotANumberText(QStringLiteral("l'importo di ") + option, text);
        return std::nullopt;
    }
    const QString number = text.mid(at + 1);
    std::int64_t instalment = 0;
    for (const QChar c : number) {
        if (c < u'0' || c > u'9') {
            instalment = -1;
            break;
        }
        instalment = std::min<std::int64_t>(instalment * 10 + (c.unicode() - u'0'),
                                            std::numeric_limits<std::int32_t>::max());
    }
    if (number.isEmpty() || instalment < 0) {
        mistake = QStringLiteral("la rata di ") + option + u' ' + Quoted(text) +
                  QStringLiteral(" non è un numero di rata (cifre)");
        return std::nullopt;
    }
    return loan::Prepayment{loan::ParseNumber(amount), static_cast<std::int32_t>(instalment)};
}

BankTerms ReadBankTerms(const QCommandLineParser &parser) {
    BankTerms terms;
    if (parser.isSet(kFirstDueDate)) {
        const QString text = parser.value(kFirstDueDate);
        terms.firstDueDate = loan::ParseIsoDate(text.toStdString());
        if (!terms.firstDueDate) {
            terms.mistake = QStringLiteral("il valore di --") + kFirstDueDate + u' ' +
                            Quoted(text) + QStringLiteral(" non è una data AAAA-MM-GG");
            return terms;
        }
    }
    for (const auto &[name, cost] : {std::pair{kUpfrontCosts, &terms.upfrontCosts},
                                     std::pair{kCostsPerInstalment, &terms.costsPerInstalment}}) {
        if (!parser.isSet(name)) {
            continue;
        }
        const QString text = parser.value(name);
        if (!loan::IsNumberText(text.toStdString())) {
            terms.mistake = NotANumberText(QStringLiteral("il valore di --") + name, text);
            return terms;
        }
        *cost = loan::ParseNumber(text.toStdString());
        if (*cost < 0) {
            terms.mistake = QStringLiteral("il valore di --") + name + u' ' + Quoted(text) +
                            QStringLiteral(" è negativo");
            return terms;
        }
    }
    for (const QString &text : parser.values(kPrepayment)) {
        const std::optional<loan::Prepayment> prepayment = ParsePrepayment(text, terms.mistake);
        if (!prepayment) {
            return terms;
        }
        terms.prepayments.push_back(*prepayment);
    }
    if (parser.isSet(kEffect)) {
        const std::optional<loan::PrepaymentEffect> effect =
            Chosen(kEffects, parser.value(kEffect));
        if (!effect) {
            terms.mistake = NotAmongText(kEffect, parser.value(kEffect), kEffects);
            return terms;
        }
        terms.effect = *effect;
    }
    return terms;
}

// The comparison asked for, or the line that says which option is wrong.
struct ComparisonOptions {
    std::vector<double> rates; // empty: the default list
    std::vector<double> years; // empty: the default list
    loan::ComparedValue value = loan::ComparedValue::Instalment;
    QString mistake; // empty when all is well
};

ComparisonOptions ReadComparison(const QCommandLineParser &parser, bool costs) {
    ComparisonOptions options;
    for (const auto &[name, list] :
         {std::pair{kCompareRates, &options.rates}, std::pair{kCompareYears, &options.years}}) {
        if (!parser.isSet(name)) {
            continue;
        }
        const QString text = parser.value(name);
        const loan::NumberList read = loan::ParseNumberList(text.toStdString());
        if (!read.mistake.empty()) {
            options.mistake = QStringLiteral("il valore di --") + name + u' ' + Quoted(text) +
                              QStringLiteral(" non è una lista di numeri separati da virgole: ") +
                              QString::fromStdString(read.mistake);
            return options;
        }
        *list = read.numbers;
    }
    if (parser.isSet(kCompareValue)) {
        const std::optional<loan::ComparedValue> value =
            Chosen(kComparedValues, parser.value(kCompareValue));
        if (!value) {
            options.mistake =
                NotAmongText(kCompareValue, parser.value(kCompareValue), kComparedValues);
            return options;
        }
        if (*value == loan::ComparedValue::Taeg && !costs) {
            options.mistake = QStringLiteral("--") + kCompareValue +
                              QStringLiteral(" taeg richiede le spese: aggiungere --") +
                              kUpfrontCosts + QStringLiteral(" o --") + kCostsPerInstalment;
            return options;
        }
        options.value = *value;
    }
    for (const QString &name : kOneDurationTerms) {
        if (parser.isSet(name)) {
            options.mistake = QStringLiteral("--") + name +
                              QStringLiteral(" non si usa con il confronto per tasso e durata "
                                             "(--confronto-tassi, --confronto-anni, "
                                             "--confronto-valore)");
            return options;
        }
    }
    return options;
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
    for (const QString &name : kValueOptions) {
        parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("valore")));
    }
    parser.addOption(QCommandLineOption(kChartOption, QString(), QStringLiteral("valore")));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    parser.addOption(QCommandLineOption(QStringLiteral("version")));

    const QStringList arguments = app.Arguments();
    if (!parser.parse(arguments)) {
        return Fail(kUsageError, ParseErrorText(parser, arguments));
    }
    for (const auto &[option, text] :
         {std::pair{QStringLiteral("help"), kHelpText},
          std::pair{QStringLiteral("version"), "pianorate " PIANORATE_VERSION "\n"}}) {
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
    for (const QString &name : kRequired) {
        if (!parser.isSet(name)) {
            return Fail(kUsageError, QStringLiteral("manca l'opzione --") + name);
        }
    }
    for (const QString &name : {kAmount, kRate, kYears}) {
        const QString text = parser.value(name);
        if (!loan::IsNumberText(text.toStdString())) {
            return Fail(kUsageError,
                        NotANumberText(QStringLiteral("il valore di --") + name, text));
        }
    }

    const std::optional<loan::Frequency> frequency = Chosen(kFrequencies, parser.value(kFrequency));
    if (!frequency) {
        return Fail(kUsageError, NotAmongText(kFrequency, parser.value(kFrequency), kFrequencies));
    }
    const std::optional<loan::PaymentTiming> timing = parser.isSet(kTiming)
                                                          ? Chosen(kTimings, parser.value(kTiming))
                                                          : loan::PaymentTiming::EndOfPeriod;
    if (!timing) {
        return Fail(kUsageError, NotAmongText(kTiming, parser.value(kTiming), kTimings));
    }
    const std::optional<exports::FileFormat> format =
        parser.isSet(kFormat) ? Chosen(kFormats, parser.value(kFormat)) : exports::FileFormat::Text;
    if (!format) {
        return Fail(kUsageError, NotAmongText(kFormat, parser.value(kFormat), kFormats));
    }
    const BankTerms terms = ReadBankTerms(parser);
    if (!terms.mistake.isEmpty()) {
        return Fail(kUsageError, terms.mistake);
    }
    const QString output = parser.value(kOutput);
    if (parser.isSet(kOutput) && output.isEmpty()) {
        return Fail(kUsageError, QStringLiteral("manca il nome del file di --output"));
    }
    const bool toStandardOutput = output.isEmpty() || output == kStandardOutputName;
    if (*format == exports::FileFormat::ExcelWorkbook &&
        (output.isEmpty() || (toStandardOutput && ::isatty(STDOUT_FILENO) == 1))) {
        return Fail(kUsageError, QStringLiteral("il formato xlsx va scritto in un file: "
                                                "aggiungere --output FILE"));
    }

    const QString chartFile = parser.value(kChartOption);
    if (parser.isSet(kChartOption) && !IsChartFileName(chartFile)) {
        return Fail(kUsageError, QStringLiteral("il valore di --") + kChartOption + u' ' +
                                     Quoted(chartFile) +
                                     QStringLiteral(" non è un file .png o .svg"));
    }
    if (parser.isSet(kChartOption) && !app.CanDraw()) {
        return Fail(kNoPlan, QStringLiteral("il grafico non si disegna: ") + app.WhyNotDrawn());
    }

    // Amounts and dates are written as the regional settings write them.
    const loan::TextStyle style = qttext::TextStyleOf(QLocale());
    const bool bankTerms = std::any_of(kBankTerms.begin(), kBankTerms.end(),
                                       [&](const QString &name) { return parser.isSet(name); });
    const loan::ResultSet results =
        bankTerms ? loan::ResultSet::WithBankTerms : loan::ResultSet::Four;
    loan::PlanRequest request{parser.value(kAmount).toStdString(),
                              parser.value(kRate).toStdString(), parser.value(kYears).toStdString(),
                              *frequency, *timing};
    request.firstDueDate = terms.firstDueDate;
    request.upfrontCosts = terms.upfrontCosts;
    request.costsPerInstalment = terms.costsPerInstalment;
    request.prepayments = terms.prepayments;
    request.prepaymentEffect = terms.effect;
    if (std::any_of(kComparison.begin(), kComparison.end(),
                    [&](const QString &name) { return parser.isSet(name); })) {
        const ComparisonOptions asked = ReadComparison(parser, loan::HasCosts(request));
        if (!asked.mistake.isEmpty()) {
            return Fail(kUsageError, asked.mistake);
        }
        const loan::Comparison comparison = loan::Compare(
            request, asked.rates.empty() ? loan::DefaultRates(request) : asked.rates,
            asked.years.empty() ? loan::DefaultYears(request) : asked.years, asked.value);
        return WriteComparisonTable(comparison, *format, output, toStandardOutput,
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
        // Which prepayment, as the user wrote it.
        const QStringList prepayments = parser.values(kPrepayment);
        if (plan.refusedPrepayment && *plan.refusedPrepayment < std::size_t(prepayments.size())) {
            why += QStringLiteral(" (--") + kPrepayment + u' ' +
                   Quoted(prepayments[static_cast<qsizetype>(*plan.refusedPrepayment)]) + u')';
        }
        return Fail(kNoPlan, QStringLiteral("nessun piano per questi valori: ") + why);
    }

    // Asked for the chart alone, the plan is not written.
    const bool chartAlone =
        parser.isSet(kChartOption) && !parser.isSet(kOutput) && !parser.isSet(kFormat);
    if (!chartAlone && toStandardOutput) {
        filewrite::CarefulFile out(filewrite::CarefulFile::OpenDescriptor{STDOUT_FILENO});
        exports::WritePlan(out, *format, plan, style, results);
        if (out.Error() != 0) {
            return FailToWriteStandardOutput(out.Error());
        }
    } else if (!chartAlone) {
        const std::string error = exports::WritePlanFile(QFile::encodeName(output).toStdString(),
                                                         *format, plan, style, results);
        if (!error.empty()) {
            return Fail(kNoPlan, QStringLiteral("impossibile scrivere ") + Quoted(output) +
                                     QStringLiteral(": ") + QString::fromStdString(error));
        }
    }
    if (parser.isSet(kChartOption)) {
        const QString why = app.WriteChart(plan, chartFile);
        if (!why.isEmpty()) {
            return Fail(kNoPlan, QStringLiteral("impossibile scrivere ") + Quoted(chartFile) +
                                     QStringLiteral(": ") + why);
        }
    }
    return kDone;
}

} // namespace cli
