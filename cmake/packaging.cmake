# What `cmake --install` puts in a folder, and the packages `make package` makes of it.
#
# The folder (and the .tar.gz, which is that folder) is DIR/bin/quorvex-launcher beside the game
# program, by design, with the desktop files, licences and manual page under DIR/share. The
# fonts are compiled in, and the SDL that tools/setup.sh builds is a static library, so the
# launcher carries it and runs wherever the folder is copied. A system SDL 3, when CMake found
# one, stays an ordinary shared dependency. The build tree's run path, if any, is dropped on
# install, so nothing points back into the build or the dependency cache.
#
# The .deb puts the launcher in /usr/lib/quorvex/, where a packaged game program goes too,
# with /usr/games/quorvex-launcher a link to it: the launcher finds its folder through the
# link. Its pieces are install components left out of the plain install (EXCLUDE_FROM_ALL).

set(PACKAGING_DIR "${CMAKE_SOURCE_DIR}/packaging")
set(PACKAGING_OUT "${CMAKE_BINARY_DIR}/packaging")
set(APP_ID org.quorvex.launcher)
set(ICON_SIZES 16 24 32 48 64 128 256)

# The packages' one time, read by packaging/make_packages.sh.
file(WRITE "${PACKAGING_OUT}/source-date-epoch" "${QUORVEX_SOURCE_DATE_EPOCH}\n")

# Built files: icons, notices, the Debian copyright file, compressed manual page and changelog.
set(ICON_FILES)
foreach(size ${ICON_SIZES})
  list(APPEND ICON_FILES "${PACKAGING_OUT}/icons/${size}.png")
endforeach()
add_custom_command(OUTPUT ${ICON_FILES}
  COMMAND /usr/bin/python3 ${PACKAGING_DIR}/make_icons.py ${PACKAGING_OUT}/icons ${ICON_SIZES}
  DEPENDS ${PACKAGING_DIR}/make_icons.py
  COMMENT "Drawing the launcher's icons")

set(DEPS_COPYRIGHT "${QUORVEX_DEPS}/share/copyright")
if(NOT EXISTS "${DEPS_COPYRIGHT}/versions")
  message(FATAL_ERROR "${DEPS_COPYRIGHT} is missing: run tools/setup.sh again")
endif()
set(NOTICES "${PACKAGING_OUT}/THIRD-PARTY-NOTICES")
set(DEB_COPYRIGHT "${PACKAGING_OUT}/copyright")
add_custom_command(OUTPUT ${NOTICES} ${DEB_COPYRIGHT}
  COMMAND /usr/bin/python3 ${PACKAGING_DIR}/make_notices.py ${DEPS_COPYRIGHT}
          /usr/share/doc/zlib1g/copyright /usr/share/doc/python3-fonttools/copyright
          ${NOTICES} ${DEB_COPYRIGHT}
  DEPENDS ${PACKAGING_DIR}/make_notices.py ${DEPS_COPYRIGHT}/versions
          ${DEPS_COPYRIGHT}/libsdl3 ${DEPS_COPYRIGHT}/imgui ${DEPS_COPYRIGHT}/fonts-inter-variable
  COMMENT "Gathering the licence notices")

# gzip -n: no name or time in the header, so two builds give the same bytes.
set(MAN_PAGE "${PACKAGING_OUT}/quorvex-launcher.6.gz")
set(DEB_CHANGELOG "${PACKAGING_OUT}/changelog.gz")
add_custom_command(OUTPUT ${MAN_PAGE} ${DEB_CHANGELOG}
  COMMAND gzip -9nc ${PACKAGING_DIR}/quorvex-launcher.6 > ${MAN_PAGE}
  COMMAND gzip -9nc ${PACKAGING_DIR}/changelog > ${DEB_CHANGELOG}
  DEPENDS ${PACKAGING_DIR}/quorvex-launcher.6 ${PACKAGING_DIR}/changelog)

add_custom_target(package_files ALL
  DEPENDS ${ICON_FILES} ${NOTICES} ${DEB_COPYRIGHT} ${MAN_PAGE} ${DEB_CHANGELOG})

# The link /usr/games/quorvex-launcher -> ../lib/quorvex/quorvex-launcher, made once here and
# installed as a link.
file(MAKE_DIRECTORY "${PACKAGING_OUT}/games")
file(CREATE_LINK ../lib/quorvex/quorvex-launcher "${PACKAGING_OUT}/games/quorvex-launcher" SYMBOLIC)

# ---------------------------------------------------------------- what goes where
# The one-folder form: the install tree and the .tar.gz.
install(TARGETS quorvex-launcher RUNTIME DESTINATION bin COMPONENT folder)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${NOTICES}
        DESTINATION share/doc/quorvex-launcher COMPONENT folder)

# The .deb only: the launcher in its folder, the link, and Debian's copyright and changelog
# (the copyright file carries the MIT licence, so no separate LICENSE there).
install(TARGETS quorvex-launcher RUNTIME DESTINATION lib/quorvex COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${PACKAGING_OUT}/games/quorvex-launcher DESTINATION games
        COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${NOTICES} ${DEB_COPYRIGHT} ${DEB_CHANGELOG}
        DESTINATION share/doc/quorvex-launcher COMPONENT deb EXCLUDE_FROM_ALL)

# The desktop entry: the .deb's names the launcher by its full path, as /usr/games need not be
# on a desktop's PATH; the folder's entry is the same file with the bare name.
file(READ "${PACKAGING_DIR}/${APP_ID}.desktop" desktop_entry)
string(REPLACE "\nExec=quorvex-launcher\n" "\nExec=/usr/games/quorvex-launcher\n"
       deb_desktop_entry "${desktop_entry}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PACKAGING_DIR}/${APP_ID}.desktop")
file(MAKE_DIRECTORY "${PACKAGING_OUT}/deb")
file(CONFIGURE OUTPUT "${PACKAGING_OUT}/deb/${APP_ID}.desktop" CONTENT "${deb_desktop_entry}"
     @ONLY)
install(FILES ${PACKAGING_DIR}/${APP_ID}.desktop DESTINATION share/applications COMPONENT folder)
install(FILES ${PACKAGING_OUT}/deb/${APP_ID}.desktop DESTINATION share/applications
        COMPONENT deb EXCLUDE_FROM_ALL)

# Both: icons, metainfo and manual page.
install(FILES ${PACKAGING_DIR}/${APP_ID}.metainfo.xml DESTINATION share/metainfo COMPONENT desktop)
install(FILES ${PACKAGING_DIR}/${APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps
        COMPONENT desktop)
foreach(size ${ICON_SIZES})
  install(FILES ${PACKAGING_OUT}/icons/${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${APP_ID}.png
          COMPONENT desktop)
endforeach()
install(FILES ${MAN_PAGE} DESTINATION share/man/man6 COMPONENT desktop)

# ---------------------------------------------------------------- packages
set(CPACK_PACKAGE_NAME quorvex-launcher)
set(CPACK_PACKAGE_VENDOR "Quorvex port")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "launcher of the native port of the arcade game Quorvex")
# Lines of the Debian description, each under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "Checks the user's own copy of the arcade ROM set, sets the game's display
and sound switches, chooses the game's optional features and the controls of
both players, and starts the game program (from /usr/local/lib/quorvex, where
the administrator puts it, or /usr/lib/quorvex), from a window driven by
keyboard or gamepad alone. The game program and the ROM set are not part of
this package.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
# The archive unpacks into one folder named after it.
set(CPACK_ARCHIVE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-Linux)
# Each generator installs its own components, chosen in the per-generator file below.
set(CPACK_PROJECT_CONFIG_FILE "${PACKAGING_OUT}/cpack_per_generator.cmake")
file(WRITE "${PACKAGING_OUT}/cpack_per_generator.cmake" "\
# Written by cmake/packaging.cmake.
# Fixed file times in both packages, so two builds give the same bytes.
set(ENV{SOURCE_DATE_EPOCH} ${QUORVEX_SOURCE_DATE_EPOCH})
if(CPACK_GENERATOR STREQUAL \"DEB\")
  set(CPACK_INSTALL_CMAKE_PROJECTS
    \"${CMAKE_BINARY_DIR};${PROJECT_NAME};deb;/\"
    \"${CMAKE_BINARY_DIR};${PROJECT_NAME};desktop;/\")
else()
  set(CPACK_INSTALL_CMAKE_PROJECTS
    \"${CMAKE_BINARY_DIR};${PROJECT_NAME};folder;/\"
    \"${CMAKE_BINARY_DIR};${PROJECT_NAME};desktop;/\")
endif()
")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorvex launcher developers <launcher@quorvex.invalid>")
# Depends: what the launcher links, as dpkg-shlibdeps finds it on this Debian.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL opens its window, sound, desktop-bus and device libraries when first used, which
# dpkg-shlibdeps cannot see; a desktop has them, --check and --play need none of them.
# On a Wayland desktop that leaves title bars to the windows (GNOME, Weston), the window has
# one only through libdecor's plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "libx11-6, libxext6, libxcursor1, libxi6, libxfixes3, libxrandr2, libxss1, libxkbcommon0, libwayland-client0, libwayland-cursor0, libwayland-egl1, libdecor-0-0, libdecor-0-plugin-1-cairo, libegl1, libgl1, libdbus-1-3, libudev1, libpipewire-0.3-0 | libpulse0 | libasound2")

include(CPack)
