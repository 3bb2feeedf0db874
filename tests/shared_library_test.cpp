/*
 * Opens shared libraries by name and checks that function pointers are filled from them, and that
 * failure() keeps the first problem as text while later pointers stay null.
 */
#include "1_platform/shared_library.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(SharedLibraryTest, BindsWhatTheLibraryHasAndSaysWhatItLacks) {
  SharedLibrary libc("libc.so.6");
  // Taking the type from strlen itself gives the pointer the exact signature, so the call below is
  // checked by the compiler.
  decltype(&std::strlen) length = nullptr;
  libc.Bind(length, "strlen");
  ASSERT_EQ(libc.failure(), "");
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length("four"), 4u);

  // The first missing function is the failure; nothing is bound after it.
  decltype(&std::strlen) missing = nullptr;
  decltype(&std::strlen) after = nullptr;
  libc.Bind(missing, "no_such_function_here");
  libc.Bind(after, "strlen");
  EXPECT_EQ(libc.failure(), "libc.so.6 has no function no_such_function_here");
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(after, nullptr);
}

TEST(SharedLibraryTest, ALibraryThatCannotBeLoadedSaysSoAndBindsNothing) {
  SharedLibrary absent("libno-such-library.so.9");
  // Starts as null, so the last check can tell that Bind left it alone.
  decltype(&std::strlen) length = nullptr;
  absent.Bind(length, "strlen");
  EXPECT_EQ(absent.failure().rfind("libno-such-library.so.9 cannot be loaded: ", 0), 0u)
      << absent.failure();
  EXPECT_EQ(length, nullptr);
}

}  // namespace
