#pragma once
// A small networked component for room tests: records the remote calls it runs and streams
// one int, so a test reads what each client saw.
#include <string>
#include <vector>

#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetObserver.h"
#include "platform/net/NetStream.h"
#include "platform/net/NetworkView.h"

namespace gb::test {

class NetProbe : public Component, public NetObserver, public NetInstantiateListener {
 public:
  struct Call {
    std::string name;
    int value;
    int sender;
    bool fromMaster = false;
  };
  std::vector<Call> calls;
  std::vector<int> streamed;  // what a reader read, in order
  int counter = 0;            // what the writer writes
  int instantiated = 0;
  int createdWith = -1;  // first element of the instantiation data seen in Awake
  NetworkView* view = nullptr;

  void Awake() override {
    view = gameObject().GetComponent<NetworkView>();
    if (!view->InstantiationData().empty()) createdWith = std::get<std::int32_t>(view->InstantiationData()[0]);
    view->RegisterRpc("RPCNote", this, &NetProbe::RPCNote);
    view->RegisterRpc("RPCVector", this, &NetProbe::RPCVector);
  }
  void RPCNote(int value) {
    calls.push_back({"RPCNote", value, view->net()->CurrentRpcSender(), view->CurrentRpcFromMaster()});
  }
  void RPCVector(float f, bool b, Vec3 v) {
    calls.push_back(
        {"RPCVector", static_cast<int>(f + (b ? 1000 : 0) + v.x + v.y + v.z), view->net()->CurrentRpcSender()});
  }
  void OnNetSerialize(NetStream& stream) override {
    if (stream.IsWriting()) {
      stream.SendNext(++counter);
    } else {
      streamed.push_back(stream.ReceiveNext<int>());
    }
  }
  void OnNetInstantiate(NetworkView&) override { ++instantiated; }

  int CountCalls(const std::string& name) const {
    int n = 0;
    for (const auto& c : calls) n += c.name == name ? 1 : 0;
    return n;
  }
};

// Registers the scenes "Lobby" and "Arena" (each with a room-owned controller on scene
// view 1 carrying a NetProbe) and the prefab "Probe" (a NetworkView and a NetProbe).
inline void RegisterProbeContent(Client& client) {
  for (const char* name : {"Lobby", "Arena"}) {
    client.scenes().Register(name, [](Scene& scene) {
      GameObject* go = scene.CreateObject("Controller");
      auto* view = go->AddComponent<NetworkView>();
      view->sceneViewId = 1;
      go->AddComponent<NetProbe>();
    });
  }
  client.resources().RegisterPrefab("Probe", [](GameObject& root) {
    root.AddComponent<NetworkView>();
    root.AddComponent<NetProbe>();
  });
}

}  // namespace gb::test
