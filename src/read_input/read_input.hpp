// read_input: reads the mesh, the run control file "fort.15" and every input
// that configures the run, checks and echoes it, and allocates the shared
// state. HYLOMA_Init calls it once, right after the log is opened.
//
// Also here, for every stretch of the run control reader and the readers it
// calls: the search log of the namelist groups (logNameListReadStatus) and
// the framed report of an unacceptable run control value.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "io/format.hpp"

namespace io {
class TextReader;
}

void read_input();

// Logs the outcome of one namelist group search under the group's logged
// name: found, not in the file, or (at ERROR, on the screen too) a fault
// with its status code and the reader's account of it (detail: file, line
// and item). Whether a fault ends the run is the caller's choice.
void logNameListReadStatus(std::string_view name, int status, std::string_view detail = {});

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

// Writes text (one or more lines) to the screen unit when screen output is
// on; write_screen_then_log adds the same text to the log afterwards.
void write_to_screen(std::string_view text);
void write_screen_then_log(std::string_view text);

// Decodes the model type code IM into the formulation flags and ilump and
// writes its echo lines to the log. False when no rule accepts the code.
bool decode_model_type(int IM);

// A formulation flag that the echo after IM lists, with its label.
struct FormulationFlag {
    const char* name;
    bool* value;
};
// Every flag the echo lists, in the order of the echo: those the decoding of
// IM sets, then CTIP and CHARMV, which the echo shows beside them.
std::span<const FormulationFlag> formulation_flags();

}  // namespace hyloma
