#ifndef NATALBOX_TESTS_E2E_NODES_AT_ONCE_H_
#define NATALBOX_TESTS_E2E_NODES_AT_ONCE_H_

// Several nodes of one BBS starting the door at the same moment on one
// tree, and what their files tell of the callers afterwards.

#include <string>
#include <vector>

#include "file_tree.h"
#include "testing/served_tree.h"

namespace e2e {

// The entry CALLERS.LOG gets for a caller served with extra time.
std::string CallersLogEntry(const std::string& name);

// Node N of the tree ("node1", ...) holds the caller callers[N-1]; the same
// name on two nodes is one caller on both.
void LayCallers(const TempDir& dir, const ServedTree& tree,
                const std::vector<std::string>& callers);

// The door started on every node at once, from the door directory
// `door_dir`, the nodes beside it; the exit statuses, in the nodes' order.
std::vector<int> RunNodesAtOnce(const std::string& door_dir, int nodes);

// Another node's lock on the door's directory, as the test holds it; not
// handed down to the door it starts. Let go by closing it.
int HoldLock(const std::string& path);

// What the files tell, counted over the callers of LayCallers, each of
// whose birthday is today and none of whom is in the list before: each is
// to be served once (SFDOORS.DAT line 16 on one node, one whole CALLERS.LOG
// entry) and be in the list, beside the names `kept` that today's list held
// before. Every finding is a test failure too.
struct NodeCount {
  int lost = 0;   // callers missing from the list
  int twice = 0;  // callers served on more than one node, or logged twice
  int torn = 0;   // files neither as before nor whole
};
NodeCount CountServed(const TempDir& dir, const ServedTree& tree,
                      const std::vector<std::string>& callers,
                      const std::vector<std::string>& kept);

}  // namespace e2e

#endif  // NATALBOX_TESTS_E2E_NODES_AT_ONCE_H_
