# Binary resources (fonts) as byte arrays.
# Included: defines qor_embed_binary(<target> <namespace> <file>...), which adds to <target> a
# generated C++ source per file defining `extern const unsigned char <namespace>::<stem>[]` and
# `extern const std::size_t <namespace>::<stem>_size`. The files are read at build time.
# Run with -P (IN, OUT, NS, NAME set): writes that source for one file.
if(CMAKE_SCRIPT_MODE_FILE)
  file(READ ${IN} hex HEX)
  file(SIZE ${IN} size)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
  string(REGEX REPLACE "((0x..,){32})" "\\1\n" body "${body}")
  file(WRITE ${OUT} "// Generated from ${IN}; do not edit.\n#include <cstddef>\nnamespace ${NS} {\n"
    "extern const unsigned char ${NAME}[];\nextern const std::size_t ${NAME}_size;\n"
    "const unsigned char ${NAME}[] = {\n${body}};\nconst std::size_t ${NAME}_size = ${size};\n"
    "}  // namespace ${NS}\n")
  return()
endif()

set(QOR_EMBED_BINARY_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
function(qor_embed_binary target namespace)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  foreach(file ${ARGN})
    get_filename_component(abs ${file} ABSOLUTE)
    get_filename_component(stem ${file} NAME_WE)
    string(MAKE_C_IDENTIFIER ${stem} stem)
    set(out ${out_dir}/${namespace}_${stem}.cpp)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DIN=${abs} -DOUT=${out} -DNS=${namespace} -DNAME=${stem}
              -P ${QOR_EMBED_BINARY_SCRIPT}
      DEPENDS ${abs} ${QOR_EMBED_BINARY_SCRIPT}
      COMMENT "Embedding ${file}")
    target_sources(${target} PRIVATE ${out})
  endforeach()
endfunction()
