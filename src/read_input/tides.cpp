// Rows 33 to 36 of the run control file: the tidal potential constituents
// (with the self-attraction and load tide of "fort.24"), the periodic
// elevation-boundary constituents with their amplitude and phase at every
// elevation-specified boundary node, the limiting inner angle ANGINN after
// which the flow-boundary set-up builds the flat boundary arrays, and, on a
// mesh with flux-specified boundaries, the periodic normal-flux constituents
// or the choice of aperiodic fluxes.
//
// read_input runs read_tidal_forcing right after the Coriolis line. Each
// count is followed by its allocation group; everything read is echoed to
// the log, and from the end of this stretch on every phase and equilibrium
// argument is held in radians.
#include <cmath>
#include <cstdint>
#include <string>

#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "hashtable/hashtable.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "read_input/read_input.hpp"
#include "read_input/steps.hpp"
#include "sizes/sizes.hpp"

namespace {

constexpr int log_unit = 16;
constexpr int load_tide_unit = 24;
constexpr double deg2rad = 0.017453292519943295;
constexpr double two_pi = 6.283185307179586;

void write_log(const std::string& text) { io::units::write_line(log_unit, text); }

void write_separator() {
    static const io::Format separator("(/,1X,79('_'))");
    write_log(io::format(separator));
}

// The period of a constituent; a steady one (frequency 0) has period 0.
double period_of(double frequency) { return frequency != 0.0 ? two_pi / frequency : 0.0; }

// Array bound of a constituent count: the count, or 1 when there are none.
int bound_of(int count) { return count == 0 ? 1 : count; }

// A constituent count below its least value would size the arrays wrongly.
void refuse_count_below(int least, const char* name, std::int32_t value) {
    if (value >= least) return;
    hyloma::report_input_error(io::list_line(std::string(name) + " =", value), hyloma::not_allowable_message(name));
}

// --- Row 33: the tidal potential ------------------------------------------------

// "fort.24": for each constituent, four heading lines and then one line per
// mesh node (label, amplitude, phase in degrees) in any node order. Nodes
// the file does not name keep amplitude and phase 0.
void read_load_tide_file() {
    const std::string path = global::path_in(sizes::INPUTDIR, "fort.24");
    int status = 0;
    global::openFileForRead(load_tide_unit, path, status);
    if (status > 0) hyloma_mod::HYLOMA_Terminate();
    io::TextReader& in = io::units::reader(load_tide_unit);

    for (int k = 1; k <= global::ntif; ++k) {
        for (int skip = 0; skip < 4; ++skip) io::read_text(in, 0);
        for (int line = 1; line <= mesh::NP; ++line) {
            std::int32_t label = 0;
            double amplitude = 0.0;
            double phase = 0.0;
            io::read_values(in, label, amplitude, phase);
            const int n = hashtable::find(mesh::node_dict, label);
            if (n < 1 || n > mesh::NP) {
                global::allmessage(global::ERROR, "At line " + std::to_string(in.line_number()) + " of file " +
                                                      in.name() + ": the node label " + std::to_string(label) +
                                                      " is not a node label of the mesh.");
                hyloma_mod::HYLOMA_Terminate();
            }
            if (!std::isfinite(amplitude) || !std::isfinite(phase)) {
                global::allmessage(global::ERROR, "At line " + std::to_string(in.line_number()) + " of file " +
                                                      in.name() + ": the load tide amplitude " + io::value_text(amplitude) +
                                                      " or phase " + io::value_text(phase) + " of node label " +
                                                      std::to_string(label) + " is not a finite number.");
                hyloma_mod::HYLOMA_Terminate();
            }
            global::saltamp(k, n) = amplitude;
            global::saltpha(k, n) = phase;
        }
    }
    io::units::close(load_tide_unit);
    for (double& phase : global::saltpha) phase *= deg2rad;
}

void read_tidal_potential_constituents(io::TextReader& in) {
    // 1. The count and the arrays it sizes.
    io::read_values(in, global::ntif);
    refuse_count_below(0, "NTIF", global::ntif);
    io::require_lines(in, 2LL * global::ntif, "the number of tidal potential constituents (two lines each)");
    sizes::MNTIF = bound_of(global::ntif);
    global::alloc_main4a();

    // 2. A name line and a line of values per constituent.
    for (int k = 1; k <= global::ntif; ++k) {
        global::tipotag(k) = io::read_text(in, global::tag_length);
        io::read_values(in, global::tpk(k), global::amigt(k), global::etrf(k), global::fft(k), global::facet(k));
        hyloma::require_finite(in, {{"TPK", global::tpk(k)},
                                    {"AMIGT", global::amigt(k)},
                                    {"ETRF", global::etrf(k)},
                                    {"FFT", global::fft(k)},
                                    {"FACET", global::facet(k)}});
        global::pert(k) = period_of(global::amigt(k));
    }

    // 3. The self-attraction and load tide, before the check of NTIF
    // against NTIP, so its file must exist whenever NTIP asks for it.
    global::alloc_main4b();
    if (global::NTIP == 2) {
        read_load_tide_file();
    } else {
        global::saltamp.fill(0.0);
        global::saltpha.fill(0.0);
    }

    // 4. The echo, with the equilibrium arguments still in degrees.
    static const io::Format title("(//,1X,'TIDAL POTENTIAL FORCING INFORMATION ',//)");
    static const io::Format count("(/,1X,'TIDAL POTENTIAL IS FORCED FOR ',I5,     ' CONSTITUENT(S) ')");
    static const io::Format heading("(/,1X,'AMPLITUDE',4X,'FREQUENCY',5X,     '    ETRF      ','NODAL FACTOR',2X,  "
                                    "   'EQU.ARG(DEG)',1X,'CONSTITUENT',/)");
    static const io::Format constituent("(1X,F10.7,1X,F15.12,2X,F10.7,5X,F10.7,1X,F10.3,7X,A5)");
    write_separator();
    write_log(io::format(title));
    write_log(io::format(count, global::ntif));
    if (global::ntif > 0) {
        write_log(io::format(heading));
        for (int k = 1; k <= global::ntif; ++k) {
            write_log(io::format(constituent, global::tpk(k), global::amigt(k), global::etrf(k), global::fft(k),
                                 global::facet(k), global::tipotag(k)));
        }
    }
    for (int k = 1; k <= global::ntif; ++k) global::facet(k) *= deg2rad;
}

// Constituents without the tidal potential, or the tidal potential without
// constituents: NFOVER 1 turns the tidal potential off, anything else ends
// the run.
void check_tidal_potential_selection() {
    static const io::Format inconsistent("(////,1X,'!!!!!!!!!!  WARNING - NONFATAL ',        'INPUT ERROR  "
                                         "!!!!!!!!!',        //,1X,'YOUR SELECTION OF NTIF AND NTIP (UNIT 15 INPUT "
                                         "',        'PARAMETERS) IS INCONSISTENT',        /,1X,'PLEASE CHECK THESE "
                                         "VALUES')");
    static const io::Format override_text("(/,1X,'PROGRAM WILL OVERRIDE THE SPECIFIED ',           'INPUT AND "
                                          "NEGLECT TIDAL POTENTIAL TERMS',           /,1X,' AND/OR RESET NTIP = "
                                          "0',           //,1X,'!!!!!! EXECUTION WILL CONTINUE !!!!!!',//)");
    static const io::Format terminated("(/,1X,'!!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!',//)");
    static const io::Format coordinates("(/,5X,'LONGITUDES AND LATITUDES ARE USED TO',             ' COMPUTE THE "
                                        "TIDAL POTENTIAL FUNCTION',             /,7X,'AND ARE BASED ON INPUT NODAL "
                                        "COORDINATES ',/)");
    const bool have_constituents = global::ntif != 0;
    const bool have_potential = global::NTIP != 0;
    if (have_constituents != have_potential) {
        hyloma::write_screen_then_log(io::format(inconsistent));
        if (global::NFOVER != 1) {
            hyloma::write_screen_then_log(io::format(terminated));
            hyloma_mod::HYLOMA_Terminate();
        }
        hyloma::write_screen_then_log(io::format(override_text));
        global::NTIP = 0;
        return;
    }
    if (have_constituents && global::NTIP > 0) write_log(io::format(coordinates));
}

// --- Row 34: the elevation-boundary constituents ---------------------------------

void read_elevation_boundary_constituents(io::TextReader& in) {
    // 1. The count and the arrays it sizes.
    io::read_values(in, global::nbfr);
    refuse_count_below(0, "NBFR", global::nbfr);
    io::require_lines(in, 2LL * global::nbfr,
                                    "the number of elevation boundary constituents (two lines each)");
    sizes::MNBFR = bound_of(global::nbfr);
    global::alloc_main5();

    // 2. The heading and, per constituent, its name and values, echoed with
    // the equilibrium argument in degrees.
    static const io::Format title("(//,1X,'ELEVATION SPECIFIED BOUNDARY FORCING INFORMATION '       ,//)");
    static const io::Format count("(/,5X,'NUMBER OF PERIODIC, ELEVATION SPECIFIED ',       'CONSTITUENTS =',I5)");
    static const io::Format heading("(/,7X,'CONSTITUENT #',4X,'FREQUENCY',4X,'NODAL FACTOR',       3X,'EQU.ARG "
                                    "(DEG)',2X,'CONSTITUENT',/)");
    static const io::Format constituent("(12X,I2,6X,F16.12,2X,F10.7,2X,F10.3,10X,A5)");
    write_separator();
    write_log(io::format(title));
    write_log(io::format(count, global::nbfr));
    if (global::nbfr > 0) {
        write_log(io::format(heading));
        for (int k = 1; k <= global::nbfr; ++k) {
            global::bountag(k) = io::read_text(in, global::tag_length);
            io::read_values(in, global::amig(k), global::ff(k), global::FACE(k));
            hyloma::require_finite(in, {{"AMIG", global::amig(k)}, {"FF", global::ff(k)}, {"FACE", global::FACE(k)}});
            write_log(io::format(constituent, k, global::amig(k), global::ff(k), global::FACE(k), global::bountag(k)));
            global::FACE(k) *= deg2rad;
            global::per(k) = period_of(global::amig(k));
        }
    }

    // 3. Per constituent, a name line and the amplitude and phase (degrees
    // until the verification echo) at each elevation-specified boundary
    // node, in the order of the mesh file's elevation segments.
    hyloma::allocate(global::elevalpha, "elevalpha", global::nbfr, std::string(global::block_name_length, ' '));
    for (int k = 1; k <= global::nbfr; ++k) {
        global::elevalpha(k) = io::read_text(in, global::block_name_length);
        for (int j = 1; j <= boundaries::neta; ++j) {
            io::read_values(in, global::emo(k, j), global::efa(k, j));
            hyloma::require_finite(in, {{"EMO", global::emo(k, j)}, {"EFA", global::efa(k, j)}});
        }
    }
}

// --- Row 35: the limiting inner angle and the boundary set-up ----------------------

void read_limiting_angle(io::TextReader& in) {
    io::read_values(in, boundaries::ANGINN);
    hyloma::require_finite(in, "ANGINN", boundaries::ANGINN);
    static const io::Format echo("(//,5X,'ANGINN = ',F8.2,' DEGREES',  /,5X,'ALL FLOW BOUNDARY NODES WITH NORMAL "
                                 "FLOW AS AN ',       'ESSENTIAL B.C. AND ',  /,9X,'INNER ANGLES LESS THAN ANGINN "
                                 "WILL HAVE BOTH NORMAL ',  /,9X,'AND TANGENTIAL VELOCITY COMPONENTS ZEROED',/)");
    write_separator();
    write_log(io::format(echo, boundaries::ANGINN));
}

// The amplitudes and phases of each elevation-boundary constituent at the
// boundary nodes the set-up listed; the phases go to radians afterwards.
void echo_elevation_boundary_forcing() {
    static const io::Format designated("(////,5X,'ELEVATION BOUNDARY TIDAL FORCING FOR',        ' CONSTITUENT "
                                       "NUMBER',i0,1X,'DESIGNATED : ',A5)");
    static const io::Format verification("(9X,'VERIFICATION OF CONSTITUENT : ',A10,/)");
    static const io::Format columns("(14X,'NODE',11X,'AMPL.',9X,'PHASE(DEG)',/)");
    static const io::Format node("(10X,I8,4X,F14.5,4X,F12.3)");
    for (int k = 1; k <= global::nbfr; ++k) {
        write_log(io::format(designated, k, global::bountag(k)));
        write_log(io::format(verification, global::elevalpha(k)));
        write_log(io::format(columns));
        std::string table;
        for (int j = 1; j <= boundaries::neta; ++j) {
            io::format_append(table, node, boundaries::nbd(j), global::emo(k, j), global::efa(k, j));
            table += '\n';
            global::efa(k, j) *= deg2rad;
        }
        io::units::write(log_unit, table);
    }
}

// --- Row 36: the normal-flux constituents ---------------------------------------

bool is_specified_flux_code(int code) { return code == 2 || code == 12 || code == 22 || code == 52; }

// One constituent's block: its name line, then one line per flux-specified
// entry of the flow boundary, in entry order; other entries have no line.
void read_flux_constituent_block(io::TextReader& in, int k) {
    static const io::Format designated("(////,5X,'PERIODIC NORMAL FLOW CONSTITUENT ',                     "
                                       "'NUMBER',I4,1X,'DESIGNATED : ',A5)");
    static const io::Format verification("(9X,'VERIFICATION OF CONSTITUENT : ',A10,/)");
    static const io::Format columns("(14X,'NODE',11X,'AMPL.',9X,'PHASE(DEG)',/)");
    static const io::Format flux("(10X,I8,4X,F14.5,4X,F12.3)");
    static const io::Format flux_and_elevation("(10X,I8,4X,F14.5,4X,F12.3,4X,F14.5,4X,F12.3)");
    write_log(io::format(designated, k, global::fbountag(k)));
    global::alpha = io::read_text(in, global::block_name_length);
    write_log(io::format(verification, global::alpha));
    write_log(io::format(columns));
    std::string table;
    for (int j = 1; j <= boundaries::NVEL; ++j) {
        const int code = boundaries::lbcodei(j);
        if (is_specified_flux_code(code)) {
            io::read_values(in, global::qnam(k, j), global::qnph(k, j));
            hyloma::require_finite(in, {{"QNAM", global::qnam(k, j)}, {"QNPH", global::qnph(k, j)}});
            io::format_append(table, flux, boundaries::nbv(j), global::qnam(k, j), global::qnph(k, j));
            table += '\n';
            global::qnph(k, j) *= deg2rad;
        } else if (code == 32) {
            io::read_values(in, global::qnam(k, j), global::qnph(k, j), global::enam(k, j), global::enph(k, j));
            hyloma::require_finite(in, {{"QNAM", global::qnam(k, j)},
                                        {"QNPH", global::qnph(k, j)},
                                        {"ENAM", global::enam(k, j)},
                                        {"ENPH", global::enph(k, j)}});
            io::format_append(table, flux_and_elevation, boundaries::nbv(j), global::qnam(k, j), global::qnph(k, j),
                              global::enam(k, j), global::enph(k, j));
            table += '\n';
            global::qnph(k, j) *= deg2rad;
            global::enph(k, j) *= deg2rad;
        }
    }
    io::units::write(log_unit, table);
}

void read_flux_boundary_constituents(io::TextReader& in) {
    // 1. Only a mesh with a flux-specified flow boundary has this row.
    global::nffr = 0;
    if (boundaries::nfluxf != 1) return;
    io::read_values(in, global::nffr);
    refuse_count_below(-1, "NFFR", global::nffr);

    // 2. The arrays, with no flux at any momentum entry to begin with.
    sizes::MNFFR = global::nffr <= 0 ? 1 : global::nffr;
    global::alloc_main6();
    for (int j = 1; j <= boundaries::nvelme; ++j) {
        global::qnam(1, boundaries::me2gw(j)) = 0.0;
        global::qnph(1, boundaries::me2gw(j)) = 0.0;
    }

    static const io::Format title("(//,1X,'NORMAL FLOW BOUNDARY FORCING INFORMATION ',//)");
    write_separator();
    write_log(io::format(title));

    // 3. Aperiodic fluxes come later from "fort.20".
    if (global::nffr <= 0) {
        static const io::Format aperiodic("(/,5X,'NORMAL FLOW VALUES WILL BE READ FROM UNIT 20 ',    /,9X,"
                                          "'INTERPOLATION IN TIME IS DONE TO SYNC THE FLOW DATA ',    /,9X,'WITH "
                                          "THE MODEL TIME STEP.')");
        write_log(io::format(aperiodic));
        return;
    }

    // 4. The constituents, echoed with the equilibrium argument in degrees.
    static const io::Format count("(/,5X,'NUMBER OF PERIODIC NORMAL FLOW CONSTITUENTS =',                            "
                                  "                                   I5)");
    static const io::Format heading("(/,7X,'CONSTITUENT #',4X,'FREQUENCY',4X,'NODAL FACTOR',         3X,'EQU.ARG "
                                    "(DEG)',2X,'CONSTITUENT',/)");
    static const io::Format constituent("(12X,I2,6X,F16.12,2X,F10.7,2X,F10.3,10X,A5)");
    write_log(io::format(count, global::nffr));
    write_log(io::format(heading));
    for (int k = 1; k <= global::nffr; ++k) {
        global::fbountag(k) = io::read_text(in, global::tag_length);
        io::read_values(in, global::famig(k), global::fff(k), global::fface(k));
        hyloma::require_finite(in, {{"FAMIG", global::famig(k)}, {"FFF", global::fff(k)}, {"FFACE", global::fface(k)}});
        write_log(io::format(constituent, k, global::famig(k), global::fff(k), global::fface(k), global::fbountag(k)));
        global::fface(k) *= deg2rad;
        global::fper(k) = period_of(global::famig(k));
    }

    // 5. The amplitudes and phases of each constituent.
    for (int k = 1; k <= global::nffr; ++k) read_flux_constituent_block(in, k);
}

}  // namespace

namespace read_input_steps {

void read_tidal_forcing(io::TextReader& in) {
    // 1. Row 33 with "fort.24", then its check against NTIP.
    read_tidal_potential_constituents(in);
    check_tidal_potential_selection();

    // 2. Row 34, the elevation boundary constituents.
    read_elevation_boundary_constituents(in);

    // 3. Row 35; the flat flow-boundary arrays need its angle and NBFR.
    read_limiting_angle(in);
    boundaries::costset = std::cos(boundaries::ANGINN * deg2rad);
    mesh::initializeBoundaries();
    echo_elevation_boundary_forcing();

    // 4. Row 36, whose blocks walk the entries the set-up built.
    read_flux_boundary_constituents(in);
    io::units::flush(log_unit);
}

}  // namespace read_input_steps
