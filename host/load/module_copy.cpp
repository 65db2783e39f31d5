/*
 * Copies a module file into an anonymous memory file while hashing the same bytes, so that the
 * hash and the copy describe one reading of the file. ModuleCopy::make checks the source, opens
 * it, moves it over in chunks and checks the finished copy before giving it out. A failure on the
 * way returns null with a problem text, and a memory file already made is closed by the destructor
 * of the half-built object.
 */
#include "module_copy.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/evaluate/resource_shortage.h"
#include "host/load/elf_check.h"
#include "host/load/module_file.h"
#include "host/load/regular_file.h"

namespace panel {

namespace {

// SHA-256 fed in pieces of any size: add() gathers bytes into 64-byte blocks and compresses each
// full one. hex() pads in place and so ends the object's use: one object gives one hash.
class Sha256 {
 public:
  void add(const uint8_t* p, size_t n) {
    length_ += n;
    while (n > 0) {
      // fill_ is below 64 here, since a full block is compressed at once, so take is at least 1
      // and the loop ends.
      const size_t take = std::min(n, size_t(64) - fill_);
      std::memcpy(block_ + fill_, p, take);
      fill_ += take;
      p += take;
      n -= take;
      if (fill_ == 64) {
        compress(block_);
        fill_ = 0;
      }
    }
  }
  std::string hex() {
    // Taken before the padding, because add() counts the padding bytes in length_ too.
    const uint64_t bits = length_ * 8;
    const uint8_t one = 0x80, zero = 0;
    // The padding leaves 8 bytes of the last block for the length. After 3 bytes of data it is
    // 0x80 and 52 zeros, in one block; after 60 bytes, 3 zeros fill the first block and 56 more go
    // into a second.
    add(&one, 1);
    while (fill_ != 56) add(&zero, 1);
    uint8_t len[8];
    // The length goes in with its most significant byte first, as the hash's standard requires.
    for (int i = 0; i < 8; ++i) len[i] = uint8_t(bits >> (56 - 8 * i));
    add(len, 8);
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    for (uint32_t h : state_)
      for (int i = 28; i >= 0; i -= 4) out += Hex[(h >> i) & 0xF];
    return out;
  }

 private:
  // n must lie in 1 to 31: with 0 the left shift would be by 32, which is undefined.
  static uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
  void compress(const uint8_t* b) {
    static constexpr uint32_t K[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01,
        0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc,
        0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147,
        0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08,
        0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208,
        0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) w[i] = uint32_t(b[4 * i]) << 24 | uint32_t(b[4 * i + 1]) << 16 | uint32_t(b[4 * i + 2]) << 8 | b[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
      const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state_[0], bb = state_[1], c = state_[2], d = state_[3], e = state_[4], f = state_[5], g = state_[6], h = state_[7];
    for (int i = 0; i < 64; ++i) {
      const uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
      const uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & bb) ^ (a & c) ^ (bb & c));
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = bb;
      bb = a;
      a = t1 + t2;
    }
    state_[0] += a, state_[1] += bb, state_[2] += c, state_[3] += d, state_[4] += e, state_[5] += f, state_[6] += g, state_[7] += h;
  }
  std::array<uint32_t, 8> state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  uint8_t block_[64]{};
  size_t fill_ = 0;
  uint64_t length_ = 0;
};

}  // namespace

std::string sha256_hex(const void* data, size_t size) {
  Sha256 h;
  h.add(static_cast<const uint8_t*>(data), size);
  return h.hex();
}

ModuleCopy::~ModuleCopy() {
  if (fd_ >= 0) close(fd_);
}

std::shared_ptr<const ModuleCopy> ModuleCopy::make(const std::string& path, std::string& problem) {
  // What the file alone shows is told as for any module file.
  if (problem = ModuleFile::file_problem(path); !problem.empty()) return nullptr;
  // O_NONBLOCK keeps the open from waiting if the path has become a FIFO since the check; the
  // fstat below then refuses it.
  const int in = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) {
    note_if_resource_shortage(errno);
    problem = path_problem(errno);
    return nullptr;
  }
  std::shared_ptr<ModuleCopy> copy(new ModuleCopy);
  copy->path_ = path;
  copy->fd_ = memfd_create("module", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  struct stat st {};
  if (copy->fd_ < 0) {
    // Saved first, because the calls that follow may change errno.
    const int error = errno;
    note_if_resource_shortage(error);
    close(in);
    problem = std::string("cannot be copied (") + std::strerror(error) + ")";
    return nullptr;
  }
  bool ok = fstat(in, &st) == 0 && S_ISREG(st.st_mode);
  Sha256 hash;
  uint64_t copied = 0;
  // On the heap: a thread's static storage stays small, so that libraries
  // that start threads with small stacks (civetweb's) can start them.
  static thread_local std::vector<char> buffer_space(1 << 16);
  char* buffer = buffer_space.data();
  while (ok) {
    const ssize_t n = read(in, buffer, buffer_space.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A count of 0 is the end of the file and keeps ok; a negative one is a read error.
      ok = n == 0;
      break;
    }
    copied += uint64_t(n);
    // Counted while copying, because the file may have grown since it was checked. Exactly
    // MaxModuleFileBytes still passes.
    if (copied > MaxModuleFileBytes) {
      ok = false;
      break;
    }
    hash.add(reinterpret_cast<const uint8_t*>(buffer), size_t(n));
    // write may take only part of a chunk, so the next one goes on from done; a count of 0 ends
    // the copy as a failure instead of looping.
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t w = write(copy->fd_, buffer + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      if (ok) done += w;
    }
  }
  close(in);
  if (!ok) {
    problem = "cannot be read";
    return nullptr;
  }
  // Sealed: neither this process nor a worker can change what was tried.
  fcntl(copy->fd_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  copy->hash_ = hash.hex();
  // The copy is what runs: it is checked again, in case the file changed
  // between the check above and the copying.
  if (problem = ModuleFile::file_problem(copy->contents_path()); !problem.empty()) return nullptr;
  return copy;
}

}  // namespace panel
