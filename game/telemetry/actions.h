#pragma once
// One row of the action tables: an event the log server counts. Copied on assignment.
#include <cstdint>
#include <string>
#include <utility>

class actions {
 public:
  /// The row's number; 0 marks a row that is not to be reported.
  int32_t id = 0;
  /// A description of the event; never sent.
  std::string behaviorName;
  /// The event code sent to the server.
  int32_t action = 0;
  /// The event group sent to the server.
  std::string groupName;
  /// A count or outcome sent to the server.
  int32_t num = 0;
  /// Free text sent to the server.
  std::string commonData;

  actions() = default;
  actions(int32_t sid, std::string behavname, int32_t act, std::string grname, int32_t nu, std::string comm)
      : id(sid),
        behaviorName(std::move(behavname)),
        action(act),
        groupName(std::move(grname)),
        num(nu),
        commonData(std::move(comm)) {}

  void setcomondata(std::string com) { commonData = std::move(com); }
  void setstate(int32_t state) { num = state; }
};
