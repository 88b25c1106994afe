#include "model/NumberText.h"
#include "model/Parameter.h"
#include "io/ParameterFile.h"
#include "support/SampleChecks.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// A complete, valid file with one member's value text replaced (or, with an
// empty replacement, the member left out).
QByteArray fileWith(std::string_view key, const std::string &valueText) {
    std::string text = "{\"format\": \"hrfplot-parameters\", \"version\": 1";
    for (const ParameterInfo &row : kParameters) {
        const std::string value = row.key == key ? valueText : formatNumber(row.defaultValue);
        if (!value.empty()) text += ", \"" + std::string(row.key) + "\": " + value;
    }
    return QByteArray::fromStdString(text + "}");
}

void writeFile(const QString &path, const QByteArray &content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content), content.size());
}

} // namespace

TEST(ParameterFile, EveryValueReadsBackBitForBit) {
    const float values[] = {0.1f,
                            -0.0f,
                            0.0f,
                            -2.5f,
                            1e-45f,
                            -std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            16777217.0f,
                            1.0f / 3.0f,
                            kInf,
                            -kInf,
                            kNaN,
                            std::bit_cast<float>(0xff812345u)};
    // Each value in every slot, so that a parameter read into another's place shows.
    for (std::size_t shift = 0; shift < kParameterCount; ++shift) {
        HRF written;
        for (std::size_t i = 0; i < kParameterCount; ++i)
            written.set(kParameters[i].id, values[(i + shift) % std::size(values)]);
        const QByteArray json = ParameterFile::toJson(written);
        const Outcome<HRF> read = ParameterFile::fromJson(json);
        ASSERT_TRUE(read.ok()) << read.error().toStdString() << "\n" << json.toStdString();
        for (const ParameterInfo &row : kParameters)
            EXPECT_TRUE(sameValue(read.value().get(row.id), written.get(row.id)))
                << row.key << ": " << formatNumber(read.value().get(row.id)) << " for "
                << formatNumber(written.get(row.id));
    }
}

// Other programs read the file as JSON with doubles: they get every finite
// value exactly once narrowed to single precision, and the non-finite ones as
// strings they can recognise. Only the sign of zero needs a reader that keeps
// it (QJsonDocument does not).
TEST(ParameterFile, OtherJsonReadersGetTheSameFloats) {
    HRF written;
    written.set(Parameter::Tr, 0.1f);
    written.set(Parameter::Onset, -0.0f);
    written.set(Parameter::Ratio, kNaN);
    written.set(Parameter::KernelLength, -kInf);
    written.set(Parameter::ResponseDelay, std::numeric_limits<float>::denorm_min());
    written.set(Parameter::UndershootDelay, 3.4028235e38f);
    const QJsonObject object = QJsonDocument::fromJson(ParameterFile::toJson(written)).object();
    EXPECT_EQ(object.value("format").toString(), "hrfplot-parameters");
    EXPECT_EQ(object.value("version").toInt(), 1);
    EXPECT_EQ(object.size(), static_cast<qsizetype>(kParameterCount + 2));
    for (const ParameterInfo &row : kParameters) {
        const float value = written.get(row.id);
        const QJsonValue json = object.value(QString::fromLatin1(row.key.data(), row.key.size()));
        if (std::isnan(value) || std::isinf(value)) {
            EXPECT_EQ(json.toString().toStdString(), formatNumber(value)) << row.key;
        } else {
            EXPECT_EQ(static_cast<float>(json.toDouble()), value) << row.key;
        }
    }
    EXPECT_NE(ParameterFile::toJson(written).indexOf("\"onset\": -0.0"), -1);

    // The shortest text of any float, read as a double and narrowed, is that
    // float: a stride prime to 2^32 over the bit patterns.
    for (std::uint64_t pattern = 0; pattern <= 0xffffffffu; pattern += 65521) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(pattern));
        if (!std::isfinite(value)) continue;
        const std::string text = formatNumber(value);
        ASSERT_EQ(bits(static_cast<float>(std::strtod(text.c_str(), nullptr))), bits(value)) << text;
    }
}

TEST(ParameterFile, RefusesBadFilesNamingTheProblemAndKey) {
    const struct {
        QByteArray text;
        const char *message;
    } cases[] = {
        {"", "the file is empty"},
        {" \r\n\t", "the file is empty"},
        {"\xEF\xBB\xBF\n", "the file is empty"},
        {"x", "not JSON: illegal value at offset 1"},
        {"{\"format\": \"hrfplot-parameters\",}", "not JSON: object is missing after a comma at offset 33"},
        {"[1, 2]", "not a JSON object"},
        {"{\"version\": 1}", "not an hrfplot parameter file: it has no \"format\" key"},
        {"{\"format\": \"other\", \"version\": 1}", "not an hrfplot parameter file: its \"format\" is not \"hrfplot-parameters\""},
        {"{\"format\": 1, \"version\": 1}", "not an hrfplot parameter file: its \"format\" is not \"hrfplot-parameters\""},
        {"{\"format\": \"hrfplot-parameters\"}", "missing key \"version\""},
        {"{\"format\": \"hrfplot-parameters\", \"version\": 2}",
         "the file comes from a newer hrfplot (file format version 2); this hrfplot reads version 1"},
        {"{\"format\": \"hrfplot-parameters\", \"version\": 0}", "key \"version\": unknown version 0; this hrfplot reads version 1"},
        {"{\"format\": \"hrfplot-parameters\", \"version\": 1.5}", "key \"version\": unknown version 1.5; this hrfplot reads version 1"},
        {"{\"format\": \"hrfplot-parameters\", \"version\": \"1\"}", "key \"version\": expected a number, not a value of another kind"},
        {fileWith("tr", ""), "missing key \"tr\""},
        {fileWith("ratio", ""), "missing key \"ratio\""},
        {fileWith("tr", "2, \"TR\": 2"), "unknown key \"TR\""},
        {fileWith("tr", "2, \"tr\": 3"), "key \"tr\" appears more than once"},
        // The same key, once spelt with an escape.
        {fileWith("tr", "2, \"t\\u0072\": 3"), "key \"tr\" appears more than once"},
        {fileWith("onset", "\"-2\""), "key \"onset\": \"-2\" is not a number; the only strings allowed are \"nan\", \"inf\" and \"-inf\""},
        {fileWith("onset", "\"NaN\""), "key \"onset\": \"NaN\" is not a number; the only strings allowed are \"nan\", \"inf\" and \"-inf\""},
        {fileWith("ratio", "true"), "key \"ratio\": expected a number or \"nan\", \"inf\", \"-inf\", not true"},
        {fileWith("ratio", "null"), "key \"ratio\": expected a number or \"nan\", \"inf\", \"-inf\", not null"},
        {fileWith("ratio", "[6]"), "key \"ratio\": expected a number or \"nan\", \"inf\", \"-inf\", not an array"},
        {fileWith("ratio", "{\"tr\": 1}"), "key \"ratio\": expected a number or \"nan\", \"inf\", \"-inf\", not an object"},
        {fileWith("kernel-length", "1e39"), "key \"kernel-length\": 1e39 is beyond single precision's range"},
        {fileWith("kernel-length", "-3.5e38"), "key \"kernel-length\": -3.5e38 is beyond single precision's range"},
        {fileWith("kernel-length", "1e-50"), "key \"kernel-length\": 1e-50 is beyond single precision's range"},
        // A key quoted from the file stays on the message's one line, its controls shown as escapes.
        {fileWith("tr", "2, \"a\\nb\\r\\u001b\\u2028\": 1"), "unknown key \"a\\nb\\r\\u001B\\u2028\""},
    };
    for (const auto &c : cases) {
        const Outcome<HRF> read = ParameterFile::fromJson(c.text);
        ASSERT_FALSE(read.ok()) << c.text.toStdString();
        EXPECT_EQ(read.error().toStdString(), c.message) << c.text.toStdString();
    }
}

TEST(ParameterFile, AcceptsWhatJsonAllows) {
    // Any order and spacing, a nested value's brackets inside strings, escapes
    // in keys, exponents and integers; numbers rounded to the nearest float.
    const QByteArray text = "\xEF\xBB\xBF {\n\"ratio\":\"-inf\" , \"tr\" : 15E-1,\"onset\":-0,\"version\":1.0,"
                            "\"kernel-length\":1e+2,\"response-delay\":0.1000000000001,"
                            "\"response-dispersion\":-7, \"undershoot-\\u0064elay\": \"inf\","
                            "\"undershoot-dispersion\": \"nan\", \"format\":\"hrfplot-parameters\"}\r\n";
    const Outcome<HRF> read = ParameterFile::fromJson(text);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    const HRF &p = read.value();
    EXPECT_EQ(p.responseUndershootRatio(), -kInf);
    EXPECT_EQ(p.tr(), 1.5f);
    EXPECT_EQ(bits(p.onset()), bits(-0.0f));
    EXPECT_EQ(p.kernelLength(), 100.0f);
    EXPECT_EQ(p.responseDelay(), 0.1f);
    EXPECT_EQ(p.responseDispersion(), -7.0f);
    EXPECT_EQ(p.undershootDelay(), kInf);
    EXPECT_TRUE(std::isnan(p.undershootDispersion()));
}

TEST(ParameterFile, FilesRoundTripAndFailuresNameThePath) {
    QTemporaryDir folder;
    const QString path = folder.filePath("p.hrf.json");
    HRF written;
    written.set(Parameter::Onset, -0.0f);
    written.set(Parameter::Tr, 0.7f);
    ASSERT_EQ(ParameterFile::write(path, written), QString());
    const Outcome<HRF> read = ParameterFile::read(path);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    for (const ParameterInfo &row : kParameters) EXPECT_EQ(bits(read.value().get(row.id)), bits(written.get(row.id)));

    writeFile(path, QByteArray(ParameterFile::kMaxFileSize + 1, ' '));
    EXPECT_EQ(ParameterFile::read(path).error(), path + ": larger than 1 MB; not read");
    writeFile(path, fileWith("tr", "\"x\""));
    EXPECT_TRUE(ParameterFile::read(path).error().startsWith(path + ": key \"tr\": ")) ;
    const QString missing = folder.filePath("missing.hrf.json");
    EXPECT_EQ(ParameterFile::read(missing).error(), missing + ": No such file or directory");
    EXPECT_TRUE(ParameterFile::write(folder.filePath("no/p.hrf.json"), written).contains("No such file or directory"));
}
