// Downstream bandwidth of a full room and how smoothly the copies move:
//   BM_FullRoomBandwidth   20 clients in one room over the in-process loopback (40 ms
//                          delay, 10 ms jitter, 1 % loss), each running a character that
//                          streams what the game's does (its transform with the velocity
//                          hint, and the actor's slot, rolling and immortal flags), walking
//                          at 5 m/s with turns and stops, 60 frames a second for 20 s of
//                          game time. Figures: bytes and datagrams each client receives per
//                          second (payload; UDP and ENet headers not counted), and the
//                          error of every copy against its character's true position at
//                          the same moment (mean, p95, p99) and the copies' jerk (mean
//                          change of their per-frame velocity), the smoothness a player sees;
//                          at the characters' transform rate of 10 and of 20 a second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "common/ConstData.h"
#include "common/Log.h"
#include "common/Random.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetObserver.h"
#include "platform/net/NetStream.h"
#include "platform/net/NetworkView.h"
#include "platform/net/TransformSync.h"
#include "server/EmbeddedServer.h"

namespace gb {
namespace {

// The actor's own stream fields beside its transform.
class ActorFields : public Component, public NetObserver {
 public:
  int slot = 0;
  bool rolling = false;
  bool immortal = false;
  void OnNetSerialize(NetStream& stream) override {
    if (stream.IsWriting()) {
      stream.SendNext(slot);
      stream.SendNext(rolling);
      stream.SendNext(immortal);
      return;
    }
    slot = stream.ReceiveNext<int>();
    rolling = stream.ReceiveNext<bool>();
    immortal = stream.ReceiveNext<bool>();
  }
};

// Walks the character: a heading that turns now and then, a stop now and then, a roll.
struct Walker {
  Random random{1};
  float heading = 0.0f;  // degrees about Y
  float targetHeading = 0.0f;
  float speed = 5.0f;
  float untilChange = 1.0f;
  Vec3 position{0.0f};
  Vec3 velocity{0.0f};
  float turn = 0.0f;

  void Step(float dt) {
    untilChange -= dt;
    if (untilChange <= 0.0f) {
      untilChange = random.Range(0.5f, 2.0f);
      targetHeading = heading + random.Range(-120.0f, 120.0f);
      speed = random.Value() < 0.2f ? 0.0f : 5.0f;
    }
    const float maxTurn = 360.0f * dt;  // degrees per frame at 360 deg/s
    const float delta = std::clamp(targetHeading - heading, -maxTurn, maxTurn);
    heading += delta;
    turn = delta / dt;
    const float r = glm::radians(heading);
    velocity = Vec3(std::sin(r), 0.0f, std::cos(r)) * speed;
    position += velocity * dt;
    // Stay in a 60 x 60 m level.
    if (std::abs(position.x) > 30.0f || std::abs(position.z) > 30.0f) targetHeading = heading + 180.0f;
  }
  Quat Rotation() const { return glm::angleAxis(glm::radians(heading), Vec3(0, 1, 0)); }
};

struct Player {
  std::unique_ptr<Client> client;
  NetClient* net = nullptr;
  GameObject* character = nullptr;
  Walker walker;
};

void Register(Client& c, float transform_rate) {
  c.scenes().Register("Empty", [](Scene&) {});
  c.scenes().Register("Arena", [](Scene&) {});
  c.resources().RegisterPrefab(gb::ConstData::PlayerResource, [transform_rate](GameObject& root) {
    root.AddComponent<NetworkView>();
    root.AddComponent<TransformSync>()->sendRate = transform_rate;
    root.AddComponent<ActorFields>();
  });
}

void BM_FullRoomBandwidth(benchmark::State& state) {
  log::SetPrinting(false);
  constexpr int kPlayers = 20;
  constexpr float kDt = 1.0f / 60.0f;
  constexpr double kMeasureSeconds = 20.0;
  for (auto _ : state) {
    server::EmbeddedServer server({":memory:", {}, {0.04, 0.01, 0.01, 7}});
    std::vector<Player> players(kPlayers);
    auto step = [&] {
      server.Step(kDt);
      for (auto& p : players) {
        if (p.client) p.client->Tick(kDt);
      }
      server.Pump();
    };
    for (int i = 0; i < kPlayers; ++i) {
      Player& p = players[static_cast<std::size_t>(i)];
      ClientOptions o;
      o.name = "P" + std::to_string(i);
      o.seed = static_cast<std::uint64_t>(i + 1);
      p.client = std::make_unique<Client>(o);
      Register(*p.client, static_cast<float>(state.range(0)));
      p.client->scenes().LoadSceneNow("Empty");
      p.net = &p.client->Get<NetClient>();
      p.net->UseLoopback(server.Network());
      p.net->SetNickName(o.name);
      p.net->SetAutomaticallySyncScene(true);
      AuthValues auth;
      for (auto [k, v] : {std::pair<std::string, std::string>{"user", o.name},
                          {"pass", "bench-" + o.name},
                          {"version", ConstData::Version},
                          {"platform", "Linux"},
                          {"mode", "0"}}) {
        auth.AddAuthParameter(k, v);
      }
      p.net->SetAuthValues(auth);
      p.walker.random = Random(static_cast<std::uint64_t>(100 + i));
      p.walker.position = Vec3(static_cast<float>(i) - 10.0f, 0.0f, 0.0f);
      p.net->ConnectUsingSettings(ConstData::Version);
      for (int f = 0; f < 120 && p.net->State() != NetState::ConnectedToMaster; ++f) step();
      if (i == 0) {
        RoomOptions ro;
        ro.maxPlayers = kPlayers;
        p.net->CreateRoom("bench", ro);
      } else {
        p.net->JoinRoom("bench");
      }
      for (int f = 0; f < 120 && !p.net->InRoom(); ++f) step();
      if (i == 0) p.net->LoadLevel("Arena");
      for (int f = 0; f < 120 && p.client->scene().Name() != "Arena"; ++f) step();
      p.character = p.net->Instantiate(gb::ConstData::PlayerResource, p.walker.position, p.walker.Rotation());
    }
    auto move = [&] {
      for (auto& p : players) {
        p.walker.Step(kDt);
        p.character->transform().SetPosition(p.walker.position);
        p.character->transform().SetRotation(p.walker.Rotation());
        p.character->GetComponent<TransformSync>()->SetSynchronizedValues(p.walker.velocity, p.walker.turn);
        auto* fields = p.character->GetComponent<ActorFields>();
        fields->rolling = p.walker.untilChange < 0.2f;  // a short roll before each turn
      }
    };
    for (int f = 0; f < 120; ++f) {
      move();
      step();
    }
    std::uint64_t bytesBefore = 0, packetsBefore = 0;
    for (auto& p : players) {
      bytesBefore += p.net->GetStats().bytesReceived;
      packetsBefore += p.net->GetStats().packetsReceived;
    }
    std::vector<float> errors;
    double jerk = 0.0;
    std::uint64_t jerkSamples = 0;
    // Per copy: its last two positions, for the change of its per-frame velocity.
    std::map<std::pair<int, int>, std::pair<Vec3, Vec3>> history;
    const int frames = static_cast<int>(kMeasureSeconds / kDt);
    for (int f = 0; f < frames; ++f) {
      move();
      step();
      for (int r = 0; r < kPlayers; ++r) {
        for (int o = 0; o < kPlayers; ++o) {
          if (r == o) continue;
          const std::uint32_t id = players[o].character->GetComponent<NetworkView>()->ViewId();
          NetworkView* copy = players[r].net->FindView(id);
          if (copy == nullptr) continue;
          const Vec3 seen = copy->transform().Position();
          errors.push_back(glm::length(seen - players[o].walker.position));
          auto [it, fresh] = history.try_emplace({r, o}, seen, seen);
          if (!fresh) {
            const Vec3 v0 = it->second.second - it->second.first;
            const Vec3 v1 = seen - it->second.second;
            if (f > 1) {
              jerk += glm::length(v1 - v0) / (kDt * kDt);
              ++jerkSamples;
            }
            it->second = {it->second.second, seen};
          }
        }
      }
    }
    std::uint64_t bytes = 0, packets = 0;
    for (auto& p : players) {
      bytes += p.net->GetStats().bytesReceived;
      packets += p.net->GetStats().packetsReceived;
    }
    std::sort(errors.begin(), errors.end());
    double sum = 0.0;
    for (float e : errors) sum += e;
    auto pct = [&](double q) {
      return errors.empty() ? 0.0 : errors[static_cast<std::size_t>(q * (errors.size() - 1))];
    };
    state.counters["down_bytes_per_client_s"] = static_cast<double>(bytes - bytesBefore) / kMeasureSeconds / kPlayers;
    state.counters["down_datagrams_per_client_s"] =
        static_cast<double>(packets - packetsBefore) / kMeasureSeconds / kPlayers;
    state.counters["error_mean_m"] = errors.empty() ? 0.0 : sum / static_cast<double>(errors.size());
    state.counters["error_p95_m"] = pct(0.95);
    state.counters["error_p99_m"] = pct(0.99);
    state.counters["copy_jerk_m_s2"] = jerkSamples == 0 ? 0.0 : jerk / static_cast<double>(jerkSamples);
    for (auto& p : players) p.net->Disconnect();
    for (int f = 0; f < 5; ++f) step();
    players.clear();
  }
  log::SetPrinting(true);
}
// The argument: the characters' transform sends a second (the game's is TransformSync's
// default, 10).
BENCHMARK(BM_FullRoomBandwidth)
    ->Arg(10)
    ->Arg(20)
    ->ArgNames({"transform_hz"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace gb
