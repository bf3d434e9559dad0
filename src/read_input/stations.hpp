// The recording stations: the reader of a group of station lines and the
// location of each station in the mesh, its containing element and the three
// interpolation weights of its position there.
//
// The output controls of the run control file call readStations once per
// station group (elevation, velocity, concentration, meteorological), after
// the group's count line and allocation, with the group's arrays and either
// "fort.15" or the group's station file as the source of the lines; the 3D
// section does the same for its station groups. The search goes through the
// k-d tree of element centres (global::tree, global::kdresults,
// global::srchdp) and the search radii mesh::Rmax, which exist from the mesh
// set-up until the end of input, so stations can be located only inside
// read_input. The output and the harmonic analysis later interpolate a nodal
// field f to station i as w1(i) f(n1) + w2(i) f(n2) + w3(i) f(n3), with
// n1, n2, n3 the nodes of the station's element in mesh::nm order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/arrays.hpp"

namespace io {
class TextReader;
}

// Length of a station name and of a station group's label.
inline constexpr std::size_t station_name_length = 50;
inline constexpr std::size_t station_label_length = 30;
// Length to which a station line is cut before it is split.
inline constexpr std::size_t station_line_length = 132;

// Reads n station lines from in (the reader of unit 15 or of unit 151) into
// entries 1..n of the arrays, locates each station and logs one echo line
// per station. A line holds x and y (mesh::ICS = 1, metres) or longitude and
// latitude (mesh::ICS = 2, degrees; stored in radians in lon and lat and
// projected to x and y about mesh::slam0, mesh::sfea0), then an optional
// name after a '!'. names(i) gets the name blank-padded to 50 characters;
// label (30 characters, e.g. "ELEVATION RECORDING STATION   ") names the
// group in messages. Nothing is read for n <= 0.
//
// A missing line ends the run with a read error (status 2); a coordinate
// that is not a finite number ends it with an ERROR naming the group, the
// station, the file and the line (status 1). A station outside the mesh is
// handled by kdtsearch.
void readStations(hyloma::Array1<std::string>& names, int n, hyloma::Array1<std::int32_t>& elements,
                  hyloma::Array1<double>& x, hyloma::Array1<double>& y, hyloma::Array1<double>& lon,
                  hyloma::Array1<double>& lat, hyloma::Array1<double>& w1, hyloma::Array1<double>& w2,
                  hyloma::Array1<double>& w3, io::TextReader& in, std::string_view label);

// Sets element to the element that contains (x, y): among the global::srchdp
// nearest element centres, the nearest whose element passes the inside test.
// A point in no element is reported as a nonfatal input error; with
// global::NFOVER = 1 it goes to the element of the nearest centre, otherwise
// the run ends through HYLOMA_Terminate.
void kdtsearch(double x, double y, std::int32_t& element, int station, std::string_view label);

// The barycentric weights of (x, y) with respect to the first, second and
// third node of the element; they sum to 1 and lie outside 0..1 for a point
// outside the element.
void ComputeInterpolatingFactors(double x, double y, std::int32_t element, double& w1, double& w2, double& w3);

// The same location as kdtsearch by a pass over every element, without the
// tree; the element with the smallest proximity index stands in for a point
// in no element when global::NFOVER = 1.
void CoordinateToElement(double x, double y, std::int32_t& element, int station, std::string_view label);
