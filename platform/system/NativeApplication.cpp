/*
 * One lazily made application object records exit codes and forwards them to the host's handler;
 * the runtime reset clears the listeners, the handler and the recorded code.
 */
#include "platform/system/NativeApplication.h"

#include "platform/core/Runtime.h"

namespace rt {

NativeApplication& NativeApplication::nativeApplication() {
    static NativeApplication app;
    return app;
}

void NativeApplication::exit(int code) {
    exitCode_ = code;
    if (exitHandler_) exitHandler_(code);
}

void NativeApplication::resetStatics() {
    NativeApplication& app = nativeApplication();
    app.removeAllListeners();
    app.exitCode_.reset();
    app.exitHandler_ = nullptr;
}

namespace {
const Runtime::OnReset kReset(&NativeApplication::resetStatics);
}  // namespace

}  // namespace rt
