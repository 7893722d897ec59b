#include "pack/stub_choice.h"

#include <filesystem>

#include "pack/embedded_stub.h"
#include "pack/file_io.h"
#include "pack/host_system.h"
#include "pack/stub_join.h"

namespace pack {
namespace fs = std::filesystem;
namespace {

StubProgram read_stub(const fs::path& file) {
  StubProgram stub;
  stub.bytes = read_whole_file(file, stub.error);
  if (stub.error.empty()) stub.error = patched_stub(stub.bytes, {}).error;
  if (!stub.error.empty()) stub.error = "program " + path_text(file) + ": " + stub.error;
  return stub;
}

StubProgram host_stub() {
  const fs::path beside = own_program_folder() / "meldor";
  const fs::path installed = MELDOR_INSTALLED_HOST_STUB;
  for (const fs::path& candidate : {beside, installed}) {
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

}  // namespace pack
