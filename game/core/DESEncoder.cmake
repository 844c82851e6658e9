# The DES key and initialisation vector of LocalData are build settings: 8 bytes each, as 16 hex digits, read from
# content/build/Secrets.json (or INKWAY_DES_KEY / INKWAY_DES_IV, which win when set) into a generated header.
# Text enciphered under one pair reads back only under the same pair: a build keeps the pair its players' data
# was written with.
set(INKWAY_SECRETS_FILE "${PROJECT_SOURCE_DIR}/content/build/Secrets.json" CACHE FILEPATH
    "Build settings holding desKey and desIv (16 hex digits each)")
set(INKWAY_DES_KEY "" CACHE STRING "DES key of local data, 16 hex digits (default: from INKWAY_SECRETS_FILE)")
set(INKWAY_DES_IV "" CACHE STRING "DES initialisation vector of local data, 16 hex digits (default: from INKWAY_SECRETS_FILE)")

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${INKWAY_SECRETS_FILE}")
file(READ "${INKWAY_SECRETS_FILE}" inkway_secrets)
set(des_key "${INKWAY_DES_KEY}")
set(des_iv "${INKWAY_DES_IV}")
if(des_key STREQUAL "")
  string(JSON des_key GET "${inkway_secrets}" desKey)
endif()
if(des_iv STREQUAL "")
  string(JSON des_iv GET "${inkway_secrets}" desIv)
endif()

function(inkway_hex_bytes hex out)
  if(NOT hex MATCHES "^[0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F]$")
    message(FATAL_ERROR "DES settings must be 16 hex digits (8 bytes), got '${hex}'")
  endif()
  set(bytes "")
  foreach(i RANGE 0 14 2)
    string(SUBSTRING "${hex}" ${i} 2 pair)
    list(APPEND bytes "0x${pair}")
  endforeach()
  list(JOIN bytes ", " joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

inkway_hex_bytes("${des_key}" INKWAY_DES_KEY_BYTES)
inkway_hex_bytes("${des_iv}" INKWAY_DES_IV_BYTES)
configure_file("${CMAKE_CURRENT_LIST_DIR}/DESEncoderSecrets.h.in"
               "${CMAKE_CURRENT_BINARY_DIR}/generated/game/core/DESEncoderSecrets.h" @ONLY)
target_include_directories(game_core PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/generated")
