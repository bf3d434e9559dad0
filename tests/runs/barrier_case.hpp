// The run directory of the whole-run tests with barriers: the two basins
// of tests/cases/barrier_two_basins joined by a levee (an internal barrier
// of four node pairs, nodes 21-24 at x = 500 m facing nodes 25-28 at
// x = 510 m, y = 0, 100, 200, 300 m), their run control rows and the mesh
// file with its levee changed.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "runs/basin_case.hpp"

namespace barrier_case {

inline const std::filesystem::path fixture = std::filesystem::path(HYLOMA_CASES_DIR) / "barrier_two_basins";

// Wetting and drying, quadratic friction, 2 s steps, the barrier flux
// ramped in over the first 0.005 days.
inline control_case::Rows barrier_rows(const std::string& days) {
    control_case::Rows r = basin_case::wetting_rows();
    r.nwp = "1\nsea_surface_height_above_geoid";
    r.dtdp = "2.0";
    r.dramp = "0.005";
    r.rnday = days;
    r.tides = "0                     ! NTIF\n0                     ! NBFR\n110.0                     ! ANGINN\n";
    return r;
}

// The mesh file of the fixture with its last segment (the levee) changed by
// edit.
inline std::string fixture_mesh(const std::function<std::string(std::string)>& edit = {}) {
    const std::string text = testing_support::read_file(fixture / "fort.14");
    return edit ? edit(text) : text;
}

// Basin A alone with its right edge an external levee: the fixture without
// basin B's land segment and the internal levee, ending in the flow
// segments given (NBOU and NVEL counting basin A's land segment too).
inline std::string external_levee_mesh(const std::string& segments, int nbou, int nvel) {
    std::string mesh = fixture_mesh();
    mesh = mesh.substr(0, mesh.find("14 0\n25\n")) + segments;
    mesh.replace(mesh.find("3 ! NBOU"), 8, std::to_string(nbou) + " ! NBOU");
    mesh.replace(mesh.find("36 ! NVEL"), 9, std::to_string(nvel) + " ! NVEL");
    return mesh;
}

}  // namespace barrier_case
