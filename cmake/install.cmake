# `cmake --install build --prefix P`: the game, the course tool and the
# course server as a Linux desktop game and service. Two components, the two
# packages of cmake/package.cmake: game (driftgrid, driftgrid-course, their
# assets and desktop files) and server (driftgrid-server, its config, unit
# and web folder). Demos and test tools stay in the build folder.
set(DRIFTGRID_APP_ID org.driftgrid.Driftgrid)
set(DRIFTGRID_COURSE_SERVER_URL "https://courses.driftgrid.org" CACHE STRING
    "Public https address of the course server; the AppStream screenshots are at URL/screenshots/NAME.png")
option(DRIFTGRID_SCREENSHOTS
    "Make the AppStream screenshots with the windowed game under Xvfb and install them" OFF)
set(DG_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(DG_GENERATED ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${DG_GENERATED})

# The release date and commit: those of the commit built, so that the same
# sources give the same files.
execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE DG_SOURCE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT DG_SOURCE_EPOCH MATCHES "^[0-9]+$")
    string(TIMESTAMP DG_SOURCE_EPOCH "%s" UTC)
endif()
set(ENV{SOURCE_DATE_EPOCH} ${DG_SOURCE_EPOCH})
string(TIMESTAMP DRIFTGRID_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP DRIFTGRID_RELEASE_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
unset(ENV{SOURCE_DATE_EPOCH})

# Programs.
install(TARGETS driftgrid driftgrid-course RUNTIME DESTINATION bin COMPONENT game)
if(TARGET driftgrid-server)
    install(TARGETS driftgrid-server RUNTIME DESTINATION bin COMPONENT server)
endif()
# The generated assets and the campaign, where the programs look for them
# (<bin>/../share/driftgrid/assets).
install(DIRECTORY ${CMAKE_BINARY_DIR}/assets/ DESTINATION share/driftgrid/assets COMPONENT game)

# Desktop entry (it also opens driftgrid:// links) and AppStream metadata.
configure_file(${DG_PACKAGING}/driftgrid.desktop.in ${DG_GENERATED}/${DRIFTGRID_APP_ID}.desktop @ONLY)
configure_file(${DG_PACKAGING}/driftgrid.metainfo.xml.in
    ${DG_GENERATED}/${DRIFTGRID_APP_ID}.metainfo.xml @ONLY)
install(FILES ${DG_GENERATED}/${DRIFTGRID_APP_ID}.desktop DESTINATION share/applications
    COMPONENT game)
install(FILES ${DG_GENERATED}/${DRIFTGRID_APP_ID}.metainfo.xml DESTINATION share/metainfo
    COMPONENT game)

# Icons: one sprite source painted at each size by the game's own painter.
set(DG_ICON_SOURCE ${CMAKE_SOURCE_DIR}/assets/icon/driftgrid.txt)
set(DG_ICONS)
foreach(size 48 64 128 256 512)
    set(icon ${DG_GENERATED}/icons/${size}x${size}/${DRIFTGRID_APP_ID}.png)
    add_custom_command(OUTPUT ${icon}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${DG_GENERATED}/icons/${size}x${size}
        COMMAND $<TARGET_FILE:spritegen> render ${DG_ICON_SOURCE} ${icon} --size ${size}x${size}
        DEPENDS spritegen ${DG_ICON_SOURCE}
        COMMENT "Painting the ${size} px icon"
        VERBATIM)
    list(APPEND DG_ICONS ${icon})
    install(FILES ${icon} DESTINATION share/icons/hicolor/${size}x${size}/apps COMPONENT game)
endforeach()

# Man pages from each program's --help, so that they cannot drift apart.
find_program(HELP2MAN help2man REQUIRED)
set(DG_MAN_PAGES)
foreach(page "driftgrid:6:a driving puzzle game"
        "driftgrid-course:1:make, check, convert and render Driftgrid course files"
        "driftgrid-server:1:the Driftgrid course server")
    string(REPLACE ":" ";" page "${page}")
    list(GET page 0 program)
    list(GET page 1 section)
    list(GET page 2 summary)
    if(NOT TARGET ${program})
        continue()
    endif()
    if(program STREQUAL "driftgrid-server")
        set(component server)
    else()
        set(component game)
    endif()
    set(man ${DG_GENERATED}/man/${program}.${section})
    add_custom_command(OUTPUT ${man}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${DG_GENERATED}/man
        COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${DG_SOURCE_EPOCH}
                ${HELP2MAN} --no-info --no-discard-stderr --section=${section} --name=${summary}
                --version-string=${PROJECT_VERSION}
                --include=${DG_PACKAGING}/man/${program}.h2m --output=${man}
                $<TARGET_FILE:${program}>
        COMMAND gzip -9nf ${man}
        DEPENDS ${program} ${DG_PACKAGING}/man/${program}.h2m
        COMMENT "Writing the man page ${program}(${section}) from its --help"
        VERBATIM)
    list(APPEND DG_MAN_PAGES ${man}.gz)
    install(FILES ${man}.gz DESTINATION share/man/man${section} COMPONENT ${component})
endforeach()

# Debian's copyright and changelog in each package's doc folder.
set(DRIFTGRID_DEB_VERSION ${PROJECT_VERSION}-1)
execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} rev-parse --short=12 HEAD
    OUTPUT_VARIABLE DRIFTGRID_PACKAGE_COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT DRIFTGRID_PACKAGE_COMMIT)
    set(DRIFTGRID_PACKAGE_COMMIT unknown)
endif()
configure_file(${DG_PACKAGING}/changelog.in ${DG_GENERATED}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${DG_GENERATED}/changelog.Debian.gz
    COMMAND gzip -9nkf ${DG_GENERATED}/changelog.Debian
    DEPENDS ${DG_GENERATED}/changelog.Debian
    VERBATIM)
foreach(package driftgrid driftgrid-server)
    if(package STREQUAL "driftgrid")
        set(component game)
    else()
        set(component server)
    endif()
    install(FILES ${DG_PACKAGING}/copyright ${DG_GENERATED}/changelog.Debian.gz
        DESTINATION share/doc/${package} COMPONENT ${component})
endforeach()

# The AppStream screenshots: the windowed game under Xvfb. The course server
# serves its web folder's screenshots/ at /screenshots/, the address the
# metadata names.
set(DG_SCREENSHOTS)
if(DRIFTGRID_SCREENSHOTS)
    foreach(shot menu map course)
        list(APPEND DG_SCREENSHOTS ${DG_GENERATED}/screenshots/${shot}.png)
    endforeach()
    add_custom_command(OUTPUT ${DG_SCREENSHOTS}
        COMMAND ${DG_PACKAGING}/screenshots.sh $<TARGET_FILE:driftgrid>
                ${CMAKE_BINARY_DIR}/assets ${DG_GENERATED}/screenshots
        DEPENDS driftgrid assets ${DG_PACKAGING}/screenshots.sh
        COMMENT "Taking the AppStream screenshots under Xvfb"
        VERBATIM)
    install(FILES ${DG_SCREENSHOTS} DESTINATION share/driftgrid/web/screenshots COMPONENT server)
endif()
if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/web)
    install(DIRECTORY ${CMAKE_SOURCE_DIR}/web/ DESTINATION share/driftgrid/web COMPONENT server)
endif()

add_custom_target(install_files ALL
    DEPENDS ${DG_ICONS} ${DG_MAN_PAGES} ${DG_GENERATED}/changelog.Debian.gz ${DG_SCREENSHOTS})

# The service's config and unit live outside the prefix on a system install
# (/etc, /lib/systemd/system, as Debian has them), inside it elsewhere.
install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
        set(dg_etc /etc)
        set(dg_units /lib/systemd/system)
    else()
        set(dg_etc \"\${CMAKE_INSTALL_PREFIX}/etc\")
        set(dg_units \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\")
    endif()
    file(INSTALL DESTINATION \"\${dg_etc}/driftgrid\" TYPE FILE FILES \"${DG_PACKAGING}/server.conf\")
    file(INSTALL DESTINATION \"\${dg_units}\" TYPE FILE FILES \"${DG_PACKAGING}/driftgrid-server.service\")
" COMPONENT server)
