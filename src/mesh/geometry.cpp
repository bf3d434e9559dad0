// Mesh geometry: the projection of longitude and latitude to plane
// coordinates and back, the geometry set-up that read_input runs once the
// run control file has given the coordinate system and the projection centre
// (initializeMesh), the wet-area bookkeeping that HYLOMA_Init runs after the
// cold or hot start (totalAreaCalc), and the release of the centroids and
// search radii at the end of input (freeMesh).
//
// initializeMesh turns the coordinates read from the mesh file into plane
// coordinates X, Y in metres, raises shallow depths to the minimum depth,
// sizes and builds the neighbour tables (mesh/neighbours.cpp), then measures
// every element: twice its signed area, its centroid and a search radius of
// 1.5 times its circumradius, which the station locator uses. A clockwise or
// flat element ends the run, as does an element that overlaps another.
#include <cmath>
#include <numbers>
#include <string>

#include "fem/element.hpp"
#include "global/global.hpp"
#include "io/format.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"

namespace mesh {

namespace {

constexpr int log_unit = 16;

// Line of the mesh file that holds node line i: after the title and the
// counts line.
long node_line(int i) { return static_cast<long>(i) + 2; }

// Largest plane coordinate accepted, metres: far beyond any mesh, and small
// enough that differences and squares of coordinates stay finite.
constexpr double largest_coordinate = 1.0e150;

bool acceptable(double v) { return std::abs(v) <= largest_coordinate; }  // false for NaN

// Coordinates that are not numbers, or beyond any earthly size, would make
// every measure of the elements around them meaningless; they are refused
// with the file's line.
void require_acceptable_coordinates() {
    for (int i = 1; i <= NP; ++i) {
        if (acceptable(X(i)) && acceptable(Y(i))) continue;
        global::allmessage(global::ERROR, "The coordinates of node " + std::to_string(i) + " (label " +
                                              std::to_string(labels(i)) + ", line " + std::to_string(node_line(i)) +
                                              " of the mesh file) give plane coordinates that are not numbers "
                                              "or exceed 1e150 m.");
        terminate();
    }
}

// The plane coordinates: for ICS = 1 as read, with longitude and latitude
// about the centre where the tidal potential or a varying Coriolis parameter
// needs them; for ICS = 2 projected from degrees.
void set_plane_coordinates() {
    if (ICS == 1) {
        for (int i = 1; i <= NP; ++i) {
            sfac(i) = 1.0;
            X(i) = slam(i);
            Y(i) = sfea(i);
        }
        if (global::NTIP > 0 || global::NCOR == 1)
            for (int i = 1; i <= NP; ++i) invcp(X(i), Y(i), slam(i), sfea(i), slam0, sfea0);
    } else if (ICS == 2) {
        for (int i = 1; i <= NP; ++i) {
            slam(i) = slam(i) * deg2rad;
            sfea(i) = sfea(i) * deg2rad;
        }
        for (int i = 1; i <= NP; ++i) {
            cpp(X(i), Y(i), slam(i), sfea(i), slam0, sfea0);
            sfac(i) = std::cos(sfea0) / std::cos(sfea(i));
        }
    } else {
        global::allmessage(global::ERROR, "The coordinate system ICS = " + std::to_string(ICS) + " is not known.");
        terminate();
    }
}

// Width of the neighbour tables: two more than the largest number of
// elements at one node, counted in nneigh until the tables are built.
void set_table_width() {
    nneigh.fill(0);
    for (int e = 1; e <= NE; ++e)
        for (int j = 1; j <= 3; ++j) nneigh(nm(e, j)) += 1;
    int most = 0;
    for (int i = 1; i <= NP; ++i)
        if (nneigh(i) > most) most = nneigh(i);
    sizes::MNEI = 2 + most;
}

double distance(int k1, int k2) {
    const double dx = X(k1) - X(k2);
    const double dy = Y(k1) - Y(k2);
    return std::sqrt(dx * dx + dy * dy);
}

// Areas, centroids and search radii of every element, with the warning for
// coordinates too large for the spacing of their nodes.
void measure_elements() {
    static const io::Format precision(
        "('!!!!!!!!!!  WARNING  !!!!!!!!!' ,              'IF THE GRID COORDINATES HAVE 32 BITS ',              "
        "'(APPROX 7 DIGITS) OF PRECISION ',              'A ROBUST MODEL SOLUTION CAN NOT BE ',              "
        "'GUARANTEED AT ELEMENT NO. ',I0,              'MORE PRECISION MUST BE USED IN THE GRID.')");
    for (int e = 1; e <= NE; ++e) {
        const int k1 = nm(e, 1), k2 = nm(e, 2), k3 = nm(e, 3);
        const double x1 = X(k1), x2 = X(k2), x3 = X(k3);
        const double y1 = Y(k1), y2 = Y(k2), y3 = Y(k3);

        // Coordinates whose magnitude is more than 1e7 times an edge
        //    leave too few digits in single precision for that edge.
        const double m =
            (std::abs(x1) + std::abs(x2) + std::abs(x3) + std::abs(y1) + std::abs(y2) + std::abs(y3)) / 6.0;
        const double a = distance(k1, k2);
        const double b = distance(k2, k3);
        const double c = distance(k3, k1);
        if (std::log10(m / a) > 7.0 || std::log10(m / b) > 7.0 || std::log10(m / c) > 7.0) {
            const std::string text = io::format(precision, e);
            global::allmessage(global::WARNING, text);
            io::units::write_line(log_unit, text);
            io::units::flush(log_unit);
        }

        // Twice the signed area, positive counter-clockwise; the centroid;
        // 1.5 times the circumradius a b c / (4 area).
        areas(e) = (y1 - y3) * (x3 - x2) - (x1 - x3) * (y3 - y2);
        bcxy(1, e) = (x1 + x2 + x3) / 3.0;
        bcxy(2, e) = (y1 + y2 + y3) / 3.0;
        Rmax(e) = 1.5 * a * b * c / (2.0 * areas(e));
    }
}

// The first element that is not counter-clockwise ends the run: clockwise
// (negative area) or flat (its three nodes on one line).
void require_counterclockwise_elements() {
    static const io::Format clockwise(
        "('!!!!!!!!!!  WARNING - FATAL ERROR !!!!!!!!!',      'IN THE CONNECTIVITY TABLE, THE NODES AROUND',      "
        "' ELEMENT ',I0,' MUST BE SPECIFIED IN COUNTERCLOCKWISE ORDER',      ' - CHECK INPUT ',      "
        "'!!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!')");
    for (int e = 1; e <= NE; ++e) {
        if (areas(e) > 0.0) continue;
        if (areas(e) == 0.0) refuse_flat_element(e);
        global::allmessage(global::ERROR, io::format(clockwise, e));
        terminate();
    }
}

}  // namespace

void cpp(double& x, double& y, double lon, double lat, double lon0, double lat0) {
    global::ScopedSource source("cpp");
    x = Rearth * (lon - lon0) * std::cos(lat0);
    y = Rearth * lat;
}

void invcp(double x, double y, double& lon, double& lat, double lon0, double lat0) {
    global::ScopedSource source("invcp");
    lon = x / (Rearth * std::cos(lat0)) + lon0;
    lat = y / Rearth;
}

void node_radians(int node, double& lon, double& lat) {
    if (ICS == 1) {
        invcp(X(node), Y(node), lon, lat, slam0, sfea0);
    } else {
        lon = slam(node);
        lat = sfea(node);
    }
}

namespace {

// d reduced by whole turns into [-turn/2, turn/2); left as it stands when
// already there, so that inputs in the mesh's own convention give the same
// numbers to the last bit as without the reduction.
double reduce_by_turns(double d, double turn) {
    const double half = 0.5 * turn;
    if (d >= -half && d < half) return d;
    if (!std::isfinite(d)) return d;
    d -= turn * std::floor((d + half) / turn);
    return (d >= half) ? d - turn : d;
}

}  // namespace

double longitude_difference(double lon, double ref) { return reduce_by_turns(lon - ref, 360.0); }

double longitude_difference_rad(double lon, double ref) { return reduce_by_turns(lon - ref, 2.0 * std::numbers::pi); }

double longitude_from(double lon, double west) {
    if (lon >= west && lon < west + 360.0) return lon;
    if (!std::isfinite(lon)) return lon;
    double x = lon - 360.0 * std::floor((lon - west) / 360.0);
    if (x >= west + 360.0) x -= 360.0;
    if (x < west) x = west;
    return x;
}

void refuse_flat_element(int e) {
    static const io::Format flat(
        "('!!!!!!!!!!  WARNING - FATAL ERROR !!!!!!!!!',      'IN THE CONNECTIVITY TABLE, THE NODES AROUND',      "
        "' ELEMENT ',I0,' LIE ON ONE LINE: THE ELEMENT HAS NO AREA',      ' - CHECK INPUT ',      "
        "'!!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!')");
    global::allmessage(global::ERROR, io::format(flat, e));
    terminate();
}

void allocateNeighborArrays() {
    global::ScopedSource source("allocateNeighborArrays");
    hyloma::allocate(neitab, "neitab", sizes::MNP, sizes::MNEI, 0);
    hyloma::allocate(neitabele, "neitabele", sizes::MNP, sizes::MNEI, 0);
}

void initializeMesh() {
    global::ScopedSource source("initializeMesh");

    // The title for the output headers.
    aid4 = agrid;
    aid8 = agrid;

    // The projection centre, read in degrees.
    slam0 = slam0 * deg2rad;
    sfea0 = sfea0 * deg2rad;

    // Plane coordinates and the spherical correction factor.
    set_plane_coordinates();
    require_acceptable_coordinates();

    // The depth floor, unless the run wets and dries.
    if (global::NOLIFA < 2)
        for (int i = 1; i <= NP; ++i)
            if (DP(i) < global::h0) DP(i) = global::h0;

    // Width of the neighbour tables.
    set_table_width();

    // The neighbour tables.
    allocateNeighborArrays();
    global::allmessage(global::INFO, "THE NEIGHBOR TABLE IS BEING COMPUTED.");
    neighb();
    static const io::Format completed(
        "('THE NEIGHBOR TABLE IS COMPLETED. ',   'THE MINIMUM NUMBER OF NEIGHBORS FOR ANY NODE = ',i0,   "
        "'. 1+THE MAXIMUM NUMBER OF NEIGHBORS FOR ANY NODE = ',i0,   "
        "'. THE PARAMETER MNEI CAN BE SET AS SMALL AS ',i0,'.')");
    global::allmessage(global::INFO, io::format(completed, neimin, neimax, neimax));

    // Every element measured before any is judged, so all precision
    //    warnings come first.
    measure_elements();

    // Orientation: the first clockwise or flat element ends the run.
    require_counterclockwise_elements();

    // Each element in the fan of each of its nodes; an element missing
    //     from a fan overlaps another one.
    check_element_fans();

    // The derivative weights of every element, once for the run.
    fem::measure_elements();
}

void totalAreaCalc() {
    global::ScopedSource source("totalAreaCalc");

    // 1. Counters from zero.
    mju.fill(0);
    nodele.fill(0);
    totalarea.fill(0.0);

    // 2. The node codes of the start become the working codes.
    for (int i = global::nodecode.lbound(); i <= global::nodecode.ubound(); ++i)
        global::nodecode(i) = global::nnodecode(i);

    // 3. An element counts for its nodes when all three are wet and it is
    //    switched on; half its doubled area goes to each node's wet area.
    for (int e = 1; e <= NE; ++e) {
        const int k1 = nm(e, 1), k2 = nm(e, 2), k3 = nm(e, 3);
        const int active = global::nodecode(k1) * global::nodecode(k2) * global::nodecode(k3) * global::noff(e);
        for (int k : {k1, k2, k3}) {
            mju(k) += active;
            nodele(k) += 1;
            totalarea(k) += active * areas(e) * 0.5;
        }
    }

    // 4. A node with no active element divides by one, not zero.
    for (int i = 1; i <= NP; ++i)
        if (mju(i) == 0) mju(i) = 1;
}

void freeMesh() {
    global::ScopedSource source("freeMesh");
    hyloma::deallocate(Rmax);
    hyloma::deallocate(bcxy);
}

}  // namespace mesh
