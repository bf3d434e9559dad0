// The regular longitude-latitude grid readers (NWS 3 and 6) and their cold
// and hot starts (wind/regular_grid.hpp).
//
// A node at (x, y) lies between rows r1 and r2 = r1 + 1 and columns c1 and
// c2; with yw the weight of the northern row and xw that of the eastern
// column,
//
//     g(x, y) = yw (xw g(r1, c2) + (1 - xw) g(r1, c1))
//             + (1 - yw) (xw g(r2, c2) + (1 - xw) g(r2, c1)),
//
//     r1 = int((wlatmax - y) / wlatinc + 1),  yw = (y - lat(r2)) / wlatinc,
//     c  = int((x - wlonmin) / wloninc + 1),  xw = (x - lon(c)) / wloninc,
//
// the southernmost row served by the pair (nwlat - 1, nwlat) and a node on
// the last column by the pair (nwlon - 1, nwlon); NWS 6 pairs the last
// column with the first beyond either edge of a grid that spans the globe. The rows, columns and weights of every node are worked out once, at
// the reader's first call, since neither the grid nor the mesh moves.
//
// NWS 3 turns speed s and the direction d the wind comes from (degrees
// clockwise from north) into u = -s sin d, v = -s cos d at every grid point
// before the interpolation.
#include "wind/regular_grid.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "wind/forcing_blocks.hpp"
#include "wind/wind.hpp"
#include "runtime/signals.hpp"

namespace wind {

namespace {

using namespace blocks;

constexpr double rad2deg = 57.29577951308232;
constexpr double deg2rad = 0.017453292519943295;
// How far (in spacings) a node may lie off the grid's edge and still count
// as on it.
constexpr double edge = 1e-6;

// The rows r1, r2 and columns c1, c2 of every node (node, 4) and its weights
// toward the northern row and the eastern column (node, 2).
struct GridMapping {
    hyloma::Array2<int> cells;
    hyloma::Array2<double> weights;
};

// Each reader's grids (row, column) and node mapping, made at its first
// call; NWS 3 also keeps a row of values as it is read.
hyloma::Array2<double> nws3_u, nws3_v;
hyloma::Array2<double> nws6_u, nws6_v, nws6_p;
GridMapping nws3_mapping, nws6_mapping;
std::vector<double> nws3_row;
std::vector<io::ListTarget> nws3_row_targets;

// The node's position in the grid's coordinates: degrees of longitude and
// latitude, the longitude taken in the grid's convention (0...360 or
// -180...180) from one spacing west of the grid on, or the mesh's plane
// coordinates.
void node_position(int n, double& x, double& y) {
    if (mesh::ICS == 2) {
        x = mesh::longitude_from(mesh::slam(n) * rad2deg, wlonmin - wloninc);
        y = mesh::sfea(n) * rad2deg;
    } else {
        x = mesh::X(n);
        y = mesh::Y(n);
    }
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", v);
    return text;
}

// The grid of the met line must have two rows and two columns at least and
// positive spacings: the interpolation needs a cell and divides by them.
void check_grid(int nws) {
    if (nwlat >= 2 && nwlon >= 2 && wlatinc > 0.0 && wloninc > 0.0) return;
    global::allmessage(global::ERROR, "The NWS = " + std::to_string(nws) + " grid of the meteorological line of " +
                                          "fort.15 (NWLAT = " + std::to_string(nwlat) +
                                          ", NWLON = " + std::to_string(nwlon) + ", WLATINC = " + number(wlatinc) +
                                          ", WLONINC = " + number(wloninc) +
                                          ") must have at least two rows and two columns and positive spacings.");
    windTerminate();
}

// Whether an NWS 6 grid closes round the globe: its columns span 360
// degrees to within a hundredth of a spacing.
bool spans_globe() { return mesh::ICS == 2 && std::fabs(nwlon * wloninc - 360.0) < 0.01 * wloninc; }

// The rows, columns and weights of every node. A node off the grid is
// refused with its position: it would otherwise read outside the grid or be
// extrapolated.
void map_nodes(int nws, GridMapping& m) {
    hyloma::allocate(m.cells, nws == 3 ? "nws3cells" : "nws6cells", mesh::NP, 4, 0);
    hyloma::allocate(m.weights, nws == 3 ? "nws3weights" : "nws6weights", mesh::NP, 2, 0.0);
    const bool wraps = nws == 6 && spans_globe();
    int outside = 0, first_outside = 0;
    for (int n = 1; n <= mesh::NP; ++n) {
        double x = 0.0, y = 0.0;
        node_position(n, x, y);
        // Grid lines in row and column units; a node within a millionth of a
        // spacing of the grid's edge lies on it (the coordinates come back
        // from radians with rounding).
        double row = (wlatmax - y) / wlatinc + 1.0;
        double column = (x - wlonmin) / wloninc + 1.0;
        const bool on_rows = row >= 1.0 - edge && row <= nwlat + edge;
        const bool on_columns =
            wraps ? (column >= -edge && column < nwlon + 1.0) : (column >= 1.0 - edge && column <= nwlon + edge);
        if (!(on_rows && on_columns)) {
            if (outside++ == 0) first_outside = n;
            continue;
        }
        row = std::clamp(row, 1.0, static_cast<double>(nwlat));
        column = wraps ? std::max(column, 0.0) : std::clamp(column, 1.0, static_cast<double>(nwlon));
        int r1 = static_cast<int>(row);
        int r2 = r1 + 1;
        if (r1 == nwlat) {
            r1 = nwlat - 1;
            r2 = nwlat;
        }
        const double yw = (y - (wlatmax - r1 * wlatinc)) / wlatinc;
        const int c = static_cast<int>(column);
        double xw = (x - (wlonmin + (c - 1) * wloninc)) / wloninc;
        int c1 = c, c2 = c + 1;
        if (wraps && (c == 0 || c == nwlon)) {
            c1 = nwlon;
            c2 = 1;
        } else if (c == nwlon) {
            c1 = nwlon - 1;
            c2 = nwlon;
            xw = (x - (wlonmin + (nwlon - 2) * wloninc)) / wloninc;
        }
        m.cells(n, 1) = r1;
        m.cells(n, 2) = r2;
        m.cells(n, 3) = c1;
        m.cells(n, 4) = c2;
        m.weights(n, 1) = yw;
        m.weights(n, 2) = xw;
    }
    if (outside == 0) return;
    double x = 0.0, y = 0.0;
    node_position(first_outside, x, y);
    const bool sphere = mesh::ICS == 2;
    const double east = wlonmin + (nwlon - 1) * wloninc, south = wlatmax - (nwlat - 1) * wlatinc;
    global::allmessage(global::ERROR,
                       "Node " + std::to_string(first_outside) + " at " + (sphere ? "longitude " : "x ") + number(x) +
                           (sphere ? ", latitude " : ", y ") + number(y) + " lies outside the NWS = " +
                           std::to_string(nws) + " grid of fort.22, which covers " +
                           (wraps ? std::string("every longitude") : (number(wlonmin) + " to " + number(east))) +
                           " and " + number(south) + " to " + number(wlatmax) + "; " + std::to_string(outside) +
                           (outside == 1 ? " node lies" : " nodes lie") + " outside it.");
    windTerminate();
}

// A grid at the nodes by the mapping.
double at_node(const hyloma::Array2<double>& g, const GridMapping& m, int n) {
    const int r1 = m.cells(n, 1), r2 = m.cells(n, 2), c1 = m.cells(n, 3), c2 = m.cells(n, 4);
    const double yw = m.weights(n, 1), xw = m.weights(n, 2);
    return yw * (xw * g(r1, c2) + (1.0 - xw) * g(r1, c1)) + (1.0 - yw) * (xw * g(r2, c2) + (1.0 - xw) * g(r2, c1));
}

// One NWS 3 block: nwlat records of nwlon values, each record starting on a
// new line.
void read_rows(io::TextReader& in, hyloma::Array2<double>& g) {
    for (int r = 1; r <= nwlat; ++r) {
        io::read_list(in, nws3_row_targets);
        for (int c = 1; c <= nwlon; ++c) g(r, c) = nws3_row[static_cast<std::size_t>(c - 1)];
    }
}

// The first snapshot of the NWS 3 file past the reference time: snapshots of
// another year or not later are passed over, level 1 keeping the wind of
// the last one passed. Level 1 holds no wind when the first one is found.
void search_reference_time() {
    for (int i = 1; i <= mesh::NP; ++i) {
        wvnx1(i) = 0.0;
        wvny1(i) = 0.0;
    }
    while (true) {
        nws3get();
        if (iwyr != irefyr || wtimed <= wreftim) {
            iwtimep = iwtime;
            copy_newer_wind_to_older();
            continue;
        }
        break;
    }
    static const io::Format found("(a,i15)");
    global::allmessage(global::INFO, io::format(found, "FOUND WIND DATA AT TIME= ", iwtimep));
    global::allmessage(global::INFO, io::format(found, "FOUND WIND DATA AT TIME= ", iwtime));
    wtime2 = wtimed - wreftim;
    wtime1 = wtime2 - wtiminc;
}

// The first two NWS 6 snapshots, level 1 at first_time keeping the
// background pressure.
void read_first_nws6_snapshots(double first_time) {
    nws6get();
    copy_newer_wind_to_older();
    nws6get();
    wtime1 = first_time;
    wtime2 = first_time + wtiminc;
}

void report_advance() {
    static const io::Format advanced("(a,i15)");
    global::allmessage(global::INFO, io::format(advanced, "Wind file advanced to time = ", iwtime));
}

}  // namespace

void nws3get() {
    global::ScopedSource source("nws3get");
    io::TextReader& in = io::units::reader(metunit);

    // 1. The grids and the node mapping at the first call.
    if (!nws3_u.allocated()) {
        check_grid(3);
        hyloma::allocate(nws3_u, "nws3u", nwlat, nwlon, 0.0);
        hyloma::allocate(nws3_v, "nws3v", nwlat, nwlon, 0.0);
        nws3_row.assign(static_cast<std::size_t>(nwlon), 0.0);
        nws3_row_targets.clear();
        for (double& v : nws3_row) nws3_row_targets.emplace_back(&v);
        map_nodes(3, nws3_mapping);
    }

    // 2. The date stamp: year, month, day and hour from its digits.
    io::read_values(in, iwtime);
    const int year = iwtime / 1000000;
    const int month = iwtime / 10000 - 100 * year;
    const int day = iwtime / 100 - 10000 * year - 100 * month;
    const int hour = iwtime - 1000000 * year - 10000 * month - 100 * day;
    iwyr = year;
    timeConv(year, month, day, hour, 0, 0.0, wtimed);

    // 3.-4. Speed, then direction, turned into the two components.
    read_rows(in, nws3_u);
    read_rows(in, nws3_v);
    for (int c = 1; c <= nwlon; ++c)
        for (int r = 1; r <= nwlat; ++r) {
            const double s = nws3_u(r, c);
            const double d = nws3_v(r, c) * deg2rad;
            nws3_u(r, c) = -s * std::sin(d);
            nws3_v(r, c) = -s * std::cos(d);
        }

    // 5. The wind at the nodes; no pressure.
    for (int n = 1; n <= mesh::NP; ++n) {
        wvnx2(n) = at_node(nws3_u, nws3_mapping, n);
        wvny2(n) = at_node(nws3_v, nws3_mapping, n);
    }
    prn2.fill(prbckgrnd_mh2o);
}

void nws6get() {
    global::ScopedSource source("nws6get");
    io::TextReader& in = io::units::reader(metunit);

    // 1. The grids and the node mapping at the first call.
    if (!nws6_u.allocated()) {
        check_grid(6);
        hyloma::allocate(nws6_u, "nws6u", nwlat, nwlon, 0.0);
        hyloma::allocate(nws6_v, "nws6v", nwlat, nwlon, 0.0);
        hyloma::allocate(nws6_p, "nws6p", nwlat, nwlon, 0.0);
        map_nodes(6, nws6_mapping);
    }

    // 2. One line per grid point, row by row from the north, each row from
    // the west: u, v (m/s) and pressure (Pa).
    for (int r = 1; r <= nwlat; ++r)
        for (int c = 1; c <= nwlon; ++c) io::read_values(in, nws6_u(r, c), nws6_v(r, c), nws6_p(r, c));

    // 3. The wind and the pressure as metres of water at the nodes.
    for (int n = 1; n <= mesh::NP; ++n) {
        wvnx2(n) = at_node(nws6_u, nws6_mapping, n);
        wvny2(n) = at_node(nws6_v, nws6_mapping, n);
        prn2(n) = at_node(nws6_p, nws6_mapping, n) / (1000.0 * global::g);
    }
}

void regular_grid_snapshot(int nws) {
    if (nws == 3) nws3get();
    else nws6get();
}

void regularGridColdStart(int nws) {
    open_met_input(sizes::GBLINPUTDIR);
    if (nws == 3) search_reference_time();
    else read_first_nws6_snapshots(global::STATIM * 86400.0);
}

void regularGridHotStart(int nws, hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2,
                         hyloma::Array1<double>& PR2, hyloma::Array1<double>& WVNXOUT,
                         hyloma::Array1<double>& WVNYOUT, double time, double ramp) {
    // NWS 6: the file of a continued run begins at the hot-start time, its
    // first snapshot valid there. NWS 3: the file is read from its start
    // again, as the cold start read it, and the advances of the steps before
    // the restart are replayed with their time step.
    if (nws == 6) {
        open_met_input(sizes::GBLINPUTDIR);
        read_first_nws6_snapshots(time);
        wind_forcing(Levels::interpolated, level_weight(time), ramp, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT);
        return;
    }
    regularGridColdStart(nws);
    for (int it = 1; it <= global::iths; ++it) {
        hyloma_mod::stop_if_signalled(global::iths);
        global::timeit = global::STATIM * 86400.0 + it * global::dtdphs;
        advance_levels(nws, global::timeit, nws == 3 ? report_advance : nullptr);
    }
    wind_forcing(Levels::interpolated, level_weight(time), ramp, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT);
}

}  // namespace wind
