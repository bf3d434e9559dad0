// The control value groups of the continuity and momentum modules. Their
// headers do not name their groups yet; until they do, the groups are named
// here, in the test program, so tests reset them like every other module's.
// A value that joins either module joins its list here.
#include "gwce/gwce.hpp"
#include "hyloma/controls.hpp"
#include "momentum/momentum.hpp"

namespace {

hyloma::ControlGroup gwce_controls{"gwce", gwce::a00, gwce::b00, gwce::c00, gwce::ISLDIA, gwce::convcr, gwce::itmax,
    gwce::invertedbarometeronelevationboundary, gwce::numitr, gwce::etiminc, gwce::etime1, gwce::etime2, gwce::dt2,
    gwce::ep, gwce::iparm, gwce::rparm, gwce::nw, gwce::nonconverged_solves};

hyloma::ControlGroup momentum_controls{"momentum", momentum::auv21, momentum::auv22, momentum::dto2, momentum::go2};

}  // namespace
