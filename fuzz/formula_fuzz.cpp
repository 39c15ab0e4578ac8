// Any text either fails to parse or parses into a tree that evaluates without fault.
#include "formula/formula.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    formula::formula_tree_ptr tree = formula::parse_formula(text);
    if (tree) {
        for (long double x : {0.0L, -1.5L, 1234.5L, 1e30L})
            (void)formula::evaluate_formula(tree, x, x / 3, 1, -2, 0.5L);
    }
    formula::free_formula(tree);
    return 0;
}
