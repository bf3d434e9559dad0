// GFDL point-file wind input (NWS 16 and -16): the control file, the choice
// of the file in effect at a time, and the interpolation of one point file
// to the mesh nodes.
//
// At a node, the six points nearest to it (fewer when the file has fewer)
// give the wind and pressure by inverse-distance-cubed weights,
//
//     u = sum(w_k u_k) / sum(w_k),   w_k = 1 / d_k^3,
//
// counting only points within the distance limit D; a point within 1e-6 m
// of the node gives its values outright. A node with no point within D
// gets no wind and the background pressure. Pressure is read in millibar
// and kept as metres of water.
#include "wind/gfdl.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "KDTREE2/kdtree2.hpp"
#include "global/global.hpp"
#include "global/input_files.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "wind/forcing_blocks.hpp"
#include "wind/wind.hpp"

namespace wind {

namespace {

// The unit on which each point file is read.
constexpr int gfdl_unit = 287;
// The number of nearest points that count at a node.
constexpr int nearest_points = 6;
// A point this close to a node (m) is the node's value.
constexpr double on_point = 1.0e-6;
// The points of the westernmost column lie within this of the smallest x.
constexpr double same_column = 1.0e-6;
// The loader uses this much of a file name.
constexpr std::size_t name_length = 240;

// The points of the file being loaded, kept between loads so that a load
// reuses their storage: projected position (x, y pairs), wind and pressure.
std::vector<double> point_xy, point_u, point_v, point_p;

using global::trimmed;

std::string e15(double value) {
    static const io::Format f("(E15.8)");
    return io::format(f, value);
}

// A line of the control file that cannot be read: the read-error report
// and the end of the run.
[[noreturn]] void control_read_failure(const io::TextReader& in, int line, const io::ReadResult& r) {
    using global::allmessage;
    if (r.status == io::read_end_of_file) allmessage(global::ERROR, "Unexpectedly reached end-of-file.");
    allmessage(global::ERROR, "I/O error during file access.");
    if (r.status > 0) allmessage(global::ERROR, io::read_error_text(in.name(), r));
    allmessage(global::INFO, "Check the fort.16 file for more information.");
    if (global::NABOUT > 0)
        allmessage(global::INFO, "Reducing the value of NABOUT to 0 will maximize the information written to the "
                                 "fort.16 file, which may aid in troubleshooting this issue.");
    allmessage(global::ERROR, "Could not read line " + std::to_string(line) + " of fort.22.");
    static const io::Format flag("(A,i0,A)");
    allmessage(global::ERROR, io::format(flag, "The value of the i/o error flag was ", r.status < 0 ? -1 : r.status, "."));
    windTerminate(hyloma::exit_io);
}

void check_read(const io::TextReader& in, int line, const io::ReadResult& r) {
    if (r.status != io::read_ok) control_read_failure(in, line, r);
}

// The index i of the listed file in effect at time t: time(i) <= t <
// time(i + 1), or the last file at exactly its own time; 0 outside the
// span of the file times.
int file_in_effect(double t, int n) {
    for (int i = 1; i <= n - 1; ++i)
        if (gfdl_files(i).time <= t && t < gfdl_files(i + 1).time) return i;
    if (n >= 1 && t == gfdl_files(n).time) return n;
    return 0;
}

// No file covers time t: the warning of the side it lies on.
void warn_outside_files(double t, int n) {
    static const io::Format f("(A,E15.8,A,E15.8,A)");
    if (gfdl_files(1).time > t) {
        global::scratchmessage = io::format(f, "The current HYLOMA time ", t / 86400.0,
                                            " (days) is earlier than the first GFDL Met file time: ",
                                            gfdl_files(1).time / 86400.0, " (days). Inserting a blank wind snap.");
        global::logmessage(global::WARNING, global::scratchmessage);
    } else if (t > gfdl_files(n).time) {
        global::scratchmessage = io::format(f, "The current HYLOMA time ", t / 86400.0,
                                            " (days) is later than the last GFDL Met file time: ",
                                            gfdl_files(n).time / 86400.0, " (days). Inserting a blank wind snap.");
        global::logmessage(global::WARNING, global::scratchmessage);
    }
}

void load(int i, hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN) {
    const Gfdl_data_t& f = gfdl_files(i);
    get_gfdl(mesh::NP, WVNX, WVNY, PRN, mesh::X, mesh::Y, f.file_name, mesh::slam0, mesh::sfea0, f.max_extrap_dist);
}

// A field of a point file that cannot be read ends the run as a read error,
// naming the file, the line and the columns.
[[noreturn]] void bad_point_field(const io::TextReader& in, std::string_view record, int field, int width) {
    io::ReadResult r;
    r.status = io::read_bad_value;
    r.line = in.line_number();
    const std::size_t first = static_cast<std::size_t>((field - 1) * width);
    r.value = first < record.size() ? std::string(record.substr(first, static_cast<std::size_t>(width))) : "";
    r.what = "cannot read '" + r.value + "' in columns " + std::to_string(first + 1) + "-" +
             std::to_string(first + static_cast<std::size_t>(width)) + " as a number";
    io::report_read_error(in, r);
}

[[noreturn]] void point_file_ended(const io::TextReader& in) {
    io::ReadResult r;
    r.status = io::read_end_of_file;
    r.line = in.line_number();
    r.what = "end of file";
    io::report_read_error(in, r);
}

// The next line of a point file through its format; an end of file or a
// field that cannot be read ends the run.
void read_point_record(io::TextReader& in, const io::Format& f, std::initializer_list<io::Target> targets,
                       int width) {
    std::string_view record;
    if (!in.next_line(record)) point_file_ended(in);
    const int bad = io::read_format(f, record, targets);
    if (bad != 0) bad_point_field(in, record, bad, width);
}

}  // namespace

void gfdl_init(double t) {
    global::ScopedSource source("gfdl_init");

    // 1. The control file of the global output directory.
    const std::string path = global::path_in(sizes::GLOBALDIR, "fort.22");
    int status = 0;
    global::openFileForRead(metunit, path, status);
    if (status > 0) windTerminate(hyloma::exit_io);
    io::TextReader& in = io::units::reader(metunit);

    // 2. Every line after the first three lists a file, a blank one too.
    std::string_view line;
    for (int k = 1; k <= 3; ++k) {
        if (!in.next_line(line)) {
            io::ReadResult r;
            r.status = io::read_end_of_file;
            r.line = in.line_number();
            control_read_failure(in, k, r);
        }
    }
    int n = 0;
    while (in.next_line(line)) ++n;
    numfiles = n;

    // 3. The file list, kept for the run.
    hyloma::allocate(gfdl_files, "gfdl_files", 1, n, Gfdl_data_t{});
    in.rewind();

    // 4.-6. The comment, the wind multiplier and the distance limit.
    check_read(in, 1, io::try_read_text(in, 1024, metComment));
    global::logmessage(global::ECHO, "metComment: " + trimmed(metComment));
    check_read(in, 2, io::try_read_values(in, gfdl_windmultiplier));
    global::logmessage(global::ECHO, "WindMultiplier=" + e15(gfdl_windmultiplier));
    check_read(in, 3, io::try_read_values(in, gfdl_max_extrap_dist));
    global::logmessage(global::ECHO, "GFDL Maximum Extrapolation Distance=" + e15(gfdl_max_extrap_dist));
    // The multiplier is read and not applied, as files written for this
    // input expect; say so when it would have changed the winds.
    if (gfdl_windmultiplier != 1.0)
        global::allmessage(global::WARNING, "The GFDL wind multiplier" + e15(gfdl_windmultiplier) +
                                                " is not applied: the winds are used as the files give them.");

    // 7. Time, ramp and name of each file.
    for (int i = 1; i <= n; ++i) {
        Gfdl_data_t& f = gfdl_files(i);
        check_read(in, 3 + i, io::try_read_values(in, f.time, f.ramp, f.file_name));
        f.max_extrap_dist = gfdl_max_extrap_dist;
        f.numfiles = numfiles;
        global::logmessage(global::ECHO, "time=" + e15(f.time) + " ramp=" + e15(f.ramp) +
                                             " file_name=" + trimmed(f.file_name));
        if (f.ramp != 1.0)
            global::allmessage(global::WARNING, "The ramp" + e15(f.ramp) + " of the GFDL Met file " +
                                                    trimmed(f.file_name) +
                                                    " is not applied: the met ramp of the run applies.");
    }

    // 8. The list is read.
    io::units::close(metunit);
    global::allmessage(global::INFO, "There were " + std::to_string(n) + " GFDL Met files specified.");

    // 9.-11. Two files at least, increasing times, every file present.
    if (n < 2) {
        global::allmessage(global::ERROR, "Only one GFDL Met file was specified.");
        global::allmessage(global::ERROR, "HYLOMA requires at least two GFDL Met files for interpolation.");
        windTerminate();
    }
    for (int i = 1; i <= n - 1; ++i) {
        if (gfdl_files(i).time >= gfdl_files(i + 1).time) {
            global::allmessage(global::ERROR, "Cycle time " + std::to_string(i) + " must be less cycle time " +
                                                  std::to_string(i + 1) + ".");
            windTerminate();
        }
    }
    for (int i = 1; i <= n; ++i) {
        const std::string name = trimmed(gfdl_files(i).file_name);
        std::error_code ec;
        if (!std::filesystem::exists(name, ec)) {
            global::allmessage(global::ERROR, "The GFDL Met file " + name + " was not found.");
            windTerminate(hyloma::exit_io);
        }
        gfdl_files(i).flag = false;
    }
    global::allmessage(global::INFO, "All specified GFDL Met Files were found.");

    // 12. Hours to seconds; the files of a hot start with negative NWS count
    //     from the hot-start time.
    const bool from_hot_start = global::NWS < 0 && global::IHOT != 0;
    for (int i = 1; i <= n; ++i) {
        gfdl_files(i).flag = false;
        gfdl_files(i).time = gfdl_files(i).time * 3600.0;
        if (from_hot_start) gfdl_files(i).time = gfdl_files(i).time + t;
    }

    // 13. The pair of files around t into levels 1 and 2; at the last
    //     file's own time that file is level 1.
    const int i = file_in_effect(t, n);
    if (i >= 1 && i < n) {
        load(i, wvnx1, wvny1, prn1);
        load(i + 1, wvnx2, wvny2, prn2);
        return;
    }
    if (i == n) {
        load(n, wvnx1, wvny1, prn1);
        return;
    }

    // 14. Outside the span of the files: level 1 is a blank snap.
    warn_outside_files(t, n);
    blocks::calm_level(wvnx1, wvny1, prn1);
}

void nws16get(double t, hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN) {
    global::ScopedSource source("nws16get");
    const int n = gfdl_files(1).numfiles;
    const int i = file_in_effect(t, n);
    if (i == 0) {
        warn_outside_files(t, n);
        blocks::calm_level(WVNX, WVNY, PRN);
        return;
    }
    static const io::Format f("(A,E15.8,A,E15.8,A)");
    global::scratchmessage = io::format(f, "At HYLOMA time: ", t / 86400.0,
                                        " (days), ready to read next GFDL Met File with time: ",
                                        gfdl_files(i).time / 86400.0, " (days).");
    global::logmessage(global::INFO, global::scratchmessage);
    load(i, WVNX, WVNY, PRN);
}

void get_gfdl(int NP, hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN,
              const hyloma::Array1<double>& X, const hyloma::Array1<double>& Y, const std::string& name, double lon0,
              double lat0, double maxdist) {
    global::ScopedSource source("get_gfdl");

    // 1. Open the file.
    const std::string file = trimmed(name.substr(0, std::min(name.size(), name_length)));
    global::logmessage(global::INFO, "Loading the GFDL Met file '" + file + "'.");
    int status = 0;
    global::openFileForRead(gfdl_unit, file, status);
    if (status > 0) {
        global::allmessage(global::ERROR, "The GFDL Met file '" + file + "' cannot be opened.");
        windTerminate(hyloma::exit_io);
    }
    io::TextReader& in = io::units::reader(gfdl_unit);

    // 2. The points, projected into the mesh's plane coordinates.
    static const io::Format count_line("(I10)");
    static const io::Format point_line("(9F10.4)");
    std::int32_t count = 0;
    read_point_record(in, count_line, {&count}, 10);
    if (count < 1) {
        global::allmessage(global::ERROR, "Line 1 of the GFDL Met file " + file + " gives " + std::to_string(count) +
                                              " points; a file needs at least one.");
        windTerminate();
    }
    if (count > in.lines_left()) {
        global::allmessage(global::ERROR, "Line 1 of the GFDL Met file " + file + " gives " + std::to_string(count) +
                                              " points, but the file has only " + std::to_string(in.lines_left()) +
                                              " lines after it.");
        windTerminate();
    }
    const auto np = static_cast<std::size_t>(count);
    point_xy.resize(2 * np);
    point_u.resize(np);
    point_v.resize(np);
    point_p.resize(np);
    for (std::size_t k = 0; k < np; ++k) {
        double u = 0.0, v = 0.0, p = 0.0, lon = 0.0, lat = 0.0, unused = 0.0;
        read_point_record(in, point_line, {&u, &v, &unused, &unused, &unused, &p, &lon, &lat, &unused}, 10);
        const auto of_point = [k](const char* what) { return what + (" of point " + std::to_string(k + 1)); };
        hyloma::require_record_value(in, u, [&] { return of_point("x wind"); });
        hyloma::require_record_value(in, v, [&] { return of_point("y wind"); });
        hyloma::require_record_value(in, p, [&] { return of_point("pressure"); });
        hyloma::require_record_value(in, lon, -360.0, 360.0, [&] { return of_point("longitude"); });
        hyloma::require_record_value(in, lat, -90.0, 90.0, [&] { return of_point("latitude"); });
        point_u[k] = u;
        point_v[k] = v;
        point_p[k] = p;
        // The point's longitude in the mesh's convention: within half a turn
        // of the projection centre.
        lon = mesh::longitude_from(lon, lon0 / 0.017453292519943295 - 180.0);
        mesh::cpp(point_xy[2 * k], point_xy[2 * k + 1], lon * 0.017453292519943295, lat * 0.017453292519943295,
                  lon0, lat0);
    }
    io::units::close(gfdl_unit);
    global::logmessage(global::ECHO, "Read " + std::to_string(count) + " GFDL Met Points.");

    // 3. The distance limit: as given, or six times the row spacing of a
    //    regular grid, taken from its westernmost column.
    double D = maxdist;
    if (maxdist == gfdl_derived_distance) {
        double xmin = point_xy[0], ymin = point_xy[1], ymax = point_xy[1];
        for (std::size_t k = 0; k < np; ++k) {
            xmin = std::min(xmin, point_xy[2 * k]);
            ymin = std::min(ymin, point_xy[2 * k + 1]);
            ymax = std::max(ymax, point_xy[2 * k + 1]);
        }
        int m = 0;
        for (std::size_t k = 0; k < np; ++k)
            if (std::fabs(point_xy[2 * k] - xmin) <= same_column) ++m;
        m = std::max(m - 1, 1);
        D = 6.0 * (ymax - ymin) / m;
    }
    static const io::Format distance("(A,E24.16)");
    global::logmessage(global::ECHO, io::format(distance, "Maximum GFDL Interpolation Distance = ", D));

    // 4. The search tree over the points; a file of fewer than six points
    //    gives each node all of them.
    auto tree = kdtree2_module::kdtree2_create(point_xy.data(), 2, count, std::nullopt, true, true);
    const int nn = std::min(nearest_points, count);
    kdtree2_module::Kdtree2_result found[nearest_points];
    const std::span<kdtree2_module::Kdtree2_result> results(found, static_cast<std::size_t>(nn));

    // 5.-6. Each node from its nearest points.
    const double background = 101300.0 / (1000.0 * global::g);
    for (int j = 1; j <= NP; ++j) {
        const double q[2] = {X(j), Y(j)};
        kdtree2_module::kdtree2_n_nearest(*tree, q, nn, results);
        double wsum = 0.0, usum = 0.0, vsum = 0.0, psum = 0.0;
        bool taken = false;
        for (int k = 0; k < nn; ++k) {
            const double d = std::sqrt(found[k].dis);
            const auto idx = static_cast<std::size_t>(found[k].idx - 1);
            if (d <= on_point) {
                wsum = 1.0;
                usum = point_u[idx];
                vsum = point_v[idx];
                psum = point_p[idx];
                taken = true;
                break;
            }
            if (d <= D) {
                const double w = 1.0 / (d * d * d);
                wsum += w;
                usum += w * point_u[idx];
                vsum += w * point_v[idx];
                psum += w * point_p[idx];
                taken = true;
            }
        }
        if (!taken || wsum == 0.0) {
            WVNX(j) = 0.0;
            WVNY(j) = 0.0;
            PRN(j) = background;
        } else {
            WVNX(j) = usum / wsum;
            WVNY(j) = vsum / wsum;
            PRN(j) = (psum / wsum) * 100.0 / (1000.0 * global::g);
        }
    }

    // 7. The tree belongs to this file only.
    kdtree2_module::kdtree2_destroy(tree);
}

void gfdl_start_levels(double first_time) {
    wtime1 = first_time;
    wtime2 = first_time + wtiminc;
    gfdl_init(first_time);
}

}  // namespace wind
