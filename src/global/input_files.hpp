// What the readers of input files share: the path of a file of the input
// directory, the record interval of a forcing file, the heading of a
// start-up block that reads forcing input on the screen and in the log, and
// the framed INPUT ERROR of a value that is not allowed.
//
// The run control reader, the cold start, the hot start and every module
// that reads a file of its own (nodal attributes, forcing, weirs) use these,
// so each is done one way whoever reads the file.
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "io/format.hpp"
#include "io/text_reader.hpp"

// The record interval of a forcing file, read from its first line: a
// positive number of seconds, else the run ends with a file error naming
// the file (described as file) and the value.
void read_record_interval(io::TextReader& in, const std::string& path, std::string_view file, double& interval);

// The path of a file of the input directory.
std::string input_file_path(const char* name);

// The heading of a start-up block that reads forcing input: a rule, then
// the block's title, in the log and on the screen.
void coldstart_heading(const io::Format& title);

namespace hyloma {

// How a framed input error ends once its closing line is written.
enum class FrameEnd {
    // "EXECUTION WILL NOW BE TERMINATED", then HYLOMA_Terminate.
    terminate,
    // The same closing line, then a stop with status 1 and no further text.
    plain_stop,
    // NFOVER = 1: "EXECUTION WILL CONTINUE" and the caller goes on;
    // any other NFOVER: as terminate.
    continue_when_nfover,
};

// The framed report of a run control value that is not allowed:
//
//      (three empty lines)
//      !!!!!!!!!! INPUT ERROR !!!!!!!!!
//      (empty line)
//      label_line                  e.g. io::list_line("ICS =", ICS)
//      message                     the check's own text, already formatted
//      (closing line)
//
// written first to the screen unit when screen output is on, then to the
// log. Returns only for FrameEnd::continue_when_nfover with NFOVER = 1.
void report_input_error(std::string_view label_line, std::string_view message,
                        FrameEnd end = FrameEnd::terminate);

// The two halves of the frame, for the checks that write something of their
// own between the message and the closing line, or that label the value
// differently on the screen (an empty screen_label_line: the same as the
// log's).
void write_input_error_head(std::string_view label_line, std::string_view message,
                            std::string_view screen_label_line = {});
// Writes the closing line for end and then ends the run, or returns for
// FrameEnd::continue_when_nfover with NFOVER = 1.
void close_input_error(FrameEnd end);

// The message of a value outside its allowed set, for the parameter name:
// an empty line, then " Your selection of NAME (a UNIT 15 input parameter)
// is not an allowable value".
std::string not_allowable_message(std::string_view name);

// The checks of a real that the run control file gives the physics, made
// right after its read (in: the reader, so the report names the file and the
// line just read). A NaN or an infinity, or a value outside what the
// physics has a meaning for, is the framed report with the label "NAME ="
// and the value, the message
//
//      Your selection of NAME (a UNIT 15 input parameter) on line L of
//      file F is not a finite number
//
// (for a bound: "is not an allowable value: " and the requirement, e.g. "it
// must be positive"), and the run ends through HYLOMA_Terminate.
void require_finite(const io::TextReader& in, std::string_view name, double value);
// The same for each (name, value) of one line, in order.
void require_finite(const io::TextReader& in, std::initializer_list<std::pair<std::string_view, double>> values);
void refuse_value(const io::TextReader& in, std::string_view name, const io::Value& value,
                  std::string_view requirement);

// The check of a value of a forcing record read during the run (depths,
// winds, pressures, positions), made where it is read, at the current line
// of in: a value that is not a finite number, or lies outside lowest ..
// highest, stops the run with the ERROR "At line L of file F: the WHAT V is
// not a finite number." (or "... lies outside LOWEST to HIGHEST.") and
// HYLOMA_Terminate, rather than spreading into the solution. what() gives
// the name of the value and is called only for the report, so a good value
// costs no allocation in the time-step loop.
[[noreturn]] void refuse_record_value(const io::TextReader& in, std::string_view what, double value, double lowest,
                                      double highest);

template <class What>
void require_record_value(const io::TextReader& in, double value, double lowest, double highest, What&& what) {
    if (std::isfinite(value) && value >= lowest && value <= highest) return;
    refuse_record_value(in, what(), value, lowest, highest);
}
template <class What>
void require_record_value(const io::TextReader& in, double value, What&& what) {
    require_record_value(in, value, -HUGE_VAL, HUGE_VAL, what);
}
// Writes text (one or more lines) to the screen unit when screen output is
// on; write_screen_then_log adds the same text to the log afterwards.
void write_to_screen(std::string_view text);
void write_screen_then_log(std::string_view text);

}  // namespace hyloma
