// Gaussian grid input (NWS 10): the Gaussian latitudes, the bilinear
// factors of every node, and the reading of one snapshot file.
//
// The rows lie at the roots of the Legendre polynomial P_3072(cos theta),
// found by stepping in colatitude theta from the pole and refining each
// sign change by quarter steps to 1e-6 rad; the southern rows mirror the
// northern ones. A node at longitude lambda (shifted into [0, 2 pi)) and
// colatitude theta between columns c, c + 1 and rows r, r + 1 takes
//
//     f = (1 - s)(1 - t) f00 + s (1 - t) f10 + s t f11 + (1 - s) t f01,
//
// s = (lambda - lambda_c) / dlambda, t = (theta - theta_r) / (theta_r+1 -
// theta_r); the last column wraps round to the first, and a node north of
// the first row or south of the last takes that row's values.
#include "wind/gaussian.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "global/global.hpp"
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

constexpr double pi = 3.141592653589793;
constexpr int grid_points = gaussian_columns * gaussian_rows;
// The first-guess row spacing, pi / 1535.
constexpr double row_guess = 0.002046640165205077;

// A node the grid does not cover ends the run.
[[noreturn]] void outside_grid(const std::string& where) {
    global::allmessage(global::ERROR, "Mesh node outside gaussian grid.");
    global::allmessage(global::ERROR, where);
    windTerminate();
}

// The second line of that report: the node, the cell index computed for
// it, the spacing it was computed with and the coordinate.
std::string node_text(int i, const char* coordinate, double value, const char* what, double index,
                      const char* spacing_name, double spacing) {
    char text[320];
    std::snprintf(text, sizeof text, "Node %d at %s %.17g rad gives %s %.17g (%s %.17g rad).", i, coordinate, value,
                  what, index, spacing_name, spacing);
    return text;
}

// The file name of a snapshot number: "fort." and the number in three
// digits, asterisks when it does not fit.
std::string snapshot_name(int number) {
    static const io::Format f("(I3)");
    return "fort." + io::format(f, number);
}

}  // namespace

void poly(int n, double x, double& p) {
    const double y = std::cos(x);
    double pm2 = 1.0;
    double pm1 = y;
    double pm = y;
    for (int m = 2; m <= n; ++m) {
        pm = 2.0 * y * pm1 - pm2 - (y * pm1 - pm2) / m;
        pm2 = pm1;
        pm1 = pm;
    }
    p = pm;
}

void glats(int n, hyloma::Array1<double>& colat) {
    global::ScopedSource source("glats");
    const int L = 2 * n;
    const double step = pi / (360.0 * (L / 192));
    constexpr double tolerance = 0.000001;
    const auto sign_at = [L](double theta) {
        double p = 0.0;
        poly(L, theta, p);
        return std::copysign(1.0, p);
    };
    double theta = 0.0;
    for (int k = 1; k <= n; ++k) {
        double delta = step;
        double sign = sign_at(theta);
        for (;;) {
            theta = theta + delta;
            if (sign_at(theta) == sign) continue;
            if (delta < tolerance) break;
            // Past the root: back one step and on in quarter steps.
            theta = theta - delta;
            delta = delta / 4.0;
            sign = sign_at(theta);
        }
        colat(k) = theta;
    }
}

void g2rini() {
    global::ScopedSource source("g2rini");
    for (int i = 1; i <= mesh::NP; ++i) {
        // 1.-2. The column, longitudes shifted into [0, 2 pi); the last
        //       column's neighbour is the first.
        double lambda = mesh::slam(i);
        if (lambda < 0.0) lambda = lambda + 2.0 * pi;
        const double column = lambda / gaussian_dlon + 1.0;
        if (!(column >= 1.0 && column < gaussian_columns + 1.0))
            outside_grid(node_text(i, "longitude", mesh::slam(i), "column", std::trunc(column), "grid spacing",
                                   gaussian_dlon));
        const int c = static_cast<int>(column);
        const int cn = c == gaussian_columns ? 1 : c + 1;

        // 3. The colatitude and the first guess of its row.
        const double theta = pi / 2.0 - mesh::sfea(i);
        const double row = theta / row_guess + 1.0;
        if (!(row >= 1.0 && row < gaussian_rows + 1.0))
            outside_grid(node_text(i, "latitude", mesh::sfea(i), "row", std::trunc(row), "first-guess row spacing",
                                   row_guess));
        int r = static_cast<int>(row);
        if (r == gaussian_rows) r = gaussian_rows - 1;

        // 4. The pair of rows around the colatitude, or an end row.
        for (;;) {
            if (theta < gclat(r) && r > 1) {
                --r;
            } else if (theta > gclat(r + 1) && r < gaussian_rows - 1) {
                ++r;
            } else {
                break;
            }
        }

        // 5. The fractions; beyond the end rows the end row's values.
        double t = (theta - gclat(r)) / (gclat(r + 1) - gclat(r));
        if (r == 1 && t <= 0.0) t = 0.0;
        if (r == gaussian_rows - 1 && t >= 1.0) t = 1.0;
        const double s = (lambda - gclon(c)) / gaussian_dlon;

        // 6.-7. Weights and grid indices of the four points.
        d00(i) = (1.0 - s) * (1.0 - t);
        d10(i) = s * (1.0 - t);
        d11(i) = s * t;
        d01(i) = (1.0 - s) * t;
        n00(i) = (r - 1) * gaussian_columns + c;
        n10(i) = (r - 1) * gaussian_columns + cn;
        n11(i) = r * gaussian_columns + cn;
        n01(i) = r * gaussian_columns + c;
    }
}

void nws10init() {
    global::ScopedSource source("nws10init");

    // 1. The grid, the snapshot and the node factors, once for the run.
    hyloma::allocate(pg, "pg", grid_points, 0.0);
    hyloma::allocate(ug, "ug", grid_points, 0.0);
    hyloma::allocate(vg, "vg", grid_points, 0.0);
    hyloma::allocate(gclat, "gclat", gaussian_rows, 0.0);
    hyloma::allocate(gclon, "gclon", gaussian_columns, 0.0);
    hyloma::allocate(colrab, "colrab", gaussian_rows, 0.0);
    const int np = mesh::NP > 0 ? mesh::NP : 0;
    hyloma::allocate(n00, "n00", np, 0);
    hyloma::allocate(n10, "n10", np, 0);
    hyloma::allocate(n11, "n11", np, 0);
    hyloma::allocate(n01, "n01", np, 0);
    hyloma::allocate(d00, "d00", np, 0.0);
    hyloma::allocate(d10, "d10", np, 0.0);
    hyloma::allocate(d11, "d11", np, 0.0);
    hyloma::allocate(d01, "d01", np, 0.0);

    // 2. The northern colatitudes, mirrored for the southern rows.
    glats(gaussian_rows / 2, colrab);
    for (int k = 1; k <= gaussian_rows / 2; ++k) {
        gclat(k) = colrab(k);
        gclat(gaussian_rows + 1 - k) = pi - colrab(k);
    }

    // 3. The longitudes of the columns.
    for (int c = 1; c <= gaussian_columns; ++c) gclon(c) = (c - 1) * gaussian_dlon;

    // 4. The node factors.
    g2rini();

    // 5. A cold start's first file is that of the first interval; a hot
    //    start's that of the hot-start time.
    nws10datasetcounter = global::IHOT == 0 ? 1 : 0;
}

void nws10get(hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN) {
    global::ScopedSource source("nws10get");

    // 1. The file numbers count whole hours.
    const auto whole_seconds = static_cast<long long>(wtiminc);
    if (whole_seconds % 3600 != 0) {
        global::allmessage(global::ERROR, "For NWS=10, WTIMINC must be evenly divisible by 3600.");
        windTerminate();
    }

    // 2. The file of this snapshot.
    const long long hours = static_cast<long long>(std::floor(wtiminc / 3600.0));
    const long long number = 200 + hours * nws10datasetcounter;
    const int unit = static_cast<int>(std::min(number, 99999LL));
    const std::string name = snapshot_name(unit);
    const std::string path = global::path_in(sizes::GBLINPUTDIR, name);
    int status = 0;
    global::openFileForRead(unit, path, status);
    if (status != 0) {
        global::allmessage(global::ERROR, "The Gaussian grid file " + path + " of snapshot " +
                                              std::to_string(nws10datasetcounter) + " cannot be opened.");
        windTerminate(hyloma::exit_io);
    }

    // 3. Every grid point, each from a new line.
    io::TextReader& in = io::units::reader(unit);
    for (int k = 1; k <= grid_points; ++k) {
        const io::ReadResult r = io::try_read_values(in, pg(k), ug(k), vg(k));
        if (r.status != io::read_ok) io::report_read_error(in, r);
    }
    io::units::close(unit);

    // 4. The nodes from their four grid points.
    const double column = 1000.0 * global::g;
    for (int i = 1; i <= mesh::NP; ++i) {
        WVNX(i) = ug(n00(i)) * d00(i) + ug(n10(i)) * d10(i) + ug(n11(i)) * d11(i) + ug(n01(i)) * d01(i);
        WVNY(i) = vg(n00(i)) * d00(i) + vg(n10(i)) * d10(i) + vg(n11(i)) * d11(i) + vg(n01(i)) * d01(i);
        PRN(i) = (pg(n00(i)) * d00(i) + pg(n10(i)) * d10(i) + pg(n11(i)) * d11(i) + pg(n01(i)) * d01(i)) / column;
    }

    // 5. The next snapshot.
    nws10datasetcounter = nws10datasetcounter + 1;
}

void gaussianColdStart(double t0) {
    wtime1 = t0;
    wtime2 = t0 + wtiminc;
    nws10init();
    // Level 1 holds no snapshot: no wind and the background pressure.
    blocks::calm_level(wvnx1, wvny1, prn1);
    nws10get(wvnx2, wvny2, prn2);
}

void gaussianHotStart(double time) {
    nws10init();
    nws10get(wvnx1, wvny1, prn1);
    nws10get(wvnx2, wvny2, prn2);
    wtime1 = time;
    wtime2 = time + wtiminc;
}

}  // namespace wind
