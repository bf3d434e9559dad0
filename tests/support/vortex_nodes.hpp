// Nodes placed about a storm centre and a storm track in the columns of the
// asymmetric vortex models, for the tests of the NWS 19 and NWS 20 readers;
// with the check that the forcing of a hot-start step equals the step of the
// continuous run.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "runtime/arrays.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "support/storm_track.hpp"
#include "wind/storm_track.hpp"
#include "wind/wind.hpp"

namespace testing_support {

inline constexpr double kt2ms = 0.5144444444444445;
inline constexpr double deg2rad = 0.017453292519943295;
inline constexpr double deg2m = 111320.70205177447;

struct Place {
    double lat, lon;
};

// A node r nautical miles from (clat, clon) at an azimuth (degrees clockwise
// from north), on the readers' local plane.
inline Place place_at(double clat, double clon, double r, double azimuth) {
    const double d = r * 1852.0;
    return {clat + d * std::cos(azimuth * deg2rad) / deg2m,
            clon + d * std::sin(azimuth * deg2rad) / (deg2m * std::cos(clat * deg2rad))};
}

class VortexNodes : public LogCapture {
protected:
    // generalized: the track lines in the columns of NWS 20, else of NWS 19.
    explicit VortexNodes(bool generalized) : generalized_layout(generalized) {}
    void SetUp() override {
        LogCapture::SetUp();
        global::g = 9.81;
        sizes::GBLINPUTDIR = dir.path().string();
        mark_state();
    }
    void TearDown() override {
        io::units::close(wind::trackunit);
        LogCapture::TearDown();
    }
    // The mesh nodes at these places (spherical coordinates), with the wind
    // and pressure arrays the readers fill.
    void nodes(const std::vector<Place>& places) {
        const int n = static_cast<int>(places.size());
        mesh::NP = n;
        mesh::ICS = 2;
        hyloma::allocate(mesh::slam, "slam", n, 0.0);
        hyloma::allocate(mesh::sfea, "sfea", n, 0.0);
        hyloma::allocate(WVNX, "test_wvnx", n, 0.0);
        hyloma::allocate(WVNY, "test_wvny", n, 0.0);
        hyloma::allocate(PRN, "test_prn", n, 0.0);
        for (int j = 1; j <= n; ++j) {
            mesh::slam(j) = places[static_cast<std::size_t>(j - 1)].lon * deg2rad;
            mesh::sfea(j) = places[static_cast<std::size_t>(j - 1)].lat * deg2rad;
        }
    }
    // The track file "fort.22"; the reader opens it again on its next call.
    void track(const std::vector<CycleLine>& lines) {
        std::string text;
        for (const CycleLine& l : lines) text += cycle_line(l, generalized_layout);
        write_file(dir / "fort.22", text);
        io::units::close(wind::trackunit);
    }

    // The wind at a node r nautical miles east of the storm of the cycles a
    // and b standing at 20 N, then of the same storm at 20 S; read() has the
    // reader evaluate the track.
    struct HemisphereWinds {
        std::vector<double> u, v;  // north first
    };
    HemisphereWinds winds_in_both_hemispheres(CycleLine a, CycleLine b, double r, const std::function<void()>& read) {
        HemisphereWinds w;
        for (const char ns : {'N', 'S'}) {
            back_to_mark();
            nodes({place_at(ns == 'N' ? 20.0 : -20.0, -80.0, r, 90.0)});
            a.ns = b.ns = ns;
            track({a, b});
            read();
            w.u.push_back(WVNX(1));
            w.v.push_back(WVNY(1));
        }
        return w;
    }

    // The forcing of a hot-start step (stress, pressure, output wind of the
    // new level), in the middle of a cycle and on a cycle's own time, equals
    // that of the step the continuous run made then, to the last bit, and so
    // does the storm-centre record. lines(shift) is the track with its hours
    // less shift: the continued run's track counts its hours from the
    // restart.
    void expect_hot_start_step_as_continuous(int nws, const std::function<std::vector<CycleLine>(int)>& lines) {
        global::NWS = nws;
        global::rampmete = 0.7;
        mark_state();
        auto set_up = [&] {
            io::units::close(wind::trackunit);
            back_to_mark();
            std::vector<Place> p;
            for (int j = 0; j < 6; ++j) p.push_back(place_at(25.0, 0.2, 10.0 + 12.0 * j, 60.0 * j));
            nodes(p);
            sizes::MNP = mesh::NP;
            global::alloc_main12();
            wind::initWindModule();
        };
        auto forcing = [] {
            std::vector<double> f;
            for (const auto* a : {&global::wsx2, &global::wsy2, &global::pr2, &global::wvnxout, &global::wvnyout})
                for (int j = 1; j <= mesh::NP; ++j) f.push_back((*a)(j));
            return f;
        };
        for (const int restart_hour : {3, 6}) {
            const double restart = 3600.0 * restart_hour;
            set_up();
            track(lines(0));
            wind::coldStartMeteorologicalForcing(nws);
            for (double t = 600.0; t <= restart; t += 600.0)
                wind::getMeteorologicalForcing(nws, global::wsx2, global::wsy2, global::pr2, global::wvnxout,
                                               global::wvnyout, t);
            const std::vector<double> steps = forcing();
            const std::vector<double> eye = {wind::eyelat[2], wind::eyelon[2], wind::vortexrmw};

            set_up();
            track(lines(restart_hour));
            wind::hotStartMeteorologicalForcing(nws, global::wsx2, global::wsy2, global::pr2, global::wvnxout,
                                                global::wvnyout, restart, 0.7);
            EXPECT_EQ(forcing(), steps) << restart;
            EXPECT_EQ((std::vector<double>{wind::eyelat[2], wind::eyelon[2], wind::vortexrmw}), eye) << restart;
            EXPECT_GT(std::fabs(global::wsy2(2)), 1.0e-4) << restart;
            EXPECT_EQ(global::wvnxout(3), 0.7 * wind::wvnx2(3));
        }
    }

    hyloma::Array1<double> WVNX, WVNY, PRN;
    const double to_water = 1000.0 * 9.81;

private:
    bool generalized_layout;
};

}  // namespace testing_support
