// The tool's one channel for problems: the exception for user-level errors
// (caught only in Main::DoRun) and the reporting procedures. Warnings and
// failures go to the run's error stream; Fatal to the standard error stream.
#pragma once

#include <exception>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace DurastubError {

// A user-level error; the message has neither prefix nor final line end. An
// error of several lines (one per finding) is reported line by line, each
// with the prefix; a message may also hold a second line of its own, which
// says where the error is and is written without the prefix.
class E : public std::exception {
 public:
  explicit E(std::string message) : message_(std::move(message)), lines_{message_} {}
  explicit E(std::vector<std::string> lines)
      : message_(Joined(lines)), lines_(std::move(lines)) {}
  const std::string& Message() const { return message_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
  }

  std::string message_;
  std::vector<std::string> lines_;
};

void Warning(std::ostream& err, std::string_view message);
void Failure(std::ostream& err, std::string_view message);
// Writes the message and the abort line, runs the cleanup set below, and
// ends the process with status 1.
[[noreturn]] void Fatal(std::string_view message);

// What Fatal must undo before the process ends (the generation driver's
// temporary output file); an empty function clears it.
void SetFatalCleanup(std::function<void()> cleanup);

}  // namespace DurastubError
