#pragma once

#include <string>

namespace platform {

struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    bool Contains(float px, float py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    // Whether the two share any area (touching edges do not).
    bool Overlaps(const Rect& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }

    template <class V>
    void Fields(V& v) {
        v("x", x);
        v("y", y);
        v("width", width);
        v("height", height);
    }
};

// The screen the game draws to, in pixels with the origin at the bottom left. The window backend
// keeps it current; headless runs keep the default portrait size.
class Screen {
public:
    static inline int width = 540;
    static inline int height = 960;
    static inline float dpi = 160.0f;
    static inline Rect safeArea{0.0f, 0.0f, 540.0f, 960.0f};
    static inline std::string platformName = "Desktop";

    static void SetSize(int w, int h) {
        width = w;
        height = h;
        safeArea = {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
    }
    static float Aspect() {
        return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    }
};

} // namespace platform
