// The first GL instantiation of a process made before the host's context is current: it fails,
// and the next one, with the context current, loads GL and succeeds (a failed start does not
// stay). Its own executable: GL must not have been loaded in the process before.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "TestHost.h"

namespace {

using namespace ffgl;
using testhost::PinpointBox;

void* Instantiate() {
  FFGLViewportStruct vp{0, 0, 32, 18};
  FFMixed arg;
  arg.PointerValue = &vp;
  return PinpointBox().Call(FF_INSTANTIATE_GL, arg).PointerValue;
}

TEST(FirstStart, WithoutAContextFailsThenWithOneSucceeds) {
  void* early = Instantiate();
  EXPECT_TRUE(early == nullptr || uint32_t(reinterpret_cast<uintptr_t>(early)) == FF_FAIL);
  testhost::EnsureGLContext();
  void* inst = Instantiate();
  ASSERT_NE(inst, nullptr);
  EXPECT_NE(uint32_t(reinterpret_cast<uintptr_t>(inst)), FF_FAIL);
  // Loading GL raised no error of its own into the host's context.
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  EXPECT_EQ(PinpointBox().CallValue(FF_DEINSTANTIATE_GL, 0, inst), FF_SUCCESS);
}

}  // namespace
