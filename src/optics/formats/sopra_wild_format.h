#pragma once
// SOPRA n/k files as they circulate, beyond the strict layout of the SOPRA import:
//  - the .nk form: a header line "unit first last intervals" and one "n k" line per
//    point, with blanks, tabs, commas or semicolons between the numbers, numbers that
//    start with a point (".987875"), CR LF or LF;
//  - the star-delimited .MAT form: "VERSION*1*", "FORMAT*1*", "POINTS*27*", then
//    "DATA1*i*wavelength_nm*n*k*" rows, "COMMENT*...*" and "EOF*".
// Both are read from bytes into an n/k table over wavelengths in micrometres.

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <string_view>
#include <vector>

namespace optics::formats {

// Optical constants per wavelength: ascending wavelengths in micrometres, n and k per row
// (k = 0 where the source has only n). `messages` holds notes and, when `ok` is false,
// what made the file unreadable, naming the line.
struct nk_table {
    std::vector<double> wavelength_um;
    std::vector<double> n;
    std::vector<double> k;
    QStringList messages;
    bool ok = false;
    // Some requested wavelength lay outside the data, and end values were used there.
    bool beyond_data = false;
};

// Files above this size are refused with a message rather than read.
inline constexpr std::size_t max_optics_file_size = 64u * 1024u * 1024u;

// Micrometres per electronvolt, from the program's 8065 cm-1 per eV, so that a grid read
// in eV comes back to the same eV positions when the program converts it again.
inline constexpr double micron_ev = 1e4 / 8065.0;

// True when the bytes look like the star-delimited .MAT form.
bool is_sopra_mat(const QByteArray& bytes);
// Reads either form (chosen by is_sopra_mat).
nk_table read_sopra_wild(const QByteArray& bytes);
nk_table read_sopra_nk(const QByteArray& bytes);
nk_table read_sopra_mat(const QByteArray& bytes);

// Shared by the readers of this folder.
namespace detail {
// A number as the wild files write it: optional sign, digits with or without a leading
// point, optional exponent; the whole text must be used. False for anything else,
// including infinities and NaN.
bool parse_real(std::string_view text, double& value);
// The lines of a text without their line ends (LF or CR LF).
std::vector<std::string_view> split_lines(std::string_view text);
// Orders the rows by ascending wavelength, keeping equal wavelengths in file order.
void sort_rows(nk_table& table);
}  // namespace detail

}  // namespace optics::formats
