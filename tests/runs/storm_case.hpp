// The storm runs' directory: a closed basin 200 km by 100 km and 20 m deep
// in degrees (80 W to 78 W, 28.0 N to 28.9 N), 18 hours of one-minute steps
// from the reference date with the maximum elevation written at the end, and
// the values of that file.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"

namespace storm_case {

using basin_case::Basin;

// The basin in degrees: 80 W to 78 W, 28.0 N to 28.9 N, nodes 0.05 degrees
// apart.
inline Basin storm_basin() {
    Basin b;
    b.nx = 41;
    b.ny = 19;
    b.x0 = -80.0;
    b.y0 = 28.0;
    b.length = 2.0;
    b.width = 0.9;
    b.depth = [](double, double) { return 20.0; };
    b.open = false;
    return b;
}

// 18 hours in one-minute steps from the reference date, the maximum
// elevation written at the end.
inline control_case::Rows storm_rows(const std::string& nws) {
    control_case::Rows r = basin_case::quiet_rows();
    r.ics = "2";
    r.nws = nws;
    r.met = "2005 8 28 0 1 0.9                     ! YYYY MM DD HH StormNumber BLAdj\n";
    r.nolifa = "1";
    r.nolica = "0";
    r.nolicat = "0";
    r.nolibf = "1";
    r.friction = "0.0025";
    r.tau0 = "0.005";
    r.dtdp = "60.0";
    r.rnday = "0.75";
    r.dramp = "0.1";
    r.centre = "-79.0 28.45";
    r.cori = "0.0000694";
    const std::string off = "0 0.0 0.0 0                     ! output off\n";
    const std::string none = "0                     ! no stations\n";
    r.outputs = off + none + off + none + off + none + "1 0.0 0.75 1080          ! NOUTGE TOUTSGE TOUTFGE NSPOOLGE\n" +
                off + off;
    return r;
}

inline std::string control(const std::string& nws) { return control_case::control_file(storm_rows(nws)); }

// The values of maxele.63: the node lines after the data-set line.
inline std::vector<double> maxima(const std::string& text, int np) {
    std::istringstream in(text);
    std::string line;
    for (int k = 0; k < 3; ++k) std::getline(in, line);
    std::vector<double> v(static_cast<std::size_t>(np) + 1, 0.0);
    for (int n = 1; n <= np; ++n) {
        int label = 0;
        double value = 0.0;
        in >> label >> value;
        if (label >= 1 && label <= np) v[static_cast<std::size_t>(label)] = value;
    }
    return v;
}

// A storm run in a fresh directory: the basin, the control file of the
// given NWS and the track file "fort.22"; its status, the end of its log,
// its error stream and "maxele.63".
struct StormRun {
    int status = -1;
    std::string log, err, maxele;
};
inline StormRun run_storm(const std::string& nws, const std::string& track) {
    testing_support::TempDir dir;
    testing_support::write_file(dir / "fort.14", basin_case::mesh_text(storm_basin()));
    testing_support::write_file(dir / "fort.15", control(nws));
    testing_support::write_file(dir / "fort.22", track);
    const auto run = testing_support::run_program(dir.path(), {});
    StormRun r;
    r.status = run.status;
    r.log = testing_support::read_file(dir / "fort.16");
    r.err = run.err;
    if (run.status == 0) r.maxele = testing_support::read_file(dir / "maxele.63");
    return r;
}

// The highest water along the north coast east of the track along 79 W
// (78.9 W to 78.0 W) and west of it (80.0 W to 79.1 W), and in the whole
// basin.
struct CoastSurge {
    double east = -1.0e9, west = -1.0e9, highest = -1.0e9;
};
inline CoastSurge north_coast_surge(const Basin& b, const std::vector<double>& top) {
    CoastSurge s;
    for (int i = 0; i < b.nx; ++i) {
        const double h = top[static_cast<std::size_t>(b.node(i, b.ny - 1))];
        if (b.x(i) > -78.95) s.east = std::max(s.east, h);
        if (b.x(i) < -79.05) s.west = std::max(s.west, h);
    }
    for (std::size_t n = 1; n < top.size(); ++n) s.highest = std::max(s.highest, top[n]);
    return s;
}

}  // namespace storm_case
