/*
 * Turns the argument list into a HostOptions and lays out the help text, both driven by one table
 * of option specs. Parsing has two stages: a loop checks each argument against the table and
 * collects raw values and positional arguments, then the values are copied into the fields and the
 * combinations are checked. The second stage needs the complete set, so options may come in any
 * order. A malformed line ends in a HostError, and a help option returns before the second stage.
 */
#include "HostOptions.h"

#include "HostError.h"
#include "PrintExports.h"

#include <QStandardPaths>
#include <map>
#include <vector>

namespace host {
namespace {

// One row serves parser and help alike: with an empty valueName the parser refuses a value and the
// help shows no placeholder.
struct OptionSpec {
    QString name;      // with its dashes: --db
    QString valueName; // empty: a switch without a value
    QString help;
};

// Built on the first call and never changed afterwards, so the pointers findOption returns stay
// valid for the rest of the run. The order of the rows is the order in the help.
const std::vector<OptionSpec>& optionSpecs() {
    static const std::vector<OptionSpec> specs{
        {QStringLiteral("--db"), QStringLiteral("CONEXAO"),
         QStringLiteral("Cadeia de conexão do libpq, sem senha (a senha vem do ~/.pgpass, do arquivo de "
                        "configuração ou da janela de login).")},
        {QStringLiteral("--settings"), QStringLiteral("ARQUIVO"),
         QStringLiteral("Arquivo de configuração (padrão: %1).").arg(DefaultSettingsFile())},
        {QStringLiteral("--module"), QStringLiteral("CAMINHO"),
         QStringLiteral("Módulo a carregar (padrão: ao lado do programa).")},
        {QStringLiteral("--modeless"),
         {},
         QStringLiteral("Abre o cadastro sem esperar que ele seja fechado.")},
        {QStringLiteral("--titulos-pagar"),
         {},
         QStringLiteral("Abre a lista de títulos a pagar em vez do cadastro de notas de entrada (também com "
                        "--modeless e --screenshot).")},
        {QStringLiteral("--bancos"),
         {},
         QStringLiteral("Abre a lista de bancos em vez do cadastro de notas de entrada (também com "
                        "--modeless e --screenshot).")},
        {QStringLiteral("--print"), QStringLiteral("EXPORTACAO"),
         QStringLiteral("Imprime a nota SEQUENCIAL com a exportação de impressão EXPORTACAO e termina.")},
        {QStringLiteral("--out"), QStringLiteral("ARQUIVO"), QStringLiteral("Arquivo de saída de --print.")},
        {QStringLiteral("--screenshot"), QStringLiteral("ARQUIVO"),
         QStringLiteral("Abre o cadastro, grava a janela num arquivo PNG e termina.")},
        {QStringLiteral("-h, --help"), {}, QStringLiteral("Mostra esta ajuda e termina.")},
    };
    return specs;
}

// Compares the whole name with its dashes. The row "-h, --help" exists for the help text and
// matches neither spelling alone, so ParseCommandLine must test isHelp before it looks here.
const OptionSpec* findOption(const QString& name) {
    for (const OptionSpec& spec : optionSpecs()) {
        if (spec.name == name)
            return &spec;
    }
    return nullptr;
}

bool isHelp(const QString& argument) {
    return argument == QLatin1String("-h") || argument == QLatin1String("--help");
}

// `text` broken into lines of at most `width` characters (a longer word keeps its own line).
QStringList wrap(const QString& text, int width) {
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the joining space. With width 10, "abcd" and "efghi" make 4 + 1 + 5 = 10 and
        // share a line; a six-letter second word would make 11 and start a new one.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

} // namespace

QString DefaultSettingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/xelpa/host.ini");
}

HostOptions ParseCommandLine(const QStringList& arguments) {
    HostOptions o;
    std::map<QString, QString> values; // option name -> value ("" for a switch)
    QStringList positional;
    // Starts at 1 because arguments[0] is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // What follows is positional even with a leading dash: after "--", "-5" is a number for
        // --print, while before it "-5" would be an unknown option.
        if (argument == QLatin1String("--")) {
            positional += arguments.mid(i + 1);
            break;
        }
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            positional << argument;
            continue;
        }
        // Returns with the other fields at their defaults. Mistakes in earlier arguments have
        // already thrown; later arguments are not looked at.
        if (isHelp(argument)) {
            o.help = true;
            return o;
        }
        QString name = argument;
        std::optional<QString> value;
        // Splits at the first '=' only, so "--db=host=a dbname=b" gives the name "--db" and the
        // value "host=a dbname=b". Arguments with a single dash are not split.
        const qsizetype equals =
            argument.startsWith(QLatin1String("--")) ? argument.indexOf(QLatin1Char('=')) : -1;
        if (equals > 0) {
            name = argument.left(equals);
            value = argument.mid(equals + 1);
        }
        const OptionSpec* spec = findOption(name);
        if (!spec)
            throw HostError(QStringLiteral("Opção desconhecida: %1.").arg(name));
        // Looks at the key, not the value, so a repeated switch is refused too.
        if (values.count(name))
            throw HostError(QStringLiteral("A opção %1 foi dada mais de uma vez.").arg(name));
        if (spec->valueName.isEmpty()) {
            if (value)
                throw HostError(QStringLiteral("A opção %1 não leva valor.").arg(name));
            // The empty value only creates the map entry; `given` later finds the switch by its
            // key.
            value = QString();
        } else if (!value) {
            if (i + 1 >= arguments.size())
                throw HostError(QStringLiteral("A opção %1 pede um valor (%2).").arg(name, spec->valueName));
            // Steps over the value so that the loop does not read it as an option. It is taken
            // whatever it looks like: "--out --modeless" names an output file "--modeless".
            value = arguments[++i];
        }
        values[name] = *value;
    }
    // Tells "--db=" (given, but empty) from no --db at all; valueOf returns an empty string for
    // both.
    const auto given = [&](const char* name) {
        return values.count(QLatin1String(name)) > 0;
    };
    const auto valueOf = [&](const char* name) {
        const auto it = values.find(QLatin1String(name));
        return it == values.end() ? QString() : it->second;
    };

    o.hasDb = given("--db");
    o.conninfo = valueOf("--db");
    o.settingsGiven = given("--settings");
    // "--settings=" keeps its empty name instead of falling back to the default, and LoadSettings
    // then reports the file as not found.
    o.settingsFile = o.settingsGiven ? valueOf("--settings") : DefaultSettingsFile();
    o.modulePath = valueOf("--module");
    o.modeless = given("--modeless");
    o.payables = given("--titulos-pagar");
    o.banks = given("--bancos");
    o.printExport = valueOf("--print");
    o.printOut = valueOf("--out");
    o.screenshotFile = valueOf("--screenshot");

    if (o.payables && o.banks)
        throw HostError(QStringLiteral("--titulos-pagar e --bancos não podem ser usados juntos."));
    // Must come before the printRun() test: "--print=" leaves printExport empty, so the line would
    // otherwise be handled as a run without printing.
    if (given("--print") && o.printExport.isEmpty())
        throw HostError(QStringLiteral("--print pede o nome de uma exportação de impressão."));
    if (o.printRun()) {
        if (!IsPrintExport(o.printExport))
            throw HostError(
                QStringLiteral("\"%1\" não é uma exportação de impressão do módulo.").arg(o.printExport));
        if (positional.size() != 1)
            throw HostError(
                QStringLiteral("--print pede o SEQUENCIAL_NOTA_ENTRADA depois do nome da exportação."));
        bool ok = false;
        o.printSequencial = positional.first().toDouble(&ok);
        if (!ok)
            throw HostError(
                QStringLiteral("SEQUENCIAL_NOTA_ENTRADA inválido: \"%1\".").arg(positional.first()));
        if (o.printOut.isEmpty())
            throw HostError(QStringLiteral("--print pede --out ARQUIVO."));
        if (o.screenshotRun())
            throw HostError(QStringLiteral("--print e --screenshot não podem ser usados juntos."));
        if (o.payables)
            throw HostError(QStringLiteral("--print e --titulos-pagar não podem ser usados juntos."));
        if (o.banks)
            throw HostError(QStringLiteral("--print e --bancos não podem ser usados juntos."));
    } else {
        if (!positional.isEmpty())
            throw HostError(QStringLiteral("Argumento inesperado: \"%1\".").arg(positional.first()));
        if (given("--out"))
            throw HostError(QStringLiteral("--out só vale com --print."));
    }
    return o;
}

// Goes over the table twice, because the text column is known only after every head has been
// measured.
QString HelpText(const QString& program) {
    QStringList lines{
        QStringLiteral("Uso: %1 [opções]").arg(program),
        QStringLiteral("     %1 [opções] --print EXPORTACAO SEQUENCIAL --out ARQUIVO").arg(program),
        {},
        QStringLiteral(
            "Conecta ao banco de dados, carrega o módulo de notas de entrada e abre o seu cadastro."),
        {},
        QStringLiteral("Opções:"),
    };
    QStringList heads;
    qsizetype column = 0;
    for (const OptionSpec& spec : optionSpecs()) {
        heads << QStringLiteral("  ") + spec.name +
                     (spec.valueName.isEmpty() ? QString() : QLatin1Char(' ') + spec.valueName);
        // Two spaces part the widest head from the text. Here that is "  --screenshot ARQUIVO"
        // with 22 characters, so the column is 24 and wrap gets 100 - 24 = 76.
        column = std::max(column, heads.last().size() + 2);
    }
    for (size_t i = 0; i < optionSpecs().size(); ++i) {
        const QStringList text = wrap(optionSpecs()[i].help, int(100 - column));
        // Only the first line of an option carries its head; the following ones are padded from an
        // empty string to the same column. `heads` and the table share their index.
        for (qsizetype l = 0; l < text.size(); ++l)
            lines << (l == 0 ? heads[qsizetype(i)] : QString()).leftJustified(column) + text[l];
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace host
