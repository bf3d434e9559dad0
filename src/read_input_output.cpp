// Run control file: rows 37 to 46, output controls and recording stations.
#include "read_input_steps.hpp"

namespace read_input_steps {

void read_output_controls(io::TextReader&) { stop_input_incomplete("NSTAE"); }

}  // namespace read_input_steps
