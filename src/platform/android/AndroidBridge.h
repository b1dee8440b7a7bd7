#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// A Java object reached through the bridge; 0 is none.
struct AndroidObject {
    std::int64_t handle = 0;
    explicit operator bool() const { return handle != 0; }
};

using AndroidArgument =
    std::variant<int, std::int64_t, std::string, std::vector<std::int64_t>, AndroidObject>;

// Calls into the Android runtime: static fields of classes and methods of objects.
class AndroidBridge {
public:
    virtual ~AndroidBridge() = default;
    virtual int GetStaticIntField(const std::string& className, const std::string& field) = 0;
    virtual AndroidObject GetStaticObjectField(const std::string& className, const std::string& field) = 0;
    virtual AndroidObject CallObjectMethod(AndroidObject target, const std::string& method,
                                           const std::vector<AndroidArgument>& args) = 0;
    virtual void CallVoidMethod(AndroidObject target, const std::string& method,
                                const std::vector<AndroidArgument>& args) = 0;

    // The bridge in use; the desktop bridge unless something else was installed.
    static AndroidBridge& Current();
    static void Install(std::unique_ptr<AndroidBridge> bridge);
};

// On the desktop there is no Android: the vibrator's "vibrate" becomes a rumble through the
// window backend's haptics when a device offers one, and everything else does nothing.
class DesktopAndroidBridge : public AndroidBridge {
public:
    // Set by the window backend when a haptic device is present: plays a rumble of that length.
    static inline std::function<void(int milliseconds)> rumble;
    int apiLevel = 30;

    int GetStaticIntField(const std::string& className, const std::string& field) override;
    AndroidObject GetStaticObjectField(const std::string& className, const std::string& field) override;
    AndroidObject CallObjectMethod(AndroidObject target, const std::string& method,
                                   const std::vector<AndroidArgument>& args) override;
    void CallVoidMethod(AndroidObject target, const std::string& method,
                        const std::vector<AndroidArgument>& args) override;
};

// Records every call, for tests; answers fields from a table.
class RecordingAndroidBridge : public AndroidBridge {
public:
    struct Call {
        std::string kind; // "getStaticInt", "getStaticObject", "callObject", "callVoid"
        std::int64_t target = 0;
        std::string name; // class.field or method
        std::vector<AndroidArgument> args;
    };
    std::vector<Call> calls;
    int sdkInt = 30;

    int GetStaticIntField(const std::string& className, const std::string& field) override;
    AndroidObject GetStaticObjectField(const std::string& className, const std::string& field) override;
    AndroidObject CallObjectMethod(AndroidObject target, const std::string& method,
                                   const std::vector<AndroidArgument>& args) override;
    void CallVoidMethod(AndroidObject target, const std::string& method,
                        const std::vector<AndroidArgument>& args) override;

    // The method calls only (what reached the vibrator).
    std::vector<Call> MethodCalls() const;

private:
    std::int64_t nextHandle = 1;
};

} // namespace platform
