// The output files of a run continued from a hot start.
//
// Stand-in until continued output files are built: the time-series files
// are created afresh and headed as at a cold start, with their counters
// from 0, so a continued run writes new files from its restart step on
// rather than appending to the files of the run it continues.
#include "cstart/output.hpp"
#include "hstart/hstart.hpp"

namespace hstart {

void reopenOutputFiles() { open_cold_start_output_files(); }

}  // namespace hstart
