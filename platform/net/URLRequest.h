#pragma once
#include "platform/core/String.h"

namespace rt {

// The address of something to load: a URL or a path relative to the book folder, used as
// given (resolved by whoever loads it).
struct URLRequest {
    String url;
};

}  // namespace rt
