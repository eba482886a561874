/*
 * Checks save_array and load_array: elements are written back to back, low byte first; a short
 * file leaves zeros where it has no data; a missing file reads as zeros and is not created; and an
 * empty table truncates an existing file.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "packed_views.h"
#include "test_support.h"

using ratinglab::le_bytes;
using ratinglab::read_file;
using ratinglab::TempDir;
using ratinglab::write_file;

TEST(TableIo, SaveWritesTheElementsBackToBack) {
  TempDir dir;
  rl::Array<int16_t> t;
  // dim(0, 2) holds three elements, indexes 0 to 2, so the file has six bytes.
  t.dim(0, 2);
  t(0) = 2648;
  t(1) = -1;
  t(2) = 1;
  rl::save_array(dir / "t.dat", t);
  // 2648 is 0x0A58, stored low byte first, and -1 is two 0xff bytes.
  EXPECT_EQ(read_file(dir / "t.dat"), std::string("\x58\x0a\xff\xff\x01\x00", 6));

  rl::Array<int16_t> back;
  back.dim(0, 2);
  rl::load_array(dir / "t.dat", back);
  EXPECT_EQ(back(0), 2648);
  EXPECT_EQ(back(1), -1);
  EXPECT_EQ(back(2), 1);
}

TEST(TableIo, ShortFileLeavesAZeroTail) {
  TempDir dir;
  write_file(dir / "s.dat", le_bytes<int32_t>({11, -2}));
  rl::Array<int32_t> t;
  // Holds 17771 elements, while the file supplies only the first two.
  t.dim(0, 17770);
  for (int64_t i = 0; i < t.count(); ++i) t(i) = 5;  // old contents must not show
  rl::load_array(dir / "s.dat", t);
  EXPECT_EQ(t(0), 11);
  EXPECT_EQ(t(1), -2);
  for (int64_t i = 2; i <= 17770; ++i) ASSERT_EQ(t(i), 0) << i;
}

// A missing file reads as zeros and is not created (a created empty file used to be
// taken for data by the next run).
TEST(TableIo, MissingFileReadsZerosAndIsNotCreated) {
  TempDir dir;
  rl::Array<uint8_t> t;
  t.dim(1, 3);
  t(1) = 9;
  rl::load_array(dir / "none.dat", t);
  EXPECT_EQ(t(1), 0);
  EXPECT_FALSE(ratinglab::file_exists(dir / "none.dat"));
}

TEST(TableIo, EmptyTableTruncatesTheFile) {
  TempDir dir;
  write_file(dir / "e.dat", "old contents");
  rl::Array<uint16_t> t;
  // dim(0, -1) gives zero elements.
  t.dim(0, -1);
  rl::save_array(dir / "e.dat", t);
  EXPECT_TRUE(ratinglab::file_exists(dir / "e.dat"));
  EXPECT_EQ(read_file(dir / "e.dat"), "");
}
