#pragma once

// A window system over a simulated desktop, for the window-system tests.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "AppServices.h"
#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "Windows/AXWindowSystem.h"

namespace orvane {

/// The sim's Accessibility with values a test puts in place of what an application would
/// answer: attribute values of any type (a size where a point belongs) and whole made-up
/// elements, so that misbehaving applications and deep trees can be staged. Everything
/// else goes to the sim.
class SubstitutingAX final : public platform::Accessibility {
  public:
    explicit SubstitutingAX(platform::SimDesktop& sim) : sim_(sim) {}

    void substitute(const platform::AXElement& element, std::string attribute,
                    platform::AXValue value) {
        substitutes_[{element.token, std::move(attribute)}] = std::move(value);
    }
    /// Calls made to substituted attributes, so tests can count walks over made-up trees.
    int substitutedReads() const { return substitutedReads_; }

    bool isProcessTrusted() override { return sim_.isProcessTrusted(); }
    platform::AXElement application(platform::Pid pid) override { return sim_.application(pid); }
    void setMessagingTimeout(const platform::AXElement& e, double seconds) override {
        sim_.setMessagingTimeout(e, seconds);
    }
    platform::AXError copyAttribute(const platform::AXElement& e, std::string_view attribute,
                                    platform::AXValue& out) override {
        if (auto it = substitutes_.find({e.token, std::string(attribute)});
            it != substitutes_.end()) {
            ++substitutedReads_;
            out = it->second;
            return platform::AXError::success;
        }
        return sim_.copyAttribute(e, attribute, out);
    }
    platform::AXError setAttribute(const platform::AXElement& e, std::string_view attribute,
                                   const platform::AXValue& value) override {
        return sim_.setAttribute(e, attribute, value);
    }
    platform::AXError isAttributeSettable(const platform::AXElement& e, std::string_view attribute,
                                          bool& out) override {
        return sim_.isAttributeSettable(e, attribute, out);
    }
    platform::AXError performAction(const platform::AXElement& e,
                                    std::string_view action) override {
        return sim_.performAction(e, action);
    }
    platform::AXError windowNumber(const platform::AXElement& e,
                                   platform::WindowNumber& out) override {
        return sim_.windowNumber(e, out);
    }
    platform::AXError pidOf(const platform::AXElement& e, platform::Pid& out) override {
        return sim_.pidOf(e, out);
    }
    std::shared_ptr<platform::AXObserver> createObserver(platform::Pid pid,
                                                         platform::ObserverCallback callback,
                                                         platform::AXError& error) override {
        return sim_.createObserver(pid, std::move(callback), error);
    }

  private:
    platform::SimDesktop& sim_;
    std::map<std::pair<std::uint64_t, std::string>, platform::AXValue> substitutes_;
    int substitutedReads_ = 0;
};

/// One simulated desktop with a display "MAIN" (1440×900 at the origin), the program's
/// services and the window system over them. Window lists come from the sim in process
/// (there is no helper beside the fake executable).
struct SimWindowSystem {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    SubstitutingAX ax{desktop};
    platform::FakeProcesses processes;
    platform::RecordingUI ui;
    platform::Platform platform{ax, desktop, desktop, desktop, desktop, processes, runtime, ui};
    AppServices services{platform};
    AXWindowSystem windows{platform, services};
    platform::DisplayID mainDisplay =
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1440, 900}, "Main", "MAIN"});

    platform::Pid launch(std::string bundleID,
                         platform::ActivationPolicy policy = platform::ActivationPolicy::regular) {
        platform::SimAppSpec spec;
        spec.name = bundleID + " app";
        spec.bundleID = std::move(bundleID);
        spec.policy = policy;
        return desktop.launchApp(spec);
    }
    platform::WindowNumber open(platform::Pid pid, Rect frame, std::string title = "Doc") {
        platform::SimWindowSpec spec;
        spec.pid = pid;
        spec.frame = frame;
        spec.title = std::move(title);
        return desktop.openWindow(spec);
    }
    /// The sim's displays as the model records them.
    std::vector<DisplayInfo> displays() {
        std::vector<DisplayInfo> list;
        for (auto id : desktop.activeDisplays()) {
            const Rect bounds = desktop.bounds(id);
            list.push_back(DisplayInfo{desktop.uuidString(id).value_or(""), "", bounds, bounds,
                                       id == mainDisplay});
        }
        return list;
    }
    std::vector<WindowRecord> enumerate() { return windows.enumerateWindows(displays()); }
    /// The call log lines that contain `part`.
    std::vector<std::string> log(const std::string& part) {
        std::vector<std::string> lines;
        for (auto& line : desktop.axLog())
            if (line.find(part) != std::string::npos) lines.push_back(line);
        return lines;
    }
    std::size_t count(const std::string& part) { return log(part).size(); }
};

}  // namespace orvane
