// read_input: reads the mesh, the run control file and every input that
// configures the run, and allocates the shared state.
#pragma once

void read_input();
