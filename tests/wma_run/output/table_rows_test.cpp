// The row formatter: a line's name as a CSV column and as a JSON key, from
// rows written here by hand from the rules (quotes and backslashes escaped,
// control bytes as \u00XX, each byte that is not part of well-formed UTF-8
// one U+FFFD, and only then a byte said to be replaced); and a table made a
// row at a time, as a growing table makes it, holding the bytes of the
// table written whole, on one thread and on several, in both formats.

#include "tools/wma_run/output/table_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "host/sys_funcs.h"
#include "tools/wma_run/output/table_writer.h"

namespace {

// Plots name's value on bar of host, as a plug-in does.
void Plot(CHostData& host, std::int32_t bar, const std::string& name, double value) {
  host.Data()->CurBar = bar;
  CSystemFuncs(host.Data()).PlotNumeric(name, value, 0.0, -1, 0);
}

TEST(TableRows, LineNamesAsColumnsAndKeys) {
  struct Case {
    std::string name;
    std::string csvColumn;
    std::string jsonKey;
    bool replaced;
  };
  const Case cases[] = {
      {"WMA", "WMA", "\"WMA\"", false},
      {"", "", "\"\"", false},
      {"q\"b\\s", "\"q\"\"b\\s\"", "\"q\\\"b\\\\s\"", false},
      {"a,b", "\"a,b\"", "\"a,b\"", false},
      {"ctl\x01\x1f\x7f\t", "ctl\x01\x1f\x7f\t", "\"ctl\\u0001\\u001f\\u007f\\u0009\"", false},
      {std::string("n\0l", 3), std::string("n\0l", 3), "\"n\\u0000l\"", false},
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"", false},
      {"bad\xff", "bad\xff", "\"bad\xef\xbf\xbd\"", true},
      {"cut\xe2\x82", "cut\xe2\x82", "\"cut\xef\xbf\xbd\xef\xbf\xbd\"", true},
      {"over\xc0\xaf", "over\xc0\xaf", "\"over\xef\xbf\xbd\xef\xbf\xbd\"", true},
      {"sur\xed\xa0\x80", "sur\xed\xa0\x80", "\"sur\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"", true},
      {"past\xf4\x90\x80\x80", "past\xf4\x90\x80\x80", "\"past\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"",
       true},
  };
  for (const Case& c : cases) {
    CHostData host(BarsFromCloses({1.0}));
    Plot(host, 0, c.name, 2.5);
    CDateTexts dates;
    dates.Append("d");

    const CTableRows csv(dates, host, CTableFormat::Csv);
    std::string csvText;
    csv.AppendHeader(csvText);
    csv.AppendRow(0, csvText);
    EXPECT_EQ(csvText, "bar,date,close," + c.csvColumn + "\n0,d,1,2.5\n") << c.jsonKey;
    EXPECT_FALSE(csv.ReplacedBytes()) << "CSV keeps every byte: " << c.jsonKey;

    const CTableRows jsonl(dates, host, CTableFormat::Jsonl);
    std::string jsonText;
    jsonl.AppendHeader(jsonText);
    jsonl.AppendRow(0, jsonText);
    EXPECT_EQ(jsonText, "{\"bar\":0,\"date\":\"d\",\"close\":1," + c.jsonKey + ":2.5}\n");
    EXPECT_EQ(jsonl.ReplacedBytes(), c.replaced) << c.jsonKey;
  }
}

// Three lines first plotted on bars 0, 1 and 5000, of every special value,
// over more bars than a formatting thread takes at once; dates short,
// quoted, escaped and long.
TEST(TableRows, RowAtATimeIsTheWholeTable) {
  constexpr std::int32_t Bars = 20000;
  const double specials[] = {0.0,
                             -0.0,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             1e-300,
                             0.1,
                             -7.5,
                             1e21};
  std::vector<double> closes;
  for (std::int32_t bar = 0; bar < Bars; ++bar) closes.push_back(100.0 + bar / 8.0);
  CHostData host(BarsFromCloses(closes));
  CDateTexts dates;
  for (std::int32_t bar = 0; bar < Bars; ++bar) {
    const double special = specials[static_cast<std::size_t>(bar) % std::size(specials)];
    Plot(host, bar, "all", special);
    if (bar % 3 == 1) Plot(host, bar, "some \"q\"", -special);
    if (bar >= 5000) Plot(host, bar, "late", bar * 0.5);
    const std::string date = std::to_string(bar);
    dates.Append(bar % 7 == 0 ? date + ", \"x\"\\\x01\xff" : bar % 11 == 0 ? date + std::string(50, 'y') : date);
  }
  for (const CTableFormat format : {CTableFormat::Csv, CTableFormat::Jsonl}) {
    const CTableRows rows(dates, host, format);
    std::string byRows;
    rows.AppendHeader(byRows);
    for (std::size_t bar = 0; bar < rows.Count(); ++bar) rows.AppendRow(bar, byRows);
    EXPECT_EQ(rows.ReplacedBytes(), format == CTableFormat::Jsonl);
    for (const unsigned threads : {1u, 3u}) {
      CStringSink whole;
      CWriteOptions options;
      options.Threads = threads;
      options.Format = format;
      options.BlockSize = 1000;  // smaller than some rows: rows cut across blocks
      EXPECT_EQ(WriteTable(dates, host, whole, options), format == CTableFormat::Jsonl);
      EXPECT_TRUE(whole.Text == byRows) << threads << " threads, format " << static_cast<int>(format);
    }
  }
}

}  // namespace
