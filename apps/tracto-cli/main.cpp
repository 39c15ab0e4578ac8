// tracto-cli: Tracto's work from the command line, one subcommand per task.
#include "command.h"

#include "basics/startup.h"
#include "platform/platform.h"
#include "platform/ui_services.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>

#include <cstdio>
#include <vector>

namespace {

std::vector<const cli::command*> commands()
{
    return {&cli::digitize_command(), &cli::convert_command(), &cli::plot_command(), &cli::formula_command(),
            &cli::formats_command(), &cli::optics_command(), &cli::combine_command(), &cli::query_command(),
            &cli::workbook_command(), &cli::workbook_split_command()};
}

// Qt's note about a missing XDG_RUNTIME_DIR says nothing to a user of this tool and
// would mix with the messages of the imports on standard error.
QtMessageHandler qt_message_handler = nullptr;

void filter_qt_messages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (qt_message_handler)
        qt_message_handler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

QString overview()
{
    QString text = QStringLiteral("Usage: tracto-cli COMMAND [OPTIONS]\n\nCommands:\n");
    for (const cli::command* c : commands())
        text += QStringLiteral("  %1  %2\n").arg(c->name.leftJustified(14), c->summary);
    text += QStringLiteral("\n\"tracto-cli COMMAND --help\" describes a command.\n");
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    // Drawing (plot) needs a GUI application; no screen is needed for it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qt_message_handler = qInstallMessageHandler(filter_qt_messages);
    QGuiApplication app(argc, argv);
    ui::noninteractive_ui_services services;
    ui::install(&services);
    // The settings are Tracto's, wherever this tool lies.
    platform::current().set_program_file(QCoreApplication::applicationDirPath() + QStringLiteral("/Tracto"));
    basics::initialise_program_settings();

    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        cli::print_error(overview());
        return cli::exit_usage;
    }
    const QString name = arguments.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        cli::print_out(overview());
        return cli::exit_ok;
    }
    for (const cli::command* c : commands()) {
        if (c->name != name)
            continue;
        const qsizetype end = arguments.indexOf(QStringLiteral("--"));
        const QStringList options = end < 0 ? arguments : arguments.mid(0, end);
        if (options.contains(QStringLiteral("--help")) || options.contains(QStringLiteral("-h"))) {
            cli::print_out(c->usage);
            return cli::exit_ok;
        }
        return c->run(arguments);
    }
    cli::print_error(QStringLiteral("tracto-cli: unknown command \"%1\"\n\n").arg(name) + overview());
    return cli::exit_usage;
}
