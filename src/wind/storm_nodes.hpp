// Pieces that every storm reader of module wind shares: the mesh nodes'
// positions in degrees, which the vortex models take, the storm-eye
// history that the Powell drag law reads, and the calm storm of the track
// vortices.
#pragma once

#include <string>
#include <string_view>

#include "runtime/arrays.hpp"
#include "io/list_input.hpp"

namespace wind {

// Allocates lon and lat (mesh::NP entries, under the names given) and fills
// them with the nodes' longitudes and latitudes in degrees; a mesh in plane
// coordinates is projected back about its centre.
void set_node_degrees(hyloma::Array1<double>& lon, std::string_view lon_name, hyloma::Array1<double>& lat,
                      std::string_view lat_name);
// The storm-eye history moves on: the newest position last, and an eye is
// found.
void move_eye_history(double lat, double lon);
// A calm pair of track cycles: no wind and the background pressure 101300
// Pa (as metres of water) at every node, the centre (degrees) recorded, the
// eye history moved on and no radius of maximum winds.
void calm_storm(hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN,
                double lat, double lon);

// Whether the hemisphere field of a track line is the letter given (an
// upper-case letter): "s" and "S" alike are south.
bool is_hemisphere(const std::string& field, char letter);

// A field of a storm track line that does not read as a number: the read
// error names the line, the text and its columns first to last, and the
// run ends as a read error.
[[noreturn]] void bad_track_columns(const io::TextReader& in, const std::string& record, int first, int last);

}  // namespace wind
