#include "platform/text/compression.h"

#include <zlib.h>

#include <cstring>

namespace engine {

std::string deflateBytes(std::string_view data) {
  z_stream s;
  std::memset(&s, 0, sizeof s);
  // Raw DEFLATE (negative window bits): no zlib header or trailer, the caller checks its own.
  if (deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string out(deflateBound(&s, static_cast<uLong>(data.size())), '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  const int r = deflate(&s, Z_FINISH);
  out.resize(r == Z_STREAM_END ? s.total_out : 0);
  deflateEnd(&s);
  return out;
}

std::optional<std::string> inflateBytes(std::string_view data, size_t maxBytes) {
  z_stream s;
  std::memset(&s, 0, sizeof s);
  if (inflateInit2(&s, -15) != Z_OK) return std::nullopt;
  // One byte of room beyond the limit tells a stream that fits from one that goes on.
  std::string out(maxBytes + 1, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  const int r = inflate(&s, Z_FINISH);
  const bool whole = r == Z_STREAM_END && s.avail_in == 0 && s.total_out <= maxBytes;
  const size_t produced = s.total_out;
  inflateEnd(&s);
  if (!whole) return std::nullopt;
  out.resize(produced);
  return out;
}

uint32_t crc32Of(std::string_view data) {
  return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

}  // namespace engine
