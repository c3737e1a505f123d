// Sealed-session figures:
//   BM_Seal/bytes, BM_Open/bytes  one payload sealed (ChaCha20-Poly1305 IETF, counter nonce)
//                                 or opened (replay window, tag, in place), at the sizes the
//                                 room protocol sends: a call, a stream bundle, a full datagram;
//   BM_Handshake                  one login's key exchange, both halves: the client's greeting
//                                 and key pair, the server's key pair, session keys and
//                                 signature, the client's check of it and its session keys.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <vector>

#include "platform/net/session/Handshake.h"
#include "platform/net/session/SessionCipher.h"

namespace gb::session {
namespace {

SessionKey RandomKey() {
  SessionKey k{};
  randombytes_buf(k.data(), k.size());
  return k;
}

void BM_Seal(benchmark::State& state) {
  if (sodium_init() < 0) return state.SkipWithError("libsodium");
  const SessionKey a = RandomKey(), b = RandomKey();
  SessionCipher c(a, b);
  const std::vector<std::uint8_t> plain(static_cast<std::size_t>(state.range(0)), 0x5a);
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    c.Seal(wire::Channel::Unreliable, plain, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Seal)->ArgName("bytes")->Arg(64)->Arg(300)->Arg(1200);

void BM_Open(benchmark::State& state) {
  if (sodium_init() < 0) return state.SkipWithError("libsodium");
  const SessionKey a = RandomKey(), b = RandomKey();
  SessionCipher sender(a, b), receiver(b, a);
  const std::vector<std::uint8_t> plain(static_cast<std::size_t>(state.range(0)), 0x5a);
  // Sealed ahead in batches, outside the timing: each counter opens once.
  std::vector<std::vector<std::uint8_t>> batch(4096);
  std::size_t next = batch.size();
  for (auto _ : state) {
    if (next == batch.size()) {
      state.PauseTiming();
      for (auto& p : batch) sender.Seal(wire::Channel::Unreliable, plain, p);
      next = 0;
      state.ResumeTiming();
    }
    if (receiver.Open(wire::Channel::Unreliable, batch[next++]) != SessionCipher::Opened::Ok) {
      state.SkipWithError("did not open");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Open)->ArgName("bytes")->Arg(64)->Arg(300)->Arg(1200);

void BM_Handshake(benchmark::State& state) {
  if (sodium_init() < 0) return state.SkipWithError("libsodium");
  auto identity = ServerIdentity::Ephemeral();
  for (auto _ : state) {
    ClientHandshake client(wire::kProtocolVersion);
    const ServerAnswer s = AnswerGreeting(client.Greeting(), *identity, wire::kProtocolVersion);
    const ClientHandshake::Answer a = client.Read(s.reply);
    if (a.kind != ClientHandshake::Answer::Kind::Accepted) {
      state.SkipWithError("refused");
      break;
    }
    benchmark::DoNotOptimize(a.keys.send.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_Handshake);

// The server's half alone: what one login costs the server thread.
void BM_HandshakeServerHalf(benchmark::State& state) {
  if (sodium_init() < 0) return state.SkipWithError("libsodium");
  auto identity = ServerIdentity::Ephemeral();
  ClientHandshake client(wire::kProtocolVersion);
  const auto greeting = client.Greeting();
  for (auto _ : state) {
    const ServerAnswer s = AnswerGreeting(greeting, *identity, wire::kProtocolVersion);
    benchmark::DoNotOptimize(s.reply.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_HandshakeServerHalf);

}  // namespace
}  // namespace gb::session
