/*
 * Feeds literal byte strings to CsvReader and the Csv helpers and compares what comes out: rows of
 * unquoted UTF-8 cells, record numbers, or a DataError. The tables of cases go through ReadAll,
 * which builds a reader from bytes and runs its enumeration to the end, since a reader can be
 * enumerated once. The tests of laziness, disposal, files and record numbers drive a reader by
 * hand. The scanner tests skip the reader's input side and compare its static splitting and
 * open-quote decisions with two regular expressions.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/Random.h"
#include "data/Csv.h"
#include "data/CsvReader.h"
#include "data/DataError.h"

namespace gb {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Each row is copied out of the loop, so the result outlives the reader. The encoding is only what
// the caller claims: a byte order mark at the start of the bytes wins over it, as the UTF-16 cases
// show.
Rows ReadAll(std::string bytes, std::string_view encoding = "UTF-8") {
  CsvReader reader = CsvReader::FromBytes(std::move(bytes), encoding);
  Rows rows;
  for (const auto& row : reader.RowEnumerator()) rows.push_back(row);
  return rows;
}

// The name becomes the suffix of the test's name, so it must be unique within the table and hold
// only letters, digits and underscores.
struct RecordCase {
  const char* name;
  std::string input;
  Rows expected;
};

class CsvRecordRules : public ::testing::TestWithParam<RecordCase> {};

// The odd-quote case shows both rules at work. In 1,"open the quote stays open, so the following
// lines are joined to the end of the input. Then the first comma has one quote after it and does
// not split, while the comma between 2 and 3 has none and does, which gives the cells 1,"open\n2
// and 3\n4.
TEST_P(CsvRecordRules, GivesTheseCells) { EXPECT_EQ(ReadAll(GetParam().input), GetParam().expected); }

// A hex escape ends where its string literal does ("\xEF\xBB\xBF" "id,v"); clang-format would
// put each piece of such a string on a line of its own.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvRecordRules,
    ::testing::Values(
        RecordCase{"plain", "a,b,c", {{"a", "b", "c"}}},
        RecordCase{"empty_cells_count", "a,,b,", {{"a", "", "b", ""}}},
        RecordCase{"quoted_comma", "\"x,y\",z", {{"x,y", "z"}}},
        RecordCase{"doubled_quotes", "\"he said \"\"hi\"\"\",2", {{"he said \"hi\"", "2"}}},
        RecordCase{"space_before_quote_stays", " \"q\"", {{" \"q\""}}},
        RecordCase{"inner_quotes_stay", "ab\"c\"", {{"ab\"c\""}}},
        RecordCase{"no_trimming", " a , b ", {{" a ", " b "}}},
        RecordCase{"quoted_empty", "\"\",x", {{"", "x"}}},
        RecordCase{"four_quotes_unescape_to_one", "\"\"\"\"", {{"\""}}},
        RecordCase{"quoted_line_break_joins_lines", "1,\"two\nlines\"\n3", {{"1", "two\nlines"}, {"3"}}},
        RecordCase{"crlf_terminators", "a,b\r\nc\r\n", {{"a", "b"}, {"c"}}},
        RecordCase{"lone_cr_terminates", "a\rb", {{"a"}, {"b"}}},
        RecordCase{"quoted_break_after_crlf_is_one_lf", "\"x\r\ny\"", {{"x\ny"}}},
        RecordCase{"blank_line_is_one_empty_cell", "a\n\nb", {{"a"}, {""}, {"b"}}},
        RecordCase{"final_terminator_adds_no_line", "a\n", {{"a"}}},
        RecordCase{"empty_input_no_record", "", {}},
        RecordCase{"only_terminator", "\n", {{""}}},
        // Odd quotes: only commas with an even number of quotes after them split.
        RecordCase{"unbalanced_joins_to_the_end", "1,\"open\n2,3\n4", {{"1,\"open\n2", "3\n4"}}},
        RecordCase{"utf8_bom_skipped", "\xEF\xBB\xBF" "id,v", {{"id", "v"}}},
        RecordCase{"comma_in_quotes_after_text", "a\"b,c\"d,e", {{"a\"b,c\"d", "e"}}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(CsvReader, RowIndexCountsRecordsNotLines) {
  CsvReader reader = CsvReader::FromBytes("x\n1,\"two\nlines\"\ny", "UTF-8");
  std::vector<std::int64_t> seen;
  // RowIndex is read inside the loop, while its record is the current one. A row without cells
  // would put a 0 into the list and fail the comparison.
  for (const auto& row : reader.RowEnumerator()) seen.push_back(reader.RowIndex() * (row.empty() ? 0 : 1));
  EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3}));
}

TEST(CsvReader, ASecondEnumerationFailsOnTheClosedInput) {
  CsvReader reader = CsvReader::FromBytes("a\nb", "UTF-8");
  int n = 0;
  // A row of one cell adds 1 and a row of another size adds 100, so a sum of 2 proves two rows of
  // one cell each.
  for (const auto& row : reader.RowEnumerator()) n += row.size() == 1 ? 1 : 100;
  EXPECT_EQ(n, 2);
  // clang-format 14 reads the loop in the macro's argument as a cast.
  // clang-format off
  EXPECT_THROW(for (const auto& row : reader.RowEnumerator()) (void)row, DataError);
  // clang-format on
}

TEST(CsvReader, ReadingWithoutInputFailsWithItsMessage) {
  // Construction accepts the null stream, and it stands outside the try block: the failure must
  // come from the enumeration.
  CsvReader reader(std::unique_ptr<std::istream>(), "UTF-8");
  try {
    for (const auto& row : reader.RowEnumerator()) (void)row;
    FAIL() << "no failure";
  } catch (const DataError& e) {
    EXPECT_EQ(e.Reason(), "I can't start reading without CSV input.");
  }
  CsvReader disposed = CsvReader::FromBytes("a", "UTF-8");
  disposed.Dispose();
  // Calling begin() asks for the first record, so the test holds wherever between RowEnumerator()
  // and that request the failure is raised.
  EXPECT_THROW(disposed.RowEnumerator().begin(), DataError);
}

TEST(CsvReader, NothingIsReadBeforeTheFirstRecordIsAsked) {
  auto stream = std::make_unique<std::istringstream>("a\nb");
  // Taken before the move, this pointer lets the test watch a stream that the reader then owns. It
  // is valid only while the reader keeps the stream.
  std::istringstream* raw = stream.get();
  CsvReader reader(std::move(stream), "UTF-8");
  auto rows = reader.RowEnumerator();
  // Position 0 after RowEnumerator() shows that making the enumeration consumes nothing; begin()
  // below then fetches the first record.
  EXPECT_EQ(raw->tellg(), 0);
  EXPECT_EQ(*rows.begin(), (std::vector<std::string>{"a"}));
}

TEST(CsvReader, OpensAnExistingFileOnly) {
  // The process id keeps test runs that share the temporary folder from writing the same file.
  const std::string path = ::testing::TempDir() + "gb-csv-" + std::to_string(::getpid()) + ".csv";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the reader opens it.
  std::ofstream(path, std::ios::binary) << "a,b\n\"c\"\n";
  CsvReader reader(path, "UTF-8");
  Rows rows;
  for (const auto& row : reader.RowEnumerator()) rows.push_back(row);
  EXPECT_EQ(rows, (Rows{{"a", "b"}, {"c"}}));
  std::remove(path.c_str());
  // With the file gone the constructor itself must throw, as no enumeration is started here.
  EXPECT_THROW(CsvReader(path, "UTF-8"), DataError);
}

TEST(CsvReader, UnknownEncodingFailsBeforeTheFirstRecord) {
  // No enumeration here either: the name of the encoding is checked while the reader is being
  // made.
  EXPECT_THROW(CsvReader::FromBytes("a", "KOI-9"), DataError);
}

TEST(CsvReader, LoneQuoteCellFailsAtItsRecord) {
  // The third record is one quote that is never closed. The two good records are delivered before
  // the failure, so a caller may already have used them when the exception arrives.
  CsvReader reader = CsvReader::FromBytes("a\nb\n\"", "UTF-8");
  Rows before;
  try {
    for (const auto& row : reader.RowEnumerator()) before.push_back(row);
    FAIL() << "no failure";
  } catch (const DataError& e) {
    EXPECT_EQ(e.Record(), 3);
  }
  EXPECT_EQ(before, (Rows{{"a"}, {"b"}}));
}

// Bytes with embedded zeros are built with an explicit length, because the constructor from a
// plain literal would stop at the first zero.
struct EncodingCase {
  const char* name;
  std::string bytes;
  const char* encoding;
  Rows expected;
};

class CsvEncodings : public ::testing::TestWithParam<EncodingCase> {};

// The surrogate pair D83D DE00 becomes one character: 10000 + (3D << 10) + 200 = 1F600 in hex,
// four bytes in UTF-8. The UTF-32 mark FF FE 00 00 starts with the UTF-16 mark FF FE, so the
// longer one has to be recognised first. A cut-off E2 82 gives one replacement character, the
// encoded surrogate ED A0 80 three.
TEST_P(CsvEncodings, DecodeToUtf8) { EXPECT_EQ(ReadAll(GetParam().bytes, GetParam().encoding), GetParam().expected); }

// Hex escapes ended by their literal, as in CsvRecordRules.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvEncodings,
    ::testing::Values(
        EncodingCase{"utf16le_bom_overrides_given", std::string("\xFF\xFE" "a\0,\0\xE9\0", 8), "UTF-8",
                     {{"a", "\xC3\xA9"}}},
        EncodingCase{"utf16be_bom", std::string("\xFE\xFF\0x\0\n\0y", 8), "UTF-8", {{"x"}, {"y"}}},
        EncodingCase{"utf16be_by_name", std::string("\0a\0,\0b", 6), "UTF-16BE", {{"a", "b"}}},
        EncodingCase{"utf16_surrogate_pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "UTF-8",
                     {{"\xF0\x9F\x98\x80"}}},
        EncodingCase{"utf32le_bom", std::string("\xFF\xFE\0\0z\0\0\0", 8), "UTF-8", {{"z"}}},
        EncodingCase{"latin1_by_name", "caf\xE9", "ISO-8859-1", {{"caf\xC3\xA9"}}},
        EncodingCase{"invalid_utf8_replaced", "a\xFF" "b,\xE2\x82", "UTF-8",
                     {{"a\xEF\xBF\xBD" "b", "\xEF\xBF\xBD"}}},
        EncodingCase{"surrogate_in_utf8_replaced", "\xED\xA0\x80", "utf8",
                     {{"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The reader decodes in 64 KiB chunks: a "\r\n" or a multi-byte character split by a chunk
// edge must come out as if it were whole.
TEST(CsvReader, ChunkEdgesSplitNothing) {
  // With 65534 the "\r\n" fills the last two bytes of the first 65536-byte chunk, with 65535 the
  // edge falls between the two, and with 65536 the pair opens the second chunk.
  for (std::size_t pad : {65534u, 65535u, 65536u}) {
    std::string bytes(pad, 'a');
    bytes += "\r\n\xC3\xA9,\"q\r\nr\"\r\nend";
    const Rows rows = ReadAll(bytes);
    ASSERT_EQ(rows.size(), 3u) << pad;
    EXPECT_EQ(rows[0][0].size(), pad);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"\xC3\xA9", "q\nr"})) << pad;
    EXPECT_EQ(rows[2], (std::vector<std::string>{"end"})) << pad;
  }
}

// The scanner against a regex engine running the two classic patterns, on chosen texts and
// on random texts over the characters that matter.
std::vector<std::size_t> RegexSplitPositions(const std::string& text) {
  // A comma matches if quotes after it come in pairs with none left over. In "x,y",z the comma at
  // 2 has one quote after it and is refused, the comma at 5 has none and matches. The lookahead
  // consumes nothing, so the match position is the comma's own index.
  static const std::regex splitter(",(?=(?:[^\"]*\"[^\"]*\")*(?![^\"]*\"))");
  std::vector<std::size_t> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), splitter); it != std::sregex_iterator(); ++it) {
    out.push_back(static_cast<std::size_t>(it->position()));
  }
  return out;
}

bool RegexRunOn(const std::string& text) {
  // Pairs of quotes and then one more, so an odd count matches. The negated classes also take line
  // breaks, which lets the count run across joined lines.
  static const std::regex run_on("^[^\"]*(?:\"[^\"]*\"[^\"]*)*\"[^\"]*$");
  return std::regex_search(text, run_on);
}

// Works out the commas from the cells: each cell is a view into text, so its end is the index of
// the comma behind it. For a,,b the cells end at 1, 2 and 4, and the last is left out because it
// ends at the end of the text. This holds only while SplitRecord gives raw views, not unquoted
// copies.
std::vector<std::size_t> ScannerSplitPositions(const std::string& text) {
  std::vector<std::string_view> cells;
  CsvReader::SplitRecord(text, cells);
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i + 1 < cells.size(); ++i) {
    out.push_back(static_cast<std::size_t>(cells[i].data() + cells[i].size() - text.data()));
  }
  return out;
}

TEST(CsvScanner, DecidesLikeTheRegexPatterns) {
  std::vector<std::string> texts{"",           ",",          "\"",        "\",",          ",\"",          "a,\"b,c\",d",
                                 "\"a,b",      "a,b\"",      "\"\",\"",   "\"x\"\"y\",z", "\n,\"\n\",\n", "\"\"\"",
                                 "a,\"b\"c,d", ",,\"\",,\"", "\"a\nb,\"c"};
  // The fixed seed makes each run try the same texts, so a failure can be repeated.
  Random random(42);
  const char alphabet[] = {'a', ',', '"', ' ', '\n'};
  for (int i = 0; i < 2000; ++i) {
    std::string text;
    const int length = random.Range(0, 24);
    // sizeof counts bytes, which equals the number of elements only because they are chars.
    for (int k = 0; k < length; ++k) text.push_back(alphabet[random.Below(sizeof(alphabet))]);
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    EXPECT_EQ(ScannerSplitPositions(text), RegexSplitPositions(text)) << "text: " << text;
    EXPECT_EQ(CsvReader::HasOpenQuotedCell(text), RegexRunOn(text)) << "text: " << text;
  }
}

struct EscapeCase {
  std::string plain;
  std::string escaped;
};

class CsvEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(CsvEscape, EscapesAndUnescapesBack) {
  EXPECT_EQ(Csv::Escape(GetParam().plain), GetParam().escaped);
  EXPECT_EQ(Csv::Unescape(GetParam().escaped), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvEscape,
                         ::testing::Values(EscapeCase{"a,b", "\"a,b\""}, EscapeCase{"say \"hi\"", "\"say \"\"hi\"\"\""},
                                           EscapeCase{"plain", "plain"}, EscapeCase{"two\nlines", "\"two\nlines\""},
                                           EscapeCase{"cr\ronly", "cr\ronly"}, EscapeCase{"", ""},
                                           EscapeCase{"\"", "\"\"\"\""}));

// The outer quotes go only when the cell both starts and ends with one. A lone quote is start and
// end in a single character, so there is no pair to remove and it throws.
TEST(Csv, UnescapeOnlyUnquotesAWhollyQuotedCell) {
  EXPECT_EQ(Csv::Unescape("\"a\"\"\"\"b\""), "a\"\"b");  // pairs replaced left to right, no overlap
  EXPECT_EQ(Csv::Unescape("\"a\"b"), "\"a\"b");
  EXPECT_EQ(Csv::Unescape("a\""), "a\"");
  EXPECT_EQ(Csv::Unescape("\"\""), "");
  EXPECT_THROW(Csv::Unescape("\""), DataError);
}

// Whatever a cell holds, writing it escaped and reading it back gives it again.
TEST(Csv, EscapedCellsReadBackThroughTheReader) {
  const std::vector<std::string> cells{"a,b", "\"", "x\ny", "", " lead", "#", "q\"\"q", "end,"};
  std::string line;
  // The separator goes before each cell but the first, so the empty cell shows up as two commas in
  // a row and must come back as a cell.
  for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "," : "") + Csv::Escape(cells[i]);
  EXPECT_EQ(ReadAll(line), Rows{cells});
}

}  // namespace
}  // namespace gb
