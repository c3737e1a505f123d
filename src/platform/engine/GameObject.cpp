/*
 * Tracks whether an object is active, by its own flag and its parents', and turns each change into
 * component hooks run by the scene. Attach, SetActive and a change of parent all lead there, and
 * an open build holds back waking but not disabling.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"

namespace gb {

GameObject::GameObject(Scene& scene, std::string name, std::uint64_t id)
    : scene_(&scene), name_(std::move(name)), id_(id), transform_(*this) {}

GameObject::~GameObject() = default;

Client& GameObject::client() const { return scene_->client(); }

void GameObject::SetLayer(int layer) {
  if (layer == layer_) return;
  layer_ = layer;
  client().NoteObjectChange();
}

void GameObject::SetLayerRecursively(int layer) {
  SetLayer(layer);
  for (Transform* child : transform_.Children()) child->gameObject().SetLayerRecursively(layer);
}

void GameObject::Attach(std::unique_ptr<Component> component, std::uint8_t frame_hooks, std::size_t type_slot) {
  GB_ASSERT(!destroyed_, "component added to a destroyed object");
  Component* raw = component.get();
  raw->owner_ = this;
  raw->frameHooks_ = frame_hooks;
  raw->typeSlot_ = type_slot;
  components_.push_back(std::move(component));
  // Must come before the wake-up below: it hands out the update order under which the scene
  // enlists the component.
  scene_->RegisterComponent(raw);
  if (scene_->Building()) {
    scene_->pendingAwake_.push_back(raw);
  } else if (activeInHierarchy_) {
    scene_->AwakeAndEnable(raw);
  }
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive();
}

void GameObject::OnParentChanged() { RefreshActive(); }

void GameObject::RefreshActive() {
  Transform* parent = transform_.Parent();
  // For example, a child with activeSelf_ true under an inactive parent gets false here; once the
  // parent turns active, its recursion reaches the child and gives true.
  const bool now = activeSelf_ && (parent == nullptr || parent->gameObject().activeInHierarchy_);
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    if (!now) {
      ++activationEpoch_;
      for (auto& c : components_) scene_->DisableComponent(c.get());
    } else if (!scene_->Building()) {
      RunEnableHooks();
    }
  }
  // Children follow; copy, a hook may re-parent.
  const std::vector<Transform*> children = transform_.Children();
  for (Transform* child : children) child->gameObject().RefreshActive();
}

void GameObject::RunEnableHooks() {
  // Index loop: a hook may add components to this object.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    // An earlier hook may have deactivated the object; the remaining components then wait for the
    // next activation.
    if (!activeInHierarchy_) return;
    scene_->AwakeAndEnable(components_[i].get());
  }
}

}  // namespace gb
