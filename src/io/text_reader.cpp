// Line-by-line access to a text held in memory.
#include "io/text_reader.hpp"

#include <cstdio>

namespace io {

std::optional<TextReader> TextReader::from_file(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    TextReader r;
    r.name_ = path;
    char chunk[1 << 16];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) r.buf_.append(chunk, got);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return r;
}

TextReader TextReader::from_text(std::string text, std::string name) {
    TextReader r;
    r.buf_ = std::move(text);
    r.name_ = std::move(name);
    return r;
}

bool TextReader::next_line(std::string_view& line) {
    if (pos_ >= buf_.size()) {
        line = {};
        return false;
    }
    std::size_t end = buf_.find('\n', pos_);
    std::size_t next = (end == std::string::npos) ? buf_.size() : end + 1;
    if (end == std::string::npos) end = buf_.size();
    std::size_t len = end - pos_;
    if (len > 0 && buf_[pos_ + len - 1] == '\r') --len;
    line = std::string_view(buf_).substr(pos_, len);
    pos_ = next;
    ++line_;
    return true;
}

long TextReader::lines_left() const {
    long lines = 0;
    for (std::size_t i = pos_; i < buf_.size(); ++i)
        if (buf_[i] == '\n') ++lines;
    if (pos_ < buf_.size() && buf_.back() != '\n') ++lines;
    return lines;
}

}  // namespace io
