/*
 * Adds a deny entry to a folder's access list and then tries to create a file to learn whether the
 * entry has any effect. The original list is held in a shared SavedAccess from before the change
 * until the destructor has written it back.
 */
#include "read_only_dir.hpp"

#include <windows.h>
#include <aclapi.h>

#include <filesystem>
#include <fstream>

#include "base/wide_text.hpp"

namespace support {

namespace {

// The folder's access list as it was, so that the destructor can put it back.
struct SavedAccess {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // This points into the memory of `descriptor`, so it is not freed by itself and is valid only as
  // long as the descriptor is.
  PACL list = nullptr;  // inside descriptor
  ~SavedAccess() { LocalFree(descriptor); }
};

// Tests by doing: it creates a file and removes it again if that worked.
bool CanAddEntry(const std::string& folder) {
  const std::filesystem::path probe = std::filesystem::path(vandrel::WideFromUtf8(folder)) / L"read-only-probe";
  bool added = std::ofstream(probe).is_open();
  std::error_code ec;
  if (added) std::filesystem::remove(probe, ec);
  return added;
}

}  // namespace

ReadOnlyDir::ReadOnlyDir(std::string path) : path_(std::move(path)) {
  std::wstring wide = vandrel::WideFromUtf8(path_);
  auto saved = std::make_shared<SavedAccess>();
  if (GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &saved->list,
                            nullptr, &saved->descriptor) != ERROR_SUCCESS) {
    return;
  }
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) return;
  EXPLICIT_ACCESSW deny{};
  deny.grfAccessPermissions = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD;
  deny.grfAccessMode = DENY_ACCESS;
  // The entry covers this folder alone; its subfolders keep their own access.
  deny.grfInheritance = NO_INHERITANCE;
  deny.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  deny.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  deny.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
  PACL denying = nullptr;
  // The new entry is merged with the saved list, so the existing permissions remain beside it. The
  // second call runs only if the merge succeeded.
  const bool applied = SetEntriesInAclW(1, &deny, saved->list, &denying) == ERROR_SUCCESS &&
                       SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                             denying, nullptr) == ERROR_SUCCESS;
  LocalFree(denying);
  FreeSid(everyone);
  if (!applied) return;
  // Set as soon as the list has changed, even if the probe then fails, so that the destructor
  // restores it in both cases.
  saved_ = saved;
  // A file system (or Wine) that keeps no access lists takes the entry without a word.
  ok_ = !CanAddEntry(path_);
}

ReadOnlyDir::~ReadOnlyDir() {
  if (!saved_) return;
  std::wstring wide = vandrel::WideFromUtf8(path_);
  (void)SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              static_cast<SavedAccess*>(saved_.get())->list, nullptr);  // best effort: a test's folder
}

}  // namespace support
