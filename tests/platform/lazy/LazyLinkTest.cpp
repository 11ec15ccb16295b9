// Libraries loaded on the first call into them: the first call through a stub
// must reach the function with every argument as the caller passed it.
#include <gtest/gtest.h>

#include <cairo.h>
#include <dlfcn.h>
#include <glib.h>

#include <string>

namespace {

bool Loaded(const char* soname) {
  void* h = dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

// One test: what it checks holds only for the first call of each function in
// the process.
TEST(LazyLinkTest, FirstCallsLoadTheLibraryAndKeepEveryArgument) {
#if BF_LAZY_STUBS
  EXPECT_FALSE(Loaded("libcairo.so.2")) << "loaded before any call into it";
#endif
  // Six doubles in vector registers, a pointer in a general one.
  cairo_matrix_t m;
  cairo_matrix_init(&m, 1.5, -2.25, 3.125, 4.0, -5.5, 6.75);
  EXPECT_EQ(1.5, m.xx);
  EXPECT_EQ(-2.25, m.yx);
  EXPECT_EQ(3.125, m.xy);
  EXPECT_EQ(4.0, m.yy);
  EXPECT_EQ(-5.5, m.x0);
  EXPECT_EQ(6.75, m.y0);
  EXPECT_TRUE(Loaded("libcairo.so.2"));

  // Variadic: %al counts the vector registers in use, and arguments spill to
  // the stack past the sixth.
  gchar* text = g_strdup_printf("%d %s %.2f %d %d %d %d %.1f", 7, "seven", 2.5, 1, 2, 3, 4, -0.5);
  EXPECT_EQ("7 seven 2.50 1 2 3 4 -0.5", std::string(text));
  g_free(text);

  // The second call goes straight through the filled slot.
  cairo_matrix_init(&m, 0, 0, 0, 0, 1, 2);
  EXPECT_EQ(2.0, m.y0);
}

}  // namespace
