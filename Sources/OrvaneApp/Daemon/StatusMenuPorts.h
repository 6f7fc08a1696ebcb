#pragma once

#include <memory>

#include "StatusMenu/LayoutsPort.h"

namespace orvane {

class OrvaneDaemonController;

/// The layouts menus' port over `controller`, held weakly.
LayoutsPort makeLayoutsPort(std::weak_ptr<OrvaneDaemonController> controller);

}  // namespace orvane
