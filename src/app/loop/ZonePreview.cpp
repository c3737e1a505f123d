#include "app/loop/ZonePreview.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/level/LevelGenerator.h"
#include "platform/level/LevelRoom.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace gb {
namespace {

void Switch(const std::vector<Transform*>& objects, bool on) {
  for (Transform* t : objects) {
    if (t != nullptr) t->gameObject().SetActive(on);
  }
}

}  // namespace

void ZonePreview::Start() {
  mesh_ = std::make_shared<Mesh>("DangerRing");
  if (auto* filter = gameObject().GetComponent<MeshFilter>()) filter->SetMesh(mesh_);
  if (level == nullptr) return;
  const LevelBounds& b = level->Bounds();
  transform().SetPosition(Vec3(b.center.x, 0.15f, b.center.z));
  radius_ = std::max(b.Extents().x, b.Extents().z) + speed * startDelay - speed * startTime;
  for (LevelRoom* room : level->Rooms()) {
    distances_.push_back(glm::length(room->transform().Position() - b.center));
    states_.push_back(State::Normal);
    Switch(room->dangers, false);
    Switch(room->dangerEffects, false);
  }
}

int ZonePreview::DangerRooms() const {
  return static_cast<int>(std::count(states_.begin(), states_.end(), State::Danger));
}

void ZonePreview::SetRoom(std::size_t index, State state, bool warning_on) {
  LevelRoom* room = level->Rooms()[index];
  if (state == State::Danger && states_[index] != State::Danger) Switch(room->dangerEffects, true);
  states_[index] = state;
  Switch(room->dangers, warning_on);
}

void ZonePreview::Update() {
  radius_ -= speed * client().time().DeltaTime();
  const bool blink_on = static_cast<long long>(std::floor(client().time().GameTime() * 2.0)) % 2 == 1;
  for (std::size_t i = 0; level != nullptr && i < states_.size(); ++i) {
    if (states_[i] == State::Danger) continue;
    if (radius_ <= distances_[i]) {
      SetRoom(i, State::Danger, true);
    } else if (distances_[i] >= radius_ - tipDistance) {
      SetRoom(i, State::Warned, blink_on);
    }
  }
  auto* renderer = gameObject().GetComponent<MeshRenderer>();
  if (renderer != nullptr) renderer->SetEnabled(radius_ > 0.0f);
  if (radius_ > 0.0f) RebuildRing();
}

void ZonePreview::RebuildRing() {
  // Four segments more per unit of radius keep the ring round at every size.
  const int segments = 4 * static_cast<int>(std::floor(radius_)) + 4;
  std::vector<Vec3> vertices;
  std::vector<Vec2> uvs;
  std::vector<std::uint32_t> triangles;
  for (int i = 0; i < segments; ++i) {
    const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
    vertices.emplace_back(std::cos(a) * radius_, 0.0f, std::sin(a) * radius_);
    vertices.emplace_back(std::cos(a) * (radius_ + width), 0.0f, std::sin(a) * (radius_ + width));
    uvs.emplace_back(static_cast<float>(i), 0.0f);
    uvs.emplace_back(static_cast<float>(i), 1.0f);
    const auto v = static_cast<std::uint32_t>(2 * i);
    const auto n = static_cast<std::uint32_t>(2 * segments);
    triangles.insert(triangles.end(), {v, (v + 2) % n, v + 1, v + 1, (v + 2) % n, (v + 3) % n});
  }
  mesh_->SetVertices(std::move(vertices));
  mesh_->SetTriangles(std::move(triangles));
  mesh_->SetUVs(std::move(uvs));
}

}  // namespace gb
