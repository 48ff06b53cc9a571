#ifndef TG7_SHADER_H
#define TG7_SHADER_H

#include <GL/glew.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "exceptions.h"
#include "sceneobject.h"

namespace tg7 {

// One GLSL shader object (vertex or fragment) and its source.
class Shader {
public:
    class exInvalidType : public exGeneric {};
    // The shader failed to compile; carries the compiler's log, which outlives the shader.
    class exCompileFailure : public exGeneric {
    public:
        explicit exCompileFailure(std::string log) : log(std::move(log)) {}
        std::string const& get_log() const { return log; }

    private:
        std::string log;
    };
    // The source file could not be opened or read; carries its path.
    class exUnreadableSource : public exGeneric {
    public:
        explicit exUnreadableSource(std::string path) : path(std::move(path)) {}
        std::string const& get_path() const { return path; }

    private:
        std::string path;
    };

    explicit Shader(GLenum type); // GL_VERTEX_SHADER or GL_FRAGMENT_SHADER, else exInvalidType
    Shader(GLenum type, std::string const& file); // throws exUnreadableSource
    Shader(GLenum type, std::vector<std::string> const& strings);
    ~Shader();

    Shader(Shader const&) = delete;
    Shader& operator=(Shader const&) = delete;

    bool read_source(std::string const& file); // false (source unchanged) when unreadable
    void set_source_string(std::string const& s);
    void set_source_string(std::vector<std::string> const& strings);
    void compile(); // throws exCompileFailure

    std::string get_source() const;
    std::string get_log() const;
    GLenum get_type() const { return type; }
    GLuint get() const { return handle; }

private:
    static GLenum checked_type(GLenum type);

    GLenum type;
    GLuint handle;
};

// One GLSL program object; owns the shaders attached to it.
class ShaderProgram : public SceneObject {
public:
    class exLinkFailure : public exGeneric {};
    class exNotActive : public exGeneric {
    public:
        char const* what() const noexcept override;
    };
    class exBadVariableName : public exGeneric {};
    class exInvalidSize : public exGeneric {};

    ShaderProgram();
    ShaderProgram(Shader* a, Shader* b); // both non-null
    ~ShaderProgram();

    ShaderProgram(ShaderProgram const&) = delete;
    ShaderProgram& operator=(ShaderProgram const&) = delete;

    void insert(Shader* s); // takes ownership and attaches
    void attach(Shader* s) { insert(s); }
    void erase(Shader* s);  // detaches and deletes; a shader not held is ignored
    void detach(Shader* s) { erase(s); }
    void erase(unsigned int shader_handle);
    void erase(std::set<Shader*>::iterator it);
    void clear();

    void compile(); // every shader; the first failure propagates
    void link();    // throws exLinkFailure
    bool validate();
    void use();
    GLuint get() const { return handle; }
    std::string get_log() const;

    static void restore_ff(); // back to the fixed-function pipeline
    static GLint get_active();

    // Uniforms of this program, which must be the current one (else exNotActive).
    void set_uniform(std::string const& name, float v0);
    void set_uniform(std::string const& name, float v0, float v1);
    void set_uniform(std::string const& name, float v0, float v1, float v2);
    void set_uniform(std::string const& name, float v0, float v1, float v2, float v3);
    void set_uniform(std::string const& name, int v0);
    void set_uniform(std::string const& name, int v0, int v1);
    void set_uniform(std::string const& name, int v0, int v1, int v2);
    void set_uniform(std::string const& name, int v0, int v1, int v2, int v3);
    void set_uniform(std::string const& name, std::vector<float> const& v); // 1 to 4 values
    void set_uniform(std::string const& name, std::vector<int> const& v);

    int get_uniform_int(std::string const& name) const;
    float get_uniform_float(std::string const& name) const;
    void get_uniform(std::string const& name, float* out) const; // out fits the uniform's type
    void get_uniform(std::string const& name, int* out) const;

    // Current values of vertex attributes; the program need not be current.
    void set_vertex_attrib(std::string const& name, float v0);
    void set_vertex_attrib(std::string const& name, float v0, float v1);
    void set_vertex_attrib(std::string const& name, float v0, float v1, float v2);
    void set_vertex_attrib(std::string const& name, float v0, float v1, float v2, float v3);
    void set_vertex_attrib(std::string const& name, double v0);
    void set_vertex_attrib(std::string const& name, double v0, double v1);
    void set_vertex_attrib(std::string const& name, double v0, double v1, double v2);
    void set_vertex_attrib(std::string const& name, double v0, double v1, double v2, double v3);
    void set_vertex_attrib(std::string const& name, short v0);
    void set_vertex_attrib(std::string const& name, short v0, short v1);
    void set_vertex_attrib(std::string const& name, short v0, short v1, short v2);
    void set_vertex_attrib(std::string const& name, short v0, short v1, short v2, short v3);
    void set_vertex_attrib(std::string const& name, std::vector<float> const& v); // 1 to 4 values
    void set_vertex_attrib(std::string const& name, std::vector<double> const& v);
    void set_vertex_attrib(std::string const& name, std::vector<short> const& v);

    int get_vertex_attrib_int(std::string const& name) const;
    float get_vertex_attrib_float(std::string const& name) const;
    float get_vertex_attrib_double(std::string const& name) const;
    void get_vertex_attrib(std::string const& name, float* out) const; // four components
    void get_vertex_attrib(std::string const& name, double* out) const;
    void get_vertex_attrib(std::string const& name, int* out) const;

private:
    GLint active_uniform_location(std::string const& name) const;
    GLint uniform_location(std::string const& name) const;
    GLuint attrib_location(std::string const& name) const;
    template <class T> static int checked_size(std::vector<T> const& v);

    std::set<Shader*> shaders;
    GLuint handle;
};

} // namespace tg7

#endif
