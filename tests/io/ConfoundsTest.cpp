#include "io/Confounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// fMRIPrep's layout: derivatives and the framewise displacement start with n/a.
const std::string kConfounds = "global_signal\tcsf\ttrans_x\ttrans_x_derivative1\trot_x\trot_y\tframewise_displacement\n"
                               "601.2\t512.5\t-0.01\tn/a\t0.001\t0\tn/a\n"
                               "600.8\t511.9\t0.02\t0.03\t-0.002\t1e-4\t0.12\n"
                               "601.0\t512.1\t0.015\t-0.005\t0.0005\t-2E-4\t0.04\n";

// The columns chosen in the patterns' order, each once, with their values as
// the one number reader reads them, and the first rows' n/a as 0.
TEST(Confounds, ReadsTheColumnsThePatternsName) {
    const struct {
        QStringList patterns;
        std::vector<std::string> names;
        std::size_t filled;
    } cases[] = {
        {{QStringLiteral("csf")}, {"csf"}, 0},
        {{QStringLiteral("trans_*"), QStringLiteral("rot_?"), QStringLiteral("csf")},
         {"trans_x", "trans_x_derivative1", "rot_x", "rot_y", "csf"},
         1},
        // A column two patterns name comes once, where the first put it.
        {{QStringLiteral("rot_y"), QStringLiteral("rot_*")}, {"rot_y", "rot_x"}, 0},
        {{QStringLiteral("*_x*"), QStringLiteral("framewise_displacement")},
         {"trans_x", "trans_x_derivative1", "rot_x", "framewise_displacement"},
         2},
    };
    for (const auto &c : cases) {
        const Outcome<ConfoundTable> table = parseConfounds(kConfounds, c.patterns);
        ASSERT_TRUE(table.ok()) << table.error().toStdString();
        EXPECT_EQ(table.value().rows, 3u);
        EXPECT_EQ(table.value().filledColumns, c.filled);
        std::vector<std::string> names;
        for (const DesignColumn &column : table.value().columns) names.push_back(column.name);
        EXPECT_EQ(names, c.names);
    }
    const Outcome<ConfoundTable> table = parseConfounds(
        kConfounds, {QStringLiteral("trans_x_derivative1"), QStringLiteral("rot_y"), QStringLiteral("global_signal")});
    ASSERT_TRUE(table.ok());
    EXPECT_EQ(table.value().columns[0].values, (std::vector<double>{0.0, 0.03, -0.005}));
    EXPECT_EQ(table.value().columns[1].values, (std::vector<double>{0.0, 1e-4, -2e-4}));
    EXPECT_EQ(table.value().columns[2].values, (std::vector<double>{601.2, 600.8, 601.0}));
}

TEST(Confounds, RefusesWithTheLine) {
    const struct {
        const char *name;
        std::string text;
        QStringList patterns;
        const char *message;
    } cases[] = {
        {"a pattern that matches nothing", kConfounds, {QStringLiteral("csf"), QStringLiteral("white_matter*")},
         "line 1: no column matches 'white_matter*'; the columns are \"global_signal\", \"csf\", \"trans_x\", "
         "\"trans_x_derivative1\", \"rot_x\", \"rot_y\", 1 more"},
        {"n/a after numbers", "a\tb\n1\tn/a\n2\t3\n4\tn/a\n", {QStringLiteral("b")},
         "line 4: \"b\" is \"n/a\" after numbers; only a column's first rows may be"},
        {"a word", "a\tb\n1\t2\n1,5\t3\n", {QStringLiteral("a")}, "line 3: \"a\"'s value \"1,5\" is not a finite number"},
        {"nan", "a\n1\nnan\n", {QStringLiteral("a")}, "line 3: \"a\"'s value \"nan\" is not a finite number"},
        {"a short row", "a\tb\n1\t2\n3\n", {QStringLiteral("a")}, "line 3: 1 fields; the header has 2"},
        {"no rows", "a\tb\n", {QStringLiteral("a")}, "no rows below the header"},
        {"empty", "", {QStringLiteral("a")}, "no header row of column names"},
    };
    for (const auto &c : cases) {
        const Outcome<ConfoundTable> table = parseConfounds(c.text, c.patterns);
        ASSERT_FALSE(table.ok()) << c.name;
        EXPECT_EQ(table.error().toStdString(), c.message) << c.name;
    }
}

} // namespace
