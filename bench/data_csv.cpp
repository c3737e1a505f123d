// CSV reading speed on a 10 MB table: the raw record reader and the table reader with its
// blank and comment filter. Figures in MB/s (bytes of the table per second).
#include <benchmark/benchmark.h>

#include <string>

#include "data/CsvReader.h"
#include "data/DataReader.h"

namespace {

// Rows shaped like the game's tables and worse: ids, names, quoted cells with commas and
// doubled quotes, a quoted line break now and then, comments and blank lines.
const std::string& Table() {
  static const std::string table = [] {
    std::string t;
    t.reserve(10'500'000);
    for (int i = 0; t.size() < 10'000'000; ++i) {
      if (i % 50 == 0) t += "# weapon id,resource name,notes\n";
      if (i % 97 == 0) t += "\n";
      t += std::to_string(1000 + i);
      t += ",Weapons/GrenadeLauncher,";
      if (i % 7 == 0) {
        t += "\"a note, with \"\"quotes\"\"\nand a second line\"";
      } else if (i % 3 == 0) {
        t += "\"12,5\"";
      } else {
        t += "plain text of a cell";
      }
      t += ",3.25\r\n";
    }
    return t;
  }();
  return table;
}

void BM_CsvReaderRaw(benchmark::State& state) {
  const std::string& table = Table();
  std::size_t cells = 0;
  for (auto _ : state) {
    gb::CsvReader reader = gb::CsvReader::FromBytes(table, "UTF-8");
    for (const auto& row : reader.RowEnumerator()) cells += row.size();
  }
  benchmark::DoNotOptimize(cells);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * table.size()));
}
BENCHMARK(BM_CsvReaderRaw)->Unit(benchmark::kMillisecond);

void BM_DataReaderTable(benchmark::State& state) {
  const std::string& table = Table();
  std::size_t records = 0;
  for (auto _ : state) {
    gb::DataReader::ReadTable(table, [&](const std::vector<std::string>& cells) { records += cells.size(); });
  }
  benchmark::DoNotOptimize(records);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * table.size()));
}
BENCHMARK(BM_DataReaderTable)->Unit(benchmark::kMillisecond);

}  // namespace
