#pragma once

#include <array>
#include <optional>
#include <string_view>

// The analysis packages whose conventions hrfplot translates to and from.
enum class Package { Spm, Nilearn, Afni, Fsl, NeuroElf, Fmrihrf };

struct PackageInfo {
    Package id;
    // The name on the command line (--as=spm).
    std::string_view key;
    // The name shown to users.
    std::string_view name;
};

inline constexpr std::array<PackageInfo, 6> kPackages = {{
    {Package::Spm, "spm", "SPM"},
    {Package::Nilearn, "nilearn", "nilearn"},
    {Package::Afni, "afni", "AFNI"},
    {Package::Fsl, "fsl", "FSL"},
    {Package::NeuroElf, "neuroelf", "NeuroElf"},
    {Package::Fmrihrf, "fmrihrf", "fmrihrf (R)"},
}};

constexpr const PackageInfo &packageInfo(Package package) { return kPackages[static_cast<std::size_t>(package)]; }

constexpr std::optional<Package> packageForKey(std::string_view key) {
    for (const PackageInfo &row : kPackages)
        if (row.key == key) return row.id;
    return std::nullopt;
}
