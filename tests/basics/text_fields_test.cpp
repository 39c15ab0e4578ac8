/*
 * Tests the field extraction helpers on small examples: blank-separated words, blank-only words,
 * comma and tab fields, text inside and before parentheses, character replacements, and values
 * looked up from key/value line lists. Fields are counted from 1, and nth_word treats 0 like 1.
 */
#include "basics/text_fields.h"

#include <gtest/gtest.h>

using namespace basics;

TEST(TextFields, Words)
{
    const QString tab_and_blank = QStringLiteral("a\tb c");
    EXPECT_EQ(nth_word(tab_and_blank, 1), QStringLiteral("a\tb"));  // the blank separates, not the tab
    EXPECT_EQ(nth_word(tab_and_blank, 2), QStringLiteral("c"));
    EXPECT_EQ(nth_word(QStringLiteral("a\tb"), 2), QStringLiteral("b"));
    // Runs of blanks act as one separator, and leading or trailing blanks do not start a field.
    EXPECT_EQ(nth_word(QStringLiteral("  x   y  "), 2), QStringLiteral("y"));
    EXPECT_EQ(nth_word(QStringLiteral("x y"), 3), QString());
    EXPECT_EQ(nth_word(QStringLiteral("x y"), 0), QStringLiteral("x"));
    EXPECT_EQ(nth_word(QString(), 1), QString());
    // After the last blank the rest is one field, tabs and all, and it is trimmed.
    EXPECT_EQ(nth_word(QStringLiteral("1 2\t3 "), 2), QStringLiteral("2"));  // no blank left: the tab separates
    // nth_blank_word splits only at blanks, so a tab stays inside its field and "1\t2" has no
    // second field.
    EXPECT_EQ(nth_blank_word(QStringLiteral("1 2\t3"), 2), QStringLiteral("2\t3"));
    EXPECT_EQ(nth_blank_word(QStringLiteral("1\t2"), 2), QString());
}

TEST(TextFields, SeparatedFields)
{
    // Comma fields are not trimmed. Two adjacent commas still enclose a counted, empty field.
    EXPECT_EQ(nth_comma_field(QStringLiteral("1, 2"), 2), QStringLiteral(" 2"));
    EXPECT_EQ(nth_comma_field(QStringLiteral("1,2"), 3), QString());
    EXPECT_EQ(nth_comma_field(QStringLiteral("1,,3"), 2), QString());
    EXPECT_EQ(nth_comma_field(QStringLiteral("1,,3"), 3), QStringLiteral("3"));
    EXPECT_EQ(nth_tab_field(QStringLiteral("a\t b\tc"), 2), QStringLiteral(" b"));
}

TEST(TextFields, Parentheses)
{
    EXPECT_EQ(text_in_parentheses(QStringLiteral("Wavelength (nm)")), QStringLiteral("nm"));
    EXPECT_EQ(text_before_parenthesis(QStringLiteral("Wavelength (nm)")), QStringLiteral("Wavelength"));
    // The last opening parenthesis is used, and the blank before it is dropped. An unclosed
    // parenthesis gives empty text inside, and text without any parenthesis gives empty text for
    // both.
    EXPECT_EQ(text_before_parenthesis(QStringLiteral("a (b) (c)")), QStringLiteral("a (b)"));
    EXPECT_EQ(text_in_parentheses(QStringLiteral("a (b")), QString());
    EXPECT_EQ(text_in_parentheses(QStringLiteral("no parenthesis")), QString());
    EXPECT_EQ(text_before_parenthesis(QStringLiteral("no parenthesis")), QString());
}

TEST(TextFields, Replacements)
{
    EXPECT_EQ(blanks_to_underscores(QStringLiteral("a b  c")), QStringLiteral("a_b__c"));
    // Every comma becomes a point, including the one in the second number.
    EXPECT_EQ(commas_to_points(QStringLiteral("1,5;2,5")), QStringLiteral("1.5;2.5"));
}

TEST(TextFields, KeyValueLists)
{
    // A key must match a whole line, in any case, and its value is the next line. Here the first
    // pair's value "x" is no integer, and the later pair supplies 7.
    const QStringList lines{"points", "x", "points", "7"};
    EXPECT_EQ(list_value_int(QStringLiteral("points"), lines, 3), 7);
    EXPECT_EQ(list_value_int(QStringLiteral("POINTS"), lines, 3), 7);
    EXPECT_EQ(list_value_int(QStringLiteral("points"), {"points"}, 3), 3);       // no value line
    EXPECT_EQ(list_value_int(QStringLiteral("points"), {"points ", "5"}, 3), 3); // whole line must match
    EXPECT_EQ(list_value_int(QStringLiteral("points"), {"points", "1 "}, 3), 3); // "1 " is no integer
    // The value line is not itself taken as a key.
    EXPECT_EQ(list_value_int(QStringLiteral("a"), {"a", "a", "5"}, 0), 0);
    // With two pairs for the same key, the later one supplies the value.
    EXPECT_EQ(list_value_text(QStringLiteral("k"), {"k", "one", "k", "two"}, QStringLiteral("d")),
              QStringLiteral("two"));
    EXPECT_EQ(list_value_text(QStringLiteral("k"), {}, QStringLiteral("d")), QStringLiteral("d"));
}
