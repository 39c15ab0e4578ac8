#include "workbook/sheet_book.h"

#include <gtest/gtest.h>
