#include "host/ui/schemas.h"

#include "host/content/schema.h"
#include "host/ui/canvas.h"
#include "host/ui/controls.h"
#include "host/ui/layout.h"
#include "host/ui/repeat.h"
#include "host/ui/scroll_area.h"
#include "host/ui/text.h"
#include "host/ui/ui_system.h"

namespace host::ui {

namespace {
// A base class's member as a member of the registered class (field() takes members of T itself).
template <class T, class V, class B>
V T::*member(V B::*m) {
  return m;
}
}  // namespace

void registerSchemas() {
  // Once per process: templates already loaded keep the field schemas they were checked with.
  static bool done = false;
  if (done) return;
  done = true;
  using content::registerEnum;
  using content::schemas;
  registerEnum<ImageShape>({{"Rectangle", ImageShape::Rectangle},
                            {"RoundedRectangle", ImageShape::RoundedRectangle},
                            {"Circle", ImageShape::Circle}});
  registerEnum<FillMethod>({{"None", FillMethod::None},
                            {"Horizontal", FillMethod::Horizontal},
                            {"Vertical", FillMethod::Vertical},
                            {"Radial", FillMethod::Radial}});
  registerEnum<FillOrigin>({{"Left", FillOrigin::Left},
                            {"Right", FillOrigin::Right},
                            {"Bottom", FillOrigin::Bottom},
                            {"Top", FillOrigin::Top}});
  registerEnum<TextAnchor>({{"UpperLeft", TextAnchor::UpperLeft},
                            {"UpperCenter", TextAnchor::UpperCenter},
                            {"UpperRight", TextAnchor::UpperRight},
                            {"MiddleLeft", TextAnchor::MiddleLeft},
                            {"MiddleCenter", TextAnchor::MiddleCenter},
                            {"MiddleRight", TextAnchor::MiddleRight},
                            {"LowerLeft", TextAnchor::LowerLeft},
                            {"LowerCenter", TextAnchor::LowerCenter},
                            {"LowerRight", TextAnchor::LowerRight}});
  registerEnum<FontFace>({{"Regular", FontFace::Regular}, {"Bold", FontFace::Bold}, {"Icons", FontFace::Icons}});
  registerEnum<MovementType>({{"Unrestricted", MovementType::Unrestricted},
                              {"Elastic", MovementType::Elastic},
                              {"Clamped", MovementType::Clamped}});

  schemas()
      .add<Canvas>("Canvas")
      .property("sortOrder", &Canvas::setSortOrder)
      .property("referenceResolution", &Canvas::setReferenceResolution);
  schemas()
      .add<Rect>("Rect")
      .property("anchorMin", &Rect::setAnchorMin)
      .property("anchorMax", &Rect::setAnchorMax)
      .property("pivot", &Rect::setPivot)
      .property("anchoredPosition", &Rect::setAnchoredPosition)
      .property("sizeDelta", &Rect::setSizeDelta);
  schemas().add<Clip>("Clip");
  schemas()
      .add<Image>("Image")
      .property("color", &Image::setColor)
      .property("raycastTarget", &Image::setRaycastTarget)
      .property("shape", &Image::setShape)
      .property("cornerRadius", &Image::setCornerRadius)
      .property("fillMethod", &Image::setFillMethod)
      .property("fillOrigin", &Image::setFillOrigin)
      .property("fillAmount", &Image::setFillAmount);
  schemas()
      .add<RawImage>("RawImage")
      .property("color", &RawImage::setColor)
      .property("raycastTarget", &RawImage::setRaycastTarget);
  schemas()
      .add<Text>("Text")
      .property("text", &Text::setText)
      .property("color", &Text::setColor)
      .property("raycastTarget", &Text::setRaycastTarget)
      .property("fontSize", &Text::setFontSize)
      .property("alignment", &Text::setAlignment)
      .property("wrap", &Text::setWrap)
      .property("face", &Text::setFace)
      .property("lineSpacing", &Text::setLineSpacing)
      .property("richText", &Text::setRichText)
      .property<int>("icon", [](Text& t, int cp) { t.setIcon(static_cast<char32_t>(cp)); });

  schemas()
      .add<Button>("Button")
      .property("interactable", &Button::setInteractable)
      .property<Weak<Graphic>>("targetGraphic", [](Button& b, Weak<Graphic> g) { b.setTargetGraphic(g.get()); })
      .field("normalColor", member<Button>(&Button::normalColor))
      .field("pressedColor", member<Button>(&Button::pressedColor))
      .field("disabledColor", member<Button>(&Button::disabledColor));
  schemas()
      .add<Toggle>("Toggle")
      .property("interactable", &Toggle::setInteractable)
      .property<Weak<Graphic>>("targetGraphic", [](Toggle& t, Weak<Graphic> g) { t.setTargetGraphic(g.get()); })
      .property<bool>("isOn", [](Toggle& t, bool on) { t.setIsOn(on, false); })
      .field("graphic", member<Toggle>(&Toggle::graphic))
      .field("normalColor", member<Toggle>(&Toggle::normalColor))
      .field("pressedColor", member<Toggle>(&Toggle::pressedColor));
  schemas()
      .add<InputField>("InputField")
      .property("interactable", &InputField::setInteractable)
      .property("text", &InputField::setText)
      .field("characterLimit", &InputField::characterLimit)
      .field("textComponent", &InputField::textComponent)
      .field("placeholder", &InputField::placeholder)
      .field("caretColor", &InputField::caretColor);
  schemas()
      .add<ScrollArea>("ScrollArea")
      .field("content", &ScrollArea::content)
      .field("viewport", &ScrollArea::viewport)
      .field("horizontal", &ScrollArea::horizontal)
      .field("vertical", &ScrollArea::vertical)
      .field("movementType", &ScrollArea::movementType)
      .field("elasticity", &ScrollArea::elasticity)
      .field("inertia", &ScrollArea::inertia)
      .field("decelerationRate", &ScrollArea::decelerationRate);
  const auto padding = [](auto& c, Vec4 p) { c.padding = {p.x, p.y, p.z, p.w}; };
  schemas()
      .add<HorizontalLayout>("HorizontalLayout")
      .property<Vec4>("padding", [padding](HorizontalLayout& c, Vec4 p) { padding(c, p); })
      .field("spacing", member<HorizontalLayout>(&HorizontalLayout::spacing))
      .field("childAlignment", member<HorizontalLayout>(&HorizontalLayout::childAlignment))
      .field("fitContent", member<HorizontalLayout>(&HorizontalLayout::fitContent));
  schemas()
      .add<VerticalLayout>("VerticalLayout")
      .property<Vec4>("padding", [padding](VerticalLayout& c, Vec4 p) { padding(c, p); })
      .field("spacing", member<VerticalLayout>(&VerticalLayout::spacing))
      .field("childAlignment", member<VerticalLayout>(&VerticalLayout::childAlignment))
      .field("fitContent", member<VerticalLayout>(&VerticalLayout::fitContent));
  schemas()
      .add<GridLayout>("GridLayout")
      .property<Vec4>("padding", [padding](GridLayout& c, Vec4 p) { padding(c, p); })
      .field("cellSize", member<GridLayout>(&GridLayout::cellSize))
      .field("cellSpacing", member<GridLayout>(&GridLayout::cellSpacing))
      .field("columns", member<GridLayout>(&GridLayout::columns))
      .field("childAlignment", member<GridLayout>(&GridLayout::childAlignment))
      .field("fitContent", member<GridLayout>(&GridLayout::fitContent));
  schemas()
      .add<Repeat>("Repeat")
      .field("rowTemplate", &Repeat::rowTemplate)
      .field("count", &Repeat::count)
      .field("labelNode", &Repeat::labelNode)
      .field("labelFormat", &Repeat::labelFormat)
      .field("altColor", &Repeat::altColor);
}

}  // namespace host::ui
