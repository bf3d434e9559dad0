// Benchmark of the mesh file reader: writes a structured mesh of n x n nodes
// (by default 1001 x 1001: about a million nodes and two million elements)
// with an open boundary along one side and a land boundary along the other
// three to a temporary file, then times one mesh::readMesh of it, both
// passes included. Reports the time, the bytes held by the arrays the read
// allocated, and the peak resident memory of the process before and after
// the read (the file itself is held in memory while it is read).
//
// Usage: mesh_read_bench [nodes per side]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/arrays.hpp"
#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "mesh_generator.hpp"
#include "sizes/sizes.hpp"
#include "runtime/stop.hpp"

namespace {

long peak_resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

void append_int(std::string& out, long v) {
    char buf[24];
    int n = std::snprintf(buf, sizeof buf, "%ld", v);
    out.append(buf, static_cast<std::size_t>(n));
}

// Collects text and writes it to the file in blocks, so that writing the
// mesh does not raise the peak memory of the process.
class BlockWriter {
public:
    explicit BlockWriter(const std::filesystem::path& file) : out_(file, std::ios::binary) {}
    ~BlockWriter() { flush(); }
    std::string& text() { return text_; }
    void flush_if_full() {
        if (text_.size() > (1u << 20)) flush();
    }
    std::size_t bytes() const { return written_ + text_.size(); }

private:
    void flush() {
        out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        written_ += text_.size();
        text_.clear();
    }
    std::ofstream out_;
    std::string text_;
    std::size_t written_ = 0;
};

// The structured mesh of mesh_generator.hpp with its boundaries. Gives the
// file size.
std::size_t write_structured_mesh(const std::filesystem::path& file, int n) {
    const bench::StructuredMesh mesh{n};
    BlockWriter writer(file);
    std::string& text = writer.text();
    text += "structured benchmark mesh\n";
    append_int(text, mesh.elements());
    text += ' ';
    append_int(text, mesh.nodes());
    text += '\n';
    char buf[128];
    for (long k = 0; k < mesh.nodes(); ++k) {
        double x = 0.0, y = 0.0, depth = 0.0;
        mesh.node(k, x, y, depth);
        int len = std::snprintf(buf, sizeof buf, "%ld %.10f %.10f %.6f\n", k + 1, x, y, depth);
        text.append(buf, static_cast<std::size_t>(len));
        writer.flush_if_full();
    }
    for (long e = 0; e < mesh.elements(); ++e) {
        long a = 0, b = 0, c = 0;
        mesh.element(e, a, b, c);
        int len = std::snprintf(buf, sizeof buf, "%ld 3 %ld %ld %ld\n", e + 1, a, b, c);
        text.append(buf, static_cast<std::size_t>(len));
        writer.flush_if_full();
    }
    // One open boundary along the bottom row; one land boundary up the
    // right side, along the top and down the left side.
    text += "1\n";
    append_int(text, n);
    text += "\n";
    append_int(text, n);
    text += " = number of nodes for elevation boundary 1\n";
    for (int i = 0; i < n; ++i) {
        append_int(text, i + 1);
        text += '\n';
    }
    const long land = 3L * n - 2;
    text += "1\n";
    append_int(text, land);
    text += "\n";
    append_int(text, land);
    text += " 20 = number of nodes and type of flow boundary 1\n";
    for (int j = 0; j < n; ++j) {
        append_int(text, static_cast<long>(j) * n + n);
        text += '\n';
    }
    for (int i = n - 2; i >= 0; --i) {
        append_int(text, static_cast<long>(n - 1) * n + i + 1);
        text += '\n';
    }
    for (int j = n - 2; j >= 0; --j) {
        append_int(text, static_cast<long>(j) * n + 1);
        text += '\n';
    }
    return writer.bytes();
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1001;
    if (n < 2 || n > 20000) {
        std::fprintf(stderr, "usage: mesh_read_bench [nodes per side, 2..20000]\n");
        return 1;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "mesh_read_bench";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "fort.14";
    const std::size_t file_bytes = write_structured_mesh(file, n);

    global::initlogging();
    global::setmessagesource("mesh_read_bench");
    global::NSCREEN = 0;
    if (io::units::open(16, (dir / "fort.16").string(), io::units::Status::Replace, io::units::Action::Write) != 0) {
        std::fprintf(stderr, "cannot open the log in %s\n", dir.string().c_str());
        return 1;
    }
    sizes::meshfilename = file.string();
    sizes::meshtype = 1;

    const long rss_before = peak_resident_kib();
    const auto start = std::chrono::steady_clock::now();
    try {
        mesh::readMesh();
    } catch (const hyloma::ProgramStop& stop) {
        std::fprintf(stderr, "the read stopped with status %d; see %s\n", stop.status,
                     (dir / "fort.16").string().c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long rss_after = peak_resident_kib();

    const std::size_t array_bytes = hyloma::allocated_bytes();
    const std::size_t dict_bytes = mesh::node_dict.heads.capacity() * sizeof(hashtable::Ipair) +
                                   mesh::node_dict.tail.capacity() * sizeof(std::int32_t) +
                                   mesh::node_dict.chain.capacity() * sizeof(hashtable::Ipair);
    std::printf("mesh: %d nodes, %d elements, %d open and %d land boundary nodes, file %.1f MB\n", mesh::NP,
                mesh::NE, boundaries::neta, boundaries::NVEL, file_bytes / 1e6);
    std::printf("read: %.3f s (%.1f ns per node line + element line)\n", seconds,
                1e9 * seconds / (static_cast<double>(mesh::NP) + mesh::NE));
    std::printf("arrays: %.1f MB (%.1f bytes per node), node dictionary %.1f MB\n", array_bytes / 1e6,
                static_cast<double>(array_bytes) / mesh::NP, dict_bytes / 1e6);
    std::printf("peak resident memory: %.1f MB before the read, %.1f MB after\n", rss_before / 1024.0,
                rss_after / 1024.0);

    io::units::close_all();
    std::filesystem::remove_all(dir);
    return 0;
}
