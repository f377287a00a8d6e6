#pragma once

namespace dg {

// The drawable size in pixels. Never 0: a minimised window reports its last
// real size, so nothing divides by a zero screen.
class Screen {
  public:
    static int width() { return _width; }
    static int height() { return _height; }
    static float dpi() { return _dpi; }
    static void Set(int w, int h) {
        if (w > 0) _width = w;
        if (h > 0) _height = h;
    }
    static void SetDpi(float dpi) { _dpi = dpi > 0 ? dpi : 96; }
    static bool minimised() { return _minimised; }
    static void SetMinimised(bool m) { _minimised = m; }

  private:
    static inline int _width = 1280;
    static inline int _height = 720;
    static inline float _dpi = 96;
    static inline bool _minimised = false;
};

}  // namespace dg
