/*
 * Ties a game object to its NetClient: outgoing calls leave through net_, and calls to be run here
 * come in through RunRpc, which hands them to the handlers registered under their name. While net_
 * is null, calls run on the spot and ownership is simply assigned. Awake finds the client and
 * registers the view; OnDestroy and the destructor both unregister it. The sender, master flag and
 * relay time of the running call sit in members that handlers read, so they describe a call only
 * while RunRpc is on the stack.
 */
#include "platform/net/NetworkView.h"

#include "common/Printable.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetObserver.h"
#include "platform/net/NetStream.h"
#include "platform/net/RemoteCallRefusals.h"

namespace gb {

int NetworkView::ControllerNumber() const {
  if (owner_ != 0) return owner_;
  if (net_ != nullptr && net_->InRoom() && net_->CurrentRoom() != nullptr) return net_->CurrentRoom()->MasterClientId();
  return 0;
}

bool NetworkView::IsMine() const { return net_ == nullptr || net_->CanControl(*this); }

void NetworkView::RpcWithValues(const std::string& name, RpcTarget target, NetValues args) {
  if (net_ == nullptr) {
    // With no client there is nobody else to reach: the two Others targets drop the call, and
    // other targets run it here as sender 0 and from the master.
    if (target != RpcTarget::Others && target != RpcTarget::OthersBuffered) {
      RunRpc(RpcCall{name, std::move(args), 0, true});
    }
    return;
  }
  net_->SendRpc(*this, name, target, std::move(args));
}

void NetworkView::AddRpcHandler(const std::string& name, Component* owner,
                                std::function<void(const RpcCall&)> handler) {
  // Entries are added, never replaced, so two handlers under one name both run, in the order they
  // were registered.
  handlers_.push_back(Handler{name, Ref<Component>(owner), std::move(handler)});
}

bool NetworkView::HasRpc(const std::string& name) const {
  for (const auto& h : handlers_) {
    if (h.name == name && h.owner) return true;
  }
  return false;
}

bool NetworkView::CallFromOwner() const {
  if (net_ == nullptr || !net_->InRoom() || !IsNetworked()) return true;
  // 0: no remote call runs, this client's own code calls the receiver directly.
  const int sender = net_->CurrentRpcSender();
  // With owner_ 3, senders 3 and 0 pass and 5 does not. While the room owns the object (owner_ 0),
  // no numbered player passes.
  return sender == 0 || sender == owner_;
}

void NetworkView::RunRpc(const RpcCall& call) {
  bool found = false;
  // Restored after: a handler may run another call on this view.
  const int previous_sender = currentSender_;
  const bool previous_from_master = currentFromMaster_;
  const double previous_relay_time = currentRelayTime_;
  currentSender_ = call.sender;
  currentFromMaster_ = call.fromMaster;
  currentRelayTime_ = call.relayTime;
  // By index: a handler may register another one.
  for (std::size_t i = 0; i < handlers_.size(); ++i) {
    if (handlers_[i].name != call.name || !handlers_[i].owner) continue;
    found = true;
    // Runs a copy: if the handler registers another one, handlers_ may reallocate and destroy the
    // function object while it is still executing.
    auto fn = handlers_[i].fn;
    fn(call);
  }
  currentSender_ = previous_sender;
  currentFromMaster_ = previous_from_master;
  currentRelayTime_ = previous_relay_time;
  // Handlers whose owner is gone do not count as receivers. One that refuses the arguments does,
  // so a refused call is not also reported here.
  if (!found) {
    WarnAboutCall(call, fmt::format("Remote call {} from player {} has no receiver on {} (view {})",
                                    Printable(call.name), call.sender, gameObject().Name(), viewId_));
  }
}

void NetworkView::WarnAboutCall(const RpcCall& call, std::string_view line) const {
  if (net_ != nullptr) {
    net_->WarnAboutPeer(call.sender, line);
  } else {
    log::Warning("{}", line);
  }
}

void NetworkView::RefuseCall(const RpcCall& call, const std::string& why) {
  RemoteCallRefusals::Of(client()).CountRefused(call.name, why);
  WarnAboutCall(call, fmt::format("Remote call {} from player {} on {} (view {}) refused: {}", Printable(call.name),
                                  call.sender, gameObject().Name(), viewId_, why));
}

// The bad arguments came from this client's own code, so the line goes straight to the log and not
// against a peer.
void NetworkView::NotSent(std::string_view call, const std::string& why) {
  RemoteCallRefusals::Of(client()).CountNotSent(call, why);
  log::Warning("Remote call {} on {} (view {}) not sent: {}", call, gameObject().Name(), viewId_, why);
}

bool NetworkView::TransferOwnership(int new_owner) {
  if (net_ == nullptr) {
    owner_ = new_owner;
    return true;
  }
  return net_->TransferOwnership(*this, new_owner);
}

bool NetworkView::RequestOwnership() {
  if (net_ == nullptr) return true;
  return net_->TransferOwnership(*this, net_->LocalNumber());
}

// net_ stays set after OnDestroy, so a view can be unregistered twice; UnregisterView has to
// accept one that is already gone.
NetworkView::~NetworkView() {
  if (net_ != nullptr) net_->UnregisterView(*this);
}

void NetworkView::Awake() {
  if (net_ == nullptr) net_ = &client().Get<NetClient>();
  net_->RegisterView(*this);
}

void NetworkView::OnDestroy() {
  if (net_ != nullptr) net_->UnregisterView(*this);
}

// The observers are looked up once, on first use; later changes to `observed` or to the object's
// components are not picked up. The cached Refs are checked again on every call, so destroyed
// components drop out.
std::vector<NetObserver*> NetworkView::Observers() {
  if (!observersResolved_) {
    observersResolved_ = true;
    observerRefs_.clear();
    if (!observed.empty()) {
      for (Component* c : observed) {
        if (dynamic_cast<NetObserver*>(c) != nullptr) observerRefs_.emplace_back(c);
      }
    } else {
      for (const auto& c : gameObject().Components()) {
        if (dynamic_cast<NetObserver*>(c.get()) != nullptr) observerRefs_.emplace_back(c.get());
      }
    }
  }
  std::vector<NetObserver*> out;
  for (const auto& ref : observerRefs_) {
    if (Component* c = ref.get(); c != nullptr && !c->IsDestroyed()) out.push_back(dynamic_cast<NetObserver*>(c));
  }
  return out;
}

bool NetworkView::HasObservers() { return !Observers().empty(); }

float NetworkView::SendRate() {
  if (sendRate > 0.0f) return sendRate;
  float rate = 0.0f;
  for (NetObserver* observer : Observers()) {
    const float wanted = observer->PreferredSendRate();
    // The lowest positive wish wins and 0 means no wish: 0, 20 and 10 give 10.
    if (wanted > 0.0f && (rate == 0.0f || wanted < rate)) rate = wanted;
  }
  return rate;
}

void NetworkView::Serialize(NetStream& stream) {
  for (NetObserver* observer : Observers()) {
    observer->OnNetSerialize(stream);
    // Nothing written here separates one observer's data from the next, so both ends need the same
    // observers in the same order, and after a failure the rest cannot be read in step.
    if (stream.Failed()) return;
  }
}

}  // namespace gb
