#include "app/commands/DataCommand.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <new>
#include <set>
#include <vector>

#include "app/commands/Commands.h"
#include "common/FileBytes.h"
#include "common/Log.h"
#include "content/GameContent.h"
#include "data/BuildableNames.h"
#include "data/CoreDataManager.h"
#include "data/CsvReader.h"
#include "data/DataError.h"
#include "data/DataReader.h"
#include "data/RecordReader.h"
#include "data/SimpleData.h"
#include "data/TextDecoder.h"
#include "platform/engine/Client.h"
#include "platform/engine/Resources.h"

namespace gb::app {
namespace {

namespace fs = std::filesystem;

// A table is a few kilobytes; this bound keeps a wrong argument (a device, a disk image)
// from filling the memory.
constexpr std::size_t kMaxTableBytes = 64u << 20;

// The whole file, or nullopt with `error` saying why.
std::optional<std::string> ReadWholeFile(const fs::path& path, std::string& error) {
  return FileBytes::Read(path.string(), kMaxTableBytes, error);
}

std::string CellsAsJson(const std::vector<std::string>& cells) {
  return nlohmann::json(cells).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// One table of the game: its resource path, its file name, and how one record is taken in.
struct TableCheck {
  std::string resourcePath;
  std::string fileName;
  // Takes a data record; throws DataError for a bad one.
  std::function<void(const std::vector<std::string>&)> take;
  std::size_t* count;
};

// Reads one table like the game does, but goes on after a bad record so that every bad
// record is reported; a failure of the CSV reader itself ends the file.
int CheckTable(const TableCheck& table, const std::string& bytes, const std::string& shown, std::ostream& out) {
  int failures = 0;
  CsvReader reader = CsvReader::FromBytes(bytes, "UTF-8");
  try {
    for (const CsvReader::Row& cells : reader.RowEnumerator()) {
      if (!DataReader::IsDataRecord(cells)) continue;
      try {
        table.take(cells);
        ++*table.count;
      } catch (DataError& e) {
        e.Locate(shown, reader.RowIndex());
        out << e.what() << "\n";
        ++failures;
      }
    }
  } catch (DataError& e) {
    e.Locate(shown, reader.RowIndex());
    out << e.what() << "\n";
    ++failures;
  }
  return failures;
}

fs::path TableFolder(const std::string& dir) {
  fs::path folder = dir.empty() ? fs::path(Resources::AssetRoot()) / "Data" : fs::path(dir);
  std::error_code ec;
  // The assets folder itself names its tables' folder.
  if (!fs::exists(folder / "WeaponPrefab.csv", ec) && fs::is_directory(folder / "Data", ec)) folder /= "Data";
  return folder;
}

// References between the tables that the game follows at run time; reported, not fatal.
// (A weapon record naming a weapon or item the other tables lack is a failure, found by
// CheckBuildable.)
void CheckReferences(CoreDataTables& tables, std::ostream& out) {
  for (int id : {1101, 1201}) {
    if (!tables.itemPrefab.data.contains(id)) out << "warning: ItemPrefab: item " << id << " is missing\n";
  }
  for (int id : {1900, 2000, 2001, 2002, 2003, 2004}) {
    if (!tables.resourceData.data.contains(id)) out << "warning: ResourceData: resource " << id << " is missing\n";
  }
}

// Every weapon, item and resource the tables name must be an object the game can build:
// the client given has the game's prefabs registered. `checks` are the four tables in
// RunDataCheck's order (weapons, items, resources, weapon records). Returns the failures.
int CheckBuildable(Client& client, const std::vector<TableCheck>& checks, const fs::path& folder, std::ostream& out) {
  auto table = [&](const TableCheck& check) {
    return BuildableNames::Table{(folder / check.fileName).string(),
                                 client.resources().LoadText(check.resourcePath).value_or("")};
  };
  const BuildableNames::Tables tables{table(checks[0]), table(checks[1]), table(checks[2]), table(checks[3])};
  const auto found =
      BuildableNames::Find(tables, [&](std::string_view name) { return client.resources().HasPrefab(name); });
  for (const DataError& e : found) out << e.what() << "\n";
  return static_cast<int>(found.size());
}

}  // namespace

static int CheckTables(const std::string& dir, std::ostream& out, std::ostream& err) {
  const fs::path folder = TableFolder(dir);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    err << "data check: " << folder.string() << " is not a folder\n";
    return 2;
  }
  Client client(ClientOptions{"data-check"});
  CoreDataTables& tables = CoreDataManager::Tables(client);
  SimpleData weapon_prefab(client), item_prefab(client), resource_data(client);
  std::map<int, WeaponData> weapon_data;
  std::size_t counts[4] = {};
  const std::vector<TableCheck> checks{
      {tables.weaponPrefabFileName, "WeaponPrefab.csv", [&](const auto& c) { weapon_prefab.InitItemFunction(c); },
       &counts[0]},
      {tables.itemPrefabFileName, "ItemPrefab.csv", [&](const auto& c) { item_prefab.InitItemFunction(c); },
       &counts[1]},
      {tables.resourceDataFileName, "ResourceData.csv", [&](const auto& c) { resource_data.InitItemFunction(c); },
       &counts[2]},
      {tables.weaponDataFileName, "WeaponData.csv",
       [&](const auto& c) {
         const WeaponData record = RecordReader::Parse<WeaponData>(c);
         if (!weapon_data.emplace(record.weaponID, record).second) {
           throw DataError("duplicate key " + std::to_string(record.weaponID));
         }
       },
       &counts[3]},
  };

  int failures = 0;
  for (const TableCheck& check : checks) {
    const fs::path file = folder / check.fileName;
    std::string why;
    auto bytes = ReadWholeFile(file, why);
    if (!bytes) {
      out << file.string() << ": cannot read the table: " << why << "\n";
      ++failures;
      continue;
    }
    // The game's own load below reads exactly these bytes, never a shipped fallback.
    client.resources().SetText(check.resourcePath, *bytes);
    failures += CheckTable(check, *bytes, file.string(), out);
  }
  if (failures > 0) {
    out << failures << (failures == 1 ? " failure\n" : " failures\n");
    return 1;
  }

  log::SetPrinting(false);
  const bool loaded = CoreDataManager::Init(client);
  log::SetPrinting(true);
  if (!loaded) {
    out << tables.LastError()->what() << "\n";
    return 1;
  }
  GameContent::RegisterPrefabs(client);
  if (const int unbuildable = CheckBuildable(client, checks, folder, out); unbuildable > 0) {
    out << unbuildable << (unbuildable == 1 ? " failure\n" : " failures\n");
    return 1;
  }
  CheckReferences(tables, out);
  out << "ok: " << counts[0] << " weapons, " << counts[1] << " items, " << counts[2] << " resources, " << counts[3]
      << " weapon records in " << folder.string() << "\n";
  return 0;
}

static int DumpTable(const std::string& file, bool raw, const std::string& encoding, std::ostream& out,
                     std::ostream& err) {
  if (!TextDecoder::Find(encoding)) {
    err << "data dump: unknown text encoding \"" << encoding << "\"\n";
    return 2;
  }
  std::string why;
  auto bytes = ReadWholeFile(file, why);
  if (!bytes) {
    err << "data dump: cannot read " << file << ": " << why << "\n";
    return 2;
  }
  try {
    if (raw) {
      CsvReader reader = CsvReader::FromBytes(std::move(*bytes), encoding);
      try {
        for (const CsvReader::Row& cells : reader.RowEnumerator()) out << CellsAsJson(cells) << "\n";
      } catch (DataError& e) {
        e.Locate({}, reader.RowIndex());
        throw;
      }
    } else {
      DataReader::ReadTable(
          std::move(*bytes), [&](const std::vector<std::string>& cells) { out << CellsAsJson(cells) << "\n"; },
          encoding);
    }
  } catch (DataError& e) {
    e.Locate(file, 0);
    out.flush();
    err << e.what() << "\n";
    return 1;
  }
  return 0;
}

// A table within the size bound can still take more memory than a small machine has
// once it is parsed: that ends the command with a message, not with an abort.
int RunDataCheck(const std::string& dir, std::ostream& out, std::ostream& err) {
  try {
    return CheckTables(dir, out, err);
  } catch (const std::bad_alloc&) {
    out.clear();
    err << "data check: not enough memory to check the tables\n";
    return 1;
  }
}

int RunDataDump(const std::string& file, bool raw, const std::string& encoding, std::ostream& out, std::ostream& err) {
  try {
    return DumpTable(file, raw, encoding, out, err);
  } catch (const std::bad_alloc&) {
    out.clear();
    err << "data dump: not enough memory to read " << file << "\n";
    return 1;
  }
}

void AddDataCommand(CLI::App& app) {
  CLI::App* data = app.add_subcommand("data", "Check and show the game's data tables");
  data->require_subcommand(1);

  CLI::App* check = data->add_subcommand(
      "check", "Load the four data tables the way the game does; list every failure with its file and record");
  auto dir = std::make_shared<std::string>();
  check->add_option("DIR", *dir, "Folder with the tables (default: the game's assets/Data)");
  check->callback([dir] { ExitCode() = RunDataCheck(*dir, std::cout, std::cerr); });

  CLI::App* dump =
      data->add_subcommand("dump", "Print every record the table reader delivers, one JSON array of cells per line");
  auto file = std::make_shared<std::string>();
  auto raw = std::make_shared<bool>(false);
  auto encoding = std::make_shared<std::string>("UTF-8");
  dump->add_option("FILE", *file, "A table file (CSV)")->required();
  dump->add_flag("--raw", *raw, "Every record of the CSV reader, blank and comment records included");
  dump->add_option("--encoding", *encoding, "Text encoding of the file when it has no byte-order mark")
      ->capture_default_str();
  dump->callback([file, raw, encoding] { ExitCode() = RunDataDump(*file, *raw, *encoding, std::cout, std::cerr); });
}

}  // namespace gb::app
