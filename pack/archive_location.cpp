#include "pack/archive_location.h"

#include <algorithm>

#include "sfx/archive_format.h"

namespace pack {
namespace {

constexpr size_t MZ_HEADER_MIN = 6;
constexpr uint32_t MZ_PAGE_SIZE = 512;

bool starts_with_mz(std::span<const uint8_t> file) {
  return file.size() >= 2 && ((file[0] == 'M' && file[1] == 'Z') || (file[0] == 'Z' && file[1] == 'M'));
}

// 512 × (pages − 1) + bytes in the last page, a last page of 0 being full.
uint32_t mz_declared_size(std::span<const uint8_t> file) {
  const uint16_t last_page = sfx::le16(&file[2]);
  const uint16_t pages = sfx::le16(&file[4]);
  if (pages == 0) return 0;
  return MZ_PAGE_SIZE * (pages - 1u) + (last_page == 0 ? MZ_PAGE_SIZE : last_page);
}

// A header, or the end marker, that the extractor would accept at `offset`.
bool valid_header_at(std::span<const uint8_t> file, uint32_t offset) {
  sfx::EntryHeader header{};
  auto* bytes = reinterpret_cast<uint8_t*>(&header);
  std::fill(bytes + 1, bytes + sizeof header, 0xFF);
  if (offset < file.size()) {
    const size_t got = std::min<size_t>(sizeof header, file.size() - offset);
    std::copy_n(file.begin() + offset, got, bytes);
  }
  return sfx::header_is_valid(header);
}

// The tag's bytes also turn up where no fields follow them (a host build's
// debug information records the constant, for one); the fields proper end
// in a fallback name: printable characters and a zero within 13 bytes.
bool has_fallback_name(std::span<const uint8_t> image, size_t tag_pos) {
  const size_t name_pos = tag_pos + sfx::IMAGE_FIELDS_TAG_SIZE + 4;
  if (name_pos + sfx::FALLBACK_NAME_SIZE > image.size()) return false;
  const std::span<const uint8_t> name = image.subspan(name_pos, sfx::FALLBACK_NAME_SIZE);
  const auto end = std::find(name.begin(), name.end(), 0);
  return end != name.begin() && end != name.end() &&
         std::all_of(name.begin(), end, [](uint8_t c) { return c > 0x20 && c < 0x7F; });
}

}  // namespace

std::vector<size_t> find_image_fields(std::span<const uint8_t> image) {
  const std::span<const uint8_t> tag(reinterpret_cast<const uint8_t*>(sfx::IMAGE_FIELDS_TAG),
                                     sfx::IMAGE_FIELDS_TAG_SIZE);
  std::vector<size_t> found;
  for (auto at = image.begin();; ++at) {
    at = std::search(at, image.end(), tag.begin(), tag.end());
    if (at == image.end()) break;
    const auto pos = static_cast<size_t>(at - image.begin());
    if (has_fallback_name(image, pos)) found.push_back(pos);
  }
  return found;
}

ArchiveLocation locate_archive(std::span<const uint8_t> file) {
  if (!file.empty() && file[0] == sfx::ENTRY_MARKER) return {0, {}};

  // The program's own fields come first; the archive behind it may hold more
  // copies of the tag (a kit that ships the extractor), whose offsets do not
  // lead to a header.
  const std::vector<size_t> fields = find_image_fields(file);
  for (const size_t at : fields) {
    const uint32_t offset = sfx::le32(&file[at + sfx::IMAGE_FIELDS_TAG_SIZE]);
    if (valid_header_at(file, offset)) return {offset, {}, at};
  }
  if (!fields.empty()) {
    const uint32_t offset = sfx::le32(&file[fields.front() + sfx::IMAGE_FIELDS_TAG_SIZE]);
    if (offset == 0) return {0, "a self-extractor program with no archive joined to it"};
    if (offset > file.size()) return {0, "the archive offset in the program lies past the end of the file"};
    if (offset == file.size()) return {0, "a self-extractor program with nothing joined after it"};
    return {offset, {}, fields.front()};
  }

  if (starts_with_mz(file) && file.size() >= MZ_HEADER_MIN) {
    const uint32_t offset = mz_declared_size(file);
    if (!valid_header_at(file, offset)) {
      return {0, "no archive header at offset " + std::to_string(offset) +
                     ", where the MZ header says the program ends"};
    }
    return {offset, {}};
  }
  return {0, "not an archive: no entry header at the start, no self-extractor fields, no MZ header"};
}

}  // namespace pack
