#pragma once
// The ordinate forms of JCAMP-DX data tables: AFFN (free numbers separated by blanks,
// commas or signs), PAC (numbers packed by their explicit + and - signs) and the
// compressed ASDF characters:
//   SQZ  @ A-I  a-i   a value's sign and first digit (@ = 0, A = +1, a = -1, ...)
//   DIF  % J-R  j-r   the difference to the previous value (% = 0, J = +1, j = -1, ...)
//   DUP  S-Z s        the previous token occurs this many times in all (S = 1 ... s = 9)
//   ?                 a missing value
//   $$                a comment up to the end of the line
// A line that ends in DIF form is followed by a line whose first ordinate repeats the
// last one (the Y check); it is dropped.

#include <QByteArrayView>

#include <cstddef>
#include <vector>

namespace spectra::jcamp {

// Whether a character is one of the compressed forms' (SQZ, DIF, DUP) or "?".
bool is_asdf_character(char c);

class asdf_decoder {
public:
    struct line_info {
        bool has_x = false;   // the line opened with an abscissa
        double x = 0;         // that abscissa, in the file's units (before XFACTOR)
        // Points of out before the abscissa's own point: the Y check value, when one was
        // dropped, stands at the abscissa, so this is one less than out's size then.
        std::ptrdiff_t x_index = 0;
    };

    // Decodes one line, appending its ordinates to out until out holds `room` values.
    // first_is_x: the line is a data line whose first field is its abscissa (and a Y
    // check may open it). A missing value ("?") is a NaN.
    line_info decode_line(QByteArrayView line, std::vector<double>& out, std::size_t room, bool first_is_x = true);
    // The next line does not continue this one (it was read otherwise): no Y check.
    void break_continuity() { ended_in_dif_ = false; }
    // Y check values that did not repeat the previous ordinate.
    int check_failures = 0;

private:
    enum class kind { none, value, dif, missing };
    double last_ = 0;
    bool have_last_ = false;
    double last_delta_ = 0;
    kind last_kind_ = kind::none;
    bool ended_in_dif_ = false;
};

// Every value of a text in any of the forms, its first field included (no abscissa is set
// apart, no Y check dropped), at most room of them.
std::vector<double> decode_values(QByteArrayView text, std::size_t room = 1 << 20);

}  // namespace spectra::jcamp
