#pragma once
// Drawing layer of a page: every open Pop page is drawn above every open Normal page.

enum class PopType {
  Normal = 0,
  Pop = 1,
};
