// Fuzzes Execute on host data objects built from the input: any bars and
// closes, CurBar anywhere, any Length (bounded so that an input runs in
// milliseconds), a store that already holds series, and several calls with
// bars added in between. After every call it checks the store's rules, the
// look-back figures, where CurBar ends, and every plotted value against a
// plain re-computation of the weighted average.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "host/invalid_value.h"
#include "plugin/execute.h"
#include "sysfuncs/host_data.h"
#include "tests/support/reference_wma.h"

namespace {

constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Int32Min = std::numeric_limits<std::int32_t>::min();
const std::string SeriesName = "/s_WMA,2";

#define CHECK(condition)                                                                 \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

double ConsumeClose(FuzzedDataProvider& in) {
  static const double special[] = {NAN,    HUGE_VAL,     -HUGE_VAL,     0.0,
                                   -0.0,   InvalidValue, -InvalidValue, std::numeric_limits<double>::min(),
                                   5e-324, 1e300,        -1e300,        1.0};
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return in.PickValueInArray(special);
    case 1:
      return in.ConsumeFloatingPoint<double>();
    default:
      return in.ConsumeFloatingPointInRange(0.0, 1000.0);
  }
}

double ConsumeLength(FuzzedDataProvider& in) {
  static const double special[] = {9.0,  1.0,   0.0, -0.5,     -1.0,      -3.0,         2.5,   9.4,    9.5,
                                   0.25, -0.25, NAN, HUGE_VAL, -HUGE_VAL, 2147483647.5, 1e300, -1e300, -2147483649.0};
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return in.PickValueInArray(special);
    case 1:
      return in.ConsumeFloatingPointInRange(-4.0, 300.0);
    case 2:
      return static_cast<double>(in.ConsumeIntegralInRange(-5, 300));
    default: {
      // Lengths whose bound reaches the int32 limit make no pass, so any of
      // them is cheap; all others here make at most 301 passes.
      const double length = in.ConsumeFloatingPoint<double>();
      return std::isnan(length) || length >= 2147483647.5 || length < 300.0 ? length : 300.0;
    }
  }
}

std::int32_t ConsumeBar(FuzzedDataProvider& in, std::size_t bars) {
  switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0:
      return in.ConsumeIntegralInRange<std::int32_t>(Int32Min, -1);
    case 1:
      return in.PickValueInArray({Int32Max, Int32Min, -1});
    default:
      return in.ConsumeIntegralInRange<std::int32_t>(0, static_cast<std::int32_t>(bars) + 3);
  }
}

void FillStore(FuzzedDataProvider& in, CQvBaseData& data) {
  if (in.ConsumeIntegralInRange(0, 15) == 15) {  // rare, and never on exhausted input
    // A full store, perhaps already holding the formula's series.
    // Names in rising order, each entered at the end without a search.
    const bool withOurs = in.ConsumeBool();
    if (withOurs) data.SeriesIndex.emplace(SeriesName, std::int16_t{0});
    for (std::int32_t i = withOurs ? 1 : 0; i < 32768; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "n%05d", static_cast<int>(i));
      data.SeriesIndex.emplace_hint(data.SeriesIndex.end(), name, static_cast<std::int16_t>(i));
    }
    data.SeriesBuffers.resize(32768);
    for (std::size_t i = 0; i < 32768; ++i) data.SeriesBuffers[i].assign(i % 3, 1.0);
    return;
  }
  static const char* const names[] = {"/s_WMA,2", "/s_WMA,1", "a", "/s_WMA,20", "/s_wma,2", "\xff"};
  const int count = in.ConsumeIntegralInRange(0, 6);
  for (int i = 0; i < count; ++i) {
    const std::string name =
        in.ConsumeBool() ? std::string(in.PickValueInArray(names)) : in.ConsumeRandomLengthString(12);
    if (name.empty() || data.SeriesIndex.count(name) != 0) continue;
    if (in.ConsumeIntegralInRange(0, 3) == 0) {
      data.SeriesIndex.emplace(name, in.ConsumeIntegralInRange<std::int16_t>(-32768, -1));
      continue;
    }
    data.SeriesIndex.emplace(name, static_cast<std::int16_t>(data.SeriesBuffers.size()));
    std::vector<double> values(in.ConsumeIntegralInRange<std::size_t>(0, 250));
    for (double& value : values) value = ConsumeClose(in);
    data.SeriesBuffers.push_back(std::move(values));
  }
}

struct Before {
  std::map<std::string, std::int16_t> Index;
  std::vector<std::vector<double>> Buffers;
  std::int32_t CurBar, MaxLookBack, LookBackExceeded;
};

void CheckStoreRules(const CQvBaseData& data) {
  std::vector<bool> used(data.SeriesBuffers.size());
  std::size_t named = 0;
  for (const auto& [name, index] : data.SeriesIndex) {
    if (index < 0) continue;
    CHECK(static_cast<std::size_t>(index) < used.size());  // names an existing list
    CHECK(!used[static_cast<std::size_t>(index)]);         // which no other name shares
    used[static_cast<std::size_t>(index)] = true;
    ++named;
  }
  CHECK(named == data.SeriesBuffers.size());  // and no list without a name
}

void CheckCall(const CHostData& host, const std::vector<double>& closes, const Before& before) {
  const CQvBaseData& data = host.Data();
  const auto count = static_cast<std::int32_t>(closes.size());
  const std::int32_t start = before.CurBar < 0 ? 0 : before.CurBar;
  const bool ran = start < count;
  const double length = data.Params.empty() ? 9.0 : data.Params.front().Value;

  CheckStoreRules(data);
  CHECK(data.CurBar == (ran ? count - 1 : before.CurBar));

  // Lists only grow; bars before the first bar run keep their values, and
  // every series but the formula's is untouched.
  CHECK(data.SeriesBuffers.size() >= before.Buffers.size());
  // Every name stays, with its index: one walk along both ordered maps.
  auto entry = data.SeriesIndex.begin();
  for (const auto& [name, index] : before.Index) {
    while (entry != data.SeriesIndex.end() && entry->first < name) ++entry;
    CHECK(entry != data.SeriesIndex.end() && entry->first == name && entry->second == index);
  }
  const auto ours = data.SeriesIndex.find(SeriesName);
  const bool hasList = ours != data.SeriesIndex.end() && ours->second >= 0;
  for (std::size_t i = 0; i < before.Buffers.size(); ++i) {
    const std::vector<double>& old = before.Buffers[i];
    const std::vector<double>& now = data.SeriesBuffers[i];
    CHECK(now.size() >= old.size());
    const bool formulas = hasList && static_cast<std::size_t>(ours->second) == i;
    const std::size_t kept = formulas ? std::min(old.size(), static_cast<std::size_t>(start)) : old.size();
    for (std::size_t bar = 0; bar < kept; ++bar) CHECK(reference::Bits(now[bar]) == reference::Bits(old[bar]));
  }
  if (!ran) {
    CHECK(data.SeriesBuffers.size() == before.Buffers.size());
    CHECK(data.MaxLookBack == before.MaxLookBack && data.LookBackExceeded == before.LookBackExceeded);
    return;
  }

  // The closes run, and what the average read.
  std::vector<double> series(closes.size(), InvalidValue);
  if (hasList) {
    const std::vector<double>& stored = data.SeriesBuffers[static_cast<std::size_t>(ours->second)];
    CHECK(stored.size() >= closes.size());
    for (std::int32_t bar = start; bar < count; ++bar) {
      CHECK(reference::Bits(stored[static_cast<std::size_t>(bar)]) ==
            reference::Bits(closes[static_cast<std::size_t>(bar)]));
    }
    if (before.Index.count(SeriesName) == 0) {
      for (std::int32_t bar = 0; bar < start; ++bar) {
        CHECK(reference::Bits(stored[static_cast<std::size_t>(bar)]) ==
              reference::Bits(closes[static_cast<std::size_t>(start)]));
      }
    }
    series.assign(stored.begin(), stored.begin() + count);
  }
  const CHostPlot* line = host.FindPlot("WMA");
  CHECK(line != nullptr);
  for (std::int32_t bar = start; bar < count; ++bar) {
    CHECK(line->Has(bar));
    const double expected = reference::WeightedAverage(series, static_cast<std::size_t>(bar), length);
    CHECK(reference::Bits(line->Values[static_cast<std::size_t>(bar)]) == reference::Bits(expected));
  }

  // The look-back figures only grow, and only by what the first bar read
  // before bar 0: a read that stays within the history records nothing,
  // whatever MaxLookBack holds.
  CHECK(data.MaxLookBack >= before.MaxLookBack);
  CHECK(data.LookBackExceeded == before.LookBackExceeded || data.LookBackExceeded == 1);
  const std::int64_t reach = hasList ? reference::LookBack(static_cast<std::size_t>(start), length) : 0;
  if (reach > 0 && reach > before.MaxLookBack) {
    CHECK(data.MaxLookBack == reach && data.LookBackExceeded == 1);
  } else {
    CHECK(data.MaxLookBack == before.MaxLookBack && data.LookBackExceeded == before.LookBackExceeded);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider in(bytes, size);
  std::vector<double> closes(in.ConsumeIntegralInRange<std::size_t>(0, 200));
  for (double& close : closes) close = ConsumeClose(in);
  CHostData host(BarsFromCloses(closes));
  CQvBaseData& data = *host.Data();
  data.CurBar = ConsumeBar(in, closes.size());
  data.MaxLookBack = in.ConsumeBool() ? in.ConsumeIntegral<std::int32_t>() : in.ConsumeIntegralInRange(0, 10);
  data.LookBackExceeded = in.ConsumeBool() ? in.ConsumeIntegral<std::int32_t>() : 0;
  if (in.ConsumeBool()) host.SetInput(ConsumeLength(in));
  FillStore(in, data);

  const int calls = in.ConsumeIntegralInRange(1, 4);
  for (int call = 0; call < calls; ++call) {
    const Before before{data.SeriesIndex, data.SeriesBuffers, data.CurBar, data.MaxLookBack, data.LookBackExceeded};
    Execute(&data);
    CheckCall(host, closes, before);

    // The host adds bars, and now and then moves CurBar or clears the flag.
    const std::size_t added = in.ConsumeIntegralInRange<std::size_t>(0, 20);
    for (std::size_t i = 0; i < added; ++i) {
      closes.push_back(ConsumeClose(in));
      host.AppendBar(BarsFromCloses({closes.back()}).front());
    }
    if (in.ConsumeIntegralInRange(0, 3) == 0) data.CurBar = ConsumeBar(in, closes.size());
    if (in.ConsumeIntegralInRange(0, 3) == 0) data.LookBackExceeded = 0;
    if (in.ConsumeIntegralInRange(0, 5) == 0) host.SetInput(ConsumeLength(in));
  }
  return 0;
}
