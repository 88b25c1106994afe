#include "front/PureCommandLine.h"

#include "front/OptionHelp.h"
#include "front/OptionTable.h"
#include "model/NumberText.h"

#include <algorithm>
#include <cstddef>

namespace {

// An option as the parser found it, with its value (a flag has none).
struct Given {
    const OptionRow *row;
    std::string_view value;
};

// Qt reads the arguments as the locale's text, UTF-8 here, and puts U+FFFD
// for bytes that are not UTF-8; this reader would not, so it declines them.
// The length of the UTF-8 sequence a byte starts, or 0 for a byte that starts none.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 0;
}

bool isUtf8(std::string_view text) {
    // The least code point each length may write; less is an overlong form.
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = sequenceLength(lead);
        if (length == 0 || i + length > text.size()) return false;
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        // Surrogates and points past Unicode are not UTF-8 either.
        if (point < kLeast[length] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

// Splits the arguments into options and their values as Qt's parser does in
// its single-dash-word-as-long-option mode: "-x" and "--x" alike, a value
// after "=" or in the next argument, whatever that holds. Nothing where the
// parser would refuse (an unknown option, a flag with a value, a value
// missing), and nothing for "--", after which everything is a file.
std::optional<std::vector<Given>> givenOptions(std::span<const std::string_view> arguments, bool &file) {
    std::vector<Given> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--") return std::nullopt;
        if (argument.size() < 2 || argument[0] != '-') {
            file = true;
            continue;
        }
        const std::string_view body = argument.substr(argument.starts_with("--") ? 2 : 1);
        const std::size_t equals = body.find('=');
        const OptionRow *row = optionRowNamed(body.substr(0, equals));
        if (!row) return std::nullopt;
        if (row->isFlag()) {
            if (equals != std::string_view::npos) return std::nullopt;
            given.push_back({row, {}});
        } else if (equals != std::string_view::npos) {
            given.push_back({row, body.substr(equals + 1)});
        } else {
            if (i + 1 == arguments.size()) return std::nullopt;
            given.push_back({row, arguments[++i]});
        }
    }
    return given;
}

bool isParameterRow(const OptionRow &row) { return row.category == OptionCategory::Parameters; }

// Reads one value into the request as the option's reader in the cli layer
// does; false for a value it would refuse, or an option this reader leaves to
// the Qt program.
bool readValue(const OptionRow &row, std::string_view value, PureRequest &request, bool &metrics) {
    if (isParameterRow(row)) {
        const NumberRead<float> number = readFloat(value);
        if (!number.ok()) return false;
        const auto parameter = std::find_if(kParameters.begin(), kParameters.end(),
                                            [&](const ParameterInfo &info) { return info.key == row.name; });
        request.model.parameters[parameterIndex(parameter->id)] = number.value;
        return true;
    }
    if (row.name == "metrics") {
        metrics = true;
        return true;
    }
    if (row.name == "preset") {
        request.model.preset = presetForKey(value);
        return request.model.preset.has_value();
    }
    if (row.name == "from") {
        request.model.fromText = value;
        return true;
    }
    if (row.name == "as") {
        if (value == "all") {
            for (const PackageInfo &info : kPackages) request.packages.push_back(info.id);
            return true;
        }
        const std::optional<Package> package = packageForKey(value);
        if (package) request.packages.push_back(*package);
        return package.has_value();
    }
    return false;
}

} // namespace

std::optional<PureRequest> readPureCommandLine(std::span<const std::string_view> arguments) {
    if (arguments.empty() || !std::all_of(arguments.begin(), arguments.end(), isUtf8)) return std::nullopt;
    bool file = false;
    const std::optional<std::vector<Given>> given = givenOptions(arguments.subspan(1), file);
    if (!given) return std::nullopt;
    const auto isGiven = [&](const OptionRow &row) {
        return std::any_of(given->begin(), given->end(), [&](const Given &g) { return g.row == &row; });
    };

    PureRequest request;
    request.program = arguments.front();
    // Help and version win over everything else, in the table's order.
    for (const OptionRow &row : optionRows()) {
        if (row.category != OptionCategory::General || !isGiven(row)) continue;
        request.action = row.name == "help" ? PureRequest::Action::ShowHelp : PureRequest::Action::ShowVersion;
        return request;
    }
    // A parameter file is read by the file layer, which is Qt's.
    if (file) return std::nullopt;
    for (const Given &g : *given) {
        const auto times = std::count_if(given->begin(), given->end(), [&](const Given &o) { return o.row == g.row; });
        if (times > 1 && !g.row->repeatable) return std::nullopt;
    }
    // The values in the table's order, each option's in the order given, as
    // the Qt program reads them.
    bool metrics = false;
    for (const OptionRow &row : optionRows())
        for (const Given &g : *given) {
            if (g.row != &row) continue;
            if (!row.isFlag() && g.value.empty()) return std::nullopt;
            if (!readValue(row, g.value, request, metrics)) return std::nullopt;
        }
    // --as works alone; without either there is a window to open.
    if (metrics == !request.packages.empty()) return std::nullopt;
    request.action = metrics ? PureRequest::Action::Metrics : PureRequest::Action::PrintPackages;
    return request;
}

std::optional<PureOutput> pureOutput(const PureRequest &request) {
    PureOutput output;
    switch (request.action) {
    case PureRequest::Action::ShowHelp: output.out = commandLineHelp(request.program); return output;
    case PureRequest::Action::ShowVersion: output.out = versionText() + '\n'; return output;
    case PureRequest::Action::Metrics:
    case PureRequest::Action::PrintPackages: break;
    }
    RequestedModel requested = requestedModel(HRF(), request.model);
    if (!requested.model) return std::nullopt;
    output.messages = std::move(requested.notes);
    if (request.action == PureRequest::Action::Metrics) {
        output.out = metricsText(*requested.model);
        return output;
    }
    PackagesText text = packagesText(request.packages, *requested.model);
    if (!text.error.empty()) return std::nullopt;
    output.out = std::move(text.text);
    return output;
}
