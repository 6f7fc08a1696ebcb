#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace orvane {

/// The picture budget of a machine with that much physical memory: a 32nd of it, at most
/// 512 MiB.
int64_t overviewCacheBudget(int64_t physicalMemoryBytes);
/// This machine's physical memory in bytes, read once per process; 0 when it cannot be read.
int64_t physicalMemoryBytes();

/// The Overview's still window pictures by window number, kept between requests and between
/// openings within a byte budget. Pictures of protected windows (on screen or being fetched)
/// stay; the others go oldest first whenever the total exceeds the budget, and all at once
/// while under pressure. A plain value: no locking and no timers; the owner decides what is
/// protected and when the pressure comes and goes.
template <class Picture>
class OverviewCache {
  public:
    explicit OverviewCache(int64_t budget) : budget_(budget) {}
    /// Empty, with this machine's budget.
    static OverviewCache forThisMachine() {
        return OverviewCache(overviewCacheBudget(physicalMemoryBytes()));
    }

    const std::map<uint32_t, Picture>& frames() const { return frames_; }
    const std::map<uint32_t, int64_t>& costs() const { return costs_; }
    /// Oldest first; each cached window once.
    const std::vector<uint32_t>& order() const { return order_; }
    const std::set<uint32_t>& visible() const { return visible_; }
    int64_t total() const { return total_; }
    int64_t budget() const { return budget_; }
    bool underPressure() const { return underPressure_; }
    /// While set, every trim after a change keeps nothing unprotected.
    void setUnderPressure(bool value) { underPressure_ = value; }

    /// Caches the picture as the newest, replacing the window's former one, and trims.
    void store(Picture picture, uint32_t id, int64_t bytes) {
        remove(id);
        frames_.insert_or_assign(id, std::move(picture));
        costs_[id] = bytes;
        total_ += bytes;
        order_.push_back(id);
        trim(limit());
    }

    /// Replaces the protected set, makes the protected pictures the newest and trims.
    void protect(std::set<uint32_t> ids) {
        visible_ = std::move(ids);
        std::stable_partition(order_.begin(), order_.end(),
                              [&](uint32_t id) { return !visible_.contains(id); });
        trim(limit());
    }

    /// Forgets every picture of a window not in `ids`, protected or not.
    void keepOnly(const std::set<uint32_t>& ids) {
        const std::vector<uint32_t> oldestFirst = order_;
        for (uint32_t id : oldestFirst) {
            if (!ids.contains(id)) remove(id);
        }
    }

    /// Evicts unprotected pictures until the total is at most `limit`: first every one that
    /// alone exceeds it, then the oldest. Protected pictures stay even above the limit.
    void trim(int64_t limit) {
        if (total_ <= limit) return;
        for (uint32_t id : std::vector<uint32_t>(order_)) {
            if (!visible_.contains(id) && costs_.at(id) > limit) remove(id);
        }
        if (total_ <= limit) return;
        for (uint32_t id : std::vector<uint32_t>(order_)) {
            if (total_ <= limit) return;
            if (!visible_.contains(id)) remove(id);
        }
    }

  private:
    int64_t limit() const { return underPressure_ ? 0 : budget_; }

    void remove(uint32_t id) {
        auto cost = costs_.find(id);
        if (cost == costs_.end()) return;
        total_ -= cost->second;
        costs_.erase(cost);
        frames_.erase(id);
        order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
    }

    std::map<uint32_t, Picture> frames_;
    std::map<uint32_t, int64_t> costs_;
    std::vector<uint32_t> order_;
    std::set<uint32_t> visible_;
    int64_t total_ = 0;
    int64_t budget_;
    bool underPressure_ = false;
};

}  // namespace orvane
