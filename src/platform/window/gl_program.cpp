/*
 * Compiles a vertex and a fragment source into a linked GL program and remembers its uniform
 * locations. Build sends both sources through Compile, links the results and drops the shader
 * objects; a failure comes back as false with the driver's log in the message. Uniform needs a
 * program that Build has linked.
 */
#include "platform/window/gl_program.h"

#include <vector>

namespace dg {

namespace {
GLuint Compile(GLenum kind, const char* source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    // GLSL wants the version line before any other code, so the header is the first part.
    const char* parts[2] = {GlslHeader(), source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The extra zeroed byte keeps the log a valid string even when the reported length is 0.
        std::vector<char> log(static_cast<size_t>(length) + 1);
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        error = log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}  // namespace

const char* GlslHeader() {
#if defined(__ANDROID__) || defined(__APPLE__)
    return "#version 300 es\nprecision highp float;\n";
#else
    return "#version 330 core\n";
#endif
}

GlProgram::~GlProgram() {
    if (_id) glDeleteProgram(_id);
}

bool GlProgram::Build(const std::string& name, const char* vertexSource, const char* fragmentSource,
                      std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) {
        error = "shader " + name + " (vertex): " + error;
        return false;
    }
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        error = "shader " + name + " (fragment): " + error;
        return false;
    }
    _id = glCreateProgram();
    glAttachShader(_id, vs);
    glAttachShader(_id, fs);
    glLinkProgram(_id);
    // Attached shaders are only marked for deletion and go away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(_id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(_id, sizeof log, nullptr, log);
        error = "shader " + name + " (link): " + log;
        glDeleteProgram(_id);
        // Keeps the destructor from deleting the same name again.
        _id = 0;
        return false;
    }
    return true;
}

GLint GlProgram::Uniform(const std::string& name) {
    auto it = _uniforms.find(name);
    if (it != _uniforms.end()) return it->second;
    GLint location = glGetUniformLocation(_id, name.c_str());
    // A location of -1 is stored too, so an absent uniform is looked up once.
    _uniforms[name] = location;
    return location;
}

}  // namespace dg
