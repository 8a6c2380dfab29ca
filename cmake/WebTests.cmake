# The engine's, framework's and game's suites built for wasm (tests/CMakeLists.txt includes this
# in the browser build, RINGMERGE_WEB_TARGET=node): each suite is one node process, run by
# web/tests/wasm_suite.sh in a fresh HOME; the cases that need what wasm lacks are left out there,
# each with its reason. GoogleTest comes from scripts/web/deps-build.sh's gtest set.
set(RINGMERGE_WEB_GTEST "" CACHE PATH "GoogleTest built with emscripten (scripts/web/deps-build.sh DIR gtest)")
if(NOT EXISTS "${RINGMERGE_WEB_GTEST}/lib/libgtest.a")
  message(FATAL_ERROR "RINGMERGE_WEB_GTEST (${RINGMERGE_WEB_GTEST}) holds no GoogleTest: run scripts/web/suites.sh")
endif()
foreach(_lib gtest gtest_main gmock)
  add_library(GTest::${_lib} STATIC IMPORTED)
  set_target_properties(GTest::${_lib} PROPERTIES IMPORTED_LOCATION "${RINGMERGE_WEB_GTEST}/lib/lib${_lib}.a")
  target_include_directories(GTest::${_lib} INTERFACE "${RINGMERGE_WEB_GTEST}/include")
endforeach()

function(ringmerge_wasm_suite name dir layer)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  add_executable(${name} ${srcs} ${CMAKE_CURRENT_SOURCE_DIR}/support/test_support.cpp)
  if(NOT layer MATCHES "^ringmerge_(engine|physics2d)$")
    target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/fresh_framework.cpp)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${layer} GTest::gmock GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE RINGMERGE_BINARY="")
  target_compile_options(${name} PRIVATE -include ${CMAKE_SOURCE_DIR}/web/tests/wasm_gtest.h)
  target_link_options(${name} PRIVATE ${RINGMERGE_WEB_NODE_LINK})
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/web/tests/wasm_suite.sh $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS wasm_tests)
endfunction()

ringmerge_wasm_suite(engine_tests engine ringmerge_physics2d)
ringmerge_wasm_suite(framework_tests framework orvane)
ringmerge_wasm_suite(game_tests game ringmerge_game)
