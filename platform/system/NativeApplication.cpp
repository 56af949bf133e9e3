#include "platform/system/NativeApplication.h"

namespace rt {

NativeApplication& NativeApplication::nativeApplication() {
    static NativeApplication app;
    return app;
}

void NativeApplication::exit(int code) {
    exitCode_ = code;
    if (exitHandler_) exitHandler_(code);
}

}  // namespace rt
