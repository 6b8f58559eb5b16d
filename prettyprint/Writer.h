// Where the pretty-printer's text goes: a file or, in tests, a string.
#pragma once

#include <string>
#include <string_view>

namespace PrettyPrinter {

class Writer {
 public:
  virtual ~Writer() = default;
  virtual void Write(std::string_view text) = 0;
  virtual void Flush() = 0;
  virtual void Close() = 0;
};

class StringWriter : public Writer {
 public:
  void Write(std::string_view text) override { text_.append(text); }
  void Flush() override {}
  void Close() override { closed_ = true; }
  const std::string& Text() const { return text_; }
  bool Closed() const { return closed_; }

 private:
  std::string text_;
  bool closed_ = false;
};

}  // namespace PrettyPrinter
