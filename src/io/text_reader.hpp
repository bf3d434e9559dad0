// A whole text file held in memory and handed out line by line.
//
// Every text input of the model (the mesh, the run control file, the nodal
// attributes, forcing files) is read through a TextReader: the file is loaded
// in one block, lines are cut from it without copying, and the number of the
// line last handed out is kept so read errors can name it. Units opened for
// reading own one (io/units), and the free-form, formatted and namelist
// readers take one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace io {

class TextReader {
public:
    TextReader() = default;

    // Loads a file; nullopt when it cannot be opened or read.
    static std::optional<TextReader> from_file(const std::string& path);
    // Wraps an in-memory text; name is what error messages call it.
    static TextReader from_text(std::string text, std::string name);

    const std::string& name() const { return name_; }
    std::string_view text() const { return buf_; }

    // Hands out the next line without its line end (a trailing carriage
    // return is dropped too). False at end of file, line left empty.
    bool next_line(std::string_view& line);
    // Number of the line last handed out; 0 before the first.
    long line_number() const { return line_; }
    bool at_end() const { return pos_ >= buf_.size(); }
    // Number of lines after the line last handed out.
    long lines_left() const;

    // Back to the start of the file.
    void rewind() {
        pos_ = 0;
        line_ = 0;
    }

private:
    std::string buf_;
    std::string name_;
    std::size_t pos_ = 0;
    long line_ = 0;
};

}  // namespace io
