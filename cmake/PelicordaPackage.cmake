# Installing and packaging: the program with its menu entry, icons, software-centre metadata,
# manual page and licences, installed under /usr and packed by CPack as a Debian package
# (scripts/package.sh). Dates come from SOURCE_DATE_EPOCH when it is set, so a package built
# twice from one commit is the same.

include(GNUInstallDirs)

set(_in "${PROJECT_SOURCE_DIR}/packaging")
set(_out "${PROJECT_BINARY_DIR}/packaging")
file(MAKE_DIRECTORY "${_out}")

string(TIMESTAMP PELICORDA_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP PELICORDA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

# A licence text as a field of a Debian copyright file: each line indented by one space, an
# empty line written as " .".
function(pelicorda_copyright_field out_var file)
    file(READ "${file}" _text)
    string(REGEX REPLACE "\r" "" _text "${_text}")
    string(REGEX REPLACE "[ \t]+\n" "\n" _text "${_text}")
    string(STRIP "${_text}" _text)
    string(REPLACE "\n\n" "\n.\n" _text "${_text}")
    string(REPLACE "\n\n" "\n.\n" _text "${_text}") # runs of empty lines
    string(REPLACE "\n" "\n " _text " ${_text}")
    set(${out_var} "${_text}" PARENT_SCOPE)
endfunction()

# The program's own licence is the page the About dialog shows, without its markup.
file(READ "${PROJECT_SOURCE_DIR}/resources/text/licence.html" _licence_html)
string(REGEX REPLACE "<[^>]*>" "" _licence_text "${_licence_html}")
string(REPLACE "&copy;" "(C)" _licence_text "${_licence_text}")
string(REPLACE "\n" "\n\n" _licence_text "${_licence_text}")
file(WRITE "${_out}/licence.txt" "${_licence_text}")
pelicorda_copyright_field(PELICORDA_LICENCE "${_out}/licence.txt")
pelicorda_copyright_field(SDL_LICENCE "${PELICORDA_SDL_LICENCE}")
pelicorda_copyright_field(SOUNDFONT_LICENCE "${PELICORDA_SOUNDFONT_LICENCE}")
pelicorda_copyright_field(BRAVURA_LICENCE "${PROJECT_SOURCE_DIR}/resources/fonts/Bravura-LICENSE.txt")
configure_file("${_in}/copyright.in" "${_out}/copyright" @ONLY)

configure_file("${_in}/changelog.in" "${_out}/changelog" @ONLY)
configure_file("${_in}/pelicorda.1.in" "${_out}/pelicorda.1" @ONLY)
foreach(_shot staff fretboard)
    # The screenshots' sizes, read from their PNG headers (width and height at bytes 16-23).
    file(READ "${PROJECT_SOURCE_DIR}/docs/window-${_shot}.png" _header LIMIT 24 HEX)
    string(SUBSTRING "${_header}" 32 8 _w)
    string(SUBSTRING "${_header}" 40 8 _h)
    math(EXPR _w "0x${_w}")
    math(EXPR _h "0x${_h}")
    string(TOUPPER "${_shot}" _shot)
    set(${_shot}_WIDTH ${_w})
    set(${_shot}_HEIGHT ${_h})
endforeach()
configure_file("${_in}/${PELICORDA_APP_ID}.metainfo.xml.in"
    "${_out}/${PELICORDA_APP_ID}.metainfo.xml" @ONLY)

# Compressed as Debian wants them: gzip -9 without a name or time stamp.
find_program(PELICORDA_GZIP gzip REQUIRED)
foreach(_doc changelog pelicorda.1)
    add_custom_command(OUTPUT "${_out}/${_doc}.gz"
        COMMAND "${PELICORDA_GZIP}" -9nc "${_out}/${_doc}" > "${_out}/${_doc}.gz"
        DEPENDS "${_out}/${_doc}" VERBATIM)
    list(APPEND _compressed "${_out}/${_doc}.gz")
endforeach()

# The icon in the sizes menus and software centres ask for, drawn from the one SVG.
find_program(PELICORDA_RSVG rsvg-convert REQUIRED)
set(_icon_sizes 16 24 32 48 64 128 256 512)
set(_logo "${PROJECT_SOURCE_DIR}/resources/images/logo.svg")
foreach(_size IN LISTS _icon_sizes)
    set(_png "${_out}/icons/${_size}/${PELICORDA_APP_ID}.png")
    add_custom_command(OUTPUT "${_png}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${_out}/icons/${_size}"
        COMMAND "${PELICORDA_RSVG}" -w ${_size} -h ${_size} -o "${_png}" "${_logo}"
        DEPENDS "${_logo}" VERBATIM)
    list(APPEND _icons "${_png}")
    install(FILES "${_png}"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps")
endforeach()
add_custom_target(pelicorda_package_files ALL DEPENDS ${_icons} ${_compressed})

install(TARGETS pelicorda RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${_in}/${PELICORDA_APP_ID}.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${_out}/${PELICORDA_APP_ID}.metainfo.xml"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${_logo}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
    RENAME "${PELICORDA_APP_ID}.svg")
install(FILES "${_out}/pelicorda.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${_out}/copyright" "${_out}/changelog.gz"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/pelicorda")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelicorda)
set(CPACK_PACKAGE_VERSION "${PELICORDA_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Pelicorda developers")
set(CPACK_PACKAGE_CONTACT "The Pelicorda developers <support@pelicorda.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "practice and ear-training game that listens to you play")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://pelicorda.app")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so the linker cannot see them: the SVG icons, the practice history's SQLite
# driver, ALSA and PulseAudio (SDL opens them when it starts) and Wayland.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, libqt6sql6-sqlite, libasound2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libpulse0, qt6-wayland")
# CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Pelicorda asks a question (a note, an interval, a chord played as an
arpeggio, a scale, a key's tonic, a tune or a phrase to play back), listens
to a guitar, bass, violin, piano or voice through a microphone, or takes the
notes of a MIDI keyboard, names the note played and judges it.
.
Questions and answers are shown on a staff, a fretboard or piano keys.
Reference notes are played by a built-in synthesizer, intonation is reported
in cents, and a tuner is at hand. Scored sessions keep high scores.")
include(CPack)
