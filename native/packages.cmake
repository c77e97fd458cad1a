# The system packages the native tree builds against, found once for every build that adds it
# (the top-level build and the fuzz build).
find_package(PkgConfig REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec)
if(LQ_BUILD_GUI)
  # x11: a second start asks the window manager to bring the running window forward.
  pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0 gtk+-unix-print-3.0 x11)
  # egl, glesv2: the window asks which OpenGL renderer the page would draw with.
  pkg_check_modules(OPENGL REQUIRED IMPORTED_TARGET egl glesv2)
endif()
