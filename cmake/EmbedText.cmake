# qor_embed_text(<target> <symbol> <file>...): turns text files (GLSL) into a C++ source that
# defines `extern const char <symbol>_<stem>[]` for each file, added to <target>. The files are
# read at build time, so editing a .glsl rebuilds only what uses it.
function(qor_embed_text target namespace)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  foreach(file ${ARGN})
    get_filename_component(abs ${file} ABSOLUTE)
    get_filename_component(stem ${file} NAME_WE)
    string(MAKE_C_IDENTIFIER ${stem} stem)
    set(out ${out_dir}/${namespace}_${stem}.cpp)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DIN=${abs} -DOUT=${out} -DNS=${namespace} -DNAME=${stem}
              -P ${CMAKE_SOURCE_DIR}/cmake/EmbedTextFile.cmake
      DEPENDS ${abs} ${CMAKE_SOURCE_DIR}/cmake/EmbedTextFile.cmake
      COMMENT "Embedding ${file}")
    target_sources(${target} PRIVATE ${out})
  endforeach()
endfunction()
