// The parametric vortex: set-up, the quadrant radii and their interpolation,
// the inflow angle, the translation velocity, and the wind and pressure at a
// point.
//
// A point evaluation of the asymmetric Holland model (uvp) at distance r (nm)
// and azimuth theta from the centre, with Rm = rmw(theta), B and the maximum
// wind Vm at the top of the boundary layer:
//
//     X    = (Rm / r)^B,   h = 1852 r |f| / 2
//     Vg   = sqrt(Vm^2 X exp(1 - X) + h^2) - h            gradient wind
//     Vref = sqrt(Vm^2 + h^2) - h                          the same with X exp(1 - X) = 1
//     V    = windreduction Vg Vm / Vref                    rotational wind at 10 m
//     T    = |Vg / Vref| (utrans, vtrans)                  translation part
//     (u, v) = one2ten (T + s V (-cos(theta - beta), sin(theta - beta)))
//     p    = 100 (pc + (pn - pc) exp(-X))
//
// with the inflow angle beta = s fang(r, Rm) and s = +1 north of the equator
// (counter-clockwise turning), -1 south of it: there the rotational wind is
// the mirror image, clockwise, and still turned toward the centre. The
// generalized model (uvpr) takes its Rmax, B, Vmax and phi per point and
// weights the profile by phi. A point at the centre, a vortex without wind
// and a zero reference speed give finite values (no wind; the central
// pressure at the centre): nothing that leaves this module is NaN.
#include "vortex/vortex.hpp"

#include <cmath>

#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "io/units.hpp"

namespace vortex {

namespace {

// The Coriolis parameter at a latitude (degrees).
double coriolis(double latitude) { return omega2 * std::sin(latitude * deg2rad); }

// Half the Coriolis parameter's magnitude times a distance in nautical
// miles, m/s: the Coriolis term of the gradient-wind balance.
double coriolis_term(double r_nm) { return nm2m * r_nm * std::fabs(corio) * 0.5; }

// B limited to 1 to 2.5; a value that is not a number (no pressure drop and
// no wind) becomes 2.5.
double limited_b(double B) {
    if (B > 2.5 || std::isnan(B)) return 2.5;
    if (B < 1.0) return 1.0;
    return B;
}

// The wind at 10 m from the translation part (ut, vt) and the rotational
// speed V at azimuth theta with inflow angle beta (degrees); s the hemisphere.
void surface_wind(double ut, double vt, double V, double theta, double beta, double s, double& u, double& v) {
    const double sV = s * V;
    const double angle = (theta - beta) * deg2rad;
    u = global::one2ten * (ut - sV * std::cos(angle));
    v = global::one2ten * (vt + sV * std::sin(angle));
}

// The point at the centre: no wind and the central pressure.
void centre_values(double& u, double& v, double& p) {
    u = 0.0;
    v = 0.0;
    p = 100.0 * pc;
}

// The storm's translation (kt) in the proportion share of the profile, m/s.
void translation_part(double share, double utrans, double vtrans, double& ut, double& vt) {
    ut = share * utrans * kt2ms;
    vt = share * vtrans * kt2ms;
}

// The pressure (Pa) of the profile weight exp(-X).
double holland_pressure(double decay) { return 100.0 * (pc + (pn - pc) * decay); }

// Inverse-square weighting of two quadrant values by the angular distance
// delta (degrees) from the centre of the first one's quadrant.
double quadrant_weighting(double R1, double R2, double delta) {
    const double d1 = delta * delta;
    const double d2 = (90.0 - delta) * (90.0 - delta);
    return (R1 / d1 + R2 / d2) / (1.0 / d1 + 1.0 / d2);
}

// The first isotach with the largest flag of a ring position.
int first_largest_flag(int position) {
    int best = 0;
    for (int k = 1; k < 4; ++k)
        if (quadflag4[position][k] > quadflag4[position][best]) best = k;
    return best;
}

}  // namespace

double holland_factor(double R, double r, double B) {
    if (!(R > 0.0)) return 0.0;
    return std::pow(R / r, B);
}

double gradient_wind(double S, double X, double E, double h) { return std::sqrt(S * X * E + h * h) - h; }

double wind_ratio(double speed, double reference) { return reference == 0.0 ? 0.0 : speed / reference; }

double hemisphere(double latitude) { return latitude < 0.0 ? -1.0 : 1.0; }

void newvortex(double pn_, double pc_, double clat_, double clon_, double vmax_) {
    setvortex(pn_, pc_, clat_, clon_);
    vmax = vmax_;
    const double Vm = kt2ms * vmax_;
    const double B = limited_b(Vm * Vm * global::rhoair * e / ((pn_ - pc_) * 100.0));
    b = B;
    bs.fill(B);
    vmbl.fill(vmax_);
}

void setvortex(double pn_, double pc_, double clat_, double clon_) {
    pn = pn_;
    pc = pc_;
    clat = clat_;
    clon = clon_;
    corio = coriolis(clat_);
}

void setrmaxes(const std::array<double, 4>& r) {
    for (int q = 1; q <= 4; ++q) rmaxes[q] = r[q - 1];
}

void fitrmaxes() {
    rmaxes[0] = rmaxes[4];
    rmaxes[5] = rmaxes[1];
}

void fitrmaxes4() {
    for (QuadrantTable* t : {&quadir4, &rmaxes4, &bs4, &vmbl4}) {
        (*t)[0] = (*t)[4];
        (*t)[5] = (*t)[1];
    }
    quadflag4[0] = quadflag4[4];
    quadflag4[5] = quadflag4[1];
}

QuadrantOffset quadrant_offset(double theta) {
    if (theta <= 45.0) return {4, theta + 45.0};
    if (theta <= 135.0) return {1, theta - 45.0};
    if (theta <= 225.0) return {2, theta - 135.0};
    if (theta <= 315.0) return {3, theta - 225.0};
    return {4, theta - 315.0};
}

double rmw(double azimuth) {
    const QuadrantOffset q = quadrant_offset(azimuth);
    const double R1 = rmaxes[q.p];
    const double R2 = rmaxes[q.p + 1];
    if (q.delta < 1.0) return R1;
    if (q.delta > 89.0) return R2;
    return quadrant_weighting(R1, R2, q.delta);
}

double spinterp(double azimuth, double r, int selector) {
    const QuadrantTable* table = selector == select_rmax ? &rmaxes4
                                 : selector == select_b  ? &bs4
                                 : selector == select_vmax ? &vmbl4
                                                           : nullptr;
    if (table == nullptr) return 0.0;
    const QuadrantOffset q = quadrant_offset(azimuth);
    if (q.delta < 1.0) return interpr(*table, q.p, r);
    if (q.delta > 89.0) return interpr(*table, q.p + 1, r);
    return quadrant_weighting(interpr(*table, q.p, r), interpr(*table, q.p + 1, r), q.delta);
}

double interpr(const QuadrantTable& table, int position, double r) {
    const auto& F = quadflag4[position];
    const auto& R = quadir4[position];
    const auto& V = table[position];
    const int n = F[0] + F[1] + F[2] + F[3];
    if (n < 1 || n > 4) {
        io::units::write_line(io::units::screen_unit, "ERROR: interpR failed in nws20get.");
        return V[first_largest_flag(position)];
    }
    if (n == 1) return V[first_largest_flag(position)];
    // Isotachs j = 0 .. n - 1 from the outermost in; between j and j + 1 the
    // value is linear in r.
    if (r > R[0]) return V[0];
    for (int j = 0; j + 1 < n; ++j) {
        if (r > R[j + 1]) {
            const double t = (r - R[j + 1]) / (R[j] - R[j + 1]);
            return (1.0 - t) * V[j + 1] + t * V[j];
        }
    }
    return V[n - 1];
}

void uvp(double lat, double lon, double utrans, double vtrans, double& u, double& v, double& p) {
    // Distance from the centre on the local plane.
    const double dx = mesh::longitude_difference(lon, clon) * deg2m * std::cos(clat * deg2rad);
    const double dy = (lat - clat) * deg2m;
    const double d = std::sqrt(dx * dx + dy * dy);
    // At the centre: no wind, the central pressure.
    if (d < 1.0) {
        centre_values(u, v, p);
        return;
    }
    // Distance in nautical miles and the azimuth in (0, 360], north 360.
    const double r = d * m2nm;
    double theta = std::atan2(dx, dy) * rad2deg + 360.0;
    if (theta > 360.0) theta -= 360.0;
    latestangle = theta;
    // The radius of maximum winds at that azimuth.
    const double Rm = rmw(theta);
    latestrmax = Rm;
    // The gradient wind and its reference with the profile factor 1.
    const double Vm = kt2ms * vmax;
    const double h = coriolis_term(r);
    const double X = holland_factor(Rm, r, b);
    const double Vg = gradient_wind(Vm * Vm, X, std::exp(1.0 - X), h);
    const double Vref = std::sqrt(Vm * Vm + h * h) - h;
    // Translation part and rotational speed; none without a wind.
    double ut = 0.0, vt = 0.0, V = 0.0;
    if (Vm > 0.0) {
        translation_part(std::fabs(wind_ratio(Vg, Vref)), utrans, vtrans, ut, vt);
        V = Vref == 0.0 ? 0.0 : global::windreduction * Vg * Vm / Vref;
    }
    // Turned by the inflow angle toward the centre, in the sense of
    // the hemisphere.
    const double s = hemisphere(clat);
    surface_wind(ut, vt, V, theta, s * fang(r, Rm), s, u, v);
    // The pressure of the profile.
    p = holland_pressure(std::exp(-X));
}

void uvpr(double dist, double azimuth, double rmx, double rmxtrue, double b_, double vmax_, double phi_,
          double utrans, double vtrans, int geof, double& u, double& v, double& p) {
    b = b_;
    vmax = vmax_;
    phi = phi_;
    if (dist < 1.0) {
        centre_values(u, v, p);
        return;
    }
    const double Vm = kt2ms * vmax_;
    const double h = coriolis_term(dist);
    const double X = holland_factor(rmx, dist, b_);
    const bool coriolis_profile = geof == 1;
    const double E = coriolis_profile ? std::exp(phi_ * (1.0 - X)) : std::exp(1.0 - X);
    const double S = coriolis_profile ? Vm * Vm + Vm * nm2m * rmx * std::fabs(corio) : Vm * Vm;
    const double Vg = gradient_wind(S, X, E, h);
    double ut = 0.0, vt = 0.0, V = 0.0;
    if (Vm > 0.0) {
        translation_part(std::fabs(wind_ratio(Vg, Vm)), utrans, vtrans, ut, vt);
        V = global::windreduction * Vg;
    }
    const double s = hemisphere(clat);
    surface_wind(ut, vt, V, azimuth, s * fang(dist, rmxtrue), s, u, v);
    p = holland_pressure(coriolis_profile ? std::exp(-phi_ * X) : std::exp(-X));
}

double fang(double r, double rmx) {
    if (r >= 0.0 && r < rmx) return 10.0 * r / rmx;
    if (r >= rmx && r < 1.2 * rmx) return 10.0 + 75.0 * (r / rmx - 1.0);
    if (r >= 1.2 * rmx) return 25.0;
    return 0.0;
}

void uvtrans(double lat1, double lon1, double lat2, double lon2, double t1, double t2, double& u, double& v) {
    if (t2 == t1) {
        u = 0.0;
        v = 0.0;
        return;
    }
    const double mean_lat = (lat1 + lat2) / 2.0;
    const double Dx = global::sphericaldistance((lon2 - lon1) * deg2rad, 0.0, mean_lat, mean_lat);
    const double Dy = global::sphericaldistance(0.0, (lat2 - lat1) * deg2rad, lat1, lat2);
    const double speed_x = std::fabs(Dx / (t2 - t1));
    const double speed_y = std::fabs(Dy / (t2 - t1));
    u = lon2 - lon1 >= 0.0 ? speed_x : -speed_x;
    v = lat2 - lat1 >= 0.0 ? speed_y : -speed_y;
}

double getlatestangle() { return latestangle; }

double getlatestrmax() { return latestrmax; }

void latlon2xy(double lat, double lon, double reflat, double reflon, double& x, double& y) {
    x = (lon - reflon) * deg2m * std::cos(reflat * deg2rad);
    y = deg2m * lat;
}

void xy2latlon(double x, double y, double reflat, double reflon, double& lat, double& lon) {
    lat = y / deg2m;
    lon = x / (deg2m * std::cos(reflat * deg2rad)) + reflon;
}

}  // namespace vortex
