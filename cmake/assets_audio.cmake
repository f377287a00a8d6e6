# Music and sound effects, synthesised at build time from the text scores in assets/audio.
set(DG_AUDIO_SOURCE_DIR ${CMAKE_SOURCE_DIR}/assets/audio)
set(DG_AUDIO_OUTPUT_DIR ${CMAKE_BINARY_DIR}/assets/audio)
file(GLOB DG_MUSIC_SOURCES CONFIGURE_DEPENDS ${DG_AUDIO_SOURCE_DIR}/music/*.song)
file(GLOB DG_SFX_SOURCES CONFIGURE_DEPENDS ${DG_AUDIO_SOURCE_DIR}/sfx/*.sfx)
# Shared kits and instruments that scores include.
file(GLOB DG_AUDIO_PARTS CONFIGURE_DEPENDS ${DG_AUDIO_SOURCE_DIR}/parts/*.txt)
file(MAKE_DIRECTORY ${DG_AUDIO_OUTPUT_DIR}/music ${DG_AUDIO_OUTPUT_DIR}/sfx)

if(NOT TARGET assets)
    add_custom_target(assets ALL)
    add_dependencies(driftgrid assets)
endif()

set(DG_AUDIO_OUTPUTS)
# One command per file, so the build renders them in parallel.
foreach(source ${DG_MUSIC_SOURCES} ${DG_SFX_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    get_filename_component(ext ${source} EXT)
    if(ext STREQUAL ".song")
        set(output ${DG_AUDIO_OUTPUT_DIR}/music/${name}.ogg)
    else()
        set(output ${DG_AUDIO_OUTPUT_DIR}/sfx/${name}.wav)
    endif()
    add_custom_command(OUTPUT ${output}
        COMMAND $<TARGET_FILE:synth> render ${source} ${output}
        DEPENDS synth ${source} ${DG_AUDIO_PARTS}
        COMMENT "Synthesising ${name}"
        VERBATIM)
    list(APPEND DG_AUDIO_OUTPUTS ${output})
endforeach()

add_custom_command(OUTPUT ${DG_AUDIO_OUTPUT_DIR}/manifest.txt
    COMMAND $<TARGET_FILE:synth> manifest ${DG_AUDIO_OUTPUT_DIR}/manifest.txt
            ${DG_MUSIC_SOURCES} ${DG_SFX_SOURCES}
    DEPENDS synth ${DG_MUSIC_SOURCES} ${DG_SFX_SOURCES} ${DG_AUDIO_PARTS}
    COMMENT "Writing the audio manifest"
    VERBATIM)

add_custom_target(assets_audio DEPENDS ${DG_AUDIO_OUTPUTS} ${DG_AUDIO_OUTPUT_DIR}/manifest.txt)
add_dependencies(assets assets_audio)

# The asset tests read the generated files and call the synthesiser directly; their target is
# made after this file runs, hence the deferred call.
function(dg_link_audio_tests)
    if(TARGET test_assets)
        target_link_libraries(test_assets PRIVATE dg_synth)
        add_dependencies(test_assets assets)
    endif()
endfunction()
cmake_language(DEFER CALL dg_link_audio_tests)
