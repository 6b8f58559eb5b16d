// The one channel for broken invariants: faults of the tool, never of its
// input. Internal::Fail throws an Internal::Error that only the driver's
// entry point catches; it reports the fault as an internal error and ends
// the run with status 1. Unwinding on the way runs every destructor, so a
// temporary output file is removed as for any other failure.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace Internal {

class Error : public std::exception {
 public:
  Error(std::string label, std::string message)
      : label_(std::move(label)), message_(std::move(message)) {}
  // What precedes the message in the report.
  const std::string& Label() const { return label_; }
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string label_;
  std::string message_;
};

// The label of every internal error but the one the tool's diagnostics fix
// (DurastubError::Fatal).
inline constexpr const char* kLabel = "durastub: internal error: ";

[[noreturn]] inline void Fail(std::string message) { throw Error(kLabel, std::move(message)); }

}  // namespace Internal
