/*
 * Shared start and output for the tracto-cli subcommands. parse_arguments splits the words into
 * positional arguments and options that each carry one value. command_arguments adds the check on
 * the number of positional arguments, and on any failure usage_error prints the reason with the
 * command's usage text. print_out writes cp1252 bytes to standard output, while print_error uses
 * the local 8-bit encoding on standard error, so the two streams may differ in encoding.
 */
#include "command.h"

#include "basics/text_file.h"

#include <cstdio>

namespace cli {

bool parse_arguments(const QStringList& arguments, const QStringList& value_options,
                     parsed_arguments& out, QString& error)
{
    bool options_ended = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // Any word not starting with "--" is positional, including single-dash words such as "-x"
        // or "-". After "--", every word is positional.
        if (options_ended || !a.startsWith(QLatin1String("--"))) {
            out.positional << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            options_ended = true;
            continue;
        }
        QString name = a;
        QString value;
        bool has_value = false;
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        // Because `a` starts with "--", a found '=' is at index 2 or later, and -1 means there is
        // none. For example, "--to=xy" gives name "--to" and value "xy". "--to=" gives an empty
        // value, which is accepted and does not take the next word.
        if (eq > 0) {
            name = a.left(eq);
            value = a.mid(eq + 1);
            has_value = true;
        }
        if (!value_options.contains(name)) {
            error = QStringLiteral("unknown option %1").arg(name);
            return false;
        }
        // A repeated option is refused even when it carries the same value both times.
        if (out.options.contains(name)) {
            error = QStringLiteral("option %1 given twice").arg(name);
            return false;
        }
        if (!has_value) {
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("option %1 needs a value").arg(name);
                return false;
            }
            // The next word is taken verbatim, even when it starts with "--". So "--keyword --x"
            // sets the keyword to "--x".
            value = arguments[++i];
        }
        out.options.insert(name, value);
    }
    return true;
}

int usage_error(const command& c, const QString& reason)
{
    print_error(QStringLiteral("tracto-cli %1: %2\n\n%3").arg(c.name, reason, c.usage));
    return exit_usage;
}

std::optional<parsed_arguments> command_arguments(const command& c, const QStringList& arguments,
                                                  const QStringList& value_options, qsizetype positional,
                                                  const QString& missing, const QString& too_many)
{
    parsed_arguments a;
    QString error;
    if (!parse_arguments(arguments, value_options, a, error)) {
        usage_error(c, error);
        return std::nullopt;
    }
    if (a.positional.size() != positional) {
        // `too_many` is used only when it is given. Otherwise an excess of positional arguments
        // reports `missing` as well.
        usage_error(c, a.positional.size() > positional && !too_many.isEmpty() ? too_many : missing);
        return std::nullopt;
    }
    return a;
}

void print_out(const QString& text)
{
    const QByteArray bytes = basics::text_to_cp1252(text);
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
}

void print_error(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

}  // namespace cli
