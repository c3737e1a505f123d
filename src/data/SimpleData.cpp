/*
 * Fills an ordered map of id to text from a table and answers lookups and random picks from it.
 * Init sends each data record through InitItemFunction, which throws on one it cannot add. Each
 * query calls EnsureLoaded first and returns an empty result when that fails; Init does not call
 * it.
 */
#include "data/SimpleData.h"

#include <iterator>

#include "common/Log.h"
#include "data/CellValue.h"
#include "data/CoreDataManager.h"
#include "data/DataError.h"
#include "data/DataReader.h"
#include "platform/engine/Client.h"

namespace gb {

SimpleData::SimpleData(Client& client) : client_(client) {}

void SimpleData::Init(const std::string& filename) {
  DataReader::ReadTable(client_, filename, [this](const std::vector<std::string>& param) { InitItemFunction(param); });
}

void SimpleData::InitItemFunction(const std::vector<std::string>& param) {
  if (param.size() < 2) throw DataError("a record needs an id and a value");
  const auto id = CellValue::ParseInt(param[0]);
  if (!id) throw DataError("the id \"" + param[0] + "\" is not a whole number");
  // emplace leaves an existing entry untouched, so the first value of an id stays, as do the
  // records added before the throw.
  if (!data.emplace(*id, param[1]).second) throw DataError("duplicate id " + std::to_string(*id));
}

bool SimpleData::EnsureLoaded() { return CoreDataManager::Init(client_); }

std::optional<std::string> SimpleData::GetValue(int id) {
  if (!EnsureLoaded()) return std::nullopt;
  if (auto it = data.find(id); it != data.end()) return it->second;
  log::Warning("Data not found: id={0}", id);
  return std::nullopt;
}

// Needs a non-empty map, which both callers check. The result is a position in id order, not an
// id: with ids 5, 9 and 20, position 1 is id 9.
int SimpleData::RandomIndex() { return client_.random().Range(0, static_cast<int>(data.size())); }

std::optional<std::string> SimpleData::GetRandomValue() {
  // The load comes first because it can be what fills the map.
  if (!EnsureLoaded() || data.empty()) return std::nullopt;
  return std::next(data.begin(), RandomIndex())->second;
}

std::optional<int> SimpleData::GetRandomID() {
  if (!EnsureLoaded() || data.empty()) return std::nullopt;
  return std::next(data.begin(), RandomIndex())->first;
}

std::vector<int> SimpleData::GetIDs() {
  std::vector<int> ids;
  if (!EnsureLoaded()) return ids;
  ids.reserve(data.size());
  for (const auto& [id, value] : data) ids.push_back(id);
  return ids;
}

std::vector<std::string> SimpleData::GetValues() {
  std::vector<std::string> values;
  if (!EnsureLoaded()) return values;
  values.reserve(data.size());
  for (const auto& [id, value] : data) values.push_back(value);
  return values;
}

}  // namespace gb
