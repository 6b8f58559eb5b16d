// The generated input and the clock shared by the front-end benchmarks.
#pragma once

#include <ctime>
#include <string>

namespace BenchSupport {

// One group of declarations; n makes the names unique.
inline void AppendGroup(std::string& out, int n) {
  // The text needs an enclosing interface that imports Thread, for Thread.Mutex below. Otherwise a
  // group refers only to predefined names and names with its own suffix, so groups with different
  // n can follow one another, while a repeated n would declare the same names twice.
  std::string i = std::to_string(n);
  // For n = 3, Max3 is 255 * 3 - 1 = 764 and Mid3 is 382 MOD 7 = 4; for n = 0, Max0 is -1 and
  // Small0 the empty range [0 .. -1]. Some names are used before their declarations, such as
  // Colors3 in Warm3 and Failed3 in T3, which Modula-3 allows. Post repeats the signature of post
  // behind a leading self, as the override needs.
  out += "CONST Max" + i + " = 16_FF * " + i + " - 1; Name" + i + " = \"entry\\t\" & \"" + i +
         "\"; Ratio" + i + " = 1.5D0 / 3.0D0;\n"
         "  Bits" + i + " = BITSIZE(ADDRESS) + BYTESIZE(ARRAY [0.." + i + "] OF CHAR);\n"
         "  Warm" + i + " = Colors" + i + "{Color" + i + ".Red..Color" + i + ".Green};\n"
         "  Zeros" + i + " = ARRAY [0 .. 7] OF INTEGER{0, ..}; Mid" + i + " = (Max" + i + " DIV 2) MOD 7;\n"
         "(* a comment (* nested *) about group " + i + " *)\n"
         "TYPE Color" + i + " = {Red, Green, Blue, Cyan};\n"
         "  Colors" + i + " = SET OF Color" + i + ";\n"
         "  Small" + i + " = BITS 16 FOR [0 .. Max" + i + "];\n"
         "  List" + i + " = REF RECORD next: List" + i + "; val: INTEGER := 0; tag: TEXT END;\n"
         "  Matrix" + i + " = ARRAY [1..4], Color" + i + " OF LONGREAL;\n"
         "  Public" + i + " <: Thread.Mutex;\n"
         "  T" + i + " = Public" + i + " BRANDED \"T" + i + "\" OBJECT\n"
         "    owner: TEXT;  <* LL = mu *>\n"
         "    count, limit: CARDINAL := 10;\n"
         "    hue := Color" + i + ".Blue;\n"
         "  METHODS\n"
         "    post(READONLY e: ARRAY OF Small" + i + "; VAR b: LONGINT): BOOLEAN RAISES {Failed" + i + "};\n"
         "    close(c: Color" + i + " := Color" + i + ".Red; VALUE n := 0) RAISES ANY;\n"
         "  OVERRIDES\n"
         "    post := Post" + i + ";\n"
         "  END;\n"
         "  Handler" + i + " = PROCEDURE (t: T" + i + "; READONLY m: Matrix" + i + "): List" + i + ";\n"
         "EXCEPTION Failed" + i + "(TEXT);\n"
         "REVEAL Public" + i + " <: Thread.Mutex;\n"
         "VAR default" + i + ": T" + i + " := NIL;\n"
         "PROCEDURE Post" + i + "(self: T" + i + "; READONLY e: ARRAY OF Small" + i +
         "; VAR b: LONGINT): BOOLEAN RAISES {Failed" + i + "};\n";
}

// Appends declarations for an interface that imports Big, where AppendGroup must have written the
// group of the same n, since the qualified names end in that number. They reach across the import
// for constants, types, an enumeration element, a supertype and an exception.
inline void AppendUse(std::string& out, int n) {
  std::string i = std::to_string(n);
  out += "CONST U" + i + " = Big.Max" + i + " + Big.Bits" + i + "; V" + i + " = Big.Color" + i + ".Cyan;\n"
         "TYPE S" + i + " = Big.T" + i + " OBJECT extra: Big.Small" + i + " END;\n"
         "PROCEDURE P" + i + "(x: Big.List" + i + " := NIL; h: Big.Handler" + i + " := NIL) RAISES {Big.Failed" + i +
         "};\n";
}

// The prose that documents a group in a typical library interface: about as
// many bytes of comment as of declarations.
inline void AppendDocumentation(std::string& out, int n) {
  std::string i = std::to_string(n);
  // The whole text is one comment: without its closing mark it would swallow the group that
  // follows. The names inside are only prose, so they need no declarations.
  out += "\n(* Group " + i + ". A \"T" + i + "\" is a handle on one open account of the ledger. Its\n"
         "   methods are called with the monitor \"mu\" locked; \"post\" appends an entry\n"
         "   of whole and fractional amounts and answers whether the balance stays\n"
         "   within its limit, raising \"Failed" + i + "\" with a description otherwise.\n"
         "   \"close\" ends the account; later calls of any method are checked\n"
         "   runtime errors. The colours classify entries for reports: \"Red\" marks\n"
         "   a debit, \"Green\" a credit, \"Blue\" and \"Cyan\" internal transfers.\n"
         "   A \"Handler" + i + "\" is called once for every matrix of rates that a\n"
         "   reconciliation produces, and returns the list of entries to repost,\n"
         "   or NIL. The constants size the buffers that the implementation keeps\n"
         "   per account; they are not part of the stable state. *)\n";
}

// The processor time of the process: a loaded machine does not count
// against the front end.
inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  // Joins both parts into seconds: 2 s and 500000000 ns give 2.5. The clock runs from the start of
  // the process, so callers subtract two readings.
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace BenchSupport
