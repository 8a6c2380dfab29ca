# The browser build's products (cmake/Web.cmake sets the libraries up). `ringmerge` becomes
# ringmerge.js + ringmerge.wasm: for the page, the window layer linked in (no module is loaded
# at run time) and the page's hooks (launcher/web_page.cpp); for node, the headless program alone,
# on the real file system.
set_property(SOURCE "${CMAKE_SOURCE_DIR}/app/src/paths.cpp" APPEND PROPERTY COMPILE_DEFINITIONS
  "RINGMERGE_BUILD_DIR=\"${CMAKE_BINARY_DIR}\"" "RINGMERGE_INSTALLED_RESOURCES=\"resources\""
  "RINGMERGE_INSTALLED_MODULES=\".\"")
set(_rm_web_common -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB
  "-sEXPORTED_RUNTIME_METHODS=[FS,ccall,UTF8ToString,callMain]")
# A program under node: the real file system, the process's environment, its exit code.
set(RINGMERGE_WEB_NODE_LINK ${_rm_web_common} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  "--pre-js=${CMAKE_SOURCE_DIR}/web/node/pre.js")
if(RINGMERGE_WEB_TARGET STREQUAL "site")
  ringmerge_layer(ringmerge_desktop desktop)
  target_link_libraries(ringmerge_desktop PUBLIC ringmerge_session PkgConfig::SDL2_LINKED PNG::PNG)
  target_include_directories(ringmerge_desktop PUBLIC ${SDL2_INCLUDE_DIRS})
  target_sources(ringmerge PRIVATE launcher/web_page.cpp)
  target_compile_definitions(ringmerge PRIVATE RINGMERGE_WEB_PAGE=1)
  target_link_libraries(ringmerge PRIVATE ringmerge_desktop)
  set(_rm_font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
  target_link_options(ringmerge PRIVATE ${_rm_web_common} -sENVIRONMENT=web -lidbfs.js -sMIN_WEBGL_VERSION=2
    -sMAX_WEBGL_VERSION=2 -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sMODULARIZE=0
    "--preload-file=${CMAKE_SOURCE_DIR}/resources@/resources"
    "--preload-file=${_rm_font}@${_rm_font}"  # where the window looks for it
    "-sEXPORTED_FUNCTIONS=[_main,_malloc,_free]")
else()
  target_link_options(ringmerge PRIVATE ${RINGMERGE_WEB_NODE_LINK})
  set_property(TARGET ringmerge APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/node/pre.js")
endif()
