/*
 * Tests the wrappers for OpenGL shaders and shader programs: reading and joining source text,
 * compiling and linking, setting variables by name, and owning the attached shaders. Many tests
 * start from linked_program, which goes through the required order of construction, compile and
 * link; uniforms need use() after that as well. Failures are expected as typed exceptions, some of
 * which carry a log or a path. Deletion is checked by asking OpenGL about object names that were
 * saved beforehand.
 */
#include "tg7/src/shader.h"

#include "tests/common/headless_gl.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each variable feeds gl_Position, because a linker may drop unused ones and a lookup by name
// would then fail.
char const* const VERTEX_SOURCE =
    "uniform vec2 offset;\n"
    "uniform ivec3 counts;\n"
    "attribute vec4 weight;\n"
    "void main() { gl_Position = ftransform() + vec4(offset, float(counts.x), 0.0) + weight; }\n";
char const* const FRAGMENT_SOURCE =
    "uniform float brightness;\n"
    "void main() { gl_FragColor = vec4(brightness); }\n";

// Returns a plain pointer, which the caller must hand to a ShaderProgram; the program deletes it.
tg7::Shader* shader(GLenum type, std::string const& source)
{
    return new tg7::Shader(type, std::vector<std::string>{source});
}

GLint attached_shaders(tg7::ShaderProgram const& program)
{
    // Starts at -1 so that a failed query, which leaves it unchanged, is not taken for a program
    // without shaders.
    GLint count = -1;
    glGetProgramiv(program.get(), GL_ATTACHED_SHADERS, &count);
    return count;
}

class ShaderTest : public GlTest {
protected:
    void TearDown() override
    {
        for (std::string const& path : files)
            std::remove(path.c_str());
        // The current program is state of the context and would reach the next test. OpenGL also
        // keeps a deleted program alive for as long as it is current.
        tg7::ShaderProgram::restore_ff();
    }

    std::string write_file(std::string const& text)
    {
        // The process id keeps parallel test runs apart, and the count of files so far keeps the
        // files of one test apart.
        std::string const path = ::testing::TempDir() + "shader_" + std::to_string(getpid()) + "_"
            + std::to_string(files.size()) + ".glsl";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a shader reads it. Binary mode keeps the newlines as they are.
        std::ofstream(path, std::ios::binary) << text;
        files.push_back(path);
        return path;
    }

    // A linked program with the uniforms and the attribute of the sources above.
    static std::unique_ptr<tg7::ShaderProgram> linked_program()
    {
        auto program = std::make_unique<tg7::ShaderProgram>(
            shader(GL_VERTEX_SHADER, VERTEX_SOURCE), shader(GL_FRAGMENT_SHADER, FRAGMENT_SOURCE));
        // Compiles the attached shaders, which has to come before linking.
        program->compile();
        program->link();
        return program;
    }

    std::vector<std::string> files;
};

}  // namespace

TEST_F(ShaderTest, OnlyVertexAndFragmentShadersAreMade)
{
    tg7::Shader const vertex(0x8B31);
    EXPECT_EQ(vertex.get_type(), GLenum(GL_VERTEX_SHADER));
    EXPECT_TRUE(glIsShader(vertex.get()));
    tg7::Shader const fragment(GL_FRAGMENT_SHADER);
    EXPECT_EQ(fragment.get_type(), GLenum(GL_FRAGMENT_SHADER));
    EXPECT_THROW(tg7::Shader(0), tg7::Shader::exInvalidType);
    // 0x8B32 lies just past the two accepted values, 0x8B30 for fragment and 0x8B31 for vertex
    // shaders.
    EXPECT_THROW(tg7::Shader(0x8B32), tg7::Shader::exInvalidType);
}

TEST_F(ShaderTest, SourceFileLinesEachEndWithANewline)
{
    // The first line ends in a // comment, so a reader that dropped line breaks would turn the
    // whole body into comment. The last line has no newline, and the reader must add one.
    std::string const path = write_file(
        "void main() // the whole body follows\n{\n    gl_Position = ftransform();\n}");
    tg7::Shader s(GL_VERTEX_SHADER, path);
    EXPECT_EQ(s.get_source(),
              "void main() // the whole body follows\n{\n    gl_Position = ftransform();\n}\n");
    EXPECT_NO_THROW(s.compile());
}

TEST_F(ShaderTest, LinesLongerThanAnyBufferAreReadWhole)
{
    // One line of 10003 characters. A reader with a fixed buffer could break it, and the rest of
    // the x's would then stand outside the comment and fail to compile.
    std::string const long_comment = "// " + std::string(10000, 'x');
    std::string const text = long_comment + "\nvoid main() { gl_Position = ftransform(); }\n";
    tg7::Shader s(GL_VERTEX_SHADER, write_file(text));
    EXPECT_EQ(s.get_source(), text);
    EXPECT_NO_THROW(s.compile());
}

TEST_F(ShaderTest, UnreadableSourceIsReported)
{
    // Given a known source first, so that the last check can show that failed reads leave it
    // alone.
    tg7::Shader s(GL_VERTEX_SHADER, std::vector<std::string>{"void main() {}\n"});
    EXPECT_FALSE(s.read_source(::testing::TempDir() + "no_such_shader.glsl"));
    EXPECT_FALSE(s.read_source(::testing::TempDir())); // a folder opens but cannot be read
    EXPECT_EQ(s.get_source(), "void main() {}\n");

    std::string const missing = ::testing::TempDir() + "no_such_shader.glsl";
    // The constructor cannot return false as read_source does, so it throws. The test catches by
    // hand to look at the path inside the exception.
    try {
        tg7::Shader unread(GL_FRAGMENT_SHADER, missing);
        FAIL() << "no exception";
    } catch (tg7::Shader::exUnreadableSource const& e) {
        EXPECT_EQ(e.get_path(), missing);
    }
}

TEST_F(ShaderTest, SourceStringsAreJoinedWithNothingBetween)
{
    // The cuts run through a word, so any separator put in between would show.
    tg7::Shader s(GL_VERTEX_SHADER, std::vector<std::string>{"void ma", "in() {}", "\n"});
    EXPECT_EQ(s.get_source(), "void main() {}\n");
    // Replaces the earlier text and does not add to it.
    s.set_source_string(std::string("void main() { gl_Position = vec4(0.0); }"));
    EXPECT_EQ(s.get_source(), "void main() { gl_Position = vec4(0.0); }");
    EXPECT_EQ(tg7::Shader(GL_VERTEX_SHADER).get_source(), "");
}

TEST_F(ShaderTest, CompileFailureKeepsTheLogAfterTheShaderIsGone)
{
    try {
        // The function undefined is declared nowhere, so the vertex shader fails to compile, while
        // the fragment shader is correct.
        tg7::ShaderProgram program(shader(GL_VERTEX_SHADER, "void main() { undefined(); }\n"),
                                   shader(GL_FRAGMENT_SHADER, FRAGMENT_SOURCE));
        program.compile();
        FAIL() << "no exception";
    } catch (tg7::Shader::exCompileFailure const& e) {
        // The program and its shaders were destroyed while the exception left the block.
        EXPECT_FALSE(e.get_log().empty());
        EXPECT_STREQ(e.what(), "tg7 library generic");
    }
}

TEST_F(ShaderTest, LinkFailureIsThrownAndLogged)
{
    tg7::ShaderProgram program;
    // The function missing is declared but has no body. That is enough for the compiler, and only
    // the linker finds the gap.
    program.insert(shader(GL_VERTEX_SHADER, "void missing();\nvoid main() { missing(); }\n"));
    program.compile();
    EXPECT_THROW(program.link(), tg7::ShaderProgram::exLinkFailure);
    // The log is read from the program, which is declared outside the throwing call and so
    // outlives the exception.
    EXPECT_FALSE(program.get_log().empty());
}

TEST_F(ShaderTest, LinkedProgramValidatesAndBecomesCurrent)
{
    std::unique_ptr<tg7::ShaderProgram> const program = linked_program();
    EXPECT_EQ(program->get_name(), "Untitled");
    EXPECT_TRUE(program->validate());
    program->use();
    EXPECT_EQ(tg7::ShaderProgram::get_active(), GLint(program->get()));
    tg7::ShaderProgram::restore_ff();
    EXPECT_EQ(tg7::ShaderProgram::get_active(), 0);
}

TEST_F(ShaderTest, UniformsAreSetOnlyOnTheCurrentProgram)
{
    std::unique_ptr<tg7::ShaderProgram> const program = linked_program();
    try {
        // OpenGL's uniform calls act on the current program, so without this check the value could
        // end up in a different one.
        program->set_uniform("brightness", 0.5f);
        FAIL() << "no exception";
    } catch (tg7::ShaderProgram::exNotActive const& e) {
        EXPECT_STREQ(e.what(), "Variable change attempted on inactive shader program!");
    }

    program->use();
    program->set_uniform("brightness", 0.5f);
    EXPECT_EQ(program->get_uniform_float("brightness"), 0.5f);
    // The length of the vector chooses the number of components, here two for the vec2.
    program->set_uniform("offset", std::vector<float>{1, 2});
    float offset[2] = {};
    program->get_uniform("offset", offset);
    EXPECT_EQ(offset[1], 2.0f);
    program->set_uniform("counts", 4, 5, 6);
    // The single-value getter returns the first component, 4 out of (4, 5, 6).
    EXPECT_EQ(program->get_uniform_int("counts"), 4);
    program->set_uniform("counts", std::vector<int>{7, 8, 9});
    int counts[3] = {};
    program->get_uniform("counts", counts);
    EXPECT_EQ(counts[2], 9);
}

TEST_F(ShaderTest, UniformNamesAreCheckedBeforeSizesAndByTheGetters)
{
    std::unique_ptr<tg7::ShaderProgram> const program = linked_program();
    program->use();
    // The empty vector would be refused for its size too, so this exception shows that the name is
    // checked first.
    EXPECT_THROW(program->set_uniform("nothing", std::vector<float>{}),
                 tg7::ShaderProgram::exBadVariableName);
    EXPECT_THROW(program->set_uniform("offset", std::vector<float>{}),
                 tg7::ShaderProgram::exInvalidSize);
    // A vector variable has one to four components; the sizes 0 and 5 lie just outside that range.
    EXPECT_THROW(program->set_uniform("offset", std::vector<float>(5, 1.0f)),
                 tg7::ShaderProgram::exInvalidSize);
    EXPECT_THROW(program->set_uniform("counts", std::vector<int>(5, 1)),
                 tg7::ShaderProgram::exInvalidSize);
    EXPECT_THROW(program->get_uniform_float("nothing"), tg7::ShaderProgram::exBadVariableName);
    EXPECT_THROW(program->get_uniform_int("nothing"), tg7::ShaderProgram::exBadVariableName);
    float out[16] = {};
    EXPECT_THROW(program->get_uniform("nothing", out), tg7::ShaderProgram::exBadVariableName);
}

TEST_F(ShaderTest, VertexAttributesNeedNoCurrentProgramButAnExistingName)
{
    std::unique_ptr<tg7::ShaderProgram> const program = linked_program();
    // Attribute values belong to the context and are set by index, so the program only supplies
    // the index for the name and need not be in use.
    ASSERT_EQ(tg7::ShaderProgram::get_active(), 0);
    program->set_vertex_attrib("weight", 1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(program->get_vertex_attrib_float("weight"), 1.0f);
    float values[4] = {};
    program->get_vertex_attrib("weight", values);
    EXPECT_EQ(values[3], 4.0f);
    // 0.25 is exact in both double and float, so it can be compared without a tolerance.
    program->set_vertex_attrib("weight", std::vector<double>{0.25, 0.5});
    EXPECT_EQ(program->get_vertex_attrib_double("weight"), 0.25f);
    // The conversion picks the overload for short.
    program->set_vertex_attrib("weight", short(3));
    EXPECT_EQ(program->get_vertex_attrib_int("weight"), 3);

    EXPECT_THROW(program->set_vertex_attrib("nothing", 1.0f), tg7::ShaderProgram::exBadVariableName);
    EXPECT_THROW(program->set_vertex_attrib("weight", std::vector<short>{}),
                 tg7::ShaderProgram::exInvalidSize);
    EXPECT_THROW(program->get_vertex_attrib_float("nothing"), tg7::ShaderProgram::exBadVariableName);
    EXPECT_THROW(program->get_vertex_attrib_int("nothing"), tg7::ShaderProgram::exBadVariableName);
    double doubles[4] = {};
    EXPECT_THROW(program->get_vertex_attrib("nothing", doubles),
                 tg7::ShaderProgram::exBadVariableName);
}

TEST_F(ShaderTest, ProgramOwnsEachShaderOnce)
{
    tg7::ShaderProgram program;
    tg7::Shader* const a = shader(GL_VERTEX_SHADER, VERTEX_SOURCE);
    tg7::Shader* const b = shader(GL_FRAGMENT_SHADER, FRAGMENT_SOURCE);
    // Saved now, because erase deletes the shader objects and their names could not be asked for
    // afterwards.
    GLuint const a_name = a->get();
    GLuint const b_name = b->get();
    program.insert(a);
    // Inserting the same shader again must be ignored. OpenGL reports an error when a shader is
    // attached twice, which the glGetError check below would catch.
    program.attach(a);
    program.insert(b);
    EXPECT_EQ(attached_shaders(program), 2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    program.erase(a);
    // The pointer is dangling by now, so erase may compare it with the shaders held but must not
    // follow it.
    program.erase(a); // no longer held: ignored
    EXPECT_EQ(attached_shaders(program), 1);
    EXPECT_FALSE(glIsShader(a_name));

    program.erase(b_name + 1000); // no such handle
    EXPECT_EQ(attached_shaders(program), 1);
    program.erase(b_name);
    EXPECT_EQ(attached_shaders(program), 0);
    EXPECT_FALSE(glIsShader(b_name));
}

TEST_F(ShaderTest, DestroyingAProgramDeletesItsShaders)
{
    GLuint names[2] = {};
    GLuint program_name = 0;
    {
        std::unique_ptr<tg7::ShaderProgram> const program = linked_program();
        program_name = program->get();
        GLsizei count = 0;
        // The shader pointers are hidden inside linked_program, so OpenGL is asked for the names
        // of the attached shaders.
        glGetAttachedShaders(program_name, 2, &count, names);
        // The test must stop if the names were not filled in: glIsShader(0) is false, so the
        // checks below would pass without proving anything.
        ASSERT_EQ(count, 2);
    }
    EXPECT_FALSE(glIsProgram(program_name));
    EXPECT_FALSE(glIsShader(names[0]));
    EXPECT_FALSE(glIsShader(names[1]));
}
