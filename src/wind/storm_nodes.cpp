// The nodes' positions in degrees, the storm-eye history, the calm storm
// and the report of an unreadable track field, shared by the storm readers
// (wind/holland.cpp, wind/asymmetric_holland.cpp,
// wind/generalized_holland.cpp).
#include "wind/storm_nodes.hpp"

#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "vortex/vortex.hpp"
#include "wind/wind.hpp"

namespace wind {

void set_node_degrees(hyloma::Array1<double>& lon_deg, std::string_view lon_name, hyloma::Array1<double>& lat_deg,
                      std::string_view lat_name) {
    // A zero or negative node count becomes 0, so the arrays get no negative extent and the loop
    // does not run.
    const int np = mesh::NP > 0 ? mesh::NP : 0;
    hyloma::allocate(lon_deg, lon_name, np, 0.0);
    hyloma::allocate(lat_deg, lat_name, np, 0.0);
    for (int j = 1; j <= np; ++j) {
        double lon = 0.0, lat = 0.0;
        mesh::node_radians(j, lon, lat);
        lon_deg(j) = lon * vortex::rad2deg;
        lat_deg(j) = lat * vortex::rad2deg;
    }
}

void move_eye_history(double lat, double lon) {
    // The shift runs from the oldest entry to the newest, so each value is copied before it is
    // overwritten: latitudes 20, 21, 22 with a new 23 become 21, 22, 23.
    eyelat[0] = eyelat[1];
    eyelon[0] = eyelon[1];
    eyelat[1] = eyelat[2];
    eyelon[1] = eyelon[2];
    eyelat[2] = lat;
    eyelon[2] = lon;
    foundeye = true;
}

void calm_storm(hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN,
                double lat, double lon) {
    constexpr double ambient_pressure = 101300.0;  // Pa
    // Dividing by 1000 kg/m^3 times g turns Pa into metres of water; with g = 9.81 this gives
    // about 10.33 m.
    const double p = ambient_pressure / (1000.0 * global::g);
    for (int j = 1; j <= mesh::NP; ++j) {
        WVNX(j) = 0.0;
        WVNY(j) = 0.0;
        PRN(j) = p;
    }
    vortexlat = lat;
    vortexlon = lon;
    move_eye_history(lat, lon);
    vortexrmw = 0.0;
}

bool is_hemisphere(const std::string& field, char letter) {
    // The offset turns the upper-case letter into its lower-case form, 'S' (83) into 's' (115). An
    // empty field or one with padding does not match.
    return field.size() == 1 && (field[0] == letter || field[0] == letter - 'A' + 'a');
}

void bad_track_columns(const io::TextReader& in, const std::string& record, int first, int last) {
    io::ReadResult r;
    r.status = io::read_bad_value;
    r.line = in.line_number();
    // Columns count from 1 and include both ends, so 36 to 38 takes three characters from offset
    // 35. The record must reach column first - 1, or substr throws.
    r.value = record.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
    r.what = "cannot read '" + r.value + "' in columns " + std::to_string(first) + "-" + std::to_string(last) +
             " of the storm track";
    io::report_read_error(in, r);
}

}  // namespace wind
