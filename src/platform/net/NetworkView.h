#pragma once
// NetworkView: the networked identity of an object. Every copy of a networked object, on
// every client of the room, has one with the same view id. It knows the object's owner
// (a player number, or 0 for the room), its creator and instantiation data, sends and
// receives the object's remote calls, and carries the state stream of its observed
// components (NetObserver).
//
// - Networked creation sets the id, owner and data before the object's Awake.
// - A scene builder gives an object placed in a scene a fixed id by setting sceneViewId
//   (1 .. kMaxSceneViewId) before the build ends: the same id on every client, owned by
//   the room, controlled by the current master.
// - A view with neither is local to this client (nothing is sent for it).
//
// Remote calls are declared once (RemoteCall: name, argument types and ranges), bound to
// their receiver through the declaration, usually in Awake:
//   using Ping = RemoteCall<"RPCPing", rpc::Int<0, 1000>>;
//   netView->Register<Ping>(this, &Probe::RPCPing);
// and sent through it:
//   netView->Send<Ping>(RpcTarget::All, 42);
// A receiver or arguments of another signature do not compile; a call that arrives with an
// argument out of its declared range is refused and counted (RemoteCallRefusals).
// The untyped RPC / RegisterRpc by name remain for the room service's own probes and its
// tests; a call whose arguments do not match the handler's types is logged and skipped.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "common/Log.h"
#include "common/Printable.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/net/NetTypes.h"
#include "platform/net/RemoteCall.h"
#include "platform/net/wire/Messages.h"

namespace gb {

class NetClient;
class NetObserver;
class NetStream;

inline constexpr std::uint32_t kMaxSceneViewId = wire::kMaxSceneViewId;

// One remote call as its receiver sees it.
struct RpcCall {
  std::string name;
  NetValues args;
  int sender = 0;
  // The sender was the room's master when the server relayed the call (or, for a call this
  // client runs itself, is master now). Set by the server, so it holds for replayed calls.
  bool fromMaster = false;
  // Seconds on the server's clock when it relayed the call; negative for a call this client
  // runs itself without the server (the sender's own copy of an "all" call, or outside a room).
  double relayTime = -1.0;
};

class NetworkView : public Component {
 public:
  // Configuration (scene builders and prefabs).
  std::uint32_t sceneViewId = 0;
  // Components whose state travels in this view's stream, in this order. Empty: every
  // component of the object that is a NetObserver, in component order.
  std::vector<Component*> observed;
  // Stream writes a second for this object (0: the lowest its observers ask for, else the
  // client's send rate).
  float sendRate = 0.0f;

  std::uint32_t ViewId() const { return viewId_; }
  // 0: the room.
  int OwnerNumber() const { return owner_; }
  int CreatorNumber() const { return creator_; }
  // The player that controls the object now: the owner, or the master for room objects.
  int ControllerNumber() const;
  // This client controls the object (always, outside a room).
  bool IsMine() const;
  bool IsSceneView() const { return wire::IsSceneViewId(viewId_); }
  bool IsRoomObject() const { return roomObject_; }
  bool IsNetworked() const { return viewId_ != 0; }
  const NetValues& InstantiationData() const { return data_; }
  const std::string& PrefabName() const { return prefab_; }
  int Group() const { return group_; }

  // Sends a declared call. Arguments out of their range are not sent (every receiver would
  // refuse them): logged and counted as RemoteCallRefusals::NotSent.
  template <class Call, class... A>
  requires CallTakes<Call, A...>
  void Send(RpcTarget target, const A&... args) {
    std::string error;
    std::optional<NetValues> values = Call::Encode(error, args...);
    if (!values) {
      NotSent(Call::kName, error);
      return;
    }
    RpcWithValues(std::string(Call::kName), target, std::move(*values));
  }
  // Binds a declared call to `method` of `component`, which must take exactly the declared
  // argument types (by value or const reference).
  template <class Call, class C, class... P>
  requires CallTakes<Call, P...>
  void Register(C* component, void (C::*method)(P...)) {
    Ref<C> target(component);
    AddRpcHandler(std::string(Call::kName), component, [this, target, method](const RpcCall& call) {
      C* self = target.get();
      if (self == nullptr) return;
      std::string error;
      std::optional<typename Call::Values> values = Call::Decode(call.args, error);
      if (!values) {
        RefuseCall(call, error);
        return;
      }
      std::apply([self, method](auto&... v) { (self->*method)(v...); }, *values);
    });
  }
  // Binds a declared call to a handler that takes the raw call (tests that watch a call go
  // by); the arguments are checked against the declaration first, as for a receiver.
  template <class Call>
  void Register(Component* owner, std::function<void(const RpcCall&)> handler) {
    AddRpcHandler(std::string(Call::kName), owner, [this, handler = std::move(handler)](const RpcCall& call) {
      std::string error;
      if (!Call::Decode(call.args, error)) {
        RefuseCall(call, error);
        return;
      }
      handler(call);
    });
  }

  template <class... A>
  void RPC(const std::string& name, RpcTarget target, const A&... args) {
    RpcWithValues(name, target, NetValues{ToNetValue(args)...});
  }
  void RpcWithValues(const std::string& name, RpcTarget target, NetValues args);

  template <class C, class... A>
  void RegisterRpc(const std::string& name, C* component, void (C::*method)(A...)) {
    Ref<C> target(component);
    // The handler lives in this view, so it may keep `this`.
    AddRpcHandler(name, component, [this, target, method](const RpcCall& call) {
      C* self = target.get();
      if (self == nullptr) return;
      InvokeTyped<C, A...>(self, method, call, std::index_sequence_for<A...>{});
    });
  }
  // A handler that takes the raw call (any arguments).
  void RegisterRpc(const std::string& name, Component* owner, std::function<void(const RpcCall&)> handler) {
    AddRpcHandler(name, owner, std::move(handler));
  }
  bool HasRpc(const std::string& name) const;
  // Whether the remote call being run now was sent by this object's owner (always true
  // outside a room, where every call is this client's own, and for a receiver that this
  // client's own code calls directly, outside any remote call). Receivers of calls that only
  // the owner may make check it: the sender's number is stamped by the server.
  bool CallFromOwner() const;
  // The player number that sent the remote call being run on this view (0 outside one,
  // or for a call made on this client outside a room), so a receiver can check a
  // sender-named field against who really sent it.
  int CurrentRpcSender() const { return currentSender_; }
  // Whether the remote call being run now comes from the room's master (see RpcCall):
  // receivers of the master's announcements check it. True outside a remote call and for
  // a call made on this client outside a room, which are the client's own.
  bool CurrentRpcFromMaster() const { return currentFromMaster_; }
  // The server's relay time of the remote call being run now (RpcCall::relayTime).
  double CurrentRpcRelayTime() const { return currentRelayTime_; }

  // Gives the object to another player (or 0: the room). The controller may give it to
  // anyone; any client may take a room object for itself, also a created room object
  // (one any client may run) that another player holds now. False when refused here. Every
  // client, the sender included, then takes the owner in the server's order.
  bool TransferOwnership(int new_owner);
  // Takes the object for this client.
  bool RequestOwnership();

  // --- engine and service hooks
  ~NetworkView() override;
  void Awake() override;
  void OnDestroy() override;
  // Runs a call that arrived (or that this client runs itself).
  void RunRpc(const RpcCall& call);
  // Writes or reads the observed components' fields.
  void Serialize(NetStream& stream);
  bool HasObservers();
  // The rate this view's stream is written at; 0 for the client's.
  float SendRate();
  NetClient* net() const { return net_; }

 private:
  friend class NetViews;

  template <class C, class... A, std::size_t... I>
  void InvokeTyped(C* self, void (C::*method)(A...), const RpcCall& call, std::index_sequence<I...>) {
    if (call.args.size() != sizeof...(A)) {
      WarnAboutCall(call, fmt::format("Remote call {} from player {} takes {} arguments, got {}", Printable(call.name),
                                      call.sender, sizeof...(A), call.args.size()));
      return;
    }
    std::tuple<std::optional<std::decay_t<A>>...> values{FromNetValue<std::decay_t<A>>(call.args[I])...};
    if (!(std::get<I>(values).has_value() && ...)) {
      WarnAboutCall(call, fmt::format("Remote call {} from player {}: argument types do not match",
                                      Printable(call.name), call.sender));
      return;
    }
    (self->*method)(*std::get<I>(values)...);
  }
  // A call this view could not run, logged against its sender (throttled per sender).
  void WarnAboutCall(const RpcCall& call, std::string_view line) const;
  // A declared call whose arguments broke the declaration: dropped, counted, logged.
  void RefuseCall(const RpcCall& call, const std::string& why);
  void NotSent(std::string_view call, const std::string& why);
  void AddRpcHandler(const std::string& name, Component* owner, std::function<void(const RpcCall&)> handler);
  std::vector<NetObserver*> Observers();

  struct Handler {
    std::string name;
    Ref<Component> owner;
    std::function<void(const RpcCall&)> fn;
  };
  std::vector<Handler> handlers_;
  int currentSender_ = 0;
  bool currentFromMaster_ = true;
  double currentRelayTime_ = -1.0;
  NetClient* net_ = nullptr;
  std::uint32_t viewId_ = 0;
  int owner_ = 0;
  int creator_ = 0;
  bool roomObject_ = false;
  int group_ = 0;
  std::string prefab_;
  NetValues data_;
  bool observersResolved_ = false;
  std::vector<Ref<Component>> observerRefs_;
};

}  // namespace gb
