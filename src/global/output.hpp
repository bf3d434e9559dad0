// Module global, its output bookkeeping: the output descriptor type that
// every result file of the run is described by, the spool counters (steps
// counted since a file's last data set) and the position counters (records
// written to a file's binary form, or its two header lines), and the sponge
// layer output switch.
//
// The cold start sets the counters when it creates and heads the files
// (open_cold_start_output_files); write_output::initOutput2D fills one
// descriptor per two-dimensional result file, pointing at these counters and
// at the arrays that hold the file's values; the per-step output loop and the
// writers of global_io move the counters on for the rest of the run.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"

namespace global {

// One result file: where it goes, in which layout, which arrays hold its
// values and when a data set is due. Array fields point at arrays owned by
// other modules (a copy of a descriptor shares them); a null pointer means
// the file has no such data.
struct Outputdatadescript_t {
    std::int32_t unit = 0;
    // Full path (directory, "/", base name, ".", file number), no trailing
    // blanks; the name of the data set ("ElevSta", "Elev", ...).
    std::string file_name;
    std::string field_name;
    // 0 off, 1 full text, 2 binary, 3 and 5 NetCDF, 4 sparse text, 7 XDMF;
    // the writers use its absolute value.
    std::int32_t specifier = 0;
    // Dry nodes (nodecode 0) are written as the alternate value (full text),
    // left out (sparse text), and station values in partly dry elements
    // follow the dry rule of the station interpolation.
    bool consider_wet_dry = false;
    double alternate_value = -99999.0;
    // Station coordinates: plane x and y, or longitude and latitude in
    // radians; read by no two-dimensional writer.
    const hyloma::Array1<double>* x_coordinates = nullptr;
    const hyloma::Array1<double>* y_coordinates = nullptr;
    // 1, or 2 for vector fields and for extremes with their times.
    std::int32_t values_per_point = 1;
    std::int32_t full_domain_points = 0;
    std::int32_t points = 0;
    // The label written for point i: labels(i), or i itself when null
    // (stations, elements).
    const hyloma::Array1<int>* labels = nullptr;
    bool integer_values = false;
    hyloma::Array1<std::int32_t>* int_data = nullptr;
    hyloma::Array1<double>* real_data1 = nullptr;
    hyloma::Array1<double>* real_data2 = nullptr;
    // A table of values per point (the harmonic constants: constituent,
    // point).
    const hyloma::Array2<double>* real_table = nullptr;
    // The per-step loop writes the file only while this is set.
    bool write_switch = false;
    // Station file: its values are interpolated from the nodal sources
    // before each data set, dividing by the total depth first when asked.
    bool station = false;
    bool divide_by_depth = false;
    // The number after the "." of the file name (-99999: the unit) and the
    // name before it.
    std::int32_t file_number = -99999;
    std::string base_name = "fort";
    const hyloma::Array1<double>* nodal_source1 = nullptr;
    const hyloma::Array1<double>* nodal_source2 = nullptr;
    // Steps it with start_step < it <= end_step are counted; a data set is
    // due when the count reaches interval.
    std::int32_t start_step = 0;
    std::int32_t end_step = 0;
    std::int32_t interval = 0;
    std::int32_t* spool_counter = nullptr;
    std::int32_t* position_counter = nullptr;
    // The element holding each station and the weights of its three nodes.
    const hyloma::Array1<std::int32_t>* station_elements = nullptr;
    const hyloma::Array1<double>* station_weight1 = nullptr;
    const hyloma::Array1<double>* station_weight2 = nullptr;
    const hyloma::Array1<double>* station_weight3 = nullptr;
    // An extremes file keeps the time of each extreme in real_data2; its
    // record continues from the earlier file after a hot start.
    bool with_times = false;
    bool continue_record = false;
};

// Set by the 3D input when a sponge layer is given; the switch of "fort.92".
inline bool outputsponge = false;

// --- Spool counters ------------------------------------------------------------

inline std::int32_t NSCOUE = 0;
inline std::int32_t NSCOUV = 0;
inline std::int32_t NSCOUC = 0;
inline std::int32_t NSCOUM = 0;
inline std::int32_t nscoub = 0;
inline std::int32_t NSCOUGE = 0;
inline std::int32_t NSCOUGV = 0;
inline std::int32_t nscou_tvw = 0;
inline std::int32_t NSCOUGW = 0;
inline std::int32_t NSCOUGC = 0;
inline std::int32_t nscougb = 0;
inline std::int32_t nscougt = 0;
inline std::int32_t nscoup = 0;
inline std::int32_t nscougp = 0;
inline std::int32_t nscougi = 0;
inline std::int32_t nscoui = 0;
inline std::int32_t nscougs = 0;
inline std::int32_t nscours = 0;
inline std::int32_t nodecodeoutspoolcounter = 0;
inline std::int32_t noffoutspoolcounter = 0;
inline std::int32_t winddragspoolcounter = 0;
inline std::int32_t dynamicwaterlevelcorrectionspoolcounter = 0;
inline std::int32_t dynamicwaterlevelcorrectionstaspoolcounter = 0;

// --- Position counters ----------------------------------------------------------

inline std::int32_t IESTP = 0;
inline std::int32_t IVSTP = 0;
inline std::int32_t ICSTP = 0;
inline std::int32_t IPSTP = 0;
inline std::int32_t IWSTP = 0;
inline std::int32_t iicestp = 0;
inline std::int32_t ibstp = 0;
inline std::int32_t IGEP = 0;
inline std::int32_t IGVP = 0;
inline std::int32_t ig_tvw = 0;
inline std::int32_t IGPP = 0;
inline std::int32_t IGWP = 0;
inline std::int32_t igip = 0;
inline std::int32_t igrads = 0;
inline std::int32_t IGCP = 0;
inline std::int32_t igbp = 0;
inline std::int32_t itau0p = 0;
inline std::int32_t igsp = 0;
inline std::int32_t nodecodeoutfilepos = 0;
inline std::int32_t noffoutfilepos = 0;
inline std::int32_t winddragfileposition = 0;
inline std::int32_t dynamicwaterlevelcorrectionfilepos = 0;
inline std::int32_t dynamicwaterlevelcorrectionstafilepos = 0;
inline std::int32_t fauxfileposition = 0;

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup output_controls{"global: output counters", outputsponge, NSCOUE, NSCOUV, NSCOUC, NSCOUM,
    nscoub, NSCOUGE, NSCOUGV, nscou_tvw, NSCOUGW, NSCOUGC, nscougb, nscougt, nscoup, nscougp, nscougi, nscoui, nscougs,
    nscours, nodecodeoutspoolcounter, noffoutspoolcounter, winddragspoolcounter,
    dynamicwaterlevelcorrectionspoolcounter, dynamicwaterlevelcorrectionstaspoolcounter, IESTP, IVSTP, ICSTP, IPSTP,
    IWSTP, iicestp, ibstp, IGEP, IGVP, ig_tvw, IGPP, IGWP, igip, igrads, IGCP, igbp, itau0p, igsp, nodecodeoutfilepos,
    noffoutfilepos, winddragfileposition, dynamicwaterlevelcorrectionfilepos, dynamicwaterlevelcorrectionstafilepos,
    fauxfileposition};

}  // namespace global
