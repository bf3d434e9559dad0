// The time-series output files of a cold start. No file is created yet.
#include "cstart_output.hpp"

void open_cold_start_output_files() {}
