// Checks a generated module in its working directory with check-generated.sh
// against the runtime. The test program is built with CHECK_GENERATED
// (the script), M3CHECK_BINARY, CHECK_MODULES ("1" or "0") and
// M3ROUNDTRIP_BINARY (empty: no round trip).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"

namespace TestSupport {

// id names the module in generated-modules-expected-failures.txt; search are
// the -I and -T options it was generated with, relative to dir.
inline void ExpectGeneratedChecks(const std::string& id, const std::filesystem::path& dir,
                                  const std::string& module, const std::string& intf,
                                  const std::string& rep,
                                  const std::vector<std::string>& search = {}) {
  std::vector<std::string> args = {M3CHECK_BINARY, CHECK_MODULES, id, dir.string(), module,
                                   intf, rep};
  args.insert(args.end(), search.begin(), search.end());
  RunOptions options;
  options.env = {std::string("M3ROUNDTRIP=") + M3ROUNDTRIP_BINARY};
  RunResult r = RunProgram(CHECK_GENERATED, args, dir, options);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

}  // namespace TestSupport
