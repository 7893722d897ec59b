/*
 * Chooses the program a kit is built on, writes the kit's settings into its image fields and reads
 * them back. load_stub hands over the bytes unpatched; patched_stub then works on a copy, so the
 * caller's stub stays as it was. check_kit_program repeats that patching on the embedded program
 * and compares the outcome with a kit's own, while stored_defaults recovers the settings such a
 * comparison needs. Failures travel as text in the result's error member.
 */
#include "pack/kit/kit_program.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <utility>

#include "pack/platform/file_io.h"
#include "pack/platform/host_system.h"
#include "pack/kit/kit_reading.h"
#include "sfx/archive_format.h"

namespace pack {
namespace fs = std::filesystem;

namespace {

StubProgram read_stub(const fs::path& file) {
  StubProgram stub;
  stub.bytes = read_whole_file(file, stub.error);
  // A trial patch with no defaults, kept only for its error: a program without exactly one set of
  // image fields is refused here, and a read error is not overwritten.
  if (stub.error.empty()) stub.error = patched_stub(stub.bytes, {}).error;
  if (!stub.error.empty()) stub.error = "program " + path_text(file) + ": " + stub.error;
  return stub;
}

StubProgram host_stub() {
  const fs::path beside = own_program_folder() / "meldor";
  const fs::path installed = MELDOR_INSTALLED_HOST_STUB;
  for (const fs::path& candidate : {beside, installed}) {
    // With an error code, a folder that cannot be examined counts as not found instead of
    // throwing. The first regular file decides, even if read_stub then refuses it.
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) return read_stub(candidate);
  }
  return {{}, "--host: the host meldor is neither beside meldor-pack (" + path_text(beside) + ") nor installed (" +
                  path_text(installed) + "); give --stub FILE"};
}

}  // namespace

StubProgram load_stub(StubKind kind, const std::string& file) {
  switch (kind) {
    case StubKind::NONE:
      return {};
    case StubKind::FILE:
      return read_stub(host_path(file));
    case StubKind::HOST:
      return host_stub();
    case StubKind::DOS:
      break;
  }
  const std::span<const uint8_t> embedded = embedded_dos_stub();
  if (embedded.empty()) {
    return {{}, "this meldor-pack was built without the DOS compiler, so it carries no MELDOR.EXE: install clang "
                "and lld (apt-get install clang lld) and build again, or give --stub MELDOR.EXE, --host for a host "
                "kit or --raw for a bare archive"};
  }
  return {{embedded.begin(), embedded.end()}, {}};
}

namespace {

constexpr size_t SWITCHES_AT = offsetof(sfx::ImageFields, default_switches);
constexpr size_t DESTINATION_AT = offsetof(sfx::ImageFields, destination);
constexpr size_t DECLINED_LEVEL_AT = offsetof(sfx::ImageFields, declined_level);
// The bits that mark which fields a stub has; they share one byte with the switches themselves.
constexpr uint8_t FIELD_BITS = sfx::SWITCHES_FIELD | sfx::DESTINATION_FIELD | sfx::DECLINED_LEVEL_FIELD;

// The stub at `fields_pos` reads the field at `at` behind SWITCHES_FIELD and `bit`.
bool reads_field(std::span<const uint8_t> stub, size_t fields_pos, uint8_t bit, size_t at) {
  const uint8_t switches = stub[fields_pos + SWITCHES_AT];
  return (switches & (sfx::SWITCHES_FIELD | bit)) == (sfx::SWITCHES_FIELD | bit) && fields_pos + at < stub.size();
}

}  // namespace

JoinedProgram patched_stub(std::span<const uint8_t> stub, const KitDefaults& defaults) {
  const std::vector<size_t> fields = find_image_fields(stub);
  if (fields.empty()) return {{}, "the stub has no self-extractor image fields"};
  if (fields.size() > 1) return {{}, "the stub holds " + std::to_string(fields.size()) + " sets of image fields"};
  if (stub.size() > UINT32_MAX) return {{}, "the stub is too large"};
  JoinedProgram joined{{stub.begin(), stub.end()}, {}};
  uint8_t* field = &joined.bytes[fields.front()];
  // Patching overwrites in place and never changes the length, so the stub's size is the archive's
  // offset: after 40000 bytes it starts at 40000.
  sfx::put_le32(field + offsetof(sfx::ImageFields, archive_offset), static_cast<uint32_t>(stub.size()));
  uint8_t& switches = field[SWITCHES_AT];
  if (defaults.switches != 0) {
    if ((switches & sfx::SWITCHES_FIELD) == 0) return {{}, "the stub is older than stored switches and takes none"};
    // Keeps the field marks, which the later checks and stored_defaults depend on, and replaces
    // any switches already set.
    switches = static_cast<uint8_t>((switches & FIELD_BITS) | defaults.switches);
  }
  if (!defaults.destination.empty()) {
    // Asks about the field's last byte, so that the whole field is known to lie inside the stub
    // before the copy.
    if (!reads_field(stub, fields.front(), sfx::DESTINATION_FIELD, DESTINATION_AT + sfx::STORED_DESTINATION_SIZE - 1)) {
      return {{}, "the stub is older than a stored destination and takes none"};
    }
    // A length equal to the field's size is refused too, as the closing zero needs the last byte.
    if (defaults.destination.size() >= sfx::STORED_DESTINATION_SIZE) return {{}, "the destination is too long"};
    std::copy(defaults.destination.begin(), defaults.destination.end(), field + DESTINATION_AT);
    field[DESTINATION_AT + defaults.destination.size()] = 0;
  }
  if (defaults.declined_level != 0) {
    if (!reads_field(stub, fields.front(), sfx::DECLINED_LEVEL_FIELD, DECLINED_LEVEL_AT)) {
      return {{}, "the stub is older than the exit level of a declined question that a volume needs"};
    }
    field[DECLINED_LEVEL_AT] = defaults.declined_level;
  }
  return joined;
}

ProgramCheck check_kit_program(std::span<const uint8_t> program, const KitDefaults& defaults) {
  if (program.empty()) return {};
  const std::span<const uint8_t> carried = embedded_dos_stub();
  // Equal sizes let the loop below index both programs alike.
  if (carried.empty() || program.size() != carried.size()) return {ProgramCheck::UNKNOWN};
  const JoinedProgram expected = patched_stub(carried, defaults);
  if (!expected.error.empty()) return {ProgramCheck::UNKNOWN};
  ProgramCheck check{ProgramCheck::CARRIED};
  // Runs from the end, so the last difference recorded is the lowest: with changes at 500 and 10,
  // first_changed ends as 10.
  for (size_t at = program.size(); at-- > 0;) {
    if (program[at] == expected.bytes[at]) continue;
    ++check.changed_bytes;
    check.first_changed = at;
  }
  if (check.changed_bytes == 0) return check;
  // The division rounds down: of 1000 bytes, 61 changed still count as damage, 62 as another
  // program.
  check.kind = check.changed_bytes < program.size() / 16 ? ProgramCheck::CHANGED : ProgramCheck::UNKNOWN;
  return check;
}

std::string switches_text(uint8_t switches) {
  std::string text;
  for (const auto& [bit, word] : {std::pair{sfx::SWITCH_OVERWRITE, "/W"}, std::pair{sfx::SWITCH_PATHS, "/P"},
                                  std::pair{sfx::SWITCH_NO_PAUSE, "/N"}}) {
    if ((switches & bit) == 0) continue;
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

KitDefaults stored_defaults(std::span<const uint8_t> program, size_t fields_pos) {
  KitDefaults defaults;
  // Fields cut off before the switches byte yield no defaults.
  if (fields_pos + SWITCHES_AT >= program.size()) return defaults;
  const uint8_t switches = program[fields_pos + SWITCHES_AT];
  if ((switches & sfx::SWITCHES_FIELD) == 0) return defaults;
  defaults.switches = switches & (sfx::SWITCH_OVERWRITE | sfx::SWITCH_PATHS | sfx::SWITCH_NO_PAUSE);
  if (reads_field(program, fields_pos, sfx::DESTINATION_FIELD, DESTINATION_AT + sfx::STORED_DESTINATION_SIZE - 1)) {
    const auto field = program.subspan(fields_pos + DESTINATION_AT, sfx::STORED_DESTINATION_SIZE);
    // Without a zero the whole field is taken; patched_stub refuses that length, so
    // check_kit_program answers UNKNOWN.
    defaults.destination.assign(field.begin(), std::find(field.begin(), field.end(), 0));
  }
  if (reads_field(program, fields_pos, sfx::DECLINED_LEVEL_FIELD, DECLINED_LEVEL_AT)) {
    defaults.declined_level = program[fields_pos + DECLINED_LEVEL_AT];
  }
  return defaults;
}

}  // namespace pack
