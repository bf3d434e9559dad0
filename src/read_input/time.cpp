// Rows 18 to 23 and 25 to 32 of the run control file: the ramp option, the
// gravitational constant, the continuity equation's weighting factor, the
// time step with the predictor-corrector switch, the start and reference
// times, the length of the run and its number of steps, the ramp durations
// with their table, the time weights of the continuity equation, the
// minimum depth and the wetting and drying limits, the projection centre,
// the bottom friction, the lateral viscosity and the Coriolis parameter.
//
// Between the rows, once the projection centre is known, the mesh geometry
// is set up and the k-d tree of element centres is built for the station
// search; the depth-averaged density ("fort.11") and passive scalar
// ("fort.10") start fields of a 2D run are read; and the mesh is echoed to
// the log. read_input runs read_time_stepping after the NWS line and
// read_run_length_and_physics after the line of forcing intervals.
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "KDTREE2/kdtree2.hpp"
#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "gwce/gwce.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "read_input/read_input.hpp"
#include "read_input/steps.hpp"
#include "sizes/sizes.hpp"
#include "runtime/stop.hpp"
#include "wetdry/wetdry.hpp"

namespace {

constexpr int log_unit = 16;
// Degrees per radian, 180 divided by pi. Only echo_mesh uses it, on slam0, sfea0 and the nodal
// slam and sfea, which are held in radians by the time the mesh is echoed.
constexpr double rad2deg = 57.29577951308232;

void write_log(const std::string& text) { io::units::write_line(log_unit, text); }

void write_separator() {
    static const io::Format separator("(/,1X,79('_'))");
    write_log(io::format(separator));
}

// Shared by read_ramp_option, which turns away an NRAMP above 8, and read_ramp_durations, which
// also turns away a negative one.
[[noreturn]] void refuse_ramp_option() {
    hyloma::report_input_error(io::list_line("NRAMP =", global::NRAMP), hyloma::not_allowable_message("NRAMP"),
                               hyloma::FrameEnd::plain_stop);
    // The explicit throw keeps the [[noreturn]] promise whatever the report does, so callers need
    // no return after the call.
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

// --- Rows 18 to 23 -------------------------------------------------------------

// A flux/radiation boundary needs the flux settling time, which only the
// DRAMP line of NRAMP 2 and above gives.
void require_settling_time_line() {
    // The list of simple flux boundaries counts from 1, and each entry names its boundary segment,
    // through which the type is looked up. The first segment of type 52 is enough to end the run;
    // a mesh with none passes silently.
    for (int r = 1; r <= boundaries::numsimplefluxboundaries; ++r) {
        if (boundaries::ibtype(boundaries::simplefluxboundaries(r).segment) != 52) continue;
        global::allmessage(global::ERROR,
                           "The mesh contains a flux/radiation boundary (ibtype=52) but the fluxSettlingTime was "
                           "not specified in the control file (fort.15). Please  set NRAMP to at least 2 and also "
                           "provide a value for  fluxSettlingTime on the DRAMP line.");
        hyloma_mod::HYLOMA_Terminate();
    }
}

// NRAMP decides here which log text appears and, in read_ramp_durations, how many values the DRAMP
// line holds. It has to be settled before that line is read, because nothing on the line itself
// tells its length.
void read_ramp_option(io::TextReader& in) {
    io::read_values(in, global::NRAMP);
    if (global::NRAMP > 8) refuse_ramp_option();
    static const io::Format none("(/,5X,'NRAMP = ',I2,        /,9X,'NO RAMP FUNCTION IS USED IN THE COMPUTATION')");
    static const io::Format ramped("(/,5X,'NRAMP = ',I2,    /,9X,'HYPERBOLIC TANGENT RAMP(S) WILL BE APPLIED TO THE "
                                   "',    'FORCING FUNCTIONS')");
    write_log(io::format(global::NRAMP == 0 ? none : ramped, global::NRAMP));
    // With NRAMP 0 or 1 the DRAMP line carries DRAMP alone and the settling time stays zero, so a
    // mesh that needs one is turned away now, before the remaining rows are read.
    if (global::NRAMP < 2) require_settling_time_line();
}

void read_gravity(io::TextReader& in) {
    io::read_values(in, global::g);
    // The limits are the single-precision values of 9.81 and 0.01.
    const double expected = static_cast<double>(9.81f);
    // Because both limits are widened floats, the accepted band is not exactly 9.80 to 9.82. The
    // centre is about 9.81000042 and the tolerance about 0.0099999998, so G = 9.82 passes
    // (difference 0.00999958) while G = 9.8 is refused (difference 0.01000042).
    const double tolerance = static_cast<double>(0.01f);
    static const io::Format inconsistent("(/,1X,'Your specifi','cation of the gravitational ',        'constant, G, (a "
                                         "UNIT 15 input) is not ',        /,1X,'consistant with the use of spherical "
                                         "coordinates.',        '  G must be in units of m/s^2')");
    // Writing the test as a negated "within tolerance" makes a NaN fail it as well, since every
    // comparison with NaN is false. Only ICS = 2 ties G to metric units; other coordinate systems
    // accept any positive finite value.
    if (mesh::ICS == 2 && !(std::abs(global::g - expected) <= tolerance)) {
        hyloma::report_input_error(io::list_line("G =", global::g), io::format(inconsistent),
                                   hyloma::FrameEnd::plain_stop);
    }
    hyloma::require_finite(in, "G", global::g);
    if (!(global::g > 0.0)) hyloma::refuse_value(in, "G", global::g, "it must be positive");
    static const io::Format echo("(///,5X,'GRAVITATIONAL CONSTANT G =',F10.5,/)");
    write_log(io::format(echo, global::g));
}

// TAU0 is both a value and a selector. Most settings take one row, but one band of negative values
// brings a second row with the lower and upper limits, which must be consumed here or the time
// step would be read from it.
void read_weighting_factor(io::TextReader& in) {
    io::read_values(in, nodalattributes::Tau0);
    hyloma::require_finite(in, "TAU0", nodalattributes::Tau0);
    // The band is open at -6 and closed at -5: -5.0 and -5.5 both read the extra row, -6.0 and
    // -4.9 do not.
    if (nodalattributes::Tau0 > -6.0 && nodalattributes::Tau0 <= -5.0) {
        io::read_values(in, nodalattributes::tau0fulldomainmin, nodalattributes::tau0fulldomainmax);
        hyloma::require_finite(in, "Tau0FullDomainMin", nodalattributes::tau0fulldomainmin);
        hyloma::require_finite(in, "Tau0FullDomainMax", nodalattributes::tau0fulldomainmax);
    }
    static const io::Format heading("(//,1X,'TIME INTEGRATION INFORMATION',//)");
    // The section heading is written here so that it precedes the lines read_time_step logs next.
    write_separator();
    write_log(io::format(heading));
}

// The sign of DTDP is a switch and its size is the step. An input of -2.0 turns the
// predictor-corrector on and leaves dtdp, dt and dtdphs all at 2.0; an input of 2.0 gives the same
// step without it. Code that runs later can therefore count on a positive step and must look at
// CPRECOR for the choice of algorithm.
void read_time_step(io::TextReader& in) {
    io::read_values(in, global::dtdp);
    // A zero step takes neither form of time stepping and every count of
    // steps would divide by it.
    if (global::dtdp == 0.0 || !std::isfinite(global::dtdp)) {
        hyloma::report_input_error(io::list_line("DTDP =", global::dtdp), hyloma::not_allowable_message("DTDP"));
    }
    // The corrector has no bottom stress of the old and the predicted level
    // in a 3D run.
    if (global::dtdp < 0.0 && global::C3D) {
        // This has to be tested while DTDP still carries its sign; a few lines further on the step
        // is made positive and the request could no longer be seen here.
        hyloma::report_input_error(io::list_line("DTDP =", global::dtdp, " IM =", global::IM),
                                   "\n The predictor-corrector time stepping (a negative DTDP) is not allowable in a "
                                   "3D run (IM = " + std::to_string(global::IM) + ")");
    }
    if (global::dtdp < 0.0) {
        // These four formulation switches are forced off only when the predictor-corrector is
        // chosen. On the other branch they keep whatever was set before this row was read.
        global::cgwce_new = false;
        global::CME_New_NC = false;
        global::CME_New_C1 = false;
        global::CME_New_C2 = false;
        global::CPRECOR = true;
        // The sign is dropped before dt is copied, so both hold the positive step.
        global::dtdp = -global::dtdp;
        global::dt = global::dtdp;
        write_log(io::list_line(" HYLOMA is configured for a 2DDI run using"));
        write_log(io::list_line(" the predictor-corrector algorithm and"));
        write_log(io::list_line(" the HYLOMA logical variable is set to:    "));
    } else {
        global::dt = global::dtdp;
        write_log(io::list_line(" HYLOMA is configured for a 2DDI run "));
        write_log(io::list_line(" without the predictor-corrector algorithm and"));
        write_log(io::list_line(" the HYLOMA logical variable is set to:  "));
    }
    // Completes the sentence that both branches leave open with "is set to:", so it must directly
    // follow them in the log.
    write_log(io::list_line("         CPRECOR           = ", global::CPRECOR));
    static const io::Format echo("(5X,'TIME STEP =',F12.6,5X,'SECONDS',/)");
    write_log(io::format(echo, global::dtdp));
    // Taken after the branches so that this copy, too, is the positive step.
    global::dtdphs = global::dtdp;
}

// Both times are in days and only need to be finite, so a negative start or reference time is
// accepted. STATIM is later turned into seconds for run_end_time and shifts the model day column
// of the ramp table.
void read_start_and_reference_times(io::TextReader& in) {
    io::read_values(in, global::STATIM);
    hyloma::require_finite(in, "STATIM", global::STATIM);
    static const io::Format start("(5X,'STARTING TIME FOR SIMULATION = ',F14.6,' DAYS',/)");
    write_log(io::format(start, global::STATIM));
    io::read_values(in, global::reftim);
    hyloma::require_finite(in, "REFTIM", global::reftim);
    static const io::Format reference("(5X,'Harmonic REFERENCE TIME = ',F14.6,' DAYS',/)");
    write_log(io::format(reference, global::reftim));
}

// --- Rows 25 and 26 --------------------------------------------------------------

void read_run_length(io::TextReader& in) {
    io::read_values(in, global::RNDAY);
    hyloma::require_finite(in, "RNDAY", global::RNDAY);
    // Zero is allowed and gives a run of no steps; the test for a run that is too short, further
    // down, leaves that case alone.
    if (global::RNDAY < 0.0) hyloma::refuse_value(in, "RNDAY", global::RNDAY, "it must not be negative");
    static const io::Format length("(5X,'TOTAL LENGTH OF NUMERICAL SIMULATION =',F12.4,       5X,'DAYS',/)");
    write_log(io::format(length, global::RNDAY));

    // Adding 0.5 and cutting off rounds to the nearest step. With RNDAY = 1 and a step of 7 s,
    // 86400 / 7 is 12342.857, plus 0.5 is 12343.357, so the run has 12343 steps. The count stays a
    // double until its range is known.
    const double steps = std::trunc(86400.0 / global::dtdp * global::RNDAY + 0.5);
    // Converting a double that does not fit to a 32-bit integer is undefined behaviour, so the
    // range is tested first. The negated form also catches a NaN, which arises when a tiny step
    // makes the quotient infinite and RNDAY is zero.
    if (!(steps >= INT32_MIN && steps <= INT32_MAX)) {
        hyloma::report_input_error(io::list_line("RNDAY =", global::RNDAY),
                                   "\n The number of time steps, RNDAY*86400/DTDP, does not fit a 32-bit integer: "
                                   "the run is too long for its time step");
    }
    global::nt = static_cast<std::int32_t>(steps);
    // The end follows from the whole steps and not from RNDAY. In the example of 12343 steps of 7
    // s with STATIM = 0 it is 86401 s, one second past the day.
    global::run_end_time = global::STATIM * 86400.0 + global::nt * global::dtdp;
    // A run asked for that would end before its first step: the time step
    // is more than twice the run.
    if (global::RNDAY > 0.0 && global::nt == 0) {
        // For instance a step of 100 s with RNDAY = 0.0005, which is 43.2 s, gives 0.432 + 0.5 =
        // 0.932 and so no step at all.
        hyloma::refuse_value(in, "RNDAY", global::RNDAY,
                             "the run is shorter than half a time step DTDP, so no time step fits in it");
    }
    static const io::Format count("(5X,'NUMBER OF TIME STEPS  =',I8,/)");
    write_log(io::format(count, global::nt));
}

// DAY, the model day and the ramp value tanh(2 DAY / DRAMP) every half day
// from the start for a quarter longer than the ramp. The table ends where
// the day would no longer fit its column.
void write_ramp_table() {
    static const io::Format row("(15X,F8.2,6X,F8.2,2X,F15.7)");
    // The day columns are F8.2, and 99999.50 fills exactly eight characters; the next half day,
    // 100000.00, would need nine.
    constexpr double last_day_shown = 99999.5;
    double day = 0.0;
    // The test sits at the end so that even a ramp of a fraction of a day gets its row for day 0.
    do {
        // The ramp depends on the days since the start only; STATIM moves the model day in the
        // second column and not the ramp value.
        write_log(io::format(row, day, day + global::STATIM, std::tanh(2.0 * day / global::dramp)));
        day += 0.5;
    } while (1.25 * global::dramp > day && day <= last_day_shown);
}

// Builds the list of targets from NRAMP, reads them in one go, and then fills in the ramps that
// the line did not name. NRAMP 0 and 1 read one value; from 2 on the line holds NRAMP + 1 values,
// for example four for NRAMP = 3.
void read_ramp_durations(io::TextReader& in) {
    // These two are not ramps that fall back on DRAMP: when the line does not give them they stay
    // at zero, so they are cleared before the read.
    global::fluxsettlingtime = 0.0;
    global::dunrampmete = 0.0;
    if (global::NRAMP < 0 || global::NRAMP > 8) refuse_ramp_option();

    // The line holds as many durations as NRAMP asks for; every ramp it does
    // not name lasts DRAMP.
    std::vector<io::ListTarget> line = {&global::dramp};
    // NRAMP = 2 adds two values at once, which is why the line is one longer than NRAMP from here
    // on. The order of the insertions is the order of the values on the line and must not change.
    if (global::NRAMP >= 2) line.insert(line.end(), {&global::drampextflux, &global::fluxsettlingtime});
    if (global::NRAMP >= 3) line.emplace_back(&global::drampintflux);
    if (global::NRAMP >= 4) line.emplace_back(&global::drampelev);
    if (global::NRAMP >= 5) line.emplace_back(&global::dramptip);
    if (global::NRAMP >= 6) line.emplace_back(&global::drampmete);
    if (global::NRAMP >= 7) line.emplace_back(&global::drampwrad);
    if (global::NRAMP >= 8) line.emplace_back(&global::dunrampmete);
    io::read_list(in, line);
    // Runs parallel to the targets in the order they were added, so that a bad value is reported
    // under its own name. A new target needs its name at the same position.
    static const char* const names[] = {"DRAMP",    "DRAMPExtFlux", "FluxSettlingTime", "DRAMPIntFlux", "DRAMPElev",
                                        "DRAMPTip", "DRAMPMete",    "DRAMPWRad",        "DUnRampMete"};
    // Only as many names are used as there are targets. std::get would throw if a target of
    // another type than double were added to this list.
    for (std::size_t k = 0; k < line.size(); ++k) hyloma::require_finite(in, names[k], *std::get<double*>(line[k]));
    // The thresholds mirror the insertions above: a ramp is either read or copied from DRAMP. With
    // NRAMP = 4, drampextflux, drampintflux and drampelev come from the line, and dramptip,
    // drampmete and drampwrad take the value of DRAMP.
    if (global::NRAMP < 2) global::drampextflux = global::dramp;
    if (global::NRAMP < 3) global::drampintflux = global::dramp;
    if (global::NRAMP < 4) global::drampelev = global::dramp;
    if (global::NRAMP < 5) global::dramptip = global::dramp;
    if (global::NRAMP < 6) global::drampmete = global::dramp;
    if (global::NRAMP < 7) global::drampwrad = global::dramp;

    // The line has been read and the durations set even without a ramp, so the reader stands at
    // the next row; only the log output is skipped.
    if (global::NRAMP == 0) return;
    static const io::Format value("(/,5X,'VALUE FOR DRAMP USED IN RAMP EVALUATION =',F12.4,        5X,'DAYS',/)");
    static const io::Format heading("(11X,' DAYS OF SIMULATION',2X,' TIME  ',6X,'  RAMP VALUE'                       "
                                    "                                        ,/)");
    write_log(io::format(value, global::dramp));
    write_log(io::format(heading));
    // This return also keeps a zero DRAMP out of the table, where it would divide. A negative
    // duration takes the same path.
    if (global::dramp < 1.0e-6) {
        write_log(io::list_line("WARNING: DRAMP=", global::dramp, ". It will be rounded to zero."));
        write_log(io::list_line("All forcing and boundary conditions will be at full"));
        write_log(io::list_line("strength from the start of the simulation."));
        return;
    }
    write_ramp_table();
}

// --- Rows 27 to 29 ---------------------------------------------------------------

// The three weights of the continuity equation's time levels take their
// share of one level each; a sum away from one scales the wave equation's
// time derivative and the run goes on with it.
void warn_unless_weights_add_to_one() {
    const double sum = gwce::a00 + gwce::b00 + gwce::c00;
    // The tolerance absorbs the rounding of decimal weights, so 0.35, 0.30 and 0.35 pass. Weights
    // of 0.5, 0.5 and 0.5 give 1.5 and draw the warning.
    if (std::abs(sum - 1.0) <= 1.0e-9) return;
    global::allmessage(global::WARNING, "The time weighting factors A00 + B00 + C00 add up to " + io::value_text(sum) +
                                            " and not to 1: the run goes on with them, and the elevation terms of "
                                            "the wave equation carry this total weight in place of 1.");
}

void read_time_weights(io::TextReader& in) {
    io::read_values(in, gwce::a00, gwce::b00, gwce::c00);
    hyloma::require_finite(in, "A00", gwce::a00);
    hyloma::require_finite(in, "B00", gwce::b00);
    hyloma::require_finite(in, "C00", gwce::c00);
    static const io::Format heading("(//,5X,'TIME WEIGHTING FACTORS IN THE WAVE EQUATION :'/)");
    static const io::Format weights("(9X,'AT TIME LEVEL K+1 : ',F8.5,  /,9X,'AT TIME LEVEL K   : ',F8.5,  /,9X,'AT "
                                    "TIME LEVEL K-1 : ',F8.5,/)");
    write_log(io::format(heading));
    write_log(io::format(weights, gwce::a00, gwce::b00, gwce::c00));
    // Comes after the echo, so the log shows the three weights before any remark on their sum.
    warn_unless_weights_add_to_one();
}

// H0 divides in the finite amplitude terms and is the dry limit of wetting
// and drying: there it must be a positive depth.
void check_minimum_depth(const io::TextReader& in) {
    // Shared by both forms of the row. With NOLIFA = 0 any finite H0 is accepted, zero and
    // negative included.
    hyloma::require_finite(in, "H0", global::h0);
    if (global::NOLIFA >= 1 && !(global::h0 > 0.0)) {
        hyloma::refuse_value(in, "H0", global::h0,
                             "it must be positive with the finite amplitude terms or wetting and drying on (NOLIFA = " +
                                 std::to_string(global::NOLIFA) + ")");
    }
}

// NOLIFA decides the shape of the row: the value 2 brings four numbers, any other value H0 alone.
// In the short form NODEDRYMIN, NODEWETMIN and velmin keep what they held before.
void read_minimum_depth(io::TextReader& in) {
    if (global::NOLIFA != 2) {
        io::read_values(in, global::h0);
        check_minimum_depth(in);
        static const io::Format echo("(//,5X,'THE BATHYMETRIC DEPTH AT ALL NODES WILL BE ',               'INCREASED "
                                     "TO H0= ',F12.4,' IF NECESSARY'/)");
        write_log(io::format(echo, global::h0));
        return;
    }
    io::read_values(in, global::h0, global::NODEDRYMIN, global::NODEWETMIN, wetdry::velmin);
    check_minimum_depth(in);
    hyloma::require_finite(in, "VELMIN", wetdry::velmin);
    static const io::Format echo(
        "(//,5X,'DRYING WILL OCCUR WHEN THE WATER DEPTH < H0',          /,5X,'H0 = ',F10.6,          /,5X,'AND "
        "NODEREP > NODEWETMIN = ',I6,' TIME STEPS',          /,5X,'NODEREP = NUMBER OF TIME STEPS SINCE A NODE ',  "
        "             'CHANGED STATE (EITHER WETTED OR DRIED)',         //,5X,'WETTING WILL OCCUR WHEN THERE IS A "
        "FAVORABLE ',               'PRESSURE GRADIENT THAT',          /,5X,'WOULD DRIVE A STEADY VELOCITY TOWARDS "
        "A DRY NODE',          /,5X,'THAT IS GREATER THAN VELMIN = ',F10.5,          /,5X,'AND NODEREP > NODEDRYMIN "
        "= ',I6,' TIME STEPS',/)");
    // The arguments follow the order of the sentences in the format and not that of the row: the
    // drying rule quotes NODEWETMIN and the wetting rule quotes velmin and NODEDRYMIN. Swapping
    // the two counts would go unnoticed, since both print as I6.
    write_log(io::format(echo, global::h0, global::NODEWETMIN, wetdry::velmin, global::NODEDRYMIN));
}

// The geometry from the projection centre, and the tree over the element
// centres that the station search queries.
void set_up_mesh() {
    // Must come first, because the tree is built from the element centres in bcxy.
    mesh::initializeMesh();
    // A search cannot return more centres than there are elements. With srchdp = 1000 and 300
    // elements the depth becomes 300, and the result array below is sized by it, so the cap has to
    // precede the allocation.
    if (mesh::NE < global::srchdp) global::srchdp = mesh::NE;
    // The tree is built over NE points of two coordinates each, stored one after the other in
    // bcxy.
    global::tree = kdtree2_module::kdtree2_create(mesh::bcxy.data(), 2, mesh::NE, std::nullopt, true, true);
    hyloma::allocate(global::kdresults, "kdresults", global::srchdp, kdtree2_module::Kdtree2_result{});
}

// Reading this row triggers the mesh set-up, so the steps that use nodal latitudes or projected
// coordinates, echo_mesh and read_coriolis, have to run after it.
void read_projection_centre(io::TextReader& in) {
    io::read_values(in, mesh::slam0, mesh::sfea0);
    hyloma::require_finite(in, "SLAM0", mesh::slam0);
    hyloma::require_finite(in, "SFEA0", mesh::sfea0);
    static const io::Format heading("(//,1X,'GRID INFORMATION',//)");
    write_separator();
    write_log(io::format(heading));
    set_up_mesh();
}

// --- The start fields of "fort.11" and "fort.10" -----------------------------------

// Opens an initial-condition file of the input directory on its unit; a
// missing file ends the run.
io::TextReader& open_start_field_file(int unit, const std::string& file) {
    const std::string path = global::path_in(sizes::INPUTDIR, file);
    int status = 0;
    global::openFileForRead(unit, path, status);
    if (status != 0) {
        global::allmessage(global::ERROR,
                           "The initial condition file " + path + " that this run needs cannot be read.");
        hyloma_mod::HYLOMA_Terminate();
    }
    return io::units::reader(unit);
}

// Skips the two heading lines and checks the node count of the third.
void check_start_field_count(io::TextReader& in, const std::string& mismatch_text) {
    io::read_text(in, 0);
    io::read_text(in, 0);
    int count = 0;
    io::read_values(in, count);
    if (count == mesh::NP) return;
    hyloma::write_screen_then_log(mismatch_text);
    hyloma_mod::HYLOMA_Terminate();
}

// One line per node: the node number, then one value for each array. The
// number must name a node of the mesh.
void read_start_field_lines(io::TextReader& in, const std::vector<hyloma::Array1<double>*>& fields) {
    for (hyloma::Array1<double>* field : fields) field->fill(0.0);
    // One slot per field, reused for every line. The targets point into this vector, so it must
    // not change size inside the loop.
    std::vector<double> values(fields.size(), 0.0);
    for (int line = 1; line <= mesh::NP; ++line) {
        int node = 0;
        std::vector<io::ListTarget> targets = {&node};
        for (double& v : values) targets.emplace_back(&v);
        io::read_list(in, targets);
        // Has to precede the assignment below, which uses the number as an index into every field.
        mesh::require_node_number(in, node);
        for (std::size_t k = 0; k < fields.size(); ++k) (*fields[k])(node) = values[k];
    }
}

// The size of IDEN picks the arrays and thereby the number of values per line; its sign plays no
// part here. With IDEN = -2 a line "17 35.0" stores 35.0 in dasalt(17).
void read_density_start_fields() {
    constexpr int unit = 11;
    io::TextReader& in = open_start_field_file(unit, "fort.11");
    static const io::Format mismatch("(////,' !!!!!!!!!!  WARNING - FATAL ERROR !!!!!!!!!',               //,' THE "
                                     "NUMBER OF NODES IN THE BAROCLINIC',                  ' INITIAL CONDITION FILE "
                                     "(UNIT 11) ',                /,' MUST EQUAL THE NUMBER OF NODES (NP) IN ',      "
                                     "            'THE HYLOMA GRID FILE (UNIT 14)'               //,' !!!!! "
                                     "EXECUTION WILL NOW BE TERMINATED !!!!!')");
    check_start_field_count(in, io::format(mismatch));
    switch (std::abs(global::IDEN)) {
    case 1: read_start_field_lines(in, {&global::dasigt}); break;
    case 2: read_start_field_lines(in, {&global::dasalt}); break;
    case 3: read_start_field_lines(in, {&global::datemp}); break;
    // Takes every other IDEN and expects two values after the node number, datemp first and dasalt
    // second. The order of this list is the order of the columns.
    default: read_start_field_lines(in, {&global::datemp, &global::dasalt}); break;
    }
    io::units::close(unit);
}

// Follows the same path as the density fields, with a single value per node that goes to daconc.
void read_scalar_start_field() {
    constexpr int unit = 10;
    io::TextReader& in = open_start_field_file(unit, "fort.10");
    static const io::Format mismatch("(////,' !!!!!!!!!!  WARNING - FATAL ERROR !!!!!!!!!',               //,' THE "
                                     "NUMBER OF NODES IN THE SCALAR ',                  ' INITIAL CONDITION FILE "
                                     "(UNIT 10) ',                /,' MUST EQUAL THE NUMBER OF NODES (NP) IN ',      "
                                     "            'THE HYLOMA GRID FILE (UNIT 14)'               //,' !!!!! "
                                     "EXECUTION WILL NOW BE TERMINATED !!!!!')");
    check_start_field_count(in, io::format(mismatch));
    read_start_field_lines(in, {&global::daconc});
    io::units::close(unit);
}

// --- Row 30 and the mesh echo --------------------------------------------------------

// The bottom friction line's values; a negative coefficient would push the
// flow on rather than hold it back.
void check_friction_coefficients(const io::TextReader& in) {
    using namespace nodalattributes;
    // Only the values that read_bottom_friction has just read for this nolibf are checked; the
    // others may hold anything from before. The two functions must keep the same three cases.
    if (nolibf == 0) {
        hyloma::require_finite(in, "TAU", TAU);
        if (TAU < 0.0) hyloma::refuse_value(in, "TAU", TAU, "a friction coefficient must not be negative");
        return;
    }
    hyloma::require_finite(in, "CF", cf);
    if (cf < 0.0) hyloma::refuse_value(in, "CF", cf, "a friction coefficient must not be negative");
    // With nolibf = 1 the row ends after CF, so the three hybrid parameters are not looked at.
    if (nolibf == 1) return;
    hyloma::require_finite(in, "HBREAK", hbreak);
    hyloma::require_finite(in, "FTHETA", ftheta);
    hyloma::require_finite(in, "FGAMMA", fgamma);
}

// The row has one value for nolibf 0 (TAU), one for nolibf 1 (cf) and four for any other setting.
// The checks run before the echo, and the comparison with TAU0 comes last.
void read_bottom_friction(io::TextReader& in) {
    using namespace nodalattributes;
    if (nolibf == 0) io::read_values(in, TAU);
    else if (nolibf == 1) io::read_values(in, cf);
    else io::read_values(in, cf, hbreak, ftheta, fgamma);
    check_friction_coefficients(in);

    static const io::Format heading("(//,' BOTTOM FRICTION INFORMATION',//)");
    static const io::Format linear("(5X,'LINEAR BOTTOM FRICTION TAU =',F12.8,5X,'1/sec'/)");
    static const io::Format quadratic("(5X,'NONLINEAR FRICTION COEFFICIENT CF =',F12.8,/)");
    static const io::Format hybrid("(5X,'HYBRID FRICTION RELATIONSHIP PARAMTERS, CFMIN =',        F12.8,'  HBREAK = "
                                   "',F8.2,        /,5X,'FTHETA = ',F8.2,'  FGAMMA = ',F10.4,//)");
    write_log(io::format(heading));
    if (nolibf == 0) write_log(io::format(linear, TAU));
    else if (nolibf == 1) write_log(io::format(quadratic, cf));
    else write_log(io::format(hybrid, cf, hbreak, ftheta, fgamma));

    static const io::Format differs("(////,1X,'!!!!!!!!!!  WARNING - NONFATAL ',           'INPUT ERROR  !!!!!!!!!',"
                                    "           //,1X,'TYPICALLY YOUR INPUT VALUE FOR ',           'TAU0 SHOULD BE SET "
                                    "EQUAL TO TAU')");
    // Compares with the Tau0 that read_weighting_factor stored, for exact equality and in the
    // linear case only. A negative Tau0, such as the -5 that brings its own limits, draws this
    // notice with any accepted TAU, since TAU cannot be negative. The run goes on.
    if (nolibf == 0 && TAU != Tau0) hyloma::write_screen_then_log(io::format(differs));
}

// Only reports and changes nothing. It needs the geometry of set_up_mesh for the projected
// coordinates and the angles in radians.
void echo_mesh() {
    static const io::Format identification("(/,5X,'GRID IDENTIFICATION : ',A80,/)");
    static const io::Format nodes("(5X,'TOTAL NUMBER OF NODES =',I8,/)");
    static const io::Format elements("(5X,'TOTAL NUMBER OF ELEMENTS =',I8,/)");
    write_log(io::format(identification, mesh::agrid));
    write_log(io::format(nodes, mesh::NP));
    write_log(io::format(elements, mesh::NE));
    if (mesh::ICS == 2) {
        static const io::Format centre("(5X,'LONGITUDE ABOUT WHICH CPP PROJECTION IS CENTERED',     '  SLAM0 = ',F9.4,"
                                       "' DEGREES',     /,5X,'LATITUDE  ABOUT WHICH CPP PROJECTION IS CENTERED',     "
                                       "'  SFEA0 = ',F9.4,' DEGREES',/)");
        // The angles are turned back into degrees for the reader of the log; 0.5 radian, for
        // example, prints as 28.6479.
        write_log(io::format(centre, mesh::slam0 * rad2deg, mesh::sfea0 * rad2deg));
    }

    // NABOUT of zero or below asks for the full tables; a positive value replaces both by a
    // pointer to the grid file.
    if (global::NABOUT <= 0) {
        static const io::Format heading("(/,1X,'NODAL COORDINATES AND BATHYMETRY :')");
        write_log(io::format(heading));
        // The rows are gathered in one string and written in a single call. Each row brings its
        // own line end, as io::units::write is handed the finished text and not one line at a
        // time.
        std::string table;
        // ICS = 1 prints the plane coordinates alone. Any other value prints the angles in degrees
        // with the projected coordinates beside them.
        if (mesh::ICS == 1) {
            static const io::Format columns("(/,10X,'NODE NO.',10X,'X',20X,'Y',15X,'DP',/)");
            static const io::Format node("(5X,I6,2(2X,F20.2),2X,F12.2)");
            write_log(io::format(columns));
            for (int n = 1; n <= mesh::NP; ++n) {
                io::format_append(table, node, n, mesh::X(n), mesh::Y(n), mesh::DP(n));
                table += '\n';
            }
        } else {
            static const io::Format columns("(/,1X,'   NODE ',2X,'LAMBDA(DEG)',5X,'FEA(DEG)',11X,           'XCP',14X,"
                                            "'YCP',11X,'DP',/)");
            static const io::Format node("(1X,i0,2(1X,F14.8),2(1X,F15.1),1X,F10.2)");
            write_log(io::format(columns));
            for (int n = 1; n <= mesh::NP; ++n) {
                io::format_append(table, node, n, mesh::slam(n) * rad2deg, mesh::sfea(n) * rad2deg, mesh::X(n),
                                  mesh::Y(n), mesh::DP(n));
                table += '\n';
            }
        }
        io::units::write(log_unit, table);
    } else {
        static const io::Format elsewhere("(/,5X,'NODAL COORDINATES AND BATHYMETRY',        ' INFORMATION IS "
                                          "AVAILABLE IN THE',        /,6X,'UNIT 14 INPUT FILE')");
        write_log(io::format(elsewhere));
    }

    // The same choice for the connectivity: one row per element with its three node numbers.
    if (global::NABOUT <= 0) {
        static const io::Format heading("(//,5X,'GLOBAL NODE NUMBERS FOR EACH ELEMENT :')");
        static const io::Format columns("(/,9X,'ELEMENT',8X,'N1',9X,'N2',10X,'N3',/)");
        static const io::Format element("(8X,4(I7,4X))");
        write_log(io::format(heading));
        write_log(io::format(columns));
        std::string table;
        for (int e = 1; e <= mesh::NE; ++e) {
            io::format_append(table, element, e, mesh::nm(e, 1), mesh::nm(e, 2), mesh::nm(e, 3));
            table += '\n';
        }
        io::units::write(log_unit, table);
    } else {
        static const io::Format elsewhere("(/,5X,'THE GLOBAL CONNECTIVITY TABLE',        ' INFORMATION IS AVAILABLE "
                                          "IN THE',        /,6X,'UNIT 14 INPUT FILE')");
        write_log(io::format(elsewhere));
    }
}

// --- Rows 31 and 32 -------------------------------------------------------------------

void read_lateral_viscosity(io::TextReader& in) {
    using nodalattributes::eslc;
    using nodalattributes::eslm;
    // With IM = 10 the row holds a second coefficient, eslc. This branch returns before the sign
    // test below, so a negative eslm does not select the Smagorinsky form here.
    if (global::IM == 10) {
        io::read_values(in, eslm, eslc);
        hyloma::require_finite(in, "ESLM", eslm);
        hyloma::require_finite(in, "ESLC", eslc);
        static const io::Format echo("(5X,'EVM, EDDY VISCOSITY COEFFICIENT =',E15.8,/,         5X,'EVC, EDDY "
                                     "DIFFUSIVITY COEFFICIENT =',E15.8,//)");
        write_log(io::format(echo, eslm, eslc));
        return;
    }
    io::read_values(in, eslm);
    hyloma::require_finite(in, "ESLM", eslm);
    // The sign is a switch, as with DTDP. Zero and positive values are a constant coefficient;
    // -0.05 sets csmag_eh and leaves eslm at 0.05.
    if (eslm >= 0.0) {
        static const io::Format constant("(5X,'Constant lateral stress coefficient =',E15.8,//)");
        write_log(io::format(constant, eslm));
        return;
    }
    eslm = std::abs(eslm);
    global::csmag_eh = true;
    static const io::Format smagorinsky("(5X,'Smagorinski lateral stress coefficient with ',              'constant "
                                        "=',E15.8,//)");
    write_log(io::format(smagorinsky, eslm));
    // The conflict exists only for the Smagorinsky form, so a constant coefficient has already
    // returned. The coefficient is echoed first and stays in the log above the report.
    if (!global::CGWCE_LS_KGQ) return;

    // This report closes before its explanation and ends with a plain stop.
    static const io::Format separator("(/,1X,79('_'))");
    static const io::Format terminated("(/,1X,'!!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!',//)");
    static const io::Format conflict("(5X,'The Smagorinski lateral stress coefficient is ',                'not "
                                     "compatible with the',//             5X,'Momentum Eqn formulations or with the ',"
                                     "                'Kolar & Gray GWCE lateral stress formulation',//)");
    hyloma::write_screen_then_log(io::format(separator));
    hyloma::write_input_error_head(io::format(terminated), io::format(conflict));
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

// The CORI row is read and must be finite whatever NCOR says, which keeps the reader in step with
// the file. The value is used only for NCOR = 0, where every node gets it.
void read_coriolis(io::TextReader& in) {
    static const io::Format heading("(//,1X,'CORIOLIS INFORMATION ',//)");
    write_separator();
    write_log(io::format(heading));
    io::read_values(in, global::cori);
    hyloma::require_finite(in, "CORI", global::cori);
    if (global::NCOR == 0) {
        for (int n = 1; n <= mesh::NP; ++n) global::corif(n) = global::cori;
        static const io::Format constant("(5X,'CONSTANT CORIOLIS COEFFICIENT =',E15.8,5X,'1/SEC',/)");
        write_log(io::format(constant, global::cori));
        return;
    }
    // Needs sfea in radians, hence the mesh set-up beforehand. At 30 degrees north the sine is 0.5
    // and the result 7.29212e-5 per second; at the equator it is zero and southern latitudes give
    // negative values.
    for (int n = 1; n <= mesh::NP; ++n) global::corif(n) = 0.0001458424 * std::sin(mesh::sfea(n));
    static const io::Format variable("(/,5X,'LATITUDES ARE USED TO COMPUTE VARIABLE CORIOLIS',        /,7X,'AND ARE "
                                     "BASED ON INPUT NODAL COORDINATES',/)");
    write_log(io::format(variable));
    // Only the value 1 suppresses this table, whereas echo_mesh drops its tables for any positive
    // NABOUT.
    if (global::NABOUT == 1) return;
    static const io::Format columns("(/,10X,' NODE ',5X,'NODAL CORIOLIS CORIF',/)");
    static const io::Format node("(7X,I6,10X,E16.9)");
    write_log(io::format(columns));
    std::string table;
    for (int n = 1; n <= mesh::NP; ++n) {
        io::format_append(table, node, n, global::corif(n));
        table += '\n';
    }
    io::units::write(log_unit, table);
}

}  // namespace

namespace read_input_steps {

// The reader only moves forward, so the calls must stay in the order of the rows. The results are
// left in globals; read_run_length_and_physics depends on NRAMP, dtdp, STATIM and Tau0 from here.
void read_time_stepping(io::TextReader& in) {
    read_ramp_option(in);
    read_gravity(in);
    read_weighting_factor(in);
    read_time_step(in);
    read_start_and_reference_times(in);
}

// Both files may be read in one run, and neither in a run that is not 2DDI. They have their own
// units, so the control file's reader keeps its place between the projection centre and the bottom
// friction. The separator is written in every case.
void read_start_fields() {
    if (global::C2DDI && global::CBaroclinic) read_density_start_fields();
    if (global::C2DDI && global::C2D_PTrans) read_scalar_start_field();
    write_separator();
}

// Besides following the rows, the order meets needs between the steps: the projection centre sets
// up the mesh before it is echoed and before the Coriolis values use its latitudes. The start
// fields and the echo consume no row of the control file; their place fixes where their output
// appears in the log.
void read_run_length_and_physics(io::TextReader& in) {
    read_run_length(in);
    read_ramp_durations(in);
    read_time_weights(in);
    read_minimum_depth(in);
    read_projection_centre(in);
    read_start_fields();
    read_bottom_friction(in);
    echo_mesh();
    read_lateral_viscosity(in);
    read_coriolis(in);
}

}  // namespace read_input_steps
