// The HWind analyses (NWS 15, -15): the control file, the analysis files,
// the pair of analyses around the model time and the wind and pressure they
// give at the nodes (wind/hwind.hpp).
//
// The control file "fort.22" of the global output directory:
//
//     line 1   a comment
//     line 2   the wind multiplier
//     line 3   the pressure-wind keyword: background, dvorak, knaffzehr or
//              specifiedPc (letter case counts)
//     line 4+  time (hours), central pressure (mb), ramp factor, file name;
//              every line after line 3 is an analysis, a blank one included
//
// An analysis file holds a comment, the grid spacing (km, columns 8-15), the
// storm centre (longitude in columns 24-32, latitude in 51-59), four
// coordinate blocks (title, count n, n values six to a line, discarded), the
// title and dimensions line of the surface wind, then 2h + 1 rows from the
// south, h = (n - 1) / 2 with n the last count, each row from the west, two
// points "(2(A1,F13.5,A1,F13.5,A1))" to a line.
//
// Grid point (i, j) lies i spacing east and j spacing north of the centre in
// the Mercator plane of the centre: with C = R cos(phi_c),
//
//     x = C (lambda - lambda_c),   y = C ln tan(phi / 2 + pi / 4) - C ln tan(phi_c / 2 + pi / 4).
//
// A node inside a grid cell takes the bilinear value of its four corners.
// At time t between the analyses k and k + 1, w = (t - t_k) / (t_k+1 - t_k):
//
//     W = one2ten (r M (1 - w) W_k + r M w W_k+1)     (M the multiplier, r the ramp)
//     P = 1013 + r (Pc + (1013 - Pc) exp(-(Rm / d)^B) - 1013)   mb
//     B = Vmax^2 rho_air e / (100 (1013 - Pc)), limited to 1 .. 2.5
//
// with the centre, the largest speed Vmax, the radius of maximum winds Rm,
// the ramp and Pc interpolated with w, Pc from the keyword's relationship
// and d the great-circle distance of the node from the centre.
#include "wind/hwind.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "global/global.hpp"
#include "global/utils.hpp"
#include "global/input_files.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "wind/forcing_blocks.hpp"
#include "wind/storm_nodes.hpp"
#include "wind/wind.hpp"
#include "runtime/signals.hpp"

namespace wind {

namespace {

constexpr int control_unit = 22;
constexpr int hwind_unit = 220;
constexpr std::size_t name_length = 1024;
constexpr std::size_t keyword_length = 32;

constexpr double deg2rad = 0.017453292519943295;
constexpr double quarter_pi = 0.7853981633974483;
constexpr double earth_radius = 6378206.4;
constexpr double m2nm = 0.0005399568034557236;
constexpr double nm2m = 1852.0;
constexpr double euler = 2.718281828459045;
constexpr double rad2deg = 57.29577951308232;
// The background pressure of this input, mb.
constexpr double ambient_mb = 1013.0;
// The largest grid count whose grid of count x count points fits 32-bit
// arithmetic.
constexpr int largest_count = 46340;

using global::allmessage;
using global::logmessage;

using global::trimmed;

// --- The control file --------------------------------------------------------

// The read report of the control file; the end of file message first where
// the caller says so. The run ends as a read error.
[[noreturn]] void control_read_failure(const std::string& path, const io::ReadResult& r, int line,
                                       bool end_of_file_first) {
    if (r.status == io::read_end_of_file && end_of_file_first) allmessage(global::ERROR, "Unexpectedly reached end-of-file.");
    if (r.status > 0) allmessage(global::ERROR, io::read_error_text(path, r));
    allmessage(global::ERROR, "I/O error during file access.");
    allmessage(global::INFO, "Check the fort.16 file for more information.");
    if (global::NABOUT > 0)
        allmessage(global::INFO, "Reducing the value of NABOUT to 0 will maximize the information written to the "
                                 "fort.16 file, which may aid in troubleshooting this issue.");
    static const io::Format which("(A,I2,A)");
    static const io::Format flag("(A,I3,A)");
    allmessage(global::ERROR, io::format(which, "Could not read line ", line, " of fort.22."));
    allmessage(global::ERROR, io::format(flag, "The value of the i/o error flag was ", r.status, "."));
    windTerminate(hyloma::exit_io);
}

// One whole line of the control file.
void read_control_line(io::TextReader& in, const std::string& path, int line, std::size_t width, std::string& out,
                       bool end_of_file_first) {
    const io::ReadResult r = io::try_read_text(in, width, out);
    if (r.status != io::read_ok) control_read_failure(path, r, line, end_of_file_first);
}

// The first word of a line (leading blanks removed, up to the next blank),
// kept in 32 characters.
std::string first_word(std::string_view line) {
    const std::size_t a = line.find_first_not_of(' ');
    if (a == std::string_view::npos) return std::string(keyword_length, ' ');
    const std::size_t b = line.find(' ', a);
    std::string word(line.substr(a, b == std::string_view::npos ? std::string_view::npos : b - a));
    word.resize(keyword_length, ' ');
    return word;
}

bool known_relationship(const std::string& keyword) {
    return keyword == "background" || keyword == "dvorak" || keyword == "knaffzehr" || keyword == "specifiedPc";
}

// Steps 1 to 11 of the start-up: the list read and checked. The times stay
// in hours.
void read_control_file() {
    // The control file lies in the global output directory.
    const std::string path = global::path_in(sizes::GLOBALDIR, "fort.22");
    int status = 0;
    global::openFileForRead(control_unit, path, status);
    if (status > 0) windTerminate(hyloma::exit_io);
    io::TextReader& in = io::units::reader(control_unit);

    // Count the analyses: every line after the third.
    std::string text;
    for (int line = 1; line <= 3; ++line) read_control_line(in, path, line, 0, text, true);
    int count = 0;
    while (io::try_read_text(in, 0, text).status == io::read_ok) ++count;
    numfiles = count;
    hwindfiles.create(numfiles);
    io::units::rewind(control_unit);

    // The comment, the multiplier and the pressure-wind keyword.
    read_control_line(in, path, 1, name_length, metComment, true);
    logmessage(global::ECHO, "metComment: " + trimmed(metComment));
    const io::ReadResult m = io::try_read_values(in, hWindMultiplier);
    if (m.status != io::read_ok) control_read_failure(path, m, 2, true);
    static const io::Format multiplier("(A,E15.8)");
    logmessage(global::ECHO, io::format(multiplier, "hWindMultiplier=", hWindMultiplier));
    read_control_line(in, path, 3, name_length, text, false);
    pressureWindRelationship = first_word(text);
    logmessage(global::ECHO, "pressureWindRelationship: " + trimmed(pressureWindRelationship));

    // One line per analysis.
    static const io::Format listed("(A,E15.8,A,E15.8,A,E15.8,A,A)");
    for (int i = 1; i <= numfiles; ++i) {
        Hwinddata_t& f = hwindfiles(i);
        const io::ReadResult r = io::try_read_values(in, f.time, f.Pc, f.ramp, f.file_name);
        if (r.status != io::read_ok) control_read_failure(path, r, 3 + i, true);
        const auto of_file = [i](const char* what) { return what + (" of HWind file " + std::to_string(i)); };
        hyloma::require_record_value(in, f.time, [&] { return of_file("time"); });
        hyloma::require_record_value(in, f.Pc, [&] { return of_file("central pressure"); });
        hyloma::require_record_value(in, f.ramp, [&] { return of_file("ramp"); });
        if (f.file_name.size() > name_length) {
            allmessage(global::WARNING, "The HWind file name on line " + std::to_string(3 + i) +
                                            " of fort.22 is longer than " + std::to_string(name_length) +
                                            " characters; it was cut to that length.");
            f.file_name.resize(name_length);
        }
        logmessage(global::ECHO, io::format(listed, "time=", f.time, " Pc=", f.Pc, " ramp=", f.ramp, " file_name=",
                                            trimmed(f.file_name)));
    }
    io::units::close(control_unit);
    static const io::Format counted("(A,I0,A)");
    logmessage(global::INFO, io::format(counted, "There were ", numfiles, " HWind files specified."));

    // At least two analyses, in increasing time.
    if (numfiles < 2) {
        allmessage(global::ERROR, "Only one HWind file was specified.");
        allmessage(global::ERROR, "HYLOMA requires at least two HWind files for interpolation.");
        windTerminate();
    }
    static const io::Format order("(A,I0,A,I0,A)");
    for (int i = 1; i < numfiles; ++i) {
        if (hwindfiles(i).time < hwindfiles(i + 1).time) continue;
        allmessage(global::ERROR, io::format(order, "Cycle time ", i, " must be less cycle time ", i + 1, "."));
        windTerminate();
    }

    // A known pressure-wind relationship.
    const std::string keyword = trimmed(pressureWindRelationship);
    if (!known_relationship(keyword)) {
        allmessage(global::ERROR, "The " + keyword + " pressure-wind relationship is not supported by HYLOMA.");
        windTerminate();
    }
    allmessage(global::INFO, "HYLOMA will use the " + keyword + " pressure-wind relationship.");

    // Every listed file present.
    for (int i = 1; i <= numfiles; ++i) {
        const std::string name = trimmed(hwindfiles(i).file_name);
        std::error_code ec;
        if (std::filesystem::exists(name, ec)) continue;
        allmessage(global::ERROR, "The HWind file " + name + " was not found.");
        windTerminate(hyloma::exit_io);
    }
    allmessage(global::INFO, "All specified HWind files were found.");
    for (int i = 1; i <= numfiles; ++i) hwindfiles(i).loaded = 0;
}

// Steps 12 and 13: the node work arrays and the times in seconds, counted
// from the hot-start time for NWS -15 after a hot start.
void prepare_list(double t) {
    const int n = sizes::MNP;
    hyloma::allocate(x_mercator, "x_mercator", n, 0.0);
    hyloma::allocate(y_mercator, "y_mercator", n, 0.0);
    hyloma::allocate(x_indices, "x_indices", n, 0);
    hyloma::allocate(y_indices, "y_indices", n, 0);
    hyloma::allocate(w1, "w1", n, 0.0);
    hyloma::allocate(w2, "w2", n, 0.0);
    hyloma::allocate(w3, "w3", n, 0.0);
    hyloma::allocate(w4, "w4", n, 0.0);
    hyloma::allocate(wvnx_work, "wvnx_work", n, 0.0);
    hyloma::allocate(wvny_work, "wvny_work", n, 0.0);
    hyloma::allocate(inside, "inside", n, false);
    hyloma::allocate(windspeeds, "windspeeds", n, 0.0);
    // The nodes' longitudes and latitudes; a mesh in plane coordinates is
    // projected back about its centre.
    hyloma::allocate(node_lon, "node_lon", n, 0.0);
    hyloma::allocate(node_lat, "node_lat", n, 0.0);
    for (int j = 1; j <= mesh::NP; ++j) mesh::node_radians(j, node_lon(j), node_lat(j));
    const bool from_hot_start = global::NWS < 0 && global::IHOT != 0;
    for (int i = 1; i <= numfiles; ++i) {
        hwindfiles(i).time *= 3600.0;
        if (from_hot_start) hwindfiles(i).time += t;
    }
}

// Step 14 and 15: the first k with time(k) <= t < time(k + 1); a time
// outside the list ends the run.
int pair_at(double t) {
    for (int k = 1; k < numfiles; ++k)
        if (hwindfiles(k).time <= t && t < hwindfiles(k + 1).time) return k;
    if (hwindfiles(1).time > t)
        allmessage(global::ERROR, "The current HYLOMA time is earlier than the first HWind file.");
    else if (t > hwindfiles(numfiles).time)
        allmessage(global::ERROR, "The current HYLOMA time is later than the last HWind file.");
    else
        allmessage(global::ERROR,
                   "The current HYLOMA time equals the time of the last HWind file; a later file is needed.");
    windTerminate();
}

// The storm-eye history starts empty; foundeye is left as it is.
void clear_eye_history() {
    eyelat.fill(0.0);
    eyelon.fill(0.0);
}

// The end of the list passed: the run ends.
[[noreturn]] void end_of_list(double t) {
    allmessage(global::ERROR, "The HYLOMA time has exceeded the time of the last HWind file.");
    static const io::Format times("(A,E15.3,A,E15.3,A)");
    allmessage(global::ERROR, io::format(times, "HYLOMA time=", t, " (sec), last HWind time=",
                                         hwindfiles(numfiles).time, "."));
    windTerminate();
}

// The time weight of analysis k + 1 at time t, and a value of the pair
// interpolated with it.
double time_weight(int k, double t) {
    return (t - hwindfiles(k).time) / (hwindfiles(k + 1).time - hwindfiles(k).time);
}
double interpolated(double older, double newer, double w) { return older + w * (newer - older); }

// The interpolated centre joins the eye history when it has moved.
void record_eye(double lat, double lon) {
    if (lat == eyelat[2] && lon == eyelon[2]) return;
    move_eye_history(lat, lon);
}

// --- The analysis files ---------------------------------------------------------

// Where a read of an analysis file failed: a header line (1 to 18) or a
// grid row (the southern row 1).
struct Place {
    bool row = false;
    long number = 0;
};

// The read report of an analysis file; the run ends as a read error.
[[noreturn]] void analysis_read_failure(const std::string& name, const io::ReadResult& r, Place at) {
    if (r.status == io::read_end_of_file) allmessage(global::ERROR, "Unexpectedly reached end-of-file.");
    if (r.status > 0) allmessage(global::ERROR, io::read_error_text(name, r));
    allmessage(global::ERROR, "I/O error during file access.");
    allmessage(global::ERROR, "Check the fort.16 file for more information.");
    if (global::NABOUT > 0)
        allmessage(global::INFO, "Reducing the value of NABOUT to 0 will maximize the information written to the "
                                 "fort.16 file, which may aid in troubleshooting this issue.");
    allmessage(global::ERROR, std::string(at.row ? "Could not read dataset " : "Could not read line ") +
                                  std::to_string(at.number) + " from the file " + name + ".");
    allmessage(global::ERROR, "The value of the i/o error flag was " + std::to_string(r.status) + ".");
    windTerminate(hyloma::exit_io);
}

// An analysis file open on its unit, read line by line.
class AnalysisFile {
public:
    explicit AnalysisFile(const std::string& name) : name_(name) {
        int status = 0;
        global::openFileForRead(hwind_unit, name_, status);
        if (status > 0) windTerminate(hyloma::exit_io);
        in_ = &io::units::reader(hwind_unit);
    }
    ~AnalysisFile() { io::units::close(hwind_unit); }
    AnalysisFile(const AnalysisFile&) = delete;
    AnalysisFile& operator=(const AnalysisFile&) = delete;

    const std::string& name() const { return name_; }
    io::TextReader& reader() { return *in_; }

    // The next whole line.
    std::string_view line(Place at) {
        std::string_view text;
        if (!in_->next_line(text)) fail(io::read_end_of_file, at);
        return text;
    }
    // The next line read with a format; a field that cannot be read is
    // reported with its columns.
    void formatted(const io::Format& f, std::span<const io::Target> targets, std::span<const int> columns,
                   Place at) {
        const std::string_view text = line(at);
        const int bad = io::read_format(f, text, targets);
        if (bad <= 0) return;
        const int first = columns[static_cast<std::size_t>(2 * (bad - 1))];
        const int width = columns[static_cast<std::size_t>(2 * (bad - 1) + 1)];
        const std::size_t a = static_cast<std::size_t>(first - 1);
        fail(io::read_bad_value, at, a < text.size() ? std::string(text.substr(a, static_cast<std::size_t>(width))) : "");
    }
    [[noreturn]] void fail(int status, Place at, const std::string& value = "") {
        io::ReadResult r;
        r.status = status;
        r.line = in_->line_number();
        r.value = value;
        r.what = "cannot read '" + value + "' as a real";
        analysis_read_failure(name_, r, at);
    }

private:
    std::string name_;
    io::TextReader* in_ = nullptr;
};

// A value read from an analysis file that the grid cannot have: the run
// ends, naming the file, its line and the value.
[[noreturn]] void refuse_value(const AnalysisFile& file, long line, const std::string& what) {
    allmessage(global::ERROR, "At line " + std::to_string(line) + " of the HWind file " + file.name() + ": " + what + ".");
    windTerminate();
}

// Lines 1 to 3 of an analysis file: the comment, the spacing (km) and the
// centre (degrees); echoed to the log when echo is set.
void read_grid_header(AnalysisFile& file, Hwinddata_t& f, bool echo) {
    const std::string_view comment = file.line({false, 1});
    if (echo) logmessage(global::ECHO, "HWind comment line: " + trimmed(comment));

    static const io::Format spacing_line("(7X,F8.5,A)");
    static constexpr int spacing_columns[] = {8, 8};
    double spacing = 0.0;
    file.formatted(spacing_line, std::array<io::Target, 1>{&spacing}, spacing_columns, {false, 2});
    if (!(spacing > 0.0) || !std::isfinite(spacing))
        refuse_value(file, file.reader().line_number(),
                     "the grid spacing " + std::to_string(spacing) + " km must be a positive number");
    f.spacing = spacing;
    static const io::Format spacing_echo("(A,F8.5,A)");
    if (echo) logmessage(global::ECHO, io::format(spacing_echo, "Mercator grid spacing is ", f.spacing, " km."));

    static const io::Format centre_line("(23X,F9.4,18X,F9.4,A)");
    static constexpr int centre_columns[] = {24, 9, 51, 9};
    double lon = 0.0, lat = 0.0;
    file.formatted(centre_line, std::array<io::Target, 2>{&lon, &lat}, centre_columns, {false, 3});
    if (!std::isfinite(lon) || !(std::fabs(lat) < 90.0))
        refuse_value(file, file.reader().line_number(),
                     "the storm centre must lie between the poles; it is " + std::to_string(lon) + " E " +
                         std::to_string(lat) + " N");
    f.lon = lon;
    f.lat = lat;
    f.centre_read = true;
    static const io::Format centre_echo("(A,E15.8,A,E15.8)");
    if (echo) logmessage(global::ECHO, io::format(centre_echo, "center lon=", f.lon, " center lat=", f.lat));
}

// The centre of analysis k, from its file's header when it is not known yet.
void read_centre(int k) {
    Hwinddata_t& f = hwindfiles(k);
    if (f.centre_read) return;
    AnalysisFile file(trimmed(f.file_name));
    read_grid_header(file, f, false);
}

// One coordinate block: its title, its count (checked before it sizes
// anything) and its values, read and passed over.
void read_coordinate_block(AnalysisFile& file, Hwinddata_t& f, int block) {
    const long first = 4 + 3L * block;
    const std::string_view title = file.line({false, first});
    logmessage(global::ECHO, "Coordinate: " + trimmed(title));

    std::int32_t n = 0;
    const io::ReadResult r = io::try_read_values(file.reader(), n);
    if (r.status != io::read_ok) {
        io::ReadResult c = r;
        if (c.status > 0) c.what = "cannot read '" + c.value + "' as a count";
        analysis_read_failure(file.name(), c, {false, first + 1});
    }
    if (n < 0 || n > largest_count)
        refuse_value(file, file.reader().line_number(),
                     "the grid count " + std::to_string(n) + " must lie between 0 and " + std::to_string(largest_count));
    f.dimension = n;
    static const io::Format dimension("(A,I3,A)");
    logmessage(global::ECHO, io::format(dimension, "HWind dimension read: ", n, "."));

    // The values, six to a line; a read of none still takes one line.
    static const io::Format values("(6F13.4)");
    static constexpr int value_columns[] = {1, 13, 14, 13, 27, 13, 40, 13, 53, 13, 66, 13};
    std::array<double, 6> discarded{};
    std::array<io::Target, 6> targets;
    for (std::size_t t = 0; t < targets.size(); ++t) targets[t] = &discarded[t];
    int left = n;
    do {
        const int here = left < 6 ? left : 6;
        file.formatted(values, std::span<const io::Target>(targets.data(), static_cast<std::size_t>(here)),
                       value_columns, {false, first + 2});
        left -= here;
    } while (left > 0);
}

// The grid rows, from the south, each from the west, two points to a line.
void read_grid_rows(AnalysisFile& file, Hwinddata_t& f) {
    static const io::Format row_format("(2(A1,F13.5,A1,F13.5,A1))");
    static constexpr int point_columns[] = {1, 1, 2, 13, 15, 1, 16, 13, 29, 1, 30, 1, 31, 13, 44, 1, 45, 13, 58, 1};
    const int h = f.h;
    std::string mark;
    double u1 = 0.0, v1 = 0.0, u2 = 0.0, v2 = 0.0;
    const std::array<io::Target, 10> targets{&mark, &u1, &mark, &v1, &mark, &mark, &u2, &mark, &v2, &mark};
    for (int j = -h; j <= h; ++j) {
        const Place at{true, j + h + 1};
        for (int i = -h; i <= h; i += 2) {
            const bool pair = i + 1 <= h;
            file.formatted(row_format, std::span<const io::Target>(targets.data(), pair ? 10 : 5), point_columns, at);
            for (const double w : {u1, v1, pair ? u2 : 0.0, pair ? v2 : 0.0}) {
                if (std::isfinite(w)) continue;
                refuse_value(file, file.reader().line_number(),
                             "the wind " + global::d2a(w) + " of row " + std::to_string(j + h + 1) +
                                 " is not a finite number");
            }
            f.u(i, j) = u1;
            f.v(i, j) = v1;
            if (pair) {
                f.u(i + 1, j) = u2;
                f.v(i + 1, j) = v2;
            }
        }
    }
}

// The largest speed of the grid and its distance from the centre: the first
// largest in storage order (the first index fastest).
void find_largest_speed(Hwinddata_t& f) {
    const int h = f.h;
    double largest = -std::numeric_limits<double>::infinity();
    int a = 1, b = 1;
    for (int j = -h; j <= h; ++j)
        for (int i = -h; i <= h; ++i) {
            const double s = std::sqrt(f.u(i, j) * f.u(i, j) + f.v(i, j) * f.v(i, j));
            if (s > largest) {
                largest = s;
                a = i + h + 1;
                b = j + h + 1;
            }
        }
    f.vmax = largest;
    const double dx = (a - h - 1) * f.spacing;
    const double dy = (b - h - 1) * f.spacing;
    f.rmw = std::sqrt(dx * dx + dy * dy) * m2nm;
}

// The analysis grid of k released; it has dropped out of the pair.
void release_grid(int k) {
    Hwinddata_t& f = hwindfiles(k);
    if (f.u.allocated()) hyloma::deallocate(f.u);
    if (f.v.allocated()) hyloma::deallocate(f.v);
    f.loaded = 0;
}

// --- The pressure -------------------------------------------------------------

// The central pressure (mb) by the run's pressure-wind relationship.
double central_pressure(double vmax, double interpolated_pc) {
    const std::string_view keyword = global::trim_trailing_blanks(pressureWindRelationship);
    if (keyword == "dvorak") return 1015.0 - std::pow(vmax / 3.92, 1.5527950310559007);
    if (keyword == "knaffzehr") return 1010.0 - std::pow(vmax / 2.3, 1.3157894736842106);
    if (keyword == "specifiedPc") return interpolated_pc;
    return ambient_mb;
}

// Holland's B, limited to 1 .. 2.5 (2.5 where it is not a number).
double holland_b(double vmax, double Pc) {
    const double B = vmax * vmax * global::rhoair * euler / (100.0 * (ambient_mb - Pc));
    if (!(B <= 2.5)) return 2.5;
    return B < 1.0 ? 1.0 : B;
}

// The Holland profile at distance d (m) from the centre, mb; the central
// pressure at the centre.
double profile_pressure(double Pc, double Rm, double d, double B) {
    if (d == 0.0) return Pc;
    return Pc + (ambient_mb - Pc) * std::exp(-std::pow(Rm / d, B));
}

}  // namespace

// --- Entry points -----------------------------------------------------------------

void nws15init(double t) {
    global::ScopedSource source("nws15init");
    read_control_file();
    prepare_list(t);
    currentcycle = pair_at(t);
    loadHWindFile(currentcycle);
    loadHWindFile(currentcycle + 1);
    clear_eye_history();
}

void loadHWindFile(int k) {
    global::ScopedSource source("loadHWindFile");
    Hwinddata_t& f = hwindfiles(k);
    const std::string name = trimmed(f.file_name);
    logmessage(global::INFO, "Loading the HWind file '" + name + "'.");
    {
        AnalysisFile file(name);
        read_grid_header(file, f, true);
        for (int block = 0; block < 4; ++block) read_coordinate_block(file, f, block);
        logmessage(global::ECHO, "HWind sfc wind line: " + std::string(file.line({false, 16})));
        logmessage(global::ECHO, "HWind sfc wind dimensions line: " + std::string(file.line({false, 18})));

        // The grid, 2h + 1 points each way, in the storage the entry holds
        // when it has the size (every point is read).
        f.h = (f.dimension - 1) / 2;
        const bool fits = f.u.allocated() && f.u.lbound(1) == -f.h && f.u.ubound(1) == f.h;
        if (!fits) {
            if (f.u.allocated()) release_grid(k);
            hyloma::allocate(f.u, "u", -f.h, f.h, -f.h, f.h, 0.0);
            hyloma::allocate(f.v, "v", -f.h, f.h, -f.h, f.h, 0.0);
        }
        read_grid_rows(file, f);
    }
    logmessage(global::INFO, "Finished loading the HWind file '" + name + "'.");

    // The spacing in metres, the largest speed and the radius of maximum
    // winds.
    f.spacing *= 1000.0;
    find_largest_speed(f);
    f.loaded = 1;
}

void hwindinterpolatevelocity(hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, int k, double ramp,
                              double weight) {
    global::ScopedSource source("hwindinterpolatevelocity");
    const Hwinddata_t& f = hwindfiles(k);
    const double dx = f.spacing;
    const double area = dx * dx;
    const int h = f.h;
    for (int n = 1; n <= mesh::NP; ++n) {
        // The node's cell; a node outside the grid (or at no number) takes
        // nothing from it.
        const double fx = std::floor(x_mercator(n) / dx);
        const double fy = std::floor(y_mercator(n) / dx);
        inside(n) = fx >= -h && fx < h && fy >= -h && fy < h;
        if (!inside(n)) {
            x_indices(n) = 0;
            y_indices(n) = 0;
            continue;
        }
        const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        x_indices(n) = ix;
        y_indices(n) = iy;
        const double x = x_mercator(n), y = y_mercator(n);
        const double a = (ix + 1) * dx - x;
        const double b = x - ix * dx;
        const double c = (iy + 1) * dx - y;
        const double d = y - iy * dx;
        w1(n) = a * c / area;
        w2(n) = b * c / area;
        w3(n) = b * d / area;
        w4(n) = a * d / area;
        wvnx_work(n) = f.u(ix, iy) * w1(n) + f.u(ix + 1, iy) * w2(n) + f.u(ix + 1, iy + 1) * w3(n) +
                       f.u(ix, iy + 1) * w4(n);
        wvny_work(n) = f.v(ix, iy) * w1(n) + f.v(ix + 1, iy) * w2(n) + f.v(ix + 1, iy + 1) * w3(n) +
                       f.v(ix, iy + 1) * w4(n);
        WVNX(n) = WVNX(n) + wvnx_work(n) * ramp * weight * hWindMultiplier;
        WVNY(n) = WVNY(n) + wvny_work(n) * ramp * weight * hWindMultiplier;
    }
}

void nws15get(hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN, double t) {
    global::ScopedSource source("nws15get");

    // 1. The next analysis when t has passed the newer one, once per call.
    // The grid that drops out of the pair hands its storage to the one
    // that joins it, so the steps allocate no grid of the same size again.
    int k = currentcycle;
    if (t > hwindfiles(k + 1).time) {
        Hwinddata_t& dropped = hwindfiles(k);
        dropped.loaded = 0;
        k = k + 1;
        currentcycle = k;
        if (k >= numfiles) {
            release_grid(k - 1);
            end_of_list(t);
        }
        Hwinddata_t& joining = hwindfiles(k + 1);
        joining.u = std::move(dropped.u);
        joining.v = std::move(dropped.v);
        loadHWindFile(k + 1);
    }

    // 2. The storm of the pair interpolated in time.
    const Hwinddata_t& older = hwindfiles(k);
    const Hwinddata_t& newer = hwindfiles(k + 1);
    const double w = time_weight(k, t);
    const double lat = interpolated(older.lat, newer.lat, w);
    const double lon = interpolated(older.lon, newer.lon, w);
    const double vmax = interpolated(older.vmax, newer.vmax, w);
    const double rmw = interpolated(older.rmw, newer.rmw, w);
    const double r = interpolated(older.ramp, newer.ramp, w);
    const double pc = interpolated(older.Pc, newer.Pc, w);

    // 3. The centre for the Powell drag law.
    record_eye(lat, lon);

    // 4. The nodes in the Mercator plane of the centre.
    const double C = earth_radius * std::cos(lat * deg2rad);
    const double centre_y = C * std::log(std::tan(lat * deg2rad / 2.0 + quarter_pi));
    for (int n = 1; n <= mesh::NP; ++n) {
        x_mercator(n) = mesh::longitude_difference_rad(node_lon(n), lon * deg2rad) * C;
        y_mercator(n) = C * std::log(std::tan(node_lat(n) / 2.0 + quarter_pi)) - centre_y;
    }

    // 5. Both grids placed on that centre, weighted in time.
    for (int n = 1; n <= mesh::NP; ++n) {
        WVNX(n) = 0.0;
        WVNY(n) = 0.0;
    }
    hwindinterpolatevelocity(WVNX, WVNY, k, r, 1.0 - w);
    hwindinterpolatevelocity(WVNX, WVNY, k + 1, r, w);

    // 6. The speed before the averaging factor.
    for (int n = 1; n <= mesh::NP; ++n) windspeeds(n) = std::sqrt(WVNX(n) * WVNX(n) + WVNY(n) * WVNY(n));

    // 7.-9. The pressure: the central pressure of the relationship spread
    // with a Holland profile, ramped about the background, as metres of
    // water.
    const bool background = global::trim_trailing_blanks(pressureWindRelationship) == "background";
    const double Pc = central_pressure(vmax, pc);
    const double B = holland_b(vmax, Pc);
    const double Rm = rmw * nm2m;
    for (int n = 1; n <= mesh::NP; ++n) {
        double P = ambient_mb;
        if (!background) {
            const double d = global::sphericaldistance(mesh::longitude_difference_rad(node_lon(n), lon * deg2rad), node_lat(n) - lat * deg2rad,
                                                       lat, node_lat(n) * rad2deg);
            P = profile_pressure(Pc, Rm, d, B);
        }
        P = ambient_mb + r * (P - ambient_mb);
        PRN(n) = P * 100.0 / (1000.0 * global::g);
    }

    // 10. The averaging factor of the wind.
    for (int n = 1; n <= mesh::NP; ++n) {
        WVNX(n) = WVNX(n) * global::one2ten;
        WVNY(n) = WVNY(n) * global::one2ten;
    }
}

void hwindHotStart(int nws, hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2,
                   hyloma::Array1<double>& PR2, hyloma::Array1<double>& WVNXOUT,
                   hyloma::Array1<double>& WVNYOUT, double time, double ramp) {
    if (nws < 0) {
        // The list begins at the hot-start time.
        nws15init(time);
    } else {
        // The list begins at the start time: the pair found as the cold
        // start found it and moved on as the steps before the restart moved
        // it, at most once a step; with the Powell law the storm-eye history
        // is rebuilt from the centres of those steps, so the drag of every
        // continued step is the one of the run that went straight on.
        global::ScopedSource source("nws15init");
        read_control_file();
        prepare_list(time);
        int k = pair_at(global::STATIM * 86400.0);
        clear_eye_history();
        const bool eye = draglawtype == powell_drag;
        for (int it = 1; it <= global::iths; ++it) {
            hyloma_mod::stop_if_signalled(global::iths);
            const double t = global::STATIM * 86400.0 + it * global::dtdphs;
            if (t > hwindfiles(k + 1).time) {
                k = k + 1;
                if (k >= numfiles) end_of_list(t);
            }
            if (!eye) continue;
            read_centre(k);
            read_centre(k + 1);
            const double w = time_weight(k, t);
            record_eye(interpolated(hwindfiles(k).lat, hwindfiles(k + 1).lat, w),
                       interpolated(hwindfiles(k).lon, hwindfiles(k + 1).lon, w));
        }
        currentcycle = k;
        loadHWindFile(k);
        loadHWindFile(k + 1);
    }
    // The forcing of the hot-start step, formed as every step forms it.
    nws15get(wvnx2, wvny2, prn2, time);
    blocks::wind_forcing(blocks::Levels::newer, 0.0, ramp, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT);
}

}  // namespace wind
