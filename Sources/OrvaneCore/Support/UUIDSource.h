#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace orvane {

/// Where fresh identifiers (panes, splits, workspaces) come from. Production code calls
/// `makeUUID()`; tests install a deterministic source for the current thread.
class UUIDSource {
  public:
    virtual ~UUIDSource() = default;
    /// An uppercase 36-character version-4 UUID text.
    virtual std::string next() = 0;
};

/// Random version-4 UUIDs from the operating system's generator.
class RandomUUIDSource final : public UUIDSource {
  public:
    std::string next() override;
};

/// "00000000-0000-4000-8000-000000000001", "...0002", ...: well-formed, predictable.
class SequentialUUIDSource final : public UUIDSource {
  public:
    explicit SequentialUUIDSource(uint64_t first = 1) : counter_(first) {}
    std::string next() override;

  private:
    uint64_t counter_;
};

/// A fresh identifier from the current thread's source (random unless a test replaced it).
std::string makeUUID();
/// The source `makeUUID` draws from on this thread now.
UUIDSource& currentUUIDSource();

/// Replaces the current thread's UUID source for its lifetime.
class ScopedUUIDSource {
  public:
    explicit ScopedUUIDSource(UUIDSource& source);
    ~ScopedUUIDSource();
    ScopedUUIDSource(const ScopedUUIDSource&) = delete;
    ScopedUUIDSource& operator=(const ScopedUUIDSource&) = delete;

  private:
    UUIDSource* previous_;
};

/// Formats 128 bits as an uppercase UUID text, forcing the version-4 and variant bits.
std::string formatUUIDv4(uint64_t high, uint64_t low);

}  // namespace orvane
