#include "base/private_file.hpp"

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "base/path_text.hpp"

namespace vandrel {

namespace {

// An access list that lets the user running the program alone do anything with a file, and keeps
// out what the folder would pass down to it. The user is made the owner too, which an elevated
// administrator's files otherwise are not.
class OwnerOnly {
 public:
  // GetLastError's code when the user or the list could not be found or made, else 0.
  DWORD Build() {
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0) return GetLastError();
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    user_.resize(words(size));
    const bool known = GetTokenInformation(token, TokenUser, user_.data(), size, &size) != 0;
    const DWORD err = GetLastError();
    CloseHandle(token);
    if (!known) return err;
    PSID sid = reinterpret_cast<const TOKEN_USER*>(user_.data())->User.Sid;

    const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sid);
    acl_.resize(words(aclSize));
    ACL* acl = reinterpret_cast<ACL*>(acl_.data());
    if (InitializeAcl(acl, aclSize, ACL_REVISION) == 0 ||
        AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid) == 0 ||
        InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) == 0 ||
        SetSecurityDescriptorOwner(&descriptor_, sid, FALSE) == 0 ||
        SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) == 0 ||
        SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED) == 0) {
      return GetLastError();
    }
    attributes_ = {sizeof attributes_, &descriptor_, FALSE};
    return 0;
  }

  SECURITY_ATTRIBUTES* Attributes() { return &attributes_; }

 private:
  // Buffers of the system's structures, in words for their alignment.
  static std::size_t words(DWORD bytes) { return (bytes + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t); }
  std::vector<std::uint64_t> user_;  // TOKEN_USER and the SID after it
  std::vector<std::uint64_t> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
};

// The characters of mkstemp's names.
constexpr std::string_view kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Tries as many names as mkstemp does before it gives up.
constexpr int kNameTries = 100;

std::string randomSuffix(std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> pick(0, kNameCharacters.size() - 1);
  std::string suffix(6, ' ');
  for (char& c : suffix) c = kNameCharacters[pick(random)];
  return suffix;
}

}  // namespace

HANDLE CreatePrivateFile(const std::string& prefix, DWORD access, DWORD share, std::string& path) {
  // Made with its access list, so that no one else can open it before that is set.
  OwnerOnly owner;
  if (const DWORD err = owner.Build(); err != 0) {
    SetLastError(err);
    return INVALID_HANDLE_VALUE;
  }
  std::random_device seed;
  std::mt19937 random(seed());
  for (int tries = 1;; ++tries) {
    const std::string name = prefix + randomSuffix(random);
    HANDLE handle = CreateFileW(PathFromUtf8(name).c_str(), access, share, owner.Attributes(), CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      path = name;
      return handle;
    }
    if (GetLastError() != ERROR_FILE_EXISTS || tries == kNameTries) return INVALID_HANDLE_VALUE;
  }
}

}  // namespace vandrel
