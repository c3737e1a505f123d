#pragma once
// Interfaces a component implements to take part in its networked object.
namespace gb {

class NetStream;
class NetworkView;

// Takes part in the object's state stream: the controller's copy writes its fields each
// time the object is synchronised (the send rate), every other copy reads them in the
// same order. Called on the main thread, from the client's frame.
class NetObserver {
 public:
  virtual ~NetObserver() = default;
  virtual void OnNetSerialize(NetStream& stream) = 0;
  // Sends a second this observer's state needs (0: the client's send rate). A view is
  // written at the lowest rate its observers ask for.
  virtual float PreferredSendRate() const { return 0.0f; }
};

// The networked-creation hook: runs once the created object is built and awake, at once
// on the creating client (inside Instantiate) and later, when the creation arrives, on
// every other client.
class NetInstantiateListener {
 public:
  virtual ~NetInstantiateListener() = default;
  virtual void OnNetInstantiate(NetworkView& view) = 0;
};

}  // namespace gb
