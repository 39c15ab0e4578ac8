#include "spectra/nv_generic_y_field.h"

#include <gtest/gtest.h>

TEST(Field, Defaults)
{
    spectra::nv_generic_y_field f(QStringLiteral("Field 1"));
    EXPECT_EQ(f.values.size(), 20u);
}
