/*
 * Builds a navigation mesh from boxes with Recast and answers path and position queries on it with
 * Detour. AddBox collects the geometry; Build checks the settings, takes the navigation data from
 * the process-wide NavDataMemo or makes it with MakeNavData, and wraps a copy of it in a
 * DetourData. The queries read that object, raising points with In on the way in and lowering
 * results with Out on the way back. Build drops the old mesh first, so after a failure there is
 * none, and each query then gives its fallback.
 */
#include "platform/nav/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourStatus.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/engine/Scene.h"

namespace gb {
namespace {

// MakeNavData puts this flag on walkable polygons and Build makes the query filter ask for it;
// Detour passes over polygons without it.
constexpr unsigned short kWalkFlag = 1;
// Also sizes the arrays that FindPath keeps on the stack. A route through more polygons is cut off
// and comes out as partial.
constexpr int kMaxPathPolys = 1024;
// The nodes one search may use. When they run out, Detour returns the best route so far, which
// FindPath reports as partial.
constexpr int kMaxNodes = 4096;

// Takes the library's own free function as a template argument, so that Recast and Detour objects
// are released correctly on every early return.
template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, Deleter<rcHeightfield, rcFreeHeightField>>;
using Compact = std::unique_ptr<rcCompactHeightfield, Deleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using Contours = std::unique_ptr<rcContourSet, Deleter<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, Deleter<rcPolyMesh, rcFreePolyMesh>>;
using PolyDetail = std::unique_ptr<rcPolyMeshDetail, Deleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

}  // namespace

// The query keeps a plain pointer to the mesh. It is declared after the mesh and so destroyed
// before it; keep that order.
struct DetourData {
  std::unique_ptr<dtNavMesh, Deleter<dtNavMesh, dtFreeNavMesh>> mesh;
  std::unique_ptr<dtNavMeshQuery, Deleter<dtNavMeshQuery, dtFreeNavMeshQuery>> query;
  dtQueryFilter filter;
  // Half-sizes of the box in which the nearest polygon is searched; Build enlarges them for large
  // agents.
  float extents[3] = {2.0f, 4.0f, 2.0f};
  // Recast makes every span at least one cell tall, so the mesh floats one cell height
  // above the floors it was built on: points go in raised and come out lowered by this.
  float lift = 0.0f;
  Vec3 In(const Vec3& p) const { return {p.x, p.y + lift, p.z}; }
  Vec3 Out(const float* p) const { return {p[0], p[1] - lift, p[2]}; }
};

// Adds eight corners and twelve triangles, with one walkable flag a triangle. A box without a
// walkable top is also noted as an obstacle, by its world-aligned bounds, so a turned one blocks
// more than its own footprint: a 2 by 2 box turned by 45 degrees blocks about 2.83 by 2.83.
void NavMeshBuildInput::AddBox(const Vec3& centre, const Quat& rotation, const Vec3& size, bool walkable_top) {
  const Vec3 h = size * 0.5f;
  // Indices are offset by the corners already there, so boxes can be added one after another.
  const int base = static_cast<int>(vertices.size());
  // Corners: bit 0 = +x, bit 1 = +y, bit 2 = +z.
  for (int i = 0; i < 8; ++i) {
    // Corner 5 is binary 101: +x, -y, +z.
    const Vec3 local((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    vertices.push_back(centre + rotation * local);
  }
  // Faces as quads of corner bits; the top (+y) first.
  static constexpr int kFaces[6][4] = {{2, 6, 7, 3}, {0, 1, 5, 4}, {0, 4, 6, 2},
                                       {1, 3, 7, 5}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  for (int f = 0; f < 6; ++f) {
    const int* q = kFaces[f];
    // Each quad becomes two triangles that share its first and third corner: 2, 6, 7, 3 gives 2,
    // 6, 7 and 2, 7, 3.
    triangles.insert(triangles.end(), {base + q[0], base + q[1], base + q[2], base + q[0], base + q[2], base + q[3]});
    // Pushed twice because a face has two triangles. The flag follows the box's own top, whatever
    // its rotation.
    walkable.push_back(walkable_top && f == 0);
    walkable.push_back(walkable_top && f == 0);
  }
  if (!walkable_top) {
    Vec3 lo = vertices[static_cast<std::size_t>(base)];
    Vec3 hi = lo;
    for (int i = 1; i < 8; ++i) {
      lo = glm::min(lo, vertices[static_cast<std::size_t>(base) + static_cast<std::size_t>(i)]);
      hi = glm::max(hi, vertices[static_cast<std::size_t>(base) + static_cast<std::size_t>(i)]);
    }
    obstacles.push_back({lo, hi});
  }
}

// Zero for fewer than two corners. Corners (0, 0, 0), (3, 0, 0) and (3, 0, 4) give 3 + 4 = 7.
float NavPath::Length() const {
  float sum = 0.0f;
  for (std::size_t i = 1; i < corners.size(); ++i) sum += glm::distance(corners[i - 1], corners[i]);
  return sum;
}

namespace {

// Recast's whole build, from the level's geometry to Detour's navigation data; null on
// success, else what failed.
const char* MakeNavData(const NavMeshBuildInput& input, const NavMeshBuildSettings& s,
                        std::vector<unsigned char>& out) {
  // The input must hold vertices, since the first one is read below without a check. Triangles are
  // index triples.
  const int nverts = static_cast<int>(input.vertices.size());
  const int ntris = static_cast<int>(input.triangles.size() / 3);
  const float* verts = &input.vertices[0].x;  // glm::vec3 is three packed floats

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Recast wants these in whole cells. Height and radius round up and climb rounds down, so
  // rounding never favours the agent: with cells 0.25 high, a height of 1.8 becomes 8 cells and a
  // climb of 0.4 becomes 1.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  // The settings are side lengths and Recast takes areas in cells: 8 becomes 64.
  cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
  cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.detailSampleDist = s.detailSampleDistance * cfg.cs;
  cfg.detailSampleMaxError = s.detailSampleMaxError * cfg.ch;
  rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
  cfg.bmax[1] += s.agentHeight;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  // Logging and timers are off; a failure is told by the returned text alone.
  rcContext ctx(false);
  Heightfield solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    return "could not make the height field";
  }
  // Triangles with the null area are still rasterised: they take up space and limit headroom, but
  // nobody can stand on them.
  std::vector<unsigned char> areas(static_cast<std::size_t>(ntris));
  for (int i = 0; i < ntris; ++i)
    areas[static_cast<std::size_t>(i)] = input.walkable[static_cast<std::size_t>(i)] ? RC_WALKABLE_AREA : RC_NULL_AREA;
  if (!rcRasterizeTriangles(&ctx, verts, nverts, input.triangles.data(), areas.data(), ntris, *solid,
                            cfg.walkableClimb)) {
    return "could not rasterise the level";
  }
  // The order matters. The first filter makes low steps within the climb walkable again and would
  // override the ledge filter if it ran later; the other two remove spans beside too deep a drop
  // and spans with too little headroom.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  Compact chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
    return "could not compact the height field";
  }
  // The compact field replaces the solid one, whose memory can go before the next steps.
  solid.reset();
  // Obstacles are solid all through (a box's inside would otherwise look like a floor
  // under a roof); marked before the erosion so that agents keep their radius from them.
  for (const auto& box : input.obstacles) {
    // One extra cell height below and above catches surfaces that rounding to cells moved just
    // outside the box.
    const float lo[3] = {box.min.x, box.min.y - cfg.ch, box.min.z};
    const float hi[3] = {box.max.x, box.max.y + cfg.ch, box.max.z};
    rcMarkBoxArea(&ctx, lo, hi, RC_NULL_AREA, *chf);
  }
  // Shrinks the area by the agent's radius, so that the queries can treat the agent as a point.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return "could not erode the walkable area";
  bool regions = false;
  // Watershed needs the distance field built first; monotone works without it. A value that is
  // neither leaves `regions` false and is reported as a failure.
  switch (s.partition) {
    case NavMeshBuildSettings::Partition::Watershed:
      if (!rcBuildDistanceField(&ctx, *chf)) return "could not build the distance field";
      regions = rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
      break;
    case NavMeshBuildSettings::Partition::Monotone:
      regions = rcBuildRegionsMonotone(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
      break;
  }
  if (!regions) return "could not build regions";

  Contours cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
    return "could not trace contours";
  }
  PolyMesh pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return "could not build polygons";
  PolyDetail dmesh(rcAllocPolyMeshDetail());
  // The detail mesh adds height samples, so that heights on a polygon follow the floor more
  // closely than its flat outline does.
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
    return "could not build the detail mesh";
  }
  // Happens when filtering and erosion leave nothing, for instance on floors narrower than the
  // agent.
  if (pmesh->npolys == 0) return "no walkable polygons";
  for (int i = 0; i < pmesh->npolys; ++i) {
    // Recast leaves the flags at zero, and the query filter would then refuse every polygon.
    pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
  }

  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // Agent sizes go in as world units here, unlike the cell counts in cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  // The tree lets Detour find the polygons near a point without testing every one.
  params.buildBvTree = true;
  unsigned char* navData = nullptr;
  int navDataSize = 0;
  if (!dtCreateNavMeshData(&params, &navData, &navDataSize)) return "could not create the navigation data";
  // Detour allocated the buffer, so it is copied into plain bytes and returned with dtFree.
  out.assign(navData, navData + navDataSize);
  dtFree(navData);
  return nullptr;
}

// Every client of a headless match builds the same level, so each would run the same
// Recast build. This keeps the navigation data of the last few distinct inputs (the
// whole input and settings are the key, compared byte for byte) for the process; a
// build is a pure function of them, so a client gets the very mesh it would have built.
class NavDataMemo {
 public:
  static NavDataMemo& Instance() {
    static NavDataMemo memo;
    return memo;
  }
  // Each array is preceded by its count, so values cannot pass from one array to the next and give
  // two inputs the same key. A new setting that affects the build must be added here, or a mesh
  // built with another value of it would be returned.
  static std::string KeyOf(const NavMeshBuildInput& input, const NavMeshBuildSettings& s) {
    std::string key;
    const auto put = [&key](const void* p, std::size_t n) { key.append(static_cast<const char*>(p), n); };
    const auto put_count = [&put](std::size_t n) { put(&n, sizeof n); };
    const float settings[] = {s.cellSize,      s.cellHeight,    s.agentHeight,          s.agentRadius,
                              s.agentMaxClimb, s.agentMaxSlope, s.regionMinSize,        s.regionMergeSize,
                              s.edgeMaxLength, s.edgeMaxError,  s.detailSampleDistance, s.detailSampleMaxError};
    const int partition = static_cast<int>(s.partition);
    put(settings, sizeof settings);
    put(&partition, sizeof partition);
    put_count(input.vertices.size());
    put(input.vertices.data(), input.vertices.size() * sizeof(Vec3));
    put_count(input.triangles.size());
    put(input.triangles.data(), input.triangles.size() * sizeof(int));
    put_count(input.walkable.size());
    // Written flag by flag, because std::vector<bool> packs its bits and has no plain array to
    // copy.
    for (bool w : input.walkable) key.push_back(w ? '\1' : '\0');
    put_count(input.obstacles.size());
    for (const auto& box : input.obstacles) {
      put(&box.min, sizeof box.min);
      put(&box.max, sizeof box.max);
    }
    return key;
  }
  // The shared pointer keeps the data alive for the caller even if Keep drops the entry meanwhile.
  std::shared_ptr<const std::vector<unsigned char>> Find(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& e : entries_) {
      if (e.key == key) return e.data;
    }
    return nullptr;
  }
  // When full, the entry added first goes, however recently it was found. The lock is not held
  // during a build, so two threads that miss together both build and both keep an entry.
  void Keep(std::string key, std::shared_ptr<const std::vector<unsigned char>> data) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (entries_.size() >= kCapacity) entries_.erase(entries_.begin());
    entries_.push_back({std::move(key), std::move(data)});
  }

 private:
  static constexpr std::size_t kCapacity = 4;
  struct Entry {
    std::string key;
    std::shared_ptr<const std::vector<unsigned char>> data;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace

NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;

NavMesh& NavMesh::Of(Scene& scene) { return scene.Get<NavMesh>(); }

void NavMesh::Clear() { data_.reset(); }
bool NavMesh::IsBuilt() const { return data_ != nullptr; }

// True only when the mesh is ready. The settings are stored even when the build fails; the reason
// is then in lastError_.
bool NavMesh::Build(const NavMeshBuildInput& input, const NavMeshBuildSettings& s) {
  Clear();
  settings_ = s;
  lastError_.clear();
  const auto fail = [this](const char* what) {
    lastError_ = what;
    return false;
  };
  // Recast does not check its configuration (a detail sample distance below one cell
  // crashes it), so we do.
  if (!(s.cellSize > 0.01f) || !(s.cellHeight > 0.01f) || !(s.agentHeight > 0.0f) || !(s.agentRadius >= 0.0f) ||
      !(s.agentMaxClimb >= 0.0f) || !(s.detailSampleDistance >= 1.0f) || !(s.detailSampleMaxError > 0.0f) ||
      !(s.edgeMaxLength > 0.0f) || !(s.edgeMaxError > 0.0f)) {
    // Every test is a negated comparison, so a NaN setting ends up here too.
    return fail("build settings out of range");
  }
  if (input.triangles.empty() || std::none_of(input.walkable.begin(), input.walkable.end(), [](bool w) { return w; })) {
    return fail("nothing to walk on");
  }
  std::string key = NavDataMemo::KeyOf(input, s);
  std::shared_ptr<const std::vector<unsigned char>> built = NavDataMemo::Instance().Find(key);
  if (!built) {
    auto made = std::make_shared<std::vector<unsigned char>>();
    // Failures are not kept in the memo: the same bad input runs the build again.
    if (const char* error = MakeNavData(input, s, *made)) return fail(error);
    built = made;
    NavDataMemo::Instance().Keep(std::move(key), built);
  }
  // Detour keeps and frees its own copy.
  const int navDataSize = static_cast<int>(built->size());
  // DT_TILE_FREE_DATA makes Detour release this block with dtFree, hence dtAlloc. Detour also
  // writes its links into the block, so the shared bytes of the memo must not be handed over
  // directly.
  auto* navData = static_cast<unsigned char*>(dtAlloc(built->size(), DT_ALLOC_PERM));
  if (navData == nullptr) return fail("could not create the navigation data");
  std::memcpy(navData, built->data(), built->size());

  auto data = std::make_unique<DetourData>();
  data->mesh.reset(dtAllocNavMesh());
  if (!data->mesh || dtStatusFailed(data->mesh->init(navData, navDataSize, DT_TILE_FREE_DATA))) {
    // The mesh takes the block over only when init succeeds; until then it has to be freed here.
    dtFree(navData);
    return fail("could not initialise the navigation mesh");
  }
  data->query.reset(dtAllocNavMeshQuery());
  if (!data->query || dtStatusFailed(data->query->init(data->mesh.get(), kMaxNodes))) {
    return fail("could not initialise the path query");
  }
  data->filter.setIncludeFlags(kWalkFlag);
  data->filter.setExcludeFlags(0);
  // Four radii but at least 2: a radius of 0.5 stays at 2, a radius of 1 gives 4. A height of 1.8
  // keeps the vertical 4, since 3.6 is less.
  data->extents[0] = std::max(2.0f, s.agentRadius * 4.0f);
  data->extents[1] = std::max(4.0f, s.agentHeight * 2.0f);
  data->extents[2] = data->extents[0];
  data->lift = s.cellHeight;
  // Assigned last, so that a failure above leaves no half-made mesh behind.
  data_ = std::move(data);
  return true;
}

// Snaps both ends to the mesh, finds the chain of polygons between them and pulls it tight into
// corners. Without a mesh, or when an end has no polygon in reach, the path comes back without
// corners and with its initial status.
NavPath NavMesh::FindPath(const Vec3& start, const Vec3& end) const {
  NavPath path;
  if (!data_) return path;
  const dtNavMeshQuery& q = *data_->query;
  dtPolyRef startRef = 0;
  dtPolyRef endRef = 0;
  float startPt[3];
  float endPt[3];
  const Vec3 from = data_->In(start);
  const Vec3 to = data_->In(end);
  q.findNearestPoly(&from.x, data_->extents, &data_->filter, &startRef, startPt);
  q.findNearestPoly(&to.x, data_->extents, &data_->filter, &endRef, endPt);
  // Detour answers with reference 0, not an error, when the search box holds no polygon.
  if (startRef == 0 || endRef == 0) return path;
  dtPolyRef polys[kMaxPathPolys];
  int npolys = 0;
  const dtStatus status = q.findPath(startRef, endRef, startPt, endPt, &data_->filter, polys, &npolys, kMaxPathPolys);
  if (dtStatusFailed(status) || npolys == 0) return path;
  // A path that cannot reach still "succeeds": it ends at the polygon nearest the goal.
  const bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || polys[npolys - 1] != endRef;
  float target[3] = {endPt[0], endPt[1], endPt[2]};
  // The goal lies off the last polygon of a partial path, so the path is led to the point of that
  // polygon closest to it.
  if (partial) q.closestPointOnPoly(polys[npolys - 1], endPt, target, nullptr);
  float straight[kMaxPathPolys * 3];
  int ncorners = 0;
  if (dtStatusFailed(
          q.findStraightPath(startPt, target, polys, npolys, straight, nullptr, nullptr, &ncorners, kMaxPathPolys))) {
    return path;
  }
  // Set only once the corners are known, so the early returns keep the initial status.
  path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
  for (int i = 0; i < ncorners; ++i) path.corners.push_back(data_->Out(&straight[static_cast<std::ptrdiff_t>(3) * i]));
  return path;
}

// `on_mesh` is written only when the result is true.
bool NavMesh::SamplePosition(const Vec3& point, float max_distance, Vec3& on_mesh) const {
  if (!data_) return false;
  const float ext[3] = {max_distance, max_distance, max_distance};
  dtPolyRef ref = 0;
  float nearest[3];
  const Vec3 raised = data_->In(point);
  data_->query->findNearestPoly(&raised.x, ext, &data_->filter, &ref, nearest);
  if (ref == 0) return false;
  const Vec3 found = data_->Out(nearest);
  // The search box reaches further at its corners than max_distance. With a limit of 1.5, a point
  // off by (1, 1, 1) is inside the box but 1.73 away, and is refused.
  if (glm::distance(found, point) > max_distance) return false;
  on_mesh = found;
  return true;
}

// Allows a height difference of the agent's climb, or 0.5 if that is more, but hardly any sideways
// shift: a point beside the mesh is moved to its edge and so fails the comparison.
bool NavMesh::IsOnMesh(const Vec3& point) const {
  Vec3 found;
  if (!SamplePosition(point, std::max(settings_.agentMaxClimb, 0.5f), found)) return false;
  return std::fabs(found.x - point.x) < 1e-3f && std::fabs(found.z - point.z) < 1e-3f;
}

// Moves towards `to` and slides along the mesh's borders instead of crossing them. Without a mesh
// the move is not limited at all; if the start is off the mesh or the step fails, the result is
// `from`. Detour means this for short steps, and at most 16 visited polygons are recorded.
Vec3 NavMesh::MoveAlongSurface(const Vec3& from, const Vec3& to) const {
  if (!data_) return to;
  const dtNavMeshQuery& q = *data_->query;
  dtPolyRef startRef = 0;
  float startPt[3];
  const Vec3 a = data_->In(from);
  const Vec3 b = data_->In(to);
  q.findNearestPoly(&a.x, data_->extents, &data_->filter, &startRef, startPt);
  if (startRef == 0) return from;
  float result[3];
  dtPolyRef visited[16];
  int nvisited = 0;
  if (dtStatusFailed(q.moveAlongSurface(startRef, startPt, &b.x, &data_->filter, result, visited, &nvisited, 16))) {
    return from;
  }
  // moveAlongSurface keeps the start height; take the mesh's height where it ended.
  if (nvisited > 0) {
    // Starts as the height already there, so a failed lookup changes nothing.
    float h = result[1];
    if (dtStatusSucceed(q.getPolyHeight(visited[nvisited - 1], result, &h))) result[1] = h;
  }
  return data_->Out(result);
}

int NavMesh::PolygonCount() const {
  if (!data_) return 0;
  const dtNavMesh& m = *data_->mesh;
  int n = 0;
  for (int i = 0; i < m.getMaxTiles(); ++i) {
    const dtMeshTile* tile = m.getTile(i);
    // Tile slots without a header are empty.
    if (tile != nullptr && tile->header != nullptr) n += tile->header->polyCount;
  }
  return n;
}

std::vector<std::vector<Vec3>> NavMesh::Polygons() const {
  std::vector<std::vector<Vec3>> out;
  if (!data_) return out;
  const dtNavMesh& m = *data_->mesh;
  for (int i = 0; i < m.getMaxTiles(); ++i) {
    const dtMeshTile* tile = m.getTile(i);
    if (tile == nullptr || tile->header == nullptr) continue;
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      // Detour also stores off-mesh links as polygons; these have no outline and are left out.
      if (poly.getType() != DT_POLYTYPE_GROUND) continue;
      std::vector<Vec3> outline;
      outline.reserve(poly.vertCount);
      for (int v = 0; v < poly.vertCount; ++v) {
        // poly.verts holds vertex numbers, and a vertex is three floats. Out brings the outline
        // down to the floor's height.
        outline.push_back(data_->Out(&tile->verts[static_cast<std::ptrdiff_t>(poly.verts[v]) * 3]));
      }
      out.push_back(std::move(outline));
    }
  }
  return out;
}

}  // namespace gb
