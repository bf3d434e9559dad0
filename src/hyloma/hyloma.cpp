// The run phases: start-up in its fixed order, the time-step loop, the end
// of the run, and the common fatal exit.
#include "hyloma/hyloma.hpp"

#include <algorithm>
#include <string>

#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "gwce/gwce.hpp"
#include "harm/harm.hpp"
#include "io/format.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "momentum/momentum.hpp"
#include "read_input/read_input.hpp"
#include "sizes/sizes.hpp"
#include "runtime/signals.hpp"
#include "runtime/stop.hpp"
#include "cstart/cstart.hpp"
#include "hstart/hstart.hpp"
#include "timestep/timestep.hpp"
#include "timestep/forcing.hpp"
#include "runtime/version.hpp"
#include "wind/water_level_correction.hpp"
#include "wind/wind.hpp"
#include "write_output/write_output.hpp"

namespace hyloma_mod {

void stop_if_signalled(int it) {
    const int signal_number = hyloma::noted_stop_signal();
    if (signal_number == 0) return;
    global::allmessage(global::ERROR, "The run was interrupted by signal " + std::to_string(signal_number) +
                                          " at time step " + std::to_string(it) + ".");
    throw hyloma::ProgramStop{128 + signal_number};
}

void HYLOMA_Init() {
    // The version query: any argument beginning with -V or -v prints the
    // version and ends the run before anything else happens.
    for (const std::string& arg : sizes::program_arguments) {
        if (arg.rfind("-V", 0) == 0 || arg.rfind("-v", 0) == 0) {
            io::units::write_line(6, version::version_string);
            throw hyloma::ProgramStop{hyloma::exit_normal};
        }
    }

    // An interrupt or termination request from here on ends the run at the
    // end of a step, with every file whole.
    hyloma::install_stop_signals();

    // Logging, at the start-up threshold.
    global::initlogging();
    global::NABOUT = 0;
    global::setmessagesource("HYLOMA_Init");

    // One process, no writer processes.
    sizes::MyPROC = 0;
    sizes::mnwproc = 0;
    sizes::MNPROC = 1;
    sizes::mnallproc = 1;

    // Command line and run directories, then the log and solver report.
    sizes::make_dirname();
    global::openlogfile();

    // Everything that configures the run.
    read_input();
    stop_if_signalled(0);

    // The packed file-format version.
    global::FileFmtVersion =
        global::version_number(version::filefmtmajor, version::filefmtminor, version::filefmtrev);

    // The version line on the screen.
    if (global::NSCREEN != 0) {
        std::string line = std::string("HYLOMA Version is ") + version::version_string;
        line.resize(98, ' ');
        io::units::write_line(global::screenunit, line);
    }

    // Harmonic analysis, meteorological forcing, continuity and momentum.
    harm::initHarmonicParameters();
    wind::initWindModule();
    gwce::initgwce();
    momentum::initmomentumeq();

    // The finite amplitude switch: with NOLIFA 1 or 2 the equations use the
    // full depth ifnlfa eta + DP, with 0 the still-water depth.
    global::ifnlfa = global::NOLIFA != 0 ? 1 : 0;

    // The start state, from rest or from a hot start file.
    if (global::IHOT == 0) {
        coldstart();
        global::iths = 0;
        itime_bgn = 1;
    } else {
        hotstart();
        itime_bgn = global::iths + 1;
    }

    // A hot start may have changed the number of steps.
    itime_end = global::nt;
    stop_if_signalled(itime_bgn - 1);
    harm::warnOfWindowBeyondRun(itime_end);

    // Wet area per node for the start state.
    mesh::totalAreaCalc();

    // Model time at the end of the first step to be computed.
    double start_time;
    if (!global::choths) {
        start_time = global::STATIM * 86400.0 + itime_bgn * global::dtdp;
    } else {
        const double k = itime_bgn - 1;
        start_time = global::STATIM * 86400.0 +
                     ((global::dtdphs * k) / 86400.0 - (k * global::dtdp) / 86400.0) * 86400.0 +
                     itime_bgn * global::dtdp;
    }

    // Dynamic water level correction.
    if (global::usingdynamicwaterlevelcorrection) {
        hyloma::allocate(global::dynamicwaterlevelcorrection1, "dynamicwaterlevelcorrection1", mesh::NP, 0.0);
        hyloma::allocate(global::dynamicwaterlevelcorrection2, "dynamicwaterlevelcorrection2", mesh::NP, 0.0);
        hyloma::allocate(global::dynamicwaterlevelcorrectionsta, "dynamicwaterlevelcorrectionsta", sizes::MNSTAE,
                         0.0);
        // The file begins at the first step of this run, cold or hot
        // started, and the ramp reference "hotstart" is that step's time.
        wind::initDynamicWaterLevelCorrection(start_time);
        wind::getDynamicWaterLevelCorrections(global::dynamicwaterlevelcorrection2, start_time);
    }

    // Output descriptors and running extremes.
    write_output::initOutput2D(start_time);

    // Latitude factors of the tidal potential.
    if (global::CTIP) hyloma::set_tidal_latitude_factors();

    // Nonlinear switches and the wind switch.
    global::ifnlct = global::NOLICA != 0 ? 1 : 0;
    global::ifnlcte = global::ifnlct;
    global::ifnlcat = global::NOLICAT != 0 ? 1 : 0;
    global::ifnlcate = global::ifnlcat;
    global::ifwind = global::IM == 1 ? 0 : 1;

    // Constants of the 3D solution.
    global_3dvs::gorho = global::g / 1000.0;
    global_3dvs::gorhooamb = global_3dvs::gorho * 0.5;

    // The heading of the run-time section, in the log and on the screen.
    static const io::Format rule("(/,1X,79('_'))");
    static const io::Format heading("(//,1X,'LIMITED RUNTIME INFORMATION SECTION ',//)");
    io::units::write_line(16, io::format(rule));
    io::units::write_line(16, io::format(heading));
    io::units::flush(16);
    if (global::NSCREEN != 0) {
        io::units::write_line(global::screenunit, io::format(rule));
        io::units::write_line(global::screenunit, io::format(heading));
        io::units::flush(global::screenunit);
    }

    // The first step builds the continuity matrix.
    global::ncchange = 1;
    global::unsetmessagesource();
}

void HYLOMA_Run(std::optional<int> n) {
    global::ScopedSource source("HYLOMA_Run");
    // A step count never takes the run past its last step.
    if (n) itime_end = std::min(itime_bgn + *n - 1, global::nt);

    global::allmessage(global::INFO, "Begin timestepping.");

    // A signal during start-up stops the run before its first step.
    stop_if_signalled(itime_bgn - 1);
    const int last = itime_end;
    for (global::itime = itime_bgn; global::itime <= last; ++global::itime) {
        timestep(global::itime);
        write_output::writeOutput2D(global::itime, global::TimeLoc);
        // Stopped by a signal, the run leaves the extremes of the steps it
        // has done, as at its end (the last step has written them itself).
        if (hyloma::noted_stop_signal() != 0 && global::itime != global::nt)
            write_output::writeEndOfRunFiles(global::itime, global::TimeLoc, false);
        stop_if_signalled(global::itime);
    }
    if (n) itime_bgn = itime_end + 1;
}

void HYLOMA_Final() {
    global::ScopedSource source("HYLOMA_Final");
    harm::solveHarmonicAnalysis(global::itime);
    write_output::writeHarmonicAnalysisOutput(global::itime);
    gwce::report_solver_failures();
    // A harmonic analysis that could not be solved fails the run.
    if (harm::singular) harm::harmonicTerminate();
}

void HYLOMA_Terminate(int status) {
    // The source stays on the stack: the process ends here.
    global::setmessagesource("HYLOMA_Terminate");
    global::allmessage(global::INFO, "HYLOMA Terminating.");
    throw hyloma::ProgramStop{status};
}

}  // namespace hyloma_mod
