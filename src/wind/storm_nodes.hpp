// Pieces that every storm reader of module wind shares: the mesh nodes'
// positions in degrees, which the vortex models take, and the storm-eye
// history that the Powell drag law reads.
#pragma once

#include <string_view>

#include "hyloma/arrays.hpp"

namespace wind {

// Allocates lon and lat (mesh::NP entries, under the names given) and fills
// them with the nodes' longitudes and latitudes in degrees; a mesh in plane
// coordinates is projected back about its centre.
void set_node_degrees(hyloma::Array1<double>& lon, std::string_view lon_name, hyloma::Array1<double>& lat,
                      std::string_view lat_name);
// The storm-eye history moves on: the newest position last, and an eye is
// found.
void move_eye_history(double lat, double lon);

}  // namespace wind
