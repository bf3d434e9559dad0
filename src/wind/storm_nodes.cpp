// The nodes' positions in degrees and the storm-eye history, shared by the
// storm readers (wind/holland.cpp, wind/asymmetric_holland.cpp).
#include "wind/storm_nodes.hpp"

#include "mesh/mesh.hpp"
#include "wind/vortex.hpp"
#include "wind/wind.hpp"

namespace wind {

void set_node_degrees(hyloma::Array1<double>& lon_deg, std::string_view lon_name, hyloma::Array1<double>& lat_deg,
                      std::string_view lat_name) {
    const int np = mesh::NP > 0 ? mesh::NP : 0;
    hyloma::allocate(lon_deg, lon_name, np, 0.0);
    hyloma::allocate(lat_deg, lat_name, np, 0.0);
    for (int j = 1; j <= np; ++j) {
        double lon = mesh::slam(j), lat = mesh::sfea(j);
        if (mesh::ICS == 1) mesh::invcp(mesh::X(j), mesh::Y(j), lon, lat, mesh::slam0, mesh::sfea0);
        lon_deg(j) = lon * vortex::rad2deg;
        lat_deg(j) = lat * vortex::rad2deg;
    }
}

void move_eye_history(double lat, double lon) {
    eyelat[0] = eyelat[1];
    eyelon[0] = eyelon[1];
    eyelat[1] = eyelat[2];
    eyelon[1] = eyelon[2];
    eyelat[2] = lat;
    eyelon[2] = lon;
    foundeye = true;
}

}  // namespace wind
