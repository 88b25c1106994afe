#include "front/PureCommandLine.h"

#include "front/OptionHelp.h"
#include "front/OptionTable.h"
#include "fit/ShapeProblem.h"
#include "front/ProgramExit.h"
#include "model/NumberText.h"
#include "text/CurveText.h"
#include "text/Utf8Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace {

// An option as the parser found it, with its value (a flag has none).
struct Given {
    const OptionRow *row;
    std::string_view value;
};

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

// --fit-hold's names, separated by commas, each a shape parameter's key once,
// with spaces and tabs around it; nothing otherwise, which the Qt program
// refuses or, for other white space around a name, reads as it reads it.
std::optional<std::vector<Parameter>> heldParameters(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    std::vector<Parameter> held;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        std::string_view name = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        name.remove_prefix(std::min(name.size(), name.find_first_not_of(kSpace)));
        name.remove_suffix(name.size() - std::min(name.size(), name.find_last_not_of(kSpace) + 1));
        const std::optional<Parameter> parameter = parameterForKey(name);
        const bool shape = parameter && std::any_of(kFittedParameters.begin(), kFittedParameters.end(),
                                                    [&](const FittedParameter &row) { return row.id == *parameter; });
        if (!shape || std::find(held.begin(), held.end(), *parameter) != held.end()) return std::nullopt;
        held.push_back(*parameter);
        if (comma == std::string_view::npos) return held;
        start = comma + 1;
    }
}

// The whole content of the regular file at path, if it is one of at most
// maxSize bytes that reads without an error; nothing for anything else (a
// folder, a pipe, a missing file), whose message the Qt program gives.
std::optional<std::string> regularFileText(const std::string &path, std::int64_t maxSize) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    struct Closer {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer{descriptor};
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxSize) return std::nullopt;
    std::string text(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t filled = 0;
    // One byte more than the size, to see a file that grew while it was read.
    char probe = 0;
    for (;;) {
        char *into = filled < text.size() ? text.data() + filled : &probe;
        const std::size_t room = filled < text.size() ? text.size() - filled : 1;
        const ssize_t read = ::read(descriptor, into, room);
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) return std::nullopt;
        if (read == 0) break;
        if (filled == text.size()) return std::nullopt;
        filled += static_cast<std::size_t>(read);
    }
    text.resize(filled);
    return text;
}

// Reads one value into the request as the option's reader in the cli layer
// does; false for a value it would refuse, or an option this reader leaves to
// the Qt program.
bool readValue(const OptionRow &row, std::string_view value, PureRequest &request, bool &metrics, bool &fitting) {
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
    if (row.name == "fit") {
        request.fit.path = value;
        fitting = true;
        return true;
    }
    if (row.name == "fit-dt") {
        const TextRead<double> interval = readCurveIntervalText(value);
        if (interval.ok()) request.fit.interval = interval.value();
        return interval.ok();
    }
    if (row.name == "fit-column") {
        request.fit.column = value;
        return true;
    }
    if (row.name == "fit-hold") {
        std::optional<std::vector<Parameter>> held = heldParameters(value);
        if (held) request.fit.held = std::move(*held);
        return held.has_value();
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
    // Qt reads the arguments as the locale's text, UTF-8 here, and puts U+FFFD
    // for bytes that are not UTF-8; this reader would not, so it declines them.
    if (arguments.empty() ||
        !std::all_of(arguments.begin(), arguments.end(), [](std::string_view text) { return isUtf8(text); }))
        return std::nullopt;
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
    bool fitting = false;
    for (const OptionRow &row : optionRows())
        for (const Given &g : *given) {
            if (g.row != &row) continue;
            if (!row.isFlag() && g.value.empty()) return std::nullopt;
            if (!readValue(row, g.value, request, metrics, fitting)) return std::nullopt;
        }
    // --fit-dt, --fit-column and --fit-hold are for --fit alone.
    const bool fitOptions = request.fit.interval || request.fit.column || !request.fit.held.empty();
    if (fitOptions && !fitting) return std::nullopt;
    // --fit, --metrics and --as each work alone; without any there is a
    // window to open.
    const int actions = int{metrics} + int{fitting} + int{!request.packages.empty()};
    if (actions != 1) return std::nullopt;
    request.action = metrics    ? PureRequest::Action::Metrics
                     : fitting ? PureRequest::Action::Fit
                               : PureRequest::Action::PrintPackages;
    return request;
}

std::optional<PureOutput> pureOutput(const PureRequest &request) {
    PureOutput output;
    switch (request.action) {
    case PureRequest::Action::ShowHelp: output.out = commandLineHelp(request.program); return output;
    case PureRequest::Action::ShowVersion: output.out = versionText() + '\n'; return output;
    case PureRequest::Action::Metrics:
    case PureRequest::Action::PrintPackages:
    case PureRequest::Action::Fit: break;
    }
    RequestedModel requested = requestedModel(HRF(), request.model);
    if (!requested.model) return std::nullopt;
    output.messages = std::move(requested.notes);
    if (request.action == PureRequest::Action::Fit) {
        // Qt's file reader takes a path starting with ':' for one of the
        // program's resources; that reading is left to it.
        if (request.fit.path.starts_with(':')) return std::nullopt;
        const std::optional<std::string> text = regularFileText(request.fit.path, kMaxCurveFileSize);
        if (!text) return std::nullopt;
        FitAnswer answer = fitCurveText(request.fit, *requested.model, *text);
        if (answer.refusal) return std::nullopt;
        output.messages.insert(output.messages.end(), answer.notes.begin(), answer.notes.end());
        output.out = std::move(answer.json);
        if (answer.failure) output.closing.push_back(*answer.failure);
        output.status = answer.status();
        return output;
    }
    if (request.action == PureRequest::Action::Metrics) {
        output.out = metricsText(*requested.model);
        return output;
    }
    PackagesText text = packagesText(request.packages, *requested.model);
    if (!text.error.empty()) return std::nullopt;
    output.out = std::move(text.text);
    return output;
}
