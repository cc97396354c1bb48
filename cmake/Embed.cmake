# Build-time embedding of resource files into C++ sources.
#   qor_embed_text(<target> <namespace> <file>...): `extern const char <namespace>::<stem>[]`,
#     the file's text, NUL-terminated (GLSL). A line `#include "name.glsl"` is replaced by the
#     text of that file (one level deep), looked up in the file's own folder and then in the
#     folders of QOR_GLSL_INCLUDE_DIRS, so a shared snippet has one home.
#   qor_embed_binary(<target> <namespace> <file>...): `extern const unsigned char
#     <namespace>::<stem>[]` and `extern const std::size_t <namespace>::<stem>_size` (fonts).
# The files are read at build time, so editing one regenerates only its source.
# Run with -P (KIND, IN, OUT, NS, NAME set; INCLUDE_DIRS, '|'-separated): writes the source for one
# file.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(SET CMP0054 NEW)
  if(KIND STREQUAL "text")
    file(READ ${IN} source_text)
    get_filename_component(dir ${IN} DIRECTORY)
    string(REPLACE "|" ";" search_dirs "${dir}|${INCLUDE_DIRS}")
    string(REGEX MATCHALL "#include \"[^\"\n]+\"" includes "${source_text}")
    set(deps "${IN}")
    foreach(line ${includes})
      string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" name "${line}")
      set(path)
      foreach(search_dir ${search_dirs})
        if(NOT path AND EXISTS ${search_dir}/${name})
          set(path ${search_dir}/${name})
        endif()
      endforeach()
      if(NOT path)
        message(FATAL_ERROR "${IN}: included file ${name} not found")
      endif()
      file(READ ${path} included)
      string(REPLACE "${line}\n" "${included}" source_text "${source_text}")
      string(REPLACE "${line}" "${included}" source_text "${source_text}")
      string(APPEND deps " ${path}")
    endforeach()
    # The build tool rebuilds the source when the file or one it includes changes.
    file(WRITE ${OUT}.d "${OUT}: ${deps}\n")
    string(HEX "${source_text}" hex)
  else()
    file(READ ${IN} hex HEX)
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
  string(REGEX REPLACE "((0x..,){32})" "\\1\n" body "${body}")
  if(KIND STREQUAL "text")
    file(WRITE ${OUT} "// Generated from ${IN}; do not edit.\nnamespace ${NS} {\n"
      "extern const char ${NAME}[];\nconst char ${NAME}[] = {\n${body}0x00};\n}  // namespace ${NS}\n")
  else()
    file(SIZE ${IN} size)
    file(WRITE ${OUT} "// Generated from ${IN}; do not edit.\n#include <cstddef>\nnamespace ${NS} {\n"
      "extern const unsigned char ${NAME}[];\nextern const std::size_t ${NAME}_size;\n"
      "const unsigned char ${NAME}[] = {\n${body}};\nconst std::size_t ${NAME}_size = ${size};\n"
      "}  // namespace ${NS}\n")
  endif()
  return()
endif()

set(QOR_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
# Folders searched for a GLSL `#include` after the including file's own: the shared library.
set(QOR_GLSL_INCLUDE_DIRS ${CMAKE_SOURCE_DIR}/framework/shaders)

function(qor_embed kind target namespace)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  string(REPLACE ";" "|" include_dirs "${QOR_GLSL_INCLUDE_DIRS}")
  foreach(file ${ARGN})
    get_filename_component(abs ${file} ABSOLUTE)
    get_filename_component(stem ${file} NAME_WE)
    string(MAKE_C_IDENTIFIER ${stem} stem)
    set(out ${out_dir}/${namespace}_${stem}.cpp)
    set(depfile)
    if(kind STREQUAL "text")
      set(depfile DEPFILE ${out}.d)
    endif()
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DKIND=${kind} -DIN=${abs} -DOUT=${out} -DNS=${namespace} -DNAME=${stem}
              "-DINCLUDE_DIRS=${include_dirs}" -P ${QOR_EMBED_SCRIPT}
      DEPENDS ${abs} ${QOR_EMBED_SCRIPT}
      ${depfile}
      COMMENT "Embedding ${file}")
    target_sources(${target} PRIVATE ${out})
  endforeach()
endfunction()

function(qor_embed_text target namespace)
  qor_embed(text ${target} ${namespace} ${ARGN})
endfunction()

function(qor_embed_binary target namespace)
  qor_embed(binary ${target} ${namespace} ${ARGN})
endfunction()
