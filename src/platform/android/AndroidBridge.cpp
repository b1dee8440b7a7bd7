/*
 * Holds the one bridge that callers share and implements two that run without Android. Current
 * creates the desktop bridge when the slot is empty, and Install replaces whatever is there. The
 * desktop bridge acts only on a vibrate call, while the recording one logs each call and numbers
 * the objects it hands out.
 */
#include "platform/android/AndroidBridge.h"

namespace platform {

namespace {
// A function-local static is built on first use, so the slot is ready even for callers that run
// during static initialisation.
std::unique_ptr<AndroidBridge>& Slot() {
    static std::unique_ptr<AndroidBridge> bridge;
    return bridge;
}
} // namespace

AndroidBridge& AndroidBridge::Current() {
    auto& s = Slot();
    // Installing a null pointer therefore brings the desktop bridge back on the next call.
    if (!s) s = std::make_unique<DesktopAndroidBridge>();
    return *s;
}

void AndroidBridge::Install(std::unique_ptr<AndroidBridge> bridge) {
    // Destroys the bridge installed before, so references taken from Current earlier must not be
    // used again.
    Slot() = std::move(bridge);
}

int DesktopAndroidBridge::GetStaticIntField(const std::string& className, const std::string& field) {
    if (className == "android.os.Build$VERSION" && field == "SDK_INT") return apiLevel;
    return 0;
}

AndroidObject DesktopAndroidBridge::GetStaticObjectField(const std::string&, const std::string&) {
    // A non-zero handle makes the object test true, so a caller that checks for none still goes on
    // to its method call.
    return {1};
}

AndroidObject DesktopAndroidBridge::CallObjectMethod(AndroidObject, const std::string&,
                                                     const std::vector<AndroidArgument>&) {
    return {1};
}

void DesktopAndroidBridge::CallVoidMethod(AndroidObject, const std::string& method,
                                          const std::vector<AndroidArgument>& args) {
    if (method != "vibrate" || !rumble || args.empty()) return;
    // The duration must be passed as a 64-bit integer; a plain int is another alternative of the
    // variant and plays nothing.
    if (auto* ms = std::get_if<std::int64_t>(&args[0])) {
        rumble(static_cast<int>(*ms));
    } else if (auto* pattern = std::get_if<std::vector<std::int64_t>>(&args[0])) {
        // Off/on pairs: rumble for the total on-time; the desktop has no finer control.
        std::int64_t on = 0;
        // The pattern {0, 100, 50, 200} adds entries 1 and 3 into one rumble of 300 ms.
        for (size_t i = 1; i < pattern->size(); i += 2)
            on += (*pattern)[i];
        if (on > 0) rumble(static_cast<int>(on));
    }
}

int RecordingAndroidBridge::GetStaticIntField(const std::string& className, const std::string& field) {
    calls.push_back({"getStaticInt", 0, className + "." + field, {}});
    return className == "android.os.Build$VERSION" && field == "SDK_INT" ? sdkInt : 0;
}

AndroidObject RecordingAndroidBridge::GetStaticObjectField(const std::string& className,
                                                           const std::string& field) {
    calls.push_back({"getStaticObject", 0, className + "." + field, {}});
    // Handles count up from 1, so none equals 0, and a later call's target tells which result it
    // was made on.
    return {nextHandle++};
}

AndroidObject RecordingAndroidBridge::CallObjectMethod(AndroidObject target, const std::string& method,
                                                       const std::vector<AndroidArgument>& args) {
    calls.push_back({"callObject", target.handle, method, args});
    return {nextHandle++};
}

void RecordingAndroidBridge::CallVoidMethod(AndroidObject target, const std::string& method,
                                            const std::vector<AndroidArgument>& args) {
    calls.push_back({"callVoid", target.handle, method, args});
}

std::vector<RecordingAndroidBridge::Call> RecordingAndroidBridge::MethodCalls() const {
    std::vector<Call> out;
    for (auto& c : calls)
        if (c.kind == "callVoid" || c.kind == "callObject") out.push_back(c);
    return out;
}

} // namespace platform
