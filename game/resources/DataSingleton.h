#pragma once
// The base of a table manager: typed rows read from a JSON table document, in document order and by key.
//
//   class ConstantDataMgr : public DataSingleton<ConstantDataMgr, ConstantData, std::string> { ... };
//   ConstantDataMgr::Instance()->InitJson(nlohmann::json::parse(tableText));
//   const ConstantData* row = ConstantDataMgr::Instance()->GetDataById("MaxLeave");
//
// T is the manager, U its row class (derived from DataConfigBase<K>), K the key type. The instance is made on
// first use with T's parameterless constructor; unlike Singleton<T> it runs no Init() then.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/resources/DataConfigBase.h"
#include "host/core/json.h"
#include "host/core/log.h"
#include "host/core/context.h"

template <class T, class U, class K>
class DataSingleton {
 public:
  virtual ~DataSingleton() = default;

  /// The manager, created on first use.
  static T* Instance() {
    if (!instance) instance = std::make_unique<T>();
    return instance.get();
  }

  /// The rows in document order.
  std::vector<U> datas;
  /// The rows by key; the first row of a key wins.
  std::map<K, U> datasDic;

  /// Reads the rows of a table document: `datas` becomes the reader's rows, each row's Init() runs, then every row
  /// is added to `datasDic` under its Id (a row whose Id is already there is skipped with "重复数据行:" and the Id).
  /// `datasDic` is not emptied first.
  virtual void InitJson(const nlohmann::json& jsonData) {
    datas = Tools::SerializeData<U>(jsonData);
    for (U& row : datas) row.Init();
    for (const U& row : datas) {
      if (datasDic.count(row.Id)) {
        host::logError("重复数据行:" + KeyText(row.Id));
        continue;
      }
      datasDic.emplace(row.Id, row);
    }
  }

  /// The row with key `k`, or nullptr.
  virtual const U* GetDataById(const K& k) const {
    auto it = datasDic.find(k);
    return it == datasDic.end() ? nullptr : &it->second;
  }

  /// Every row, in document order.
  const std::vector<U>& GetAllDatas() const { return datas; }

 protected:
  static inline host::PerEngine<std::unique_ptr<T>> instance;

 private:
  static std::string KeyText(const K& k) {
    if constexpr (std::is_convertible_v<K, std::string>)
      return k;
    else
      return std::to_string(k);
  }
};
