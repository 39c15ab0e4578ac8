/*
 * Drives ui::resolve_save_choice through a table of cases. Each case pairs the file name typed
 * into a save dialog with the 1-based filter entry the user picked. The function either appends
 * the picked entry's extension or, when a known extension was typed, moves the index to the entry
 * that owns it. The last test sends ui::choose_save_file through scripted_ui_services, whose
 * queued answers are used up in order, including a cancel.
 */
#include "platform/ui_services.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// One table row: what becomes the generated test name, typed and chosen are the dialog's input,
// and file and index are the expected result.
struct save_case {
    const char* what;
    const char* filter;
    const char* default_extension;
    const char* typed;
    int chosen;
    const char* file;
    int index;
};

// A filter is a run of description|pattern pairs; here entries 1 to 4 own .std, .xy, .spc and .sp.
const char* const spectra = "VEKTA standard format|*.std|xy-format (spreadsheet)|*.xy|"
                            "SpectraCalc format|*.spc|Perkin-Elmer format|*.sp";
const char* const objects = "VEKTA object|*.vko|All files|*.*";
// Entries 1 and 2 share *.xls, and entry 3 lists two patterns separated by a semicolon.
const char* const workbook = "Excel document|*.xls|Excel 5 document|*.xls|Tabbed text|*.txt;*.asc";

class SaveChoice : public testing::TestWithParam<save_case> {};

TEST_P(SaveChoice, NameAndTypeAgree)
{
    const save_case& c = GetParam();
    ui::file_dialog_spec spec;
    spec.filter = QString::fromLatin1(c.filter);
    spec.default_extension = QString::fromLatin1(c.default_extension);
    const ui::file_choice got = ui::resolve_save_choice(spec, {QString::fromLatin1(c.typed), c.chosen});
    EXPECT_EQ(got.file_name, QString::fromLatin1(c.file));
    EXPECT_EQ(got.filter_index, c.index);
}

// Worked cases from the table. "/d/field1" under entry 2 becomes "/d/field1.xy". ".sp" is matched
// whole, so it is not taken for ".spc". A dot inside a folder name is not an extension. A trailing
// dot receives the extension without doubling the dot. A default extension may be written with or
// without "*.". An index of 9, beyond the four entries, keeps 9 and falls back to the default
// extension.
INSTANTIATE_TEST_SUITE_P(
    Table, SaveChoice,
    testing::Values(
        save_case{"chosen type appended", spectra, "std", "/d/field1", 2, "/d/field1.xy", 2},
        save_case{"first entry appended", spectra, "std", "/d/field1", 1, "/d/field1.std", 1},
        save_case{"typed extension chooses", spectra, "std", "/d/field1.xy", 3, "/d/field1.xy", 2},
        save_case{"any case", spectra, "std", "/d/FIELD1.SPC", 1, "/d/FIELD1.SPC", 3},
        save_case{"own extension kept", spectra, "std", "/d/a.sp", 4, "/d/a.sp", 4},
        save_case{"unknown extension kept", spectra, "std", "/d/run.2024", 2, "/d/run.2024", 2},
        save_case{"dot in folder only", spectra, "std", "/d/v1.5/field1", 2, "/d/v1.5/field1.xy", 2},
        save_case{"trailing dot", spectra, "std", "/d/field1.", 3, "/d/field1.spc", 3},
        save_case{"any-file entry takes the default", objects, "v98", "/d/obj", 2, "/d/obj.v98", 2},
        save_case{"any-file entry keeps a typed one", objects, "v98", "/d/obj.txt", 2, "/d/obj.txt", 2},
        save_case{"typed extension leaves any-file", objects, "v98", "/d/obj.vko", 2, "/d/obj.vko", 1},
        save_case{"entry's own, not the default", objects, "*.v98", "/d/obj", 1, "/d/obj.vko", 1},
        save_case{"shared extension stays", workbook, "*.xls", "/d/t.xls", 2, "/d/t.xls", 2},
        save_case{"shared extension: first owner", workbook, "*.xls", "/d/t.xls", 3, "/d/t.xls", 1},
        save_case{"second pattern of an entry", workbook, "*.xls", "/d/t.asc", 1, "/d/t.asc", 3},
        save_case{"no list: default extension", "", "*.2d", "/d/p", 1, "/d/p.2d", 1},
        save_case{"index out of range", spectra, "std", "/d/field1", 9, "/d/field1.std", 9},
        save_case{"folder only", spectra, "std", "/d/", 2, "/d/", 2}),
    [](const testing::TestParamInfo<save_case>& info) {
        // Google Test accepts only letters, digits and underscores in parameter names, so every
        // other character of the description becomes '_'.
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// The dialogs' shared step: the service's answer, resolved; a cancelled one stays cancelled.
TEST(SaveChoice, ChooseSaveFileResolvesTheAnswer)
{
    ui::scripted_ui_services script;
    ui::scoped_services scope(&script);
    ui::file_dialog_spec spec;
    spec.filter = QString::fromLatin1(spectra);
    // The first answer has no extension under entry 2, so it gains ".xy". The second types ".xy"
    // under entry 3, so its index is corrected to 2. The third is a cancel, so the third call
    // returns an empty optional.
    script.expect_save(QStringLiteral("/d/field1"), 2);
    script.expect_save(QStringLiteral("/d/field1.xy"), 3);
    script.expect_save(std::nullopt);
    auto first = ui::choose_save_file(spec);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->file_name, QStringLiteral("/d/field1.xy"));
    auto second = ui::choose_save_file(spec);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->filter_index, 2);
    EXPECT_FALSE(ui::choose_save_file(spec));
    EXPECT_TRUE(script.unexpected.isEmpty());
}

}  // namespace
