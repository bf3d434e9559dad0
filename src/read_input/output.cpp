// Rows 37 to 46 of the run control file, the output controls: for each kind
// of result (elevation, velocity, concentration and meteorological stations;
// elevation, velocity, concentration and wind stress at every node) its
// format code, start and stop days and spool interval, turned into step
// numbers and a count of data sets and echoed to the log; after each station
// kind's line its stations, listed in "fort.15" or in the kind's station
// file, allocated and located in the mesh; and the timing of the
// time-varying weir heights output. Also checkAndFillIOParameters, the same
// check and conversion for the output lines of the 3D section.
//
// read_input runs read_output_controls right after the flux boundary rows,
// once the mesh geometry and the k-d tree of element centres stand; the
// output subsystem, the harmonic analysis and the hot start use what it
// sets for the rest of the run.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "global/global.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/list_output.hpp"
#include "io/text_reader.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "read_input/steps.hpp"
#include "sizes/sizes.hpp"
#include "read_input/stations.hpp"

namespace {

constexpr int log_unit = 16;
constexpr int station_file_unit = 151;
constexpr std::size_t label_length = 80;
constexpr double int32_low = std::numeric_limits<std::int32_t>::min();
constexpr double int32_high = std::numeric_limits<std::int32_t>::max();

void write_log(std::string_view text) { io::units::write_line(log_unit, text); }

[[noreturn]] void stop_with_error(const std::string& message) {
    global::allmessage(global::ERROR, message);
    hyloma_mod::HYLOMA_Terminate();
}

// A real as the shortest text that reads back as the same value.
std::string number_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string where_line(const io::TextReader& in, long line) {
    return "on line " + std::to_string(line) + " of file " + in.name();
}

// The refusal of an output that is on but would never be written between
// its start and stop: a spool interval of 0 (or less) has no data sets.
std::string spool_message(std::string_view label, std::int32_t nspool) {
    return " Time step increment for " + std::string(label) + " output data was " + std::to_string(nspool) +
           ", but it must be greater than zero.";
}

// A step number held as a real, as an int32; a start or stop that is not a
// number, or so far from STATIM that its step number does not fit, ends the
// run.
std::int32_t step_number(double steps, std::string_view name, double days, const std::string& where) {
    if (std::isnan(steps)) stop_with_error(std::string(name) + " " + where + " is not a number of days.");
    if (!(steps >= int32_low && steps <= int32_high)) {
        stop_with_error(std::string(name) + " = " + number_text(days) + " days " + where +
                        " lies too far from the start of the run for its time step: its time step number does "
                        "not fit a 32-bit integer.");
    }
    return static_cast<std::int32_t>(steps);
}

// (last - first) / nspool in integer division truncating toward zero, for
// a positive nspool.
std::int32_t data_sets(std::int32_t first, std::int32_t last, std::int32_t nspool, const std::string& where) {
    const std::int64_t sets = (static_cast<std::int64_t>(last) - first) / nspool;
    if (sets < std::numeric_limits<std::int32_t>::min() || sets > std::numeric_limits<std::int32_t>::max()) {
        stop_with_error("The output window " + where +
                        " holds more data sets than a 32-bit integer can count; check its start and stop days.");
    }
    return static_cast<std::int32_t>(sets);
}

// --- Output lines ------------------------------------------------------------

// One output line of rows 37 to 46 and the variables it sets.
struct OutputLine {
    const char* code_name;   // "NOUTE"
    const char* start_name;  // "TOUTSE"
    const char* stop_name;   // "TOUTFE"
    const char* spool_name;  // "NSPOOLE"
    const char* kind;        // the kind of output, in messages
    io::Format heading;
    // The INFO message of each accepted |code|; no message: not accepted.
    std::array<const char*, 8> info;
    io::Format timing;
    // The meteorological stations truncate their step numbers, every other
    // line rounds them.
    bool rounded;
    std::int32_t& NOUT;
    double& TOUTS;
    double& TOUTF;
    std::int32_t& NSPOOL;
    std::int32_t& NTCYS;
    std::int32_t& NTCYF;
    std::int32_t& sets;
};

// No program can write the XDMF form of a result, so asking for it ends the
// run at input rather than at the first output.
[[noreturn]] void refuse_xdmf(const OutputLine& o, const std::string& where) {
    global::allmessage(global::ERROR, "The XDMF form of the " + std::string(o.kind) + " output (" + o.code_name +
                                          " = " + std::to_string(o.NOUT) + ") was requested " + where + ".");
    stop_with_error("This HYLOMA executable was not compiled with XDMF support.");
}

void read_output_line(io::TextReader& in, const OutputLine& o) {
    // The format code, start and stop days and spool interval.
    io::read_values(in, o.NOUT, o.TOUTS, o.TOUTF, o.NSPOOL);
    const std::string where = where_line(in, in.line_number());

    // The heading with the code, which must be one this line
    //    accepts, and what the code means.
    write_log(io::format(o.heading, o.NOUT));
    const std::int64_t code = std::abs(static_cast<std::int64_t>(o.NOUT));
    const char* meaning = code < static_cast<std::int64_t>(o.info.size()) ? o.info[code] : nullptr;
    if (meaning == nullptr) stop_with_error("This " + std::string(o.code_name) + " value is invalid.");
    global::logmessage(global::INFO, meaning);
    if (code == 3 || code == 5) global::usenetcdf = true;
    if (code == 7) refuse_xdmf(o, where);
    if (o.NOUT == 0) return;

    // An output that is on needs a spool interval of at least one step.
    if (o.NSPOOL < 1) {
        global::allmessage(global::ERROR, "***** INVALID ENTRY " + where + " (UNIT 15): " + o.spool_name + " = " +
                                              std::to_string(o.NSPOOL) + " ****");
        stop_with_error(spool_message(o.kind, o.NSPOOL));
    }

    // The days as steps, the stop limited to the run, the data sets
    //    between them, and the echo.
    const double first = read_input_steps::days_to_steps(o.TOUTS, o.rounded);
    double last = read_input_steps::days_to_steps(o.TOUTF, o.rounded);
    if (last > global::nt) last = global::nt;
    o.NTCYS = step_number(first, o.start_name, o.TOUTS, where);
    o.NTCYF = step_number(last, o.stop_name, o.TOUTF, where);
    o.sets = data_sets(o.NTCYS, o.NTCYF, o.NSPOOL, where);
    write_log(io::format(o.timing, o.TOUTS, o.NTCYS, o.TOUTF, o.NTCYF, o.NSPOOL));
}

const OutputLine& elevation_stations_line() {
    static const OutputLine line{
        "NOUTE", "TOUTSE", "TOUTFE", "NSPOOLE", "elevation recording station",
        io::Format("(///,1X,'ELEVATION RECORDING STATION OUTPUT : ',        //,5X,'NOUTE = ',I2)"),
        {"NO OUTPUT WILL BE SPOOLED AT ELEVATION RECORDING STATIONS.", "UNIT 61 FORMAT WILL BE ASCII.",
         "UNIT 61 FORMAT WILL BE BINARY.", "UNIT 61 WILL BE NETCDF CLASSIC MODEL / NETCDF3 FORMAT.", nullptr,
         "UNIT 61 WILL BE NETCDF CLASSIC MODEL / NETCDF4 (HDF5) FORMAT.", nullptr, nullptr},
        io::Format("(/,5X,'DATA RECORDS WILL START AFTER TOUTSE =',F8.3,              ' DAY(S) RELATIVE',         "
                   "/,9X,'TO THE STARTING TIME OR',I9,              ' TIME STEPS INTO THE SIMULATION',        "
                   "//,5X,'DATA RECORDS WILL STOP AFTER TOUTFE =',F8.3,              ' DAY(S) RELATIVE',/,9X,'TO "
                   "THE STARTING TIME OR',           I9,' TIME STEPS INTO THE SIMULATION',        //,5X,'INFORMATION "
                   "WILL BE SPOOLED TO UNIT 61 EVERY',              ' NSPOOLE =',I8,' TIME STEPS')"),
        true, global::NOUTE, global::toutse, global::toutfe, global::nspoole, global::ntcyse, global::ntcyfe,
        global::ntrspe};
    return line;
}

const OutputLine& velocity_stations_line() {
    static const OutputLine line{
        "NOUTV", "TOUTSV", "TOUTFV", "NSPOOLV", "velocity recording station",
        io::Format("(////,1X,'VELOCITY RECORDING STATION OUTPUT : ',         //,5X,'NOUTV = ',I2)"),
        {"NO OUTPUT WILL BE SPOOLED AT VELOCITY RECORDING STATIONS", "UNIT 62 FORMAT WILL BE ASCII.",
         "UNIT 62 FORMAT WILL BE BINARY.", "UNIT 62 WILL BE NETCDF CLASSIC MODEL / NETCDF3 FORMAT.", nullptr,
         "UNIT 62 WILL BE NETCDF CLASSIC MODEL / NETCDF4 (HDF5) FORMAT.", nullptr, nullptr},
        io::Format("(/,5X,'DATA RECORDS WILL START AFTER TOUTSV =',F8.3,              ' DAY(S) RELATIVE',/,9X,'TO "
                   "THE STARTING TIME OR',           I9,' TIME STEPS INTO THE SIMULATION',        //,5X,'DATA "
                   "RECORDS WILL STOP AFTER TOUTFV =',F8.3,              ' DAY(S) RELATIVE',/,9X,'TO THE STARTING "
                   "TIME OR',           I9,' TIME STEPS INTO THE SIMULATION',        //,5X,'INFORMATION WILL BE "
                   "SPOOLED TO UNIT 62 EVERY ',              ' NSPOOLV =',I8,' TIME STEPS')"),
        true, global::NOUTV, global::toutsv, global::toutfv, global::nspoolv, global::ntcysv, global::ntcyfv,
        global::ntrspv};
    return line;
}

const OutputLine& concentration_stations_line() {
    static const OutputLine line{
        "NOUTC", "TOUTSC", "TOUTFC", "NSPOOLC", "concentration recording station",
        io::Format("(///,1X,'CONCENTRATION RECORDING STATION OUTPUT : ',          //,5X,'NOUTC = ',I2)"),
        {"NO OUTPUT WILL BE SPOOLED AT CONC. RECORDING STATIONS", "UNIT 81 FORMAT WILL BE ASCII.",
         "UNIT 81 FORMAT WILL BE BINARY.", "UNIT 81 WILL BE NETCDF CLASSIC MODEL / NETCDF3 FORMAT.", nullptr,
         "UNIT 81 WILL BE NETCDF CLASSIC MODEL / NETCDF4 (HDF5) FORMAT.", nullptr, nullptr},
        io::Format("(/,5X,'DATA RECORDS WILL START AFTER TOUTSC =',F8.3,                ' DAY(S) RELATIVE',/,9X,'TO "
                   "THE STARTING TIME OR',             I9,' TIME STEPS INTO THE SIMULATION',          //,5X,'DATA "
                   "RECORDS WILL STOP AFTER TOUTFC =',F8.3,                ' DAY(S) RELATIVE',/,9X,'TO THE "
                   "STARTING TIME OR',             I9,' TIME STEPS INTO THE SIMULATION',          "
                   "//,5X,'INFORMATION WILL BE SPOOLED TO UNIT 81 EVERY',                ' NSPOOLC =',I8,' TIME "
                   "STEPS')"),
        true, global::NOUTC, global::toutsc, global::toutfc, global::nspoolc, global::ntcysc, global::ntcyfc,
        global::ntrspc};
    return line;
}

const OutputLine& meteorological_stations_line() {
    static const OutputLine line{
        "NOUTM", "TOUTSM", "TOUTFM", "NSPOOLM", "meteorological recording station",
        io::Format("(///,1X,'METEOROLOGICAL RECORDING STATION OUTPUT : ',        //,5X,'NOUTM = ',I2)"),
        {"NO OUTPUT WILL BE SPOOLED AT MET. RECORDING STATIONS", "UNIT 71 AND 72 FORMATS WILL BE ASCII.",
         "UNIT 71 AND 72 FORMATS WILL BE BINARY.",
         "UNIT 71 AND 72 FORMATS WILL BE NETCDF CLASSIC MODEL / NETCDF3 FORMAT.", nullptr,
         "UNIT 71 AND 72 FORMATS WILL BE NETCDF CLASSIC MODEL / NETCDF4 (HDF5) FORMAT.", nullptr, nullptr},
        io::Format("(/,5X,'DATA RECORDS WILL START AFTER TOUTSM =',F8.3,           ' DAY(S) RELATIVE',/,9X,'TO THE "
                   "STARTING TIME OR',           I9,' TIME STEPS INTO THE SIMULATION',           //,5X,'DATA "
                   "RECORDS WILL STOP AFTER TOUTFM =',F8.3,           ' DAY(S) RELATIVE',/,9X,'TO THE STARTING TIME "
                   "OR',           I9,' TIME STEPS INTO THE SIMULATION',           //,5X,'INFORMATION WILL BE "
                   "SPOOLED TO UNITS 71&72',           ' EVERY NSPOOLM =',I8,' TIME STEPS')"),
        false, global::NOUTM, global::toutsm, global::toutfm, global::nspoolm, global::ntcysm, global::ntcyfm,
        global::ntrspm};
    return line;
}

const OutputLine& all_node_elevation_line() {
    static const OutputLine line{
        "NOUTGE", "TOUTSGE", "TOUTFGE", "NSPOOLGE", "global elevation",
        io::Format("(////,1X,'GLOBAL NODAL ELEVATION INFORMATION OUTPUT: ',     //,5X,'NOUTGE = ',I2)"),
        {"NO GLOBAL ELEVATION OUTPUT WILL BE SPOOLED.", "UNIT 63 FORMAT WILL BE ASCII.",
         "UNIT 63 FORMAT WILL BE BINARY.", "UNIT 63 FORMAT WILL BE NETCDF CLASSIC MODEL / NETCDF3 FORMAT.",
         "UNIT 63 FORMAT WILL BE COMPACT ASCII.",
         "UNIT 63 FORMAT WILL BE NETCDF CLASSIC MODEL / NETCDF4 (HDF5) FORMAT.", nullptr,
         "UNIT 63 FORMAT WILL BE XDMF."},
        io::Format("(/,5X,'DATA RECORDS WILL START AFTER TOUTSGE =',F8.3,              ' DAY(S) RELATIVE',/,9X,'TO "
                   "THE STARTING TIME OR',           I9,' TIME STEPS INTO THE SIMULATION',        //,5X,'DATA "
                   "RECORDS WILL STOP AFTER TOUTFGE =',F8.3,              ' DAY(S) RELATIVE',/,9X,'TO THE STARTING "
                   "TIME OR',           I9,' TIME STEPS INTO THE SIMULATION',        //,5X,'INFORMATION WILL BE "
                   "SPOOLED TO UNIT 63 EVERY ',              'NSPOOLGE =',I8,' TIME STEPS')"),
        true, global::NOUTGE, global::toutsge, global::toutfge, global::nspoolge, global::ntcysge, global::ntcyfge,
        global::ndsetse};
    return line;
}

const OutputLine& all_node_velocity_line() {
    static const OutputLine line{
        "NOUTGV", "TOUTSGV", "TOUTFGV", "NSPOOLGV", "global velocity",
        io::Format("(////,1X,'GLOBAL NODAL VELOCITY INFORMATION OUTPUT : ',     //,5X,'NOUTGV = ',I2)"),
        {"NO GLOBAL VELOCITY OUTPUT WILL BE SPOOLED.", "UNIT 64 FORMAT WILL BE ASCII.",
         "UNIT 64 FORMAT WILL BE BINARY.", "UNIT 64 FORMAT WILL BE NETCDF CLASSIC MODEL / NETCDF3 FORMAT.",
         "UNIT 64 FORMAT WILL BE COMPACT ASCII.",
         "UNIT 64 FORMAT WILL BE NETCDF CLASSIC MODEL / NETCDF4 (HDF5) FORMAT.", nullptr,
         "UNIT 64 FORMAT WILL BE XDMF."},
        io::Format("(/,5X,'DATA RECORDS WILL START AFTER TOUTSGV =',F8.3,         ' DAY(S) RELATIVE',/,9X,'TO THE "
                   "STARTING TIME OR',         I9,' TIME STEPS INTO THE SIMULATION',         //,5X,'DATA RECORDS "
                   "WILL STOP AFTER TOUTFGV =',F8.3,         ' DAY(S) RELATIVE',/,9X,'TO THE STARTING TIME OR',     "
                   "    I9,' TIME STEPS INTO THE SIMULATION',         //,5X,'INFORMATION WILL BE SPOOLED TO UNIT 64 "
                   "EVERY ',         'NSPOOLGV =',I8,' TIME STEPS')"),
        true, global::NOUTGV, global::toutsgv, global::toutfgv, global::nspoolgv, global::ntcysgv, global::ntcyfgv,
        global::ndsetsv};
    return line;
}

const OutputLine& all_node_concentration_line() {
    static const OutputLine line{
        "NOUTGC", "TOUTSGC", "TOUTFGC", "NSPOOLGC", "global concentration",
        io::Format("(////,1X,'GLOBAL NODAL CONCENTRATION INFORMATION OUTPUT:',         //,5X,'NOUTGC = ',I2)"),
        {"NO GLOBAL CONCENTRATION OUTPUT WILL BE SPOOLED.", "UNIT 83 FORMAT WILL BE ASCII.",
         "UNIT 83 FORMAT WILL BE BINARY.", nullptr, nullptr, nullptr, nullptr, nullptr},
        io::Format("(/,5X,'DATA RECORDS WILL START AFTER TOUTSGC =',F8.3,' DAY(S) RELATIVE',/,9X,'TO THE STARTING "
                   "TIME OR',I9,' TIME STEPS INTO THE SIMULATION',//,5X,'DATA RECORDS WILL STOP AFTER TOUTFGC "
                   "=',F8.3,' DAY(S) RELATIVE',/,9X,'TO THE STARTING TIME OR',I9,' TIME STEPS INTO THE "
                   "SIMULATION',//,5X,'INFORMATION WILL BE SPOOLED TO UNIT 83 EVERY ','NSPOOLGC =',I8,' TIME "
                   "STEPS')"),
        true, global::noutgc, global::toutsgc, global::toutfgc, global::nspoolgc, global::ntcysgc, global::ntcyfgc,
        global::ndsetsc};
    return line;
}

const OutputLine& all_node_meteorological_line() {
    static const OutputLine line{
        "NOUTGW", "TOUTSGW", "TOUTFGW", "NSPOOLGW", "global meteorological",
        io::Format("(////,1X,'GLOBAL WIND STRESS INFORMATION OUTPUT : ',           //,5X,'NOUTGW = ',I2)"),
        {"NO GLOBAL METEOROLOGICAL OUTPUT WILL BE SPOOLED.", "UNIT 73 AND 74 FORMATS WILL BE ASCII.",
         "UNIT 73 AND 74 FORMATS WILL BE BINARY.",
         "UNIT 73 AND 74 FORMATS WILL BE NETCDF CLASSIC MODEL / NETCDF3 FORMAT.",
         "UNIT 73 AND 74 FORMATS WILL BE COMPACT ASCII.",
         "UNIT 73 AND 74 FORMATS WILL BE NETCDF CLASSIC MODEL / NETCDF4 (HDF5) FORMAT.", nullptr,
         "UNIT 73 AND 74 FORMATS WILL BE XDMF."},
        io::Format("(/,5X,'DATA RECORDS WILL START AFTER TOUTSGW =',F8.3,                ' DAY(S) RELATIVE',/,9X,'TO "
                   "THE STARTING TIME OR',             I9,' TIME STEPS INTO THE SIMULATION',          //,5X,'DATA "
                   "RECORDS WILL STOP AFTER TOUTFGW =',F8.3,                ' DAY(S) RELATIVE',/,9X,'TO THE "
                   "STARTING TIME OR',             I9,' TIME STEPS INTO THE SIMULATION',          "
                   "//,5X,'INFORMATION WILL BE SPOOLED TO UNIT 74 EVERY ',                'NSPOOLGW =',I8,' TIME "
                   "STEPS')"),
        true, global::NOUTGW, global::toutsgw, global::toutfgw, global::nspoolgw, global::ntcysgw, global::ntcyfgw,
        global::ndsetsw};
    return line;
}

// --- Station groups ------------------------------------------------------------

// One group of recording stations and the arrays its stations fill.
struct StationGroup {
    const char* count_name;  // "NSTAE"
    io::Format count_echo;
    const char* file_name;
    const char* external_text;
    const char* control_text;
    const char* error_line;  // none for the meteorological stations
    const char* stop_text;
    const char* error_message;
    const char* label;
    const char* names_name;
    void (*allocate_group)();
    bool& from_file;
    std::int32_t& count;
    int& bound;
    hyloma::Array1<std::string>& names;
    hyloma::Array1<std::int32_t>& elements;
    hyloma::Array1<double>& x;
    hyloma::Array1<double>& y;
    hyloma::Array1<double>& lon;
    hyloma::Array1<double>& lat;
    hyloma::Array1<double>& w1;
    hyloma::Array1<double>& w2;
    hyloma::Array1<double>& w3;
};


// The station file of a group on unit 151 and its count line; a file that
// cannot be opened ends the run.
io::TextReader& open_station_file(const StationGroup& g, long long& n) {
    const std::string path = global::path_in(sizes::INPUTDIR, g.file_name);
    if (io::units::open(station_file_unit, path, io::units::Status::Old, io::units::Action::Read) != 0) {
        if (g.error_line != nullptr) write_log(io::list_line(g.error_line));
        write_log(io::list_line(g.stop_text));
        stop_with_error(g.error_message);
    }
    io::TextReader& file = io::units::reader(station_file_unit);
    std::int32_t file_count = 0;
    io::read_values(file, file_count);
    // The file's count replaces the one of "fort.15", which only selects
    // the file.
    n = std::abs(static_cast<long long>(file_count));
    io::require_lines(file, n, "the station count");
    return file;
}

void read_station_group(io::TextReader& in, const StationGroup& g) {
    // 1. The count line; a negative count sends the reader to the group's
    //    station file for the count and the station lines.
    std::int32_t given = 0;
    io::read_values(in, given);
    io::TextReader* source = &in;
    long long n = given;
    if (given < 0) {
        g.from_file = true;
        write_log(io::list_line(g.external_text, " AN EXTERNAL FILE."));
        source = &open_station_file(g, n);
        write_log(io::format(g.count_echo, static_cast<std::int32_t>(n)));
    } else {
        write_log(io::format(g.count_echo, static_cast<std::int32_t>(n)));
        io::require_lines(in, n, g.count_name);
        if (n > 0) write_log(io::list_line(g.control_text));
    }
    g.count = static_cast<std::int32_t>(n);

    // 2. The column heading of the station echo, by the coordinate system.
    static const io::Format plane_heading("(/,7X,'STATION #   ELEMENT',9X,'X',13X,'Y',/)");
    static const io::Format sphere_heading("(/,5X,'STATION   ELEMENT',3X,'LAMBDA(DEG)',           "
                                           "4X,'FEA(DEG)',10X,'XCP',12X,'YCP',/)");
    if (g.count > 0) write_log(io::format(mesh::ICS == 1 ? plane_heading : sphere_heading));

    // 3. The group's arrays, at least one entry each, then its stations
    //    read and located.
    g.bound = g.count > 0 ? g.count : 1;
    g.allocate_group();
    hyloma::allocate(g.names, g.names_name, g.bound, std::string(station_name_length, ' '));
    readStations(g.names, g.count, g.elements, g.x, g.y, g.lon, g.lat, g.w1, g.w2, g.w3, *source, g.label);

    // 4. A station file is closed once its stations are read.
    if (g.from_file) io::units::close(station_file_unit);
}

const StationGroup& elevation_stations() {
    static const StationGroup group{
        "NSTAE",
        io::Format("(///,5X,'NUMBER OF INPUT ELEVATION RECORDING STATIONS = ',              I5)"),
        "elev_stat.151",
        "    ELEVATION RECORDING STATIONS WILL BE READ FROM",
        "ELEVATION STATION LOCATIONS WILL BE READ FROM FORT.15",
        "ERROR IN READING ELEVATION STATION FILE: elev_stat.151",
        " Stopping Execution",
        "Problem Reading Elevation Station File.",
        "ELEVATION RECORDING STATION   ",
        "statname",
        global::alloc_main7,
        read_input_steps::station_files.elevation,
        global::NSTAE,
        sizes::MNSTAE,
        global::statname,
        global::nne,
        global::xel,
        global::yel,
        global::slel,
        global::sfel,
        global::staie1,
        global::staie2,
        global::staie3};
    return group;
}

const StationGroup& velocity_stations() {
    static const StationGroup group{
        "NSTAV",
        io::Format("(////,5X,'NUMBER OF INPUT VELOCITY RECORDING STATIONS = ',            I5)"),
        "vel_stat.151",
        "   VELOCITY RECORDING STATIONS WILL BE READ FROM",
        "VELOCITY STATION LOCATIONS WILL BE READ FROM FORT.15",
        "ERROR IN READING VELOCITY STATION FILE: vel_stat.151",
        " STOPPING EXECUTION",
        "Problem Reading Velocity Station File.",
        "VELOCITY RECORDING STATION    ",
        "statnamev",
        global::alloc_main8,
        read_input_steps::station_files.velocity,
        global::NSTAV,
        sizes::MNSTAV,
        global::statnamev,
        global::nnv,
        global::xev,
        global::yev,
        global::slev,
        global::sfev,
        global::staiv1,
        global::staiv2,
        global::staiv3};
    return group;
}

const StationGroup& concentration_stations() {
    static const StationGroup group{
        "NSTAC",
        io::Format("(///,5X,'NUMBER OF INPUT CONCENTRATION RECORDING ',        'STATIONS = ',I5)"),
        "conc_stat.151",
        "CONCENTRATION RECORDING STATIONS WILL BE READ FROM",
        "CONC. STATION LOCATIONS WILL BE READ FROM FORT.15",
        "ERROR IN READING CONCENTRATION STATION FILE: conc_stat.151",
        " Stopping Execution",
        "Problem Reading Concentration Station File.",
        "CONCENTRATION REC. STATION    ",
        "statnamec",
        global::alloc_main9,
        read_input_steps::station_files.concentration,
        global::nstac,
        sizes::MNSTAC,
        global::statnamec,
        global::nnc,
        global::xec,
        global::yec,
        global::slec,
        global::sfec,
        global::staic1,
        global::staic2,
        global::staic3};
    return group;
}

const StationGroup& meteorological_stations() {
    static const StationGroup group{
        "NSTAM",
        io::Format("(///,5X,'NUMBER OF INPUT METEOROLOGICAL RECORDING ',        'STATIONS = ',I5)"),
        "met_stat.151",
        "MET RECORDING STATIONS WILL BE READ FROM",
        "MET STATION LOCATIONS WILL BE READ FROM FORT.15",
        nullptr,
        " Stopping Execution",
        "Problem Reading Met Station File.",
        "METEOROLOGICAL REC. STATION   ",
        "statnamem",
        global::alloc_main10,
        read_input_steps::station_files.meteorological,
        global::nstam,
        sizes::MNSTAM,
        global::statnamem,
        global::nnm,
        global::xem,
        global::yem,
        global::slem,
        global::sfem,
        global::staim1,
        global::staim2,
        global::staim3};
    return group;
}

// --- Time-varying weir heights output ------------------------------------------

// With time-varying weirs on, the weir output settings that the tvwControl
// namelist leaves out take those of the elevation output at every node (row
// 43); then, when that output is on, its steps and data sets as for the
// other lines (nothing is echoed) and the per-node heights it writes.
void set_weir_output_timing(const io::TextReader& in) {
    if (!global::use_tvw) return;
    const bool spool_from_row_43 = global::nspool_tvw == global::missing_int;
    if (global::nout_tvw == global::missing_int) global::nout_tvw = global::NOUTGE;
    if (global::touts_tvw == global::missing_real) global::touts_tvw = global::toutsge;
    if (global::toutf_tvw == global::missing_real) global::toutf_tvw = global::toutfge;
    if (spool_from_row_43) global::nspool_tvw = global::nspoolge;
    if (global::nout_tvw == 0) return;

    hyloma::allocate(global::tvw, "tvw", sizes::MNP, 0.0);
    const std::string where = "in the tvwControl namelist of file " + in.name();
    if (global::nspool_tvw < 1) {
        global::allmessage(global::ERROR, "***** INVALID ENTRY " + where + " (UNIT 15): nspool_tvw = " +
                                              std::to_string(global::nspool_tvw) +
                                              (spool_from_row_43 ? ", taken from NSPOOLGE" : "") + " ****");
        stop_with_error(spool_message("time-varying weir", global::nspool_tvw));
    }
    const double first = read_input_steps::days_to_steps(global::touts_tvw);
    double last = read_input_steps::days_to_steps(global::toutf_tvw);
    if (last > global::nt) last = global::nt;
    global::ntcys_tvw = step_number(first, "touts_tvw", global::touts_tvw, where);
    global::ntcyf_tvw = step_number(last, "toutf_tvw", global::toutf_tvw, where);
    global::ndsets_tvw = data_sets(global::ntcys_tvw, global::ntcyf_tvw, global::nspool_tvw, where);
}

}  // namespace

namespace read_input_steps {

double days_to_steps(double days, bool rounded) {
    const double per_day = 86400.0 / global::dtdp;
    const double steps = (days - global::STATIM) * per_day;
    return std::trunc(rounded ? steps + 0.5 : steps);
}

void read_output_controls(io::TextReader& in) {
    // The heading of the section.
    static const io::Format rule("(/,1X,79('_'))");
    static const io::Format heading("(//,1X,'OUTPUT INFORMATION WILL BE PROVIDED AS'  ,' FOLLOWS :')");
    write_log(io::format(rule));
    write_log(io::format(heading));
    station_files = StationFileFlags{};

    // Elevation and velocity stations: the output line, then the
    //    stations.
    read_output_line(in, elevation_stations_line());
    read_station_group(in, elevation_stations());
    read_output_line(in, velocity_stations_line());
    read_station_group(in, velocity_stations());

    // Concentration stations, only in a run with the passive scalar.
    global::NOUTC = 0;
    global::noutgc = 0;
    if (global::IM == 10) {
        read_output_line(in, concentration_stations_line());
        read_station_group(in, concentration_stations());
    }

    // Meteorological stations, only in a run with meteorological forcing.
    global::NOUTM = 0;
    global::nstam = 0;
    if (global::NWS != 0) {
        read_output_line(in, meteorological_stations_line());
        read_station_group(in, meteorological_stations());
    }

    // The outputs at every node, with the weir heights after the
    //    velocity line.
    read_output_line(in, all_node_elevation_line());
    read_output_line(in, all_node_velocity_line());
    set_weir_output_timing(in);
    if (global::IM == 10) read_output_line(in, all_node_concentration_line());
    if (global::NWS != 0) read_output_line(in, all_node_meteorological_line());
    io::units::flush(log_unit);
}

}  // namespace read_input_steps

void checkAndFillIOParameters(std::int32_t NOUT, std::string_view label, double STARTT, std::int32_t NSPOOL,
                              double& TOUTS, double& TOUTF, std::int32_t& NTCYS, std::int32_t& NTCYF,
                              std::int32_t& NDSETS, std::int32_t& COUNTER, std::int32_t& RECORD) {
    // The line's counters start afresh.
    global::ScopedSource source("checkAndFillIOParameters");
    COUNTER = 0;
    RECORD = 0;
    std::string full_label(label.substr(0, std::min(label.size(), label_length)));
    full_label.resize(label_length, ' ');
    const std::string_view trimmed = global::trim_trailing_blanks(full_label);
    static const io::Format invalid_entry("('***** INVALID ENTRY IN THE 3D INPUT SECTION OF',     ' FILE (UNIT 15) "
                                          "****')");

    // The format code and what it means.
    static const io::Format specifier("(A,' output specifier = ',I2)");
    global::logmessage(global::ECHO, io::format(specifier, trimmed, NOUT));
    switch (std::abs(static_cast<std::int64_t>(NOUT))) {
    case 0:
        global::logmessage(global::INFO, "OUTPUT WILL NOT BE SPOOLED FOR THIS FILE TYPE.");
        break;
    case 1:
        global::logmessage(global::INFO, "OUTPUT FORMAT WILL BE ASCII.");
        break;
    case 2:
        global::logmessage(global::INFO, "OUTPUT FORMAT WILL BE BINARY.");
        break;
    case 3:
        global::usenetcdf = true;
        global::logmessage(global::INFO, "OUTPUT FORMAT WILL BE NETCDF CLASSIC MODEL / NETCDF3 FORMAT.");
        break;
    case 5:
        global::usenetcdf = true;
        global::logmessage(global::INFO, "OUTPUT FORMAT WILL BE NETCDF CLASSIC MODEL / NETCDF4 (HDF5) FORMAT.");
        break;
    default: {
        static const io::Format not_valid("('YOUR SETTING OF ',I2,' FOR THE ',A,   ' OUTPUT PARAMETER IS NOT "
                                          "VALID. ','CHECK YOUR INPUT!!')");
        global::allmessage(global::ERROR, io::format(invalid_entry));
        stop_with_error(io::format(not_valid, NOUT, trimmed));
    }
    }
    if (NOUT == 0) return;

    // A spool interval of at least one step.
    if (NSPOOL < 1) {
        global::allmessage(global::ERROR, io::format(invalid_entry));
        stop_with_error(spool_message(full_label, NSPOOL));
    }

    // The days as steps (86400 times the days, then divided by the time
    //    step), with a start before STARTT moved to it and a stop before the
    //    start moved to the start.
    double first = std::trunc(((TOUTS - STARTT) * 86400.0) / global::dtdp + 0.5);
    double last = std::trunc(((TOUTF - STARTT) * 86400.0) / global::dtdp + 0.5);
    if (first < 0.0) {
        static const io::Format early("('Start time for output of ',A,' data = ',E14.6,         ' which is before "
                                      "the start time of the simulation. ',         'It has been reset to coincide "
                                      "with the start time.')");
        global::allmessage(global::WARNING, io::format(early, full_label, TOUTS));
        TOUTS = STARTT;
        first = 0.0;
    }
    const std::string where = "for the " + std::string(trimmed) + " output of the 3D section of file " +
                              io::units::path(15);
    NTCYS = step_number(first, "The start time", TOUTS, where);
    if (last < first) {
        static const io::Format before_start("('End time for output of ',A,' data = ',E14.6,       ' which is "
                                             "before the start time for output of these data.'       ' It has been "
                                             "reset to coincide with the start time.')");
        global::allmessage(global::WARNING, io::format(before_start, full_label, TOUTF));
        TOUTF = TOUTS;
        last = first;
    }
    if (last > global::nt) {
        static const io::Format late("('End time for output of ',A,' data = ',E14.6,         ' is later than the "
                                     "end of the simulation (RNDAY). ',  'It has been reset to coincide with the "
                                     "end of the simulation.')");
        global::logmessage(global::INFO, io::format(late, full_label, TOUTF));
        last = global::nt;
    }
    NTCYF = step_number(last, "The end time", TOUTF, where);

    // The data sets between them.
    NDSETS = data_sets(NTCYS, NTCYF, NSPOOL, where);
}
