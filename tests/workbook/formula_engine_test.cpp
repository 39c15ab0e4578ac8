// The workbook's formulas: the corpus of formulas LibreOffice calculated, errors that stay
// in their cells, circular references, long chains and recalculation after edits.
#include "workbook/formats/workbook_files.h"
#include "workbook/sheet_book.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <random>

using workbook::sheet_book;

namespace {

// Turns an A1-style address into (row, column), row first, as the book's calls take them. Letters
// are read as base-26 digits with A as 1, so "AB12" gives column 1*26+2 = 28 and row 12. The
// digits after the letters go through toInt, which yields 0 when none follow.
std::pair<int, int> address(const QString& a)
{
    int c = 0, i = 0;
    while (i < a.size() && a[i].isLetter())
        c = c * 26 + (a[i++].unicode() - u'A' + 1);
    return {a.mid(i).toInt(), c};
}

}  // namespace

// Runs two passes over one book. First, the results cached in an .xlsx written from the book are
// checked against the book's own values. Then the book's values and shown texts are checked
// against the results the corpus expects.
TEST(formula_engine, corpus_agrees_with_libreoffice)
{
    QFile f(QStringLiteral(TRACTO_SOURCE_DIR "/tests/data/workbook/formula_corpus.tsv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    // One formula row of the corpus: where it stands, what was typed, the kind of result
    // ("number", "error" or another kind compared as text) and the expected result as text.
    struct expected {
        QString address, formula, kind, result;
    };
    std::vector<expected> formulas;
    sheet_book b;
    b.set_decimal_point(".");
    while (!f.atEnd()) {
        // Text mode turns each line end into a bare newline, and chopped(1) drops it, so every
        // line, the last included, is expected to end with one.
        const QString line = QString::fromUtf8(f.readLine()).chopped(1);
        // Lines starting with # are skipped as comments of the corpus.
        if (line.startsWith(u'#'))
            continue;
        // The fields are the row's kind ("cell" or "formula"), the address and the typed content.
        // Formula rows add the result kind and the result, and optionally an error text as a sixth
        // field.
        const QStringList p = line.split(u'\t');
        ASSERT_GE(p.size(), 3) << line.toStdString();
        const auto [row, column] = address(p[1]);
        // A "cell" row marked "text" goes in through set_literal_text. Every other row, formulas
        // included, is typed through set_text.
        if (p.size() > 3 && p[0] == QLatin1String("cell") && p[3] == QLatin1String("text"))
            b.set_literal_text(0, row, column, p[2]);
        else
            b.set_text(0, row, column, p[2]);
        // A sixth field replaces the expected kind and result with "error" and that field's text,
        // so such formulas are checked as shown errors in the second pass.
        if (p[0] == QLatin1String("formula"))
            formulas.push_back(p.size() > 5 ? expected{p[1], p[2], QStringLiteral("error"), p[5]}  // Excel's error
                                            : expected{p[1], p[2], p[3], p[4]});
    }
    // Guards against a truncated or misread corpus: at least 150 formula rows must have been read.
    ASSERT_GE(formulas.size(), 150u);
    // Written as .xlsx, every formula carries its result as the cached value.
    QTemporaryDir dir;
    const workbook::write_result w = workbook::write_xlsx(dir.filePath("corpus.xlsx"), b.to_book_data());
    ASSERT_TRUE(w.ok) << w.message.toStdString();
    const workbook::read_result back = workbook::read_xlsx(w.path);
    ASSERT_TRUE(back.ok()) << back.message.toStdString();
    // operator[] below inserts a default cell_data for any address the file lacks, instead of
    // failing the lookup.
    std::map<std::pair<int, int>, workbook::cell_data> cached;
    for (const workbook::cell_data& c : back.book->sheets[0].cells)
        cached[{c.row, c.column}] = c;
    for (const expected& x : formulas) {
        const auto [row, column] = address(x.address);
        const auto v = b.numeric_value(0, row, column);
        // The writer keeps 16 significant digits.
        const std::optional<double> c = cached[std::pair(row, column)].value;
        // Only numeric formulas that the book could calculate are compared. The tolerance is
        // relative: for a value of 2.5, the cached number may differ by at most 2.5e-15.
        if (x.kind == QLatin1String("number") && v) {
            ASSERT_TRUE(c.has_value()) << x.formula.toStdString();
            EXPECT_LE(std::fabs(*c - *v), 1e-15 * std::fabs(*v)) << x.formula.toStdString();
        }
    }
    // Second pass: the book against the corpus, each failure labelled with its address and
    // formula.
    for (const expected& x : formulas) {
        SCOPED_TRACE((x.address + " " + x.formula).toStdString());
        const auto [row, column] = address(x.address);
        const QString shown = b.display_text(0, row, column);
        if (x.kind == QLatin1String("number")) {
            const auto v = b.numeric_value(0, row, column);
            ASSERT_TRUE(v.has_value()) << "shows " << shown.toStdString();
            const double want = x.result.toDouble();
            // Uses a relative tolerance of 1e-12. The floor of 1e-300 makes an expected 0 demand
            // |v| ≤ 1e-312, in effect an exact zero.
            EXPECT_LE(std::fabs(*v - want), 1e-12 * std::max(std::fabs(want), 1e-300)) << *v << " vs " << want;
        } else {
            // Errors and other non-number results must show exactly the corpus text, such as
            // "#DIV/0!".
            EXPECT_EQ(shown, x.result);
        }
    }
}

// Fixed cells sit around B5: A1 = 3, B1 = A1*2 = 6, B2 = 6 and Two!A1 = Sheet1!B1+1 = 7. Each step
// replaces B5, and these four must keep their values.
TEST(formula_engine, an_unknown_function_or_error_spoils_only_the_cells_that_use_it)
{
    sheet_book b;
    b.set_decimal_point(".");
    // The arguments are sheet index (from 0), row and column (from 1), so this is A1 on Sheet1.
    b.set_number(0, 1, 1, 3);
    b.set_text(0, 1, 2, "=A1*2");
    b.set_text(0, 2, 2, "=2*3");
    b.create_sheet("Two");
    b.set_text(1, 1, 1, "=Sheet1!B1+1");
    struct step {
        const char* typed;  // into B5
        const char* b5;
    } const steps[] = {
        {"=SQRT(A1)", "1.73205080756888"}, {"=NOSUCH(A1)", "#NAME?"}, {"=unknown_name+1", "#NAME?"},
        {"=1/0", "#DIV/0!"},               {"=SQRT(-A1)", "#NUM!"},   {"=\"x\"+1", "#VALUE!"},
        {"=INDEX(A1:A2,3)", "#REF!"},      {"=MATCH(9,A1:A2,0)", "#N/A"}, {"=SUM(A1:A3", "#VALUE!"},
        {"=ROUND(A1/7,3)", "0.429"},
    };
    // SQRT(3) shows 15 significant figures. "=SUM(A1:A3" lacks its closing bracket and gives
    // #VALUE!. ROUND(3/7,3) gives 0.429.
    for (const step& s : steps) {
        SCOPED_TRACE(s.typed);
        b.set_text(0, 5, 2, s.typed);
        EXPECT_EQ(b.display_text(0, 5, 2), s.b5);
        EXPECT_EQ(b.display_text(0, 1, 2), "6");
        EXPECT_EQ(b.display_text(0, 2, 2), "6");
        EXPECT_EQ(b.display_text(1, 1, 1), "7");
    }
    // A cell that uses the error shows it; one that catches it does not.
    b.set_text(0, 5, 2, "=1/0");
    // Chain B5 → B6 → B7: the error reaches B6 through B5*2, and IFERROR in B7 replaces it with
    // -1. Typing 4 into B5 then gives 8 in both.
    b.set_text(0, 6, 2, "=B5*2");
    b.set_text(0, 7, 2, "=IFERROR(B6,-1)");
    EXPECT_EQ(b.display_text(0, 6, 2), "#DIV/0!");
    EXPECT_EQ(b.display_text(0, 7, 2), "-1");
    b.set_text(0, 5, 2, "4");
    EXPECT_EQ(b.display_text(0, 6, 2), "8");
    EXPECT_EQ(b.display_text(0, 7, 2), "8");
}

TEST(formula_engine, circular_references_are_reported_and_the_rest_calculates)
{
    sheet_book b;
    // Row 1 holds two loops: A1 and B1 depend on each other, C1 reads that loop, and D1 and D5
    // form a second loop through the range D2:D9. E1 stands apart from both.
    b.set_text(0, 1, 1, "=B1+1");
    b.set_text(0, 1, 2, "=A1+1");  // A1 and B1 depend on each other
    b.set_text(0, 1, 3, "=A1*2");  // depends on the loop
    b.set_text(0, 1, 4, "=SUM(D2:D9)");
    b.set_text(0, 5, 4, "=D1");  // D1 sums itself
    b.set_text(0, 1, 5, "=2+2");
    // Every cell in a loop, or reading from one, shows #REF!, while E1 still calculates.
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(b.display_text(0, 1, c), "#REF!") << c;
    EXPECT_EQ(b.display_text(0, 1, 5), "4");
    EXPECT_FALSE(b.circular_reference().isEmpty());
    // Breaking the loops brings the values back.
    b.set_number(0, 1, 2, 1);
    EXPECT_EQ(b.display_text(0, 1, 1), "2");
    EXPECT_EQ(b.display_text(0, 1, 3), "4");
    EXPECT_EQ(b.circular_reference(), "Sheet1!D1");
    // Clearing D5 ends the last loop, so no circular reference remains.
    b.clear_cell(0, 5, 4);
    EXPECT_EQ(b.circular_reference(), "");
}

TEST(formula_engine, long_chains_in_either_direction_neither_overflow_nor_loop)
{
    // Each cell uses the one below it (evaluated against the storage order) or above it;
    // and a loop longer than any nesting depth is still found.
    constexpr int n = 5000;
    sheet_book b;
    // All 15000 cells are set between begin_update and end_update, and the values are read only
    // after the bracket closes.
    b.begin_update();
    b.set_number(0, n, 1, 1);
    for (int r = 1; r < n; ++r)
        b.set_text(0, r, 1, QStringLiteral("=A%1+1").arg(r + 1));
    b.set_number(0, 1, 2, 1);
    for (int r = 2; r <= n; ++r)
        b.set_text(0, r, 2, QStringLiteral("=B%1+1").arg(r - 1));
    for (int r = 1; r < n; ++r)
        b.set_text(0, r, 3, QStringLiteral("=C%1").arg(r + 1));
    b.set_text(0, n, 3, "=C1");
    b.end_update();
    EXPECT_EQ(b.numeric_value(0, 1, 1), n);
    EXPECT_EQ(b.numeric_value(0, n, 2), n);
    EXPECT_EQ(b.display_text(0, 1, 3), "#REF!");
    EXPECT_EQ(b.display_text(0, n / 2, 3), "#REF!");
    // One edit at the far end goes through the whole chain.
    b.set_number(0, n, 1, 11);
    EXPECT_EQ(b.numeric_value(0, 1, 1), n + 10);
}

TEST(formula_engine, files_carry_every_formulas_result)
{
    sheet_book a;
    // A1 = 3 with five formulas in B1..B5. book_data keeps a numeric result as value, and a text,
    // error or logical result as result_text.
    a.set_number(0, 1, 1, 3);
    a.set_text(0, 1, 2, "=A1*2");
    a.set_text(0, 2, 2, "=SQRT(A1)");
    a.set_text(0, 3, 2, "=\"n=\"&A1");
    a.set_text(0, 4, 2, "=1/0");
    a.set_text(0, 5, 2, "=A1>2");
    const workbook::book_data d = a.to_book_data();
    // Finds the cell at (r, c) in the exported sheet, or a default cell_data when there is none.
    auto cell = [&](int r, int c) {
        for (const auto& x : d.sheets[0].cells)
            if (x.row == r && x.column == c)
                return x;
        return workbook::cell_data{};
    };
    EXPECT_EQ(cell(1, 2).value, 6);
    EXPECT_NEAR(cell(2, 2).value.value_or(0), std::sqrt(3.0), 1e-15);
    EXPECT_EQ(cell(3, 2).result_text, "n=3");
    EXPECT_EQ(cell(4, 2).result_text, "#DIV/0!");
    EXPECT_EQ(cell(5, 2).result_text, "TRUE");
    // Tabbed text holds what the formulas calculated, texts and errors included.
    QTemporaryDir dir;
    const QString txt = dir.filePath("r.txt");
    ASSERT_TRUE(workbook::write_tabbed_text(txt, d).ok);
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Rows end in \r\n and cells are split by tabs, so the empty A2..A5 leave a leading tab. The
    // square root is written with more figures than the 15 a cell shows.
    EXPECT_EQ(f.readAll(), QByteArray("3\t6\r\n\t1.7320508075688772\r\n\tn=3\r\n\t#DIV/0!\r\n\tTRUE\r\n"));
}

TEST(formula_engine, malformed_and_deeply_nested_formulas_give_errors_not_crashes)
{
    sheet_book b;
    b.set_number(0, 1, 1, 2);
    // 5000 nested brackets and 3000 nested ABS calls must give #VALUE!, while a flat sum of 4001
    // ones still calculates.
    const QString deep_parens = QString(5000, u'(') + "1" + QString(5000, u')');
    QString long_chain = "=1";
    for (int i = 0; i < 4000; ++i)
        long_chain += "+1";
    QString deep_calls = "=";
    for (int i = 0; i < 3000; ++i)
        deep_calls += "ABS(";
    deep_calls += "1" + QString(3000, u')');
    struct row {
        QString typed, shown;
    } const rows[] = {
        {"=" + deep_parens, "#VALUE!"}, {long_chain, "4001"},      {deep_calls, "#VALUE!"},
        {"=SUM(", "#VALUE!"},           {"=\"abc", "#VALUE!"},    {"='Sheet1", "#VALUE!"},
        {"=#FOO!", "#VALUE!"},          {"=1+*2", "#VALUE!"},      {"=A1:", "#VALUE!"},
        {"=Nowhere!A1", "#REF!"},       {"=A1 A2", "#VALUE!"},     {"=IF()", "#VALUE!"},
        {"=1e999", "#VALUE!"},          {"=ROUND(1,2,3)", "#VALUE!"}, {"=A1*2", "4"},
    };
    // Rows start at A2 so that A1 keeps its 2, which the last row reads. Its 4 shows the book
    // still calculates after the malformed input.
    int r = 2;
    for (const row& x : rows) {
        b.set_text(0, r, 1, x.typed);
        EXPECT_EQ(b.display_text(0, r, 1), x.shown) << x.typed.left(40).toStdString();
        ++r;
    }
    // Random pieces glued together: every result is a value or an error name.
    std::mt19937 random(5);
    const QStringList pieces = {"A1", "B2", "1", "2.5", "+", "-", "*", "/", "^", "&", "(", ")", ",", ":",
                                "SUM(", "IF(", "\"x\"", "<>", "%", "Sheet1!", "$", "INDEX(", "#N/A", " "};
    for (int i = 0; i < 2000; ++i) {
        QString f = "=";
        for (int k = 0, n = 1 + int(random() % 12); k < n; ++k)
            f += pieces[qsizetype(random() % std::uint32_t(pieces.size()))];
        // Each formula is set and shown, but the shown text is discarded, so the loop checks only
        // that calculating each one returns.
        b.set_text(0, 1, 2, f);
        (void)b.display_text(0, 1, 2);
    }
}

TEST(formula_engine, array_formulas_compute_with_whole_ranges)
{
    // Results as LibreOffice calculates them (where Excel differs, Excel's: arrays of
    // different sizes give #N/A beyond the smaller one).
    sheet_book b;
    b.set_decimal_point(".");
    // A1:A5 hold 1..5, B1:B5 hold 10..50, and C1:C3 hold texts of 2, 3 and 1 letters.
    for (int r = 1; r <= 5; ++r) {
        b.set_number(0, r, 1, r);
        b.set_number(0, r, 2, 10 * r);
    }
    b.set_text(0, 1, 3, "ab");
    b.set_text(0, 2, 3, "cde");
    b.set_text(0, 3, 3, "f");
    struct row {
        const char* formula;
        const char* shown;
    } const rows[] = {
        {"{=SUM(A1:A5*B1:B5)}", "550"},
        {"{=MAX(IF(A1:A5>2,B1:B5))}", "50"},
        {"{=MIN(IF(A1:A5>2,B1:B5))}", "30"},
        {"{=SUM(IF(A1:A5>2,1,0))}", "3"},
        {"{=COUNT(IF(A1:A5>3,A1:A5))}", "2"},
        {"{=SUM(SQRT(A1:A5))}", "8.38233234744176"},
        {"{=AVERAGE(ABS(-A1:A5))}", "3"},
        {"{=SUM(1/(A1:A5-3))}", "#DIV/0!"},
        {"{=SUM(IFERROR(1/(A1:A5-3),0))}", "0"},
        {"{=CONCAT(A1:A3&\"-\")}", "1-2-3-"},
        {"{=SUM(LEN(C1:C3))}", "6"},
        {"{=SUM((A1:A5>2)*B1:B5)}", "120"},
        {"{=PRODUCT(A1:A3+1)}", "24"},
        {"{=AND(A1:A5>0)}", "TRUE"},
        {"{=SUM(ROUND(A1:A5/3,1))}", "5"},
        {"{=SUM(A1:A5*B1:B2)}", "#N/A"},
        {"{=A1:A5*2}", "2"},  // one cell shows the array's first value
        // SUMPRODUCT computes with arrays without braces; other formulas take the cell
        // of the range in their own row.
        {"=SUMPRODUCT((A1:A5>2)*B1:B5)", "120"},
        {"=SUM(A1:A5*B1:B5)", "10"},
    };
    // Each formula goes into E1. For example, SUM(A1:A5*B1:B5) = 10+40+90+160+250 = 550, and
    // SUM(ROUND(A1:A5/3,1)) = 0.3+0.7+1+1.3+1.7 = 5. The typed text, braces included, reads back
    // unchanged.
    for (const row& r : rows) {
        SCOPED_TRACE(r.formula);
        b.set_text(0, 1, 5, r.formula);
        EXPECT_EQ(b.display_text(0, 1, 5), r.shown);
        EXPECT_EQ(b.typed_text(0, 1, 5), r.formula);
    }
    // A block: each cell shows its place of the array; a single column serves every
    // column; places beyond the array show #N/A. An edit reaches every cell.
    for (int r = 1; r <= 6; ++r)
        b.set_text(0, r, 7, "{=A1:A5*2}");
    // G1:G6 hold the same five-row array, so G6 shows #N/A. H1 and I1 each show the array's first
    // value, 2. Setting A4 to 7 then makes G4 = 14.
    b.set_text(0, 1, 8, "{=A1:A5*2}");
    b.set_text(0, 1, 9, "{=A1:A5*2}");
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(b.display_text(0, r, 7), QString::number(2 * r));
    EXPECT_EQ(b.display_text(0, 6, 7), "#N/A");
    EXPECT_EQ(b.display_text(0, 1, 8), "2");
    EXPECT_EQ(b.display_text(0, 1, 9), "2");
    b.set_number(0, 4, 1, 7);
    EXPECT_EQ(b.display_text(0, 4, 7), "14");

}
