#pragma once

#include "model/HRF.h"
#include "io/SampleFormat.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

class QIODevice;

// How the exported values are scaled: as they are (the model's own single-
// precision samples, bit for bit), divided by the sum of the exported HRF
// samples (as SPM, FSL and nilearn scale a kernel), or by their largest
// magnitude (as AFNI does). Scaled values are divided in double precision and
// written in the shortest form that reads back as the same double.
enum class SampleNormalisation { None, Sum, Peak };

// "none", "sum", "peak", and back.
inline constexpr std::string_view kSampleNormalisationNames = "none, sum or peak";
std::string_view sampleNormalisationName(SampleNormalisation normalisation);
std::optional<SampleNormalisation> sampleNormalisationForName(std::string_view name);

// A column written after the model's own, one value per row: e.g. a basis
// function such as the HRF's time derivative.
struct ExtraColumn {
    std::string name;
    std::vector<float> values;
};

// The names of the derivative columns the window and the command line add.
inline constexpr std::string_view kTimeDerivativeColumn = "time_derivative";
inline constexpr std::string_view kDispersionDerivativeColumn = "dispersion_derivative";

// One export of a model's samples in one format. The rows are the samples of
// samplingModel(): the model itself, or for FSL the model with its repetition
// time replaced by kFslSamplingInterval. Columns the caller computes for the
// same rows (at samples()'s times) can be added before writing.
//
// Every value is written as writeNumber writes it (NumberText.h), so reading a
// file back gives every sample bit for bit, NaN aside: any NaN is written as
// "nan"; scaled values (setNormalisation) read back as the very doubles.
class SampleExport {
public:
    // FSL's custom basis functions are sampled at this interval, in seconds.
    static constexpr float kFslSamplingInterval = 0.05f;

    SampleExport(const HRF &model, SampleFormat format);

    SampleFormat format() const { return format_; }
    const HRF &samplingModel() const { return samplingModel_; }
    const std::vector<ResponseSample> &samples() const { return samples_; }

    // How many samples the sampling model asks for; more than samples() holds
    // when it is cut at HRF::kMaxSamples.
    std::int32_t requestedCount() const { return samplingModel_.sampleCount(); }
    bool isTruncated() const { return samplingModel_.isTruncated(); }

    // Appends a column after the model's own (for AFNI and FSL, after the HRF).
    // Refused, returning false and changing nothing, when it has not exactly
    // one value per sample, or its name is empty or holds anything but
    // letters, digits, '_', '-' and '.'.
    bool addColumn(ExtraColumn column);

    // Scales every value column but the time (the model's and the added ones)
    // by one divisor taken from the HRF samples. Refused, with a message and
    // nothing changed, when that divisor is 0 or not a finite number.
    std::optional<std::string> setNormalisation(SampleNormalisation normalisation);
    SampleNormalisation normalisation() const { return normalisation_; }

    // The first value the file would hold that is not a finite number (row
    // by row, column by column, as written), in words: "the hrf sample at
    // 4 s is nan", or "the time of sample 1 is nan" where the time is no
    // number; nothing when every value is finite. An analysis reads such
    // a file without complaint, so the exports refuse it unless asked.
    std::optional<std::string> firstNonFiniteValue() const;

    // Writes the whole file to an open device. Returns false at the first
    // write that fails; the device's errorString() says why.
    bool writeTo(QIODevice &device) const;
    // Writes the file at path, atomically (AtomicWrite.h). Returns an empty
    // string on success, otherwise a message with the system's reason.
    QString writeFile(const QString &path) const;

private:
    void appendHeader(std::string &out) const;
    // Writes one row at out, at most rowCapacity() characters; returns its end.
    char *writeRow(char *out, std::size_t row) const;
    // One value of a scaled column, as the normalisation asks.
    char *writeValue(char *out, float value) const;
    std::size_t rowCapacity() const;
    // Writes rows [first, end) at out, at most rowCapacity() characters each;
    // returns the end.
    char *formatRows(char *out, std::size_t first, std::size_t end) const;

    SampleFormat format_;
    HRF model_;
    HRF samplingModel_;
    std::vector<ResponseSample> samples_;
    std::vector<ExtraColumn> extraColumns_;
    SampleNormalisation normalisation_ = SampleNormalisation::None;
    // What scaled values are divided by; 1 for None.
    double divisor_ = 1.0;
};
