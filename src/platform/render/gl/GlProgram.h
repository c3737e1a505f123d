#pragma once
// GlProgram: a linked vertex + fragment shader with cached uniform locations. Compile
// and link errors are logged with the shader's name and leave the program invalid.
#include <map>
#include <string>

#include "common/MathTypes.h"

namespace gb {

class GlProgram {
 public:
  GlProgram(std::string name, const char* vertex_source, const char* fragment_source);
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  bool Valid() const { return id_ != 0; }
  void Use() const;
  int Uniform(const char* name);

  void Set(const char* name, int v);
  void Set(const char* name, float v);
  void Set(const char* name, const Vec2& v);
  void Set(const char* name, const Vec3& v);
  void Set(const char* name, const Vec4& v);
  void Set(const char* name, const Mat4& v);

 private:
  std::string name_;
  unsigned id_ = 0;
  std::map<std::string, int, std::less<>> uniforms_;
};

}  // namespace gb
