/*
 * Hashes a file's bytes with Nettle's SHA-256 in 64 KiB blocks and spells the digest in lowercase
 * hex.
 */
#include "tools/stelvane/file_digest.h"

#include <nettle/sha2.h>

#include <vector>

#include "files/file_io.h"

std::string fileSha256(const std::string& path) {
  const int fd = fileOpenRead(path.c_str());
  if (fd < 0) return "";
  sha256_ctx context;
  sha256_init(&context);
  std::vector<char> block(1 << 16);
  long got = 0;
  while ((got = fileRead(fd, block.data(), block.size())) > 0)
    sha256_update(&context, std::size_t(got), reinterpret_cast<const uint8_t*>(block.data()));
  fileClose(fd);
  // A failed read gives "" rather than a digest of the bytes read before it, just like a file that
  // cannot be opened.
  if (got < 0) return "";
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);
  static const char hex[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : digest) {
    text += hex[b >> 4];
    text += hex[b & 15];
  }
  return text;
}
