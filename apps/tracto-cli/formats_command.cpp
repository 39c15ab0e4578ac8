// tracto-cli formats: the spectrum file formats, as the registry holds them.
#include "command.h"

#include "spectra/formats/spectrum_format_registry.h"

namespace cli {

namespace {

const QString usage_text = QStringLiteral(
    "Usage: tracto-cli formats\n"
    "\n"
    "Lists the spectrum file formats: the name for --from and --to, whether the format is\n"
    "read and written, whether its content is recognised (without --from), the extensions\n"
    "that name it, and its entry in the spectrum window's import dialog.\n");

int run(const QStringList& arguments)
{
    const command& self = formats_command();
    parsed_arguments a;
    QString error;
    // The list of value options is empty, so any "--name" word is an unknown option. Only a bare
    // "--" passes.
    if (!parse_arguments(arguments, {}, a, error))
        return usage_error(self, error);
    if (!a.positional.isEmpty())
        return usage_error(self, QStringLiteral("no arguments are taken"));
    auto yes_no = [](bool b) { return b ? QStringLiteral("yes") : QStringLiteral("-"); };
    // Each header column is padded to the width used in the rows. leftJustified does not truncate,
    // so a longer value pushes the columns after it to the right.
    QString text = QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                       .arg(QStringLiteral("NAME").leftJustified(12), QStringLiteral("READ").leftJustified(5),
                            QStringLiteral("WRITE").leftJustified(6), QStringLiteral("DETECT").leftJustified(7),
                            QStringLiteral("EXTENSIONS").leftJustified(14), QStringLiteral("DIALOG").leftJustified(7),
                            QStringLiteral("DESCRIPTION"));
    for (const spectra::spectrum_format* f : spectra::spectrum_formats()) {
        QStringList extensions;
        // The extensions are held as one space-separated string. For example, "txt dat" is shown
        // as ".txt,.dat", and an empty string is shown as "-".
        for (const QString& e : QString::fromLatin1(f->extensions).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            extensions << QLatin1Char('.') + e;
        text += QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                    .arg(QString::fromLatin1(f->cli_name).leftJustified(12), yes_no(f->readable()).leftJustified(5),
                         yes_no(f->writable()).leftJustified(6),
                         yes_no(f->looks_like != nullptr && f->readable()).leftJustified(7),
                         (extensions.isEmpty() ? QStringLiteral("-") : extensions.join(QLatin1Char(','))).leftJustified(14),
                         (spectra::dialog_index_of(*f) > 0 ? QString::number(spectra::dialog_index_of(*f)) : QStringLiteral("-")).leftJustified(7),
                         QString::fromLatin1(f->description));
    }
    print_out(text);
    return exit_ok;
}

}  // namespace

const command& formats_command()
{
    static const command c{QStringLiteral("formats"), QStringLiteral("list the spectrum file formats"), usage_text,
                           &run};
    return c;
}

}  // namespace cli
