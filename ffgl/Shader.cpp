// Shader object with program sharing.
#include "Shader.h"

#include <GL/glew.h>


#include "HostGLState.h"
#include "Platform.h"

namespace ffglex {

// Turns GLSL sources into a linked program and sends uniforms to it. Compile first asks the
// program cache for an entry under the current context and a key made from the sources; only a
// miss compiles, links and inserts. Release hands the held entry back to the cache. Use must come
// before Set, since the glUniform calls act on the program in use, not on program_.
void LogShaderError(const std::string& prefix, const std::string& log) {
  platform::DiagnosticLine(prefix + log);
}

namespace {

GLuint CompileStage(GLenum stage, const std::string& text, const char* prefix) {
  GLuint s = glCreateShader(stage);
  const char* src = text.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = GL_FALSE;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return s;
  GLint len = 0;
  glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
  // The reported length counts the terminating null, so 0 or 1 means no text; one byte is still
  // kept to give the call a valid buffer.
  std::string log(size_t(len > 1 ? len : 1), '\0');
  glGetShaderInfoLog(s, GLsizei(log.size()), nullptr, log.data());
  log.resize(std::char_traits<char>::length(log.c_str()));
  LogShaderError(prefix, log);
  glDeleteShader(s);
  return 0;
}

}  // namespace

bool Shader::Compile(const std::string& vertex, const std::string& fragment) {
  return Compile(vertex, std::string(), fragment, {});
}

bool Shader::Compile(const std::string& vertex, const std::string& geometry,
                     const std::string& fragment, const std::vector<std::string>& varyings) {
  // Leaving out the fragment stage is accepted only when varyings are to be captured. The check
  // runs before Release, so rejected sources keep the earlier program, whereas a later compile or
  // link failure leaves none.
  if (vertex.empty() || (fragment.empty() && varyings.empty())) return false;
  Release();

  const uintptr_t context = platform::CurrentGLContext();
  std::string key = ProgramCache::MakeKey(vertex, geometry, fragment, varyings);
  if (ProgramCache::Entry* hit = ProgramCache::Instance().Acquire(context, key)) {
    entry_ = hit;
    program_ = hit->program;
    locations_.clear();
    return true;
  }

  std::vector<GLuint> stages;
  // Deletes the stages gathered so far and returns false, so a failure path can return its result
  // directly; 0 means no program exists yet.
  auto cleanup = [&stages](GLuint program) {
    for (GLuint s : stages) glDeleteShader(s);
    if (program) glDeleteProgram(program);
    return false;
  };
  GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, "Vertex Shader error: ");
  if (!vs) return cleanup(0);
  stages.push_back(vs);
  if (!geometry.empty()) {
    GLuint gs = CompileStage(GL_GEOMETRY_SHADER, geometry, "Geometry Shader error: ");
    if (!gs) return cleanup(0);
    stages.push_back(gs);
  }
  if (!fragment.empty()) {
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragment, "Fragment Shader error: ");
    if (!fs) return cleanup(0);
    stages.push_back(fs);
  }

  GLuint program = glCreateProgram();
  for (GLuint s : stages) glAttachShader(program, s);
  // Varyings must be named before the link, which is when they take effect.
  if (!varyings.empty()) {
    std::vector<const char*> names;
    for (const std::string& v : varyings) names.push_back(v.c_str());
    glTransformFeedbackVaryings(program, GLsizei(names.size()), names.data(),
                                GL_INTERLEAVED_ATTRIBS);
  }
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log - 1, nullptr, log);
    LogShaderError("Fragment Shader error: ", log);
    return cleanup(program);
  }
  // The linked program no longer needs its stage objects; detaching first lets the delete free
  // them at once.
  for (GLuint s : stages) {
    glDetachShader(program, s);
    glDeleteShader(s);
  }
  entry_ = ProgramCache::Instance().Insert(context, std::move(key), program);
  program_ = program;
  locations_.clear();
  return true;
}

void Shader::Release() {
  if (entry_) ProgramCache::Instance().Release(entry_);
  entry_ = nullptr;
  program_ = 0;
  locations_.clear();
}

void Shader::Use() const { glstate::UseProgram(program_); }

int32_t Shader::Location(const std::string& name) {
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  // A name that is not found is cached as -1 too, so it is looked up once per program and Set
  // skips it.
  const GLint loc = program_ ? glGetUniformLocation(program_, name.c_str()) : -1;
  locations_.emplace(name, loc);
  return loc;
}

void Shader::Set(const std::string& name, float v) {
  if (GLint l = Location(name); l >= 0) glUniform1f(l, v);
}
void Shader::Set(const std::string& name, float x, float y) {
  if (GLint l = Location(name); l >= 0) glUniform2f(l, x, y);
}
void Shader::Set(const std::string& name, float x, float y, float z, float w) {
  if (GLint l = Location(name); l >= 0) glUniform4f(l, x, y, z, w);
}
void Shader::Set(const std::string& name, int v) {
  if (GLint l = Location(name); l >= 0) glUniform1i(l, v);
}

}  // namespace ffglex
