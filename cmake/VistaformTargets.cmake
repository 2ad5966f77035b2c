# Shared build settings and the small helpers every folder uses.

# Every target links vf_build_settings: C++20, warnings, the repository root as include root
# (headers are included by path, e.g. "platform/scene/node.h"), and the sanitizers when enabled.
add_library(vf_build_settings INTERFACE)
target_include_directories(vf_build_settings INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_features(vf_build_settings INTERFACE cxx_std_20)
target_compile_options(vf_build_settings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough -Wformat=2)
# gcc 12's optimiser reports overlaps and overflows inside libstdc++'s own string code that
# cannot happen (gcc bugs 105329 and 105651); only optimised builds see them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(vf_build_settings INTERFACE
    $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict -Wno-stringop-overflow>)
endif()
if(VF_WARNINGS_AS_ERRORS)
  target_compile_options(vf_build_settings INTERFACE -Werror)
endif()
# The fuzz preset (clang with the sanitizers) instruments all our code for coverage, so
# libFuzzer can steer through the libraries a fuzz target calls.
if(VF_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND VF_BUILD_FUZZ AND NOT VF_BUILD_TESTS)
  target_compile_options(vf_build_settings INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(VF_SANITIZE)
  target_compile_options(vf_build_settings INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(vf_build_settings INTERFACE -fsanitize=address,undefined)
endif()

# vf_add_library(NAME [STATIC|INTERFACE] SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
function(vf_add_library name)
  cmake_parse_arguments(ARG "INTERFACE" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_INTERFACE)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE vf_build_settings ${ARG_PUBLIC_DEPS})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC vf_build_settings ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# vf_add_test(NAME SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT seconds] [ENVIRONMENT ...] [SERIAL])
# Builds one GoogleTest program; each TEST becomes one ctest test, discovered when ctest runs
# (so GUI tests are discovered under the same virtual display that runs them).
function(vf_add_test name)
  cmake_parse_arguments(ARG "SERIAL" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vf_build_settings ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(props TIMEOUT ${ARG_TIMEOUT})
  if(ARG_SERIAL)
    # Tests that read back what the shared test display shows: no other test's window may
    # cover theirs meanwhile.
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(ARG_LABELS)
    # Labels go on the directory: ctest applies them to every test of the directory, which
    # keeps several labels intact (test properties of discovered tests take one value only).
    set_property(DIRECTORY APPEND PROPERTY LABELS ${ARG_LABELS})
  endif()
  if(ARG_ENVIRONMENT)
    # The program runs through env(1) with the variables, for discovery and for every test:
    # a list passed as a test property would be split apart by the discovery.
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR env ${ARG_ENVIRONMENT})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${props})
endfunction()
