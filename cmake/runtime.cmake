# The runtime folder beside the built executables (${INKWAY_RUNTIME_DIR}): the game content that is copied rather
# than packed. The pack builder fills resources/ and cdn/ (tools/pack), the sounds are rendered into sound/
# (content/sound).
#
#   resources/ProjectSettings.json   physics settings and layers (content/build)
#   resources/fonts/                 links to Noto Sans CJK regular and bold (fonts-noto-cjk) and Font Awesome
#                                    (fonts-font-awesome), found where the packages put them
#   materials/                       the materials and their textures (content/materials)
#   legal/                           the privacy policy and user agreement pages (content/legal), the documents'
#                                    default host
#
# Everything is built by the target inkway_runtime_files.

set(inkway_runtime_out "")
# inkway_runtime_copy(<source file> <path under the runtime folder>)
function(inkway_runtime_copy from to)
  add_custom_command(OUTPUT "${INKWAY_RUNTIME_DIR}/${to}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${from}" "${INKWAY_RUNTIME_DIR}/${to}"
    DEPENDS "${from}" VERBATIM)
  set(inkway_runtime_out ${inkway_runtime_out} "${INKWAY_RUNTIME_DIR}/${to}" PARENT_SCOPE)
endfunction()

inkway_runtime_copy("${PROJECT_SOURCE_DIR}/content/build/ProjectSettings.json" resources/ProjectSettings.json)

file(GLOB inkway_material_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/content/materials/*")
foreach(f ${inkway_material_files})
  get_filename_component(n "${f}" NAME)
  inkway_runtime_copy("${f}" "materials/${n}")
endforeach()

file(GLOB_RECURSE inkway_legal_files CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}/content/legal"
  "${PROJECT_SOURCE_DIR}/content/legal/*")
foreach(f ${inkway_legal_files})
  inkway_runtime_copy("${PROJECT_SOURCE_DIR}/content/legal/${f}" "legal/${f}")
endforeach()

find_file(INKWAY_FONT_CJK_REGULAR NotoSansCJK-Regular.ttc PATHS /usr/share/fonts/opentype/noto REQUIRED NO_DEFAULT_PATH)
find_file(INKWAY_FONT_CJK_BOLD NotoSansCJK-Bold.ttc PATHS /usr/share/fonts/opentype/noto REQUIRED NO_DEFAULT_PATH)
find_file(INKWAY_FONT_ICONS fontawesome-webfont.ttf
  PATHS /usr/share/fonts/truetype/font-awesome /usr/share/fonts-font-awesome/fonts REQUIRED NO_DEFAULT_PATH)
# The fonts stay where their Debian packages put them: resources/fonts/ holds links to those files (38 MB not copied
# into every build and installation), and an installed game depends on fonts-noto-cjk and fonts-font-awesome.
foreach(f ${INKWAY_FONT_CJK_REGULAR} ${INKWAY_FONT_CJK_BOLD} ${INKWAY_FONT_ICONS})
  get_filename_component(n "${f}" NAME)
  add_custom_command(OUTPUT "${INKWAY_RUNTIME_DIR}/resources/fonts/${n}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${INKWAY_RUNTIME_DIR}/resources/fonts"
    COMMAND ${CMAKE_COMMAND} -E rm -f "${INKWAY_RUNTIME_DIR}/resources/fonts/${n}"
    COMMAND ${CMAKE_COMMAND} -E create_symlink "${f}" "${INKWAY_RUNTIME_DIR}/resources/fonts/${n}"
    DEPENDS "${f}" VERBATIM)
  list(APPEND inkway_runtime_out "${INKWAY_RUNTIME_DIR}/resources/fonts/${n}")
endforeach()

add_custom_target(inkway_runtime_files ALL DEPENDS ${inkway_runtime_out})

# Installing: the game and the pack builder in <prefix>/bin, the web view's helper (which the game starts) in
# <prefix>/libexec/inkway, the runtime folder's content under <prefix>/share/inkway (the fonts as links to the
# system's). An installed inkway has no resources/ beside it and takes ../share/inkway from its own folder, so these
# paths are fixed here rather than following GNUInstallDirs. The dev servers inkway-logd and inkway-docs are for
# developers only: `cmake --install <build> --component dev` adds them to <prefix>/libexec/inkway.
install(TARGETS inkway inkway-pack RUNTIME DESTINATION bin)
install(TARGETS inkway-webview RUNTIME DESTINATION libexec/inkway)
install(TARGETS inkway-logd inkway-docs RUNTIME DESTINATION libexec/inkway COMPONENT dev EXCLUDE_FROM_ALL)
install(DIRECTORY "${INKWAY_RUNTIME_DIR}/resources" "${INKWAY_RUNTIME_DIR}/cdn" "${INKWAY_RUNTIME_DIR}/materials"
                  "${INKWAY_RUNTIME_DIR}/sound" "${INKWAY_RUNTIME_DIR}/legal"
        DESTINATION share/inkway)
