// Where the zip and tar library is missing (Windows, or a build without
// libarchive): zip or tar INPUTs of create are refused with the reason.
#include "pack/kit/zip_tar.h"

namespace pack {

std::string_view zip_tar_missing() {
#ifdef _WIN32
  return "this Windows build of meldor-pack has no zip or tar library: it neither converts kits to zips or tars "
         "nor takes a zip or tar as an INPUT (unpack it and give its folder); the Linux build does both";
#else
  return "this build of meldor-pack has no zip or tar library: it neither converts kits to zips or tars "
         "nor takes a zip or tar as an INPUT (unpack it and give its folder); built with libarchive "
         "(Debian's libarchive-dev) it does both";
#endif
}

ZipTarContents list_zip_tar(const std::filesystem::path&, uint64_t, const MemberFilter&) {
  return {{}, {}, std::string(zip_tar_missing())};
}

// Never reached: no listing gives a member to add.
ZipTarMembers::ZipTarMembers(std::filesystem::path file) : file_(std::move(file)), reader_(nullptr, nullptr) {}
ZipTarMembers::~ZipTarMembers() = default;
size_t ZipTarMembers::add(const ZipTarMember& member) {
  members_.push_back(member);
  return members_.size() - 1;
}
std::vector<uint8_t> ZipTarMembers::read(size_t, std::string& error) {
  error = std::string(zip_tar_missing());
  return {};
}

}  // namespace pack
