// The hot start: a run resumed from a hot start file.
#pragma once

void hotstart();
