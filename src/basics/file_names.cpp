#include "basics/file_names.h"

#include "platform/platform.h"
#include "platform/ui_services.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace basics {

QString program_name()
{
    QString name = QFileInfo(platform::current().program_file()).fileName();
    // The name loses its extension with the point ("Tracto.exe" -> "Tracto").
    if (name.size() > 4 && name[name.size() - 4] == QLatin1Char('.'))
        name.chop(4);
    return name;
}

QString program_folder_file(const QString& name)
{
    return platform::current().program_folder() + QLatin1Char('/') + name;
}

QString program_folder_file_short(const QString& name)
{
    const QString folder = platform::current().program_folder() + QLatin1Char('/');
    // The short form lives in a 128-character buffer; a long folder leaves no room.
    return folder.size() > 115 ? folder + QLatin1Char('?') : folder + name;
}

QString user_data_folder() { return platform::current().user_data_folder(); }

QString user_data_file(const QString& name)
{
    return user_data_folder() + QLatin1Char('/') + program_name() + QLatin1Char('/') + name;
}

QString temp_file_name()
{
    QTemporaryFile f(platform::current().temp_folder() + QStringLiteral("/vkoXXXXXX"));
    f.setAutoRemove(false);
    if (!f.open()) {
        ui::show_message(QStringLiteral("Warning - creation of temporary file failed"));
        return QString();
    }
    return f.fileName();
}

QString random_file_name(const QString& folder)
{
    std::uniform_int_distribution<int> d(0, 999999);
    QString f = folder;
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    const int a = d(program_random()), b = d(program_random()), c = d(program_random());
    return f + QStringLiteral("%1_%2_%3.tmp").arg(a).arg(b).arg(c);
}

std::mt19937& program_random()
{
    // One per thread: threads reading or writing at once (the Python module) share none.
    thread_local std::mt19937 g{std::random_device{}()};
    return g;
}

}  // namespace basics
