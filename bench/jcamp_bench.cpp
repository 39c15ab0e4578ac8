// Target: the JCAMP-DX reader decodes a 1,000,000-point DIFDUP-compressed file in under
// 50 ms. For comparison, the same ordinates written as plain decimal text are parsed with
// fast_float (or std::from_chars where fast_float is absent). Both report MB/s of their
// own text and points per second.
#include "spectra/formats/spectrum_format_registry.h"

#include <QByteArray>
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#ifdef TRACTO_WITH_FAST_FLOAT
#include <fast_float/fast_float.h>
#endif

namespace {

constexpr int million = 1'000'000;

// An IR-like trace: broad bands, noise, and flat stretches that DUP compresses.
const std::vector<long>& ordinates()
{
    // Built once on first use and shared by both generators, so the DIFDUP file and the plain text
    // hold the same numbers; seed 11 repeats the noise from run to run.
    static const std::vector<long> y = [] {
        std::vector<long> v(million);
        std::mt19937 random(11);
        std::uniform_int_distribution<int> noise(-40, 40);
        for (int i = 0; i < million; ++i) {
            const double t = i / double(million);
            // Gaussian bands of heights 60000 and 25000 at t 0.3 and 0.7 on a sine baseline of
            // amplitude 9000.
            const double bands = 60000 * std::exp(-std::pow((t - 0.3) / 0.02, 2)) +
                                 25000 * std::exp(-std::pow((t - 0.7) / 0.05, 2)) + 9000 * std::sin(40 * t);
            // Blocks 3, 10, 17 and so on of 5000 points are held at 1200, so their differences are
            // zero and fold into DUP runs; everywhere else gets noise of up to ±40.
            v[std::size_t(i)] = (i / 5000) % 7 == 3 ? 1200 : std::lround(bands) + noise(random);
        }
        return v;
    }();
    return y;
}

// Writes v in decimal with its leading digit replaced by first_digit_chars[digit]. Digits are
// collected least significant first, so digits[n - 1] is the leading one: for 305 the buffer holds
// 5, 0, 3, and the output is table[3] followed by 0 and 5. Zero still yields one digit, table[0].
void append_digits(QByteArray& out, unsigned long v, const char* first_digit_chars)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    out += first_digit_chars[digits[n - 1] - '0'];
    while (--n > 0)
        out += digits[n - 1];
}

// SQZ form of an ordinate; the sign picks the table, so -123 is written as a23 and 123 as A23.
void append_sqz(QByteArray& out, long v) { append_digits(out, std::labs(v), v < 0 ? "@abcdefghi" : "@ABCDEFGHI"); }
// DIF form of the change from the previous ordinate; a zero difference is written as %.
void append_dif(QByteArray& out, long d) { append_digits(out, std::labs(d), d < 0 ? "%jklmnopqr" : "%JKLMNOPQR"); }
// DUP count including the group it repeats, so a difference occurring three times in a row is its
// DIF followed by U.
void append_dup(QByteArray& out, long r) { append_digits(out, r, "0STUVWXYZs"); }

// (X++(Y..Y)) in DIFDUP form, lines of about 80 characters, each line after the first
// opening with the Y check value of the previous line's last point.
const QByteArray& difdup_file()
{
    static const QByteArray file = [] {
        const std::vector<long>& y = ordinates();
        QByteArray f;
        f.reserve(8 * million);
        // LASTX follows from the point count: 400 + 0.0036 × 999999 = 3999.9964.
        f += "##TITLE=bench\r\n##JCAMP-DX=4.24\r\n##DATA TYPE=INFRARED SPECTRUM\r\n##XUNITS=1/CM\r\n"
             "##YUNITS=ABSORBANCE\r\n##XFACTOR=0.0036\r\n##YFACTOR=0.00001\r\n##FIRSTX=400\r\n"
             "##LASTX=" + QByteArray::number(400 + 0.0036 * (million - 1), 'f', 4) + "\r\n##DELTAX=0.0036\r\n"
             "##NPOINTS=" + QByteArray::number(million) + "\r\n##XYDATA=(X++(Y..Y))\r\n";
        std::size_t i = 0;
        // The loop stops once only the final point remains, and that point has already closed the
        // last line, because every line's last point also opens the next one.
        while (i + 1 < y.size()) {
            const qsizetype start = f.size();
            // 111111 × 0.0036 = 399.9996, so point i sits at about 400 + 0.0036 i, as FIRSTX and
            // DELTAX state.
            f += QByteArray::number(qulonglong(i) + 111111);  // abscissa in XFACTOR units
            append_sqz(f, y[i]);
            std::size_t j = i + 1;
            // The length is checked before each group is added, so a line can run somewhat past 80
            // characters.
            while (j < y.size() && f.size() - start < 80) {
                const long d = y[j] - y[j - 1];
                std::size_t run = 1;
                // run counts the first difference too, so a flat block becomes one zero DIF plus a
                // DUP count: 4999 equal differences are written as % followed by the DUP form of
                // 4999.
                while (j + run < y.size() && y[j + run] - y[j + run - 1] == d)
                    ++run;
                append_dif(f, d);
                if (run > 1)
                    append_dup(f, long(run));
                j += run;
            }
            f += "\r\n";
            i = j - 1;  // the last point opens the next line as its check
        }
        f += "##END=\r\n";
        // JCAMP_BENCH_FILE=/path/difdup.jdx keeps the file there (bench/compare.sh reads it).
        if (const char* keep = std::getenv("JCAMP_BENCH_FILE"))
            if (std::FILE* out = std::fopen(keep, "wb")) {
                std::fwrite(f.constData(), 1, std::size_t(f.size()), out);
                std::fclose(out);
            }
        return f;
    }();
    return file;
}

// The same ordinates as decimal integers, ten to a line separated by spaces.
const QByteArray& plain_text()
{
    static const QByteArray text = [] {
        QByteArray t;
        t.reserve(8 * million);
        int column = 0;
        for (long v : ordinates()) {
            t += QByteArray::number(qlonglong(v));
            // ++column % 10 is zero at every tenth number, which ends the line there.
            t += ++column % 10 ? ' ' : '\n';
        }
        return t;
    }();
    return text;
}

void read_difdup(benchmark::State& state)
{
    const QByteArray& file = difdup_file();
    const spectra::spectrum_format* jcamp = spectra::format_by_cli_name(QStringLiteral("jcamp"));
    spectra::preset_answers questions;
    std::size_t points = 0;
    for (auto _ : state) {
        const spectra::import_data d = jcamp->read(file, {}, questions);
        // The count from the last iteration is checked after the loop, so a short decode fails the
        // run without the check being timed.
        points = d.values.size();
        benchmark::DoNotOptimize(d.values.data());
    }
    if (points != std::size_t(million))
        state.SkipWithError("the decoded file does not give a million points");
    // Bytes are the DIFDUP text's own size, so MB/s sets the text rates of both benchmarks side by
    // side, while items give points per second.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * file.size());
    state.SetItemsProcessed(std::int64_t(state.iterations()) * million);
    state.counters["file_MB"] = double(file.size()) / 1e6;
}

// Skips spaces and newlines, then converts one number at a time; a conversion error ends the pass
// early, and the count check below then fails the run.
void parse_plain_text(benchmark::State& state)
{
    const QByteArray& text = plain_text();
    std::vector<double> values;
    values.reserve(million);
    for (auto _ : state) {
        // clear keeps the reserved capacity, so the timed loop does no reallocation.
        values.clear();
        const char* p = text.constData();
        const char* const end = p + text.size();
        while (p < end) {
            while (p < end && (*p == ' ' || *p == '\n'))
                ++p;
            // Catches the newline after the final number, which leaves nothing more to convert.
            if (p == end)
                break;
            double v = 0;
#ifdef TRACTO_WITH_FAST_FLOAT
            const auto r = fast_float::from_chars(p, end, v);
#else
            const auto r = std::from_chars(p, end, v);
#endif
            if (r.ec != std::errc())
                break;
            values.push_back(v);
            // r.ptr is the first character past the number, so scanning resumes there.
            p = r.ptr;
        }
        benchmark::DoNotOptimize(values.data());
    }
    if (values.size() != std::size_t(million))
        state.SkipWithError("the text does not give a million numbers");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * text.size());
    state.SetItemsProcessed(std::int64_t(state.iterations()) * million);
    state.counters["file_MB"] = double(text.size()) / 1e6;
}

}  // namespace

BENCHMARK(read_difdup)->Unit(benchmark::kMillisecond);
#ifdef TRACTO_WITH_FAST_FLOAT
// The name states which parser was compiled in, keeping results from the two kinds of build apart.
BENCHMARK(parse_plain_text)->Name("fast_float_plain_text")->Unit(benchmark::kMillisecond);
#else
BENCHMARK(parse_plain_text)->Name("from_chars_plain_text")->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_MAIN();
