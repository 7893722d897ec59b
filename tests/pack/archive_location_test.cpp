#include <gtest/gtest.h>

#include <cstring>

#include "pack/archive_location.h"
#include "pack/stub_join.h"
#include "sfx/archive_format.h"
#include "test_data.h"

namespace pack {
namespace {

using Bytes = std::vector<uint8_t>;

// A program image of `size` bytes that carries the image fields.
Bytes stub_with_fields(size_t size) {
  Bytes stub(size, 0x90);
  sfx::ImageFields fields{};
  std::memcpy(fields.tag, sfx::IMAGE_FIELDS_TAG, sfx::IMAGE_FIELDS_TAG_SIZE);
  std::memcpy(fields.fallback_name, "MELDOR.EXE", 11);
  std::memcpy(&stub[100], &fields, sizeof fields);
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

TEST(StubJoin, WritesTheStubSizeIntoTheFieldsAndAppendsTheArchive) {
  const Bytes archive = testing::vector_file("worked_example.archive");
  const Bytes stub = stub_with_fields(700);
  const JoinedProgram joined = join_stub(stub, archive);
  ASSERT_EQ(joined.error, "");
  ASSERT_EQ(joined.bytes.size(), stub.size() + archive.size());
  EXPECT_EQ(sfx::le32(&joined.bytes[100 + sfx::IMAGE_FIELDS_TAG_SIZE]), 700u);
  EXPECT_TRUE(std::equal(archive.begin(), archive.end(), joined.bytes.begin() + 700));

  const ArchiveLocation location = locate_archive(joined.bytes);
  EXPECT_EQ(location.error, "");
  EXPECT_EQ(location.offset, 700u);
}

TEST(StubJoin, RefusesAStubWithoutFieldsOrWithTwo) {
  EXPECT_NE(join_stub(Bytes(500, 0), {}).error, "");
  Bytes twice = stub_with_fields(700);
  std::copy_n(twice.begin() + 100, sizeof(sfx::ImageFields), twice.begin() + 400);
  EXPECT_NE(join_stub(twice, {}).error, "");
}

TEST(StubJoin, IgnoresTagBytesThatNoFallbackNameFollows) {
  Bytes stub = stub_with_fields(700);
  std::memcpy(&stub[400], sfx::IMAGE_FIELDS_TAG, sfx::IMAGE_FIELDS_TAG_SIZE);  // as in debug information
  const JoinedProgram joined = join_stub(stub, {});
  ASSERT_EQ(joined.error, "");
  EXPECT_EQ(sfx::le32(&joined.bytes[100 + sfx::IMAGE_FIELDS_TAG_SIZE]), 700u);
}

// A kit that ships the extractor holds the fields again inside its archive;
// the program's own, first in the file and leading to a header, give the
// archive, whatever offset the copy carries.
TEST(ArchiveLocation, FieldsInsideTheArchiveDoNotHideTheProgramsOwn) {
  const Bytes archive = testing::vector_file("worked_example.archive");
  for (uint32_t copy_offset : {0u, 700u, 5u}) {  // unjoined, the same archive, no header there
    Bytes shipped = stub_with_fields(300);
    sfx::put_le32(&shipped[100 + sfx::IMAGE_FIELDS_TAG_SIZE], copy_offset);
    const JoinedProgram joined = join_stub(stub_with_fields(700), concat(archive, shipped));
    ASSERT_EQ(joined.error, "");
    const ArchiveLocation location = locate_archive(joined.bytes);
    EXPECT_EQ(location.error, "") << copy_offset;
    EXPECT_EQ(location.offset, 700u) << copy_offset;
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
