# Imported targets for the Debian packages the project builds against.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(GL REQUIRED IMPORTED_TARGET gl)
pkg_check_modules(GLU REQUIRED IMPORTED_TARGET glu)
pkg_check_modules(GLEW REQUIRED IMPORTED_TARGET glew)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(ALLEGRO REQUIRED IMPORTED_TARGET allegro)
pkg_check_modules(ALLEGROGL REQUIRED IMPORTED_TARGET allegrogl)
pkg_check_modules(LOADPNG REQUIRED IMPORTED_TARGET loadpng)
pkg_check_modules(JPGALLEG REQUIRED IMPORTED_TARGET jpgalleg)

# DUMB ships no pkg-config file. Its static library does not link here, so take the shared ones.
find_path(DUMB_INCLUDE_DIR dumb.h REQUIRED)
find_path(ALDUMB_INCLUDE_DIR aldumb.h REQUIRED)
find_library(DUMB_LIBRARY NAMES libdumb.so dumb REQUIRED)
find_library(ALDUMB_LIBRARY NAMES libaldmb.so aldmb REQUIRED)
add_library(Dumb::dumb INTERFACE IMPORTED)
target_include_directories(Dumb::dumb INTERFACE ${DUMB_INCLUDE_DIR} ${ALDUMB_INCLUDE_DIR})
target_link_libraries(Dumb::dumb INTERFACE ${ALDUMB_LIBRARY} ${DUMB_LIBRARY})
