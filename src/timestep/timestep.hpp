// The per-step driver: advances the model from step it - 1 to step it.
#pragma once

void timestep(int& it);

// The harmonic time of step it in seconds since the harmonic reference
// time, as the driver forms it (after a hot start with a changed step, from
// the hot start time once the first continued step has run).
double harmonic_time(int it);
