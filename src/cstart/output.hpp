// The time-series output files of a cold start: each file the run control
// file asks for is created afresh and headed, and its spool and record
// counters are set, so the per-step output only appends data sets. The cold
// start calls this once, after the start state is set.
#pragma once

void open_cold_start_output_files();
