# Helpers that keep each folder's CMake short.

# Warnings for our own code only; third-party headers come in as SYSTEM. Log lines name their
# source file and line in every build type.
add_library(pelicorda_compile_options INTERFACE)
target_compile_options(pelicorda_compile_options INTERFACE -Wall -Wextra -pedantic)
target_compile_definitions(pelicorda_compile_options INTERFACE QT_MESSAGELOGCONTEXT)
# Debian's hardening: checked buffer functions where the optimiser can check them, a guarded
# stack, and relocations made read-only before the program runs.
target_compile_definitions(pelicorda_compile_options INTERFACE
    $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
target_compile_options(pelicorda_compile_options INTERFACE -fstack-protector-strong)
target_link_options(pelicorda_compile_options INTERFACE LINKER:-z,relro LINKER:-z,now)

# pelicorda_add_library(NAME SOURCES... [LIBS ...] [PRIVATE_LIBS ...]): one subsystem as a
# static library. LIBS are what its headers need, and reach whoever links it; PRIVATE_LIBS only
# its sources (a device or file-format library stays behind the subsystem that owns it).
function(pelicorda_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS}
        pelicorda_compile_options)
endfunction()

# pelicorda_add_test(NAME SOURCES... [LIBS ...]): a GoogleTest executable registered with ctest.
function(pelicorda_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE pelicorda_testmain ${ARG_LIBS} pelicorda_compile_options)
    gtest_discover_tests(${name}
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C;TZ=UTC"
        DISCOVERY_TIMEOUT 60)
endfunction()
