// Native implementations of the library interfaces the front end knows
// (Text, Word, Fmt, Atom, AtomList, Thread, Wr, Rd, TextWr, TextRd, FileWr,
// FileRd, Stdio, FS, Process, Time, Pickle), and the reader and writer
// states that several of them share.
//
// Threads: a run has one thread. Thread.Fork runs the closure's apply at
// once and Join gives back its result; mutexes are not checked; a Wait
// that nothing could ever signal is a run-time error.
#pragma once

#include <cstdio>
#include <iosfwd>
#include <string>
#include <string_view>

#include "base/Internal.h"
#include "interp/Interp.h"
#include "interp/Native.h"

namespace M3::Interp::Library {

// Fills the table with every native of the library.
void Install(Natives& natives);

// The state of a Wr.T: a text in memory (TextWr), a file (FileWr) or one of
// the process's streams (Stdio).
struct Writer : NativeState {
  enum class Sink : std::uint8_t { Text, File, Stream };
  Sink sink = Sink::Text;
  std::string text;        // Text: what was written since the last ToText
  std::size_t pos = 0;     // the index: where the next character goes
  std::FILE* file = nullptr;
  std::ostream* stream = nullptr;
  bool closed = false;
  ~Writer() override;
};

// The state of an Rd.T: the characters of a text or a file, read whole at
// Open; or the standard input, read as it is asked for.
struct Reader : NativeState {
  std::string data;
  std::size_t pos = 0;
  std::istream* stream = nullptr;  // NIL: data is the whole source
  bool closed = false;
  // The next character, or -1 at the end.
  int Get();
  // Whether the end comes next.
  bool AtEnd();
};

// The writer or reader state of an object argument; a run-time error for
// NIL, a closed one or an object that is none.
Writer& WriterOf(NativeCall& call, const Value& wr);
Reader& ReaderOf(NativeCall& call, const Value& rd);

// Writes chars; Wr.Failure when the file refuses them.
void Put(NativeCall& call, Writer& w, std::string_view chars);

// The atom of a text (one per text in a run) and its text.
Value AtomOf(Program& program, std::string_view text);
bool IsAtom(Program& program, const Value& v);
// An AtomList.T of one atom: the argument of Wr.Failure, Rd.Failure, OSError.E.
Value OneAtomList(Program& program, std::string_view text);

// Registers the natives of each part.
void InstallText(Natives& natives);   // Text, Word, Fmt, Atom, AtomList
void InstallIO(Natives& natives);     // Wr, Rd, TextWr, TextRd, FileWr, FileRd, Stdio, FS, Process, Time, Thread
void InstallPickle(Natives& natives); // Pickle

}  // namespace M3::Interp::Library
