# The story campaign: authored data in content/story, copied beside the
# generated assets as it is (the build never regenerates it).
set(DG_STORY_SOURCE_DIR ${CMAKE_SOURCE_DIR}/content/story)
set(DG_STORY_OUTPUT_DIR ${CMAKE_BINARY_DIR}/assets/story)
file(GLOB_RECURSE DG_STORY_FILES CONFIGURE_DEPENDS ${DG_STORY_SOURCE_DIR}/*)
# The editing scripts that remade some courses are sources, not game data.
list(FILTER DG_STORY_FILES EXCLUDE REGEX "/content/story/edits/")

if(NOT TARGET assets)
    add_custom_target(assets ALL)
    add_dependencies(driftgrid assets)
endif()

set(DG_STORY_OUTPUTS)
foreach(source ${DG_STORY_FILES})
    file(RELATIVE_PATH relative ${DG_STORY_SOURCE_DIR} ${source})
    set(output ${DG_STORY_OUTPUT_DIR}/${relative})
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${output}
        DEPENDS ${source}
        VERBATIM)
    list(APPEND DG_STORY_OUTPUTS ${output})
endforeach()
add_custom_target(assets_story DEPENDS ${DG_STORY_OUTPUTS})
add_dependencies(assets assets_story)
