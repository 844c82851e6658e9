# The runtime folder beside the built executables (${INKWAY_RUNTIME_DIR}): the game content that is copied rather
# than packed. The pack builder fills resources/ and cdn/ (tools/pack), the sounds are rendered into sound/
# (content/sound).
#
#   resources/ProjectSettings.json   physics settings and layers (content/build)
#   resources/fonts/                 Noto Sans CJK regular and bold (fonts-noto-cjk), Font Awesome (fonts-font-awesome)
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
foreach(f ${INKWAY_FONT_CJK_REGULAR} ${INKWAY_FONT_CJK_BOLD} ${INKWAY_FONT_ICONS})
  get_filename_component(n "${f}" NAME)
  inkway_runtime_copy("${f}" "resources/fonts/${n}")
endforeach()

add_custom_target(inkway_runtime_files ALL DEPENDS ${inkway_runtime_out})

# Installing: the programs in <prefix>/bin, the runtime folder's content under <prefix>/share/inkway. An installed
# inkway has no resources/ beside it and takes ../share/inkway from its own folder, so both paths are fixed here
# rather than following GNUInstallDirs.
install(TARGETS inkway inkway-pack inkway-logd inkway-docs inkway-webview RUNTIME DESTINATION bin)
install(DIRECTORY "${INKWAY_RUNTIME_DIR}/resources" "${INKWAY_RUNTIME_DIR}/cdn" "${INKWAY_RUNTIME_DIR}/materials"
                  "${INKWAY_RUNTIME_DIR}/sound" "${INKWAY_RUNTIME_DIR}/legal"
        DESTINATION share/inkway)
