# What `cmake --install` puts in a folder, and the packages `make package` makes of it.
#
# The folder is DIR/bin/quorvex-launcher and nothing else: the fonts are compiled in, and the
# SDL that tools/setup.sh builds is a static library, so the launcher carries it and runs
# wherever the folder is copied (beside the game program, by design). A system SDL 3, when
# CMake found one, stays an ordinary shared dependency. The build tree's run path, if any,
# is dropped on install, so nothing points back into the build or the dependency cache.

install(TARGETS quorvex-launcher RUNTIME DESTINATION bin)

set(CPACK_PACKAGE_NAME quorvex-launcher)
set(CPACK_PACKAGE_VENDOR "Quorvex port")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Launcher of the native port of the arcade fighting game Quorvex")
set(CPACK_PACKAGE_DESCRIPTION "Checks the user's own copy of the arcade ROM set, sets the \
game's display and sound switches and starts the game program beside it, from a window driven \
by keyboard or gamepad.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
# The archive unpacks into one folder named after it.
set(CPACK_ARCHIVE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-Linux)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorvex launcher developers")
# Depends: what the launcher links, as dpkg-shlibdeps finds it on this Debian.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL opens its window, sound, desktop-bus and device libraries when first used, which
# dpkg-shlibdeps cannot see; a desktop has them, --check and --play need none of them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "libx11-6, libxext6, libxcursor1, libxi6, libxfixes3, libxrandr2, libxss1, libxkbcommon0, libwayland-client0, libwayland-cursor0, libwayland-egl1, libdecor-0-0, libegl1, libgl1, libdbus-1-3, libudev1, libpipewire-0.3-0 | libpulse0 | libasound2")

include(CPack)
