#pragma once
// An output stream over a C stdio stream (stdout, stderr), for shells that do
// without <iostream>: including it constructs the eight standard streams and
// the classic locale when the program starts, which costs a short-lived
// program such as the version probe about a third of a bare process's start.
// This stream builds its locale only when a run constructs it. Writes go
// through stdio, so they keep their order with any other stdio output.

#include <cstdio>
#include <ostream>
#include <streambuf>

namespace telmon::shell {

class StdioBuffer final : public std::streambuf {
 public:
  explicit StdioBuffer(std::FILE* file) : file_(file) {}

 protected:
  int_type overflow(int_type character) override {
    if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
    return std::fputc(traits_type::to_char_type(character), file_) == EOF ? traits_type::eof() : character;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    return static_cast<std::streamsize>(std::fwrite(text, 1, static_cast<std::size_t>(count), file_));
  }
  int sync() override { return std::fflush(file_) == 0 ? 0 : -1; }

 private:
  std::FILE* file_;
};

class StdioStream final : public std::ostream {
 public:
  explicit StdioStream(std::FILE* file) : std::ostream(nullptr), buffer_(file) { rdbuf(&buffer_); }
  StdioStream(const StdioStream&) = delete;
  StdioStream& operator=(const StdioStream&) = delete;
  ~StdioStream() override { flush(); }

 private:
  StdioBuffer buffer_;
};

}  // namespace telmon::shell
