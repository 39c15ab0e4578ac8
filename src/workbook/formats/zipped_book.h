#pragma once
// What the .xlsx and .ods readers share: the checked zip container, XML parts streamed
// through QXmlStreamReader with their faults as messages, and a sheet's cells gathered
// within the sheet and book limits.

#include "workbook/book_data.h"
#include "workbook/formats/zip_guard.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace workbook::detail {

// Thrown inside a reader to end the read with this message.
struct refused {
    QString message;
};

// A large book's cells all live at once; beyond this a file is refused rather than read
// into swap (repeated rows of an OpenDocument file multiply cells without taking room).
inline constexpr std::size_t max_book_cells = 10'000'000;
inline constexpr int max_book_sheets = 10000;

class zip_container {
public:
    // Empty, or why the file cannot be read.
    QString open(const QString& path);
    bool has(const QString& name) const { return find(name) != nullptr; }
    // A part whole (for small parts); refused when damaged.
    QByteArray whole(const QString& name) const;
    // A part inflated as it is read; nullptr when the container does not hold it.
    std::unique_ptr<basics::zip_part_device> stream(const QString& name) const;
    std::uint64_t inflated_size(const QString& name) const;

private:
    // By its exact name, else regardless of case (as the office programs look parts up).
    const zip_part* find(const QString& name) const;
    QByteArray blob_;
    zip_listing listing_;
};

// Streams one part through `x`; `done` ends it with the checks of both the XML and the zip.
class xml_part {
public:
    xml_part(const zip_container& zip, const QString& name);
    bool present() const { return device_ != nullptr; }
    QXmlStreamReader x;
    // Refuses when the part was damaged or is not well-formed XML.
    void check();
    const QString& name() const { return name_; }

private:
    QString name_;
    std::unique_ptr<basics::zip_part_device> device_;
};

// The number a text spells in the C locale ("1.5", "-2e-7"), or nothing.
std::optional<double> number_of(QStringView text);
// Days since 1899-12-30 (the office programs' serial) of "2024-01-15" or
// "2024-01-15T12:30:00.5", or nothing.
std::optional<double> date_serial(QStringView text);
// "#RRGGBB" or "AARRGGBB"/"RRGGBB" as 0x00BBGGRR.
std::optional<std::uint32_t> colour_of(QStringView text);

// One sheet's cells as a reader meets them (rows and columns from 1).
class sheet_builder {
public:
    sheet_builder(sheet_data& sheet, std::size_t& book_cells) : sheet_(sheet), book_cells_(book_cells) {}
    // A new cell (its row and column set from these); refused beyond the sheet or the book limits.
    void add(qint64 row, qint64 column, cell_data&& c);
    // A number cell whose text is the number's shortest text; look from cells().look_id.
    void add_number(qint64 row, qint64 column, double value, std::uint32_t look);
    cell_list& cells() { return sheet_.cells; }
    // Room for `n` more cells, refused beyond the book limit.
    void reserve_cells(std::size_t n);
    // The file's word on how many cells follow (bounded by the caller): room made at once.
    void expect_cells(std::size_t n);
    // An array formula's block: every cell of it reads `text` ("{=...}"), keeping its value.
    void add_array(int top, int left, int bottom, int right, const QString& text);
    // Orders the cells and spreads the array formulas over their blocks.
    void finish();
    // "the cell B3 of sheet "Data"" for messages.
    QString where(qint64 row, qint64 column) const;

private:
    struct block {
        int top, left, bottom, right;
        QString text;
    };
    sheet_data& sheet_;
    std::size_t& book_cells_;
    std::vector<block> arrays_;
    std::size_t array_cells_ = 0;
};

}  // namespace workbook::detail
