#include "io/ParameterFile.h"

#include "io/AtomicWrite.h"
#include "io/FileText.h"
#include "model/NumberText.h"
#include "model/Parameter.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Result = Outcome<HRF>;

constexpr QLatin1String kFormatKey("format");
constexpr QLatin1String kVersionKey("version");
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kJsonSpace = " \t\r\n";

QString latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }
QString utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
QString quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// One member of the top-level object as it stands in the text: the key
// decoded, the value as written.
struct RawMember {
    QString key;
    std::string_view value;
};

// A scan of the top-level object's members in the raw text, which QJsonDocument
// has already accepted as a JSON object. It is needed because QJsonDocument
// keeps only one of two members with the same key, and reads numbers into
// doubles that lose the sign of a negative zero.
class MemberScan {
public:
    explicit MemberScan(std::string_view text) : text_(text) {}

    std::vector<RawMember> members() {
        std::vector<RawMember> result;
        if (text_.starts_with(kUtf8ByteOrderMark)) position_ = kUtf8ByteOrderMark.size();
        skipSpace();
        if (!consume('{')) return result;
        skipSpace();
        while (position_ < text_.size() && text_[position_] != '}') {
            const std::size_t keyStart = position_;
            // Only a key can start a member; anything else means the text is
            // not what QJsonDocument accepted, and the scan stops.
            if (text_[position_] != '"') break;
            skipString();
            const std::string_view rawKey = text_.substr(keyStart, position_ - keyStart);
            skipSpace();
            consume(':');
            skipSpace();
            const std::size_t valueStart = position_;
            skipValue();
            result.push_back({decodeKey(rawKey), text_.substr(valueStart, position_ - valueStart)});
            skipSpace();
            consume(',');
            skipSpace();
        }
        return result;
    }

private:
    static QString decodeKey(std::string_view rawKey) {
        // The same decoding of escapes as for every other string in the file.
        const QByteArray wrapped = '[' + QByteArray(rawKey.data(), static_cast<qsizetype>(rawKey.size())) + ']';
        return QJsonDocument::fromJson(wrapped).array().at(0).toString();
    }

    bool consume(char c) {
        if (position_ >= text_.size() || text_[position_] != c) return false;
        ++position_;
        return true;
    }
    void skipSpace() {
        while (position_ < text_.size() && kJsonSpace.find(text_[position_]) != std::string_view::npos) ++position_;
    }
    void skipString() {
        ++position_; // the opening quote
        while (position_ < text_.size() && text_[position_] != '"') position_ += text_[position_] == '\\' ? 2 : 1;
        // Past the closing quote, and never past the end.
        position_ = std::min(position_ + 1, text_.size());
    }
    void skipValue() {
        if (position_ >= text_.size()) return;
        const char first = text_[position_];
        if (first == '"') return skipString();
        if (first == '{' || first == '[') {
            int depth = 0;
            do {
                const char c = text_[position_];
                if (c == '"') {
                    skipString();
                    continue;
                }
                if (c == '{' || c == '[') ++depth;
                if (c == '}' || c == ']') --depth;
                ++position_;
            } while (depth > 0 && position_ < text_.size());
            return;
        }
        while (position_ < text_.size() && std::string_view(",}] \t\r\n").find(text_[position_]) == std::string_view::npos)
            ++position_;
    }

    std::string_view text_;
    std::size_t position_ = 0;
};

QString typeName(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    default:
        return QStringLiteral("a value of another kind");
    }
}

// The value of one parameter's member, or a message saying what is wrong with it.
Outcome<float> parameterValue(const QString &key, const QJsonValue &value, std::string_view rawValue) {
    const QString where = QStringLiteral("key %1: ").arg(quoted(key));
    if (value.isDouble()) {
        // QJsonDocument has accepted the number, so only its range can fail here.
        const NumberRead<float> number = readFloat(rawValue);
        if (number.ok()) return Outcome<float>::success(number.value);
        return Outcome<float>::failure(where + utf8(rawValue) + QLatin1Char(' ') +
                                       latin1(refusalReason(number.status)));
    }
    if (value.isString()) {
        const QString text = value.toString();
        for (const char *name : {"nan", "inf", "-inf"})
            if (text == QLatin1String(name)) return Outcome<float>::success(readFloat(name).value);
        return Outcome<float>::failure(where + quoted(text) +
                                       QStringLiteral(" is not a number; the only strings allowed are \"nan\", "
                                                      "\"inf\" and \"-inf\""));
    }
    return Outcome<float>::failure(where + QStringLiteral("expected a number or \"nan\", \"inf\", \"-inf\", not ") +
                                   typeName(value));
}

// Nothing when the format and version are this program's, else why not.
QString checkFormatAndVersion(const QJsonObject &object) {
    const QJsonValue format = object.value(kFormatKey);
    if (format.isUndefined())
        return QStringLiteral("not an hrfplot parameter file: it has no \"format\" key");
    if (format.toString() != latin1(ParameterFile::kFormat))
        return QStringLiteral("not an hrfplot parameter file: its \"format\" is not \"%1\"")
            .arg(latin1(ParameterFile::kFormat));
    const QJsonValue version = object.value(kVersionKey);
    if (version.isUndefined()) return QStringLiteral("missing key \"version\"");
    if (!version.isDouble()) return QStringLiteral("key \"version\": expected a number, not %1").arg(typeName(version));
    const double number = version.toDouble();
    if (number == ParameterFile::kVersion) return {};
    if (number > ParameterFile::kVersion && number == std::floor(number))
        return QStringLiteral("the file comes from a newer hrfplot (file format version %1); this hrfplot reads "
                              "version %2")
            .arg(number)
            .arg(ParameterFile::kVersion);
    return QStringLiteral("key \"version\": unknown version %1; this hrfplot reads version %2")
        .arg(number)
        .arg(ParameterFile::kVersion);
}

void appendValue(QByteArray &out, float value) {
    if (std::isnan(value) || std::isinf(value)) {
        out += '"' + QByteArray::fromStdString(formatNumber(value)) + '"';
    } else if (value == 0.0f && std::signbit(value)) {
        // A JSON reader may take "-0" for the integer 0; "-0.0" is a negative
        // zero to most, and to this reader either way.
        out += "-0.0";
    } else {
        out += QByteArray::fromStdString(formatNumber(value));
    }
}

} // namespace

namespace ParameterFile {

QByteArray toJson(const HRF &parameters) {
    QByteArray out;
    out += "{\n  \"format\": \"" + QByteArray(kFormat.data(), static_cast<qsizetype>(kFormat.size())) + "\",\n";
    out += "  \"version\": " + QByteArray::number(kVersion);
    for (const ParameterInfo &row : kParameters) {
        out += ",\n  \"" + QByteArray(row.key.data(), static_cast<qsizetype>(row.key.size())) + "\": ";
        appendValue(out, parameters.get(row.id));
    }
    out += "\n}\n";
    return out;
}

Outcome<HRF> fromJson(const QByteArray &text) {
    // Nothing at all is no JSON error at some offset: the file is empty (an
    // editor that saved nothing, a write that never happened).
    std::string_view content(text.constData(), static_cast<std::size_t>(text.size()));
    if (content.starts_with(kUtf8ByteOrderMark)) content.remove_prefix(kUtf8ByteOrderMark.size());
    if (content.find_first_not_of(kJsonSpace) == std::string_view::npos)
        return Result::failure(QStringLiteral("the file is empty"));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Result::failure(
            QStringLiteral("not JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
    if (!document.isObject()) return Result::failure(QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();

    const std::vector<RawMember> members =
        MemberScan(std::string_view(text.constData(), static_cast<std::size_t>(text.size()))).members();
    QSet<QString> seen;
    for (const RawMember &member : members) {
        if (seen.contains(member.key))
            return Result::failure(QStringLiteral("key %1 appears more than once").arg(quoted(member.key)));
        seen.insert(member.key);
    }

    if (const QString problem = checkFormatAndVersion(object); !problem.isEmpty()) return Result::failure(problem);
    for (const RawMember &member : members) {
        const bool known = member.key == kFormatKey || member.key == kVersionKey ||
                           parameterForKey(member.key.toStdString()).has_value();
        if (!known) return Result::failure(QStringLiteral("unknown key %1").arg(quoted(member.key)));
    }

    HRF parameters;
    for (const ParameterInfo &row : kParameters) {
        const QString key = latin1(row.key);
        const auto member =
            std::find_if(members.begin(), members.end(), [&](const RawMember &m) { return m.key == key; });
        if (member == members.end()) return Result::failure(QStringLiteral("missing key %1").arg(quoted(key)));
        const Outcome<float> value = parameterValue(key, object.value(key), member->value);
        if (!value.ok()) return Result::failure(value.error());
        parameters.set(row.id, value.value());
    }
    return Result::success(parameters);
}

Outcome<HRF> read(const QString &path) {
    const Outcome<QByteArray> text = readFileText(path, kMaxFileSize);
    if (!text.ok()) return Result::failure(text.error());
    Result parameters = fromJson(text.value());
    if (!parameters.ok()) return Result::failure(path + QStringLiteral(": ") + parameters.error());
    return parameters;
}

QString write(const QString &path, const HRF &parameters) {
    const QByteArray text = toJson(parameters);
    return writeAtomically(path, [&text](QIODevice &device) { return device.write(text) == text.size(); });
}

} // namespace ParameterFile
