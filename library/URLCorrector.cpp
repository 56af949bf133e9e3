/*
 * Erases end blanks one at a time, then rejoins the backslash-split pieces with slashes.
 */
#include "URLCorrector.h"

rt::String URLCorrector::correct(const rt::String& url) {
    rt::String s = url;
    while (rt::charAt(s, 0) == u" ") s.erase(0, 1);
    while (rt::charAt(s, static_cast<long long>(s.size()) - 1) == u" ") s.pop_back();
    return rt::join(rt::split(s, u"\\"), u"/");
}
