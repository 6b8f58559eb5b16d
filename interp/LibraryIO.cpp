// Writers and readers (Wr, Rd, TextWr, TextRd, FileWr, FileRd, Stdio), FS,
// Process, Time and Thread.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "frontend/Scope.h"
#include "interp/Library.h"

namespace M3::Interp::Library {

// Registers natives that work on state held beside a Modula-3 object: a writer or reader object
// carries a Writer or Reader. Natives on an existing stream first go through WriterOf or ReaderOf,
// which reject NIL, foreign and closed objects; the three Put natives then hand their characters
// to Put, and the reading natives take theirs from Reader::Get. Open, New and the Stdio variables
// build the state first and attach it with NewWith. File and stream troubles become Modula-3
// exceptions through Failure, while misuse is a run-time error. The thread natives share one
// Threads record per program, made at first use, and a fork simply runs to its end before Fork
// returns.
Writer::~Writer() {
  // Wr.Close sets file to null after its own fclose, so a writer closed by the program is not
  // closed a second time here.
  if (file != nullptr) std::fclose(file);
}

// A character taken from the stream is appended to data before it is handed out, so that AtEnd and
// Rd.UnGetChar can step back over it. The stream is asked only once everything in data has been
// read.
int Reader::Get() {
  if (pos == data.size() && stream != nullptr) {
    const int ch = stream->get();
    if (ch == std::char_traits<char>::eof()) return -1;
    data += static_cast<char>(ch);
  }
  if (pos == data.size()) return -1;
  // The cast keeps a byte such as 0xFF at 255; as a signed char it would come out as -1 and look
  // like the end.
  return static_cast<unsigned char>(data[pos++]);
}

// Looks ahead by reading one character and stepping back. On standard input this may wait until a
// character or the end arrives.
bool Reader::AtEnd() {
  if (Get() < 0) return true;
  --pos;
  return false;
}

// NIL is tested before the state is looked up, and closed last, since it can be read only from a
// state that exists. The reference is to the object's own state, so changes made through it stay
// with the writer.
Writer& WriterOf(NativeCall& call, const Value& wr) {
  if (wr.IsNil()) RuntimeError(call, "NIL writer");
  auto* w = StateOf<Writer>(wr);
  if (w == nullptr) RuntimeError(call, "the writer has no implementation in the interpreter");
  if (w->closed) RuntimeError(call, "the writer is closed");
  return *w;
}

Reader& ReaderOf(NativeCall& call, const Value& rd) {
  if (rd.IsNil()) RuntimeError(call, "NIL reader");
  auto* r = StateOf<Reader>(rd);
  if (r == nullptr) RuntimeError(call, "the reader has no implementation in the interpreter");
  if (r->closed) RuntimeError(call, "the reader is closed");
  return *r;
}

namespace {

// Does not return, so callers need no break or return after it. The exception is OSError.E for
// OSError and intf.Failure for any other interface; its argument is an atom list of one atom
// holding what.
[[noreturn]] void Failure(NativeCall& c, const char* intf, const std::string& what) {
  RaiseException(c, intf, intf == std::string_view("OSError") ? "E" : "Failure",
                 OneAtomList(c.program, what));
}

// Reads errno when called, so it must come directly after the call that failed, before another
// library call can change it.
std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

void Put(NativeCall& call, Writer& w, std::string_view chars) {
  switch (w.sink) {
    case Writer::Sink::Text:
      if (w.pos == w.text.size()) {
        w.text += chars;
      } else {
        // In the middle of the text, characters are overwritten and whatever does not fit extends
        // it. With text "hello", pos 3 and chars "XYZ", keep is min(3, 2) = 2, so "lo" gives way
        // to "XYZ" and the text becomes "helXYZ" with pos 6.
        const std::size_t keep = std::min(chars.size(), w.text.size() - w.pos);
        w.text.replace(w.pos, keep, chars);
      }
      break;
    case Writer::Sink::File:
      if (std::fwrite(chars.data(), 1, chars.size(), w.file) != chars.size())
        Failure(call, "Wr", Errno("write"));
      break;
    case Writer::Sink::Stream:
      w.stream->write(chars.data(), static_cast<std::streamsize>(chars.size()));
      if (!*w.stream) Failure(call, "Wr", "write to a standard stream failed");
      break;
  }
  // Reached only when the sink took all the characters, because Failure leaves the function; a
  // refused write does not move the index.
  w.pos += chars.size();
}

namespace {

// Gives a view, not a string of its own. Callers that need a path copy it into a std::string,
// which also supplies the terminator fopen needs.
std::string_view TextArg(NativeCall& c, std::size_t i) {
  const Value& v = c.Arg(i);
  if (v.tag() != Value::Tag::Text) RuntimeError(c, "NIL text");
  return v.AsText();
}

// A new object of the type unit.name with the state given.
Value NewWith(Program& p, std::string_view unit, std::string_view name, std::unique_ptr<NativeState> state) {
  const RType* t = p.FindType(unit, name);
  // A missing type is a fault of the set-up and not of the Modula-3 program, so it ends in an
  // internal failure instead of a run-time error.
  if (t == nullptr || t->kind != TypeKind::Object)
    Internal::Fail(std::string(unit) + "." + std::string(name) + " is not an object type");
  Value v = p.New(t);
  // Replaces whatever state the new object has. This is how FileWr.Open gives its object an open
  // file although a plain NEW(FileWr.T) is closed.
  v.AsObject()->native = std::move(state);
  return v;
}

std::unique_ptr<Writer> TextWriter() { return std::make_unique<Writer>(); }

std::unique_ptr<Reader> TextReader(std::string_view t) {
  auto r = std::make_unique<Reader>();
  r->data = t;
  return r;
}

std::int64_t Int(NativeCall& c, std::size_t i) { return c.Arg(i).AsInt(); }

void InstallWriters(Natives& n) {
  n.Procedure("Wr", "PutChar", [](NativeCall& c) {
    Put(c, WriterOf(c, c.Arg(0)), std::string(1, static_cast<char>(Int(c, 1))));
    return Value();
  });
  n.Procedure("Wr", "PutText", [](NativeCall& c) {
    // The writer is checked before the text, so with both arguments bad the error names the
    // writer.
    Writer& w = WriterOf(c, c.Arg(0));
    Put(c, w, TextArg(c, 1));
    return Value();
  });
  n.Procedure("Wr", "PutString", [](NativeCall& c) {
    Writer& w = WriterOf(c, c.Arg(0));
    std::string s;
    for (const Value& e : c.Arg(1).AsAgg()->elements) s += static_cast<char>(e.AsInt());
    Put(c, w, s);
    return Value();
  });
  n.Procedure("Wr", "Seek", [](NativeCall& c) {
    Writer& w = WriterOf(c, c.Arg(0));
    const auto to = static_cast<std::size_t>(Int(c, 1));
    switch (w.sink) {
      // A text has no gaps: seeking to 9 in a text of 5 characters stops at 5, where the next Put
      // appends. Put relies on pos not exceeding the size.
      case Writer::Sink::Text: w.pos = std::min(to, w.text.size()); break;
      case Writer::Sink::File:
        if (std::fseek(w.file, static_cast<long>(to), SEEK_SET) != 0) Failure(c, "Wr", Errno("seek"));
        w.pos = to;
        break;
      case Writer::Sink::Stream: Failure(c, "Wr", "a standard stream cannot seek");
    }
    return Value();
  });
  n.Procedure("Wr", "Flush", [](NativeCall& c) {
    Writer& w = WriterOf(c, c.Arg(0));
    if (w.file != nullptr && std::fflush(w.file) != 0) Failure(c, "Wr", Errno("flush"));
    if (w.stream != nullptr) w.stream->flush();
    return Value();
  });
  n.Procedure("Wr", "Index", [](NativeCall& c) {
    return Value::Int(static_cast<std::int64_t>(WriterOf(c, c.Arg(0)).pos));
  });
  n.Procedure("Wr", "Length", [](NativeCall& c) {
    Writer& w = WriterOf(c, c.Arg(0));
    // For a standard stream the length is the count of characters written through this writer, as
    // there is nothing to measure.
    std::size_t length = w.pos;
    if (w.sink == Writer::Sink::Text) length = w.text.size();
    if (w.sink == Writer::Sink::File) {
      // The file's size is found by going to its end, so the old position is kept and restored;
      // otherwise the next write would land at the end.
      const long here = std::ftell(w.file);
      if (here < 0 || std::fseek(w.file, 0, SEEK_END) != 0) Failure(c, "Wr", Errno("length"));
      length = static_cast<std::size_t>(std::ftell(w.file));
      std::fseek(w.file, here, SEEK_SET);
    }
    return Value::Int(static_cast<std::int64_t>(length));
  });
  n.Procedure("Wr", "Close", [](NativeCall& c) {
    Writer& w = WriterOf(c, c.Arg(0));
    // Marked closed before anything can fail: even when fclose reports an error, the writer counts
    // as closed and later operations on it are refused.
    w.closed = true;
    if (w.file != nullptr) {
      const int status = std::fclose(w.file);
      // Must precede the Failure below. After fclose the handle is invalid whatever the status,
      // and the destructor would close it again.
      w.file = nullptr;
      if (status != 0) Failure(c, "Wr", Errno("close"));
    }
    // The process's streams are flushed but stay open, since C++ code and other programs in the
    // process may still use them.
    if (w.stream != nullptr) w.stream->flush();
    return Value();
  });

  n.ObjectType("TextWr", "T", NativeType{{}, [] { return TextWriter(); }});
  n.Procedure("TextWr", "New", [](NativeCall& c) { return NewWith(c.program, "TextWr", "T", TextWriter()); });
  n.Procedure("TextWr", "ToText", [](NativeCall& c) {
    Writer& w = WriterOf(c, c.Arg(0));
    // The text is taken before the writer is emptied. After writing "ab", ToText, "c", ToText, the
    // results are "ab" and "c".
    Value t = Value::Text(c.heap(), w.text);
    w.text.clear();
    w.pos = 0;
    return t;
  });

  n.ObjectType("FileWr", "T", NativeType{{}, [] {
                 auto w = std::make_unique<Writer>();
                 w->closed = true;  // NEW(FileWr.T) has no file
                 return w;
               }});
  for (const char* name : {"Open", "OpenAppend"}) {
    // Captured by value below, because the native runs long after this loop has ended.
    const bool append = std::string_view(name) == "OpenAppend";
    n.Procedure("FileWr", name, [append](NativeCall& c) {
      const std::string path(TextArg(c, 0));
      std::FILE* f = std::fopen(path.c_str(), append ? "ab" : "wb");
      if (f == nullptr) Failure(c, "OSError", Errno(path));
      // From here on the Writer owns the file, so if making the object fails with an exception,
      // its destructor closes the file.
      auto w = std::make_unique<Writer>();
      w->sink = Writer::Sink::File;
      w->file = f;
      if (append) {
        std::fseek(f, 0, SEEK_END);
        // Index starts at the length the file already has: appending to a file of 120 bytes starts
        // at 120. The max turns ftell's -1 on failure into 0.
        w->pos = static_cast<std::size_t>(std::max(0L, std::ftell(f)));
      }
      return NewWith(c.program, "FileWr", "T", std::move(w));
    });
  }
}

void InstallReaders(Natives& n) {
  n.Procedure("Rd", "GetChar", [](NativeCall& c) {
    const int ch = ReaderOf(c, c.Arg(0)).Get();
    if (ch < 0) RaiseException(c, "Rd", "EndOfFile");
    return Value::Int(ch);
  });
  // Fills the caller's array in place and returns how many elements were set. With 4 characters
  // left and an array of 10, it returns 4 and the other 6 elements keep their old values.
  n.Procedure("Rd", "GetSub", [](NativeCall& c) {
    Reader& r = ReaderOf(c, c.Arg(0));
    std::int64_t k = 0;
    for (Value& e : c.Arg(1).AsAgg()->elements) {
      const int ch = r.Get();
      if (ch < 0) break;
      e = Value::Int(ch);
      ++k;
    }
    return Value::Int(k);
  });
  n.Procedure("Rd", "GetLine", [](NativeCall& c) {
    Reader& r = ReaderOf(c, c.Arg(0));
    // Tested first to tell an empty line from the end. "a\n\nb" gives "a", "" and "b", and the
    // fourth call raises EndOfFile. The newline is consumed but is not part of the result.
    if (r.AtEnd()) RaiseException(c, "Rd", "EndOfFile");
    std::string line;
    for (int ch = r.Get(); ch >= 0 && ch != '\n'; ch = r.Get()) line += static_cast<char>(ch);
    return Value::Text(c.heap(), line);
  });
  // Unlike GetChar and GetLine, this does not raise at the end: it returns what there was,
  // possibly the empty text.
  n.Procedure("Rd", "GetText", [](NativeCall& c) {
    Reader& r = ReaderOf(c, c.Arg(0));
    std::string t;
    for (std::int64_t k = Int(c, 1); k > 0; --k) {
      const int ch = r.Get();
      if (ch < 0) break;
      t += static_cast<char>(ch);
    }
    return Value::Text(c.heap(), t);
  });
  n.Procedure("Rd", "UnGetChar", [](NativeCall& c) {
    Reader& r = ReaderOf(c, c.Arg(0));
    // Characters already read remain in data, so several may be put back in a row, down to the
    // start.
    if (r.pos == 0) RuntimeError(c, "Rd.UnGetChar before any character was read");
    --r.pos;
    return Value();
  });
  n.Procedure("Rd", "CharsReady", [](NativeCall& c) {
    Reader& r = ReaderOf(c, c.Arg(0));
    const std::size_t ready = r.data.size() - r.pos;
    // At the end of a text or file the answer is 1, since a read there returns at once, with
    // EndOfFile. For standard input only characters already fetched and put back count, so 0 means
    // a read may have to wait. With 5 characters and pos 2 the result is 3.
    return Value::Int(static_cast<std::int64_t>(ready == 0 && r.stream == nullptr ? 1 : ready));
  });
  n.Procedure("Rd", "EOF", [](NativeCall& c) { return Value::Bool(ReaderOf(c, c.Arg(0)).AtEnd()); });
  n.Procedure("Rd", "Seek", [](NativeCall& c) {
    Reader& r = ReaderOf(c, c.Arg(0));
    if (r.stream != nullptr) Failure(c, "Rd", "a standard stream cannot seek");
    r.pos = std::min(static_cast<std::size_t>(Int(c, 1)), r.data.size());
    return Value();
  });
  n.Procedure("Rd", "Index", [](NativeCall& c) {
    return Value::Int(static_cast<std::int64_t>(ReaderOf(c, c.Arg(0)).pos));
  });
  n.Procedure("Rd", "Length", [](NativeCall& c) {
    Reader& r = ReaderOf(c, c.Arg(0));
    // The length of standard input cannot be known before its end, so -1 stands for unknown.
    return Value::Int(r.stream != nullptr ? -1 : static_cast<std::int64_t>(r.data.size()));
  });
  n.Procedure("Rd", "Close", [](NativeCall& c) {
    ReaderOf(c, c.Arg(0)).closed = true;
    return Value();
  });

  n.ObjectType("TextRd", "T", NativeType{{}, [] { return TextReader(""); }});
  n.Procedure("TextRd", "New", [](NativeCall& c) {
    return NewWith(c.program, "TextRd", "T", TextReader(TextArg(c, 0)));
  });
  n.ObjectType("FileRd", "T", NativeType{{}, [] {
                 auto r = TextReader("");
                 r->closed = true;  // NEW(FileRd.T) has no file
                 return r;
               }});
  n.Procedure("FileRd", "Open", [](NativeCall& c) {
    const std::string path(TextArg(c, 0));
    std::ifstream in(path, std::ios::binary);
    if (!in) Failure(c, "OSError", Errno(path));
    std::ostringstream all;
    // The whole file is read here, so later changes to it do not show in the reader. For an empty
    // file this insertion sets the fail bit of all, not of in, which is why in.bad() is tested and
    // an empty file opens normally.
    all << in.rdbuf();
    if (in.bad()) Failure(c, "OSError", Errno(path));
    return NewWith(c.program, "FileRd", "T", TextReader(all.str()));
  });

  // The process's streams are objects of Wr.T and Rd.T themselves.
  auto stream = [](std::ostream& s) {
    // Returns a maker instead of an object, because a value belongs to one program's heap. Each
    // object made has its own Writer with its own index, while the stream behind it is shared.
    return [&s](Program& p) {
      auto w = std::make_unique<Writer>();
      w->sink = Writer::Sink::Stream;
      w->stream = &s;
      return NewWith(p, "Wr", "T", std::move(w));
    };
  };
  n.Variable("Stdio", "stdout", stream(std::cout));
  n.Variable("Stdio", "stderr", stream(std::cerr));
  n.Variable("Stdio", "stdin", [](Program& p) {
    auto r = std::make_unique<Reader>();
    r->stream = &std::cin;
    return NewWith(p, "Rd", "T", std::move(r));
  });
}

void InstallSystem(Natives& n) {
  namespace fs = std::filesystem;
  auto check = [](NativeCall& c, const std::error_code& ec, const std::string& what) {
    if (ec) RaiseException(c, "OSError", "E", OneAtomList(c.program, what + ": " + ec.message()));
  };
  n.Procedure("FS", "Exists", [](NativeCall& c) {
    std::error_code ec;
    // The error code overload does not throw; a path that cannot be examined counts as not
    // existing.
    return Value::Bool(fs::exists(fs::path(std::string(TextArg(c, 0))), ec));
  });
  n.Procedure("FS", "DeleteFile", [check](NativeCall& c) {
    const std::string p(TextArg(c, 0));
    std::error_code ec;
    // remove gives false without an error when nothing was there, so that case is turned into an
    // error by hand and DeleteFile raises OSError.E for a missing file.
    if (!fs::remove(p, ec) && !ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    check(c, ec, p);
    return Value();
  });
  n.Procedure("FS", "Rename", [check](NativeCall& c) {
    const std::string from(TextArg(c, 0)), to(TextArg(c, 1));
    std::error_code ec;
    fs::rename(from, to, ec);
    check(c, ec, from);
    return Value();
  });
  n.Procedure("FS", "CreateDirectory", [check](NativeCall& c) {
    const std::string p(TextArg(c, 0));
    std::error_code ec;
    // create_directory reports an existing directory as false with no error; here that becomes
    // file_exists, so the caller learns that nothing was created.
    if (!fs::create_directory(p, ec) && !ec) ec = std::make_error_code(std::errc::file_exists);
    check(c, ec, p);
    return Value();
  });
  n.Procedure("Process", "Exit", [](NativeCall& c) -> Value {
    // Pushes out what was written to standard output before the run is ended; ExitProgram does not
    // come back, hence no return and the spelled-out result type.
    std::cout.flush();
    ExitProgram(c, static_cast<int>(Int(c, 0)));
  });
  n.Procedure("Time", "Now", [](NativeCall&) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Seconds since the Unix epoch, with the fraction kept.
    return Value::Real(std::chrono::duration<double>(now).count());
  });
}

// Thread.T values: a REF cell of a type of its own holding the result of
// the closure's apply.
struct Threads : NativeState {
  // Cells point to this type and ThreadArg compares its address, so the record must not move; it
  // lives behind the unique_ptr of NativeData.
  RType type;
  Value self;
  bool alerted = false;  // an Alert of the one thread, not yet seen
};

// Makes the record on the first call in a program and returns the same one afterwards. The cast at
// the end holds as long as the key "Thread" is used for nothing but a Threads.
Threads& ThreadsOf(Program& p) {
  std::unique_ptr<NativeState>& slot = p.NativeData("Thread");
  if (slot == nullptr) {
    auto t = std::make_unique<Threads>();
    t->type.kind = TypeKind::Ref;
    t->type.name = "Thread.T";
    t->type.branded = true;
    t->type.brand = "Thread.T";
    t->type.typecode = -2;
    // The referent may be any reference, as apply can return one of any type.
    t->type.element = p.TypeOf(Scope::Standard(Predef::Refany));
    RefCell* self = p.heap().NewRef(&t->type);
    // The one real thread has no closure, so joining Thread.Self() yields NIL.
    self->referent = Value::Nil();
    t->self = Value::Ref(self);
    slot = std::move(t);
  }
  return static_cast<Threads&>(*slot);
}

// Recognises a thread by the identity of its cell's type, so NIL and a REF of any other type are
// refused.
RefCell& ThreadArg(NativeCall& c, std::size_t i) {
  RefCell* r = c.Arg(i).AsRef();
  if (r == nullptr || r->type != &ThreadsOf(c.program).type) RuntimeError(c, "not a thread");
  return *r;
}

void InstallThreads(Natives& n) {
  n.Procedure("Thread", "Fork", [](NativeCall& c) {
    Threads& t = ThreadsOf(c.program);
    if (c.Arg(0).IsNil()) RuntimeError(c, "Thread.Fork of a NIL closure");
    // apply runs to completion here. An error or exception it raises therefore comes out of Fork,
    // and Join is left with just handing over a stored result.
    Value result = c.program.InvokeMethod(c.Arg(0), "apply", {}, c.pos);
    RefCell* cell = c.heap().NewRef(&t.type);
    cell->referent = std::move(result);
    return Value::Ref(cell);
  });
  // The result stays in the cell, so the same thread can be joined more than once.
  for (const char* name : {"Join", "AlertJoin"})
    n.Procedure("Thread", name, [](NativeCall& c) { return ThreadArg(c, 0).referent; });
  n.Procedure("Thread", "Self", [](NativeCall& c) { return ThreadsOf(c.program).self; });
  for (const char* name : {"Acquire", "Release", "Signal", "Broadcast", "Pause"})
    n.Procedure("Thread", name, [](NativeCall&) { return Value(); });
  n.Procedure("Thread", "Wait", [](NativeCall& c) -> Value {
    RuntimeError(c, "Thread.Wait with a single thread: nothing could signal the condition");
  });
  n.Procedure("Thread", "Alert", [](NativeCall& c) {
    // Called for its check alone: the alert is one flag for the whole program, whichever thread is
    // named.
    ThreadArg(c, 0);
    ThreadsOf(c.program).alerted = true;
    return Value();
  });
  n.Procedure("Thread", "TestAlert", [](NativeCall& c) {
    Threads& t = ThreadsOf(c.program);
    const bool was = t.alerted;
    // Testing consumes the alert, so a second TestAlert gives FALSE unless another Alert came
    // between.
    t.alerted = false;
    return Value::Bool(was);
  });
  for (const char* name : {"AlertWait", "AlertPause"}) {
    const bool wait = std::string_view(name) == "AlertWait";
    n.Procedure("Thread", name, [wait](NativeCall& c) {
      Threads& t = ThreadsOf(c.program);
      if (t.alerted) {
        // Cleared before the raise, which does not return; otherwise the same alert would be
        // raised again at the next AlertWait or AlertPause.
        t.alerted = false;
        RaiseException(c, "Thread", "Alerted");
      }
      // With no alert pending, AlertPause returns at once without sleeping, while AlertWait could
      // not end and is an error.
      if (wait) RuntimeError(c, "Thread.AlertWait with a single thread: nothing could signal the condition");
      return Value();
    });
  }
}

}  // namespace

void InstallIO(Natives& natives) {
  InstallWriters(natives);
  InstallReaders(natives);
  InstallSystem(natives);
  InstallThreads(natives);
}

}  // namespace M3::Interp::Library
