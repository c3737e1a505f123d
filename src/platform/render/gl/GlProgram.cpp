/*
 * Compiles and links a shader pair, then sets its uniforms by name. The constructor publishes the
 * program in id_ only after a successful link, so a failure leaves it 0, which Valid reports. The
 * Set overloads write to whichever program is current, so Use must come first. All of it needs a
 * current OpenGL context, the destructor included.
 */
#include "platform/render/gl/GlProgram.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include "common/Log.h"

namespace gb {
namespace {

// Returns 0 on failure, after logging the driver's message and deleting the shader, so the caller
// has nothing to free.
GLuint Compile(const std::string& name, GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == 0) {
    char text[2048] = {};
    glGetShaderInfoLog(shader, sizeof text, nullptr, text);
    log::Error("Shader {} ({}) does not compile: {}", name, kind == GL_VERTEX_SHADER ? "vertex" : "fragment", text);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GlProgram::GlProgram(std::string name, const char* vertex_source, const char* fragment_source)
    : name_(std::move(name)) {
  const GLuint vs = Compile(name_, GL_VERTEX_SHADER, vertex_source);
  const GLuint fs = Compile(name_, GL_FRAGMENT_SHADER, fragment_source);
  // Tested after both compiles, so errors in both stages are logged in one run.
  if (vs == 0 || fs == 0) {
    if (vs != 0) glDeleteShader(vs);
    if (fs != 0) glDeleteShader(fs);
    return;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Only marks the shaders for deletion: while attached they live on, and they go with the
  // program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == 0) {
    char text[2048] = {};
    glGetProgramInfoLog(program, sizeof text, nullptr, text);
    log::Error("Shader {} does not link: {}", name_, text);
    glDeleteProgram(program);
    return;
  }
  id_ = program;
}

GlProgram::~GlProgram() {
  if (id_ != 0) glDeleteProgram(id_);
}

void GlProgram::Use() const { glUseProgram(id_); }

int GlProgram::Uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  // A name the linker does not know gives -1, which is cached too; glUniform calls ignore that
  // location without an error.
  const int location = glGetUniformLocation(id_, name);
  uniforms_.emplace(name, location);
  return location;
}

void GlProgram::Set(const char* name, int v) { glUniform1i(Uniform(name), v); }
void GlProgram::Set(const char* name, float v) { glUniform1f(Uniform(name), v); }
void GlProgram::Set(const char* name, const Vec2& v) { glUniform2fv(Uniform(name), 1, glm::value_ptr(v)); }
void GlProgram::Set(const char* name, const Vec3& v) { glUniform3fv(Uniform(name), 1, glm::value_ptr(v)); }
void GlProgram::Set(const char* name, const Vec4& v) { glUniform4fv(Uniform(name), 1, glm::value_ptr(v)); }
void GlProgram::Set(const char* name, const Mat4& v) {
  // GL_FALSE because glm stores matrices by column, as OpenGL expects.
  glUniformMatrix4fv(Uniform(name), 1, GL_FALSE, glm::value_ptr(v));
}

}  // namespace gb
