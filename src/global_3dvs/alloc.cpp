// The allocators of the 3D state and the refusal of a 3D setting; see
// global_3dvs.hpp. Every array starts at zero (blank names), so nothing the
// 3D solution reads before it writes ever holds leftover memory.
#include "global_3dvs/global_3dvs.hpp"

#include <string>

#include "global/global.hpp"
#include "global/input_files.hpp"
#include "io/format.hpp"
#include "runtime/stop.hpp"
#include "sizes/sizes.hpp"

namespace global_3dvs {

namespace {

using hyloma::allocate;

const Complex zero{0.0, 0.0};

// The arrays of one station group: element, weights, coordinates and name
// (n), then the values per station and level (n, nfen).
struct StationArrays {
    hyloma::Array1<std::int32_t>& element;
    hyloma::Array1<double>& w1;
    hyloma::Array1<double>& w2;
    hyloma::Array1<double>& w3;
    hyloma::Array1<double>& x;
    hyloma::Array1<double>& y;
    hyloma::Array1<double>& lon;
    hyloma::Array1<double>& lat;
    hyloma::Array1<std::string>& name;
};

void allocate_station_group(const StationArrays& g, const char* const (&names)[9], int n) {
    allocate(g.element, names[0], n, 0);
    allocate(g.w1, names[1], n, 0.0);
    allocate(g.w2, names[2], n, 0.0);
    allocate(g.w3, names[3], n, 0.0);
    allocate(g.x, names[4], n, 0.0);
    allocate(g.y, names[5], n, 0.0);
    allocate(g.lon, names[6], n, 0.0);
    allocate(g.lat, names[7], n, 0.0);
    allocate(g.name, names[8], n, std::string(station_name_length, ' '));
}

}  // namespace

void alloc_3dvs(int neta, int nvel) {
    const int np = sizes::MNP;
    const int nfen = NFEN;
    // 1. The 3D-only arrays of module global.
    allocate(global::duu1, "duu1", np, 0.0);
    allocate(global::duv1, "duv1", np, 0.0);
    allocate(global::dvv1, "dvv1", np, 0.0);
    allocate(global::bsx1, "bsx1", np, 0.0);
    allocate(global::bsy1, "bsy1", np, 0.0);
    // 2. The grid and the vectors of the node being solved.
    allocate(sigma, "sigma", nfen, 0.0);
    allocate(evtot, "evtot", nfen, 0.0);
    allocate(gamma, "gamma", nfen, zero);
    allocate(inm, "inm", nfen, 3, 0.0);
    allocate(lvn, "lvn", nfen, 0.0);
    // 3. The fields of the current level.
    allocate(q, "q", np, nfen, zero);
    allocate(wz, "wz", np, nfen, 0.0);
    allocate(sigt, "sigt", np, nfen, 0.0);
    allocate(temp, "temp", np, nfen, 0.0);
    allocate(sal, "sal", np, nfen, 0.0);
    allocate(bcp, "bcp", np, nfen, 0.0);
    allocate(q20, "q20", np, nfen, 0.0);
    allocate(l, "l", np, nfen, 0.0);
    allocate(ev, "ev", np, nfen, 0.0);
    allocate(gammatrans, "gammatrans", nfen, 0.0);
    // 4. The new level and the surface heat flux.
    allocate(qkp1, "qkp1", np, nfen, zero);
    allocate(wzkp1, "wzkp1", np, nfen, 0.0);
    allocate(salkp1, "salkp1", np, nfen, 0.0);
    allocate(tempkp1, "tempkp1", np, nfen, 0.0);
    allocate(qsurfkp1, "qsurfkp1", np, 0.0);
    allocate(qsurf, "qsurf", np, 0.0);
    // 5. The pressure gradient and the fields of the horizontal operators.
    allocate(bpg, "bpg", np, nfen, zero);
    allocate(biharmonic_auxiliary_var, "biharmonic_auxiliary_var", np, nfen, zero);
    allocate(d_dx_q_nodes, "d_dx_q_nodes", np, nfen, zero);
    allocate(d_dy_q_nodes, "d_dy_q_nodes", np, nfen, zero);
    allocate(biharmonic_viscosity_modified_leith, "biharmonic_viscosity_modified_leith", np, nfen, 0.0);
    allocate(biharmonic_auxiliary_var_salortemp, "biharmonic_auxiliary_var_salortemp", np, nfen, 0.0);
    allocate(ntvtot, "ntvtot", nfen, 0.0);
    allocate(dv, "dv", np, nfen, 0.0);
    // 6. The boundary values, by the boundaries' own sizes.
    allocate(ressal, "ressal", neta, nfen, 0.0);
    allocate(ressal1, "ressal1", neta, nfen, 0.0);
    allocate(ressal2, "ressal2", neta, nfen, 0.0);
    allocate(restemp, "restemp", neta, nfen, 0.0);
    allocate(restemp1, "restemp1", neta, nfen, 0.0);
    allocate(restemp2, "restemp2", neta, nfen, 0.0);
    allocate(bcrivsal, "bcrivsal", nvel, nfen, 0.0);
    allocate(bcrivsaln1, "bcrivsaln1", nvel, nfen, 0.0);
    allocate(bcrivsaln2, "bcrivsaln2", nvel, nfen, 0.0);
    allocate(bcrivtemp, "bcrivtemp", nvel, nfen, 0.0);
    allocate(bcrivtempn1, "bcrivtempn1", nvel, nfen, 0.0);
    allocate(bcrivtempn2, "bcrivtempn2", nvel, nfen, 0.0);
}

void alloc_3dsd() {
    allocate_station_group({ne3dd, stai3dd1, stai3dd2, stai3dd3, xed, yed, sled, sfed, statnamed},
                           {"ne3dd", "stai3dd1", "stai3dd2", "stai3dd3", "xed", "yed", "sled", "sfed", "statnamed"},
                           mnsta3dd);
    allocate(sigtsta, "sigtsta", mnsta3dd, NFEN, 0.0);
    allocate(salsta, "salsta", mnsta3dd, NFEN, 0.0);
    allocate(tempsta, "tempsta", mnsta3dd, NFEN, 0.0);
}

void alloc_3dsv() {
    allocate_station_group(
        {ne3dv, stai3dv1, stai3dv2, stai3dv3, xe3dv, ye3dv, sle3dv, sfe3dv, statnamev3d},
        {"ne3dv", "stai3dv1", "stai3dv2", "stai3dv3", "xe3dv", "ye3dv", "sle3dv", "sfe3dv", "statnamev3d"}, mnsta3dv);
    allocate(qsta, "qsta", mnsta3dv, NFEN, zero);
    allocate(wzsta, "wzsta", mnsta3dv, NFEN, 0.0);
}

void alloc_3dst() {
    allocate_station_group({ne3dt, stai3dt1, stai3dt2, stai3dt3, xet, yet, slet, sfet, statnamet},
                           {"ne3dt", "stai3dt1", "stai3dt2", "stai3dt3", "xet", "yet", "slet", "sfet", "statnamet"},
                           mnsta3dt);
    allocate(q20sta, "q20sta", mnsta3dt, NFEN, 0.0);
    allocate(lsta, "lsta", mnsta3dt, NFEN, 0.0);
    allocate(evsta, "evsta", mnsta3dt, NFEN, 0.0);
}

void refuse_3d_entry(std::string_view rule) {
    static const io::Format frame("(//,2X,'***** INVALID ENTRY IN THE 3D INPUT SECTION OF ',     ' FILE (UNIT 15) "
                                  "****',/,'****** RUN TERMINATED ******')");
    hyloma::write_screen_then_log(io::format(frame));
    hyloma::write_screen_then_log(rule);
    hyloma_mod::HYLOMA_Terminate();
}

void require_two_levels(int nfen) {
    if (nfen >= 2) return;
    static const io::Format rule("(/,2X,'    NFEN MUST BE > 1')");
    refuse_3d_entry(io::format(rule));
}

}  // namespace global_3dvs
