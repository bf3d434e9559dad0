// Run control file: rows 47 to 51 and the end of input.
#include "read_input_steps.hpp"

namespace read_input_steps {

void read_harmonics_hotstart_solver(io::TextReader&) { stop_input_incomplete("NFREQ"); }

void finish_input() {}
}  // namespace read_input_steps
