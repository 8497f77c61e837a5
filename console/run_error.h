#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace vellicor {

// The codes of the error report; the report shows only their texts.
enum class ErrorCode : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kDeviceFault = 25,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kRenameAcrossDisks = 74,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// "Unprintable error" for a code without a text.
std::string_view ErrorText(int code);

// What the failing operation was doing, for the few errno values whose code depends on it.
// kRunProgram: the process for a program could not be created.
enum class FileAction { kOpen, kWrite, kClose, kRename, kDelete, kSearch, kRunProgram };

// The one errno-to-code mapping of the program.
ErrorCode CodeFromErrno(int error_number, FileAction action);

// The place of a call in the source: file and line of the caller when taken as a default
// argument. Every console operation that can fail takes one, so that a failure names the
// dialogue's call, not the console's own line. Its own type because the compilers we build
// with do not all offer std::source_location.
struct SourcePlace {
  const char* file = "";
  unsigned line = 0;
  static constexpr SourcePlace Here(const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE()) {
    return {file, line};
  }
};

// The one error type: thrown by console operations, caught only by the run loop (and the
// colour capture at start-up). The place identifies the failing call: a hash of its source
// file, taken relative to the project so that every checkout gives the same, and its line.
class RunError : public std::exception {
 public:
  explicit RunError(ErrorCode code, SourcePlace where = SourcePlace::Here());

  ErrorCode code() const { return code_; }
  // Two groups of four upper-case hexadecimal digits joined by a colon.
  const std::string& place() const { return place_; }
  const char* what() const noexcept override;

 private:
  ErrorCode code_;
  std::string place_;
};

[[noreturn]] void ThrowErrno(int error_number, FileAction action,
                             SourcePlace where = SourcePlace::Here());

// Runs one part of a console operation; a failure inside it is reported at `where`, the
// place of the operation's call.
template <typename Part>
decltype(auto) AtPlace(SourcePlace where, Part&& part) {
  try {
    return std::forward<Part>(part)();
  } catch (const RunError& error) {
    throw RunError(error.code(), where);
  }
}

}  // namespace vellicor
