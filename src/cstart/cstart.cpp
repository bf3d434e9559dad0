// The cold start. It sets every level of the 2D state from rest, the
// surface from the nodal attributes and the initially dry nodes (from which
// the inundation statistics start, when they are asked for), reads the
// first two record sets of the aperiodic elevation file and of the
// aperiodic normal flux file and leaves those files open and positioned for
// the time step, the first depths of a time-varying bathymetry, the
// subdomain control file, and opens the time-series output files; with
// meteorological forcing, it opens the met input and fills its first two
// levels, the wave radiation stress input with its first two records, and
// the ice concentration input with its first two levels. A 3D run then
// starts its 3D state (coldstart_3d).
#include "cstart/cstart.hpp"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bathymetry/bathymetry.hpp"
#include "boundaries/boundaries.hpp"
#include "boundaries/flux_forcing.hpp"
#include "cstart/coldstart_3d.hpp"
#include "cstart/output.hpp"
#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "gwce/gwce.hpp"
#include "harm/harm.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "owi_ice/owi_ice.hpp"
#include "scalar/scalar.hpp"
#include "sizes/sizes.hpp"
#include "subdomain/subdomain.hpp"
#include "weir/time_varying.hpp"
#include "wetdry/wetdry.hpp"
#include "wind/radiation_stress.hpp"
#include "wind/wind.hpp"
#include "write_output/write_output.hpp"

namespace {

constexpr int log_unit = 16;
constexpr int elevation_unit = 19;

// The first two record sets of the aperiodic elevation file and their
// times; the file stays open on its unit for the time step.
void read_first_elevation_records() {
    static const io::Format title("(/,1X,'ELEVATION SPECIFIED INFORMATION READ FROM UNIT ',        '19',/)");
    coldstart_heading(title);
    // A subdomain run takes its boundary elevations from its records.
    if (subdomain::subdomainOn) return;
    const std::string path = input_file_path("fort.19");
    const int status = io::units::open(elevation_unit, path, io::units::Status::Old, io::units::Action::Read);
    if (status != 0) io::units::file_error("Cannot open the elevation boundary file", path, std::strerror(status));
    io::TextReader& in = io::units::reader(elevation_unit);
    read_record_interval(in, path, "elevation boundary file", gwce::etiminc);
    for (int k = 1; k <= boundaries::neta; ++k) global::esbin1(k) = gwce::read_elevation_record(in, k);
    for (int k = 1; k <= boundaries::neta; ++k) global::esbin2(k) = gwce::read_elevation_record(in, k);
    gwce::etime1 = 86400.0 * global::STATIM;
    gwce::etime2 = gwce::etime1 + gwce::etiminc;
}

// The reason a node starts dry by its depth: "node=7 dp+eta2<=h0: ...".
std::string depth_reason(int n) {
    static const io::Format depth_part("(' dp+eta2<=h0: ',F10.3,' + ',F10.3,' <= ',F6.3)");
    return "node=" + std::to_string(n) + io::format(depth_part, mesh::DP(n), global::eta2(n), global::h0);
}

// The initially dry nodes of a wetting and drying run: by depth, by the
// start-dry attribute, and landlocked, each with its reason in the log.
void mark_initially_dry_nodes() {
    using namespace global;
    using nodalattributes::loadstartdry;
    using nodalattributes::StartDry;
    const int NP = mesh::NP;
    std::vector<std::string> reason(static_cast<std::size_t>(NP) + 1);

    // By depth and by the attribute.
    for (int n = 1; n <= NP; ++n) {
        std::string& why = reason[static_cast<std::size_t>(n)];
        if (h0 >= mesh::DP(n) + eta2(n)) {
            nnodecode(n) = 0;
            why = depth_reason(n);
        }
        if (loadstartdry && StartDry(n) == 1.0) {
            nnodecode(n) = 0;
            why = why.empty() ? "node=" + std::to_string(n) + "startDry=1" : why + ",startDry=1";
        }
    }

    // Active elements around each node.
    mesh::mju.fill(0);
    for (int e = 1; e <= mesh::NE; ++e) {
        const int k1 = mesh::nm(e, 1), k2 = mesh::nm(e, 2), k3 = mesh::nm(e, 3);
        const int A = nnodecode(k1) * nnodecode(k2) * nnodecode(k3) * noff(e);
        mesh::mju(k1) += A;
        mesh::mju(k2) += A;
        mesh::mju(k3) += A;
    }

    // Wet nodes without an active element are landlocked.
    for (int n = 1; n <= NP; ++n) {
        if (nnodecode(n) == 1 && mesh::mju(n) == 0) {
            nnodecode(n) = 0;
            allmessage(INFO, "Node " + std::to_string(n) + " dried (landlocking).");
            reason[static_cast<std::size_t>(n)] = "node=" + std::to_string(n) + " landlocked";
        }
    }

    // The reasons, in node order.
    logmessage(DEBUG, "Nodes were set to an initially dry state for the following reasons:");
    for (int n = 1; n <= NP; ++n) {
        if (nnodecode(n) != 0) continue;
        const std::string& why = reason[static_cast<std::size_t>(n)];
        logmessage(DEBUG, why.empty() ? "node=" + std::to_string(n) + " This node is dry for no good reason." : why);
    }

    // Dry nodes hold water of depth h0.
    for (int n = 1; n <= NP; ++n)
        if (nnodecode(n) == 0) eta2(n) = h0 - mesh::DP(n);
}

// Meteorological forcing from the first step. A run that asks for
// meteorological output only follows the meteorology and solves no
// equations.
void start_meteorological_forcing() {
    using namespace global;
    using namespace global_3dvs;
    const bool output_3d = I3DSD != 0 || I3DSV != 0 || I3DST != 0 || I3DGD != 0 || I3DGV != 0 || I3DGT != 0;
    const bool hydrodynamic_output = NOUTE != 0 || NOUTV != 0 || NOUTC != 0 || NOUTGE != 0 || NOUTGV != 0 ||
                                     noutgc != 0 || harm::NHASE != 0 || harm::NHASV != 0 || harm::NHAGE != 0 ||
                                     harm::NHAGV != 0 || output_3d;
    if (!hydrodynamic_output && (NOUTM != 0 || NOUTGW != 0)) {
        const std::string text =
            " INFO: Only meteorological output was requested. HYLOMA\n will not solve the GWCE or momentum equations.";
        if (NSCREEN != 0 && sizes::MyPROC == 0) io::units::write_line(screenunit, text);
        io::units::write_line(log_unit, text);
        metonly = true;
    }
    static const io::Format title("(/,1X,'WIND (AND PRESSURE) INFORMATION READ.',/)");
    coldstart_heading(title);
    wind::coldStartMeteorologicalForcing(NWS);
}

}  // namespace

void setColdWetDryStateAndWaterSurfaceElevation() {
    global::ScopedSource source("setColdWetDryStateAndWaterSurfaceElevation");
    using namespace global;
    using namespace nodalattributes;
    const int NP = mesh::NP;

    // The source of the initial river elevations.
    if (loadriver_et_wse) {
        allmessage(INFO, "Initial river elevations were specified as a nodal attribute and will be used.");
    }
    std::error_code ec;
    if (std::filesystem::exists(input_file_path("fort.88"), ec)) {
        allmessage(WARNING, "A fort.88 file was found but is no longer supported. Initial river elevations must "
                            "be set as a nodal attribute.");
    }

    // The geoid offset, raised by the positive river elevations.
    if (loadgeoidoffset)
        for (int n = 1; n <= NP; ++n) eta2(n) = geoidoffset(n);
    if (loadriver_et_wse) {
        for (int n = 1; n <= NP; ++n)
            if (river_et_wse(n) > 0.0) eta2(n) += river_et_wse(n);
        if (river_et_wse.allocated()) hyloma::deallocate(river_et_wse);
    }

    // River boundary nodes remember their initial surface.
    for (int i = 1; i <= boundaries::NVEL; ++i) {
        if (boundaries::lbcodei(i) == 52) {
            const int n = boundaries::nbv(i);
            etadisc(n) = eta2(n);
        }
    }

    // Every node and element wet and on, then the dry ones.
    nnodecode.fill(1);
    noff.fill(1);
    if (NOLIFA == 2) mark_initially_dry_nodes();

    // Both levels start from the same surface.
    for (int n = 1; n <= NP; ++n) eta1(n) = eta2(n);
}

void coldstart() {
    global::ScopedSource source("coldstart");
    using namespace global;

    // Every node and element wet, the wet/dry thresholds.
    wetdry::initializewettinganddrying();

    // The barrier crests.
    time_varying_weir_boundary::WEIR_SETUP();

    // The first depths of a time-varying bathymetry.
    if (NDDT != 0) bathymetry::start_time_varying_bathymetry();

    // The subdomain control file.
    if (subdomain::subdomainOn) subdomain::readFort015();

    // At rest: no surface, no velocity, flux or friction.
    for (auto* a : {&uu2, &vv2, &qx2, &qy2, &tk, &eta1, &eta2, &etas, &CH1}) a->fill(0.0);
    // The current level too, which the predictor-corrector scheme keeps as
    // the old level of its first step.
    for (auto* a : {&uu1, &vv1, &qx1, &qy1}) a->fill(0.0);

    // The initial surface and the initially dry nodes.
    setColdWetDryStateAndWaterSurfaceElevation();

    // The passive scalar from its start field.
    if (C2DDI && C2D_PTrans) start_passive_scalar();

    // The inundation statistics start from these dry nodes.
    if (inundationOutput) write_output::initInundationOutput();

    // The aperiodic elevation boundary file.
    if (boundaries::nope > 0 && nbfr == 0) read_first_elevation_records();

    // No normal flow yet at any flow-boundary entry.
    for (int i = 1; i <= boundaries::NVEL; ++i) qn2(i) = qn1(i) = qn0(i) = 0.0;

    // The meteorological input and its first two levels.
    if (NWS != 0) start_meteorological_forcing();

    // The wave radiation stress input and its first two records.
    if (NRS != 0) wind::coldStartWaveRadiationStress();

    // The ice concentration input and its first two levels.
    if (NCICE != 0) owi_ice::coldStartIce();

    // The aperiodic normal flux file (NFFR 0 and -1 alike).
    if (boundaries::nfluxf == 1 && (nffr == 0 || nffr == -1)) boundaries::read_first_flux_records();

    // The tidal potential of the start level.
    if (CTIP)
        for (int n = 1; n <= mesh::NP; ++n) tip2(n) = 0.0;

    // The time-series output files, created and headed.
    open_cold_start_output_files();

    // The 3D state of a 3D run, last. Its vertical solution reads the
    // surface stress of both levels in every step; without meteorological
    // or wave forcing nothing ever fills them, so they start, and stay, at
    // zero.
    if (C3D) {
        if (NWS == 0 && NRS == 0) {
            for (int n = 1; n <= mesh::NP; ++n) wsx1(n) = wsy1(n) = wsx2(n) = wsy2(n) = 0.0;
        }
        coldstart_3D();
    }
}
