// What the tests see of an internal error: the report's first line, label
// and message, of the Internal::Error that a piece of code raises.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "base/Internal.h"

namespace TestSupport {

// The label and message of the internal error body raises; empty, and a
// test failure, when it raises none.
template <class F>
std::string InternalReport(F&& body) {
  try {
    body();
  } catch (const Internal::Error& e) {
    return e.Label() + e.Message();
  }
  ADD_FAILURE() << "no internal error";
  return "";
}

}  // namespace TestSupport
