#pragma once
// The failures of picture code. Messages are the program's fixed texts ("Invalid PNG Image").

#include <stdexcept>
#include <string>
#include <string_view>

namespace pixolet {

// A file whose signature or header a reader rejects.
class EInvalidGraphic : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An operation a picture class does not allow ("Invalid operation: Change size.").
class EInvalidGraphicOperation : public EInvalidGraphic {
 public:
  using EInvalidGraphic::EInvalidGraphic;
};

// A sample description or colour conversion that cannot be done (literal "Invalid %s Image").
class EColorConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Corrupt compressed data.
class EGraphicCompression : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A picture larger than the program's limit.
class EOutOfResources : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value outside the range an operation accepts (the contrast amount); nothing was changed.
class ERangeError : public std::runtime_error {
 public:
  ERangeError() : std::runtime_error("Range check error") {}
};

// "Invalid %s Image" / "Unsupported %s Image" with the format's short name filled in.
inline std::string InvalidImageText(std::string_view format) {
  return "Invalid " + std::string(format) + " Image";
}
inline std::string UnsupportedImageText(std::string_view format) {
  return "Unsupported " + std::string(format) + " Image";
}
[[noreturn]] inline void ThrowInvalid(std::string_view format) {
  throw EInvalidGraphic(InvalidImageText(format));
}
[[noreturn]] inline void ThrowUnsupported(std::string_view format) {
  throw EInvalidGraphic(UnsupportedImageText(format));
}

}  // namespace pixolet
