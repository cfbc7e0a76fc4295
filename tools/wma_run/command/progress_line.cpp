/*
 * Redraws one line in place: Report checks whether a draw is due, goes back to the line's start
 * and writes over it, and Clear blanks it with spaces. Both need Drawn_, the widest line since the
 * last Clear, to cover leftovers.
 */
#include "tools/wma_run/command/progress_line.h"

#include <string>

namespace {

constexpr std::chrono::milliseconds RedrawEvery(200);

// 1234567 as "1,234,567".
std::string Grouped(std::uint64_t number) {
  std::string digits = std::to_string(number);
  // Works from the right, so that the places still to come stay valid: 1234567 gets a comma at 4,
  // then at 1.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

}  // namespace

CProgressLine::CProgressLine(std::FILE* out, std::chrono::milliseconds delay)
    : Out_(out), Start_(CClock::now() + delay), NextDraw_(Start_) {}

void CProgressLine::Report(const char* phase, std::uint64_t bars, std::uint64_t done, std::uint64_t total) {
  if (Out_ == nullptr) return;
  const CClock::time_point now = CClock::now();
  // Phases are compared by address, so a caller has to pass the same pointer for the same phase.
  if (now < Start_ || (phase == Phase_ && now < NextDraw_)) return;
  NextDraw_ = now + RedrawEvery;
  Phase_ = phase;
  std::string line = std::string("wma-run: ") + phase + ", " + Grouped(bars) + " bars";
  if (total > 0) line += ", " + std::to_string(done * 100 / total) + "%";
  const std::size_t width = line.size();
  // Spaces over the rest of a longer line drawn before.
  if (width < Drawn_) line.append(Drawn_ - width, ' ');
  std::fputc('\r', Out_);
  std::fputs(line.c_str(), Out_);
  std::fflush(Out_);
  Drawn_ = width > Drawn_ ? width : Drawn_;
}

void CProgressLine::Clear() {
  if (Drawn_ == 0) return;
  std::fprintf(Out_, "\r%*s\r", static_cast<int>(Drawn_), "");
  std::fflush(Out_);
  Drawn_ = 0;
}
