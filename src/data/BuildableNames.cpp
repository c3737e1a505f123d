/*
 * Cross-checks the text of four tables in two passes. The three id-to-resource tables go first:
 * their names are put to the caller's can_build, and the ids of the weapon and item tables are
 * kept as sets. The weapon records are then looked up in those sets, so both must be complete
 * before that pass starts. Findings collect in one list, in the order the tables are read.
 */
#include "data/BuildableNames.h"

#include <set>

#include "data/CellValue.h"
#include "data/CsvReader.h"
#include "data/DataReader.h"
#include "data/RecordReader.h"
#include "data/WeaponData.h"

namespace gb {
namespace {

// Calls `take(cells, record)` for every data record of a table.
template <class Take>
void EachRecord(const BuildableNames::Table& table, Take take) {
  CsvReader reader = CsvReader::FromBytes(table.bytes, "UTF-8");
  for (const CsvReader::Row& cells : reader.RowEnumerator()) {
    if (DataReader::IsDataRecord(cells)) take(cells, reader.RowIndex());
  }
}

// Checks the names of an id-to-resource table; returns the ids it holds.
std::set<int> CheckNames(const BuildableNames::Table& table, const char* kind,
                         const BuildableNames::CanBuild& can_build, std::vector<DataError>& found) {
  std::set<int> ids;
  EachRecord(table, [&](const std::vector<std::string>& cells, std::int64_t record) {
    const auto id = CellValue::ParseInt(cells[0]);
    // A record whose id is no number is passed over without a finding.
    if (!id) return;
    // The id counts as present even when its name fails below, so a weapon with a bad name gives
    // one finding here and not a second one from its weapon record.
    ids.insert(*id);
    // A record with only an id gives an empty name, which can_build judges like any other.
    const std::string& name = cells.size() > 1 ? cells[1] : std::string();
    if (!can_build(name)) {
      found.emplace_back(
          std::string(kind) + " " + std::to_string(*id) + " names \"" + name + "\", which the game cannot build",
          table.shown, record);
    }
  });
  return ids;
}

}  // namespace

std::vector<DataError> BuildableNames::Find(const Tables& tables, const CanBuild& can_build) {
  std::vector<DataError> found;
  const std::set<int> weapons = CheckNames(tables.weaponPrefab, "weapon", can_build, found);
  const std::set<int> items = CheckNames(tables.itemPrefab, "item", can_build, found);
  // Nothing below refers to resource ids, so the returned set is dropped.
  CheckNames(tables.resourceData, "resource", can_build, found);
  EachRecord(tables.weaponData, [&](const std::vector<std::string>& cells, std::int64_t record) {
    const WeaponData data = RecordReader::Parse<WeaponData>(cells);
    const std::string weapon = "weapon " + std::to_string(data.weaponID);
    if (!weapons.contains(data.weaponID)) {
      found.emplace_back(weapon + " is not in WeaponPrefab, so the game cannot build it", tables.weaponData.shown,
                         record);
    }
    // Item 0 stands for "no pickup": such a weapon is not left on the floor.
    if (data.itemID != 0 && !items.contains(data.itemID)) {
      found.emplace_back(weapon + " drops item " + std::to_string(data.itemID) +
                             ", which is not in ItemPrefab, so the game cannot build it",
                         tables.weaponData.shown, record);
    }
  });
  return found;
}

}  // namespace gb
