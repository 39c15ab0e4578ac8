// Peak memory of one import: import_rss FORMAT FILE (FORMAT as tracto-cli names it, e.g.
// xy or jcamp) imports the file once through the format's import operation and prints the
// file size, the resident size before, the peak after and the peak's growth relative to
// the file size. Run by bench/compare.sh.
#include "resident_size.h"
#include "platform/ui_services.h"
#include "spectra/formats/spectrum_format.h"
#include "spectra/formats/spectrum_format_registry.h"
#include "spectra/nv_generic_y_field.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

using bench::peak_kb;
using bench::resident_kb;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: import_rss FORMAT FILE\n");
        return 2;
    }
    ui::noninteractive_ui_services quiet;
    quiet.quiet = true;
    ui::install(&quiet);
    const spectra::spectrum_format* format = spectra::format_by_cli_name(QString::fromLocal8Bit(argv[1]));
    if (!format || !format->import) {
        std::fprintf(stderr, "no such format: %s\n", argv[1]);
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[2]);
    const double file_mb = double(QFileInfo(file).size()) / 1e6;
    spectra::nv_generic_y_field s(QStringLiteral("rss"));
    const long before = resident_kb();
    const spectra::import_result r = format->import(s, file, {});
    const long peak = peak_kb();
    if (r != spectra::import_result::ok) {
        std::fprintf(stderr, "import failed\n");
        return 1;
    }
    const double growth_mb = double(peak - before) * 1024 / 1e6;
    std::printf("file %.1f MB, points %d, resident before %.1f MB, peak %.1f MB, growth %.1f MB = %.2f x file\n",
                file_mb, s.number_of_points, double(before) * 1024 / 1e6, double(peak) * 1024 / 1e6, growth_mb,
                growth_mb / file_mb);
    return 0;
}
