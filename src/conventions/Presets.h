#pragma once

#include "model/HRF.h"

#include <array>
#include <optional>
#include <string_view>

// Published HRFs as this model's parameters. A preset sets the seven shape
// parameters and the kernel length; the repetition time stays the user's.
enum class Preset { SpmCanonical, Glover1999, FslDoubleGamma, AfniSpmg1, NilearnSpm, NilearnGlover };

struct PresetInfo {
    Preset id;
    // The name on the command line (--preset=glover).
    std::string_view key;
    // The menu's name.
    std::string_view name;
    // Where the curve comes from and how it maps onto this model.
    std::string_view source;
};

inline constexpr std::array<PresetInfo, 6> kPresets = {{
    {Preset::SpmCanonical, "spm", "SPM canonical",
     "spm_hrf's defaults p = [6 16 1 1 6 0 32]: the model's own defaults"},
    {Preset::Glover1999, "glover", "Glover (1999)",
     "Glover 1999: t^6 e^(−t/0.9) and 0.35 · t^12 e^(−t/0.9), each scaled to a peak of 1; a double gamma of "
     "shapes 7 and 13, rate 1/0.9, ratio = the peaks' densities' quotient ÷ 0.35"},
    {Preset::FslDoubleGamma, "fsl", "FSL FEAT double gamma",
     "FEAT's Double-Gamma HRF: gamma densities of mean 6 s, sd 2.449 s and mean 16 s, sd 4 s, ratio 6, over "
     "16 + 4·5 = 36 s"},
    {Preset::AfniSpmg1, "afni-spmg1", "AFNI SPMG1",
     "3dDeconvolve's SPMG1: SPM's canonical curve cut at 25 s (not normalised)"},
    {Preset::NilearnSpm, "nilearn-spm", "nilearn \"spm\"",
     "nilearn's spm_hrf: SPM's shape with ratio 0.167 (multiplying the undershoot), delayed by one oversampled "
     "step, TR ÷ 50 at nilearn's default oversampling"},
    {Preset::NilearnGlover, "nilearn-glover", "nilearn \"glover\"",
     "nilearn's glover_hrf (0.11 and later): delay 6, undershoot 12, dispersion 0.9 (a scale), ratio 0.48, "
     "delayed by one oversampled step, TR ÷ 50"},
}};

constexpr const PresetInfo &presetInfo(Preset preset) { return kPresets[static_cast<std::size_t>(preset)]; }

constexpr std::optional<Preset> presetForKey(std::string_view key) {
    for (const PresetInfo &row : kPresets)
        if (row.key == key) return row.id;
    return std::nullopt;
}

// The current model with the preset's parameters; the repetition time stays
// (and sets the nilearn presets' one-step onset).
HRF presetModel(Preset preset, const HRF &current);
