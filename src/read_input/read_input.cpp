// The reader of everything that configures a run, its frame: the banner in
// the log, the mesh, the first allocation groups, the run control file
// "fort.15" opened on unit 15, its namelist groups and then its fixed lines,
// block by block (read_input_steps.hpp). Also the framed report of an
// unacceptable run control value that every block uses.
//
// HYLOMA_Init calls read_input once, after the log is opened and before any
// subsystem is initialised. Every fatal condition ends the run in here.
#include "read_input/read_input.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "io/format.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "io/list_input.hpp"
#include "read_input/steps.hpp"
#include "sizes/sizes.hpp"
#include "runtime/stop.hpp"
#include "hstart/hstart.hpp"
#include "global/unbuilt.hpp"
#include "runtime/version.hpp"
#include "wind/wind.hpp"

namespace {

constexpr int log_unit = 16;
constexpr int control_unit = 15;

// The parts of a run with vertical levels that this version does not
// have: the vertical velocity solution runs, barotropic or baroclinic, and
// is written to and continued from hot start files; the stress-based
// solution and the 3D passive scalar do not.
void list_unbuilt_3d(std::vector<std::string>& features) {
    using namespace global;
    if (!C3D) return;
    const std::string im = "IM = " + std::to_string(IM);
    if (!C3DVS) features.push_back("The stress-based three-dimensional solution (" + im + ")");
    if (global_3dvs::C3D_PTrans) features.push_back("The three-dimensional passive scalar transport (" + im + ")");
}

}  // namespace

namespace read_input_steps {

std::vector<std::string> unbuilt_requests() {
    std::vector<std::string> features;
    list_unbuilt_forcing(features);
    hstart::listForcingWithoutRestart(features);
    list_unbuilt_3d(features);
    // Parts of the hydrodynamic core that this version does not have. A 2D
    // baroclinic run takes its density from the sigma-t field alone: no
    // equation of state turns salinity or temperature into density, and no
    // transport moves the density of a prognostic run.
    if (global::CBaroclinic && global::C2DDI && global::IDEN != 1) {
        features.push_back("The 2D baroclinic pressure gradient with IDEN = " + std::to_string(global::IDEN) +
                           " (only the diagnostic sigma-t forcing, IDEN = 1, is built)");
    }
    return features;
}

void refuse_requests_not_built() {
    // Everything is reported before the run stops, so that one run names
    // every request that has to go.
    bool refused = false;
    if (global::usenetcdf) {
        global::allmessage(global::ERROR,
                           "NetCDF input and/or output was indicated in the control parameters of the fort.15 "
                           "file but it is not supported by this HYLOMA executable program. This program must be "
                           "recompiled with NetCDF libraries in order to enable NetCDF input or output.");
        refused = true;
    }
    for (const std::string& feature : unbuilt_requests()) {
        hyloma::report_unbuilt_feature(feature);
        refused = true;
    }
    if (refused) hyloma_mod::HYLOMA_Terminate();
}

void write_banner(int unit) {
    static const io::Format banner("(//,1X,'HYLOMA  -  FINITE ELEMENT MODEL OF COASTAL WATER LEVELS ',"
                                   "'AND CURRENTS',/,1X,'VERSION ',A,/)");
    io::units::write_line(unit, io::format(banner, version::version_string));
}

}  // namespace read_input_steps

void read_input() {
    // 1. Everything read here is reported under the source "read_input".
    global::ScopedSource source("read_input");

    // 2. The banner and the configuration of this build, in the log.
    static const io::Format rule("(/,1X,79('_'))");
    static const io::Format configured("(//,1X,'THE HYLOMA SOURCE CODE HAS BEEN CONFIGURED ',             "
                                       "'BY THE PREPROCESSOR AS FOLLOWS:',/)");
    io::units::write_line(log_unit, io::format(rule));
    io::units::write_line(log_unit, io::format(rule));
    read_input_steps::write_banner(log_unit);
    io::units::write_line(log_unit, io::format(rule));
    io::units::write_line(log_unit, io::format(configured));
    io::units::write_line(log_unit, io::list_line("      - CODE SETUP TO RUN WITH 8 byte REALS"));
    io::units::write_line(log_unit, io::list_line("      - CODE OPTIMIZED FOR A SCALAR COMPUTER"));
    io::units::write_line(log_unit, io::format(rule));
    io::units::flush(log_unit);

    // 3. Nodal attribute bookkeeping and the bathymetry switch start afresh;
    // the namelist groups and the NWP lines set them later.
    nodalattributes::initnamodule();
    global::NDDT = 0;

    // 4. The mesh comes before any line of the run control file, so its
    // messages are logged at the start-up threshold.
    mesh::readMesh();

    // 5. The groups whose sizes the mesh gives; the elevation-boundary
    // group waits for IM (rows 1 to 14 below).
    global::alloc_main1a();
    global::alloc_main3();

    // 6. The run control file; the open routine reports why it failed.
    const std::string name = global::path_in(sizes::INPUTDIR, "fort.15");
    int openstatus = 0;
    global::openFileForRead(control_unit, name, openstatus);
    if (openstatus > 0) hyloma_mod::HYLOMA_Terminate(hyloma::exit_io);
    io::TextReader& in = io::units::reader(control_unit);

    // 7. The namelist groups, wherever they stand, before any fixed line, so
    // that every later line can rely on their keys.
    read_input_steps::read_namelist_groups(in);

    // 8. Rows 1 to 14 and the nodal attribute file.
    read_input_steps::read_identity_and_formulation(in);

    // 8a. The elevation-boundary group, now that IM has told whether the run
    // is baroclinic and so needs the level-of-no-motion arrays.
    global::alloc_main2();

    // 9. Rows 15 to 17: the Coriolis, tidal potential and NWS selectors.
    read_input_steps::read_forcing_selection(in);

    // 10. Rows 18 to 23: ramp option, G, TAU0, the time step, STATIM, REFTIM.
    read_input_steps::read_time_stepping(in);

    // 11. Row 24, the forcing intervals, which the time step checks.
    read_input_steps::read_forcing_intervals(in);

    // 12. Rows 25 to 32, with the mesh geometry and the start fields.
    read_input_steps::read_run_length_and_physics(in);

    // 13. Rows 33 to 36: tidal potential and boundary constituents, ANGINN
    // with the flow-boundary set-up, the flux constituents.
    read_input_steps::read_tidal_forcing(in);

    // 14. Rows 37 to 46: station and full-domain output controls with the
    // recording stations.
    read_input_steps::read_output_controls(in);

    // 15. Rows 47 to 51: harmonic analysis, hot start output, the solver
    // line; then the end of input.
    read_input_steps::read_harmonics_hotstart_solver(in);
    read_input_steps::finish_input();
}
