// What a replaced file keeps on Windows, and what is never replaced there: the file's access
// list and the attributes that hide it; a file whose list or read-only mark keeps this user
// from writing it. What both systems answer is in whole_file_test.cpp.

#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/files.h"
#include "console/whole_file.h"
#include "console/win32_api.h"
#include "testing/temp_dir.h"

namespace vellicor {
namespace {

using testing::TempDir;
using Step = WholeFileFailure::Step;

std::wstring Wide(const TempDir& dir, const std::string& name) {
  return std::filesystem::path(dir.PathOf(name)).wstring();
}

// The file's owner and access list as the system tells them.
std::wstring SecurityOf(const std::wstring& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  constexpr SECURITY_INFORMATION kWhat = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, kWhat, nullptr, nullptr, nullptr,
                              nullptr, &descriptor) != ERROR_SUCCESS) {
    return L"<unread>";
  }
  wchar_t* text = nullptr;
  std::wstring told = L"<untold>";
  if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, kWhat,
                                                             &text, nullptr)) {
    told = text;
    ::LocalFree(text);
  }
  ::LocalFree(descriptor);
  return told;
}

std::wstring UserSid() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  alignas(TOKEN_USER) unsigned char buffer[256];
  DWORD size = 0;
  std::wstring sid;
  wchar_t* text = nullptr;
  if (::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
      ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) {
    sid = text;
    ::LocalFree(text);
  }
  ::CloseHandle(token);
  return sid;
}

// Gives the file the access list of `sddl` ("D:..."), inheriting from the folder as before.
void SetAccessList(const std::wstring& path, const std::wstring& sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                     &descriptor, nullptr))
      << ::GetLastError();
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  ASSERT_TRUE(::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
  const DWORD set =
      ::SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl, nullptr);
  ::LocalFree(descriptor);
  ASSERT_EQ(set, static_cast<DWORD>(ERROR_SUCCESS));
}

std::optional<WholeFileFailure> Replace(FileSystem& files, const std::string& name,
                                        const std::string& content) {
  WholeFile file(files);
  if (auto failure = file.Create()) return failure;
  if (auto failure = file.Write(content)) return failure;
  return file.Commit(name, vellicor::Replace::kUnlessProtected);
}

constexpr DWORD kHiding =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Whoever set the file's access list or hid it finds it so after the replace: nobody gains
// or loses a right to it, and a hidden file stays out of the listings.
TEST(Win32WholeFileTest, AReplacedFileKeepsItsAccessListAndTheAttributesThatHideIt) {
  struct Case {
    const char* label;
    const wchar_t* access_list;  // none: the folder's
    DWORD attributes;
  };
  const Case kCases[] = {
      {"everyone may change it", L"D:(A;;FA;;;WD)", 0},
      {"hidden", nullptr, FILE_ATTRIBUTE_HIDDEN},
      {"system, not indexed", nullptr, FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED},
      {"hidden, everyone may change it", L"D:(A;;FA;;;WD)", FILE_ATTRIBUTE_HIDDEN},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    dir.Write("FRESH.TTF", "fresh");
    dir.Write("QUIZ.TTF", "old");
    const std::wstring path = Wide(dir, "QUIZ.TTF");
    if (c.access_list != nullptr) {
      SetAccessList(path, c.access_list);
      // Else the case would show nothing: a new file has the folder's list.
      ASSERT_NE(SecurityOf(path), SecurityOf(Wide(dir, "FRESH.TTF")));
    }
    if (c.attributes != 0) {
      ASSERT_TRUE(::SetFileAttributesW(path.c_str(), c.attributes));
    }
    const std::wstring security = SecurityOf(path);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());

    DirectoryFileSystem files(dir.path());
    EXPECT_EQ(Replace(files, "QUIZ.TTF", "new"), std::nullopt);
    EXPECT_EQ(dir.Read("QUIZ.TTF"), "new");
    EXPECT_EQ(SecurityOf(path), security);
    EXPECT_EQ(::GetFileAttributesW(path.c_str()) & kHiding, attributes & kHiding);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"FRESH.TTF", "QUIZ.TTF"}));
  }
}

// A file this user may not write is never replaced, whatever keeps the user out and whether
// the listings show it or not.
TEST(Win32WholeFileTest, AFileThisUserMayNotWriteIsNeverReplaced) {
  const std::wstring user = UserSid();
  ASSERT_FALSE(user.empty());
  struct Case {
    const char* label;
    std::wstring access_list;  // empty: the folder's
    DWORD attributes;
  };
  const Case kCases[] = {
      {"its access list denies this user writing", L"D:(D;;FW;;;" + user + L")(A;;FA;;;WD)", 0},
      {"read-only", L"", FILE_ATTRIBUTE_READONLY},
      {"read-only and hidden", L"", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    dir.Write("QUIZ.TTF", "old");
    const std::wstring path = Wide(dir, "QUIZ.TTF");
    if (!c.access_list.empty()) SetAccessList(path, c.access_list);
    if (c.attributes != 0) {
      ASSERT_TRUE(::SetFileAttributesW(path.c_str(), c.attributes));
    }
    const std::wstring security = SecurityOf(path);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());

    DirectoryFileSystem files(dir.path());
    EXPECT_EQ(files.MayWrite("QUIZ.TTF"), 0);
    const auto failure = Replace(files, "QUIZ.TTF", "new");
    ASSERT_NE(failure, std::nullopt);
    EXPECT_EQ(failure->step, Step::kProtected);
    EXPECT_EQ(dir.Read("QUIZ.TTF"), "old");
    EXPECT_EQ(SecurityOf(path), security);
    EXPECT_EQ(::GetFileAttributesW(path.c_str()), attributes);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"QUIZ.TTF"});
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

}  // namespace
}  // namespace vellicor
