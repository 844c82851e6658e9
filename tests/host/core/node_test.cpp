#include <gtest/gtest.h>

#include <functional>

#include "host/core/engine.h"

using namespace host;

namespace {
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Node, BuildsATreeAndFindsNodesByRelativePath) {
  Engine engine;
  Node* car = engine.createNode("Car");
  Node* body = car->createChild("Body");
  Node* cube = body->createChild("Cube");
  cube->createChild("1");
  cube->createChild("2");
  EXPECT_EQ(car->find("Body/Cube/2"), cube->child(1));
  EXPECT_EQ(car->find("Body/Missing"), nullptr);
  EXPECT_EQ(cube->child(0)->siblingIndex(), 0);
  cube->child(1)->setAsFirstSibling();
  EXPECT_EQ(cube->child(0)->name(), "2");
  EXPECT_EQ(engine.activeScene()->findRoot("Car"), car);
}

TEST(Node, WorldTransformFollowsTheParentChain) {
  Engine engine;
  Node* parent = engine.createNode("P");
  parent->setPosition({1, 2, 3});
  parent->setEulerAngles({0, 0, 90});
  parent->setLocalScale({2, 2, 2});
  Node* child = parent->createChild("C");
  child->setLocalPosition({1, 0, 0});
  expectNear(child->position(), {1, 4, 3});  // x turned onto y, scaled by 2
  child->setPosition({0, 0, 0});
  expectNear(child->position(), {0, 0, 0});
  expectNear(parent->inverseTransformPoint(child->position()), child->localPosition());
}

TEST(Node, ReparentingKeepsTheWorldPose) {
  Engine engine;
  Node* a = engine.createNode("A");
  a->setPosition({5, 0, 0});
  Node* b = engine.createNode("B");
  b->setPosition({1, 1, 0});
  b->setParent(a, true);
  expectNear(b->position(), {1, 1, 0});
  expectNear(b->localPosition(), {-4, 1, 0});
  EXPECT_EQ(engine.activeScene()->roots().size(), 1u);
}

TEST(Node, DirectionSettersTurnTheNode) {
  Engine engine;
  Node* n = engine.createNode("N");
  const Vec3 diag = glm::normalize(Vec3(1, 1, 0));
  n->setRight(diag);
  expectNear(n->right(), diag);
  expectNear(n->forward(), {0, 0, 1});  // smallest rotation about z keeps forward
  n->setForward({1, 0, 0});
  expectNear(n->forward(), {1, 0, 0});
  expectNear(n->up(), {0, 1, 0});  // look rotation keeps world up
}

TEST(Node, EulerAnglesRoundTrip) {
  const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 0, 315}, {45, 90 - 1, 0}, {350, 10, 180}};
  for (const Vec3& c : cases) {
    const Quat q = eulerToQuat(c);
    const Quat back = eulerToQuat(quatToEuler(q));
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << c.x << "," << c.y << "," << c.z;
  }
}

TEST(Node, KeptWorldMatricesFollowEveryChangeAbove) {
  Engine engine;
  Node* a = engine.createNode("A");
  Node* b = a->createChild("B");
  Node* c = b->createChild("C");
  Node* other = engine.createNode("Other");
  other->setPosition({0, 7, 0});
  c->setLocalPosition({1, 0, 0});
  auto expected = [&] {
    Mat4 m = c->localMatrix();
    for (Node* n = c->parent(); n; n = n->parent()) m = n->localMatrix() * m;
    return m;
  };
  const auto check = [&](const char* what) {
    SCOPED_TRACE(what);
    const Mat4 kept = c->worldMatrix(), fresh = expected();
    for (int i = 0; i < 4; ++i) expectNear(Vec3(kept[i]), Vec3(fresh[i]));
  };
  check("first");
  a->setPosition({2, 0, 0});
  check("grandparent moved");
  b->setLocalEulerAngles({0, 0, 90});
  check("parent turned");
  a->setLocalScale({3, 3, 3});
  check("grandparent scaled");
  b->worldMatrix();  // the parent's matrix asked for on its own, then the grandparent moves again
  a->setPosition({5, 1, 0});
  check("grandparent moved after the parent's matrix was asked for");
  b->setParent(other, false);
  check("parent moved under another node");
  b->setParent(nullptr, false);
  check("parent made a root");
}

TEST(Node, TheSubtreeVersionMovesOnForEveryChangeBelowButNotForTheNodesOwnMove) {
  Engine engine;
  Node* root = engine.createNode("Root");
  Node* body = root->createChild("Body");
  Node* mid = body->createChild("Mid");
  Node* leaf = mid->createChild("Leaf");
  Node* elsewhere = engine.createNode("Elsewhere");
  struct Case {
    const char* what;
    std::function<void()> change;
    bool seen;  // by Body
  };
  const Case cases[] = {
      {"the body moved",
       [&] {
         body->setPosition({1, 0, 0});
       },
       false},
      {"the body's parent moved",
       [&] {
         root->setPosition({0, 1, 0});
       },
       false},
      {"a leaf moved",
       [&] {
         leaf->setLocalPosition({0, 0, 1});
       },
       true},
      {"a middle node turned",
       [&] {
         mid->setLocalEulerAngles({0, 0, 30});
       },
       true},
      {"a leaf scaled",
       [&] {
         leaf->setLocalScale({2, 2, 2});
       },
       true},
      {"a leaf on another layer", [&] { leaf->setLayer(5); }, true},
      {"the body on another layer", [&] { body->setLayer(5); }, true},
      {"a child added", [&] { mid->createChild("New"); }, true},
      {"a leaf moved away", [&] { leaf->setParent(elsewhere, true); }, true},
      {"a node moved in from elsewhere", [&] { leaf->setParent(mid, false); }, true},
      {"a node elsewhere moved",
       [&] {
         elsewhere->setPosition({5, 0, 0});
       },
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const uint64_t before = body->subtreeVersion();
    const uint64_t rootBefore = root->subtreeVersion();
    k.change();
    EXPECT_EQ(body->subtreeVersion() != before, k.seen);
    if (k.seen) {
      EXPECT_NE(root->subtreeVersion(), rootBefore);  // and so does every node above
    }
  }
}

TEST(Node, MovesAreReportedOnlyForNodesWithSomethingWatchedBelow) {
  Engine engine;
  Node* root = engine.createNode("Root");
  Node* mid = root->createChild("Mid");
  Node* leaf = mid->createChild("Leaf");
  Node* bystander = engine.createNode("Bystander");
  std::vector<Node*> moved;
  Node::takeMovedNodes(moved);
  leaf->watch();
  EXPECT_EQ(root->watchedInSubtree(), 1);
  bystander->setPosition({1, 0, 0});  // nothing watched below it
  root->setPosition({1, 0, 0});
  root->setPosition({2, 0, 0});  // reported once
  leaf->setLayer(3);
  Node::takeMovedNodes(moved);
  EXPECT_EQ(moved, (std::vector<Node*>{root, leaf}));
  // Moving the watched subtree elsewhere moves its count with it.
  mid->setParent(bystander, true);
  EXPECT_EQ(root->watchedInSubtree(), 0);
  EXPECT_EQ(bystander->watchedInSubtree(), 1);
  Node::takeMovedNodes(moved);
  EXPECT_EQ(moved, (std::vector<Node*>{mid}));
  // A reported node destroyed before the report is taken is left out.
  leaf->setPosition({0, 1, 0});
  leaf->unwatch();
  EXPECT_EQ(bystander->watchedInSubtree(), 0);
  engine.destroyImmediate(mid);
  Node::takeMovedNodes(moved);
  EXPECT_TRUE(moved.empty());
}
