// Splitting CSV bytes into records of fields, quote-aware, in one pass over
// a block of the input at a time. Each field holds its text in storage of
// its own, with the line and column where it starts, so that errors can
// name them.
//
// Fields are separated by one byte, a comma unless the reader is told
// another (CanSeparateFields). A record ends at \n or \r\n; a quoted field may hold separators, line
// breaks and doubled quotes; text after a closing quote, up to the
// separator, belongs to the field; a quote anywhere else is an ordinary
// byte. A \r followed by anything but \n (or the end) is an ordinary byte.
// Columns on the first line do not count a byte-order mark. Not thread-safe.
#ifndef WMA_TOOLS_WMA_RUN_INPUT_CSV_RECORDS_H_
#define WMA_TOOLS_WMA_RUN_INPUT_CSV_RECORDS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/wma_run/base/errors.h"
#include "tools/wma_run/input/byte_source.h"

// The UTF-8 byte-order mark, which the reader skips at the start.
inline constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";

// The most bytes a record may hold, its line end not counted: no price bar
// comes near it, and an input without line ends (/dev/zero) is refused
// before it fills memory.
inline constexpr std::size_t MaxRecordBytes = std::size_t{64} << 20;

// A field of a record: a value that owns its text.
struct CField {
  // The text as CSV means it: outer quotes removed, doubled quotes made
  // single, and what follows the closing quote up to the separator kept.
  std::string Text;
  std::uint64_t Line = 1;
  std::size_t Column = 1;  // 1-based byte position in its line
  // Where the field's bytes end, its separator excluded: the line (later
  // than Line when a quoted field spans lines) and the column after them.
  std::uint64_t EndLine = 1;
  std::size_t EndColumn = 1;
};

// The separator a reader takes unless told another.
inline constexpr char DefaultSeparator = ',';

// Whether ch may separate fields: a tab, or an ASCII punctuation byte other
// than the quote and those a number holds ("+-.()_"), so that no row reads
// differently on the plain-row fast path, which reads numbers up to the
// first byte that cannot belong to them.
constexpr bool CanSeparateFields(char ch) {
  const bool punctuation =
      (ch >= '!' && ch <= '/') || (ch >= ':' && ch <= '@') || (ch >= '[' && ch <= '`') || (ch >= '{' && ch <= '~');
  return ch == '\t' ||
         (punctuation && ch != '"' && ch != '+' && ch != '-' && ch != '.' && ch != '(' && ch != ')' && ch != '_');
}

// The bytes that can end an unquoted field: the separator, '\n' and '\r'.
// REQUIRES: CanSeparateFields(separator).
class CFieldEnds {
 public:
  explicit constexpr CFieldEnds(char separator) : Separator_(separator) {
    At_[Index(separator)] = At_[Index('\n')] = At_[Index('\r')] = true;
  }
  char Separator() const noexcept { return Separator_; }
  bool operator()(char ch) const noexcept { return At_[Index(ch)]; }

 private:
  static constexpr std::size_t Index(char ch) { return static_cast<unsigned char>(ch); }
  char Separator_;
  bool At_[256] = {};
};

class CRecordReader {
 public:
  // Reads from input in blocks of blockSize bytes (more for a record that
  // does not fit), fields ending at separator. A UTF-8 byte-order mark at
  // the start is skipped. Throws std::invalid_argument unless
  // CanSeparateFields(separator).
  CRecordReader(CByteSource& input, std::size_t blockSize, char separator);
  // The same for input that starts at a record inside a larger text, on
  // the line firstLine of it (from 1), where no byte-order mark is skipped.
  CRecordReader(CByteSource& input, std::size_t blockSize, char separator, std::uint64_t firstLine);

  // Puts the next record's fields in fields (reusing their storage); false,
  // fields empty, at the end of the input. Throws CInputError for a quoted
  // field left open, for a record longer than MaxRecordBytes ("NAME:LINE:1:
  // the line is longer than 64 MiB"), and what the source throws.
  bool Next(std::vector<CField>& fields);

  // Fast path for readers of plain rows, which look at the bytes
  // themselves: the bytes from the next record to the end of those
  // buffered, with a \n after them; empty when none are buffered.
  // REQUIRES: Next was called before.
  std::string_view Buffered() const noexcept { return std::string_view(Block_.data() + At_, End_ - At_); }
  // Takes the next record, of size bytes on one line (its line end
  // included), as read.
  void SkipLine(std::size_t size) noexcept {
    At_ += size;
    RecordLine_ = Line_++;
  }

  // What ends an unquoted field, for the readers of plain rows.
  const CFieldEnds& FieldEnds() const noexcept { return Ends_; }

  // The line where the last record read starts.
  std::uint64_t RecordLine() const noexcept { return RecordLine_; }
  // The line where the next record starts.
  std::uint64_t NextLine() const noexcept { return Line_; }
  // Bytes of the input up to the end of the last record read, the order
  // mark included.
  std::uint64_t Position() const noexcept { return BytesRead_ - (End_ - At_); }
  // True when the input has held no byte after the order mark so far.
  bool NothingAfterMark() const noexcept { return BytesRead_ == MarkBytes_; }
  // True when every byte of the input after the order mark is a space, a
  // tab, \r or \n. Reads the rest of the input to find out: call it only
  // when no more records are wanted.
  bool InputIsBlank();

 private:
  enum class CParse { Done, NeedMore };
  CParse Parse(std::vector<CField>& fields);
  // Keeps the bytes not yet parsed and reads more after them; false at the
  // end of the input.
  bool Refill();
  // Notes whether Block_ holds anything but blanks before upTo.
  void CheckBlank(std::size_t upTo);
  // The error for a record past MaxRecordBytes that starts on line.
  CInputError TooLong(std::uint64_t line) const;

  CByteSource& Input_;
  const CFieldEnds Ends_;
  std::vector<char> Block_;  // a sentinel \n follows the bytes filled
  std::size_t At_ = 0;       // the next record starts here in Block_
  std::size_t End_ = 0;      // bytes of Block_ filled
  bool AtEnd_ = false;       // the input has no more bytes after End_
  bool Started_ = false;
  std::uint64_t Line_ = 1;
  std::uint64_t RecordLine_ = 1;
  std::uint64_t BytesRead_ = 0;
  std::size_t MarkBytes_ = 0;  // the order mark's bytes skipped at the start
  std::size_t BlankChecked_ = 0;  // Block_ checked for blanks up to here
  bool OnlyBlank_ = true;         // no byte checked so far is other than blank
};

#endif  // WMA_TOOLS_WMA_RUN_INPUT_CSV_RECORDS_H_
