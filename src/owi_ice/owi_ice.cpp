// The ice concentration reader (module owi_ice, owi_ice.hpp): start-up from
// "fort.25", one snapshot of the basin grid (and of the region grid while
// the basin's dates lie within the region file's) per call, and the node
// mapping of each grid.
//
// A node inside the region grid of a snapshot the region takes part in takes
// the region's value, else a node inside the basin grid the basin's, else 0.
// On a grid, with the node's cell (i, j) and weights w1..w4,
//
//     C = w1 c1 + w2 c2 + w3 c3 + w4 c4,
//     c1 = g(i, j), c2 = g(i+1, j), c3 = g(i+1, j+1), c4 = g(i, j+1),
//
// where a negative (missing) corner is first replaced by the mean of the
// corners that are present, or by 0 when none is.
//
// The reader writes its notices straight to the log (unit 16) and to the
// screen; its faults stop the run with a short text on the error stream:
// exit status 2 for a file that cannot be read, 1 for input it refuses.
#include "owi_ice/owi_ice.hpp"

#include <limits>
#include <string>

#include "global/global.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "sizes/sizes.hpp"

namespace owi_ice {

namespace {

constexpr int log_unit = 16;
constexpr int error_unit = 0;
constexpr int control_unit = 25;
constexpr int basin_unit = 225;
constexpr int region_unit = 227;

// The grid line read last, from which a mapping is built.
owiwind::GridLine last_line;

std::string in_input_directory(const char* name) {
    return global::path_in(sizes::GBLINPUTDIR, name);
}

// A line to the screen (when it is on) and to the log.
void to_screen_and_log(const std::string& text) {
    if (global::NSCREEN != 0 && sizes::MyPROC == 0) io::units::write_line(global::screenunit, text);
    io::units::write_line(log_unit, text);
    io::units::flush(log_unit);
}

// The short text of a stop on the error stream, and the stop.
[[noreturn]] void stop_with(const char* text, int status) {
    io::units::write_line(error_unit, text);
    throw hyloma::ProgramStop{status};
}

// An unreadable value of the control file or a header: the file, line and
// value, then the stop.
[[noreturn]] void header_read_error(const std::string& file, const io::ReadResult& r) {
    global::allmessage(global::ERROR, io::read_error_text(file, r));
    stop_with("OWI_ICE READ ERROR (1)", hyloma::exit_io);
}

// An unreadable grid line or value of a snapshot.
[[noreturn]] void snapshot_read_error(const std::string& file, const owiwind::GridFault& fault,
                                      const std::string& what) {
    global::allmessage(global::ERROR, "At line " + std::to_string(fault.line) + " of file " + file + ": " + what +
                                          " '" + fault.text + "'.");
    stop_with("OWI_ICE READ ERROR (2)", hyloma::exit_io);
}

void open_grid_file(int unit, const std::string& path) {
    int status = 0;
    global::openFileForRead(unit, path, status);
    if (status == 1) io::units::file_error("Cannot open the ice concentration file", path, "file not found");
    if (status != 0) io::units::file_error("Cannot open the ice concentration file", path, "it cannot be read");
}

// One value from its own line of "fort.25".
void read_control_value(io::TextReader& in, const std::string& file, int& value) {
    const io::ReadResult r = io::try_read_values(in, value);
    if (r.status == io::read_end_of_file) io::report_read_error(in, r);
    if (r.status != io::read_ok) header_read_error(file, r);
}

// The header line of a grid file and its start and end dates, which go to
// the screen as "date1 in <kind> ice file = " and "date2 ...".
void read_header(int unit, const std::string& file, const char* kind, std::int64_t& start, std::int64_t& end) {
    open_grid_file(unit, file);
    io::TextReader& in = io::units::reader(unit);
    std::string header;
    const io::ReadResult r = io::try_read_text(in, 80, header);
    if (r.status == io::read_end_of_file) io::report_read_error(in, r);
    if (r.status != io::read_ok) header_read_error(file, r);
    static const io::Format date_field("(I10)");
    auto read_date = [&](std::size_t column, std::int64_t& date) {
        const std::string_view field = std::string_view(header).substr(column - 1, 10);
        if (io::read_format(date_field, field, {&date}) != 0) {
            io::ReadResult bad;
            bad.status = io::read_bad_value;
            bad.line = in.line_number();
            bad.value = std::string(field);
            bad.what = "cannot read '" + std::string(field) + "' as a date (columns " + std::to_string(column) +
                       " to " + std::to_string(column + 9) + ")";
            header_read_error(file, bad);
        }
    };
    read_date(56, start);
    read_date(71, end);
    if (global::NSCREEN != 0 && sizes::MyPROC == 0) {
        io::units::write_line(global::screenunit, io::list_line("date1 in " + std::string(kind) + " ice file = ", start));
        io::units::write_line(global::screenunit, io::list_line("date2 in " + std::string(kind) + " ice file = ", end));
    }
}

// The end of a grid file at a grid line: the warning, no ice at any node.
// The run goes on, and every later call warns again.
void ran_out(hyloma::Array1<double>& CICE, int NP) {
    to_screen_and_log(io::list_line());
    to_screen_and_log(io::list_line("!!! WARNING !!!"));
    to_screen_and_log(io::list_line("EITHER UNIT 225 or 227 RAN OUT"));
    to_screen_and_log(io::list_line("EXECUTION WILL CONTINUE"));
    to_screen_and_log(io::list_line());
    for (int n = 1; n <= NP; ++n) CICE(n) = 0.0;
}

// The end of a grid file inside a value block: the snapshot is cut short,
// and the run cannot go on.
[[noreturn]] void cut_short(const std::string& file) {
    to_screen_and_log(io::list_line());
    to_screen_and_log(io::list_line("!!!!!FATAL ERROR!!!!!"));
    to_screen_and_log(io::list_line("EITHER UNIT 225 or 227 COULD NOT BE READ"));
    to_screen_and_log(io::list_line("EXECUTION WILL BE TERMINATED"));
    to_screen_and_log(io::list_line());
    global::allmessage(global::ERROR, "The ice concentration file " + file + " ends inside a snapshot.");
    throw hyloma::ProgramStop{hyloma::exit_io};
}

// The next grid line of a file; false at its end.
bool read_grid_line(int unit, const std::string& file, owiwind::GridLine& line) {
    owiwind::GridFault fault;
    switch (owiwind::read_grid_line(io::units::reader(unit), line, fault)) {
    case owiwind::GridRead::end_of_file: return false;
    case owiwind::GridRead::bad_field: snapshot_read_error(file, fault, "cannot read the grid line");
    case owiwind::GridRead::bad_size:
        snapshot_read_error(file, fault, "the rows and columns must be positive and their product below 2^31 in");
    case owiwind::GridRead::not_finite:
        snapshot_read_error(file, fault, "the spacing and corner must be finite numbers in");
    case owiwind::GridRead::ok: break;
    }
    if (line.date > std::numeric_limits<std::int32_t>::max() || line.date < std::numeric_limits<std::int32_t>::min())
        snapshot_read_error(file, fault, "the date (columns 69 to 78) is not a date YYYYMMDDHH in");
    return true;
}

void read_values(int unit, const std::string& file, hyloma::Array2<double>& grid) {
    owiwind::GridFault fault;
    switch (owiwind::read_block(io::units::reader(unit), grid, fault)) {
    case owiwind::GridRead::end_of_file: cut_short(file);
    case owiwind::GridRead::bad_field:
    case owiwind::GridRead::bad_size: snapshot_read_error(file, fault, "cannot read the ice concentration");
    case owiwind::GridRead::not_finite:
        snapshot_read_error(file, fault, "the ice concentration is not a finite number in");
    case owiwind::GridRead::ok: break;
    }
}

// The mapping of one grid from the grid line read last: the notice in the
// log, the grid stored, its values allocated for its size and every node's
// cell and weights.
void map_grid(const char* notice, const char* file, owiwind::GridLine& grid, hyloma::Array2<double>& values,
              const char* name, hyloma::Array2<int>& cells, hyloma::Array2<double>& weights, int NP) {
    io::units::write_line(log_unit, io::list_line());
    io::units::write_line(log_unit, io::list_line(notice));
    io::units::write_line(log_unit, io::list_line());
    io::units::flush(log_unit);
    grid = last_line;
    if (!(values.allocated() && values.size(1) == grid.columns && values.size(2) == grid.rows)) {
        if (values.allocated()) hyloma::deallocate(values);
        hyloma::allocate(values, name, grid.columns, grid.rows, 0.0);
    }
    owiwind::warn_when_no_wet_node(owiwind::map_nodes_to_grid(grid, NP, cells, weights), file);
}

// The concentration at node n on a grid, missing corners filled with the
// mean of those present.
double at_node(const hyloma::Array2<double>& g, const hyloma::Array2<int>& cells, const hyloma::Array2<double>& w,
               int n) {
    const int i = cells(n, 1), j = cells(n, 2);
    double c[4] = {g(i, j), g(i + 1, j), g(i + 1, j + 1), g(i, j + 1)};
    double present = 0.0;
    int count = 0;
    for (double v : c)
        if (!(v < 0.0)) {
            present += v;
            ++count;
        }
    const double fill = count > 0 ? present / count : 0.0;
    for (double& v : c)
        if (v < 0.0) v = fill;
    return w(n, 1) * c[0] + w(n, 2) * c[1] + w(n, 3) * c[2] + w(n, 4) * c[3];
}

// Whether the region serves the basin's current snapshot.
bool region_in_frame() {
    const std::int64_t date = iCYMDHB;
    return (date >= region_start && date < region_end) || (date == region_end && iMinR == 0);
}

}  // namespace

void ncice1_interp_basin(int NP) {
    global::ScopedSource source("ncice1_interp_basin");
    map_grid("BASIN-SCALE ICE MAPPING UPDATED", "fort.225", basin_grid, ciceb, "ciceb", swpointsb, wb, NP);
}

void ncice1_interp_region(int NP) {
    global::ScopedSource source("ncice1_interp_region");
    map_grid("REGION-SCALE ICE MAPPING UPDATED", "fort.227", region_grid, cicer, "cicer", swpointsr, wr, NP);
}

void ncice1_init(hyloma::Array1<double>& CICE, int NP) {
    global::ScopedSource source("ncice1_init");

    // 1. The node mappings of both grids.
    hyloma::allocate(swpointsb, "swpointsb", NP, 2, 0);
    hyloma::allocate(wb, "wb", NP, 4, 0.0);
    hyloma::allocate(swpointsr, "swpointsr", NP, 2, 0);
    hyloma::allocate(wr, "wr", NP, 4, 0.0);

    // 2. The number of grids and the blank or skipped snapshots.
    const std::string control = in_input_directory("fort.25");
    {
        int status = 0;
        global::openFileForRead(control_unit, control, status);
        if (status == 1) io::units::file_error("Cannot open the ice concentration control file", control, "file not found");
        if (status != 0) io::units::file_error("Cannot open the ice concentration control file", control, "it cannot be read");
    }
    io::TextReader& in = io::units::reader(control_unit);
    int blanks = 0;
    read_control_value(in, control, numsets);
    read_control_value(in, control, blanks);
    if (numsets != 1 && numsets != 2) {
        global::allmessage(global::ERROR, "Line 1 of " + control + " gives " + std::to_string(numsets) +
                                              " ice grids; there must be 1 or 2.");
        static const io::Format sets("(//,1X,' NUMBER OF SETS WAS SPECIFIED'//       'INCORRECTLY IN UNIT22.'/       "
                                     "' IT MUST BE ETEHR OF 1 or 2'/       ' EXECUTION WILL BE TERMINATED.'//)");
        to_screen_and_log(io::format(sets));
        throw hyloma::ProgramStop{hyloma::exit_fatal};
    }
    numblanksnaps = blanks > 0 ? blanks : 0;
    numskipsnaps = blanks < 0 ? static_cast<int>(-static_cast<std::int64_t>(blanks)) : 0;
    io::units::close(control_unit);

    // 3.-4. The grid files and their dates; the region's dates decide
    // when it serves.
    std::int64_t basin_start = 0, basin_end = 0;
    read_header(basin_unit, in_input_directory("fort.225"), "basin", basin_start, basin_end);
    if (numsets == 2) read_header(region_unit, in_input_directory("fort.227"), "region", region_start, region_end);

    // 5. Every mapping built at its grid's first snapshot; the skipped
    // snapshots read and dropped.
    isnapb = 0;
    isnapr = 0;
    updateb = true;
    updater = true;
    cntsnaps = 0;
    for (int k = 1; k <= numskipsnaps; ++k) ncice1_get(CICE, NP);
}

void ncice1_get(hyloma::Array1<double>& CICE, int NP) {
    global::ScopedSource source("ncice1_get");

    // 1. The blank snapshots that open the record leave the files alone.
    ++cntsnaps;
    if (cntsnaps <= numblanksnaps) {
        for (int n = 1; n <= NP; ++n) CICE(n) = 0.0;
        if (global::NSCREEN > 0) {
            static const io::Format blank("(/,1X,'INSERTING A BLANK ICE SNAP, COUNT=',i4)");
            to_screen_and_log(io::format(blank, cntsnaps));
        }
        return;
    }

    // 2.-3. The basin snapshot: its grid line, the mapping when the grid is
    // new or has changed, its values.
    const std::string& basin_file = io::units::path(basin_unit);
    ++isnapb;
    owiwind::GridLine line;
    if (!read_grid_line(basin_unit, basin_file, line)) return ran_out(CICE, NP);
    if (isnapb > 1) updateb = !line.same_grid(basin_grid);
    iCYMDHB = static_cast<std::int32_t>(line.date);
    iMinB = line.minute;
    last_line = line;
    if (updateb) ncice1_interp_basin(NP);
    read_values(basin_unit, basin_file, ciceb);

    // 4. The region snapshot, while the basin's date lies within the
    // region file's; it must be of the basin's date and minute.
    regionexists = false;
    if (numsets == 2 && region_in_frame()) {
        const std::string& region_file = io::units::path(region_unit);
        regionexists = true;
        ++isnapr;
        if (!read_grid_line(region_unit, region_file, line)) return ran_out(CICE, NP);
        if (isnapr > 1) updater = !line.same_grid(region_grid);
        iCYMDHR = static_cast<std::int32_t>(line.date);
        iMinR = line.minute;
        if (iCYMDHR != iCYMDHB || iMinR != iMinB) {
            to_screen_and_log(io::list_line("SNAPSHOTS NOT SYNCRONIZED"));
            to_screen_and_log(io::list_line(" iCYMDHB=", iCYMDHB, " iMinB=", iMinB));
            to_screen_and_log(io::list_line(" iCYMDHR=", iCYMDHR, " iMinR=", iMinR));
            to_screen_and_log(io::list_line("EXECUTION WILL BE TERMINATED"));
            throw hyloma::ProgramStop{hyloma::exit_fatal};
        }
        last_line = line;
        if (updater) ncice1_interp_region(NP);
        read_values(region_unit, region_file, cicer);
    }

    // 5. The progress line.
    if (global::NSCREEN > 0) {
        static const io::Format both("(/,1X,'PROCESSING BASIN&REGION-SCALE DATA',i12,' ',i2)");
        static const io::Format basin("(/,1X,'PROCESSING BASIN-SCALE ICE DATA',i12,' ',i2)");
        to_screen_and_log(io::format(regionexists ? both : basin, iCYMDHB, iMinB));
    }

    // 6. The concentration at every node: the region where it covers the
    // node, else the basin, else none.
    for (int n = 1; n <= NP; ++n) {
        if (regionexists && swpointsr(n, 1) > 0) CICE(n) = at_node(cicer, swpointsr, wr, n);
        else if (swpointsb(n, 1) > 0) CICE(n) = at_node(ciceb, swpointsb, wb, n);
        else CICE(n) = 0.0;
    }
}

}  // namespace owi_ice
