// The 3D section of the run control file, line by line: each line read,
// checked and echoed to the log in the order of the file; see
// read_input_3d.hpp.
//
// The IGC/NFEN line and the theta line report their own read failures;
// every other line fails as any plain read of the run control file does.
#include "read_input/read_input_3d.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "global/input_files.hpp"
#include "global/output.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/list_output.hpp"
#include "io/text_reader.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "read_input/sponge.hpp"
#include "read_input/stations.hpp"
#include "read_input/steps.hpp"
#include "runtime/stop.hpp"
#include "sizes/sizes.hpp"
#include "vertical/fegrids.hpp"

namespace {

constexpr int log_unit = 16;
// This has to stay the unit on which read_input opens fort.15, because read_input_3D opens nothing
// itself and goes on reading through the reader attached to this number.
constexpr int control_unit = 15;
// The length of an output group's name as checkAndFillIOParameters takes it.
constexpr std::size_t group_name_length = 80;

void write_log(const std::string& text) { io::units::write_line(log_unit, text); }

// The format is a function-local static, so it is built at the first call and then returned by
// reference; read_bottom_slip prints it ahead of its own rule because it does not go through
// refuse_3d_entry.
const io::Format& invalid_entry_frame() {
    static const io::Format frame("(//,2X,'***** INVALID ENTRY IN THE 3D INPUT SECTION OF ',     ' FILE (UNIT 15) "
                                  "****',/,'****** RUN TERMINATED ******')");
    return frame;
}

// A line read with its own report of the end of the file or of a value that
// cannot be read: the ERROR lines of the log, the file, line and value on
// the error stream, and the stop with the status of a read error.
template <class... T>
void read_guarded(io::TextReader& in, T&... values) {
    // The variant that returns a status is used here so that this function, and not the plain
    // reader, decides what is reported. On success nothing is logged and the values are already in
    // the caller's variables.
    const io::ReadResult r = io::try_read_values(in, values...);
    if (r.status == io::read_ok) return;
    // The end of the file gets this extra line and then falls through to the general messages
    // below, so both kinds of failure end in the same stop.
    if (r.status == io::read_end_of_file) global::allmessage(global::ERROR, "Unexpectedly reached end-of-file.");
    global::allmessage(global::ERROR, "I/O error during file access.");
    global::allmessage(global::ERROR,
                       "Check the fort.16 file for more information. Also, reducing the value of NABOUT to 0 will "
                       "maximize the information written to the fort.16 file, which may aid in troubleshooting "
                       "this issue.");
    // The number is shown only for a positive status.
    if (r.status > 0) {
        static const io::Format flag("(A,I3,A)");
        global::allmessage(global::ERROR, io::format(flag, "The value of the i/o error flag was ", r.status, "."));
    }
    io::units::write_line(io::units::error_unit, io::read_error_text(in.name(), r));
    // The error stream is flushed before the terminate call so that the file, line and value are
    // out by the time the run ends.
    io::units::flush(io::units::error_unit);
    hyloma_mod::HYLOMA_Terminate(hyloma::exit_io);
}

// The framed refusal with the rule's own line, formatted.
[[noreturn]] void refuse(const io::Format& rule) { global_3dvs::refuse_3d_entry(io::format(rule)); }

// An ERROR and the common fatal exit.
[[noreturn]] void stop_with(const std::string& text) {
    global::allmessage(global::ERROR, text);
    hyloma_mod::HYLOMA_Terminate();
}

// --- IDEN, the bottom and surface, the time weights ----------------

void read_density_option(io::TextReader& in) {
    // The value goes into a local first, because the section repeats an IDEN that global::IDEN
    // already holds. The two must agree, and the global one is never overwritten from here.
    std::int32_t iden = 0;
    io::read_values(in, iden);
    if (iden != global::IDEN) stop_with("Both IDEN values must be the same.");
    // Only a positive IDEN switches the transport on: 4 gives 1, while -4 and 0 give 0.
    // read_input_3D tests this flag at its end to decide whether the transport lines are read, so
    // a change here also changes which lines the file must contain.
    global_3dvs::c3d_btrans = iden > 0 ? 1 : 0;
}

// The slip code and KP are echoed before the code is checked, so a refused value such as ISlip = 4
// can still be found in the log above the refusal.
void read_bottom_slip(io::TextReader& in) {
    using global_3dvs::ISlip;
    io::read_values(in, ISlip, global_3dvs::KP);
    hyloma::require_finite(in, "KP", global_3dvs::KP);
    static const io::Format echo("(/,5X,'ISlip = ',I3,' KP = ',E12.5)");
    write_log(io::format(echo, ISlip, global_3dvs::KP));
    if (ISlip >= 0 && ISlip <= 3) return;
    // This refusal stops without the terminate routine's message.
    static const io::Format rule("(/,2X,'    The Bottom Slip Code Must = 0,1,2,OR 3')");
    hyloma::write_screen_then_log(io::format(invalid_entry_frame()));
    hyloma::write_screen_then_log(io::format(rule));
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

// No sign check is made here, since zero roughness is refused only for some eddy viscosity codes.
// read_eddy_viscosity makes that test later from the Z0S and Z0B stored here, so this line has to
// be read first.
void read_roughness(io::TextReader& in) {
    io::read_values(in, global_3dvs::Z0S, global_3dvs::Z0B);
    hyloma::require_finite(in, {{"Z0S", global_3dvs::Z0S}, {"Z0B", global_3dvs::Z0B}});
    static const io::Format echo("(/,5X,'Z0S = ',E12.5,' Z0B = ',E12.5)");
    write_log(io::format(echo, global_3dvs::Z0S, global_3dvs::Z0B));
}

// Each weight splits the time step delt into two parts that add up to delt again, one multiplied
// by the weight and the other by one minus the weight. The products are formed once here, so delt
// must already be set, and a later change of delt or of a weight would leave them out of date.
void read_time_weights(io::TextReader& in) {
    using namespace global_3dvs;
    io::read_values(in, Alp1, Alp2, Alp3);
    hyloma::require_finite(in, {{"Alp1", Alp1}, {"Alp2", Alp2}, {"Alp3", Alp3}});
    static const io::Format echo("(/,5X,'3D TIME STEPPING COEFFS Alp1 = ',E9.2,' Alp2 = ',     E9.2,' Alp3 = ',"
                                 "E9.2)");
    write_log(io::format(echo, Alp1, Alp2, Alp3));
    // The first pair is purely imaginary, the other two pairs are real. With delt = 10 and Alp1 =
    // 0.4, idtalp1 is 4i and idt1malp1 is 6i.
    idtalp1 = Complex(0.0, delt * Alp1);
    idt1malp1 = Complex(0.0, delt * (1.0 - Alp1));
    dtalp2 = delt * Alp2;
    dt1malp2 = delt * (1.0 - Alp2);
    dtalp3 = delt * Alp3;
    dt1malp3 = delt * (1.0 - Alp3);
}

// --- The vertical grid -------------------------------------------------

void read_grid_size(io::TextReader& in) {
    using global_3dvs::igc;
    using global_3dvs::NFEN;
    read_guarded(in, igc, NFEN);
    static const io::Format echo("(/,5X,'Vertical grid code IGC = ',I3,            '  Number of vertical nodes "
                                 "(NFEN) = ',I5)");
    write_log(io::format(echo, igc, NFEN));
    // Code 0 means that the levels are read from the file, and 1 to 6 are handed to fegrids.
    // Refusing everything else here lets set_up_grid branch on zero alone.
    if (igc < 0 || igc > 6) {
        static const io::Format rule("(/,2X,'    IGC MUST BE 0, 1, 2, 3, 4, 5, 6')");
        refuse(rule);
    }
    if (NFEN <= 0) {
        static const io::Format rule("(/,2X,'    NFEN MUST BE > 0')");
        refuse(rule);
    }
    // One level is no grid to solve on, whatever the grid code.
    global_3dvs::require_two_levels(NFEN);
    // The baroclinic gradient integrates and interpolates over four levels.
    if (global::CBaroclinic && NFEN < 4) {
        // The same NFEN can pass or fail depending on the run: 3 levels are accepted when
        // CBaroclinic is false and refused here when it is true.
        static const io::Format rule("(/,2X,'    NFEN MUST BE > 3 IN A BAROCLINIC RUN')");
        refuse(rule);
    }
    // The size is recorded and the arrays are allocated only after every check on NFEN, so a
    // refused number never becomes an array size. The loops over 1 to NFEN in set_up_grid and
    // read_eddy_viscosity come after this point.
    sizes::mnfen = NFEN;
    global_3dvs::alloc_3dvs(boundaries::neta, boundaries::NVEL);
}

// Grid code 0: the levels from the bottom up, with exact end values.
void read_grid_levels(io::TextReader& in) {
    using global_3dvs::NFEN;
    using global_3dvs::sigma;
    // Levels are numbered from 1 at the bottom to NFEN at the top, one read call for each. There
    // is no separate finiteness check, because the three tests below already turn away a value
    // that is not a number.
    for (int k = 1; k <= NFEN; ++k) io::read_values(in, sigma(k));
    static const io::Format reading("(' Error reading in the vertical finite element grid')");
    const std::string error_reading = io::format(reading);
    // The comparison is exact on purpose of the rule that the bottom is -1: an entry of -0.9999 is
    // refused, not rounded. A value that is not a number also compares unequal and is refused.
    if (sigma(1) != -1.0) {
        static const io::Format first("(' The first point in the finite element grid ',           'must = b (-1) "
                                      ": run terminated'/)");
        global_3dvs::refuse_3d_entry(error_reading + "\n" + io::format(first));
    }
    if (sigma(NFEN) != 1.0) {
        static const io::Format last("(' The last point in the finite element grid ',           'must = a (1) : "
                                     "run terminated'/)");
        global_3dvs::refuse_3d_entry(error_reading + "\n" + io::format(last));
    }
    // A level at or below the one under it leaves an element of no height,
    // which the vertical solution would divide by.
    for (int k = 2; k <= NFEN; ++k) {
        // The test is strict and phrased as the condition to go on, so equal levels and values
        // that are not numbers both reach the refusal. With levels -1, -0.5, -0.5, 1 the loop
        // passes k = 2 and stops at k = 3, naming level 3 against level 2.
        if (sigma(k) > sigma(k - 1)) continue;
        global_3dvs::refuse_3d_entry(error_reading + "\n Level " + std::to_string(k) + " of the finite element grid (" +
                                     io::value_text(sigma(k)) + ") must lie above level " + std::to_string(k - 1) +
                                     " (" + io::value_text(sigma(k - 1)) + ") : run terminated\n");
    }
}

// Both ways of making the grid meet in the same echo, which prints sigma level by level, so the
// log shows the grid in use whether it was read or generated.
void set_up_grid(io::TextReader& in) {
    using global_3dvs::NFEN;
    if (global_3dvs::igc == 0) {
        read_grid_levels(in);
    } else {
        // The mean depth, summed in node order.
        double sum = 0.0;
        // This needs the mesh to have been read already, with at least one node, since the sum is
        // divided by NP. It is a plain average over nodes and not weighted by element area: depths
        // of 2, 4 and 12 give 6.
        for (int i = 1; i <= mesh::NP; ++i) sum += mesh::DP(i);
        global_3dvs::fegrids(global_3dvs::igc, sum / mesh::NP);
    }
    static const io::Format title("(//,5X,'Vertical Grid Information')");
    static const io::Format columns("(/,5X,'V. Node #',5X,'V. Position',/)");
    write_log(io::format(title));
    write_log(io::format(columns));
    for (int k = 1; k <= NFEN; ++k) write_log(io::list_line(k, global_3dvs::sigma(k)));
}

// --- The eddy viscosity -------------------------------------------------

bool turbulence_closure() { return global_3dvs::IEVC == 50 || global_3dvs::IEVC == 51; }

// IEVC decides how many lines follow in the file. Codes 50 and 51 take one more line with theta1
// and theta2, code 0 takes NFEN viscosity values, and the other accepted codes take nothing more.
// A code handled differently here would shift every later read of the section.
void read_eddy_viscosity(io::TextReader& in) {
    using namespace global_3dvs;
    io::read_values(in, IEVC, EVMin, EVCon);
    hyloma::require_finite(in, {{"EVMin", EVMin}, {"EVCon", EVCon}});
    static const io::Format echo("(/,5X,'IEVC = ',I3,2X,'EVMin = ',E15.8,2X,'EVCon = ',E15.8)");
    write_log(io::format(echo, IEVC, EVMin, EVCon));
    // The accepted codes are listed one by one because they have gaps: 11 is valid while 12 is
    // refused. A new code has to be added both to these cases and to the text of the rule.
    switch (IEVC) {
    case 0: case 1: case 10: case 11: case 20: case 21: case 22: case 23: case 30: case 31: case 32: case 33:
    case 40: case 41: case 42: case 43: case 50: case 51:
        break;
    default: {
        static const io::Format rule("(/,2X,'    IEVC MUST BE 0,1,10,11,20,21,22,23,',        "
                                     "'30,31,32,33,40,41,42,43,50,51')");
        refuse(rule);
    }
    }
    // The turbulence closure takes logarithms of both roughness lengths.
    if (turbulence_closure() && !(Z0B > 0.0 && Z0S > 0.0)) {
        // Zero is refused as well as a negative length. Z0B = 0 with Z0S = 0.01 stops here under
        // IEVC = 50 but passes under IEVC = 1. The values come from read_roughness, which must
        // have run before.
        static const io::Format rule("(/,2X,'    Z0B AND Z0S MUST BE > 0 WITH IEVC = 50 OR 51 (Z0S = ',E12.5,"
                                     "', Z0B = ',E12.5,')')");
        global_3dvs::refuse_3d_entry(io::format(rule, Z0S, Z0B));
    }
    if (turbulence_closure()) {
        // This line exists in the file only for the two closure codes. It uses the guarded read,
        // so a file that lacks it at its end gives the longer report.
        read_guarded(in, theta1, theta2);
        hyloma::require_finite(in, {{"theta1", theta1}, {"theta2", theta2}});
        static const io::Format thetas("(\"theta1=\",E15.8,\" theta2=\",E15.8,\".\")");
        global::logmessage(global::ECHO, io::format(thetas, theta1, theta2));
    }
    if (IEVC == 0) {
        // The values run in the same order as sigma, from level 1 at the bottom to NFEN at the
        // top, and NFEN must therefore be final by now. Each is checked as it is read, so the run
        // stops at the first one that is not finite.
        for (int k = 1; k <= NFEN; ++k) {
            io::read_values(in, evtot(k));
            hyloma::require_finite(in, "EVTOT", evtot(k));
        }
        write_log(io::list_line(" Vertical E.V. read in from UNIT 15"));
    }
}

// --- The six output groups ------------------------------------------------------

// The timing of one 3D output series and, for a station series, its group.
struct OutputGroup {
    // The name is given unpadded; read_output_group brings it to the fixed length. The members
    // after it are references to the shared variables of the series, so filling a group writes
    // straight into the run's state and nothing has to be copied back.
    const char* name;
    // Zero means that the series is not written. Its timing line is still read, but no timing
    // message is logged.
    std::int32_t& specifier;
    double& start;
    double& end;
    std::int32_t& interval;
    std::int32_t& first_step;
    std::int32_t& last_step;
    std::int32_t& data_sets;
    std::int32_t& spool_counter;
    std::int32_t& record_counter;
};

// Everything that read_station_group needs to read one set of stations, gathered so that density,
// velocity and turbulence share one routine. The groups are built by position in read_outputs, and
// many neighbouring members have the same type, so two exchanged entries would still compile and
// would put coordinates or weights into the wrong arrays.
struct StationGroup {
    std::int32_t& count;
    // The size used for the arrays, kept apart from count because it is at least 1 even when there
    // are no stations.
    std::int32_t& allocation;
    // The routine takes no arguments, so the size has to be in allocation before it is called.
    void (*allocate)();
    const io::Format& count_echo;
    hyloma::Array1<std::string>& names;
    hyloma::Array1<std::int32_t>& elements;
    hyloma::Array1<double>& x;
    hyloma::Array1<double>& y;
    hyloma::Array1<double>& lon;
    hyloma::Array1<double>& lat;
    hyloma::Array1<double>& w1;
    hyloma::Array1<double>& w2;
    hyloma::Array1<double>& w3;
    const char* label;
    const char* kind;  // "3D DENSITY", ... for the reports of the count
};

// One line gives the specifier, the start and end in days and the interval in time steps. These go
// through checkAndFillIOParameters together with the start time statim, and the timing is then
// logged for a series that is switched on.
void read_output_group(io::TextReader& in, const OutputGroup& g, double statim, bool trimmed_in_timing) {
    io::read_values(in, g.specifier, g.start, g.end, g.interval);
    hyloma::require_finite(in, {{"start day", g.start}, {"end day", g.end}});
    std::string name(g.name);
    // The name is padded with blanks to 80 characters. That padding also shows in the timing
    // message unless trimmed_in_timing is set, which only the density station series does.
    name.resize(group_name_length, ' ');
    checkAndFillIOParameters(g.specifier, name, statim, g.interval, g.start, g.end, g.first_step, g.last_step,
                             g.data_sets, g.spool_counter, g.record_counter);
    // The return comes after the parameter check, so that check also runs for a series that is
    // switched off.
    if (g.specifier == 0) return;
    static const io::Format timing("(5X,A,' data output will start',I9,              ' timesteps after day = ',"
                                   "F9.3,         9X,'This = ',F9.3,' days = ',I9,' timesteps relative',           "
                                   "   ' to the simulation Start Time.',         9X,'Output will stop ',F9.3,' days "
                                   "= ',I9,' timesteps',             ' relative to the simulation Start Time.',    "
                                   "     9X,'Data will be written every ',I7,              ' time steps at total of "
                                   "',I7,' times.')");
    const std::string_view shown = trimmed_in_timing ? global::trim_trailing_blanks(name) : std::string_view(name);
    // The first output falls one interval after the start, so both the day and the step in the
    // message have the interval added. With a start day of 1, an interval of 1800 steps and dtdp =
    // 2, the added time is 3600 / 86400, about 0.042, and the message shows day 1.042.
    global::logmessage(global::INFO,
                       io::format(timing, shown, g.interval, g.start, g.start + g.interval * global::dtdp / 86400.0,
                                  g.interval + g.first_step, g.end, g.last_step, g.interval, g.data_sets));
}

void read_station_group(io::TextReader& in, const StationGroup& s, std::int32_t specifier) {
    // The count and the station lines are read even when the specifier is 0, because they stand in
    // the file either way. Skipping them would leave the reader on a station line when the next
    // group is due. Only the echo of the count depends on the specifier.
    io::read_values(in, s.count);
    if (specifier != 0) write_log(io::format(s.count_echo, s.count));
    if (s.count < 0) {
        global_3dvs::refuse_3d_entry("\n      THE NUMBER OF " + std::string(s.kind) + " STATIONS MUST NOT BE NEGATIVE (" +
                                     std::to_string(s.count) + ")");
    }
    // The station lines must be there before the group is sized by them.
    io::require_lines(in, s.count, "the number of " + std::string(s.kind) + " stations");
    // With no stations the arrays still get one element; with 5 stations they get 5. The loop over
    // stations must use count, not this size.
    s.allocation = s.count > 0 ? s.count : 1;
    s.allocate();
    if (s.count > 0) {
        readStations(s.names, s.count, s.elements, s.x, s.y, s.lon, s.lat, s.w1, s.w2, s.w3, in, s.label);
    }
}

// The calls follow the order of the file: three station series, each a timing line followed by its
// station count and stations, and then three full-domain series with a timing line alone. Moving a
// call would read one group's lines into another's variables.
void read_outputs(io::TextReader& in, double statim) {
    using namespace global_3dvs;
    static const io::Format stations_echo("(/,5X,' Output will be written at ',I7,' stations.')");
    static const io::Format turbulence_echo("(/,5X,'Output will be written at ',I7,' stations')");

    const OutputGroup density{"3D density station", I3DSD, to3dsds, to3dsdf, nspo3dsd, nto3dsds,
                              nto3dsdf, ndset3dsd, n3dsd, i3dsdrec};
    read_output_group(in, density, statim, true);
    read_station_group(in, {nsta3dd, mnsta3dd, alloc_3dsd, stations_echo, statnamed, ne3dd, xed, yed, sled, sfed,
                            stai3dd1, stai3dd2, stai3dd3, "3D DENSITY RECORDING STATION  ", "3D DENSITY"},
                       I3DSD);

    const OutputGroup velocity{"3D velocity station", I3DSV, to3dsvs, to3dsvf, nspo3dsv, nto3dsvs,
                               nto3dsvf, ndset3dsv, n3dsv, i3dsvrec};
    read_output_group(in, velocity, statim, false);
    read_station_group(in, {nsta3dv, mnsta3dv, alloc_3dsv, stations_echo, statnamev3d, ne3dv, xe3dv, ye3dv, sle3dv,
                            sfe3dv, stai3dv1, stai3dv2, stai3dv3, "3D VELOCITY RECORDING STATION ", "3D VELOCITY"},
                       I3DSV);

    const OutputGroup turbulence{"3D turbulence station", I3DST, to3dsts, to3dstf, nspo3dst, nto3dsts,
                                 nto3dstf, ndset3dst, n3dst, i3dstrec};
    read_output_group(in, turbulence, statim, false);
    read_station_group(in, {nsta3dt, mnsta3dt, alloc_3dst, turbulence_echo, statnamet, ne3dt, xet, yet, slet, sfet,
                            stai3dt1, stai3dt2, stai3dt3, "3D TURBULENCE REC. STATION    ", "3D TURBULENCE"},
                       I3DST);

    read_output_group(in, {"3D fulldomain density", I3DGD, to3dgds, to3dgdf, nspo3dgd, nto3dgds, nto3dgdf,
                           ndset3dgd, n3dgd, i3dgdrec},
                      statim, false);
    read_output_group(in, {"3D fulldomain velocity", I3DGV, to3dgvs, to3dgvf, nspo3dgv, nto3dgvs, nto3dgvf,
                           ndset3dgv, n3dgv, i3dgvrec},
                      statim, false);
    read_output_group(in, {"3D fulldomain turbulence", I3DGT, to3dgts, to3dgtf, nspo3dgt, nto3dgts, nto3dgtf,
                           ndset3dgt, n3dgt, i3dgtrec},
                      statim, false);
}

// --- The baroclinic boundary options --------------------------------------

// A record interval of a 3D forcing file, read just now: the sets would
// never advance without a positive one.
void require_positive_interval(const io::TextReader& in, std::string_view name, double value) {
    // The condition is written as not greater than zero so that a value that is not a number is
    // refused together with zero and negative ones; a test for less than or equal would let it
    // through.
    if (!(value > 0.0)) hyloma::refuse_value(in, name, value, "it must be positive (seconds between record sets)");
}

// RES_BC_FLAG, which must equal IDEN, selects how many record intervals and start times follow.
// Each case first reads a line of intervals, which must be positive, and then a line of starts in
// the same order, which need only be finite. A flag of 0 matches no case and reads neither line.
void read_boundary_options(io::TextReader& in) {
    using global::BCFLAG_LNM;
    using global::BCFLAG_TEMP;
    using global::RES_BC_FLAG;
    io::read_values(in, RES_BC_FLAG, BCFLAG_LNM, BCFLAG_TEMP);
    static const io::Format echo("(/,5x,'RES_BC_FLAG = ',I3,5X,'BCFLAG_LNM = ',I3,5X,    'BCFLAG_TEMP = ',I3)");
    write_log(io::format(echo, RES_BC_FLAG, BCFLAG_LNM, BCFLAG_TEMP));
    if (RES_BC_FLAG != global::IDEN) stop_with("The value of RES_BC_FLAG must be the same as the value of IDEN.");

    // The sign is dropped so that 3 and -3, or 4 and -4, are treated alike in the check for a mesh
    // without elevation boundaries.
    const int iden = std::abs(global::IDEN);
    if (boundaries::nope < 1) {
        // The surface heat flux records have their interval on a line that
        // only a mesh with elevation boundaries has.
        if ((iden == 3 || iden == 4) && BCFLAG_TEMP != 0) {
            stop_with("BCFLAG_TEMP = " + std::to_string(BCFLAG_TEMP) +
                      " asks for the surface heat flux of fort.38, but the mesh has no elevation boundary segment "
                      "(NOPE = 0), so the line of its record interval and start (TTBCTIMEINC, TTBCSTATIM) is not "
                      "read. Set BCFLAG_TEMP to 0 or give the mesh an elevation boundary.");
        }
        // Without an elevation boundary none of the interval and start lines below is expected, so
        // the next line read is the sponge distance.
        return;
    }

    static const io::Format elevation("(/,5X,'Read in elevation boundary conditions                every', E9.2 "
                                      ",'seconds')");
    static const io::Format salinity("(/,5X,'Read in elevation boundary conditions                every', E9.2 "
                                     ",'seconds and salinity                boundary conditions every', E9.2,      "
                                     "          'seconds')");
    static const io::Format temperature("(/,5X,'Read in elevation boundary conditions                every', "
                                        "E9.2 ,'seconds and temperature                boundary conditions every', "
                                        "E9.2,                'seconds')");
    static const io::Format both("(/,5X,'Read in elevation boundary conditions                every', E9.2 "
                                 ",'seconds and salinity                boundary conditions every', E9.2,          "
                                 "      'seconds and temperature boundary conditions                every', E9.2, "
                                 "'seconds')");
    // Set only by flags 3 and 4, the two cases that read a temperature interval. It allows the
    // further line of the top boundary condition to be read below.
    bool temperature_records = false;
    // Every negative flag lands here, not just -1: with -4 only the elevation interval and its
    // start are read, whereas 4 reads three of each.
    if (RES_BC_FLAG < 0 || RES_BC_FLAG == 1) {
        io::read_values(in, global::rbctimeinc);
        require_positive_interval(in, "RBCTIMEINC", global::rbctimeinc);
        io::read_values(in, global::bcstatim);
        hyloma::require_finite(in, "BCSTATIM", global::bcstatim);
        write_log(io::format(elevation, global::rbctimeinc));
    } else if (RES_BC_FLAG == 2) {
        io::read_values(in, global::rbctimeinc, global::sbctimeinc);
        require_positive_interval(in, "RBCTIMEINC", global::rbctimeinc);
        require_positive_interval(in, "SBCTIMEINC", global::sbctimeinc);
        io::read_values(in, global::bcstatim, global::sbcstatim);
        hyloma::require_finite(in, {{"BCSTATIM", global::bcstatim}, {"SBCSTATIM", global::sbcstatim}});
        write_log(io::format(salinity, global::rbctimeinc, global::sbctimeinc));
    } else if (RES_BC_FLAG == 3) {
        io::read_values(in, global::rbctimeinc, global::tbctimeinc);
        require_positive_interval(in, "RBCTIMEINC", global::rbctimeinc);
        require_positive_interval(in, "TBCTIMEINC", global::tbctimeinc);
        io::read_values(in, global::bcstatim, global::tbcstatim);
        hyloma::require_finite(in, {{"BCSTATIM", global::bcstatim}, {"TBCSTATIM", global::tbcstatim}});
        write_log(io::format(temperature, global::rbctimeinc, global::tbctimeinc));
        temperature_records = true;
    } else if (RES_BC_FLAG == 4) {
        io::read_values(in, global::rbctimeinc, global::sbctimeinc, global::tbctimeinc);
        require_positive_interval(in, "RBCTIMEINC", global::rbctimeinc);
        require_positive_interval(in, "SBCTIMEINC", global::sbctimeinc);
        require_positive_interval(in, "TBCTIMEINC", global::tbctimeinc);
        io::read_values(in, global::bcstatim, global::sbcstatim, global::tbcstatim);
        hyloma::require_finite(in, {{"BCSTATIM", global::bcstatim}, {"SBCSTATIM", global::sbcstatim},
                                    {"TBCSTATIM", global::tbcstatim}});
        write_log(io::format(both, global::rbctimeinc, global::sbctimeinc, global::tbctimeinc));
        temperature_records = true;
    }
    if (temperature_records && BCFLAG_TEMP != 0) {
        // This line is present only when temperature records were read above and BCFLAG_TEMP is
        // not 0. Its interval and start stand together on one line, unlike the pairs above.
        io::read_values(in, global::ttbctimeinc, global::ttbcstatim);
        require_positive_interval(in, "TTBCTIMEINC", global::ttbctimeinc);
        hyloma::require_finite(in, "TTBCSTATIM", global::ttbcstatim);
        static const io::Format top("(/,5X,'Read in the top temperature                   boundary condition "
                                    "every', E9.2 ,'                   seconds.')");
        write_log(io::format(top, global::ttbctimeinc));
    }
}

// The distance controls two things. Zero or more turns on outputsponge, while a negative distance
// leaves that flag as it was. sponge_factors is called in both cases, with the node coordinates
// and the elevation boundary nodes, so it has to handle a negative distance too.
void read_sponge(io::TextReader& in) {
    io::read_values(in, global::SPONGEDIST);
    hyloma::require_finite(in, "SPONGEDIST", global::SPONGEDIST);
    static const io::Format echo("(/,5x,'SPONGEDIST = ',E9.2)");
    write_log(io::format(echo, global::SPONGEDIST));
    if (global::SPONGEDIST >= 0.0) global::outputsponge = true;
    sponge_factors(mesh::X, mesh::Y, mesh::NP, boundaries::nbd, boundaries::neta, global::SPONGEDIST,
                   global::sponge);
}

void read_equation_of_state(io::TextReader& in) {
    using global_3dvs::Eqnstate;
    io::read_values(in, Eqnstate);
    // The pairing with IDEN is checked before the law is accepted, and the sign of IDEN does not
    // matter: Eqnstate = 2 passes with IDEN = 4 or -4 and stops with IDEN = 3. Eqnstate = 1 is not
    // restricted here.
    if ((Eqnstate == 2 || Eqnstate == 3) && std::abs(global::IDEN) != 4) {
        // These laws need both salinity and temperature; with anything else
        // the density would never be set.
        stop_with("Your selection of Eqnstate = " + std::to_string(Eqnstate) +
                  " is not allowed with your choice of IDEN = " + std::to_string(global::IDEN) +
                  ": Eqnstate 2 and 3 need both salinity and temperature (IDEN = 4 or -4).");
    }
    static const io::Format mellor("(/,5X,        'Equation of state uses the simple equation from Mellor')");
    static const io::Format mcdougall("(/,5X,'Equation of state uses the equation from McDougall et al(2003)')");
    static const io::Format unesco("(/,5X,'Equation of state uses the equation from UNESCO(1980)')");
    switch (Eqnstate) {
    case 1:
        write_log(io::format(mellor));
        break;
    case 2:
        write_log(io::format(mcdougall));
        break;
    case 3:
        write_log(io::format(unesco));
        break;
    default: {
        static const io::Format not_allowed("(/,1X,'Your selection of Eqnstate (a UNIT 15 input ',        "
                                            "'parameter) is not an allowable value')");
        write_log(io::format(not_allowed));
        hyloma_mod::HYLOMA_Terminate();
    }
    }
}

// --- The transport of salinity and temperature -------------------------------------

void read_transport(io::TextReader& in) {
    using namespace global_3dvs;
    // Lateral comes before vertical on both diffusion lines. Both lines are read whatever positive
    // IDEN the run has, so a run that carries only one of the two quantities must still supply the
    // other's coefficients.
    io::read_values(in, nlsd, nvsd);
    hyloma::require_finite(in, {{"NLSD", nlsd}, {"NVSD", nvsd}});
    static const io::Format salinity("(/,5X,'Salinity Lateral Diffusion Coefficient = ',E9.2,        'Salinity "
                                     "Vertical Diffusion Coefficient = ',E9.2)");
    write_log(io::format(salinity, nlsd, nvsd));
    io::read_values(in, nltd, nvtd);
    hyloma::require_finite(in, {{"NLTD", nltd}, {"NVTD", nvtd}});
    static const io::Format temperature("(/,5X,'Temperature Lateral Diffusion Coefficient = ',        "
                                        "E9.2,'Temperature Vertical Diffusion Coefficient = ',E9.2)");
    write_log(io::format(temperature, nltd, nvtd));
    io::read_values(in, ALP4);
    hyloma::require_finite(in, "ALP4", ALP4);
    static const io::Format weight("(/,5X,'3D TIME STEPPING COEFFS ALP4 = ',E9.2)");
    write_log(io::format(weight, ALP4));
    // The same split of the step as for the first three weights, kept here because ALP4 is read
    // only when transport is on. With delt = 20 and ALP4 = 0.25 the parts are 5 and 15.
    dtalp4 = delt * ALP4;
    dt1malp4 = (1.0 - ALP4) * delt;
}

}  // namespace

// Reads the section from where the reader stands, and the order of the calls is both the order of
// the file and an order of dependence. The density option sets the flag that the last step tests,
// roughness is needed by the eddy viscosity check, and the grid size must be known before levels
// or viscosities are read. fort.15 must be open, the mesh read and the time step set beforehand.
void read_input_3D(double statim) {
    global::ScopedSource source("read_input_3D");
    io::TextReader& in = io::units::reader(control_unit);

    static const io::Format heading("(//,1X,'3D SOLUTION INFORMATION',/)");
    write_log(io::format(heading));
    read_density_option(in);
    read_bottom_slip(in);
    read_roughness(in);
    read_time_weights(in);
    read_grid_size(in);
    set_up_grid(in);
    read_eddy_viscosity(in);
    read_outputs(in, statim);
    if (global::CBaroclinic) {
        read_boundary_options(in);
        read_sponge(in);
        read_equation_of_state(in);
    } else {
        // A barotropic run has no sponge line in its file, so the factor is set to 1 at every
        // node, which leaves whatever it multiplies unchanged.
        for (int j = 1; j <= mesh::NP; ++j) global::sponge(j) = 1.0;
    }
    // The flag comes from the first line of the section, so transport is read for a positive IDEN
    // only. A run with IDEN = -4 ends its section at the equation of state.
    if (global_3dvs::c3d_btrans == 1) read_transport(in);
    io::units::flush(log_unit);
}
