// Salinity and temperature of the 3D step; see salinity_temperature.hpp.
#include "momentum_3d/salinity_temperature.hpp"

#include <cstdlib>

#include "baroclinic_3d/equation_of_state.hpp"
#include "baroclinic_3d/forcing_files.hpp"
#include "boundaries/boundaries.hpp"
#include "fem/lanes.hpp"
#include "global/global.hpp"
#include "global/records_3d.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "mesh/mesh.hpp"
#include "momentum_3d/depth_means.hpp"
#include "transport_3d/transport.hpp"
#include "vertical/fegrids.hpp"

namespace momentum_3d {

void shift_set(hyloma::Array2<double>& older, const hyloma::Array2<double>& newer, int rows) {
    for (int k = 1; k <= global_3dvs::NFEN; ++k)
        for (int n = 1; n <= rows; ++n) older(n, k) = newer(n, k);
}

void interpolate_sets(hyloma::Array2<double>& now, const hyloma::Array2<double>& older,
                      const hyloma::Array2<double>& newer, int rows, double ratio) {
    for (int k = 1; k <= global_3dvs::NFEN; ++k)
        for (int n = 1; n <= rows; ++n) now(n, k) = older(n, k) + (newer(n, k) - older(n, k)) * ratio;
}

}  // namespace momentum_3d

namespace {

using hyloma::Array2;
using momentum_3d::interpolate_sets;
using momentum_3d::shift_set;

// The range the new salinity and temperature are kept in.
constexpr double least_salinity = 0.0, most_salinity = 40.0;
constexpr double least_temperature = 0.0, most_temperature = 100.0;

// The clock of a pair of record sets: when T has passed the newer set, it
// becomes the older one and the next set is due; true then.
bool next_set_due(double T, double& time1, double& time2, double interval) {
    if (!(T > time2)) return false;
    time1 = time2;
    time2 += interval;
    return true;
}

// One open-boundary file: its clock, its sets and its values now.
void boundary_profiles_at(double T, int unit, double& time1, double& time2, double interval, double& ratio,
                          Array2<double>& older, Array2<double>& newer, Array2<double>& now) {
    const int neta = boundaries::neta;
    if (next_set_due(T, time1, time2, interval)) {
        shift_set(older, newer, neta);
        baroclinic_3d::read_boundary_profile_set(unit, newer);
    }
    ratio = (T - time1) / interval;
    interpolate_sets(now, older, newer, neta, ratio);
}

// The river file: with IDEN 2 salinity, 3 temperature, 4 both; the clock
// runs whatever IDEN is, with river nodes or without.
void river_profiles_at(double T) {
    using namespace global;
    using namespace global_3dvs;
    const int rivers = boundaries::totalbcrivernodes;
    const bool salinity = IDEN == 2 || IDEN == 4;
    const bool temperature = IDEN == 3 || IDEN == 4;
    if (next_set_due(T, rivbctime1, rivbctime2, rivbctiminc)) {
        if (salinity) shift_set(bcrivsaln1, bcrivsaln2, rivers);
        if (temperature) shift_set(bcrivtempn1, bcrivtempn2, rivers);
        baroclinic_3d::read_river_record_set(bcrivsaln2, bcrivtempn2);
    }
    bcrivratio = (T - rivbctime1) / rivbctiminc;
    if (rivers <= 0) return;
    if (salinity) interpolate_sets(bcrivsal, bcrivsaln1, bcrivsaln2, rivers, bcrivratio);
    if (temperature) interpolate_sets(bcrivtemp, bcrivtempn1, bcrivtempn2, rivers, bcrivratio);
}

// The values below least raised to it and those above most lowered to it,
// a node's levels several at a time (a value that is not a number stays).
void keep_within(hyloma::ColumnArray<double>& field, double least, double most) {
    const int nfen = global_3dvs::NFEN;
    for (int i = 1; i <= mesh::NP; ++i) {
        double* const f = &field(i, 1);
        fem::over_lanes(nfen, [f, least, most]<class L>(int k) {
            const L low = fem::every_lane<L>(least), high = fem::every_lane<L>(most);
            fem::store_lanes(f + k, fem::smaller_of(fem::larger_of(fem::load_lanes<L>(f + k), low), high));
        });
    }
}

}  // namespace

namespace momentum_3d {

void boundary_scalars_at(double T) {
    using namespace global;
    using namespace global_3dvs;
    const bool boundary = boundaries::nope > 0;
    if (boundary && (RES_BC_FLAG == 2 || RES_BC_FLAG == 4))
        boundary_profiles_at(T, baroclinic_3d::salinity_unit, sbctime1, sbctime2, sbctimeinc, sbcratio, ressal1,
                             ressal2, ressal);
    if (boundary && (RES_BC_FLAG == 3 || RES_BC_FLAG == 4))
        boundary_profiles_at(T, baroclinic_3d::temperature_unit, tbctime1, tbctime2, tbctimeinc, tbcratio,
                             restemp1, restemp2, restemp);
    if (boundaries::bndbcriver) river_profiles_at(T);
}

void advance_salinity_and_temperature(double T) {
    using namespace global_3dvs;
    const int iden = global::IDEN;
    // 1. The new level of each transported field.
    if (iden == 2 || iden == 4) trans_3d(sal, nlsd, nvsd, salkp1, 2, T);
    if (iden == 3 || iden == 4) trans_3d(temp, nltd, nvtd, tempkp1, 3, T);
    // 2. Within their physical ranges, whichever fields were carried.
    keep_within(salkp1, least_salinity, most_salinity);
    keep_within(tempkp1, least_temperature, most_temperature);
    // 3. The new level becomes current.
    const int a = std::abs(iden);
    if (a == 2 || a == 4) copy_columns(sal, salkp1, mesh::NP, NFEN);
    if (a == 3 || a == 4) copy_columns(temp, tempkp1, mesh::NP, NFEN);
    // 4. The density of the new fields and its depth mean.
    if (iden > 1) calc_sigmat_3D();
    for (int i = 1; i <= mesh::NP; ++i) global::dasigt(i) = vertical::depth_mean_sigma_t(i);
}

}  // namespace momentum_3d
