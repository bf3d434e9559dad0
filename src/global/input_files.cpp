// The shared pieces of the input readers; see input_files.hpp.
#include "global/input_files.hpp"

#include <cmath>
#include <string>

#include "global/global.hpp"
#include "global/utils.hpp"
#include "io/list_input.hpp"
#include "io/list_output.hpp"
#include "io/text_reader.hpp"
#include "io/units.hpp"
#include "runtime/stop.hpp"
#include "sizes/sizes.hpp"

namespace {

// Reports bad input in a uniform way and ends the run where it must. A wrong run control value
// gets a framed report: the head first, then a closing line, where the FrameEnd and global::NFOVER
// decide whether control returns to the caller. A bad forcing record value takes a shorter path,
// one ERROR message and then HYLOMA_Terminate. Screen text depends on global::NSCREEN and the
// process number, while the log on this unit gets the headings and frames regardless.
constexpr int log_unit = 16;

bool screen_output_on() { return global::NSCREEN != 0 && sizes::MyPROC == 0; }

}  // namespace

void coldstart_heading(const io::Format& title) {
    static const io::Format rule("(/,1X,79('_'))");
    const std::string text = io::format(rule) + "\n" + io::format(title);
    if (global::NSCREEN != 0 && sizes::MyPROC == 0) io::units::write_line(global::screenunit, text);
    io::units::write_line(log_unit, text);
}

// The test is written as !(interval > 0.0) because a comparison with NaN is false, so NaN is
// refused too; positive infinity passes it and is caught by isfinite.
void read_record_interval(io::TextReader& in, const std::string& path, std::string_view file, double& interval) {
    io::read_values(in, interval);
    // The record sets must move forward in time: a zero, negative or
    // non-finite interval would read the file to its end in one step.
    if (!(interval > 0.0) || !std::isfinite(interval)) {
        std::string value = io::list_line(interval);
        // Blanks around the list-formatted number are cut at both ends so that it fits into the
        // sentence of the error.
        value = value.substr(value.find_first_not_of(' '));
        value.erase(value.find_last_not_of(' ') + 1);
        io::units::file_error("The record interval on line 1 of the " + std::string(file), path,
                              "it must be a positive number of seconds, not " + value);
    }
}

std::string input_file_path(const char* name) { return global::path_in(sizes::INPUTDIR, name); }

namespace hyloma {

void write_to_screen(std::string_view text) {
    if (!screen_output_on()) return;
    io::units::write_line(global::screenunit, text);
    io::units::flush(global::screenunit);
}

void write_screen_then_log(std::string_view text) {
    // The screen switch affects the first call alone; the log is written and flushed even when the
    // screen is off, so the text is on file before a caller ends the run.
    write_to_screen(text);
    io::units::write_line(log_unit, text);
    io::units::flush(log_unit);
}

void write_input_error_head(std::string_view label_line, std::string_view message, std::string_view screen_label_line) {
    static const io::Format head("(////,1X,'!!!!!!!!!! INPUT ERROR !!!!!!!!!',/)");
    const std::string head_text = io::format(head);
    if (screen_output_on()) {
        write_to_screen(head_text);
        // An empty screen label falls back to the log's label.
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
    // Both conditions are needed: with NFOVER = 1 a FrameEnd::terminate report still ends the run,
    // and so does continue_when_nfover with NFOVER = 0.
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
    // report_input_error can return for one FrameEnd; this throw keeps the [[noreturn]] promise
    // whatever happens there.
    throw ProgramStop{exit_fatal};
}

}  // namespace

void require_finite(const io::TextReader& in, std::string_view name, double value) {
    if (!std::isfinite(value)) refuse_read_value(in, name, value, "not a finite number");
}

void require_finite(const io::TextReader& in, std::initializer_list<std::pair<std::string_view, double>> values) {
    // The values are checked in list order and the first bad one ends the run, so later ones go
    // unreported.
    for (const auto& [name, value] : values) require_finite(in, name, value);
}

void refuse_record_value(const io::TextReader& in, std::string_view what, double value, double lowest,
                         double highest) {
    std::string text = "At line " + std::to_string(in.line_number()) + " of file " + in.name() + ": the " +
                       std::string(what) + " " + global::d2a(value);
    // A finite value can only have failed the bounds, so they are printed; for NaN or infinity
    // they would explain nothing.
    if (std::isfinite(value))
        text += " lies outside " + global::d2a(lowest) + " to " + global::d2a(highest) + ".";
    else
        text += " is not a finite number.";
    global::allmessage(global::ERROR, text);
    hyloma_mod::HYLOMA_Terminate();
}

void refuse_value(const io::TextReader& in, std::string_view name, const io::Value& value,
                  std::string_view requirement) {
    // Nothing is tested here: the caller has already rejected the value, and requirement completes
    // the sentence, as in "it must be positive".
    refuse_read_value(in, name, value, "not an allowable value: " + std::string(requirement));
}

}  // namespace hyloma
