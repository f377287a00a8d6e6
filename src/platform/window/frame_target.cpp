/*
 * Holds the offscreen framebuffer a frame is drawn into, copies it to the window and reads it
 * back. Resize comes first and builds either one plain buffer, or a multisampled one plus a plain
 * copy; Bind, the drawing and Present then follow for each frame. A nonzero _resolveFbo marks the
 * multisampled case, and _resolved tells whether the plain copy matches the samples. The GL
 * context must be current for all of this, the destructor included.
 */
#include "platform/window/frame_target.h"

#include <algorithm>
#include <string>

#include "platform/log.h"

namespace dg {

// Counts of 0 and 1 both become 0, which later code tests as plain. A driver maximum below the
// wish is taken instead: 4 wanted with at most 2 offered gives 2.
FrameTarget::FrameTarget(int samples) : _samples(samples > 1 ? samples : 0) {
    if (!_samples) return;
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    _samples = std::min(_samples, static_cast<int>(most));
    if (_samples <= 1) {
        Log::Warning("the GL driver offers no multisampling; edges are drawn without smoothing");
        _samples = 0;
    }
}

FrameTarget::~FrameTarget() {
    Release();
}

void FrameTarget::Release() {
    // Zero names are skipped and deleted ones zeroed, so a second call, or one on a target never
    // sized, deletes nothing.
    for (GLuint* rb : {&_color, &_resolveColor})
        if (*rb) glDeleteRenderbuffers(1, rb);
    for (GLuint* fb : {&_fbo, &_resolveFbo})
        if (*fb) glDeleteFramebuffers(1, fb);
    _color = _resolveColor = _fbo = _resolveFbo = 0;
    _resolved = false;
}

void FrameTarget::CreatePlain(GLuint& fbo, GLuint& color, int width, int height) {
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool FrameTarget::CreateMultisampled(int width, int height) {
    // Errors left by earlier calls are emptied out, so that the one read after the creation can
    // only come from it.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenFramebuffers(1, &_fbo);
    glGenRenderbuffers(1, &_color);
    glBindRenderbuffer(GL_RENDERBUFFER, _color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, _samples, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    GLenum err = glGetError();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status == GL_FRAMEBUFFER_COMPLETE && err == GL_NO_ERROR) return true;
    Log::Warning("the GL driver refused a " + std::to_string(_samples) +
                 "x multisampled frame; edges are drawn without smoothing");
    // Zeroes _fbo again, which makes Resize build the plain target.
    Release();
    return false;
}

void FrameTarget::Resize(int width, int height) {
    // An empty size keeps the old target, and an equal size keeps it as long as _fbo exists. Any
    // other size discards the old picture.
    if (width <= 0 || height <= 0 || (width == _width && height == _height && _fbo)) return;
    Release();
    // A refusal is final: later sizes go straight to the plain target, and
    // the warning is given once.
    if (_samples && CreateMultisampled(width, height))
        CreatePlain(_resolveFbo, _resolveColor, width, height);
    else
        _samples = 0;
    if (!_fbo) CreatePlain(_fbo, _color, width, height);
    _width = width;
    _height = height;
}

void FrameTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
}

void FrameTarget::Present() {
    // The errors are emptied first, since the check after the blit decides whether later frames
    // keep this direct path. A refusal falls through, so the same frame is still shown by way of
    // the plain copy.
    if (_resolveFbo && _resolveToWindow) {
        while (glGetError() != GL_NO_ERROR) {
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The plain copy now lags behind the samples; Read refreshes it on demand.
        _resolved = false;
        if (glGetError() == GL_NO_ERROR) return;
        // Some drivers resolve only between framebuffers of one format.
        _resolveToWindow = false;
    }
    GLuint shown = _fbo;
    if (_resolveFbo) {
        Resolve();
        shown = _resolveFbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, shown);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FrameTarget::Resolve() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolveFbo);
    glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    _resolved = true;
}

// Returns false, with the outputs untouched, while no target has been built.
bool FrameTarget::Read(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!_fbo) return false;
    // The samples still hold the last picture: nothing is drawn between a
    // frame's Present and the next frame's Bind.
    if (_resolveFbo && !_resolved) Resolve();
    width = _width;
    height = _height;
    std::vector<uint8_t> bottomUp(static_cast<size_t>(_width) * _height * 4);
    // Multisampled pixels cannot be read directly: read the resolved copy.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _resolveFbo ? _resolveFbo : _fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    size_t row = static_cast<size_t>(_width) * 4;
    // GL gives the bottom row first: with a height of 3, output row 0 is copied from row 2.
    rgba.resize(bottomUp.size());
    for (int y = 0; y < _height; ++y)
        std::copy_n(&bottomUp[(_height - 1 - y) * row], row, &rgba[y * row]);
    return true;
}

}  // namespace dg
