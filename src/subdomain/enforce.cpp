// The recorded values imposed at the subdomain's boundary nodes, each an
// assignment over its node list, and the hooks through which the equations
// call them:
//   continuity, enforcebn = 1: eta2(cbn) = setecb in place of the elevation
//     boundary forcing (the elevation-specified rows then impose the change);
//   continuity, enforcebn = 2: etas(obn) = seteob, etas(ibn) = seteib, then
//     each OBN row of the load is set to its matrix row times etas,
//       lv(k) = sum over j of COEF(k, j) etas(neitab(k, j)),
//     (lumped: coefd(k) etas(k)), so that the solve returns the imposed
//     change at k when its neighbours keep theirs;
//   wetting and drying: nnodecode(cbn) = setwdcb, nnodecode(obn) = setwdob;
//   momentum (non-conservative): uu2, vv2 at cbn or obn from the records.
#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "subdomain/subdomain.hpp"

namespace subdomain {

void enforceecb() {
    for (int i = 1; i <= ncbn; ++i) global::eta2(cbn(i)) = setecb(i);
}

void enforceeob() {
    for (int i = 1; i <= nobn; ++i) global::etas(obn(i)) = seteob(i);
}

void enforceeib() {
    for (int i = 1; i <= nibn; ++i) global::etas(ibn(i)) = seteib(i);
}

void enforcegwcelvob() {
    using namespace global;
    for (int i = 1; i <= nobn; ++i) {
        const int k = obn(i);
        if (ilump != 0) {
            gwce_lv(k) = coefd(k) * etas(k);
            continue;
        }
        double row = 0.0;
        for (int j = 1; j <= sizes::MNEI; ++j) {
            const int m = mesh::neitab(k, j);
            if (m != 0) row += COEF(k, j) * etas(m);
        }
        gwce_lv(k) = row;
    }
}

void enforcewdcb() {
    for (int i = 1; i <= ncbn; ++i) global::nnodecode(cbn(i)) = setwdcb(i);
}

void enforcewdob() {
    for (int i = 1; i <= nobn; ++i) global::nnodecode(obn(i)) = setwdob(i);
}

void enforceuvcb() {
    for (int i = 1; i <= ncbn; ++i) {
        global::uu2(cbn(i)) = setucb(i);
        global::vv2(cbn(i)) = setvcb(i);
    }
}

void enforceuvob() {
    for (int i = 1; i <= nobn; ++i) {
        global::uu2(obn(i)) = setuob(i);
        global::vv2(obn(i)) = setvob(i);
    }
}

bool replaces_elevation_forcing() { return subdomainOn && enforcebn == 1; }

void impose_continuity_rows() {
    if (!subdomainOn || enforcebn != 2) return;
    enforceeob();
    enforceeib();
    enforcegwcelvob();
}

void impose_wet_dry() {
    if (!subdomainOn) return;
    if (enforcebn == 1) enforcewdcb();
    if (enforcebn == 2) enforcewdob();
}

void impose_velocities() {
    if (!subdomainOn) return;
    if (enforcebn == 1) enforceuvcb();
    if (enforcebn == 2) enforceuvob();
}

}  // namespace subdomain
