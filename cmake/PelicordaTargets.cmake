# Helpers that keep each folder's CMake short.

# Warnings for our own code only; third-party headers come in as SYSTEM.
add_library(pelicorda_warnings INTERFACE)
target_compile_options(pelicorda_warnings INTERFACE -Wall -Wextra -pedantic)

# pelicorda_add_library(NAME SOURCES... [LIBS ...]): one subsystem as a static library.
function(pelicorda_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE pelicorda_warnings)
endfunction()

# pelicorda_add_test(NAME SOURCES... [LIBS ...]): a GoogleTest executable registered with ctest.
function(pelicorda_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE pelicorda_testmain ${ARG_LIBS} pelicorda_warnings)
    gtest_discover_tests(${name}
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C;TZ=UTC"
        DISCOVERY_TIMEOUT 60)
endfunction()
