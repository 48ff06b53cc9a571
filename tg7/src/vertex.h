#ifndef TG7_VERTEX_H
#define TG7_VERTEX_H

#include "exceptions.h"
#include "types.h"

namespace tg7 {

// A vector of any number of real components. Up to four are held inside the object, more in
// an owned heap array. Vertices never share storage: copies and assignments copy the values.
class Vertex {
public:
    class exInvalidIndex : public exGeneric {};
    class exDiffDimensions : public exGeneric {};
    class exBadConstruction : public exGeneric {};

    explicit Vertex(int n);             // dimension n, all 0; n < 0 throws exBadConstruction
    Vertex(Vertex const& o);
    virtual ~Vertex();

    // Takes o's dimension and values. A Vertex2D or Vertex3D target keeps its fixed
    // dimension: a source of another dimension throws exDiffDimensions.
    Vertex& operator=(Vertex const& o);
    Vertex& operator=(real const* a);  // copies dimension() values from a

    Vertex operator+(Vertex const& o) const;
    Vertex operator-(Vertex const& o) const;  // this minus o
    Vertex operator*(real f) const;
    Vertex& operator+=(Vertex const& o);
    Vertex& operator-=(Vertex const& o);
    Vertex& operator*=(real f);
    virtual real operator*(Vertex const& o) const;  // dot product

    real& operator[](int i);  // 0 <= i < dimension(), else exInvalidIndex
    real const& operator[](int i) const;

    bool operator==(Vertex const& o) const;  // exact, component by component
    bool operator!=(Vertex const& o) const;

    Vertex ew_prod(Vertex const& o) const;  // component-wise product

    // Different dimensions throw exDiffDimensions.
    virtual real distance(Vertex const& o) const;
    virtual real distance_squared(Vertex const& o) const;

    virtual real length() const;
    virtual void normalize();  // no zero test: a zero vector becomes NaN

    int dimension() const { return dim; }

protected:
    real* v;    // the components: inline_v for small dimensions, else an owned heap array
    int dim;

private:
    // Vertices of up to this many components keep them inside the object, so that the
    // many 2D and 3D vertices of a scene cost no allocation of their own.
    static constexpr int INLINE_COMPONENTS = 4;

    void dim_test(Vertex const& o) const;  // throws exDiffDimensions unless dimensions agree
    real* storage_for(int n);              // inline_v or a new array of n components
    void release_storage();

    real inline_v[INLINE_COMPONENTS];
};

void cross_product_f(real x1, real y1, real z1, real x2, real y2, real z2, real* rx, real* ry, real* rz);
real vector_length_f(real x, real y, real z);
void normalize_vector_f(real* x, real* y, real* z);  // no zero test: (0, 0, 0) becomes NaN

// A vertex of dimension 3 with named coordinates; base of the game's moving bodies.
// Classes derived from it add their own virtual operations after operator*(Vertex3D const&).
class Vertex3D : public Vertex {
public:
    Vertex3D();
    Vertex3D(real x, real y, real z);
    Vertex3D(Vertex const& o);  // o must have dimension 3, else exDiffDimensions
    Vertex3D(Vertex3D const& o);
    ~Vertex3D() override;

    Vertex3D& operator=(Vertex3D const& o);
    Vertex3D& operator=(Vertex const& o);  // o must have dimension 3, else exDiffDimensions

    Vertex3D operator|(Vertex3D const& o) const;  // cross product this x o

    real length() const override;
    void normalize() override;
    virtual real operator*(Vertex3D const& o);  // dot product
    Vertex3D operator*(real f) const;
    Vertex3D& operator*=(real f);

    real& x() { return v[0]; }
    real& y() { return v[1]; }
    real& z() { return v[2]; }
    real const& x() const { return v[0]; }
    real const& y() const { return v[1]; }
    real const& z() const { return v[2]; }

    void transform();                // applies the current OpenGL model-view matrix (w = 1, no divide)
    void transform(real const* m);   // the same with a column-major 4x4 matrix

    void gl_specify() const;           // glVertex3fv
    void gl_specify_normal() const;    // glNormal3fv
    void gl_specify_texcoord() const;  // glTexCoord3fv
    void gl_translate() const;         // glTranslatef(x, y, z)
    void gl_scale() const;             // glScalef(x, y, z)
};

typedef Vertex3D Vector3D;

// A vertex of dimension 2 with named coordinates.
class Vertex2D : public Vertex {
public:
    Vertex2D();
    Vertex2D(real x, real y);
    Vertex2D(Vertex const& o);  // o must have dimension 2, else exDiffDimensions
    Vertex2D(Vertex2D const& o);

    Vertex2D& operator=(Vertex2D const& o);
    Vertex2D& operator=(Vertex const& o);  // o must have dimension 2, else exDiffDimensions

    real& x() { return v[0]; }
    real& y() { return v[1]; }
    real const& x() const { return v[0]; }
    real const& y() const { return v[1]; }

    void gl_specify() const;           // glVertex2fv
    void gl_specify_texcoord() const;  // glTexCoord2fv
};

typedef Vertex2D Vector2D;

}  // namespace tg7

#endif
