// The host's data object and the records it reaches, as the plug-in sees them.
//
// The host owns every object declared here. The plug-in reads the price bars
// and the inputs, and writes CurBar, DataIndex, the look-back figures and the
// series store (SeriesIndex, SeriesBuffers); host and plug-in share one
// standard library and one heap, so the plug-in may grow the containers that
// the host later reads and frees.
//
// The field order is the host's: a 32-bit build places each field at the
// byte the host expects (checked at the end of this file). Nothing here is
// thread-safe; calls on one data object are made one at a time.
#ifndef WMA_HOST_QV_BASE_DATA_H_
#define WMA_HOST_QV_BASE_DATA_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One price bar. Date is yyyymmdd and Time hhmmss (0 for daily bars).
struct CBar {
  std::int32_t Date = 0;
  std::int32_t Time = 0;
  double Open = 0.0;
  double High = 0.0;
  double Low = 0.0;
  double Close = 0.0;
  double Volume = 0.0;
  double OpenInterest = 0.0;
};

// One record of a data source. Record 0 of data source 0 holds the bars that
// the formula runs over; their number is the host's bar count.
struct CSourceRecord {
  char Symbol[32] = {};
  std::int32_t Interval = 0;  // seconds per bar, 86400 for daily bars
  std::vector<CBar> Bars;
};

// One data source: its records.
struct CDataSource {
  std::vector<CSourceRecord> Records;
};

// One input of the formula. The first input is Length.
struct CInputRecord {
  std::int32_t Kind = 0;
  std::int32_t Reserved = 0;
  double Value = 0.0;
  char Name[32] = {};
};

class CQvBaseData {
 public:
  CQvBaseData() = default;
  CQvBaseData(const CQvBaseData&) = delete;
  CQvBaseData& operator=(const CQvBaseData&) = delete;

  // Host fields, never touched by the plug-in: the host's own bookkeeping,
  // of a type only the host knows, and bytes it reserves.
  void* HostState = nullptr;
  unsigned char HostReserved[32 - sizeof(void*)] = {};

  // Bar being evaluated, from 0.
  std::int32_t CurBar = 0;
  // Data source of the next Close or PlotNumeric.
  std::int32_t DataIndex = 0;
  // One entry per data source; null when the host has none.
  CDataSource* DataSources = nullptr;
  // Inputs; the first one's Value is Length.
  std::vector<CInputRecord> Params;
  // Set to 1 whenever a read before bar 0 raises MaxLookBack.
  std::int32_t LookBackExceeded = 0;
  // Most bars before bar 0 that any read has asked for.
  std::int32_t MaxLookBack = 0;
  // Series store: name to position in SeriesBuffers, and one value list per
  // series, indexed by bar.
  std::map<std::string, std::int16_t> SeriesIndex;
  std::vector<std::vector<double>> SeriesBuffers;
};

#if UINTPTR_MAX == 0xFFFFFFFFu
// The host's 32-bit layout. offsetof on a class holding standard containers
// is conditionally supported; every compiler that builds the plug-in supports
// it, so the warning is silenced for these checks only.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
static_assert(sizeof(CBar) == 56, "bar record");
static_assert(sizeof(CSourceRecord) == 48, "source record");
static_assert(offsetof(CSourceRecord, Bars) == 36, "Bars of a source record");
static_assert(sizeof(CDataSource) == 12, "data-source entry");
static_assert(sizeof(CInputRecord) == 48, "input record");
static_assert(offsetof(CInputRecord, Value) == 8, "input value");
static_assert(offsetof(CQvBaseData, CurBar) == 32, "CurBar");
static_assert(offsetof(CQvBaseData, DataIndex) == 36, "DataIndex");
static_assert(offsetof(CQvBaseData, DataSources) == 40, "DataSources");
static_assert(offsetof(CQvBaseData, Params) == 44, "Params");
static_assert(sizeof(std::vector<CInputRecord>) == 12, "Params: begin, end and the host's third word at 52");
static_assert(offsetof(CQvBaseData, LookBackExceeded) == 56, "LookBackExceeded");
static_assert(offsetof(CQvBaseData, MaxLookBack) == 60, "MaxLookBack");
static_assert(offsetof(CQvBaseData, SeriesIndex) == 64, "SeriesIndex");
// The host places SeriesBuffers at 72, after an ordered map of two words, as
// Microsoft's standard library has it. GCC's ordered map is six words
// (comparator, header node, node count), so there SeriesBuffers follows it
// at 88; host and plug-in are built against one library and see it alike.
#if defined(_MSVC_STL_VERSION)
static_assert(sizeof(std::map<std::string, std::int16_t>) == 8, "SeriesIndex size");
static_assert(offsetof(CQvBaseData, SeriesBuffers) == 72, "SeriesBuffers");
#elif defined(__GLIBCXX__)
static_assert(sizeof(std::map<std::string, std::int16_t>) == 24, "SeriesIndex size");
static_assert(offsetof(CQvBaseData, SeriesBuffers) == 88, "SeriesBuffers");
#else
#error "the 32-bit layout check does not know this standard library's ordered map"
#endif
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
#endif

#endif  // WMA_HOST_QV_BASE_DATA_H_
