// The ETA 29 km E-grid reader: the geometry of the rotated grid, the
// triangle and weights of each node, the framed binary datasets and their
// interpolation to the nodes.
//
// The grid is a latitude-longitude grid rotated so that its equator passes
// through (41 N, 97 W) heading east, with rotated latitude
// phi' = (j - 136) dphi and rotated longitude lambda' = (2i - 181) dlambda
// on odd rows, (2i - 182) dlambda on even rows: the rows are staggered, each
// point midway between two points of the rows above and below. A node is
// located in one of the six triangles that a grid point forms with its
// neighbours, in the plane of longitude and latitude; the node's value is
// the barycentric mean of the triangle's three grid values,
//
//     u = ue(n1) d1 + ue(n2) d2 + ue(n3) d3,
//
// and the grid-relative wind (u along the rows, v across) is turned by the
// angle beta of the rows at the node:
//
//     east = u cos(beta) - v sin(beta),  north = v cos(beta) + u sin(beta).
//
// A file holds up to eight datasets, each a header record of four integers
// (not used) and a data record of ue, ve and pe for every grid point in
// index order, every record framed by its length. The pressure is stored in
// hundredths of a pascal and becomes metres of water, p / (1000 g 100).
#include "wind/eta_grid.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "global/global.hpp"
#include "io/format.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "wind/forcing_blocks.hpp"
#include "wind/wind.hpp"

namespace wind {

namespace {

using namespace eta29;

constexpr double deg_to_rad = 0.017453292519943295;
constexpr double rad_to_deg = 57.29577951308232;

// Grid spacing in rotated latitude (5/27 degree) and longitude (7/36
// degree), radians, and the centre of the rotation, 41 N 97 W.
constexpr double dphi = 0.0032320912073969064;
constexpr double dlambda = 0.003393695767766752;
constexpr double sin_phi0 = 0.6560590289905073;
constexpr double cos_phi0 = 0.754709580222772;
constexpr double tan_phi0 = 0.8692867378162267;
constexpr double lambda0_deg = -97.0;
constexpr int centre_row = 136;

// A triangle whose area error is below this holds the node.
constexpr double inside_tolerance = 0.00001;
constexpr double no_bar = 99999.0;

// The values of one grid record, its header integers.
constexpr std::size_t header_ints = 4;

double clamp_unit(double x) { return x > 1.0 ? 1.0 : (x < -1.0 ? -1.0 : x); }

int grid_index(int i, int j) { return (j - 1) * columns + i; }

bool on_grid(int i, int j) { return i >= 1 && i <= columns && j >= 1 && j <= rows; }

// A longitude in degrees within (-180, 180].
double wrapped_longitude(double lon) {
    double x = std::fmod(lon, 360.0);
    if (x > 180.0) x -= 360.0;
    else if (x <= -180.0) x += 360.0;
    return x;
}

// --- The neighbours of a grid point -------------------------------------

enum Direction { SW, W, NW, NE, E, SE };

struct GridPoint {
    int i = 0, j = 0;
    bool present = false;
};

// The neighbour of (i, j) in a direction, by the row's stagger, with the
// western edge of even rows and the eastern edge of odd rows taking their
// own neighbours.
GridPoint neighbour(Direction d, int i, int j) {
    const bool odd = j % 2 != 0;
    int ni = i, nj = j;
    bool absent = false;
    if (!odd && i == 1) {
        switch (d) {
        case SW: ni = 1; nj = j - 2; break;
        case W: absent = true; break;
        case NW: ni = 1; nj = j + 2; break;
        case NE: ni = 2; nj = j + 1; break;
        case E: ni = 2; nj = j; break;
        case SE: ni = 2; nj = j - 1; break;
        }
    } else if (odd && i == columns) {
        switch (d) {
        case SW: ni = columns; nj = j - 1; break;
        case W: ni = columns - 1; nj = j; break;
        case NW: ni = columns; nj = j + 1; break;
        case NE: ni = columns; nj = j + 2; break;
        case E: absent = true; break;
        case SE: ni = columns; nj = j - 2; break;
        }
    } else if (odd) {
        switch (d) {
        case SW: ni = i; nj = j - 1; break;
        case W: ni = i - 1; nj = j; break;
        case NW: ni = i; nj = j + 1; break;
        case NE: ni = i + 1; nj = j + 1; break;
        case E: ni = i + 1; nj = j; break;
        case SE: ni = i + 1; nj = j - 1; break;
        }
    } else {
        switch (d) {
        case SW: ni = i - 1; nj = j - 1; break;
        case W: ni = i - 1; nj = j; break;
        case NW: ni = i - 1; nj = j + 1; break;
        case NE: ni = i; nj = j + 1; break;
        case E: ni = i + 1; nj = j; break;
        case SE: ni = i; nj = j - 1; break;
        }
    }
    GridPoint p{ni, nj, !absent && on_grid(ni, nj)};
    return p;
}

// Twice the signed area of triangle p q r, positive counter-clockwise.
double signed_double_area(double px, double py, double qx, double qy, double rx, double ry) {
    return (qx - px) * (ry - py) - (rx - px) * (qy - py);
}

// --- The datasets --------------------------------------------------------

// The name of file number f: "fort." and 200 + f.
std::string dataset_file_name(int f) {
    char name[32];
    std::snprintf(name, sizeof name, "fort.%03d", 200 + f);
    return name;
}

// A damaged record ends the run, naming the file and the record.
[[noreturn]] void record_failed() {
    global::allmessage(global::ERROR, "The ETA 29 km met file cannot be read: " + file->error() + ".");
    windTerminate(2);
}

// Opens file f, or keeps it where it stands when it is already open, so
// that consecutive calls read consecutive datasets.
void open_dataset_file(int f) {
    if (!file) file = std::make_shared<io::FramedRecordReader>();
    const std::string name = dataset_file_name(f);
    int status = 0;
    global::openFileForRead(200 + f, name, status, [](const std::string& path) {
        if (file->is_open() && file->path() == path) return 0;
        return file->open(path);
    });
    if (status != 0) windTerminate();
}

// One dataset, header and data record, into the grid arrays: false at the
// end of the file, where the grid arrays keep the last dataset read.
bool read_dataset() {
    using Status = io::FramedRecordReader::Status;
    auto check = [](Status s) {
        if (s == Status::failed) record_failed();
        return s == Status::ok;
    };
    std::int32_t header[header_ints];
    if (!check(file->begin_record())) return false;
    check(file->read_ints(header, header_ints));
    if (!check(file->begin_record())) return false;
    check(file->read_reals(ue.data(), points));
    check(file->read_reals(ve.data(), points));
    check(file->read_reals(pe.data(), points));
    check(file->end_record());
    have_data = true;
    return true;
}

// The interpolation factors of every node.
void compute_factors() {
    global::allmessage(global::INFO, "Computing ETA29 met field interp factors.");
    for (int i = 1; i <= mesh::NP; ++i) {
        e29search(i, mesh::slam(i) * rad_to_deg, mesh::sfea(i) * rad_to_deg, n1(i), n2(i), n3(i), d1(i), d2(i),
                  d3(i), betau(i));
    }
}

// The grid values at the nodes, east and north wind and pressure, into
// level 2. Nodes in no triangle, and every node before any dataset has been
// read, get no wind and the background pressure.
void interpolate_to_nodes() {
    for (int i = 1; i <= mesh::NP; ++i) {
        if (!have_data || (d1(i) == 0.0 && d2(i) == 0.0 && d3(i) == 0.0)) {
            wvnx2(i) = 0.0;
            wvny2(i) = 0.0;
            prn2(i) = prbckgrnd_mh2o;
            continue;
        }
        const double u = ue(n1(i)) * d1(i) + ue(n2(i)) * d2(i) + ue(n3(i)) * d3(i);
        const double v = ve(n1(i)) * d1(i) + ve(n2(i)) * d2(i) + ve(n3(i)) * d3(i);
        const double p = pe(n1(i)) * d1(i) + pe(n2(i)) * d2(i) + pe(n3(i)) * d3(i);
        const double beta = betau(i);
        wvnx2(i) = u * std::cos(beta) - v * std::sin(beta);
        wvny2(i) = v * std::cos(beta) + u * std::sin(beta);
        prn2(i) = p / (1000.0 * global::g * 100.0);
    }
}

void allocate_arrays() {
    const int np = mesh::NP > 0 ? mesh::NP : 0;
    hyloma::allocate(n1, "n1", np, 0);
    hyloma::allocate(n2, "n2", np, 0);
    hyloma::allocate(n3, "n3", np, 0);
    hyloma::allocate(d1, "d1", np, 0.0);
    hyloma::allocate(d2, "d2", np, 0.0);
    hyloma::allocate(d3, "d3", np, 0.0);
    hyloma::allocate(betau, "betau", np, 0.0);
    hyloma::allocate(ue, "ue", points, 0.0);
    hyloma::allocate(ve, "ve", points, 0.0);
    hyloma::allocate(pe, "pe", points, 0.0);
    icall = true;
}

}  // namespace

void e29calc(int i, int j, double& lon, double& lat, int& k) {
    // Rotated coordinates of the point, the rows staggered by one dlambda.
    const double phi_r = (j - centre_row) * dphi;
    const double lambda_r = (j % 2 != 0 ? 2 * i - 181 : 2 * i - 182) * dlambda;
    // Back to geographic latitude and longitude.
    const double s = sin_phi0 * std::cos(phi_r) * std::cos(lambda_r) + cos_phi0 * std::sin(phi_r);
    const double phi = std::asin(clamp_unit(s));
    const double a = std::cos(phi_r) * std::cos(lambda_r) / (cos_phi0 * std::cos(phi)) - tan_phi0 * std::tan(phi);
    const double delta = std::acos(clamp_unit(a)) * rad_to_deg;
    lon = lambda_r <= 0.0 ? lambda0_deg - delta : delta + lambda0_deg;
    lat = phi * rad_to_deg;
    k = grid_index(i, j);
}

void betaucalc(int i1, int j1, double w1, int i2, int j2, double w2, int i3, int j3, double w3, double& beta) {
    // The angle of the row through a vertex, from its two row neighbours.
    auto row_angle = [](int i, int j) {
        int ip = i + 1, im = i - 1;
        if (i == columns) {
            ip = columns;
            im = columns - 1;
        } else if (i == 1) {
            ip = 2;
            im = 1;
        }
        double lon0, lat0, lonp, latp, lonm, latm;
        int k;
        e29calc(i, j, lon0, lat0, k);
        e29calc(ip, j, lonp, latp, k);
        e29calc(im, j, lonm, latm, k);
        const double dx = std::cos(lat0 * deg_to_rad) * (lonp - lonm);
        const double dy = latp - latm;
        return std::asin(clamp_unit(dy / std::sqrt(dx * dx + dy * dy)));
    };
    beta = w1 * row_angle(i1, j1) + w2 * row_angle(i2, j2) + w3 * row_angle(i3, j3);
}

void e29search(int /*node*/, double lon, double lat, int& k1, int& k2, int& k3, double& c1, double& c2, double& c3,
               double& beta) {
    k1 = k2 = k3 = 1;
    c1 = c2 = c3 = 0.0;
    lon = wrapped_longitude(lon);

    // 1. Rotated latitude and longitude of the node.
    const double rlat = lat * deg_to_rad;
    const double c = (std::tan(rlat) * tan_phi0 + std::cos((lon - lambda0_deg) * deg_to_rad)) * std::cos(rlat) *
                     cos_phi0;
    const double phi_r = std::asin(clamp_unit((std::sin(rlat) - sin_phi0 * c) / cos_phi0));
    double lambda_r = std::acos(clamp_unit(c / std::cos(phi_r)));
    if (lon < lambda0_deg) lambda_r = -lambda_r;

    // 2. The nearest row and column; a node off the grid keeps no data.
    const double jr = phi_r / dphi + centre_row;
    if (!(jr >= 1.0 && jr <= rows)) return;
    const int j = static_cast<int>(jr + 0.5);
    const bool odd = j % 2 != 0;
    const double ir = (lambda_r / dlambda + (odd ? 181.0 : 182.0)) / 2.0;
    if (odd ? !(ir >= 0.5 && ir <= 181.0) : !(ir >= 1.0 && ir <= 181.5)) return;
    // The eastern edge of an even row rounds up past the last column.
    const int i = std::min(static_cast<int>(ir + 0.5), columns);

    // 4. The nearest point and its six neighbours.
    double x0, y0;
    int k0;
    e29calc(i, j, x0, y0, k0);
    GridPoint nb[6];
    for (int d = SW; d <= SE; ++d) nb[d] = neighbour(static_cast<Direction>(d), i, j);

    // 5. The triangles around the point, counter-clockwise, in the order
    // they are tried; the edge triangles only where their side is open.
    struct Pair {
        Direction a, b;
        bool tried;
    };
    const Pair order[] = {
        {W, SW, true},
        {NW, SW, odd && i == 1},
        {NW, W, true},
        {NE, NW, true},
        {SE, NE, !odd && i == columns},
        {E, NE, true},
        {SE, E, true},
        {SW, SE, true},
    };

    // 6. Each triangle holding the node within the tolerance, and with a
    // smaller error than the first one tried, replaces the one found before.
    double bar = no_bar;
    bool first = true;
    for (const Pair& t : order) {
        const bool tested = t.tried && nb[t.a].present && nb[t.b].present;
        if (!tested) {
            first = false;
            continue;
        }
        double xa, ya, xb, yb;
        int ka, kb;
        e29calc(nb[t.a].i, nb[t.a].j, xa, ya, ka);
        e29calc(nb[t.b].i, nb[t.b].j, xb, yb, kb);
        const double area = std::abs(signed_double_area(x0, y0, xa, ya, xb, yb));
        const double s1 = signed_double_area(lon, lat, xa, ya, xb, yb);
        const double s2 = signed_double_area(x0, y0, lon, lat, xb, yb);
        const double s3 = signed_double_area(x0, y0, xa, ya, lon, lat);
        const double e = std::abs(std::abs(s1) + std::abs(s2) + std::abs(s3) - area) / area;
        const bool accepted = e < inside_tolerance && (first || e < bar);
        if (first && accepted) bar = e;
        first = false;
        if (!accepted) continue;
        k1 = k0;
        k2 = ka;
        k3 = kb;
        c1 = s1 / area;
        c2 = s2 / area;
        c3 = s3 / area;
        betaucalc(i, j, c1, nb[t.a].i, nb[t.a].j, c2, nb[t.b].i, nb[t.b].j, c3, beta);
    }
}

void nws11get() {
    global::ScopedSource source("nws11get");
    const int f = nwsegwi;
    const int s = idsetflg;
    if (!icall) allocate_arrays();

    if (f == 0 && s == 0) {
        compute_factors();
        return;
    }

    // The file stays open between calls; file 0 is read from its start up
    // to dataset s.
    open_dataset_file(f);
    const int wanted = f == 0 ? s : 1;
    for (int d = 1; d <= wanted; ++d) {
        if (!read_dataset()) {
            static const io::Format ended(
                "(\"The ETA 29 km met file '\",A,\"' has no dataset \",i0,\": the dataset before is used again.\")");
            global::allmessage(global::WARNING, io::format(ended, file->path(), f == 0 ? d : s));
            break;
        }
    }
    if (s == datasets_per_file) file->close();

    interpolate_to_nodes();
}

void next_eta_dataset() {
    idsetflg = idsetflg + 1;
    if (idsetflg > eta29::datasets_per_file) {
        nwsegwi = nwsegwi + 1;
        idsetflg = 1;
    }
    nws11get();
}

namespace {

// The factors of every node, with the drivers' reports around them.
void eta_factors() {
    nwsegwi = 0;
    idsetflg = 0;
    global::allmessage(global::INFO, "The e29 met grid interpolating factors are being computed.");
    nws11get();
    global::allmessage(global::INFO, "Finished computing e29 interpolating factors.");
}

}  // namespace

void etaColdStart(double time) {
    eta_factors();
    wtime1 = time;
    wtime2 = time + wtiminc;
    // Level 1 is the calm of the run's start (level 2 holds no dataset yet);
    // level 2 the first dataset of the first file.
    nwsegwi = 1;
    idsetflg = 1;
    blocks::copy_newer_wind_to_older();
    nws11get();
}

void etaHotStart(hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2, hyloma::Array1<double>& PR2,
                 hyloma::Array1<double>& WVNXOUT, hyloma::Array1<double>& WVNYOUT, double time, double ramp) {
    eta_factors();
    wtime1 = time;
    wtime2 = time + wtiminc;
    // The data of the hot-start time: the eighth dataset of "fort.200",
    // wind and pressure, as level 1.
    nwsegwi = 0;
    idsetflg = datasets_per_file;
    nws11get();
    blocks::copy_newer_level_to_older();
    // The next interval's data, the first dataset of "fort.201".
    nwsegwi = 1;
    idsetflg = 1;
    nws11get();
    // The forcing of the hot-start step: level 1, weight 0.
    blocks::wind_forcing(blocks::Levels::interpolated, blocks::level_weight(time), ramp, WSX2, WSY2, PR2, WVNXOUT,
                         WVNYOUT);
}

}  // namespace wind
