#pragma once
// SimpleData: an id -> text table ("Data/ItemPrefab": item id -> resource name), kept in
// ascending order of id. Each data record holds the id (a decimal integer) and the value;
// further cells are ignored. A record with fewer than two cells, an id that does not
// parse or an id already present fails the read at its record.
//
// The queries load the client's game tables first (CoreDataManager::Init), so any query
// works before anybody loaded them. While those tables cannot be loaded (the failure is
// logged by the load), every query answers as an empty table would.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gb {

class Client;

class SimpleData {
 public:
  explicit SimpleData(Client& client);
  virtual ~SimpleData() = default;
  SimpleData(const SimpleData&) = delete;
  SimpleData& operator=(const SimpleData&) = delete;

  // Adds the records of the table resource `filename` ("Data/ItemPrefab"); entries already
  // held stay. Throws DataError.
  virtual void Init(const std::string& filename);
  void Clear() { data.clear(); }
  // Row processor of Init: adds param[0] (as an id) -> param[1]. Throws DataError.
  void InitItemFunction(const std::vector<std::string>& param);

  // Logs "Data not found: id={0}" when `id` is not in the table.
  std::optional<std::string> GetValue(int id);
  // Uniform picks with the client's generator; none when the table is empty.
  std::optional<std::string> GetRandomValue();
  std::optional<int> GetRandomID();
  std::vector<int> GetIDs();
  std::vector<std::string> GetValues();

  std::map<int, std::string> data;

 private:
  // CoreDataManager::Init of the client; false while its tables fail to load.
  bool EnsureLoaded();
  int RandomIndex();

  Client& client_;
};

}  // namespace gb
