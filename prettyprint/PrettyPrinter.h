// The pretty-printing writer: texts, line ends and nested blocks in, indented
// lines out, kept within the width where the optional breaks allow.
// (The break rule is explained in PrettyPrinter.cpp's header comment.)
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "prettyprint/Writer.h"

namespace PrettyPrinter {

constexpr int kNoWidth = 2147483647;

// A piece of T::Put that may hold newline characters; each ends the line,
// as in PutText.
struct Multiline {
  std::string_view text;
};

class T {
 public:
  // Open: a printer at column 0 of an empty first line, outside any block.
  T(Writer& writer, int width);
  T(const T&) = delete;
  T& operator=(const T&) = delete;
  ~T();

  void PutText(std::string_view text, bool raw = false);
  // Puts the pieces one after another, as PutText of their joined text
  // would, without joining them: texts, which hold no newline character
  // (they are not searched for one), Multiline texts, which may, and
  // integers, written in decimal.
  template <class... Pieces>
  void Put(const Pieces&... pieces) {
    (PutOne(pieces), ...);
  }
  void NewLine(int offset, bool freshLine);
  void BeginBlock(int offset, int width = kNoWidth);
  void EndBlock();
  void Break(int offset, int kind, bool freshLine);
  void ListBreak(int offset, bool freshLine);
  void Flush();
  void Close();

 private:
  template <class P>
  void PutOne(const P& piece) {
    if constexpr (std::is_integral_v<P>)
      PutNumber(static_cast<std::int64_t>(piece));
    else if constexpr (std::is_same_v<P, Multiline>)
      PutText(piece.text);
    else
      PutPlain(std::string_view(piece));
  }
  void PutPlain(std::string_view text);
  void PutNumber(std::int64_t n);

  struct Impl;
  Impl* impl_;
};

}  // namespace PrettyPrinter
