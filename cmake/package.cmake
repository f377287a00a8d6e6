# `cpack --config build/CPackConfig.cmake -G DEB` (run in build/): the two
# Debian packages, from the components of cmake/install.cmake.
#   driftgrid_VERSION_amd64.deb         the game and the course tool
#   driftgrid-server_VERSION_amd64.deb  the course server as a systemd service
# VERSION is the project's version with Debian revision 1. Library
# dependencies are computed by dpkg-shlibdeps; the files the game reads at run
# time (its font) are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME driftgrid)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Driftgrid developers")
set(CPACK_PACKAGE_CONTACT "The Driftgrid developers <dev@driftgrid.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SOURCE driftgrid)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Driftgrid developers <dev@driftgrid.org>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${DRIFTGRID_COURSE_SERVER_URL})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME driftgrid)
# Not "games": Debian keeps that section's programs in /usr/games, and the
# game is in /usr/bin like every other program here.
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_COMPONENT_GAME_DESCRIPTION "driving puzzle game
A little car drives itself across a grid course while you steer it past ice,
oil, turrets, lasers, magnets and moving platforms, to the finish or into a
boss fight. A story map of more than a hundred courses, a course editor and
online sharing of player-made courses.

This package also holds driftgrid-course, which makes, checks, converts and
renders course files.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME driftgrid-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS adduser)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "course server for the Driftgrid game
Serves the player-made courses that the game's online screens list, play
and edit, over plain HTTP behind a TLS proxy, on SQLite or PostgreSQL. It
replays each author's winning run before a course counts as verified.

Runs as the systemd service driftgrid-server, as the system user driftgrid,
with its settings in /etc/driftgrid/server.conf and its state in
/var/lib/driftgrid.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${DG_PACKAGING}/deb-server/conffiles ${DG_PACKAGING}/deb-server/postinst
    ${DG_PACKAGING}/deb-server/prerm ${DG_PACKAGING}/deb-server/postrm)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
