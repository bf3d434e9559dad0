// The settings of the tidal channel runs that are compared with the
// analytic standing wave: linear, frictionless, without lateral stress or
// Coriolis, a small tau0 and steps of 60 s.
#pragma once

#include "runs/basin_case.hpp"

namespace linear_channel {

inline control_case::Rows rows() {
    control_case::Rows r = basin_case::quiet_rows();
    r.nolibf = "0";
    r.friction = "0.0";
    r.nolifa = "0";
    r.nolica = "0";
    r.nolicat = "0";
    r.eslm = "0.0";
    r.cori = "0.0";
    r.tau0 = "0.001";
    r.dtdp = "60.0";
    return r;
}

}  // namespace linear_channel
