// Rows 47 to 51 of the run control file and the end of the input: the
// harmonic analysis constituents and window, the harmonic result switches,
// the hot start output line and the solver line; then the 3D section of a
// 3D run, the nodal attribute start values, the last allocation groups, the
// full-domain counts, the parameter summary box in the log, the refusal of
// every request this version cannot run, and the closing of "fort.15" with
// the release of the station search results and the mesh reader's scratch.
//
// read_input runs read_harmonics_hotstart_solver right after the output
// controls and finish_input last; nothing of "fort.15" is read after the
// solver line.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "gwce/gwce.hpp"
#include "harm/harm.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "read_input/read_input.hpp"
#include "read_input/read_input_3d.hpp"
#include "read_input/steps.hpp"
#include "sizes/sizes.hpp"
#include "wind/wind.hpp"

namespace {

constexpr int log_unit = 16;
constexpr int control_unit = 15;

void write_log(const std::string& text) { io::units::write_line(log_unit, text); }

// A step number of the harmonic window that does not fit a 32-bit integer
// (or is not a number) would make every later step test meaningless: a
// framed input error naming the value it came from.
std::int32_t window_step(double steps, const std::string& label_line, const char* what) {
    if (!(steps >= INT32_MIN && steps <= INT32_MAX)) {
        hyloma::report_input_error(label_line, std::string("\n The harmonic analysis step ") + what +
                                                   " does not fit a 32-bit integer");
    }
    return static_cast<std::int32_t>(steps);
}

// --- Row 47 ----------------------------------------------------------------------

struct Constituent {
    std::string name;
    double frequency = 0.0;
    double nodal_factor = 0.0;
    double argument = 0.0;
};

void read_harmonic_constituents(io::TextReader& in) {
    io::read_values(in, harm::NFREQ);
    static const io::Format heading("(////,1X,'HARMONIC ANALYSIS INFORMATION OUTPUT : ',  //,5X,'HARMONIC "
                                    "ANALYSIS PERFORMED FOR ',I4,' CONSTITUENTS',/)");
    write_log(io::format(heading, harm::NFREQ));
    sizes::MNHARF = harm::NFREQ == 0 ? 1 : harm::NFREQ;
    if (harm::NFREQ < 0) {
        static const io::Format refused(
            "(////,1X,'!!!!!!!!!!  WARNING - FATAL ERROR !!!!!!!!!',        //,1X,'YOUR SELECTION OF NFREQ (A "
            "UNIT 15 '        ,'INPUT PARAMETER) IS NOT AN ALLOWABLE VALUE',/,1X,        'PLEASE CHECK YOUR "
            "INPUT',        //,1X,'!!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!',//)");
        hyloma::write_screen_then_log(io::format(refused));
        hyloma_mod::HYLOMA_Terminate();
    }
    if (harm::NFREQ == 0) return;

    // The constituent lines are read before the arrays they go into are
    // allocated: a count far beyond the lines the file holds then ends in
    // the read error at its end, not in an allocation of that size.
    static const io::Format columns("(/,7X,'FREQUENCY',4X,'NODAL FACTOR',6X,'EQU.ARG(DEG)',     1X,'CONSTITUENT',/)");
    static const io::Format row("(4X,F15.12,2X,F10.7,5X,F10.3,7X,A10)");
    write_log(io::format(columns));
    std::vector<Constituent> lines;
    for (int k = 1; k <= harm::NFREQ; ++k) {
        Constituent c;
        c.name = io::read_text(in, 10);
        io::read_values(in, c.frequency, c.nodal_factor, c.argument);
        write_log(io::format(row, c.frequency, c.nodal_factor, c.argument, c.name));
        // Every amplitude of the constituent is divided by its nodal
        // factor, and its frequency and argument enter every phase: values
        // that cannot give a number would fill the result files with
        // infinities and NaNs.
        const bool usable = std::isfinite(c.frequency) && std::isfinite(c.argument) &&
                            std::isfinite(c.nodal_factor) && c.nodal_factor != 0.0;
        if (!usable) {
            hyloma::report_input_error(
                io::list_line("HAFREQ, HAFF, HAFACE =", c.frequency, c.nodal_factor, c.argument),
                "\n The harmonic analysis constituent " + global::trimmed(c.name) +
                    " (line " + std::to_string(in.line_number()) + " of fort.15) needs a finite frequency and "
                    "equilibrium argument and a nodal factor other than 0");
        }
        lines.push_back(std::move(c));
    }
    harm::ALLOC_HA();
    harm::ALLOC_MAIN14();
    for (int k = 1; k <= harm::NFREQ; ++k) {
        const Constituent& c = lines[static_cast<std::size_t>(k - 1)];
        harm::namefr(k) = c.name;
        harm::hafreq(k) = c.frequency;
        harm::haff(k) = c.nodal_factor;
        harm::haface(k) = c.argument;
    }
}

// --- Row 48 ----------------------------------------------------------------------

void read_harmonic_window(io::TextReader& in) {
    io::read_values(in, harm::thas, harm::thaf, harm::nhainc, harm::fmv);
    harm::ithas = window_step(read_input_steps::days_to_steps(harm::thas), io::list_line("THAS =", harm::thas),
                              "(THAS-STATIM)*86400/DTDP");
    harm::ithaf = window_step(read_input_steps::days_to_steps(harm::thaf), io::list_line("THAF =", harm::thaf),
                              "(THAF-STATIM)*86400/DTDP");
    harm::thas = (harm::ithas * global::dtdp) / 86400.0 + global::STATIM;
    // The difference is formed in reals so that no pair of steps overflows.
    const double ithaf = harm::ithaf;
    const double ithas = harm::ithas;
    harm::itmv = window_step(std::trunc(ithaf - (ithaf - ithas) * harm::fmv), io::list_line("FMV =", harm::fmv),
                             "of the means and variances, THAF-(THAF-THAS)*FMV,");
    harm::thaf = (global::dtdp * harm::ithaf) / 86400.0 + global::STATIM;

    if (harm::NFREQ == 0) {
        static const io::Format none("(///,5X,'NO HARMONIC ANALYSIS WILL BE DONE')");
        write_log(io::format(none));
    } else {
        static const io::Format window(
            "(/,5X,'HARMONIC ANALYSIS WILL START AFTER THAS =',F8.3,        ' DAY(S) RELATIVE',/,9X,'TO THE "
            "STARTING TIME OR',I9,        ' TIME STEPS INTO THE SIMULATION',        //,5X,'HARMONIC ANALYSIS WILL "
            "STOP AFTER THAF =',F8.3,        ' DAY(S) RELATIVE',/,9X,'TO THE STARTING TIME OR',I9,        ' TIME "
            "STEPS INTO THE SIMULATION'        ,//,5X,'INFORMATION WILL BE ANALYZED EVERY ',        'NHAINC =',I8,' "
            "TIME STEPS.')");
        static const io::Format means(
            "(/,5X,'MEANS AND VARIANCES WILL BE COMPUTED FOR THE ',        'FINAL ',F10.5,' %',/9X,'OF THE "
            "HARMONIC ANALYSIS ',        'PERIOD OR AFTER ',I9,' TIME STEPS INTO THE ',        'SIMULATION.',/9X,' "
            "RESULTS ARE WRITTEN TO UNIT 55.')");
        write_log(io::format(window, harm::thas, harm::ithas, harm::thaf, harm::ithaf, harm::nhainc));
        write_log(io::format(means, 100.0 * harm::fmv, harm::itmv));
    }
    if (harm::fmv > 0.0 && harm::NFREQ > 0 && global::C2DDI) harm::CHARMV = true;
}

// --- Row 49 ----------------------------------------------------------------------

void read_harmonic_switches(io::TextReader& in) {
    io::read_values(in, harm::NHASE, harm::NHASV, harm::NHAGE, harm::NHAGV);
    static const io::Format echo("(a,i1,a,i1,a,i1,a,i1,a)");
    global::scratchmessage = io::format(echo, "NHASE=", harm::NHASE, " NHASV=", harm::NHASV, " NHAGE=", harm::NHAGE,
                                        " NHAGV=", harm::NHAGV, ".");
    global::logmessage(global::ECHO, global::scratchmessage);

    harm::checkHarmonicParameters();

    // 3 and 5 are the NetCDF forms, refused with every NetCDF request at the
    // end of the input.
    bool any_on = false;
    for (const int* s : {&harm::NHASE, &harm::NHASV, &harm::NHAGE, &harm::NHAGV}) {
        if (*s == 3 || *s == 5) global::usenetcdf = true;
        if (*s > 0) any_on = true;
    }
    harm::iharind = any_on && harm::NFREQ > 0 ? 1 : 0;
}

// --- Row 50 ----------------------------------------------------------------------

void read_hotstart_output(io::TextReader& in) {
    io::read_values(in, global::NHSTAR, global::NHSINC);
    global::logmessage(global::INFO, "HOT START OUTPUT INFORMATION : ");
    static const io::Format echo("(a,i3,a,i8,a)");
    global::scratchmessage = io::format(echo, "NHSTAR=", global::NHSTAR, " NHSINC=", global::NHSINC, ".");
    global::logmessage(global::ECHO, global::scratchmessage);

    switch (global::NHSTAR) {
        case 0:
            global::logmessage(global::INFO, "HOT START OUTPUT WILL NOT BE GENERATED.");
            break;
        case 1:
        case 67:
        case 68:
            global::logmessage(global::INFO, "HOT START OUTPUT WILL BE GENERATED IN NON-PORTABLE BINARY FORMAT.");
            break;
        case 3:
        case 367:
        case 368:
            global::logmessage(global::INFO,
                               "HOT START OUTPUT WILL BE GENERATED IN PORTABLE NETCDF CLASSIC / NETCDF3 FORMAT.");
            global::usenetcdf = true;
            break;
        case 5:
        case 567:
        case 568:
            global::logmessage(global::INFO,
                               "HOT START OUTPUT WILL BE GENERATED IN PORTABLE NETCDF CLASSIC / NETCDF4 (HDF5) "
                               "FORMAT.");
            global::usenetcdf = true;
            break;
        case -1:
            global::logmessage(global::INFO, "HOT START OUTPUT WILL BE GENERATED IN NON-PORTABLE BINARY FORMAT IN "
                                             "TIME-STAMPED FILES.");
            break;
        default:
            global::allmessage(global::ERROR, "Input value of NHSTAR is invalid.");
            hyloma_mod::HYLOMA_Terminate();
    }
    if (global::NHSINC == 0 && global::NHSTAR != 0) {
        global::allmessage(global::ERROR, "Input value of NHSINC is 0 but the input value of NHSTAR is nonzero.");
        global::allmessage(global::ERROR, "Please specify a time step increment for writing hotstart files.");
        hyloma_mod::HYLOMA_Terminate();
    }
    static const io::Format every("(/,5X,'HOT START OUTPUT WILL BE WRITTEN TO UNIT',        ' 67 OR 68 EVERY ',I10,' "
                                  "TIME STEPS')");
    write_log(io::format(every, global::NHSINC));
    const int stopping[] = {67, 68, 367, 368, 567, 568};
    if (std::find(std::begin(stopping), std::end(stopping), global::NHSTAR) != std::end(stopping)) {
        static const io::Format stop_after("(/,5X,'HYLOMA will stop after writing to unit ',I3)");
        write_log(io::format(stop_after, global::NHSTAR));
    }
    if (global::NHSINC < 1) global::NHSINC = 1;
}

// --- Row 51 ----------------------------------------------------------------------

// The stopping test of the solver and its iteration limit: with no
// iteration or no positive tolerance the solve could never move the
// interior of the mesh.
void check_solver_limits(const io::TextReader& in) {
    hyloma::require_finite(in, "CONVCR", gwce::convcr);
    if (!(gwce::convcr > 0.0)) hyloma::refuse_value(in, "CONVCR", gwce::convcr, "it must be positive");
    if (gwce::itmax < 1) hyloma::refuse_value(in, "ITMAX", gwce::itmax, "it must be at least 1");
}

void correct_solver_report_option() {
    static const io::Format warning("(////,1X,'!!!!!!!!!!  WARNING - NONFATAL INPUT ERROR ',                 "
                                    "'!!!!!!!!!',           //,1X,'ISLDIA (A UNIT 15 INPUT PARAMETER) MUST BE "
                                    "0-5',            /,1X,'PLEASE CHECK YOUR INPUT')");
    hyloma::write_screen_then_log(io::format(warning));
    if (global::NFOVER != 1) hyloma::close_input_error(hyloma::FrameEnd::plain_stop);
    static const io::Format override_text("(/,1X,'PROGRAM WILL OVERRIDE SPECIFIED INPUT',                ' AND SET "
                                          "ISLDIA EQUAL TO 0 ',           //,1X,'!!!!!! EXECUTION WILL CONTINUE "
                                          "!!!!!!',//)");
    hyloma::write_screen_then_log(io::format(override_text));
    gwce::ISLDIA = 0;
}

void read_solver_line(io::TextReader& in) {
    io::read_values(in, global::ititer, gwce::ISLDIA, gwce::convcr, gwce::itmax);
    static const io::Format heading("(//,1X,'SOLVER INFORMATION OUTPUT : ')");
    write_log(io::format(heading));
    if (gwce::ISLDIA < 0 || gwce::ISLDIA > 5) correct_solver_report_option();
    check_solver_limits(in);
}

// --- End of input ------------------------------------------------------------------

void write_parameter_summary() {
    static const io::Format sizes_block(
        "(' *****************************************************',/,       ' *   Based on information extracted "
        "from the HYLOMA  *',/,       ' *   UNIT 14 and 15 (grid and horiz run info) files  *',/,       ' *   the "
        "following paramter values will be set:      *',/,       ' *                                           "
        "        *',/,       ' *       MNPROC = ',I5,1x,'     MWPROC = ',I5,7x,'   *',/,       ' *       MWPROH = "
        "',I5,4x,'                          *',/,       ' *       MNE = ',I8,1X,'     MNP  = ',I8,1X,'        *',/,"
        "       ' *       MNEI = ',I7,2X,'                            *',/,       ' *       MNOPE = ',I6,3X,'   "
        "MNETA = ',I6,3X,'       *',/,       ' *       MNBOU = ',I6,3X,'   MNVEL = ',I6,3X,'       *',/,       ' * "
        "      MNTIF = ',I6,3X,'   MNBFR = ',I6,3X,'       *',/,       ' *       MNSTAE = ',I5,4X,'  MNSTAV = "
        "',I5,4X,'      *',/,       ' *       MNSTAC = ',I5,4X,'  MNSTAM = ',I5,4X,'      *',/,       ' *       "
        "MNWLAT = ',I5,4X,'  MNWLON = ',I5,4X,'      *',/,       ' *       MNHARF = ',I5,4X,'  MNFFR = ',I6,3X,' "
        "      *',/,       ' *                                                   *')");
    write_log(io::format(sizes_block, sizes::MNPROC, sizes::mnwproc, sizes::mnwproh, sizes::MNE, sizes::MNP,
                         sizes::MNEI, sizes::MNOPE, sizes::MNETA, sizes::MNBOU, sizes::MNVEL, sizes::MNTIF,
                         sizes::MNBFR, sizes::MNSTAE, sizes::MNSTAV, sizes::MNSTAC, sizes::MNSTAM, wind::nwlat,
                         wind::nwlon, sizes::MNHARF, sizes::MNFFR));

    auto line = [](bool condition, const char* text) {
        if (condition) write_log(text);
    };
    const int nws = global::NWS;
    const int anws = std::abs(nws);
    line(nws == 0, " *   Also, NO wind forcing will be used,             *");
    line(nws == 1, " *   Also, Standard wind stress and pres will be used,*");
    line(anws == 2, " *   Also, Semi-standard wind forcing will be used,  *");
    line(nws == 3, " *   Also, Fleet numeric wind forcing will be used,  *");
    line(anws == 4, " *   Also, PBL/QEM wind forcing will be used,        *");
    line(anws == 5, " *   Also, Standard wind vel and pres will be used,  *");
    line(anws == 7, " *   Also, Semi-standard wind forcing will be used,  *");
    line(nws == 10, " *   Also, AVN wind & pressure forcing will be used, *");
    line(nws == 11, " *   Also, ETA wind & pressure forcing will be used, *");
    line(anws == 12, " *   Also, nested-grid wind and pres will be used,   *");
    line(anws == 16, " *   Also, GFDL Met Data wind and pres will be used, *");
    if (nws == 19) {
        write_log(" *   Asymmetric hurricane wind and pressure forcing  *");
        write_log(" *              will be used,                        *");
    }
    line(nws == 20, " *   Generalized Asymmetric Vortex Model forcing     *");

    const bool means = harm::NFREQ > 0 && harm::fmv != 0.0;
    line(!means, " *   means and variance calculation will NOT be made,*");
    line(means, " *   means and variance calculation will be made,    *");
    line(global::ilump == 0, " *   the GWCE matrix will be left in consistent form *");
    line(global::ilump == 1, " *   the GWCE matrix will be LUMPED                  *");
    line(global::IM == 0, " *   the model will be set up for a 2DDI run,        *");
    line(global::IM == 10, " *   the model will be set up for a 2DDI run + transp*");
    line(global::IM == 1, " *   the model will be set up for a 3D-VS run,       *");
    line(global::IM == 2, " *   the model will be set up for a 3D-DSS run,      *");
    write_log(" *   and an iterative solver will be used            *");
    const read_input_steps::StationFileFlags& files = read_input_steps::station_files;
    line(files.elevation, " *   An external elevation station file is used      *");
    line(files.velocity, " *   An external velocity station file is used       *");
    line(files.meteorological, " *   An external met. station file is used           *");
    line(files.concentration, " *   An external concentration station file is used  *");
    line(global::statpartwetfix, " *   Special Wet/Dry consideration used at stations  *");
    static const io::Format closing("(' *****************************************************',/)");
    write_log(io::format(closing));
}

}  // namespace

namespace read_input_steps {

void read_harmonics_hotstart_solver(io::TextReader& in) {
    // Rows 47 to 51.
    read_harmonic_constituents(in);
    read_harmonic_window(in);
    read_harmonic_switches(in);
    read_hotstart_output(in);
    read_solver_line(in);

    // The rule for elevation stations in partly wet elements, announced
    // only where the screen is on.
    if (global::statpartwetfix && global::NSCREEN != 0 && sizes::MyPROC == 0) {
        static const io::Format partly_wet("(//,'INFO:  ELEVATION STATIONS LOCATED IN A PARTIALLY WET',          ' "
                                           "ELEMENT WILL USE',        /,'       NEAREST NEIGHBOR INTERPOLATION "
                                           "INSTEAD OF',          ' DEFAULTING TO -99999.0',//)");
        hyloma::write_screen_then_log(io::format(partly_wet));
    }

    // The 3D section follows the solver line in a 3D run; nothing after it
    // is read.
    if (global::C3D) read_input_3D(global::STATIM);
}

void finish_input() {
    // 1. Start values of the nodal attributes, from the depths.
    nodalattributes::initnodalattr(mesh::DP, mesh::NP, global::g, global::NSCREEN, global::screenunit,
                                   sizes::MyPROC, global::NABOUT, global_3dvs::Z0B);
    global::nibnodecode.fill(0);

    // 2. The last allocation groups: bathymetry records, then the
    // meteorological, wave and ice forcing levels.
    if (global::NDDT != 0) global::alloc_main13();
    global::alloc_main12();

    // 3. In a single-process run the whole domain is this one.
    if (sizes::MNPROC == 1) {
        global::np_g = mesh::NP;
        global::ne_g = mesh::NE;
        global::nstae_g = global::NSTAE;
        global::nstav_g = global::NSTAV;
        global::nstam_g = global::nstam;
        global::nstac_g = global::nstac;
        if (global::C3D) {
            global_3dvs::nsta3dd_g = global_3dvs::nsta3dd;
            global_3dvs::nsta3dv_g = global_3dvs::nsta3dv;
            global_3dvs::nsta3dt_g = global_3dvs::nsta3dt;
        }
    }

    // 4. The summary of the sizes and choices of the run.
    write_parameter_summary();
    io::units::flush(log_unit);

    // 5. Every request that cannot run ends the run here, each named.
    refuse_requests_not_built();

    // 6. The run control file is done with, and so are the station search
    // results and the mesh reader's scratch.
    io::units::close(control_unit);
    if (global::kdresults.allocated()) hyloma::deallocate(global::kdresults);
    mesh::freeMesh();
}

}  // namespace read_input_steps
