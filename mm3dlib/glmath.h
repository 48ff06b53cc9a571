#ifndef MM3D_GLMATH_H
#define MM3D_GLMATH_H

// Double-precision transforms of the model library. Points are row vectors multiplied on the
// left (v' = v x M); element (row r, column c) is at index r*4 + c, so the translation sits in
// elements 12, 13 and 14 and a product A x B applies A first, then B.

class Quaternion;
class Vector;

class Matrix
{
public:
    Matrix();  // the identity
    ~Matrix() {}

    void loadIdentity();
    void show() const;  // prints the rows with "%0.2f " to standard output

    void set(int row, int col, double v);  // no range check
    double get(int row, int col) const;    // no range check

    void setTranslation(const double* t);  // elements 12..14; rotation part untouched
    void setTranslation(const double& x, const double& y, const double& z);
    void getTranslation(double* t) const;  // null does nothing

    // Upper-left 3x3 block from Euler angles in radians: about x, then y, then z.
    // The other seven elements keep their values; null does nothing.
    void setRotation(const double* r);
    void setRotationInDegrees(const double* r);
    void setRotationInDegrees(double x, double y, double z);
    void getRotation(double* r) const;  // Euler angles of the 3x3 block; null does nothing

    // The setRotation formula with negated angles (not a true inverse when more than one
    // angle is non-zero, since the axis order stays the same).
    void setInverseRotation(const double* r);
    void setInverseRotationInDegrees(const double* r);

    void setRotationOnAxis(const double* axis, double angle);  // overwrites all 16 elements
    void setRotationQuaternion(Quaternion q);                 // overwrites all 16 elements

    void inverseRotateVector(double* v) const;     // v times the transposed 3x3 block
    void inverseTranslateVector(double* v) const;  // v minus the translation

    void apply(double* v) const;  // four components, own w included; null does nothing
    void apply(float* v) const;
    void apply3(double* v) const;  // three components by the 3x3 block; null does nothing
    void apply3(float* v) const;

    void postMultiply(const Matrix& b);  // this becomes b x this

    float getDeterminant3() const;  // of the 3x3 block
    float getDeterminant() const;
    Matrix getSubMatrix(int row, int col) const;  // identity holding the 3x3 minor
    Matrix getInverse() const;  // the identity when the determinant is below 0.0005 in magnitude

    friend Matrix operator*(const Matrix& a, const Matrix& b);
    friend Vector operator*(const Vector& v, const Matrix& m);

protected:
    const double* getMatrix() const { return m_val; }

    double m_val[16];
};

class Vector
{
public:
    Vector(const double* p = nullptr);  // (p0, p1, p2, 1); null gives (0, 0, 0, 1)
    Vector(const double& x, const double& y, const double& z, const double& w = 1.0);
    ~Vector() {}

    void show() const;  // prints the four components with "%.2f " to standard output

    void set(int i, double v);  // no range check
    double get(int i) const { return m_val[i]; }  // 0 x, 1 y, 2 z, 3 w; no range check
    const double* getVector() const { return m_val; }

    void translate(const Matrix& m);   // v x m with the stored w
    void transform(const Matrix& m);   // (x, y, z, 1) x m
    void transform3(const Matrix& m);  // (x, y, z) x 3x3 block; w becomes 1

    void normalize();   // all four components; a zero vector stays unchanged
    void normalize3();  // x, y, z only; a zero vector stays unchanged

    friend Vector operator*(const Vector& v, const Matrix& m);
    friend Vector operator*(const Vector& v, const double& s);
    friend Vector operator+(const Vector& a, const Vector& b);
    friend Vector operator-(const Vector& a, const Vector& b);

protected:
    double m_val[4];
};

class Quaternion
{
public:
    Quaternion(const double* p = nullptr);  // copies four values; null gives (0, 0, 0, 1)
    ~Quaternion() {}

    void show() const;

    void set(int i, double v);
    double get(int i) const { return m_val[i]; }  // 0 x, 1 y, 2 z, 3 w (scalar); no range check

    void normalize();  // a zero quaternion stays unchanged

    void setRotationOnAxis(const double* axis, double angle);  // null does nothing
    void setEulerAngles(const double* a);  // Qx * Qy * Qz
    // The rotation turning direction `from` into direction `to`; the identity when either is
    // zero, a half turn about a perpendicular axis when they are opposite.
    void setRotationToPoint(const Vector& from, const Vector& to);
    void setRotationToPoint(const double& fx, const double& fy, const double& fz,
                            const double& tx, const double& ty, const double& tz);
    void getRotationOnAxis(double* axis, double& angle);  // normalises this quaternion first

    friend Quaternion operator*(const Quaternion& a, const Quaternion& b);

protected:
    double m_val[4];
};

Matrix operator*(const Matrix& a, const Matrix& b);
Vector operator*(const Vector& v, const Matrix& m);
Vector operator*(const Vector& v, const double& s);
Vector operator+(const Vector& a, const Vector& b);
Vector operator-(const Vector& a, const Vector& b);
Quaternion operator*(const Quaternion& a, const Quaternion& b);

double distance(const Vector& a, const Vector& b);  // of x, y, z; w is ignored

#endif
