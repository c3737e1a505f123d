/*
 * Owns a scene's objects and drives their components through the frame. A component gets an update
 * order when registered, sits in the per-frame lists only while live, and leaves them when
 * disabled. Destroy just marks and queues; the hooks and the freeing wait for EndFrame. The flags
 * awoken_, live_, started_ and destroyed_ decide which hook may run, and they are set before the
 * hook they guard, so that a hook calling back into the scene does not run it twice.
 */
#include "platform/engine/Scene.h"

#include <algorithm>
#include <atomic>

#include "platform/engine/Client.h"

namespace gb {
namespace {
// Shared by all scenes of the process, which keeps ids unique across clients as well.
std::atomic<std::uint64_t> g_nextObjectId{1};
// A slow frame runs at most this many physics steps; the rest of the time is dropped so
// that one hitch cannot snowball into ever longer frames.
constexpr int kMaxFixedStepsPerFrame = 8;
}  // namespace

Scene::Scene(Client& client, std::string name) : client_(&client), name_(std::move(name)), services_(*this) {}

Scene::~Scene() { TearDown(); }

void Scene::TearDown() {
  // Every object's OnDisable/OnDestroy while the services still exist, then the objects,
  // then the services.
  for (GameObject* root : Roots()) {
    MarkDestroyed(root);
    RunDestroyHooks(root);
  }
  // The index and the lists hold raw component pointers, so they are emptied before the objects
  // are freed.
  index_.Clear();
  starting_.Clear();
  updating_.Clear();
  lateUpdating_.Clear();
  pendingDestroy_.clear();
  pendingComponentDestroy_.clear();
  pendingAwake_.clear();
  // All links are cut before the first object goes, so no transform is left pointing at a freed
  // one.
  for (auto& o : objects_) {
    o->transform_.parent_ = nullptr;
    o->transform_.children_.clear();
  }
  objects_.clear();
  services_.Clear();
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name), g_nextObjectId++));
  GameObject* object = objects_.back().get();
  if (parent != nullptr) {
    GB_ASSERT(&parent->gameObject().scene() == this, "parent belongs to another scene");
    object->transform_.SetParent(parent, false);
  }
  return object;
}

Scene::BuildScope::BuildScope(Scene& scene) : scene_(scene) { ++scene_.buildDepth_; }

Scene::BuildScope::~BuildScope() {
  // Nested scopes only count down: at depth 2 the inner end leaves 1 and returns, and the outer
  // end reaches 0 and wakes the components. A scope opened by an Awake below also ends at 0; it
  // walks the whole list, the entries still waiting here included, and clears it, which ends this
  // loop.
  if (--scene_.buildDepth_ > 0) return;
  // Awake may open scopes and add components itself; take the list as it grows.
  for (std::size_t i = 0; i < scene_.pendingAwake_.size(); ++i) {
    Component* c = scene_.pendingAwake_[i];
    if (!c->destroyed_ && c->gameObject().ActiveInHierarchy()) scene_.AwakeAndEnable(c);
  }
  scene_.pendingAwake_.clear();
}

void Scene::RegisterComponent(Component* component) {
  // The counter only grows, which meets the index's demand that a new order lie above those
  // already in its group.
  component->updateOrder_ = nextUpdateOrder_++;
  index_.Add(component->typeSlot_, component->updateOrder_, component);
}

void Scene::Unregister(Component* component) {
  index_.Remove(component->typeSlot_, component->updateOrder_, component);
}

void Scene::Enlist(Component* c) {
  const std::uint8_t hooks = c->frameHooks_;
  if (hooks == 0) return;
  // Applies even to a class without its own Start: one with only Update (hooks 2) enters both
  // starting_ and updating_, because the start pass is what sets started_ and Update is skipped
  // until then.
  if (!c->started_) starting_.Add(c->updateOrder_, c);
  if ((hooks & Component::kUpdateHook) != 0) updating_.Add(c->updateOrder_, c);
  if ((hooks & Component::kLateUpdateHook) != 0) lateUpdating_.Add(c->updateOrder_, c);
}

void Scene::Delist(Component* c) {
  const std::uint8_t hooks = c->frameHooks_;
  if (hooks == 0) return;
  if (!c->started_) starting_.Remove(c->updateOrder_, c);
  if ((hooks & Component::kUpdateHook) != 0) updating_.Remove(c->updateOrder_, c);
  if ((hooks & Component::kLateUpdateHook) != 0) lateUpdating_.Remove(c->updateOrder_, c);
}

void Scene::AwakeAndEnable(Component* c) {
  if (c->destroyed_) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
  }
  // Everything is tested again because Awake may have disabled, destroyed or deactivated the
  // component.
  if (c->enabled_ && !c->live_ && !c->destroyed_ && c->gameObject().ActiveInHierarchy()) {
    // Live and enlisted before the hook, so an OnEnable that disables its own component gets the
    // matching OnDisable and leaves the lists.
    c->live_ = true;
    Enlist(c);
    c->OnEnable();
  }
}

void Scene::DisableComponent(Component* c) {
  // Callers need not check first: a component that was not enabled, or is already disabled, gets
  // no second OnDisable.
  if (!c->live_) return;
  c->live_ = false;
  Delist(c);
  c->OnDisable();
}

void Scene::Destroy(GameObject* object) {
  if (object == nullptr || object->destroyed_) return;
  GB_ASSERT(&object->scene() == this, "object destroyed through another scene");
  MarkDestroyed(object);
  // Only the top object is queued; its children are marked with it and reached through it when the
  // hooks run.
  pendingDestroy_.push_back(object);
}

void Scene::Destroy(Component* component) {
  if (component == nullptr || component->destroyed_) return;
  component->destroyed_ = true;
  client_->NoteObjectChange();
  pendingComponentDestroy_.push_back(component);
}

void Scene::MarkDestroyed(GameObject* object) {
  object->destroyed_ = true;
  client_->NoteObjectChange();
  // live_ stays as it is: the passes skip the component from now on, but OnDisable is still owed
  // and runs later.
  for (auto& c : object->components_) c->destroyed_ = true;
  for (Transform* child : object->transform_.Children()) MarkDestroyed(&child->gameObject());
}

void Scene::RunDestroyHooks(GameObject* object) {
  sequencer_.StopAll(*object);
  for (auto& c : object->components_) {
    DisableComponent(c.get());
    if (c->awoken_) {
      c->awoken_ = false;  // OnDestroy runs once
      c->OnDestroy();
    }
    Unregister(c.get());
  }
  const std::vector<Transform*> children = object->transform_.Children();
  for (Transform* child : children) RunDestroyHooks(&child->gameObject());
}

std::vector<GameObject*> Scene::Roots() const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_) {
    if (o->transform_.Parent() == nullptr) out.push_back(o.get());
  }
  return out;
}

// A root wins over a nested object of the same name, even one created earlier. Inactive objects
// are found too, destroyed ones are not.
GameObject* Scene::FindObject(std::string_view name) const {
  for (const auto& o : objects_) {
    if (!o->destroyed_ && o->transform_.Parent() == nullptr && o->Name() == name) return o.get();
  }
  for (const auto& o : objects_) {
    if (!o->destroyed_ && o->Name() == name) return o.get();
  }
  return nullptr;
}

SequenceHandle Scene::StartSequence(GameObject& owner, float first_wait, Sequencer::Step step) {
  return sequencer_.Start(owner, first_wait, std::move(step), client_->time().GameTime(), client_->time().FrameCount());
}

void Scene::AddSystem(SceneSystem* system) { systems_.push_back(system); }

void Scene::RemoveSystem(SceneSystem* system) { std::erase(systems_, system); }

void Scene::FixedSteps(float delta_time) {
  const float step = client_->time().FixedDeltaTime();
  // Time short of a step carries over. With a 0.02 s step, a 0.05 s frame runs two steps and
  // leaves 0.01; a second such frame makes 0.06 and runs three.
  fixedAccumulator_ += delta_time;
  int steps = 0;
  // The slack keeps 0.02 s frames at exactly one step each despite float rounding.
  while (fixedAccumulator_ >= step - 1e-6f) {
    fixedAccumulator_ -= step;
    // Eight steps run; a ninth due in the same frame is not run and clears the whole backlog.
    if (++steps > kMaxFixedStepsPerFrame) {
      fixedAccumulator_ = 0.0f;
      break;
    }
    // Index loop: a step may add systems (they join from the next step).
    const std::size_t count = systems_.size();
    // The second bound covers a step that removes systems and shortens the list.
    for (std::size_t i = 0; i < count && i < systems_.size(); ++i) systems_[i]->FixedStep(step);
  }
}

void Scene::RunUpdate() {
  // Both passes stop at the components that were in the scene when the frame's updates
  // began.
  const std::uint64_t limit = nextUpdateOrder_;
  starting_.VisitBelow(limit, [this](Component* c) {
    if (c->destroyed_ || !c->live_ || c->started_) return;
    // Must happen while started_ is still false: Delist looks in starting_ only for unstarted
    // components, so a Start that disables its own component would otherwise leave it listed.
    starting_.Remove(c->updateOrder_, c);
    c->started_ = true;
    if ((c->frameHooks_ & Component::kStartHook) != 0) c->Start();
  });
  updating_.VisitBelow(limit, [](Component* c) {
    // A component first enabled during this pass has not started yet, so its Update waits for a
    // later frame.
    if (c->destroyed_ || !c->live_ || !c->started_) return;
    c->Update();
  });
}

void Scene::RunSequences() { sequencer_.Resume(client_->time().GameTime(), client_->time().FrameCount()); }

void Scene::RunLateUpdate() {
  // The limit is read anew here, so components added during the updates fall below it; started_
  // keeps them out until their Start has run.
  lateUpdating_.VisitBelow(nextUpdateOrder_, [](Component* c) {
    if (c->destroyed_ || !c->live_ || !c->started_) return;
    c->LateUpdate();
  });
}

void Scene::EndFrame() {
  // Hooks may destroy more; loop until nothing is pending.
  while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
    std::vector<Component*> comps;
    comps.swap(pendingComponentDestroy_);
    for (Component* c : comps) {
      if (c->owner_->destroyed_) continue;  // goes with its object
      DisableComponent(c);
      if (c->awoken_) {
        c->awoken_ = false;
        c->OnDestroy();
      }
      Unregister(c);
    }
    std::vector<GameObject*> roots;
    roots.swap(pendingDestroy_);
    // All hooks of the batch run before any object is freed, so an OnDestroy can still reach
    // another object of the same batch.
    for (GameObject* o : roots) RunDestroyHooks(o);
    for (GameObject* o : roots) {
      // Only a surviving parent needs its child list corrected; a destroyed one is freed as well.
      if (Transform* p = o->transform_.Parent(); p != nullptr && !p->gameObject().destroyed_) {
        p->DetachChild(&o->transform_);
      }
    }
    for (auto& o : objects_) {
      if (!o->destroyed_) {
        std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
      }
    }
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
  }
}

void Scene::MoveRootTo(GameObject* root, Scene& target) {
  if (root == nullptr || &target == this) return;
  root->transform_.SetParent(nullptr, true);
  std::vector<GameObject*> subtree{root};
  // The list grows while it is walked, so each child is added and then searched for its own
  // children.
  for (std::size_t i = 0; i < subtree.size(); ++i) {
    for (Transform* child : subtree[i]->transform_.Children()) subtree.push_back(&child->gameObject());
  }
  for (GameObject* o : subtree) {
    auto it = std::find_if(objects_.begin(), objects_.end(),
                           [o](const std::unique_ptr<GameObject>& p) { return p.get() == o; });
    if (it == objects_.end()) continue;
    target.objects_.push_back(std::move(*it));
    objects_.erase(it);
    o->scene_ = &target;
    for (auto& c : o->components_) {
      Component* raw = c.get();
      // Leaving this scene's index and lists must come first: they are searched by the update
      // order, which registering with the target overwrites. No hooks run, since the flags travel
      // with the component, and it now comes after those the target already had.
      Unregister(raw);
      if (raw->live_) Delist(raw);
      target.RegisterComponent(raw);
      if (raw->live_) target.Enlist(raw);
    }
  }
}

}  // namespace gb
