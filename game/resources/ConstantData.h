#pragma once
// One row of the constants table: a name and its value as text ("palyEnergyMax", "5").
#include <string>

#include "game/resources/DataConfigBase.h"

class ConstantData : public DataConfigBase<std::string> {
 public:
  std::string value;

  void DeclareFields(RowFields& fields) override {
    DataConfigBase::DeclareFields(fields);
    fields.Field("value", value);
  }
};
