#pragma once
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace dg {

// The offscreen picture each frame is drawn into before it is shown, so the
// last frame can still be read back (for screenshots) after the swap. It is
// multisampled when the driver allows, so that mesh edges are smooth; the
// samples are resolved into a plain picture that is shown and read.
class FrameTarget {
  public:
    static constexpr int kWantedSamples = 4;

    // `samples` 0 or 1: no multisampling.
    explicit FrameTarget(int samples = kWantedSamples);
    ~FrameTarget();
    FrameTarget(const FrameTarget&) = delete;
    FrameTarget& operator=(const FrameTarget&) = delete;

    // (Re)creates the target when the size changed.
    void Resize(int width, int height);
    void Bind() const;
    // Shows the picture in the window's framebuffer. A multisampled one is
    // resolved straight into it where the driver allows, and into the
    // readable copy only when a screenshot asks (Read): a full-screen copy
    // a frame costs a software rasteriser milliseconds.
    void Present();
    // RGBA rows from the top, of the last presented picture.
    bool Read(std::vector<uint8_t>& rgba, int& width, int& height);
    bool ready() const { return _fbo != 0; }
    // Samples per pixel in use: 0 when the driver refused multisampling.
    int samples() const { return _samples; }

  private:
    bool CreateMultisampled(int width, int height);
    void CreatePlain(GLuint& fbo, GLuint& color, int width, int height);
    void Release();
    void Resolve();  // the samples into the readable copy

    int _samples = 0;
    GLuint _fbo = 0, _color = 0;                // what is drawn into
    GLuint _resolveFbo = 0, _resolveColor = 0;  // the resolved picture, when multisampled
    int _width = 0, _height = 0;
    bool _resolveToWindow = true;  // false once the driver refused it
    bool _resolved = false;        // the readable copy holds the last picture
};

}  // namespace dg
