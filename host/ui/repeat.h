#pragma once
// Repeat: fills its node with `count` copies of a row template when it starts (long lists in templates).
// Each copy's node named `labelNode` (if any) shows `labelFormat` with "{0}" replaced by the row number
// (1-based); odd rows take `altColor` on their root image when it is set (alpha above 0).

#include <string>

#include "host/core/component.h"
#include "host/core/math.h"

namespace host::ui {

class Repeat : public Component {
 public:
  /// Asset path of the row template ("ui/ShowcaseRow"); it must be loaded (a pack dependency).
  std::string rowTemplate;
  int count = 0;
  std::string labelNode = "Label";
  std::string labelFormat = "{0}";
  Color altColor{0, 0, 0, 0};

  void start() override;
  /// Rows made so far.
  int made() const { return m_made; }

 private:
  int m_made = 0;
};

}  // namespace host::ui
