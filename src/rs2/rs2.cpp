// Module rs2: the reader of the wave grid list "fort.23" (NRS 2), the
// location of the mesh nodes in the grids, and the records of the grids'
// radiation stress files interpolated to the nodes.
#include "rs2/rs2.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "global/global.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"

namespace rs2 {

namespace {

constexpr int log_unit = 16;
constexpr std::size_t name_width = 100;
constexpr double degrees_per_radian = 57.29577951308232;
constexpr int search_bins = 50;

// This module writes its lines directly to the screen and the log, without
// the message layer's level and source.
void screen(const std::string& line) {
    if (global::NSCREEN != 0 && sizes::MyPROC == 0) io::units::write_line(global::screenunit, line);
}
void log_line(const std::string& line) { io::units::write_line(log_unit, line); }
void both(const std::string& line) {
    screen(line);
    log_line(line);
}

// The run ends with a text on the error stream.
[[noreturn]] void stop_with(const std::string& text, int status) {
    io::units::flush(log_unit);
    io::units::write_line(io::units::error_unit, text);
    io::units::flush(io::units::error_unit);
    throw hyloma::ProgramStop{status};
}

// A read of "fort.23" whose value could not be read: the stop text of the
// item, and the line and value; the end of the file is the reader's own
// error.
void check_read(io::TextReader& in, const io::ReadResult& r, const char* stop_text) {
    if (r.status == io::read_ok) return;
    if (r.status == io::read_end_of_file) io::report_read_error(in, r);
    io::units::write_line(io::units::error_unit, io::read_error_text(in.name(), r));
    stop_with(stop_text, hyloma::exit_io);
}

// A count read from a file that cannot be used: the run ends naming the
// file, the line and the value.
[[noreturn]] void bad_size(const io::TextReader& in, const std::string& what, long long value) {
    global::allmessage(global::ERROR, "At line " + std::to_string(in.line_number()) + " of file " + in.name() + ": " +
                                          what + " " + std::to_string(value) + " cannot be used.");
    io::units::flush(log_unit);
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

// A name line, as read into its 100-character field and left-adjusted; a
// longer name is cut, with a warning.
std::string read_name(io::TextReader& in) {
    std::string_view line;
    if (!in.next_line(line)) {
        io::ReadResult r;
        r.status = io::read_end_of_file;
        r.line = in.line_number();
        r.what = "end of file reached while reading a file name";
        io::report_read_error(in, r);
    }
    std::string field(line.substr(0, std::min(line.size(), name_width)));
    const std::string_view whole = global::trim_trailing_blanks(line);
    if (whole.size() > name_width) {
        global::allmessage(global::WARNING, "The file name on line " + std::to_string(in.line_number()) + " of " +
                                                in.name() + " is longer than " + std::to_string(name_width) +
                                                " characters; it was cut to '" +
                                                global::trimmed(field) + "'.");
    }
    const std::size_t first = field.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : field.substr(first);
}

using global::trimmed;

// Entry of node n (1-based) and grid i (1-based) in rsij and rscnf.
std::size_t slot(int n, int i, int NP) {
    return 3 * (static_cast<std::size_t>(n - 1) + static_cast<std::size_t>(NP) * static_cast<std::size_t>(i - 1));
}

// Twice the area of triangle PQR, as a positive number.
double area(double px, double py, double qx, double qy, double rx, double ry) {
    return std::fabs((qx - px) * (ry - py) - (rx - px) * (qy - py));
}

struct Point {
    double x, y;
};

// Whether N lies in triangle PQR to the area tolerance, with the weights of
// P, Q, R (each the area of the triangle opposite it over the whole).
bool inside(const Point& N, const Point& P, const Point& Q, const Point& R, double w[3]) {
    const double S = area(P.x, P.y, Q.x, Q.y, R.x, R.y);
    if (!(S > 0.0)) return false;
    const double a1 = area(N.x, N.y, Q.x, Q.y, R.x, R.y);
    const double a2 = area(P.x, P.y, N.x, N.y, R.x, R.y);
    const double a3 = area(P.x, P.y, Q.x, Q.y, N.x, N.y);
    if (!(1.00001 * S >= a1 + a2 + a3)) return false;
    w[0] = a1 / S;
    w[1] = a2 / S;
    w[2] = a3 / S;
    return true;
}

// The node location of one grid. The points of the grid are (x, y) of
// point (i, j) at (i - 1) + nis (j - 1).
//
// Every node is looked for in the one search bin along x that holds its
// longitude, and keeps the first cell of that bin's list (rows k, then
// columns m) that holds it. To find that cell without testing the whole
// bin, the cells are also filed by their bounding boxes, widened a little
// for the area tolerance, in buckets of a regular grid over the wave
// grid's box; a node tests only the cells of its bucket, in list order,
// that also belong to its bin: the same first cell.
class GridLocator {
public:
    GridLocator(int grid, int NI, int NJ, const std::vector<Point>& p) : grid_(grid), ni_(NI), nj_(NJ), p_(p) {}

    void locate_nodes(int NP) {
        // The box of the points that are not missing.
        double xmin = 1.0e10, xmax = -1.0e10, ymin = 1.0e10, ymax = -1.0e10;
        for (const Point& q : p_) {
            if (q.x == 0.0) continue;
            xmin = std::min(xmin, q.x);
            xmax = std::max(xmax, q.x);
            ymin = std::min(ymin, q.y);
            ymax = std::max(ymax, q.y);
        }

        // The search bins along x, each widened by a hundredth of its width.
        screen(io::list_line("PREPARING SEARCH BINS FOR GRID ", grid_, "..."));
        double edge[search_bins + 1];
        edge[0] = xmin;
        for (int b = 1; b <= search_bins; ++b) edge[b] = b * (xmax - xmin) / search_bins + xmin;
        const double tol = std::fabs(xmax - xmin) / search_bins * 0.01;
        const int cells_m = ni_ - 1, cells_k = nj_ - 1;
        if (cells_m >= 1 && cells_k >= 1 && xmin <= xmax) file_cells(xmin, xmax, ymin, ymax);
        screen(io::list_line(" SEARCH BINS ARE READY"));
        if (cells_m < 1 || cells_k < 1 || !(xmin <= xmax)) return;

        for (int n = 1; n <= NP; ++n) {
            // The node's longitude taken in the grid's convention (0...360
            // or -180...180), from the grid's west edge.
            double lon = 0.0, lat = 0.0;
            mesh::node_radians(n, lon, lat);
            const Point N{mesh::longitude_from(lon * degrees_per_radian, xmin), lat * degrees_per_radian};
            if (!(xmin <= N.x && N.x <= xmax && ymin <= N.y && N.y <= ymax)) continue;
            int b = search_bins;
            for (int c = 1; c <= search_bins; ++c)
                if (edge[c - 1] <= N.x && N.x <= edge[c]) {
                    b = c;
                    break;
                }
            const double lo = edge[b - 1] - tol, hi = edge[b] + tol;
            for (const int cell : buckets_[bucket_of(N)]) {
                if (cell_max_[cell] < lo || cell_min_[cell] > hi) continue;
                if (try_cell(N, cell, n, NP)) break;
            }
        }
    }

private:
    const Point& at(int i, int j) const { return p_[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(ni_) * (j - 1)]; }

    // Cell (m, k) is entry (m - 1) + (nis - 1)(k - 1): list order.
    void file_cells(double xmin, double xmax, double ymin, double ymax) {
        const int cells_m = ni_ - 1, cells_k = nj_ - 1;
        const std::size_t cells = static_cast<std::size_t>(cells_m) * cells_k;
        const int side = static_cast<int>(std::clamp(std::ceil(std::sqrt(static_cast<double>(cells))), 1.0, 1024.0));
        gx_ = gy_ = side;
        x0_ = xmin;
        y0_ = ymin;
        sx_ = xmax > xmin ? side / (xmax - xmin) : 0.0;
        sy_ = ymax > ymin ? side / (ymax - ymin) : 0.0;
        buckets_.assign(static_cast<std::size_t>(side) * side, {});
        cell_min_.assign(cells, 0.0);
        cell_max_.assign(cells, 0.0);
        for (int k = 1; k <= cells_k; ++k)
            for (int m = 1; m <= cells_m; ++m) {
                const std::size_t cell = static_cast<std::size_t>(m - 1) + static_cast<std::size_t>(cells_m) * (k - 1);
                const Point* c[4] = {&at(m, k), &at(m + 1, k), &at(m, k + 1), &at(m + 1, k + 1)};
                double lx = c[0]->x, hx = c[0]->x, ly = c[0]->y, hy = c[0]->y;
                bool missing = false;
                for (const Point* q : c) {
                    lx = std::min(lx, q->x);
                    hx = std::max(hx, q->x);
                    ly = std::min(ly, q->y);
                    hy = std::max(hy, q->y);
                    missing = missing || q->x == 0.0;
                }
                cell_min_[cell] = lx;
                cell_max_[cell] = hx;
                if (missing) continue;
                // Widened so that a point the area tolerance lets in is filed too.
                const double wx = 0.01 * (hx - lx) + 0.01 * (hy - ly), wy = wx;
                const int i0 = bucket_x(lx - wx), i1 = bucket_x(hx + wx);
                const int j0 = bucket_y(ly - wy), j1 = bucket_y(hy + wy);
                for (int j = j0; j <= j1; ++j)
                    for (int i = i0; i <= i1; ++i)
                        buckets_[static_cast<std::size_t>(i) + static_cast<std::size_t>(gx_) * j].push_back(
                            static_cast<int>(cell));
            }
    }

    int bucket_x(double x) const { return clamp_bucket((x - x0_) * sx_, gx_); }
    int bucket_y(double y) const { return clamp_bucket((y - y0_) * sy_, gy_); }
    static int clamp_bucket(double v, int count) {
        if (!(v > 0.0)) return 0;
        if (v >= count - 1) return count - 1;
        return static_cast<int>(v);
    }
    std::size_t bucket_of(const Point& N) const {
        return static_cast<std::size_t>(bucket_x(N.x)) + static_cast<std::size_t>(gx_) * bucket_y(N.y);
    }

    // Triangle 1 of the cell first, then triangle 2.
    bool try_cell(const Point& N, int cell, int n, int NP) {
        const int cells_m = ni_ - 1;
        const int m = cell % cells_m + 1, k = cell / cells_m + 1;
        const Point &A = at(m, k), &B = at(m + 1, k), &C = at(m + 1, k + 1), &D = at(m, k + 1);
        double w[3];
        const std::size_t s = slot(n, grid_, NP);
        if (inside(N, A, B, C, w)) {
            set(s, 1, m, k, w[0], w[1], w[2]);
            return true;
        }
        if (inside(N, A, C, D, w)) {
            set(s, 2, m, k, w[1], w[2], w[0]);
            return true;
        }
        return false;
    }

    static void set(std::size_t s, int kind, int m, int k, double w1, double w2, double w3) {
        rsij[s] = kind;
        rsij[s + 1] = m;
        rsij[s + 2] = k;
        rscnf[s] = w1;
        rscnf[s + 1] = w2;
        rscnf[s + 2] = w3;
    }

    int grid_, ni_, nj_;
    const std::vector<Point>& p_;
    std::vector<std::vector<int>> buckets_;
    std::vector<double> cell_min_, cell_max_;
    int gx_ = 1, gy_ = 1;
    double x0_ = 0.0, y0_ = 0.0, sx_ = 0.0, sy_ = 0.0;
};

// The free-form targets of a whole snapshot of the largest grid, a row
// being a slice of them: built once, so that no record allocates.
std::vector<io::ListTarget> snapshot_targets;

// Reads the items of one grid from "fort.23" and locates the nodes in it.
void read_grid(io::TextReader& in, int i, int NP) {
    const std::size_t g = static_cast<std::size_t>(i - 1);
    static const char* const item_error = "RADIATION STRESS READ ERROR (RS2-1)";

    // Comment, the two file names, the blank count.
    (void)io::read_text(in, 1);
    simfiles[g] = read_name(in);
    radfiles[g] = read_name(in);
    check_read(in, io::try_read_values(in, nbs[g]), item_error);
    screen(io::list_line(" NUMBER BLANK RS SNAPS FOR REGION ", i, " = ", nbs[g]));

    // Origin, azimuth, the plane flag and the grid's size and spacings.
    check_read(in, io::try_read_values(in, x0s[g], y0s[g], azimuths[g]), item_error);
    check_read(in, io::try_read_values(in, fullplanes[g]), item_error);
    if (fullplanes[g] == 1) {
        check_read(in, io::try_read_values(in, nis[g], njs[g], dxincs[g], dyincs[g]), item_error);
    } else {
        check_read(in, io::try_read_values(in, nis[g], njs[g], dxincs[g]), item_error);
        dyincs[g] = dxincs[g];
    }
    if (nis[g] < 1) bad_size(in, "the number of points along x of wave grid " + std::to_string(i), nis[g]);
    if (njs[g] < 1) bad_size(in, "the number of points along y of wave grid " + std::to_string(i), njs[g]);
    const long long values = 2LL * nis[g] * njs[g];
    if (values > std::numeric_limits<std::int32_t>::max())
        bad_size(in, "the number of values of a snapshot of wave grid " + std::to_string(i), values);

    // The coordinate rows, bottom row first, as longitude and latitude.
    std::vector<double> row(2 * static_cast<std::size_t>(nis[g]));
    std::vector<io::ListTarget> targets;
    targets.reserve(row.size());
    for (double& v : row) targets.emplace_back(&v);
    std::vector<Point> points(static_cast<std::size_t>(nis[g]) * njs[g]);
    for (int j = 1; j <= njs[g]; ++j) {
        io::read_list(in, targets);
        for (int p = 1; p <= nis[g]; ++p)
            points[static_cast<std::size_t>(p - 1) + static_cast<std::size_t>(nis[g]) * (j - 1)] = {
                row[2 * static_cast<std::size_t>(p - 1)], row[2 * static_cast<std::size_t>(p - 1) + 1]};
    }

    GridLocator(i, nis[g], njs[g], points).locate_nodes(NP);
}

// Opens the radiation stress file of grid i and checks its header against
// "fort.23".
void open_grid_file(int i) {
    const std::size_t g = static_cast<std::size_t>(i - 1);
    rfids[g] = firstgridunit + i;
    const std::string path = global::path_in(sizes::GBLINPUTDIR, trimmed(radfiles[g]));
    const int status = io::units::open(rfids[g], path, io::units::Status::Old, io::units::Action::Read);
    if (status != 0)
        io::units::file_error("Cannot open the wave radiation stress file", path,
                              status == 2 ? "file not found" : std::strerror(status));
    io::TextReader& in = io::units::reader(rfids[g]);
    std::int32_t ni = 0, nj = 0;
    double dx = 0.0, dy = 0.0;
    if (fullplanes[g] == 1) {
        io::read_values(in, ni, nj, dx, dy);
    } else {
        io::read_values(in, ni, nj, dx);
        dy = dx;
    }
    if (ni == nis[g] && nj == njs[g] && dx == dxincs[g] && dy == dyincs[g]) return;
    screen(io::list_line());
    screen(io::list_line("FORT.23 INCONSISTENT WITH .RAD FILES"));
    screen(io::list_line("PROGRAM WILL BE TERMINATED"));
    screen(io::list_line());
    log_line(io::list_line());
    log_line(io::list_line("FORT.23 SEEMS INCONSISTENT WITH .RAD FILES"));
    log_line(io::list_line("PROGRAM WILL BE TERMINATED"));
    log_line(io::list_line());
    io::units::write_line(io::units::error_unit, "The header of " + path + " (" + io::list_line(ni, nj, dx, dy) +
                                                     " ) differs from fort.23 (" +
                                                     io::list_line(nis[g], njs[g], dxincs[g], dyincs[g]) + " ).");
    stop_with("RS2INIT-1", hyloma::exit_fatal);
}

// The grid's contribution at every node it covers: the snapshot
// interpolated, and kept where it is stronger than what the node holds.
void add_grid(int i, hyloma::Array1<double>& RSNX, hyloma::Array1<double>& RSNY, int NP) {
    const std::size_t g = static_cast<std::size_t>(i - 1);
    const std::size_t ni = static_cast<std::size_t>(nis[g]);
    const auto u = [&](int p, int q) { return snapshot[2 * ((p - 1) + ni * (q - 1))]; };
    const auto v = [&](int p, int q) { return snapshot[2 * ((p - 1) + ni * (q - 1)) + 1]; };
    const double a = azimuths[g] * 3.141592653589793 / 180.0;
    const double ca = std::cos(a), sa = std::sin(a);
    for (int n = 1; n <= NP; ++n) {
        const std::size_t s = slot(n, i, NP);
        const int kind = rsij[s];
        if (kind == 0) continue;
        const int m = rsij[s + 1], k = rsij[s + 2];
        const double w1 = rscnf[s], w2 = rscnf[s + 1], w3 = rscnf[s + 2];
        double U, V;
        if (kind == 1) {
            U = w1 * u(m, k) + w2 * u(m + 1, k) + w3 * u(m + 1, k + 1);
            V = w1 * v(m, k) + w2 * v(m + 1, k) + w3 * v(m + 1, k + 1);
        } else {
            U = w1 * u(m + 1, k + 1) + w2 * u(m, k + 1) + w3 * u(m, k);
            V = w1 * v(m + 1, k + 1) + w2 * v(m, k + 1) + w3 * v(m, k);
        }
        if (U * U + V * V > RSNX(n) * RSNX(n) + RSNY(n) * RSNY(n)) {
            RSNX(n) = U * ca - V * sa;
            RSNY(n) = U * sa + V * ca;
        }
    }
}

}  // namespace

void rs2init(hyloma::Array1<double>& RSNX, hyloma::Array1<double>& RSNY, int NP) {
    both(io::list_line());
    screen(io::list_line("INIT RADIATION STRESS ARRAYS (NRS=2)..."));
    log_line(io::list_line("INITIALIZING RADIATION STRESS ARRAYS (NRS=2)..."));

    const std::string path = global::path_in(sizes::GBLINPUTDIR, "fort.23");
    const int status = io::units::open(listunit, path, io::units::Status::Old, io::units::Action::Read);
    if (status != 0)
        io::units::file_error("Cannot open the wave grid list", path,
                              status == 2 ? "file not found" : std::strerror(status));
    io::TextReader& in = io::units::reader(listunit);
    check_read(in, io::try_read_values(in, type), "RADIATION STRESS READ ERROR (RS2-0)");
    if (type == 1) stop_with("RS2INIT: SORRY! TYPE-1 RS FILE NOT YET SUPPORTED.", hyloma::exit_fatal);
    if (type != 2) stop_with("RS2 TYPE IS NEITHER 1 NOR 2.  TERMINATED.", hyloma::exit_fatal);
    rs2init_type2(RSNX, RSNY, NP);
}

void rs2init_type2(hyloma::Array1<double>& RSNX, hyloma::Array1<double>& RSNY, int NP) {
    io::TextReader& in = io::units::reader(listunit);

    // The number of grids.
    check_read(in, io::try_read_values(in, ns), "RADIATION STRESS READ ERROR (RS2-1)");
    if (ns < 1) {
        static const io::Format framed("(//,1X,' NUMBER OF SETS WAS SPECIFIED'//       'INCORRECTLY IN UNIT23.'/       "
                                       "' IT MUST BE GREATER THAN 0.'//)");
        const std::string text = io::format(framed);
        if (sizes::MyPROC == 0) io::units::write_line(global::screenunit, text);
        log_line(text);
        io::units::flush(log_unit);
        throw hyloma::ProgramStop{hyloma::exit_fatal};
    }
    if (3LL * std::max(NP, 1) * ns > std::numeric_limits<std::int32_t>::max())
        bad_size(in, "the number of wave grids", ns);

    // The per-grid tables; no node located yet.
    const std::size_t count = static_cast<std::size_t>(ns);
    simfiles.assign(count, std::string());
    radfiles.assign(count, std::string());
    nbs.assign(count, 0);
    x0s.assign(count, 0.0);
    y0s.assign(count, 0.0);
    azimuths.assign(count, 0.0);
    fullplanes.assign(count, 0);
    nis.assign(count, 0);
    njs.assign(count, 0);
    dxincs.assign(count, 0.0);
    dyincs.assign(count, 0.0);
    rfids.assign(count, 0);
    endoffile.assign(count, 0);
    rsij.assign(3 * static_cast<std::size_t>(std::max(NP, 0)) * count, 0);
    rscnf.assign(rsij.size(), 0.0);

    // Each grid's items, and the nodes located in it.
    for (int i = 1; i <= ns; ++i) read_grid(in, i, NP);

    // The snapshot of the largest grid, and the read targets over it.
    std::size_t largest = 0;
    for (int i = 1; i <= ns; ++i) largest = std::max(largest, 2 * static_cast<std::size_t>(nis[i - 1]) * njs[i - 1]);
    snapshot.assign(largest, 0.0);
    snapshot_targets.clear();
    snapshot_targets.reserve(largest);
    for (double& v : snapshot) snapshot_targets.emplace_back(&v);

    // The grids' files, their headers checked.
    for (int i = 1; i <= ns; ++i) open_grid_file(i);

    // Snapshots passed over at start-up: each pass a whole record of every
    // grid due to be read.
    for (int k = 1; k <= ns; ++k) {
        while (nbs[k - 1] < 0) {
            ++nbs[k - 1];
            rs2get(RSNX, RSNY, NP);
        }
    }
    cntsnaps = 0;
    std::fill(endoffile.begin(), endoffile.end(), 0);

    both(io::list_line());
    both(io::list_line("INIT OF RADIATION STRESS ARRAYS IS DONE."));
    io::units::flush(log_unit);
}

void rs2get(hyloma::Array1<double>& RSNX, hyloma::Array1<double>& RSNY, int NP) {
    if (type == 1) stop_with("RS2GET: SORRY! TYPE-1 RS FILE NOT YET SUPPORTED.", hyloma::exit_fatal);
    if (type != 2) stop_with("RS2 TYPE IS NEITHER 1 NOR 2.  TERMINATED.", hyloma::exit_fatal);
    rs2get_type2(RSNX, RSNY, NP);
}

void rs2get_type2(hyloma::Array1<double>& RSNX, hyloma::Array1<double>& RSNY, int NP) {
    static const io::Format blank_line("(A25,I6,A9,I6)");
    static const io::Format snap_line("(A19,I6,A9,I6)");
    static const io::Format text_line("(A)");
    static std::string identifier;

    both(io::list_line());
    both(io::list_line("READING IN RADIATION STRESS"));
    ++cntsnaps;
    for (int n = 1; n <= NP; ++n) {
        RSNX(n) = 0.0;
        RSNY(n) = 0.0;
    }

    for (int i = 1; i <= ns; ++i) {
        const std::size_t g = static_cast<std::size_t>(i - 1);
        const std::string name = trimmed(radfiles[g]);
        // A blank record: the file is not read.
        if (nbs[g] >= cntsnaps) {
            if (global::NSCREEN != 0)
                both(io::list_line("INSERTING A BLANK RS SNAP, REGION = ", i, ", COUNT = ", cntsnaps));
            continue;
        }
        if (endoffile[g] == 1) {
            screen(io::list_line(name + " PREVIOUSLY REACHED EOF."));
            screen(io::format(blank_line, " BLANK RS SNAP, REGION = ", i, " COUNT = ", cntsnaps));
            continue;
        }
        io::TextReader& in = io::units::reader(rfids[g]);
        if (io::try_read_text(in, name_width, identifier).status != io::read_ok) {
            endoffile[g] = 1;
            screen(io::list_line(name + " REACHED EOF."));
            screen(io::format(blank_line, " BLANK RS SNAP, REGION = ", i, " COUNT = ", cntsnaps));
            continue;
        }
        screen(io::format(text_line, " spectrum_id = " + trimmed(identifier)));
        screen(io::format(snap_line, " RS SNAP, REGION = ", i, " COUNT = ", cntsnaps));

        // The rows, top row first.
        const std::size_t row = 2 * static_cast<std::size_t>(nis[g]);
        for (int j = njs[g]; j >= 1; --j) {
            const std::span<const io::ListTarget> targets(snapshot_targets.data() + row * (j - 1), row);
            const io::ReadResult r = io::try_read_list(in, targets);
            if (r.status == io::read_ok) continue;
            both(io::list_line(name + " IS NOT COMPLETE."));
            both(io::list_line("PROGRAM WILL BE TERMINATED."));
            stop_with(io::read_error_text(in.name(), r), hyloma::exit_io);
        }
        add_grid(i, RSNX, RSNY, NP);
    }

    both(io::list_line("RADIATION STRESS IS LOADED"));
    both(io::list_line());
    io::units::flush(log_unit);
}

}  // namespace rs2
