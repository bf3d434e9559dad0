// Module write_output: the output descriptors of the two-dimensional result
// files, the per-step output loop, the choice of a file's layout, station
// interpolation, the binary file header, and the running maxima, minima and
// inundation statistics with their end-of-run files.
//
// HYLOMA_Init calls initOutput2D once, after the cold start has created and
// headed the files, to fill the 34 descriptors; HYLOMA_Run calls
// writeOutput2D after every time step, which appends a data set to each file
// whose spool interval has come round. The cold start writes the binary
// headers through writebinaryoutputfileheader and sets up the inundation
// statistics through initInundationOutput; the time step collects the
// extremes after every step (collectMinMaxData, collectInundationData).
#pragma once

#include <array>
#include <cstdint>

#include "runtime/arrays.hpp"
#include "global/output.hpp"
#include "runtime/controls.hpp"

namespace io {
class RecordFile;
}

namespace write_output {

using global::Outputdatadescript_t;

// wetDryControl switches: the wet/dry codes of the nodes and of the
// elements as time series.
inline bool outputNodeCode = false;
inline bool outputnoff = false;

// --- The descriptors, in the order the per-step loop writes them ---------------

inline Outputdatadescript_t elevstadescript;
inline Outputdatadescript_t velstadescript;
inline Outputdatadescript_t elevdescript;
inline Outputdatadescript_t tau0descript;
inline Outputdatadescript_t veldescript;
inline Outputdatadescript_t prstadescript;
inline Outputdatadescript_t windvelstadescript;
inline Outputdatadescript_t prdescript;
inline Outputdatadescript_t windveldescript;
inline Outputdatadescript_t concstadescript;
inline Outputdatadescript_t concdescript;
inline Outputdatadescript_t icedescript;
inline Outputdatadescript_t icestadescript;
inline Outputdatadescript_t etamaxdescript;
inline Outputdatadescript_t umaxdescript;
inline Outputdatadescript_t wvmaxdescript;
inline Outputdatadescript_t prmindescript;
inline Outputdatadescript_t rsmaxdescript;
inline Outputdatadescript_t spongedescript;
inline Outputdatadescript_t esldescript;
inline Outputdatadescript_t bathydescript;
inline Outputdatadescript_t bathystadescript;
inline Outputdatadescript_t rsdescript;
inline Outputdatadescript_t weirelevdescript;
inline Outputdatadescript_t nodecodeoutdescript;
inline Outputdatadescript_t noffoutdescript;
inline Outputdatadescript_t inundationtimedescript;
inline Outputdatadescript_t maxinundepthdescript;
inline Outputdatadescript_t endrisinginundescript;
inline Outputdatadescript_t initiallydrydescript;
inline Outputdatadescript_t everdrieddescript;
inline Outputdatadescript_t winddragdescript;
inline Outputdatadescript_t dynamicwaterlevelcorrectiondescript;
inline Outputdatadescript_t dynamicwaterlevelcorrectionstadescript;

// One reference to a descriptor; ptr holds the 34 of them in the order of
// the declarations above (ptr[0] is elevstadescript).
struct Descript2d_ptr_t {
    Outputdatadescript_t* descript = nullptr;
};
inline constexpr int output_descriptor_count = 34;
inline std::array<Descript2d_ptr_t, output_descriptor_count> ptr{};

// The inundation statistics, one value a node, allocated by their set-up:
// which nodes were dry at the start, how long each was inundated and since
// when, its deepest water and when, the wet/dry codes of the step before the
// last, which initially dry nodes were still flooding at the end, and which
// nodes ever ended a step dry and for how long.
inline hyloma::Array1<std::int32_t> initiallydry;
inline hyloma::Array1<double> inundationtime;
inline hyloma::Array1<double> inundationtime_onset;
inline hyloma::Array1<double> maxinundepth;
inline hyloma::Array1<double> maxinundepth_time;
inline hyloma::Array1<std::int32_t> penultimatenodecode;
inline hyloma::Array1<std::int32_t> endrisinginun;
inline hyloma::Array1<double> everdried;
inline hyloma::Array1<double> everdried_time;

// Fills the descriptors, gives the running extremes their start values and
// builds every file name. time is the model time of the first step
// (seconds).
void initOutput2D(double time);
// After step it at model time time (seconds): one data set for every file
// that is due, and the once-per-run files at the last step.
void writeOutput2D(int it, double time);
// The files that hold one data set for the run (maxima, minima, inundation),
// written at the last step, or when the run stops at a hot start or by a
// signal after step it. The inundation rise over the last two steps is
// written only when last_step is set (the run ends at it as planned).
void writeEndOfRunFiles(int it, double time, bool last_step);

// The spool and position counters of every file moved on as the output of
// step it moves them, without writing, for as long as the object lives. The
// hot start file is written inside the step, before the step's output; it
// stores the counters as that output leaves them, so that a run continued
// from it writes its data sets at the steps a run in one go does.
class CountersOverStep {
public:
    explicit CountersOverStep(int it);
    ~CountersOverStep();
    CountersOverStep(const CountersOverStep&) = delete;
    CountersOverStep& operator=(const CountersOverStep&) = delete;

private:
    std::array<std::int32_t*, 2 * output_descriptor_count> where_{};
    std::array<std::int32_t, 2 * output_descriptor_count> value_{};
    int n_ = 0;
    void save(std::int32_t* counter);
};

// One data set of the descriptor in the layout of its format specifier.
void writeOutArray(double time, int it, Outputdatadescript_t& d);
// The station values of a station descriptor from its nodal sources.
void stationDataInterp(Outputdatadescript_t& d);
void stationArrayInterp(const Outputdatadescript_t& d, const hyloma::Array1<double>& nodal,
                        hyloma::Array1<double>& stations);
// The 15 header records of a binary file, from record counter + 1 on; adds
// 15 to the counter.
void writebinaryoutputfileheader(io::RecordFile& file, int record_type, std::int32_t& counter, int data_sets,
                                 int points, int spool);
// One maxima or minima file at the end of the run.
void writeOutArrayMinMax(int unit, double time, int it, int data_sets, Outputdatadescript_t& d);

// The harmonic analysis result files "fort.51" to "fort.55" at the end of
// the run, it the step after the last one run (write_output/harmonic.cpp).
void writeHarmonicAnalysisOutput(int it);
// The running maxima and minima, and the inundation statistics, of the step
// at model time timeloc (seconds).
void collectMinMaxData(double timeloc);
void collectInundationData(double timeloc, int it);
// Allocates the inundation statistics with their start values, the initially
// dry nodes taken from the working wet/dry codes, and writes
// "initiallydry.63". Called by the cold start once the initial wet/dry state
// is set.
void initInundationOutput();

// After a hot start (write_output/append.cpp): on a unit open for reading
// and writing, cuts a text time series after its last data set whose time
// is not later than time (seconds); lines is the point lines of a full data
// set, and for a sparse file (specifier 4) it takes the count of each
// data-set line read. False, with the file untouched, when it holds fewer
// than its two header lines.
bool skipdowntoappendoutputfile(int unit, double time, int& lines, int specifier);
// After a hot start (write_output/reopen.cpp): every time-series file
// continued, cut back to the hot-start time, or started anew by the sign of
// its specifier, with its counters and output window set to go on.
void reopenOutputFilesAfterHotstart(double timehs);
// After a hot start (write_output/minmax_continue.cpp): the maxima, minima
// and inundation records read back from the files of the earlier run, time
// the model time of the first step of this run.
void continueMinMaxRecords(double time);

// The module's fatal exit: "HYLOMA Terminating." and the stop.
[[noreturn]] void terminate();

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"write_output", outputNodeCode, outputnoff, elevstadescript, velstadescript,
    elevdescript, tau0descript, veldescript, prstadescript, windvelstadescript, prdescript, windveldescript,
    concstadescript, concdescript, icedescript, icestadescript, etamaxdescript, umaxdescript, wvmaxdescript,
    prmindescript, rsmaxdescript, spongedescript, esldescript, bathydescript, bathystadescript, rsdescript,
    weirelevdescript, nodecodeoutdescript, noffoutdescript, inundationtimedescript, maxinundepthdescript,
    endrisinginundescript, initiallydrydescript, everdrieddescript, winddragdescript,
    dynamicwaterlevelcorrectiondescript, dynamicwaterlevelcorrectionstadescript, ptr};

}  // namespace write_output
