#pragma once
// The subcommands of tracto-cli and what they share: exit codes, argument parsing and
// output.

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace cli {

enum exit_code : int { exit_ok = 0, exit_failed = 1, exit_usage = 2 };

struct command {
    QString name;
    QString summary;  // one line for the overview
    QString usage;    // the full text of --help
    int (*run)(const QStringList& arguments);
};

// One function per subcommand file.
const command& digitize_command();
const command& convert_command();
const command& plot_command();
const command& formula_command();
const command& formats_command();
const command& optics_command();
const command& combine_command();
const command& query_command();
const command& workbook_command();
const command& workbook_split_command();

struct parsed_arguments {
    QStringList positional;
    QMap<QString, QString> options;  // "--name" -> value
};

// Splits arguments into positional ones and options that each take one value
// ("--name value" or "--name=value"); "--" ends the options. False, with the reason in
// `error`, on an unknown or repeated option or a missing value.
bool parse_arguments(const QStringList& arguments, const QStringList& value_options,
                     parsed_arguments& out, QString& error);

// A usage error: the reason and the command's usage on standard error; returns exit_usage.
int usage_error(const command& c, const QString& reason);

// The start every command shares: its options parsed, and exactly `positional` positional
// arguments. Otherwise the usage error is printed (`missing` when there are fewer,
// `too_many`, or else `missing`, when there are more) and nullopt means exit_usage.
std::optional<parsed_arguments> command_arguments(const command& c, const QStringList& arguments,
                                                  const QStringList& value_options, qsizetype positional,
                                                  const QString& missing, const QString& too_many = {});
// Writes text to standard output or standard error as 8-bit text.
void print_out(const QString& text);
void print_error(const QString& text);

}  // namespace cli
