#pragma once
// What a call throws, as the text a test compares with the reader's or loader's message.

#include <exception>
#include <string>
#include <utility>

namespace pixolet::test {

// The message of the Error that f throws; "" when it throws nothing. An exception of another
// type is not caught, so that it fails the test.
template <typename Error = std::exception, typename F>
std::string ErrorOf(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

}  // namespace pixolet::test
