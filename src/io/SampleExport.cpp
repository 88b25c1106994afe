#include "io/SampleExport.h"

#include "io/AtomicWrite.h"
#include "model/NumberText.h"
#include "model/Parameter.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <array>
#include <future>
#include <memory>
#include <span>
#include <string_view>
#include <thread>

namespace {

// Rows are formatted in blocks of this many, about a megabyte of CSV, each
// handed to the device once formatted, so that memory stays small whatever
// the number of samples.
constexpr std::size_t kRowsPerBlock = 16384;
// Formatting numbers is most of an export's time and each block's text
// depends on nothing else, so up to this many blocks are formatted at once on
// as many threads; they are still written in order.
constexpr unsigned kMaxFormattingThreads = 8;

char separatorOf(SampleFormat format) {
    switch (format) {
    case SampleFormat::Csv:
        return ',';
    case SampleFormat::Tsv:
        return '\t';
    case SampleFormat::Afni:
    case SampleFormat::Fsl:
        break;
    }
    return ' ';
}

bool hasHeaderLine(SampleFormat format) { return format == SampleFormat::Csv || format == SampleFormat::Tsv; }

bool isColumnNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

void appendNumber(std::string &out, float value) {
    char buffer[kNumberTextCapacity];
    out.append(buffer, writeNumber(buffer, value));
}

bool writeAll(QIODevice &device, std::string_view text) {
    return device.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

// How many threads sample and format: one per core, within kMaxFormattingThreads.
unsigned formattingThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxFormattingThreads);
}

// The model's sample list, as calculateHRF() gives it bit for bit; a long
// list is computed in parts on as many threads as formatting uses, since each
// sample depends on its index alone.
std::vector<ResponseSample> sampleList(const HRF &model) {
    constexpr std::int32_t kMinPart = 1 << 16;
    const std::int32_t count = std::min(model.sampleCount(), HRF::kMaxSamples);
    const auto threads = static_cast<std::int32_t>(formattingThreads());
    const std::int32_t parts = std::clamp(count / kMinPart, 1, threads);
    if (parts == 1) return model.calculateHRF();
    std::vector<ResponseSample> samples(static_cast<std::size_t>(count));
    const std::int32_t partSize = (count + parts - 1) / parts;
    std::vector<std::future<void>> pending;
    for (std::int32_t first = partSize; first < count; first += partSize) {
        const auto size = static_cast<std::size_t>(std::min(partSize, count - first));
        const std::span<ResponseSample> part(samples.data() + first, size);
        pending.push_back(
            std::async(std::launch::async, [&model, first, part] { model.calculateSamples(first, part); }));
    }
    model.calculateSamples(0, std::span<ResponseSample>(samples.data(), static_cast<std::size_t>(partSize)));
    for (std::future<void> &done : pending) done.get();
    return samples;
}

constexpr std::array<std::string_view, 3> kNormalisationNames = {"none", "sum", "peak"};

} // namespace

std::string_view sampleNormalisationName(SampleNormalisation normalisation) {
    return kNormalisationNames[static_cast<std::size_t>(normalisation)];
}

std::optional<SampleNormalisation> sampleNormalisationForName(std::string_view name) {
    for (std::size_t i = 0; i < kNormalisationNames.size(); ++i)
        if (kNormalisationNames[i] == name) return static_cast<SampleNormalisation>(i);
    return std::nullopt;
}

std::optional<std::string> SampleExport::setNormalisation(SampleNormalisation normalisation) {
    double divisor = 1.0;
    if (normalisation == SampleNormalisation::Sum) {
        divisor = 0.0;
        for (const ResponseSample &sample : samples_) divisor += sample.hrf;
    } else if (normalisation == SampleNormalisation::Peak) {
        divisor = 0.0;
        for (const ResponseSample &sample : samples_) divisor = std::max(divisor, std::abs(double(sample.hrf)));
    }
    if (divisor == 0.0 || !std::isfinite(divisor))
        return "cannot scale to the " + std::string(normalisation == SampleNormalisation::Sum ? "sum" : "peak") +
               ": the HRF samples' " + (normalisation == SampleNormalisation::Sum ? "sum" : "largest magnitude") +
               " is " + (divisor == 0.0 ? "0" : "not a finite number");
    normalisation_ = normalisation;
    divisor_ = divisor;
    return std::nullopt;
}

SampleExport::SampleExport(const HRF &model, SampleFormat format)
    : format_(format), model_(model), samplingModel_(model) {
    if (format == SampleFormat::Fsl) samplingModel_.set(Parameter::Tr, kFslSamplingInterval);
    samples_ = sampleList(samplingModel_);
}

std::optional<std::string> SampleExport::firstNonFiniteValue() const {
    const bool table = hasHeaderLine(format_);
    for (const ResponseSample &sample : samples_) {
        const auto row = static_cast<std::size_t>(&sample - samples_.data());
        // Where the time is no number either, the sample is named by its row.
        const auto problem = [&](std::string_view column, double value) {
            const std::string where = std::isfinite(sample.time) ? " sample at " + formatNumber(sample.time) + " s"
                                                                 : " of sample " + std::to_string(row + 1);
            return "the " + std::string(column) + where + " is " + formatNumber(value);
        };
        // What writeValue writes: the value itself or its scaled double.
        const auto written = [&](float value) {
            return normalisation_ == SampleNormalisation::None ? double(value) : double(value) / divisor_;
        };
        if (table) {
            if (!std::isfinite(sample.time)) return problem(kSampleColumnNames[0], sample.time);
            if (!std::isfinite(written(sample.response))) return problem(kSampleColumnNames[1], written(sample.response));
            if (!std::isfinite(written(sample.undershoot)))
                return problem(kSampleColumnNames[2], written(sample.undershoot));
        }
        if (!std::isfinite(written(sample.hrf))) return problem(kSampleColumnNames[3], written(sample.hrf));
        for (const ExtraColumn &column : extraColumns_)
            if (!std::isfinite(written(column.values[row]))) return problem(column.name, written(column.values[row]));
    }
    return std::nullopt;
}

bool SampleExport::addColumn(ExtraColumn column) {
    if (column.values.size() != samples_.size()) return false;
    if (column.name.empty() || !std::all_of(column.name.begin(), column.name.end(), isColumnNameCharacter))
        return false;
    extraColumns_.push_back(std::move(column));
    return true;
}

void SampleExport::appendHeader(std::string &out) const {
    const char separator = separatorOf(format_);
    if (hasHeaderLine(format_)) {
        for (const std::string_view name : kSampleColumnNames) {
            out.append(name);
            out.push_back(separator);
        }
        out.pop_back();
        for (const ExtraColumn &column : extraColumns_) {
            out.push_back(separator);
            out.append(column.name);
        }
        out.push_back('\n');
        return;
    }
    if (format_ != SampleFormat::Afni) return;
    // AFNI skips '#' lines: they keep the parameters with the samples.
    out.append("# double-gamma haemodynamic response function, written by hrfplot\n");
    out.append("# one sample per repetition time (tr) from time 0\n");
    for (const ParameterInfo &row : kParameters) {
        out.append("# ").append(row.key).append(" = ");
        appendNumber(out, model_.get(row.id));
        out.push_back('\n');
    }
    if (normalisation_ != SampleNormalisation::None) {
        out.append(normalisation_ == SampleNormalisation::Sum ? "# values divided by the HRF samples' sum, "
                                                              : "# values divided by the HRF samples' largest magnitude, ");
        char buffer[kNumberTextCapacity];
        out.append(buffer, writeNumber(buffer, divisor_));
        out.push_back('\n');
    }
    if (!extraColumns_.empty()) {
        out.append("# columns: hrf");
        for (const ExtraColumn &column : extraColumns_) out.append(" ").append(column.name);
        out.push_back('\n');
    }
}

std::size_t SampleExport::rowCapacity() const {
    const std::size_t columns = (hasHeaderLine(format_) ? 4 : 1) + extraColumns_.size();
    // Each number and the separator or line end after it.
    return columns * (kNumberTextCapacity + 1);
}

char *SampleExport::writeValue(char *out, float value) const {
    if (normalisation_ == SampleNormalisation::None) return writeNumber(out, value);
    return writeNumber(out, static_cast<double>(value) / divisor_);
}

char *SampleExport::writeRow(char *out, std::size_t row) const {
    const char separator = separatorOf(format_);
    const ResponseSample &sample = samples_[row];
    if (hasHeaderLine(format_)) {
        out = writeNumber(out, sample.time);
        for (const float value : {sample.response, sample.undershoot}) {
            *out++ = separator;
            out = writeValue(out, value);
        }
        *out++ = separator;
    }
    out = writeValue(out, sample.hrf);
    for (const ExtraColumn &column : extraColumns_) {
        *out++ = separator;
        out = writeValue(out, column.values[row]);
    }
    *out++ = '\n';
    return out;
}

char *SampleExport::formatRows(char *out, std::size_t first, std::size_t end) const {
    for (std::size_t row = first; row < end; ++row) out = writeRow(out, row);
    return out;
}

bool SampleExport::writeTo(QIODevice &device) const {
    std::string header;
    appendHeader(header);
    if (!writeAll(device, header)) return false;

    const std::size_t rowCount = samples_.size();
    const std::size_t blockCount = (rowCount + kRowsPerBlock - 1) / kRowsPerBlock;
    const std::size_t threadCount = std::min<std::size_t>(formattingThreads(), std::max<std::size_t>(blockCount, 1));
    // Each thread writes its numbers straight into room for a block of the
    // longest rows, made once: no copy, check of room or zeroing per number.
    // Two sets of blocks take turns, so that one batch is written to the
    // device while the threads format the next.
    const std::size_t blockCapacity = std::min(kRowsPerBlock, rowCount) * rowCapacity();
    struct Block {
        std::unique_ptr<char[]> text;
        std::size_t length = 0;
    };
    std::array<std::vector<Block>, 2> sets;
    for (std::vector<Block> &set : sets) {
        set.resize(threadCount);
        for (Block &block : set) block.text = std::make_unique_for_overwrite<char[]>(blockCapacity);
    }
    // Starts formatting the batch of blocks from firstBlock on into a set.
    std::vector<std::future<void>> pending;
    const auto startBatch = [&](std::size_t firstBlock, std::vector<Block> &set) {
        for (std::size_t i = 0; i < threadCount && firstBlock + i < blockCount; ++i) {
            pending.push_back(std::async(std::launch::async, [this, &set, i, first = (firstBlock + i) * kRowsPerBlock,
                                                              rowCount] {
                char *const begin = set[i].text.get();
                set[i].length = static_cast<std::size_t>(
                    formatRows(begin, first, std::min(first + kRowsPerBlock, rowCount)) - begin);
            }));
        }
    };
    const auto finishBatch = [&] {
        const std::size_t batch = pending.size();
        for (std::future<void> &done : pending) done.get();
        pending.clear();
        return batch;
    };
    if (blockCount > 0) startBatch(0, sets[0]);
    for (std::size_t firstBlock = 0, turn = 0; firstBlock < blockCount; firstBlock += threadCount, turn ^= 1) {
        const std::size_t batch = finishBatch();
        if (firstBlock + threadCount < blockCount) startBatch(firstBlock + threadCount, sets[turn ^ 1]);
        bool written = true;
        for (std::size_t i = 0; i < batch && written; ++i)
            written = writeAll(device, std::string_view(sets[turn][i].text.get(), sets[turn][i].length));
        if (!written) {
            finishBatch();
            return false;
        }
        // The disk takes each batch while the next is formatted, rather than
        // the whole file at the final sync.
        startWritingToDisk(device);
    }
    return true;
}

QString SampleExport::writeFile(const QString &path) const {
    return writeAtomically(path, [this](QIODevice &device) { return writeTo(device); });
}
