#pragma once
// Easing curves: functions of progress t in 0..1 giving eased progress (0 at t = 0, 1 at t = 1; the Back and
// Elastic families overshoot in between).

#include <optional>
#include <string_view>

namespace host::tween {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

/// The curve a tween uses unless told otherwise: a gentle quadratic ease-out.
constexpr Ease kDefaultEase = Ease::OutQuad;

/// Eased progress for `t` (clamped to 0..1).
float evaluate(Ease ease, float t);

/// The curve named `name` as content writes it ("Linear", "OutQuint", "InOutBack"; "Default" is kDefaultEase),
/// or nothing for an unknown name.
std::optional<Ease> easeFromName(std::string_view name);
std::string_view easeName(Ease ease);

}  // namespace host::tween
