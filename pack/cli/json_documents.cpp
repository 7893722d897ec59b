#include "pack/cli/json_documents.h"

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <vector>

#include "pack/cli/reports.h"
#include "pack/kit/dates.h"
#include "pack/kit/kit_program.h"
#include "pack/kit/texts.h"
#include "sfx/archive_format.h"

namespace pack {
namespace {

// A method's name for scripts: "stored", "lzw_rle" (10), "huff_window"
// (11), or "unsupported" for one the extractor passes over.
const char* json_method_name(uint8_t method) {
  switch (method) {
    case sfx::METHOD_STORED: return "stored";
    case sfx::METHOD_LZW_RLE: return "lzw_rle";
    case sfx::METHOD_HUFF_WINDOW: return "huff_window";
  }
  return "unsupported";
}

// The damage of a walk in file order: the walk meets the record area at the
// end of the file before the entries, so its reports come first. A floppy
// set keeps its volumes in turn, each volume's damage in its file's order
// and a set's own problems after the damage of the walk they follow.
std::vector<const DamageReport*> damage_in_file_order(const ArchiveInspection& scan) {
  struct Placed {
    size_t volume_run;
    bool of_the_set;
    uint32_t pos;
    const DamageReport* damage;
  };
  std::vector<Placed> placed;
  size_t volume_run = 0;
  for (const DamageReport& damage : scan.damage) {
    if (!placed.empty() && damage.volume != placed.back().damage->volume) ++volume_run;
    placed.push_back({volume_run, !damage.set_problem.empty(), damage.pos, &damage});
  }
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    return std::tie(a.volume_run, a.of_the_set, a.pos) < std::tie(b.volume_run, b.of_the_set, b.pos);
  });
  std::vector<const DamageReport*> ordered;
  for (const Placed& item : placed) ordered.push_back(item.damage);
  return ordered;
}

// The "damage" list of a walk, in file order.
std::string json_damage_list(const ArchiveInspection& scan) {
  std::string json = "[";
  const std::vector<const DamageReport*> ordered = damage_in_file_order(scan);
  for (size_t index = 0; index < ordered.size(); ++index) {
    const DamageReport& damage = *ordered[index];
    const bool in_records = damage.kind != sfx::WalkDamage::ENTRY_HEADER;
    char item[200];
    std::snprintf(item, sizeof item,
                  "%s{\"kind\": \"%s\", \"header\": \"%s\", \"offset\": %u, \"skipped\": %u, \"before_entry\": %zu, "
                  "\"message\": ",
                  index ? ", " : "", damage.set_problem.empty() ? damage_kind_name(damage.kind) : "set", in_records ? "record" : "entry", damage.pos,
                  damage.resynchronised ? damage.skipped : 0u, damage.before_entry + 1);
    json += item;
    json += json_string(damage_text(damage)) + "}";
  }
  return json + "]";
}

// Comments as strings, their CR LF line ends as LF alone, as scripts take
// lines.
std::string json_comments(const std::vector<std::string>& comments) {
  std::string json = "[";
  for (size_t at = 0; at < comments.size(); ++at) {
    std::string text;
    for (size_t i = 0; i < comments[at].size(); ++i) {
      if (comments[at][i] != '\r' || i + 1 >= comments[at].size() || comments[at][i + 1] != '\n') text += comments[at][i];
    }
    json += (at ? ", " : "") + json_string(text);
  }
  return json + "]";
}

// The error of an archive that could not be read, without the archive's
// name in front, which the document gives as "archive".
std::string json_error(const std::string& path, const std::string& error) {
  for (const std::string& name : {path, archive_shown(path)}) {
    if (error.starts_with(name + ": ")) return json_host_string(error.substr(name.size() + 2));
  }
  return json_host_string(error);
}

}  // namespace

std::string json_host_string(const std::string& text) {
  std::string json = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<uint8_t>(c));
      json += escape;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

// The glyphs are all bytes from 0x80, which a host string keeps as they are.
std::string json_string(std::string_view cp437) { return json_host_string(utf8_of_cp437(cp437)); }

// One document on one line, so that several archives give JSON Lines.
void print_list_document(const std::string& path, const ArchiveFile& archive) {
  const ArchiveInspection& scan = archive.scan;
  std::printf("{\"format_version\": %d, \"archive\": %s, \"archive_offset\": %u, \"switches\": %s, "
              "\"destination\": %s, \"comments\": %s, \"entries\": [",
              JSON_FORMAT_VERSION, json_host_string(path).c_str(), archive.archive_offset,
              json_string(switches_text(archive.defaults.switches)).c_str(),
              json_string(archive.defaults.destination).c_str(), json_comments(scan.archive_comments).c_str());
  for (size_t index = 0; index < scan.entries.size(); ++index) {
    const InspectedEntry& entry = scan.entries[index];
    std::printf("%s{\"path\": %s, \"name\": %s, \"stored_path\": %s, \"method\": %u, \"method_name\": \"%s\", "
                "\"packed\": %u, \"original\": %u, \"date\": \"%s\", \"time\": \"%s\", \"datetime\": \"%s\", "
                "\"crc\": \"%s\", \"offset\": %u, \"comments\": %s}",
                index ? ", " : "", json_string(written_name(entry)).c_str(), json_string(entry.name).c_str(),
                json_string(entry.stored_path).c_str(), entry.header.method, json_method_name(entry.header.method),
                sfx::le32(entry.header.compressed_size), sfx::le32(entry.header.original_size),
                dos_date_text(sfx::le16(entry.header.date)).c_str(), dos_time_text(sfx::le16(entry.header.time)).c_str(),
                datetime_text(entry).c_str(), crc_text(entry).c_str(), entry.header_pos,
                json_comments(entry.comments).c_str());
  }
  std::printf("], \"damage\": %s, \"error\": %s}\n", json_damage_list(scan).c_str(),
              json_error(path, archive.error).c_str());
}

void print_test_document(const std::string& path, const ArchiveInspection& scan, const std::vector<EntryVerdict>& verdicts,
                         const std::vector<JoinVerdict>& joins, bool sound, const std::string& error,
                         const ProgramCheck& program) {
  static const char* const PROGRAM_VERDICTS[] = {"none", "ok", "bad", "unknown"};
  std::printf("{\"format_version\": %d, \"archive\": %s, \"sound\": %s, \"program\": {\"verdict\": \"%s\", "
              "\"problem\": %s}, \"entries\": [",
              JSON_FORMAT_VERSION, json_host_string(path).c_str(), sound ? "true" : "false",
              PROGRAM_VERDICTS[program.kind], json_host_string(program_problem(program)).c_str());
  for (size_t at = 0; at < verdicts.size(); ++at) {
    const EntryVerdict& verdict = verdicts[at];
    const uint8_t method = verdict.entry->header.method;
    std::printf("%s{\"path\": %s, \"method\": %u, \"method_name\": \"%s\", \"verdict\": \"%s\", \"problem\": %s}",
                at ? ", " : "", json_string(written_name(*verdict.entry)).c_str(), method, json_method_name(method),
                verdict.problem.empty() ? "ok" : "bad", json_host_string(verdict.problem).c_str());
  }
  std::printf("], \"joined\": [");
  for (size_t at = 0; at < joins.size(); ++at) {
    const JoinVerdict& join = joins[at];
    std::printf("%s{\"path\": %s, \"parts\": %zu, \"verdict\": \"%s\", \"problem\": %s}", at ? ", " : "",
                json_string(join.name).c_str(), join.parts, join.problem.empty() ? "ok" : "bad",
                json_host_string(join.problem).c_str());
  }
  std::printf("], \"damage\": %s, \"error\": %s}\n", json_damage_list(scan).c_str(), json_error(path, error).c_str());
}

}  // namespace pack
