/* The first call into a library the program loads on first use (see
 * cmake/BfLazyLink.cmake): the stub of the called function lands here with
 * its library's table and names, and goes on to the address returned. */
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>

__attribute__((visibility("hidden"))) void* bf_lazy_resolve(void** table, const char* names,
                                                             const unsigned* offsets,
                                                             const char* soname,
                                                             unsigned long index, void** handle);

static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;

void* bf_lazy_resolve(void** table, const char* names, const unsigned* offsets,
                      const char* soname, unsigned long index, void** handle) {
  pthread_mutex_lock(&g_lock);
  void* fn = __atomic_load_n(&table[index], __ATOMIC_ACQUIRE);
  if (!fn) {
    /* Global, as a library the program was linked with would be: the
     * libraries it loads later look their symbols up there. */
    if (!*handle) *handle = dlopen(soname, RTLD_LAZY | RTLD_GLOBAL);
    const char* name = names + offsets[index];
    if (*handle) fn = dlsym(*handle, name);
    if (!fn) {
      /* What the loader would have said at start-up had the library been
       * linked the usual way; there is no way on from a call that has no
       * function to go to. */
      fprintf(stderr, "BrineFarrow: error while loading shared libraries: %s: %s\n", soname,
              *handle ? "no such function" : dlerror());
      fprintf(stderr, "BrineFarrow: needed for %s\n", name);
      abort();
    }
    __atomic_store_n(&table[index], fn, __ATOMIC_RELEASE);
  }
  pthread_mutex_unlock(&g_lock);
  return fn;
}
