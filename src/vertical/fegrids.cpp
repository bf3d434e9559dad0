// The grid codes' prompts and reads, and the weights of the grid; see
// fegrids.hpp.
#include "vertical/fegrids.hpp"

#include <span>
#include <string>
#include <utility>

#include "fem/lanes.hpp"
#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "io/format.hpp"
#include "io/list_output.hpp"
#include "io/standard_input.hpp"
#include "io/units.hpp"
#include "runtime/stop.hpp"
#include "vertical/sigma_grid.hpp"

namespace {

void say(const std::string& line) { io::units::write_line(global::screenunit, line); }

// A value typed at the keyboard, the prompts before it already written;
// what names the value in the report of a failed read.
template <class T>
void read_answer(T& value, const std::string& what) {
    // Without this flush the prompts could still sit in a buffer while the run already waits for
    // the answer.
    io::units::flush(global::screenunit);
    // The caller sets value to its default first, because a null entry leaves it as it stands.
    const io::ReadResult r = io::try_read_standard_input_values(value);
    if (r.status == io::read_ok) return;
    // End of input logs this line ahead of the general I/O error, so it gives three messages where
    // a malformed value gives two.
    if (r.status == io::read_end_of_file) global::allmessage(global::ERROR, "Unexpectedly reached end-of-file.");
    global::allmessage(global::ERROR, "I/O error during file access.");
    if (r.status == io::read_end_of_file)
        global::allmessage(global::ERROR, "Standard input ended before " + what + " was given.");
    else
        global::allmessage(global::ERROR, "At line " + std::to_string(r.line) + " of " + io::standard_input_name +
                                              ", " + what + ": " + r.what + ".");
    hyloma_mod::HYLOMA_Terminate(hyloma::exit_io);
}

void depth_banner(double depth) { say(io::list_line("********** Depth = ", depth, " ***********")); }

// Grid code 3: the defaults shown, then So and S* from the keyboard.
vertical::GridRefusal log_linear_grid(std::span<double> sigma, double depth) {
    using global_3dvs::Z0B;
    say(io::list_line("   "));
    depth_banner(depth);
    say(io::list_line("********** So = ", Z0B, " ****"));
    say(io::list_line("********** S* = ", -depth - Z0B, " **********"));
    double so = Z0B;
    // Formed before So is typed, so it matches the S* just shown and does not follow a new So.
    // With depth 10 and Z0B 0.01 it is -10.01, and stays so when 0.05 is typed for So.
    double s_star = -depth - so;
    say(io::list_line("******** Enter So from the keyboard *******"));
    say(io::list_line("   "));
    read_answer(so, "the value of So");
    say(io::list_line("******** Enter S* from the keyboard *******"));
    say(io::list_line("   "));
    read_answer(s_star, "the value of S*");
    return vertical::log_linear_levels(sigma, depth, so, s_star);
}

// Grid code 4: with an even number of levels the run goes on only when the
// answer is 1.
vertical::GridRefusal double_log_grid(std::span<double> sigma, double depth) {
    using global_3dvs::Z0B;
    using global_3dvs::Z0S;
    say(io::list_line("   "));
    depth_banner(depth);
    say(io::list_line("********** So bottom = ", Z0B, " ***********"));
    say(io::list_line("********** So surface = ", Z0S, " ***********"));
    say(io::list_line("   "));
    // 10 levels bring up the question, while 11 go straight to the grid.
    if (sigma.size() % 2 == 0) {
        say(io::list_line("**********************************WARNING*****", "******************************"));
        say(io::list_line("**** You have specified a double log grid with", " an even number of nodes. ****"));
        say(io::list_line("**** Much better results are obtained using an", " an odd number of nodes.  ****"));
        say(io::list_line("**** Do you want to terminate now or continue?", "  0=Terminate/1=continue. ****"));
        say(io::list_line("  "));
        // Starting from 0 makes a null entry count as terminate.
        std::int32_t answer = 0;
        read_answer(answer, "the answer to terminate (0) or continue (1)");
        // The throw leaves before double_log_levels is called, so no levels are formed on this
        // path.
        if (answer != 1) throw hyloma::ProgramStop{hyloma::exit_fatal};
    }
    return vertical::double_log_levels(sigma, depth, Z0B, Z0S);
}

// Grid codes 5 and 6: one value asked for after its prompt.
double asked_value(const char* prompt, const char* name) {
    say(io::list_line());
    say(io::list_line(prompt));
    say(io::list_line());
    // A null entry passes this 0 on to the grid formula, which has to accept or refuse it.
    double value = 0.0;
    read_answer(value, std::string("the value of ") + name);
    return value;
}

}  // namespace

namespace global_3dvs {

void fegrids(int igc, double depth) {
    global::ScopedSource source("fegrids");
    // Done before the switch, so that a run with too few levels is refused without asking the user
    // anything.
    require_two_levels(NFEN);
    // A view of the global array itself: the generators write sigma in place, with sigma(1) at
    // index 0.
    const std::span<double> levels(sigma.data(), static_cast<std::size_t>(NFEN));
    // Stays empty when the grid was formed, otherwise holds the text of the refusal. It is acted
    // on only after the switch, so every grid code shares one exit.
    vertical::GridRefusal refusal;
    switch (igc) {
    case 1: refusal = vertical::uniform_levels(levels); break;
    case 2:
        say(io::list_line("   "));
        depth_banner(depth);
        say(io::list_line("********** So = ", Z0B, " *********"));
        refusal = vertical::log_levels(levels, depth, Z0B);
        break;
    case 3: refusal = log_linear_grid(levels, depth); break;
    case 4: refusal = double_log_grid(levels, depth); break;
    case 5: refusal = vertical::p_levels(levels, asked_value(" Enter P value for P - grid", "P")); break;
    case 6: refusal = vertical::sine_levels(levels, depth, asked_value(" Enter A value for sine grid", "A")); break;
    default: refusal = "IGC " + std::to_string(igc) + " is not a generated grid: it must be 1 to 6"; break;
    }
    // Code 2 writes its banner but reads nothing, so this is the flush that brings it out, and it
    // also puts the screen lines ahead of a refusal.
    io::units::flush(global::screenunit);
    // The slash ends an empty first line, then the text follows after six blanks.
    static const io::Format rule("(/,6X,A)");
    if (refusal) refuse_3d_entry(io::format(rule, *refusal));
}

}  // namespace global_3dvs

// Reads the first NFEN levels and writes as many weights, so sigma must be filled beforehand, and
// this must run again if the levels change.
void LVnInt() {
    global::ScopedSource source("LVnInt");
    const auto n = static_cast<std::size_t>(global_3dvs::NFEN);
    vertical::lumped_weights({global_3dvs::sigma.data(), n}, {global_3dvs::lvn.data(), n});
}

// Needs sigma filled as LVnInt does, but takes nothing from lvn.
void InmINT() {
    global::ScopedSource source("InmINT");
    vertical::mass_matrix({global_3dvs::sigma.data(), static_cast<std::size_t>(global_3dvs::NFEN)}, global_3dvs::inm);
}

namespace vertical {

// Integrates over sigma, then halves the sum. Levels -1, 0, 1 with values 26, 25, 23 give
// trapezoids 25.5 and 24, the sum 49.5 and the mean 24.75.
double depth_mean_sigma_t(int i) {
    using namespace global_3dvs;
    const double* level_sigma = sigma.data();
    // The loads below step through memory from here, which relies on the levels of one node lying
    // next to each other in sigt.
    const double* density = &sigt(i, 1);
    // The trapezoids of several intervals at a time, each lane one interval;
    // their sum from the bottom up, one at a time.
    double sum = 0.0;
    // NFEN levels bound NFEN - 1 intervals, and k is the 0-based lower level of the first interval
    // in a group. The loads at k + 1 therefore end at the surface level at the furthest.
    fem::over_lanes(NFEN - 1, [&]<class R>(int k) {
        using fem::load_lanes;
        const R trapezoid = 0.5 * (load_lanes<R>(density + k) + load_lanes<R>(density + k + 1)) *
                            (load_lanes<R>(level_sigma + k + 1) - load_lanes<R>(level_sigma + k));
        // The comma fold adds the lanes in rising order. Rounding depends on the order of
        // additions, so this keeps the sum the same for any lane count.
        [&]<std::size_t... l>(std::index_sequence<l...>) {
            ((sum += fem::lane(trapezoid, static_cast<int>(l))), ...);
        }(std::make_index_sequence<fem::lanes<R>>{});
    });
    return 0.5 * sum;
}

}  // namespace vertical
