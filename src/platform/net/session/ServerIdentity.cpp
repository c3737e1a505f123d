/*
 * Keeps a server's Ed25519 signing key as a seed in a file and expands it into the key pair in
 * memory. LoadOrCreate writes a random seed when the path does not exist, then reads the file back
 * in either case, so the identity comes from what is on disk. Ephemeral takes the same route
 * without a file. Both start libsodium before using a seed and wipe it once FromSeed has filled
 * the pair that Sign uses.
 */
#include "platform/net/session/ServerIdentity.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace gb::session {
namespace {

constexpr const char* kHeader = "gasbound-server-key v1";

bool ReadKeyFile(const std::string& path, std::uint8_t (&seed)[crypto_sign_SEEDBYTES], std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  // The mask 077 keeps the group and other bits: 0640 leaves 040 and is refused, 0600 leaves 0 and
  // passes.
  if ((st.st_mode & 077) != 0) {
    error = fmt::format("{}: the server key may be read by others (mode {:o}); chmod 600 it", path, st.st_mode & 0777);
    return false;
  }
  std::ifstream in(path);
  std::string header, hex;
  std::getline(in, header);
  std::getline(in, hex);
  // The header must match exactly, and FromHex accepts only 64 digits for the 32-byte seed.
  if (!in || header != kHeader || !FromHex(hex, seed, sizeof seed)) {
    error = path + ": not a server key file (want the line '" + kHeader + "' and 64 hex digits)";
    return false;
  }
  return true;
}

// Written to a private temporary file and linked into place: link() fails when the key
// file appeared meanwhile, and then that one is used.
bool CreateKeyFile(const std::string& path, const std::uint8_t (&seed)[crypto_sign_SEEDBYTES], std::string& error) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  std::error_code ec;
  // The error code is not looked at here: if the directory could not be made, the open below fails
  // and reports it.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // The temporary file sits beside the target because a hard link cannot cross file systems.
  const std::string temp = path + ".new." + std::to_string(::getpid());
  // Mode 0600 applies from creation, so the linked file passes the permission check in
  // ReadKeyFile.
  const int fd = ::open(temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = temp + ": " + std::strerror(errno);
    return false;
  }
  const std::string text = std::string(kHeader) + "\n" + ToHex(seed, sizeof seed) + "\n";
  // A short write counts as a failure, and fsync comes before the link so that the final name does
  // not appear ahead of its contents.
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ::close(fd);
  const bool linked = written && ::link(temp.c_str(), path.c_str()) == 0;
  // Saved at once, since the unlink below may overwrite errno.
  const int linkError = errno;
  ::unlink(temp.c_str());
  if (!written) {
    error = temp + ": cannot write the server key";
    return false;
  }
  // EEXIST counts as success: this seed is dropped and LoadOrCreate reads the file that got there
  // first.
  if (!linked && linkError != EEXIST) {
    error = path + ": " + std::strerror(linkError);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<ServerIdentity> ServerIdentity::LoadOrCreate(const std::string& path, std::string& error) {
  if (sodium_init() < 0) {
    error = "libsodium could not be initialised";
    return nullptr;
  }
  std::uint8_t seed[crypto_sign_SEEDBYTES];
  if (!std::filesystem::exists(path)) {
    randombytes_buf(seed, sizeof seed);
    const bool made = CreateKeyFile(path, seed, error);
    sodium_memzero(seed, sizeof seed);
    if (!made) return nullptr;
  }
  // Read back even when just made: another server may have made it first.
  if (!ReadKeyFile(path, seed, error)) return nullptr;
  std::unique_ptr<ServerIdentity> id(new ServerIdentity());
  id->FromSeed(seed);
  sodium_memzero(seed, sizeof seed);
  return id;
}

std::unique_ptr<ServerIdentity> ServerIdentity::Ephemeral() {
  if (sodium_init() < 0) return nullptr;
  std::uint8_t seed[crypto_sign_SEEDBYTES];
  randombytes_buf(seed, sizeof seed);
  std::unique_ptr<ServerIdentity> id(new ServerIdentity());
  id->FromSeed(seed);
  sodium_memzero(seed, sizeof seed);
  return id;
}

ServerIdentity::~ServerIdentity() { sodium_memzero(secret_.data(), secret_.size()); }

void ServerIdentity::FromSeed(const std::uint8_t* seed) {
  // libsodium writes through bare pointers, so the array sizes are checked against its constants
  // at compile time.
  static_assert(crypto_sign_PUBLICKEYBYTES == kKeyBytes && crypto_sign_SECRETKEYBYTES == 64);
  crypto_sign_seed_keypair(public_.data(), secret_.data(), seed);
}

ServerIdentity::Signature ServerIdentity::Sign(std::span<const std::uint8_t> message) const {
  Signature s{};
  crypto_sign_detached(s.data(), nullptr, message.data(), message.size(), secret_.data());
  return s;
}

}  // namespace gb::session
