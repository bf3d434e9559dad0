// Run control file: rows 33 to 36, tidal and boundary forcing.
#include "read_input_steps.hpp"

namespace read_input_steps {

void read_tidal_forcing(io::TextReader&) { stop_input_incomplete("NTIF"); }

}  // namespace read_input_steps
