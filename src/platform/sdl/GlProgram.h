#pragma once

#include <epoxy/gl.h>

namespace platform::sdl {

// A linked GLSL program; owns the GL object. Needs a current context to build and to destroy.
class GlProgram {
public:
    GlProgram() = default;
    // Throws std::runtime_error with the compiler's log when a stage does not compile or link.
    GlProgram(const char* name, const char* vertexSource, const char* fragmentSource);
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    GlProgram(GlProgram&& other) noexcept : id(other.id) { other.id = 0; }
    GlProgram& operator=(GlProgram&& other) noexcept;
    ~GlProgram();

    GLuint Id() const { return id; }
    // -1 (ignored by glUniform*) for a uniform the compiler dropped.
    GLint Uniform(const char* uniformName) const { return glGetUniformLocation(id, uniformName); }

private:
    GLuint id = 0;
};

} // namespace platform::sdl
