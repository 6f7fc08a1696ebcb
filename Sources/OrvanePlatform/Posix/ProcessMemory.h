#pragma once

namespace orvane::platform {

/// How the process's allocator keeps the memory its threads free. With glibc, every thread
/// that allocates while another holds an arena's lock gets an arena of its own (up to eight
/// per core), and freed pages in the middle of an arena stay resident until trimmed.
struct ProcessMemory {
    /// At most two arenas: the daemon's threads mostly wait, so they rarely contend for one,
    /// and each further arena keeps its own peak. Before any thread starts.
    static void limitArenas();
    /// Hands the free pages of every arena back to the system.
    static void returnFreePages();
};

}  // namespace orvane::platform
