// read_input: reads the mesh, the run control file "fort.15" and every input
// that configures the run, checks and echoes it, and allocates the shared
// state. HYLOMA_Init calls it once, right after the log is opened.
//
// Also here, for every stretch of the run control reader: the search log of
// the namelist groups (logNameListReadStatus). The framed report of an
// unacceptable input value, which readers below this one use too, is in
// global/input_files.hpp.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "global/input_files.hpp"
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
