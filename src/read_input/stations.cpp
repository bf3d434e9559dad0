// The recording stations of the run control file: each station line read and
// split, its coordinates converted and projected into the plane of the mesh,
// the element that contains it found through the k-d tree of element centres,
// an echo line in the log, and the interpolation weights of its position.
//
// The output controls of read_input call readStations once per station group,
// after the mesh set-up has built the tree and before the end of input
// releases the search results and the search radii. A station outside the
// mesh is a nonfatal input error: with NFOVER = 1 it is attached to the
// element of the nearest centre, otherwise the run ends.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>

#include "KDTREE2/kdtree2.hpp"
#include "global/global.hpp"
#include "global/utils.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/text_reader.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "read_input/read_input.hpp"
#include "read_input/stations.hpp"

namespace {

constexpr int log_unit = 16;
constexpr double rad2deg = 57.29577951308232;
// A point lies in an element when its three partial areas add up to the
// element's area within this relative tolerance.
constexpr double inside_tolerance = 1.0e-5;
// The exhaustive search compares with the 4-byte value of the same constant.
constexpr double proximity_tolerance = static_cast<double>(1.0e-5f);

// The three corners of element e, in its node order.
struct Corners {
    double X1, Y1, X2, Y2, X3, Y3;
};

Corners corners(int e) {
    const int n1 = mesh::nm(e, 1), n2 = mesh::nm(e, 2), n3 = mesh::nm(e, 3);
    return {mesh::X(n1), mesh::Y(n1), mesh::X(n2), mesh::Y(n2), mesh::X(n3), mesh::Y(n3)};
}

// The sum of the magnitudes of the doubled areas of the three triangles that
// (x, y) forms with the edges of the element; it equals the element's doubled
// area exactly when the point lies inside or on the element.
double partial_area_sum(const Corners& c, double x, double y) {
    const double A1 = (c.Y2 - c.Y3) * (x - c.X3) + (c.X2 - c.X3) * (c.Y3 - y);
    const double A2 = (c.Y3 - c.Y1) * (x - c.X1) - (c.X3 - c.X1) * (y - c.Y1);
    const double A3 = (c.X2 - c.X1) * (y - c.Y1) - (x - c.X1) * (c.Y2 - c.Y1);
    return std::abs(A1) + std::abs(A2) + std::abs(A3);
}

bool element_contains(int e, double x, double y) {
    const Corners c = corners(e);
    const double A = c.X1 * c.Y2 + c.X2 * c.Y3 + c.X3 * c.Y1 - c.X2 * c.Y1 - c.X3 * c.Y2 - c.X1 * c.Y3;
    return std::abs(partial_area_sum(c, x, y) - A) / A < inside_tolerance;
}

std::string fit_label(std::string_view label) {
    std::string out(label.substr(0, std::min(label.size(), station_label_length)));
    out.resize(station_label_length, ' ');
    return out;
}

// The nonfatal input error of a station in no element: the warning, then
// either the note that the run goes on (NFOVER = 1) or the termination text
// and the end of the run. Each text goes to the screen, then to the log.
void report_station_outside(std::string_view label, int station, double measure, const io::Format& warning,
                            const io::Format& goes_on, const io::Format& stops) {
    hyloma::write_screen_then_log(io::format(warning, fit_label(label), station));
    if (global::NFOVER == 1) {
        hyloma::write_screen_then_log(io::format(goes_on, measure));
        return;
    }
    hyloma::write_screen_then_log(io::format(stops, measure));
    hyloma_mod::HYLOMA_Terminate();
}

// A station outside every element may be attached to the nearest one (NFOVER
// = 1), but not one farther from it than the mesh is wide: its weights
// would extrapolate the element's values to any size, or to no number at
// all. Such a station ends the run, naming it, its position, its distance
// and the mesh's extent. nearest: the element it would be attached to (0
// for none).
void refuse_station_far_away(std::string_view label, int station, double x, double y, int nearest) {
    if (global::NFOVER != 1) return;
    // Measured here: the tree's squared distances overflow for a point far
    // enough away.
    double distance = HUGE_VAL;
    if (nearest >= 1) {
        const Corners c = corners(nearest);
        distance = std::hypot(x - (c.X1 + c.X2 + c.X3) / 3.0, y - (c.Y1 + c.Y2 + c.Y3) / 3.0);
    }
    double xmin = HUGE_VAL, xmax = -HUGE_VAL, ymin = HUGE_VAL, ymax = -HUGE_VAL;
    for (int n = 1; n <= mesh::NP; ++n) {
        xmin = std::min(xmin, mesh::X(n));
        xmax = std::max(xmax, mesh::X(n));
        ymin = std::min(ymin, mesh::Y(n));
        ymax = std::max(ymax, mesh::Y(n));
    }
    const double extent = std::hypot(xmax - xmin, ymax - ymin);
    if (distance <= extent) return;
    global::allmessage(global::ERROR, global::trimmed(label) + " " + std::to_string(station) + " at x = " +
                                          global::d2a(x) + ", y = " + global::d2a(y) +
                                          " lies in no element, and its distance to the nearest element, " +
                                          global::d2a(distance) + ", is more than the extent of the mesh, " +
                                          global::d2a(extent) + ".");
    hyloma_mod::HYLOMA_Terminate();
}

// A coordinate word as a real, in any form the free-form reader takes for a
// real (sign, digits with or without a point, an E, e, D or d exponent);
// nothing for a blank, malformed, out-of-range or non-finite word.
std::optional<double> coordinate_value(std::string_view word) {
    word = global::trim_trailing_blanks(word);
    double value = 0.0;
    if (word.empty() || io::convert_value(word, io::ListTarget(&value)) != io::Conversion::Ok) return std::nullopt;
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// A station coordinate that is missing or not a number ends the run, naming
// the group, the station, the file and the line.
double station_coordinate(std::string_view word, std::string_view what, std::string_view label, int station,
                          const io::TextReader& in) {
    if (std::optional<double> value = coordinate_value(word)) return *value;
    const std::string station_name =
        global::trimmed(label) + " " + std::to_string(station) + ": ";
    const std::string where = "line " + std::to_string(in.line_number()) + " of file " + in.name();
    const std::string_view text = global::trim_trailing_blanks(word);
    const std::string message = text.empty() ? station_name + where + " gives no " + std::string(what) + "."
                                             : station_name + "the " + std::string(what) + " '" + std::string(text) +
                                                   "' at " + where + " is not a number.";
    global::allmessage(global::ERROR, message);
    hyloma_mod::HYLOMA_Terminate();
}

}  // namespace

void readStations(hyloma::Array1<std::string>& names, int n, hyloma::Array1<std::int32_t>& elements,
                  hyloma::Array1<double>& x, hyloma::Array1<double>& y, hyloma::Array1<double>& lon,
                  hyloma::Array1<double>& lat, hyloma::Array1<double>& w1, hyloma::Array1<double>& w2,
                  hyloma::Array1<double>& w3, io::TextReader& in, std::string_view label) {
    global::ScopedSource source("readStations");
    static const io::Format plane_echo("(8X,I3,6X,I7,2(2X,F14.2))");
    static const io::Format sphere_echo("(6X,I3,4X,I7,2(2X,F13.8),2X,2(1X,F13.2))");
    const bool plane = mesh::ICS == 1;

    for (int i = 1; i <= n; ++i) {
        // The line, cut to its first 132 characters, split into the two
        //    coordinate words and the name.
        elements(i) = 0;
        const std::string line = io::read_text(in, station_line_length);
        const std::array<std::string, 3> fields = global::parse(line);
        names(i) = fields[2];
        const double first = station_coordinate(fields[0], plane ? "x coordinate" : "longitude", label, i, in);
        const double second = station_coordinate(fields[1], plane ? "y coordinate" : "latitude", label, i, in);

        // The position in the plane of the mesh: as read, or the
        //    longitude and latitude in radians projected about the centre.
        if (plane) {
            x(i) = first;
            y(i) = second;
        } else {
            lon(i) = first * mesh::deg2rad;
            lat(i) = second * mesh::deg2rad;
            mesh::cpp(x(i), y(i), lon(i), lat(i), mesh::slam0, mesh::sfea0);
        }

        // The containing element, the echo, and the interpolation weights.
        kdtsearch(x(i), y(i), elements(i), i, label);
        if (plane) {
            io::units::write_line(log_unit, io::format(plane_echo, i, elements(i), x(i), y(i)));
        } else {
            io::units::write_line(log_unit, io::format(sphere_echo, i, elements(i), lon(i) * rad2deg,
                                                       lat(i) * rad2deg, x(i), y(i)));
        }
        ComputeInterpolatingFactors(x(i), y(i), elements(i), w1(i), w2(i), w3(i));
    }
    io::units::flush(log_unit);
}

void kdtsearch(double x, double y, std::int32_t& element, int station, std::string_view label) {
    global::ScopedSource source("kdtsearch");

    // The srchdp nearest element centres, nearest first.
    const double point[2] = {x, y};
    const std::span<kdtree2_module::Kdtree2_result> results(global::kdresults.data(), global::kdresults.size());
    kdtree2_module::kdtree2_n_nearest(*global::tree, point, global::srchdp, results);

    // The first candidate within its search radius that contains
    //    the point; on a shared edge or node that is the nearest centre.
    for (int k = 0; k < global::srchdp; ++k) {
        const int e = results[k].idx;
        // The search only looks within a finite ball: a point further out
        // than that gets no candidate at all.
        if (e < 1) continue;
        if (std::sqrt(results[k].dis) - mesh::Rmax(e) > 0.0) continue;
        if (element_contains(e, x, y)) {
            element = e;
            return;
        }
    }

    // The point lies in no element.
    static const io::Format warning(
        "(///,1X,'!!!!!!!!!!  WARNING - NONFATAL ',     'INPUT ERROR  !!!!!!!!!',//     ,1X,A30,1X,I6,' DOES ',     "
        "'NOT LIE WITHIN ANY ELEMENT IN THE DEFINED',     /,1X,'COMPUTATIONAL DOMAIN.   PLEASE CHECK THE ',     "
        "'INPUT COORDINATES FOR THIS STATION')");
    static const io::Format goes_on(
        "(/,1X,'PROGRAM WILL ESTIMATE NEAREST ELEMENT',     /,1X,'DISTANCE TO NEAREST ELEMENT IS ',E15.6,     "
        "//,1X,'!!!!!! EXECUTION WILL CONTINUE !!!!!!',//)");
    static const io::Format stops(
        "(/,1X,'PROGRAM WILL NOT CORRECT ERROR ',     'SINCE NON-FATAL ERROR OVERIDE OPTION, NFOVER,',     /,1X,'HAS "
        "BEEN SELECTED EQUAL TO 0',     /,1X,'DISTANCE TO NEAREST ELEMENT IS ',E15.6,     //,1X,'!!!!!! EXECUTION "
        "WILL NOW BE TERMINATED !!!!!!',     //)");
    if (results[0].idx < 1) {
        global::allmessage(global::ERROR, global::trimmed(label) + " " +
                                              std::to_string(station) +
                                              " lies too far from the mesh for any element to be found near it.");
        hyloma_mod::HYLOMA_Terminate();
    }
    refuse_station_far_away(label, station, x, y, results[0].idx);
    report_station_outside(label, station, std::sqrt(results[0].dis), warning, goes_on, stops);
    element = results[0].idx;
}

void ComputeInterpolatingFactors(double x, double y, std::int32_t element, double& w1, double& w2, double& w3) {
    global::ScopedSource source("ComputeInterpolatingFactors");
    const Corners c = corners(element);
    const double A = mesh::areas(element);
    w1 = ((x - c.X3) * (c.Y2 - c.Y3) + (c.X2 - c.X3) * (c.Y3 - y)) / A;
    w2 = ((c.Y3 - c.Y1) * (x - c.X1) - (c.X3 - c.X1) * (y - c.Y1)) / A;
    w3 = ((c.X2 - c.X1) * (y - c.Y1) - (c.Y2 - c.Y1) * (x - c.X1)) / A;
}

void CoordinateToElement(double x, double y, std::int32_t& element, int station, std::string_view label) {
    global::ScopedSource source("CoordinateToElement");

    // 1. Every element in order: the smallest proximity index (the first on
    //    ties), and the last element close enough to contain the point.
    element = 0;
    double smallest = 1.0e25;
    int closest = 0;
    for (int e = 1; e <= mesh::NE; ++e) {
        const double p = std::abs(partial_area_sum(corners(e), x, y) - mesh::areas(e)) / mesh::areas(e);
        if (p < smallest) {
            smallest = p;
            closest = e;
        }
        if (p < proximity_tolerance) element = e;
    }
    if (element != 0) return;

    // 2. The point lies in no element.
    static const io::Format warning(
        "(///,1X,'!!!!!!!!!!  WARNING - NONFATAL ',     'INPUT ERROR  !!!!!!!!!',//     ,1X,A30,1X,I6,' does ',     "
        "'not lie within any element in the defined',     /,1X,'computational domain.   PLEASE CHECK THE ',     "
        "'INPUT COORDINATES FOR THIS STATION')");
    static const io::Format goes_on(
        "(/,1X,'PROGRAM WILL ESTIMATE NEAREST ELEMENT',     /,1X,'PROXIMITY INDEX FOR THIS STATION EQUALS ',E15.6,  "
        "   //,1X,'!!!!!! EXECUTION WILL CONTINUE !!!!!!',//)");
    static const io::Format stops(
        "(/,1X,'PROGRAM WILL NOT CORRECT ERROR ',     'SINCE NON-FATAL ERROR OVERIDE OPTION, NFOVER,',     /,1X,'HAS "
        "BEEN SELECTED EQUAL TO 0',     /,1X,'PROXIMITY INDEX FOR THIS STATION EQUALS ',E15.6,     //,1X,'!!!!!! "
        "EXECUTION WILL NOW BE TERMINATED !!!!!!',     //)");
    refuse_station_far_away(label, station, x, y, closest);
    report_station_outside(label, station, smallest, warning, goes_on, stops);
    element = closest;
}
