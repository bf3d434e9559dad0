// The gridded wind and pressure reader: start-up from the control file, one
// snapshot of every domain per call, the node mapping of each domain's grid
// and the storm-eye search (module owiwind, owiwind.hpp). The grid lines,
// value blocks and bilinear node weights are those of owiwind/grid_file.hpp.
//
// A node takes the value of the highest-numbered active domain whose grid
// holds it.
#include "owiwind/owiwind.hpp"
#include "owiwind/grid_file.hpp"

#include <cmath>
#include <cstdlib>

#include "global/global.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"

namespace owiwind {

void Domains::create(int n) {
    if (created_) hyloma::detail::already_allocated("owi");
    created_ = true;
    hyloma::detail::register_holder("owi", this, &release_owner);
    domains_.resize(static_cast<std::size_t>(n));
}

void Domains::release() {
    if (!created_) return;
    domains_.clear();
    created_ = false;
    hyloma::detail::forget_array(this);
}

namespace {

constexpr int control_unit = 22;
const std::string control_name = "fort.22";

// A pressure in mb as metres of water.
double mb_to_water(double mb) { return mb * 100.0 / (1000.0 * global::g); }

std::string in_input_directory(const std::string& name) {
    std::string path = global::path_in(sizes::GBLINPUTDIR, name);
    if (path.size() > 1024) path.resize(1024);
    return path;
}

// A step text followed by the domain number.
std::string step_text(const char* text, int k) {
    static const io::Format f("(A,I0)");
    return io::format(f, text, k);
}

// The line, file and value of an unreadable field, ahead of the module's
// failure line.
void report_bad_field(const std::string& file, long line, std::string_view field) {
    global::allmessage(global::ERROR, "At line " + std::to_string(line) + " of file " + file + ": cannot read '" +
                                          std::string(field) + "' as a number.");
}

// The line, file and value of a value that is not a finite number.
void report_not_finite(const std::string& file, long line, std::string_view field) {
    global::allmessage(global::ERROR, "At line " + std::to_string(line) + " of file " + file + ": the value '" +
                                          global::trimmed(field.substr(std::min(field.find_first_not_of(' '), field.size()))) +
                                          "' is not a finite number.");
}

// A stop without a failure line of its own: only the termination line.
[[noreturn]] void stop_run() {
    check_owi_err(1, "", "", 0, hyloma::exit_fatal);
    throw hyloma::ProgramStop{hyloma::exit_fatal};  // not reached: check_owi_err stops
}

// One value from its own line of the control file; a fault stops the run
// with the step's what text.
template <class T>
void read_control_value(io::TextReader& in, T& value, const char* what) {
    const io::ReadResult r = io::try_read_values(in, value);
    if (r.status == io::read_ok) return;
    if (r.status == io::read_end_of_file) global::allmessage(global::ERROR, "Unexpectedly reached end-of-file.");
    else global::allmessage(global::ERROR, io::read_error_text(control_name, r));
    check_owi_err(2, what, control_name, control_unit);
}

enum class Read { ok, end_of_file };

// The grid line of a snapshot, its sizes checked before they are used.
Read read_grid_line(const std::string& file, int unit, const std::string& what, GridLine& g) {
    io::TextReader& in = io::units::reader(unit);
    GridFault fault;
    switch (owiwind::read_grid_line(in, g, fault)) {
    case GridRead::ok: return Read::ok;
    case GridRead::end_of_file: return Read::end_of_file;
    case GridRead::bad_field:
        report_bad_field(file, fault.line, fault.text);
        check_owi_err(2, what, file, unit);
        break;
    case GridRead::bad_size:
        global::allmessage(global::ERROR, "At line " + std::to_string(fault.line) + " of file " + file +
                                              ": a grid of " + std::to_string(g.rows) + " rows and " +
                                              std::to_string(g.columns) +
                                              " columns; both must be positive and their product below 2^31.");
        check_owi_err(1, what, file, unit, hyloma::exit_fatal);
        break;
    case GridRead::not_finite:
        report_not_finite(file, fault.line, fault.text);
        check_owi_err(1, what, file, unit, hyloma::exit_fatal);
        break;
    }
    return Read::ok;
}

// A block of values into the grid in storage order.
Read read_block(const std::string& file, int unit, const std::string& what, hyloma::Array2<double>& grid) {
    GridFault fault;
    switch (owiwind::read_block(io::units::reader(unit), grid, fault)) {
    case GridRead::end_of_file: return Read::end_of_file;
    case GridRead::bad_field:
    case GridRead::bad_size:
        report_bad_field(file, fault.line, fault.text);
        check_owi_err(2, what, file, unit);
        break;
    case GridRead::not_finite:
        report_not_finite(file, fault.line, fault.text);
        check_owi_err(1, what, file, unit, hyloma::exit_fatal);
        break;
    case GridRead::ok: break;
    }
    return Read::ok;
}

bool same_grid(const Oceanweather& d, const GridLine& g) {
    return d.rows == g.rows && d.columns == g.columns && d.dlon == g.dlon && d.dlat == g.dlat &&
           d.corner_lat == g.corner_lat && d.corner_lon == g.corner_lon;
}

// Whether domain 1's date lies outside the time frame of domain k.
bool out_of_frame(int k) {
    const std::int64_t date1 = owi(1).date;
    const Oceanweather& d = owi(k);
    return date1 < d.start_date || date1 > d.end_date || (date1 == d.end_date && d.minute != 0);
}

// The next snapshot of one domain: both grid lines, the mapping when the
// grid is new or has changed, then the pressure, u and v blocks.
void owi_readNextSnap(int k, double PRBCKGRND) {
    global::ScopedSource source("owi_readNextSnap");
    Oceanweather& d = owi(k);
    d.active = false;
    // The domain's files end: it is exhausted, and the snapshot counts.
    auto exhausted = [&](const std::string& file) {
        owi_setEndOfFileBlankSnap(file, PRBCKGRND, k);
        ++d.snapshots;
    };

    // Both grid lines, which must agree.
    GridLine pg, wg;
    std::string what = step_text("read grid specifications/date in Oceanweather pressure file, domain ", k);
    if (read_grid_line(d.pressure_file, d.pressure_unit, what, pg) == Read::end_of_file) return exhausted(d.pressure_file);
    if (k == 1) {
        static const io::Format several("(\"Processing Oceanweather wind data for domain \",I0,\" through \",I0,\" "
                                        "for time stamp \",I12,\" \",I2)");
        static const io::Format single("(\"Processing Oceanweather wind data for time stamp \",I12,\" \",I2)");
        global::allmessage(global::INFO, numSets > 1 ? io::format(several, 1, numSets, pg.date, pg.minute)
                                                     : io::format(single, pg.date, pg.minute));
    }
    what = step_text("read grid specifications/date in Oceanweather wind file, domain ", k);
    if (read_grid_line(d.wind_file, d.wind_unit, what, wg) == Read::end_of_file) return exhausted(d.wind_file);
    if (!(pg == wg)) {
        global::allmessage(global::ERROR, "Grid specifications/date in OWI win and pre files must match.");
        stop_run();
    }

    // From the third snapshot on the mapping is rebuilt only when the grid
    // has changed; the first two always rebuild it.
    if (d.snapshots > 1) {
        if (!same_grid(d, pg)) {
            static const io::Format changed("(A,I0,A)");
            global::logmessage(global::INFO, io::format(changed, "Oceanweather domain ", k, " has changed."));
            d.remap = true;
        } else {
            d.remap = false;
        }
    }
    d.date = pg.date;
    d.minute = pg.minute;
    if (d.remap) {
        d.rows = pg.rows;
        d.columns = pg.columns;
        d.dlon = pg.dlon;
        d.dlat = pg.dlat;
        d.corner_lat = pg.corner_lat;
        d.corner_lon = pg.corner_lon;
        global::logmessage(global::INFO, step_text("Updating grid coordinate mapping coefficients, domain ", k));
        nws12interp(k);
    }

    // The value blocks.
    what = step_text("reading atmospheric pressure snapshot, domain ", k);
    if (read_block(d.pressure_file, d.pressure_unit, what, d.p) == Read::end_of_file) return exhausted(d.pressure_file);
    what = step_text("reading wind u-velocity snapshot, domain ", k);
    if (read_block(d.wind_file, d.wind_unit, what, d.u) == Read::end_of_file) return exhausted(d.wind_file);
    what = step_text("reading wind v-velocity snapshot, domain ", k);
    if (read_block(d.wind_file, d.wind_unit, what, d.v) == Read::end_of_file) return exhausted(d.wind_file);
    d.active = true;
    ++d.snapshots;
}

// The active domains at the nodes, the highest-numbered covering domain
// winning; nodes that none covers get no wind and the background pressure.
void owi_interpolateToMesh(hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN,
                           int NP, double PRBCKGRND) {
    global::ScopedSource source("owi_interpolateToMesh");
    const double background = mb_to_water(PRBCKGRND);
    for (int n = 1; n <= NP; ++n) {
        int k = numSets;
        while (k >= 1 && !(owi(k).active && owi(k).cells(n, 1) > 0)) --k;
        if (k == 0) {
            WVNX(n) = 0.0;
            WVNY(n) = 0.0;
            PRN(n) = background;
            continue;
        }
        const Oceanweather& d = owi(k);
        const int i = d.cells(n, 1), j = d.cells(n, 2);
        const double w1 = d.weights(n, 1), w2 = d.weights(n, 2), w3 = d.weights(n, 3), w4 = d.weights(n, 4);
        auto at_node = [&](const hyloma::Array2<double>& g) {
            return w1 * g(i, j) + w2 * g(i + 1, j) + w3 * g(i + 1, j + 1) + w4 * g(i, j + 1);
        };
        PRN(n) = mb_to_water(at_node(d.p));
        WVNX(n) = at_node(d.u) * windmultiplier;
        WVNY(n) = at_node(d.v) * windmultiplier;
    }
}

void owi_deallocate(Oceanweather& d) {
    global::ScopedSource source("owi_deallocate");
    hyloma::deallocate(d.p);
    hyloma::deallocate(d.u);
    hyloma::deallocate(d.v);
}

void owi_allocate(Oceanweather& d) {
    global::ScopedSource source("owi_allocate");
    if (d.p.allocated() && d.p.size(1) == d.columns && d.p.size(2) == d.rows) return;
    if (d.p.allocated()) owi_deallocate(d);
    hyloma::allocate(d.p, "p", d.columns, d.rows, 0.0);
    hyloma::allocate(d.u, "u", d.columns, d.rows, 0.0);
    hyloma::allocate(d.v, "v", d.columns, d.rows, 0.0);
}

}  // namespace

void check_owi_err(int status, const std::string& what, const std::string& file, int unit, int exit_status) {
    if (status == 0) return;
    const std::string_view w = global::trim_trailing_blanks(what);
    if (!w.empty()) {
        static const io::Format failed("(\"Failed to '\",A,\"' from '\",A,         \"' (unit number \",I3,\").\")");
        global::allmessage(global::ERROR, io::format(failed, w, global::trim_trailing_blanks(file), unit));
    }
    global::allmessage(global::ERROR, "HYLOMA execution terminated.");
    throw hyloma::ProgramStop{exit_status};
}

void readHeader(const std::string& file, int unit, std::int64_t& start, std::int64_t& end) {
    int status = 0;
    global::openFileForRead(unit, file, status);
    check_owi_err(status, "opening Oceanweather file", file, unit);
    io::TextReader& in = io::units::reader(unit);
    std::string_view line;
    if (!in.next_line(line)) {
        global::allmessage(global::ERROR, "Unexpectedly reached end-of-file.");
        check_owi_err(-1, "Error reading Oceanweather file", file, unit);
    }
    std::string header(line.substr(0, 80));
    header.resize(80, ' ');
    static const io::Format date_field("(I10)");
    static const io::Format logged("(\"'\",A,\"' in  '\",A,\"' is '\",I10,\"'.\")");
    auto read_date = [&](std::size_t column, const char* what, std::int64_t& date) {
        const std::string_view field = std::string_view(header).substr(column - 1, 10);
        if (io::read_format(date_field, field, {&date}) != 0) {
            report_bad_field(file, in.line_number(), field);
            check_owi_err(2, "Error reading Oceanweather file", file, unit);
        }
        global::allmessage(global::INFO, io::format(logged, what, global::trim_trailing_blanks(file), date));
    };
    read_date(56, "reading Oceanweather start date", start);
    read_date(71, "reading Oceanweather end date", end);
}

void owi_setEndOfFileBlankSnap(const std::string& file, double PRBCKGRND, int domain) {
    static const io::Format reached("(\"End-of-file reached while reading '\",A,      \"'. Wind speeds set to zero "
                                    "and the pressure field\",      \" to its background value.\")");
    global::allmessage(global::WARNING, io::format(reached, global::trim_trailing_blanks(file)));
    Oceanweather& d = owi(domain);
    if (!d.end_of_file) {
        static const io::Format ended("(A,I0,A)");
        global::allmessage(global::WARNING, io::format(ended, "Oceanweather domain ", domain,
                                                       " has no more snapshots and no longer contributes."));
    }
    if (d.u.allocated()) d.u.fill(0.0);
    if (d.v.allocated()) d.v.fill(0.0);
    if (d.p.allocated()) d.p.fill(PRBCKGRND);
    d.active = false;
    d.end_of_file = true;
}

void nws12interp(int k) {
    global::ScopedSource source("nws12interp");
    // The notice of the remap, straight to the log file.
    io::units::write_line(16, "");
    io::units::write_line(16, step_text("WIND MAPPING UPDATED FOR REGION ", k));
    io::units::write_line(16, "");
    io::units::flush(16);

    Oceanweather& d = owi(k);
    owi_allocate(d);
    GridLine g;
    g.rows = d.rows;
    g.columns = d.columns;
    g.dlon = d.dlon;
    g.dlat = d.dlat;
    g.corner_lat = d.corner_lat;
    g.corner_lon = d.corner_lon;
    warn_when_no_wet_node(map_nodes_to_grid(g, mesh::NP, d.cells, d.weights), d.pressure_file);
}

void nws12init(hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN, int NP,
               double PRBCKGRND) {
    global::ScopedSource source("nws12init");

    // 1. The control file.
    int status = 0;
    global::openFileForRead(control_unit, in_input_directory(control_name), status);
    check_owi_err(status, "open", control_name, control_unit);
    io::TextReader& in = io::units::reader(control_unit);

    // 2. The number of domains, the blank or skipped snapshots, the wind
    // multiplier.
    int sets = 0, blanks = 0;
    read_control_value(in, sets, "reading number of wind sets");
    if (sets == 0) check_owi_err(1, "number of wind sets must not be zero", control_name, control_unit, hyloma::exit_fatal);
    read_control_value(in, blanks, "reading number of blank snaps");
    numblanksnaps = blanks > 0 ? blanks : 0;
    numskipsnaps = blanks < 0 ? static_cast<int>(-static_cast<std::int64_t>(blanks)) : 0;
    read_control_value(in, windmultiplier, "reading wind multiplier");

    // 3.-4. The files of each domain: a list after line 3, or the default
    // names for up to three domains. The list is read before the domains
    // are created, so a count beyond the lines of the file ends at the read.
    std::vector<Oceanweather> named;
    {
        global::ScopedSource step("owi_setFilenames");
        if (sets < 0) {
            global::ScopedSource list("owi_setDynamicFilenames");
            for (std::int64_t k = 1; k <= -static_cast<std::int64_t>(sets); ++k) {
                std::string pressure, wind;
                io::read_values(in, pressure, wind);
                Oceanweather& d = named.emplace_back();
                d.pressure_file = in_input_directory(pressure);
                d.wind_file = in_input_directory(wind);
                d.pressure_unit = 500 + static_cast<int>(k);
                d.wind_unit = 600 + static_cast<int>(k);
            }
        } else if (sets <= 3) {
            global::ScopedSource defaults("owi_setDefaultFilenames");
            struct Pair {
                const char* pressure;
                int pressure_unit;
                const char* wind;
                int wind_unit;
            };
            static const Pair table[3] = {{"fort.221", 221, "fort.222", 222},
                                          {"fort.223", 223, "fort.224", 224},
                                          {"fort.217", 217, "fort.218", 218}};
            for (int k = 0; k < sets; ++k) {
                Oceanweather& d = named.emplace_back();
                d.pressure_file = in_input_directory(table[k].pressure);
                d.wind_file = in_input_directory(table[k].wind);
                d.pressure_unit = table[k].pressure_unit;
                d.wind_unit = table[k].wind_unit;
            }
        } else {
            check_owi_err(1, "owi file list must be used for numSets>3. Use negative numSets to read a file list.",
                          control_name, control_unit, hyloma::exit_fatal);
        }
    }
    io::units::close(control_unit);
    numSets = static_cast<int>(named.size());
    owi.create(numSets);
    for (int k = 1; k <= numSets; ++k) {
        Oceanweather& d = owi(k);
        const Oceanweather& n = named[static_cast<std::size_t>(k - 1)];
        d.pressure_file = n.pressure_file;
        d.wind_file = n.wind_file;
        d.pressure_unit = n.pressure_unit;
        d.wind_unit = n.wind_unit;
    }

    // 5. Flags clear; the eye is searched in the first domains only.
    if (npowellsearchdomains < 1 || npowellsearchdomains > numSets) npowellsearchdomains = numSets;

    // 6.-7. The headers of every domain's files, whose dates must agree;
    // then the node mapping's storage.
    {
        global::ScopedSource step("owi_initializeFileHeaders");
        for (int k = 1; k <= numSets; ++k) {
            Oceanweather& d = owi(k);
            std::int64_t pstart = 0, pend = 0, wstart = 0, wend = 0;
            readHeader(d.pressure_file, d.pressure_unit, pstart, pend);
            readHeader(d.wind_file, d.wind_unit, wstart, wend);
            if (pstart != wstart || pend != wend) {
                global::allmessage(global::ERROR, "Wind and pressure dates do not match.");
                stop_run();
            }
            d.start_date = pstart;
            d.end_date = pend;
            if (d.start_date != owi(1).start_date) {
                global::allmessage(global::ERROR, "Wind domains have different time frames");
                stop_run();
            }
            d.snapshots = 0;
            d.remap = true;
        }
    }
    {
        global::ScopedSource step("owi_initializeFileHeaders");
        for (int k = 1; k <= numSets; ++k) {
            hyloma::allocate(owi(k).cells, "cells", NP, 2, 0);
            hyloma::allocate(owi(k).weights, "weights", NP, 4, 0.0);
        }
    }

    // 8. The snapshots to be skipped, counted as calls.
    cntsnaps = 0;
    {
        global::ScopedSource step("owi_skipSnaps");
        static const io::Format skipping("(\"Skipping snap '\",I6,\"' in OWI wind data.\")");
        for (int k = 1; k <= numskipsnaps; ++k) {
            global::logmessage(global::DEBUG, io::format(skipping, k));
            nws12get(WVNX, WVNY, PRN, NP, PRBCKGRND);
        }
    }
}

void nws12get(hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN, int NP,
              double PRBCKGRND) {
    global::ScopedSource source("nws12get");

    // The blank snapshots that open the record leave the files alone.
    ++cntsnaps;
    if (cntsnaps <= numblanksnaps) {
        const double background = mb_to_water(PRBCKGRND);
        for (int n = 1; n <= NP; ++n) {
            WVNX(n) = 0.0;
            WVNY(n) = 0.0;
            PRN(n) = background;
        }
        static const io::Format blank("('INSERTING A BLANK WIND SNAP, COUNT=',i4)");
        global::allmessage(global::INFO, io::format(blank, cntsnaps));
        return;
    }

    // One snapshot of every domain within domain 1's time frame; an
    // exhausted domain repeats its warning.
    for (int k = 1; k <= numSets; ++k) {
        Oceanweather& d = owi(k);
        if (k > 1 && out_of_frame(k)) {
            d.active = false;
            continue;
        }
        if (d.end_of_file) {
            owi_setEndOfFileBlankSnap(d.pressure_file, PRBCKGRND, k);
            continue;
        }
        owi_readNextSnap(k, PRBCKGRND);
    }

    owi_interpolateToMesh(WVNX, WVNY, PRN, NP, PRBCKGRND);
}

void findStormCenter(std::array<double, 3>& EYELAT, std::array<double, 3>& EYELON, bool& FOUNDEYE) {
    // The lowest pressure below 1000 mb of the searched active domains, the
    // first of equal minima winning.
    int best_domain = 0, best_i = 0, best_j = 0;
    double best = 0.0;
    for (int k = 1; k <= npowellsearchdomains && k <= numSets; ++k) {
        const Oceanweather& d = owi(k);
        if (!d.active) continue;
        int mi = 1, mj = 1;
        double lowest = d.p(1, 1);
        for (int j = 1; j <= d.p.size(2); ++j)
            for (int i = 1; i <= d.p.size(1); ++i)
                if (d.p(i, j) < lowest) {
                    lowest = d.p(i, j);
                    mi = i;
                    mj = j;
                }
        if (lowest < 1000.0 && (best_domain == 0 || lowest < best)) {
            best = lowest;
            best_domain = k;
            best_i = mi;
            best_j = mj;
        }
    }

    // No eye without a candidate or on the edge of its grid.
    if (best_domain == 0) {
        FOUNDEYE = false;
        return;
    }
    const Oceanweather& d = owi(best_domain);
    if (best_j == 1 || best_j == d.p.size(2) || best_i == 1 || best_i == d.p.size(1)) {
        FOUNDEYE = false;
        return;
    }
    FOUNDEYE = true;
    const double eye_lat = d.corner_lat + (best_j - 1) * d.dlat;
    const double eye_lon = d.corner_lon + (best_i - 1) * d.dlon;
    if (eye_lat != EYELAT[2] || eye_lon != EYELON[2]) {
        EYELAT[0] = EYELAT[1];
        EYELAT[1] = EYELAT[2];
        EYELAT[2] = eye_lat;
        EYELON[0] = EYELON[1];
        EYELON[1] = EYELON[2];
        EYELON[2] = eye_lon;
    }
}

}  // namespace owiwind
