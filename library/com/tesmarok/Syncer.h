#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace com::tesmarok {

// A counting join: tasks are counted under a caller's id, and the caller learns when the last
// task of an id has finished, whatever order they finish in. Every task of a batch must be
// counted before any of them can finish.
class Syncer {
public:
    Syncer() = default;
    // One more pending task under ID.
    static void wait(uint32_t ID);
    // One task of ID is done; true when it was the last one (the id is then forgotten). An id
    // with nothing pending answers false.
    static bool isFinished(uint32_t ID);
    // Forgets every id and count.
    static void resetStatics();

private:
    static void setUp();
    static long indexOf(uint32_t ID);
    // Parallel lists: the ids with pending tasks, in the order each was first waited on, and
    // their counts. Both exist from the first call on.
    static inline std::optional<std::vector<uint32_t>> tasksID;
    static inline std::optional<std::vector<double>> tasksJobs;
};

}  // namespace com::tesmarok
