# Third-party libraries: GLEW (static on both platforms), OpenGL, EGL on Linux, stb headers.
set(QOR_STB_DIR /usr/include/stb CACHE PATH "stb single-file headers")

if(WIN32)
  # mingw-w64: GLEW's release source, fetched by scripts/setup.sh, compiled in.
  set(QOR_GLEW_SRC ${CMAKE_SOURCE_DIR}/.cache/glew-src CACHE PATH "GLEW release source")
  if(NOT EXISTS ${QOR_GLEW_SRC}/src/glew.c)
    message(FATAL_ERROR "GLEW source missing at ${QOR_GLEW_SRC}: run scripts/setup.sh")
  endif()
  add_library(qor_glew STATIC ${QOR_GLEW_SRC}/src/glew.c)
  target_include_directories(qor_glew SYSTEM PUBLIC ${QOR_GLEW_SRC}/include)
  target_compile_definitions(qor_glew PUBLIC GLEW_STATIC GLEW_NO_GLU)
  target_compile_options(qor_glew PRIVATE -w)
  target_link_libraries(qor_glew PUBLIC opengl32)
else()
  find_library(QOR_GLEW_STATIC libGLEW.a REQUIRED)
  find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL GLX)
  add_library(qor_glew INTERFACE)
  target_compile_definitions(qor_glew INTERFACE GLEW_STATIC GLEW_NO_GLU)
  target_link_libraries(qor_glew INTERFACE ${QOR_GLEW_STATIC} OpenGL::GLX OpenGL::OpenGL)
endif()

add_library(qor_stb INTERFACE)
target_include_directories(qor_stb SYSTEM INTERFACE ${QOR_STB_DIR})
