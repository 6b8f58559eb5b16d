// Runs the built tool on every case folder under cases/ and compares its exit
// status, its standard error and the files it leaves with the expected ones.
//
// A case folder holds:
//   args              the arguments after the program name, one per line; blank
//                     lines are skipped, a line "" is an empty argument
//   in/               files copied into a fresh working directory
//   expected/status   the exit status
//   expected/stderr   the exact standard error text
//   expected/stdout   the exact standard output text (absent: none)
//   expected/files/   every file that must exist afterwards with its exact content,
//                     beyond the unchanged files of in/; any other file fails the case
// With DURASTUB_UPDATE=1 the expected/ folder is rewritten from the actual run.
// Every module the run generates is then checked with m3check, with the
// search options and the word size of the run.
#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/CheckGenerated.h"

namespace fs = std::filesystem;

namespace {

using TestSupport::ReadFile;
using TestSupport::RunResult;

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> ReadArgs(const fs::path& path) {
  std::vector<std::string> args;
  std::istringstream lines(ReadFile(path));
  for (std::string line; std::getline(lines, line);)
    if (line == "\"\"")
      args.emplace_back();
    else if (!line.empty())
      args.push_back(line);
  return args;
}

// Every regular file below dir, by path relative to dir.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  if (!fs::exists(dir)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), dir).string()] = ReadFile(entry.path());
  return files;
}

// "" when equal, else a description of the first differing line.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return "";
  std::istringstream e(expected), a(actual);
  std::string el, al;
  for (int line = 1;; ++line) {
    bool he = static_cast<bool>(std::getline(e, el));
    bool ha = static_cast<bool>(std::getline(a, al));
    if (!he && !ha) return "texts differ only in their final line end";
    if (!he || !ha || el != al) {
      return "first difference at line " + std::to_string(line) + "\n  expected: " +
             (he ? "\"" + el + "\"" : "(end of text)") + "\n  actual:   " +
             (ha ? "\"" + al + "\"" : "(end of text)");
    }
  }
}

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(DURASTUB_CASES))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The files the case expects after the run: in/ with expected/files/ over it.
std::map<std::string, std::string> ExpectedFiles(const fs::path& caseDir) {
  std::map<std::string, std::string> files = Snapshot(caseDir / "in");
  for (auto& [name, text] : Snapshot(caseDir / "expected" / "files")) files[name] = text;
  return files;
}

void Update(const fs::path& caseDir, const RunResult& run,
            const std::map<std::string, std::string>& actual) {
  fs::path expected = caseDir / "expected";
  fs::remove_all(expected);
  WriteFile(expected / "status", std::to_string(run.status) + "\n");
  WriteFile(expected / "stderr", run.err);
  if (!run.out.empty()) WriteFile(expected / "stdout", run.out);
  std::map<std::string, std::string> input = Snapshot(caseDir / "in");
  for (const auto& [name, text] : actual) {
    auto it = input.find(name);
    if (it == input.end() || it->second != text) WriteFile(expected / "files" / name, text);
  }
}

// The value of every occurrence of the tool's option `name` in args: -Name v,
// -Name=v, also spelled with two dashes.
std::vector<std::string> OptionValues(const std::vector<std::string>& args,
                                      const std::string& name) {
  std::vector<std::string> values;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    if (a.starts_with("--")) a.erase(0, 1);
    if (a == "-" + name && i + 1 < args.size())
      values.push_back(args[++i]);
    else if (a.starts_with("-" + name + "="))
      values.push_back(a.substr(name.size() + 2));
  }
  return values;
}

std::string OptionValue(const std::vector<std::string>& args, const std::string& name,
                        const std::string& absent) {
  std::vector<std::string> values = OptionValues(args, name);
  return values.empty() ? absent : values.back();
}

// Checks each module of the expected files, generated in workDir, with the
// case's interfaces and search options.
void CheckGeneratedModules(const fs::path& caseDir, const fs::path& workDir,
                           const std::vector<std::string>& args) {
  std::vector<std::string> search;
  for (const char* option : {"I", "T", "WordSize"})
    for (const std::string& value : OptionValues(args, option))
      search.insert(search.end(), {std::string("-") + option, value});
  const std::string intf = OptionValue(args, "Object", "");
  for (const auto& [name, text] : Snapshot(caseDir / "expected" / "files")) {
    if (!name.ends_with(".m3") || name.find('/') != std::string::npos) continue;
    const std::string module = name.substr(0, name.size() - 3);
    TestSupport::ExpectGeneratedChecks("e2e/" + caseDir.filename().string() + "/" + name, workDir,
                                       module, intf, OptionValue(args, "RepModule", module + "Rep"),
                                       search);
  }
}

class E2e : public testing::TestWithParam<std::string> {};

TEST_P(E2e, Case) {
  fs::path caseDir = fs::path(DURASTUB_CASES) / GetParam();
  TestSupport::TempDir work;
  const fs::path& workDir = work.path();
  if (fs::exists(caseDir / "in")) fs::copy(caseDir / "in", workDir, fs::copy_options::recursive);

  const std::vector<std::string> args = ReadArgs(caseDir / "args");
  // A generous limit: a case takes milliseconds, a hang would stall the suite.
  TestSupport::RunOptions options;
  options.timeoutSeconds = 120;
  RunResult run = TestSupport::RunProgram(DURASTUB_BINARY, args, workDir, options);
  ASSERT_NE(run.signal, SIGALRM) << "the tool ran longer than " << options.timeoutSeconds << " s";
  std::map<std::string, std::string> actual = Snapshot(workDir);

  const char* update = std::getenv("DURASTUB_UPDATE");
  if (update != nullptr && std::string(update) == "1") {
    Update(caseDir, run, actual);
    return;
  }
  const char* hint = "\n(to accept the actual output: DURASTUB_UPDATE=1 ctest -R E2e, then review git diff)";
  std::string outDiff = FirstDifference(ReadFile(caseDir / "expected" / "stdout"), run.out);
  EXPECT_EQ(outDiff, "") << "standard output:\n" << run.out << hint;
  EXPECT_EQ(std::to_string(run.status) + "\n", ReadFile(caseDir / "expected" / "status"))
      << "exit status" << hint;
  std::string errDiff = FirstDifference(ReadFile(caseDir / "expected" / "stderr"), run.err);
  EXPECT_EQ(errDiff, "") << "standard error:\n" << run.err << hint;
  std::map<std::string, std::string> expected = ExpectedFiles(caseDir);
  for (const auto& [name, text] : expected) {
    auto it = actual.find(name);
    if (it == actual.end()) {
      ADD_FAILURE() << "missing file " << name << hint;
    } else {
      EXPECT_EQ(FirstDifference(text, it->second), "") << "in file " << name << hint;
    }
  }
  for (const auto& [name, text] : actual)
    if (!expected.contains(name)) ADD_FAILURE() << "unexpected file left behind: " << name << hint;
  CheckGeneratedModules(caseDir, workDir, args);
}

INSTANTIATE_TEST_SUITE_P(Cases, E2e, testing::ValuesIn(CaseNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
