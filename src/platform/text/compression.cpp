/*
 * Packs bytes into raw DEFLATE data and back with zlib, turns bytes into URL-safe base64 text and
 * back, and computes a CRC-32. The functions share no state, and each zlib stream begins and ends
 * inside one call. A failed pack comes back as an empty string, a failed unpack or decode as
 * nullopt.
 */
#include "platform/text/compression.h"

#include <zlib.h>

#include <cstring>

namespace engine {

std::string deflateBytes(std::string_view data) {
  z_stream s;
  std::memset(&s, 0, sizeof s);
  // Raw DEFLATE (negative window bits): no zlib header or trailer, the caller checks its own.
  if (deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // The worst-case size for these settings, so the single Z_FINISH call has room to finish without
  // a loop.
  std::string out(deflateBound(&s, static_cast<uLong>(data.size())), '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  const int r = deflate(&s, Z_FINISH);
  // Even empty input packs to a few bytes, so an empty result can only mean failure.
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
  // Bytes left over after the stream's end are refused too, not only a broken or oversized stream.
  const bool whole = r == Z_STREAM_END && s.avail_in == 0 && s.total_out <= maxBytes;
  const size_t produced = s.total_out;
  inflateEnd(&s);
  if (!whole) return std::nullopt;
  out.resize(produced);
  return out;
}

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string encodeBase64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() * 4 + 2) / 3);
  uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : bytes) {
    acc = (acc << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += kAlphabet[(acc >> bits) & 63];
    }
  }
  // The last 2 or 4 bits are padded with zeros on the right: the byte 0xFF becomes "_w", without
  // '='.
  if (bits > 0) out += kAlphabet[(acc << (6 - bits)) & 63];
  return out;
}

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

// On success cut tells whether the end looks lost: "_w" gives 0xFF cleanly, while "_x" gives the
// same byte with cut set. A foreign character gives nullopt and leaves cut false.
std::optional<std::string> decodeBase64(std::string_view text, bool& cut) {
  cut = false;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    const int v = sextet(c);
    if (v < 0) return std::nullopt;
    // At most 12 bits are pending here, so the mask drops only bits already written out.
    acc = ((acc << 6) | static_cast<uint32_t>(v)) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  // A last character carries at most 4 spare bits, and they are zero in a code this game wrote.
  cut = bits >= 6 || (acc & ((1u << bits) - 1)) != 0;
  return out;
}

}  // namespace

std::string base64UrlEncode(std::string_view bytes) { return encodeBase64(bytes); }
std::optional<std::string> base64UrlDecode(std::string_view text, bool& cut) { return decodeBase64(text, cut); }

uint32_t crc32Of(std::string_view data) {
  return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

}  // namespace engine
