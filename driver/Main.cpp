#include "driver/Main.h"

#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "generate/GenCode.h"
#include "analysis/TypeNames.h"
#include "base/Colour.h"
#include "emit/DependencyFile.h"
#include "base/DurastubError.h"
#include "emit/OutputFile.h"
#include "frontend/FrontEnd.h"
#include "frontend/LargeStack.h"
#include "type/Type.h"

namespace Main {
namespace {

// Merges several lambdas into one callable, so that std::visit picks the handler by the
// alternative's type; an alternative without a handler fails to compile.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang 14).
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

bool ColourWanted(DurastubArgs::Colour when, bool colourTerminal) {
  switch (when) {
    case DurastubArgs::Colour::Auto: return colourTerminal;
    case DurastubArgs::Colour::Always: return true;
    case DurastubArgs::Colour::Never: return false;
  }
  return false;
}

int Start(std::span<const std::string> args, std::ostream& out, std::ostream& err,
          bool colourTerminal) {
  // Set before parsing, because a usage error is printed without any -Color value; the Options
  // handler sets it again once the choice is known.
  Colour::Enable(err, colourTerminal);
  return std::visit(
      Overloaded{
          [&](const DurastubArgs::Options& options) {
            Colour::Enable(err, ColourWanted(options.colour, colourTerminal));
            return DoRun(options, out, err);
          },
          [&](const DurastubArgs::Version&) {
            out << DurastubArgs::Tool().versionLine << "\n";
            out.flush();
            return 0;
          },
          [&](const DurastubArgs::Help&) {
            // Help goes to the error stream and ends with status 1, unlike the version, which goes
            // to out with status 0.
            CommandLine::PrintHelp(DurastubArgs::Tool(), err);
            DurastubError::Failure(err, "nothing was parsed");
            return 1;
          },
          [&](const DurastubArgs::UsageError& e) {
            err << e.complaint;
            DurastubError::Failure(err, e.message);
            return 1;
          },
      },
      DurastubArgs::Parse(args));
}

}  // namespace

namespace {

// The outputs named on the command line, checked before anything is read or
// written: each target a regular file or not there yet, and no two of them
// one file. A dependency file on the null device is discarded (a build that
// wants no rule says so); the log format's record is a file to keep, so the
// null device is refused there like any other device.
std::optional<std::string> CheckOutputs(const DurastubArgs::Options& options,
                                        const std::string& module) {
  if (!options.describeLogFormat) OutputFile::CheckTarget(module);
  std::optional<std::string> dependencyFile = options.dependencyFile;
  if (options.describeLogFormat || (dependencyFile && OutputFile::IsNullDevice(*dependencyFile)))
    dependencyFile.reset();
  if (dependencyFile)
    OutputFile::CheckTarget(*dependencyFile, "the dependency file");
  if (!options.logFormat.empty())
    OutputFile::CheckTarget(options.logFormat, "the log format file");
  if (dependencyFile && !options.logFormat.empty() &&
      OutputFile::SameFile(*dependencyFile, options.logFormat))
    throw DurastubError::E("the dependency file " + *dependencyFile + " and the log format file " +
                           options.logFormat + " are one file");
  return dependencyFile;
}

}  // namespace

// Every file of the run is one output of one transaction: the module, the log
// format's record and the dependency file are replaced together, once all of
// them are written, or none is.
int DoRun(const DurastubArgs::Options& options, std::ostream& out, std::ostream& err) {
  // Outside the try: the notes of an error point into its files.
  M3::Context ctx;
  try {
    const std::string module = options.ModulePath();
    const std::optional<std::string> dependencyFile = CheckOutputs(options, module);
    M3::CompileOptions compile = options.compile;
    compile.errors = &err;
    if (M3::Compile(ctx, compile) < 0) throw DurastubError::E("errors in object declaration");
    TypeNames::Preprocess(ctx);
    const Type::Qid object{ctx.atoms.FromText(options.object), ctx.atoms.FromText("T")};
    if (dependencyFile) DependencyFile::CheckPath(*dependencyFile, module, ctx.files);
    if (!options.logFormat.empty())
      OutputFile::RefuseSource("log format file", options.logFormat, module, ctx.files);
    OutputFile::Transaction outputs;
    GenCode::Extras extras;
    extras.logFormat = {options.logFormat, options.acceptLogFormat,
                        options.describeLogFormat ? &out : nullptr};
    extras.output = {module, &outputs};
    GenCode::Do(ctx, object, options.FirstInterface(), options.implName, options.repName, err,
                extras);
    if (dependencyFile) DependencyFile::Write(*dependencyFile, module, ctx.files, &outputs);
    outputs.Commit();
    return 0;
  } catch (const DurastubError::E& e) {
    DurastubError::Report(err, e, &ctx.sources);
    return 1;
  }
}

// Every exception ends here: user errors were reported by DoRun, so what
// arrives is a fault of the tool, or the memory ran out.
int Run(std::span<const std::string> args, std::ostream& out, std::ostream& err,
        bool colourTerminal) {
  int status = 1;
  try {
    // An input nested too deeply for the stack ends the run as an error,
    // with its temporary file removed.
    const M3::StackOverflow overflow{"durastub error: ", OutputFile::RemoveTemporaries};
    M3::RunOnLargeStack([&] { status = Start(args, out, err, colourTerminal); }, overflow);
  } catch (const Internal::Error& e) {
    DurastubError::Report(err, e);
    return 1;
  } catch (const std::bad_alloc&) {
    // A limit of the machine, not a fault of the tool; the unwinding has
    // removed the temporary file.
    DurastubError::Failure(err, "out of memory");
    return 1;
  } catch (const std::exception& e) {
    DurastubError::Report(err, Internal::Error(Internal::kLabel, e.what()));
    return 1;
  }
  return status;
}

}  // namespace Main
