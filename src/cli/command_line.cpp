#include "cli/command_line.h"

#include "calc/plan.h"
#include "calc/plan_texts.h"
#include "export/plan_file.h"
#include "qttext/utf8_text.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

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
    "  --frequenza semestrale|annuale|mensile\n"
    "                           frequenza delle rate\n"
    "  --pagamento fine|inizio  rate a fine o a inizio periodo (predefinito: fine)\n"
    "  --formato testo|csv|tsv|xlsx\n"
    "                           testo per il terminale (predefinito), tabella CSV o\n"
    "                           separata da tabulazioni, cartella di lavoro Excel\n"
    "  --output FILE            scrive nel file invece che sullo standard output\n"
    "                           (\"-\"); necessario per xlsx\n"
    "  -h, --help               mostra questo aiuto ed esce\n"
    "  --version                mostra la versione ed esce\n"
    "\n"
    "I numeri si scrivono con il punto come separatore decimale. Gli importi del\n"
    "piano sono scritti con il separatore delle impostazioni locali; in CSV i campi\n"
    "sono separati da \";\" se il separatore decimale è la virgola, altrimenti da \",\".\n"
    "\n"
    "Un file già presente è sostituito solo dal piano completo e scritto sul disco;\n"
    "un dispositivo o una pipe ricevono il piano senza essere sostituiti.\n"
    "\n"
    "Esempio:\n"
    "  pianorate --importo 100000 --tasso 5 --anni 20 --frequenza mensile\n"
    "\n"
    "Stato di uscita: 0 riuscito; 1 piano non calcolabile o file non scritto;\n"
    "2 errore nelle opzioni.\n";

template <typename Value> struct Choice {
    const char *name;
    Value value;
};

constexpr std::array<Choice<loan::Frequency>, 3> kFrequencies = {{
    {"semestrale", loan::Frequency::Semiannual},
    {"annuale", loan::Frequency::Annual},
    {"mensile", loan::Frequency::Monthly},
}};
constexpr std::array<Choice<loan::PaymentTiming>, 2> kTimings = {{
    {"fine", loan::PaymentTiming::EndOfPeriod},
    {"inizio", loan::PaymentTiming::StartOfPeriod},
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
const std::array<QString, 7> kValueOptions = {kAmount, kRate,   kYears, kFrequency,
                                              kTiming, kFormat, kOutput};
const std::array<QString, 4> kRequired = {kAmount, kRate, kYears, kFrequency};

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
    for (const QString &name : kValueOptions) {
        if (last == QStringLiteral("--") + name || last == QStringLiteral("-") + name) {
            return QStringLiteral("manca il valore dell'opzione --") + name;
        }
    }
    return parser.errorText();
}

} // namespace

bool IsNumberText(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
    }
    bool digit = false;
    bool point = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

int RunCommandLine(int argc, char *argv[]) {
    const QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pianorate"));

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const QString &name : kValueOptions) {
        parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("valore")));
    }
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    parser.addOption(QCommandLineOption(QStringLiteral("version")));

    const QStringList arguments = QCoreApplication::arguments();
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
        if (!IsNumberText(text.toStdString())) {
            return Fail(kUsageError, QStringLiteral("il valore di --") + name + u' ' +
                                         Quoted(text) +
                                         QStringLiteral(" non è un numero (cifre, con il "
                                                        "punto come separatore decimale)"));
        }
    }

    const std::optional<loan::Frequency> frequency = Chosen(kFrequencies, parser.value(kFrequency));
    if (!frequency) {
        return Fail(kUsageError, QStringLiteral("il valore di --frequenza ") +
                                     Quoted(parser.value(kFrequency)) +
                                     QStringLiteral(" non è tra ") + ChoiceNames(kFrequencies));
    }
    const std::optional<loan::PaymentTiming> timing = parser.isSet(kTiming)
                                                          ? Chosen(kTimings, parser.value(kTiming))
                                                          : loan::PaymentTiming::EndOfPeriod;
    if (!timing) {
        return Fail(kUsageError, QStringLiteral("il valore di --pagamento ") +
                                     Quoted(parser.value(kTiming)) + QStringLiteral(" non è tra ") +
                                     ChoiceNames(kTimings));
    }
    const std::optional<exports::FileFormat> format =
        parser.isSet(kFormat) ? Chosen(kFormats, parser.value(kFormat)) : exports::FileFormat::Text;
    if (!format) {
        return Fail(kUsageError, QStringLiteral("il valore di --formato ") +
                                     Quoted(parser.value(kFormat)) + QStringLiteral(" non è tra ") +
                                     ChoiceNames(kFormats));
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

    // Amounts are written with the decimal separator of the regional settings.
    const std::string separator = QLocale().decimalPoint().toStdString();
    const loan::Plan plan =
        loan::ComputePlan({parser.value(kAmount).toStdString(), parser.value(kRate).toStdString(),
                           parser.value(kYears).toStdString(), *frequency, *timing});
    // A plan with no instalment cannot be shown either, as the window says.
    const loan::PlanProblem problem =
        plan.problem == loan::PlanProblem::None && plan.instalments.empty()
            ? loan::PlanProblem::NoInstalments
            : plan.problem;
    if (problem != loan::PlanProblem::None) {
        return Fail(kNoPlan, QStringLiteral("nessun piano per questi valori: ") +
                                 qttext::FromUtf8(loan::ProblemText(problem)));
    }

    if (toStandardOutput) {
        filewrite::CarefulFile out(filewrite::CarefulFile::OpenDescriptor{STDOUT_FILENO});
        exports::WritePlan(out, *format, plan, separator);
        return out.Error() == 0 ? kDone : FailToWriteStandardOutput(out.Error());
    }
    const std::string error =
        exports::WritePlanFile(QFile::encodeName(output).toStdString(), *format, plan, separator);
    if (!error.empty()) {
        return Fail(kNoPlan, QStringLiteral("impossibile scrivere ") + Quoted(output) +
                                 QStringLiteral(": ") + QString::fromStdString(error));
    }
    return kDone;
}

} // namespace cli
