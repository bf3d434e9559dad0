// The mesh file reader, the allocation of the nodal and elemental arrays,
// the per-segment boundary tables built from the typed records, and the
// module's fatal exit.
//
// The file is held in memory on unit 14 and read twice, every line but the
// title in free form. The first pass skips the node, element and boundary
// node lines unread; only the second converts their values.
#include "mesh/mesh.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "boundaries/boundaries.hpp"
#include "fem/element.hpp"
#include "global/global.hpp"
#include "io/list_input.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "sizes/sizes.hpp"
#include "runtime/stop.hpp"

namespace mesh {

namespace {

// Unit number shared by the opening in read14, the reads of both passes and the closing on each
// refusal.
constexpr int mesh_unit = 14;
// Fill value for integer arrays at allocation, so an entry that no step has set yet can be told
// from a real index or count.
constexpr int missing = global::missing_int;
constexpr double missing_real = global::missing_real;

using boundaries::FlowFamily;

// The second pass also gives the dictionary back when the file ends early.
enum class Pass { Dimensions, Values };

// Takes long long so that int and long counts, sums of counts and sizeof...(T) all go through one
// conversion.
std::string num(long long v) { return std::to_string(v); }

// The text is moved into global::scratchmessage and passed on from there, so the next message
// overwrites it. A caller that needs the wording again must keep its own copy.
void message_all(int level, std::string text) {
    global::scratchmessage = std::move(text);
    global::allmessage(level, global::scratchmessage);
}

void message_log(int level, std::string text) {
    global::scratchmessage = std::move(text);
    global::logmessage(level, global::scratchmessage);
}

// --- Stops -----------------------------------------------------------------

// An ERROR about the file's content, then the end of the run.
[[noreturn]] void refuse(std::string text) {
    // The message goes out before the unit is closed and terminate throws. Control never comes
    // back, so callers such as node_of go on as if the checked condition held.
    message_all(global::ERROR, std::move(text));
    io::units::close(mesh_unit);
    terminate();
}

[[noreturn]] void premature_end(const io::TextReader& in, Pass pass) {
    message_all(global::ERROR, "Reached premature end of file on line " + num(in.line_number() + 1) + ".");
    io::units::close(mesh_unit);
    // Only the second pass can find the dictionary allocated, because read14 creates it between
    // the two passes. The test on allocated() keeps the close from being asked of a dictionary
    // that was never made.
    if (pass == Pass::Values && node_dict.allocated()) hashtable::close_dict(node_dict);
    terminate();
}

// The mesh reader's report of a failed read, followed by the reader's own
// wording, which names the file and the value.
[[noreturn]] void read_failed(const io::TextReader& in, const io::ReadResult& r, Pass pass) {
    // Running out of lines is worded as a premature end and gets no error code. Every other status
    // gives two messages, the numbered code first and then the reader's explanation.
    if (r.status == io::read_end_of_file) premature_end(in, pass);
    message_all(global::ERROR,
                "Reading line " + num(r.line) + " gave the following error code: " + num(r.status) + ".");
    message_all(global::ERROR, io::read_error_text(in.name(), r));
    io::units::close(mesh_unit);
    terminate();
}

// --- Reading lines ------------------------------------------------------------

// One free-form read; any fault ends the run with the mesh reader's
// messages.
template <class... T>
void read_line(io::TextReader& in, Pass pass, T&... out) {
    // The values are filled in the order of the arguments, so the order at the call must match the
    // order in the file. A read may run on over several lines here, which is harmless for count
    // lines because both passes read them with the same number of values.
    const io::ReadResult r = io::try_read_values(in, out...);
    if (r.status != io::read_ok) read_failed(in, r, pass);
}

// The read of a node, element or boundary node line. The first pass skips
// these lines by count, so each must hold all its values: a read that runs on
// into the next line would take the lines after it out of step.
template <class... T>
void read_item_line(io::TextReader& in, const char* kind, T&... out) {
    const long line = in.line_number() + 1;
    // The pass is fixed to Values because the first pass steps over these lines with skip_lines
    // and never converts them.
    read_line(in, Pass::Values, out...);
    if (in.line_number() != line)
        refuse("Line " + num(line) + " of the mesh file holds fewer than the " + num(sizeof...(T)) + " values of " +
               kind + ".");
}

// Steps over n lines without looking at their content; n = 0 reads nothing. A count larger than
// the rest of the file ends in premature_end, so returning proves that the file really has those n
// lines.
void skip_lines(io::TextReader& in, long long n, Pass pass) {
    std::string_view line;
    for (long long i = 0; i < n; ++i)
        if (!in.next_line(line)) premature_end(in, pass);
}

void read_title(io::TextReader& in, Pass pass) {
    // Both passes read the title, the second one to get past it to the counts line; agrid is
    // simply stored again with the same text.
    const io::ReadResult r = io::try_read_text(in, title_length, agrid);
    if (r.status != io::read_ok) read_failed(in, r, pass);
}

// --- Checks of the counts -------------------------------------------------------

void require_not_negative(long long value, const std::string& what, long line) {
    // Without this check a negative count would pass through skip_lines as an empty loop and then
    // reach the allocations as a size.
    if (value < 0) refuse(what + " on line " + num(line) + " is " + num(value) + "; it must not be negative.");
}

// A count that sizes storage before the lines it counts are seen: it cannot
// be larger than what the file could hold, each line taking one byte at
// least (per_line lines counted for one line of the file).
void require_within_file(long long value, const std::string& what, long line, const io::TextReader& in,
                         long long per_line) {
    // One more than the bytes, since the last line may be empty or lack its line end: 99 bytes can
    // hold at most 100 lines.
    const long long lines = static_cast<long long>(in.text().size()) + 1;
    // The second bound keeps per_line * value within an int. With per_line = 2 and 100 possible
    // lines the limit is 200; for a huge file it is 2147483647 / 2 = 1073741823, so the later 2 *
    // NVEL still fits.
    const long long limit = std::min<long long>(per_line * lines, std::numeric_limits<std::int32_t>::max() / per_line);
    if (value > limit)
        refuse(what + " on line " + num(line) + " is " + num(value) + ", more than the mesh file can hold.");
}

// The second pass must find the counts the first pass sized the storage by.
void require_unchanged(long long value, long long first, const std::string& what, long line) {
    // The arrays and the loops of the second pass rely on the first pass's numbers, so a different
    // value must stop the run before anything is stored by it.
    if (value != first)
        refuse(what + " on line " + num(line) + " is " + num(value) + " but was " + num(first) +
               " in the first reading of the mesh file.");
}

// Names of the counts as they appear in messages, shared by the checks of both passes so that the
// same count is called the same in either.
const std::string what_ne = "The number of elements NE";
const std::string what_np = "The number of nodes NP";
const std::string what_nope = "The number of elevation boundary segments NOPE";
const std::string what_neta = "The number of elevation boundary nodes NETA";
const std::string what_nbou = "The number of flow boundary segments NBOU";
const std::string what_nvel = "The number of flow boundary nodes NVEL";
// The per-segment names are built on each call because they carry the segment number k.
std::string what_nvdll(int k) { return "The number of nodes NVDLL of elevation boundary segment " + num(k); }
std::string what_nvell(int k) { return "The number of nodes NVELL of flow boundary segment " + num(k); }
std::string what_ibtype(int k) { return "The type IBTYPE of flow boundary segment " + num(k); }

// A real of a node or boundary line that the physics uses: NaN and the
// infinities are refused where they are read, not steps later where they
// have spread.
void require_finite(double value, const char* what, const io::TextReader& in) {
    // Call this straight after the read of the value's line: the message takes its line number
    // from the reader's current position.
    if (std::isfinite(value)) return;
    refuse(std::string("The ") + what + " on line " + num(in.line_number()) + " of the mesh file " + in.name() +
           " is " + io::value_text(value) + "; it must be a finite number.");
}

// --- Node labels -------------------------------------------------------------

int node_of(int label, const io::TextReader& in) {
    // Turns a file label into a node index from 1 to NP. It works only after read_node_lines has
    // filled node_dict.
    const int node = hashtable::find(node_dict, label);
    // Indices start at 1, so 0 is free to mean that the label was not found.
    if (node == 0)
        refuse("The node label " + num(label) + " on line " + num(in.line_number()) +
               " is not the label of any node line.");
    return node;
}

// --- The passes ---------------------------------------------------------------

void read_node_lines(io::TextReader& in) {
    const long first_line = in.line_number() + 1;
    for (int i = 1; i <= NP; ++i) {
        int label = 0;
        double x = 0.0, y = 0.0, depth = 0.0;
        read_item_line(in, "a node line", label, x, y, depth);
        require_finite(x, "x coordinate", in);
        require_finite(y, "y coordinate", in);
        require_finite(depth, "depth", in);
        // Looked up before this node is added, so a hit is an earlier node line. The value found
        // is that node's index, from which the message works out its line.
        const int earlier = hashtable::find(node_dict, label);
        if (earlier != 0)
            refuse("The node label " + num(label) + " on line " + num(first_line + i - 1) +
                   " is also the label of the node line on line " + num(first_line + earlier - 1) + ".");
        // A node's index is its place in the file, whatever its label: a first node line labelled
        // 700 is node 1. labels keeps the way back from index to label.
        labels(i) = label;
        // Stored as read, in the units of the file. X and Y keep their missing value until
        // initializeMesh computes them.
        slam(i) = x;
        sfea(i) = y;
        DP(i) = depth;
        // Added last, once the values are accepted and the label is known to be new, so each label
        // stands for exactly one node.
        hashtable::add_ipair(node_dict, label, i);
    }
}

void read_element_lines(io::TextReader& in) {
    for (int e = 1; e <= NE; ++e) {
        // The element's own number is read only to get past it; elements are numbered by their
        // order in the file.
        int number = 0, count = 0, n1 = 0, n2 = 0, n3 = 0;
        read_item_line(in, "an element line", number, count, n1, n2, n3);
        // The read takes five values whatever the count says, so the count is judged afterwards. A
        // line starting "8 4" is refused here even though three node labels could be read from it.
        if (count != 3)
            refuse("The element on line " + num(in.line_number()) + " of the mesh file " + in.name() + " has " +
                   num(count) + " nodes; every element of the mesh must be a triangle of 3 nodes.");
        // The three nodes keep the order of the file. That order gives the sign of the area, and
        // require_counterclockwise_elements later refuses an element listed clockwise.
        nm(e, 1) = node_of(n1, in);
        nm(e, 2) = node_of(n2, in);
        nm(e, 3) = node_of(n3, in);
    }
}

void read_elevation_segments(io::TextReader& in) {
    for (int k = 1; k <= boundaries::nope; ++k) {
        int n = 0;
        read_line(in, Pass::Values, n);
        // Checked before the node loop, so j stays within the length that the first pass stored
        // for this segment.
        require_unchanged(n, boundaries::nvdll(k), what_nvdll(k), in.line_number());
        boundaries::Simpleboundary_t& record = boundaries::elevationboundaries(k);
        record.segment = k;
        for (int j = 1; j <= n; ++j) {
            int label = 0;
            read_item_line(in, "an elevation boundary node line", label);
            const int node = node_of(label, in);
            record.nodes(j) = node;
            // The same node counted from 0: node 1 is held as 0. The two lists must be changed
            // together.
            record.nodes_zero_based(j) = node - 1;
        }
    }
}

// Stores each flow segment in the next free record of its family, whose position comes from a
// cursor and not from k. Simple, internal barrier, simple gives simple record 1, internal record
// 1, simple record 2.
void read_flow_segments(io::TextReader& in) {
    using namespace boundaries;
    // The cursors are shared variables of boundaries, also moved by populateHYLOMANativeArrays, so
    // each walk over the segments must first set them back to 1.
    sfcount = efcount = ifcount = ifwpcount = 1;
    for (int k = 1; k <= nbou; ++k) {
        int n = 0, type = 0;
        read_line(in, Pass::Values, n, type);
        require_unchanged(n, nvell(k), what_nvell(k), in.line_number());
        // The type picks the record array and the first pass counted the families by it, so a
        // changed type would move a cursor past the records counted for its family.
        require_unchanged(type, ibtype_orig(k), what_ibtype(k), in.line_number());
        switch (flow_family(type)) {
            case FlowFamily::Simple: {
                Simpleboundary_t& r = simplefluxboundaries(sfcount++);
                r.segment = k;
                for (int j = 1; j <= n; ++j) {
                    int label = 0;
                    read_item_line(in, "a flow boundary node line", label);
                    // Resolves the label once; the zero-based copy is then derived from the stored
                    // index and needs no second lookup.
                    r.nodes(j) = node_of(label, in);
                    r.nodes_zero_based(j) = r.nodes(j) - 1;
                }
                break;
            }
            case FlowFamily::ExternalBarrier: {
                Externalfluxboundary_t& r = externalfluxboundaries(efcount++);
                r.segment = k;
                for (int j = 1; j <= n; ++j) {
                    int label = 0;
                    double height = 0.0, supercritical = 0.0;
                    read_item_line(in, "an external barrier node line", label, height, supercritical);
                    // The reals are judged before the label is looked up, so a line with both
                    // faults is reported for its number.
                    require_finite(height, "barrier height", in);
                    require_finite(supercritical, "supercritical weir coefficient", in);
                    r.nodes(j) = node_of(label, in);
                    r.nodes_zero_based(j) = r.nodes(j) - 1;
                    r.barrier_height(j) = height;
                    r.supercritical_coefficient(j) = supercritical;
                }
                break;
            }
            case FlowFamily::InternalBarrier: {
                Internalfluxboundary_t& r = internalfluxboundaries(ifcount++);
                r.segment = k;
                for (int j = 1; j <= n; ++j) {
                    int label = 0, paired = 0;
                    double height = 0.0, subcritical = 0.0, supercritical = 0.0;
                    // One line describes a pair of nodes, one on each side of the barrier. This is
                    // why the first pass counts such a line twice.
                    read_item_line(in, "an internal barrier node line", label, paired, height, subcritical,
                                   supercritical);
                    require_finite(height, "barrier height", in);
                    require_finite(subcritical, "subcritical weir coefficient", in);
                    require_finite(supercritical, "supercritical weir coefficient", in);
                    r.nodes(j) = node_of(label, in);
                    // The paired label must also belong to a node line; a label with no node ends
                    // the run just like an unknown first label.
                    r.connected_nodes(j) = node_of(paired, in);
                    r.nodes_zero_based(j) = r.nodes(j) - 1;
                    r.connected_nodes_zero_based(j) = r.connected_nodes(j) - 1;
                    r.barrier_height(j) = height;
                    r.subcritical_coefficient(j) = subcritical;
                    r.supercritical_coefficient(j) = supercritical;
                }
                break;
            }
            case FlowFamily::InternalBarrierWithPipes: {
                Internalfluxboundarywithpipes_t& r = internalfluxboundarieswithpipes(ifwpcount++);
                r.segment = k;
                for (int j = 1; j <= n; ++j) {
                    int label = 0, paired = 0;
                    double height = 0.0, subcritical = 0.0, supercritical = 0.0;
                    double pipe_height = 0.0, pipe_coefficient = 0.0, pipe_diameter = 0.0;
                    // The first five values match the plain internal barrier line; the three pipe
                    // values follow them.
                    read_item_line(in, "an internal barrier node line with pipes", label, paired, height, subcritical,
                                   supercritical, pipe_height, pipe_coefficient, pipe_diameter);
                    require_finite(height, "barrier height", in);
                    require_finite(subcritical, "subcritical weir coefficient", in);
                    require_finite(supercritical, "supercritical weir coefficient", in);
                    require_finite(pipe_height, "pipe height", in);
                    // Infinity is greater than zero and would pass the sign test that follows, so
                    // it has to be refused here.
                    require_finite(pipe_coefficient, "pipe coefficient", in);
                    // The pipe flow divides by the coefficient (and by it
                    // plus one): only a positive loss makes a flow.
                    if (!(pipe_coefficient > 0.0))
                        refuse("The pipe coefficient on line " + num(in.line_number()) + " of the mesh file " +
                               in.name() + " is " + io::value_text(pipe_coefficient) +
                               "; it must be greater than 0.");
                    require_finite(pipe_diameter, "pipe diameter", in);
                    r.nodes(j) = node_of(label, in);
                    r.connected_nodes(j) = node_of(paired, in);
                    r.nodes_zero_based(j) = r.nodes(j) - 1;
                    r.connected_nodes_zero_based(j) = r.connected_nodes(j) - 1;
                    r.barrier_height(j) = height;
                    r.subcritical_coefficient(j) = subcritical;
                    r.supercritical_coefficient(j) = supercritical;
                    r.pipe_height(j) = pipe_height;
                    r.pipe_coefficient(j) = pipe_coefficient;
                    r.pipe_diameter(j) = pipe_diameter;
                }
                break;
            }
            case FlowFamily::Invalid:
                break;  // refused by the first pass
        }
    }
}

}  // namespace

void readMesh() {
    global::ScopedSource source("readMesh");
    // Picks the reader by file type. An unsupported or unknown type ends the run, so a return from
    // here means that read14 has stored a whole mesh.
    switch (sizes::meshtype) {
        case 1:
            read14();
            break;
        case 7:
            readmeshxdmf();
            break;
        default:
            message_all(global::ERROR, "The mesh file type " + num(sizes::meshtype) + " is not known.");
            terminate();
    }
}

// Type 7 is recognised only to be given its own explanation before the run ends; no file is
// opened.
void readmeshxdmf() {
    message_all(global::ERROR, "An XMDF mesh file was specified.");
    message_all(global::ERROR, "This HYLOMA executable was not compiled with XDMF support.");
    terminate();
}

// Needs mesh_unit open at its first line and leaves it rewound there. The counts go straight into
// the shared variables that size the storage, so they must pass their checks before any allocation
// uses them.
void read14FindDims() {
    global::ScopedSource source("read14FindDims");
    using namespace boundaries;
    const Pass pass = Pass::Dimensions;
    io::TextReader& in = io::units::reader(mesh_unit);

    // 1. Counts of the four flow families.
    numsimplefluxboundaries = numexternalfluxboundaries = 0;
    // The segment loop adds to these counts with ++, so they must start from zero at every read.
    numinternalfluxboundaries = numinternalfluxboundarieswithpipes = 0;

    // 2. Title, kept for the output headers.
    read_title(in, pass);
    message_log(global::INFO, "Mesh file comment line: " + global::trimmed(agrid));
    message_log(global::INFO, "Reading mesh file dimensions.");

    // 3. Element and node counts; the node and element lines are skipped.
    read_line(in, pass, NE, NP);
    // Kept for the messages. The element count comes before the node count on this line, though
    // the node lines come first in the file.
    const long counts_line = in.line_number();
    // The sign is tested ahead of the minimum sizes, so a negative count gets its own message
    // instead of the one about too few nodes or elements.
    require_not_negative(NE, what_ne, counts_line);
    require_not_negative(NP, what_np, counts_line);
    if (NP < 3)
        refuse("The mesh file gives NP = " + num(NP) + " on line " + num(counts_line) +
               "; a mesh needs at least 3 nodes.");
    if (NE < 1)
        refuse("The mesh file gives NE = " + num(NE) + " on line " + num(counts_line) +
               "; a mesh needs at least one element.");
    sizes::MNE = NE;
    sizes::MNP = NP;
    // This skip also bounds NP and NE, which have no require_within_file check. NP = 1000 in a
    // file of 50 lines stops at the end of the file, before read14 allocates any nodal array.
    skip_lines(in, NP, pass);
    skip_lines(in, NE, pass);

    // 4. Elevation segment and node counts, then their storage.
    read_line(in, pass, nope);
    require_not_negative(nope, what_nope, in.line_number());
    // Unlike NP and NE, this count sizes storage before the lines it counts have been passed, so
    // it is held against the size of the file first.
    require_within_file(nope, what_nope, in.line_number(), in, 1);
    sizes::MNOPE = nope;
    read_line(in, pass, neta);
    // Saved now because the total is compared with neta only after all segments are read, when the
    // reader is far past this line.
    const long neta_line = in.line_number();
    require_not_negative(neta, what_neta, neta_line);
    require_within_file(neta, what_neta, neta_line, in, 1);
    sizes::MNETA = neta;
    // Must come before the segment loop, which reads each length directly into nvdll(k).
    allocateelevationboundarylengths();
    allocatehylomaelevationboundaryarrays();

    // 5. Elevation segments: their lengths, their node lines counted.
    long long elevation_lines = 0;
    for (int k = 1; k <= nope; ++k) {
        read_line(in, pass, nvdll(k));
        require_not_negative(nvdll(k), what_nvdll(k), in.line_number());
        skip_lines(in, nvdll(k), pass);
        // Summed in long long, so that many large segment lengths cannot overflow the total before
        // it is compared.
        elevation_lines += nvdll(k);
    }
    // Too many nodes is fatal, too few only a warning. With neta = 10, segments of 6 and 5 nodes
    // are refused, 6 and 3 give a warning and 6 and 4 pass silently.
    if (elevation_lines > neta)
        refuse("Number of open boundary nodes was set to " + num(neta) + " on line " + num(neta_line) + " but " +
               num(elevation_lines) + " were found; there is room for no more than " + num(neta) + ".");
    if (elevation_lines != neta)
        message_all(global::WARNING, "Number of open boundary nodes was set to " + num(neta) + " but " +
                                         num(elevation_lines) + " were found.");

    // 6. Flow segment and node counts, then their storage.
    read_line(in, pass, nbou);
    require_not_negative(nbou, what_nbou, in.line_number());
    require_within_file(nbou, what_nbou, in.line_number(), in, 1);
    sizes::MNBOU = nbou;
    read_line(in, pass, NVEL);
    const long nvel_line = in.line_number();
    require_not_negative(NVEL, what_nvel, nvel_line);
    // An internal barrier line counts twice, so twice the file's lines.
    require_within_file(NVEL, what_nvel, nvel_line, in, 2);
    // Twice the stated count, which leaves room for a file whose NVEL counts each barrier pair
    // once. The check above keeps the product within an int.
    sizes::MNVEL = 2 * NVEL;
    allocatefluxboundarylengths();
    allocatehylomafluxboundaryarrays();

    // 7. Flow segments: lengths and types, node lines counted (internal
    //    barrier lines twice), families counted, other types refused.
    long long flow_lines = 0;
    for (int k = 1; k <= nbou; ++k) {
        read_line(in, pass, nvell(k), ibtype_orig(k));
        require_not_negative(nvell(k), what_nvell(k), in.line_number());
        // Skips the lines as they stand in the file, where a barrier pair takes one line; only the
        // node total below counts it twice.
        skip_lines(in, nvell(k), pass);
        flow_lines += nvell(k);
        switch (flow_family(ibtype_orig(k))) {
            case FlowFamily::Simple:
                ++numsimplefluxboundaries;
                break;
            case FlowFamily::ExternalBarrier:
                ++numexternalfluxboundaries;
                break;
            case FlowFamily::InternalBarrier:
                ++numinternalfluxboundaries;
                // The second node of each pair. A simple segment of 10 lines and an internal
                // barrier of 10 lines give 10 + 20 = 30 flow nodes.
                flow_lines += nvell(k);
                break;
            case FlowFamily::InternalBarrierWithPipes:
                ++numinternalfluxboundarieswithpipes;
                flow_lines += nvell(k);
                break;
            // An unknown type ends the run here, so no segment of this family reaches the second
            // pass or the tables built from it.
            case FlowFamily::Invalid:
                message_all(global::ERROR, "The boundary type " + num(ibtype_orig(k)) +
                                               " was found in the file but is not valid.");
                terminate();
        }
    }

    // 8. The flow node count against NVEL and against the storage.
    if (flow_lines > sizes::MNVEL)
        refuse("Number of land boundary nodes was set to " + num(NVEL) + " on line " + num(nvel_line) + " but " +
               num(flow_lines) + " were found; the flow boundary storage holds no more than " +
               num(sizes::MNVEL) + ".");
    // Reached only when the total fits the storage. With NVEL = 30 and room for 60, a total of 61
    // has already been refused, while 45 gives this warning and the run goes on.
    if (flow_lines != NVEL) {
        message_all(global::WARNING, "Number of land boundary nodes was set to " + num(NVEL) + " but " +
                                         num(flow_lines) + " were found.");
        message_log(global::DEBUG, "Here is the summary of land boundary node information:");
        message_log(global::DEBUG, "NVEL (specified number of land boundary nodes) = " + num(NVEL) +
                                       ". Counted number of land boundary nodes = " + num(flow_lines) + ".");
        // The per-segment listing is built only when the log takes DEBUG lines. Its running total
        // adds each segment's line count once, without doubling barrier pairs.
        if (global::NABOUT == -1) {
            long long total = 0;
            for (int k = 1; k <= nbou; ++k) {
                total += nvell(k);
                message_log(global::DEBUG, "ibtype(" + num(k) + ")=" + num(ibtype_orig(k)) + ", nvell(" + num(k) +
                                               ")=" + num(nvell(k)) + ", total=" + num(total) + ".");
            }
        }
    }

    // 9. Back to the first line for the second pass.
    io::units::rewind(mesh_unit);
    message_log(global::INFO, "Finished reading mesh file dimensions.");
}

// Every fault on the way leaves by the exception thrown in terminate, so a normal return means
// that the mesh is complete in the shared arrays; a mismatch in the boundary node totals may still
// have given warnings.
void read14() {
    global::ScopedSource source("read14");
    using namespace boundaries;

    // 1. Cleared here; set from the segments once they are stored.
    nfluxf = 0;

    // 2. Open the file.
    int status = 0;
    // Only trailing blanks are cut from the name. The outcome comes back in status, which must be
    // tested before the first pass asks for the unit's reader.
    global::openFileForRead(mesh_unit, global::trim_trailing_blanks(sizes::meshfilename), status);
    // A mesh file that is missing or cannot be opened is a file error.
    if (status != 0) terminate(hyloma::exit_io);

    // 3. First pass: the sizes.
    read14FindDims();

    // 4. The family counts, when the log takes DEBUG lines.
    if (global::NABOUT == -1) {
        message_log(global::DEBUG, "Number of elevation specified boundaries (nope): " + num(nope) + ".");
        message_log(global::DEBUG,
                    "Number of simple flux specified boundaries (0,1,2,etc): " + num(numsimplefluxboundaries) + ".");
        message_log(global::DEBUG,
                    "Number of external flux boundaries (3,etc): " + num(numexternalfluxboundaries) + ".");
        message_log(global::DEBUG,
                    "Number of internal flux boundaries (4,etc): " + num(numinternalfluxboundaries) + ".");
        message_log(global::DEBUG, "Number of internal flux boundaries with pipes (5,etc): " +
                                       num(numinternalfluxboundarieswithpipes) + ".");
    }

    // 5. Storage for every value of the file.
    allocateNodalAndElementalArrays();
    // The boundary storage depends on the counts of the first pass, so none of these calls may
    // move ahead of read14FindDims.
    allocateboundaryarrays();
    allocatefluxboundaryarraytemporaries();

    // 6. Second pass: every value, from the first line.
    message_log(global::INFO, "Reading mesh file coordinates,  connectivity, and boundary data.");
    const Pass pass = Pass::Values;
    io::TextReader& in = io::units::reader(mesh_unit);
    read_title(in, pass);

    // Read into locals, so that NE and NP keep the values the arrays were sized by and can be
    // compared with them.
    int ne = 0, np = 0;
    read_line(in, pass, ne, np);
    require_unchanged(ne, NE, what_ne, in.line_number());
    require_unchanged(np, NP, what_np, in.line_number());
    // Nodes must come before elements and boundaries: those lines refer to nodes by label, and
    // node_of can only find labels already in node_dict.
    read_node_lines(in);
    read_element_lines(in);

    // One variable takes the four boundary counts in turn, each compared before the next read
    // overwrites it.
    int count = 0;
    read_line(in, pass, count);
    require_unchanged(count, nope, what_nope, in.line_number());
    read_line(in, pass, count);
    require_unchanged(count, neta, what_neta, in.line_number());
    read_elevation_segments(in);

    read_line(in, pass, count);
    require_unchanged(count, nbou, what_nbou, in.line_number());
    read_line(in, pass, count);
    require_unchanged(count, NVEL, what_nvel, in.line_number());
    // The last part read from the file. The records it fills are the only source for the tables
    // built after the unit is closed.
    read_flow_segments(in);

    // 7. Done with the file: every value is in storage.
    io::units::close(mesh_unit);

    // 8. The per-segment tables, filled from the segment records.
    populateHYLOMANativeArrays();
    message_log(global::INFO, "Finished reading mesh file coordinates, connectivity, and boundary data.");
}

// Takes its sizes from MNP and MNE, so it must follow the first pass. Most arrays start with the
// missing value, and the steps that own them set or clear them later.
void allocateNodalAndElementalArrays() {
    global::ScopedSource source("allocateNodalAndElementalArrays");
    const int np = sizes::MNP;
    const int ne = sizes::MNE;
    hyloma::allocate(slam, "slam", np, missing_real);
    hyloma::allocate(sfea, "sfea", np, missing_real);
    hyloma::allocate(X, "x", np, missing_real);
    hyloma::allocate(Y, "y", np, missing_real);
    hyloma::allocate(labels, "labels", np, 0);
    // Room for one entry per node, which is enough because read_node_lines refuses a repeated
    // label.
    hashtable::dict(node_dict, np);
    hyloma::allocate(DP, "dp", np, missing_real);
    hyloma::allocate(nm, "nm", ne, 3, missing);
    hyloma::allocate(areas, "areas", ne, missing_real);
    hyloma::allocate(totalarea, "totalarea", np, missing_real);
    // A missing value is no start for counting: set_table_width zeroes nneigh, and totalAreaCalc
    // zeroes mju, nodele and totalarea, before adding to them.
    hyloma::allocate(nneigh, "nneigh", np, missing);
    hyloma::allocate(mju, "mju", np, missing);
    hyloma::allocate(nodele, "nodele", np, missing);
    hyloma::allocate(lbarray_pointer, "lbarray_pointer", np, missing);
    hyloma::allocate(sfac, "sfac", np, missing_real);
    hyloma::allocate(csi, "csi", np, missing_real);
    hyloma::allocate(sii, "sii", np, missing_real);
    // The coordinate is the first index here, (1, e) for x and (2, e) for y, while nm has the
    // element first. freeMesh releases this array and Rmax at the end of input.
    hyloma::allocate(bcxy, "bcxy", 2, ne, missing_real);
    hyloma::allocate(Rmax, "rmax", ne, missing_real);
}

// Works from the segment records alone and reads no file. It copies them into tables indexed by
// segment and position, then derives the working types, the river list and the forcing flag, in
// that order.
void populateHYLOMANativeArrays() {
    global::ScopedSource source("populateHYLOMANativeArrays");
    using namespace boundaries;

    // Elevation segment nodes.
    for (int k = 1; k <= nope; ++k) {
        const Simpleboundary_t& r = elevationboundaries(k);
        for (int j = 1; j <= nvdll(k); ++j) nbdv.at(k, j) = r.nodes(j);
    }

    // Flow segment nodes and barrier values, each segment from the
    //    record at its family's cursor.
    sfcount = efcount = ifcount = ifwpcount = 1;
    // Goes through the segments in the same order as read_flow_segments, so each cursor meets the
    // records as they were filled. A different order or a missed increment would give a segment
    // another one's nodes.
    for (int k = 1; k <= nbou; ++k) {
        const int n = nvell(k);
        switch (flow_family(ibtype_orig(k))) {
            case FlowFamily::Simple: {
                const Simpleboundary_t& r = simplefluxboundaries(sfcount++);
                // A simple segment has nodes only; the barrier and pipe tables are not written for
                // it.
                for (int j = 1; j <= n; ++j) nbvv.at(k, j) = r.nodes(j);
                break;
            }
            case FlowFamily::ExternalBarrier: {
                const Externalfluxboundary_t& r = externalfluxboundaries(efcount++);
                for (int j = 1; j <= n; ++j) {
                    nbvv.at(k, j) = r.nodes(j);
                    barlanhtr.at(k, j) = r.barrier_height(j);
                    barlancfspr.at(k, j) = r.supercritical_coefficient(j);
                }
                break;
            }
            case FlowFamily::InternalBarrier: {
                const Internalfluxboundary_t& r = internalfluxboundaries(ifcount++);
                for (int j = 1; j <= n; ++j) {
                    nbvv.at(k, j) = r.nodes(j);
                    // ibconnr holds the node across the barrier at the same (k, j) as its partner
                    // in nbvv, so the two tables must keep the same order.
                    ibconnr.at(k, j) = r.connected_nodes(j);
                    barinhtr.at(k, j) = r.barrier_height(j);
                    barincfsbr.at(k, j) = r.subcritical_coefficient(j);
                    barincfspr.at(k, j) = r.supercritical_coefficient(j);
                }
                break;
            }
            case FlowFamily::InternalBarrierWithPipes: {
                const Internalfluxboundarywithpipes_t& r = internalfluxboundarieswithpipes(ifwpcount++);
                for (int j = 1; j <= n; ++j) {
                    nbvv.at(k, j) = r.nodes(j);
                    ibconnr.at(k, j) = r.connected_nodes(j);
                    barinhtr.at(k, j) = r.barrier_height(j);
                    barincfsbr.at(k, j) = r.subcritical_coefficient(j);
                    barincfspr.at(k, j) = r.supercritical_coefficient(j);
                    pipehtr.at(k, j) = r.pipe_height(j);
                    pipecoefr.at(k, j) = r.pipe_coefficient(j);
                    pipediamr.at(k, j) = r.pipe_diameter(j);
                }
                break;
            }
            case FlowFamily::Invalid:
                // This branch only reports and goes on. After read14 it is not reached, because
                // the first pass ends the run on such a type.
                io::units::write_line(io::units::screen_unit,
                                      io::list_line("Unrecognized boundary type ", ibtype_orig(k)));
                break;
        }
    }

    // Types as used from here on, and river segments held as their
    //    specified-flux codes, listed with their nodes.
    for (int k = 1; k <= nbou; ++k) ibtype(k) = ibtype_orig(k);
    // Cleared before the loop, since the river count and the node total are built by adding.
    bcriversec = 0;
    totalbcrivernodes = 0;
    bndbcriver = false;
    for (int k = 1; k <= nbou; ++k) {
        // Tests the code as read; ibtype is lowered further down, while ibtype_orig stays as it
        // was for flow_family and this test.
        if (!is_river_code(ibtype_orig(k))) continue;
        // Rivers get their own numbering without gaps: if only segment 3 of 3 is a river, it
        // becomes river 1, and bcrnbvv(1, j) takes nbvv(3, j).
        const int r = ++bcriversec;
        bcrnvell(r) = nvell(k);
        // Copies from nbvv, so the loop that fills the flow tables must have run before.
        for (int j = 1; j <= nvell(k); ++j) bcrnbvv.at(r, j) = nbvv(k, j);
        if (nvell(k) > 0) totalbcrivernodes += nvell(k);
        // From here on the segment is treated by its code less 100, so a code of 122 would be held
        // as 22.
        ibtype(k) = ibtype_orig(k) - 100;
    }
    if (bcriversec > 0) bndbcriver = true;

    // Whether normal-flux forcing must be read.
    nfluxf = 0;
    // Looks at the working types, so the river codes must already be lowered: a river then counts
    // when its reduced code is in the list. The outer loop stops after the first segment that
    // matches.
    for (int k = 1; k <= nbou && nfluxf == 0; ++k)
        for (int code : specifiedfluxboundarytypes)
            if (ibtype(k) == code) nfluxf = 1;
}

// Ends the run by an exception, not by exit, so the callers' local objects are destroyed on the
// way up. main catches it, closes every unit and returns the status.
void terminate(int status) {
    // The source stays on the stack: the run ends here.
    global::setmessagesource("terminate");
    global::allmessage(global::INFO, "HYLOMA Terminating.");
    throw hyloma::ProgramStop{status};
}

}  // namespace mesh
