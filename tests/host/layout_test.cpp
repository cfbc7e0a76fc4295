// Where the host's data object keeps each field the plug-in uses, measured
// at run time in the program that loads the plug-in, and reported: the
// 32-bit layout the host is built with. Microsoft's standard library keeps
// the ordered map in two words, so SeriesBuffers sits at 72; GCC's keeps it
// in six, so a mingw-w64 or 32-bit Linux build has it at 88. A 64-bit build
// has no 32-bit layout to check.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <map>
#include <string>

#include "host/qv_base_data.h"

namespace {

template <typename Field>
std::ptrdiff_t OffsetOf(const CQvBaseData& data, const Field& field) {
  return reinterpret_cast<const unsigned char*>(&field) - reinterpret_cast<const unsigned char*>(&data);
}

TEST(HostLayout, FieldsSitWhereTheHostReadsThem) {
  if (sizeof(void*) != 4) GTEST_SKIP() << "a 64-bit build has no 32-bit host layout";
#if defined(_MSVC_STL_VERSION)
  const std::ptrdiff_t seriesBuffers = 72;
  const std::size_t mapSize = 8;
#else
  const std::ptrdiff_t seriesBuffers = 88;
  const std::size_t mapSize = 24;
#endif
  const CQvBaseData data;
  const struct {
    const char* name;
    std::ptrdiff_t at;
    std::ptrdiff_t expected;
  } fields[] = {
      {"CurBar", OffsetOf(data, data.CurBar), 32},
      {"DataIndex", OffsetOf(data, data.DataIndex), 36},
      {"DataSources", OffsetOf(data, data.DataSources), 40},
      {"Params", OffsetOf(data, data.Params), 44},
      {"LookBackExceeded", OffsetOf(data, data.LookBackExceeded), 56},
      {"MaxLookBack", OffsetOf(data, data.MaxLookBack), 60},
      {"SeriesIndex", OffsetOf(data, data.SeriesIndex), 64},
      {"SeriesBuffers", OffsetOf(data, data.SeriesBuffers), seriesBuffers},
  };
  for (const auto& field : fields) {
    EXPECT_EQ(field.at, field.expected) << field.name;
    std::cout << field.name << " at " << field.at << "\n";
    ::testing::Test::RecordProperty(field.name, static_cast<int>(field.at));
  }

  const struct {
    const char* name;
    std::size_t size;
    std::size_t expected;
  } records[] = {
      {"data-source entry", sizeof(CDataSource), 12},
      {"source record", sizeof(CSourceRecord), 48},
      {"bar record", sizeof(CBar), 56},
      {"input record", sizeof(CInputRecord), 48},
      {"ordered map", sizeof(std::map<std::string, std::int16_t>), mapSize},
  };
  for (const auto& record : records) {
    EXPECT_EQ(record.size, record.expected) << record.name;
    std::cout << record.name << ": " << record.size << " bytes\n";
  }
}

}  // namespace
