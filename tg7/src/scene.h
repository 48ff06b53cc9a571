#ifndef TG7_SCENE_H
#define TG7_SCENE_H

#include "box3d.h"
#include "exceptions.h"
#include "types.h"
#include "vertex.h"

#include <iosfwd>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace tg7 {

class Light;
class Material;
class Poly;
class PolyGroup;
class ShaderProgram;
class Texture;

// One 3D scene: a list of polygons (drawn and stored in list order), five
// registries of named objects, and sparse arrays of vertices and normals that
// the polygons index. The scene owns everything it holds.
class Scene : public std::list<Poly*> {
public:
    typedef std::list<Poly*> PolyList;
    typedef std::multimap<uint, PolyList::iterator> VertToPolyMap;

    class exInvalidInsertion : public exGeneric {
    public:
        enum REASON : int { INVALID_ID = 0, ID_IN_USE = 1 };
        explicit exInvalidInsertion(REASON reason) : r(reason) {}
        char const* what() const noexcept override;
        REASON r;
    };
    class exInvalidRemoval : public exGeneric {
    public:
        enum REASON : int { INVALID_ID = 0, IN_USE = 1, NOT_EMPTY = 2, NOT_FOUND = 3 };
        explicit exInvalidRemoval(REASON reason) : r(reason) {}
        char const* what() const noexcept override;
        REASON r;
    };
    class exInvalidRetrieval : public exGeneric {};
    class exNotOwned : public exGeneric {};

    static constexpr uint ARRAY_GROW_SIZE = 1000; // vertex slots of a new scene, and the growth step

    Scene();                     // needs a current OpenGL context (the light count is asked)
    explicit Scene(std::string const& filename); // an empty scene, then load(filename)
    Scene(Scene const&) = delete;
    Scene& operator=(Scene const&) = delete;
    ~Scene();                    // switches off the OpenGL lights this scene holds

    void clear();                // back to the state of a new scene
    PolyList::iterator erase(PolyList::iterator position); // out of its group and the list; the caller owns the poly

    // scene file
    struct TG7_SCN_HEADER {
        static char const TG7_MAGIC[7];         // "TG7SCN" and a NUL
        static constexpr uint HEADER_LENGTH = 47;  // bytes of the header as written
        char magic[7];
        uint header_length;                     // the body starts at this offset
        uint version_maj;
        uint version_min;
        uint num_verts;
        uint num_polys;
        uint num_groups;
        uint num_materials;
        uint num_textures;
        uint num_lights;
        uint sizeof_tg7_real;
    };
    // A failed open (the C library's error number) or a malformed file (FORMAT_ERROR).
    class exFileError : public exGeneric {
    public:
        static constexpr int FORMAT_ERROR = -100;
        explicit exFileError(int code);
        exFileError(int code, std::string const& filename); // names the file when the code is 0
        char const* what() const noexcept override;          // "Formatting error!" or the system's text
        int get_code() const { return code; }
    private:
        int code;
        std::string message;
    };
    class exOpenFileError : public exFileError {
    public:
        using exFileError::exFileError;
    };
    class exSaveFileError : public exFileError {
    public:
        using exFileError::exFileError;
    };

    void load(std::string const& filename);  // clears the scene, then reads it; needs the OpenGL context
    void save(std::string const& filename);  // compacts the vertex arrays, then writes the whole file or nothing
    static void tg7_file_read_header(std::istream& in, TG7_SCN_HEADER& header);
    static void tg7_file_write_header(std::ostream& out, TG7_SCN_HEADER const& header);

    // rendering
    void render() const;                     // the lights' positions, then every polygon in list order
    void specify_verts();                    // glVertex3fv of every filled slot; the caller brackets it
    void sort_by_group();                    // stable: polygons of one group become adjacent

    // groups
    void add_group(PolyGroup* group);
    void remove_group(PolyGroup* group);
    void remove_group(std::string const& name);
    uint get_num_groups() const;
    PolyGroup* lookup_group(std::string const& name);
    PolyGroup const* lookup_group(std::string const& name) const;
    std::list<PolyGroup*> const& group_list() const;
    void rename_group(std::string const& old_name, std::string const& new_name);
    void rename_group(PolyGroup* group, std::string const& new_name);

    // materials
    void add_material(Material* material);
    void remove_material(Material* material);    // refused (IN_USE) while a group uses it
    void remove_material(std::string const& name);
    uint get_num_materials() const;
    Material* lookup_material(std::string const& name);
    Material const* lookup_material(std::string const& name) const;
    std::list<Material*> const& material_list() const;
    void rename_material(std::string const& old_name, std::string const& new_name);
    void rename_material(Material* material, std::string const& new_name);

    // textures
    void add_texture(Texture* texture);
    void remove_texture(Texture* texture);       // empties the material slots that hold it
    void remove_texture(std::string const& name);
    void replace_texture(std::string const& name, Texture* texture);
    uint get_num_textures() const;
    Texture* lookup_texture(std::string const& name);
    Texture const* lookup_texture(std::string const& name) const;
    std::list<Texture*> const& texture_list() const;
    void rename_texture(std::string const& old_name, std::string const& new_name);
    void rename_texture(Texture* texture, std::string const& new_name);

    // lights
    void add_light(Light* light);                // lit on the first free OpenGL light, if any
    void remove_light(Light* light);
    void remove_light(std::string const& name);
    uint get_num_lights() const;
    Light* lookup_light(std::string const& name);
    Light const* lookup_light(std::string const& name) const;
    std::list<Light*> const& light_list() const;
    void rename_light(std::string const& old_name, std::string const& new_name);
    void rename_light(Light* light, std::string const& new_name);
    void resend_lights();                        // all parameters of every lit light, and enables it
    void dim_lights(float factor);               // saves the colours of lights not dimmed yet
    void undim_lights();                         // restores the saved colours

    // shader programs
    void add_shader_program(ShaderProgram* program);
    void remove_shader_program(ShaderProgram* program); // detaches it from the materials
    void remove_shader_program(std::string const& name);
    uint get_num_shader_programs() const;
    ShaderProgram* lookup_shader_program(std::string const& name);
    ShaderProgram const* lookup_shader_program(std::string const& name) const;
    std::list<ShaderProgram*> const& shader_program_list() const;
    void rename_shader_program(std::string const& old_name, std::string const& new_name);
    void rename_shader_program(ShaderProgram* program, std::string const& new_name);

    // vertex and normal arrays
    uint add_vert(Vertex3D const& vertex);                   // slot index; normal (0, 0, 0)
    uint add_verts(Vertex3D const* vertices, uint count);    // slot index of the first
    void add_vert_at(uint index, Vertex3D const& vertex);    // refills an emptied slot below num_verts()
    void remove_vert(uint index, bool remove_polys);
    uint num_verts() const;                                  // the append position
    Vertex3D& get_vert(uint index);                          // exInvalidRetrieval for an empty slot
    Vertex3D const& get_vert(uint index) const;
    Vertex3D& get_normal(uint index);
    Vertex3D const& get_normal(uint index) const;

    void generate_vert_to_poly_map();
    VertToPolyMap const& get_vert_to_poly_map() const;
    void release_vert_to_poly_map();

    void calc_smooth_normals();                              // per group, from the face normals
    void calc_smooth_normals(PolyList::iterator poly);       // the corners of one poly
    bool duplicate_polys_exist() const;                      // a poly listed more than once
    bool unassigned_verts_exist() const;                     // an index below num_verts() no corner names
    bool vert_within(Vertex3D const& point, float distance, uint& index) const; // first slot strictly nearer
    Box3D get_bounding_region(std::list<PolyList::const_iterator> const& polys) const;

protected:
    uint num_invalid_verts;
    std::vector<Light*> gl_light_assn;   // OpenGL light i -> the light on it, null when free
    void render_one_poly(PolyList::iterator poly, PolyGroup* group, PolyGroup* previous_group) const;

private:
    friend class Poly;
    friend struct SceneTestAccess;       // test fixtures reach the private compaction
    class FileReader;                    // scene file reading and writing
    class FileWriter;
    class Renderer;                      // the material state of one render

    template<class T>
    using Table = std::map<std::string, typename std::list<T*>::iterator>;

    template<class T>
    void add_to_list(T* object, std::list<T*>& list, Table<T>& table);
    template<class T>
    void rm_from_list(T* object, std::list<T*>& list, Table<T>& table);
    template<class T>
    void rm_from_list(std::string name, std::list<T*>& list, Table<T>& table);
    template<class T>
    void rename_in_list(T* object, std::string const& new_name, Table<T>& table);
    template<class T>
    static T* lookup_in(std::string const& name, Table<T> const& table);
    template<class T>
    static T* registered(T* object, Table<T> const& table); // the object, when registered under its name

    static bool valid_id(std::string const& id);

    void destruct_helper();
    void delete_polys();
    void delete_old_lights();
    void drop_old_lights_of(unsigned int gl_light);   // the saved copies that carry this OpenGL light
    bool has_old_light_of(unsigned int gl_light) const;
    void switch_off_light_slots();
    void reset_vert_arrays();
    void grow_if_full();
    void rebuild();                      // compacts the slots and renumbers the corners
    bool slot_filled(uint index) const;
    bool face_normal(Poly& p, Vector3D& out) const;   // false when p adds nothing to smoothing
    void smooth_group(PolyGroup const* group, std::vector<Vertex3D>& sums);
    int light_slot(Light const* light) const;  // -1 when the light holds none

    std::list<PolyGroup*> groups;
    Table<PolyGroup> group_table;
    std::list<Material*> materials;
    Table<Material> mat_table;
    std::list<Texture*> textures;
    Table<Texture> tex_table;
    std::list<Light*> lights;
    std::list<Light*> old_lights;
    Table<Light> light_table;
    std::list<ShaderProgram*> shader_programs;
    Table<ShaderProgram> shader_table;

    std::vector<Vertex3D*> verts;
    std::vector<Vertex3D*> normals;
    uint verts_end_pos;
    VertToPolyMap vert_to_poly_map;
};

// Sends the initial OpenGL material (diffuse 0.8, ambient 0.2, no specular or emission) to both faces.
void reset_default_material();

inline bool Scene::slot_filled(uint index) const
{
    return index < verts.size() && verts[index] != nullptr;
}

inline Vertex3D& Scene::get_vert(uint index)
{
    if (!slot_filled(index))
        throw exInvalidRetrieval();
    return *verts[index];
}

inline Vertex3D const& Scene::get_vert(uint index) const
{
    if (!slot_filled(index))
        throw exInvalidRetrieval();
    return *verts[index];
}

inline Vertex3D& Scene::get_normal(uint index)
{
    if (!slot_filled(index))
        throw exInvalidRetrieval();
    return *normals[index];
}

inline Vertex3D const& Scene::get_normal(uint index) const
{
    if (!slot_filled(index))
        throw exInvalidRetrieval();
    return *normals[index];
}

} // namespace tg7

#endif
