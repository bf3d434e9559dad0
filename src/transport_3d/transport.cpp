#include "transport_3d/transport.hpp"

#include "global/unbuilt.hpp"

void trans_3d(const hyloma::Array2<double>&, double, double, hyloma::Array2<double>&, int, double) {
    hyloma::refuse_unbuilt_feature("The salinity and temperature transport of a 3D run");
}
