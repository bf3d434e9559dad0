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
#include "hyloma/hyloma.hpp"
#include "io/format.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "io/list_input.hpp"
#include "read_input/steps.hpp"
#include "sizes/sizes.hpp"
#include "hyloma/stop.hpp"
#include "hstart/hstart.hpp"
#include "hyloma/unbuilt.hpp"
#include "hyloma/version.hpp"
#include "wind/wind.hpp"

namespace {

constexpr int log_unit = 16;
constexpr int control_unit = 15;

bool screen_output_on() { return global::NSCREEN != 0 && sizes::MyPROC == 0; }

}  // namespace

namespace read_input_steps {

std::vector<std::string> unbuilt_requests() {
    std::vector<std::string> features;
    list_unbuilt_forcing(features);
    hstart::listForcingWithoutRestart(features);
    if (global::C3D) features.push_back("The three-dimensional solution (IM = " + std::to_string(global::IM) + ")");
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

void require_lines(const io::TextReader& source, long long n, const std::string& what) {
    const long long left = source.lines_left();
    if (n <= left) return;
    io::ReadResult fault;
    fault.status = io::read_end_of_file;
    fault.line = source.line_number();
    fault.value = std::to_string(n);
    fault.what = what + " is " + std::to_string(n) + ", but only " + std::to_string(left) +
                 " lines follow: the file ends before the last line it needs";
    io::report_read_error(source, fault);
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

    // 5. The groups whose sizes the mesh gives.
    global::alloc_main1a();
    global::alloc_main2();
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

namespace hyloma {

void write_to_screen(std::string_view text) {
    if (!screen_output_on()) return;
    io::units::write_line(global::screenunit, text);
    io::units::flush(global::screenunit);
}

void write_screen_then_log(std::string_view text) {
    write_to_screen(text);
    io::units::write_line(log_unit, text);
    io::units::flush(log_unit);
}

void write_input_error_head(std::string_view label_line, std::string_view message, std::string_view screen_label_line) {
    static const io::Format head("(////,1X,'!!!!!!!!!! INPUT ERROR !!!!!!!!!',/)");
    const std::string head_text = io::format(head);
    if (screen_output_on()) {
        write_to_screen(head_text);
        write_to_screen(screen_label_line.empty() ? label_line : screen_label_line);
        write_to_screen(message);
    }
    io::units::write_line(log_unit, head_text);
    io::units::write_line(log_unit, label_line);
    io::units::write_line(log_unit, message);
    io::units::flush(log_unit);
}

void close_input_error(FrameEnd end) {
    static const io::Format terminated("(/,1X,'!!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!',//)");
    static const io::Format continues("(/,1X,'!!!!!! EXECUTION WILL CONTINUE !!!!!!!!',//)");
    const bool go_on = end == FrameEnd::continue_when_nfover && global::NFOVER == 1;
    write_screen_then_log(io::format(go_on ? continues : terminated));
    if (go_on) return;
    if (end == FrameEnd::plain_stop) throw ProgramStop{exit_fatal};
    hyloma_mod::HYLOMA_Terminate();
}

std::string not_allowable_message(std::string_view name) {
    static const io::Format message("(/,1X,'Your selection of ',A,' (a UNIT 15 input ',        "
                                    "'parameter) is not an allowable value')");
    return io::format(message, name);
}

void report_input_error(std::string_view label_line, std::string_view message, FrameEnd end) {
    write_input_error_head(label_line, message);
    close_input_error(end);
}

namespace {

[[noreturn]] void refuse_read_value(const io::TextReader& in, std::string_view name, const io::Value& value,
                                    std::string_view fault) {
    static const io::Format message("(/,1X,'Your selection of ',A,' (a UNIT 15 input ',        "
                                    "'parameter) on line ',I0,' of file ',A,' is ',A)");
    const std::string label = std::string(name) + " =";
    const io::Value label_items[] = {io::Value(label), value};
    report_input_error(io::list_line(label_items),
                       io::format(message, name, static_cast<long long>(in.line_number()), in.name(), fault));
    throw ProgramStop{exit_fatal};
}

}  // namespace

void require_finite(const io::TextReader& in, std::string_view name, double value) {
    if (!std::isfinite(value)) refuse_read_value(in, name, value, "not a finite number");
}

void require_finite(const io::TextReader& in, std::initializer_list<std::pair<std::string_view, double>> values) {
    for (const auto& [name, value] : values) require_finite(in, name, value);
}

void refuse_value(const io::TextReader& in, std::string_view name, const io::Value& value,
                  std::string_view requirement) {
    refuse_read_value(in, name, value, "not an allowable value: " + std::string(requirement));
}

}  // namespace hyloma
