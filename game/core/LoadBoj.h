#pragma once
// An effect made by the effect player: the asset path it came from and the node instantiated from it.

#include <string>

#include "host/core/node.h"
#include "host/core/object.h"

struct LoadBoj {
  std::string path;
  host::Weak<host::Node> go;
};
