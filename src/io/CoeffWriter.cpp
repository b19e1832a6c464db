#include "io/CoeffWriter.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "io/SaveFile.h"

namespace io {

namespace {

bool AnyNaN(std::span<const double> h) {
  for (double v : h) {
    if (std::isnan(v)) return true;
  }
  return false;
}

Outcome NaNRefused() {
  return {Status::Unsupported, "係数に数でない値（NaN）があるため書き込めません。"};
}

}  // namespace

std::string FormatCoefficient(double value) {
  const float f = static_cast<float>(value);
  if (std::isinf(f)) return f > 0 ? "1e+39" : "-1e+39";
  // to_chars in general form with a precision is printf's "%.9g" in the C
  // locale, whatever locale the window set.
  char buffer[32];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, f, std::chars_format::general, 9);
  return std::string(buffer, r.ptr);
}

Outcome WriteCoefficients(ByteSink& sink, std::span<const double> h) {
  if (AnyNaN(h)) return NaNRefused();
  std::string text;
  for (double v : h) {
    text += FormatCoefficient(v);
    text += '\n';
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  if (!sink.Write(std::span(bytes, text.size())) || sink.Failed()) {
    std::string reason = sink.FailureReason();
    if (reason.empty()) reason = "書き込みに失敗しました。";
    return {Status::WriteFailed, std::move(reason)};
  }
  return {};
}

Outcome WriteCoefficientFile(const std::string& path, std::span<const double> h) {
  // Checked before the file is touched, so that an existing file stays.
  if (AnyNaN(h)) return NaNRefused();
  Outcome written;
  const Outcome saved = SaveFile(path, [&](ByteSink& sink) {
    written = WriteCoefficients(sink, h);
    return written.Ok();
  });
  if (saved.status == Status::CannotOpen) return {Status::CannotOpen, saved.reason};
  if (!written.Ok()) return written;
  if (saved.status != Status::Ok) return {Status::WriteFailed, saved.reason};
  return {};
}

}  // namespace io
