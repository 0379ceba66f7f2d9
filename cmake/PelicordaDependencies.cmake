# Finds every library the program builds on. scripts/setup.sh installs them.
find_package(PkgConfig REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Svg Network Test DBus Sql Charts)
find_package(fmt REQUIRED)

# A system SDL 3 comes first; otherwise the audio-only build that scripts/setup.sh caches.
find_package(SDL3 3.2 QUIET CONFIG)
if(NOT SDL3_FOUND)
    if(DEFINED ENV{PELICORDA_CACHE})
        set(_pelicorda_cache "$ENV{PELICORDA_CACHE}")
    else()
        set(_pelicorda_cache "$ENV{HOME}/.cache/pelicorda")
    endif()
    file(GLOB _sdl_prefixes LIST_DIRECTORIES true "${_pelicorda_cache}/sdl3-3.2.*-r*")
    list(SORT _sdl_prefixes COMPARE NATURAL ORDER DESCENDING)
    find_package(SDL3 3.2 REQUIRED CONFIG PATHS ${_sdl_prefixes} NO_DEFAULT_PATH)
endif()
# SDL installs its licence beside its CMake files: <prefix>/share/licenses/SDL3.
get_filename_component(_sdl_prefix "${SDL3_DIR}/../../.." ABSOLUTE)
set(PELICORDA_SDL_LICENCE "${_sdl_prefix}/share/licenses/SDL3/LICENSE.txt")
if(TARGET SDL3::SDL3)
    set(PELICORDA_SDL_TARGET SDL3::SDL3)
else()
    set(PELICORDA_SDL_TARGET SDL3::SDL3-static)
endif()

pkg_check_modules(FluidSynth REQUIRED IMPORTED_TARGET fluidsynth)
pkg_check_modules(RtMidi REQUIRED IMPORTED_TARGET rtmidi)
# RtMidi's JACK clients die with their server; the program watches the server itself.
pkg_check_modules(Jack REQUIRED IMPORTED_TARGET jack)
pkg_check_modules(KissFft REQUIRED IMPORTED_TARGET kissfft-float)
# Compressed MusicXML scores are zip archives.
pkg_check_modules(LibZip REQUIRED IMPORTED_TARGET libzip)
