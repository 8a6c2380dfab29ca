# Installing ringmerge as a desktop game, and its .deb.
#
#   cmake --install build --prefix P
#     P/bin/ringmerge                               the game
#     P/lib/ringmerge/                              modules the game loads, when there are any
#     P/share/ringmerge/resources/                  settings assets (found from the binary's folder)
#     P/share/applications/<id>.desktop             desktop entry
#     P/share/icons/hicolor/<n>x<n>/apps/<id>.png   icons, drawn at build time by ringmerge_icons
#     P/share/metainfo/<id>.metainfo.xml            AppStream metadata
#
#   cd build && cpack -G DEB                        ringmerge_<version>_<arch>.deb
include(GNUInstallDirs)

set(RINGMERGE_APP_ID "org.ringmerge.ringmerge")
set(RINGMERGE_RELEASE_DATE "2027-01-03")  # of PROJECT_VERSION, for the metadata's release entry
set(RINGMERGE_HOMEPAGE "https://example.org/ringmerge" CACHE STRING "Project page named in the AppStream metadata")
set(RINGMERGE_SCREENSHOT_URL "${RINGMERGE_HOMEPAGE}/screenshots/play.png" CACHE STRING
    "Published copy of docs/screenshots/play.png, for the AppStream screenshot entry")
set(RINGMERGE_ICON_SIZES 16 32 48 64 128 256)
set(RINGMERGE_INSTALL_RESOURCES "${CMAKE_INSTALL_DATADIR}/ringmerge/resources")
set(RINGMERGE_INSTALL_MODULES "${CMAKE_INSTALL_LIBDIR}/ringmerge")

# --- where the binary looks (app/src/paths.cpp): relative to its own folder once installed, the
# source tree's assets while it runs from this build tree.
file(RELATIVE_PATH _rm_resources_rel "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_PREFIX}/${RINGMERGE_INSTALL_RESOURCES}")
file(RELATIVE_PATH _rm_modules_rel "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_PREFIX}/${RINGMERGE_INSTALL_MODULES}")
set_property(SOURCE "${CMAKE_SOURCE_DIR}/app/src/paths.cpp" APPEND PROPERTY COMPILE_DEFINITIONS
  "RINGMERGE_BUILD_DIR=\"${CMAKE_BINARY_DIR}\""
  "RINGMERGE_INSTALLED_RESOURCES=\"${_rm_resources_rel}\""
  "RINGMERGE_INSTALLED_MODULES=\"${_rm_modules_rel}\"")

# --- the binary, and whatever the window layer is split into (a loaded module or another
# executable) when that target exists.
install(TARGETS ringmerge RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(RINGMERGE_INSTALLED_TARGETS ringmerge)
function(_rm_install_part target)
  if(NOT TARGET ${target} OR target IN_LIST RINGMERGE_INSTALLED_TARGETS)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  get_target_property(imported ${target} IMPORTED)
  if(imported)
    return()
  endif()
  if(type STREQUAL "MODULE_LIBRARY" OR type STREQUAL "SHARED_LIBRARY")
    install(TARGETS ${target} LIBRARY DESTINATION ${RINGMERGE_INSTALL_MODULES})
    # A module is loaded by its full path (app/src/paths.cpp) and needs no search path; a shared
    # library the game links is found beside it. An install RPATH longer than the build tree's
    # makes CMake pad the build tree's with empty entries, which the loader reads as the current
    # directory (install.rpath fails on one).
    if(type STREQUAL "SHARED_LIBRARY")
      set_property(TARGET ringmerge APPEND PROPERTY INSTALL_RPATH "$ORIGIN/${_rm_modules_rel}")
    endif()
  elseif(type STREQUAL "EXECUTABLE")
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  else()
    return()
  endif()
  set(RINGMERGE_INSTALLED_TARGETS ${RINGMERGE_INSTALLED_TARGETS} ${target} PARENT_SCOPE)
endfunction()
get_property(_rm_top_targets DIRECTORY "${CMAKE_SOURCE_DIR}" PROPERTY BUILDSYSTEM_TARGETS)
foreach(_rm_target ringmerge_desktop ringmerge-desktop ringmerge_window ringmerge-window ${_rm_top_targets})
  if(NOT _rm_target MATCHES "^ringmerge_icons$")
    _rm_install_part(${_rm_target})
  endif()
endforeach()

install(DIRECTORY "${CMAKE_SOURCE_DIR}/resources/" DESTINATION ${RINGMERGE_INSTALL_RESOURCES})

# --- desktop integration
set(RINGMERGE_INSTALLED_BINARY ringmerge)  # on PATH once installed
configure_file("${CMAKE_SOURCE_DIR}/packaging/ringmerge.desktop.in" "${CMAKE_BINARY_DIR}/packaging/${RINGMERGE_APP_ID}.desktop" @ONLY)
configure_file("${CMAKE_SOURCE_DIR}/packaging/ringmerge.metainfo.xml.in"
  "${CMAKE_BINARY_DIR}/packaging/${RINGMERGE_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/packaging/${RINGMERGE_APP_ID}.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${CMAKE_BINARY_DIR}/packaging/${RINGMERGE_APP_ID}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icons are drawn by the game's painter on SDL's software renderer, so they need the
# window's libraries (not a display).
if(SDL2_FOUND AND PNG_FOUND)
  add_executable(ringmerge_icons packaging/make_icons.cpp)
  target_link_libraries(ringmerge_icons PRIVATE ringmerge_desktop ringmerge_engine PkgConfig::SDL2)
  set(_rm_icon_dir "${CMAKE_BINARY_DIR}/packaging/icons")
  set(_rm_icon_files)
  foreach(size ${RINGMERGE_ICON_SIZES})
    list(APPEND _rm_icon_files "${_rm_icon_dir}/${size}x${size}/apps/${RINGMERGE_APP_ID}.png")
  endforeach()
  add_custom_command(OUTPUT ${_rm_icon_files}
    COMMAND ringmerge_icons "${CMAKE_SOURCE_DIR}/resources" "${_rm_icon_dir}" "${RINGMERGE_APP_ID}" ${RINGMERGE_ICON_SIZES}
    DEPENDS ringmerge_icons "${CMAKE_SOURCE_DIR}/resources/ColorList.json"
    COMMENT "Drawing the application icons")
  add_custom_target(ringmerge_icon_files ALL DEPENDS ${_rm_icon_files})
  foreach(size ${RINGMERGE_ICON_SIZES})
    install(FILES "${_rm_icon_dir}/${size}x${size}/apps/${RINGMERGE_APP_ID}.png"
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(WARNING "SDL2 or libpng missing: no application icons are drawn or installed")
endif()

# --- the .deb: its dependencies are read from what the installed binaries and modules link.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "ringmerge")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "The ringmerge developers <ringmerge@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual one-finger merge game with rotating rings")
set(CPACK_PACKAGE_DESCRIPTION "Launch numbered slices into rotating rings around a numbered cylinder;\nequal neighbours merge and double.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window loads SDL2_ttf and SDL2_mixer at run time (they are not linked, so the scan above
# does not see them): without them it would draw no text and play no sound.
if(TARGET ringmerge_window)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-ttf-2.0-0, libsdl2-mixer-2.0-0")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")  # the window's text: read at run time, not linked
set(CPACK_STRIP_FILES ON)
include(CPack)
