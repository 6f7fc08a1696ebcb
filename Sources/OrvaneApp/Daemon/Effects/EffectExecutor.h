#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Daemon/Effects/EffectSinks.h"
#include "Daemon/Effects/WorkspaceLanding.h"
#include "Protocol/SideEffect.h"

namespace orvane {

/// Carries out the effects of reducer steps: moves to the mover on the ax queue (each batch
/// adds 1 to the move epoch), focus behind them, closes, launches, saves, archives, the
/// chrome and the stage's follow-ups.
class EffectExecutor {
  public:
    explicit EffectExecutor(EffectSinks sinks) : sinks_(std::move(sinks)) {}

    /// One step's effects under the model lock; the text of the first failure, if any (the
    /// other effects still run). Refused while handing off. With a landing, each focus
    /// request first checks that the desktop is still where the command left it.
    std::optional<std::string> execute(const std::vector<SideEffect>& effects,
                                       const std::optional<WorkspaceLanding>& landing);

  private:
    EffectSinks sinks_;
};

}  // namespace orvane
