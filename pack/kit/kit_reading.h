// Reading a kit as the extractor reads it: where the archive starts in the
// file, the extractor's own walk of it, the file read whole with what the
// walk found, and each entry expanded and checked against its header.
#pragma once

#include <stdint.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pack/kit/kit_program.h"
#include "pack/kit/spanning.h"
#include "pack/platform/file_io.h"
#include "pack/platform/host_system.h"
#include "sfx/archive_format.h"
#include "sfx/walk_damage.h"

namespace pack {

// The bytes of a kit, read where they lie as they are needed, so that a kit
// of any size is never held whole: a file (standard input spilled to one),
// bytes the caller holds and keeps while the source is in use, or bytes it
// hands over.
class KitSource {
 public:
  explicit KitSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  explicit KitSource(std::vector<uint8_t> bytes) : owned_(std::move(bytes)), bytes_(owned_) {}
  explicit KitSource(RandomAccessFile file) : file_(std::move(file)) {}
  KitSource(const KitSource&) = delete;
  KitSource& operator=(const KitSource&) = delete;

  uint64_t size() const { return file_.is_open() ? file_.size() : bytes_.size(); }
  // Up to out.size() bytes from `position`; fewer at the end.
  size_t read_at(uint64_t position, std::span<uint8_t> out) const;
  // Up to `count` bytes from `position`, fewer at the end.
  std::vector<uint8_t> read(uint64_t position, size_t count) const;

 private:
  std::vector<uint8_t> owned_;
  std::span<const uint8_t> bytes_;
  RandomAccessFile file_;
};

// Where the archive starts inside a file: a raw archive, a self-extractor
// whose image fields carry the offset, or a DOS executable with the archive
// appended after the image its MZ header declares.

// Positions of the image fields in `image`, in file order: each a tag
// followed by archive_offset and a zero-terminated fallback name.
std::vector<size_t> find_image_fields(std::span<const uint8_t> image);

constexpr size_t NO_FIELDS = SIZE_MAX;

struct ArchiveLocation {
  uint32_t offset;
  std::string error;  // empty when the archive was found
  size_t fields_pos = NO_FIELDS;  // the image fields that gave the offset, if any
};

// In a self-extractor, the first fields whose archive_offset leads to a valid
// header give the archive, and the search ends there; when none does, the
// first fields' offset stands.
ArchiveLocation locate_archive(const KitSource& file);
ArchiveLocation locate_archive(std::span<const uint8_t> file);

// What the extractor's own walk of an archive meets, seen from outside: the
// entries with their headers, comments and stored paths, the archive
// comments, and every damage with its file position. The walk runs on the
// emulated DOS machine over a file system in memory whose one file reads
// the kit from where it lies, with the extractor's buffers, so that nothing
// here can tell a kit otherwise than the extractor does.

struct InspectedEntry {
  uint16_t number;  // from 1, in file order
  uint32_t header_pos;
  sfx::EntryHeader header;
  std::string name;         // the header's name up to its first zero
  std::string stored_path;  // the last path record of the entry, at most 79 bytes
  bool path_cut_short;      // that record's data is cut short by the end of the file
  std::vector<std::string> comments;
  // Where the entry's data lie in its kit and how much of it there is
  // (less than the header gives when the file ends early); check_entry
  // reads it as it expands.
  std::shared_ptr<const KitSource> source;
  uint32_t data_pos;
  uint32_t data_size;
  PartRecord part;  // number 0 for a whole file
  std::string volume;  // the volume of a set it comes from, empty for a kit on its own
};

struct DamageReport {
  sfx::WalkDamage kind;
  uint32_t pos;         // file position of the bad header's or cut record's first byte
  bool resynchronised;  // a header was found further on
  uint32_t skipped;     // bytes passed over up to it
  size_t before_entry;  // number of entries read when it was met
  // Damage to a floppy set rather than to one walk (a volume missing, a part
  // of a file missing): its description; the fields above then mean nothing.
  std::string set_problem = {};
  std::string volume = {};  // the volume of a set it was met in, empty for a kit on its own
};

struct ArchiveInspection {
  // The volume's place in a floppy set, from its RECORD_VOLUME; 0 and 0
  // for a kit on its own.
  size_t volume_number = 0;
  size_t volume_count = 0;
  std::vector<std::string> archive_comments;
  std::vector<InspectedEntry> entries;
  std::vector<DamageReport> damage;
};

// Walks the archive that starts at `archive_offset` in `file`.
ArchiveInspection inspect_archive(std::shared_ptr<const KitSource> file, uint32_t archive_offset);
// The same over bytes the caller keeps while the entries are in use.
ArchiveInspection inspect_archive(std::span<const uint8_t> file, uint32_t archive_offset);

// Gives the entry `data` as its whole data, for an entry made rather than
// met in a walk.
void set_entry_data(InspectedEntry& entry, std::vector<uint8_t> data);

// The lines the extractor prints for a damage report; none for a record area
// without its closing record, which the extractor takes as it is.
std::vector<std::string> damage_lines(const DamageReport& damage);

// The damage in words, with its offset, e.g. "bad entry header at offset 40,
// 12 bytes skipped".
std::string damage_text(const DamageReport& damage);

// "entry header", "record header", "record cut short", "no closing record".
const char* damage_kind_name(sfx::WalkDamage kind);

// An archive file opened on disk: where the archive starts and what the
// extractor's walk finds in it; the entries read their data from the file.

struct ArchiveFile {
  std::shared_ptr<const KitSource> source;
  uint32_t archive_offset = 0;
  KitDefaults defaults;  // what the kit's program applies unless told otherwise; none for a bare archive
  ArchiveInspection scan;
  std::string error;  // empty when the file was read and an archive found
  std::vector<std::string> volume_files = {};  // the paths of the volumes read, in order
};

// "-" reads the archive from standard input.
ArchiveFile open_archive(const std::string& path);
// The identity of the file open_archive(path) reads (standard input's for
// "-"), so that a command can refuse to write over the kit it reads.
std::optional<FileIdentity> archive_identity(const std::string& path);

// The entry's stored path and name, as the extractor joins them.
std::string archive_name(const InspectedEntry& entry);

// The stored path and name as extract writes them, each component in the
// form DOS gives it, with `separator` between them; for an entry whose path
// extract refuses, the name as the extractor joins it.
std::string written_name(const InspectedEntry& entry, char separator = '\\');

// One entry expanded and checked against its header, as test and extract
// need it.

struct CheckedEntry {
  // The expanded data: when sound, and as expanded when only its CRC or its
  // size does not match the header (for extract --keep-damaged).
  std::vector<uint8_t> bytes;
  std::string problem;    // empty when the entry is sound
  bool expanded = false;  // the data expanded, whatever its CRC
};

CheckedEntry check_entry(const InspectedEntry& entry);

}  // namespace pack
