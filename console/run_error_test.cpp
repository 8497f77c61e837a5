/*
 * Checks how failures turn into report codes, texts and places. The mapping tests run tables
 * through CodeFromErrno and ErrorText, and the last test follows an errno through ThrowErrno to
 * the code of the RunError caught. The place tests compare the strings of errors built at known
 * calls, so they depend on which source line a call stands on. No test spells out an expected
 * place: each checks only its form and whether two places are equal.
 */
#include "console/run_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <regex>
#include <string>

namespace vellicor {
namespace {

// The action is part of the key, since one errno can give different codes: ENOENT is kPathNotFound
// when opening but kFileNotFound when renaming or deleting, and EIO is kDeviceFault when writing
// but kDeviceIoError when searching.
TEST(CodeFromErrnoTest, MapsEveryFailureToItsCode) {
  struct Case {
    int error_number;
    FileAction action;
    ErrorCode code;
  };
  // EDQUOT has a row only where the platform defines it; without the guard the table would not
  // compile elsewhere.
  const Case kCases[] = {
      {ENOSPC, FileAction::kWrite, ErrorCode::kDiskFull},
      {EFBIG, FileAction::kWrite, ErrorCode::kDiskFull},
#ifdef EDQUOT
      {EDQUOT, FileAction::kClose, ErrorCode::kDiskFull},
#endif
      {ENOENT, FileAction::kOpen, ErrorCode::kPathNotFound},
      {ENOENT, FileAction::kRename, ErrorCode::kFileNotFound},
      {ENOENT, FileAction::kDelete, ErrorCode::kFileNotFound},
      {ENOTDIR, FileAction::kOpen, ErrorCode::kPathNotFound},
      {EACCES, FileAction::kOpen, ErrorCode::kPathFileAccessError},
      {EACCES, FileAction::kDelete, ErrorCode::kPathFileAccessError},
      {EISDIR, FileAction::kOpen, ErrorCode::kPathFileAccessError},
      {ELOOP, FileAction::kOpen, ErrorCode::kPathFileAccessError},
      {EROFS, FileAction::kOpen, ErrorCode::kPermissionDenied},
      {EPERM, FileAction::kDelete, ErrorCode::kPermissionDenied},
      {ETXTBSY, FileAction::kOpen, ErrorCode::kPermissionDenied},
      {EEXIST, FileAction::kRename, ErrorCode::kFileAlreadyExists},
      {EXDEV, FileAction::kRename, ErrorCode::kRenameAcrossDisks},
      {EMFILE, FileAction::kOpen, ErrorCode::kTooManyFiles},
      {ENFILE, FileAction::kOpen, ErrorCode::kTooManyFiles},
      {ENOMEM, FileAction::kOpen, ErrorCode::kOutOfMemory},
      {ENAMETOOLONG, FileAction::kOpen, ErrorCode::kBadFileName},
      {EINVAL, FileAction::kOpen, ErrorCode::kBadFileName},
      {ENXIO, FileAction::kOpen, ErrorCode::kDeviceUnavailable},
      {ENODEV, FileAction::kOpen, ErrorCode::kDeviceUnavailable},
      {EIO, FileAction::kWrite, ErrorCode::kDeviceFault},
      {EIO, FileAction::kClose, ErrorCode::kDeviceFault},
      {EIO, FileAction::kSearch, ErrorCode::kDeviceIoError},
      {EBUSY, FileAction::kRename, ErrorCode::kPermissionDenied},
      {EOVERFLOW, FileAction::kRename, ErrorCode::kIllegalFunctionCall},
      {EOVERFLOW, FileAction::kWrite, ErrorCode::kDeviceIoError},
      {ENOMEM, FileAction::kRunProgram, ErrorCode::kOutOfMemory},
      {EAGAIN, FileAction::kRunProgram, ErrorCode::kOutOfMemory},
      {EINVAL, FileAction::kRunProgram, ErrorCode::kIllegalFunctionCall},
      {ENOSYS, FileAction::kRunProgram, ErrorCode::kIllegalFunctionCall},
  };
  for (const auto& c : kCases) {
    // Names the failing row by its numbers, the action as its position in FileAction: on Linux,
    // ENOSPC while writing reads "28 action 1".
    SCOPED_TRACE(std::to_string(c.error_number) + " action " +
                 std::to_string(static_cast<int>(c.action)));
    EXPECT_EQ(CodeFromErrno(c.error_number, c.action), c.code);
  }
}

// The codes are plain ints, as ErrorText takes them, so that numbers outside ErrorCode can be
// passed too.
TEST(ErrorTextTest, GivesTheTextOfEachCode) {
  struct Case {
    int code;
    const char* text;
  };
  // 0, 54 and 255 have no enumerator. 54 lies between two codes that do have texts, 53 and 55, so
  // a mere range check would not pass.
  const Case kCases[] = {
      {5, "Illegal function call"},    {7, "Out of memory"},        {25, "Device fault"},
      {52, "Bad file name or number"}, {53, "File not found"},      {55, "File already open"},
      {57, "Device I/O error"},        {58, "File already exists"}, {61, "Disk full"},
      {64, "Bad file name"},           {70, "Permission denied"},   {72, "Disk-media error"},
      {75, "Path/File access error"},  {76, "Path not found"},      {0, "Unprintable error"},
      {54, "Unprintable error"},       {255, "Unprintable error"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    // Comparing a string_view with a C string compares the characters, not the pointers.
    EXPECT_EQ(ErrorText(c.code), c.text);
  }
}

// The default argument takes the line of the constructor call, so these two functions must stay on
// separate lines: joined on one line they would give the same place, and the inequality below
// would fail.
RunError ErrorHere() { return RunError(ErrorCode::kDiskFull); }
RunError ErrorThere() { return RunError(ErrorCode::kDiskFull); }

TEST(RunErrorTest, PlaceIdentifiesTheFailingCall) {
  const std::regex form("[0-9A-F]{4}:[0-9A-F]{4}");
  RunError here = ErrorHere();
  RunError there = ErrorThere();
  EXPECT_TRUE(std::regex_match(here.place(), form)) << here.place();
  // A second error from the same constructor call has the same place, although ErrorHere itself is
  // called from another line.
  EXPECT_EQ(here.place(), ErrorHere().place());
  EXPECT_NE(here.place(), there.place());
  EXPECT_STREQ(here.what(), "Disk full");
}

// The project's folder is not part of the place: two checkouts in different folders show
// the same address for the same call.
TEST(RunErrorTest, PlaceIsTheSameFromEveryCheckout) {
  const std::string test_file = SourcePlace::Here().file;
  const std::string own_path = "console/run_error_test.cpp";
  // Must be an ASSERT: the subtraction below would wrap around for a path shorter than own_path.
  ASSERT_TRUE(test_file.ends_with(own_path)) << test_file;
  const std::string project = test_file.substr(0, test_file.size() - own_path.size());
  const std::string in_checkout = project + "dialogue/ends.cpp";
  const std::string in_project = "dialogue/ends.cpp";
  const std::string elsewhere = project + "convert/convert.cpp";
  // The same file and line, once with the project's folder in front and once relative to it.
  EXPECT_EQ(RunError(ErrorCode::kFileAlreadyExists, {in_checkout.c_str(), 21}).place(),
            RunError(ErrorCode::kFileAlreadyExists, {in_project.c_str(), 21}).place());
  // The line stays 21 and only the file differs; the next check keeps the file and changes only
  // the line. Together they show that both take part in the place.
  EXPECT_NE(RunError(ErrorCode::kFileAlreadyExists, {in_checkout.c_str(), 21}).place(),
            RunError(ErrorCode::kFileAlreadyExists, {elsewhere.c_str(), 21}).place());
  EXPECT_NE(RunError(ErrorCode::kFileAlreadyExists, {in_checkout.c_str(), 21}).place(),
            RunError(ErrorCode::kFileAlreadyExists, {in_checkout.c_str(), 22}).place());
}

TEST(RunErrorTest, AFailureInsideAnOperationTakesThePlaceOfItsCall) {
  // Taken on a line of its own, so that it differs from the place ThrowErrno records inside the
  // lambda; otherwise the test could not tell whether AtPlace replaced it.
  const SourcePlace call = SourcePlace::Here();
  try {
    AtPlace(call, [] { ThrowErrno(ENOSPC, FileAction::kWrite); });
  } catch (const RunError& error) {
    EXPECT_EQ(error.code(), ErrorCode::kDiskFull);
    // The code survives the rethrow while the place becomes that of `call`.
    EXPECT_EQ(error.place(), RunError(ErrorCode::kDiskFull, call).place());
    return;
  }
  // Reached only when nothing was thrown, since the handler returns.
  ADD_FAILURE() << "no error";
}

TEST(RunErrorTest, ThrowErrnoCarriesTheMappedCode) {
  try {
    ThrowErrno(EEXIST, FileAction::kRename);
  } catch (const RunError& error) {
    EXPECT_EQ(error.code(), ErrorCode::kFileAlreadyExists);
    return;
  }
  ADD_FAILURE() << "no error";
}

}  // namespace
}  // namespace vellicor
