#pragma once
#include <epoxy/gl.h>

#include <map>
#include <string>

namespace dg {

// A linked shader program and the locations of its uniforms, looked up once.
class GlProgram {
  public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Sources without the version line (GlslHeader() is put before them); false
    // with a message on failure.
    bool Build(const std::string& name, const char* vertexSource, const char* fragmentSource,
               std::string& error);
    GLuint id() const { return _id; }
    GLint Uniform(const std::string& name);  // -1 when the program has no such uniform

  private:
    GLuint _id = 0;
    std::map<std::string, GLint> _uniforms;
};

// "#version 330 core" on desktop, "#version 300 es" with float precision on phones.
const char* GlslHeader();

}  // namespace dg
