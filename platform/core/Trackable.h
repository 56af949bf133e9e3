#pragma once
// Listener owners carry a life token so that a listener whose owner is gone is never called:
// the dispatcher holds only a weak reference to the token.
#include <memory>

namespace rt {

class Trackable {
public:
    Trackable() : token_(std::make_shared<char>(0)) {}
    Trackable(const Trackable&) : token_(std::make_shared<char>(0)) {}
    Trackable& operator=(const Trackable&) { return *this; }
    virtual ~Trackable() = default;
    std::weak_ptr<void> lifeToken() const { return token_; }

private:
    std::shared_ptr<char> token_;
};

}  // namespace rt
