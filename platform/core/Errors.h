#pragma once
// The runtime's catchable errors. A member used on a null reference raises TypeError, as the
// content expects; code reaches nullable pointers only through checked().
#include <stdexcept>
#include <string>

#include "platform/core/String.h"

namespace rt {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
    explicit Error(const String& message) : std::runtime_error(toUtf8(message)) {}
    virtual std::string name() const { return "Error"; }
    // "Error: <message>"
    std::string toString() const { return name() + ": " + what(); }
};

class TypeError : public Error {
public:
    using Error::Error;
    std::string name() const override { return "TypeError"; }
};

class ArgumentError : public Error {
public:
    using Error::Error;
    std::string name() const override { return "ArgumentError"; }
};

class RangeError : public Error {
public:
    using Error::Error;
    std::string name() const override { return "RangeError"; }
};

// A value of any kind thrown by code that throws plain text.
class ThrownString : public Error {
public:
    explicit ThrownString(const String& s) : Error(s), value(s) {}
    String value;
};

template <class P>
P& checked(P& p, const char* what = "object") {
    if (!p)
        throw TypeError(std::string("Cannot access a property or method of a null object reference (") + what + ")");
    return p;
}

template <class T>
T* checked(T* p, const char* what = "object") {
    if (!p)
        throw TypeError(std::string("Cannot access a property or method of a null object reference (") + what + ")");
    return p;
}

}  // namespace rt
