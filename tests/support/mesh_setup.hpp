// A test fixture that reads a small mesh from an inline mesh file and runs
// the geometry set-up on it, with the log and the screen captured, on the
// fresh shared state of FreshState; and the mesh file text for a list of
// nodes and elements.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "support/stops.hpp"

namespace testing_support {

struct MeshNode {
    double x = 0.0;
    double y = 0.0;
    double depth = 1.0;
};

// A mesh file with node labels 1..n in the order given, the elements as
// triples of node labels, and no boundary segments. Coordinates are written
// with 17 significant digits, so they are read back exactly.
inline std::string mesh_file_text(const std::vector<MeshNode>& nodes, const std::vector<std::array<int, 3>>& elements) {
    std::string text = "test mesh\n" + std::to_string(elements.size()) + " " + std::to_string(nodes.size()) + "\n";
    char line[128];
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        std::snprintf(line, sizeof line, "%zu %.17g %.17g %.17g\n", i + 1, nodes[i].x, nodes[i].y, nodes[i].depth);
        text += line;
    }
    for (std::size_t e = 0; e < elements.size(); ++e)
        text += std::to_string(e + 1) + " 3 " + std::to_string(elements[e][0]) + " " +
                std::to_string(elements[e][1]) + " " + std::to_string(elements[e][2]) + "\n";
    return text + "0\n0\n0\n0\n";
}

// The log lines of the geometry set-up around the neighbour tables, for a
// shortest and a longest row of least and most entries.
inline const std::string table_started = "INFO: initializeMesh: THE NEIGHBOR TABLE IS BEING COMPUTED.\n";
inline std::string table_completed(int least, int most) {
    const std::string m = std::to_string(most);
    return "INFO: initializeMesh: THE NEIGHBOR TABLE IS COMPLETED. THE MINIMUM NUMBER OF NEIGHBORS FOR ANY NODE = " +
           std::to_string(least) + ". 1+THE MAXIMUM NUMBER OF NEIGHBORS FOR ANY NODE = " + m +
           ". THE PARAMETER MNEI CAN BE SET AS SMALL AS " + m + ".\n";
}
inline const std::string terminating = "INFO: terminate: HYLOMA Terminating.\n";

class MeshSetup : public LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        sizes::meshfilename = (dir / "fort.14").string();
        sizes::meshtype = 1;
        mark_state();
    }
    void TearDown() override {
        io::units::close(14);
        LogCapture::TearDown();
    }
    // Back to the state of the fixture's set-up, for the next case of a
    // table: no mesh.
    void reset() {
        io::units::close(14);
        back_to_mark();
    }

    // Reads the mesh file text; a read that stops fails the test.
    void read(const std::string& text) {
        write_file(dir / "fort.14", text);
        ASSERT_EQ(stop_status([] { mesh::readMesh(); }), -1) << log();
        log_before_geometry_ = log().size();
        screen_before_geometry_ = screen().size();
    }

    // Reads the mesh and runs the geometry set-up in the coordinate system
    // ics about the centre (lon0, lat0) in degrees; the stop status, -1 when
    // it ran through.
    int set_up(const std::string& text, int ics = 1, double lon0 = 0.0, double lat0 = 0.0) {
        read(text);
        if (testing::Test::HasFatalFailure()) return -2;
        mesh::ICS = ics;
        mesh::slam0 = lon0;
        mesh::sfea0 = lat0;
        return stop_status([] { mesh::initializeMesh(); });
    }
    int set_up(const std::vector<MeshNode>& nodes, const std::vector<std::array<int, 3>>& elements, int ics = 1,
               double lon0 = 0.0, double lat0 = 0.0) {
        return set_up(mesh_file_text(nodes, elements), ics, lon0, lat0);
    }

    // What the geometry set-up wrote to the log and to the screen.
    std::string geometry_log() { return log().substr(log_before_geometry_); }
    std::string geometry_screen() { return screen().substr(screen_before_geometry_); }

private:
    std::size_t log_before_geometry_ = 0;
    std::size_t screen_before_geometry_ = 0;
};

}  // namespace testing_support
