#include "console/win32_security.h"

#include <aclapi.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <vector>

#include "console/win32_names.h"

namespace vellicor {

namespace {

constexpr SECURITY_INFORMATION kOwnerAndGroup =
    OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION;
// What marks a file as one to pass over; the read-only mark keeps a file from being replaced
// at all, and the archive mark is the new file's own.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

int FromWin32(DWORD error) { return -ErrnoFromWin32(error); }

// A refusal to take this owner, group or list: the run may not give it.
bool IsRefusal(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_OWNER ||
         error == ERROR_INVALID_PRIMARY_GROUP || error == ERROR_PRIVILEGE_NOT_HELD;
}

class Handle {
 public:
  explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
  ~Handle() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  HANDLE* out() { return &handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// One file's security as the system gives it; the pointers lead into `descriptor`.
class Security {
 public:
  Security() = default;
  ~Security() {
    if (descriptor_ != nullptr) ::LocalFree(descriptor_);
  }
  Security(const Security&) = delete;
  Security& operator=(const Security&) = delete;

  DWORD Read(HANDLE file, SECURITY_INFORMATION what) {
    return ::GetSecurityInfo(file, SE_FILE_OBJECT, what, &owner_, &group_, &dacl_, nullptr,
                             &descriptor_);
  }
  PSID owner() const { return owner_; }
  PSID group() const { return group_; }
  PACL dacl() const { return dacl_; }
  PSECURITY_DESCRIPTOR descriptor() const { return descriptor_; }
  bool Protected() const {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    return ::GetSecurityDescriptorControl(descriptor_, &control, &revision) &&
           (control & SE_DACL_PROTECTED) != 0;
  }

 private:
  PSID owner_ = nullptr;
  PSID group_ = nullptr;
  PACL dacl_ = nullptr;
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

bool SameSid(PSID one, PSID other) {
  if (one == nullptr || other == nullptr) return one == other;
  return ::EqualSid(one, other) != 0;
}

// Calls `take` for each entry of the list that is `inherited` (or is not).
template <typename Take>
bool EachEntry(const ACL* list, bool inherited, Take take) {
  if (list == nullptr) return true;
  for (DWORD index = 0; index < list->AceCount; ++index) {
    void* entry = nullptr;
    if (!::GetAce(const_cast<ACL*>(list), index, &entry)) return false;
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    if (((header->AceFlags & INHERITED_ACE) != 0) == inherited) take(header);
  }
  return true;
}

// The old file's own entries, then those that the new file inherited from the folder: what
// the system itself gives a file whose own entries are set, as the old file's were.
bool OwnThenInherited(const ACL* own, const ACL* inherited, std::vector<DWORD>& storage) {
  DWORD size = sizeof(ACL);
  const auto count = [&](const ACE_HEADER* entry) { size += entry->AceSize; };
  if (!EachEntry(own, false, count) || !EachEntry(inherited, true, count)) return false;
  BYTE revision = ACL_REVISION;
  for (const ACL* list : {own, inherited}) {
    if (list != nullptr) revision = std::max(revision, list->AclRevision);
  }
  storage.assign((size + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
  auto* list = reinterpret_cast<ACL*>(storage.data());
  if (!::InitializeAcl(list, size, revision)) return false;
  bool added = true;
  const auto add = [&](const ACE_HEADER* entry) {
    added = added &&
            ::AddAce(list, revision, MAXDWORD, const_cast<ACE_HEADER*>(entry), entry->AceSize) != 0;
  };
  return EachEntry(own, false, add) && EachEntry(inherited, true, add) && added;
}

int KeepAttributes(HANDLE from, HANDLE to) {
  BY_HANDLE_FILE_INFORMATION old_file;
  FILE_BASIC_INFO new_file{};
  if (!::GetFileInformationByHandle(from, &old_file) ||
      !::GetFileInformationByHandleEx(to, FileBasicInfo, &new_file, sizeof new_file)) {
    return FromWin32(::GetLastError());
  }
  DWORD attributes =
      (new_file.FileAttributes & ~kKeptAttributes) | (old_file.dwFileAttributes & kKeptAttributes);
  if (attributes == new_file.FileAttributes) return 0;
  if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
  // Times of 0 stay as they are.
  FILE_BASIC_INFO changed{};
  changed.FileAttributes = attributes;
  if (!::SetFileInformationByHandle(to, FileBasicInfo, &changed, sizeof changed)) {
    return FromWin32(::GetLastError());
  }
  return 0;
}

}  // namespace

int SecurityGrantsWriting(HANDLE file) {
  Security security;
  // The check needs the owner and the group as well as the list.
  if (const DWORD error = security.Read(file, kOwnerAndGroup | DACL_SECURITY_INFORMATION)) {
    return FromWin32(error);
  }
  // The user's token as a thread that acts for it would have it.
  Handle token;
  if (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, token.out())) {
    if (::GetLastError() != ERROR_NO_TOKEN) return FromWin32(::GetLastError());
    Handle process;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE, process.out()) ||
        !::DuplicateToken(process.get(), SecurityIdentification, token.out())) {
      return FromWin32(::GetLastError());
    }
  }
  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                          FILE_ALL_ACCESS};
  alignas(PRIVILEGE_SET) std::byte privileges[256];
  DWORD privileges_size = sizeof privileges;
  DWORD granted = 0;
  BOOL allowed = FALSE;
  if (!::AccessCheck(security.descriptor(), token.get(), FILE_WRITE_DATA, &mapping,
                     reinterpret_cast<PRIVILEGE_SET*>(privileges), &privileges_size, &granted,
                     &allowed)) {
    return FromWin32(::GetLastError());
  }
  return allowed ? 1 : 0;
}

int KeepSecurityAndAttributes(HANDLE from, HANDLE to) {
  Security old_file;
  const DWORD unread = old_file.Read(from, kOwnerAndGroup | DACL_SECURITY_INFORMATION);
  // A volume that keeps no security has none to keep.
  if (unread == ERROR_INVALID_FUNCTION || unread == ERROR_NOT_SUPPORTED) {
    return KeepAttributes(from, to);
  }
  // A security this run may not read is one it cannot give.
  if (unread != ERROR_SUCCESS) return IsRefusal(unread) ? -EPERM : FromWin32(unread);
  Security new_file;
  if (const DWORD error = new_file.Read(to, kOwnerAndGroup | DACL_SECURITY_INFORMATION)) {
    return FromWin32(error);
  }
  const bool other_owner =
      !SameSid(old_file.owner(), new_file.owner()) || !SameSid(old_file.group(), new_file.group());
  // A second handle with the rights to change the security, shared with the run's own one,
  // which keeps every other program from deleting the file.
  Handle secured(::ReOpenFile(to, READ_CONTROL | WRITE_DAC | (other_owner ? WRITE_OWNER : 0),
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0));
  if (!secured.valid()) {
    const DWORD error = ::GetLastError();
    return IsRefusal(error) ? -EPERM : FromWin32(error);
  }
  if (other_owner) {
    if (const DWORD error =
            ::SetSecurityInfo(secured.get(), SE_FILE_OBJECT, kOwnerAndGroup, old_file.owner(),
                              old_file.group(), nullptr, nullptr)) {
      return IsRefusal(error) ? -EPERM : FromWin32(error);
    }
  }
  std::vector<DWORD> storage;
  PACL dacl = old_file.dacl();
  SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
  if (dacl != nullptr && !old_file.Protected()) {
    if (!OwnThenInherited(old_file.dacl(), new_file.dacl(), storage)) {
      return FromWin32(::GetLastError());
    }
    dacl = reinterpret_cast<ACL*>(storage.data());
    what = DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION;
  }
  if (const DWORD error =
          ::SetSecurityInfo(secured.get(), SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr)) {
    return IsRefusal(error) ? -EPERM : FromWin32(error);
  }
  return KeepAttributes(from, to);
}

}  // namespace vellicor
