// Every place a person or a file gives the program a number reads it the
// same way: one table of texts goes to the parameter field, the command line,
// a parameter file, a curve file, a pasted SPM vector and the overlay's
// interval question, and each gives what the one reader gives, within the
// values that place takes (a curve is finite, an interval above 0).

#include "cli/CommandLine.h"
#include "io/CurveFile.h"
#include "io/ParameterFile.h"
#include "model/NumberText.h"
#include "model/SpmVector.h"
#include "support/FileFixtures.h"
#include "support/FloatBits.h"
#include "widgets/FloatField.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using Status = NumberStatus;

struct Row {
    const char *text;
    // What readFloat and readDouble give.
    Status single;
    float singleValue;
    Status wide;
    double wideValue;
    // Whether the text may stand as a number in JSON, so in a parameter file.
    bool json;
};

const Row kRows[] = {
    {"2", Status::Ok, 2.0f, Status::Ok, 2.0, true},
    {" 2", Status::Ok, 2.0f, Status::Ok, 2.0, true},
    {"2 ", Status::Ok, 2.0f, Status::Ok, 2.0, true},
    {"\u22122", Status::Ok, -2.0f, Status::Ok, -2.0, false},
    {"1e\u22123", Status::Ok, 1e-3f, Status::Ok, 1e-3, false},
    {"0.1", Status::Ok, 0.1f, Status::Ok, 0.1, true},
    {"-0", Status::Ok, -0.0f, Status::Ok, -0.0, true},
    {"1e39", Status::OutOfRange, 0.0f, Status::Ok, 1e39, true},
    {"1e-50", Status::OutOfRange, 0.0f, Status::Ok, 1e-50, true},
    {"1e400", Status::OutOfRange, 0.0f, Status::OutOfRange, 0.0, false},
    {"inf", Status::Ok, std::numeric_limits<float>::infinity(), Status::Ok, kInf, false},
    {"-Infinity", Status::Ok, -std::numeric_limits<float>::infinity(), Status::Ok, -kInf, false},
    {"nan", Status::Ok, std::numeric_limits<float>::quiet_NaN(), Status::Ok, kNaN, false},
    {"0x10", Status::NotANumber, 0.0f, Status::NotANumber, 0.0, false},
    {"1,5", Status::NotANumber, 0.0f, Status::NotANumber, 0.0, false},
    {"", Status::NotANumber, 0.0f, Status::NotANumber, 0.0, false},
    {"abc", Status::NotANumber, 0.0f, Status::NotANumber, 0.0, false},
};

// A place that reads numbers: what it made of the text, or nothing when it
// refused it.
struct EntryPoint {
    const char *name;
    bool doublePrecision;
    bool finiteOnly;
    bool positiveOnly;
    std::function<std::optional<double>(const Row &)> read;
    // Whether the text can reach it at all (a parameter file holds JSON).
    std::function<bool(const Row &)> applies = [](const Row &) { return true; };
};

// What the place must make of the row: the reader's value within its domain.
std::optional<double> expected(const Row &row, const EntryPoint &entry) {
    const Status status = entry.doublePrecision ? row.wide : row.single;
    const double value = entry.doublePrecision ? row.wideValue : static_cast<double>(row.singleValue);
    if (status != Status::Ok) return std::nullopt;
    if (entry.finiteOnly && !std::isfinite(value)) return std::nullopt;
    if (entry.positiveOnly && !(value > 0.0)) return std::nullopt;
    return value;
}

std::optional<double> throughField(const Row &row) {
    FloatField field;
    field.setFloatValue(7.0f);
    std::optional<double> sent;
    QObject::connect(&field, &FloatField::action, [&](FloatControl *sender) { sent = sender->floatValue(); });
    field.setText(QString::fromUtf8(row.text));
    QTest::keyClick(&field, Qt::Key_Return);
    return sent;
}

std::optional<double> throughCommandLine(const Row &row) {
    CommandLine commandLine;
    const CommandLineRequest request =
        commandLine.parse({QStringLiteral("hrfplot"), QStringLiteral("--onset=") + QString::fromUtf8(row.text)});
    if (request.action == CommandLineRequest::Action::Refuse) return std::nullopt;
    return request.parameters[parameterIndex(Parameter::Onset)];
}

std::optional<double> throughParameterFile(const Row &row) {
    QByteArray json = ParameterFile::toJson(HRF());
    json.replace("\"onset\": 0", "\"onset\": " + QByteArray(row.text));
    const Outcome<HRF> read = ParameterFile::fromJson(json);
    if (!read.ok()) return std::nullopt;
    return read.value().onset();
}

std::optional<double> throughCurveFile(const Row &row) {
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("curve.csv"));
    if (!writeFile(path, "time,hrf\n0," + QByteArray(row.text) + "\n1,1\n2,1\n3,1\n")) return 12345.0;
    const Outcome<Curve> curve = readCurve(path);
    if (!curve.ok()) return std::nullopt;
    return curve.value().values.front();
}

std::optional<double> throughSpmPaste(const Row &row) {
    const SpmParseResult parsed = parseSpmVector(std::string("[") + row.text + " 16 1 1 6 0 32]");
    if (!parsed.vector) return std::nullopt;
    return parsed.vector->front();
}

std::optional<double> throughIntervalQuestion(const Row &row) {
    const Outcome<double> interval = readCurveInterval(QString::fromUtf8(row.text));
    if (!interval.ok()) return std::nullopt;
    return interval.value();
}

bool sameResult(std::optional<double> a, std::optional<double> b) {
    return a.has_value() == b.has_value() && (!a || sameOrBothNaN(*a, *b));
}

std::string shown(std::optional<double> value) { return value ? formatNumber(*value) : "refused"; }

} // namespace

TEST(NumberEntry, EveryPlaceReadsANumberAsTheOneReaderDoes) {
    const EntryPoint entries[] = {
        {"parameter field", false, false, false, throughField},
        {"command line", false, false, false, throughCommandLine},
        {"parameter file", false, false, false, throughParameterFile, [](const Row &row) { return row.json; }},
        {"curve file", true, true, false, throughCurveFile},
        {"SPM paste", true, true, false, throughSpmPaste},
        {"interval question", true, true, true, throughIntervalQuestion},
    };
    for (const EntryPoint &entry : entries) {
        int compared = 0;
        for (const Row &row : kRows) {
            if (!entry.applies(row)) continue;
            const std::optional<double> read = entry.read(row);
            EXPECT_TRUE(sameResult(read, expected(row, entry)))
                << entry.name << " read \"" << row.text << "\" as " << shown(read) << ", not as "
                << shown(expected(row, entry));
            ++compared;
        }
        EXPECT_GE(compared, 7) << entry.name;
    }
}
