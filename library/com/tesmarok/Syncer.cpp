/*
 * Both parallel lists are static and are created lazily in setUp, so any call works first. wait
 * appends a new id or raises its count, and isFinished lowers the count and erases the entry when
 * it reaches zero.
 */
#include "com/tesmarok/Syncer.h"

namespace com::tesmarok {

void Syncer::setUp() {
    if (!tasksID) {
        tasksID.emplace();
        tasksJobs.emplace();
    }
}

long Syncer::indexOf(uint32_t ID) {
    for (size_t i = 0; i < tasksID->size(); ++i)
        if ((*tasksID)[i] == ID) return static_cast<long>(i);
    return -1;
}

void Syncer::wait(uint32_t ID) {
    setUp();
    long i = indexOf(ID);
    if (i != -1) {
        (*tasksJobs)[static_cast<size_t>(i)] += 1;
    } else {
        tasksID->push_back(ID);
        tasksJobs->push_back(1);
    }
}

bool Syncer::isFinished(uint32_t ID) {
    setUp();
    long i = indexOf(ID);
    // An unknown id changes nothing, so extra finishes just answer false.
    if (i == -1) return false;
    auto at = static_cast<size_t>(i);
    (*tasksJobs)[at] -= 1;
    if ((*tasksJobs)[at] <= 0) {
        tasksID->erase(tasksID->begin() + i);
        tasksJobs->erase(tasksJobs->begin() + i);
        return true;
    }
    return false;
}

void Syncer::resetStatics() {
    tasksID.reset();
    tasksJobs.reset();
}

}  // namespace com::tesmarok
