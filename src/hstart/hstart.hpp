// The hot start: a run resumed from a hot start file. A stand-in until hot
// starts are built: it refuses the run with an ERROR that names the feature.
#pragma once

void hotstart();
