// The 3D cold start and the 3D set-up; see coldstart_3d.hpp.
#include "cstart/coldstart_3d.hpp"

#include <complex>
#include <cstdlib>

#include "baroclinic_3d/equation_of_state.hpp"
#include "baroclinic_3d/forcing_files.hpp"
#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "global/records_3d.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "io/format.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "vertical/fegrids.hpp"
#include "write_output/output_3d.hpp"

namespace {

constexpr int log_unit = 16;

// The time (seconds) of the first record set of a file that starts on day
// start_day, and of the second one an interval later.
void first_record_times(double start_day, double interval, double& time1, double& time2) {
    time1 = start_day * 86400.0;
    time2 = time1 + interval;
}

// The level of no motion taken from the surface at each elevation-boundary
// node.
void lnm_from_surface(hyloma::Array1<double>& lnm) {
    for (int j = 1; j <= boundaries::neta; ++j) lnm(j) = global::eta2(boundaries::nbd(j));
}

// The initial density field.
void read_initial_density_field() {
    static const io::Format heading("(/,5X,'INITIAL DENSITY FIELD READ IN FROM UNIT 11',/)");
    io::units::write_line(log_unit, io::format(heading));
    baroclinic_3d::read_initial_density();
}

// The first two record sets of each boundary file of a run whose records
// change in time (IDEN > 0).
void read_first_boundary_records(const Forcing3DFiles& files) {
    using namespace global;
    using namespace baroclinic_3d;
    if (files.lnm) {
        open_forcing_file(lnm_unit);
        first_record_times(bcstatim, rbctimeinc, rbctime1, rbctime2);
        read_lnm_record_set(lnm_bc1);
        read_lnm_record_set(lnm_bc2);
    } else if (boundaries::nope >= 1 && BCFLAG_LNM == 3) {
        lnm_from_surface(lnm_bc1);
        lnm_from_surface(lnm_bc2);
    }
    if (files.salinity) {
        open_forcing_file(salinity_unit);
        first_record_times(sbcstatim, sbctimeinc, sbctime1, sbctime2);
        read_boundary_profile_set(salinity_unit, global_3dvs::ressal1);
        read_boundary_profile_set(salinity_unit, global_3dvs::ressal2);
    }
    if (files.temperature) {
        open_forcing_file(temperature_unit);
        first_record_times(tbcstatim, tbctimeinc, tbctime1, tbctime2);
        read_boundary_profile_set(temperature_unit, global_3dvs::restemp1);
        read_boundary_profile_set(temperature_unit, global_3dvs::restemp2);
    }
    if (files.heat_flux) {
        open_forcing_file(heat_flux_unit);
        first_record_times(ttbcstatim, ttbctimeinc, ttbctime1, ttbctime2);
        read_heat_flux_set(q_heat1);
        read_heat_flux_set(q_heat2);
    }
}

// The one fixed level-of-no-motion set of a run whose records do not change
// (IDEN < 0).
void read_fixed_boundary_records() {
    using namespace global;
    if (boundaries::nope < 1) return;
    if (BCFLAG_LNM == 1) {
        baroclinic_3d::open_forcing_file(baroclinic_3d::lnm_unit);
        baroclinic_3d::read_lnm_record_set(lnm_bc);
    } else if (BCFLAG_LNM == 3) {
        lnm_from_surface(lnm_bc);
    }
}

// The river file: its first line, then with IDEN 2 to 4 its first two sets.
void read_first_river_records() {
    using namespace global;
    using namespace baroclinic_3d;
    open_forcing_file(river_unit);
    read_river_header();
    first_record_times(rivbcstatim, rivbctiminc, rivbctime1, rivbctime2);
    read_river_record_set(global_3dvs::bcrivsaln1, global_3dvs::bcrivtempn1);
    read_river_record_set(global_3dvs::bcrivsaln2, global_3dvs::bcrivtempn2);
}

// At rest, with the turbulence closure not yet started.
void set_rest_state() {
    using namespace global_3dvs;
    for (auto* a : {&uu, &vv, &dafluxx, &dafluxy, &duu, &duv, &dvv, &bsx, &bsy}) a->fill(0.0);
    q.fill(Complex(0.0, 0.0));
    qkp1.fill(Complex(0.0, 0.0));
    wz.fill(0.0);
    wzkp1.fill(0.0);
    // -9999 marks the turbulence fields as not yet started.
    q20.fill(-9999.0);
    l.fill(-9999.0);
    bpg.fill(Complex(0.0, 0.0));
}

}  // namespace

// The six 3D output files, and between the node density and the node
// velocity series the header of the surface heat flux file.
void set_up_3d_output_files() {
    using namespace global_3dvs;
    using write_output::initOutput3D;
    const std::int32_t density = density_values_per_level();
    const std::int32_t np = mesh::NP;
    initOutput3D(41, I3DSD, ndset3dsd, nsta3dd, nsta3dd_g, nspo3dsd, density, i3dsdrec);
    initOutput3D(42, I3DSV, ndset3dsv, nsta3dv, nsta3dv_g, nspo3dsv, 3, i3dsvrec);
    initOutput3D(43, I3DST, ndset3dst, nsta3dt, nsta3dt_g, nspo3dst, 3, i3dstrec);
    initOutput3D(44, I3DGD, ndset3dgd, np, global::np_g, nspo3dgd, density, i3dgdrec);
    write_output::initHeatFluxOutput3D();
    initOutput3D(45, I3DGV, ndset3dgv, np, global::np_g, nspo3dgv, 3, i3dgvrec);
    initOutput3D(46, I3DGT, ndset3dgt, np, global::np_g, nspo3dgt, 3, i3dgtrec);
}

Forcing3DFiles forcing_3d_files() {
    using namespace global;
    Forcing3DFiles files;
    files.river = boundaries::bndbcriver;
    if (!CBaroclinic || IDEN <= 0) return files;
    const bool boundary = boundaries::nope >= 1;
    const bool temperature = IDEN == 3 || IDEN == 4;
    files.lnm = boundary && BCFLAG_LNM == 1;
    files.salinity = boundary && (IDEN == 2 || IDEN == 4);
    files.temperature = boundary && temperature;
    files.heat_flux = temperature && BCFLAG_TEMP >= 1 && BCFLAG_TEMP <= 3;
    return files;
}

void read_first_3d_forcing_records() {
    const Forcing3DFiles files = forcing_3d_files();
    if (global::CBaroclinic) {
        if (global::IDEN > 0) read_first_boundary_records(files);
        if (global::IDEN < 0) read_fixed_boundary_records();
    }
    if (files.river) read_first_river_records();
}

std::int32_t density_values_per_level() {
    switch (std::abs(global::IDEN)) {
        case 0:
        case 1: return 1;
        case 2:
        case 3: return 2;
        default: return 3;
    }
}

void coldstart_3D() {
    global::ScopedSource source("coldstart_3D");
    using namespace global;

    if (CBaroclinic) {
        read_initial_density_field();
        // The surface heat flux of the transport starts at 0.
        if (std::abs(IDEN) == 3 || std::abs(IDEN) == 4) {
            global_3dvs::qsurfkp1.fill(0.0);
            global_3dvs::qsurf.fill(0.0);
        }
    }
    read_first_3d_forcing_records();

    set_rest_state();
    set_up_3d_output_files();
    vsstup();
}

void vsstup() {
    global::ScopedSource source("vsstup");
    using namespace global;
    if (IDEN != 0) calc_sigmat_3D();
    for (int i = 1; i <= mesh::NP; ++i) dasigt(i) = CBaroclinic ? vertical::depth_mean_sigma_t(i) : 0.0;
    InmINT();
    LVnInt();
}
