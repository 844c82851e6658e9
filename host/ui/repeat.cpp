#include "host/ui/repeat.h"

#include "host/content/template.h"
#include "host/core/log.h"
#include "host/core/node.h"
#include "host/ui/graphic.h"
#include "host/ui/text.h"

namespace host::ui {

void Repeat::start() {
  if (count <= 0 || rowTemplate.empty()) return;
  auto row = content::findLoadedTemplate(rowTemplate);
  if (!row) {
    logError("Repeat on \"" + node()->name() + "\": row template \"" + rowTemplate +
             "\" is not loaded; add it to the template as an include so its pack loads first");
    return;
  }
  for (int i = 0; i < count; ++i) {
    Node* copy = row->instantiate(node());
    copy->setName("Row" + std::to_string(i + 1));
    if (Node* label = copy->findDeep(labelNode))
      if (Text* t = label->getComponent<Text>()) {
        std::string s = labelFormat;
        const std::string n = std::to_string(i + 1);
        for (size_t at = s.find("{0}"); at != std::string::npos; at = s.find("{0}", at + n.size())) s.replace(at, 3, n);
        t->setText(s);
      }
    if (i % 2 == 1 && altColor.a > 0)
      if (Image* img = copy->getComponent<Image>()) img->setColor(altColor);
    ++m_made;
  }
}

}  // namespace host::ui
