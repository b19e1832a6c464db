#include "io/FileKind.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace io {

namespace {

constexpr char kRiff[] = {'R', 'I', 'F', 'F'};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

FileKind SniffFileKind(std::span<const char> head) {
  if (head.size() >= sizeof kRiff && std::memcmp(head.data(), kRiff, sizeof kRiff) == 0) {
    return FileKind::Wave;
  }
  return FileKind::Coefficients;
}

FileKind SniffFile(const std::string& path) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return FileKind::Coefficients;
  char head[sizeof kRiff] = {};
  const std::size_t n = std::fread(head, 1, sizeof head, file.get());
  return SniffFileKind(std::span<const char>(head, n));
}

}  // namespace io
