#pragma once
// Sequential number reading of the instrument text files that also says where it is: the
// next number is the next run of characters that are no separator (blank and tab; comma
// too where a format separates with it), skipping separators and line ends; skip_line
// discards the rest of the current line. The line number lets a message point at the
// place that stopped the reading.

#include "spectra/text_tables.h"

#include <QByteArrayView>

namespace spectra {

class line_tokens {
public:
    // first_line: the number of the first line of data in its file (for the messages).
    explicit line_tokens(QByteArrayView data, bool commas = false, int first_line = 1)
        : lines_(data), commas_(commas), line_number_(first_line - 1)
    {
    }

    // A line that does not begin like a number (after separators) ends the data, as a
    // footer after the table does; blank lines are skipped as separators.
    void stop_at_text_lines(bool on) { stop_at_text_ = on; }

    // The next token; false at the end of the data.
    bool next(QByteArrayView& token)
    {
        for (;;) {
            if (!line_done_) {
                while (pos_ < line_.size() && separator(line_[pos_]))
                    ++pos_;
                if (pos_ < line_.size()) {
                    const qsizetype start = pos_;
                    while (pos_ < line_.size() && !separator(line_[pos_]))
                        ++pos_;
                    token = line_.sliced(start, pos_ - start);
                    return true;
                }
                line_done_ = true;
            }
            if (ended_ || !fetch())
                return false;
            if (stop_at_text_ && !begins_like_number()) {
                ended_ = true;
                line_done_ = true;
                return false;
            }
        }
    }

    // Discards the rest of the current line, or the next line whole when the current
    // one is already done.
    void skip_line()
    {
        if (!line_done_) {
            line_done_ = true;
            return;
        }
        if (!ended_ && fetch())
            line_done_ = true;
    }

    // The line of the last token read (from first_line on).
    int line_number() const { return line_number_; }
    // That line, whole.
    QByteArrayView line() const { return line_; }

private:
    bool separator(char c) const { return c == ' ' || c == '\t' || (commas_ && c == ','); }

    bool fetch()
    {
        if (!lines_.next(line_))
            return false;
        ++line_number_;
        pos_ = 0;
        line_done_ = false;
        return true;
    }

    bool begins_like_number() const
    {
        qsizetype i = 0;
        while (i < line_.size() && separator(line_[i]))
            ++i;
        if (i == line_.size())
            return true;  // blank
        const char c = line_[i];
        return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    }

    line_cursor lines_;
    bool commas_ = false;
    bool stop_at_text_ = false;
    bool ended_ = false;
    QByteArrayView line_;
    qsizetype pos_ = 0;
    bool line_done_ = true;
    int line_number_ = 0;
};

}  // namespace spectra
