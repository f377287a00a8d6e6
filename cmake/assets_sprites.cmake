# UI sprites, painted at build time from the shape sources in assets/sprites.
set(DG_SPRITE_SOURCE_DIR ${CMAKE_SOURCE_DIR}/assets/sprites)
set(DG_SPRITE_OUTPUT_DIR ${CMAKE_BINARY_DIR}/assets/sprites)
file(GLOB DG_SPRITE_SOURCES CONFIGURE_DEPENDS ${DG_SPRITE_SOURCE_DIR}/*.txt)
# Shared pieces that sprites include; not pictures of their own.
file(GLOB DG_SPRITE_PARTS CONFIGURE_DEPENDS ${DG_SPRITE_SOURCE_DIR}/parts/*.txt)
file(MAKE_DIRECTORY ${DG_SPRITE_OUTPUT_DIR})

if(NOT TARGET assets)
    add_custom_target(assets ALL)
    add_dependencies(driftgrid assets)
endif()

set(DG_SPRITE_OUTPUTS)
foreach(source ${DG_SPRITE_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    set(output ${DG_SPRITE_OUTPUT_DIR}/${name}.png)
    # Sources may include one another, so each picture depends on all of them (they are cheap).
    add_custom_command(OUTPUT ${output}
        COMMAND $<TARGET_FILE:spritegen> render ${source} ${output}
        DEPENDS spritegen ${DG_SPRITE_SOURCES} ${DG_SPRITE_PARTS}
        COMMENT "Painting ${name}"
        VERBATIM)
    list(APPEND DG_SPRITE_OUTPUTS ${output})
endforeach()

add_custom_command(OUTPUT ${DG_SPRITE_OUTPUT_DIR}/manifest.txt
    COMMAND $<TARGET_FILE:spritegen> manifest ${DG_SPRITE_OUTPUT_DIR}/manifest.txt
            ${DG_SPRITE_SOURCES}
    DEPENDS spritegen ${DG_SPRITE_SOURCES}
    COMMENT "Writing the sprite manifest"
    VERBATIM)

add_custom_target(assets_sprites DEPENDS ${DG_SPRITE_OUTPUTS} ${DG_SPRITE_OUTPUT_DIR}/manifest.txt)
add_dependencies(assets assets_sprites)

# Review aid, not part of the game: every sprite on one sheet (build target sprite_sheet).
add_custom_target(sprite_sheet
    COMMAND $<TARGET_FILE:spritegen> sheet ${CMAKE_BINARY_DIR}/sprite_sheet.png ${DG_SPRITE_SOURCES}
    DEPENDS spritegen ${DG_SPRITE_SOURCES} ${DG_SPRITE_PARTS}
    COMMENT "Drawing the sprite contact sheet"
    VERBATIM)

function(dg_link_sprite_tests)
    if(TARGET test_assets)
        target_link_libraries(test_assets PRIVATE dg_spritegen)
        add_dependencies(test_assets assets)
    endif()
endfunction()
cmake_language(DEFER CALL dg_link_sprite_tests)
