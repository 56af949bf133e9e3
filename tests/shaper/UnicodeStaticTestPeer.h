/*
 * Gives the tests access to UnicodeStatic's private static state and helpers: the shared shaper,
 * the store and its id, the cache map, the cache key builder, the text id and the code-unit sum
 * used inside each key.
 */
#pragma once
// Reaches the front end's private state from the tests.
#include "UnicodeStatic.h"

struct UnicodeStaticTestPeer {
    static const std::shared_ptr<Unicode>& uni() { return UnicodeStatic::uni; }
    static const std::shared_ptr<rt::SharedObject>& store() { return UnicodeStatic::tempStrings; }
    static const rt::String& tempID() { return UnicodeStatic::tempID; }
    static rt::SharedDataPtr cacheMap() { return UnicodeStatic::cacheMap(); }
    static rt::String cacheKey(double width, double size, const rt::String& tex) {
        return UnicodeStatic::cacheKey(width, size, tex);
    }
    static rt::String textID(rt::TextField* f, const rt::String& tex) { return UnicodeStatic::textID(f, tex); }
    static uint32_t zip(const rt::String& tex) { return UnicodeStatic::zipTheText(tex); }
};
