#pragma once
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace dg {

// The offscreen picture each frame is drawn into before it is shown, so the
// last frame can still be read back (for screenshots) after the swap.
class FrameTarget {
  public:
    ~FrameTarget();
    // (Re)creates the target when the size changed.
    void Resize(int width, int height);
    void Bind() const;
    // Copies the picture to the window's framebuffer.
    void Present() const;
    // RGBA rows from the top.
    bool Read(std::vector<uint8_t>& rgba, int& width, int& height) const;
    bool ready() const { return _fbo != 0; }

  private:
    GLuint _fbo = 0, _color = 0;
    int _width = 0, _height = 0;
};

}  // namespace dg
