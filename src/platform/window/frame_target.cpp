#include "platform/window/frame_target.h"

#include <algorithm>

namespace dg {

FrameTarget::~FrameTarget() {
    if (_color) glDeleteRenderbuffers(1, &_color);
    if (_fbo) glDeleteFramebuffers(1, &_fbo);
}

void FrameTarget::Resize(int width, int height) {
    if (width <= 0 || height <= 0 || (width == _width && height == _height && _fbo)) return;
    if (!_fbo) glGenFramebuffers(1, &_fbo);
    if (!_color) glGenRenderbuffers(1, &_color);
    glBindRenderbuffer(GL_RENDERBUFFER, _color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    _width = width;
    _height = height;
}

void FrameTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
}

void FrameTarget::Present() const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool FrameTarget::Read(std::vector<uint8_t>& rgba, int& width, int& height) const {
    if (!_fbo) return false;
    width = _width;
    height = _height;
    std::vector<uint8_t> bottomUp(static_cast<size_t>(_width) * _height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    size_t row = static_cast<size_t>(_width) * 4;
    rgba.resize(bottomUp.size());
    for (int y = 0; y < _height; ++y)
        std::copy_n(&bottomUp[(_height - 1 - y) * row], row, &rgba[y * row]);
    return true;
}

}  // namespace dg
