# Project helpers: one static library per source folder, its tests and benchmarks, and embedded files.

# ov_library(NAME DIRS dir... [DEPS targets...] [TEST_DEPS targets...])
# Sources: DIR/*.cpp. Tests: DIR/tests/*.cpp into NAME_tests (CTest). Benchmarks: DIR/bench/*.cpp.
# Tests that compare with CPython live in DIR/tests/differential/*.cpp and get the label "differential".
# A library whose folders hold no source yet is skipped, so later work only adds files.
function(ov_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;TEST_DEPS" ${ARGN})
  set(srcs)
  set(tests)
  set(dtests)
  set(benches)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB s CONFIGURE_DEPENDS ${dir}/*.cpp)
    file(GLOB t CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
    file(GLOB d CONFIGURE_DEPENDS ${dir}/tests/differential/*.cpp)
    file(GLOB b CONFIGURE_DEPENDS ${dir}/bench/*.cpp)
    list(APPEND srcs ${s})
    list(APPEND tests ${t})
    list(APPEND dtests ${d})
    list(APPEND benches ${b})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  # Project libraries that have no sources yet do not exist; link what does.
  set(deps)
  foreach(dep IN LISTS ARG_DEPS)
    if(dep MATCHES "^ov_" AND NOT TARGET ${dep})
      continue()
    endif()
    list(APPEND deps ${dep})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${OV_WARNINGS})
  target_link_libraries(${name} PUBLIC ${deps})
  if(OV_BUILD_TESTS)
    if(tests)
      add_executable(${name}_tests ${tests})
      target_compile_options(${name}_tests PRIVATE ${OV_WARNINGS})
      target_compile_definitions(${name}_tests PRIVATE
        OV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" OV_BINARY_DIR="${PROJECT_BINARY_DIR}")
      target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
      gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60)
    endif()
    if(dtests)
      add_executable(${name}_differential ${dtests})
      target_compile_options(${name}_differential PRIVATE ${OV_WARNINGS})
      target_compile_definitions(${name}_differential PRIVATE
        OV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" OV_BINARY_DIR="${PROJECT_BINARY_DIR}"
        OV_PYTHON="${Python3_EXECUTABLE}")
      target_link_libraries(${name}_differential PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gtest GTest::gtest_main)
      gtest_discover_tests(${name}_differential DISCOVERY_TIMEOUT 60 PROPERTIES LABELS differential)
    endif()
  endif()
  if(OV_BUILD_BENCHMARKS)
    if(benches)
      add_executable(${name}_bench ${benches})
      target_compile_options(${name}_bench PRIVATE ${OV_WARNINGS})
      target_compile_definitions(${name}_bench PRIVATE
        OV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" OV_BINARY_DIR="${PROJECT_BINARY_DIR}")
      target_link_libraries(${name}_bench PRIVATE ${name} benchmark::benchmark benchmark::benchmark_main)
    endif()
  endif()
endfunction()

# ov_embed(TARGET SYMBOL FILE): links FILE's bytes into TARGET as the symbol ov_embed_SYMBOL.
# Read it with OV_EMBEDDED(SYMBOL) from engine/base/embed.hpp.
function(ov_embed target symbol file)
  get_filename_component(abs ${file} ABSOLUTE)
  set(asm ${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.S)
  file(WRITE ${asm}.in
    "\t.section .rodata\n"
    "\t.global ov_embed_${symbol}\n"
    "\t.balign 16\n"
    "ov_embed_${symbol}:\n"
    "\t.incbin \"${abs}\"\n"
    "\t.global ov_embed_${symbol}_end\n"
    "ov_embed_${symbol}_end:\n"
    "\t.byte 0\n"
    "\t.section .note.GNU-stack,\"\",@progbits\n")
  configure_file(${asm}.in ${asm} COPYONLY)
  set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS ${abs})
  target_sources(${target} PRIVATE ${asm})
endfunction()
