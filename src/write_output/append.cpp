// The cut of a continued text time series after a hot start: the file is
// made to end with its last data set whose time is not later than the
// hot-start time, so that the data sets of the continued run follow it
// without a gap or a repeat.
//
// The re-opening of the output files after a hot start
// (write_output/reopen.cpp) opens each continued text file for reading and
// writing, calls skipdowntoappendoutputfile and closes it; the per-step text
// writers then append at its end. Only data-set lines are parsed: point
// lines are counted and passed over as text.
#include <string>
#include <string_view>

#include "global/global.hpp"
#include "io/list_input.hpp"
#include "io/units.hpp"
#include "write_output/write_output.hpp"

namespace write_output {

namespace {

std::string_view without_trailing_blanks(std::string_view line) {
    const std::size_t end = line.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : line.substr(0, end + 1);
}

}  // namespace

bool skipdowntoappendoutputfile(int unit, double time, int& lines, int specifier) {
    io::TextReader& in = io::units::reader(unit);
    const std::string_view text = in.text();

    // 1. The two header lines; a file without both is no time series.
    std::string_view line;
    std::string_view before;
    if (!in.next_line(line) || !in.next_line(before)) return false;

    for (;;) {
        // 2. The next data-set line; at the end of the file it stays whole.
        if (!in.next_line(line)) return true;

        // 3. Its time and step, and for a sparse file its count of point
        //    lines. A line that does not read so leaves the file whole.
        double set_time = 0.0;
        std::int32_t step = 0;
        if (specifier == 1) {
            if (io::try_read_string_values(line, set_time, step).status != io::read_ok) return true;
        } else if (specifier == 4) {
            std::int32_t count = 0;
            if (io::try_read_string_values(line, set_time, step, count).status != io::read_ok) return true;
            lines = count;
        } else {
            global::allmessage(global::ERROR, "Output specifier not recognized.");
            return true;
        }

        // 4. A data set later than the hot start, and every one after it,
        //    goes: the file ends with the line before this one, written
        //    again without its trailing blanks.
        if (set_time > time) {
            const std::string kept(without_trailing_blanks(before));
            io::units::truncate(unit, static_cast<std::uint64_t>(before.data() - text.data()));
            io::units::write_line(unit, kept);
            return true;
        }

        // 5. Past its point lines; a data set cut short by the end of the
        //    file stays as it is.
        before = line;
        for (int k = 0; k < lines; ++k) {
            if (!in.next_line(before)) return true;
        }
    }
}

}  // namespace write_output
