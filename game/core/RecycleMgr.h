#pragma once
// The scene-node pool. Effects and other short-lived nodes made from an asset path go back to the pool instead of
// being destroyed, and the next request for the same path takes the oldest one out again.
//
// The pool holds its nodes weakly: a node destroyed while pooled (by a scene load, or by anyone who kept a
// reference to it) is skipped and dropped, never handed back.
#include <deque>
#include <map>
#include <string>

#include "game/core/Singleton.h"
#include "host/core/node.h"

class RecycleMgr : public ComponentSingleton<RecycleMgr> {
 public:
  /// Pooled nodes by asset path, oldest first.
  std::map<std::string, std::deque<host::Weak<host::Node>>> rGoList;

  /// Marks `gameObject` (its root, in fact) to survive scene loads.
  static void AddDontDestoryGo(host::Node* gameObject);
  /// Deactivates `go`, moves it under the pool's node and appends it to the list of `path`. A node already
  /// pooled is not added twice.
  void Recycle(const std::string& path, host::Node* go);
  /// Takes the oldest live pooled node of `path` out of the pool (still inactive, still under the pool's node);
  /// nullptr when there is none.
  host::Node* GetGo(const std::string& path);
  /// How many live nodes of `path` the pool holds.
  size_t Count(const std::string& path) const;
};

/// Returns its node to the pool after a delay of game time.
class AutoRecycle : public host::Component {
 public:
  /// The asset path under which the node returns to the pool.
  std::string path;

  void SetPath(const std::string& p) { path = p; }
  /// After `time` seconds of game time, Recycle().
  void DoRecycle(float time);
  /// Returns the node to the pool under `path` (when set). Without a pool the node is destroyed, so that an
  /// effect never lingers on screen.
  void Recycle();
};
