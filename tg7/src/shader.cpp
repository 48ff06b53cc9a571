/*
 * Wraps OpenGL shader and program objects so that their handles are freed with the C++ objects and
 * failures arrive as exceptions. A Shader receives its source, then compiles; a ShaderProgram
 * takes ownership of shaders, compiles them, links and is made current with use(). Variables are
 * looked up by name on each access, which needs a linked program. Setting a uniform also needs the
 * program to be current, whereas reading one, or handling a vertex attribute, does not. Everything
 * here talks to OpenGL directly, so a context must be current, even for destruction.
 */
#include "shader.h"

#include <fstream>
#include <utility>

namespace tg7 {

namespace {

// OpenGL writes as many values as the uniform has components, so a scalar getter needs room for
// the largest type even though it returns one value.
constexpr int MAX_UNIFORM_VALUES = 16;  // components of the largest uniform type (mat4)
// A query for the current value of a generic attribute writes four components, however few were
// set.
constexpr int ATTRIB_COMPONENTS = 4;

// Reads a text of the given length through fill(length, buffer), up to its terminating zero.
template <class Fill>
std::string read_gl_text(GLint length, Fill fill)
{
    // OpenGL reports 0 when there is no source or log, so fill is not called and there is no first
    // character to point at.
    if (length <= 0)
        return std::string();
    // The lengths OpenGL reports count the terminating zero: the source "abc" gives 4, the buffer
    // takes 4 characters, and the resize below cuts the text back to 3.
    std::string text(std::size_t(length), '\0');
    fill(length, &text[0]);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text;
}

} // namespace

// Runs inside the constructor's initializer list, so a refused type means that no Shader comes
// into being and its destructor does not run.
GLenum Shader::checked_type(GLenum type)
{
    if (type != GL_VERTEX_SHADER && type != GL_FRAGMENT_SHADER)
        throw exInvalidType();
    return type;
}

Shader::Shader(GLenum type)
    : type(checked_type(type)), handle(glCreateShader(type))
{
}

Shader::Shader(GLenum type, std::string const& file)
    : Shader(type)
{
    if (!read_source(file))
        throw exUnreadableSource(file); // the delegated constructor ran: the destructor frees the shader
}

// The source is only handed over here; compile() remains a separate step, as it does after the
// file constructor.
Shader::Shader(GLenum type, std::vector<std::string> const& strings)
    : Shader(type)
{
    set_source_string(strings);
}

Shader::~Shader()
{
    glDeleteShader(handle);
}

// Returns false without touching the shader's present source when the file cannot be opened or
// read to its end. An empty file counts as read and sets an empty source.
bool Shader::read_source(std::string const& file)
{
    std::ifstream in(file);
    if (!in)
        return false;
    std::string source;
    std::string line;
    while (std::getline(in, line)) {
        // getline strips the line break, so it is put back to keep the line numbers of compiler
        // messages right. A last line without a break gains one: "a\nb" becomes "a\nb\n".
        source += line;
        source += '\n';
    }
    if (in.bad() || !in.eof())
        return false; // a read error, not the end of the file
    set_source_string(source);
    return true;
}

void Shader::set_source_string(std::string const& s)
{
    GLchar const* text = s.data();
    GLint const length = GLint(s.size());
    // OpenGL copies the text during the call and replaces any earlier source, so s need not
    // outlive it. Passing the length means the text is not measured by a terminating zero.
    glShaderSource(handle, 1, &text, &length);
}

// OpenGL joins the pieces in order with nothing between them, so a piece that must end its line,
// such as a #version directive, has to carry its own line break. The two arrays stay parallel:
// lengths[i] belongs to texts[i].
void Shader::set_source_string(std::vector<std::string> const& strings)
{
    std::vector<GLchar const*> texts;
    std::vector<GLint> lengths;
    for (std::string const& s : strings) {
        texts.push_back(s.data());
        lengths.push_back(GLint(s.size()));
    }
    glShaderSource(handle, GLsizei(strings.size()), texts.data(), lengths.data());
}

void Shader::compile()
{
    glCompileShader(handle);
    GLint status = GL_FALSE;
    glGetShaderiv(handle, GL_COMPILE_STATUS, &status);
    // glCompileShader itself reports nothing about bad source, so the status has to be asked for.
    // The log is fetched now and travels in the exception, which stays useful after the shader is
    // gone.
    if (status == GL_FALSE)
        throw exCompileFailure(get_log());
}

std::string Shader::get_source() const
{
    GLint length = 0;
    glGetShaderiv(handle, GL_SHADER_SOURCE_LENGTH, &length);
    return read_gl_text(length, [this](GLint size, GLchar* buffer) {
        glGetShaderSource(handle, size, nullptr, buffer);
    });
}

std::string Shader::get_log() const
{
    GLint length = 0;
    glGetShaderiv(handle, GL_INFO_LOG_LENGTH, &length);
    return read_gl_text(length, [this](GLint size, GLchar* buffer) {
        glGetShaderInfoLog(handle, size, nullptr, buffer);
    });
}

char const* ShaderProgram::exNotActive::what() const noexcept
{
    return "Variable change attempted on inactive shader program!";
}

ShaderProgram::ShaderProgram()
    : SceneObject("Untitled"), handle(glCreateProgram())
{
}

// Takes ownership of both shaders. Passing the same pointer twice attaches it once, because
// insert() ignores repeats.
ShaderProgram::ShaderProgram(Shader* a, Shader* b)
    : ShaderProgram()
{
    insert(a);
    insert(b);
}

ShaderProgram::~ShaderProgram()
{
    // The shaders are detached while the program handle still exists. OpenGL keeps a program that
    // is current alive until another one replaces it.
    clear();
    glDeleteProgram(handle);
}

// From here on the program owns s and deletes it in erase(), clear() or its destructor, so s must
// come from new and belong to no other program.
void ShaderProgram::insert(Shader* s)
{
    // Attaching an attached shader again would only raise an OpenGL error.
    if (shaders.insert(s).second)
        glAttachShader(handle, s->get());
}

void ShaderProgram::erase(Shader* s)
{
    // A pointer that was never inserted is ignored, and is not deleted either.
    std::set<Shader*>::iterator const it = shaders.find(s);
    if (it != shaders.end())
        erase(it);
}

void ShaderProgram::erase(unsigned int shader_handle)
{
    for (std::set<Shader*>::iterator it = shaders.begin(); it != shaders.end(); ++it) {
        if ((*it)->get() == shader_handle) {
            erase(it);
            // The erased iterator is no longer valid, so the loop must not go on to advance it.
            return;
        }
    }
}

void ShaderProgram::erase(std::set<Shader*>::iterator it)
{
    // The pointer is copied out first because erasing invalidates it. Detaching comes before the
    // delete, since s->get() needs a living shader and OpenGL would keep a deleted shader for as
    // long as it stayed attached.
    Shader* const s = *it;
    shaders.erase(it);
    glDetachShader(handle, s->get());
    delete s;
}

void ShaderProgram::clear()
{
    for (Shader* s : shaders) {
        glDetachShader(handle, s->get());
        delete s;
    }
    // Until this line the set holds dangling pointers; emptying it lets the program be filled
    // again.
    shaders.clear();
}

void ShaderProgram::compile()
{
    // The set is ordered by pointer, not by insertion. The first shader that fails ends the loop
    // with its exCompileFailure, leaving the ones after it uncompiled.
    for (Shader* s : shaders)
        s->compile();
}

// Call after compile(), and again after changing the attached shaders, since those changes take
// effect only on linking. A successful link resets the uniforms to their initial values. The
// exception is thrown without the log, which get_log() still provides.
void ShaderProgram::link()
{
    glLinkProgram(handle);
    GLint status = GL_FALSE;
    glGetProgramiv(handle, GL_LINK_STATUS, &status);
    if (status == GL_FALSE)
        throw exLinkFailure();
}

// Asks whether the program can run in the present OpenGL state, for instance with the texture
// units its samplers now name, so the answer holds only for that state. A negative answer is
// returned, not thrown; get_log() may tell why.
bool ShaderProgram::validate()
{
    glValidateProgram(handle);
    GLint status = GL_FALSE;
    glGetProgramiv(handle, GL_VALIDATE_STATUS, &status);
    return status != GL_FALSE;
}

void ShaderProgram::use()
{
    glUseProgram(handle);
}

std::string ShaderProgram::get_log() const
{
    GLint length = 0;
    glGetProgramiv(handle, GL_INFO_LOG_LENGTH, &length);
    return read_gl_text(length, [this](GLint size, GLchar* buffer) {
        glGetProgramInfoLog(handle, size, nullptr, buffer);
    });
}

void ShaderProgram::restore_ff()
{
    // glUseProgram can be a function pointer filled in at run time; where it is null there is no
    // call to make. Program 0 hands drawing back to the fixed-function pipeline.
    if (glUseProgram != nullptr)
        glUseProgram(0);
}

GLint ShaderProgram::get_active()
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
}

GLint ShaderProgram::uniform_location(std::string const& name) const
{
    GLint const location = glGetUniformLocation(handle, name.c_str());
    // OpenGL answers -1 for a misspelled name, but also for a uniform that is declared and not
    // used by the linked program, so removing its last use in the shader makes this throw.
    if (location < 0)
        throw exBadVariableName();
    return location;
}

GLint ShaderProgram::active_uniform_location(std::string const& name) const
{
    // The glUniform* calls take no program and write to whichever is current, so without this
    // check a value could land in another program's uniform. With no program in use get_active()
    // gives 0, which matches no created program.
    if (get_active() != GLint(handle))
        throw exNotActive();
    return uniform_location(name);
}

GLuint ShaderProgram::attrib_location(std::string const& name) const
{
    GLint const location = glGetAttribLocation(handle, name.c_str());
    // As with uniforms, an attribute the linked shaders do not use has no location. Built-in
    // attributes such as gl_Vertex have none either.
    if (location < 0)
        throw exBadVariableName();
    return GLuint(location);
}

template <class T>
int ShaderProgram::checked_size(std::vector<T> const& v)
{
    // Sizes 1 to 4 match the scalar and vector types of the shading language; 0 or 5 throws.
    if (v.empty() || v.size() > 4)
        throw exInvalidSize();
    return int(v.size());
}

// The number and type of the arguments choose the OpenGL call and must match the declaration:
// three floats set a vec3. A mismatch raises an OpenGL error, not an exception, and leaves the
// uniform as it was.
void ShaderProgram::set_uniform(std::string const& name, float v0)
{
    glUniform1f(active_uniform_location(name), v0);
}

void ShaderProgram::set_uniform(std::string const& name, float v0, float v1)
{
    glUniform2f(active_uniform_location(name), v0, v1);
}

void ShaderProgram::set_uniform(std::string const& name, float v0, float v1, float v2)
{
    glUniform3f(active_uniform_location(name), v0, v1, v2);
}

void ShaderProgram::set_uniform(std::string const& name, float v0, float v1, float v2, float v3)
{
    glUniform4f(active_uniform_location(name), v0, v1, v2, v3);
}

// The int forms set int and ivec uniforms. This one also sets a sampler, whose value is the number
// of a texture unit and which the float form cannot set.
void ShaderProgram::set_uniform(std::string const& name, int v0)
{
    glUniform1i(active_uniform_location(name), v0);
}

void ShaderProgram::set_uniform(std::string const& name, int v0, int v1)
{
    glUniform2i(active_uniform_location(name), v0, v1);
}

void ShaderProgram::set_uniform(std::string const& name, int v0, int v1, int v2)
{
    glUniform3i(active_uniform_location(name), v0, v1, v2);
}

void ShaderProgram::set_uniform(std::string const& name, int v0, int v1, int v2, int v3)
{
    glUniform4i(active_uniform_location(name), v0, v1, v2, v3);
}

void ShaderProgram::set_uniform(std::string const& name, std::vector<float> const& v)
{
    // The location comes first, so an inactive program or a bad name is reported ahead of a bad
    // size.
    GLint const location = active_uniform_location(name);
    // The vector's size selects the type, and the 1 passed to each call is the number of array
    // elements: {1, 2, 3} sets one vec3, not three floats. Only size 4 reaches the default case.
    switch (checked_size(v)) {
    case 1: glUniform1fv(location, 1, v.data()); break;
    case 2: glUniform2fv(location, 1, v.data()); break;
    case 3: glUniform3fv(location, 1, v.data()); break;
    default: glUniform4fv(location, 1, v.data()); break;
    }
}

void ShaderProgram::set_uniform(std::string const& name, std::vector<int> const& v)
{
    GLint const location = active_uniform_location(name);
    switch (checked_size(v)) {
    case 1: glUniform1iv(location, 1, v.data()); break;
    case 2: glUniform2iv(location, 1, v.data()); break;
    case 3: glUniform3iv(location, 1, v.data()); break;
    default: glUniform4iv(location, 1, v.data()); break;
    }
}

int ShaderProgram::get_uniform_int(std::string const& name) const
{
    // For a vec3 OpenGL fills three of these and the first is returned.
    GLint values[MAX_UNIFORM_VALUES] = {};
    glGetUniformiv(handle, uniform_location(name), values);
    return values[0];
}

float ShaderProgram::get_uniform_float(std::string const& name) const
{
    GLfloat values[MAX_UNIFORM_VALUES] = {};
    glGetUniformfv(handle, uniform_location(name), values);
    return values[0];
}

void ShaderProgram::get_uniform(std::string const& name, float* out) const
{
    // The caller's buffer must have room for every component of the uniform: 3 for a vec3, 16 for
    // a mat4.
    glGetUniformfv(handle, uniform_location(name), out);
}

void ShaderProgram::get_uniform(std::string const& name, int* out) const
{
    glGetUniformiv(handle, uniform_location(name), out);
}

void ShaderProgram::set_vertex_attrib(std::string const& name, float v0)
{
    glVertexAttrib1f(attrib_location(name), v0);
}

void ShaderProgram::set_vertex_attrib(std::string const& name, float v0, float v1)
{
    glVertexAttrib2f(attrib_location(name), v0, v1);
}

void ShaderProgram::set_vertex_attrib(std::string const& name, float v0, float v1, float v2)
{
    glVertexAttrib3f(attrib_location(name), v0, v1, v2);
}

void ShaderProgram::set_vertex_attrib(std::string const& name, float v0, float v1, float v2,
                                      float v3)
{
    glVertexAttrib4f(attrib_location(name), v0, v1, v2, v3);
}

void ShaderProgram::set_vertex_attrib(std::string const& name, double v0)
{
    glVertexAttrib1d(attrib_location(name), v0);
}

void ShaderProgram::set_vertex_attrib(std::string const& name, double v0, double v1)
{
    glVertexAttrib2d(attrib_location(name), v0, v1);
}

void ShaderProgram::set_vertex_attrib(std::string const& name, double v0, double v1, double v2)
{
    glVertexAttrib3d(attrib_location(name), v0, v1, v2);
}

void ShaderProgram::set_vertex_attrib(std::string const& name, double v0, double v1, double v2,
                                      double v3)
{
    glVertexAttrib4d(attrib_location(name), v0, v1, v2, v3);
}

void ShaderProgram::set_vertex_attrib(std::string const& name, short v0)
{
    // Shorts are converted to float by value and not scaled to the range -1 to 1: 3 becomes 3.0.
    glVertexAttrib1s(attrib_location(name), v0);
}

void ShaderProgram::set_vertex_attrib(std::string const& name, short v0, short v1)
{
    glVertexAttrib2s(attrib_location(name), v0, v1);
}

void ShaderProgram::set_vertex_attrib(std::string const& name, short v0, short v1, short v2)
{
    glVertexAttrib3s(attrib_location(name), v0, v1, v2);
}

void ShaderProgram::set_vertex_attrib(std::string const& name, short v0, short v1, short v2,
                                      short v3)
{
    glVertexAttrib4s(attrib_location(name), v0, v1, v2, v3);
}

void ShaderProgram::set_vertex_attrib(std::string const& name, std::vector<float> const& v)
{
    GLuint const location = attrib_location(name);
    // The size again picks the call, and components beyond it take the same 0, 0, 1 filling as in
    // the scalar forms.
    switch (checked_size(v)) {
    case 1: glVertexAttrib1fv(location, v.data()); break;
    case 2: glVertexAttrib2fv(location, v.data()); break;
    case 3: glVertexAttrib3fv(location, v.data()); break;
    default: glVertexAttrib4fv(location, v.data()); break;
    }
}

void ShaderProgram::set_vertex_attrib(std::string const& name, std::vector<double> const& v)
{
    GLuint const location = attrib_location(name);
    switch (checked_size(v)) {
    case 1: glVertexAttrib1dv(location, v.data()); break;
    case 2: glVertexAttrib2dv(location, v.data()); break;
    case 3: glVertexAttrib3dv(location, v.data()); break;
    default: glVertexAttrib4dv(location, v.data()); break;
    }
}

void ShaderProgram::set_vertex_attrib(std::string const& name, std::vector<short> const& v)
{
    GLuint const location = attrib_location(name);
    switch (checked_size(v)) {
    case 1: glVertexAttrib1sv(location, v.data()); break;
    case 2: glVertexAttrib2sv(location, v.data()); break;
    case 3: glVertexAttrib3sv(location, v.data()); break;
    default: glVertexAttrib4sv(location, v.data()); break;
    }
}

int ShaderProgram::get_vertex_attrib_int(std::string const& name) const
{
    GLint values[ATTRIB_COMPONENTS] = {};
    // Reads back the context's current value at this location, so a value set through another
    // program that uses the same location shows up here as well.
    glGetVertexAttribiv(attrib_location(name), GL_CURRENT_VERTEX_ATTRIB, values);
    return values[0];
}

float ShaderProgram::get_vertex_attrib_float(std::string const& name) const
{
    GLfloat values[ATTRIB_COMPONENTS] = {};
    glGetVertexAttribfv(attrib_location(name), GL_CURRENT_VERTEX_ATTRIB, values);
    return values[0];
}

float ShaderProgram::get_vertex_attrib_double(std::string const& name) const
{
    GLdouble values[ATTRIB_COMPONENTS] = {};
    glGetVertexAttribdv(attrib_location(name), GL_CURRENT_VERTEX_ATTRIB, values);
    return float(values[0]);
}

// This and the two overloads below write four values to out, even for an attribute declared as a
// single float.
void ShaderProgram::get_vertex_attrib(std::string const& name, float* out) const
{
    glGetVertexAttribfv(attrib_location(name), GL_CURRENT_VERTEX_ATTRIB, out);
}

void ShaderProgram::get_vertex_attrib(std::string const& name, double* out) const
{
    glGetVertexAttribdv(attrib_location(name), GL_CURRENT_VERTEX_ATTRIB, out);
}

void ShaderProgram::get_vertex_attrib(std::string const& name, int* out) const
{
    glGetVertexAttribiv(attrib_location(name), GL_CURRENT_VERTEX_ATTRIB, out);
}

} // namespace tg7
