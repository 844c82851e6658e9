#pragma once
// Loading page templates for the page manager.

#include <functional>
#include <string>

namespace host {
class Node;
}

/// Loads the template at `path` through the asset loader, instantiates it under `parent` and hands the instance to
/// `done` (in a later frame, or at once when the template is cached). `done` receives nullptr when the template
/// cannot be had or `parent` has gone meanwhile.
void LoadPageTemplate(const std::string& path, std::function<void(host::Node*)> done, host::Node* parent);
