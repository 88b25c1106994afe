/*
 * Builds the program's table of command line options once and looks rows up in it. The first call
 * of optionRows runs makeOptionRows, which joins two general rows, one row per entry of
 * kParameters and a list of literal rows into one vector that lives until the program ends.
 * Callers get views of and pointers into that vector, not copies, so a row's address can stand for
 * the option itself, as the command line reader uses it. Lookup of a category's heading is
 * separate: it indexes kOptionCategories directly, which a compile-time check makes possible.
 */
#include "front/OptionTable.h"

#include "model/NumberText.h"
#include "model/Parameter.h"

#include <iterator>
#include <utility>
#include <vector>

namespace {

// "Repetition time (TR) in s (default 2)."
std::string parameterHelp(const ParameterInfo &row) {
    // Starts an owned string, since the row's description is a std::string that has to outlive
    // this call.
    std::string help(row.name);
    // A parameter without a unit skips this step, so a name X with default 2 reads "X (default
    // 2)." with no stray "in".
    if (!row.unit.empty()) help += " in " + std::string(row.unit);
    // The default comes from the parameter's own row, so changing it there changes the help text
    // with it.
    return help + " (default " + formatNumber(row.defaultValue) + ").";
}

// The argument has no name because only its type matters: it carries the indexes 0 to N-1 as
// template arguments. With three parameters the pack expands to three OptionRow initialisers, in
// the order of kParameters, and that order becomes the order in which the parameters' values are
// read.
template <std::size_t... index>
std::vector<OptionRow> parameterRows(std::index_sequence<index...>) {
    // The name is a view of the parameter's key, not a copy, so the key's characters must live as
    // long as the table. readValue relies on the two being equal when it finds the parameter again
    // from the row. The value name depends only on whether there is a unit, so a parameter with a
    // unit other than seconds would need another case here. Both choices are non-empty, which
    // makes isFlag() false and a value compulsory. The repeatable and shortName members keep their
    // defaults: given at most once, no letter.
    return {OptionRow{OptionCategory::Parameters, kParameters[index].key,
                      kParameters[index].unit.empty() ? "NUMBER" : "SECONDS", parameterHelp(kParameters[index])}...};
}

// The order of the three groups is behaviour, not layout: readPureCommandLine walks the table
// rather than the arguments when it reads values. A row moved here changes which of two bad values
// is met first. The headings in --help don't depend on it, because each row carries its category.
std::vector<OptionRow> makeOptionRows() {
    // The empty value name is what makes these two flags. With both given, "help" wins because it
    // stands before "version". The false is spelled out only because the members are filled by
    // position and shortName comes after repeatable.
    std::vector<OptionRow> rows = {
        {OptionCategory::General, "help", "", "Show this help and exit.", false, 'h'},
        {OptionCategory::General, "version", "", "Show the version and exit.", false, 'v'},
    };
    // The temporary vector lives until the loop ends, so its rows can be moved from, which hands
    // over each description instead of copying it. The loop variable must stay a non-const
    // reference for that. Growing rows doesn't disturb the loop, which walks the other vector. The
    // sequence runs to kParameterCount - 1, so that count must not exceed the number of entries in
    // kParameters.
    for (OptionRow &row : parameterRows(std::make_index_sequence<kParameterCount>{})) rows.push_back(std::move(row));
    // The names are keys as well as text: readValue compares against strings such as "fit-dt", so
    // renaming a row here means renaming it there. A trailing true marks an option that may be
    // repeated; rows that leave it out may be given once. Neighbouring string literals are joined
    // as they stand, so a piece that ends between two words needs its own space at the end.
    // Defaults quoted in these descriptions are plain words: editing one changes the help, not the
    // value used.
    const OptionRow others[] = {
        {OptionCategory::Packages, "preset", "NAME",
         "Start from a published HRF: spm (SPM canonical), glover (Glover 1999), fsl (FSL FEAT double gamma), "
         "afni-spmg1 (AFNI SPMG1), nilearn-spm or nilearn-glover; the repetition time stays. Applied over FILE; "
         "--from and the parameter options override it."},
        {OptionCategory::Packages, "from", "TEXT",
         "Start from parameters written in another package's terms: an SPM p vector or spm_hrf line, AFNI TWOGAM(...) "
         "or EXPR, NeuroElf hrf('twogamma', ...), nilearn keyword arguments, an fmrihrf hrf_gamma pair or an hrfplot "
         "command line (what --as prints). Applied over FILE and --preset; the parameter options override it. A "
         "repetition time in the text (spm_hrf's RT, t_r, --tr) is not applied: --tr sets it."},
        {OptionCategory::Packages, "as", "PACKAGE",
         "Print the parameters in a package's own terms (spm, nilearn, afni, fsl, neuroelf, fmrihrf, or all) and exit "
         "without opening a window; refused for an HRF that is not a finite curve. Not with the other work."},
        {OptionCategory::Exports, "export", "PATH",
         "Write the samples to PATH (- for the standard output) and exit without opening a window. The format follows "
         "the extension: .csv, .tsv, .1D (AFNI) or .txt (FSL custom basis, sampled every 0.05 s)."},
        {OptionCategory::Exports, "format", "FORMAT",
         "The export's format, whatever the extension: csv, tsv, 1d or fsl."},
        {OptionCategory::Exports, "normalise", "HOW",
         "Scale the export's values: none (the model's samples, the default), sum (divided by the sum of the HRF "
         "samples, as SPM, FSL and nilearn do) or peak (by the largest magnitude, as AFNI does), in double precision."},
        {OptionCategory::Exports, "allow-nonfinite", "",
         "Let --export and --export-design write values that are not finite numbers (nan, inf), which they refuse "
         "otherwise, naming the first."},
        {OptionCategory::Exports, "export-plot", "PATH",
         "Draw the plot to PATH (.png, .svg or .pdf; - for the standard output) and exit without opening a window; "
         "needs no display."},
        {OptionCategory::Exports, "plot-format", "FORMAT",
         "The plot's format, whatever the extension: png, svg or pdf."},
        {OptionCategory::Exports, "size", "WxH",
         "The size of --export-plot's plot in points (pixels of a PNG), e.g. 1200x800; 800x500 if not given."},
        {OptionCategory::Exports, "plot-titles", "",
         "Add the axes' titles to --export-plot's plot (the window's plot has none)."},
        {OptionCategory::Exports, "plot-legend", "",
         "Add a legend of the curves drawn to --export-plot's plot, to the right of it."},
        {OptionCategory::Exports, "plot", "KIND",
         "With --events, the picture of the design that --export-plot draws and the window's Design view shows "
         "first: regressors (each column over the run, with its legend; the default) or matrix (the design matrix "
         "as an image, a row per volume, each column in greys scaled to its largest magnitude, as SPM and nilearn "
         "show it)."},
        {OptionCategory::Exports, "metrics", "",
         "Print the shape of the HRF (peak, width, undershoot, zero crossing, area, the largest sample, SPM's p) as "
         "one JSON object and exit without opening a window."},
        {OptionCategory::Fit, "fit", "PATH",
         "Fit the model to the curve in PATH, print the fitted parameters as one JSON object and exit without opening "
         "a window. PATH is a CSV or TSV with a header line (a \"time\" column in seconds, and the values: the \"hrf\" "
         "column, the only other one or --fit-column's) or a file of one value a line (.1D, .txt, .dat...), read in "
         "double precision. Not with --export, --export-plot or --metrics: run those separately."},
        {OptionCategory::Fit, "fit-dt", "SECONDS",
         "For --fit on a file of one value a line: the seconds between its values; the repetition time (--tr, or the "
         "parameter file's) if not given, which a note then says. Refused for a file with a time column."},
        {OptionCategory::Fit, "fit-column", "NAME",
         "For --fit on a CSV or TSV with several columns of values: the one to fit."},
        {OptionCategory::Fit, "fit-hold", "NAMES",
         "For --fit: the shape parameters to keep at their given values, by their option's name, separated by commas "
         "(onset, response-delay, response-dispersion, undershoot-delay, undershoot-dispersion, ratio)."},
        {OptionCategory::Design, "events", "PATH",
         "An events file: BIDS events.tsv (one regressor per trial_type), FSL 3-column or AFNI stim-times (one "
         "condition each, named after the file). Repeat for several files. Without --export-design, the window "
         "opens with the design.", true},
        {OptionCategory::Design, "events-format", "FORMAT",
         "The events files' format, whatever their content: bids, fsl or afni."},
        {OptionCategory::Design, "afni-run", "K",
         "For AFNI stim-times files: the run (line) to read, from 1; 1 if not given."},
        {OptionCategory::Design, "generate", "TEXT",
         "A generated design instead of --events, as the window's Design menu makes it: block:length=S,rest=S,count=N "
         "or event: with the settings count, interval, jitter, duration and seed (e.g. event:count=40,seed=7; the "
         "intervals drawn uniformly within ±jitter of the mean interval by a generator seeded with seed). A setting "
         "left out takes the dialog's first value (block: length 20, rest 20, count 8; event: count 60, interval 4, "
         "jitter 2, duration 0, seed 1); the dialog shows the text of the design it makes."},
        {OptionCategory::Design, "save-events", "PATH",
         "Write the events of --events or --generate to PATH and exit without opening a window, each number as it "
         "reads back bit for bit: a BIDS events.tsv, or with --save-events-format=fsl or afni a folder of one file "
         "per condition (<condition>.txt, <condition>.1D)."},
        {OptionCategory::Design, "save-events-format", "FORMAT",
         "For --save-events: bids, fsl or afni; bids for a path ending in .tsv if not given."},
        {OptionCategory::Design, "volumes", "N",
         "The run's length in volumes; if not given, enough for the last event's end and the kernel."},
        {OptionCategory::Design, "slice-time-ref", "F",
         "Where in each volume its sample is taken, from 0 (the start, the default) to below 1; 0.5 the middle."},
        {OptionCategory::Design, "hrf-scale", "SCALE",
         "area (the default: the HRF divided by its area, so long blocks settle at 1) or none."},
        {OptionCategory::Design, "derivatives", "",
         "Add each condition's time and dispersion derivative regressors; with --export, the HRF's time and dispersion "
         "derivatives as columns after it."},
        {OptionCategory::Design, "orthogonalise", "yes|no",
         "Orthogonalise each derivative against the columns of its condition before it (yes, the default) or not."},
        {OptionCategory::Design, "basis", "hrf|fir",
         "What the events are convolved with: the model's HRF (hrf, the default) or nilearn's finite impulse "
         "response (fir): per condition one column per --fir-delays delay d, named <condition>_delay_<d>, the events "
         "inside the volume's window [t - d*TR, t - d*TR + TR), exactly, divided by TR (times TR with "
         "--hrf-scale=none). Not orthogonalised, no derivatives."},
        {OptionCategory::Design, "fir-delays", "D,D,...",
         "The FIR delays in volumes, whole numbers from 0, separated by commas; 0 if not given, as nilearn's. With "
         "--basis=fir."},
        {OptionCategory::Design, "modulator", "COLUMN",
         "A parametric modulator: a numeric column of the BIDS events files (e.g. response_time) that adds, per "
         "condition, the regressor <condition>_x_<COLUMN> whose events are scaled by their values, mean-centred "
         "within the condition and orthogonalised to the condition's columns before it, as SPM does. A condition "
         "with n/a there for every event gets no such regressor; n/a for some of its events is refused with the "
         "line. Repeat for several.", true},
        {OptionCategory::Design, "modulator-centre", "mean|none",
         "Subtract each modulator's mean within its condition (mean, the default, as SPM and FSL do) or keep the "
         "raw values (none)."},
        {OptionCategory::Design, "modulator-orthogonalise", "yes|no",
         "Orthogonalise each modulator's regressors to its condition's columns before them (yes, the default, as "
         "SPM does) or not."},
        {OptionCategory::Design, "duration-column", "COLUMN",
         "Read the events' durations from this column of the BIDS events files instead of duration (e.g. "
         "response_time, for epochs as long as the response); a row with n/a there is left out."},
        {OptionCategory::Design, "confounds", "FILE",
         "A confounds TSV (as fMRIPrep's *_desc-confounds_timeseries.tsv), one row per volume, whose "
         "--confound-columns are added to the exported design. Without --volumes the run has as many volumes as it "
         "has rows; with --volumes, or with --bids (for one run only), the counts must agree. The n/a of its first "
         "rows (a derivative's first value) are written as 0."},
        {OptionCategory::Design, "confound-columns", "NAMES",
         "The columns of --confounds to add, separated by commas, each a name or a pattern with * and ? (e.g. "
         "trans_*,rot_*,csf), in this order; a pattern that matches no column is refused."},
        {OptionCategory::Design, "export-design", "PATH",
         "Write the design matrix (one row per volume) to PATH and exit without opening a window: .csv, .tsv, .1D, "
         "or with --format=fsl a folder of one EV file per regressor. With --bids, a folder that gets one "
         "<run>_design.tsv per run."},
        {OptionCategory::Design, "bids", "PATH",
         "Read the runs of a BIDS dataset instead of --events: PATH is its root, a subject's or session's folder, a "
         "func folder or one *_bold.nii[.gz]. Each run's events come from its *_events.tsv, its TR from "
         "RepetitionTime in its *_bold.json sidecars (the nearest up the tree wins), its volumes from its NIfTI "
         "header; a run without a sidecar TR or an image, or whose image's TR differs, is refused by name (with "
         "--tr, that TR is used with a warning). With --export-design=FOLDER; a summary line per run on the "
         "standard error."},
        {OptionCategory::Design, "concatenate", "",
         "With --bids: the runs as one concatenated session, as SPM models one, written as one TSV by "
         "--export-design=FILE.tsv (or -): the runs' volumes one after the other, each condition one column over "
         "them all (each run's part from its own events), then each run's drifts when --drift, --high-pass or "
         "--polort asks for them and each run's constant (runN_drift_K, runN_constant), 0 in the other runs' rows. "
         "The runs must share one TR."},
        {OptionCategory::Design, "task", "LABEL", "With --bids: only the runs of this task."},
        {OptionCategory::Design, "subject", "LABEL", "With --bids: only this subject's runs (01 or sub-01)."},
        {OptionCategory::Design, "session", "LABEL", "With --bids: only this session's runs."},
        {OptionCategory::Design, "run", "LABEL", "With --bids: only the runs of this index (1 is also 01)."},
        {OptionCategory::Efficiency, "efficiency", "",
         "Print the design's efficiency as one JSON object and exit: each contrast's variance, efficiency, nsd and "
         "VIF, each regressor's VIF, the condition number. With --events."},
        {OptionCategory::Efficiency, "contrast", "TEXT",
         "A contrast for --efficiency over the design's columns: go-stop=go - stop, mean=0.5*go + 0.5*stop, "
         "any=go; stop. Repeat for several; without any, one per condition.", true},
        {OptionCategory::Efficiency, "drift", "MODEL",
         "The drifts --efficiency models beside the design: spm (the default, cosines to --high-pass), nilearn "
         "(cosines to 100 s), afni (Legendre polynomials to --polort) or none."},
        {OptionCategory::Efficiency, "high-pass", "SECONDS",
         "The cosine drifts' cutoff period: 128 s for spm, 100 s for nilearn by default."},
        {OptionCategory::Efficiency, "polort", "N",
         "The afni drifts' degree; 1 + floor(run length / 150 s) by default, as 3dDeconvolve's."},
        {OptionCategory::Efficiency, "ar1", "RHO",
         "The noise's correlation between neighbouring volumes for --efficiency, from 0 (the default) to below 1."},
        {OptionCategory::Efficiency, "true-from", "TEXT",
         "The true HRF for --efficiency, in any text --from reads: each one-row contrast's expected estimate beside "
         "its truth when the model's HRF is not the true one."},
    };
    // The array is const, so its rows are copied, descriptions included; this happens once, while
    // the table is built. The array itself goes away at the return, but the names and value names
    // in the copies are views of string literals, which stay.
    rows.insert(rows.end(), std::begin(others), std::end(others));
    return rows;
}

} // namespace

// The span owns nothing and stays good until the static vector is destroyed at program end, so
// callers may keep pointers to rows.
std::span<const OptionRow> optionRows() {
    // Built on the first call, and by one thread only if several arrive together, as the language
    // promises for a local static. Being const, the vector never reallocates, so row addresses
    // stay fixed; readPureCommandLine needs this, since it compares the pointers stored by
    // givenOptions with the addresses of the rows it walks.
    static const std::vector<OptionRow> rows = makeOptionRows();
    return rows;
}

// optionCategoryInfo finds a category's row by its value.
static_assert([] {
    // Row i must hold the category whose value is i. Design is 3 and Efficiency is 4, so swapping
    // their two rows would stop the build at i = 3. The loop counts rows, not enumerators, so a
    // category added to the enum needs its heading row added by hand, at the matching place.
    for (std::size_t i = 0; i < kOptionCategories.size(); ++i)
        if (kOptionCategories[i].id != static_cast<OptionCategory>(i)) return false;
    return true;
}());

// The category must be one of the named enumerators, because the index isn't range-checked. The
// reference is to a constant with static lifetime and can be kept.
const OptionCategoryInfo &optionCategoryInfo(OptionCategory category) {
    // A scoped enum doesn't convert to an index by itself, hence the cast: Fit has the value 5 and
    // so picks the sixth row.
    return kOptionCategories[static_cast<std::size_t>(category)];
}

// Expects the bare name, with the dashes and any "=value" already cut off: givenOptions turns
// "--tr=1.5" into "tr" first. The match is exact, with case counted and no abbreviations. The
// result points into the table, so the caller must not free it.
const OptionRow *optionRowNamed(std::string_view name) {
    // The row is taken by reference so that the address returned is the table's, not a loop
    // copy's. The letter is compared as a view of length 1, as a lone char has no terminator: "h"
    // differs from "help" but equals that row's letter. Testing shortName for zero first keeps
    // rows without a letter from matching a name made of one null character. The first match wins,
    // so a name or letter used twice would hide the later row.
    for (const OptionRow &row : optionRows())
        if (row.name == name || (row.shortName && name == std::string_view(&row.shortName, 1))) return &row;
    // Null is an ordinary answer that callers must check. "---tr", for instance, loses two dashes
    // and arrives as "-tr", which matches no row, and givenOptions then declines the whole command
    // line.
    return nullptr;
}
