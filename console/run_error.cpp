#include "console/run_error.h"

#include <cerrno>
#include <string_view>

#include "console/formatted.h"

namespace vellicor {

std::string_view ErrorText(int code) {
  switch (static_cast<ErrorCode>(code)) {
    case ErrorCode::kIllegalFunctionCall:
      return "Illegal function call";
    case ErrorCode::kOverflow:
      return "Overflow";
    case ErrorCode::kOutOfMemory:
      return "Out of memory";
    case ErrorCode::kDeviceFault:
      return "Device fault";
    case ErrorCode::kBadFileNameOrNumber:
      return "Bad file name or number";
    case ErrorCode::kFileNotFound:
      return "File not found";
    case ErrorCode::kFileAlreadyOpen:
      return "File already open";
    case ErrorCode::kDeviceIoError:
      return "Device I/O error";
    case ErrorCode::kFileAlreadyExists:
      return "File already exists";
    case ErrorCode::kDiskFull:
      return "Disk full";
    case ErrorCode::kBadFileName:
      return "Bad file name";
    case ErrorCode::kTooManyFiles:
      return "Too many files";
    case ErrorCode::kDeviceUnavailable:
      return "Device unavailable";
    case ErrorCode::kPermissionDenied:
      return "Permission denied";
    case ErrorCode::kDiskNotReady:
      return "Disk not ready";
    case ErrorCode::kDiskMediaError:
      return "Disk-media error";
    case ErrorCode::kRenameAcrossDisks:
      return "Rename across disks";
    case ErrorCode::kPathFileAccessError:
      return "Path/File access error";
    case ErrorCode::kPathNotFound:
      return "Path not found";
  }
  return "Unprintable error";
}

ErrorCode CodeFromErrno(int error_number, FileAction action) {
  if (action == FileAction::kRunProgram) {
    return error_number == ENOMEM || error_number == EAGAIN ? ErrorCode::kOutOfMemory
                                                            : ErrorCode::kIllegalFunctionCall;
  }
  switch (error_number) {
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT  // Windows has no quotas of its own to report
    case EDQUOT:
#endif
      return ErrorCode::kDiskFull;
    case ENOENT:
      return action == FileAction::kOpen ? ErrorCode::kPathNotFound : ErrorCode::kFileNotFound;
    case ENOTDIR:
      return ErrorCode::kPathNotFound;
    case EACCES:
    case EISDIR:
    case ELOOP:
      return ErrorCode::kPathFileAccessError;
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return ErrorCode::kPermissionDenied;
    case EEXIST:
    case ENOTEMPTY:
      return ErrorCode::kFileAlreadyExists;
    case EXDEV:
      return ErrorCode::kRenameAcrossDisks;
    case EMFILE:
    case ENFILE:
      return ErrorCode::kTooManyFiles;
    case ENOMEM:
      return ErrorCode::kOutOfMemory;
    case ENAMETOOLONG:
    case EINVAL:
      return ErrorCode::kBadFileName;
    case ENXIO:
    case ENODEV:
      return ErrorCode::kDeviceUnavailable;
    case EIO:
      return action == FileAction::kWrite || action == FileAction::kClose
                 ? ErrorCode::kDeviceFault
                 : ErrorCode::kDeviceIoError;
    default:
      return action == FileAction::kRename ? ErrorCode::kIllegalFunctionCall
                                           : ErrorCode::kDeviceIoError;
  }
}

namespace {

// The project's folder as this file was compiled: its own path less its place in the project.
// Every file of a build is named from the same folder, so cutting it off leaves the path
// within the project, the same in every checkout.
constexpr std::string_view kOwnPath = "console/run_error.cpp";
constexpr std::string_view kCompiledAs = __FILE__;
static_assert(kCompiledAs.ends_with(kOwnPath));
constexpr std::string_view kProjectFolder =
    kCompiledAs.substr(0, kCompiledAs.size() - kOwnPath.size());

std::string_view InProject(std::string_view file) {
  if (file.starts_with(kProjectFolder)) file.remove_prefix(kProjectFolder.size());
  return file;
}

// The place of a failure: a hash of the source file and the line, so that every failing
// call of the program has its own address and the same call always the same one.
std::string PlaceOf(const SourcePlace& where) {
  unsigned hash = 2166136261u;
  for (char c : InProject(where.file)) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  char text[10];
  FormatInto(text, sizeof text, "%04X:%04X", (hash ^ (hash >> 16)) & 0xFFFFu,
             static_cast<unsigned>(where.line) & 0xFFFFu);
  return text;
}

}  // namespace

RunError::RunError(ErrorCode code, SourcePlace where) : code_(code), place_(PlaceOf(where)) {}

const char* RunError::what() const noexcept { return ErrorText(static_cast<int>(code_)).data(); }

void ThrowErrno(int error_number, FileAction action, SourcePlace where) {
  throw RunError(CodeFromErrno(error_number, action), where);
}

}  // namespace vellicor
