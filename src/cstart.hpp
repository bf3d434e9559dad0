// The cold start: the start state of a run from rest.
#pragma once

void coldstart();
