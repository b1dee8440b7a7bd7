/*
 * Builds a GL program from two sources and owns its handle. The constructor compiles each stage
 * through Compile, links them and throws with the driver's log on failure, releasing what it had
 * created so far. An id of 0 means no program, which the move assignment and the destructor rely
 * on.
 */
#include "platform/sdl/GlProgram.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace platform::sdl {

namespace {

std::string Log(GLuint object, bool program) {
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
            : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the terminating null; with no log the string still holds one null and
    // reads as empty.
    std::string log(static_cast<size_t>(length > 1 ? length : 1), '\0');
    program ? glGetProgramInfoLog(object, length, nullptr, log.data())
            : glGetShaderInfoLog(object, length, nullptr, log.data());
    return log.c_str();
}

GLuint Compile(const char* name, GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::string log = Log(shader, false);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("shader '") + name + "' (" +
                                 (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                                 ") does not compile: " + log);
    }
    return shader;
}

} // namespace

GlProgram::GlProgram(const char* name, const char* vertexSource, const char* fragmentSource) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = 0;
    try {
        fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    // A shader attached to a program is only marked for deletion here and goes when the program
    // does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::string log = Log(id, true);
        // The destructor does not run for a constructor that throws, so the program is deleted
        // here.
        glDeleteProgram(id);
        id = 0;
        throw std::runtime_error(std::string("shader '") + name + "' does not link: " + log);
    }
}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    if (this != &other) {
        if (id) glDeleteProgram(id);
        // Leaving 0 behind stops the other object's destructor from deleting the program taken
        // over.
        id = std::exchange(other.id, 0);
    }
    return *this;
}

GlProgram::~GlProgram() {
    if (id) glDeleteProgram(id);
}

} // namespace platform::sdl
