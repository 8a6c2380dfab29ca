# The browser build (emcmake cmake -DRINGMERGE_WEB_DEPS=DIR): the same layers compiled with
# emscripten, over the libraries scripts/web/deps-build.sh builds from Debian's sources into DIR
# (DIR/include, DIR/lib). It makes ringmerge.js + .wasm: the site's game (RINGMERGE_WEB_TARGET=site)
# or the headless command line under node (=node).
set(RINGMERGE_WEB_DEPS "" CACHE PATH "The browser build's libraries (scripts/web/deps-build.sh)")
set(RINGMERGE_WEB_TARGET "site" CACHE STRING "site: the page's game; node: the command line under node")
if(NOT EXISTS "${RINGMERGE_WEB_DEPS}/include/sqlite3.h")
  message(FATAL_ERROR "RINGMERGE_WEB_DEPS (${RINGMERGE_WEB_DEPS}) holds no libraries: run scripts/web.sh")
endif()
set(_web "${RINGMERGE_WEB_DEPS}")

# emcc defines `unix` as a macro; the code has a variable of that name. libc++ 13 has the
# coroutine library only under std::experimental, which clang 14 accepts with a warning.
add_compile_options(-Uunix -Wno-deprecated-experimental-coroutine)
# Exceptions are caught as on the desktop (bad input is refused through them); emscripten's
# default would abort at the first throw.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

function(_rm_web_lib target file)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${_web}/lib/${file}")
  target_include_directories(${target} INTERFACE ${ARGN})
endfunction()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${_web}/include")
_rm_web_lib(PkgConfig::SQLITE3 libsqlite3.a "${_web}/include")
_rm_web_lib(box2d::box2d libbox2d.a "${_web}/include")
_rm_web_lib(web_z libz.a "${_web}/include")
_rm_web_lib(PNG::PNG libpng16.a "${_web}/include")
target_link_libraries(PNG::PNG INTERFACE web_z)
_rm_web_lib(web_freetype libfreetype.a "${_web}/include/freetype2")
_rm_web_lib(web_sdl2_ttf libSDL2_ttf.a "${_web}/include/SDL2")
target_link_libraries(web_sdl2_ttf INTERFACE web_freetype)
_rm_web_lib(web_sdl2_mixer libSDL2_mixer.a "${_web}/include/SDL2")
_rm_web_lib(PkgConfig::SDL2_LINKED libSDL2.a "${_web}/include/SDL2")
# SDL2_ttf and SDL2_mixer are linked in (a browser loads no libraries at run time).
target_link_libraries(PkgConfig::SDL2_LINKED INTERFACE web_sdl2_ttf web_sdl2_mixer
  "-sUSE_SDL=0" "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[\$autoResumeAudioContext,\$dynCall]")
set(SDL2_FOUND ON)
set(PNG_FOUND ON)
set(SDL2_INCLUDE_DIRS "${_web}/include/SDL2")
