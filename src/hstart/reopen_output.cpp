// The output files of a run continued from a hot start: continued, cut back
// to the hot-start time or started anew, file by file (write_output/reopen.cpp).
#include "hstart/hstart.hpp"
#include "write_output/write_output.hpp"

namespace hstart {

void reopenOutputFiles() { write_output::reopenOutputFilesAfterHotstart(TIMEHS); }

}  // namespace hstart
