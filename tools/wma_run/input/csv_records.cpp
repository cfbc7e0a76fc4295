#include "tools/wma_run/input/csv_records.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "tools/wma_run/base/errors.h"
#include "tools/wma_run/base/input_text.h"

namespace {

bool Blank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

// The text of the quoted field whose bytes, from its opening quote to its
// separator, are raw.
void Unquote(std::string_view raw, std::string& text) {
  text.clear();
  // Starts past the opening quote and relies on Parse having found the closing one. Text after
  // that quote is kept as it is: "a""b"c becomes a"bc.
  std::size_t at = 1;
  for (;;) {
    const char ch = raw[at++];
    if (ch == '"') {
      if (at < raw.size() && raw[at] == '"') {
        text += '"';
        ++at;
        continue;
      }
      break;
    }
    text += ch;
  }
  text.append(raw.substr(at));
}

char CheckedSeparator(char separator) {
  if (!CanSeparateFields(separator)) {
    throw std::invalid_argument("the field separator \"" + Printable(std::string_view(&separator, 1)) +
                                "\" cannot separate fields: a tab or ASCII punctuation other than \"+-.()_ is needed");
  }
  return separator;
}

}  // namespace

CRecordReader::CRecordReader(CByteSource& input, std::size_t blockSize, char separator)
    : Input_(input), Ends_(CheckedSeparator(separator)), Block_((blockSize < 4 ? 4 : blockSize) + 1, '\n') {}

CRecordReader::CRecordReader(CByteSource& input, std::size_t blockSize, char separator, std::uint64_t firstLine)
    : CRecordReader(input, blockSize, separator) {
  Started_ = true;
  Line_ = RecordLine_ = firstLine;
}

bool CRecordReader::Next(std::vector<CField>& fields) {
  if (!Started_) {
    Started_ = true;
    while (End_ < 3 && Refill()) {
    }
    if (End_ >= 3 && std::memcmp(Block_.data(), ByteOrderMark, 3) == 0) At_ = BlankChecked_ = MarkBytes_ = 3;
  }
  for (;;) {
    if (At_ == End_) {
      if (AtEnd_) {
        fields.clear();
        return false;
      }
      Refill();
      continue;
    }
    RecordLine_ = Line_;
    if (Parse(fields) == CParse::Done) return true;
    Refill();
  }
}

CRecordReader::CParse CRecordReader::Parse(std::vector<CField>& fields) {
  std::size_t count = 0;
  const char* const block = Block_.data();
  const char* const end = block + End_;
  const char* p = block + At_;
  const char* lineStart = p;
  const char* lineEnd = end;  // where the record's line end starts, or the input's end
  std::uint64_t line = Line_;
  for (;;) {
    const char* const begin = p;
    const std::size_t column = static_cast<std::size_t>(p - lineStart) + 1;
    const std::uint64_t fieldLine = line;
    const bool quoted = p < end && *p == '"';
    if (quoted) {
      ++p;
      for (;;) {
        if (p == end) {
          if (!AtEnd_) return CParse::NeedMore;
          throw CInputError(PlaceInInput(Input_.Name(), fieldLine, column) + "quoted field is not closed");
        }
        const char ch = *p++;
        if (ch == '"') {
          // At the block's end the scan below asks for more.
          if (p == end || *p != '"') break;
          ++p;
        } else if (ch == '\n') {
          ++line;
          lineStart = p;
        }
      }
    }
    // Bytes up to the separator; a \r is one only before \n or at the end.
    for (;;) {
      // The sentinel after the block's bytes ends this loop.
      while (!Ends_(*p)) ++p;
      if (p == end) {
        if (!AtEnd_) return CParse::NeedMore;
        break;
      }
      if (*p != '\r') break;
      if (p + 1 == end) {
        if (!AtEnd_) return CParse::NeedMore;
        break;
      }
      if (p[1] == '\n') break;
      ++p;
    }
    if (count == fields.size()) fields.emplace_back();
    CField& field = fields[count++];
    const std::string_view raw(begin, static_cast<std::size_t>(p - begin));
    if (quoted) {
      Unquote(raw, field.Text);
    } else {
      field.Text.assign(raw);
    }
    field.Line = fieldLine;
    field.Column = column;
    field.EndLine = line;
    field.EndColumn = static_cast<std::size_t>(p - lineStart) + 1;
    if (p == end) break;
    const char separator = *p++;
    if (separator == Ends_.Separator()) continue;
    if (separator == '\r' && p < end && *p == '\n') ++p;
    ++line;
    lineEnd = p - (separator == '\r' ? 2 : 1);
    break;
  }
  // The limit counts the record's bytes without its line end.
  if (static_cast<std::size_t>(lineEnd - (block + At_)) > MaxRecordBytes) throw TooLong(Line_);
  fields.resize(count);
  At_ = static_cast<std::size_t>(p - block);
  Line_ = line;
  return CParse::Done;
}

bool CRecordReader::Refill() {
  CheckBlank(At_);
  const std::size_t kept = End_ - At_;
  if (At_ > 0) {
    std::memmove(Block_.data(), Block_.data() + At_, kept);
    BlankChecked_ -= At_;
  }
  At_ = 0;
  End_ = kept;
  // A record longer than the block: room for twice as much, up to the
  // longest record and its CRLF, filled before the record is parsed again,
  // so that a long record costs parses of doubling length, not one parse
  // for each of the source's reads.
  bool fill = false;
  if (End_ + 1 == Block_.size()) {
    if (kept > MaxRecordBytes + 1) throw TooLong(Line_);
    Block_.resize(std::min(Block_.size() * 2, MaxRecordBytes + 3));
    fill = true;
  }
  std::size_t got = 0;
  do {
    got = Input_.Read(Block_.data() + End_, Block_.size() - 1 - End_);
    End_ += got;
    BytesRead_ += got;
  } while (fill && got != 0 && End_ + 1 < Block_.size());
  Block_[End_] = '\n';
  if (got == 0) AtEnd_ = true;
  return End_ != kept;
}

CInputError CRecordReader::TooLong(std::uint64_t line) const {
  return CInputError(PlaceInInput(Input_.Name(), line, 1) + "the line is longer than 64 MiB (" +
                     std::to_string(MaxRecordBytes) + " bytes), the most a row may hold");
}

void CRecordReader::CheckBlank(std::size_t upTo) {
  for (; OnlyBlank_ && BlankChecked_ < upTo; ++BlankChecked_) {
    if (!Blank(Block_[BlankChecked_])) OnlyBlank_ = false;
  }
  // Once a byte that is not blank has been seen, the rest is passed over unread.
  if (BlankChecked_ < upTo) BlankChecked_ = upTo;
}

bool CRecordReader::InputIsBlank() {
  for (;;) {
    CheckBlank(End_);
    if (!OnlyBlank_) return false;
    // Drops the blank bytes without parsing them or counting their lines, so memory stays at one
    // block however long the blank stretch is.
    At_ = End_;
    if (!Refill()) return true;
  }
}
