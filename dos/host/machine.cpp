#include "dos/host/machine.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "dos/host/character_io.h"
#include "dos/host/fatal.h"
#include "dos/host/host_dos.h"
#include "dos/host/host_file_system.h"
#include "dos/host/program_segment.h"
#include "dos/little_endian.h"

namespace dos::host {

namespace {

constexpr uint8_t CARRIAGE_RETURN = 0x0D;
constexpr uint16_t DEFAULT_DTA_OFFSET = 0x80;
constexpr uint16_t PSP_PARAGRAPHS = 16;

// Each thread runs programs on a machine of its own.
Machine& the_machine() {
  thread_local Machine instance;
  return instance;
}

thread_local bool initialised = false;

uint32_t arena_paragraphs(const MachineConfig& config, uint32_t environment_paragraphs) {
  if (!config.free_block_target) return config.arena_paragraphs;
  const FreeBlockTarget& target = *config.free_block_target;
  // Each block sits behind a control paragraph: the environment's, the
  // program's, every allocation's and the free block's own.
  uint32_t total = FIRST_CONTROL_BLOCK_SEGMENT + 1u + environment_paragraphs + 1u +
                   target.program_block;
  for (const uint16_t block : target.allocations) total += block + 1u;
  return total + 1u + target.largest_free;
}

}  // namespace

Machine& machine() {
  if (!initialised) reset_machine(MachineConfig{});
  return the_machine();
}

bool reset_machine(const MachineConfig& config) {
  initialised = true;
  Machine& m = the_machine();
  const std::optional<std::string> tail = format_command_tail(config.arguments);
  const std::vector<uint8_t> environment =
      environment_block(config.environment, config.version, config.own_path);
  const auto environment_paragraphs =
      static_cast<uint16_t>(paragraphs_for_bytes(static_cast<uint32_t>(environment.size())));

  const uint32_t paragraphs = arena_paragraphs(config, environment_paragraphs);
  m.arena.reset(paragraphs);
  // As for an EXE, the program's block takes all memory above its environment.
  const AllocResult environment_block = m.arena.allocate(environment_paragraphs);
  if (environment_block.failed || m.arena.largest_free() < PSP_PARAGRAPHS) {
    fatal("memory of %u paragraphs holds no program", paragraphs);
  }
  const AllocResult program_block = m.arena.allocate(m.arena.largest_free());
  std::memcpy(m.arena.pointer(environment_block.value, 0), environment.data(),
              environment.size());

  m.psp_segment = program_block.value;
  put_le16(m.arena.pointer(m.psp_segment, PSP_ENVIRONMENT_SEGMENT), environment_block.value);
  const std::string tail_text = tail.value_or("");
  *m.arena.pointer(m.psp_segment, PSP_COMMAND_TAIL_LENGTH) = static_cast<uint8_t>(tail_text.size());
  uint8_t* tail_bytes = m.arena.pointer(m.psp_segment, PSP_COMMAND_TAIL);
  std::memcpy(tail_bytes, tail_text.data(), tail_text.size());
  tail_bytes[tail_text.size()] = CARRIAGE_RETURN;
  m.dta = m.arena.pointer(m.psp_segment, DEFAULT_DTA_OFFSET);

  m.version = config.version;
  m.handles.reset(m.file_system.get());
  m.file_system = config.file_system ? config.file_system : make_host_file_system();
  m.console = Console{};
  m.console.captured = config.capture_console;
  m.console.keys = config.keys;
  m.console.output_is_terminal = !config.capture_console && isatty(STDOUT_FILENO) == 1;
  m.disk_free_bytes = config.disk_free_bytes;
  m.exit_hook = config.exit_hook;
  return tail.has_value();
}

const std::string& captured_output() { return machine().console.output; }
const std::string& captured_screen() { return machine().console.screen; }

void clear_captured_console() {
  machine().console.output.clear();
  machine().console.screen.clear();
}

bool keys_left() {
  const Console& console = machine().console;
  return console.next_key < console.keys.size();
}

}  // namespace dos::host

namespace dos {

using host::machine;

FarPtr<uint8_t> far_pointer(uint16_t segment, uint16_t offset) {
  return machine().arena.pointer(segment, offset);
}

Version get_version() { return machine().version; }

uint16_t get_psp() { return machine().psp_segment; }

void set_dta(FarPtr<uint8_t> dta) { machine().dta = dta; }

FarPtr<uint8_t> get_dta() { return machine().dta; }

AllocResult allocate_memory(uint16_t paragraphs) { return machine().arena.allocate(paragraphs); }

AllocResult resize_memory(uint16_t segment, uint16_t paragraphs) {
  return machine().arena.resize(segment, paragraphs);
}

void exit_process(uint8_t code) {
  host::flush_standard_output();
  if (machine().exit_hook) machine().exit_hook(code);
  std::exit(code);
}

}  // namespace dos
