// A whole text file held in memory and handed out line by line.
//
// Every text input of the model (the mesh, the run control file, the nodal
// attributes, forcing files) is read through a TextReader: the file is loaded
// in one block, lines are cut from it without copying, and the number of the
// line last handed out is kept so read errors can name it. Units opened for
// reading own one (io/units), and the free-form, formatted and namelist
// readers take one.
//
// A long forcing file that is read forward once (the node-list wind file)
// is streamed instead: the reader then holds only a window of the file,
// the lines not yet handed out up to the next block, so its memory does not
// grow with the file. A line handed out stays valid until the next line is
// asked for.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace io {

class TextReader {
public:
    TextReader() = default;

    // Loads a file; nullopt when it cannot be opened or read.
    static std::optional<TextReader> from_file(const std::string& path);
    // Opens a file to be read forward block by block; nullopt when it
    // cannot be opened.
    static std::optional<TextReader> streamed(const std::string& path);
    // Wraps an in-memory text; name is what error messages call it.
    static TextReader from_text(std::string text, std::string name);

    const std::string& name() const { return name_; }
    // The text held: the whole file, or for a streamed file the window.
    std::string_view text() const { return buf_; }

    // Hands out the next line without its line end (a trailing carriage
    // return is dropped too). False at end of file, line left empty.
    bool next_line(std::string_view& line);
    // Number of the line last handed out; 0 before the first.
    long line_number() const { return line_; }
    bool at_end() { return pos_ >= buf_.size() && !(file_ && fill()); }
    // Number of lines after the line last handed out.
    long lines_left() const;

    // Back to the start of the file.
    void rewind();

private:
    // A streamed file: drops the text already handed out and appends the
    // next block; false at the end of the file or on a read error.
    bool fill();

    // The file of a streamed reader; null when the whole text is held.
    std::shared_ptr<std::FILE> file_;
    std::string buf_;
    std::string name_;
    std::size_t pos_ = 0;
    long line_ = 0;
};

}  // namespace io
