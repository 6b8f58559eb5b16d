// Time and peak memory of writing the generated module's sections for an
// object with many update methods, into a writer that discards the text.
//   cmake -S . -B build-bench -DDURASTUB_BENCH=ON -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench --target emit_bench && build-bench/bench/emit_bench [-r rounds] [methods...]
// Each size runs in a child process of its own, so that its peak resident
// size is its own.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "emit/GenModuleCode.h"
#include "analysis/ImportList.h"
#include "analysis/MarshalPlan.h"
#include "type/Type.h"
#include "prettyprint/PrettyPrinter.h"

namespace {

class DiscardWriter : public PrettyPrinter::Writer {
 public:
  void Write(std::string_view text) override { bytes += text.size(); }
  void Flush() override {}
  void Close() override {}
  std::size_t bytes = 0;
};

Atom::Table atoms;
Atom::T A(const std::string& text) { return atoms.FromText(text); }

// The model of the benchmark's object type, for the whole (child) process.
Arena types;

template <class C, class... Args>
C* New(Args&&... args) {
  return types.New<C>(std::forward<Args>(args)...);
}

template <class C>
C* Named(C* t, const char* item) {
  t->name = New<Type::Qid>(Type::Qid{A("Bench"), A(item)});
  return t;
}

struct Kinds {
  const Type::T* color;
  const Type::T* ints;
  const Type::T* pair;
};

Kinds MakeKinds() {
  auto* color = Named(New<Type::UserDefined>(), "Color");
  color->elements = {A("red"), A("green"), A("blue")};
  auto* ints = New<Type::OpenArray>();
  ints->element = Type::integer;
  auto* ref = New<Type::Ref>();
  ref->traced = true;
  ref->target = ints;
  ints->refArray = ref;
  auto* pair = Named(New<Type::Record>(), "Pair");
  for (const char* f : {"a", "b"}) {
    auto* field = New<Type::Field>();
    field->name = A(f);
    field->type = f[0] == 'a' ? static_cast<const Type::T*>(Type::integer) : Type::text;
    pair->fields.push_back(field);
  }
  return {color, ints, pair};
}

Type::Formal* Formal(const std::string& name, const Type::T* type) {
  auto* f = New<Type::Formal>();
  f->name = A(name);
  f->type = type;
  return f;
}

ImportList::MethodList Methods(int n) {
  const Kinds k = MakeKinds();
  ImportList::MethodList methods;
  methods.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    ImportList::MethodEntry m;
    m.name = A("update" + std::to_string(i));
    m.sig.formals = {Formal("count", Type::integer), Formal("label", Type::text),
                     Formal("color", k.color), Formal("values", k.ints), Formal("pair", k.pair)};
    if (i % 2 == 0) m.sig.result = Type::boolean;
    m.sig.raises.emplace();
    methods.push_back(std::move(m));
  }
  return methods;
}

long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void Generate(const ImportList::MethodList& methods, DiscardWriter& w) {
  const Type::Qid qid{A("Bench"), A("T")};
  ImportList::T imports;
  for (const char* i : {"Bench", "StableError", "StableLog", "Rd", "StableBenchRep"})
    ImportList::Add(imports, A(i));
  PrettyPrinter::T pp(w, 75);
  GenModuleCode::Module(pp, qid, "StableBench", "StableBenchRep", methods, imports);
  pp.Close();
}

// The best of a few emissions (-r, default 5), since the machine's load
// changes by the second; -r 1 for counting instructions.
int rounds = 5;

void Measure(int n) {
  ImportList::MethodList methods = Methods(n);
  // Planned before emission, as analysis plans the methods of a run.
  MarshalPlan::T plans;
  plans.Attach(methods);
  const long before = PeakKb();
  std::size_t bytes = 0;
  double best = 0;
  for (int round = 0; round < rounds; ++round) {
    DiscardWriter w;
    const auto start = std::chrono::steady_clock::now();
    Generate(methods, w);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (round == 0 || took.count() < best) best = took.count();
    bytes = w.bytes;
  }
  const long after = PeakKb();
  std::printf(
      "%7d methods  %10zu bytes  %8.4f s  %7.1f MB/s  peak %6ld KB (%ld KB before emission)  best of %d\n",
      n, bytes, best, static_cast<double>(bytes) / 1e6 / best, after, before, rounds);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "-r" && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else
      sizes.push_back(std::atoi(argv[i]));
  }
  if (sizes.empty()) sizes = {2000, 20000};
  int status = 0;
  for (int n : sizes) {
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
      Measure(n);
      std::_Exit(0);
    }
    int s = 0;
    waitpid(child, &s, 0);
    if (!WIFEXITED(s) || WEXITSTATUS(s) != 0) status = 1;
  }
  return status;
}
