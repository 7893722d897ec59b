#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "pack/kit/kit_program.h"
#include "pack/kit/kit_reading.h"
#include "sfx/archive_format.h"
#include "test_data.h"

namespace pack {
namespace {

using Bytes = std::vector<uint8_t>;

// A program image of `size` bytes that carries the image fields; the
// default switches' byte as a program before them had it (0) or as one that
// reads them has it.
Bytes stub_with_fields(size_t size, uint8_t default_switches = 0, size_t fields_pos = 100) {
  Bytes stub(size, 0x90);
  sfx::ImageFields fields{};
  std::memcpy(fields.tag, sfx::IMAGE_FIELDS_TAG, sfx::IMAGE_FIELDS_TAG_SIZE);
  std::memcpy(fields.fallback_name, "MELDOR.EXE", 11);
  fields.default_switches = default_switches;
  std::memcpy(&stub[fields_pos], &fields, sizeof fields);
  return stub;
}

// A DOS executable whose MZ header declares `size` bytes, with no fields.
Bytes mz_program(uint32_t size) {
  Bytes program(size, 0);
  program[0] = 'M';
  program[1] = 'Z';
  sfx::put_le16(&program[2], static_cast<uint16_t>(size % 512));
  sfx::put_le16(&program[4], static_cast<uint16_t>((size + 511) / 512));
  return program;
}

Bytes concat(const Bytes& a, const Bytes& b) {
  Bytes all = a;
  all.insert(all.end(), b.begin(), b.end());
  return all;
}

// The stub made ready, followed by the archive, as create and join write it.
Bytes joined(const Bytes& stub, const Bytes& archive) {
  const JoinedProgram program = patched_stub(stub, {});
  EXPECT_EQ(program.error, "");
  return concat(program.bytes, archive);
}

constexpr size_t SWITCHES_AT = 100 + offsetof(sfx::ImageFields, default_switches);

TEST(StubJoin, WritesTheStubSizeIntoTheFields) {
  const Bytes archive = testing::vector_file("worked_example.archive");
  const Bytes kit = joined(stub_with_fields(700), archive);
  ASSERT_EQ(kit.size(), 700 + archive.size());
  EXPECT_EQ(sfx::le32(&kit[100 + sfx::IMAGE_FIELDS_TAG_SIZE]), 700u);

  const ArchiveLocation location = locate_archive(kit);
  EXPECT_EQ(location.error, "");
  EXPECT_EQ(location.offset, 700u);
}

TEST(StubJoin, RefusesAStubWithoutFieldsOrWithTwo) {
  EXPECT_NE(patched_stub(Bytes(500, 0), {}).error, "");
  Bytes twice = stub_with_fields(700);
  std::copy_n(twice.begin() + 100, sizeof(sfx::ImageFields), twice.begin() + 400);
  EXPECT_NE(patched_stub(twice, {}).error, "");
}

TEST(StubJoin, IgnoresTagBytesThatNoFallbackNameFollows) {
  Bytes stub = stub_with_fields(700);
  std::memcpy(&stub[400], sfx::IMAGE_FIELDS_TAG, sfx::IMAGE_FIELDS_TAG_SIZE);  // as in debug information
  const JoinedProgram program = patched_stub(stub, {});
  ASSERT_EQ(program.error, "");
  EXPECT_EQ(sfx::le32(&program.bytes[100 + sfx::IMAGE_FIELDS_TAG_SIZE]), 700u);
}

TEST(StubJoin, DefaultSwitchesGoOnlyIntoAProgramThatReadsThem) {
  const Bytes reads = stub_with_fields(700, sfx::SWITCHES_FIELD);
  const uint8_t paths_no_pause = sfx::SWITCH_PATHS | sfx::SWITCH_NO_PAUSE;
  const JoinedProgram program = patched_stub(reads, {paths_no_pause, ""});
  ASSERT_EQ(program.error, "");
  EXPECT_EQ(program.bytes[SWITCHES_AT], sfx::SWITCHES_FIELD | paths_no_pause);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&program.bytes[SWITCHES_AT - 12])), "MELDOR.EXE");
  EXPECT_EQ(patched_stub(reads, {}).bytes[SWITCHES_AT], sfx::SWITCHES_FIELD);  // none asked: the byte stays as built

  EXPECT_NE(patched_stub(stub_with_fields(700), {sfx::SWITCH_PATHS, ""}).error, "");  // made before the switches
}

TEST(StubJoin, DefaultDestinationGoesOnlyIntoAProgramThatReadsItAndReadsBack) {
  const uint8_t both = sfx::SWITCHES_FIELD | sfx::DESTINATION_FIELD;
  const std::string longest(sfx::STORED_DESTINATION_SIZE - 1, 'D');
  for (const std::string& destination : {std::string("C:\\GAME\\"), longest}) {
    Bytes stub = stub_with_fields(700, both);
    std::fill_n(stub.begin() + 100 + offsetof(sfx::ImageFields, destination), sfx::STORED_DESTINATION_SIZE, 'x');
    const JoinedProgram program = patched_stub(stub, {sfx::SWITCH_PATHS, destination});
    ASSERT_EQ(program.error, "") << destination;
    EXPECT_EQ(program.bytes[SWITCHES_AT], both | sfx::SWITCH_PATHS);
    const KitDefaults back = stored_defaults(program.bytes, 100);
    EXPECT_EQ(back.switches, sfx::SWITCH_PATHS);
    EXPECT_EQ(back.destination, destination);
    // Only the destination's bytes and its zero change.
    const Bytes plain = patched_stub(stub, {sfx::SWITCH_PATHS, ""}).bytes;
    size_t changed = 0;
    for (size_t at = 0; at < plain.size(); ++at) changed += plain[at] != program.bytes[at];
    EXPECT_EQ(changed, destination.size() + 1);
  }
  EXPECT_NE(patched_stub(stub_with_fields(700, both), {0, longest + "D"}).error, "");
  // A program that reads switches but has no destination field, and one older still.
  for (const uint8_t older : {sfx::SWITCHES_FIELD, uint8_t{0}}) {
    const Bytes stub = stub_with_fields(700, older);
    EXPECT_EQ(patched_stub(stub, {0, "C:\\GAME\\"}).error, "the stub is older than a stored destination and takes none");
    EXPECT_EQ(stored_defaults(patched_stub(stub, {}).bytes, 100).destination, "");
  }
}

// A kit that ships the extractor holds the fields again inside its archive;
// the program's own, first in the file and leading to a header, give the
// archive, whatever offset the copy carries.
TEST(ArchiveLocation, FieldsInsideTheArchiveDoNotHideTheProgramsOwn) {
  const Bytes archive = testing::vector_file("worked_example.archive");
  for (uint32_t copy_offset : {0u, 700u, 5u}) {  // unjoined, the same archive, no header there
    Bytes shipped = stub_with_fields(300);
    sfx::put_le32(&shipped[100 + sfx::IMAGE_FIELDS_TAG_SIZE], copy_offset);
    const ArchiveLocation location = locate_archive(joined(stub_with_fields(700), concat(archive, shipped)));
    EXPECT_EQ(location.error, "") << copy_offset;
    EXPECT_EQ(location.offset, 700u) << copy_offset;
  }
}

// The fields are looked for a piece of the file at a time: fields that
// straddle a piece's end, or that come after a first copy whose offset
// leads nowhere, are found as in a file read whole.
TEST(ArchiveLocation, FieldsAreFoundWhereverThePiecesOfTheSearchEnd) {
  constexpr size_t PIECE = 1 << 20;
  const Bytes archive = testing::vector_file("worked_example.archive");
  const size_t size = 2 * PIECE + 500;
  for (const size_t fields_pos : {PIECE - sizeof(sfx::ImageFields), PIECE - 20, PIECE - 8, PIECE - 7, PIECE - 1,
                                  PIECE, PIECE + 3, 2 * PIECE - 1}) {
    SCOPED_TRACE(fields_pos);
    Bytes program = stub_with_fields(size, 0, fields_pos);
    sfx::put_le32(&program[fields_pos + sfx::IMAGE_FIELDS_TAG_SIZE], static_cast<uint32_t>(size));
    const ArchiveLocation alone = locate_archive(concat(program, archive));
    EXPECT_EQ(alone.error, "");
    EXPECT_EQ(alone.offset, size);
    EXPECT_EQ(alone.fields_pos, fields_pos);
    // A copy earlier in the file whose offset leads to no header does not hide them.
    const Bytes copy = stub_with_fields(sizeof(sfx::ImageFields) + 10, 0, 0);
    std::copy(copy.begin(), copy.end(), program.begin() + 10);
    sfx::put_le32(&program[10 + sfx::IMAGE_FIELDS_TAG_SIZE], 5);
    const ArchiveLocation behind_a_copy = locate_archive(concat(program, archive));
    EXPECT_EQ(behind_a_copy.offset, size);
    EXPECT_EQ(behind_a_copy.fields_pos, fields_pos);
  }
}

TEST(ArchiveLocation, RawArchiveStartsAtZero) {
  const ArchiveLocation location = locate_archive(testing::vector_file("paths_nested.archive"));
  EXPECT_EQ(location.error, "");
  EXPECT_EQ(location.offset, 0u);
}

TEST(ArchiveLocation, MzProgramFoundByItsDeclaredSize) {
  const Bytes archive = testing::vector_file("worked_example.archive");
  for (uint32_t size : {1024u, 1000u, 6867u}) {  // a full last page, a partial one
    const ArchiveLocation location = locate_archive(concat(mz_program(size), archive));
    EXPECT_EQ(location.error, "") << size;
    EXPECT_EQ(location.offset, size);
  }
}

TEST(ArchiveLocation, MzProgramWithoutAnArchiveWhereItEndsIsRefused) {
  Bytes program = concat(mz_program(1000), Bytes(50, 'x'));
  EXPECT_NE(locate_archive(program).error, "");
  EXPECT_NE(locate_archive(stub_with_fields(300)).error, "");  // fields but nothing joined
}

}  // namespace
}  // namespace pack
