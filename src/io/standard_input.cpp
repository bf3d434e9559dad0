// Reads from standard input a line at a time; see standard_input.hpp.
#include "io/standard_input.hpp"

#include <string>

#include "io/text_reader.hpp"

namespace io {

namespace {

std::FILE* source = nullptr;
long lines_read = 0;

// The next line without its line end; false at end of input.
bool read_line(std::string& line) {
    std::FILE* in = source ? source : stdin;
    line.clear();
    int c = 0;
    while ((c = std::fgetc(in)) != EOF && c != '\n') line += static_cast<char>(c);
    if (c == EOF && line.empty()) return false;
    ++lines_read;
    return true;
}

}  // namespace

void set_standard_input(std::FILE* stream) {
    source = stream;
    lines_read = 0;
}

ReadResult try_read_standard_input(std::span<const ListTarget> targets) {
    // The lines of this read so far: each new line is taken only when the
    // values of the lines before do not fill the targets.
    const long first = lines_read + 1;
    std::string text;
    std::string line;
    while (read_line(line)) {
        text += line;
        text += '\n';
        TextReader lines = TextReader::from_text(text, standard_input_name);
        ReadResult result = try_read_list(lines, targets);
        if (result.status != read_end_of_file) {
            result.line += first - 1;
            return result;
        }
    }
    ReadResult end;
    end.status = read_end_of_file;
    end.line = lines_read;
    end.what = "end of input reached while reading values";
    return end;
}

}  // namespace io
