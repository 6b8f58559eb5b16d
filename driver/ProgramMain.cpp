// The process: its arguments and standard error stream handed to one run.
#include <iostream>
#include <string>
#include <vector>

#include "driver/Main.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return Main::Run(args, std::cerr);
}
