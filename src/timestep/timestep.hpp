// The per-step driver: advances the model from step it - 1 to step it.
#pragma once

void timestep(int& it);
